#pragma once

// What the dashboards read of the fleet without its screens: the company's truck documents that
// are due for a reminder and the annual costs of trucks.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The document has an expiration date and it is not after `now` plus its reminder days (30 when
// fewer than 1) of 24 hours each; an expired document stays within. The day starts at local
// midnight, as the fleet's expiry badges count days.
bool isWithinReminderWindow(const TruckDocument& document, Instant now);

// The active truck documents of the signed-in user's company whose reminder window has begun by
// `today` (the expiry day no later than `today` plus its reminder days, 30 below 1), the earliest
// expiry first (none without a company); only those rows are read from the backend. Call from a
// provider's create function, which then reloads when the fleet's pages change a document.
QCoro::Task<QList<TruckDocument>> watchTruckDocumentsInReminderWindow(Ref& ref, QDate today);

// The same company's first `limit` active documents whose reminder window has begun by `today`
// (the expiry day no later than `today` plus its reminder days), the earliest expiry first; only
// those rows are read. Reloads as watchTruckDocumentsInReminderWindow does.
QCoro::Task<QList<TruckDocument>> watchTruckDocumentsDueForReminder(Ref& ref, QDate today, int limit);

// Where truck costs are kept. `annualCostsInEffect` sums, per truck id, the annual cost of the cost
// rows in effect on `today`; a truck without one is absent. Left empty while no cost store is
// joined: every truck then costs nothing.
struct TruckCostRepository {
    std::function<QCoro::Task<QHash<QString, double>>(QList<QString> truckIds, QDate today)> annualCostsInEffect;
};

extern const Provider<TruckCostRepository> truckCostRepositoryProvider;

} // namespace quorvane
