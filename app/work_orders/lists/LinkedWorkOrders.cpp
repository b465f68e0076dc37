#include "work_orders/lists/LinkedWorkOrders.h"

#include "core/runtime/AppErrors.h"

#include <QHash>

#include <vector>

namespace quorvane {

QCoro::Task<LinkedWorkOrderLookup> lookupLinkedWorkOrder(QString id, WorkOrderLookup lookup)
{
    LinkedWorkOrderLookup outcome;
    outcome.id = id;
    try {
        // Started apart from the wait: GCC 12 destroys a by-value argument of an awaited call twice.
        QCoro::Task<std::optional<Trip>> read = lookup(id);
        const std::optional<Trip> trip = co_await read;
        if (trip && trip->id != id)
            throw StateError(u"Linked work order lookup returned "_qs + trip->id + u" for "_qs + id);
        outcome.trip = trip;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<QList<Trip>> fetchLinkedWorkOrders(QList<QString> ids, WorkOrderLookup lookup, QList<Trip> known)
{
    QHash<QString, Trip> byId;
    for (const Trip& trip : known)
        byId.insert(trip.id, trip);
    // Started together (a task runs until its first wait when it is made), awaited in turn.
    std::vector<QCoro::Task<LinkedWorkOrderLookup>> pending;
    for (const QString& id : ids) {
        if (!byId.contains(id))
            pending.push_back(lookupLinkedWorkOrder(id, lookup));
    }
    bool complete = true;
    for (auto& task : pending) {
        const LinkedWorkOrderLookup outcome = co_await task;
        if (outcome.error || !outcome.trip)
            complete = false;
        else
            byId.insert(outcome.id, *outcome.trip);
    }
    if (!complete)
        throw LinkedWorkOrdersUnavailable();
    QList<Trip> out;
    for (const QString& id : ids) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd())
            throw LinkedWorkOrdersUnavailable();
        out.append(*it);
    }
    co_return out;
}

} // namespace quorvane
