#pragma once

// The finance report screen's own actions: the export options of a report opened with their
// defaults (the interface's language, the company's trucks, the truck chosen on the finance
// screens).

#include "finance/api/FinanceReportEntry.h"
#include "finance/api/VehicleReportRows.h"
#include "finance/ui/FinanceReportFilterDialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The report screen as its actions see it.
struct FinanceReportScreen {
    QPointer<QWidget> widget;
    ProviderContainer* account = nullptr;
    ReportPeriod period;
    FinanceReportPickers pickers;
};

// The request the options dialog opens with (the bare request without an account); `offered`
// gets the trucks to choose from.
QCoro::Task<FinanceReportRequest> financeReportOptionsRequest(FinanceReportScreen screen, ReportPeriod period,
    FinanceReportType type, QList<TruckAllocationOption>* offered);
// The chosen options, or none when the dialog was cancelled.
QCoro::Task<std::optional<FinanceReportRequest>> askFinanceReportOptions(FinanceReportScreen screen, ReportPeriod period,
    FinanceReportType type);

// The report screens' entry into the finance area over the account's repositories, with the
// account's bounded calendar pickers in the options dialog.
std::unique_ptr<FinanceReportEntry> makeFinanceReportEntry();

} // namespace quorvane
