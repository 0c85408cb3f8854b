#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The highlight that a drop target puts over itself while files are dragged over it: a blue tint
    with a blue frame while the owner's drag-over flag is set, nothing otherwise. It never takes the
    mouse, so it never hides its owner. Used by the editor window, the cassette lid, the track
    panels and the tape-editor lanes. Message thread unless a line says otherwise.
*/
class SampleDropOverlay : public juce::Component
{
public:
    SampleDropOverlay();
    ~SampleDropOverlay() override;

    /** Sets or clears the drag-over flag; the owner calls markForRepaint afterwards. Message thread. */
    void setDragOver (bool isDraggedOver) noexcept { dragOver = isDraggedOver; }

    /** The drag-over flag. */
    bool isDragOver() const noexcept { return dragOver; }

    /** Posts a repaint to the message thread; a post that arrives after the overlay was destroyed
        does nothing. Any thread. */
    void markForRepaint();

    void paint (juce::Graphics& g) override;

private:
    bool dragOver = false;
    const juce::Component::SafePointer<juce::Component> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleDropOverlay)
};
