#pragma once

// A signed-in RangeGPS provider client that answers nothing: no vehicles, no fuel or odometer
// figures, and a sign-out that changes nothing. The test clients derive from it and answer the
// history (or figures) their test reads.

#include "domain/gps/GpsProviderClient.h"

#include <optional>

namespace quorvane::testing {

class QuietGpsClient : public GpsProviderClient {
public:
    bool signedIn = true;

    GpsProvider provider() const override { return GpsProvider::rangeGps; }
    bool isSignedIn() const override { return signedIn; }
    void bindAccount(QString, QString) override {}
    QCoro::Task<bool> login(QString, QString) override { co_return true; }
    QCoro::Task<QList<GpsVehicle>> fetchVehicles() override { co_return QList<GpsVehicle>{}; }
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
