// Recording: the record arm, the passes (made ready, written, ended or discarded), the rendering
// of each ended pass into a take, its take file and its installation as the track's clip.
#include "TapeTrack.h"
#include "RecordingTakeFileAllocator.h"
#include "TakeRendering.h"
#include "TapeRecordingSession.h"

#include <algorithm>
#include <thread>

namespace
{
    // Every pass records two channels; the take keeps one when only mono material went in.
    constexpr int passChannels = 2;

    // Take files: 16-bit FLAC at the fastest compression.
    constexpr int takeBitsPerSample = 16;
    constexpr int takeFileBufferBytes = 32768;
    constexpr int fastestFlacQuality = 0;

    // The allocator left the take file empty; anything else there is not ours to replace.
    void dropReservation (const juce::File& takeFile)
    {
        if (takeFile.existsAsFile() && takeFile.getSize() == 0)
            takeFile.deleteFile();
    }

    // Writes the take as 16-bit FLAC next to its reserved file, checks that it reads back whole,
    // and only then moves it into place, so a failure never leaves a half-written take.
    bool writeTakeFile (const juce::AudioBuffer<float>& audio, const juce::File& takeFile, double sampleRate)
    {
        const auto numSamples = audio.getNumSamples();
        if (audio.getNumChannels() < 1 || numSamples < 1 || ! takeFile.existsAsFile() || takeFile.getSize() != 0)
            return false;

        juce::FlacAudioFormat flac;
        const juce::TemporaryFile temporary (takeFile);

        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), takeFileBufferBytes);
            if (! stream->openedOk())
                return false;

            std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(),
                                                                                   takeBitsPerSample, {}, fastestFlacQuality));
            if (writer == nullptr)
                return false;

            stream.release();   // the writer owns it now
            if (! writer->writeFromAudioSampleBuffer (audio, 0, numSamples))
                return false;
        }

        {
            std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::FileInputStream (temporary.getFile()), true));
            if (reader == nullptr || reader->lengthInSamples != numSamples)
                return false;
        }

        return takeFile.getSize() == 0 && temporary.overwriteTargetFileWithTemporary();
    }
}

//==================================================================================================
/** Lets the take jobs find their track: the track clears it (under the lock, so a running render
    finishes first) when it goes. */
struct TapeTrack::RenderAnchor
{
    juce::CriticalSection lock;
    TapeTrack* track = nullptr;
};

/** One ended pass on its way to becoming a take: shared by the render job, the file job and the
    installation. The session (and its temporary file) lives until the take file is written. */
struct TapeTrack::TakeJob
{
    std::shared_ptr<RenderAnchor> anchor;
    std::shared_ptr<TapeRecordingSession> session;
    juce::File takeFile;
    int takeNumber = -1;
    double sampleRate = 44100.0;
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    float clipStart = 0.0f, clipEnd = 0.0f;
    juce::String failure;
};

void TapeTrack::attachRenderAnchor()
{
    renderAnchor = std::make_shared<RenderAnchor>();
    renderAnchor->track = this;
}

void TapeTrack::detachRenderAnchor()
{
    // Waits for a take of this track that is being rendered; later jobs find the track gone.
    const juce::ScopedLock sl (renderAnchor->lock);
    renderAnchor->track = nullptr;
}

//==================================================================================================
void TapeTrack::setRecordArmed (bool armed)
{
    if (recordArmed.exchange (armed) == armed)
        return;

    if (isMessageThread())
    {
        finishRecordArmChange (armed);
        return;
    }

    // Automation and MIDI learn arrive here on the audio thread: the flag is in force at once, the
    // disk, thread and listener work waits for the message thread.
    Notice notice;
    notice.type = Notice::recordArmChanged;
    notice.first = armed;
    post (notice);
}

void TapeTrack::finishRecordArmChange (bool armed)
{
    // A posted change may have been overtaken by a newer one; the passes follow the flag as it is.
    if (armed && recordArmed)
    {
        takeAllocator->prepare();

        if (transport.isRecording())
        {
            startRecording();
            tellRecordingStarted();
        }
        else if (transport.isRecordPending())
        {
            startRecording();
        }
    }
    else if (! armed && ! recordArmed)
    {
        endRecording();
    }

    callListeners ([this, armed] (Listener& l) { l.recordArmedChanged (*this, armed); });
}

void TapeTrack::transportButtonStateChanged()
{
    if (isMessageThread())
    {
        handleButtonStateChange();
        return;
    }

    Notice notice;
    notice.type = Notice::buttonStateChanged;
    post (notice);
}

void TapeTrack::handleButtonStateChange()
{
    if (recordArmed && transport.isRecordPending())
        startRecording();
    else if (! transport.isRecording() && ! recordingStartedNotified)
        discardRecording();
}

