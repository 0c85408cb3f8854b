#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    The holder behind each process-wide object (preferences, image cache, pack registry, take-file
    allocator): the first caller creates the object, every later caller in the process shares it,
    and it is destroyed with the last shared pointer; the next request creates a fresh one.

    The holder itself is a function-local static, set up on first use and emptied when the module
    unloads. Creation happens under the holder's spin lock, so concurrent first requests from several
    plug-in instances get the same object. Any thread.
*/
template <typename ObjectType>
class SharedInstance
{
public:
    /** Returns the living object, creating it when there is none. Never null. */
    static std::shared_ptr<ObjectType> get()
    {
        auto& holder = getHolder();
        const juce::SpinLock::ScopedLockType lock (holder.lock);

        if (auto living = holder.object.lock())
            return living;

        auto created = std::make_shared<ObjectType>();
        holder.object = created;
        return created;
    }

    /** True while some holder keeps the object alive. */
    static bool exists()
    {
        auto& holder = getHolder();
        const juce::SpinLock::ScopedLockType lock (holder.lock);
        return ! holder.object.expired();
    }

private:
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<ObjectType> object;
    };

    static Holder& getHolder()
    {
        static Holder holder;
        return holder;
    }
};
