#pragma once

// Work orders read by id: at most 100 ids to a query (the filter stays short), four queries at a
// time, the answers put back in the order the ids were asked in.

#include "core/backend/RestQuery.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

class BackendClient;

inline constexpr int kTripIdChunk = 100;

// Trimmed, blank ones dropped, each once at its first place.
QList<QString> distinctTripIds(const QList<QString>& ids);
// The distinct ids in consecutive chunks of 100 (the last may be shorter).
QList<QList<QString>> chunkTripIds(const QList<QString>& ids);
// One chunk of the company's work orders: every column, or with `finance` only the numbers,
// plates and prices the dashboards use.
RestQuery selectTripsByIds(BackendClient& client, const QString& companyId, const QList<QString>& chunk, bool finance);
// The fetched work orders in the order of `ids` (trimmed): an id without one is skipped, an id
// asked twice gives its work order twice; of two fetched with one id the later counts.
QList<Trip> orderTripsByIds(const QList<QString>& ids, const QList<Trip>& fetched);

} // namespace quorvane
