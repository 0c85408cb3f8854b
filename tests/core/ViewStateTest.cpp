/*
 * Checks the processor's view state as a UI listener sees it: one main view with an optional
 * overlay on top. Showing the view already shown notifies once, an overlay becomes the current
 * view until dismissed, and dismissing or closing what is not shown sends no notice. The tests
 * also cover a tape editor that stays visible but is not displayed under an overlay, keyboard
 * visibility notices, and the auto-fade query.
 */
#include "core/ReelhouseAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
    // Counts each kind of notice so tests can assert how many were sent, not only the final state.
    struct ViewListener : ReelhouseAudioProcessor::UIListener
    {
        void viewStateChanged() override { ++views; }
        void virtualKeyboardVisibilityChanged() override { ++keyboard; }
        int views = 0, keyboard = 0;
    };
}

TEST (ViewState, OverlaysWinAndDismissCloseTheTopmost)
{
    ReelhouseAudioProcessor processor;
    ViewListener listener;
    processor.addUIListener (&listener);

    processor.showView (EditorView::assignOutputs);
    // Showing the view already shown must not notify again, hence one notice after two calls.
    processor.showView (EditorView::assignOutputs);
    EXPECT_EQ (listener.views, 1);
    EXPECT_EQ (processor.getCurrentView(), EditorView::assignOutputs);

    processor.showOverlay (EditorView::missingSamples);
    processor.showOverlay (EditorView::saveCassette);
    EXPECT_EQ (processor.getCurrentView(), EditorView::saveCassette);
    EXPECT_TRUE (processor.isViewDisplayed (EditorView::saveCassette));

    // Dismiss removes the overlay first, and the main view below becomes current again.
    processor.dismissCurrentView();
    EXPECT_EQ (processor.getOverlayView(), EditorView::none);
    EXPECT_EQ (processor.getCurrentView(), EditorView::assignOutputs);
    processor.dismissCurrentView();
    EXPECT_EQ (processor.getCurrentView(), EditorView::none);

    // Each of the next three calls targets nothing that is shown, so the count must not move.
    const auto before = listener.views;
    processor.dismissCurrentView();
    processor.closeView (EditorView::tapeEditor);
    processor.closeOverlay (EditorView::missingSamples);
    EXPECT_EQ (listener.views, before);
    processor.removeUIListener (&listener);
}

TEST (ViewState, TapeEditorCanBeCoveredByAnOverlay)
{
    ReelhouseAudioProcessor processor;
    processor.setTapeEditorVisible (true);
    EXPECT_TRUE (processor.isTapeEditorDisplayed());

    processor.showOverlay (EditorView::missingSamples);
    EXPECT_TRUE (processor.isTapeEditorVisible());
    // Visible stays true while displayed turns false: the overlay covers the editor without
    // changing the editor's own flag.
    EXPECT_FALSE (processor.isTapeEditorDisplayed());

    processor.setTapeEditorVisible (false);
    EXPECT_EQ (processor.getShownView(), EditorView::none);
}

TEST (ViewState, KeyboardVisibilityAndAutoFade)
{
    ReelhouseAudioProcessor processor;
    ViewListener listener;
    processor.addUIListener (&listener);

    processor.setVirtualKeyboardVisible (true);
    processor.setVirtualKeyboardVisible (true);
    EXPECT_TRUE (processor.isVirtualKeyboardVisible());
    EXPECT_EQ (listener.keyboard, 1);

    EXPECT_FALSE (processor.isAnyAutoFadeOn());
    // Setting a single auto-fade parameter, index 3, is enough for isAnyAutoFadeOn to turn true.
    processor.getAutoFadeParameter (3)->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (processor.isAnyAutoFadeOn());
    processor.removeUIListener (&listener);
}
