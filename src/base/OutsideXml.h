#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    Reads XML that comes from outside (host states, patches, cassettes, pack manifests, the
    preferences file) within limits, so that no document can exhaust the stack, the memory or the
    time of the thread that reads it.

    The framework's parser recurses once per nesting level and expands the entities of a document
    type without bound. This parser is our own and iterative: nesting costs no stack. It reads
    elements, attributes, text, CDATA sections, comments, processing instructions, the five
    predefined entities and character references, and gives the same tree as the framework's
    parser for every document that it accepts. It refuses (null):
    - a document larger than maxBytes, nested deeper than maxDepth, with more than maxElements
      elements, or with more than maxAttributes attributes on one element;
    - any DOCTYPE or ENTITY declaration, and any entity reference other than the predefined ones
      and character references;
    - anything that is not well-formed (unclosed or mismatched tags, a repeated attribute, a "<"
      inside an attribute value, text outside the root element).

    Every function is pure and may be called from any thread.
*/
class OutsideXml
{
public:
    /** The bounds a document must keep. */
    struct Limits
    {
        size_t maxBytes;     ///< of UTF-8 text
        int maxDepth;        ///< nesting levels, the root being level 1
        int maxElements;     ///< in the whole document
        int maxAttributes;   ///< on any one element
    };

    /** The limits of host states, patches and cassettes: 16 MB, 32 levels, 10000 elements, 256
        attributes on one element. */
    static Limits documentLimits();

    /** The limits of the small files, the preferences and a pack's manifest: 1 MB, 16 levels, 4096
        elements, 64 attributes on one element. */
    static Limits smallFileLimits();

    /** The document element of the text, or null when the text breaks a limit or a rule above. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits = documentLimits());

    /** The same for a stream read from its position, of which at most maxBytes + 1 bytes are read. */
    static std::unique_ptr<juce::XmlElement> parse (juce::InputStream& stream, const Limits& limits = documentLimits());

    /** The same for a file; null unless it is a regular file (see RegularFile). */
    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file, const Limits& limits = documentLimits());

    /** The same for a host's state in the framework's binary wrapping of XML (as
        AudioProcessor::copyXmlToBinary writes it); null for anything else. */
    static std::unique_ptr<juce::XmlElement> parseHostState (const void* data, int sizeInBytes, const Limits& limits = documentLimits());

    /** False when the header alone shows that parseHostState refuses the state (not the binary
        wrapping of XML, or text over the size limit), without reading the text. */
    static bool mayBeHostState (const void* data, int sizeInBytes, const Limits& limits = documentLimits());
};
