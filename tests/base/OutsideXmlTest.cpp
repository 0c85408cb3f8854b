/*
 * Tests the XML parser for outside input. For well-formed documents and for the framework's own
 * output it must build the same tree as the framework's parser. It must unwrap host-state blobs in
 * the framework's binary form, accept inputs exactly at each depth, attribute, element and byte
 * limit and refuse them one past, and refuse malformed or costly documents from strings and
 * streams alike. It must also refuse text that is not well-formed UTF-8, and read files only when
 * they are regular files within a size limit.
 */
#include "base/OutsideXml.h"
#include "support/TestSupport.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <ostream>

namespace
{
    juce::String repeated (const juce::String& part, int times)
    {
        return juce::String::repeatedString (part, times);
    }

    // Nesting of that many levels, closed properly.
    juce::String nested (int levels)
    {
        return repeated ("<a>", levels) + repeated ("</a>", levels);
    }

    // Builds one empty root with count distinct attributes named a0, a1 and so on, so only the
    // count can make it fail.
    juce::String withAttributes (int count)
    {
        juce::MemoryOutputStream text;
        text << "<root";

        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"" << i << "\"";

        text << "/>";
        return text.toUTF8();
    }

    struct RefusedCase
    {
        const char* name;
        std::function<juce::String()> make;
    };

    // Lets gtest print a case by its name instead of the std::function's bytes.
    void PrintTo (const RefusedCase& c, std::ostream* os)   { *os << c.name; }

    class OutsideXmlRefuses : public ::testing::TestWithParam<RefusedCase> {};

    // A well-formed document, as the framework would write it, that this parser must read to the
    // same tree as the framework's.
    const char* const sampleDocument =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- a comment before the root -->\n"
        "<Reelhouse version=\"2\" name=\"Tape &amp; Reel &lt;1&gt; &quot;x&quot; &apos;y&apos; &#233;&#x4e2d;\">\n"
        "  <PARAM id=\"wow\" value=\"0.5\"/>\n"
        "  <Tracks>\n"
        "    <Track number='1'><Sample location=\"file://a b.wav\" start=\"0.0\"/></Track>\n"
        "    <?processing instruction?>\n"
        "    <Track number=\"2\"/>\n"
        "  </Tracks>\n"
        "  <Note>some text &amp; more<!-- inside -->, and on\r\nanother line</Note>\n"
        "  <Raw><![CDATA[<not an element> & not an entity]]></Raw>\n"
        "</Reelhouse>\n";
}

TEST (OutsideXml, ReadsWellFormedDocumentsAsTheFrameworkDoes)
{
    const auto ours = OutsideXml::parse (juce::String (sampleDocument));
    const auto theirs = juce::parseXML (juce::String (sampleDocument));

    ASSERT_NE (ours, nullptr);
    ASSERT_NE (theirs, nullptr);
    // With false, attribute order must match as well.
    EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false));
    // Matching serialisations also cover the sample's text, comments, CDATA and processing
    // instruction.
    EXPECT_EQ (ours->toString(), theirs->toString());
    // Named entities and decimal and hex character references must decode to the same characters.
    EXPECT_EQ (ours->getStringAttribute ("name"), juce::CharPointer_UTF8 ("Tape & Reel <1> \"x\" 'y' \xc3\xa9\xe4\xb8\xad"));
}

TEST (OutsideXml, ReadsWhatTheFrameworkWrites)
{
    juce::ValueTree state ("Reelhouse");
    state.setProperty ("name", "quotes \" and ' and <tags> & tabs\t", nullptr);

    // 200 children with numeric values, plus an attribute full of characters that need escaping,
    // must survive the round trip through the framework's XML writer.
    for (int i = 0; i < 200; ++i)
        state.appendChild (juce::ValueTree ("PARAM", { { "id", "p" + juce::String (i) }, { "value", i * 0.25 } }), nullptr);

    const auto text = state.createXml()->toString();
    const auto read = OutsideXml::parse (text);

    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (juce::ValueTree::fromXml (*read).isEquivalentTo (state));
}

