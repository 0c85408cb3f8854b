#pragma once

#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    The pack browser's question box: a title, a message and two buttons in a green box over the
    page, which it covers entirely so that no click reaches the page while a question is open.
    Confirming runs the question's action after the box has closed, so an action may ask the next
    question. Message thread.
*/
class CrateKitActionOverlay : public juce::Component,
                              public juce::Button::Listener
{
public:
    /** The box's width and its least height, centred in the overlay. A message longer than the
        least height holds (a long file path) makes the box taller, as far as the overlay allows. */
    static constexpr int boxWidth = 470;
    static constexpr int boxHeight = 200;

    /** Hidden, with "Open" and "Cancel" buttons. */
    CrateKitActionOverlay();
    ~CrateKitActionOverlay() override;

    /** Asks a question: the texts, the confirm button's text and what confirming does. Without an
        action the confirm button is disabled. Shows the box in front, with the keyboard focus. */
    void show (const juce::String& title, const juce::String& message, const juce::String& confirmText,
               std::function<void()> action);

    /** Asks whether to open the link in the web browser. Only an http or https link can be
        opened; for any other (or none) the box says "(No valid link found)" and "Open" is
        disabled. */
    void showVisitLink (const juce::URL& link);

    /** Forgets the question and hides the box. */
    void dismiss();

    /** The texts and buttons as shown (tests and the owner). */
    juce::String getTitle() const { return titleLabel.getText(); }
    juce::String getMessage() const { return messageLabel.getText(); }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::Label& getMessageLabel() noexcept { return messageLabel; }

    /** The box as laid out for the current message, in the overlay's coordinates. */
    juce::Rectangle<int> getBox() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    int getNeededBoxHeight() const;

    std::function<void()> pendingAction;
    juce::Label titleLabel, messageLabel;
    NonFocusableTextButton confirmButton { "Open" }, cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrateKitActionOverlay)
};
