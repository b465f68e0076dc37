#pragma once

// A provider client whose history stream sends the events a test scripts, one second apart on the
// manual clock, and then fails when told to.

#include "domain/gps/GpsProviderClient.h"
#include "testing/ManualClock.h"

#include <stdexcept>

namespace quorvane::testing {

using namespace std::chrono_literals;

class ScriptedHistoryClient final : public GpsProviderClient {
public:
    explicit ScriptedHistoryClient(ManualClock& clock) : m_clock(clock) {}
    QList<GpsHistoryProgress> events;
    std::optional<QString> failure;
    bool signedIn = true;
    int streams = 0;

    GpsProvider provider() const override { return GpsProvider::rangeGps; }
    bool isSignedIn() const override { return signedIn; }
    void bindAccount(QString, QString) override {}
    QCoro::Task<bool> login(QString, QString) override { co_return true; }
    QCoro::Task<QList<GpsVehicle>> fetchVehicles() override { co_return QList<GpsVehicle>{}; }
    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery, GpsHistoryListening listening) override
    {
        ++streams;
        const QList<GpsHistoryProgress> script = events;
        const std::optional<QString> fail = failure;
        GpsHistoryProgress last;
        for (const GpsHistoryProgress& event : script) {
            co_await m_clock.sleep(1s);
            listening.deliver(event);
            last = event;
        }
        if (fail) {
            co_await m_clock.sleep(1s);
            throw std::runtime_error(fail->toStdString());
        }
        co_return last;
    }
    QCoro::Task<std::optional<GpsFuelSummary>> fuelSummary(QString, Instant, Instant) override { co_return std::nullopt; }
    QCoro::Task<std::optional<double>> fuelLast30Days(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<GpsOdometerSummary>> odometerSummary(QString, Instant, Instant) override
    {
        co_return std::nullopt;
    }
    void clearSession() override {}
    void signOut() override {}
    void dispose() override {}

private:
    ManualClock& m_clock;
};

} // namespace quorvane::testing
