#pragma once

// The work-order repository's reads by id and of the active work orders, for callers that use
// nothing else of it: they include this header, not TripsRepository.h, and are not rebuilt when
// the rest of the repository's interface changes. Each answers what the repository's function it
// names does (TripsRepository.h), through its caches.

#include "core/runtime/Instant.h"
// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QList>
#include <QString>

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

} // namespace quorvane
