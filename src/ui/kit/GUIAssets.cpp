#include "GUIAssets.h"
#include "core/SharedInstance.h"

GUIAssets::GUIAssets()
{
    images.max_load_factor (1.0f);
}

std::shared_ptr<GUIAssets> GUIAssets::getInstance()
{
    return SharedInstance<GUIAssets>::get();
}
