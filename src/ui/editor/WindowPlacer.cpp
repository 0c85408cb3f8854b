#include "WindowPlacer.h"

namespace
{
    // How often, and for how long, a window on screen is asked for the frame the window manager
    // draws. Window managers report it right after mapping the window; one that never does
    // leaves the frame at zero.
    constexpr int frameCheckMs = 50;
    constexpr int frameWaitMs = 5000;

    // The space a parent shows around a child. A parent that has not yet followed the child's
    // new size counts as none on that side.
    juce::BorderSize<int> spaceAround (const juce::Component& child, const juce::Component& parent)
    {
        const auto inner = parent.getLocalArea (&child, child.getLocalBounds());
        return { juce::jmax (0, inner.getY()), juce::jmax (0, inner.getX()),
                 juce::jmax (0, parent.getHeight() - inner.getBottom()), juce::jmax (0, parent.getWidth() - inner.getRight()) };
    }
}

WindowPlacer::WindowPlacer (juce::Component& contentToPlace)
    : content (contentToPlace)
{
}

WindowPlacer::~WindowPlacer()
{
    stopWatching();
}

void WindowPlacer::stopWatching()
{
    stopTimer();
    if (auto* watched = window.getComponent())
        watched->removeComponentListener (this);
    window = nullptr;
}

void WindowPlacer::updateWindow()
{
    auto* top = content.getTopLevelComponent();
    if (top == &content)
        top = nullptr;

    if (top == window.getComponent())
        return;

    stopWatching();
    window = top;
    if (top != nullptr)
        top->addComponentListener (this);
}

juce::ComponentPeer::OptionalBorderSize WindowPlacer::findFrame() const
{
    if (auto* top = window.getComponent(); top != nullptr && top->isOnDesktop())
        if (auto* peer = top->getPeer())
            return peer->getFrameSizeIfPresent();

    return {};
}

juce::BorderSize<int> WindowPlacer::getFrame() const
{
    if (const auto frame = findFrame())
        return *frame;

    return {};
}

juce::BorderSize<int> WindowPlacer::getDecoration() const
{
    if (window == nullptr)
        return {};

    juce::BorderSize<int> room;
    const juce::Component* inner = &content;

    for (auto* outer = content.getParentComponent(); outer != nullptr; inner = outer, outer = outer->getParentComponent())
    {
        // A window that wraps its content says what it puts around it, title bar included, even
        // before it has taken the content's size.
        if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (outer); resizable != nullptr && resizable->getContentComponent() == inner)
            room = room.addedTo (resizable->getContentComponentBorder());
        else
            room = room.addedTo (spaceAround (*inner, *outer));
    }

    return room.addedTo (getFrame());
}

juce::Rectangle<int> WindowPlacer::getOuterBounds() const
{
    if (auto* top = window.getComponent())
        return getFrame().addedTo (top->getScreenBounds());

    return {};
}

juce::Rectangle<int> WindowPlacer::moveWithin (juce::Rectangle<int> bounds, juce::Rectangle<int> area)
{
    return bounds.withPosition (juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth())),
                                juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - bounds.getHeight())));
}

void WindowPlacer::placeWithin (juce::Rectangle<int> area)
{
    auto* top = window.getComponent();
    if (top == nullptr || ! top->isOnDesktop() || ! top->isShowing() || area.isEmpty())
        return;

    const auto outer = getOuterBounds();
    const auto placed = moveWithin (outer, area);
    if (placed != outer)
        top->setTopLeftPosition (top->getPosition() + (placed.getPosition() - outer.getPosition()));
}

void WindowPlacer::componentVisibilityChanged (juce::Component& component)
{
    if (! component.isShowing())
    {
        stopTimer();
        return;
    }

    if (! findFrame())
    {
        frameChecksLeft = frameWaitMs / frameCheckMs;
        startTimer (frameCheckMs);
    }

    notifyOwner();
}

void WindowPlacer::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && component.isShowing())
        notifyOwner();
}

void WindowPlacer::notifyOwner()
{
    if (onWindowChanged != nullptr)
        onWindowChanged();
}

void WindowPlacer::timerCallback()
{
    const auto* top = window.getComponent();
    if (top == nullptr || ! top->isShowing() || --frameChecksLeft <= 0)
    {
        stopTimer();
        return;
    }

    if (! findFrame())
        return;

    stopTimer();
    notifyOwner();
}

void WindowPlacer::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    stopTimer();
    window = nullptr;
}
