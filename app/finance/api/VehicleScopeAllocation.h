#pragma once

// How much of a finance document falls to one vehicle: through the work orders it and its lines
// are linked to, and the plates its lines name. A vehicle is its truck id with its plate; without
// a truck id the whole document counts. Amounts are in the reporting currency and keep the
// document's sign.

#include "finance/api/VehicleReportRows.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// A work order by id; none when it does not exist.
using ScopeTripLookup = std::function<QCoro::Task<std::optional<Trip>>(QString id)>;
// A work order's revenue in a currency (0 when it has none).
using ScopeTripRevenue = std::function<double(const Trip& trip, QStringView currency)>;

// The work orders of `documents` (their links and their lines' orders) fetched in one call of
// `fetchMany` into `known`; an id asked later is fetched alone by `fetchOne`. Every answer, a
// missing order too, is kept in `known`, which the caller may share.
QCoro::Task<ScopeTripLookup> buildTripLookup(std::shared_ptr<QHash<QString, std::optional<Trip>>> known,
    QList<FinanceAnalyticsDocument> documents, std::function<QCoro::Task<QList<Trip>>(QList<QString>)> fetchMany,
    std::function<QCoro::Task<std::optional<Trip>>(QString)> fetchOne);

// The key of a line that names no vehicle.
inline constexpr char kUnassignedVehicleKey[] = "Unassigned";

// The vehicle keys of a document line, one rule for the finance figures and the fleet's costs: the
// normalised plate of its work order when it has one that is found and has a plate; else the
// normalised plates written in its description or, when that names none, in its vehicle text;
// else the single key "Unassigned".
QCoro::Task<QStringList> resolveLinePlatesByTripOrText(InvoiceLineItem line, ScopeTripLookup lookup);

// Whether the work order runs on the vehicle: the truck id (not empty) is its truck, or its plate
// and `plate`, both normalised and not empty, are one.
bool tripMatchesVehicleScope(const QString& truckId, const QString& plate, const Trip& trip);

// The part of `amount` that falls to the vehicle by the revenue in `currency` of the work orders
// `tripIds` (each once; orders with neither truck nor plate take no part), shared equally when
// none has revenue; 0 when none of them runs on the vehicle.
QCoro::Task<double> tripRevenueShareInScope(QString currency, ScopeTripLookup lookup, ScopeTripRevenue revenue,
    QString truckId, QString scopePlate, QList<QString> tripIds, double amount);

// A document's amount in `currency` with its own exchange rates.
double convertDocumentAmount(const FinanceAnalyticsDocument& document, double amount, const QString& currency);

// The vehicle's part of `document` in `currency`: line by line (with the gross per line type)
// when a line carries its own VAT, the header's sums do not add up or the net is 0; otherwise in
// proportion to the lines on the vehicle, the rest shared by the revenue of the document's work
// orders.
QCoro::Task<VehicleScopedAmounts> computeDocumentAmountsInScope(QString currency, FinanceAnalyticsDocument document,
    ScopeTripLookup lookup, ScopeTripRevenue revenue, std::optional<QString> truckId, std::optional<QString> plate);

// The document's gross in `currency` per vehicle key (unsigned). A line's keys are its work
// order's normalised plate when the order is found and has one, else the plates the line names,
// else "Unassigned" alone; its amount is split evenly over them: line by line when the document needs it; otherwise by the lines' nets, with what
// no plated line covers going to the plates of the document's work orders ("Unassigned" without).
QCoro::Task<QHash<QString, double>> allocateDocumentToTrucks(FinanceAnalyticsDocument document, QString currency,
    ScopeTripLookup lookup);

// One truck's revenue and expenses in the reporting currency.
struct TruckFinance {
    QString vehicleKey;
    double revenue = 0;
    double expenses = 0;

    friend bool operator==(const TruckFinance&, const TruckFinance&) = default;
};

// The trucks' revenue and expenses of the documents (relevant ones, credit notes negative), the
// keys outside `fleetPlates` left out when it is not empty; keys with neither are dropped, the
// rest sorted by profit, largest first (equal profits by key).
QCoro::Task<QList<TruckFinance>> truckFinanceOf(QList<FinanceAnalyticsDocument> documents, QString currency,
    ScopeTripLookup lookup, QSet<QString> fleetPlates);
// The work orders the documents name, on their lines and as their own, each once and trimmed.
QList<QString> tripIdsNamedBy(const QList<FinanceAnalyticsDocument>& documents);
// The work orders of a lookup taken out of it: an id it does not hold is no work order.
using KnownTrips = std::shared_ptr<const QHash<QString, std::optional<Trip>>>;
// The trucks' revenue and expenses as truckFinanceOf() sums them, with every work order at hand
// in `trips`: nothing is read, so it may run on any thread.
QList<TruckFinance> truckFinanceOfKnownTrips(const QList<FinanceAnalyticsDocument>& documents, const QString& currency,
    const KnownTrips& trips, const QSet<QString>& fleetPlates);
// One truck's revenue and expenses from its shares of the documents under `label`; empty when
// both are 0.
QList<TruckFinance> truckFinanceOfShares(const QList<VehicleReportRow>& allocated, const QString& label);

// The vehicle report's source over the account's work orders, given the reporting currency.
std::unique_ptr<VehicleReportSource> makeVehicleReportSource(QString reportingCurrency,
    std::function<QCoro::Task<QList<Trip>>(QList<QString>)> fetchMany,
    std::function<QCoro::Task<std::optional<Trip>>(QString)> fetchOne, ScopeTripRevenue revenue);

} // namespace quorvane
