#pragma once

// Fuel bought per truck in a period, from the incoming finance documents' fuel lines: each line
// goes to the trucks it names (by vehicle, work order or plates in its text), shared equally, a
// credit note's lines taken off. The finance area hands the documents in.

#include "core/models/DateTimeRange.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#include "work_orders/api/FuelExpenditureDocuments.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

struct TruckFuelExpenditure {
    QString truckKey;
    double litres = 0;
    double pricedLitres = 0;
    double spend = 0;
    int documentCount = 0;
};

// What the lines' trucks are known by: the fleet's plate of a vehicle identity and the truck
// plate of a work order, both by id.
struct FuelTruckLookup {
    QHash<QString, QString> plateByVehicleIdentity;
    QHash<QString, QString> plateByWorkOrder;
};

// The normalised plates in the line's description, else in its vehicle text.
QSet<QString> linePlateKeys(const InvoiceLineItem& line);
// An incoming document that counts and has a line dated (its own date, else the document's) in
// the range's days.
bool isFuelExpenditureDocument(const FuelExpenditureDocument& document, const DateTimeRange& range);
// Told of every share of spend booked to a truck: the document, the truck's key and the signed
// share in the reporting currency.
using FuelBooking = std::function<void(const FuelExpenditureDocument& document, const QString& truckKey, double spend)>;

// One row per truck with more than 0 litres, the largest spend first (equal spends by plate).
// `plateFilter` keeps one plate; a non-empty `allowedKeys` keeps only those.
QList<TruckFuelExpenditure> computeFuelExpenditureByTruck(const QList<FuelExpenditureDocument>& documents,
    const DateTimeRange& range, const QString& reportingCurrency, const FuelTruckLookup& trucks,
    const std::optional<QString>& plateFilter = std::nullopt, const QSet<QString>& allowedKeys = {},
    const FuelBooking& booked = {});

} // namespace quorvane
