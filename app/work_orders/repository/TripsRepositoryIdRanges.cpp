// What every family of the repository shares in its large reads: answers decoded on the worker
// pool in parts side by side, and the parts joined in order.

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
