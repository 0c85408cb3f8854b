#include "ui/editor/PresetBrowser.h"
#include "core/ReelhouseAudioProcessor.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/kit/ContentWrapper.h"
#include <gtest/gtest.h>

namespace
{
    struct CassetteCase
    {
        const char* name;
        std::function<void (const juce::File&)> write;
        bool expectBox;
    };

    void PrintTo (const CassetteCase& c, std::ostream* os) { *os << c.name; }

    class OpenCassetteTest : public ::testing::TestWithParam<CassetteCase>
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }
        void TearDown() override { UiTestSupport::dismissModalComponents(); }
    };

    juce::MemoryBlock text (const char* s) { return juce::MemoryBlock (s, strlen (s)); }
}

TEST_P (OpenCassetteTest, ReportsAnUnreadableCassetteInsideTheWindow)
{
    const auto& c = GetParam();
    const auto file = TestSupport::getTestRoot().getChildFile ("My Tape.cassette");
    if (c.write)
        c.write (file);

    ReelhouseAudioProcessor processor;
    EditorServices services (processor);
    ContentWrapper wrapper;
    wrapper.setSize (950, 679);
    PresetBrowser browser (&processor, &processor.getParameterState(), services);
    wrapper.addAndMakeVisible (browser);

    browser.openCassetteFile (file);

    const auto boxes = UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper);
    ASSERT_EQ (boxes.size(), c.expectBox ? 1u : 0u);
    if (c.expectBox)
    {
        EXPECT_EQ (boxes.front()->getName(), "Invalid Cassette file");
        EXPECT_EQ (boxes.front()->getDescription(),
                   "Invalid Cassette file. 'My Tape.cassette' appears to be invalid and can not be opened.");
        EXPECT_EQ (boxes.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    }

    UiTestSupport::dismissModalComponents();
}

INSTANTIATE_TEST_SUITE_P (Files, OpenCassetteTest, ::testing::Values (
    CassetteCase { "Missing", {}, true },
    CassetteCase { "Empty", [] (const juce::File& f) { f.create(); }, true },
    CassetteCase { "NotAZip", [] (const juce::File& f) { f.replaceWithText ("tape hiss"); }, true },
    CassetteCase { "NoPatch", [] (const juce::File& f) { UiTestSupport::writeZip (f, { { "Samples/Loop.wav", text ("RIFF") } }); }, true },
    CassetteCase { "TwoPatches", [] (const juce::File& f)
                   {
                       UiTestSupport::writeZip (f, { { "A.spool", text ("<Reelhouse/>") }, { "B.spool", text ("<Reelhouse/>") } });
                   }, true },
    CassetteCase { "OnePatch", [] (const juce::File& f)
                   {
                       UiTestSupport::writeZip (f, { { "Patch.spool", text ("<Reelhouse/>") }, { "Samples/Loop.wav", text ("RIFF") } });
                   }, false }),
    [] (const auto& info) { return std::string (info.param.name); });
