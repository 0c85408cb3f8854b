#include "CassetteLid.h"
#include "CassetteArtwork.h"
#include "EditorServices.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    const juce::Colour darkGrey (34, 34, 34);
    const juce::String badFormatTitle { "Bad format" };
    const juce::String pngExtension { ".png" };
}

CassetteLid::CassetteLid (ReelhouseAudioProcessor& processorToUse, EditorServices& servicesToUse)
    : processor (processorToUse),
      services (servicesToUse)
{
    dropOverlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (dropOverlay);

    // The lid's boxes and menus draw with the default look, which is made dark here for them all.
    auto& look = getLookAndFeel();
    look.setColour (juce::AlertWindow::backgroundColourId, darkGrey);
    look.setColour (juce::TextButton::buttonColourId, darkGrey);
    look.setColour (juce::PopupMenu::backgroundColourId, darkGrey);
}

CassetteLid::~CassetteLid()
{
    // Closes any chooser that is still open before the rest of the lid is torn down; its callback
    // then finds the SafePointer empty and does nothing.
    chooser.reset();
}

void CassetteLid::resized()
{
    dropOverlay.setBounds (getLocalBounds());
}

void CassetteLid::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        showArtworkMenu();
        return;
    }

    // The exact middle counts as the left half: on a 100-pixel lid, x = 50 steps back and x = 51
    // steps forward.
    const auto forward = e.x > getWidth() / 2;
    const auto design = CassetteArtwork::stepDesign (services.getCassetteArtworkLocation(), forward);
    // Passing true makes each click its own undo step.
    services.setCassetteArtworkLocation (CassetteArtwork::designLocation (design), true);
}

void CassetteLid::showArtworkMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    // The item can fire after the lid is gone, so the lambda holds a SafePointer rather than this.
    menu.addItem ("Browse for image...", [weak = juce::Component::SafePointer<CassetteLid> (this)]
    {
        if (auto* lid = weak.getComponent())
            lid->browseForArtwork();
    });
    showPopupMenu (std::move (menu), *this);
}

void CassetteLid::browseForArtwork()
{
    // Offers only PNG files, in the native dialog, starting in the folder where artwork was last
    // picked.
    chooser = std::make_unique<juce::FileChooser> ("Load custom cassette artwork", processor.getLastArtworkFolder(), "*.png", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [weak = juce::Component::SafePointer<CassetteLid> (this)] (const juce::FileChooser& fc)
    {
        auto* lid = weak.getComponent();
        if (lid == nullptr)
            return;

        const auto file = fc.getResult();
        // A cancelled dialog gives an empty File, so nothing changes.
        if (file.existsAsFile())
        {
            lid->loadCustomArtwork (file);
            // The folder is remembered even when the image is later refused for its size.
            lid->processor.setLastArtworkFolder (file.getParentDirectory());
        }

        lid->chooser.reset();
    });
}

void CassetteLid::loadCustomArtwork (const juce::File& file)
{
    // Starts as unreadable, so a file that fails to open reports that problem without any
    // decoding.
    auto problem = CassetteArtwork::Problem::unreadable;
    juce::FileInputStream stream (file);

    if (stream.openedOk())
        CassetteArtwork::decodeCustom (stream, &problem);

    switch (problem)
    {
        case CassetteArtwork::Problem::none:
            services.setCassetteArtworkLocation ("file://" + file.getFullPathName(), true);
            break;
        case CassetteArtwork::Problem::wrongSize:
            showMessageBox (badFormatTitle, "The image must be PNG and " + juce::String (CassetteArtwork::width) + " x "
                                                + juce::String (CassetteArtwork::height) + " pixels in size.", *this);
            break;
        case CassetteArtwork::Problem::unreadable:
            showMessageBox (badFormatTitle, "The image could not be loaded.", *this);
            break;
    }
}

bool CassetteLid::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Exactly one file, ending in ".png" in any letter case; "Label.PNG" passes, but two files or
    // a ".jpg" do not.
    return files.size() == 1 && files[0].endsWithIgnoreCase (pngExtension);
}

void CassetteLid::setDragOver (bool isOver)
{
    dropOverlay.setDragOver (isOver);
    dropOverlay.markForRepaint();
}

void CassetteLid::fileDragEnter (const juce::StringArray&, int, int) { setDragOver (true); }
void CassetteLid::fileDragExit (const juce::StringArray&)            { setDragOver (false); }

void CassetteLid::filesDropped (const juce::StringArray& files, int, int)
{
    // The highlight is cleared even when the drop is then refused.
    setDragOver (false);

    // A drop that is not an absolute path is ignored with no message.
    if (files.size() == 1 && juce::File::isAbsolutePath (files[0]))
        loadCustomArtwork (juce::File (files[0]));
}
