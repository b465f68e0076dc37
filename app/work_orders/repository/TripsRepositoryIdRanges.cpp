// The reads every family of the repository shares: the rows of a query cut into ranges of ids
// read side by side, page by page in id order, and the answers decoded on the worker pool as they
// arrive.

#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace quorvane {

QList<Trip> concatenatedTrips(std::vector<QList<Trip>> parts)
{
    if (parts.size() == 1)
        return std::move(parts.front());
    qsizetype total = 0;
    for (const QList<Trip>& part : parts)
        total += part.size();
    QList<Trip> out;
    out.reserve(total);
    for (QList<Trip>& part : parts) {
        for (Trip& trip : part)
            out.append(std::move(trip));
        // Each part's storage goes as soon as it is moved from.
        part = QList<Trip>();
    }
    return out;
}

QCoro::Task<QList<Trip>> TripsRepositoryShared::readQueryInIdRanges(std::function<RestQuery()> base, int pageSize,
    std::function<bool()> wanted, QString stalled)
{
    QList<Trip> all;
    const std::function<QCoro::Task<QList<Trip>>(std::optional<QString>, std::optional<QString>)> read =
        [&](std::optional<QString> from, std::optional<QString> to) {
            return readQueryIdRange(base, pageSize, std::move(from), std::move(to), wanted, stalled);
        };
    QCoro::Task<void> reading =
        readIdRangesInOrder<QList<Trip>>(kIdRanges, kIdRangesInFlight, read, [&all](QList<Trip> range) { all.append(std::move(range)); });
    co_await std::move(reading);
    co_return all;
}

QCoro::Task<QList<Trip>> TripsRepositoryShared::readQueryIdRange(std::function<RestQuery()> base, int pageSize,
    std::optional<QString> from, std::optional<QString> to, std::function<bool()> wanted, QString stalled)
{
    QList<Trip> all;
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
        QCoro::Task<QList<Trip>> reading = readTripsOffThread(std::move(query));
        QList<Trip> page = co_await std::move(reading);
        if (page.isEmpty())
            break;
        const QString last = page.constLast().id;
        if (after && last <= *after)
            throw StateError(stalled);
        const bool full = page.size() >= pageSize;
        all.append(std::move(page));
        if (!full)
            break;
        after = last;
    }
    co_return all;
}

QCoro::Task<QList<Trip>> TripsRepositoryShared::readTripsOffThread(RestQuery query)
{
    QCoro::Task<QByteArray> sending = query.executeBody();
    QByteArray body = co_await std::move(sending);
    QCoro::Task<QList<Trip>> decoding = decodeTripsOffThread(std::move(body));
    QList<Trip> trips = co_await std::move(decoding);
    co_return trips;
}

QCoro::Task<QList<Trip>> TripsRepositoryShared::decodeTripsOffThread(QByteArray body)
{
    // A large answer is decoded in parts side by side: a read of one page after another, or the
    // last chunk of a read by id, would otherwise wait on a single thread.
    constexpr qsizetype kBytesAPart = 64 * 1024;
    const int parts = int(std::clamp<qsizetype>(body.size() / kBytesAPart, 1, 4));
    const QList<QByteArray> slices = parts > 1 ? splitTripAnswer(body, parts) : QList<QByteArray>{body};
    const FieldEncryption& encryption = m_encryption;
    std::deque<QCoro::Task<QList<Trip>>> decoding;
    for (const QByteArray& slice : slices)
        decoding.push_back(onWorkerThread(m_decoders, this, [&encryption, slice] { return decodeTripAnswer(encryption, slice); }));
    QCoro::Task<QList<Trip>> joined = joinTripsInOrder(std::move(decoding));
    QList<Trip> trips = co_await std::move(joined);
    co_return trips;
}

QCoro::Task<QList<Trip>> joinTripsInOrder(std::deque<QCoro::Task<QList<Trip>>> parts)
{
    std::vector<QList<Trip>> taken;
    taken.reserve(parts.size());
    while (!parts.empty()) {
        QCoro::Task<QList<Trip>> next = std::move(parts.front());
        parts.pop_front();
        QList<Trip> part = co_await std::move(next);
        taken.push_back(std::move(part));
    }
    co_return concatenatedTrips(std::move(taken));
}

} // namespace quorvane
