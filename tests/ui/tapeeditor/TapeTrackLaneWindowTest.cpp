/*
 * Tests the tape editor's lanes in a real desktop window over a processor that the fixture
 * prepares at 44100 Hz with 512-sample blocks. Before each test it waits for the content library
 * and for every default-patch sample on tracks 1 to 4 to finish loading. Each test loads
 * synthesized mono WAV fixtures onto tracks, opens the face's tape editor and waits until the
 * waveform thumbnails are built and the editor has a positive scale. It then drives the lanes with
 * mouse events, file drops or direct calls, and checks the clip state, the undo history, the popup
 * menu items and snapshot pixels. `runUntil` runs one `processBlock` per poll, so work that
 * advances on the audio side keeps moving while messages are pumped.
 */
#include "ui/editor/FaceTestSupport.h"
#include "ui/tapeeditor/TapeTrackLane.h"
#include "core/ClipState.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestSupport.h"

// The tape editor's lanes on the instrument face over a real processor, in a desktop window: clips
// loaded from files drawn with their waveforms, dragged with the mouse through the window's peer.
namespace
{
    // Sample rate of every generated buffer and of the WAV files written from them; sample counts
    // are seconds × this, so 4 s gives 88200 samples.
    constexpr double fixtureRate = 22050.0;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // A few bars of plucked notes, a drum loop and a slow pad: material whose waveform reads well.
    juce::AudioBuffer<float> keys (double seconds)
    {
        // Eight pitches cycled one per half second: the note index is floor(t / 0.5) wrapped mod
        // 8, so t = 1.3 s gives note 2 (329.6 Hz), 0.3 s after its onset.
        const double notes[] = { 220.0, 277.2, 329.6, 440.0, 329.6, 277.2, 246.9, 293.7 };
        juce::AudioBuffer<float> audio (1, (int) (seconds * fixtureRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = i / fixtureRate;
            const auto note = (int) (t / 0.5);
            const auto since = t - note * 0.5;
            const auto f = notes[note % 8];
            // Each note decays as e^(−5·since) and holds its fundamental plus 0.3 of the octave
            // above, so the peak stays below 0.7 × 1.3 = 0.91.
            audio.setSample (0, i, (float) (0.7 * std::exp (-since * 5.0) * (std::sin (twoPi * f * t) + 0.3 * std::sin (twoPi * 2 * f * t))));
        }
        return audio;
    }

    juce::AudioBuffer<float> drums (double seconds)
    {
        // A fixed seed makes the noise, and so the written file, identical on every run.
        juce::Random noise (7);
        juce::AudioBuffer<float> audio (1, (int) (seconds * fixtureRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = i / fixtureRate;
            const auto beat = std::fmod (t, 0.25);
            // Quarter-second steps counted 0 to 3: even steps get a kick and odd steps a snare,
            // while the hat sounds every 0.125 s regardless of the step.
            const auto step = (int) (t / 0.25) % 4;
            // The kick's pitch falls from 50 + 80 = 130 Hz at the step start towards 50 Hz.
            const auto kick = step % 2 == 0 ? std::exp (-beat * 18.0) * std::sin (twoPi * (50.0 + 80.0 * std::exp (-beat * 30.0)) * beat) : 0.0;
            const auto snare = step % 2 == 1 ? 0.6 * std::exp (-beat * 22.0) * (noise.nextFloat() * 2.0 - 1.0) : 0.0;
            const auto hat = 0.12 * std::exp (-std::fmod (t, 0.125) * 60.0) * (noise.nextFloat() * 2.0 - 1.0);
            audio.setSample (0, i, (float) (0.9 * kick + snare + hat));
        }
        return audio;
    }

    juce::AudioBuffer<float> pad (double seconds)
    {
        juce::AudioBuffer<float> audio (1, (int) (seconds * fixtureRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = i / fixtureRate;
            // A raised cosine over the whole buffer: 0.05 at both ends and 0.95 halfway, so the
            // waveform visibly swells and fades.
            const auto swell = 0.5 - 0.45 * std::cos (twoPi * t / seconds);
            audio.setSample (0, i, (float) (0.6 * swell * (std::sin (twoPi * 110.0 * t) + 0.5 * std::sin (twoPi * 164.8 * t + 0.3 * std::sin (twoPi * 0.7 * t)))));
        }
        return audio;
    }

    class TapeTrackLaneWindowTest : public FaceWindowTest
    {
    protected:
        void SetUp() override
        {
            FaceWindowTest::SetUp();
            // 512 matches the block size that `runUntil` feeds to `processBlock`.
            processor->prepareToPlay (44100.0, 512);
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));

            // The default patch's samples arrive first, so that none of them replaces a test's own.
            TestSupport::pumpMessages (50);
            ASSERT_TRUE (runUntil ([this]
            {
                for (int track = 1; track <= 4; ++track)
                    if (processor->getTrack (track)->isLoadingSample())
                        return false;
                return true;
            }));
        }

        // Loads a file onto a track and runs audio until the track has taken it.
        bool load (int track, const juce::String& name, const juce::AudioBuffer<float>& audio)
        {
            // Only the end of loading is checked, not whether the load succeeded.
            const auto file = AudioFixtures::write (AudioFixtures::Format::wav, name, audio, fixtureRate);
            processor->loadSample (track, SampleLocation::fromFile (file));
            return runUntil ([this, track] { return ! processor->getTrack (track)->isLoadingSample(); });
        }

        bool runUntil (const std::function<bool()>& condition)
        {
            // Each poll builds a fresh silent block, processes it, then tests the condition; the
            // 10000 is passed as the limit to `pumpMessagesUntil`.
            return TestSupport::pumpMessagesUntil ([&]
            {
                // One buffer serves as both input and output, so it takes the larger of the two
                // channel counts.
                juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 512);
                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);
                return condition();
            }, 10000);
        }

