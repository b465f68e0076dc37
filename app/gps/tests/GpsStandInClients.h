/*
 * Hands out provider clients whose answers come from a script the test can change at any moment.
 * The factory keeps one script per provider and gives it to the clients it creates for that
 * provider, so the counts in it add up over all of them. A client reads the script while a call
 * runs, and waits only on the manual clock: a call with a delay stays pending until the test
 * advances that clock.
 */
#pragma once

// Provider clients of the registry's tests: each answers on the manual clock after its delay,
// with the vehicles, sign-in answer and failures the test gives, and counts its calls.

#include "domain/catalogue/DomainErrors.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/GpsProviderFactory.h"
#include "testing/ManualClock.h"

#include <QHash>
#include <QList>

#include <memory>

namespace quorvane::testing {

struct StandInScript {
    QString password = QStringLiteral("pw");
    std::chrono::milliseconds loginDelay{0};
    std::chrono::milliseconds fetchDelay{0};
    QList<GpsVehicle> vehicles;
    // Null lets the fetch succeed. Once set it stays, so later fetches fail too until the test
    // clears it.
    std::exception_ptr fetchFailure;
    int logins = 0;
    int fetches = 0;
    int enriched = 0;
    std::chrono::milliseconds enrichDelay{0};
    int disposed = 0;
};

class StandInGpsClient final : public GpsProviderClient {
public:
    StandInGpsClient(GpsProvider provider, std::shared_ptr<StandInScript> script, ManualClock& clock)
        : m_provider(provider), m_script(std::move(script)), m_clock(clock)
    {
    }
    GpsProvider provider() const override { return m_provider; }
    bool isSignedIn() const override { return m_signedIn; }
    void bindAccount(QString accountId, QString accountLabel) override
    {
        m_accountId = accountId;
        m_label = accountLabel;
    }
    QCoro::Task<bool> login(QString, QString password) override
    {
        // The copy in the coroutine keeps the script alive across the wait. The login is counted
        // before that wait, so a test sees it while the call is still pending.
        const auto script = m_script;
        ++script->logins;
        if (script->loginDelay.count() > 0)
            co_await m_clock.sleep(script->loginDelay);
        // Compared after the delay, so a password changed meanwhile counts. A wrong one also ends
        // an earlier sign-in.
        m_signedIn = password == script->password;
        co_return m_signedIn;
    }
    QCoro::Task<QList<GpsVehicle>> fetchVehicles() override
    {
        const auto script = m_script;
        ++script->fetches;
        if (script->fetchDelay.count() > 0)
            co_await m_clock.sleep(script->fetchDelay);
        // Checked after the delay: a failure set while the fetch is pending is thrown as well.
        if (script->fetchFailure)
            std::rethrow_exception(script->fetchFailure);
        QList<GpsVehicle> out;
        // Copied by value, so the script's own vehicles stay unmarked and two accounts of one
        // provider can each get them under their own id and label.
        for (GpsVehicle v : script->vehicles) {
            v.provider = m_provider;
            v.accountId = m_accountId;
            v.accountLabel = m_label;
            out.append(v);
        }
        co_return out;
    }
    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery, GpsHistoryListening) override
    {
        // Needs the clock moved by a second even without any delay in the script.
        co_await m_clock.sleep(std::chrono::seconds(1));
        GpsHistoryProgress last;
        last.isComplete = true;
        co_return last;
    }
    QCoro::Task<std::optional<GpsFuelSummary>> fuelSummary(QString, Instant, Instant) override { co_return std::nullopt; }
    QCoro::Task<std::optional<double>> fuelUsed(QString, Instant, Instant) override { co_return std::nullopt; }
    QCoro::Task<std::optional<double>> fuelLast30Days(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<GpsOdometerSummary>> odometerSummary(QString, Instant, Instant) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<GpsVehicle> enrichVehicleDetails(GpsVehicle vehicle) override
    {
        const auto script = m_script;
        ++script->enriched;
        if (script->enrichDelay.count() > 0)
            co_await m_clock.sleep(script->enrichDelay);
        vehicle.driver = QStringLiteral("enriched");
        co_return vehicle;
    }
    void clearSession() override { m_signedIn = false; }
    void signOut() override { m_signedIn = false; }
    void dispose() override { ++m_script->disposed; }

private:
    GpsProvider m_provider;
    std::shared_ptr<StandInScript> m_script;
    ManualClock& m_clock;
    bool m_signedIn = false;
    QString m_accountId;
    QString m_label;
};

// One script per provider; every client of a provider follows it.
class StandInGpsFactory final : public GpsProviderClientFactory {
public:
    explicit StandInGpsFactory(ManualClock& clock) : m_clock(clock) {}
    std::shared_ptr<StandInScript> script(GpsProvider provider)
    {
        // A first request inserts a null entry and fills it through the reference, so a test may
        // set up a script before any client exists.
        auto& held = m_scripts[int(provider)];
        if (!held)
            held = std::make_shared<StandInScript>();
        return held;
    }
    std::unique_ptr<GpsProviderClient> create(GpsProvider provider) override
    {
        ++created;
        return std::make_unique<StandInGpsClient>(provider, script(provider), m_clock);
    }
    int created = 0;

private:
    ManualClock& m_clock;
    QHash<int, std::shared_ptr<StandInScript>> m_scripts;
};

} // namespace quorvane::testing
