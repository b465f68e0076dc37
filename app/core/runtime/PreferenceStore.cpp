/*
 * Keeps preferences in QSettings. Reads turn its variants into optionals, and writes are pushed
 * out at once so that their outcome can be returned to the caller.
 */
#include "core/runtime/PreferenceStore.h"

#include <QSettings>

namespace quorvane {

SettingsPreferenceStore::SettingsPreferenceStore() : m_settings(std::make_unique<QSettings>()) {}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

SettingsPreferenceStore::~SettingsPreferenceStore() = default;

std::optional<QString> SettingsPreferenceStore::readString(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    // QSettings reads an INI value with unquoted commas as a string list, which toString would not
    // give back as the text.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> SettingsPreferenceStore::readBool(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // INI files give back every value as text.
    const QString text = value.toString();
    // The match is exact: "True" or "1" gives none, not a truth value.
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

bool SettingsPreferenceStore::writeString(const QString& key, const QString& value)
{
    if (!m_settings->isWritable())
        return false;
    m_settings->setValue(key, value);
    // setValue alone reports nothing; syncing makes a failed write show in the status checked
    // next.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool SettingsPreferenceStore::remove(const QString& key)
{
    if (!m_settings->isWritable())
        return false;
    // Removing a missing key is no error, but QSettings also removes the keys grouped beneath this
    // one: "a" takes "a/b" with it.
    m_settings->remove(key);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QStringList SettingsPreferenceStore::keys() const
{
    return m_settings->allKeys();
}

} // namespace quorvane
