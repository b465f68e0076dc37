/*
 * Reads workers and trucks from the backend, decrypts each row and turns it into a record.
 * TrucksNotifier keeps one list of trucks between reads: loadOnce fills it from the repository,
 * setTrucks replaces it, and both announce the result with stateChanged. Its flags separate a read
 * that has ended from a list that was really received.
 */
#include "core/data/FleetRepositories.h"

#include "core/backend/BackendClient.h"
#include "core/data/FleetRows.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"

#include <QPointer>

namespace quorvane {

QCoro::Task<QList<Worker>> WorkersRepository::fetchWorkers()
{
    Json rows = co_await m_client.from(QStringLiteral("workers"))
                    .select(QStringLiteral("*"))
                    .order(QStringLiteral("created_at"), RestOrder::desc())
                    .execute();
    QList<Worker> workers;
    // An answer that is not an array gives an empty list, not an error.
    if (!rows.is_array())
        co_return workers;
    workers.reserve(qsizetype(rows.size()));
    for (Json& row : rows)
        workers.append(workerFromRow(FieldEncryption::decryptRecordFieldsNow(std::move(row), workerEncryptedFieldSchema())));
    co_return workers;
}

QCoro::Task<QList<Truck>> TrucksRepository::fetchTrucks()
{
    // The key must be ready before the rows are read, because decryption below happens at once,
    // row by row.
    co_await ensureTruckEncryptionReady(m_loader);
    // The null condition is needed because an SQL comparison with "truck" doesn't match a missing
    // type.
    const QList<RestCondition> trucksOnly{RestCondition::eq(QStringLiteral("vehicle_type"), QStringLiteral("truck")),
        RestCondition::isNull(QStringLiteral("vehicle_type"))};
    RestQuery query = m_client.from(QStringLiteral("trucks"));
    query.select(QStringLiteral("*,trailer:trucks!trailer_id(plate_number)"))
        .anyOf(trucksOnly)
        .order(QStringLiteral("created_at"), RestOrder::desc());
    Json rows = co_await query.execute();
    QList<Truck> trucks;
    if (!rows.is_array())
        co_return trucks;
    trucks.reserve(qsizetype(rows.size()));
    for (Json& row : rows) {
        // Lifts the plate out of the joined object to the top level, before the row is moved into
        // decryption. A truck without a trailer has no object here and gets no such field.
        if (const auto trailer = row.find("trailer"); trailer != row.end() && trailer->is_object())
            row["trailer_plate_number"] = trailer->value("plate_number", Json());
        trucks.append(truckFromRow(FieldEncryption::decryptRecordFieldsNow(std::move(row), truckEncryptedFieldSchema())));
    }
    co_return trucks;
}

TrucksNotifier::TrucksNotifier(TrucksRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

QCoro::Task<void> TrucksNotifier::loadOnce()
{
    // A second call during a read returns at once, without waiting for that read.
    if (m_loaded || m_loading)
        co_return;
    m_loading = true;
    // The notifier can be destroyed while the read is suspended; the guarded pointer then turns
    // null and no member is touched.
    QPointer<TrucksNotifier> self(this);
    std::optional<QList<Truck>> trucks;
    try {
        trucks = co_await m_repository.fetchTrucks();
    } catch (...) {
        // The list stays as it was; no error is shown for the shared list.
    }
    if (!self)
        co_return;
    m_loading = false;
    // Set after a failure too, so a failed read is not repeated by later calls; only m_listLoaded
    // tells the two apart.
    m_loaded = true;
    if (trucks) {
        m_trucks = std::move(*trucks);
        m_listLoaded = true;
    }
    emit stateChanged();
}

// Counts as a finished read, so a later loadOnce does nothing.
void TrucksNotifier::setTrucks(QList<Truck> trucks)
{
    m_trucks = std::move(trucks);
    m_loaded = true;
    m_listLoaded = true;
    emit stateChanged();
}

} // namespace quorvane
