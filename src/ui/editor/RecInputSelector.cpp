/*
 * Runs the press gesture of the arm key and draws the key from state cached by readState.
 * mouseDown starts a hold timer, and either the timer or a downward drag calls openMenu. openMenu
 * marks the press as used up, so mouseUp does not run onClick. Parameter and processor callbacks
 * only post readState to the message thread through weakThis, and the constructor reads once so
 * the first paint shows real state.
 */
#include "RecInputSelector.h"
#include "RecordingInput.h"

namespace
{
    constexpr float armFontHeight = 10.0f;
    constexpr float dimmedAlpha = 0.5f;
}

RecInputSelector::RecInputSelector (ReelhouseAudioProcessor& p, juce::LookAndFeel& lookToUse, juce::LookAndFeel& menuLookToUse, int track)
    : processor (p),
      look (lookToUse),
      menuLook (menuLookToUse),
      trackNumber (track),
      armParameter (p.getRecordEnabledParameter (track)),
      inputParameter (p.getRecordInputParameter (track)),
      modeParameter (p.getRecordInputModeParameter (track)),
      weakThis (this)
{
    drawingButton.setLookAndFeel (&look);

    // Any of the three parameters may be null; both the registration here and the removal in the
    // destructor skip a null one.
    for (auto* parameter : { armParameter, inputParameter, modeParameter })
        if (parameter != nullptr)
            parameter->addListener (this);

    readState();
    processor.addUIListener (this);
}

RecInputSelector::~RecInputSelector()
{
    // The timer is stopped first so no callback reaches openMenu during teardown.
    stopTimer();
    drawingButton.setLookAndFeel (nullptr);

    for (auto* parameter : { armParameter, inputParameter, modeParameter })
        if (parameter != nullptr)
            parameter->removeListener (this);

    processor.removeUIListener (this);
}

juce::String RecInputSelector::getShortLabel() const
{
    return RecordingInput::getShortLabel (bus, mode);
}

void RecInputSelector::readState()
{
    isArmed = processor.isRecordEnabled (trackNumber);
    // The bus is kept one-based, as RecordingInput::getBus returns it.
    bus = RecordingInput::getBus (processor, trackNumber);
    mode = processor.getRecordInputMode (trackNumber);
    repaint();
}

void RecInputSelector::postReadState()
{
    // Each callback posts its own re-read, so several posts in a row just read the same state
    // again.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* selector = weak.getComponent())
            selector->readState();
    });
}

//==================================================================================================
void RecInputSelector::mouseDown (const juce::MouseEvent& e)
{
    // A pressSourceIndex of -1 means no press is in progress; a second finger or mouse is ignored
    // while a press is held.
    if (! isEnabled() || pressSourceIndex != -1)
        return;

    pressSourceIndex = e.source.getIndex();
    pressPosition = e.position;
    isPressed = true;
    // menuShown is cleared so that this press can still end as a click.
    menuShown = false;
    repaint();
    startTimer (holdMs);
}

void RecInputSelector::mouseDrag (const juce::MouseEvent& e)
{
    // Moves from another source, and moves after the menu has opened, are ignored.
    if (e.source.getIndex() != pressSourceIndex || menuShown)
        return;

    // Only a pull downwards opens the menu; sideways and upward moves are a hand that slipped.
    if (e.position.y - pressPosition.y >= dragDownPixels)
        openMenu();
}

void RecInputSelector::timerCallback()
{
    // The timer fires holdMs after the press. If the menu is already shown, the timer is only
    // stopped.
    if (! menuShown)
        openMenu();
    else
        stopTimer();
}

void RecInputSelector::openMenu()
{
    stopTimer();
    // menuShown stays true until mouseUp, which reads it to tell a hold or drag apart from a
    // click. The key is drawn released while the menu is up.
    menuShown = true;
    isPressed = false;
    repaint();
    showRecordingInputMenu (processor, trackNumber, *this, menuLook);
}

void RecInputSelector::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != pressSourceIndex)
        return;

    stopTimer();
    pressSourceIndex = -1;
    // Example: a press released within 500 ms, without a 12-pixel downward drag, leaves menuShown
    // false, so onClick runs. The release after a hold runs nothing.
    const auto wasClick = ! menuShown;
    menuShown = false;
    isPressed = false;
    repaint();

    if (wasClick && onClick)
        onClick();
}

void RecInputSelector::mouseExit (const juce::MouseEvent&)
{
    // While a press is held, the pressed look stays even when the pointer leaves the key.
    if (pressSourceIndex != -1)
        return;

    isPressed = false;
    repaint();
}

//==================================================================================================
void RecInputSelector::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto hh = h / 2;

    // The text colours come from menuLook, while look draws the background through the hidden
    // drawingButton, which is given those colours and the arm state.
    const auto colourOff = menuLook.findColour (juce::TextButton::textColourOffId);
    const auto colourOn = menuLook.findColour (juce::TextButton::textColourOnId);
    const auto available = processor.isInputBusAvailable (bus);
    const auto labelColour = isArmed ? colourOn : colourOff;

    drawingButton.setColour (juce::TextButton::textColourOnId, colourOn);
    drawingButton.setColour (juce::TextButton::textColourOffId, colourOff);
    drawingButton.setToggleState (isArmed, juce::dontSendNotification);
    drawingButton.setBounds (bounds);
    const auto fillId = isArmed ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId;
    // The background is drawn as not highlighted, and as pressed only while isPressed is set.
    look.drawButtonBackground (g, drawingButton, drawingButton.findColour (fillId), false, isPressed);

    g.setColour (labelColour);
    g.setFont (juce::Font (armFontHeight, juce::Font::bold));
    g.drawFittedText ("ARM", x, y, w, hh, juce::Justification::centredBottom, 1);

    // The source label is dimmed to half alpha when its input bus is unavailable.
    g.setColour (available ? labelColour : labelColour.withAlpha (dimmedAlpha));
    RecordingInput::drawLabelWithArrow (g, getShortLabel(), { x, y + hh, w, h - hh });
}

//==================================================================================================
void RecInputSelector::audioIOConfigurationChanged()
{
    postReadState();
}

void RecInputSelector::parameterValueChanged (int, float)
{
    postReadState();
}