        void openTapeEditor()
        {
            openFace();
            processor->showView (EditorView::tapeEditor);
            // An ASSERT inside a void helper only leaves the helper; the calling test goes on.
            ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return face->getTapeEditor().isShowing(); }));
        }

        TapeTrackLane& lane (int track)
        {
            // The reference `dynamic_cast` throws `std::bad_cast` if the timeline's lane at that
            // index is not a `TapeTrackLane`.
            return dynamic_cast<TapeTrackLane&> (face->getTapeEditor().getTimeLine().getLane (track));
        }

        bool waitForWaveforms (std::initializer_list<int> tracks)
        {
            return TestSupport::pumpMessagesUntil ([&]
            {
                for (auto track : tracks)
                    if (lane (track).getThumbnail() == nullptr || lane (track).isThumbnailBusy())
                        return false;
                // A positive scale is also required, because tests turn seconds into pixels with
                // it.
                return face->getTapeEditor().getPixelsPerSecond() > 0.0f;
            }, 10000);
        }

        // Reads the clip node anew on each call, so a stored result stays a snapshot of the
        // earlier state.
        ClipState clip (int track) const { return ClipState::fromValueTree (processor->getClipNode (track)); }

        float pps() { return face->getTapeEditor().getPixelsPerSecond(); }

        // Drags with the left button from one point of the component to another in a few steps.
        void dragBy (juce::Component& target, juce::Point<float> from, float dx, juce::ModifierKeys keys)
        {
            // Hover first, then press at the same point, then six evenly spaced moves with the
            // button down (dx = 60 gives 10, 20 … 60 px), then release at the end.
            mouse (target, from, false, -1, keys);
            mouse (target, from, true, -1, keys);
            for (int step = 1; step <= 6; ++step)
                mouse (target, from.translated (dx * (float) step / 6.0f, 0.0f), true, -1, keys);
            mouse (target, from.translated (dx, 0.0f), false, -1, keys);
        }
    };
}

TEST_F (TapeTrackLaneWindowTest, DraggingAClipIsOneMoveStep)
{
    ASSERT_TRUE (load (1, "Keys", keys (4.0)));
    openTapeEditor();
    ASSERT_TRUE (waitForWaveforms ({ 1 }));
    clearHistory();

    auto& first = lane (1);
    const auto before = clip (1);
    const auto scale = pps();
    // x is the 15-pixel left margin plus the time 40 % into the clip, converted with the current
    // scale, so the press lands inside the clip body away from both of its edges.
    const juce::Point<float> press (15.0f + (before.start + 0.4f * (before.end - before.start)) * scale, 50.0f);

    // Ctrl suspends snapping (and is not a popup key here), so the clip moves by exactly the drag.
    const auto dx = 60.0f;
    dragBy (first, press, dx, juce::ModifierKeys::ctrlModifier);

    // Six intermediate moves still produce exactly one undo step.
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Clip"));
    // The clip shifts by dx / scale seconds, e.g. 60 px at 100 px/s is 0.6 s.
    EXPECT_NEAR (clip (1).start, before.start + dx / scale, 1.0e-3f);
    EXPECT_NEAR (clip (1).end, before.end + dx / scale, 1.0e-3f);
    // The track's own start follows the clip's new start.
    EXPECT_NEAR (processor->getTrack (1)->getStart(), clip (1).start, 1.0e-6f);
    // Releasing the button ends the drag mode.
    EXPECT_EQ (first.getDragMode(), ClipDragMode::none);

    // A press and release in place commits nothing.
    dragBy (first, press.translated (dx, 0.0f), 1.0f, {});
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Clip"));
}

