/*
 * Builds and drives the plug-in window. The constructor hangs the face, the menu bar and the
 * overlays in one content wrapper at the base frame. Every size decision goes through fitToScreen:
 * it clamps the stored scale, shrinks it to an offered scale whose window fits the screen less the
 * decoration, then scales the wrapper and sizes the editor to it. Preference changes, a new parent
 * and the window placer's notices all lead there. Keys and drops ask the services first, so an
 * unsupported state or a running recording blocks edits; the unsupported flag may arrive on any
 * thread and is carried to the message thread.
 */
#include "ReelhouseAudioProcessorEditor.h"
#include "WindowSizes.h"
#include "ui/kit/DefaultLookAndFeel.h"
#include "ui/kit/GUIHelpers.h"
#include "ui/kit/ScreenUserArea.h"
#include <cmath>
#include <iterator>

namespace
{
    const juce::String cassetteExtension { ".cassette" };

    // Scales this close count as the same, so rounding noise from the transform's determinant does
    // not resize the window.
    constexpr float scaleTolerance = 0.01f;
    // The window sizes the settings offer. A hand-edited preference beyond them could ask for a
    // window larger than the screen and the OpenGL texture limit.
    constexpr float minimumScale = (float) WindowSizes::offeredScales[0];
    // The first and last offered scales serve as the floor and ceiling of any stored scale.
    constexpr float maximumScale = (float) WindowSizes::offeredScales[std::size (WindowSizes::offeredScales) - 1];
    const juce::Rectangle<int> menuBounds { 0, 0, MenuArea::width, MenuArea::height };
    // The face sits right under the menu bar, in base-frame coordinates.
    const juce::Point<int> mainAreaPosition { 0, MenuArea::height };
}

ReelhouseAudioProcessorEditor::ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& p)
    : ReelhouseAudioProcessorEditor (p, p.getParameterState())
{
}

ReelhouseAudioProcessorEditor::ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : ReelhouseAudioProcessorEditor (p, state, std::make_unique<EditorServices> (p))
{
}

ReelhouseAudioProcessorEditor::ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& p, juce::AudioProcessorValueTreeState& state,
                                                              std::unique_ptr<EditorServices> servicesToUse)
    : juce::AudioProcessorEditor (p),
      defaultLookAndFeel (DefaultLookAndFeel::getInstance()),
      preferences (Preferences::getInstance()),
      reelhouseProcessor (p),
      parameterState (state),
      services (std::move (servicesToUse)),
      mainArea (p, state, *services),
      menuArea (p, state, *services),
      isStandalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      weakThis (this)
{
    setOpaque (true);
    // Before a host puts the editor into a window, the top-level component is the editor itself.
    openGLContext.attachTo (*getTopLevelComponent());

    addAndMakeVisible (contentWrapper);
    contentWrapper.addAndMakeVisible (mainArea);
    contentWrapper.addAndMakeVisible (menuArea);
    contentWrapper.addAndMakeVisible (sampleDropOverlay);
    contentWrapper.addChildComponent (unsupportedStateOverlay);

    // The wrapper keeps its base size and is scaled only by its transform, so its children lay out
    // in base-frame pixels at every scale.
    contentWrapper.setSize (baseWidth, baseHeight);
    // The value HUD is raised above the areas and overlays just added.
    contentWrapper.getValueHudOverlay().toFront (false);

    reelhouseProcessor.addUIListener (this);
    updateUnsupportedState();

    // Sizes the editor to the unscaled wrapper first; the scale follows once the screen lookup
    // below is installed.
    sizeToContent();

    // Installed before updateScale reads it; tests replace it.
    getAvailableArea = [this] { return ScreenUserArea::find (*getTopLevelComponent()); };
    // When the placer reports a window change, the window is placed again even if the scale stays
    // the same.
    windowPlacer.onWindowChanged = [this] { fitToScreen (true); };
    preferences->addListener (this);
    updateScale();

    setWantsKeyboardFocus (true);
}

ReelhouseAudioProcessorEditor::~ReelhouseAudioProcessorEditor()
{
    reelhouseProcessor.removeUIListener (this);
    openGLContext.detach();
    preferences->removeListener (this);
}

