/*
 * Tests that SampleDropOverlay draws nothing until setDragOver(true), then a solid blue edge over
 * a faint blue fill. It also checks that markForRepaint called from another thread repaints only
 * later, on the message thread, and that a repaint posted before deletion never arrives.
 * RepaintCounter replaces the cached image so every invalidation is counted instead of drawn.
 */
#include "ui/editor/SampleDropOverlay.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
    struct RepaintCounter : public juce::CachedComponentImage
    {
        explicit RepaintCounter (int& countToUse) : count (countToUse) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
        // Refers to the test's local counter, which must outlive this image.
        int& count;
    };
}

TEST (SampleDropOverlayTest, DrawsOnlyWhileTheFlagIsSet)
{
    SampleDropOverlay overlay;
    overlay.setSize (100, 50);
    EXPECT_FALSE (overlay.isDragOver());

    const auto idle = overlay.createComponentSnapshot (overlay.getLocalBounds());
    EXPECT_EQ (idle.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (idle.getPixelAt (50, 25).getAlpha(), 0);

    overlay.setDragOver (true);
    const auto lit = overlay.createComponentSnapshot (overlay.getLocalBounds());
    const juce::Colour blue ((juce::uint8) 100, (juce::uint8) 100, (juce::uint8) 200);
    EXPECT_EQ (lit.getPixelAt (1, 1), blue);
    EXPECT_EQ (lit.getPixelAt (98, 48), blue);
    // The centre holds the fill at alpha 0.2, while the edge pixels at (1, 1) and (98, 48) are
    // opaque.
    EXPECT_EQ (lit.getPixelAt (50, 25), blue.withAlpha (0.2f));
}

TEST (SampleDropOverlayTest, RepaintIsPostedFromAnyThreadAndSkippedOnceGone)
{
    int repaints = 0;
    auto overlay = std::make_unique<SampleDropOverlay>();
    overlay->setBounds (0, 0, 10, 10);
    overlay->setVisible (true);
    overlay->setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0;   // attaching the counter repaints once

    std::thread other ([&overlay] { overlay->markForRepaint(); });
    // Joining first means any repaint counted at this point would have run on the other thread.
    other.join();
    EXPECT_EQ (repaints, 0) << "nothing may be repainted on the calling thread";
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return repaints == 1; }));

    overlay->markForRepaint();
    // Deleting the overlay right after posting, then pumping 20 messages, shows the queued repaint
    // is skipped.
    overlay.reset();
    TestSupport::pumpMessages (20);
    EXPECT_EQ (repaints, 1);
}
