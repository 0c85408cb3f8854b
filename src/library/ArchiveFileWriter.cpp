/*
 * Writes a zip builder's archive into a temporary file created beside the target, then moves that
 * file over the target, so the target is only ever replaced by a completely written archive. Each
 * failed step returns a Result naming the path concerned.
 */
#include "ArchiveFileWriter.h"

juce::Result ArchiveFileWriter::writeBesideAndMove (const juce::ZipFile::Builder& builder, const juce::File& target)
{
    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("Cannot create the folder of " + target.getFullPathName());

    // The temporary file is deleted when this goes, unless it was moved into place.
    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return juce::Result::fail ("Cannot write " + temporary.getFile().getFullPathName());

        if (! builder.writeToStream (out, nullptr))
            return juce::Result::fail ("Cannot write the entries of " + target.getFullPathName());

        out.flush();

        // Checked after the flush, because buffered writes may only fail once they are flushed.
        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot move the archive into place at " + target.getFullPathName());

    return juce::Result::ok();
}
