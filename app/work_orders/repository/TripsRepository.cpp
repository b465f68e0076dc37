// What every read and write of the repository starts from (the company, the encryption); the
// clearing of the caches, and the realtime feed that empties them. The reads and writes themselves
// are done by the classes of each family (WorkOrderByIdReads, WorkOrderListRepository,
// WorkOrderWindowReads, WorkOrderDirectReads, WorkOrderWrites), which this one owns and answers
// through.

#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryReads.h"

#include "work_orders/repository/TripsRepositoryInternal.h"
#include "work_orders/repository/TripsRepositoryShared.h"
#include "work_orders/repository/WorkOrderByIdReads.h"
#include "work_orders/repository/WorkOrderDirectReads.h"
#include "work_orders/repository/WorkOrderListRepository.h"
#include "work_orders/repository/WorkOrderWindowReads.h"
#include "work_orders/repository/WorkOrderWrites.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/OwnerGone.h"
#include "extraction/api/WorkOrderReferences.h"
#include "work_orders/records/TripRows.h"

#include <functional>
#include <memory>

namespace quorvane {

// Answers calls on work orders by handing each to one of five family objects, which all work on
// one shared object. That shared object holds the company name, the remembered company id, the key
// loader and the decoder threads, so a family asks it for a ready company and a cache scope. Most
// calls start the family's coroutine, keep its task in a named local and await it, so results and
// failures pass through unchanged. Cache clearing runs the other way: a family can ask the shared
// object, which calls back here, and the realtime feed empties the caches by the same path.
TripsRepository::TripsRepository(BackendClient& client, FieldEncryption& encryption, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_shared(std::make_unique<TripsRepositoryShared>(*this, client, encryption, clock))
{
    // Each family takes a reference to *m_shared, so the shared object has to exist before the
    // first of them is made and has to outlive them all.
    m_byIds = std::make_unique<WorkOrderByIdReads>(*m_shared, client, encryption, clock);
    m_lists = std::make_unique<WorkOrderListRepository>(*m_shared, client, encryption, clock);
    m_windows = std::make_unique<WorkOrderWindowReads>(*m_shared, client, encryption, clock);
    m_direct = std::make_unique<WorkOrderDirectReads>(*m_shared, client, encryption);
    m_writes = std::make_unique<WorkOrderWrites>(*m_shared, client, encryption, clock);
}

TripsRepository::~TripsRepository()
{
    // m_feed is set only once openWorkOrderListInvalidationFeed has run; a repository that never
    // opened the feed has no channel to take back. The channel belongs to the client's realtime
    // connection, not to this object, so it has to be removed here or it would stay subscribed.
    if (m_feed)
        m_client.realtime().removeChannel(m_feed);
}

void TripsRepository::setCompanyName(std::optional<QString> name)
{
    m_shared->setCompanyName(std::move(name));
}

// The answer is a reference, not a copy: it ends with the repository and a later setCompanyName
// can change what it refers to. Code that waits between reading and using the name should copy it
// first.
const std::optional<QString>& TripsRepository::companyName() const
{
    return m_shared->companyName();
}

QCoro::Task<void> TripsRepository::ensureEncryptionReady()
{
    // The task is kept in a named local and then moved into the await, for the compiler reason
    // given in the shared ensureEncryptionReady below. Every coroutine that forwards to a family
    // or to the shared object has this shape; joining the two lines into one brings the temporary
    // back.
    QCoro::Task<void> readying = m_shared->ensureEncryptionReady();
    co_await std::move(readying);
}

QCoro::Task<QString> TripsRepository::currentCompanyId()
{
    QCoro::Task<QString> reading = m_shared->currentCompanyId();
    co_return co_await std::move(reading);
}

// --- what the families share -------------------------------------------------------------------

TripsRepositoryShared::TripsRepositoryShared(TripsRepository& owner, BackendClient& client,
    FieldEncryption& encryption, Clock& clock)
    : m_owner(owner), m_client(client), m_clock(clock), m_encryption(encryption), m_loader(client, encryption.service())
{
    // As many as the reads that are decoded side by side (the list's chunks, the reads by id).
    m_decoders.setMaxThreadCount(8);
}

TripsRepositoryShared::~TripsRepositoryShared() = default;

QCoro::Task<void> TripsRepositoryShared::ensureEncryptionReady()
{
    static constexpr char kTripEncryptionNotReady[] = "Encryption is not initialized for trip access";
    // Arguments of awaited calls are named throughout: GCC 12 destroys a temporary that an
    // awaited call takes by value twice.
    const QString failure = QString::fromLatin1(kTripEncryptionNotReady);
    // The load goes on with a loader of its own frame: the repository may end while it waits.
    CompanyKeyLoader loader = m_loader;
    // The qualified name is needed: inside this class the bare name finds this very method, which
    // takes no arguments, and the lookup stops there. The namespace's function does the work with
    // the local loader, and after the await no member is touched, so no lifetime ticket is needed.
    co_await quorvane::ensureEncryptionReady(loader, failure);
}

// Answers from memory while the same user asks within a minute, otherwise reads the company again.
// The age limit is inclusive: an id fetched at 10:00:00 still answers at exactly 10:01:00 and is
// read anew one microsecond later. A change of user misses at once, however young the id is,
// because the user it was read for is compared too.
QCoro::Task<QString> TripsRepositoryShared::currentCompanyId()
{
    const QString user = requireCurrentUserId(m_client);
    // Taken before the request, so the minute counts from when the question was asked and not from
    // when the answer came: a request that takes 5 seconds leaves about 55 seconds of use.
    const Instant now = m_clock.now();
    // Returned as a copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would
    // empty the remembered id.
    if (m_companyId && m_companyUser == user && now.microsSinceEpoch() - m_companyFetchedAt.microsSinceEpoch() <= 60'000'000)
        co_return QString(*m_companyId);
    // The ticket has to be taken before the await. Afterwards `this` may be gone, and the local
    // ticket is the only thing that can be asked about it without touching a member.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<QString> company = co_await resolveCurrentCompanyId(m_client);
    // Comes before every use of a member below. When the shared object ended during the wait, the
    // caller gets OwnerGoneError and the company just read is dropped.
    if (!alive)
        throw OwnerGoneError();
    // Thrown before anything is remembered: a user without a company is looked up again on the
    // next call, and an id remembered earlier stays as it was. An absent id and an empty one count
    // the same.
    if (!company || company->isEmpty())
        throw StateError(u"User is not assigned to a company"_qs);
    // The id, its user and its time belong together and are set with no await between them, so no
    // other coroutine on this thread can see a new id beside an old user. `company` is const, so
    // both this assignment and the co_return below copy it.
    m_companyId = company;
    m_companyUser = user;
    m_companyFetchedAt = now;
    co_return *company;
}

// The usual start of a read or write that needs both the keys and the company: the keys first,
// then the company id. If the keys fail to load, the company is never asked for.
QCoro::Task<QString> TripsRepositoryShared::readyCompanyId()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    co_await ensureEncryptionReady();
    // The wait for the keys can outlast this object, since that load runs on its own copy of the
    // loader. currentCompanyId reads members from its first line, so it must not be called before
    // this check.
    if (!alive)
        throw OwnerGoneError();
    co_return co_await currentCompanyId();
}

// Joins user and company with a colon: user "u1" in company "c1" gives "u1:c1". With the user in
// the text, two accounts of one company get different scopes, and so does one account that moves
// to another company. The user is read at the time of the call, so a text made before a change of
// account no longer matches one made after it.
QString TripsRepositoryShared::scopeText(const QString& companyId) const
{
    return requireCurrentUserId(m_client) + u':' + companyId;
}

// Lets a family that holds only the shared object empty the caches of all the others too: the
// owner knows every family, the families do not know each other.
void TripsRepositoryShared::clearAllCaches()
{
    m_owner.clearAllCaches();
}

// --- caches and realtime -------------------------------------------------------------------------

void TripsRepository::clearColumnValuesCache()
{
    m_lists->clearColumnValues();
}

// Drops the list pages and the work orders held by id together, since both hold copies of the same
// rows. The column values and the dispatch windows stay; clearAllCaches takes those as well.
void TripsRepository::clearPageCaches()
{
    m_lists->clearPages();
    m_byIds->forget(true);
}

// --- by id, through the reads by id ------------------------------------------------------------

QCoro::Task<std::optional<Trip>> TripsRepository::fetchTrip(QString id, bool forceRefresh)
{
    // A QCoro task starts running when it is made, so the read is under way from this line and the
    // await only collects its result. The arguments came by value and are moved on into the
    // family's coroutine, so nothing refers to the caller's variables during the wait.
    QCoro::Task<std::optional<Trip>> reading = m_byIds->fetchTrip(std::move(id), forceRefresh);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsByIds(QList<QString> ids)
{
    QCoro::Task<QList<Trip>> reading = m_byIds->fetchTripsByIds(std::move(ids));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchFinanceTripsByIds(QList<QString> ids)
{
    QCoro::Task<QList<Trip>> reading = m_byIds->fetchFinanceTripsByIds(std::move(ids));
    co_return co_await std::move(reading);
}

// --- over spans of time, through the window reads ----------------------------------------------

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsFirstStopWithin(Instant createdBefore, Instant changedSince,
    QDate firstDay, QDate lastDay, std::function<bool()> wanted, TripPageFilter keep, bool withCancelled)
{
    // `wanted` and `keep` are moved into the reading coroutine and live in it. Whatever they
    // capture by reference has to last until this task has finished, not just until the call
    // returns.
    QCoro::Task<QList<Trip>> reading = m_windows->fetchTripsFirstStopWithin(createdBefore, changedSince, firstDay,
        lastDay, std::move(wanted), std::move(keep), withCancelled);
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<QList<PeriodWorkOrder>>> TripsRepository::fetchTripPagesFirstStopWithin(Instant createdBefore,
    Instant changedSince, QDate firstDay, QDate lastDay, std::function<bool()> wanted, PeriodWorkOrderDigest digest,
    bool withCancelled)
{
    // The lists are handed on as the window reads grouped them; nothing is joined or reordered
    // here.
    QCoro::Task<std::vector<QList<PeriodWorkOrder>>> reading = m_windows->fetchTripPagesFirstStopWithin(createdBefore,
        changedSince, firstDay, lastDay, std::move(wanted), std::move(digest), withCancelled);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<TripTimeMark>> TripsRepository::fetchTripMarksFirstStopWithin(Instant createdBefore, Instant changedSince,
    QDate firstDay, QDate lastDay, TripTimeMarker mark, bool withCancelled)
{
    QCoro::Task<QList<TripTimeMark>> reading = m_windows->fetchTripMarksFirstStopWithin(createdBefore, changedSince,
        firstDay, lastDay, std::move(mark), withCancelled);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchDispatchWindow(QString companyId, Instant start, Instant end)
{
    QCoro::Task<QList<Trip>> reading = m_windows->fetchDispatchWindow(std::move(companyId), start, end);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchFinanceOrderStatusTrips(std::optional<QString> companyId, Instant from,
    Instant to)
{
    // No company is filled in here: an absent companyId goes on as absent, and the window reads
    // decide what it means.
    QCoro::Task<QList<Trip>> reading = m_windows->fetchFinanceOrderStatusTrips(std::move(companyId), from, to);
    co_return co_await std::move(reading);
}

// --- past the caches, through the direct reads ------------------------------------------------

QCoro::Task<FirstTripPage> TripsRepository::fetchFirstTripPage()
{
    QCoro::Task<FirstTripPage> reading = m_direct->fetchFirstTripPage();
    co_return co_await std::move(reading);
}

QCoro::Task<qint64> TripsRepository::countTrips()
{
    QCoro::Task<qint64> reading = m_direct->countTrips();
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchActiveTripsWithTruck()
{
    QCoro::Task<QList<Trip>> reading = m_direct->fetchActiveTripsWithTruck();
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripPageFromTable(qint64 offset, qint64 limit, QString column, bool ascending)
{
    QCoro::Task<QList<Trip>> reading = m_direct->fetchTripPageFromTable(offset, limit, std::move(column), ascending);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripPage(TripTablePageRequest request)
{
    QCoro::Task<QList<Trip>> reading = m_direct->fetchTripPage(std::move(request));
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<Trip>> TripsRepository::activeTripForPlates(QList<QString> plateCandidates)
{
    QCoro::Task<std::optional<Trip>> reading = m_direct->activeTripForPlates(std::move(plateCandidates));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::activeTrips()
{
    QCoro::Task<QList<Trip>> reading = m_direct->activeTrips();
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsByTripNumber(QString tripNumber)
{
    QCoro::Task<QList<Trip>> reading = m_direct->fetchTripsByTripNumber(std::move(tripNumber));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<TripReference>> TripsRepository::loadTripReferences()
{
    QCoro::Task<QList<TripReference>> reading = m_direct->loadTripReferences();
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::searchWorkOrdersByNumber(QString text)
{
    QCoro::Task<QList<Trip>> reading = m_direct->searchWorkOrdersByNumber(std::move(text));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchRecentWorkOrders()
{
    QCoro::Task<QList<Trip>> reading = m_direct->fetchRecentWorkOrders();
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsForSearch(QString companyId, WorkOrderSearchFilters filters, QStringList statuses)
{
    QCoro::Task<QList<Trip>> reading = m_direct->fetchTripsForSearch(std::move(companyId), std::move(filters), std::move(statuses));
    co_return co_await std::move(reading);
}

// --- the table's reads, through the list repository ----------------------------------------------

QCoro::Task<WorkOrderListPage> TripsRepository::fetchWorkOrderListPage(WorkOrderListQuery query)
{
    QCoro::Task<WorkOrderListPage> reading = m_lists->fetchWorkOrderListPage(std::move(query));
    co_return co_await std::move(reading);
}

QCoro::Task<WorkOrderListTotals> TripsRepository::fetchWorkOrderListTotals(WorkOrderListQuery query)
{
    QCoro::Task<WorkOrderListTotals> reading = m_lists->fetchWorkOrderListTotals(std::move(query));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<QString>> TripsRepository::fetchMatchingTripIds(WorkOrderListQuery query)
{
    QCoro::Task<QList<QString>> reading = m_lists->fetchMatchingTripIds(std::move(query));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<std::pair<QString, QStringList>>> TripsRepository::fetchColumnFilterOptions(WorkOrderListQuery query)
{
    QCoro::Task<QList<std::pair<QString, QStringList>>> reading = m_lists->fetchColumnFilterOptions(std::move(query));
    co_return co_await std::move(reading);
}

// --- the saves and writes, through the writes -------------------------------------------------

QCoro::Task<Trip> TripsRepository::createTripWithUniqueNumber(TripSaveValues values)
{
    QCoro::Task<Trip> writing = m_writes->createTripWithUniqueNumber(std::move(values));
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::createTripWithNumber(TripSaveValues values, QString number)
{
    QCoro::Task<Trip> writing = m_writes->createTripWithNumber(std::move(values), std::move(number));
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::createTripThroughProcedure(QString procedure, Json arguments, TripSaveValues values, QString invalidAnswer)
{
    QCoro::Task<Trip> writing = m_writes->createTripThroughProcedure(std::move(procedure), std::move(arguments), std::move(values), std::move(invalidAnswer));
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::updateTrip(TripSaveValues values, QString id, QString number, std::optional<Instant> expectedUpdatedAt,
    bool writeSupplierContractorId, bool alwaysWriteCustomerId)
{
    QCoro::Task<Trip> writing = m_writes->updateTrip(std::move(values), std::move(id), std::move(number), expectedUpdatedAt,
        writeSupplierContractorId, alwaysWriteCustomerId);
    co_return co_await std::move(writing);
}

QCoro::Task<void> TripsRepository::ensureTripRevision(QString id, Instant expectedUpdatedAt)
{
    QCoro::Task<void> writing = m_writes->ensureTripRevision(std::move(id), expectedUpdatedAt);
    co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::setStopCompletion(QString id, std::optional<int> stopIndex, bool completed)
{
    QCoro::Task<Trip> writing = m_writes->setStopCompletion(std::move(id), stopIndex, completed);
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::writeTripActivityCompletion(QList<TripActivity> stops, QString status, Trip read)
{
    QCoro::Task<Trip> writing = m_writes->writeTripActivityCompletion(std::move(stops), std::move(status), std::move(read));
    co_return co_await std::move(writing);
}

QCoro::Task<bool> TripsRepository::deleteTrip(QString id)
{
    QCoro::Task<bool> writing = m_writes->deleteTrip(std::move(id));
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::updateTripStatus(QString tripId, QString newStatus)
{
    QCoro::Task<Trip> writing = m_writes->updateTripStatus(std::move(tripId), std::move(newStatus));
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::completeTrip(QString tripId)
{
    QCoro::Task<Trip> writing = m_writes->completeTrip(std::move(tripId));
    co_return co_await std::move(writing);
}

// The one write here that signals by itself after the wait. The signal goes out only when the
// write ended without an exception, and it carries the ids exactly as they were given, blank or
// repeated ones included.
QCoro::Task<void> TripsRepository::completeInvoicedWorkOrders(QList<QString> ids)
{
    // The repository may be destroyed while the write is on its way. The QPointer lives in the
    // coroutine's frame and turns null then, so the signal is skipped instead of being sent from a
    // dead object.
    QPointer<TripsRepository> self(this);
    // The ids are copied here, not moved as in the other writes, because the signal below still
    // needs them.
    QCoro::Task<void> writing = m_writes->completeInvoicedWorkOrders(ids);
    co_await std::move(writing);
    if (self)
        emit self->workOrdersRevised(ids);
}

QCoro::Task<QString> TripsRepository::resolveTruck(std::optional<QString> truckId, std::optional<QString> typedPlate)
{
    QCoro::Task<QString> writing = m_writes->resolveTruck(std::move(truckId), std::move(typedPlate));
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::updateTripPdfUrl(QString id, QString url)
{
    QCoro::Task<Trip> writing = m_writes->updateTripPdfUrl(std::move(id), std::move(url));
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::storeTripPdfUrl(QString id, QString reference)
{
    QCoro::Task<Trip> writing = m_writes->storeTripPdfUrl(std::move(id), std::move(reference));
    co_return co_await std::move(writing);
}

QCoro::Task<void> TripsRepository::saveActualRoutePolyline(QList<QList<double>> pairs, QString id)
{
    QCoro::Task<void> writing = m_writes->saveActualRoutePolyline(std::move(pairs), std::move(id));
    co_await std::move(writing);
}

QCoro::Task<void> TripsRepository::saveActualDistance(Instant capturedAt, QString id, double meters)
{
    QCoro::Task<void> writing = m_writes->saveActualDistance(capturedAt, std::move(id), meters);
    co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::saveDriverBriefUrls(QString bgUrl, QString enUrl, Instant generatedAt, Instant sourceUpdatedAt, QString id)
{
    QCoro::Task<Trip> writing = m_writes->saveDriverBriefUrls(std::move(bgUrl), std::move(enUrl), generatedAt, sourceUpdatedAt, std::move(id));
    co_return co_await std::move(writing);
}

QCoro::Task<Json> TripsRepository::insertTripRow(Json row)
{
    QCoro::Task<Json> writing = m_writes->insertTripRow(std::move(row));
    co_return co_await std::move(writing);
}

QCoro::Task<Json> TripsRepository::updateTripRow(QString id, Json row, std::optional<Instant> expectedUpdatedAt)
{
    QCoro::Task<Json> writing = m_writes->updateTripRow(std::move(id), std::move(row), expectedUpdatedAt);
    co_return co_await std::move(writing);
}

QCoro::Task<Trip> TripsRepository::saveQuickEdit(Trip opened, Trip edited, std::optional<int> stopIndex)
{
    QCoro::Task<Trip> writing = m_writes->saveQuickEdit(std::move(opened), std::move(edited), stopIndex);
    co_return co_await std::move(writing);
}

void TripsRepository::setAfterSave(std::function<void(const Trip&)> afterSave)
{
    // The hook goes on to the writes, which do the saving; the repository keeps no copy. Whatever
    // the hook captures therefore has to live as long as the writes may call it. The same holds
    // for the three setters that follow.
    m_writes->setAfterSave(std::move(afterSave));
}

void TripsRepository::setBeforeDelete(std::function<QCoro::Task<void>(QString id)> beforeDelete)
{
    m_writes->setBeforeDelete(std::move(beforeDelete));
}

void TripsRepository::setReleaseStopGeofences(ReleaseStopGeofences release)
{
    m_writes->setReleaseStopGeofences(std::move(release));
}

void TripsRepository::setDeactivateTripGeofences(DeactivateTripGeofences deactivate)
{
    m_writes->setDeactivateTripGeofences(std::move(deactivate));
}

// --- caches ------------------------------------------------------------------------------------

void TripsRepository::clearDispatchWindowCache()
{
    m_windows->forgetDispatchWindows();
}

// Empties the caches of the window, list and by-id reads in one go. There is no await between the
// steps, so no coroutine on this thread can run while only some of them are empty. The company id
// remembered by the shared object is not part of this and keeps its own minute.
void TripsRepository::clearAllCaches()
{
    clearDispatchWindowCache();
    clearPageCaches();
    clearColumnValuesCache();
}

void TripsRepository::invalidateAll()
{
    clearAllCaches();
}

// The id is not looked at: the by-id reads are told to forget as a whole, with false where
// clearPageCaches passes true. List pages, column values and dispatch windows stay as they are, so
// a caller that needs those fresh has to use invalidateAll.
void TripsRepository::invalidateTrip(const QString&)
{
    m_byIds->forget(false);
}

void TripsRepository::openWorkOrderListInvalidationFeed()
{
    // A second call does nothing, so several users of the repository may each ask for the feed and
    // still share one channel and get one signal for each change.
    if (m_feed)
        return;
    RealtimeChannel* channel = m_client.realtime().channel(u"work-order-list-cache-invalidation"_qs);
    // Listens for every kind of change to `trips` and ignores the row that comes with it: any
    // change empties all the caches. The handler is set before subscribing, so a change that
    // arrives right after the subscription already finds it. It holds a QPointer because the
    // channel is not owned here and may still call after the repository has ended.
    channel->onPostgresChanges(u"*"_qs, u"trips"_qs, [self = QPointer(this)](const Json&) {
        if (!self)
            return;
        // The caches are emptied before the signal, so a slot that reads again straight away goes
        // to the backend and does not get the old rows back.
        self->clearAllCaches();
        emit self->workOrdersChanged();
    });
    // Only the subscribed status counts; others change nothing here. m_feedReady is set before the
    // signal, so a slot that checks it sees true, and each further report of subscribed sends the
    // signal again.
    channel->subscribe([self = QPointer(this)](RealtimeSubscribeStatus status, const QString&) {
        if (self && status == RealtimeSubscribeStatus::subscribed) {
            self->m_feedReady = true;
            emit self->invalidationFeedReady();
        }
    });
    // Set last: from here on a second call returns at once, and the destructor knows there is a
    // channel to remove.
    m_feed = channel;
}

// Not a coroutine, like the other free functions below that return a task: it hands back the
// method's own task with no frame in between. The reference to `trips` is used only during the
// call itself, but the repository still has to be alive when the call is made.
QCoro::Task<std::optional<Trip>> fetchTripFrom(TripsRepository& trips, QString id, bool forceRefresh)
{
    return trips.fetchTrip(std::move(id), forceRefresh);
}

QCoro::Task<QList<Trip>> fetchTripsByIdsFrom(TripsRepository& trips, QList<QString> ids)
{
    return trips.fetchTripsByIds(std::move(ids));
}

QCoro::Task<QList<Trip>> activeTripsFrom(TripsRepository& trips)
{
    return trips.activeTrips();
}

QCoro::Task<QList<Trip>> activeTripsWithTruckFrom(TripsRepository& trips)
{
    return trips.fetchActiveTripsWithTruck();
}

QCoro::Task<QList<Trip>> fetchTripsFirstStopWithinFrom(TripsRepository& trips, Instant createdBefore,
    Instant changedSince, QDate firstDay, QDate lastDay, std::function<bool()> wanted, TripPageFilter keep,
    bool withCancelled)
{
    return trips.fetchTripsFirstStopWithin(createdBefore, changedSince, firstDay, lastDay, std::move(wanted),
        std::move(keep), withCancelled);
}

QCoro::Task<QList<Trip>> fetchFinanceOrderStatusTripsFrom(TripsRepository& trips, std::optional<QString> companyId,
    Instant from, Instant to)
{
    return trips.fetchFinanceOrderStatusTrips(std::move(companyId), from, to);
}

// Has the same reach as the method: the id does not narrow what is forgotten.
void invalidateTripIn(TripsRepository& trips, const QString& id)
{
    trips.invalidateTrip(id);
}

} // namespace quorvane
