#include "work_orders/repository/TripsByIds.h"

#include "core/backend/BackendClient.h"

#include <QHash>
#include <QSet>

namespace quorvane {

namespace {

const QString kFinanceColumns = u"id,trip_number,truck_id,truck_plate_number,pricing_configuration,client_price,"
                                "supplier_price,is_forwarder,created_at,updated_at"_qs;

} // namespace

QList<QString> distinctTripIds(const QList<QString>& ids)
{
    // Sized once and each id hashed once: a read by id passes its ids through here more than once.
    QList<QString> out;
    out.reserve(ids.size());
    QSet<QString> seen;
    seen.reserve(ids.size());
    for (const QString& id : ids) {
        QString trimmed = id.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype before = seen.size();
        seen.insert(trimmed);
        if (seen.size() != before)
            out.append(std::move(trimmed));
    }
    return out;
}

QList<QList<QString>> chunkTripIds(const QList<QString>& ids)
{
    const QList<QString> distinct = distinctTripIds(ids);
    QList<QList<QString>> chunks;
    for (qsizetype start = 0; start < distinct.size(); start += kTripIdChunk)
        chunks.append(distinct.mid(start, kTripIdChunk));
    return chunks;
}

RestQuery selectTripsByIds(BackendClient& client, const QString& companyId, const QList<QString>& chunk, bool finance)
{
    QList<RestValue> values;
    values.reserve(chunk.size());
    for (const QString& id : chunk)
        values.append(id);
    RestQuery query = client.from(u"trips"_qs);
    query.select(finance ? kFinanceColumns : u"*"_qs).eq(u"company_id"_qs, companyId).in(u"id"_qs, values);
    return query;
}

QList<Trip> orderTripsByIds(const QList<QString>& ids, const QList<Trip>& fetched)
{
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < fetched.size(); ++i)
        byId.insert(fetched.at(i).id, i);
    QList<Trip> out;
    out.reserve(ids.size());
    for (const QString& id : ids) {
        if (const auto it = byId.constFind(id.trimmed()); it != byId.constEnd())
            out.append(fetched.at(*it));
    }
    return out;
}

} // namespace quorvane
