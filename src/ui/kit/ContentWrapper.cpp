#include "ContentWrapper.h"

ContentWrapper::ContentWrapper() = default;

ContentWrapper::~ContentWrapper()
{
    // A message box parented here is owned by the modal manager, not by us: without this it would
    // stay modal, parentless and invisible, and swallow every click of the process.
    const auto children = getChildren();

    for (auto* child : children)
        if (child->isCurrentlyModal (false))
            child->exitModalState (0);
}

ContentWrapper* ContentWrapper::findAbove (const juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* wrapper = dynamic_cast<ContentWrapper*> (parent))
            return wrapper;

    return nullptr;
}
