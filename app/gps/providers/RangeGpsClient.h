#pragma once

// The client of one RangeGPS account: JSON under "/atlas/<user>/..." with the password as the one
// query parameter. Signs in on the device list, lists vehicles from the extended positions, reads
// history in one-day windows through its history coordinator (3 at a time) and adds the driver's
// tachograph totals to the selected vehicle.

#include "core/backend/ServiceClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/history/GpsHistoryCoordinator.h"
#include "gps/providers/RangeGpsFormat.h"

#include <QHash>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace quorvane {

class RangeGpsClient final : public GpsProviderClient {
public:
    static constexpr int kHistoryLimit = 3;

    RangeGpsClient(std::unique_ptr<ServiceClient> http, Clock& clock);
    ~RangeGpsClient() override;

    GpsProvider provider() const override { return GpsProvider::rangeGps; }
    bool isSignedIn() const override;
    void bindAccount(QString accountId, QString accountLabel) override;
    QCoro::Task<bool> login(QString username, QString password) override;
    QCoro::Task<QList<GpsVehicle>> fetchVehicles() override;
    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery query, GpsHistoryListening listening) override;
    QCoro::Task<std::optional<GpsFuelSummary>> fuelSummary(QString vehicleId, Instant from, Instant to) override;
    QCoro::Task<std::optional<double>> fuelLast30Days(QString vehicleId) override;
    QCoro::Task<std::optional<GpsOdometerSummary>> odometerSummary(QString vehicleId, Instant from, Instant to) override;
    // Fuel and odometer of one history read.
    QCoro::Task<std::optional<GpsPeriodTelemetry>> periodTelemetry(QString vehicleId, Instant from, Instant to) override;
    QCoro::Task<GpsVehicle> enrichVehicleDetails(GpsVehicle vehicle) override;
    void clearSession() override;
    void signOut() override;
    void dispose() override;

    // The address of a call: "/atlas/<user>/<segments...>?password=<password>".
    QUrl rangeGpsUrl(const QString& username, const QString& password, const QStringList& segments) const;
    // One history window with its retries; a Retry-After past the base's longest wait ends it at once.
    QCoro::Task<QList<GpsHistoryPoint>> fetchHistoryWindow(QString vehicleId, GpsHistoryInterval window);

    GpsHistoryCoordinator& historyCoordinator() { return m_history; }

private:
    struct CachedTacho {
        RangeGpsDriverTacho tacho;
        Instant readAt;
    };
    QCoro::Task<BackendResponse> get(QStringList segments, std::chrono::milliseconds deadline, QString username,
        QString password);
    QCoro::Task<QHash<QString, QString>> deviceNames();
    QCoro::Task<QList<RangeGpsDriver>> loadDrivers();
    QCoro::Task<std::optional<RangeGpsDriverTacho>> loadDriverTacho(QString key);
    QCoro::Task<QList<GpsHistoryPoint>> fetchHistoryOnce(QString vehicleId, GpsHistoryInterval window);
    std::chrono::microseconds since(const Instant& then) const;

    std::unique_ptr<ServiceClient> m_http;
    Clock& m_clock;
    GpsHistoryCoordinator m_history;
    bool m_signedIn = false;
    std::optional<QString> m_username;
    std::optional<QString> m_password;
    QString m_accountId;
    QString m_accountLabel;
    QHash<QString, QString> m_deviceNames;
    std::optional<std::pair<QList<RangeGpsDriver>, Instant>> m_drivers;
    QHash<QString, CachedTacho> m_tachos;
    QHash<QString, Instant> m_tachoFailures;
    AsyncGuard m_guard;
};

} // namespace quorvane
