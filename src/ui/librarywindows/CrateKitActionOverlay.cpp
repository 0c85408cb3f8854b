/*
 * Implements the question box that covers its parent. show fills in the texts and stores the
 * confirm action, and resized and getBox centre a box that grows with a long message.
 * buttonClicked either dismisses the box or takes the stored action out before running it. The
 * overlay and its children intercept clicks and mouseDown does nothing, so while the box is
 * visible no click reaches the page beneath.
 */
#include "CrateKitActionOverlay.h"
#include "platform/DesktopServices.h"
#include "ui/kit/GUIHelpers.h"
#include <cmath>

namespace
{
    const juce::Colour boxColour { 0xff64a45b };
    constexpr float boxAlpha = 0.96f;
    constexpr float shadeAlpha = 0.1f;
    constexpr float cornerSize = 4.0f;

    constexpr int margin = 20;
    constexpr int titleHeight = 32;
    constexpr int messageTop = 62;
    constexpr int buttonHeight = 30;
    constexpr int cancelWidth = 95, confirmWidth = 125;
    constexpr int confirmToCancel = 135;
    constexpr int messageToButtons = 2;
    // Below a message that makes the box grow, so that its last line does not touch the buttons.
    constexpr int grownMessageBottomSpace = 8;
}

CrateKitActionOverlay::CrateKitActionOverlay()
{
    titleLabel.setFont (juce::Font ("Arial", 20.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    messageLabel.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    messageLabel.setJustificationType (juce::Justification::topLeft);

    for (auto* label : { &titleLabel, &messageLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (*label);
    }

    for (auto* button : { &confirmButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setInterceptsMouseClicks (true, true);
    setVisible (false);
}

CrateKitActionOverlay::~CrateKitActionOverlay() = default;

void CrateKitActionOverlay::show (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                  std::function<void()> action)
{
    pendingAction = std::move (action);
    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);
    confirmButton.setButtonText (confirmText);
    // With no action there is nothing to confirm; dismiss re-enables the button afterwards.
    confirmButton.setEnabled (pendingAction != nullptr);
    // Laid out before it is shown, because the box's height depends on the new message's measured
    // height.
    resized();
    repaint();
    setVisible (true);
    toFront (true);
}

void CrateKitActionOverlay::showVisitLink (const juce::URL& link)
{
    // Links come from pack manifests and the catalogue: anything but a web link is not opened.
    const auto openable = DesktopServices::isOpenableLink (link);
    const auto message = juce::String ("This link will open in your default web browser:\n\n")
                         + (openable ? link.toString (true) : juce::String ("(No valid link found)"));

    // Left empty for a link that cannot be opened, which makes show disable the confirm button.
    std::function<void()> action;
    if (openable)
        action = [link] { DesktopServices::getInstance().openLink (link); };

    show ("Visit Cratekit Link?", message, "Open", std::move (action));
}

void CrateKitActionOverlay::dismiss()
{
    pendingAction = nullptr;
    confirmButton.setEnabled (true);
    setVisible (false);
}

void CrateKitActionOverlay::mouseDown (const juce::MouseEvent&)
{
}

int CrateKitActionOverlay::getNeededBoxHeight() const
{
    // Measured as the label lays its text out, so that no line of a long message falls below the
    // label onto the buttons or out of the box.
    const auto border = messageLabel.getBorderSize();
    // With boxWidth 470 and margin 20, the text wraps within 430 pixels minus the label's own left
    // and right border.
    const auto textWidth = (float) (boxWidth - 2 * margin - border.getLeftAndRight());
    const auto textHeight = (int) std::ceil (getWrappedTextHeight (messageLabel.getFont(), messageLabel.getText(), textWidth));
    // Adds the fixed parts around the text: 62 down to the message, the label border, 8 spare, 2
    // above the buttons, 30 of button and 20 of margin. An empty message needs 122 plus the
    // border, so the 200 floor in getBox decides.
    return messageTop + border.getTopAndBottom() + textHeight + grownMessageBottomSpace + messageToButtons + buttonHeight + margin;
}

juce::Rectangle<int> CrateKitActionOverlay::getBox() const
{
    // The needed height is capped at the overlay's height but never goes below boxHeight. For
    // example, 260 needed in a 218-high overlay gives 218, and 150 needed gives 200.
    const auto height = juce::jmax (boxHeight, juce::jmin (getNeededBoxHeight(), getHeight()));
    return { (getWidth() - boxWidth) / 2, (getHeight() - height) / 2, boxWidth, height };
}

void CrateKitActionOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (shadeAlpha));

    const auto box = getBox().toFloat();
    g.setColour (boxColour.withAlpha (boxAlpha));
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box.reduced (0.5f), cornerSize, 1.0f);
}

void CrateKitActionOverlay::resized()
{
    const auto box = getBox();
    const auto inner = boxWidth - 2 * margin;
    const auto buttonTop = box.getBottom() - margin - buttonHeight;

    titleLabel.setBounds (box.getX() + margin, box.getY() + margin, inner, titleHeight);
    // The message runs from its top down to 2 pixels above the buttons, which sit 20 pixels from
    // the box's bottom.
    messageLabel.setBounds (box.getX() + margin, box.getY() + messageTop, inner, buttonTop - messageToButtons - (box.getY() + messageTop));
    cancelButton.setBounds (box.getRight() - margin - cancelWidth, buttonTop, cancelWidth, buttonHeight);
    // Placed by its left edge, 135 pixels left of cancel's, so a 125-wide confirm keeps a 10-pixel
    // gap from cancel.
    confirmButton.setBounds (cancelButton.getX() - confirmToCancel, buttonTop, confirmWidth, buttonHeight);
}

void CrateKitActionOverlay::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        dismiss();
        return;
    }

    if (button == &confirmButton)
    {
        // Taken out before dismiss clears it, and run only once the box is hidden. An action that
        // calls show therefore opens a new question that stays open.
        auto action = std::move (pendingAction);
        pendingAction = nullptr;
        dismiss();
        if (action != nullptr)
            action();
    }
}
