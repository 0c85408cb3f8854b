#pragma once

#include "FaceTestSupport.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestSupport.h"
#include "ui/kit/MenuLookAndFeel.h"
#include "ui/kit/PopupLookAndFeel.h"
#include <cmath>

/** The window of the face tests for the track strips' own widgets, which the tests may also show
    alone under the content wrapper (where their menus and bubbles go). */
class TrackWidgetWindowTest : public FaceWindowTest
{
protected:
    /** Puts the widget alone into the window at those bounds, and the window on the desktop. */
    void showAlone (juce::Component& widget, juce::Rectangle<int> bounds)
    {
        widget.setBounds (bounds);
        wrapper.setSize (200, 120);
        wrapper.addAndMakeVisible (widget);
        wrapper.setTopLeftPosition (10, 10);
        wrapper.addToDesktop (0);
        wrapper.setVisible (true);
    }

    /** The number of menus open (each one a modal component). */
    static int openMenus() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    PopupLookAndFeel look;
    MenuLookAndFeel menuLook;
};

/** The face over a prepared processor whose audio the test runs block by block, for the tests of
    the track strips and their sample fields: loads only finish while audio runs. */
class TrackStripTest : public TrackWidgetWindowTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        FaceWindowTest::SetUp();
        processor->prepareToPlay (sampleRate, blockSize);
        ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));

        // The tests start from empty tracks: the first-start patch is let in (and its undo
        // history cleared, as it is shortly after) before a new cassette empties them.
        processor->loadDefaultPatchIfNoState();
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! processor->isUndoClearPending(); }));
        processor->newCassette();
        ASSERT_TRUE (waitForLoads());
        openFace();
    }

    /** One host block of silence in; the main output's left channel out. */
    std::vector<float> processOneBlock()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
    }

    /** Runs audio, with the message loop turning between blocks, until no track loads. */
    bool waitForLoads()
    {
        return TestSupport::pumpMessagesUntil ([this]
        {
            processOneBlock();
            for (int track = 1; track <= 4; ++track)
                if (processor->getTrack (track)->isLoadingSample())
                    return false;
            return true;
        }, 20000);
    }

    /** Runs audio until the track's sample is the one at that location path. */
    bool waitForSample (int track, const juce::String& path)
    {
        return TestSupport::pumpMessagesUntil ([this, track, path]
        {
            processOneBlock();
            const auto* t = processor->getTrack (track);
            return ! t->isLoadingSample() && t->getSampleLocation().path == path;
        }, 20000);
    }

    /** A one-second sine as the bytes of a WAV file. */
    static juce::MemoryBlock toneBytes (double frequency = 330.0)
    {
        const auto tone = AudioFixtures::sine (1, (int) sampleRate, sampleRate, frequency, 0.5f);
        return AudioFixtures::encode (AudioFixtures::Format::wav, tone, sampleRate);
    }

    /** That sine written as a WAV file at that path below the test root. */
    static juce::File writeTone (const juce::String& relativePath, double frequency = 330.0)
    {
        const auto file = TestSupport::getTestRoot().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        const auto bytes = toneBytes (frequency);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** The RMS of the main output over that many seconds of running tape. */
    float playAndMeasure (double seconds)
    {
        processor->getTapeTransport().play (true);
        double sum = 0.0;
        int count = 0;
        for (int block = 0; block < (int) (seconds * sampleRate / blockSize); ++block)
        {
            for (auto sample : processOneBlock())
            {
                sum += (double) sample * sample;
                ++count;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        return count > 0 ? (float) std::sqrt (sum / count) : 0.0f;
    }
};
