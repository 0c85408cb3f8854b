#pragma once

#include <juce_core/juce_core.h>

/** Writing the archives a user keeps (packs, cassettes) so that a failure never leaves a
    half-written file: the archive goes to a temporary file beside the target and replaces the
    target only once it was written completely. Any thread, one call per target at a time. */
namespace ArchiveFileWriter
{
    /** Writes the builder's archive beside the target and moves it into place, creating the
        target's folder when missing. On failure the temporary file is gone and an existing target
        is unchanged. */
    juce::Result writeBesideAndMove (const juce::ZipFile::Builder& builder, const juce::File& target);
}
