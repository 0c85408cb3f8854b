/*
 * Checks that THComponent::markForRepaint, called from a worker thread, repaints later on the
 * message thread and never on the caller's thread. It also checks that a request still pending
 * when the component is destroyed does nothing. Repaints are counted through a
 * CachedComponentImage whose invalidate calls increment a counter.
 */
#include "ui/kit/THComponent.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    // Counts the repaints of the component it is attached to.
    struct RepaintCounter : public juce::CachedComponentImage
    {
        // Holds a reference to a counter owned by CountedComponent, which must outlive this image.
        explicit RepaintCounter (int& countToUse) : count (countToUse) {}

        void paint (juce::Graphics&) override {}
        // Whole and partial invalidations both count as one repaint.
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}

        int& count;
    };

    struct CountedComponent
    {
        CountedComponent()
        {
            component = std::make_unique<THComponent>();
            component->setBounds (0, 0, 50, 20);
            component->setVisible (true);
            // The component owns the cached image from here on.
            component->setCachedComponentImage (new RepaintCounter (repaints));
            repaints = 0;   // attaching the counter repaints once
        }

        // Declared before the component so it is destroyed after it, which keeps the counter's
        // reference valid.
        int repaints = 0;
        std::unique_ptr<THComponent> component;
    };
}

TEST (THComponentTest, RepaintRequestedFromAnotherThreadHappensOnTheMessageThread)
{
    CountedComponent counted;

    std::thread worker ([&counted] { counted.component->markForRepaint(); });
    worker.join();

    // Checked right after join, before any messages have been pumped.
    EXPECT_EQ (counted.repaints, 0) << "nothing may be repainted on the calling thread";
    // Exactly one repaint must arrive once the message loop runs.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return counted.repaints == 1; }));
}

TEST (THComponentTest, RequestForADestroyedComponentDoesNothing)
{
    CountedComponent counted;

    std::thread worker ([&counted] { counted.component->markForRepaint(); });
    worker.join();
    // The component goes before the message loop has had a chance to handle the queued request.
    counted.component.reset();

    // After messages are pumped, the pending request must not have reached anything.
    TestSupport::pumpMessages (20);
    EXPECT_EQ (counted.repaints, 0);
}
