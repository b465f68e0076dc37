#pragma once

// The GPS actuals of work orders (distance, odometer readings, fuel worked out of the vehicles'
// GPS history) by key, each kept until it expires. One for the application: a result does not
// depend on which screen asked for it. Emptied whenever cached work orders may be outdated.

#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"

#include <QHash>
#include <QString>

#include <any>
#include <chrono>
#include <optional>

namespace quorvane {

class TripGpsActualsCache {
public:
    explicit TripGpsActualsCache(Clock& clock) : m_clock(clock) {}

    // The result kept under `key`, unless there is none, it has expired or it is of another type.
    template<typename Result>
    std::optional<Result> get(const QString& key) const
    {
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd() || !(m_clock.now() < it->expiresAt))
            return std::nullopt;
        if (const Result* value = std::any_cast<Result>(&it->value))
            return *value;
        return std::nullopt;
    }
    // At most this many results: a full cache first lets go of the expired ones, then of the one
    // that would expire first.
    static constexpr qsizetype kMostEntries = 2000;

    template<typename Result>
    void put(const QString& key, Result value, std::chrono::seconds lifetime)
    {
        if (!m_entries.contains(key) && m_entries.size() >= kMostEntries)
            makeRoom();
        m_entries.insert(key, Entry{std::any(std::move(value)), m_clock.now().addSecs(lifetime.count())});
    }
    void remove(const QString& key) { m_entries.remove(key); }
    void clear() { m_entries.clear(); }
    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry {
        std::any value;
        Instant expiresAt;
    };
    void makeRoom();
    Clock& m_clock;
    QHash<QString, Entry> m_entries;
};

extern const Provider<TripGpsActualsCache> tripGpsActualsCacheProvider;

// Empties the account's GPS actuals of work orders.
void clearTripGpsActualsCache(ProviderContainer& container);

} // namespace quorvane
