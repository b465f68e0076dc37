// Work orders by id, in full or in the narrow finance form: each id kept in its cache for the
// user and company it was read for, the missing ones read in chunks of 100 ids, at most four
// chunks at a time. A full read's chunks are decoded on the repository's decoder threads, which
// also copy each work order for the cache and put the chunk in the asked order; the event loop
// takes each chunk in as soon as it is decoded, so that once the last answer is in only that
// chunk is left to take.

#include "work_orders/repository/WorkOrderByIdReads.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "work_orders/api/TripsRepositoryTypes.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/WorkerThread.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripsByIds.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

namespace {

using HeldTrip = std::shared_ptr<const Trip>;
using HeldTripsById = QHash<QString, HeldTrip>;

// The chunks of one load as they are decoded, taken in on the event loop: the cache's values by
// id at once, the read's own work orders in the chunks' order (a chunk decoded before an earlier
// one waits for it).
struct TakenChunks {
    TakenChunks(std::shared_ptr<TripsByIdLoad> load, qsizetype chunks, qsizetype ids) : own(std::move(load)), waiting(std::size_t(chunks))
    {
        held.reserve(ids);
        own->trips.reserve(ids);
    }

    void take(qsizetype index, HeldTrips chunk)
    {
        for (HeldTrip& trip : chunk.held) {
            const QString id = trip->id;
            held.insert(id, std::move(trip));
        }
        waiting[std::size_t(index)] = std::move(chunk.trips);
        while (next < waiting.size() && waiting[next]) {
            for (Trip& trip : *waiting[next])
                own->trips.append(std::move(trip));
            waiting[next].reset();
            ++next;
        }
    }

    std::shared_ptr<TripsByIdLoad> own;
    HeldTripsById held;
    std::vector<std::optional<QList<Trip>>> waiting;
    std::size_t next = 0;
};

// One answer decoded on `pool`: whole on one thread, or with `parts` > 1 cut into parts decoded
// side by side.
QCoro::Task<void> takeChunk(QThreadPool& pool, QObject* owner, const FieldEncryption& encryption,
    std::shared_ptr<TakenChunks> taken, qsizetype index, QList<QString> ids, QByteArray body, int parts)
{
    // Awaited into a variable of the function's own scope: GCC 12 loses a variable of a nested
    // block that is initialised from co_await.
    HeldTrips whole;
    if (parts <= 1) {
        QCoro::Task<HeldTrips> decoding = onWorkerThread(pool, owner, [&encryption, ids, body = std::move(body)] {
            std::vector<HeldTrips> answer;
            answer.push_back(withHeldCopies(decodeTripAnswer(encryption, body)));
            return inAskedOrder(ids, std::move(answer));
        });
        whole = co_await std::move(decoding);
        taken->take(index, std::move(whole));
        co_return;
    }
    const QList<QByteArray> slices = splitTripAnswer(body, parts);
    std::deque<QCoro::Task<HeldTrips>> decoding;
    for (const QByteArray& slice : slices)
        decoding.push_back(onWorkerThread(pool, owner, [&encryption, slice] { return withHeldCopies(decodeTripAnswer(encryption, slice)); }));
    // Awaited in order: the first failure met is that of the earliest part.
    std::vector<HeldTrips> decoded;
    decoded.reserve(decoding.size());
    while (!decoding.empty()) {
        QCoro::Task<HeldTrips> next = std::move(decoding.front());
        decoding.pop_front();
        HeldTrips part = co_await std::move(next);
        decoded.push_back(std::move(part));
    }
    taken->take(index, inAskedOrder(ids, std::move(decoded)));
}

} // namespace

WorkOrderByIdReads::WorkOrderByIdReads(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption, Clock& clock)
    : m_shared(shared), m_client(client), m_encryption(encryption), m_byId(clock), m_finance(clock)
{
}

void WorkOrderByIdReads::forget(bool finance)
{
    m_byId.invalidate();
    if (finance)
        m_finance.invalidate();
}

QCoro::Task<std::optional<Trip>> WorkOrderByIdReads::fetchTrip(QString id, bool forceRefresh)
{
    std::optional<Trip> found;
    if (id.isEmpty())
        co_return found;
    QList<Trip> trips;
    QString companyId;
    Json rows;
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    // Values awaited into variables of the function's own scope: GCC 12 loses a variable of a
    // nested block that is initialised from co_await.
    if (forceRefresh) {
        companyId = co_await m_shared.readyCompanyId();
        rows = co_await client.from(u"trips"_qs).select(u"*"_qs).eq(u"company_id"_qs, companyId).eq(u"id"_qs, id).limit(1).execute();
        trips = decryptAndParseTrips(encryption, rows);
    } else {
        QList<QString> one;
        one.append(id);
        trips = co_await fetchTripsByIds(one);
    }
    if (!trips.isEmpty())
        found = trips.first();
    co_return found;
}

QCoro::Task<QList<Trip>> WorkOrderByIdReads::fetchTripsByIds(QList<QString> ids)
{
    const QList<QString> wanted = distinctTripIds(ids);
    if (wanted.isEmpty())
        co_return {};
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.readyCompanyId();
    if (!alive)
        throw OwnerGoneError();
    const QString scope = m_shared.scopeText(companyId);
    TripsRepositoryShared::emptyOnScopeChange(m_byId, m_byIdScope, scope);
    // What this read's own load finds comes to it as decoded; the cache holds copies of it.
    const auto own = std::make_shared<TripsByIdLoad>();
    const TtlLookupCache<QString, Trip>::HeldLoader loader = [this, companyId, own](QList<QString> missing) {
        return loadHeldTripsByIds(companyId, std::move(missing), own);
    };
    QCoro::Task<HeldTripsById> reading = m_byId.getManyHeld(wanted, loader);
    const HeldTripsById held = co_await std::move(reading);
    co_return tripsInAskedOrder(wanted, held, std::move(*own));
}

