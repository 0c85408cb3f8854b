/*
 * Draws the MIDI learn layer: a shade over the whole face, corner brackets for each learnable
 * control, a badge under each mapped control, and a popup for the clicked control. setTargets
 * builds one frame per target, and resized moves each frame over its control. A click on a frame
 * stores popupTarget, selects that ID in the engine, opens the popup and starts a timer that
 * rebuilds the popup's State from the engine until the popup closes. The popup's buttons lead to
 * cancelAction, assignAction and clearAction, which act on the engine, refresh every frame and
 * close the popup. popupTarget is the shared switch: while it is empty, updatePopup hides the
 * popup.
 */
#include "MidiLearnOverlay.h"

namespace
{
    const juce::Colour shade { 0x50000000 };
    const juce::Colour selectedColour { 0xffffa500 };
    const juce::Colour popupFill { 0xffb0b0b0 };
    const juce::Colour valueFill { 0xff0069be };

    // How often the popup polls the engine while it is open; 30 ms is about 33 reads a second.
    constexpr int timerIntervalMs = 30;

    // Frames and badges.
    constexpr float mappedAlpha = 0.75f, hoveredAlpha = 0.95f;
    constexpr float bracketLength = 8.0f, bracketThickness = 2.0f;
    constexpr float badgeFontHeight = 11.0f;
    // getBadgeBounds adds badgePadding to the measured text width and keeps badgeGap between frame
    // and badge and badgeMargin from the overlay's edges; badgeHeight is fixed.
    constexpr int badgePadding = 8, badgeHeight = 16, badgeGap = 3, badgeMargin = 2;
    constexpr float badgeFillAlpha = 0.8f, badgeOutlineAlpha = 0.95f;

    // The popup's place beside its frame.
    constexpr int popupGap = 8, popupMargin = 4;

    // movePrompt shows while the target has neither a capture nor a stored mapping; assignedSuffix
    // marks text that is the stored mapping.
    const juce::String movePrompt { "Move a MIDI controller..." };
    const juce::String assignedSuffix { "  (Assigned)" };

    // Compares only where the message comes from, not which parameter it drives, so a capture for
    // one target matches the same controller stored for another.
    bool sameSource (const MidiMapping& a, const MidiMapping& b)
    {
        return a.sourceType == b.sourceType && a.channel == b.channel && a.number == b.number;
    }

    // isVisible checks only the component's own flag, so this walks up every parent; a visible
    // knob on a hidden page gives false.
    bool isShownWithParents (const juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        return true;
    }

    // The popup buttons' background: r is the button moved by half a pixel and one pixel smaller,
    // so the 1-pixel outline covers the edge pixels exactly.
    juce::Rectangle<float> buttonArea (const juce::Button& button)
    {
        const auto b = button.getLocalBounds().toFloat();
        // A 56 x 20 button gives (0.5, 0.5, 55, 19); jmax keeps the size non-negative for a button
        // under one pixel wide.
        return { b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f), juce::jmax (0.0f, b.getHeight() - 1.0f) };
    }

    void fillPressed (juce::Graphics& g, juce::Rectangle<float> r, bool down, bool highlighted)
    {
        constexpr float cornerSize = 1.5f;

        // Pressed buttons darken twice as much as hovered ones; a button in neither state gets no
        // fill, only the outline.
        if (down || highlighted)
        {
            g.setColour (juce::Colours::black.withAlpha (down ? 0.14f : 0.07f));
            g.fillRoundedRectangle (r, cornerSize);
        }
    }

    void outline (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (r, 1.5f, 1.0f);
    }
}

