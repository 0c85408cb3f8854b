/*
 * Keeps the user's settings in one juce::PropertiesFile, opened on a settings file that OutsideXml
 * has checked first. Getters read a stored value with a default and, for numbers, a clamp. Setters
 * write a value and save at once. The properties file broadcasts each change, and
 * changeListenerCallback passes it on to the registered listeners.
 */
#include "Preferences.h"
#include "OutsideXml.h"
#include "SharedConstants.h"
#include "SharedInstance.h"
#include "platform/PlatformPaths.h"
#include <cmath>

namespace
{
    // These strings are the names stored in the file; a renamed key reads as absent, so its getter
    // falls back to the default.
    const juce::String tooltipsKey { "tooltips" };
    const juce::String snapKey { "snap" };
    const juce::String circularModeKey { "circular_mode" };
    const juce::String scaleKey { "scale" };
    const juce::String pathKey { "path" };
    const juce::String inputKeyPrefix { "input_" };
    const juce::String inputModeKeyPrefix { "input_mode_" };
    const juce::String outputBusKeyPrefix { "output_bus_" };
    const juce::String outputModeKeyPrefix { "output_mode_" };
    const juce::String monitorTapeModeKey { "monitor_tape_mode" };
    const juce::String monitorSwitchingModeKey { "monitor_switching_mode" };

    // Bounds for getClampedInt; the lowest value is 1 for inputs and buses and 0 for modes.
    constexpr int numInputPairs = 4;
    constexpr int numOutputBuses = 7;
    constexpr int highestInputMode = 2;
    constexpr int highestOutputMode = 3;

    // The framework reads the settings file with its own parser, which knows no limits: a file
    // that ours refuses (deep nesting, a document type, the binary format, a FIFO) is moved aside,
    // where the user keeps it, and the settings start from their defaults. When it cannot be moved
    // the settings live in memory only.
    juce::File getReadableSettingsFile()
    {
        const auto file = PlatformPaths::getPreferencesFile();

        // A missing file is returned as it is, so the properties file starts empty and creates the
        // file when it first saves. The parsed tree is only a check and is discarded; the
        // framework parses the file again.
        if (! file.exists() || OutsideXml::parse (file, OutsideXml::smallFileLimits()) != nullptr)
            return file;

        // Deleting an earlier ".refused" copy first means only the latest refused file is kept
        // beside the settings.
        const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
        aside.deleteRecursively();
        // An empty File is returned instead of the original, so the framework's unbounded parser
        // never reads the refused text.
        return file.moveFileTo (aside) ? file : juce::File();
    }
}

Preferences::Preferences()
{
    // The framework's defaults: XML, case-sensitive keys, no lock between processes.
    properties = std::make_unique<juce::PropertiesFile> (getReadableSettingsFile(), juce::PropertiesFile::Options());
    // Every broadcast from the properties file arrives in changeListenerCallback.
    properties->addChangeListener (this);
}

Preferences::~Preferences()
{
    // Clearing first means a callback still running finds no listeners to call.
    listeners.clear();
    properties->removeChangeListener (this);
}

std::shared_ptr<Preferences> Preferences::getInstance()
{
    return SharedInstance<Preferences>::get();
}

bool Preferences::getShowTooltips() const   { return properties->getBoolValue (tooltipsKey, true); }
void Preferences::setShowTooltips (bool show) { setAndSave (tooltipsKey, show); }

bool Preferences::getSnapToObjects() const   { return properties->getBoolValue (snapKey, true); }
void Preferences::setSnapToObjects (bool snap) { setAndSave (snapKey, snap); }

bool Preferences::getCircularMode() const        { return properties->getBoolValue (circularModeKey, false); }
void Preferences::setCircularMode (bool circular) { setAndSave (circularModeKey, circular); }

