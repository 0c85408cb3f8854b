#pragma once

#include "ui/kit/EditHistory.h"
#include "ui/kit/Filmstrip.h"
#include "ui/kit/THButton.h"
#include "ui/kit/THKnob.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/*
    How the instrument face makes its knobs, buttons and pictures, so that every control of the face
    and of its track strips behaves alike: bubbles on press and hover that hide 2000 ms after the
    mouse rests, knobs that sweep their range over 150 pixels, and the popup look. Message thread.
*/
namespace FaceWidgets
{
    /** Pixels of vertical drag over a knob's whole range. */
    constexpr int knobDragSensitivity = 150;

    /** The hide delay of the face's bubbles. */
    constexpr int popupTimeoutMs = 2000;

    /** The archive image as a filmstrip: the frame count from a name like "Knob_127frames.png",
        otherwise the given count. */
    Filmstrip filmstrip (const juce::String& imageName, int frames);

    /** A knob with the face's settings, as a visible child of the parent at that top-left point. */
    std::unique_ptr<THKnob> makeKnob (juce::Component& parent, const juce::String& imageName, juce::AudioProcessorParameter& parameter,
                                      juce::Point<int> topLeft, EditHistory* history, juce::LookAndFeel& look);

    /** A button with the face's settings (parameter and history may be null), as a visible child
        of the parent at that top-left point. */
    std::unique_ptr<THButton> makeButton (juce::Component& parent, const juce::String& imageName, int frames,
                                          juce::AudioProcessorParameter* parameter, juce::Point<int> topLeft,
                                          EditHistory* history, juce::LookAndFeel& look);

    /** Gives the button its bubble text; a bubble already shown takes it at once, and an empty
        text closes it. */
    void setTooltip (THButton& button, const juce::String& text);

    /** Shows the archive image at half its pixel size with its top left at that point; it takes no
        clicks. */
    void placeImage (juce::ImageComponent& component, const juce::String& imageName, juce::Point<int> topLeft);
}
