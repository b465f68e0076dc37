#pragma once

// What every transport report shares: its kinds, the request and its scopes, which work orders
// belong to a report, the facts each table shows of an order (report date and its basis, route,
// labels, exception flags), and the rows and dataset the assembly hands to the document builder.

#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/api/FinanceReportRequest.h"
#include "insights/reports/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// The kind's key; the truck ledger without a truck is the fleet overview.
QString transportReportKey(TransportReportType type, bool fleetOverview);
QString transportReportTitle(TransportReportType type, bool fleetOverview, ReportLanguage language);
QString transportReportDescription(TransportReportType type, Language language);

struct TransportReportRequest {
    ReportPeriod period;
    std::optional<QString> truckId;
    std::optional<QString> truckLabel;
    std::optional<QString> driverId;
    std::optional<QString> driverName;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    // Every truck of the fleet, id -> plate, in order.
    QList<std::pair<QString, QString>> fleetTrucks;
};

struct TransportReportRow {
    Trip trip;
    Instant reportDate;
    // "loading", "activity" or "created".
    QString dateBasis;
    QString route;
    double revenue = 0;
    double plannedKm = 0;
    std::optional<double> actualKm;
    bool hasActualDistance = false;
    double recordedCost = 0;
    double estimatedCost = 0;
    // "Invoiced" or "Uninvoiced" (the truck ledger only).
    std::optional<QString> invoiceStatus;
};

struct TransportExpenseEntry {
    QDate date;
    // "Operating expense" or "Financial document".
    QString type;
    QString reference;
    QString vendor;
    QString category;
    double net = 0;
    double vat = 0;
    double gross = 0;
    // Normalised plate -> gross; the empty plate is what no fleet truck took.
    QMap<QString, double> allocation;
};

struct TransportExcludedDocument {
    QDate date;
    QString number;
    QString counterparty;
    bool isIncome = false;
    QString categories;
    double net = 0;
    double vat = 0;
    double gross = 0;
};

struct TransportReportDataset {
    // Report date ascending.
    QList<TransportReportRow> rows;
    QString reportingCurrency;
    QList<TransportExpenseEntry> expenses;
    QList<TransportExcludedDocument> excludedDocuments;
    std::optional<double> incomeOverride;
    QList<QString> fleetPlates;
};

struct TransportReportDate {
    Instant date;
    QString basis;
};
// The earliest loading stop, else the earliest stop, else the creation time.
TransportReportDate transportReportDate(const Trip& trip);
// "L", "A" or "C" (Bulgarian "Т", "Д", "С").
QString transportDateBasisLetter(const QString& basis, ReportLanguage language);
// The report date's calendar day lies in the period, both ends included.
bool isInTransportReportPeriod(const Instant& reportDate, const ReportPeriod& period);
// The truck, driver and customer scopes of the request all match the order.
bool matchesTransportScope(const TransportReportRequest& request, const Trip& trip);
// The first and last stop's address ("A -> B"), one of them, or "—".
QString transportRouteText(const Trip& trip);
// totalDistance, else the stops' legs, in km.
double transportPlannedKm(const Trip& trip);

QString transportTruckLabel(const Trip& trip, ReportLanguage language);
QString transportDriverLabel(const Trip& trip, ReportLanguage language);
QString transportCustomerLabel(const Trip& trip, ReportLanguage language);
QString transportStatusLabel(const Trip& trip, ReportLanguage language);
// The register's exception flags of the row, in their fixed order.
QList<QString> transportExceptionFlags(const TransportReportRow& row, const ReportPeriod& period, ReportLanguage language);
// "1 row", "7 rows"; in Bulgarian "<n> реда".
QString transportRowCountLabel(qsizetype count, ReportLanguage language);

// What the assembly knows of one order beside the order itself.
struct TransportRowSources {
    // The finance ledger's entry of the order: its gross, in the reporting currency, and its invoicing.
    std::optional<double> ledgerRevenue;
    std::optional<QString> invoiceStatus;
    // Operating expenses linked to the order, already in the reporting currency.
    double linkedExpenses = 0;
    // The fuel estimate in the order's currency.
    double estimatedFuel = 0;
    std::optional<double> actualKm;
};
// One row of an order, its money in the reporting currency (a cancelled order earns and costs 0).
TransportReportRow buildTransportReportRow(const Trip& trip, const QString& reportingCurrency, const TransportRowSources& sources);

} // namespace quorvane
