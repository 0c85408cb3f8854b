#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

/**
    A pack version in the Semantic Versioning 2.0.0 syntax, parsed.

    The numbers stay digit strings, so a component of any length compares correctly. Build metadata
    (after "+") must be well formed but is dropped: it plays no part in precedence.

    Every function here is pure and may be called from any thread.
*/
struct SemanticVersion
{
    juce::String major;                       ///< decimal digits, no leading zero unless "0"
    juce::String minor;                       ///< the same
    juce::String patch;                       ///< the same
    std::vector<juce::String> prerelease;     ///< the dot-separated prerelease identifiers, in order
};

/** The parsed version, or nothing when the text is not a valid semantic version. Any thread. */
std::optional<SemanticVersion> parseSemanticVersion (const juce::String& text);

/** True when parseSemanticVersion gives a value. Any thread. */
bool isValidSemanticVersion (const juce::String& text);

/** -1 when a has the lower precedence, 0 when equal, 1 when higher; nothing when either text is
    not a valid version. Any thread. */
std::optional<int> compareSemanticVersions (const juce::String& a, const juce::String& b);
