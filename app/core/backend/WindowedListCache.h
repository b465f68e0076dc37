#pragma once

// Lists of records cached per window of time, for repositories whose reads ask for "everything
// changed since" or "created before" an instant. A cached wider window answers a narrower request
// without a load (its items filtered by the owner's rule); equal or covered requests made while a
// load runs join it; a window without bounds takes every item. Expiry and size limits are applied
// whenever the cache is asked, so no timer runs. Invalidation bumps a generation: loads under way still answer their callers but store
// nothing, and a later request that finds such a load waits for it and then loads afresh.
//
// Single-threaded: every call runs on the owner's event loop.

#include "core/backend/SharedFlight.h"
#include "core/runtime/Clock.h"
#include "core/runtime/WorkerThread.h"

#include <QList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The bounds of a cached list; what they mean is the owner's (for work orders: changed since and
// created before). No bound means unbounded on that side.
struct DateWindow {
    std::optional<Instant> from;
    std::optional<Instant> to;
    friend bool operator==(const DateWindow&, const DateWindow&) = default;

    // Whether this window contains `inner`: a side without a bound covers every bound of `inner`,
    // a side with one never covers an unbounded side of `inner`.
    bool covers(const DateWindow& inner) const
    {
        const bool lower = !from || (inner.from && *from <= *inner.from);
        const bool upper = !to || (inner.to && *to >= *inner.to);
        return lower && upper;
    }
};

template <typename T>
class WindowedListCache {
public:
    using Matches = std::function<bool(const T&, const DateWindow&)>;
    using Loader = std::function<QCoro::Task<QList<T>>(DateWindow)>;

    static constexpr int kMaxWindows = 4;
    static constexpr qsizetype kDefaultMaxItems = 25000;

    // `maxItems` bounds the items of all windows together; a list longer than that is returned to
    // its callers but not kept, so an owner whose whole list is wanted again and again (every
    // search of a table) sets it above the longest list it expects.
    WindowedListCache(const Clock& clock, Matches matches,
        std::chrono::milliseconds timeToLive = std::chrono::seconds(300), qsizetype maxItems = kDefaultMaxItems)
        : m_state(std::make_shared<State>())
    {
        m_state->clock = &clock;
        m_state->matches = std::move(matches);
        m_state->timeToLive = timeToLive;
        m_state->maxItems = maxItems;
    }

    // The items of `window`: from a covering cached entry, a covering load in flight, or a new
    // load. With `select` only the items the rule accepts for `window`; without, the covering
    // list as it is.
    QCoro::Task<QList<T>> get(DateWindow window, Loader loader, bool select = true)
    {
        const std::shared_ptr<State> state = m_state;
        for (;;) {
            prune(*state);
            for (auto it = state->entries.crbegin(); it != state->entries.crend(); ++it) {
                if (it->window.covers(window))
                    co_return select ? selectMatching(*state, it->items, window) : it->items;
            }
            std::shared_ptr<Flight> joined;
            for (const auto& flight : state->inFlight) {
                if (flight->window.covers(window)) {
                    joined = flight;
                    break;
                }
            }
            if (!joined)
                break;
            if (joined->generation == state->generation) {
                const QList<T> items = co_await wait(joined);
                co_return select ? selectMatching(*state, items, window) : items;
            }
            // An older load's failure is not this caller's, who loads afresh; but when the
            // owner went, nothing is loaded again through it.
            std::exception_ptr ownerGone;
            try {
                co_await wait(joined);
            } catch (const OwnerGoneError&) {
                ownerGone = std::current_exception();
            } catch (...) {
            }
            if (ownerGone)
                std::rethrow_exception(ownerGone);
        }

        auto flight = std::make_shared<Flight>();
        flight->window = window;
        flight->generation = state->generation;
        state->inFlight.append(flight);
        QList<T> items;
        std::exception_ptr failure;
        // Named: GCC 12 destroys a non-trivial temporary of an awaited expression twice.
        const std::function<QCoro::Task<QList<T>>()> start = [loader, window]() { return loader(window); };
        try {
            items = co_await flight->run.join(start);
        } catch (...) {
            failure = std::current_exception();
        }
        state->inFlight.removeOne(flight);
        // Rethrown outside the handler: GCC 12 frees a coroutine's arguments twice on `throw;`
        // from a catch block.
        if (failure)
            std::rethrow_exception(failure);
        if (flight->generation == state->generation && items.size() <= state->maxItems) {
            state->entries.removeIf([&](const Entry& e) { return window.covers(e.window); });
            state->entries.append(Entry{state->clock->now(), items, window});
            qsizetype total = 0;
            for (const Entry& e : state->entries)
                total += e.items.size();
            while (state->entries.size() > kMaxWindows || total > state->maxItems) {
                total -= state->entries.first().items.size();
                state->entries.removeFirst();
            }
        }
        co_return select ? selectMatching(*state, items, window) : items;
    }

    void invalidate()
    {
        ++m_state->generation;
        m_state->entries.clear();
    }

    QList<T> selectMatching(const QList<T>& items, const DateWindow& window) const
    {
        return selectMatching(*m_state, items, window);
    }

private:
    struct Entry {
        Instant fetchedAt;
        QList<T> items;
        DateWindow window;
    };
    struct Flight {
        DateWindow window;
        int generation = 0;
        // Started once by the first caller, joined by later ones.
        SharedFlight<QList<T>> run;
    };

    static QCoro::Task<QList<T>> wait(std::shared_ptr<Flight> flight)
    {
        // Only a flight that is still running is found in the in-flight list.
        const std::function<QCoro::Task<QList<T>>()> start = []() -> QCoro::Task<QList<T>> {
            throw std::logic_error("joined a finished window load");
        };
        co_return co_await flight->run.join(start);
    }
    struct State {
        const Clock* clock = nullptr;
        Matches matches;
        std::chrono::milliseconds timeToLive{};
        qsizetype maxItems = kDefaultMaxItems;
        QList<Entry> entries;
        QList<std::shared_ptr<Flight>> inFlight;
        int generation = 0;
    };

    static void prune(State& state)
    {
        const std::int64_t oldestKept =
            state.clock->now().microsSinceEpoch() - std::chrono::microseconds(state.timeToLive).count();
        state.entries.removeIf([&](const Entry& e) { return e.fetchedAt.microsSinceEpoch() < oldestKept; });
    }

    static QList<T> selectMatching(const State& state, const QList<T>& items, const DateWindow& window)
    {
        // Without bounds every item belongs: the list is shared rather than copied item by item.
        if (!window.from && !window.to)
            return items;
        QList<T> out;
        for (const T& item : items) {
            if (state.matches(item, window))
                out.append(item);
        }
        return out;
    }

    std::shared_ptr<State> m_state;
};

} // namespace quorvane
