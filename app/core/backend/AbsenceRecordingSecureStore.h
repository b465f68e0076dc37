#pragma once

#include "core/backend/SecureKeyValueStore.h"

class QSettings;

namespace quorvane {

// The secure storage with a plain record of the keys it is known not to hold: a read of such a
// key answers none without asking the platform's secret service, which is a round trip to
// another process (and on some desktops starts it). Only key names are recorded, never values. A
// key is recorded once a read found nothing or a delete went through, and its record is dropped
// (and written to disk) before anything is written under it, so a crash between the two costs
// one read, never a stored value. A key with no record is read from the secure storage as before.
class AbsenceRecordingSecureStore final : public SecureKeyValueStore {
public:
    // Both must outlive this object; the record lives in `settings` under one group of its own.
    AbsenceRecordingSecureStore(SecureKeyValueStore& secure, QSettings& settings);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    bool recordedAbsent(const QString& key) const;
    void recordAbsent(const QString& key);
    // Fails when the dropped record could not be written to disk.
    void dropRecord(const QString& key);

    SecureKeyValueStore& m_secure;
    QSettings& m_settings;
};

} // namespace quorvane
