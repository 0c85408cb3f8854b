// The recording of a pass: the temporary file, its buffered writer and the log.
#include "TapeRecorderRenderer.h"
#include "platform/PlatformPaths.h"

namespace
{
    constexpr int writerThreadStopTimeoutMs = 1000;
    constexpr int bitsPerSample = 16;
    constexpr double defaultSampleRate = 44100.0;
}

TapeRecorderRenderer::TapeRecorderRenderer()
    : tempFile (reserveTemporaryFile())
{
    log.reset (defaultSampleRate);
    log.ensureRoom (writerLock);
    writerThread.startThread();
}

TapeRecorderRenderer::~TapeRecorderRenderer()
{
    stopWriting();
    writerThread.stopThread (writerThreadStopTimeoutMs);
    tempFile.deleteFile();
}

juce::File TapeRecorderRenderer::reserveTemporaryFile()
{
    // The user's own folder rather than the shared system one: other users can neither read the
    // recording nor plant a file under the name before it is made.
    const auto folder = PlatformPaths::getTemporaryRecordingFolder();
    folder.createDirectory();

    auto& random = juce::Random::getSystemRandom();
    for (;;)
    {
        const auto file = folder.getChildFile ("temp_" + juce::String::toHexString (random.nextInt64()) + ".wav");
        if (! file.exists() && ! file.isSymbolicLink())
            return file;
    }
}

void TapeRecorderRenderer::start (int channels, double sampleRate)
{
    stopWriting();

    {
        const juce::ScopedLock sl (writerLock);
        numChannels = channels;
        log.reset (sampleRate);
        stereoInput = false;
    }
    coverage.clear();
    log.ensureRoom (writerLock);

    auto stream = std::make_unique<juce::FileOutputStream> (tempFile, fileBufferBytes);
    if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
        return;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> fileWriter (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels,
                                                                               bitsPerSample, {}, 0));
    if (fileWriter == nullptr)
        return;

    stream.release();   // the writer owns it now
    auto threaded = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (fileWriter.release(), writerThread, writerBufferSamples);

    const juce::ScopedLock sl (writerLock);
    writer = std::move (threaded);
    activeWriter = writer.get();
}

void TapeRecorderRenderer::start (int channels, double sampleRate, float loopSeconds)
{
    start (channels, sampleRate);
    setLoopLength (loopSeconds);
}

void TapeRecorderRenderer::setLoopLength (float seconds)
{
    const juce::ScopedLock sl (writerLock);
    log.setLoopLength ((juce::int32) std::llround ((double) seconds * log.getSampleRate()));
}

void TapeRecorderRenderer::clearLoopLength()
{
    const juce::ScopedLock sl (writerLock);
    log.setLoopLength (0);
}

void TapeRecorderRenderer::write (const juce::AudioBuffer<float>& block, bool isStereoInput, float speed, float tapePositionSeconds)
{
    const juce::ScopedLock sl (writerLock);

    const auto n = block.getNumSamples();
    const auto p = log.toTapeSample ((double) tapePositionSeconds);

    if (isStereoInput)
        stereoInput = true;

    // The file and the log must stay in step, since every file position is read from the log: a
    // block that is not kept is logged as a gap, never as recorded.
    if (! log.canLogBlock (n, p, speed))
    {
        log.logGap (p);
        return;
    }

    if (activeWriter != nullptr && ! activeWriter->write (block.getArrayOfReadPointers(), n))
    {
        log.logGap (p);
        return;
    }

    log.logBlock (n, p, speed);
}

void TapeRecorderRenderer::jump (float tapePositionSeconds)
{
    const juce::ScopedLock sl (writerLock);
    log.logJump (log.toTapeSample ((double) tapePositionSeconds));
}

std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> TapeRecorderRenderer::takeWriter()
{
    const juce::ScopedLock sl (writerLock);
    activeWriter = nullptr;
    return std::move (writer);
}

void TapeRecorderRenderer::stopWriting()
{
    // Destroying the writer flushes it to disk: that happens outside the lock, which the audio
    // thread's write takes.
    takeWriter().reset();
}

void TapeRecorderRenderer::reset()
{
    stopWriting();
    const juce::ScopedLock sl (writerLock);
    log.reset (log.getSampleRate());
}

void TapeRecorderRenderer::ensureRoom()
{
    log.ensureRoom (writerLock);
}

bool TapeRecorderRenderer::isLinear() const
{
    const juce::ScopedLock sl (writerLock);
    return log.getLoopLength() < 1;
}

bool TapeRecorderRenderer::hasStereoInput() const
{
    const juce::ScopedLock sl (writerLock);
    return stereoInput;
}

std::vector<RecordingSegment> TapeRecorderRenderer::getSegments() const
{
    const juce::ScopedLock sl (writerLock);
    return log.getSegments();
}

std::unique_ptr<juce::AudioFormatReader> TapeRecorderRenderer::openReader() const
{
    auto stream = std::make_unique<juce::FileInputStream> (tempFile);
    if (! stream->openedOk())
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.get(), true));
    if (reader != nullptr)
        stream.release();   // the reader owns it now
    return reader;
}

bool TapeRecorderRenderer::isFileComplete() const
{
    juce::int64 logged = 0;
    for (const auto& segment : getSegments())
        if (segment.kind == RecordingSegment::stretch)
            logged += segment.length;

    if (logged == 0)
        return true;

    const auto reader = openReader();
    return reader != nullptr && reader->lengthInSamples >= logged;
}
