/*
 * Prepares the export options of a finance report and asks the user to confirm or change them. The
 * defaults come from the account's trucks, the finance truck filter and the language of the
 * screen; the dialog then gets them with the list of trucks. Both steps can wait, so the screen's
 * widget is tested after each point where it may have gone.
 */
#include "finance/ui/FinanceReportActions.h"

#include "core/shell/AppStrings.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "finance/api/FinanceProviders.h"

#include <algorithm>

namespace quorvane {

QCoro::Task<FinanceReportRequest> financeReportOptionsRequest(FinanceReportScreen screen, ReportPeriod period,
    FinanceReportType type, QList<TruckAllocationOption>* offered)
{
    FinanceReportRequest request;
    request.type = type;
    request.period = period;
    const bool registerReport = type == FinanceReportType::financialDocumentRegister;
    if (!screen.account)
        co_return request;
    ProviderContainer& account = *screen.account;
    TrucksNotifier& trucks = account.read(trucksNotifierProvider);
    // Only the register uses the trucks here, so only it pays for a load, and only when none are
    // loaded yet.
    if (trucks.trucks().isEmpty() && registerReport) {
        auto reloading = trucks.reload();
        co_await std::move(reloading);
    }
    QList<Truck> offeredTrucks;
    for (const Truck& truck : trucks.trucks()) {
        if (isTruck(truck))
            offeredTrucks.append(truck);
    }
    // Plates compare by character code, not by locale; equal plates keep the order in which the
    // trucks were read.
    std::stable_sort(offeredTrucks.begin(), offeredTrucks.end(),
        [](const Truck& a, const Truck& b) { return a.plateNumber < b.plateNumber; });
    if (offered) {
        offered->clear();
        for (const Truck& truck : offeredTrucks)
            offered->append(TruckAllocationOption{truck.id, truck.plateNumber});
    }
    if (registerReport) {
        const std::optional<QString> chosen = account.read(financeTruckFilterProvider);
        // A filter left on a truck that is no longer offered is dropped, and the register then
        // covers all documents.
        const bool known = chosen && std::any_of(offeredTrucks.begin(), offeredTrucks.end(),
            [&](const Truck& truck) { return truck.id == *chosen; });
        if (known)
            request.truckAllocation = chosen;
    }
    const Language language = screen.widget ? AppStrings::of(screen.widget).language() : Language::english;
    request.language = language == Language::bulgarian ? ReportLanguage::bulgarian : ReportLanguage::english;
    co_return request;
}

QCoro::Task<std::optional<FinanceReportRequest>> askFinanceReportOptions(FinanceReportScreen screen, ReportPeriod period,
    FinanceReportType type)
{
    QList<TruckAllocationOption> offered;
    auto preparing = financeReportOptionsRequest(screen, period, type, &offered);
    const FinanceReportRequest request = co_await std::move(preparing);
    // The wait above may have included a truck reload, during which the screen can close.
    if (!screen.widget)
        co_return std::nullopt;
    // The dialog takes its centred or full-window form from the window's width.
    auto asking = showFinanceReportFilterDialog(screen.widget.data(), request, offered, screen.pickers);
    co_return co_await std::move(asking);
}

} // namespace quorvane