QCoro::Task<QList<Trip>> WorkOrderByIdReads::fetchFinanceTripsByIds(QList<QString> ids)
{
    if (ids.isEmpty())
        co_return {};
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.readyCompanyId();
    if (!alive)
        throw OwnerGoneError();
    const QString scope = m_shared.scopeText(companyId);
    TripsRepositoryShared::emptyOnScopeChange(m_finance, m_financeScope, scope);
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

QCoro::Task<QHash<QString, Trip>> WorkOrderByIdReads::loadTripsByIds(QString companyId, QList<QString> ids, bool finance)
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

QCoro::Task<QHash<QString, std::shared_ptr<const Trip>>> WorkOrderByIdReads::loadHeldTripsByIds(QString companyId,
    QList<QString> ids, std::shared_ptr<TripsByIdLoad> own)
{
    constexpr qsizetype kChunksAtOnce = 4;
    // The cache asks for distinct ids, each once.
    const QList<QList<QString>> chunks = chunkDistinctTripIds(ids);
    own->asked = std::move(ids);
    const auto taken = std::make_shared<TakenChunks>(own, chunks.size(), own->asked.size());
    // As in fetchTripsByIdsUncached: at most four chunks asked for at a time, the next sent as
    // the oldest answer is taken. Each request is built while the ones before it are read, so
    // that the one sent on an answer's arrival is only sent.
    std::deque<QCoro::Task<QByteArray>> inFlight;
    std::deque<QCoro::Task<void>> taking;
    qsizetype next = 0;
    std::optional<BackendRequest> prepared;
    // The client, the encryption and the decoders' owner are taken before the first wait; the
    // decoders are asked for only while the repository lives.
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    TripsRepositoryShared& shared = m_shared;
    const AsyncGuard::Ticket alive = shared.lifetime();
    const auto sendUpToFour = [&] {
        while (next < chunks.size() && qsizetype(inFlight.size()) < kChunksAtOnce) {
            BackendRequest request = prepared ? std::move(*prepared)
                                              : selectTripsByIds(client, companyId, chunks.at(next), false).buildRequest();
            prepared.reset();
            ++next;
            inFlight.push_back(readTripsBody(client, std::move(request)));
        }
        if (!prepared && next < chunks.size())
            prepared = selectTripsByIds(client, companyId, chunks.at(next), false).buildRequest();
    };
    sendUpToFour();
    qsizetype index = 0;
    while (!inFlight.empty()) {
        QCoro::Task<QByteArray> arriving = std::move(inFlight.front());
        inFlight.pop_front();
        QByteArray body = co_await std::move(arriving);
        // Once the repository has gone, nothing more is sent and the answers on their way are
        // only awaited.
        if (!alive)
            continue;
        sendUpToFour();
        // The last answer is cut into parts decoded side by side: nothing else is left to overlap
        // with. The others are decoded whole on one worker each while later chunks are read.
        constexpr qsizetype kBytesAPart = 64 * 1024;
        const int parts = inFlight.empty() ? int(std::clamp<qsizetype>(body.size() / kBytesAPart, 1, 4)) : 1;
        taking.push_back(takeChunk(shared.decoders(), &shared, encryption, taken, index, chunks.at(index), std::move(body), parts));
        ++index;
    }
    while (!taking.empty()) {
        QCoro::Task<void> chunk = std::move(taking.front());
        taking.pop_front();
        co_await std::move(chunk);
    }
    if (!alive)
        throw OwnerGoneError();
    co_return std::move(taken->held);
}

QCoro::Task<QList<Trip>> WorkOrderByIdReads::fetchTripsByIdsUncached(QList<QString> ids, QString companyId, bool finance)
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
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    TripsRepositoryShared& shared = m_shared;
    const AsyncGuard::Ticket alive = shared.lifetime();
    const auto sendUpToFour = [&] {
        // Each query copies what it sends before it waits.
        while (next < chunks.size() && qsizetype(inFlight.size()) < kChunksAtOnce) {
            const RestQuery query = selectTripsByIds(client, companyId, chunks.at(next++), finance);
            inFlight.push_back(query.executeBody());
        }
    };
    sendUpToFour();
    while (!inFlight.empty()) {
        QCoro::Task<QByteArray> arriving = std::move(inFlight.front());
        inFlight.pop_front();
        QByteArray body = co_await std::move(arriving);
        // Once the repository has gone, nothing more is sent or decoded.
        if (!alive)
            continue;
        // The next chunk goes out before this answer is handed to its decoder.
        sendUpToFour();
        if (inFlight.empty()) {
            // The last answer is cut into parts decoded side by side: nothing else is left to
            // overlap with.
            decoding.push_back(shared.decodeTripsOffThread(std::move(body)));
        } else {
            // The others are decoded whole on one worker each while later chunks are read, so
            // the event loop does not spend its time cutting them.
            decoding.push_back(onWorkerThread(shared.decoders(), &shared, [&encryption, answer = std::move(body)] {
                return decodeTripAnswer(encryption, answer);
            }));
        }
    }
    // In the chunks' order: the caller keeps them by id, the later of two with one id.
    QCoro::Task<QList<Trip>> joined = joinTripsInOrder(std::move(decoding));
    QList<Trip> fetched = co_await std::move(joined);
    if (!alive)
        throw OwnerGoneError();
    co_return fetched;
}

} // namespace quorvane
