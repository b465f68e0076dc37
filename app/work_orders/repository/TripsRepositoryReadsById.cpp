// Work orders by id, in full or in the narrow finance form: each id kept in its cache for the
// user and company it was read for, the missing ones read in chunks of 100 ids, at most four
// chunks at a time.

#include "work_orders/api/TripsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/WorkerThread.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripsByIds.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <algorithm>
#include <deque>

namespace quorvane {

QCoro::Task<std::optional<Trip>> TripsRepository::fetchTrip(QString id, bool forceRefresh)
{
    std::optional<Trip> found;
    if (id.isEmpty())
        co_return found;
    QList<Trip> trips;
    QString companyId;
    Json rows;
    // Values awaited into variables of the function's own scope: GCC 12 loses a variable of a
    // nested block that is initialised from co_await.
    if (forceRefresh) {
        co_await ensureEncryptionReady();
        companyId = co_await currentCompanyId();
        rows = co_await m_client.from(u"trips"_qs).select(u"*"_qs).eq(u"company_id"_qs, companyId).eq(u"id"_qs, id).limit(1).execute();
        trips = decryptAndParseTrips(m_encryption, rows);
    } else {
        QList<QString> one;
        one.append(id);
        trips = co_await fetchTripsByIds(one);
    }
    if (!trips.isEmpty())
        found = trips.first();
    co_return found;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsByIds(QList<QString> ids)
{
    const QList<QString> wanted = distinctTripIds(ids);
    if (wanted.isEmpty())
        co_return {};
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    const QString scope = scopeText(companyId);
    if (scope != m_byIdScope) {
        m_byId.invalidate();
        m_byIdScope = scope;
    }
    const TtlLookupCache<QString, Trip>::Loader loader = [this, companyId](QList<QString> missing) {
        return loadTripsByIds(companyId, std::move(missing), false);
    };
    QHash<QString, Trip> found = co_await m_byId.getMany(wanted, loader);
    // Each wanted id is distinct, so every work order is moved out of the answer once.
    QList<Trip> out;
    out.reserve(found.size());
    for (const QString& id : wanted) {
        if (const auto it = found.find(id); it != found.end())
            out.append(std::move(*it));
    }
    co_return out;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchFinanceTripsByIds(QList<QString> ids)
{
    if (ids.isEmpty())
        co_return {};
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    const QString scope = scopeText(companyId);
    if (scope != m_financeScope) {
        m_finance.invalidate();
        m_financeScope = scope;
    }
    const TtlLookupCache<QString, Trip>::Loader loader = [this, companyId](QList<QString> missing) {
        return loadTripsByIds(companyId, std::move(missing), true);
    };
    const QList<QString> wanted = distinctTripIds(ids);
    const QHash<QString, Trip> found = co_await m_finance.getMany(wanted, loader);
    // In the asked order, straight from the answer (an id asked twice gives its work order twice).
    QList<Trip> out;
    out.reserve(ids.size());
    for (const QString& id : ids) {
        if (const auto it = found.constFind(id.trimmed()); it != found.constEnd())
            out.append(*it);
    }
    co_return out;
}

QCoro::Task<QHash<QString, Trip>> TripsRepository::loadTripsByIds(QString companyId, QList<QString> ids, bool finance)
{
    QList<Trip> trips = co_await fetchTripsByIdsUncached(std::move(ids), std::move(companyId), finance);
    QHash<QString, Trip> out;
    out.reserve(trips.size());
    for (Trip& trip : trips) {
        const QString id = trip.id;
        out.insert(id, std::move(trip));
    }
    co_return out;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsByIdsUncached(QList<QString> ids, QString companyId, bool finance)
{
    constexpr qsizetype kChunksAtOnce = 4;
    const QList<QList<QString>> chunks = chunkTripIds(ids);
    // At most four chunks are asked for at a time, taken in order: as the oldest answer is taken,
    // the next chunk goes out, so that no chunk waits for the slowest of the four before it. Each
    // answer is decoded on a worker thread from its arrival on, while the chunks after it are
    // still read; the work orders are taken in the chunks' order at the end.
    std::deque<QCoro::Task<QByteArray>> inFlight;
    std::deque<QCoro::Task<QList<Trip>>> decoding;
    qsizetype next = 0;
    const auto sendUpToFour = [&] {
        // Each query copies what it sends before it waits.
        while (next < chunks.size() && qsizetype(inFlight.size()) < kChunksAtOnce) {
            const RestQuery query = selectTripsByIds(m_client, companyId, chunks.at(next++), finance);
            inFlight.push_back(query.executeBody());
        }
    };
    sendUpToFour();
    while (!inFlight.empty()) {
        QCoro::Task<QByteArray> arriving = std::move(inFlight.front());
        inFlight.pop_front();
        QByteArray body = co_await std::move(arriving);
        // The next chunk goes out before this answer is handed to its decoder.
        sendUpToFour();
        if (inFlight.empty()) {
            // The last answer is cut into parts decoded side by side: nothing else is left to
            // overlap with.
            decoding.push_back(decodeTripsOffThread(std::move(body)));
        } else {
            // The others are decoded whole on one worker each while later chunks are read, so
            // the event loop does not spend its time cutting them.
            const FieldEncryption& encryption = m_encryption;
            decoding.push_back(onWorkerThread(m_decoders, this, [&encryption, answer = std::move(body)] {
                return decodeTripAnswer(encryption, answer);
            }));
        }
    }
    // In the chunks' order: the caller keeps them by id, the later of two with one id.
    QCoro::Task<QList<Trip>> joined = joinTripsInOrder(std::move(decoding));
    QList<Trip> fetched = co_await std::move(joined);
    co_return fetched;
}

} // namespace quorvane
