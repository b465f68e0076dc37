#pragma once

#include <future>
#include <utility>

namespace quorvane {

// The processor the calling thread runs on at this moment; -1 where the system does not say.
int currentProcessor();

// Moves the calling thread off `processor` for the rest of its life: the start-up's helper threads
// leave the window thread's processor to it. On a virtual machine a helper that shares that
// processor delays the window by about as long as it works there, while on another processor the
// two run side by side. Does nothing for -1, or when the process may use a single processor.
void keepOffProcessor(int processor);

// `work` on a thread of its own that keeps off the processor the calling thread runs on now: the
// start-up's helpers, started from the window's thread. The future holds work's value.
template<typename Work>
auto startOffThisProcessor(Work work)
{
    return std::async(std::launch::async, [work = std::move(work), processor = currentProcessor()]() mutable {
        keepOffProcessor(processor);
        return work();
    });
}

} // namespace quorvane