TEST_F (TapeTrackLaneWindowTest, RightButtonOpensTheLaneMenu)
{
    ASSERT_TRUE (load (1, "Keys", keys (2.0)));
    openTapeEditor();
    ASSERT_TRUE (waitForWaveforms ({ 1 }));

    // Events go through the window's peer, so the real right-button dispatch runs rather than a
    // direct call on the lane.
    auto* peer = wrapper.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer takes points in the wrapper's coordinates, so the lane-local point is converted.
    const auto at = wrapper.getLocalPoint (&lane (1), juce::Point<float> (40.0f, 30.0f));
    // Right-button press, then a release with no buttons, each 50 ms after the previous event.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, eventTime += 50);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, eventTime += 50);
    TestSupport::pumpMessages (50);
    // True here means a menu had opened; dismissing it also keeps the next test free of an open
    // menu.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (undoSteps().isEmpty());
}

struct MenuCase
{
    // Name printed with failures, the track to inspect, and the expected enabled states of its two
    // menu items.
    const char* name;
    int track;
    bool removeEnabled, resetEnabled;
};

TEST_F (TapeTrackLaneWindowTest, MenuItemsAreEnabledWhileTheyCanAct)
{
    ASSERT_TRUE (load (1, "Keys", keys (2.0)));
    ASSERT_TRUE (load (2, "Broken", keys (2.0)));
    // Text under a .wav name; loading it over track 2's good sample leaves that track with a
    // failed load.
    AudioFixtures::writeText ("Broken.wav", "not audio");
    processor->loadSample (2, SampleLocation::fromFile (TestSupport::getTestRoot().getChildFile ("Broken.wav")));
    ASSERT_TRUE (runUntil ([this] { return processor->getTrack (2)->hasSampleLoadingFailed(); }));
    processor->removeSample (4);
    ASSERT_TRUE (runUntil ([this] { return processor->getTrack (4)->getSampleLocation().kind == SampleLocation::none; }));
    // Only the face is opened; the menus are built directly rather than through the tape editor
    // view.
    openFace();

    // Track 3 is still loading: its location is known, its sample is not.
    processor->loadSample (3, SampleLocation::fromFile (AudioFixtures::write (AudioFixtures::Format::wav, "Slow", keys (1.0), fixtureRate)));
    // Checked straight after the call, before any pumping, so the load has not yet finished.
    ASSERT_TRUE (processor->getTrack (3)->isLoadingSample());

    // Removing is enabled whenever the track has a location (loaded, failed or loading); resetting
    // only with a loaded sample.
    const MenuCase cases[] = {
        { "loaded",       1, true,  true },
        { "load failed",  2, true,  false },
        { "loading",      3, true,  false },
        { "empty",        4, false, false },
    };

    for (const auto& c : cases)
    {
        const auto menu = lane (c.track).createPopupMenu();
        juce::PopupMenu::MenuItemIterator items (menu);
        // Exactly two items in this order; a third one fails the case.
        ASSERT_TRUE (items.next()) << c.name;
        EXPECT_EQ (items.getItem().text, "Remove Sample");
        EXPECT_EQ (items.getItem().isEnabled, c.removeEnabled) << c.name;
        ASSERT_TRUE (items.next()) << c.name;
        EXPECT_EQ (items.getItem().text, "Reset Sample Settings");
        EXPECT_EQ (items.getItem().isEnabled, c.resetEnabled) << c.name;
        EXPECT_FALSE (items.next()) << c.name;
    }

    // Lets track 3's load finish before the test ends; the result is not asserted.
    runUntil ([this] { return ! processor->getTrack (3)->isLoadingSample(); });
}

