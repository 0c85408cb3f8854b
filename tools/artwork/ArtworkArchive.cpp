/*
 * Paints every entry of artworkTable, encodes each result as PNG on several threads at once, and
 * then writes the set either as a zip archive or as a preview folder. Each entry is painted by the
 * first painter in a fixed list that accepts its name. drawAll fills a vector of Drawn with one
 * slot per table index, and writeArchive and writePreview both read that vector, so drawAll must
 * run first. writePreview also decodes the PNGs back into images keyed by entry name, which it
 * uses to lay out two contact sheets and to render the editor mockups. Every step reports its
 * outcome as a juce::Result, and drawAll reports the first error in table order.
 */
#include "ArtworkArchive.h"
#include "CassettePainter.h"
#include "DetailPainter.h"
#include "FaceMockup.h"
#include "FacePainter.h"
#include "KeyPainter.h"
#include "KnobPainter.h"
#include "Materials.h"
#include "ScreenPainter.h"
#include <atomic>
#include <limits>
#include <thread>

namespace
{
    // Every entry carries this time, so that the archive's bytes depend on the artwork only.
    const juce::Time entryTime (2024, 0, 1, 0, 0, 0, 0, true);

    // PNG data is already deflated: storing it keeps the archive fast to read.
    constexpr int storedCompressionLevel = 0;

    // Contact sheet: its width, the gap between images and the height of a caption, in pixels.
    constexpr int sheetWidth = 2000;
    constexpr int sheetGap = 14;
    constexpr int sheetCaptionHeight = 14;
    // At most this many frames of a strip appear side by side. sheetMinimumCellWidth puts a floor
    // under a cell's width, so a tiny still image still takes some room in its row.
    // detailSheetMaxSide limits the detail sheet to entries whose larger logical side is no more
    // than 110.
    constexpr int sheetFramesShown = 5;
    constexpr int sheetMinimumCellWidth = 90;
    constexpr int detailSheetMaxSide = 110;

    using Painter = bool (*) (const ArtworkEntry&, juce::Image&);

    // Tried in this order by paintEntry, and the first painter that returns true has drawn the
    // image. If two painters accepted the same name, the earlier one in this list would win.
    constexpr Painter painters[] {
        KnobPainter::paint,
        KeyPainter::paint,
        FacePainter::paint,
        ScreenPainter::paint,
        CassettePainter::paint,
        DetailPainter::paint,
    };

    // A string_view need not end in a null character, so the String is built from the pointer and
    // the length.
    juce::String nameOf (const ArtworkEntry& entry)
    {
        return juce::String (entry.name.data(), entry.name.size());
    }

