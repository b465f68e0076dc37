// The read of the work orders whose first stop falls within a span of days. The window rule
// (created before, created, changed or due from) reaches far back to catch work orders planned
// long before their stops; most rows it selects start outside the span. The dispatch relation
// reckons each row's first stop day in the database, so those rows never leave it, and the
// rows that do come are read in ranges of ids side by side and decoded on the worker pool.
//
// A caller's own rule for what it keeps runs on the decoding threads, page by page, and the pages
// are handed back as they came: a year of work orders is some 50 MB of records, and every list of
// all of them made on the way (joined ranges, a filtered copy) cost the event loop as much again in
// fresh memory as in moving the records.

#include "work_orders/repository/WorkOrderWindowReads.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <algorithm>
#include <deque>
#include <exception>

namespace quorvane {

namespace {

// Named once: GCC 12 destroys a temporary that an awaited call takes by value twice.
const QString kDispatchRelation = u"trips_dispatch"_qs;

// One decoded part of a page: what the caller's rule kept of it, with how many work orders the
// part held and the last one's id, which decide whether and where the next page starts.
template<typename Kept>
struct KeptPart {
    QList<Kept> kept;
    qsizetype read = 0;
    QString lastId;
};

} // namespace

QCoro::Task<QList<Trip>> WorkOrderWindowReads::fetchTripsFirstStopWithin(Instant createdBefore, Instant changedSince,
    QDate firstDay, QDate lastDay, std::function<bool()> wanted, TripPageFilter keep, bool withCancelled)
{
    // Every work order of a part when there is no rule.
    std::function<QList<Trip>(QList<Trip>)> kept = keep ? std::move(keep) : [](QList<Trip> trips) { return trips; };
    QCoro::Task<std::vector<QList<Trip>>> reading = readFirstStopPages<Trip>(createdBefore, changedSince, firstDay,
        lastDay, std::move(wanted), std::move(kept), withCancelled);
    std::vector<QList<Trip>> pages = co_await std::move(reading);
    co_return concatenatedTrips(std::move(pages));
}

QCoro::Task<std::vector<QList<PeriodWorkOrder>>> WorkOrderWindowReads::fetchTripPagesFirstStopWithin(Instant createdBefore,
    Instant changedSince, QDate firstDay, QDate lastDay, std::function<bool()> wanted, PeriodWorkOrderDigest digest,
    bool withCancelled)
{
    if (!digest)
        throw StateError(u"A read of a period's pages needs what to keep of its work orders"_qs);
    QCoro::Task<std::vector<QList<PeriodWorkOrder>>> reading = readFirstStopPages<PeriodWorkOrder>(createdBefore,
        changedSince, firstDay, lastDay, std::move(wanted), std::move(digest), withCancelled);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<TripTimeMark>> WorkOrderWindowReads::fetchTripMarksFirstStopWithin(Instant createdBefore,
    Instant changedSince, QDate firstDay, QDate lastDay, TripTimeMarker mark, bool withCancelled)
{
    if (!mark)
        throw StateError(u"A read of a period's marks needs how to mark its work orders"_qs);
    QCoro::Task<std::vector<QList<TripTimeMark>>> reading = readFirstStopPages<TripTimeMark>(createdBefore, changedSince,
        firstDay, lastDay, {}, std::move(mark), withCancelled);
    const std::vector<QList<TripTimeMark>> pages = co_await std::move(reading);
    QList<TripTimeMark> marks;
    for (const QList<TripTimeMark>& page : pages)
        marks.append(page);
    co_return marks;
}

template<typename Kept>
QCoro::Task<std::vector<QList<Kept>>> WorkOrderWindowReads::readFirstStopPages(Instant createdBefore, Instant changedSince,
    QDate firstDay, QDate lastDay, std::function<bool()> wanted, std::function<QList<Kept>(QList<Trip>)> keep,
    bool withCancelled)
{
    // The days are the read's bound: without them it would be the company's whole history.
    if (!firstDay.isValid() || !lastDay.isValid())
        throw StateError(u"A read of work orders by their first stop needs its first and last day"_qs);
    if (lastDay < firstDay)
        co_return {};
    // Each page's query is made from the client itself: the repository may end between pages.
    BackendClient* client = &m_client;
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.readyCompanyId();
    const QString from = firstDay.toString(Qt::ISODate);
    const QString to = lastDay.toString(Qt::ISODate);
    for (;;) {
        if (!alive)
            throw OwnerGoneError();
        const QString columns = windowReadColumns();
        const std::function<RestQuery()> base = [client, companyId, columns, createdBefore, changedSince, from, to, withCancelled] {
            RestQuery query = client->from(kDispatchRelation);
            query.select(columns)
                .eq(u"company_id"_qs, companyId)
                .lt(u"created_at"_qs, createdBefore)
                .anyOf({RestCondition::gte(u"created_at"_qs, changedSince), RestCondition::gte(u"updated_at"_qs, changedSince),
                    RestCondition::gte(u"estimated_completion"_qs, changedSince)})
                .gte(u"dispatch_start_day"_qs, from)
                .lte(u"dispatch_start_day"_qs, to);
            if (!withCancelled)
                query.neq(u"status"_qs, u"cancelled"_qs);
            return query;
        };
        std::exception_ptr failure;
        std::vector<QList<Kept>> pages;
        try {
            QCoro::Task<std::vector<QList<Kept>>> reading = readPeriodPagesInIdRanges<Kept>(base, 250, wanted, keep);
            pages = co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return pages;
        if (!alive)
            throw OwnerGoneError();
        const auto error = asBackendError(failure);
        if (error && m_actualDistanceColumns && isMissingActualDistanceColumnError(*error)) {
            m_actualDistanceColumns = false;
            continue;
        }
        std::rethrow_exception(failure);
    }
}

template<typename Kept>
QCoro::Task<std::vector<QList<Kept>>> WorkOrderWindowReads::readPeriodPagesInIdRanges(std::function<RestQuery()> base,
    int pageSize, std::function<bool()> wanted, std::function<QList<Kept>(QList<Trip>)> keep)
{
    std::vector<QList<Kept>> pages;
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const std::function<QCoro::Task<std::vector<QList<Kept>>>(std::optional<QString>, std::optional<QString>)> read =
        [&](std::optional<QString> from, std::optional<QString> to) {
            // A range starts as an earlier one arrives: none once the repository has gone.
            if (!alive)
                throw OwnerGoneError();
            return readPeriodPagesOfIdRange<Kept>(base, pageSize, std::move(from), std::move(to), wanted, keep);
        };
    const std::function<void(std::vector<QList<Kept>>)> take = [&pages](std::vector<QList<Kept>> range) {
        for (QList<Kept>& page : range)
            pages.push_back(std::move(page));
    };
    QCoro::Task<void> reading = readIdRangesInOrder<std::vector<QList<Kept>>>(TripsRepositoryShared::kIdRanges, TripsRepositoryShared::kIdRangesInFlight, read, take);
    co_await std::move(reading);
    co_return pages;
}

template<typename Kept>
QCoro::Task<std::vector<QList<Kept>>> WorkOrderWindowReads::readPeriodPagesOfIdRange(std::function<RestQuery()> base,
    int pageSize, std::optional<QString> from, std::optional<QString> to, std::function<bool()> wanted,
    std::function<QList<Kept>(QList<Trip>)> keep)
{
    // As the decoding of any large answer: in parts side by side (see TripsRepositoryShared::decodeTripsOffThread).
    constexpr qsizetype kBytesAPart = 64 * 1024;
    const FieldEncryption& encryption = m_encryption;
    // The decoders are asked for only while the repository lives.
    TripsRepositoryShared& shared = m_shared;
    const AsyncGuard::Ticket alive = shared.lifetime();
    std::vector<QList<Kept>> pages;
    std::optional<QString> after;
    for (;;) {
        if (wanted && !wanted())
            throw StateError(u"The work-order read is no longer wanted"_qs);
        RestQuery query = base();
        if (after)
            query.gt(u"id"_qs, *after);
        else if (from)
            query.gte(u"id"_qs, *from);
        if (to)
            query.lt(u"id"_qs, *to);
        query.order(u"id"_qs).limit(pageSize);
        QCoro::Task<QByteArray> sending = query.executeBody();
        const QByteArray body = co_await std::move(sending);
        if (!alive)
            throw OwnerGoneError();
        const int parts = int(std::clamp<qsizetype>(body.size() / kBytesAPart, 1, 4));
        // The answer is cut on a worker too: finding where its elements end reads every byte of
        // it, a year's answers some 40 MB, which the event loop would otherwise read in between.
        QList<QByteArray> slices{body};
        if (parts > 1) {
            QCoro::Task<QList<QByteArray>> cutting =
                onWorkerThread(shared.decoders(), &shared, [body, parts] { return splitTripAnswer(body, parts); });
            slices = co_await std::move(cutting);
        }
        if (!alive)
            throw OwnerGoneError();
        std::deque<QCoro::Task<KeptPart<Kept>>> decoding;
        for (const QByteArray& slice : slices) {
            decoding.push_back(onWorkerThread(shared.decoders(), &shared, [&encryption, slice, keep] {
                KeptPart<Kept> part;
                QList<Trip> trips = decodeTripAnswer(encryption, slice);
                part.read = trips.size();
                if (!trips.isEmpty())
                    part.lastId = trips.constLast().id;
                part.kept = keep(std::move(trips));
                return part;
            }));
        }
        qsizetype read = 0;
        QString last;
        while (!decoding.empty()) {
            QCoro::Task<KeptPart<Kept>> next = std::move(decoding.front());
            decoding.pop_front();
            KeptPart<Kept> part = co_await std::move(next);
            read += part.read;
            if (part.read > 0)
                last = part.lastId;
            if (!part.kept.isEmpty())
                pages.push_back(std::move(part.kept));
        }
        if (read == 0)
            break;
        if (after && last <= *after)
            throw StateError(u"Work-order pagination did not advance"_qs);
        if (read < pageSize)
            break;
        after = last;
    }
    co_return pages;
}

} // namespace quorvane
