#pragma once

#include <atomic>

/**
    A widget's request to be repainted, handed from the threads that change its parameter to its
    timer: parameter callbacks (any thread, the audio thread included) set it without waiting, and
    the widget's timer takes it on the message thread and repaints once for however many changes.
*/
class DirtyFlag
{
public:
    /** Asks for a repaint. Any thread; never blocks. */
    void set() noexcept { flag.store (true, std::memory_order_release); }

    /** True once for every run of set calls, clearing the request. Message thread. */
    bool take() noexcept { return flag.exchange (false, std::memory_order_acq_rel); }

private:
    std::atomic<bool> flag { false };
};