TEST (OutsideXml, HostStatesKeepTheFrameworksBinaryWrapping)
{
    juce::MemoryBlock block;
    // copyXmlToBinary wraps the XML text in the framework's binary header, which parseHostState
    // must recognise.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (juce::String (sampleDocument)), block);

    const auto read = OutsideXml::parseHostState (block.getData(), (int) block.getSize());
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (juce::parseXML (juce::String (sampleDocument)).get(), false));

    // Anything else is no state.
    EXPECT_EQ (OutsideXml::parseHostState (sampleDocument, (int) std::strlen (sampleDocument)), nullptr);
    EXPECT_EQ (OutsideXml::parseHostState (block.getData(), 8), nullptr);
    EXPECT_EQ (OutsideXml::parseHostState (nullptr, 100), nullptr);
}

TEST (OutsideXml, LimitsAreInclusive)
{
    const auto limits = OutsideXml::documentLimits();

    EXPECT_NE (OutsideXml::parse (nested (limits.maxDepth)), nullptr);
    EXPECT_EQ (OutsideXml::parse (nested (limits.maxDepth + 1)), nullptr);

    EXPECT_NE (OutsideXml::parse (withAttributes (limits.maxAttributes)), nullptr);
    EXPECT_EQ (OutsideXml::parse (withAttributes (limits.maxAttributes + 1)), nullptr);

    // The root counts as an element: the root plus maxElements - 1 children passes, and the root
    // plus maxElements children fails.
    EXPECT_NE (OutsideXml::parse ("<r>" + repeated ("<e/>", limits.maxElements - 1) + "</r>"), nullptr);
    EXPECT_EQ (OutsideXml::parse ("<r>" + repeated ("<e/>", limits.maxElements) + "</r>"), nullptr);

    // "<r/>" is 4 bytes, so it plus maxBytes - 4 spaces is exactly maxBytes; the extra space in
    // the second text goes one over.
    const auto padding = juce::String::repeatedString (" ", (int) limits.maxBytes - 4);
    EXPECT_NE (OutsideXml::parse ("<r/>" + padding), nullptr);
    EXPECT_EQ (OutsideXml::parse ("<r/> " + padding), nullptr);
}

