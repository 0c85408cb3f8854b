#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <memory>
#include <optional>
#include <unordered_set>

/**
    The user's settings file, one per process and shared by every plug-in instance and editor.

    Each getter reads the value of the loaded file with a default and, for numbers, a clamp; each
    setter writes the value and saves the file at once. A change reaches every listener later on the
    message thread (several changes in a row may arrive as one call). Getters and setters are meant
    for the message thread; the properties file guards its own values, so other threads may read.
*/
class Preferences : private juce::ChangeListener
{
public:
    /** Told on the message thread after a stored value changed; reads what it needs again. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void preferencesChanged (Preferences& preferences) = 0;
    };

    /** Opens and loads the settings file; one that is not a settings file within the limits of
        OutsideXml::smallFileLimits is moved aside (".refused" appended to its name) and the
        settings start from their defaults. Prefer getInstance(). */
    Preferences();
    ~Preferences() override;

    /** The process-wide object: created on first use, destroyed with the last holder. Any thread. */
    static std::shared_ptr<Preferences> getInstance();

    // Interface settings -----------------------------------------------------------------------

    /** "tooltips": hover tooltips and the value display are shown (default true). */
    bool getShowTooltips() const;
    void setShowTooltips (bool show);

    /** "snap": the tape editor snaps to other objects while dragging (default true). */
    bool getSnapToObjects() const;
    void setSnapToObjects (bool snap);

    /** "circular_mode": knobs follow a circular drag (default false). */
    bool getCircularMode() const;
    void setCircularMode (bool circular);

    /** "scale": the editor's size factor over 950 x 679 (default 1). A stored value that is not a
        finite number above 0 reads as 1, so a broken file can never make the window vanish. */
    float getScale() const;
    void setScale (float scale);

    // Content ----------------------------------------------------------------------------------

    /** "path": the folders searched for packs besides the user's pack folder; defaults to the
        factory content folder. */
    juce::FileSearchPath getSearchPath() const;
    void setSearchPath (const juce::FileSearchPath& path);

    // Defaults of new instances ----------------------------------------------------------------

    /** "input_" + track: the record input pair 1 to 4 of track 1 to 4 (default: the track number). */
    int getDefaultInput (int track) const;
    void setDefaultInput (int track, int inputPair);

    /** "input_mode_" + track: 0 stereo, 1 mono left, 2 mono right (default 0). */
    int getDefaultInputMode (int track) const;
    void setDefaultInputMode (int track, int mode);

    /** True when both routing keys of logical output 0 to 6 exist in the file. */
    bool hasDefaultOutputAssignment (int output) const;

    /** The stored routing of logical output 0 to 6: host bus 1 to 7 and mode 0 none, 1 stereo,
        2 left, 3 right; none unless both keys exist. */
    std::optional<std::pair<int, int>> getDefaultOutputAssignment (int output) const;

    /** Writes both routing keys of logical output 0 to 6 and saves once. */
    void setDefaultOutputAssignment (int output, int bus, int mode);

    // Monitoring -------------------------------------------------------------------------------

    /** "monitor_tape_mode": true when the monitor hears input and tape together (stored 1). */
    bool getMonitorTapeMode() const;
    void setMonitorTapeMode (int mode);

    /** "monitor_switching_mode": true for automatic monitor switching (stored 1, the default). */
    bool getMonitorSwitchingMode() const;
    void setMonitorSwitchingMode (int mode);

    // File and listeners -----------------------------------------------------------------------

    /** Saves the file when it has unsaved changes; true when a save happened and succeeded. */
    bool saveIfNeeded();

    /** The file these settings live in. */
    juce::File getFile() const;

    /** Adds a listener; adding one twice changes nothing. Message thread. */
    void addListener (Listener* listener);

    /** Removes a listener when present. Message thread. */
    void removeListener (Listener* listener);

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void setAndSave (const juce::String& key, const juce::var& value);
    int getClampedInt (const juce::String& key, int defaultValue, int lowest, int highest) const;

    std::unique_ptr<juce::PropertiesFile> properties;
    std::unordered_set<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (Preferences)
};