void TapeTrack::recordingStateChanged (bool isRecordingNow)
{
    if (isRecordingNow)
    {
        if (recordArmed && transport.isRecording())
        {
            startRecording();
            tellRecordingStarted();
        }
    }
    else
    {
        endRecording();
    }
}

//==================================================================================================
void TapeTrack::startRecording()
{
    if (currentSessionOwner != nullptr)
        return;

    auto session = std::make_shared<TapeRecordingSession>();
    session->start (passChannels, transport.getSampleRate());

    {
        const juce::SpinLock::ScopedLockType sl (sessionsLock);
        sessions.push_back (session);
    }

    currentSessionOwner = session;
    recordingStartedNotified = false;
    currentSession.store (session.get());
}

void TapeTrack::tellRecordingStarted()
{
    if (currentSessionOwner == nullptr || recordingStartedNotified)
        return;

    recordingStartedNotified = true;
    callListeners ([this] (Listener& l) { l.recordingStarted (*this); });
}

void TapeTrack::endRecording()
{
    if (currentSessionOwner == nullptr)
        return;

    if (currentSessionOwner->hasStarted() || recordingStartedNotified)
        stopRecording();
    else
        discardRecording();
}

std::shared_ptr<TapeRecordingSession> TapeTrack::releaseCurrentSession()
{
    auto session = std::move (currentSessionOwner);
    currentSessionOwner.reset();

    // The audio thread may be inside a step that uses the session: it is let go only once that
    // step is out of it. The wait is bounded by one step's write, and the audio thread never
    // waits for this one.
    currentSession.store (nullptr);
    while (sessionInUse.load())
        std::this_thread::yield();

    passStarted = false;
    return session;
}

void TapeTrack::stopRecording()
{
    if (currentSessionOwner == nullptr)
        return;

    const bool announced = recordingStartedNotified;
    auto session = releaseCurrentSession();
    recordingStartedNotified = false;

    // A pass that wrote before its start could be told (it ended within one message) is told
    // now, so that its take still becomes an undoable step.
    if (session->hasStarted() && ! announced)
        callListeners ([this] (Listener& l) { l.recordingStarted (*this); });

    renderTake (std::move (session));
}

void TapeTrack::discardRecording()
{
    if (currentSessionOwner == nullptr || currentSessionOwner->hasStarted())
        return;

    const bool announced = recordingStartedNotified;
    auto session = releaseCurrentSession();
    recordingStartedNotified = false;

    // It began to write while it was let go: what it wrote is kept.
    if (session->hasStarted())
    {
        if (! announced)
            callListeners ([this] (Listener& l) { l.recordingStarted (*this); });
        renderTake (std::move (session));
        return;
    }

    removeSession (session);
    session->getRenderer().stopWriting();
}

void TapeTrack::removeSession (const std::shared_ptr<TapeRecordingSession>& session)
{
    const juce::SpinLock::ScopedLockType sl (sessionsLock);
    sessions.erase (std::remove (sessions.begin(), sessions.end(), session), sessions.end());
}

int TapeTrack::getNumRecordingSessions() const
{
    const juce::SpinLock::ScopedLockType sl (sessionsLock);
    return (int) sessions.size();
}

std::vector<PreviewBlock> TapeTrack::getRecordingPreview() const
{
    std::vector<std::shared_ptr<TapeRecordingSession>> copy;
    {
        const juce::SpinLock::ScopedTryLockType sl (sessionsLock);
        if (! sl.isLocked())
            return {};
        copy = sessions;
    }

    std::vector<PreviewBlock> result;
    for (const auto& session : copy)
    {
        const auto blocks = session->getPreview();
        result.insert (result.end(), blocks.begin(), blocks.end());
    }
    return result;
}

void TapeTrack::keepRecordingRoom()
{
    if (currentSessionOwner != nullptr)
        currentSessionOwner->ensureRoom();
}

//==================================================================================================
void TapeTrack::writeRecordInput()
{
    if (! recordArmed || ! transport.isRecording())
        return;

    sessionInUse.store (true);
    if (auto* session = currentSession.load())
    {
        session->prepareFirstWrite (transport.getPassMode(), transport.getTapeLength());
        passStarted = true;
        session->write (recordBuffer, recordInputStereo, (float) transport.getLaggedSpeed(), (float) transport.getStepStartPosition());
    }
    sessionInUse.store (false);
}

void TapeTrack::recordJump (double seconds)
{
    if (! transport.isRecording())
        return;

    sessionInUse.store (true);
    if (auto* session = currentSession.load())
    {
        session->prepareFirstWrite (transport.getPassMode(), transport.getTapeLength());
        passStarted = true;
        session->tapeJumped ((float) seconds);
    }
    sessionInUse.store (false);
}

