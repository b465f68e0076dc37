#pragma once

// A link of the backend client's chain that holds the answers of the requests a test picks, each
// until the test lets it go, so that a test can order answers and what happens meanwhile.

#include "core/backend/BackendHttp.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

namespace quorvane::testing {

// Holds the answers of the requests `picked` chooses, each until the test lets it go: by its place
// in the order they were sent, those below `releasedBelow` and those in `released` (and the one
// `releasedAfter` names once another has been handed on); every other request passes. `answered`
// has those whose answer came and is being held.
class HeldHttpClient final : public BackendHttpClient {
public:
    HeldHttpClient(std::shared_ptr<BackendHttpClient> next, std::function<bool(const BackendRequest&)> picked)
        : m_next(std::move(next)), m_picked(std::move(picked))
    {
    }

    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        const bool held = m_picked(request);
        const int turn = held ? sent++ : -1;
        if (held)
            ++inFlight;
        auto forwarded = m_next->send(std::move(request));
        BackendResponse response = co_await std::move(forwarded);
        if (held)
            answered.insert(turn);
        while (held && turn >= releasedBelow && !released.contains(turn)) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(2));
            co_await std::move(pause);
        }
        // Let go as this one is handed on: the other wakes on a later turn of the loop.
        if (held && releasedAfter.contains(turn))
            released.insert(releasedAfter.value(turn));
        if (held)
            --inFlight;
        co_return response;
    }

    int sent = 0;
    int inFlight = 0;
    int releasedBelow = 0;
    QSet<int> answered;
    QSet<int> released;
    QHash<int, int> releasedAfter;

private:
    std::shared_ptr<BackendHttpClient> m_next;
    std::function<bool(const BackendRequest&)> m_picked;
};

} // namespace quorvane::testing
