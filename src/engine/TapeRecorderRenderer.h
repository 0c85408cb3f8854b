#pragma once

#include "RecordingSegment.h"
#include "RecordingSegmentLog.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

/** One stretch of a pass prepared for read-back: which file samples to read and where on the tape
    they land. */
struct ReadbackEntry
{
    juce::uint64 segmentIndex = 0;   ///< index of the stretch in the log
    juce::int64 fileStart = 0;       ///< first file sample to read
    juce::int32 readLength = 0;      ///< file samples read: the stretch and up to two after it
    juce::int32 tapeLength = 0;      ///< tape samples produced
    juce::int32 tapeStart = 0;       ///< the lower end of the tape span covered
};

/** The read-back of a whole pass: its entries, the tape ranges each run covered (one group per run
    between jumps), and the smallest start and largest end over them (both 0 without any). */
struct ReadbackPlan
{
    std::vector<ReadbackEntry> entries;
    std::vector<TapeIntervalGroup> coverage;
    juce::int32 tapeStart = 0;
    juce::int32 tapeEnd = 0;
};

/** A pass on the linear tape read back: the covered stretch of tape from tapeStart to tapeEnd
    (absolute tape samples), and the coverage relative to tapeStart. */
struct LinearReadback
{
    juce::AudioBuffer<float> audio;
    std::vector<TapeIntervalGroup> coverage;
    juce::int32 tapeStart = 0;
    juce::int32 tapeEnd = 0;
};

/**
    The recording of one pass: the input goes to a temporary WAV file through a buffered writer
    that the "Audio Writer Thread" drains, and a log says where on the tape each stretch of it
    belongs. After the pass the read-back lays the file onto the tape in tape order.

    The input is written at the plug-in's rate, one file sample per input sample, whatever the tape
    does; speed and direction are logged and applied only at read-back.

    Threads: construction, start(), stopWriting() and ensureRoom() on the message thread; write(),
    jump() and the loop length on the audio thread, which never touches the disk, never allocates
    and takes only writerLock; the read-back on the render thread once stopWriting() has returned.
    The temporary file lives in the user's own temporary recording folder exactly as long as the
    renderer.
*/
class TapeRecorderRenderer
{
public:
    /** The writer's buffer in samples, and the temporary file's stream buffer in bytes. */
    static constexpr int writerBufferSamples = 32768;
    static constexpr int fileBufferBytes = 32768;

    /** Reserves a new temporary file name and starts the "Audio Writer Thread". Message thread. */
    TapeRecorderRenderer();

    /** Finishes any writer, stops the thread (1000 ms) and deletes the temporary file. The thread
        that drops the last reference. */
    ~TapeRecorderRenderer();

    /** Opens the temporary file (16-bit WAV) and its buffered writer; forgets any earlier pass.
        Without a file or writer the pass still logs, but no audio is kept. Message thread. */
    void start (int numChannels, double sampleRate);

    /** start(), then the loop length in seconds. Message thread. */
    void start (int numChannels, double sampleRate, float loopSeconds);

    /** Tape positions wrap at this length in seconds; clearLoopLength(): the linear tape. Audio thread. */
    void setLoopLength (float seconds);
    void clearLoopLength();

    /** Writes a block of input recorded at a signed speed from a tape position in seconds, and
        logs it. A block the writer has no room for, or the log no room for, is not kept: it is
        logged as a gap, so what follows keeps its place on the tape. Never waits for the disk.
        Audio thread. */
    void write (const juce::AudioBuffer<float>& block, bool stereoInput, float speed, float tapePositionSeconds);

    /** Logs a jump of the tape to a position in seconds. Audio thread. */
    void jump (float tapePositionSeconds);

    /** Finishes the file: the writer is taken out under the lock and destroyed (written to disk)
        outside it, so the audio thread never waits for the disk. The log stays. Message thread. */
    void stopWriting();

    /** stopWriting(), then the log is emptied. Not the audio thread. */
    void reset();

    /** Keeps room for the log ready, so the audio thread's logging never allocates. Message thread. */
    void ensureRoom();

    /** The pass records the linear tape (no loop length); some block came from a stereo input. Any
        thread, after the pass. */
    bool isLinear() const;
    bool hasStereoInput() const;

    /** A copy of the log. After the pass. */
    std::vector<RecordingSegment> getSegments() const;

    /** Whether every logged input sample reached the file (false when the file could not be made
        or the disk filled up). Render thread, after stopWriting(). */
    bool isFileComplete() const;

    /** The temporary file. Any thread. */
    const juce::File& getTemporaryFile() const noexcept     { return tempFile; }

    // Read-back (render thread, after stopWriting()) ------------------------------------------------

    /** The pass laid onto one loop of tape (loopLength samples), silence where nothing was
        recorded; empty on the linear tape or when the file cannot be read. Sets the coverage. */
    juce::AudioBuffer<float> readLoop();

    /** The stretch of linear tape the pass covered; empty on a looped pass, when nothing reached
        the tape or the file cannot be read. Sets the coverage (relative to its tapeStart). */
    LinearReadback readLinear();

    /** The coverage groups of the last read-back. */
    const std::vector<TapeIntervalGroup>& getCoverage() const noexcept    { return coverage; }

    /** The read-back plan of a log over a file of fileLength samples, on a loop of wrap samples
        (below 1: the linear tape). Any thread. */
    static ReadbackPlan buildReadbackPlan (const std::vector<RecordingSegment>& segments, juce::int64 fileLength, juce::int32 wrap);

    /** Renders a plan from the reader into a buffer of the reader's channels x length samples:
        each stretch resampled to tape rate by its speed, reversed when it was, copied (the later
        wins where stretches overlap) at its tape place minus origin, or wrapped into the loop when
        wrap is 1 or more. Any thread. */
    static juce::AudioBuffer<float> renderPlan (juce::AudioFormatReader& reader, const std::vector<RecordingSegment>& segments,
                                                const ReadbackPlan& plan, juce::int32 origin, juce::int32 length, juce::int32 wrap);

private:
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> takeWriter();
    std::unique_ptr<juce::AudioFormatReader> openReader() const;
    static juce::File reserveTemporaryFile();

    juce::TimeSliceThread writerThread { "Audio Writer Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer;              // guarded by writerLock
    juce::AudioFormatWriter::ThreadedWriter* activeWriter = nullptr;              // guarded by writerLock
    juce::CriticalSection writerLock;
    RecordingSegmentLog log;                                                      // guarded by writerLock
    std::vector<TapeIntervalGroup> coverage;                                      // the render thread
    const juce::File tempFile;
    int numChannels = 2;
    bool stereoInput = false;                                                     // guarded by writerLock

    JUCE_DECLARE_NON_COPYABLE (TapeRecorderRenderer)
};
