#pragma once

// The road from the transport hub's "Reports" to an open PDF: the kind picker, the options dialog
// with the fleet's trucks and the drivers and customers of the work orders, then the report
// assembled over the account's reads, written into the user's private report folder and handed to
// the system's viewer, with a progress dialog while it is made and a message at the end.

#include "core/ui/CompactBlocks.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "insights/ui/ReportFlow.h"
#include "insights/ui/TransportReportOptionsDialog.h"
#include "work_orders/api/TransportReports.h"

#include <QList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class Clock;
class FinanceReportEntry;

// The five kinds in the picker's order with their titles and descriptions in `language`.
QList<PickerOption> transportReportKindOptions(Language language);
// The kind chosen in the picker; none when it was cancelled or closed.
QCoro::Task<std::optional<TransportReportType>> pickTransportReportKind(QWidget* context);

// The report period picker: the calendar range dialog on `current`, days from 1 January 2000 to
// 31 December five years ahead of the clock's year; none when dismissed.
QCoro::Task<std::optional<ReportPeriod>> pickTransportReportRange(QWidget* context, const Clock& clock, ReportPeriod current);

// The drivers and the customers of `trips` as options: names trimmed, blank ones skipped, one
// option per name in any letter case (labelled as first met, taking the first id met), by label.
QList<TransportReportOption> transportReportDriverOptions(const QList<Trip>& trips);
QList<TransportReportOption> transportReportCustomerOptions(const QList<Trip>& trips);
// The fleet's trucks (no trailers) by plate.
QList<TransportReportTruck> transportReportTrucks(const QList<Truck>& fleet);

// The options dialog of `kind` over `period` with the account's trucks and, where the kind has
// them, the drivers and customers of the work orders; none when the screen is gone or cancelled.
QCoro::Task<std::optional<TransportReportOptions>> openTransportReportOptions(QWidget* context, ReportFlowContext flow,
    const FinanceReportEntry& finance, ReportPeriod period, TransportReportType kind);
// The kind picker, the options over `period`, then generateTransportReport. Never fails.
QCoro::Task<void> openTransportReports(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& finance,
    ReportPeriod period);
// One report assembled, built, written and opened, then "Transport report is ready."; a failure is
// reported as "transport_reports" and said. Never fails; a closed screen gets no message.
QCoro::Task<void> generateTransportReport(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& finance,
    TransportReportOptions options);

// The hub's Reports card: openTransportReports over the page's account, the finance area scoping
// the excluded invoices and giving the company profile.
std::unique_ptr<TransportReports> makeTransportReports();

} // namespace quorvane
