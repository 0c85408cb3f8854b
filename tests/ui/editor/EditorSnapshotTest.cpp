#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "FakeEditorServices.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>
#include <optional>

// Software renderings of the whole window at scale 1, kept in the build folder for people to look
// at (not compared pixel by pixel). The artwork is the build's own resource archive when it has
// been drawn; without it the window shows its plain look.
namespace
{
    void writeSnapshot (juce::Component& window, const juce::String& fileName)
    {
        const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), 950);
        ASSERT_EQ (image.getHeight(), 679);
        ASSERT_TRUE (UiTestSupport::writeSnapshot (image, fileName));
    }

    class EditorSnapshotTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            Preferences::getInstance()->setScale (1.0f);

            UiTestSupport::useBuiltArtwork (resources);
        }

        std::optional<UiTestSupport::ScopedResourceFolder> resources;
    };
}

TEST_F (EditorSnapshotTest, WritesTheWindowAtScaleOne)
{
    ReelhouseAudioProcessor processor;
    ReelhouseAudioProcessorEditor editor (processor);

    writeSnapshot (editor, "editor.png");
}

TEST_F (EditorSnapshotTest, WritesTheWindowOfANewerFormatSession)
{
    ReelhouseAudioProcessor processor;
    auto services = std::make_unique<FakeEditorServices> (processor);
    services->unsupportedVersion = 3;
    ReelhouseAudioProcessorEditor editor (processor, processor.getParameterState(), std::move (services));

    writeSnapshot (editor, "editor-unsupported.png");
}

TEST_F (EditorSnapshotTest, ShowsWhyARecordingCouldNotBeKept)
{
    ReelhouseAudioProcessor processor;
    ReelhouseAudioProcessorEditor editor (processor);

    const juce::String message ("The recording on track 1 could not be kept: no take file can be made in \"/music/Spoolwick/Recordings\".");
    processor.recordingFailed (*processor.getTrack (1), message);

    const auto boxes = UiTestSupport::childrenOfType<juce::AlertWindow> (editor.getContentWrapper());
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes.front()->getDescription(), "Recording Failed. " + message);
    writeSnapshot (editor, "editor-recording-failed.png");
    UiTestSupport::dismissModalComponents();
}
