#pragma once

// Runs a refresh at most once at a time: a request while one runs queues exactly one more run
// (with the callback given last), however many requests arrive; a debounced request waits 2 s
// after the last one. Disposed, it starts nothing; a run under way is not cut off. For feeds that
// reload on every change notice.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CoalescingRefresher {
public:
    using Callback = std::function<QCoro::Task<void>()>;
    static constexpr std::chrono::seconds kDebounce{2};

    explicit CoalescingRefresher(Clock& clock);
    ~CoalescingRefresher();
    CoalescingRefresher(const CoalescingRefresher&) = delete;
    CoalescingRefresher& operator=(const CoalescingRefresher&) = delete;

    void schedule(Callback callback, bool debounce);
    void runNow();
    void dispose();
    bool isRunning() const;

private:
    struct State;
    static void runNow(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m_state;
};

} // namespace quorvane
