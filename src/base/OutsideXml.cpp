#include "OutsideXml.h"
#include "OutsideText.h"
#include "platform/RegularFile.h"

#include <cstring>
#include <vector>

namespace
{
    using CharPointer = juce::String::CharPointerType;

    // The framework's binary wrapping of XML in plug-in states: this number, the text's length in
    // bytes (both 32-bit little-endian), then the UTF-8 text.
    constexpr juce::uint32 hostStateMagic = 0x21324356;
    constexpr int hostStateHeaderBytes = 8;

    constexpr juce::juce_wchar byteOrderMark = 0xfeff;
    constexpr juce::juce_wchar highestCodePoint = 0x10ffff;
    constexpr juce::juce_wchar firstSurrogate = 0xd800;
    constexpr juce::juce_wchar lastSurrogate = 0xdfff;
    constexpr int maxHexDigits = 6;
    constexpr int maxDecimalDigits = 7;

    bool isNameStart (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetter (c) || c == '_' || c == ':';
    }

    bool isNameChar (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // True when the text at p begins with the ASCII text; p stays where it was.
    bool startsWith (CharPointer p, const char* text)
    {
        for (; *text != 0; ++text, ++p)
            if (*p != (juce::juce_wchar) (unsigned char) *text)
                return false;

        return true;
    }

    /*  One document, read front to back. The open elements live on a stack of our own instead of
        the call stack, and every limit is checked as the element or attribute that would break it
        arrives, so a refused document costs no more than the part of it that was read. */
    class Parser
    {
    public:
        Parser (const juce::String& textToRead, const OutsideXml::Limits& limitsToKeep)
            : p (textToRead.getCharPointer()), limits (limitsToKeep) {}

        std::unique_ptr<juce::XmlElement> parseDocument()
        {
            if (*p == byteOrderMark)
                ++p;

            if (! skipMarkupOutsideRoot() || *p != '<')
                return {};

            bool isEmpty = false;
            auto root = readStartTag (isEmpty);

            if (root == nullptr || isEmpty)
                return root;

            open.push_back ({ std::move (root), {} });

            // What follows the root element is left unread, as the framework's parser does.
            while (! open.empty())
            {
                if (*p == 0)
                    return {};

                if (*p == '<' && ! startsWith (p, "<!--"))
                {
                    if (auto closed = readMarkup())
                        return closed;

                    if (failed)
                        return {};

                    continue;
                }

                juce::MemoryOutputStream text;

                if (! readText (text))
                    return {};

                // The framework's parser drops text that is only white space, too.
                if (const auto content = text.toUTF8(); content.containsNonWhitespaceChars())
                    open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
            }

            return {};
        }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        // Markup inside an element, at its "<". Returns the root once it closes; null otherwise,
        // with failed set when the markup breaks a rule.
        std::unique_ptr<juce::XmlElement> readMarkup()
        {
            if (startsWith (p, "<![CDATA["))
            {
                p += 9;
                const auto start = p;

                while (! startsWith (p, "]]>"))
                {
                    if (*p == 0)
                        return fail();

                    ++p;
                }

                open.back().children.push_back (std::unique_ptr<juce::XmlElement> (
                    juce::XmlElement::createTextElement (juce::String (start, p))));
                p += 3;
                return {};
            }

            if (startsWith (p, "<?"))
            {
                if (! skipPast ("?>"))
                    return fail();

                return {};
            }

            if (startsWith (p, "</"))
                return readEndTag();

            // A document type, an entity or any other declaration.
            if (startsWith (p, "<!"))
                return fail();

            if ((int) open.size() >= limits.maxDepth)
                return fail();

            bool isEmpty = false;
            auto element = readStartTag (isEmpty);

            if (element == nullptr)
                return fail();

            if (isEmpty)
                open.back().children.push_back (std::move (element));
            else
                open.push_back ({ std::move (element), {} });

            return {};
        }

        std::unique_ptr<juce::XmlElement> readEndTag()
        {
            p += 2;
            const auto name = readName();

            if (name.isEmpty() || name != open.back().element->getTagName())
                return fail();

            p.incrementToEndOfWhitespace();

            if (*p != '>')
                return fail();

            ++p;

            auto closing = std::move (open.back());
            open.pop_back();

            // Prepending in reverse keeps the order and costs one step per child; appending would
            // walk the list of children for each one.
            for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
                closing.element->prependChildElement (child->release());

            if (open.empty())
                return std::move (closing.element);

            open.back().children.push_back (std::move (closing.element));
            return {};
        }

        // At a "<" that opens an element; null when the tag breaks a rule or a limit.
        std::unique_ptr<juce::XmlElement> readStartTag (bool& isEmpty)
        {
            ++p;
            const auto name = readName();

            if (name.isEmpty() || ++numElements > limits.maxElements)
                return {};

            auto element = std::make_unique<juce::XmlElement> (name);
            int numAttributes = 0;

            for (;;)
            {
                const auto separated = p.isWhitespace();
                p.incrementToEndOfWhitespace();

                if (*p == '/' && p[1] == '>')
                {
                    p += 2;
                    isEmpty = true;
                    return element;
                }

                if (*p == '>')
                {
                    ++p;
                    isEmpty = false;
                    return element;
                }

                if (! separated || ++numAttributes > limits.maxAttributes)
                    return {};

                const auto attributeName = readName();

                if (attributeName.isEmpty())
                    return {};

                p.incrementToEndOfWhitespace();

                if (*p != '=')
                    return {};

                ++p;
                p.incrementToEndOfWhitespace();
                const auto quote = *p;

                if (quote != '"' && quote != '\'')
                    return {};

                ++p;
                juce::MemoryOutputStream value;

                if (! readAttributeValue (quote, value) || element->hasAttribute (attributeName))
                    return {};

                element->setAttribute (attributeName, value.toUTF8());
            }
        }

        juce::String readName()
        {
            const auto start = p;

            if (! isNameStart (*p))
                return {};

            while (isNameChar (*p))
                ++p;

            return juce::String (start, p);
        }

        // Reads up to the closing quote, which it passes; entities are expanded, nothing else
        // changes (as in the framework's parser).
        bool readAttributeValue (juce::juce_wchar quote, juce::MemoryOutputStream& value)
        {
            for (;;)
            {
                const auto start = p;

                while (*p != quote && *p != '&' && *p != '<' && *p != 0)
                    ++p;

                append (value, start);

                if (*p == quote)
                {
                    ++p;
                    return true;
                }

                if (*p != '&' || ! readEntity (value))
                    return false;
            }
        }

        // Character data up to the next markup; comments inside it are skipped, line ends become
        // "\n" (as in the framework's parser).
        bool readText (juce::MemoryOutputStream& text)
        {
            for (;;)
            {
                const auto start = p;

                while (*p != '<' && *p != '&' && *p != '\r' && *p != 0)
                    ++p;

                append (text, start);

                if (*p == 0)
                    return true;

                if (*p == '<')
                {
                    if (! startsWith (p, "<!--"))
                        return true;

                    if (! skipPast ("-->"))
                        return false;
                }
                else if (*p == '\r')
                {
                    text.writeByte ('\n');
                    ++p;

                    if (*p == '\n')
                        ++p;
                }
                else if (! readEntity (text))
                {
                    return false;
                }
            }
        }

        // At "&": the five predefined entities (letter case ignored, as the framework does) and
        // character references; any other name would need a document type, which is refused.
        bool readEntity (juce::MemoryOutputStream& text)
        {
            ++p;

            for (const auto& [name, character] : { std::pair { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' },
                                                   { "quot;", '"' }, { "apos;", '\'' } })
            {
                const auto length = (int) std::strlen (name);

                if (p.compareIgnoreCaseUpTo (CharPointer_ASCII (name), length) == 0)
                {
                    p += length;
                    text.writeByte (character);
                    return true;
                }
            }

            if (*p != '#')
                return false;

            ++p;
            const auto hex = *p == 'x' || *p == 'X';

            if (hex)
                ++p;

            juce::int64 code = 0;
            int digits = 0;

            for (; *p != ';'; ++p)
            {
                const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                       : (*p >= '0' && *p <= '9' ? (int) (*p - '0') : -1);

                if (value < 0 || ++digits > (hex ? maxHexDigits : maxDecimalDigits))
                    return false;

                code = code * (hex ? 16 : 10) + value;
            }

            ++p;

            if (digits == 0 || code <= 0 || code > highestCodePoint || (code >= firstSurrogate && code <= lastSurrogate))
                return false;

            text.appendUTF8Char ((juce::juce_wchar) code);
            return true;
        }

        // White space, comments and processing instructions (the XML declaration among them)
        // before the root element; a declaration (a document type) is refused.
        bool skipMarkupOutsideRoot()
        {
            for (;;)
            {
                p.incrementToEndOfWhitespace();

                if (startsWith (p, "<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith (p, "<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else
                {
                    return ! startsWith (p, "<!");
                }
            }
        }

        // Text is gathered in a stream, which grows geometrically: appending to a string copies
        // it whole each time, and a document of many entities would take hours.
        void append (juce::MemoryOutputStream& out, CharPointer start) const
        {
            out.write (start.getAddress(), (size_t) (p.getAddress() - start.getAddress()));
        }

        bool skipPast (const char* terminator)
        {
            const auto found = p.indexOf (CharPointer_ASCII (terminator));

            if (found < 0)
                return false;

            p += found + (int) std::strlen (terminator);
            return true;
        }

        std::unique_ptr<juce::XmlElement> fail()
        {
            failed = true;
            return {};
        }

        using CharPointer_ASCII = juce::CharPointer_ASCII;

        CharPointer p;
        const OutsideXml::Limits& limits;
        std::vector<OpenElement> open;
        int numElements = 0;
        bool failed = false;
    };
}

OutsideXml::Limits OutsideXml::documentLimits()
{
    return { 16 * 1024 * 1024, 32, 10000, 256 };
}

OutsideXml::Limits OutsideXml::smallFileLimits()
{
    return { 1024 * 1024, 16, 4096, 64 };
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const juce::String& text, const Limits& limits)
{
    // Bytes taken as UTF-8 are not checked by the framework: a broken sequence at the end would
    // make every reader of the text step past its terminator.
    const auto* raw = text.toRawUTF8();
    const auto rawBytes = std::strlen (raw);

    if (rawBytes > limits.maxBytes || ! OutsideText::isWellFormedUtf8 (raw, rawBytes))
        return {};

    return Parser (text, limits).parseDocument();
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (juce::InputStream& stream, const Limits& limits)
{
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) limits.maxBytes + 1);

    if (bytes.getSize() > limits.maxBytes)
        return {};

    // Byte-order marks and UTF-16 as the framework's own readers take them.
    return parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()), limits);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const juce::File& file, const Limits& limits)
{
    const auto stream = RegularFile::openForReading (file);

    if (stream == nullptr || stream->getTotalLength() > (juce::int64) limits.maxBytes)
        return {};

    return parse (*stream, limits);
}

namespace
{
    // The length of the XML text inside a host's state, from its header alone; 0 when the header is
    // not the framework's binary wrapping of XML or the text breaks the size limit.
    juce::int64 hostStateTextLength (const void* data, int sizeInBytes, const OutsideXml::Limits& limits)
    {
        if (data == nullptr || sizeInBytes <= hostStateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != hostStateMagic)
            return 0;

        const auto declaredLength = (juce::int64) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
        const auto length = juce::jmin (declaredLength, (juce::int64) sizeInBytes - hostStateHeaderBytes);
        return length <= 0 || length > (juce::int64) limits.maxBytes ? 0 : length;
    }
}

bool OutsideXml::mayBeHostState (const void* data, int sizeInBytes, const Limits& limits)
{
    return hostStateTextLength (data, sizeInBytes, limits) > 0;
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseHostState (const void* data, int sizeInBytes, const Limits& limits)
{
    const auto length = hostStateTextLength (data, sizeInBytes, limits);

    if (length == 0)
        return {};

    return parse (juce::String::fromUTF8 (static_cast<const char*> (data) + hostStateHeaderBytes, (int) length), limits);
}
