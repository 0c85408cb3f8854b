#include "JackMessages.h"
#include <dlfcn.h>

namespace
{
    // The library is loaded at run time, as the audio device layer loads it, so that the app
    // starts on machines without JACK.
    constexpr const char* libraryNames[] { "libjack.so.0", "libjack.so" };
    constexpr const char* messageSetters[] { "jack_set_error_function", "jack_set_info_function" };

    using MessageFunction = void (*) (const char*);
    using SetMessageFunction = void (*) (MessageFunction);

    void ignoreMessage (const char*) {}
}

void JackMessages::silence()
{
    void* library = nullptr;
    for (const auto* name : libraryNames)
        if ((library = dlopen (name, RTLD_LAZY)) != nullptr)
            break;

    if (library == nullptr)
        return;

    // The handle stays open: the functions set here live in the library, and the audio device
    // layer's own handle to it must find them still in place.
    for (const auto* setter : messageSetters)
        if (auto* set = reinterpret_cast<SetMessageFunction> (dlsym (library, setter)))
            set (ignoreMessage);
}
