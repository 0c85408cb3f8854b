#include "platform/JackMessages.h"
#include "support/TestSupport.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern char** environ;

// The Standalone app as a JACK client: it says nothing while no server runs, and its ports carry
// its name in a patchbay.
namespace
{
    constexpr int serverStartMs = 30000;
    constexpr int serverStopMs = 10000;
    constexpr int pollMs = 50;

    /** Points the JACK library at a server name of this test's own, so that a server on the machine
        or another test's is never reached. */
    void useServerName (const juce::String& prefix)
    {
        setenv ("JACK_DEFAULT_SERVER", (prefix + juce::String (getpid())).toRawUTF8(), 1);
    }

    /** What the process writes to its standard error stream while the function runs. */
    juce::String captureStandardError (const std::function<void()>& function)
    {
        const auto file = TestSupport::getTestRoot().getNonexistentChildFile ("stderr", ".txt");
        file.getParentDirectory().createDirectory();

        std::fflush (stderr);
        const auto saved = dup (STDERR_FILENO);
        const auto capture = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2 (capture, STDERR_FILENO);
        close (capture);

        function();

        std::fflush (stderr);
        dup2 (saved, STDERR_FILENO);
        close (saved);
        return file.loadFileAsString();
    }

    /** Scans for JACK devices as the app's audio settings do. */
    void scanJackDevices()
    {
        const std::unique_ptr<juce::AudioIODeviceType> type (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        ASSERT_NE (type, nullptr);
        type->scanForDevices();
        EXPECT_TRUE (type->getDeviceNames (false).isEmpty());
    }

    /** A JACK server on the dummy back end under the current server name, stopped on destruction. */
    class DummyJackServer
    {
    public:
        DummyJackServer()
        {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

            const juce::String name (std::getenv ("JACK_DEFAULT_SERVER"));
            const char* arguments[] { "jackd", "--no-realtime", "--name", name.toRawUTF8(),
                                      "-d", "dummy", "-r", "48000", "-p", "256", nullptr };
            if (posix_spawnp (&pid, "jackd", &actions, nullptr, const_cast<char**> (arguments), environ) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
        }

        ~DummyJackServer()
        {
            if (pid <= 0)
                return;

            // A server stopped in the ordinary way removes its shared memory and sockets.
            kill (pid, SIGTERM);
            int status = 0;
            const auto deadline = juce::Time::getMillisecondCounter() + serverStopMs;
            while (waitpid (pid, &status, WNOHANG) == 0)
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                {
                    kill (pid, SIGKILL);
                    waitpid (pid, &status, 0);
                    break;
                }

                juce::Thread::sleep (pollMs);
            }
        }

        bool wasStarted() const noexcept { return pid > 0; }

    private:
        pid_t pid = -1;
    };

    /** A client of our own that looks at the server's ports; null until the server answers. */
    jack_client_t* connectWhenServerRuns()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + serverStartMs;
        for (;;)
        {
            jack_status_t status {};
            if (auto* client = jack_client_open ("spoolwick-test-probe", JackNoStartServer, &status))
                return client;

            if (juce::Time::getMillisecondCounter() > deadline)
                return nullptr;

            juce::Thread::sleep (pollMs);
        }
    }

    juce::StringArray portNames (jack_client_t* client)
    {
        juce::StringArray names;
        if (const auto** ports = jack_get_ports (client, nullptr, nullptr, 0))
        {
            for (auto** port = ports; *port != nullptr; ++port)
                names.add (juce::String::fromUTF8 (*port));

            jack_free (ports);
        }

        return names;
    }
}

TEST (JackMessages, LookingForAServerThatIsNotThereSaysNothing)
{
    useServerName ("spoolwick-absent-");

    // Left alone, the library complains at every scan: this is what a user saw at every start.
    const auto loud = captureStandardError (scanJackDevices);
    EXPECT_TRUE (loud.containsIgnoreCase ("server is not running")) << loud;

    JackMessages::silence();
    const auto quiet = captureStandardError (scanJackDevices);
    EXPECT_EQ (quiet, juce::String()) << quiet;
}

TEST (JackClient, TheAppsPortsCarryItsName)
{
    useServerName ("spoolwick-dummy-");
    JackMessages::silence();

    const DummyJackServer server;
    ASSERT_TRUE (server.wasStarted()) << "jackd could not be started";

    const std::unique_ptr<jack_client_t, int (*) (jack_client_t*)> probe (connectWhenServerRuns(), jack_client_close);
    ASSERT_NE (probe, nullptr) << "the JACK server did not answer";

    const std::unique_ptr<juce::AudioIODeviceType> type (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    ASSERT_NE (type, nullptr);
    type->scanForDevices();
    const auto outputs = type->getDeviceNames (false);
    ASSERT_FALSE (outputs.isEmpty()) << portNames (probe.get()).joinIntoString (", ");

    // The device registers its ports as it opens its client.
    const std::unique_ptr<juce::AudioIODevice> device (type->createDevice (outputs[0], {}));
    ASSERT_NE (device, nullptr);

    const auto ports = portNames (probe.get());
    EXPECT_TRUE (ports.contains ("Spoolwick:out_1")) << ports.joinIntoString (", ");
    EXPECT_TRUE (ports.contains ("Spoolwick:out_2")) << ports.joinIntoString (", ");
}
