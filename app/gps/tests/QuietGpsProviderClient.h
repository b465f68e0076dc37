#pragma once

// A provider client that answers nothing: signed in (while `signedIn` holds), no vehicles, an empty
// history and no fuel or odometer figures. A test's client derives from it and answers only what
// its test asks.

#include "domain/gps/GpsProviderClient.h"

namespace quorvane::testing {

class QuietGpsProviderClient : public GpsProviderClient {
public:
    bool signedIn = true;

    GpsProvider provider() const override { return GpsProvider::rangeGps; }
    bool isSignedIn() const override { return signedIn; }
    void bindAccount(QString, QString) override {}
    QCoro::Task<bool> login(QString, QString) override { co_return true; }
    QCoro::Task<QList<GpsVehicle>> fetchVehicles() override { co_return QList<GpsVehicle>{}; }
    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery, GpsHistoryListening) override
    {
        co_return GpsHistoryProgress{};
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
};

} // namespace quorvane::testing