//==================================================================================================
MidiLearnOverlay::MidiLearnTargetComponent::MidiLearnTargetComponent (MidiLearnOverlay& o, const Target& target)
    : owner (&o),
      targetID (target.targetID),
      component (target.component),
      widthReduction (target.widthReduction),
      heightReduction (target.heightReduction)
{
    // Hovering changes the bracket colour, so mouse activity must repaint the frame.
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MidiLearnOverlay::MidiLearnTargetComponent::updateBounds()
{
    // A frame over a hidden control is hidden and loses its hover, so it cannot come back with a
    // stale hover bracket; cancelTargetIfHidden reads this visibility.
    if (component == nullptr || ! isShownWithParents (*component))
    {
        hovered = false;
        setVisible (false);
        return;
    }

    // The control's bounds are turned into overlay coordinates; the reductions shrink only width
    // and height, so the top-left stays put: a 100 x 40 control with reductions 4 and 2 gets a 96
    // x 38 frame.
    const auto area = owner->getLocalArea (component, component->getLocalBounds());
    setBounds (area.getX(), area.getY(), area.getWidth() - widthReduction, area.getHeight() - heightReduction);
    setVisible (true);
}

void MidiLearnOverlay::MidiLearnTargetComponent::refreshMapping()
{
    auto& engine = owner->processor.getMidiLearnEngine();
    // Reset first, so a mapping cleared in the engine leaves no old text behind.
    hasMapping = false;
    mappingText = {};

    if (const auto mapping = engine.getMappingForParameter (targetID))
    {
        hasMapping = true;
        mappingText = getMidiMappingShortDescription (*mapping);
    }

    // The selected flag mirrors whichever target the engine holds now, so at most one frame among
    // those with distinct IDs shows it.
    selected = engine.getTarget() == targetID;
    repaint();
}

void MidiLearnOverlay::MidiLearnTargetComponent::mouseEnter (const juce::MouseEvent&) { hovered = true; repaint(); }
void MidiLearnOverlay::MidiLearnTargetComponent::mouseExit (const juce::MouseEvent&)  { hovered = false; repaint(); }
void MidiLearnOverlay::MidiLearnTargetComponent::mouseDown (const juce::MouseEvent&)  { owner->targetClicked (*this); }

void MidiLearnOverlay::MidiLearnTargetComponent::paint (juce::Graphics& g)
{
    // A frame that is neither hovered, mapped nor selected draws nothing, and only the overlay's
    // shade shows.
    if (! hovered && ! hasMapping && ! selected)
        return;

    // Selection wins over hovering, hovering over a plain mapping.
    auto colour = juce::Colours::white.withAlpha (mappedAlpha);
    if (hovered)
        colour = juce::Colours::white.withAlpha (hoveredAlpha);
    if (selected)
        colour = selectedColour.withAlpha (hoveredAlpha);

    // The strokes run at 1 and at size minus 1, so the 2-pixel lines stay inside the frame: a
    // 40-pixel-wide frame has r = 39; jmax keeps r and b at 1 or more for tiny frames.
    const auto l = 1.0f, t = 1.0f;
    const auto r = 1.0f + (float) juce::jmax (0, getWidth() - 2);
    const auto b = 1.0f + (float) juce::jmax (0, getHeight() - 2);
    const auto n = bracketLength;

    g.setColour (colour);
    // Each corner gets a horizontal and a vertical stroke of bracketLength: top-left, top-right,
    // bottom-left, bottom-right.
    const juce::Line<float> strokes[] { { l, t, l + n, t }, { l, t, l, t + n }, { r - n, t, r, t }, { r, t, r, t + n },
                                        { l, b, l + n, b }, { l, b - n, l, b }, { r - n, b, r, b }, { r, b - n, r, b } };
    for (const auto& stroke : strokes)
        g.drawLine (stroke, bracketThickness);
}

//==================================================================================================
MidiLearnOverlay::MidiLearnPopup::ButtonLookAndFeel::ButtonLookAndFeel()
{
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
}

juce::Font MidiLearnOverlay::MidiLearnPopup::ButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font ("Arial", 11.0f, juce::Font::bold);
}

