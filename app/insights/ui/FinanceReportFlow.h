#pragma once

// The road from a finance screen's "Reports" to an open PDF: the kind picker, the kind's options
// dialog, then the report read afresh, written into the user's private report folder and handed
// to the system's viewer, with a progress dialog while it is made and a message at the end.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "finance/api/FinanceReportRequest.h"
#endif
#include "insights/ui/ReportFlow.h"
#include "core/ui/CompactBlocks.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class FinanceReportEntry;

// The five kinds in the picker's order with their titles and descriptions in `language`.
QList<PickerOption> financeReportKindOptions(Language language);
// The kind chosen in the picker; none when it was cancelled or closed.
QCoro::Task<std::optional<FinanceReportType>> pickFinanceReportKind(QWidget* context);


// The kind picker, the options over `period`, then generateFinanceReport. Never fails.
QCoro::Task<void> openFinanceReports(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& entry,
    ReportPeriod period);
// One report built, written and opened, then "Financial report is ready"; a failure is reported
// as "finance_reports" and said. Never fails; a closed screen gets no message.
QCoro::Task<void> generateFinanceReport(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& entry,
    FinanceReportRequest request);

} // namespace quorvane
