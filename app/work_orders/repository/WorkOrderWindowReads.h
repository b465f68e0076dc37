#pragma once

// The company's work orders over spans of days: those whose first stop falls within a span (in
// pages, not kept), the dispatch board's window and the finance order-status window, each of the
// last two kept in a window cache of its own. TripsRepository owns one and answers these reads through it;
// it gives the company, the encryption, the decoder threads and the reads by id ranges.

#include "core/backend/WindowedListCache.h"
#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/PeriodWorkOrder.h"
#include "work_orders/api/TripsRepositoryTypes.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepositoryShared;

class BackendClient;
class Clock;
class FieldEncryption;
class RestQuery;

class WorkOrderWindowReads {
public:
    using TripPageFilter = quorvane::TripPageFilter;

    WorkOrderWindowReads(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption, Clock& clock);

    // What TripsRepository's functions of the same names say.
    QCoro::Task<QList<Trip>> fetchTripsFirstStopWithin(Instant createdBefore, Instant changedSince, QDate firstDay,
        QDate lastDay, std::function<bool()> wanted, TripPageFilter keep, bool withCancelled);
    QCoro::Task<std::vector<QList<PeriodWorkOrder>>> fetchTripPagesFirstStopWithin(Instant createdBefore,
        Instant changedSince, QDate firstDay, QDate lastDay, std::function<bool()> wanted, PeriodWorkOrderDigest digest,
        bool withCancelled);
    QCoro::Task<QList<TripTimeMark>> fetchTripMarksFirstStopWithin(Instant createdBefore, Instant changedSince,
        QDate firstDay, QDate lastDay, TripTimeMarker mark, bool withCancelled);
    QCoro::Task<QList<Trip>> fetchDispatchWindow(QString companyId, Instant start, Instant end);
    QCoro::Task<QList<Trip>> fetchFinanceOrderStatusTrips(std::optional<QString> companyId, Instant from, Instant to);

    // The dispatch and finance order-status windows.
    void forgetDispatchWindows();

private:
    QCoro::Task<QList<Trip>> loadDispatchWindowRows(QString companyId, DateWindow window);
    // The keyset read behind fetchFinanceOrderStatusTrips, 1000 rows a page by id.
    QCoro::Task<QList<Trip>> loadFinanceOrderWindow(QString companyId, DateWindow window);
    // The columns the window reads ask for, without the actual-distance ones on a backend that lacks them.
    QString windowReadColumns() const;
    // The pages of the work orders whose first stop day is within [firstDay, lastDay] (see
    // fetchTripsFirstStopWithin), each decoded part made into what `keep` leaves of it (work
    // orders, or what a caller keeps of them) on the decoding thread.
    template<typename Kept>
    QCoro::Task<std::vector<QList<Kept>>> readFirstStopPages(Instant createdBefore, Instant changedSince, QDate firstDay,
        QDate lastDay, std::function<bool()> wanted, std::function<QList<Kept>(QList<Trip>)> keep, bool withCancelled);
    // The period read's pages of the rows of `base`, each through `keep` on the decoding thread:
    // every range of ids side by side as the repository's id-range reads read them, the pages in
    // id order.
    template<typename Kept>
    QCoro::Task<std::vector<QList<Kept>>> readPeriodPagesInIdRanges(std::function<RestQuery()> base, int pageSize,
        std::function<bool()> wanted, std::function<QList<Kept>(QList<Trip>)> keep);
    template<typename Kept>
    QCoro::Task<std::vector<QList<Kept>>> readPeriodPagesOfIdRange(std::function<RestQuery()> base, int pageSize,
        std::optional<QString> from, std::optional<QString> to, std::function<bool()> wanted,
        std::function<QList<Kept>(QList<Trip>)> keep);

    TripsRepositoryShared& m_shared;
    BackendClient& m_client;
    FieldEncryption& m_encryption;
    bool m_actualDistanceColumns = true;
    WindowedListCache<Trip> m_dispatchCache;
    QString m_dispatchScope;
    WindowedListCache<Trip> m_financeCache;
    QString m_financeWindowScope;
};

} // namespace quorvane