float Preferences::getScale() const
{
    const auto scale = (float) properties->getDoubleValue (scaleKey, 1.0);
    // For example, a stored "abc" reads as 0 and gives 1, an infinity gives 1, and "1.5" stays
    // 1.5.
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

void Preferences::setScale (float scale) { setAndSave (scaleKey, (double) scale); }

juce::FileSearchPath Preferences::getSearchPath() const
{
    // The factory folder is used only while no "path" key exists; a stored empty string is kept as
    // it is.
    return juce::FileSearchPath (properties->getValue (pathKey, SharedConstants::systemPresetFolderPath()));
}

void Preferences::setSearchPath (const juce::FileSearchPath& path) { setAndSave (pathKey, path.toString()); }

int Preferences::getDefaultInput (int track) const
{
    // The default is the track number and is not clamped: track 3 with no key gives 3, and a
    // stored 9 gives 4.
    return getClampedInt (inputKeyPrefix + juce::String (track), track, 1, numInputPairs);
}

void Preferences::setDefaultInput (int track, int inputPair) { setAndSave (inputKeyPrefix + juce::String (track), inputPair); }

int Preferences::getDefaultInputMode (int track) const
{
    return getClampedInt (inputModeKeyPrefix + juce::String (track), 0, 0, highestInputMode);
}

void Preferences::setDefaultInputMode (int track, int mode) { setAndSave (inputModeKeyPrefix + juce::String (track), mode); }

bool Preferences::hasDefaultOutputAssignment (int output) const
{
    // Outputs are stored 1-based, so output 0 uses "output_bus_1" and "output_mode_1".
    const auto number = juce::String (output + 1);
    return properties->containsKey (outputBusKeyPrefix + number) && properties->containsKey (outputModeKeyPrefix + number);
}

std::optional<std::pair<int, int>> Preferences::getDefaultOutputAssignment (int output) const
{
    if (! hasDefaultOutputAssignment (output))
        return std::nullopt;

    const auto number = juce::String (output + 1);
    // Stored values are clamped, so a bus of 0 reads as 1 and a mode of 5 reads as 3.
    return std::make_pair (getClampedInt (outputBusKeyPrefix + number, 1, 1, numOutputBuses),
                           getClampedInt (outputModeKeyPrefix + number, 0, 0, highestOutputMode));
}

void Preferences::setDefaultOutputAssignment (int output, int bus, int mode)
{
    const auto number = juce::String (output + 1);
    properties->setValue (outputBusKeyPrefix + number, bus);
    properties->setValue (outputModeKeyPrefix + number, mode);
    // Both keys are set before this single save, so the file is written once rather than twice.
    saveIfNeeded();
}

// Only a stored 1 reads as true; 2 or text reads as false.
bool Preferences::getMonitorTapeMode() const       { return properties->getIntValue (monitorTapeModeKey, 0) == 1; }
void Preferences::setMonitorTapeMode (int mode)     { setAndSave (monitorTapeModeKey, mode); }

bool Preferences::getMonitorSwitchingMode() const   { return properties->getIntValue (monitorSwitchingModeKey, 1) == 1; }
void Preferences::setMonitorSwitchingMode (int mode) { setAndSave (monitorSwitchingModeKey, mode); }

bool Preferences::saveIfNeeded()
{
    // Short-circuit: a file with no changes is not written. False covers both nothing to save and
    // a failed save.
    return properties->needsToBeSaved() && properties->save();
}

juce::File Preferences::getFile() const
{
    return properties->getFile();
}

void Preferences::addListener (Listener* listener)    { listeners.insert (listener); }
void Preferences::removeListener (Listener* listener) { listeners.erase (listener); }

void Preferences::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A listener may remove itself from inside its callback, so walk a copy.
    const auto toCall = listeners;

    // The count check skips a listener that an earlier callback in this walk removed.
    for (auto* listener : toCall)
        if (listeners.count (listener) != 0)
            listener->preferencesChanged (*this);
}

void Preferences::setAndSave (const juce::String& key, const juce::var& value)
{
    // An unchanged value is no change: the properties file neither marks itself dirty nor broadcasts.
    properties->setValue (key, value);
    // The file is saved only when setValue marked it dirty.
    saveIfNeeded();
}

int Preferences::getClampedInt (const juce::String& key, int defaultValue, int lowest, int highest) const
{
    // A missing key returns the default unclamped, which differs from a stored value that is out
    // of range.
    if (! properties->containsKey (key))
        return defaultValue;

    // Text that is not a number reads as 0 and is then clamped; upper bound first.
    return juce::jmax (lowest, juce::jmin (highest, properties->getIntValue (key)));
}
