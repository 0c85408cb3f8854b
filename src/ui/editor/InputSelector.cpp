/*
 * Implements the record-source selector. The constructor listens to the track's input and mode
 * parameters and to the processor's UI events, and the destructor undoes both after dropping the
 * bubble. Mouse events set isHovered and isPressed; a hover asks showPopupDisplay for a bubble,
 * which a posted call creates only if the selector still exists, is still hovered and lies inside
 * a ContentWrapper. Parameter and bus-layout callbacks rebuild the text at once on the message
 * thread, or post the rebuild through weakThis. paint reads the processor on every call, so the
 * label and its dimming need no cached state.
 */
#include "InputSelector.h"
#include "RecordingInput.h"
#include "ui/kit/ContentWrapper.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    // Alpha given to the label and arrow colours when the selected input bus is not available: an
    // opaque colour is drawn at half opacity.
    constexpr float dimmedAlpha = 0.5f;
    constexpr float compactArrowDrop = 0.2f;     // of the arrow's width, below the top half's centre
    constexpr float compactArrowHeight = 0.6f;   // of the arrow's width
}

InputSelector::InputSelector (ReelhouseAudioProcessor& p, juce::LookAndFeel& lookToUse, juce::LookAndFeel& menuLookToUse,
                              int styleToUse, int track, bool showBubble)
    : processor (p),
      look (lookToUse),
      menuLook (menuLookToUse),
      style (styleToUse),
      trackNumber (track),
      showTooltipOnHover (showBubble),
      inputParameter (p.getRecordInputParameter (track)),
      modeParameter (p.getRecordInputModeParameter (track)),
      weakThis (this)
{
    // The selector and the hidden drawing button share look, so the button style's background in
    // paint comes from the same look-and-feel as the selector.
    setLookAndFeel (&look);
    drawingButton.setLookAndFeel (&look);
    // The text is built before any listener is registered, so the first hover already has a
    // description to show.
    updateTooltipText();

    // Either parameter pointer may be null; only the non-null ones are listened to, and the
    // destructor skips the same ones.
    for (auto* parameter : { inputParameter, modeParameter })
        if (parameter != nullptr)
            parameter->addListener (this);

    processor.addUIListener (this);
}

InputSelector::~InputSelector()
{
    // The bubble is destroyed first, because it was made with a reference to this selector.
    tooltip.reset();
    processor.removeUIListener (this);

    for (auto* parameter : { inputParameter, modeParameter })
        if (parameter != nullptr)
            parameter->removeListener (this);

    // Both look-and-feel pointers are cleared so that neither component keeps a pointer to a look
    // it does not own.
    drawingButton.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

int InputSelector::getBus() const   { return RecordingInput::getBus (processor, trackNumber); }
int InputSelector::getMode() const  { return processor.getRecordInputMode (trackNumber); }

juce::String InputSelector::getShortLabel() const
{
    return RecordingInput::getShortLabel (getBus(), getMode());
}

void InputSelector::updateTooltipText()
{
    const auto bus = getBus();
    // The description also depends on whether the bus is available, so a bus-layout change alters
    // the text even when no parameter moved.
    tooltipText = RecordingInput::getDescription (trackNumber, bus, getMode(), processor.isInputBusAvailable (bus));

    if (tooltip != nullptr)
        tooltip->setText (tooltipText);

    repaint();
}

void InputSelector::postTextUpdate()
{
    // Only the SafePointer copy crosses threads; if the selector is deleted before the call runs,
    // getComponent returns null and nothing happens.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* selector = weak.getComponent())
            selector->updateTooltipText();
    });
}

//==================================================================================================
void InputSelector::mouseEnter (const juce::MouseEvent& e)
{
    // Entering is handled as a move, so the first contact both sets isHovered and asks for the
    // bubble.
    mouseMove (e);
}

void InputSelector::mouseMove (const juce::MouseEvent&)
{
    isHovered = true;

    // With an empty description no bubble is asked for, and a bubble already shown keeps counting
    // down.
    if (tooltipText.isEmpty())
        return;

    // A shown bubble has its hide timer restarted, so it stays while the mouse keeps moving and
    // goes hideDelay ms after the last move.
    if (tooltip == nullptr)
        showPopupDisplay();
    else
        tooltip->startTimer (hideDelay);
}

