/*
 * Keeps preferences in a hash that tests can fill and inspect directly, and counts the writes made
 * through the interface.
 */
#pragma once

#include "core/runtime/PreferenceStore.h"

#include <QHash>
#include <QVariant>

namespace quorvane::testing {

// Preferences in memory, with writes that can be made to fail and a count of them.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<QString> readString(const QString& key) const override
    {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key).toString();
    }
    std::optional<bool> readBool(const QString& key) const override
    {
        // A missing key yields an invalid QVariant, which fails the type check too. A stored
        // string "true" is not converted and also gives no value.
        const QVariant value = values.value(key);
        if (value.typeId() != QMetaType::Bool)
            return std::nullopt;
        return value.toBool();
    }
    bool writeString(const QString& key, const QString& value) override
    {
        // Counted before the failure check, so a refused write counts as an attempt while the
        // values stay unchanged.
        ++writes;
        if (failWrites)
            return false;
        values.insert(key, value);
        return true;
    }

    QHash<QString, QVariant> values;
    bool failWrites = false;
    int writes = 0;
};

} // namespace quorvane::testing
