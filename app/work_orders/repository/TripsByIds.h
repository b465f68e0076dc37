#pragma once

// Work orders read by id: at most 100 ids to a query (the filter stays short), four queries at a
// time, the answers put back in the order the ids were asked in.

#include "core/backend/BackendHttp.h"
#include "core/backend/RestQuery.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr int kTripIdChunk = 100;

// Trimmed, blank ones dropped, each once at its first place.
QList<QString> distinctTripIds(const QList<QString>& ids);
// The distinct ids in consecutive chunks of 100 (the last may be shorter).
QList<QList<QString>> chunkTripIds(const QList<QString>& ids);
// The same for ids already distinct: consecutive chunks of 100, as they are.
QList<QList<QString>> chunkDistinctTripIds(const QList<QString>& distinct);
// One chunk of the company's work orders: every column, or with `finance` only the numbers,
// plates and prices the dashboards use.
RestQuery selectTripsByIds(BackendClient& client, const QString& companyId, const QList<QString>& chunk, bool finance);
// Sends a request built before (see RestQuery::buildRequest) and answers with its body as it
// came; an error answer fails as RestQuery::executeBody fails.
QCoro::Task<QByteArray> readTripsBody(BackendClient& client, BackendRequest request);

// Decoded work orders, each also as the by-id cache holds it: held[i] is a copy of trips[i], made
// where the answer was decoded so that the event loop copies nothing.
struct HeldTrips {
    QList<Trip> trips;
    QList<std::shared_ptr<const Trip>> held;
};
HeldTrips withHeldCopies(QList<Trip> trips);
// The work orders of `parts` (the parts of one answer, in order) in the order of `ids`, which
// are distinct: a work order whose id is not asked is dropped; of two with one id the later
// counts.
HeldTrips inAskedOrder(const QList<QString>& ids, std::vector<HeldTrips> parts);

// What one read's own load found, for that read's answer: the ids it was given and the work
// orders it found for them, in that order.
struct TripsByIdLoad {
    QList<QString> asked;
    QList<Trip> trips;
};
// The answer to `wanted` (distinct): the work orders the read's own load found are taken from
// `own`, the others copied from `held` (the cache's, or another read's load).
QList<Trip> tripsInAskedOrder(const QList<QString>& wanted, const QHash<QString, std::shared_ptr<const Trip>>& held,
    TripsByIdLoad own);

} // namespace quorvane
