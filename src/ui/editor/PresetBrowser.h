#pragma once

#include "EditorServices.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>
#include <vector>

class ReelhouseAudioProcessor;

/**
    The menu bar's patch field: it shows the name of the loaded patch, and a click on it offers the
    patch's siblings (the other cassettes of its folder, or the other patches of its folder in the
    same pack), which the bar's previous and next buttons step through as well. It is also where a
    cassette is opened from a file, by the window's drop, the Load chooser and the patch list
    alike. Message thread, except valueTreePropertyChanged.
*/
class PresetBrowser : public juce::Component,
                      public juce::ValueTree::Listener
{
public:
    /** One sibling of the loaded patch. */
    struct Entry
    {
        juce::String name;             ///< as the menu shows it
        std::function<void()> load;    ///< loads this patch
        juce::String header;           ///< the folder the list comes from
        bool current = false;          ///< this entry is the loaded patch
    };

    /** A field over the processor's session that listens to its state tree; cassettes open
        through the services. */
    PresetBrowser (ReelhouseAudioProcessor* processor, juce::AudioProcessorValueTreeState* parameterState,
                   EditorServices& services);
    ~PresetBrowser() override;

    /** The loaded patch's siblings, built anew from the session, the pack registry's snapshot and
        the file system: the patches of its pack folder (folders left out) for a pack patch, the
        ".cassette" files of its folder sorted by path without regard to case otherwise; empty when
        the pack, the patch or the folder is gone, or the session came from neither. */
    std::vector<Entry> getPresetList();

    /** The menu a click shows: the list's header, then one item per entry, ticked when current;
        none for an empty list. */
    std::optional<juce::PopupMenu> createPresetMenu();

    /** Opens the cassette as the session; an unreadable one is reported in the warning box
        "Invalid Cassette file", and the session is left as it was. Other refusals are reported
        elsewhere. */
    void openCassetteFile (const juce::File& file);

    /** The message of the warning box for an unreadable cassette of that name. */
    static juce::String getInvalidCassetteMessage (const juce::File& file);

    /** A change of the patch's name or location repaints the field, on the message thread. The
        thread that changed the tree. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void paint (juce::Graphics& g) override;

    /** Shows the preset menu at the field, unless disabled or the list is empty. */
    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::vector<Entry> getPackPatchList (const juce::String& packID);
    std::vector<Entry> getCassetteList (int locationType, const juce::String& base);

    ReelhouseAudioProcessor* processor;
    juce::AudioProcessorValueTreeState* parameterState;
    EditorServices& services;

    // Made on the message thread in the constructor, so other threads only ever copy it.
    const juce::Component::SafePointer<PresetBrowser> weakThis { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