void MidiLearnOverlay::MidiLearnPopup::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                                                bool highlighted, bool down)
{
    const auto r = buttonArea (button);
    // Disabled buttons ("Assign" with no capture, "Clear" with no mapping) ignore hovering and get
    // a fainter outline.
    fillPressed (g, r, down, highlighted && button.isEnabled());
    outline (g, r, juce::Colours::black.withAlpha (button.isEnabled() ? 0.65f : 0.25f));
}

void MidiLearnOverlay::MidiLearnPopup::PopupCloseButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                                          const juce::Colour&, bool highlighted, bool down)
{
    const auto r = buttonArea (button);
    // The close button is never disabled here, so it always hovers and keeps a full black outline.
    fillPressed (g, r, down, highlighted);
    outline (g, r, juce::Colours::black);
}

void MidiLearnOverlay::MidiLearnPopup::PopupCloseButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    constexpr float inset = 3.0f, thickness = 1.5f;
    const auto x = inset, y = inset;
    // The cross keeps 3 pixels from each edge: a 15 x 15 button gets lines from (3, 3) to (12, 12)
    // and back across.
    const auto w = (float) juce::jmax (0, button.getWidth() - 6), h = (float) juce::jmax (0, button.getHeight() - 6);

    g.setColour (juce::Colours::black);
    g.drawLine (x, y, x + w, y + h, thickness);
    g.drawLine (x + w, y, x, y + h, thickness);
}

//==================================================================================================
MidiLearnOverlay::MidiLearnPopup::MidiLearnPopup()
    : shadower (juce::DropShadow (juce::Colours::black.withAlpha (0.4f), 7, { 0, 3 }))
{
    // The popup's look and feel reaches every button; the close button's own look and feel then
    // overrides it for that button alone.
    setSize (width, height);
    setLookAndFeel (&buttonLookAndFeel);
    closeButton.setLookAndFeel (&closeLookAndFeel);

    for (auto* button : { &closeButton, &assignButton, &cancelButton, &clearButton })
    {
        button->addListener (this);
        // Buttons fire on press, not on release.
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*button);
    }

    // The shadower follows the popup's bounds and visibility once it has an owner.
    shadower.setOwner (this);
}

MidiLearnOverlay::MidiLearnPopup::~MidiLearnPopup()
{
    // The look and feels are members, destroyed before the Component base, so the popup and close
    // button let go of them first.
    closeButton.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MidiLearnOverlay::MidiLearnPopup::setState (const State& newState)
{
    state = newState;
    // "Assign" needs a capture that differs from the stored mapping; "Clear" needs a stored
    // mapping.
    assignButton.setEnabled (state.canAssign);
    clearButton.setEnabled (state.hasAssigned);
    repaint();
    resized();
}

void MidiLearnOverlay::MidiLearnPopup::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    constexpr float textX = 8.0f;

    g.setColour (popupFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ("Arial", 12.0f, juce::Font::bold));
    // The name leaves 30 pixels on the right for the close button and is fitted to one line.
    g.drawFittedText (state.targetName, juce::Rectangle<float> (textX, 6.0f, w - 30.0f, 16.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1);

    g.setFont (juce::Font ("Arial", 10.0f, juce::Font::plain));
    g.drawFittedText (state.mappingText, juce::Rectangle<float> (textX, 34.0f, w - 16.0f, 16.0f).toNearestInt(),
                      juce::Justification::topLeft, 1);

    // The track spans the width less 8 pixels each side; pendingValue scales its fill: at width
    // 190 the track is 174 wide, and 0.5 fills 87.
    const juce::Rectangle<float> track (textX, 52.0f, w - 16.0f, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.12f));
    g.fillRoundedRectangle (track, 2.0f);

    // At 0 no fill is drawn, and the empty track shows.
    if (state.pendingValue > 0.0f)
    {
        g.setColour (valueFill);
        g.fillRoundedRectangle (track.withWidth (juce::jmax (0.0f, track.getWidth() * state.pendingValue)), 2.0f);
    }
}

