#pragma once

// The recorded costs of the fleet from the company's expense documents: incoming supplier
// invoices and the notes that adjust them, each amount net and in the reporting currency,
// attributed to a truck by vehicle identity, work order, plates or the invoice's linked work
// orders, or left unassigned.

#include "fleet/api/FleetCostProjection.h"

#ifndef Q_MOC_RUN
#include "finance/api/FinanceDocuments.h"
#include "finance/api/VehicleScopeAllocation.h"
#endif

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The fleet's trucks as the allocation knows them, in fleet order.
struct RecordedExpenseVehicles {
    QList<std::pair<QString, QString>> plateById;
    QHash<QString, QString> truckIdByIdentity;
    QHash<QString, QString> plateByIdentity;

    // Trucks with an empty identity are left out of the two identity maps.
    static RecordedExpenseVehicles of(const QList<Truck>& trucks);
};

// An expense document of the days `first` to `last` (both inclusive): relevant to the analytics,
// an expense by its effective payment type, and with a line dated in the range (its transaction
// day, else the issue day), or without lines and issued in the range.
bool isRecordedExpenseDocument(const FinanceAnalyticsDocument& document, QDate first, QDate last);

// The plates an expense line names: its vehicle identity's plate, else the finance figures' rule
// (resolveLinePlatesByTripOrText), so that one line lands on the same truck on both.
QCoro::Task<QStringList> linePlatesForAllocation(InvoiceLineItem line, ScopeTripLookup lookup,
    QHash<QString, QString> plateByIdentity);

// The recorded expense lines of the documents, in document order and, within a document, in line
// order with the part no line covers last. A credit note's amounts are negative. A failing
// work-order lookup fails the whole allocation.
QCoro::Task<QList<RecordedExpenseLine>> allocateRecordedExpenses(QString reportingCurrency, ScopeTripLookup lookup,
    QList<FinanceAnalyticsDocument> documents, QDate first, QDate last, RecordedExpenseVehicles vehicles);

} // namespace quorvane