void InputSelector::showPopupDisplay()
{
    if (! showTooltipOnHover || tooltip != nullptr || ! areTooltipsEnabled())
        return;

    // Creation is deferred, so the call checks again: by the time it runs, mouseExit may have
    // cleared isHovered or an earlier request may already have made a bubble.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        auto* selector = weak.getComponent();
        if (selector == nullptr)
            return;

        const juce::ScopedLock sl (selector->lock);
        // No bubble is made unless a ContentWrapper is found above the selector.
        if (selector->tooltip != nullptr || ! selector->isHovered || ContentWrapper::findAbove (*selector) == nullptr)
            return;

        selector->tooltip = std::make_unique<Tooltip> (*selector, Tooltip::below);
        selector->tooltip->setText (selector->tooltipText);
        selector->tooltip->setVisible (true);
        selector->tooltip->startTimer (selector->hideDelay);
    });
}

void InputSelector::hidePopupDisplay()
{
    tooltip.reset();
}

void InputSelector::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    isPressed = true;
    repaint();
    // The bubble is removed before the menu opens, so it does not sit over the menu.
    hidePopupDisplay();
    showRecordingInputMenu (processor, trackNumber, *this, menuLook);
}

void InputSelector::mouseUp (const juce::MouseEvent&)
{
    isPressed = false;
    repaint();
}

void InputSelector::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    // Leaving also clears the press, so the button style is not left drawn down after the mouse is
    // dragged off.
    isPressed = false;
    hidePopupDisplay();
    repaint();
}

//==================================================================================================
void InputSelector::paint (juce::Graphics& g)
{
    // Availability is asked on every paint, so the dimming follows the host's bus layout with no
    // stored state.
    const auto available = processor.isInputBusAvailable (getBus());
    const auto dim = [available] (juce::Colour c) { return available ? c : c.withAlpha (dimmedAlpha); };
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (style == compactStyle)
    {
        const auto colour = dim (menuLook.findColour (juce::TextButton::textColourOffId));
        const auto hh = h / 2;
        g.setColour (colour);
        g.setFont (RecordingInput::getLabelFont());
        g.drawFittedText (getShortLabel(), x, y + hh, w, h - hh, juce::Justification::centredTop, 1);

        // For a 30 by 40 field, hh is 20 and the label fills the lower 20 pixels. The arrow side s
        // is min(20, 30) = 20, so x0 = 5 and y0 = 0 + 0 + 0.2 × 20 = 4, and the tip lies 0.6 × 20
        // = 12 pixels lower, at 16.
        const auto s = (float) juce::jmin (hh, w);
        const auto x0 = (float) x + ((float) w - s) / 2.0f;
        const auto y0 = (float) y + ((float) hh - s) / 2.0f + compactArrowDrop * s;
        juce::Path arrow;
        arrow.addTriangle (x0, y0, x0 + s, y0, x0 + s / 2.0f, y0 + juce::jmax (compactArrowHeight * s, 0.0f));
        g.fillPath (arrow);
    }
    else if (style == buttonStyle)
    {
        const auto colourOff = dim (menuLook.findColour (juce::TextButton::textColourOffId));
        const auto colourOn = dim (menuLook.findColour (juce::TextButton::textColourOnId));
        // The dimmed colours and the bounds are put on the never-shown button, so the look draws
        // the background at this selector's size. The button is never drawn highlighted, and is
        // drawn down while isPressed.
        drawingButton.setColour (juce::TextButton::textColourOnId, colourOn);
        drawingButton.setColour (juce::TextButton::textColourOffId, colourOff);
        drawingButton.setBounds (bounds);
        look.drawButtonBackground (g, drawingButton, drawingButton.findColour (juce::TextButton::buttonColourId), false, isPressed);

        g.setColour (colourOff);
        RecordingInput::drawLabelWithArrow (g, getShortLabel(), bounds);
    }
}

//==================================================================================================
void InputSelector::parameterValueChanged (int parameterIndex, float)
{
    // Both parameters report to this one listener, so the index decides whether the change belongs
    // to this track; any other change is ignored.
    const auto isOurs = [parameterIndex] (const juce::AudioProcessorParameter* p) { return p != nullptr && p->getParameterIndex() == parameterIndex; };
    if (! isOurs (inputParameter) && ! isOurs (modeParameter))
        return;

    // On the message thread the text and the repaint happen at once; a call from any other thread,
    // the audio thread included, is posted instead.
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateTooltipText();
    else
        postTextUpdate();
}

void InputSelector::audioIOConfigurationChanged()
{
    // The bus-layout callback is always posted, since it may come from any thread.
    postTextUpdate();
}
