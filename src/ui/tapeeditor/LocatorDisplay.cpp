/*
 * Builds the tape editor's four locator keys, each bound to a processor parameter through a
 * ButtonParameterAttachment that lights the key while the parameter is on. A press reaches
 * buttonClicked, which reads the target position from the transport and calls locatorTriggered. A
 * key whose parameter is null gets no listener and is never added as a child.
 */
#include "LocatorDisplay.h"

#include "core/ReelhouseAudioProcessor.h"
#include "engine/TapeTransport.h"

LocatorDisplay::LocatorDisplay (ReelhouseAudioProcessor& p) : processor (p)
{
    setUpKey (returnToZeroButton, processor.getReturnToZeroParameter());
    setUpKey (locatorButton1, processor.getGoToLocatorParameter (0));
    setUpKey (locatorButton2, processor.getGoToLocatorParameter (1));
    setUpKey (locatorButton3, processor.getGoToLocatorParameter (2));
}

LocatorDisplay::~LocatorDisplay()
{
    // The attachments are released while the keys they are bound to still exist.
    attachments.clear();
    for (auto* key : { &returnToZeroButton, &locatorButton1, &locatorButton2, &locatorButton3 })
        key->removeListener (this);
}

void LocatorDisplay::setUpKey (NonFocusableTextButton& key, juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;

    key.addListener (this);
    key.setClickingTogglesState (false);
    // The locate happens at the press, and a click never toggles the key, so its lit state comes
    // only from the parameter.
    key.setTriggeredOnMouseDown (true);
    // With no undo manager, the attachment's parameter changes are not recorded as undo steps.
    attachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, key, nullptr));
    addAndMakeVisible (key);
}

juce::Button& LocatorDisplay::getKey (int index)
{
    switch (index)
    {
        case 1:  return locatorButton1;
        case 2:  return locatorButton2;
        case 3:  return locatorButton3;
        // Any index other than 1 to 3 returns the RTZ key.
        default: return returnToZeroButton;
    }
}

void LocatorDisplay::resized()
{
    // The keys are centred vertically and are each 20 px high.
    const auto y = getHeight() / 2 - 10;
    returnToZeroButton.setBounds (30, y, 30, 20);
    locatorButton1.setBounds (75, y, 20, 20);
    locatorButton2.setBounds (100, y, 20, 20);
    locatorButton3.setBounds (125, y, 20, 20);
}

void LocatorDisplay::buttonClicked (juce::Button* button)
{
    // The attachments set the toggle state when a parameter changes, which notifies too: only a
    // key actually held down sends the tape.
    if (! button->isDown())
        return;

    auto& transport = processor.getTapeTransport();
    float target = 0.0f;

    // RTZ keeps the target at 0. Any other button that is not one of the four returns without
    // locating.
    if (button == &locatorButton1)
        target = transport.getLocator (0).getPosition();
    else if (button == &locatorButton2)
        target = transport.getLocator (1).getPosition();
    else if (button == &locatorButton3)
        target = transport.getLocator (2).getPosition();
    else if (button != &returnToZeroButton)
        return;

    transport.locatorTriggered (target);
}
