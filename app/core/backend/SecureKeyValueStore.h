#pragma once

// Text values in the platform's secure storage, and the device's plain preferences, as the
// session storage sees them. All operations are asynchronous.

#include <QHash>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class SecureKeyValueStore {
public:
    virtual ~SecureKeyValueStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // True once the key is gone (a key that was never there counts); false when the storage says
    // it did not delete it. Other failures are thrown.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// The plain local preferences, where earlier installations kept the session. Only read and
// delete: nothing secret is written there.
class PreferenceKeyValueStore {
public:
    virtual ~PreferenceKeyValueStore() = default;
    // The text under the key, or none; a value of another kind fails the read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Deletes the key when present; true once it is gone.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// Values for the life of the process only: what the secure storage falls back to where no secret
// service runs, so that nothing secret reaches the disk.
class MemorySecureKeyValueStore final : public SecureKeyValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QHash<QString, QString> m_values;
};

} // namespace quorvane
