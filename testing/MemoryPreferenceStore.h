#pragma once

#include "core/runtime/PreferenceStore.h"

#include <QHash>
#include <QVariant>

#include <memory>

namespace quorvane::testing {

// Preferences in memory: texts and flags (a legacy flag is a bool value), a count of the writes,
// writes that can be made to fail, and factory() to hand the store over as the data providers
// obtain theirs.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<QString> readString(const QString& key) const override
    {
        const auto it = values.constFind(key);
        return it == values.cend() ? std::nullopt : std::optional<QString>(it.value().toString());
    }
    std::optional<bool> readBool(const QString& key) const override
    {
        const auto it = values.constFind(key);
        if (it == values.cend() || it.value().typeId() != QMetaType::Bool)
            return std::nullopt;
        return it.value().toBool();
    }
    bool writeString(const QString& key, const QString& value) override
    {
        ++writes;
        if (failWrites)
            return false;
        values.insert(key, value);
        return true;
    }

    bool remove(const QString& key) override
    {
        ++writes;
        if (failWrites)
            return false;
        values.remove(key);
        return true;
    }
    QStringList keys() const override { return values.keys(); }

    // The store itself, which must outlive whoever obtains it.
    PreferenceStoreFactory factory()
    {
        return [this]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
            co_return std::shared_ptr<PreferenceStore>(this, [](PreferenceStore*) {});
        };
    }

    QHash<QString, QVariant> values;
    int writes = 0;
    bool failWrites = false;
};

} // namespace quorvane::testing
