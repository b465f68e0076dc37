/*
 * Writes `truck_plate_dashboard_key` for one company's trips that have a plate but no key yet.
 * run() lets one fill-in at a time go on for a company: a call made meanwhile waits for it, and a
 * company filled to the end is not read again by this object. fill() goes through the trips page
 * by page, decrypts each plate, normalizes it and stores the key.
 */
#include "work_orders/api/TruckPlateKeyBackfill.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/SignalWait.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/records/TripRows.h"

#include <QTimer>

#include <deque>
#include <vector>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kPlateKeyPage = 250;
} // namespace

// The waiters of one company's run: woken together when it ends.
struct TruckPlateKeyBackfill::Running {
    QTimer finished;
};

TruckPlateKeyBackfill::TruckPlateKeyBackfill(BackendClient& client, const FieldEncryption& encryption, TripsRepository& trips)
    : m_client(client), m_encryption(encryption), m_trips(trips)
{
}

QCoro::Task<void> TruckPlateKeyBackfill::run(QString companyId)
{
    if (companyId.isEmpty() || m_done.contains(companyId))
        co_return;
    // The local copy keeps the timer alive after its entry leaves m_running. A waiter returns when
    // that run ends, even if it failed, and starts none of its own.
    if (const auto running = m_running.value(companyId)) {
        co_await nextSignal(&running->finished, &QTimer::timeout);
        co_return;
    }
    auto running = std::make_shared<Running>();
    running->finished.setSingleShot(true);
    m_running.insert(companyId, running);
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    bool completed = false;
    try {
        QCoro::Task<void> filling = fill(companyId);
        co_await std::move(filling);
        completed = true;
    } catch (...) {
        // Left for the next call: the figures read the keys that are there.
    }
    // Its account ended while it ran: only the callers waiting for this run are told.
    if (!alive) {
        // m_done and m_running went with the object, so only the timer, held by the shared
        // pointers, is used here.
        running->finished.start(0);
        co_return;
    }
    // A failed run stays out of m_done, so a later call starts again; the isNull filter then
    // passes over the keys already written.
    if (completed)
        m_done.insert(companyId);
    m_running.remove(companyId);
    running->finished.start(0);
}

QCoro::Task<void> TruckPlateKeyBackfill::fill(QString companyId)
{
    // The client and the encryption outlive the account this fill-in belongs to.
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    QCoro::Task<void> ready = m_trips.ensureEncryptionReady();
    co_await std::move(ready);
    QString lastId;
    for (;;) {
        RestQuery query = client.from(u"trips"_s)
                              .select(u"id,truck_plate_number"_s)
                              .eq(u"company_id"_s, companyId)
                              .isNull(u"truck_plate_dashboard_key"_s)
                              .notNull(u"truck_plate_number"_s);
        // Rows whose plate gives no key stay null and would match again: after a page of 250 with
        // 240 keys written, the next read would begin with the other 10. Reading on from the last
        // id meets each row once.
        if (!lastId.isEmpty())
            query.gt(u"id"_s, lastId);
        query.order(u"id"_s).limit(kPlateKeyPage);
        QCoro::Task<Json> reading = query.execute();
        const Json rows = co_await std::move(reading);
        if (!rows.is_array() || rows.empty())
            co_return;
        lastId = JsonReader(rows.back()).textOr("id");
        // Each request stays alive until its answer came.
        std::deque<RestQuery> requests;
        std::vector<QCoro::Task<Json>> updates;
        for (const Json& stored : rows) {
            const Json row = decryptTripRowNow(encryption, stored);
            const QString plate = JsonReader(row).textOr("truck_plate_number");
            const std::optional<QString> key = normalizePlateKey(plate.isEmpty() ? std::nullopt : std::optional(plate));
            if (!key || key->isEmpty())
                continue;
            Json values = Json::object();
            values["truck_plate_dashboard_key"] = key->toStdString();
            // A deque does not move its elements as it grows, so requests already started stay
            // where they are.
            RestQuery& update = requests.emplace_back(client.from(u"trips"_s).update(std::move(values)));
            update.eq(u"id"_s, JsonReader(row).textOr("id"));
            updates.push_back(update.execute());
        }
        // The page's updates run side by side.
        QCoro::Task<std::vector<Json>> awaiting = awaitEvery(std::move(updates));
        co_await std::move(awaiting);
        // A page of 249 ends the loop, one of 250 leads to another read. Without an id to go on
        // from, that read would start from the beginning again.
        if (int(rows.size()) < kPlateKeyPage || lastId.isEmpty())
            co_return;
    }
}

} // namespace quorvane
