/*
 * Opens the framework's file chooser dialog over a scratch folder of files and a subfolder, saves
 * a snapshot, and measures text contrast for each visible part. The helpers compute relative
 * luminance and contrast ratio by the WCAG formulas. Each text colour, including those of labels,
 * combo boxes and buttons, must reach 4.5 against its backdrop. The highlight must stand out from
 * the list by 3. An unselected row's detail columns must hold at least one pixel reaching 4.5.
 */
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/kit/DefaultLookAndFeel.h"
#include <gtest/gtest.h>
#include <cmath>

// The framework's own file dialog, which the choosers fall back to when the desktop offers none,
// drawn in the look-and-feel it runs under: a window of its own takes the process-wide default.
namespace
{
    double luminance (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 value)
        {
            const auto v = value / 255.0;
            // Converts an 8-bit sRGB channel to linear light: very dark values are scaled
            // linearly, the rest follow the 2.4 power curve.
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        // Weights the linear channels by the eye's sensitivity, giving 0 for black and 1 for
        // white.
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    /** The contrast ratio of text over its background (1 to 21), the text blended over it first. */
    double contrast (juce::Colour text, juce::Colour background)
    {
        // Laying the background over black gives a translucent background a definite colour whose
        // luminance can be measured.
        const auto opaqueBackground = juce::Colours::black.overlaidWith (background);
        const auto a = luminance (opaqueBackground.overlaidWith (text)), b = luminance (opaqueBackground);
        // The 0.05 offsets keep the ratio finite at pure black; black on white gives 1.05 / 0.05 =
        // 21.
        return (juce::jmax (a, b) + 0.05) / (juce::jmin (a, b) + 0.05);
    }

    class FileChooserLookTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            folder = TestSupport::getTestRoot().getChildFile ("Samples");
            // The filter set up in the test matches three of these names but not Notes.txt, so
            // with the Packs folder the list should show four rows.
            for (const auto* name : { "Drum Loop.wav", "Keys.flac", "Beat.cassette", "Notes.txt" })
                ASSERT_TRUE (folder.getChildFile (name).create());
            ASSERT_TRUE (folder.getChildFile ("Packs").createDirectory());
        }

        void TearDown() override
        {
            UiTestSupport::dismissModalComponents();
        }

        const std::shared_ptr<DefaultLookAndFeel> look = DefaultLookAndFeel::getInstance();
        juce::File folder;
    };
}

TEST_F (FileChooserLookTest, TheFrameworksOwnDialogReadsClearly)
{
    juce::WildcardFileFilter filter ("*.wav;*.flac;*.cassette", "*", "Samples");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        folder, &filter, nullptr);
    juce::FileChooserDialogBox dialog ("Find missing sample", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
    dialog.setSize (600, 500);
    dialog.setVisible (true);

    auto* list = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
    ASSERT_NE (list, nullptr);
    // The listing fills in through the message loop, so messages are pumped until the list reports
    // those four rows, within the given limit.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([list] { list->updateContent(); return list->getModel()->getNumRows() == 4; }, 20000));
    browser.getDisplayComponent()->setSelectedFile (folder.getChildFile ("Keys.flac"));
    TestSupport::pumpMessages (100);

    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (UiTestSupport::writeSnapshot (image, "file-chooser.png"));

    // Every text against what it is drawn on, as the parts find their colours.
    const auto background = dialog.getBackgroundColour();
    std::vector<juce::TextButton*> buttons;
    std::vector<juce::Label*> labels;
    std::vector<juce::ComboBox*> boxes;
    // Recurses into every child, so parts nested deep inside the browser are collected too.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* b = dynamic_cast<juce::TextButton*> (child)) buttons.push_back (b);
            if (auto* l = dynamic_cast<juce::Label*> (child)) labels.push_back (l);
            if (auto* c = dynamic_cast<juce::ComboBox*> (child)) boxes.push_back (c);
            collect (*child);
        }
    };
    collect (dialog);
    ASSERT_GE (buttons.size(), 2u);   // Open and Cancel at least
    ASSERT_FALSE (boxes.empty());

    struct Pair { juce::String what; juce::Colour text, behind; };
    // The list may leave its background transparent, in which case its text is really drawn on the
    // dialog background.
    std::vector<Pair> pairs {
        { "title", dialog.findColour (juce::FileChooserDialogBox::titleTextColourId), background },
        { "list text", browser.findColour (juce::DirectoryContentsDisplayComponent::textColourId), list->findColour (juce::ListBox::backgroundColourId).isTransparent() ? background : list->findColour (juce::ListBox::backgroundColourId) },
        { "selected row", browser.findColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId),
          browser.findColour (juce::DirectoryContentsDisplayComponent::highlightColourId) },
        { "file name field", browser.findColour (juce::FileBrowserComponent::filenameBoxTextColourId),
          browser.findColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId) },
        { "path box", browser.findColour (juce::FileBrowserComponent::currentPathBoxTextColourId),
          browser.findColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId) },
    };
    for (auto* label : labels)
        pairs.push_back ({ "label " + label->getText(), label->findColour (juce::Label::textColourId), background });
    for (auto* box : boxes)
        pairs.push_back ({ "combo box", box->findColour (juce::ComboBox::textColourId), box->findColour (juce::ComboBox::backgroundColourId) });
    for (auto* button : buttons)
        pairs.push_back ({ "button " + button->getButtonText(), button->findColour (juce::TextButton::textColourOffId),
                           button->findColour (juce::TextButton::buttonColourId) });

    // Each backdrop is laid over the dialog background first, so a translucent or transparent one
    // is measured as it appears on screen.
    for (const auto& pair : pairs)
        EXPECT_GE (contrast (pair.text, background.overlaidWith (pair.behind)), 4.5)
            << pair.what << ": " << pair.text.toDisplayString (true) << " on " << pair.behind.toDisplayString (true);

    // The selected row stands out from the list, and an unselected file's size and date read
    // clearly on it.
    const auto listBackground = background.overlaidWith (list->findColour (juce::ListBox::backgroundColourId));
    EXPECT_GE (contrast (browser.findColour (juce::DirectoryContentsDisplayComponent::highlightColourId), listBackground), 3.0);

    const auto firstRow = dialog.getLocalArea (list, list->getRowPosition (0, true));
    ASSERT_FALSE (list->isRowSelected (0));
    // Only the rightmost 30% of the row is scanned, where the size and date sit; a row 400 wide is
    // scanned from x 280 onward.
    const auto details = firstRow.withLeft (firstRow.getX() + juce::roundToInt (firstRow.getWidth() * 0.7f));
    double clearest = 1.0;
    for (int y = details.getY(); y < details.getBottom(); ++y)
        for (int x = details.getX(); x < details.getRight(); ++x)
            clearest = juce::jmax (clearest, contrast (image.getPixelAt (x, y), listBackground));
    EXPECT_GE (clearest, 4.5) << "the file details at " << details.toString();

    dialog.setVisible (false);
}
