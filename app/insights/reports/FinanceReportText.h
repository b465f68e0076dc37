#pragma once

// What the finance report builders share among themselves.

#include "insights/reports/FinanceReportLines.h"

namespace quorvane {

inline QString financeReportText(const FinanceReportInput& input, TextPair text)
{
    return reportText(input.language, text);
}

// A truck was chosen (its label is present, even blank); its scope applies (the label is not blank).
bool financeTruckChosen(const FinanceReportInput& input);
bool financeTruckScopeApplies(const FinanceReportInput& input);
// Revenue (the customer side) when the document's direction is debit; every other line is expense.
bool isFinanceRevenueDirection(const FinanceReportLine& line);
// A document amount in the report's currency with the document's own rates.
double financeLineToReporting(const FinanceReportInput& input, const FinanceAnalyticsDocument& document, double amount);
// The document's issue day lies in the period (calendar days, both ends).
bool financeIssuedWithin(const FinanceAnalyticsDocument& document, const ReportPeriod& period);

// A group map that keeps the order in which its keys first came.
template <typename T>
struct OrderedGroups {
    QList<QString> keys;
    QHash<QString, T> values;
    T& operator[](const QString& key)
    {
        auto it = values.find(key);
        if (it == values.end()) {
            keys.append(key);
            it = values.insert(key, T{});
        }
        return *it;
    }
};

} // namespace quorvane
