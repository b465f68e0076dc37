#pragma once

// One signed-in account of a GPS provider, as every area reaches it: the client interface that the
// RangeGPS, AdvanceGPS and Eurowag clients implement, the history stream's events and the summaries
// that a client computes from a vehicle's history.

#include "core/runtime/Instant.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsHistoryInterval.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One event of a history stream: every point known so far for the whole range (by time), how many
// chunks are complete of how many, the parts of the range whose request failed, and whether it is
// the last event.
struct GpsHistoryProgress {
    QList<GpsHistoryPoint> points;
    int completedChunks = 0;
    int totalChunks = 0;
    QList<GpsHistoryInterval> failedRanges;
    bool isComplete = false;

    bool hasFailures() const { return !failedRanges.isEmpty(); }
};

// What a history stream is asked for. `fields` and `preferDbid` are AdvanceGPS's own.
struct GpsHistoryQuery {
    QString vehicleId;
    Instant from;
    Instant to;
    std::optional<QString> fields;
    bool preferDbid = false;
};

// Who listens to a history stream: each event as it comes, and a flag the listener sets to stop
// listening (no more events, no further chunks planned).
struct GpsHistoryListening {
    std::function<void(const GpsHistoryProgress&)> onProgress;
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

    bool isCancelled() const { return cancelled && *cancelled; }
    void deliver(const GpsHistoryProgress& event) const
    {
        if (onProgress && !isCancelled())
            onProgress(event);
    }
};

// Fuel used over a period and the distance it was used on.
struct GpsFuelSummary {
    double consumptionLPer100 = 0;
    double distanceKm = 0;
    Instant from;
    Instant to;
    QString source;
    double fuelLiters = 0;
    friend bool operator==(const GpsFuelSummary&, const GpsFuelSummary&) = default;
};

// The odometer at the start and end of a period and the checked distance between them.
struct GpsOdometerSummary {
    double startKm = 0;
    double endKm = 0;
    double distanceKm = 0;
    Instant from;
    Instant to;
    friend bool operator==(const GpsOdometerSummary&, const GpsOdometerSummary&) = default;
};

struct GpsPeriodTelemetry {
    std::optional<GpsFuelSummary> fuel;
    std::optional<GpsOdometerSummary> odometer;
};

// Calls that need a sign-in fail with "Not authenticated" before one.
class GpsProviderClient {
public:
    virtual ~GpsProviderClient() = default;

    virtual GpsProvider provider() const = 0;
    // Signed in and holding the credentials of the sign-in.
    virtual bool isSignedIn() const = 0;
    // Every vehicle the client returns carries this account; another account empties its caches.
    virtual void bindAccount(QString accountId, QString accountLabel) = 0;
    // True when the provider accepted the credentials; false, not an error, for a refusal.
    virtual QCoro::Task<bool> login(QString username, QString password) = 0;
    virtual QCoro::Task<QList<GpsVehicle>> fetchVehicles() = 0;
    // Streams the range in chunks to `listening`; ends with the last event (the stream's failure is
    // thrown).
    virtual QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery query, GpsHistoryListening listening) = 0;
    // The whole range as one list; GpsHistoryIncompleteException when a chunk failed.
    virtual QCoro::Task<QList<GpsHistoryPoint>> historyPoints(GpsHistoryQuery query);
    virtual QCoro::Task<std::optional<GpsFuelSummary>> fuelSummary(QString vehicleId, Instant from, Instant to) = 0;
    // Litres per 100 km over the period, or none; by default the fuel summary's.
    virtual QCoro::Task<std::optional<double>> fuelUsed(QString vehicleId, Instant from, Instant to);
    // The same over the 30 days before now.
    virtual QCoro::Task<std::optional<double>> fuelLast30Days(QString vehicleId) = 0;
    virtual QCoro::Task<std::optional<GpsOdometerSummary>> odometerSummary(QString vehicleId, Instant from, Instant to) = 0;
    // The fuel and the odometer of one period from one read; none from a provider without such a
    // read (the default).
    virtual QCoro::Task<std::optional<GpsPeriodTelemetry>> periodTelemetry(QString vehicleId, Instant from, Instant to);
    // The selected vehicle with the details only a further request gives; the vehicle as it is by
    // default.
    virtual QCoro::Task<GpsVehicle> enrichVehicleDetails(GpsVehicle vehicle);
    // Drops the session and the caches, keeps the account.
    virtual void clearSession() = 0;
    // clearSession() and drops the account.
    virtual void signOut() = 0;
    // Ends the client: its calls in flight stop.
    virtual void dispose() = 0;
};

// Listens to a stream to its end: the last event's points; none without events.
QCoro::Task<QList<GpsHistoryPoint>> collectHistoryPoints(GpsProviderClient& client, GpsHistoryQuery query);

} // namespace quorvane
