#pragma once

// The full detail of one work order in a bottom sheet over the narrow list. The sheet follows the
// list: whenever the loaded copy of its work order changes (a generated PDF, a completed stop)
// it shows that copy; a work order no longer loaded keeps the copy it was opened with.

#include "core/shell/PageContext.h"
#ifndef Q_MOC_RUN
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/api/WorkOrderListQuery.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace quorvane {

class ProviderSubscription;

struct WorkOrderDetailSheetSetup {
    Trip opened;
    // The list whose loaded work orders the sheet follows.
    WorkOrderListQuery query;
    // The detail's inputs for the copy shown; the list answers the panel's signals (panel()), the
    // sheet its close, which ends the sheet.
    std::function<TripDetailPanelSetup(const Trip& shown)> setupFor;
};

class WorkOrderDetailSheetContent : public QWidget {
    Q_OBJECT
public:
    WorkOrderDetailSheetContent(PageContext context, WorkOrderDetailSheetSetup setup, QWidget* parent = nullptr);
    ~WorkOrderDetailSheetContent() override;

    const Trip& shown() const { return m_shown; }
    TripDetailPanel* panel() const { return m_panel; }
    // Looks the work order up in the list again and shows what it found.
    void refresh();

private:
    PageContext m_context;
    WorkOrderDetailSheetSetup m_setup;
    Trip m_shown;
    TripDetailPanel* m_panel = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
};

// Opens the sheet over the window of `from` (0.96 of its height at most, the detail 0.88 high);
// the content is returned while the sheet is open.
WorkOrderDetailSheetContent* openWorkOrderDetailSheet(QWidget* from, const PageContext& context, WorkOrderDetailSheetSetup setup);

} // namespace quorvane
