#pragma once

// The company's work orders by id, in full or in the narrow finance form, each kept for the user
// and company it was read for. TripsRepository owns one and answers these reads through it; it
// gives the company, the encryption and the decoder threads.

#include "core/util/TtlLookupCache.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepositoryShared;

class BackendClient;
class Clock;
class FieldEncryption;
struct TripsByIdLoad;

class WorkOrderByIdReads {
public:
    WorkOrderByIdReads(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption, Clock& clock);

    // What TripsRepository's functions of the same names say.
    QCoro::Task<std::optional<Trip>> fetchTrip(QString id, bool forceRefresh);
    QCoro::Task<QList<Trip>> fetchTripsByIds(QList<QString> ids);
    QCoro::Task<QList<Trip>> fetchFinanceTripsByIds(QList<QString> ids);

    // The full work orders kept; with `finance`, the finance rows too.
    void forget(bool finance);

private:
    QCoro::Task<QHash<QString, Trip>> loadTripsByIds(QString companyId, QList<QString> ids, bool finance);
    // The cache's loader of full work orders by id: the values it holds, and in `own` the same
    // work orders for the read that started the load.
    QCoro::Task<QHash<QString, std::shared_ptr<const Trip>>> loadHeldTripsByIds(QString companyId, QList<QString> ids,
        std::shared_ptr<TripsByIdLoad> own);
    // The work orders of the ids chunk after chunk, read in chunks of 100, at most four chunks at a time.
    QCoro::Task<QList<Trip>> fetchTripsByIdsUncached(QList<QString> ids, QString companyId, bool finance);

    TripsRepositoryShared& m_shared;
    BackendClient& m_client;
    FieldEncryption& m_encryption;
    TtlLookupCache<QString, Trip> m_byId;
    QString m_byIdScope;
    TtlLookupCache<QString, Trip> m_finance;
    QString m_financeScope;
};

} // namespace quorvane
