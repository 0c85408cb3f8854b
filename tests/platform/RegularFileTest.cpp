/*
 * Checks that RegularFile reads and seeks an ordinary file and refuses every other kind of path by
 * returning null instead of a stream. The first test reads, seeks and clamps within a ten-byte
 * file. The second builds a FIFO, a bound socket and a link to a device, then checks each of them,
 * along with a directory, a missing path and an empty File, against both functions.
 */
#include "platform/RegularFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TEST (RegularFile, ReadsAndSeeksARegularFile)
{
    TestSupport::clearTestRoot();
    const auto file = TestSupport::getTestRoot().getChildFile ("bytes.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    EXPECT_TRUE (RegularFile::isRegularFile (file));
    const auto stream = RegularFile::openForReading (file);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 10);

    char bytes[4] {};
    EXPECT_EQ (stream->read (bytes, 3), 3);
    EXPECT_EQ (juce::String (bytes, 3), "012");
    ASSERT_TRUE (stream->setPosition (7));
    // Asking for four bytes at position 7 of a ten-byte file gives only the three that remain,
    // "789".
    EXPECT_EQ (stream->read (bytes, 4), 3);
    EXPECT_EQ (juce::String (bytes, 3), "789");
    EXPECT_TRUE (stream->isExhausted());

    // Positions stay inside the file.
    ASSERT_TRUE (stream->setPosition (100));
    // Seeking past the end still succeeds, but the position is clamped to the length, so 100
    // becomes 10.
    EXPECT_EQ (stream->getPosition(), 10);
}

TEST (RegularFile, EverythingElseIsRefusedWithoutBlocking)
{
    TestSupport::clearTestRoot();
    const auto root = TestSupport::getTestRoot();

    // Opening a FIFO for reading waits for a writer unless it is opened without blocking.
    const auto fifo = root.getChildFile ("fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto socketFile = root.getChildFile ("socket");
    // Binding the socket creates a socket entry at the path, which gives the loop a file that is
    // neither regular nor openable as a stream.
    const auto listening = socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (listening, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketFile.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    ASSERT_EQ (bind (listening, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    const auto linkToDevice = root.getChildFile ("zero.wav");
    // The link has an audio-like name but points at a device, so the name alone must not make it
    // acceptable.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToDevice, false));

    for (const auto& file : { fifo, socketFile, linkToDevice, juce::File ("/dev/zero"), juce::File ("/proc/kmsg"),
                              root, root.getChildFile ("missing"), juce::File() })
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        EXPECT_FALSE (RegularFile::isRegularFile (file));
        // If openForReading blocked on the FIFO, the test would hang here, because no writer ever
        // opens it.
        EXPECT_EQ (RegularFile::openForReading (file), nullptr);
    }

    // The socket stays bound through the loop so that its file exists while it is checked.
    close (listening);
}
