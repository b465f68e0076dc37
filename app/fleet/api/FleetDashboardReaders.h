#pragma once

// What the dashboards read of the fleet without its screens: the company's truck documents that
// are due for a reminder (the annual costs of trucks and the reminder window are the domain's).

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/ProviderContainer.h"
#include "domain/fleet/TruckDashboardFacts.h"
#include "work_orders/api/TransportHubParts.h"

#include <QDate>
#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The active truck documents of the signed-in user's company whose reminder window has begun by
// `today` (the expiry day no later than `today` plus its reminder days, 30 below 1), the earliest
// expiry first (none without a company); only those rows are read from the backend. Call from a
// provider's create function, which then reloads when the fleet's pages change a document.
QCoro::Task<QList<TruckDocument>> watchTruckDocumentsInReminderWindow(Ref& ref, QDate today);

// The same company's first `limit` active documents whose reminder window has begun by `today`
// (the expiry day no later than `today` plus its reminder days), the earliest expiry first; only
// those rows are read. Reloads as watchTruckDocumentsInReminderWindow does.
QCoro::Task<QList<TruckDocument>> watchTruckDocumentsDueForReminder(Ref& ref, QDate today, int limit);

// The hub's truck documents due for a reminder, read as watchTruckDocumentsDueForReminder reads
// them; the fleet module joins it to the hub.
std::unique_ptr<TransportHubTruckDocuments> makeTransportHubTruckDocuments();

} // namespace quorvane
