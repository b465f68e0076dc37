#pragma once

// The client of one Eurowag account. It never reaches Eurowag itself: every request goes to the
// company's server (eurowag-customer-api, eurowag-gateway-api), which holds the account's login
// and Customer API key and answers for the account id the client names. Sign-in is a read of
// the vehicle states; history comes from the provider's journey days, else the live route tail,
// else the customer trips (their missing roads computed as truck routes by the route callback).

#include "core/models/LatLng.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/history/GpsRequestCoordinator.h"
#include "gps/history/GpsSharedResult.h"
#include "gps/providers/eurowag/EurowagDriverDetails.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class FunctionsClient;

// A truck route between two positions for a departure time.
using EurowagRouteCallback = std::function<QCoro::Task<QList<LatLng>>(LatLng from, LatLng to, Instant departure)>;

// What a gateway call names besides its endpoint.
struct EurowagGatewayArgs {
    Json params = Json::object();
    Json body = Json::object();
    std::optional<QString> driverId;
    std::optional<QString> monitoredObjectId;
    std::optional<QString> day;
};

class EurowagClient final : public GpsProviderClient {
public:
    static constexpr int kTripPageSize = 29;
    static constexpr int kTripOffsetLimit = 5000;

    EurowagClient(FunctionsClient& functions, Clock& clock, EurowagRouteCallback route = {});
    ~EurowagClient() override;

    GpsProvider provider() const override { return GpsProvider::eurowag; }
    bool isSignedIn() const override { return m_signedIn; }
    // ArgumentError for an id that is not a persisted UUID; another id drops the caches.
    void bindAccount(QString accountId, QString accountLabel) override;
    // The given login is not used: the server holds the account's.
    QCoro::Task<bool> login(QString username, QString password) override;
    QCoro::Task<QList<GpsVehicle>> fetchVehicles() override;
    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery query, GpsHistoryListening listening) override;
    QCoro::Task<std::optional<GpsFuelSummary>> fuelSummary(QString vehicleId, Instant from, Instant to) override;
    QCoro::Task<std::optional<double>> fuelLast30Days(QString vehicleId) override;
    QCoro::Task<std::optional<GpsOdometerSummary>> odometerSummary(QString vehicleId, Instant from, Instant to) override;
    // Fuel and odometer of one read of the customer trips.
    QCoro::Task<std::optional<GpsPeriodTelemetry>> periodTelemetry(QString vehicleId, Instant from, Instant to) override;
    // The selected vehicle's driver with its work time, today's activities and score; every
    // failure of those reads becomes a status on the driver, never an error.
    QCoro::Task<GpsVehicle> enrichVehicleDetails(GpsVehicle vehicle) override;
    void clearSession() override;
    void signOut() override;
    void dispose() override;

    // The text of the last failed sign-in; none after a successful one.
    const std::optional<QString>& lastErrorText() const { return m_lastError; }
    const QString& accountId() const { return m_accountId; }
    const GpsRequestCoordinator& coordinator() const { return m_coordinator; }

    // The envelopes: the answer's data; EurowagRequestException for a refused call,
    // EurowagGatewayUnavailableException for a gateway answer that is not ok, StateError before
    // anything is sent when the bound id is not a persisted UUID.
    QCoro::Task<Json> callCustomerApi(QString endpoint, Json params = Json::object());
    QCoro::Task<Json> callGateway(QString endpoint, EurowagGatewayArgs args = {});

    // Every trip of the range, read page by page.
    QCoro::Task<QList<Json>> requestCustomerTrips(QString vehicleId, Instant from, Instant to);

private:
    QString persistedAccountId() const;
    // The function's JSON object answer; its refusals as EurowagRequestException.
    QCoro::Task<Json> invokeFunction(QString function, Json body);
    QCoro::Task<QList<Json>> vehicleStates();
    QCoro::Task<QHash<QString, QString>> driverNames();
    QCoro::Task<QList<GpsVehicle>> loadVehicles();
    QCoro::Task<Json> requestJourneyDay(QString vehicleId, Instant day);
    QCoro::Task<QList<GpsHistoryPoint>> journeyHistory(QString vehicleId, Instant from, Instant to);
    QCoro::Task<QList<GpsHistoryPoint>> routeTail(QString vehicleId, Instant from, Instant to);
    QCoro::Task<GpsHistoryProgress> reconstruct(Instant from, QList<GpsHistoryPoint> tail, Instant to, QList<Json> trips,
        GpsHistoryListening listening);
    QCoro::Task<QList<GpsHistoryPoint>> resolveTripRoute(Json trip);
    bool isToday(const Instant& instant) const;
    QCoro::Task<Json> vehicleDetail(QString vehicleId);
    QCoro::Task<QString> resolveWorkTimeDriverId(QString driverId, std::optional<QString> card, std::optional<QString> name);
    QCoro::Task<EurowagWorkTimeResult> lookupWorkTime(QString vehicleId, QString driverId, std::optional<QString> card);
    QCoro::Task<EurowagScoreResult> lookupDriverScore(QString vehicleId, QString card);
    QCoro::Task<std::optional<QList<GpsActivityDuration>>> loadDayActivities(QString vehicleId, QString driverId,
        std::optional<QString> card);
    QCoro::Task<std::optional<QList<GpsActivityDuration>>> fetchDayActivities(QString vehicleId, QString driverId,
        std::optional<QString> card);

    FunctionsClient& m_functions;
    Clock& m_clock;
    EurowagRouteCallback m_route;
    GpsRequestCoordinator m_coordinator;
    bool m_signedIn = false;
    QString m_accountId;
    QString m_accountLabel;
    std::optional<QString> m_lastError;
    bool m_historyDaysOff = false;
    std::shared_ptr<GpsSharedResult<QList<GpsVehicle>>> m_pendingVehicles;
    struct DayActivities {
        QList<GpsActivityDuration> summary;
        Instant at;
    };
    QHash<QString, DayActivities> m_dayActivities;
    QHash<QString, Instant> m_dayActivityFailures;
    QHash<QString, Instant> m_scoreNotEntitledUntil;
    AsyncGuard m_guard;
};

} // namespace quorvane
