#pragma once

// The rows of a finance report kept to one vehicle: each document of the period with the part of
// its amounts that falls to the vehicle, in the reporting currency. How much of a document falls
// to a vehicle (its lines, work orders and plates) is the analytics' rule; it comes in through
// VehicleReportSource.

#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceScreenChoices.h"
#include "core/runtime/ProviderContainer.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct VehicleScopedAmounts {
    double net = 0;
    double vat = 0;
    double gross = 0;
    // Gross per line type ("Fuel", "Income", ...).
    QHash<QString, double> byCategory;
};

struct VehicleReportRow {
    FinanceAnalyticsDocument document;
    double net = 0;
    double vat = 0;
    double gross = 0;
    QString currency;
    // The whole document's total in the reporting currency.
    double documentGross = 0;
    QHash<QString, double> byCategory;
};

// What the vehicle report reads of the finance analytics.
class VehicleReportSource {
public:
    virtual ~VehicleReportSource() = default;
    // An opaque lookup of the documents' work orders, built once for a report.
    using TripLookup = std::shared_ptr<void>;
    virtual QCoro::Task<QString> reportingCurrency() = 0;
    virtual QCoro::Task<TripLookup> tripLookup(QList<FinanceAnalyticsDocument> documents) = 0;
    // Of the documents the lookup was built for, those that can hold anything for the vehicle, in
    // their order; all of them unless the lookup knows the documents' trucks and plates.
    virtual QList<FinanceAnalyticsDocument> candidates(const TripLookup& lookup, const QList<FinanceAnalyticsDocument>& documents,
        const QString& truckId, const std::optional<QString>& plate)
    {
        Q_UNUSED(lookup);
        Q_UNUSED(truckId);
        Q_UNUSED(plate);
        return documents;
    }
    virtual QCoro::Task<VehicleScopedAmounts> amountsInScope(QString currency, FinanceAnalyticsDocument document,
        TripLookup lookup, QString truckId, std::optional<QString> plate) = 0;
    virtual double convertDocumentAmount(const FinanceAnalyticsDocument& document, double amount, const QString& currency) = 0;
};

// The documents issued within the days of the range (both ends included) with any amount for the
// vehicle, newest issue first.
QCoro::Task<QList<VehicleReportRow>> buildVehicleReportRows(VehicleReportSource& source,
    QList<FinanceAnalyticsDocument> documents, Instant start, Instant end, QString truckId, std::optional<QString> plate);
// The same over a lookup the source built for `documents` before, which every vehicle of those
// documents shares.
QCoro::Task<QList<VehicleReportRow>> buildVehicleReportRows(VehicleReportSource& source, VehicleReportSource::TripLookup lookup,
    QList<FinanceAnalyticsDocument> documents, Instant start, Instant end, QString truckId, std::optional<QString> plate);

} // namespace quorvane
