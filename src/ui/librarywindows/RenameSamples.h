#pragma once

#include "SampleRow.h"
#include "engine/SampleLocation.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ReelhouseAudioProcessor;

/**
    The "Save Cassette" page: the four tracks' samples with the names they will be stored under in
    the cassette, which the user may change (except for pack samples), and SAVE, which asks for the
    cassette file and has the processor write it. Names typed here stay only when the cassette is
    saved: leaving the page any other way, closing the window included, puts the earlier names
    back. Message thread.
*/
class RenameSamples : public juce::Component,
                      public juce::Button::Listener
{
public:
    explicit RenameSamples (ReelhouseAudioProcessor& processor);
    ~RenameSamples() override;

    /** Reads every track again. The face calls it each time the page is shown. */
    void refresh();

    /** Commits the open field of row t (1 to 4) and opens the next editable row's field, forward
        or backward, wrapping around; only while the page is shown. */
    void openAdjacentEditor (int trackNumber, bool forward);

    /** The cassette file SAVE proposes: the patch's name made a legal file name ("Untitled" when
        nothing is left), with ".cassette", in the last cassette folder. */
    juce::File getProposedFile() const;

    /** What the save dialog does with its result: an empty file (cancelled) changes nothing; a
        file is saved to and, on success, the page closes keeping the new names. */
    void saveChosen (const juce::File& file);

    /** Shows a warning; by default an asynchronous message box. Tests put their own in place. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;

    /** Opens the save dialog; by default the native one, which hands its result to saveChosen.
        Tests put their own in place. */
    std::function<void (const juce::File& proposed)> chooseFile;

    /** The rows and buttons (tests). */
    SampleRow& getRow (int trackNumber) { return *rows[(size_t) trackNumber - 1]; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    /** A track's name override as the page found it, and where its sample was then. */
    struct RememberedName
    {
        std::optional<juce::String> name;
        SampleLocation location;
    };

    void rememberDisplayNames();
    void restoreDisplayNames();
    void openSaveDialog (const juce::File& proposed);

    ReelhouseAudioProcessor& processor;
    DisplayLookAndFeel lookAndFeel;
    juce::Image background;
    juce::Label titleLabel, infoLabel;
    std::vector<std::unique_ptr<SampleRow>> rows;
    NonFocusableTextButton cancelButton { "CANCEL" }, saveButton { "SAVE" };
    std::unique_ptr<juce::FileChooser> chooser;
    std::array<std::optional<RememberedName>, 4> rememberedNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameSamples)
};
