#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QSettings;

namespace quorvane {

// The device's plain key-value preferences (theme, language, dashboard filters, recent records).
// Behind an interface so that tests use a store of their own and a refused write can be shown.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<QString> readString(const QString& key) const = 0;
    // None when the key is missing or does not hold a truth value.
    virtual std::optional<bool> readBool(const QString& key) const = 0;
    // False when the store refused the write; the old value then stays.
    virtual bool writeString(const QString& key, const QString& value) = 0;
    // Deletes the key when present; false when the store refused.
    virtual bool remove(const QString& key) = 0;
    // Every key held, in no particular order.
    virtual QStringList keys() const = 0;
};

// Obtains the store, waiting until it is ready; throws when it cannot be opened.
using PreferenceStoreFactory = std::function<QCoro::Task<std::shared_ptr<PreferenceStore>>()>;

// Preferences in a QSettings file: the application's own by default, or a given INI file.
class SettingsPreferenceStore final : public PreferenceStore {
public:
    // The application's settings (organisation and application name of the QCoreApplication).
    SettingsPreferenceStore();
    // An INI file at `filePath` (tests, portable installations).
    explicit SettingsPreferenceStore(const QString& filePath);
    ~SettingsPreferenceStore() override;

    std::optional<QString> readString(const QString& key) const override;
    std::optional<bool> readBool(const QString& key) const override;
    bool writeString(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;
    QStringList keys() const override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace quorvane
