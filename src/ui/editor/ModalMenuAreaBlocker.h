#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark cover over the menu bar while the cassette save page is open: it takes every click,
    so nothing on the bar reacts until the page closes. Message thread. */
class ModalMenuAreaBlocker : public juce::Component
{
public:
    ModalMenuAreaBlocker();
    ~ModalMenuAreaBlocker() override;

    /** Black at half opacity. */
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalMenuAreaBlocker)
};
