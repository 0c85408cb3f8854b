/*
 * Any thread may ask for a repaint; the request is posted with the weak pointer made at
 * construction.
 */
#include "THComponent.h"

THComponent::THComponent() : weakThis (this) {}

THComponent::~THComponent() = default;

void THComponent::markForRepaint()
{
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* component = weak.getComponent())
            component->repaint();
    });
}
