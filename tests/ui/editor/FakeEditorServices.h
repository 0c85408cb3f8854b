/*
 * Stands in for the editor services in tests: each answer comes from a public field the test sets.
 * The two calls that change something also record what they were given: learn-mode switches are
 * counted and loaded cassette files are collected.
 */
#pragma once

#include "ui/editor/EditorServices.h"
#include <vector>

/** Editor services whose answers a test sets, recording what the window asked of them. */
class FakeEditorServices : public EditorServices
{
public:
    using EditorServices::EditorServices;

    /* Zero means the state is supported; any other number is reported both as the unsupported flag
       and as the format version. */
    bool isPluginStateUnsupported() const override      { return unsupportedVersion != 0; }
    int getUnsupportedStateFormatVersion() const override { return unsupportedVersion; }
    bool isAnyTrackRecording() const override           { return recording; }
    bool isMidiLearnModeActive() const override         { return learnMode; }
    void setMidiLearnMode (bool on) override            { learnMode = on; ++learnModeChanges; }

    StateFormatResult loadCassette (const juce::File& file) override
    {
        loadedCassettes.push_back (file);
        return cassetteResult;
    }

    int unsupportedVersion = 0;
    bool recording = false;
    bool learnMode = false;
    int learnModeChanges = 0;
    StateFormatResult cassetteResult { StateFormatResult::applicable, 2 };
    std::vector<juce::File> loadedCassettes;
};