TEST_P (OutsideXmlRefuses, ADocumentThatBreaksARuleOrALimit)
{
    const auto text = GetParam().make();
    EXPECT_EQ (OutsideXml::parse (text), nullptr);

    // The stream refers to text's bytes without copying them, which is fine because text lives
    // until the test ends.
    juce::MemoryInputStream stream (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    EXPECT_EQ (OutsideXml::parse (stream), nullptr);
}

// The last argument names each generated test after its case.
INSTANTIATE_TEST_SUITE_P (
    Cases, OutsideXmlRefuses,
    ::testing::Values (
        // The framework's parser overflows its stack on these.
        RefusedCase { "ThirtyThousandLevels", [] { return nested (30000); } },
        RefusedCase { "ThirtyThousandUnclosedLevels", [] { return repeated ("<a>", 30000); } },
        // An entity that refers to itself recurses without end; one used many times takes minutes.
        RefusedCase { "SelfReferencingEntity", [] { return juce::String ("<!DOCTYPE r [ <!ENTITY e \"&e;\"> ]><r>&e;</r>"); } },
        RefusedCase { "EntityUsedManyTimes",
                      [] { return "<!DOCTYPE r [ <!ENTITY e \"" + repeated ("x", 1000) + "\"> ]><r>" + repeated ("&e;", 50000) + "</r>"; } },
        RefusedCase { "EntityDeclaredInside", [] { return juce::String ("<r><!ENTITY e \"x\"></r>"); } },
        RefusedCase { "UndeclaredEntity", [] { return juce::String ("<r>&e;</r>"); } },
        // The framework's parser would read elements out of an unknown entity's name.
        RefusedCase { "ElementsInsideAnEntityName", [] { return "<r>&" + repeated ("<a>", 30000) + ";</r>"; } },
        RefusedCase { "ThreeHundredThousandAttributes", [] { return withAttributes (300000); } },
        RefusedCase { "RepeatedAttribute", [] { return juce::String ("<r a=\"1\" a=\"2\"/>"); } },
        RefusedCase { "MismatchedTags", [] { return juce::String ("<r><a></b></r>"); } },
        RefusedCase { "UnclosedRoot", [] { return juce::String ("<r><a/>"); } },
        RefusedCase { "LessThanInAValue", [] { return juce::String ("<r a=\"<\"/>"); } },
        RefusedCase { "UnquotedValue", [] { return juce::String ("<r a=1/>"); } },
        RefusedCase { "SurrogateReference", [] { return juce::String ("<r a=\"&#xd800;\"/>"); } },
        RefusedCase { "TextOnly", [] { return juce::String ("just text"); } },
        RefusedCase { "Empty", [] { return juce::String(); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (OutsideXml, FilesAreReadOnlyWhenTheyAreRegularFiles)
{
    TestSupport::clearTestRoot();
    const auto file = TestSupport::getTestRoot().getChildFile ("state.xml");
    ASSERT_TRUE (file.replaceWithText ("<r a=\"1\"/>"));
    EXPECT_NE (OutsideXml::parse (file), nullptr);

    // A FIFO would block the reader until a writer came.
    const auto fifo = TestSupport::getTestRoot().getChildFile ("fifo.xml");
    // A named pipe readable and writable only by its owner.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (OutsideXml::parse (fifo), nullptr);
    // A character device and a directory are refused too, not only the FIFO.
    EXPECT_EQ (OutsideXml::parse (juce::File ("/dev/zero")), nullptr);
    EXPECT_EQ (OutsideXml::parse (TestSupport::getTestRoot()), nullptr);

    // A file larger than the limit is not read at all.
    auto limits = OutsideXml::smallFileLimits();
    // The 10-byte file exceeds 8 bytes, so it is refused.
    limits.maxBytes = 8;
    EXPECT_EQ (OutsideXml::parse (file, limits), nullptr);
}

TEST (OutsideXml, TextThatIsNotUtf8IsRefusedWithoutReadingPastIt)
{
    // A host state whose bytes break off inside a UTF-8 sequence in an attribute ("Old So\xe5ng"),
    // as a fuzzer found it: the parser stepped past the end of the text.
    juce::MemoryBlock state;
    const juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Reelhouse Name=\"Old So");
    // The framework's binary wrapping: four marker bytes, then a 4-byte little-endian length that
    // counts the terminating zero, then the text and its zero.
    state.append ("VC2!", 4);
    const auto body = xml.toStdString() + "\xe5ng\"><PARAM id=\"wow\" value=\"0.75\"/></Reelhouse>";
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) body.size() + 1);
    state.append (&length, 4);
    state.append (body.c_str(), body.size() + 1);

    EXPECT_EQ (OutsideXml::parseHostState (state.getData(), (int) state.getSize()), nullptr);
    // A value with a broken-off sequence is refused, while a complete character in the same place
    // passes.
    EXPECT_EQ (OutsideXml::parse (juce::String::fromUTF8 ("<a b=\"\xf0\x9f\"/>")), nullptr);
    EXPECT_NE (OutsideXml::parse (juce::String::fromUTF8 ("<a b=\"\xc3\xa9\"/>")), nullptr);

    // An overlong zero, which the framework's strings measure as the end and copy past.
    EXPECT_EQ (OutsideXml::parse (juce::String::fromUTF8 ("<a b=\" \xc0\x80x\"/>")), nullptr);
}
