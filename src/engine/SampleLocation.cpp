#include "SampleLocation.h"

namespace
{
    const juce::String separator { "://" };
    const juce::String cassetteSuffix { ".cassette/" };

    // An unknown kind gives an empty scheme, which makes toString return an empty text.
    juce::String schemeOf (int kind)
    {
        switch (kind)
        {
            case SampleLocation::file:  return "file";
            case SampleLocation::patch: return "patch";
            case SampleLocation::pack:  return "pack";
            default:                    return {};
        }
    }

    // Any other scheme gives none, and fromString then returns a default location.
    int kindOf (const juce::String& scheme)
    {
        if (scheme == "file")  return SampleLocation::file;
        if (scheme == "patch") return SampleLocation::patch;
        if (scheme == "pack")  return SampleLocation::pack;
        return SampleLocation::none;
    }

    juce::String withoutLeadingSlashes (const juce::String& text)
    {
        return text.trimCharactersAtStart ("/");
    }

    // "C:..." and "C:\..." are the only file paths that may stand without a leading "/"; on Linux a
    // ":" elsewhere in a name is an ordinary character.
    bool isDriveLetterPath (const juce::String& path)
    {
        return path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':';
    }
}

SampleLocation::SampleLocation (int k, const juce::String& b, const juce::String& p, juce::int64 time)
    : kind (k), base (b), path (p), modificationTime (time)
{
}

SampleLocation::SampleLocation (const juce::String& text)
    : SampleLocation (fromString (text))
{
}

SampleLocation SampleLocation::fromString (const juce::String& text)
{
    SampleLocation location;
    const auto schemeEnd = text.indexOf (separator);
    if (text.isEmpty() || schemeEnd < 0)
        return location;

    const auto kind = kindOf (text.substring (0, schemeEnd));
    const auto rest = text.substring (schemeEnd + separator.length());

    switch (kind)
    {
        case pack:
        {
            const auto slash = rest.indexOfChar ('/');
            // The first "/" separates the packID from the path; with no "/", the whole rest is the
            // packID and the path is empty.
            location.base = slash < 0 ? rest : rest.substring (0, slash);
            location.path = slash < 0 ? juce::String() : rest.substring (slash + 1);
            break;
        }

        case file:
            location.path = rest;
            if (rest.isNotEmpty() && ! rest.startsWithChar ('/') && ! isDriveLetterPath (rest))
                location.path = "/" + rest;
            break;

        case patch:
        {
            // The cassette's own path ends in ".cassette"; splitting there keeps sample names that
            // hold a "/" whole. Other texts split at their last "/".
            const auto cassetteEnd = rest.lastIndexOf (cassetteSuffix);
            const auto split = cassetteEnd >= 0 ? cassetteEnd + cassetteSuffix.length() - 1 : rest.lastIndexOfChar ('/');
            location.base = "/" + (split < 0 ? juce::String() : rest.substring (0, split));
            location.path = split < 0 ? rest : rest.substring (split + 1);
            break;
        }

        default:
            return location;
    }

    // Kind is set only once a known scheme has been parsed.
    location.kind = kind;
    return location;
}

SampleLocation SampleLocation::fromFile (const juce::File& f)
{
    return { file, {}, f.getFullPathName(), f.getLastModificationTime().toMilliseconds() };
}

juce::String SampleLocation::toString() const
{
    const auto scheme = schemeOf (kind);
    if (scheme.isEmpty())
        return {};

    const auto trimmedBase = withoutLeadingSlashes (base);
    return scheme + separator + trimmedBase + (base.isNotEmpty() ? "/" : "") + withoutLeadingSlashes (path);
}

bool SampleLocation::operator== (const SampleLocation& other) const
{
    // The modification time is compared too, so a location parsed from text, whose time is 0,
    // differs from one made by fromFile.
    return kind == other.kind && base == other.base && path == other.path && modificationTime == other.modificationTime;
}
