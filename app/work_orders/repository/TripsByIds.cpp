/*
 * Reads work orders by id in portions and puts the answers back into the order asked for. Ids are
 * trimmed and made distinct, cut into chunks and turned into one query per chunk, bound to the
 * company. The parsed parts then meet again in inAskedOrder, and tripsInAskedOrder mixes a load's
 * own results with copies already held. Both joining functions move work orders out of what they
 * are given.
 */
#include "work_orders/repository/TripsByIds.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"

#include <QHash>
#include <QSet>

namespace quorvane {

namespace {

const QString kFinanceColumns = u"id,trip_number,truck_id,truck_plate_number,pricing_configuration,client_price,"
                                "supplier_price,is_forwarder,created_at,updated_at"_qs;

// `(a,b,...)` as RestQuery::in writes a list, built in one text.
QString idListText(const QList<QString>& ids)
{
    // Two brackets, and three more characters per id for quotes and a comma. This only reserves
    // room; the text still grows if quoting needs more.
    qsizetype length = 2;
    for (const QString& id : ids)
        length += id.size() + 3;
    QString text;
    text.reserve(length);
    text += u'(';
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += u',';
        text += rest::quoteValue(ids.at(i));
    }
    text += u')';
    return text;
}

} // namespace

// Keeps the first occurrence and its place: " a", "b", "a" gives a, b. Blank ids vanish.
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
        // The set grows only for a new id, so the two sizes tell a duplicate without a second
        // lookup.
        const qsizetype before = seen.size();
        seen.insert(trimmed);
        if (seen.size() != before)
            out.append(std::move(trimmed));
    }
    return out;
}

QList<QList<QString>> chunkTripIds(const QList<QString>& ids)
{
    return chunkDistinctTripIds(distinctTripIds(ids));
}

// Expects ids that are already distinct and does not check. The count is rounded up, as the last
// chunk may be shorter; no ids give no chunks.
QList<QList<QString>> chunkDistinctTripIds(const QList<QString>& distinct)
{
    QList<QList<QString>> chunks;
    chunks.reserve((distinct.size() + kTripIdChunk - 1) / kTripIdChunk);
    for (qsizetype start = 0; start < distinct.size(); start += kTripIdChunk)
        chunks.append(distinct.mid(start, kTripIdChunk));
    return chunks;
}

RestQuery selectTripsByIds(BackendClient& client, const QString& companyId, const QList<QString>& chunk, bool finance)
{
    RestQuery query = client.from(u"trips"_qs);
    // The company condition stands beside the id list, so an id from another company brings no
    // row.
    query.select(finance ? kFinanceColumns : u"*"_qs).eq(u"company_id"_qs, companyId).filter(u"id"_qs, u"in"_qs, idListText(chunk));
    return query;
}

QCoro::Task<QByteArray> readTripsBody(BackendClient& client, BackendRequest request)
{
    QCoro::Task<BackendResponse> sending = client.sendWithSession(std::move(request));
    BackendResponse response = co_await std::move(sending);
    // Any status outside 200 to 299 is thrown here, so a caller never parses an error body as work
    // orders.
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw BackendException::fromResponse(response.statusCode, response.reasonPhrase, response.body);
    co_return std::move(response.body);
}

// The copies are made before the list is moved. Both lists keep the same order, and inAskedOrder
// relies on one index fitting both.
HeldTrips withHeldCopies(QList<Trip> trips)
{
    HeldTrips out;
    out.held.reserve(trips.size());
    for (const Trip& trip : std::as_const(trips))
        out.held.append(std::make_shared<const Trip>(trip));
    out.trips = std::move(trips);
    return out;
}

// Asked for a, b, c with the parts {c} and {a}, it gives a, c: ids without an answer are left out.
// The ids must be distinct, since a work order is moved out when its id is met.
HeldTrips inAskedOrder(const QList<QString>& ids, std::vector<HeldTrips> parts)
{
    // An answer already in the asked order, each id once, is taken as it is.
    if (parts.size() == 1 && parts.front().trips.size() == ids.size()) {
        const QList<Trip>& trips = parts.front().trips;
        bool same = true;
        for (qsizetype i = 0; i < ids.size() && same; ++i)
            same = trips.at(i).id == ids.at(i);
        if (same)
            return std::move(parts.front());
    }
    // Maps an id to its part and its index there; if an id was answered twice, the later answer is
    // used.
    QHash<QString, std::pair<std::size_t, qsizetype>> at;
    at.reserve(ids.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const QList<Trip>& trips = parts[p].trips;
        for (qsizetype i = 0; i < trips.size(); ++i)
            at.insert(trips.at(i).id, {p, i});
    }
    HeldTrips out;
    out.trips.reserve(std::min(ids.size(), at.size()));
    out.held.reserve(out.trips.capacity());
    for (const QString& id : ids) {
        if (const auto it = at.constFind(id); it != at.cend()) {
            HeldTrips& part = parts[it->first];
            out.trips.append(std::move(part.trips[it->second]));
            out.held.append(std::move(part.held[it->second]));
        }
    }
    return out;
}

QList<Trip> tripsInAskedOrder(const QList<QString>& wanted, const QHash<QString, std::shared_ptr<const Trip>>& held,
    TripsByIdLoad own)
{
    // Every wanted id was the own load's, in the same order: its work orders are the answer.
    if (own.asked.size() == wanted.size())
        return std::move(own.trips);
    QHash<QString, qsizetype> ownAt;
    ownAt.reserve(own.trips.size());
    for (qsizetype i = 0; i < own.trips.size(); ++i)
        ownAt.insert(own.trips.at(i).id, i);
    QList<Trip> out;
    out.reserve(wanted.size());
    for (const QString& id : wanted) {
        // The load's own result goes before a held copy and is moved. A held one is shared with
        // others and therefore copied; an empty pointer counts as not found.
        if (const auto it = ownAt.constFind(id); it != ownAt.cend())
            out.append(std::move(own.trips[*it]));
        else if (const auto shared = held.constFind(id); shared != held.cend() && *shared)
            out.append(**shared);
    }
    return out;
}

} // namespace quorvane
