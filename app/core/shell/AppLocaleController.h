#pragma once

#include "core/runtime/TextPair.h"

#include <QObject>
#include <QString>

namespace quorvane {

class PreferenceStore;

// The interface language the user chose, kept under the plain preference key "app_locale".
// Starts as "en"; load() takes the stored language code ("en" when there is none), whatever it
// is: a code other than "en" or "bg" resolves to English where it is applied.
class AppLocaleController : public QObject {
    Q_OBJECT
public:
    static constexpr char preferenceKey[] = "app_locale";

    explicit AppLocaleController(PreferenceStore& store, QObject* parent = nullptr);

    // The locale name of the state ("en", "bg", or a stored code that is neither).
    const QString& localeName() const { return m_localeName; }
    // The language the state resolves to.
    Language language() const;

    void load();

    // Stores and publishes "en" or "bg". Any other locale (compared as a whole: "en_GB" is not
    // "en") is ignored. Throws StateError("Could not save locale preference") when the store
    // refuses the write; the state then stays.
    void setLocale(const QString& localeName);
    void setLocale(Language language);

signals:
    void localeChanged(const QString& localeName);

private:
    void publish(const QString& localeName);

    PreferenceStore& m_store;
    QString m_localeName = QStringLiteral("en");
};

} // namespace quorvane
