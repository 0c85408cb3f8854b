#include "CassetteArtwork.h"
#include "base/OutsideNumbers.h"
#include "library/CrateKit.h"
#include "library/CrateKitRegistry.h"
#include "ui/kit/GUIAssets.h"
#include <array>
#include <cstring>

namespace
{
    // Location prefixes, matched with startsWith; what follows is a design number, an absolute
    // path, a cassette path plus entry name, or a pack ID and name.
    const juce::String presetScheme { "preset://" };
    const juce::String fileScheme { "file://" };
    const juce::String patchScheme { "patch://" };
    const juce::String packScheme { "pack://" };

    // The eight signature bytes, the IHDR chunk's length (13) and type; width and height follow.
    constexpr unsigned char pngHeader[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    constexpr int sizeFieldBytes = 8;
    // Widths or heights beyond this are not PNG (the format's own limit is 2^31 - 1).
    constexpr juce::uint32 maximumPngSide = 0x7fffffff;

    // Custom artwork files larger than this are refused unread: a 442 x 282 picture at 16 bits per
    // channel with its alpha takes less than a tenth of it.
    constexpr juce::int64 maximumArtworkBytes = 16 * 1024 * 1024;

    // The checksum each PNG chunk ends with, taken over its type and data; the 256-entry table is
    // built once, on the first call, as a function-local static.
    juce::uint32 crc32Of (const juce::uint8* data, size_t size)
    {
        static const auto table = []
        {
            std::array<juce::uint32, 256> t {};
            for (juce::uint32 n = 0; n < 256; ++n)
            {
                auto c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();

        juce::uint32 c = 0xffffffffu;
        for (size_t i = 0; i < size; ++i)
            c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
        return c ^ 0xffffffffu;
    }

    // Writes a chunk in PNG layout: big-endian length, the four type letters, the data, and the
    // checksum over type and data. An empty IEND therefore takes 12 bytes.
    void appendChunk (juce::MemoryOutputStream& out, const char* type, const juce::uint8* data, juce::uint32 size)
    {
        juce::MemoryBlock chunk (type, 4);
        chunk.append (data, size);
        out.writeIntBigEndian ((int) size);
        out.write (chunk.getData(), chunk.getSize());
        out.writeIntBigEndian ((int) crc32Of (static_cast<const juce::uint8*> (chunk.getData()), chunk.getSize()));
    }

    // The framework's PNG decoder, over the system's libpng, does not survive libpng's errors and
    // warnings: a damaged or unusual file would take the whole host down. So custom artwork is
    // checked completely here first (chunk lengths and checksums, the header's values, the palette
    // and transparency, and the whole image data inflated to exactly the size the header implies,
    // with a valid filter on every row) and rebuilt from its essential chunks only, so that nothing
    // the decoder reads can make it complain. Returns the rebuilt file, or nothing.
    std::optional<juce::MemoryBlock> sanitisePng (juce::InputStream& stream)
    {
        // A stream of unknown length reports a negative total and passes this test; the read below
        // is capped at the same limit either way.
        const auto total = stream.getTotalLength();
        if (total > maximumArtworkBytes)
            return std::nullopt;

        juce::MemoryBlock file;
        stream.readIntoMemoryBlock (file, (ssize_t) maximumArtworkBytes);
        const auto* bytes = static_cast<const juce::uint8*> (file.getData());
        const auto size = file.getSize();

        constexpr size_t signatureBytes = 8;
        if (size < signatureBytes || std::memcmp (bytes, pngHeader, signatureBytes) != 0)
            return std::nullopt;

        juce::MemoryOutputStream rebuilt;
        rebuilt.write (bytes, signatureBytes);
        juce::MemoryBlock imageData;
        juce::uint32 width = 0, height = 0;
        int bitDepth = 0, colourType = -1, paletteEntries = 0;
        bool seenHeader = false, seenData = false, dataEnded = false, seenEnd = false, seenTransparency = false;

        // Each chunk needs a 12-byte frame (length, type, checksum) around its data; running out
        // of bytes before IEND fails.
        for (size_t at = signatureBytes; ! seenEnd;)
        {
            if (size - at < 12)
                return std::nullopt;

            const auto length = juce::ByteOrder::bigEndianInt (bytes + at);
            // The length is compared against what remains after the frame, rather than adding 12
            // to it, so a length near 2^32 cannot wrap; size - at is at least 12 here.
            if (length > size - at - 12)
                return std::nullopt;

            const auto* type = bytes + at + 4;
            const auto* data = type + 4;
            if (crc32Of (type, length + 4) != juce::ByteOrder::bigEndianInt (data + length))
                return std::nullopt;

            const juce::String name (juce::CharPointer_ASCII (reinterpret_cast<const char*> (type)), 4);
            at += 12 + length;

            if (! seenHeader && name != "IHDR")
                return std::nullopt;

            // Any chunk after image data closes it, so a later IDAT fails below and the data stays
            // in one run.
            if (seenData && name != "IDAT")
                dataEnded = true;

            if (name == "IHDR")
            {
                if (seenHeader || length != 13)
                    return std::nullopt;

                seenHeader = true;
                width = juce::ByteOrder::bigEndianInt (data);
                height = juce::ByteOrder::bigEndianInt (data + 4);
                bitDepth = data[8];
                colourType = data[9];
                // Allowed pairs: grey at 1 to 16 bits, palette up to 8, and RGB, grey with alpha
                // and RGBA at 8 or 16. The compression, filter and interlace bytes must all be 0,
                // and the size must equal the artwork's exactly.
                const auto valid = (colourType == 0 && (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16))
                                   || (colourType == 3 && (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8))
                                   || ((colourType == 2 || colourType == 4 || colourType == 6) && (bitDepth == 8 || bitDepth == 16));
                // Interlaced artwork is not taken: its layout cannot be checked as simply.
                if (! valid || data[10] != 0 || data[11] != 0 || data[12] != 0
                    || width != (juce::uint32) CassetteArtwork::width || height != (juce::uint32) CassetteArtwork::height)
                    return std::nullopt;
            }
            else if (name == "PLTE")
            {
                // At most one palette is allowed, before the image data, holding 1 to 256 whole
                // RGB triples, and none for the greyscale types 0 and 4.
                if (seenData || paletteEntries != 0 || length == 0 || length % 3 != 0 || length > 768 || colourType == 0 || colourType == 4)
                    return std::nullopt;

                paletteEntries = (int) length / 3;
            }
            else if (name == "tRNS")
            {
                // Palette images may give up to one alpha per palette entry, grey one 2-byte
                // sample and RGB three; the alpha types 4 and 6 take none.
                const auto allowed = colourType == 3 ? (paletteEntries > 0 && (int) length <= paletteEntries)
                                   : colourType == 0 ? length == 2
                                   : colourType == 2 ? length == 6
                                   : false;
                if (seenData || seenTransparency || ! allowed)
                    return std::nullopt;

                seenTransparency = true;
            }
            else if (name == "IDAT")
            {
                if (dataEnded || (colourType == 3 && paletteEntries == 0))
                    return std::nullopt;

                seenData = true;
                imageData.append (data, length);
            }
            else if (name == "IEND")
            {
                if (length != 0 || ! seenData)
                    return std::nullopt;

                seenEnd = true;
            }
            else if ((type[0] & 0x20) == 0)
            {
                // A clear bit 5 in the type's first letter (upper case) is PNG's mark of a
                // critical chunk.
                return std::nullopt;   // a critical chunk this reader does not know
            }
            else
            {
                continue;              // ancillary chunks are left out
            }

            // Only IHDR, PLTE, tRNS, IDAT and IEND reach here, and they are rewritten in their
            // original order; IEND is written before the loop tests seenEnd.
            appendChunk (rebuilt, name.toRawUTF8(), data, length);
        }

        // Each row holds a filter byte plus width × channels × bitDepth bits, rounded up to whole
        // bytes. Width 10 in RGB at 8 bits gives 30 + 1 bytes; a 1-bit palette row of width 10
        // gives 2 + 1.
        const auto channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
        const auto rowBytes = ((size_t) width * (size_t) channels * (size_t) bitDepth + 7) / 8;
        const auto expected = (size_t) height * (rowBytes + 1);

        juce::GZIPDecompressorInputStream inflater (new juce::MemoryInputStream (imageData, false), true,
                                                    juce::GZIPDecompressorInputStream::zlibFormat);
        // One byte more than expected is requested, so data that inflates to more than the header
        // implies fails the equality test, just as short data does.
        juce::HeapBlock<juce::uint8> pixels (expected + 1);
        size_t inflated = 0;
        while (inflated < expected + 1)
        {
            const auto got = inflater.read (pixels + inflated, (int) (expected + 1 - inflated));
            if (got <= 0)
                break;
            inflated += (size_t) got;
        }

        if (inflated != expected)
            return std::nullopt;

        // Every row starts with its filter type, which PNG numbers 0 to 4.
        constexpr juce::uint8 lastFilterType = 4;
        for (size_t row = 0; row < (size_t) height; ++row)
            if (pixels[row * (rowBytes + 1)] > lastFilterType)
                return std::nullopt;

        return rebuilt.getMemoryBlock();
    }

    // Designs 1 to numDesigns map to zero-padded asset names, with 7 giving "Tape07.png"; any
    // other number gives an invalid image.
    juce::Image designImage (int design)
    {
        if (design < 1 || design > CassetteArtwork::numDesigns)
            return {};

        return GUIAssets::getImage (juce::String::formatted ("Tape%02i.png", design));
    }

    bool hasArtworkSize (const juce::Image& image)
    {
        return image.isValid() && image.getWidth() == CassetteArtwork::width && image.getHeight() == CassetteArtwork::height;
    }

    // Custom artwork lies over design 2, whose edges show where the picture is transparent.
    juce::Image compose (const juce::Image& custom)
    {
        // A cleared transparent canvas: design 2 is scaled onto it, and the custom picture is
        // drawn unscaled at the origin above it.
        juce::Image label (juce::Image::ARGB, CassetteArtwork::width, CassetteArtwork::height, true);
        juce::Graphics g (label);

        if (const auto base = designImage (2); base.isValid())
            g.drawImage (base, label.getBounds().toFloat());

        g.drawImageAt (custom, 0, 0);
        return label;
    }

    juce::Image decodeCached (const juce::String& location, const std::function<std::unique_ptr<juce::InputStream>()>& open)
    {
        // Keyed by the 64-bit hash of the whole location; open runs only on a miss, and a failed
        // decode is not cached, so it is tried again next time.
        const auto hash = location.hashCode64();

        if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
            return cached;

        auto stream = open();
        if (stream == nullptr)
            return {};

        auto image = CassetteArtwork::decodeCustom (*stream);
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, hash);

        return image;
    }

    juce::Image readCustom (const juce::String& location, const CrateKitRegistry* registry)
    {
        if (location.startsWith (fileScheme))
        {
            // Only absolute paths are read, and file artwork is decoded afresh on every call,
            // outside the cache.
            const auto path = location.substring (fileScheme.length());
            if (! juce::File::isAbsolutePath (path))
                return {};

            juce::FileInputStream stream { juce::File (path) };
            return stream.openedOk() ? CassetteArtwork::decodeCustom (stream) : juce::Image();
        }

        if (location.startsWith (patchScheme))
        {
            // The text splits at its last slash: "/x/t.zip/cover.png" gives cassette "/x/t.zip"
            // and entry "cover.png", so an entry name never contains a folder part.
            const auto rest = location.substring (patchScheme.length());
            const auto cassettePath = rest.upToLastOccurrenceOf ("/", false, false);
            const auto entryName = rest.fromLastOccurrenceOf ("/", false, false);

            if (! juce::File::isAbsolutePath (cassettePath) || entryName.isEmpty())
                return {};

            return decodeCached (location, [cassettePath, entryName]() -> std::unique_ptr<juce::InputStream>
            {
                const juce::File cassette (cassettePath);
                if (! cassette.existsAsFile())
                    return {};

                juce::ZipFile zip (cassette);
                const auto index = zip.getIndexOfFileName (entryName);
                if (index < 0)
                    return {};

                // The entry is copied out, so the archive may close before the stream is read.
                std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (index));
                if (entry == nullptr)
                    return {};

                juce::MemoryBlock bytes;
                entry->readIntoMemoryBlock (bytes);
                return std::make_unique<juce::MemoryInputStream> (std::move (bytes));
            });
        }

        if (location.startsWith (packScheme))
        {
            const auto rest = location.substring (packScheme.length());
            // The pack ID ends at the first slash and the name starts after the last one, so in
            // "id/a/b" the "a" is not used.
            const auto packID = rest.upToFirstOccurrenceOf ("/", false, false);
            const auto name = rest.fromLastOccurrenceOf ("/", false, false);

            if (registry == nullptr || packID.isEmpty() || name.isEmpty())
                return {};

            return decodeCached (location, [registry, packID, name]() -> std::unique_ptr<juce::InputStream>
            {
                if (const auto pack = registry->findCrateKit (packID))
                    return pack->createArtworkStream (name);

                return {};
            });
        }

        return {};
    }
}

juce::String CassetteArtwork::designLocation (int design)
{
    return presetScheme + juce::String (design);
}

int CassetteArtwork::stepDesign (const juce::String& location, bool forward)
{
    // Any non-preset location, custom artwork included, steps to design 1 in either direction.
    if (! location.startsWith (presetScheme))
        return 1;

    // Designs are counted from 1; a true modulo keeps any stored number, negative ones too, within
    // the fifteen designs.
    const auto current = OutsideNumbers::readTrailingInteger (location) % numDesigns;
    // With numDesigns 15: forward from 3 gives current 3 and design 4, and forward from 15 gives
    // current 0 and design 1. Backward from 1 gives index -1, then (-1 % 15 + 15) % 15 = 14, which
    // is design 15.
    const auto index = forward ? current : current - 2;
    return (int) (((index % numDesigns) + numDesigns) % numDesigns) + 1;
}

std::optional<juce::Point<int>> CassetteArtwork::readPngSize (juce::InputStream& stream)
{
    // Reads 24 bytes and leaves the stream after them; decodeCustom rewinds before validating.
    unsigned char header[sizeof (pngHeader) + sizeFieldBytes] {};

    if (stream.read (header, (int) sizeof (header)) != (int) sizeof (header)
        || std::memcmp (header, pngHeader, sizeof (pngHeader)) != 0)
        return std::nullopt;

    const auto w = juce::ByteOrder::bigEndianInt (header + sizeof (pngHeader));
    const auto h = juce::ByteOrder::bigEndianInt (header + sizeof (pngHeader) + 4);

    // Zero sides and anything past 2^31 - 1 are refused, so the casts to int below keep the exact
    // value.
    if (w == 0 || h == 0 || w > maximumPngSide || h > maximumPngSide)
        return std::nullopt;

    return juce::Point<int> ((int) w, (int) h);
}

// The header alone rejects non-PNG and wrong-size files before the whole file is read. When
// problem is given, it is set on every return: wrongSize only for a readable header of another
// size, unreadable for every other failure, and none on success.
juce::Image CassetteArtwork::decodeCustom (juce::InputStream& stream, Problem* problem)
{
    const auto report = [problem] (Problem p) { if (problem != nullptr) *problem = p; };
    const auto start = stream.getPosition();
    const auto size = readPngSize (stream);

    if (! size.has_value())
    {
        report (Problem::unreadable);
        return {};
    }

    if (*size != juce::Point<int> (width, height))
    {
        report (Problem::wrongSize);
        return {};
    }

    // A stream that cannot seek back to its start counts as unreadable.
    const auto clean = stream.setPosition (start) ? sanitisePng (stream) : std::nullopt;
    if (! clean.has_value())
    {
        report (Problem::unreadable);
        return {};
    }

    juce::MemoryInputStream cleanStream (*clean, false);
    auto image = juce::PNGImageFormat().decodeImage (cleanStream);

    if (! hasArtworkSize (image))
    {
        report (Problem::unreadable);
        return {};
    }

    report (Problem::none);
    return image.convertedToFormat (juce::Image::ARGB);
}

juce::Image CassetteArtwork::resolve (const juce::String& location, const CrateKitRegistry* registry)
{
    juce::Image label;

    if (location.startsWith (presetScheme))
    {
        // Accepts one or two digits only; designImage then rejects out-of-range numbers such as 0
        // or 99, and those fall back to design 1 below.
        const auto design = location.substring (presetScheme.length());
        // "preset://" takes only plain design numbers; anything else names no design.
        if (design.containsOnly ("0123456789") && design.isNotEmpty() && design.length() <= 2)
            label = designImage (design.getIntValue());
    }
    else if (const auto custom = readCustom (location, registry); hasArtworkSize (custom))
    {
        label = compose (custom);
    }

    // Every case that produced nothing usable, an unknown scheme included, ends with design 1.
    if (! hasArtworkSize (label))
        label = designImage (1);

    return label;
}
