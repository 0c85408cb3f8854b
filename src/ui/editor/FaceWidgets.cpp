/*
 * Builds the face's filmstrip knobs and buttons and its static images the same way each time:
 * image from the assets, shared look and feel, popup settings, position, then adding the widget to
 * the parent, which receives the widget while the caller keeps ownership.
 */
#include "FaceWidgets.h"
#include "ui/kit/GUIAssets.h"

Filmstrip FaceWidgets::filmstrip (const juce::String& imageName, int frames)
{
    // Reads the frame count from the name when it carries one: "Knob_64frames.png" cuts to
    // "Knob_64", then to "64", giving 64; when no positive number results, the count passed in is
    // used.
    const auto named = imageName.upToLastOccurrenceOf ("frames", false, false).fromLastOccurrenceOf ("_", false, false).getIntValue();
    return { GUIAssets::getImage (imageName), named > 0 ? named : frames };
}

std::unique_ptr<THKnob> FaceWidgets::makeKnob (juce::Component& parent, const juce::String& imageName, juce::AudioProcessorParameter& parameter,
                                               juce::Point<int> topLeft, EditHistory* history, juce::LookAndFeel& look)
{
    // Knobs without a count in their image name assume 127 frames.
    auto knob = std::make_unique<THKnob> (filmstrip (imageName, 127), parameter, history);
    knob->setLookAndFeel (&look);
    knob->showPopupOnClick = knob->showPopupOnHover = true;
    knob->popupTimeoutMs = popupTimeoutMs;
    knob->dragSensitivity = knobDragSensitivity;
    knob->setTopLeftPosition (topLeft);
    parent.addAndMakeVisible (*knob);
    return knob;
}

std::unique_ptr<THButton> FaceWidgets::makeButton (juce::Component& parent, const juce::String& imageName, int frames,
                                                   juce::AudioProcessorParameter* parameter, juce::Point<int> topLeft,
                                                   EditHistory* history, juce::LookAndFeel& look)
{
    auto button = std::make_unique<THButton> (filmstrip (imageName, frames), parameter, history);
    button->setLookAndFeel (&look);
    button->showPopupOnClick = button->showPopupOnHover = true;
    button->popupTimeoutMs = popupTimeoutMs;
    button->setTopLeftPosition (topLeft);
    parent.addAndMakeVisible (*button);
    return button;
}

void FaceWidgets::setTooltip (THButton& button, const juce::String& text)
{
    button.tooltipText = text;

    // The bubble only exists while it is shown; empty text hides it, and any other text updates it
    // in place.
    if (auto* bubble = button.getPopupDisplay())
    {
        if (text.isEmpty())
            button.hidePopupDisplay();
        else
            bubble->setText (text);
    }
}

void FaceWidgets::placeImage (juce::ImageComponent& component, const juce::String& imageName, juce::Point<int> topLeft)
{
    const auto image = GUIAssets::getImage (imageName);
    component.setImage (image, juce::RectanglePlacement::fillDestination);
    component.setInterceptsMouseClicks (false, false);
    // The bounds are half the image's pixel size, so a 200 x 100 image fills a 100 x 50 area.
    component.setBounds (topLeft.x, topLeft.y, image.getWidth() / 2, image.getHeight() / 2);
}
