#pragma once

// The countries whose traffic bans raise alerts for the signed-in user in their company: a set of
// two-letter codes kept on the device and, for a signed-in user with a company, in the server's
// push preferences of that user and company. The first load reconciles the two (the server wins
// once it holds a record; until then the device's list is sent to it); every change goes to the
// server first and is stored on the device only after the server took it, one change at a time.
// Every step after a wait checks that the account it was made for is still the signed-in one.

#include "core/runtime/Clock.h"
#include "core/runtime/PreferenceStore.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr char kTrafficBanAlertCountriesKey[] = "traffic_ban_alert_country_codes";

// The plain key, or "<plain key>:<user>:<company>" for a signed-in user with a company.
QString trafficBanAlertCountriesKey(const std::optional<QString>& userId, const std::optional<QString>& companyId);
// A code trimmed and upper-cased when it then has exactly two letters A-Z; none otherwise.
std::optional<QString> normalizedCountryCode(const QString& code);
// The accepted codes of a list, once each, sorted.
QStringList normalizedCountryCodes(const QStringList& codes);
// The "session_id" claim of a JWT access token; none when the token or the claim is unreadable.
std::optional<QString> sessionIdFromAccessToken(const QString& token);

class TrafficBanAlertCountries : public QObject {
    Q_OBJECT
public:
    // Whom the server side is asked for: without one (signed out, no company) the set lives on the
    // device alone, under the plain key.
    struct Account {
        BackendClient* client = nullptr;
        QString userId;
        QString companyId;
        // Of the access token when the account was set up; none makes the account never current.
        std::optional<QString> sessionId;
    };
    static constexpr std::chrono::seconds kServerTimeLimit{10};

    TrafficBanAlertCountries(PreferenceStoreFactory store, std::optional<Account> account, Clock& clock,
        QObject* parent = nullptr);
    ~TrafficBanAlertCountries() override;

    const QString& storageKey() const { return m_key; }
    // Sorted; empty until the first load has ended well.
    QStringList codes() const;
    bool contains(const QString& code) const { return m_codes.contains(code); }
    bool isLoaded() const { return m_loaded; }
    // Alive and, with an account, still that account's signed-in session.
    bool isCurrent() const;

    // The first load, unless done or no longer current; a reload while one runs waits for it.
    QCoro::Task<void> reload();
    // Adds or removes one country after the changes asked for before it have ended, whatever
    // their outcome. Raises the change's own failure (the server refused or could not be reached:
    // nothing stored; the device refused: StateError "Traffic notification preferences not saved").
    QCoro::Task<void> setCountryEnabled(QString code, bool enabled);

signals:
    void changed();
    void loadEnded();
    void changeEnded();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> applyChange(QString code, bool enabled);
    QCoro::Task<QStringList> readStored(bool fallBackToPlainKey);
    QCoro::Task<void> store(const QStringList& codes);
    QCoro::Task<nlohmann::ordered_json> callServer(QString procedure, nlohmann::ordered_json arguments);
    void publish(const QStringList& codes);

    PreferenceStoreFactory m_store;
    std::optional<Account> m_account;
    Clock& m_clock;
    QString m_key;
    QSet<QString> m_codes;
    bool m_loaded = false;
    bool m_loading = false;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
};

} // namespace quorvane
