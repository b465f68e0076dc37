#pragma once

#include <QtGlobal>

#include <future>

class QWidget;

// The window's pixel buffer, made as soon as the window's native window exists instead of at its
// first paint, with its memory brought in by a helper thread while the start-up goes on: the first
// paint then draws into pages already there instead of faulting in a page for every 4 KiB of the
// window (a thousand for a 1280x800 window, milliseconds on the window's thread). Made before the
// window is mapped, the display server's copy of the buffer (which it clears, a millisecond on a
// software server) is ready before the window appears: the round trip the toolkit makes when the
// pointer enters the new window no longer waits behind it. The helper ends within milliseconds;
// the object waits for it when it goes, before the window and its buffer do.
class BackingStoreWarmUp {
public:
    explicit BackingStoreWarmUp(QWidget& window);
    ~BackingStoreWarmUp();
    BackingStoreWarmUp(const BackingStoreWarmUp&) = delete;
    BackingStoreWarmUp& operator=(const BackingStoreWarmUp&) = delete;

private:
    std::future<void> m_helper;
};