//==================================================================================================
void ReelhouseAudioProcessorEditor::sizeToContent()
{
    // The wrapper's bounds mapped through its transform give the editor's size; at scale 2 the 950
    // x 679 frame makes a 1900 x 1358 editor.
    const auto area = getLocalArea (&contentWrapper, contentWrapper.getLocalBounds());
    setSize (area.getRight(), area.getBottom());
}

float ReelhouseAudioProcessorEditor::getContentScale() const
{
    // A uniform scale multiplies areas by its square, so the root of the determinant gives it
    // back: scale 1.5 has determinant 2.25.
    return std::sqrt (std::abs (contentWrapper.getTransform().getDeterminant()));
}

void ReelhouseAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ReelhouseAudioProcessorEditor::resized()
{
    // The overlays cover the base frame in wrapper coordinates. The drop overlay stays above the
    // areas, and the unsupported cover above that when it shows.
    sampleDropOverlay.setBounds (0, 0, baseWidth, baseHeight);
    sampleDropOverlay.toFront (false);
    unsupportedStateOverlay.setBounds (0, 0, baseWidth, baseHeight);
    mainArea.setTopLeftPosition (mainAreaPosition);
    menuArea.setBounds (menuBounds);

    if (unsupportedStateOverlay.isVisible())
        unsupportedStateOverlay.toFront (false);
}

void ReelhouseAudioProcessorEditor::preferencesChanged (Preferences&)
{
    updateScale();
}

// Example: stored 2 in a 1600 x 1000 room. The 1900 x 1358 window does not fit, so the loop keeps
// the largest offered scale below 2 that fits. A scale of 1.5 would need 1425 x 1019, because 679
// x 1.5 = 1018.5 is rounded up.
float ReelhouseAudioProcessorEditor::getScaleThatFits (float storedScale, juce::Rectangle<int> availableArea)
{
    const auto wanted = juce::jlimit (minimumScale, maximumScale, storedScale);
    // An empty area stands for an unknown screen, so the clamped stored scale is shown.
    if (availableArea.isEmpty())
        return wanted;

    const auto fits = [availableArea] (double scale)
    {
        // The window takes whole pixels, rounded up.
        return (int) std::ceil (baseWidth * scale) <= availableArea.getWidth()
               && (int) std::ceil (baseHeight * scale) <= availableArea.getHeight();
    };

    if (fits (wanted))
        return wanted;

    // Starts at the smallest scale, which is returned even when nothing fits.
    auto shown = minimumScale;
    for (const auto scale : WindowSizes::offeredScales)
        if (scale < wanted && fits (scale))
            shown = (float) scale;

    return shown;
}

void ReelhouseAudioProcessorEditor::updateScale()
{
    fitToScreen (false);
}

void ReelhouseAudioProcessorEditor::fitToScreen (bool placeWindow)
{
    const auto area = findAvailableArea();
    const auto wanted = getScaleThatFits (preferences->getScale(), getRoomForContent (area));
    // The content is rescaled only when the difference exceeds the tolerance, which avoids
    // resizing over rounding.
    const auto sizeChanged = std::abs (wanted - getContentScale()) > scaleTolerance;

    if (sizeChanged)
    {
        contentWrapper.setTransform (juce::AffineTransform::scale (wanted));
        sizeToContent();
    }

    // The app's window grows and shrinks from its top-left corner, and the framework centred it
    // for whatever size it had when it was made: only a placement after the size is final keeps
    // its title bar on the screen. A window that fits stays where the user put it.
    if (isStandalone && (sizeChanged || placeWindow))
        windowPlacer.placeWithin (area);
}

// Without an installed lookup the area is empty, which getScaleThatFits treats as fitting any
// window.
juce::Rectangle<int> ReelhouseAudioProcessorEditor::findAvailableArea() const
{
    return getAvailableArea != nullptr ? getAvailableArea() : juce::Rectangle<int>();
}

juce::Rectangle<int> ReelhouseAudioProcessorEditor::getRoomForContent (juce::Rectangle<int> availableArea) const
{
    if (availableArea.isEmpty())
        return {};

    // A screen too small for even the decoration still fits nothing, rather than everything as an
    // unknown screen would.
    const auto room = windowPlacer.getDecoration().subtractedFrom (availableArea);
    // withSize keeps the top-left corner and widens a collapsed side to one pixel.
    return room.withSize (juce::jmax (1, room.getWidth()), juce::jmax (1, room.getHeight()));
}