void MidiLearnOverlay::MidiLearnPopup::resized()
{
    // Inside a 6-pixel margin: the 15 x 15 close button at top-right, then a 20-high row 2 pixels
    // above the bottom; 56 + 6 + 58 + 6 + 50 = 176 of the 178 pixels left.
    auto area = getLocalBounds().reduced (6);
    closeButton.setBounds (area.removeFromTop (15).removeFromRight (15));
    area.removeFromBottom (2);

    auto row = area.removeFromBottom (20);
    assignButton.setBounds (row.removeFromLeft (56));
    row.removeFromLeft (6);
    cancelButton.setBounds (row.removeFromLeft (58));
    row.removeFromLeft (6);
    clearButton.setBounds (row.removeFromLeft (50));
}

void MidiLearnOverlay::MidiLearnPopup::buttonClicked (juce::Button* button)
{
    // A callback that is not set is skipped.
    const auto call = [] (const std::function<void()>& callback) { if (callback) callback(); };

    // Each button leads to its own callback; the overlay gives close and cancel the same action.
    if (button == &closeButton)        call (onClose);
    else if (button == &assignButton)  call (onAssign);
    else if (button == &cancelButton)  call (onCancel);
    else if (button == &clearButton)   call (onClear);
}

//==================================================================================================
MidiLearnOverlay::MidiLearnOverlay (ReelhouseAudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : alertLauncher ([] (const juce::MessageBoxOptions& options, std::function<void (int)> answer)
                     { juce::AlertWindow::showAsync (options, std::move (answer)); }),
      processor (p),
      parameterState (state)
{
    // Together with hitTest returning true everywhere, the overlay takes every click over the
    // face, so controls beneath get none; clicks land on a frame or on the shade.
    setInterceptsMouseClicks (true, true);
    processor.getMidiLearnEngine().addListener (this);
    // The popup starts hidden; targetClicked or updatePopup shows it.
    addChildComponent (popup);

    // Closing and cancelling both cancel the engine's selection and close the popup.
    popup.onClose = popup.onCancel = [this] { cancelAction(); };
    popup.onAssign = [this] { assignAction(); };
    popup.onClear = [this] { clearAction(); };
}

MidiLearnOverlay::~MidiLearnOverlay()
{
    // The listener goes first, so no engine callback reaches a half-destroyed overlay; closePopup
    // also stops the timer.
    processor.getMidiLearnEngine().removeListener (this);
    closePopup();
}

void MidiLearnOverlay::setTargets (std::vector<Target> newTargets)
{
    // Old frames are destroyed here; popupTarget stays, so an open popup keeps its ID and
    // click-time bounds. Frames are added in list order, later ones on top.
    targets = std::move (newTargets);
    targetComponents.clear();

    for (const auto& target : targets)
    {
        auto frame = std::make_unique<MidiLearnTargetComponent> (*this, target);
        addAndMakeVisible (*frame);
        targetComponents.push_back (std::move (frame));
    }

    // The popup stays above the frames.
    popup.toFront (false);
    // Mappings are read before resized places the new frames over their controls.
    refreshAllMappings();
    resized();
}

void MidiLearnOverlay::updateTargetBounds()
{
    for (auto& frame : targetComponents)
        frame->updateBounds();
}

void MidiLearnOverlay::refreshTargetMappings()
{
    refreshAllMappings();
}

void MidiLearnOverlay::cancelTargetIfHidden()
{
    auto& engine = processor.getMidiLearnEngine();

    if (! engine.hasTarget())
        return;

    // The selection stays while any visible frame carries it; if its control is hidden, the
    // engine's target is cleared.
    for (auto& frame : targetComponents)
        if (frame->isVisible() && frame->targetID == engine.getTarget())
            return;

    engine.clearTarget();
}

bool MidiLearnOverlay::handleEscapeKey()
{
    auto& engine = processor.getMidiLearnEngine();

    // The first Escape cancels the engine's selection or capture and closes the popup; a popup
    // left open without either is closed on the next check; false lets the caller use the key.
    if (engine.hasTarget() || engine.hasPendingMapping())
    {
        engine.cancelTarget();
        closePopup();
        return true;
    }

    if (popup.isVisible())
    {
        closePopup();
        return true;
    }

    return false;
}

juce::Rectangle<int> MidiLearnOverlay::getPopupBounds (juce::Rectangle<int> frame, int overlayWidth, int overlayHeight)
{
    constexpr int w = MidiLearnPopup::width, h = MidiLearnPopup::height;

    // Right of the frame when it fits inside the margin, else left: in an 800-wide overlay, a
    // frame ending at 700 needs 700 + 190 + 8 = 898 > 796, so x = frame.x - 198.
    auto x = frame.getRight() + w + popupGap <= overlayWidth - popupMargin ? frame.getRight() + popupGap : frame.getX() - w - popupGap;
    // Level with the frame's top, or pulled up to sit 4 pixels above the bottom: with height 300
    // and frame y 250, 342 > 296 gives y = 204; jmax then keeps both at least popupMargin.
    auto y = frame.getY() + h <= overlayHeight - popupMargin ? frame.getY() : overlayHeight - h - popupMargin;

    return { juce::jmax (popupMargin, x), juce::jmax (popupMargin, y), w, h };
}

juce::Rectangle<int> MidiLearnOverlay::getBadgeBounds (juce::Rectangle<int> frame, int textWidth, int overlayWidth, int overlayHeight)
{
    // drawMappingBadge puts the text 4 pixels in, so the padding gives 4 pixels on each side.
    const auto w = textWidth + badgePadding;

    // Aligned with the frame's left edge unless that overflows, then pulled left; below the frame
    // by badgeGap, or above it when there is no room below.
    auto x = frame.getX() + w <= overlayWidth - badgeMargin ? frame.getX() : overlayWidth - w - badgeMargin;
    auto y = frame.getBottom() + badgeHeight + badgeGap <= overlayHeight - badgeMargin ? frame.getBottom() + badgeGap
                                                                                       : frame.getY() - badgeHeight - badgeGap;

    return { juce::jmax (badgeMargin, x), juce::jmax (badgeMargin, y), w, badgeHeight };
}

juce::Font MidiLearnOverlay::getBadgeFont()
{
    return juce::Font ("Arial", badgeFontHeight, juce::Font::plain);
}

// The first frame with this ID wins; null when none has it.
MidiLearnOverlay::MidiLearnTargetComponent* MidiLearnOverlay::findTargetComponent (const juce::String& targetID) const
{
    for (auto& frame : targetComponents)
        if (frame->targetID == targetID)
            return frame.get();

    return nullptr;
}

void MidiLearnOverlay::targetClicked (MidiLearnTargetComponent& frame)
{
    // The bounds are kept as they were at the click; resized reuses them, so the popup does not
    // follow a frame that moves later.
    popupTarget = PopupTarget { frame.targetID, frame.getBounds() };

    // The engine may refuse the ID; the popup opens either way and simply never captures.
    processor.getMidiLearnEngine().selectTarget (frame.targetID);

    // The popup gets its state before it shows; the timer then reads the capture until the popup
    // closes.
    updatePopup();
    popup.setVisible (true);
    popup.toFront (false);
    startTimer (timerIntervalMs);
}

//==================================================================================================
void MidiLearnOverlay::paint (juce::Graphics& g)
{
    // The shade covers the whole overlay, under the frames and the popup.
    g.fillAll (shade);
}

void MidiLearnOverlay::paintOverChildren (juce::Graphics& g)
{
    // Badges are drawn after the children, so they sit above every frame; only visible frames with
    // text get one.
    for (auto& frame : targetComponents)
        if (frame->isVisible() && frame->hasMapping && frame->mappingText.isNotEmpty())
            drawMappingBadge (g, frame->getBounds(), frame->mappingText);
}

void MidiLearnOverlay::drawMappingBadge (juce::Graphics& g, juce::Rectangle<int> frame, const juce::String& text)
{
    const auto font = getBadgeFont();
    // Rounding up keeps the badge from cutting off the last partial pixel of text.
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    const auto badge = getBadgeBounds (frame, textWidth, getWidth(), getHeight());
    const auto white = juce::Colours::white.withAlpha (badgeOutlineAlpha);

    g.setColour (juce::Colours::black.withAlpha (badgeFillAlpha));
    g.fillRect (badge);
    g.setColour (white);
    g.drawRect (badge, 1);

    g.setFont (font);
    // The text gets 14 of the badge's 16 pixels, 1 pixel below its top.
    g.drawFittedText (text, badge.getX() + 4, badge.getY() + 1, textWidth, 14, juce::Justification::centredLeft, 1);
}

void MidiLearnOverlay::resized()
{
    // Frames follow their controls first; the popup is then placed again from its stored bounds.
    updateTargetBounds();

    if (popupTarget.has_value())
        updatePopup();
}

bool MidiLearnOverlay::hitTest (int, int)
{
    return true;
}

//==================================================================================================
void MidiLearnOverlay::learnModeChanged (bool)
{
    // Either change of mode rereads every frame; the flag itself is not used.
    refreshAllMappings();
    repaint();
}

void MidiLearnOverlay::targetSelected (const juce::String& targetID)
{
    for (auto& frame : targetComponents)
    {
        // Only the frame with the selected ID is marked; every other one is cleared.
        frame->selected = frame->targetID == targetID;
        frame->repaint();
    }

    // The popup is rebuilt only when it belongs to the newly selected target.
    if (popup.isVisible() && popup.getState().targetID == targetID)
        updatePopup();

    repaint();
}

void MidiLearnOverlay::targetCleared()
{
    for (auto& frame : targetComponents)
    {
        frame->selected = false;
        frame->repaint();
    }

    // With no popupTarget, updatePopup just hides the popup.
    updatePopup();
    repaint();
}

void MidiLearnOverlay::mappingAssigned (const MidiMapping&)
{
    // refreshAllMappings sets each frame's selected flag from the engine; the loop below then
    // clears it for every frame after an assignment.
    refreshAllMappings();

    for (auto& frame : targetComponents)
        frame->selected = false;

    updatePopup();
    repaint();
}

void MidiLearnOverlay::allMappingsCleared()
{
    refreshAllMappings();
    updatePopup();
    repaint();
}

// The timer stops itself once the popup is hidden or has no target.
void MidiLearnOverlay::timerCallback()
{
    // A controller moved by the user shows up only here: the engine captures it on the audio
    // thread and tells nobody.
    if (popup.isVisible() && popupTarget.has_value())
    {
        updatePopup();
        repaint();
        return;
    }

    stopTimer();
}

//==================================================================================================
void MidiLearnOverlay::closePopup()
{
    popupTarget.reset();
    popup.setVisible (false);
    stopTimer();
}

void MidiLearnOverlay::updatePopup()
{
    // Without a target there is nothing to show, so the popup hides.
    if (! popupTarget.has_value())
    {
        popup.setVisible (false);
        return;
    }

    // Placed from the frame's bounds at the click, in the overlay's current size.
    popup.setBounds (getPopupBounds (popupTarget->bounds, getWidth(), getHeight()));

    auto& engine = processor.getMidiLearnEngine();
    const auto& targetID = popupTarget->targetID;
    const auto assigned = engine.getMappingForParameter (targetID);
    auto pending = engine.getPendingMapping();

    // A capture made for another target says nothing about this one.
    if (pending.has_value() && pending->parameterID != targetID)
        pending.reset();

    MidiLearnPopup::State state;
    state.targetID = targetID;
    state.targetName = processor.getMidiLearnTargetName (targetID);
    state.mappingText = movePrompt;

    // A capture for this target is shown over the stored mapping, with how far the controller
    // stands.
    if (pending.has_value())
    {
        state.mappingText = getMidiMappingDescription (*pending);
        state.pendingValue = engine.getPendingValue();
    }
    else if (assigned.has_value())
    {
        state.mappingText = getMidiMappingDescription (*assigned);
    }

    // Assignable only when the capture differs from what is stored: stored and captured CC 7 on
    // channel 1 give false.
    state.canAssign = pending.has_value() && (! assigned.has_value() || ! sameSource (*pending, *assigned));

    // The suffix marks text that is the stored mapping: no capture, or a capture from the same
    // controller.
    if (assigned.has_value() && (! pending.has_value() || sameSource (*pending, *assigned)))
        state.mappingText += assignedSuffix;

    state.hasAssigned = assigned.has_value();

    popup.setState (state);
    popup.setVisible (true);
    popup.toFront (false);
}

void MidiLearnOverlay::cancelAction()
{
    auto& engine = processor.getMidiLearnEngine();

    // The engine is asked to cancel only when it holds a selection or a capture.
    if (engine.hasTarget() || engine.hasPendingMapping())
        engine.cancelTarget();

    closePopup();
}

void MidiLearnOverlay::assignAction()
{
    auto& engine = processor.getMidiLearnEngine();

    // Without a capture, "Assign" does nothing.
    if (! engine.hasPendingMapping())
        return;

    const auto conflict = engine.findConflictingMapping();

    // With no other holder of the controller, the capture is stored at once and the popup closes.
    if (! conflict.has_value())
    {
        engine.assignPendingMapping (true);
        refreshAllMappings();
        closePopup();
        repaint();
        return;
    }

    const auto holder = processor.getMidiLearnTargetName (conflict->parameterID);
    const auto pending = engine.getPendingMapping();

    // If the capture is gone by now, no question is asked.
    if (! pending.has_value())
        return;

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("MIDI Learn Conflict")
                             .withMessage (getMidiMappingDescription (*pending) + " is already assigned to:\n" + holder
                                           + "\n\nOverwrite the old mapping?")
                             .withButton ("Overwrite")
                             .withButton ("Cancel");

    // The answer may come after the overlay is deleted; the SafePointer then drops it.
    alertLauncher (options, [safe = juce::Component::SafePointer<MidiLearnOverlay> (this)] (int result)
    {
        if (auto* overlay = safe.getComponent())
            overlay->conflictAnswered (result);
    });
}

void MidiLearnOverlay::conflictAnswered (int result)
{
    auto& engine = processor.getMidiLearnEngine();
    // 1 is the result of the first button, "Overwrite".
    constexpr int overwriteResult = 1;

    // The capture is checked again, since it may have been cancelled while the question was open.
    if (result == overwriteResult && engine.hasPendingMapping())
    {
        engine.overwriteConflictingMapping (true);
        refreshAllMappings();
        closePopup();
    }
    else
    {
        // On "Cancel" the popup stays open and shows the engine's current state.
        updatePopup();
    }

    repaint();
}

void MidiLearnOverlay::clearAction()
{
    if (! popupTarget.has_value())
        return;

    auto& engine = processor.getMidiLearnEngine();
    // Clears the stored mapping of the popup's target, then cancels any selection or capture left
    // in the engine.
    engine.clearMapping (popupTarget->targetID, true);

    if (engine.hasTarget() || engine.hasPendingMapping())
        engine.cancelTarget();

    refreshAllMappings();
    closePopup();
    repaint();
}

void MidiLearnOverlay::refreshAllMappings()
{
    for (auto& frame : targetComponents)
        frame->refreshMapping();
}
