#pragma once

// The work-order repository's reads by id, of the active work orders and over periods, for callers that use
// nothing else of it: they include this header, not TripsRepository.h, and are not rebuilt when
// the rest of the repository's interface changes. Each answers what the repository's function it
// names does (TripsRepository.h), through its caches.

#include "core/runtime/Instant.h"
// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripsRepositoryTypes.h"
#endif

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

// TripsRepository::fetchTrip.
QCoro::Task<std::optional<Trip>> fetchTripFrom(TripsRepository& trips, QString id, bool forceRefresh = false);
// TripsRepository::fetchTripsByIds.
QCoro::Task<QList<Trip>> fetchTripsByIdsFrom(TripsRepository& trips, QList<QString> ids);
// TripsRepository::activeTrips.
QCoro::Task<QList<Trip>> activeTripsFrom(TripsRepository& trips);
// TripsRepository::fetchActiveTripsWithTruck.
QCoro::Task<QList<Trip>> activeTripsWithTruckFrom(TripsRepository& trips);
// TripsRepository::invalidateTrip: the work order's cached reads are read afresh.
void invalidateTripIn(TripsRepository& trips, const QString& id);
// TripsRepository::fetchTripsFirstStopWithin.
QCoro::Task<QList<Trip>> fetchTripsFirstStopWithinFrom(TripsRepository& trips, Instant createdBefore,
    Instant changedSince, QDate firstDay, QDate lastDay, std::function<bool()> wanted = {}, TripPageFilter keep = {},
    bool withCancelled = false);
// TripsRepository::fetchFinanceOrderStatusTrips.
QCoro::Task<QList<Trip>> fetchFinanceOrderStatusTripsFrom(TripsRepository& trips, std::optional<QString> companyId,
    Instant from, Instant to);

} // namespace quorvane
