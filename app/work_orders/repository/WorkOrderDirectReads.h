#pragma once

// The reads that go to `trips` every time, past the repository's caches: the table's first page,
// count and pages read straight from the table, the table search's reads on a backend without the
// list procedures, the invoice editor's work-order picker, the references invoice matching reads
// and the active work orders. TripsRepository owns one and answers these reads through it; it
// gives the company and the encryption.

#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripsRepositoryTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepositoryShared;

class BackendClient;
class FieldEncryption;
struct TripReference;

class WorkOrderDirectReads {
public:
    WorkOrderDirectReads(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption);

    // What TripsRepository's functions of the same names say.
    QCoro::Task<FirstTripPage> fetchFirstTripPage();
    QCoro::Task<qint64> countTrips();
    QCoro::Task<QList<Trip>> fetchActiveTripsWithTruck();
    QCoro::Task<QList<Trip>> fetchTripPageFromTable(qint64 offset, qint64 limit, QString column, bool ascending);
    QCoro::Task<QList<Trip>> fetchTripPage(TripTablePageRequest request);
    QCoro::Task<std::optional<Trip>> activeTripForPlates(QList<QString> plateCandidates);
    QCoro::Task<QList<Trip>> activeTrips();
    QCoro::Task<QList<Trip>> fetchTripsByTripNumber(QString tripNumber);
    QCoro::Task<QList<TripReference>> loadTripReferences();
    QCoro::Task<QList<Trip>> searchWorkOrdersByNumber(QString text);
    QCoro::Task<QList<Trip>> fetchRecentWorkOrders();
    QCoro::Task<QList<Trip>> fetchTripsForSearch(QString companyId, WorkOrderSearchFilters filters, QStringList statuses);

private:
    TripsRepositoryShared& m_shared;
    BackendClient& m_client;
    FieldEncryption& m_encryption;
    // Active work orders whose row did not read, each logged once.
    QSet<QString> m_unreadableActiveTrips;
};

} // namespace quorvane
