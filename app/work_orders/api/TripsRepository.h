#pragma once

// The application's one access point to the company's work orders: reads through caches shared
// by every screen, writes that draw numbers on the server and never overwrite a newer change, and
// a realtime feed that empties the caches when any work order of the company changes.

#include "core/backend/SharedFlight.h"
#include "core/backend/WindowedListCache.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/Json.h"
#include "core/util/InsertionOrderedMap.h"
#include "core/util/TtlKeyedCache.h"
#include "core/util/TtlLookupCache.h"
// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/PeriodWorkOrder.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/api/TripsRepositoryTypes.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/api/WorkOrderTotals.h"
#include "work_orders/api/TripSavePayload.h"
#endif

#include <QDate>
#include <QHash>
#include <QSet>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class Clock;
class RealtimeChannel;
class RestQuery;
struct TripsByIdLoad;
class WorkOrderByIdReads;
class WorkOrderDirectReads;
class WorkOrderListRepository;
class WorkOrderWindowReads;
class WorkOrderWrites;
class TripsRepositoryShared;
struct TripReference;

class TripsRepository : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstPageSize = kFirstTripPageSize;

    TripsRepository(BackendClient& client, FieldEncryption& encryption, Clock& clock, QObject* parent = nullptr);
    ~TripsRepository() override;

    BackendClient& client() const { return m_client; }

    // The company's own name: the other party of its own work orders in table rows and search.
    void setCompanyName(std::optional<QString> name);
    const std::optional<QString>& companyName() const;

    // StateError "Encryption is not initialized for trip access" when no company key can be held.
    QCoro::Task<void> ensureEncryptionReady();
    // The signed-in user's company, remembered for 60 s per user; StateError without one.
    QCoro::Task<QString> currentCompanyId();

    // --- reads ---
    // The company's work orders whose first stop day, as the database reckons it (the stop's own
    // wall-clock day, the creation day in Sofia without stops), is within [firstDay, lastDay], of
    // those created before `createdBefore` that were created, changed or are due since
    // `changedSince`; cancelled ones left out unless `withCancelled`. The days bound the read in
    // the database (read in pages from the dispatch relation): a StateError without both, nothing
    // when the last is before the first. Not cached: the caller keeps what it needs, and applies
    // its exact rule to what comes back, with a day to spare on each side. Once `wanted` answers
    // false no further page is asked for and the read fails with a StateError.
    // What `keep` leaves of a read's work orders: see TripPageFilter.
    using TripPageFilter = quorvane::TripPageFilter;
    QCoro::Task<QList<Trip>> fetchTripsFirstStopWithin(Instant createdBefore, Instant changedSince, QDate firstDay,
        QDate lastDay, std::function<bool()> wanted = {}, TripPageFilter keep = {}, bool withCancelled = false);
    // The same read, each decoded part of a page made into what `digest` keeps of it as it is
    // decoded, handed back as the pages came (in id order): no list of the period's whole work
    // orders is made, and no more of them are held at once than the pages being decoded.
    QCoro::Task<std::vector<QList<PeriodWorkOrder>>> fetchTripPagesFirstStopWithin(Instant createdBefore,
        Instant changedSince, QDate firstDay, QDate lastDay, std::function<bool()> wanted, PeriodWorkOrderDigest digest,
        bool withCancelled = false);
    // The same read, each work order's mark (none: left out) as its page is decoded, in id order:
    // a caller that picks a few of a period's work orders holds the marks of the period, not its
    // work orders.
    QCoro::Task<QList<TripTimeMark>> fetchTripMarksFirstStopWithin(Instant createdBefore, Instant changedSince,
        QDate firstDay, QDate lastDay, TripTimeMarker mark, bool withCancelled = false);
    QCoro::Task<std::optional<Trip>> fetchTrip(QString id, bool forceRefresh = false);
    // The company's work orders on an outgoing invoice that is not cancelled: named by the
    // invoice or by one of its lines. Empty while the backend has no invoices.
    QCoro::Task<QSet<QString>> loadInvoicedTripIds();
    // In the order asked, those that exist; absent ones are remembered as such for 300 s.
    QCoro::Task<QList<Trip>> fetchTripsByIds(QList<QString> ids);
    // One page of the work-order table for the query, with the number of all matching work
    // orders: through the backend's list procedures where they can answer it, from the cached
    // base list filtered here where they cannot; on a backend without them the load fails.
    // Kept 300 s per query (at most 32), equal loads shared, transient failures tried again.
    QCoro::Task<WorkOrderListPage> fetchWorkOrderListPage(WorkOrderListQuery query);
    // The totals of every work order matching the query (reduced with forTotals), summed from six
    // columns of the list procedures 500 rows at a time; kept 300 s per user, company and reduced
    // query (at most 32), equal loads shared, transient failures tried again. "Incomplete
    // work-order totals response" when the rows end before the announced count.
    QCoro::Task<WorkOrderListTotals> fetchWorkOrderListTotals(WorkOrderListQuery query);
    // The narrow finance rows (numbers, plates, prices) of the ids, in their order; each id kept
    // 300 s, found or not, for the user and company it was read for.
    QCoro::Task<QList<Trip>> fetchFinanceTripsByIds(QList<QString> ids);
    // The work orders whose dispatch days (first stop to last stop's end, or the expected
    // completion) meet [start, end): empty unless end is after start; kept 60 s per window.
    QCoro::Task<QList<Trip>> fetchDispatchWindow(QString companyId, Instant start, Instant end);
    // The finance order-status rows (trips_finance_order_status) whose first loading day is on or
    // after `from`'s day and before `to`'s, through a window cache kept per user and company (none:
    // the signed-in user's company).
    QCoro::Task<QList<Trip>> fetchFinanceOrderStatusTrips(std::optional<QString> companyId, Instant from, Instant to);
    QCoro::Task<FirstTripPage> fetchFirstTripPage();
    QCoro::Task<qint64> countTrips();
    QCoro::Task<QList<Trip>> fetchActiveTripsWithTruck();
    // One page of the table read straight from trips (the path used when the list procedures are
    // not there): ordered by `column` then id, `limit` rows from `offset`.
    QCoro::Task<QList<Trip>> fetchTripPageFromTable(qint64 offset, qint64 limit, QString column, bool ascending);
    QCoro::Task<QList<Trip>> fetchTripPage(TripTablePageRequest request);
    // The newest active work order of the company whose truck plate key is one of the candidates'
    // keys, decrypted; none when there is none.
    QCoro::Task<std::optional<Trip>> activeTripForPlates(QList<QString> plateCandidates);
    // The company's work orders with status "active" or "in_progress", newest first.
    QCoro::Task<QList<Trip>> activeTrips();
    // The table search's reads (on a backend without the list procedures), decrypted, newest
    // created first. By number: the company's work orders with exactly this number.
    QCoro::Task<QList<Trip>> fetchTripsByTripNumber(QString tripNumber);
    // Every work order of the company as the invoice reference matching reads it (id, trip
    // number, the customer's order number), read in pages of kTripReferencePage by id until a
    // short page, so that no row cap of the server cuts the list.
    static constexpr qint64 kTripReferencePage = kTripReferencePageSize;
    QCoro::Task<QList<TripReference>> loadTripReferences();
    // The invoice editor's work-order picker: the company's work orders whose number contains the
    // trimmed text literally ("%", "_" and "\" match themselves), case ignored, all columns,
    // decrypted, newest created first, at most 10. A blank text gives the 10 newest.
    QCoro::Task<QList<Trip>> searchWorkOrdersByNumber(QString text);
    QCoro::Task<QList<Trip>> fetchRecentWorkOrders();
    // The company's work orders created in [dateFrom, dateTo) with one of `statuses` (any status
    // when empty), completed ones only when the search asks; read in pages of 500.
    QCoro::Task<QList<Trip>> fetchTripsForSearch(QString companyId, WorkOrderSearchFilters filters,
                                                 QStringList statuses = {});

    // --- writes ---
    // A new work order numbered by the server (the month's next number).
    QCoro::Task<Trip> createTripWithUniqueNumber(TripSaveValues values);
    // A new work order under a typed number; DuplicateTripNumberError when it is taken.
    QCoro::Task<Trip> createTripWithNumber(TripSaveValues values, QString number);
    // A new work order that a backend procedure creates (the order-table imports): the row of
    // `values`, encrypted, goes as "p_payload" beside `arguments`; the created row comes back
    // decrypted. The server numbers it and answers a repeated request with the same work order;
    // an answer that is no object fails with StateError `invalidAnswer`.
    QCoro::Task<Trip> createTripThroughProcedure(QString procedure, Json arguments, TripSaveValues values,
        QString invalidAnswer);
    // Updates the work order under the revision check: with `expectedUpdatedAt` (the revision the
    // editor loaded) a colleague's save since then fails with RevisionConflictError and nothing
    // is written. DuplicateTripNumberError when the number is taken.
    QCoro::Task<Trip> updateTrip(TripSaveValues values, QString id, QString number,
        std::optional<Instant> expectedUpdatedAt, bool writeSupplierContractorId = false,
        bool alwaysWriteCustomerId = false);
    // Fails with RevisionConflictError when the work order no longer carries the revision the
    // editor loaded, so that a stale save can be refused before it writes anything else.
    QCoro::Task<void> ensureTripRevision(QString id, Instant expectedUpdatedAt);
    // Marks every stop (or the one at `stopIndex`) done or not, under the revision check, and the
    // status with it (tripStatusForCompletedStops); read again and retried when another write
    // came between. "This activity no longer exists…" for an index without a stop.
    QCoro::Task<Trip> setStopCompletion(QString id, std::optional<int> stopIndex, bool completed);
    // Writes the arrival and completion fields of every stop (completion, confirmed arrival,
    // geofence entry, pending GPS proof, its source and distance; the stops' other keys stay as
    // stored) and `status`, under the revision `read` was loaded at. The stored work order;
    // RevisionConflictError when the row has another revision or another number of
    // stops (nothing is written then).
    QCoro::Task<Trip> writeTripActivityCompletion(QList<TripActivity> stops, QString status, Trip read);
    // Releases what hangs on the work order (beforeDelete), deletes it and reads it back: "Failed
    // to delete trip: Record still exists" when it is still there. False when there was none.
    QCoro::Task<bool> deleteTrip(QString id);
    // Every id matching the query, in list order (its unpaged list page).
    QCoro::Task<QList<QString>> fetchMatchingTripIds(WorkOrderListQuery query);
    // Writes a stored status text on one work order, without a revision check, and answers the
    // stored record: "Failed to update trip status - trip not found with ID: <id>" when no row
    // comes back. updated_at goes as UTC with "Z". Completed and cancelled work orders have their
    // geofences deactivated (deactivateTripGeofences) before the caches are cleared.
    QCoro::Task<Trip> updateTripStatus(QString tripId, QString newStatus);
    // Every stop completed and the status with it; the stops' geofences released in the background.
    QCoro::Task<Trip> completeTrip(QString tripId);
    // Completes the work orders an invoice covers, 100 at a time, through the backend procedure
    // or, on a backend without it, one by one.
    QCoro::Task<void> completeInvoicedWorkOrders(QList<QString> ids);

    // The plate to store: the fleet truck's when a truck id is given, else the typed one;
    // "Either truck ID or plate number is required" when neither gives a text.
    QCoro::Task<QString> resolveTruck(std::optional<QString> truckId, std::optional<QString> typedPlate);
    // Sets the work order's PDF address (the company's own work order only); the updated work
    // order.
    QCoro::Task<Trip> updateTripPdfUrl(QString id, QString url);
    // The link of a stored work-order PDF, through updateTripPdfUrl: the record it returns (with the
    // server's updated_at) is the one callers hand on. "Failed to update trip PDF URL - trip not
    // found with ID: <id>" when the work order is not there.
    QCoro::Task<Trip> storeTripPdfUrl(QString id, QString reference);
    // Stores the driven route of the company's own work order as [latitude, longitude] pairs,
    // stamped now in UTC; every cache is read afresh.
    QCoro::Task<void> saveActualRoutePolyline(QList<QList<double>> pairs, QString id);
    // Stores the GPS odometer distance measured over the work order's window, with its capture
    // time, both in UTC; nothing on a backend without the column. Every cache is read afresh.
    QCoro::Task<void> saveActualDistance(Instant capturedAt, QString id, double meters);
    // Records the driver-instruction pair (record_driver_briefs, which leaves updated_at as it
    // was); the updated work order. "Failed to update driver documents for
    // work order" when no row was updated.
    QCoro::Task<Trip> saveDriverBriefUrls(QString bgUrl, QString enUrl, Instant generatedAt, Instant sourceUpdatedAt, QString id);
    // Inserts with a client-chosen id, re-reading instead of inserting twice after a lost answer.
    // On a backend without the predictive ETA column the row is written once more without it.
    QCoro::Task<Json> insertTripRow(Json row);
    // The revision-checked update of one row (updateRowWithRevision), with the same second try.
    QCoro::Task<Json> updateTripRow(QString id, Json row, std::optional<Instant> expectedUpdatedAt);
    // A quick edit of the loaded work order `opened`: only the column groups that differ in
    // `edited` (buildQuickEditUpdatePayload) and, for the stop `stopIndex`, its date and window
    // end in the stored stops and editor rows, all under the revision `opened` was loaded at. The
    // saved work order, or `opened` itself when nothing differs; RevisionConflictError when a
    // colleague saved meanwhile (nothing is written then).
    QCoro::Task<Trip> saveQuickEdit(Trip opened, Trip edited, std::optional<int> stopIndex);

    // The option values of the table's column filters for the query's search part; kept 600 s,
    // at most 16 queries.
    QCoro::Task<QList<std::pair<QString, QStringList>>> fetchColumnFilterOptions(WorkOrderListQuery query);

    // --- where other features enter ---
    // After every stored create or update (the address book learns the stops); must not block.
    void setAfterSave(std::function<void(const Trip&)> afterSave);
    // Before a delete (the arrival geofences and their links are released); its failure stops it.
    void setBeforeDelete(std::function<QCoro::Task<void>(QString id)> beforeDelete);

    // After invoice completion (the geofence service enters here): releases the arrival geofences
    // of a completed work order's stops. Runs in the background; its failure is only reported.
    using ReleaseStopGeofences = quorvane::ReleaseStopGeofences;
    void setReleaseStopGeofences(ReleaseStopGeofences release);
    // Deactivates the geofences of a work order that is completed or cancelled; awaited by
    // updateTripStatus. Nothing until the GPS area supplies it.
    using DeactivateTripGeofences = quorvane::DeactivateTripGeofences;
    void setDeactivateTripGeofences(DeactivateTripGeofences deactivate);

    // --- caches ---
    void clearAllCaches();
    void clearColumnValuesCache();
    void clearDispatchWindowCache();
    // Every cache: clearAllCaches.
    void invalidateAll();
    // The list pages, the by-id results and their loads' generations.
    void clearPageCaches();
    void invalidateTrip(const QString& id);

    // Listens for changes of the company's work orders; each one empties the caches and emits
    // workOrdersChanged. Closed with the repository.
    void openWorkOrderListInvalidationFeed();
    // Whether the feed has been subscribed (its changes are heard from then on).
    bool isInvalidationFeedReady() const { return m_feedReady; }

signals:
    void workOrdersChanged();
    // Work orders this repository rewrote on the backend besides an editor's save (completed by
    // their invoice): an editor open on one takes its new revision.
    void workOrdersRevised(const QList<QString>& ids);
    void invalidationFeedReady();

private:
    BackendClient& m_client;
    QPointer<RealtimeChannel> m_feed;
    bool m_feedReady = false;

    // The work orders by id, full and in the finance form, with their caches.
    std::unique_ptr<WorkOrderByIdReads> m_byIds;
    // The table's list pages, their totals, searches and filter options.
    std::unique_ptr<WorkOrderListRepository> m_lists;
    // The reads over spans of time and their window caches.
    std::unique_ptr<WorkOrderWindowReads> m_windows;
    // The reads that go to `trips` past the caches.
    std::unique_ptr<WorkOrderDirectReads> m_direct;
    // The saves and the other writes, with the hooks where other features enter.
    std::unique_ptr<WorkOrderWrites> m_writes;
    // What the families share: the company, the encryption, the decoder threads, the search
    // tokens' store and the caches. Declared last, so that it is destroyed first: its decoder
    // threads' destructor waits for the decodes still running.
    std::unique_ptr<TripsRepositoryShared> m_shared;
};

} // namespace quorvane
