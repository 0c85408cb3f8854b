/*
 * Builds the parameter list that the tests compare against, one Row per parameter, pushed in the
 * order the host must see them. Three small builders fix the flags for each kind: continuous rows,
 * on/off switches and stepped choices. Each per-channel loop expands one parameter into four rows,
 * and each output loop expands one into seven. Each call returns a new vector, so callers may
 * change their copy freely.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** The 107 parameters as the host must see them, in host order, written out independently of the
    code that makes them, so both the unit tests and the host tests check the same promise. */
namespace ParameterTable
{
    /* The registration each row expects, carried in Row::registration; every continuous row built
       by cont is tree. */
    enum class Class { tree, direct, nonPatch };

    /* One expected parameter: its identity, its range, and how the host may treat it. */
    struct Row
    {
        juce::String id, name;
        /* A step of 0 marks a continuous range; switches and stepped rows use 1. */
        float start, end, step, defaultValue;
        Class registration;
        /* The flags come in three patterns: cont gives false/false, sw gives true/true, and step
           gives discrete but not boolean. */
        bool automatable, discrete, boolean;
    };

    inline std::vector<Row> expected()
    {
        std::vector<Row> rows;
        /* Continuous rows are always tree-registered and automatable, with step 0. */
        const auto cont = [&] (juce::String id, juce::String name, float start, float end, float def)
        { rows.push_back ({ id, name, start, end, 0.0f, def, Class::tree, true, false, false }); };
        /* Switches span 0..1 in steps of 1; they are tree and automatable unless the call says
           otherwise, as with retrig and trimmers. */
        const auto sw = [&] (juce::String id, juce::String name, float def, Class c = Class::tree, bool automatable = true)
        { rows.push_back ({ id, name, 0.0f, 1.0f, 1.0f, def, c, automatable, true, true }); };
        /* Stepped rows state their class and automation explicitly because both vary: rec_input is
           nonPatch and not automatable, while bars is tree and automatable. */
        const auto step = [&] (juce::String id, juce::String name, float start, float end, float def, Class c, bool automatable)
        { rows.push_back ({ id, name, start, end, 1.0f, def, c, automatable, true, false }); };
        /* ch (2, "Pan") gives "Channel 2 Pan". */
        const auto ch = [] (int n, const char* what) { return "Channel " + juce::String (n) + " " + what; };

        cont ("tape_speed", "Tape Speed", 0, 1, 0.5f);
        cont ("tape_lag", "Transport Lag", 0, 1, 0.5f);
        sw ("synchro_start", "Auto Play", 0);
        sw ("return_to_zero", "Return to Zero", 0, Class::direct);
        sw ("fast_forward", "Fast Forward", 0, Class::direct);
        sw ("rewind", "Rewind", 0, Class::direct);
        /* Produces locator_pos_1 to locator_pos_3, named "Locator 1 Position" and so on, all
           spanning 0..900. */
        for (int n = 1; n <= 3; ++n) cont ("locator_pos_" + juce::String (n), "Locator " + juce::String (n) + " Position", 0, 900, 0);
        for (int n = 1; n <= 3; ++n) sw ("locator_state_" + juce::String (n), "Go To Locator " + juce::String (n), 0, Class::direct);
        sw ("reverse", "Reverse", 0);
        cont ("wobble", "Wobble Amount", 0, 1, 0.5f);
        cont ("wow", "Wow Amount", 0, 1, 0.5f);
        cont ("flutter", "Flutter Amount", 0, 1, 0.4f);
        cont ("drift", "Drift Amount", 0, 1, 0.5f);
        cont ("wow_frequency", "Wow Frequency", 0.5f, 6, 3);
        cont ("flutter_frequency", "Flutter Frequency", 6, 100, 30);
        cont ("noise_level", "Noise Level", 0, 1, 0.2f);
        cont ("tape_length", "Tape Length", 0.1f, 900, 10);
        /* Each loop writes all four channels of one parameter before the next parameter starts, so
           host order runs level_1 to level_4 and then pan_1. */
        for (int n = 1; n <= 4; ++n) cont ("level_" + juce::String (n), ch (n, "Level"), 0, 1, 0.707945f);
        for (int n = 1; n <= 4; ++n) cont ("pan_" + juce::String (n), ch (n, "Pan"), -1, 1, 0);
        for (int n = 1; n <= 4; ++n) cont ("drive_" + juce::String (n), ch (n, "Drive"), 0, 1, 0.25f);
        for (int n = 1; n <= 4; ++n) cont ("high_eq_" + juce::String (n), ch (n, "High EQ"), -24, 24, 0);
        for (int n = 1; n <= 4; ++n) cont ("low_eq_" + juce::String (n), ch (n, "Low EQ"), -24, 24, 0);
        for (int n = 1; n <= 4; ++n) cont ("delay_amount_" + juce::String (n), ch (n, "Delay Amount"), 0, 1, 0);
        for (int n = 1; n <= 4; ++n) cont ("reverb_amount_" + juce::String (n), ch (n, "Reverb Amount"), 0, 1, 0);
        for (int n = 1; n <= 4; ++n) sw ("mute_" + juce::String (n), ch (n, "Mute"), 0);
        for (int n = 1; n <= 4; ++n) sw ("solo_" + juce::String (n), ch (n, "Solo"), 0);
        for (int n = 1; n <= 4; ++n) sw ("rec_enabled_" + juce::String (n), ch (n, "Enable Recording"), 0, Class::direct);
        /* Each channel's source defaults to its own number: rec_input_3 defaults to 3 within the
           range 1..4. */
        for (int n = 1; n <= 4; ++n) step ("rec_input_" + juce::String (n), ch (n, "Source"), 1, 4, (float) n, Class::nonPatch, false);
        for (int n = 1; n <= 4; ++n) step ("rec_input_mode_" + juce::String (n), ch (n, "Input Mode"), 0, 2, 0, Class::nonPatch, false);
        /* Indexed by n - 1, so output_bus_1 is "Main Output Destination" and output_bus_7 is
           "Reverb Destination"; each defaults to its own number within 1..7. */
        const char* outputs[] = { "Main Output", "Track 1", "Track 2", "Track 3", "Track 4", "Delay", "Reverb" };
        for (int n = 1; n <= 7; ++n) step ("output_bus_" + juce::String (n), juce::String (outputs[n - 1]) + " Destination", 1, 7, (float) n, Class::nonPatch, false);
        /* Every destination mode spans 0..3 and defaults to 1, whatever the output. */
        for (int n = 1; n <= 7; ++n) step ("output_mode_" + juce::String (n), juce::String (outputs[n - 1]) + " Destination Mode", 0, 3, 1, Class::nonPatch, false);
        cont ("delay_time", "Delay Time", 0, 1, 0.5f);
        sw ("delay_sync", "Delay Tempo Sync", 1);
        step ("delay_time_synced", "Synced Delay Time", 0, 9, 4, Class::tree, true);
        cont ("delay_tilt", "Delay Tilt", -1, 1, 0);
        cont ("delay_feedback", "Delay Feedback", 0, 1, 0.15f);
        cont ("delay_level", "Delay Level", 0, 1, 0.7943282f);
        cont ("reverb_predelay", "Reverb Predelay Time", 0, 1, 0.283f);
        cont ("reverb_decay", "Reverb Decay", 0, 1, 0.5f);
        cont ("reverb_cutoff", "Reverb Lowpass Cutoff", 0, 1, 1);
        cont ("reverb_tilt", "Reverb Tilt", -1, 1, 0);
        cont ("reverb_level", "Reverb Level", 0, 1, 0.7943282f);
        /* These two switches stay in the tree but are hidden from automation. */
        sw ("retrig", "Return To Zero On Key", 0, Class::tree, false);
        sw ("trimmers", "Open Trimmer Panel", 0, Class::tree, false);
        sw ("delay_on", "Delay On", 1);
        sw ("reverb_on", "Reverb On", 1);
        cont ("master_level", "Master Level", 0, 1, 0.707945f);
        sw ("on_bar", "Return To Zero On Bar", 0);
        step ("bars", "Bars", 0, 2, 2, Class::tree, true);
        step ("tape_type", "Tape Type", 0, 1, 1, Class::tree, true);
        cont ("dropouts", "Dropouts Amount", 0, 1, 0.2f);
        for (int n = 1; n <= 4; ++n) sw ("auto_fader_" + juce::String (n), ch (n, "Auto Fade On"), 0, Class::tree, false);
        /* The order of the push_back calls is the promised host order, so moving any line changes
           what the tests expect. */
        return rows;
    }
}
