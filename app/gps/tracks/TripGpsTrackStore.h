#pragma once

// The GPS samples and the snapshot of each work order as the backend keeps them
// (trip_gps_history, trip_gps_snapshots): samples read in pages of 500 by id, past any cap of the
// server on one answer, and written in chunks of 500 (a sample of the same device and time is
// replaced); the snapshot's route written so that a concurrent writer of other inputs wins. The
// backend's policies confine every read and write to the caller's company.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "partners/api/GpsLoadingVisitService.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The row of a provider sample for a work order: position, speed, heading, odometer, fuel level
// (else the first fuel sensor), engine (else ignition), and raw_data with its four keys only.
Json tripGpsHistoryRow(const QString& tripId, const QString& deviceId, const GpsHistoryPoint& point);
// A stored row as a sample; a row without its id, work order, readable time or numeric position
// fails with StateError.
GpsHistoryPoint gpsPointFromHistoryRow(const Json& row);

class BackendTripGpsTracks final : public TripGpsHistoryStore {
public:
    static constexpr int kPageRows = 500;
    static constexpr int kWriteChunk = 500;
    static constexpr int kTripsPerRead = 100;

    explicit BackendTripGpsTracks(BackendClient& client) : m_client(client) {}

    // The samples of each work order by time; fails with "GPS history pagination did not advance"
    // when a page repeats the cursor, and with the backend's error.
    QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> readPoints(QList<QString> tripIds) override;
    QCoro::Task<void> storePoints(QString tripId, QString deviceId, QList<GpsHistoryPoint> points) override;
    QCoro::Task<std::optional<TripGpsStoredRoute>> readSnapshotRoute(QString tripId, QString fingerprint) override;

    // The snapshots of the work orders by id, 100 work orders a read, without the polyline itself.
    QCoro::Task<QHash<QString, TripGpsSnapshot>> readSnapshots(QList<QString> tripIds);
    // The result columns of the work order's snapshot; a stored route of other inputs is dropped.
    QCoro::Task<void> upsertResult(QString status, Json payload, std::optional<Instant> expiresAt, QString fingerprint,
        QString tripId);
    // The route columns of the work order's snapshot. A new row starts as "missingGpsData"; a row
    // of other inputs is reset to them; the update applies only while the row is as it was read.
    QCoro::Task<void> storeRoute(Instant capturedAt, QString fingerprint, QList<QList<double>> polyline,
        Instant windowEnd, Instant windowStart, QString tripId) override;
    // A completed work order's snapshot that still carries the older plain fingerprint of the
    // same inputs gets their completed form, which a later change of the distance alone keeps
    // matching. `truckLinks` reads the company's truck links (asked only then). Other rows, a
    // missing row and a backend without the table are left alone; other failures pass on.
    using TruckLinksRead = std::function<QCoro::Task<QList<GpsTruckProviderLink>>()>;
    QCoro::Task<void> upgradeLegacyFingerprint(Trip trip, TruckLinksRead truckLinks);

private:
    BackendClient& m_client;
};

} // namespace quorvane