//==================================================================================================
void TapeTrack::failRecording (const juce::String& message)
{
    callListeners ([this, &message] (Listener& l) { l.recordingFailed (*this, message); });
}

void TapeTrack::renderTake (std::shared_ptr<TapeRecordingSession> session)
{
    session->getRenderer().stopWriting();

    const auto take = takeAllocator->allocate();
    if (take.number < 0 || take.file == juce::File())
    {
        removeSession (session);
        failRecording ("The recording on track " + juce::String (trackNumber) + " could not be kept: no take file can be made in \""
                       + RecordingTakeFileAllocator::getRecordingsFolder().getFullPathName() + "\".");
        notifyRecordingRenderFinished();
        return;
    }

    notifyRecordingRenderStarted();

    auto job = std::make_shared<TakeJob>();
    job->anchor = renderAnchor;
    job->session = std::move (session);
    job->takeFile = take.file;
    job->takeNumber = take.number;
    job->sampleRate = transport.getSampleRate();

    transport.getRenderThread().addJob ({ [job] (int number)
    {
        const juce::ScopedLock sl (job->anchor->lock);
        auto* track = job->anchor->track;

        if (track != nullptr && number == job->takeNumber)
            track->runTakeJob (job);
        else
            dropReservation (job->takeFile);
    }, take.number });
}

void TapeTrack::runTakeJob (const std::shared_ptr<TakeJob>& job)
{
    auto& renderer = job->session->getRenderer();
    const auto sampleRate = job->sampleRate;

    if (renderer.isFileComplete())
    {
        using namespace TakeRendering;
        const auto clip = TakeClip::capture (*this);
        const auto channels = (clip.numSamples >= 1 && ! clip.mono) || renderer.hasStereoInput() ? 2 : 1;

        auto result = renderer.isLinear()
                        ? renderLinearTake (clip, renderer.readLinear(), channels, sampleRate)
                        : renderLoopedTake (clip, renderer.readLoop(), renderer.getCoverage(), transport.getTapeLength(), channels, sampleRate);

        job->clipStart = result.clipStart;
        job->clipEnd = result.clipEnd;
        job->audio = std::make_shared<const juce::AudioBuffer<float>> (std::move (result.audio));
    }
    else
    {
        job->failure = "The recording on track " + juce::String (trackNumber)
                     + " could not be kept: its temporary file could not be written (is the disk full?).";
    }

    // The take file is written before the take is installed: a take that cannot be kept on disk
    // leaves the track's previous clip in place.
    transport.getRecordingFileWriter().addJob ([job]
    {
        bool written = false;
        if (job->audio != nullptr
            && (double) job->audio->getNumSamples() / job->sampleRate >= minimumSampleSeconds)
        {
            written = writeTakeFile (*job->audio, job->takeFile, job->sampleRate);
            if (! written)
                job->failure = "The take could not be written to \"" + job->takeFile.getFullPathName() + "\" (is the disk full?).";
        }

        juce::MessageManager::callAsync ([job, written]
        {
            if (auto* track = job->anchor->track)
                track->finishTake (job, written);
            else if (! written)
                dropReservation (job->takeFile);
        });
    });

    // The live preview of the pass ends here.
    removeSession (job->session);
}

void TapeTrack::finishTake (const std::shared_ptr<TakeJob>& job, bool written)
{
    if (! written)
    {
        // Nothing recorded (or nothing that could be kept): the previous clip stays.
        dropReservation (job->takeFile);
        if (job->failure.isNotEmpty())
            failRecording (job->failure);
        notifyRecordingRenderFinished();
        return;
    }

    // The pitch (and with it the pitched length) is 1 before the take can reach the audio
    // thread, so the take never plays at the old clip's pitch.
    fitClipToSample (job->clipStart, job->clipEnd - job->clipStart);
    end = job->clipEnd;
    reversed = false;

    const auto modified = job->takeFile.getLastModificationTime().toMilliseconds();
    location = SampleLocation (SampleLocation::file, {}, job->takeFile.getFullPathName(), juce::jmax ((juce::int64) 0, modified));
    sampleName = getNameForLocation (location);
    loadFailed = false;

    player.setReversed (false);

    deliverDecodedSample (juce::AudioBuffer<float> (*job->audio), job->sampleRate);
    triggerDeclick();

    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
    callListeners ([this] (Listener& l) { l.recordedTakeInstalled (*this); });
    notifyRecordingRenderFinished();
}

void TapeTrack::notifyRecordingRenderStarted()
{
    Notice notice;
    notice.type = Notice::renderStarted;
    post (notice);
}

void TapeTrack::notifyRecordingRenderFinished()
{
    Notice notice;
    notice.type = Notice::renderFinished;
    post (notice);
}
