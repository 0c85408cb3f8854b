#pragma once

#include "ui/kit/NonFocusableTextButton.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class ReelhouseAudioProcessor;

/**
    The tape editor's locator keys: RTZ and L1 to L3 send the tape to zero or a locator at the
    press, and each is lit while its parameter is on. A key whose parameter does not exist stays
    hidden. Message thread.
*/
class LocatorDisplay : public juce::Component,
                       public juce::Button::Listener
{
public:
    explicit LocatorDisplay (ReelhouseAudioProcessor& processor);
    ~LocatorDisplay() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The keys, for tests: 0 RTZ, 1 to 3 the locators. */
    juce::Button& getKey (int index);

private:
    void setUpKey (NonFocusableTextButton& key, juce::RangedAudioParameter* parameter);

    ReelhouseAudioProcessor& processor;
    NonFocusableTextButton returnToZeroButton { "RTZ" };
    NonFocusableTextButton locatorButton1 { "L1" }, locatorButton2 { "L2" }, locatorButton3 { "L3" };
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocatorDisplay)
};
