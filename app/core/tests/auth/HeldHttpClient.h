#pragma once

// A link of the backend client's chain that holds the answers of the requests a test picks, each
// until the test lets it go, so that a test can order answers and what happens meanwhile.

#include "core/backend/BackendHttp.h"
#include "testing/Latch.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// Holds the answers of the requests `picked` chooses, each until the test lets it go: by its place
// in the order they were sent, those below the turn releaseBelow() names and those release() names
// (and the one `releasedAfter` names once another has been handed on); every other request passes.
// `answered` has those whose answer came and is being held.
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
        if (!held)
            co_return response;
        answered.insert(turn);
        auto waiting = waitUntilTold(m_moved, [this, turn] { return isReleased(turn); });
        co_await std::move(waiting);
        // Let go as this one is handed on: the other wakes on a later turn of the loop.
        if (releasedAfter.contains(turn))
            release(releasedAfter.value(turn));
        --inFlight;
        co_return response;
    }

    // Lets go the held answers of the turns below `turn`; those from `turn` on are held again.
    void releaseBelow(int turn)
    {
        m_releasedBelow = turn;
        m_moved.tell();
    }
    // Lets go the answer of `turn`.
    void release(int turn)
    {
        m_released.insert(turn);
        m_moved.tell();
    }

    int sent = 0;
    int inFlight = 0;
    QSet<int> answered;
    QHash<int, int> releasedAfter;

private:
    bool isReleased(int turn) const { return turn < m_releasedBelow || m_released.contains(turn); }

    std::shared_ptr<BackendHttpClient> m_next;
    std::function<bool(const BackendRequest&)> m_picked;
    int m_releasedBelow = 0;
    QSet<int> m_released;
    Latch m_moved;
};

} // namespace quorvane::testing
