#pragma once

#include "core/runtime/PreferenceStore.h"

#include <QHash>

namespace quorvane::testing {

// Preferences in memory that count their writes and can refuse them; factory() hands the store
// over as the data role obtains it.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<QString> readString(const QString& key) const override
    {
        const auto it = values.constFind(key);
        return it == values.cend() ? std::nullopt : std::optional<QString>(it.value());
    }
    std::optional<bool> readBool(const QString&) const override { return std::nullopt; }
    bool writeString(const QString& key, const QString& value) override
    {
        ++writes;
        if (refuseWrites)
            return false;
        values.insert(key, value);
        return true;
    }

    PreferenceStoreFactory factory()
    {
        return [this]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
            co_return std::shared_ptr<PreferenceStore>(this, [](PreferenceStore*) {});
        };
    }

    QHash<QString, QString> values;
    int writes = 0;
    bool refuseWrites = false;
};

} // namespace quorvane::testing
