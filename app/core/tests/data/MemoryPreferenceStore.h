/*
 * Backs the preference interface with a hash map that tests can fill and inspect directly.
 */
#pragma once

#include "core/data/LocalPreferenceStore.h"

#include <QHash>

namespace quorvane::testing {

// Preferences in memory that count their writes and can refuse them.
class MemoryPreferenceStore final : public LocalPreferenceStore {
public:
    std::optional<QString> readString(const QString& key) const override
    {
        const auto it = values.constFind(key);
        // A missing key gives nullopt, whereas a stored empty string comes back as a value.
        return it == values.cend() ? std::nullopt : std::optional<QString>(it.value());
    }
    bool writeString(const QString& key, const QString& value) override
    {
        // Counted before the refusal, so refused attempts count too.
        ++writes;
        if (refuseWrites)
            return false;
        values.insert(key, value);
        return true;
    }

    LocalPreferenceStoreFactory factory()
    {
        return [this]() -> QCoro::Task<std::shared_ptr<LocalPreferenceStore>> {
            // The no-op deleter lends this object, which must outlive the pointer.
            co_return std::shared_ptr<LocalPreferenceStore>(this, [](LocalPreferenceStore*) {});
        };
    }

    QHash<QString, QString> values;
    int writes = 0;
    bool refuseWrites = false;
};

} // namespace quorvane::testing