    // The frames a contact sheet shows of a strip: the first, the last and some between.
    std::vector<int> framesToShow (const ArtworkEntry& entry)
    {
        std::vector<int> frames;
        // Worked example for a strip of 127 frames: shown is 5, and i * 126 / 4 gives frames 0,
        // 31, 63, 94 and 126. A 3-frame strip shows 0, 1 and 2. A still image takes the shown == 1
        // branch, which avoids dividing by zero.
        const int shown = juce::jmin (entry.frames, sheetFramesShown);

        for (int i = 0; i < shown; ++i)
            frames.push_back (shown == 1 ? 0 : i * (entry.frames - 1) / (shown - 1));

        return frames;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream writes from the end of an existing file, so the old file is deleted
        // first to stop the new PNG being appended to stale bytes.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // Lays the drawn images out in rows on a checkerboard, a few frames of each strip, captioned.
    bool writeContactSheet (const std::vector<ArtworkArchive::Drawn>& drawn, const FaceMockup::Images& decoded,
                            int zoom, int maxSide, const juce::File& file)
    {
        struct Placed { const ArtworkEntry* entry; juce::Image image; juce::Rectangle<int> area; };
        std::vector<Placed> placed;
        // x and y are the top left of the next cell, and rowHeight is the tallest cell in the
        // current row so far.
        int x = sheetGap, y = sheetGap, rowHeight = 0;

        for (const auto& image : drawn)
        {
            const auto& entry = *image.entry;

            // Entries that failed to draw are skipped, and so are entries whose larger side
            // exceeds this sheet's limit.
            if (image.png.isEmpty() || juce::jmax (entry.width, entry.height) > maxSide)
                continue;

            const auto frames = framesToShow (entry);
            const int count = (int) frames.size();
            // For example, a 64-pixel knob at zoom 1 shows five frames, so its cell is 64 * 5 + 14
            // * 4 = 376 wide. A 6-pixel still image would be 6 wide and is raised to 90.
            const int width = juce::jmax (entry.width * zoom * count + sheetGap * (count - 1), sheetMinimumCellWidth);
            const int height = entry.height * zoom + sheetCaptionHeight;

            // A cell that would cross the right margin starts a new row, unless it is already
            // first in its row. A cell wider than the sheet is therefore placed anyway and simply
            // overhangs.
            if (x + width > sheetWidth - sheetGap && x > sheetGap)
            {
                x = sheetGap;
                y += rowHeight + sheetGap;
                rowHeight = 0;
            }

            placed.push_back ({ &entry, decoded.at (entry.name), { x, y, width, height } });
            x += width + sheetGap;
            rowHeight = juce::jmax (rowHeight, height);
        }

        // The sheet's height is only known once every cell has been placed, which is why layout
        // and drawing are two separate passes.
        juce::Image sheet (juce::Image::RGB, sheetWidth, y + rowHeight + sheetGap, true, juce::SoftwareImageType());

        {
            juce::Graphics g (sheet);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.fillCheckerBoard (sheet.getBounds().toFloat(), 16.0f, 16.0f, juce::Colour (70, 70, 76), juce::Colour (86, 86, 92));

            for (const auto& item : placed)
            {
                const auto& entry = *item.entry;
                // The stored strip is artworkScale times the logical size, so one frame is height
                // * artworkScale pixels tall and frame n starts n of those down. At zoom 1 the
                // frame is drawn at half its stored size. At zoom artworkScale it is drawn pixel
                // for pixel.
                const int sourceHeight = entry.height * artworkScale;
                int frameX = item.area.getX();

                for (int frame : framesToShow (entry))
                {
                    g.drawImage (item.image, frameX, item.area.getY(), entry.width * zoom, entry.height * zoom,
                                 0, frame * sourceHeight, entry.width * artworkScale, sourceHeight);
                    frameX += entry.width * zoom + sheetGap;
                }

                g.setColour (juce::Colours::white);
                g.setFont (Materials::font (11.0f, false));
                // The caption sits in the strip reserved under the frames. It may run on to the
                // sheet's right edge, so a long name is not cut to the cell's width.
                g.drawText (nameOf (entry), item.area.getX(), item.area.getBottom() - sheetCaptionHeight + 2,
                            sheetWidth - item.area.getX(), sheetCaptionHeight - 2, juce::Justification::centredLeft);
            }
        }

        return writePng (sheet, file);
    }
}

juce::Image ArtworkArchive::paintEntry (const ArtworkEntry& entry)
{
    // The image has the entry's stored pixel size and starts fully transparent. A painter that
    // accepts the entry draws into it.
    juce::Image image (juce::Image::ARGB, artworkPixelWidth (entry), artworkPixelHeight (entry), true,
                       juce::SoftwareImageType());

    for (auto painter : painters)
        if (painter (entry, image))
            return image;

    // No painter knew the name, so the caller gets an invalid image. drawAll turns that into an
    // error.
    return {};
}

juce::Result ArtworkArchive::drawAll (std::vector<Drawn>& drawn)
{
    // Both vectors are sized before any thread starts. Each index is then written by exactly one
    // thread, so the slots never need a lock.
    drawn.assign (artworkTable.size(), {});
    std::vector<juce::String> errors (artworkTable.size());
    std::atomic<size_t> next { 0 };

    auto work = [&]
    {
        // The atomic post-increment hands out each table index exactly once across all threads. A
        // thread stops once it draws an index past the end.
        for (auto index = next++; index < artworkTable.size(); index = next++)
        {
            const auto& entry = artworkTable[index];
            drawn[index].entry = &entry;
            const auto image = paintEntry (entry);

            if (! image.isValid())
            {
                errors[index] = "no painter draws " + nameOf (entry);
                continue;
            }

            // The PNG is encoded straight into this entry's own slot, replacing whatever the block
            // held.
            juce::MemoryOutputStream stream (drawn[index].png, false);

            if (! juce::PNGImageFormat().writeImageToStream (image, stream))
                errors[index] = "could not encode " + nameOf (entry);
        }
    };

    // hardware_concurrency may report 0, so the count is at least 1. The calling thread does its
    // share as well, so only threadCount - 1 extra threads are started.
    const auto threadCount = juce::jmax (1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;

    for (unsigned i = 1; i < threadCount; ++i)
        threads.emplace_back (work);

    work();

    // All workers must finish before the errors or the drawn images are read.
    for (auto& thread : threads)
        thread.join();

    for (const auto& error : errors)
        if (error.isNotEmpty())
            return juce::Result::fail (error);

    return juce::Result::ok();
}

juce::Result ArtworkArchive::writeArchive (const std::vector<Drawn>& drawn, const juce::File& archive)
{
    juce::ZipFile::Builder builder;

    for (const auto& image : drawn)
        builder.addEntry (new juce::MemoryInputStream (image.png, false), storedCompressionLevel,
                          nameOf (*image.entry), entryTime);

    if (! archive.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create " + archive.getParentDirectory().getFullPathName());

    // The archive is written to a temporary file beside the target. If writing fails, the existing
    // archive is left untouched.
    juce::TemporaryFile temporary (archive);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk() || ! builder.writeToStream (stream, nullptr))
            return juce::Result::fail ("cannot write " + temporary.getFile().getFullPathName());

        // Flushing first makes any late write error show in getStatus before the temporary file
        // replaces the target.
        stream.flush();

        if (stream.getStatus().failed())
            return stream.getStatus();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + archive.getFullPathName());

    return juce::Result::ok();
}

juce::Result ArtworkArchive::writePreview (const std::vector<Drawn>& drawn, const juce::File& folder)
{
    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    FaceMockup::Images decoded;

    for (const auto& image : drawn)
    {
        if (image.png.isEmpty())
            continue;

        // Each image is saved under its archive entry name. Entries that failed to draw were
        // skipped just above.
        if (! folder.getChildFile (nameOf (*image.entry)).replaceWithData (image.png.getData(), image.png.getSize()))
            return juce::Result::fail ("cannot write into " + folder.getFullPathName());

        // The decoded images are keyed by entry name for the contact sheets and for
        // FaceMockup::render. If an entry had no PNG, the .at() lookup in writeContactSheet never
        // reaches it, because that code skips empty entries too.
        decoded[image.entry->name] = juce::ImageFileFormat::loadFrom (image.png.getData(), image.png.getSize());
    }

    // The whole set at the size the interface shows it, the small pieces at stored size, and the
    // editor assembled from them.
    if (! writeContactSheet (drawn, decoded, 1, std::numeric_limits<int>::max(), folder.getChildFile ("ContactSheet.png"))
        || ! writeContactSheet (drawn, decoded, artworkScale, detailSheetMaxSide, folder.getChildFile ("DetailSheet.png"))
        || ! writePng (FaceMockup::render (decoded, false), folder.getChildFile ("Editor.png"))
        || ! writePng (FaceMockup::render (decoded, true), folder.getChildFile ("EditorWithPage.png")))
        return juce::Result::fail ("cannot write the preview pictures");

    return juce::Result::ok();
}
