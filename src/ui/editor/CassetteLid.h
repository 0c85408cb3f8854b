#pragma once

#include "SampleDropOverlay.h"
#include "ui/kit/MenuLookAndFeel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class EditorServices;
class ReelhouseAudioProcessor;

/**
    The glass over the cassette. A click on its right half shows the next built-in label design, on
    its left half the previous one (custom artwork gives way to design 1); each step is one undo
    step. A right-click or Ctrl-click offers "Browse for image...", and a PNG dropped on the lid
    becomes custom artwork when it is exactly 442 x 282 pixels; otherwise a "Bad format" box says
    why. The lid only writes the artwork location; the main area shows the label. Message thread.
*/
class CassetteLid : public juce::ImageComponent,
                    public juce::FileDragAndDropTarget
{
public:
    /** A lid that reads and writes the artwork location through the services and keeps the last
        artwork folder in the processor. */
    CassetteLid (ReelhouseAudioProcessor& processor, EditorServices& services);
    ~CassetteLid() override;

    /** Makes the file the custom artwork, or shows why it cannot be. */
    void loadCustomArtwork (const juce::File& file);

    /** The drag highlight. */
    SampleDropOverlay& getDropOverlay() noexcept { return dropOverlay; }

    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void showArtworkMenu();
    void browseForArtwork();
    void setDragOver (bool isOver);

    ReelhouseAudioProcessor& processor;
    EditorServices& services;
    SampleDropOverlay dropOverlay;
    std::unique_ptr<juce::FileChooser> chooser;
    MenuLookAndFeel menuLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CassetteLid)
};
