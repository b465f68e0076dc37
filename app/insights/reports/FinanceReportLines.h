#pragma once

// The lines of the five finance reports, built from the company's invoices, debit notes and credit notes
// alone: each document becomes one line (whole, or the part that falls to one truck) in the
// reporting currency with its sign, and each kind groups those lines into its tables. Pure: the
// input is assembled from loaded lists, nothing here reads data.

#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceReportRequest.h"
#include "finance/api/VehicleReportRows.h"
#include "insights/reports/ReportDocument.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The kind's machine key: the report file is named by it.
QString financeReportKey(FinanceReportType type);
QString financeReportTitle(FinanceReportType type, ReportLanguage language);
// The line under the title where the kinds are offered.
QString financeReportDescription(FinanceReportType type, Language language);

struct FinanceReportInput {
    ReportCompany company;
    FinanceReportType type = FinanceReportType::revenueExpenseStatement;
    ReportPeriod period;
    // Every analytics document of the company, cancelled ones included.
    QList<FinanceAnalyticsDocument> documents;
    QString reportingCurrency;
    ReportLanguage language = ReportLanguage::english;
    // The chosen truck's plate; none without a truck (a blank one chooses a truck but scopes nothing).
    std::optional<QString> truckLabel;
    // The documents' parts that fall to the truck; empty without a truck.
    QList<VehicleReportRow> scopedDocuments;
    // Documents that never count: cancelled ones, then invoices excluded from the analytics or pro forma.
    QList<FinanceAnalyticsDocument> excludedDocuments;
    QList<VehicleReportRow> scopedExcludedDocuments;
};

// The excluded list of the input: the cancelled analytics documents in their order, then every
// invoice excluded from the analytics or pro forma.
QList<FinanceAnalyticsDocument> financeReportExcludedDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const QList<Invoice>& invoices);

// What the generation read for one report, freshly.
struct FinanceReportReads {
    ReportCompany company;
    // Every analytics document of the company and every invoice (for the excluded ones).
    QList<FinanceAnalyticsDocument> documents;
    QList<Invoice> invoices;
    QString reportingCurrency;
    // With a truck: the documents' and the excluded documents' parts in its scope.
    QList<VehicleReportRow> scopedDocuments;
    QList<VehicleReportRow> scopedExcludedDocuments;
};
// The input of the request over what was read; `truckPlate` is the chosen truck's plate (none
// without a truck).
FinanceReportInput assembleFinanceReportInput(const FinanceReportRequest& request, std::optional<QString> truckPlate,
    FinanceReportReads reads);

// "EUR 1,234.56": the reporting currency, a blank and the amount cut to cents.
QString formatFinanceReportMoney(const FinanceReportInput& input, double amount);

struct FinanceReportAllocation {
    double documentGross = 0;
    QString basis;
    friend bool operator==(const FinanceReportAllocation&, const FinanceReportAllocation&) = default;
};

struct FinanceReportAmounts {
    double net = 0;
    double vat = 0;
    double gross = 0;
    std::optional<FinanceReportAllocation> allocation;
};

struct FinanceReportLine {
    FinanceAnalyticsDocument document;
    // In the reporting currency, negative for a credit note.
    FinanceReportAmounts amounts;
    // Under a truck scope, the gross per item type the scope found (unsigned).
    std::optional<QHash<QString, double>> itemTypeAmounts;
    // The fraction of the document's gross the line carries.
    double share = 1;
};

// The lines of the documents selected for the report (not cancelled, in its period), whole or
// kept to the truck.
QList<FinanceReportLine> buildFinanceReportLines(const FinanceReportInput& input,
    const QList<FinanceAnalyticsDocument>& selectedDocuments);
// The lines of the documents the register shows for audit only.
QList<FinanceReportLine> buildExcludedFinanceReportLines(const FinanceReportInput& input);

// The report's file name: the key, "_", the period's first and last day as yyyyMMdd, ".pdf".
QString reportFileName(const QString& key, const ReportPeriod& period);

} // namespace quorvane
