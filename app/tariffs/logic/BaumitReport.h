#pragma once

// The Baumit report: the invoiced loads of the Baumit customer in a period, one row a work order
// with its loading day and plant, reference, route, vehicle, invoice numbers and saved price, and
// (where the tariff confirms that price) the toll and extra-address parts of it; and the workbook
// written from it, one sheet a month, one section a plant, with totals that Excel recalculates.

#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "domain/catalogue/TariffEnums.h"
#include "tariffs/logic/BaumitSuggestions.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct BaumitDestinationMatcher;


struct BaumitReportRow {
    QString workOrderNumber;
    QDate loadingDay;
    std::optional<BaumitPlant> plant;
    QString reference;
    QString route;
    QString vehiclePlates;
    QStringList invoiceNumbers;
    std::optional<qint64> amountCents;
    std::optional<qint64> tollCents;
    std::optional<qint64> extraAddressCents;
};

struct BaumitReportWarning {
    QString workOrderNumber;
    BaumitReportWarningKind kind = BaumitReportWarningKind::missingPrice;
    friend bool operator==(const BaumitReportWarning&, const BaumitReportWarning&) = default;
};

struct BaumitReport {
    QString userId;
    QString customerId;
    QDate start;
    QDate end;
    // By loading day, then reference, then work-order number.
    QList<BaumitReportRow> rows;
    // In the order they arose.
    QList<BaumitReportWarning> warnings;
};

// The rows of the work orders of `source` that a debit invoice of `tariffCompanyId` (neither a
// proforma nor cancelled) links, loaded from `start` to `end` (both included); without `matcher`
// no price is confirmed. ArgumentError "invalid-baumit-report-period" when end lies before start.
BaumitReport buildBaumitReport(const QDate& end, const BaumitWorkOrderSet& source, const QDate& start,
    const BaumitDestinationMatcher* matcher, const QString& tariffCompanyId);

// The loads' reference: each goods line's note, a "тр. ед. 123" in it read as "123", each once,
// joined with " / ".
QString baumitReportReference(const Trip& workOrder);

// One sheet a month of the rows ("март 2025"). ArgumentError "empty-baumit-report" without rows.
SpreadsheetWorkbook buildBaumitReportWorkbook(const BaumitReport& report);

// "baumit_" + first day + "_" + last day + "_" + the local time to the millisecond + ".xlsx".
QString baumitReportFileName(const BaumitReport& report, const QDateTime& localNow);

} // namespace quorvane
