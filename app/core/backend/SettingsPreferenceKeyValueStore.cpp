/*
 * Reads and deletes text preferences; an absent key reads as nullopt.
 */
#include "core/backend/SettingsPreferenceKeyValueStore.h"

#include <QSettings>
#include <stdexcept>

namespace quorvane {

QCoro::Task<std::optional<QString>> SettingsPreferenceKeyValueStore::read(QString key)
{
    if (!m_settings.contains(key))
        co_return std::nullopt;
    const QVariant value = m_settings.value(key);
    // A stored number or list throws here instead of passing as text.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        throw std::runtime_error("The preference " + key.toStdString() + " does not hold a text");
    co_return value.toString();
}

QCoro::Task<bool> SettingsPreferenceKeyValueStore::remove(QString key)
{
    if (m_settings.contains(key)) {
        m_settings.remove(key);
        // Writes the removal out now, so that status() below can report a failed write.
        m_settings.sync();
    }
    co_return !m_settings.contains(key) && m_settings.status() == QSettings::NoError;
}

} // namespace quorvane
