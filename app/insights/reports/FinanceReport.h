#pragma once

// The tables and the report document of each finance report kind over its lines.

#include "insights/reports/FinanceReportLines.h"

namespace quorvane {

// The tables of each kind over its lines.
QList<ReportTable> buildTurnoverTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines);
QList<ReportTable> buildVatTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines);
QList<ReportTable> buildAgingTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines);
QList<ReportTable> buildRegisterTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines);
QList<ReportTable> buildStatementTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines);

// The report document of the input: never fails, also without documents.
ReportDocument buildFinanceReportDocument(const FinanceReportInput& input);

} // namespace quorvane
