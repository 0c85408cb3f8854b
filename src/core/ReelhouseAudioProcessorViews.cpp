// What the editor shows (main view, overlays, on-screen keyboard) and the editor's listeners.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"

using namespace ReelhouseAudioProcessorInternals;

void ReelhouseAudioProcessor::addUIListener (UIListener* listener)       { uiListeners.insert (listener); }
void ReelhouseAudioProcessor::removeUIListener (UIListener* listener)    { uiListeners.erase (listener); }

// Takes a pointer to a no-argument UIListener member, so this one helper can deliver any such
// callback to every registered listener.
void ReelhouseAudioProcessor::callUIListeners (void (UIListener::*callback)())
{
    callEachListener (uiListeners, [callback] (UIListener& listener) { (listener.*callback)(); });
}

//==================================================================================================
void ReelhouseAudioProcessor::showView (int view)
{
    // Returning early means listeners hear viewStateChanged only when the view really changes.
    if (shownView == view)
        return;

    shownView = view;
    callUIListeners (&UIListener::viewStateChanged);
}

void ReelhouseAudioProcessor::closeView (int view)
{
    // Only the named view can be closed, so a close call for a view that has since been replaced
    // leaves the newer view showing.
    if (shownView == EditorView::none || shownView != view)
        return;

    shownView = EditorView::none;
    callUIListeners (&UIListener::viewStateChanged);
}

void ReelhouseAudioProcessor::showOverlay (int view)
{
    if (overlayView == view)
        return;

    overlayView = view;
    callUIListeners (&UIListener::viewStateChanged);
}

void ReelhouseAudioProcessor::closeOverlay (int view)
{
    if (overlayView != view)
        return;

    overlayView.reset();
    callUIListeners (&UIListener::viewStateChanged);
}

// Only the saveCassette and missingSamples overlays take precedence over the shown view; any other
// overlay value leaves shownView reported as the current view.
int ReelhouseAudioProcessor::getCurrentView() const noexcept
{
    if (overlayView == EditorView::saveCassette)   return EditorView::saveCassette;
    if (overlayView == EditorView::missingSamples) return EditorView::missingSamples;
    return shownView;
}

void ReelhouseAudioProcessor::setTapeEditorVisible (bool shouldBeVisible)
{
    if (shouldBeVisible)
        showView (EditorView::tapeEditor);
    else
        closeView (EditorView::tapeEditor);
}

void ReelhouseAudioProcessor::dismissCurrentView()
{
    // Removes one layer per call: a saveCassette or missingSamples overlay is closed first, and
    // the shown view is closed only when neither of them is up.
    if (overlayView == EditorView::saveCassette || overlayView == EditorView::missingSamples)
        closeOverlay (*overlayView);
    else if (shownView != EditorView::none)
        closeView (shownView);
}

void ReelhouseAudioProcessor::setVirtualKeyboardVisible (bool shouldBeVisible)
{
    if (virtualKeyboardVisible == shouldBeVisible)
        return;

    virtualKeyboardVisible = shouldBeVisible;
    callUIListeners (&UIListener::virtualKeyboardVisibilityChanged);
}

// Reads each auto-fade value above 0.5 as on; null entries are skipped, so an empty or all-null
// list gives false.
bool ReelhouseAudioProcessor::isAnyAutoFadeOn() const
{
    return std::any_of (autoFadeParameters.begin(), autoFadeParameters.end(),
                        [] (const auto* parameter) { return parameter != nullptr && parameter->getValue() > 0.5f; });
}
