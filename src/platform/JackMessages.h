#pragma once

/**
    Keeps the JACK library's own messages off the terminal.

    The Standalone app lists JACK among its audio systems, so every start asks the JACK library for
    a server. Where none runs, the library prints its failed connection attempts to the standard
    error stream ("jack server is not running or cannot be started", ...), although nothing is
    wrong: the app plays through ALSA. Once quiet, the library reports nothing; the audio device
    layer still learns of every failure through its own return values.
*/
struct JackMessages
{
    /** Routes the library's error and information messages to nowhere, for the rest of the
        process. Does nothing where the library is not installed. Message thread, before the audio
        devices are scanned. */
    static void silence();
};