bool ReelhouseAudioProcessorEditor::canShowScale (float scale) const
{
    const auto area = findAvailableArea();
    // Both sides clamp the requested scale the same way, so an out-of-range request counts as
    // showable when its clamped value is.
    return std::abs (getScaleThatFits (scale, getRoomForContent (area)) - juce::jlimit (minimumScale, maximumScale, scale)) <= scaleTolerance;
}

void ReelhouseAudioProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    // The placer follows the new window before fitToScreen asks it for the decoration and the
    // placement.
    windowPlacer.updateWindow();
    updateScale();
}

//==================================================================================================
bool ReelhouseAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Returning true consumes the key, so nothing else acts on it while the cover shows.
    if (services->isPluginStateUnsupported())
        return true;

    // Returning false passes the key on, so no undo or redo lands during a recording.
    if (services->isAnyTrackRecording())
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey && services->isMidiLearnModeActive())
    {
        // The main area gets Escape first; MIDI learn ends only when it had nothing to close.
        if (! mainArea.handleEscapeKey())
            services->setMidiLearnMode (false);

        return true;
    }

    const auto modifiers = key.getModifiers();
    // A letter's key code may come in either case; comparing in upper case catches both.
    const auto isZ = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'Z';

    if (! modifiers.isCommandDown() || ! isZ)
        return false;

    // Parameter changes reach the state tree from a timer; write the pending ones now, so that they
    // stay in the edit they belong to instead of landing after the undo as an edit of their own.
    parameterState.copyState();

    auto& undoManager = reelhouseProcessor.getUndoManager();
    if (modifiers.isShiftDown())
        undoManager.redo();
    else
        undoManager.undo();

    return true;
}

//==================================================================================================
bool ReelhouseAudioProcessorEditor::acceptsDrops() const
{
    return ! services->isPluginStateUnsupported() && ! services->isAnyTrackRecording();
}

bool ReelhouseAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Exactly one file, so a drag of several files shows no highlight.
    return acceptsDrops() && files.size() == 1 && files[0].endsWithIgnoreCase (cassetteExtension);
}

void ReelhouseAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    sampleDropOverlay.setDragOver (true);
    sampleDropOverlay.markForRepaint();
}

void ReelhouseAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    sampleDropOverlay.setDragOver (false);
    sampleDropOverlay.markForRepaint();
}

void ReelhouseAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    sampleDropOverlay.setDragOver (false);
    sampleDropOverlay.markForRepaint();

    // The checks run again at drop time, since the state or the recording may have changed since
    // the drag entered; a relative path is refused.
    if (! acceptsDrops() || files.isEmpty() || ! juce::File::isAbsolutePath (files[0]))
        return;

    menuArea.getPresetBrowser().openCassetteFile (juce::File (files[0]));
}

//==================================================================================================
void ReelhouseAudioProcessorEditor::recordingFailed (const juce::String& message)
{
    // Any component inside the content finds the wrapper that the box belongs in.
    showMessageBox ("Recording Failed", message, menuArea);
}

void ReelhouseAudioProcessorEditor::unsupportedPluginStateChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateUnsupportedState();
        return;
    }

    // Off the message thread the update is posted with a copy of the weak pointer, and a window
    // destroyed before the call runs is skipped.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* editor = weak.getComponent())
            editor->updateUnsupportedState();
    });
}

void ReelhouseAudioProcessorEditor::updateUnsupportedState()
{
    const auto unsupported = services->isPluginStateUnsupported();

    mainArea.setEnabled (! unsupported);
    menuArea.setEnabled (! unsupported);

    // A highlight left by a drag in progress is cleared.
    sampleDropOverlay.setDragOver (false);
    sampleDropOverlay.markForRepaint();

    unsupportedStateOverlay.setStateFormatVersion (services->getUnsupportedStateFormatVersion());
    unsupportedStateOverlay.setVisible (unsupported);

    // Raised after it becomes visible, so it covers the drop overlay that resized brought to the
    // front.
    if (unsupported)
        unsupportedStateOverlay.toFront (false);
}
