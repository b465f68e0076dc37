#pragma once

// What the user chose for one finance report: its kind, its period (calendar days, both ends
// included), the language of the PDF and, for the register, the truck it is kept to.

#include "domain/catalogue/FinanceEnums.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quorvane {

struct ReportPeriod {
    QDate start;
    QDate end;
    friend bool operator==(const ReportPeriod&, const ReportPeriod&) = default;
};

struct TruckAllocationOption {
    QString id;
    QString label;
};

struct FinanceReportRequest {
    FinanceReportType type = FinanceReportType::revenueExpenseStatement;
    ReportPeriod period;
    ReportLanguage language = ReportLanguage::english;
    // The chosen truck's id; none for every document.
    std::optional<QString> truckAllocation;
    friend bool operator==(const FinanceReportRequest&, const FinanceReportRequest&) = default;
};

} // namespace quorvane