TEST_F (TapeTrackLaneWindowTest, OneAudioFileDropsOntoAnIdleTrack)
{
    openTapeEditor();
    auto& target = lane (2);

    // Judged by the paths alone, as none of these files is written: the extension test ignores
    // case, unknown extensions are refused, and so are two files and an empty list.
    const struct { juce::StringArray files; bool taken; } cases[] = {
        { { "/tmp/a.wav" }, true },
        { { "/tmp/LOOP.AIFF" }, true },
        { { "/tmp/take.flac" }, true },
        { { "/tmp/song.cassette" }, false },
        { { "/tmp/a.wav", "/tmp/b.wav" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (target.isInterestedInFileDrag (c.files), c.taken) << c.files.joinIntoString (",");

    const auto file = AudioFixtures::write (AudioFixtures::Format::wav, "Dropped", drums (1.0), fixtureRate);
    // Entering shows the drop overlay and dropping hides it again before the load completes.
    target.fileDragEnter ({ file.getFullPathName() }, 10, 10);
    EXPECT_TRUE (target.getDropOverlay().isDragOver());
    target.filesDropped ({ file.getFullPathName() }, 10, 10);
    EXPECT_FALSE (target.getDropOverlay().isDragOver());
    // The dropped file loads as one "Load Sample" undo step, named after the file without its
    // extension.
    EXPECT_TRUE (runUntil ([this] { return undoSteps().contains ("Load Sample"); }));
    EXPECT_EQ (processor->getTrack (2)->getSampleName(), "Dropped");
}

TEST_F (TapeTrackLaneWindowTest, ClipsShowTheirWaveformsFadesAndLoops)
{
    ASSERT_TRUE (load (1, "Keys", keys (4.0)));
    ASSERT_TRUE (load (2, "Drums", drums (1.0)));
    ASSERT_TRUE (load (3, "Pad", pad (3.0)));

    processor->removeSample (4);

    // A 6-second tape loop. Keys with a long fade-out; drums looped three times with short fades;
    // the pad running past the tape end, so that its tail sounds again from the tape start.
    set ("tape_length", (6.0f - 0.1f) / 899.9f);
    processor->setClipSettings (1, "Set", 0.0f, 4.0f, 0.0f, 1.0f, 0.0f, 4.0f, 0.25f, 1.5f, 0.5f, 0.75f);
    processor->setClipSettings (2, "Set", 0.5f, 3.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.05f, 0.3f, 0.5f, 0.5f);
    processor->setClipSettings (3, "Set", 4.2f, 7.2f, 4.2f, 1.0f, 0.0f, 3.0f, 0.8f, 0.4f, 0.3f, 0.5f);

    openTapeEditor();
    ASSERT_TRUE (waitForWaveforms ({ 1, 2, 3 }));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return std::abs (processor->getTapeTransport().getEffectiveTapeLength() - 6.0) < 0.01; }));
    // Extra pumping lets pending repaints reach the lanes before the snapshot.
    TestSupport::pumpMessages (100);

    // The clip band of track 2 holds its waveform: dark samples inside its rows.
    auto& drumsLane = lane (2);
    const auto image = drumsLane.createComponentSnapshot (drumsLane.getLocalBounds(), true, 1.0f);
    // The column one second into the timeline, after the 15-pixel margin; rows 8 to 58 count as
    // the clip band, and more than three dark pixels there means the waveform was drawn.
    const auto x = juce::roundToInt (15.0f + 1.0f * pps());
    auto dark = 0;
    for (int y = 8; y < 59; ++y)
        dark += image.getPixelAt (x, y).getBrightness() < 0.35f ? 1 : 0;
    EXPECT_GT (dark, 3);

    // The pointer over the keys shows that clip's handles.
    mouse (lane (1), { 15.0f + 2.0f * pps(), 30.0f }, false);
    TestSupport::pumpMessages (100);
    EXPECT_TRUE (lane (1).shouldShowHandles());

    auto& page = face->getTapeEditor();
    // Writes the whole page for visual inspection; the check only needs the file to be written.
    EXPECT_TRUE (UiTestSupport::writeSnapshot (page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f), "tape-editor-lanes.png"));
}

TEST_F (TapeTrackLaneWindowTest, ClosingTheEditorWhileWaveformsAreBuiltIsClean)
{
    // Sixty-second samples make each thumbnail build slow enough to still be running when the
    // editor closes.
    ASSERT_TRUE (load (1, "Long Pad", pad (60.0)));
    ASSERT_TRUE (load (2, "Long Keys", keys (60.0)));
    openTapeEditor();
    ASSERT_TRUE (waitForWaveforms ({ 1, 2 }));

    // Reversing rebuilds both waveforms; the editor closes while the builds run, and the results
    // that arrive afterwards find no lane.
    processor->reverseClip (1);
    processor->reverseClip (2);
    // Only lane 1's build is confirmed to be running.
    EXPECT_TRUE (lane (1).isThumbnailBusy());
    // Destroying the face drops the lanes while builds are in flight; the pumping lets their
    // results arrive with nowhere to go.
    face.reset();
    TestSupport::pumpMessages (100);

    // The editor opens again on the same session and builds its waveforms anew.
    openFace();
    // Opened without `openTapeEditor`; the waveform wait also covers the view becoming visible.
    processor->showView (EditorView::tapeEditor);
    EXPECT_TRUE (waitForWaveforms ({ 1, 2 }));
}
