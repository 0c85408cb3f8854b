#pragma once

#include <juce_core/juce_core.h>

/**
    The IDs of the 107 parameters: 35 global IDs and the prefixes of the numbered ones, to which a
    track (1 to 4), locator (1 to 3) or logical output (1 to 7) number is appended. "locator_set_"
    names MIDI-learn command targets, not parameters. Note that "rec_input_" also begins
    "rec_input_mode_": a test by prefix for the record input must exclude the mode IDs.
*/
namespace ParamIDs
{
    inline const juce::String tapeSpeed { "tape_speed" };
    inline const juce::String tapeLag { "tape_lag" };
    inline const juce::String synchroStart { "synchro_start" };
    inline const juce::String returnToZero { "return_to_zero" };
    inline const juce::String fastForward { "fast_forward" };
    inline const juce::String rewind { "rewind" };
    inline const juce::String reverse { "reverse" };
    inline const juce::String wobble { "wobble" };
    inline const juce::String wow { "wow" };
    inline const juce::String flutter { "flutter" };
    inline const juce::String drift { "drift" };
    inline const juce::String wowFrequency { "wow_frequency" };
    inline const juce::String flutterFrequency { "flutter_frequency" };
    inline const juce::String noiseLevel { "noise_level" };
    inline const juce::String tapeLength { "tape_length" };
    inline const juce::String delayTime { "delay_time" };
    inline const juce::String delaySync { "delay_sync" };
    inline const juce::String delayTimeSynced { "delay_time_synced" };
    inline const juce::String delayTilt { "delay_tilt" };
    inline const juce::String delayFeedback { "delay_feedback" };
    inline const juce::String delayLevel { "delay_level" };
    inline const juce::String reverbPredelay { "reverb_predelay" };
    inline const juce::String reverbDecay { "reverb_decay" };
    inline const juce::String reverbCutoff { "reverb_cutoff" };
    inline const juce::String reverbTilt { "reverb_tilt" };
    inline const juce::String reverbLevel { "reverb_level" };
    inline const juce::String retrig { "retrig" };
    inline const juce::String trimmers { "trimmers" };
    inline const juce::String delayOn { "delay_on" };
    inline const juce::String reverbOn { "reverb_on" };
    inline const juce::String masterLevel { "master_level" };
    inline const juce::String onBar { "on_bar" };
    inline const juce::String bars { "bars" };
    inline const juce::String tapeType { "tape_type" };
    inline const juce::String dropouts { "dropouts" };

    inline const juce::String locatorPos { "locator_pos_" };
    inline const juce::String locatorState { "locator_state_" };
    inline const juce::String level { "level_" };
    inline const juce::String pan { "pan_" };
    inline const juce::String drive { "drive_" };
    inline const juce::String highEq { "high_eq_" };
    inline const juce::String lowEq { "low_eq_" };
    inline const juce::String delayAmount { "delay_amount_" };
    inline const juce::String reverbAmount { "reverb_amount_" };
    inline const juce::String mute { "mute_" };
    inline const juce::String solo { "solo_" };
    inline const juce::String recEnabled { "rec_enabled_" };
    inline const juce::String recInput { "rec_input_" };
    inline const juce::String recInputMode { "rec_input_mode_" };
    inline const juce::String outputBus { "output_bus_" };
    inline const juce::String outputMode { "output_mode_" };
    inline const juce::String autoFader { "auto_fader_" };
    inline const juce::String locatorSet { "locator_set_" };

    /** A numbered ID: the prefix and the number in decimal. */
    inline juce::String numbered (const juce::String& prefix, int number) { return prefix + juce::String (number); }

    /** True when the ID is the prefix followed by a number; "rec_input_mode_2" is not a "rec_input_" ID.
        Allocates nothing: parameter callbacks ask it on the audio thread. */
    inline bool hasPrefix (const juce::String& id, const juce::String& prefix)
    {
        if (! id.startsWith (prefix) || id.length() <= prefix.length())
            return false;

        for (auto c = id.getCharPointer() + prefix.length(); ! c.isEmpty(); ++c)
            if (! juce::CharacterFunctions::isDigit (*c))
                return false;

        return true;
    }

    /** The number at the end of a numbered ID. */
    inline int getNumber (const juce::String& id) { return id.getTrailingIntValue(); }
}
