/*
 * Both stores keep their entries in a public hash that a test can fill or inspect directly. The
 * switches are read on each call, so a test can turn a failure on or off between calls, and a
 * failing call leaves the entries as they were.
 */
#pragma once

// In-memory secure and preference stores with switches for the failures the session storage
// must survive.

#include "core/backend/SecureKeyValueStore.h"

#include <QHash>
#include <QVariant>
#include <stdexcept>

namespace quorvane::testing {

class FakeSecureStore final : public SecureKeyValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counts failed reads and reads of missing keys too.
        ++reads;
        if (failReads)
            throw std::runtime_error("secure read failed");
        if (!values.contains(key))
            co_return std::nullopt;
        // A stored "abc" comes back as "abc~", while the entry itself stays intact.
        if (readBackDiffers)
            co_return values.value(key) + QStringLiteral("~");
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (failWrites)
            throw std::runtime_error("secure write failed");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        if (refuseDeletes)
            co_return false;
        // Removing a key that is not there also reports true.
        values.remove(key);
        co_return true;
    }

    QHash<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool readBackDiffers = false;
    bool refuseDeletes = false;
    int reads = 0;
};

class FakePreferenceStore final : public PreferenceKeyValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!values.contains(key))
            co_return std::nullopt;
        const QVariant value = values.value(key);
        // Checked first because toString() would quietly turn a stored number into text.
        if (value.typeId() != QMetaType::QString)
            throw std::runtime_error("not a text");
        co_return value.toString();
    }
    QCoro::Task<bool> remove(QString key) override
    {
        if (refuseDeletes)
            co_return false;
        values.remove(key);
        co_return true;
    }

    QHash<QString, QVariant> values;
    bool refuseDeletes = false;
};

} // namespace quorvane::testing
