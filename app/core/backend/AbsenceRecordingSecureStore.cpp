/*
 * Puts a lookup in the settings in front of another secure store, which does the actual work. A
 * read passes a key on while no record stands for it, a write clears the record before passing the
 * value on, and a remove sets one afterwards.
 */
#include "core/backend/AbsenceRecordingSecureStore.h"

#include <QSettings>

#include <stdexcept>

namespace quorvane {

namespace {
// A settings key per secure key; the escaping keeps a secure key's own '/' from making groups.
QString recordKey(const QString& key)
{
    // A key "a/b" becomes "secure_storage_absent/a%2Fb".
    return QStringLiteral("secure_storage_absent/") + QString::fromLatin1(key.toUtf8().toPercentEncoding());
}
} // namespace

AbsenceRecordingSecureStore::AbsenceRecordingSecureStore(SecureKeyValueStore& secure, QSettings& settings)
    : m_secure(secure), m_settings(settings)
{
}

bool AbsenceRecordingSecureStore::recordedAbsent(const QString& key) const
{
    return m_settings.value(recordKey(key)).toBool();
}

void AbsenceRecordingSecureStore::recordAbsent(const QString& key)
{
    // Written with the settings' next save: a record that is lost only costs a read.
    m_settings.setValue(recordKey(key), true);
}

void AbsenceRecordingSecureStore::dropRecord(const QString& key)
{
    const QString record = recordKey(key);
    if (!m_settings.contains(record))
        return;
    m_settings.remove(record);
    // Without this, the removal would reach the disk at some later time; a record that survives a
    // crash would hide the value about to be written.
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError || m_settings.contains(record))
        throw std::runtime_error("The secure storage's record of absent keys could not be saved");
}

QCoro::Task<std::optional<QString>> AbsenceRecordingSecureStore::read(QString key)
{
    if (recordedAbsent(key))
        co_return std::nullopt;
    std::optional<QString> value = co_await m_secure.read(key);
    if (!value)
        recordAbsent(key);
    co_return value;
}

QCoro::Task<void> AbsenceRecordingSecureStore::write(QString key, QString value)
{
    // A throw here ends the write before the secure store is touched.
    dropRecord(key);
    co_await m_secure.write(std::move(key), std::move(value));
}

QCoro::Task<bool> AbsenceRecordingSecureStore::remove(QString key)
{
    const bool removed = co_await m_secure.remove(key);
    if (removed)
        recordAbsent(key);
    co_return removed;
}

} // namespace quorvane
