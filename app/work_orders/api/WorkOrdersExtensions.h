#pragma once

// What the work-order screens show of other areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#include "core/runtime/ProviderContainer.h"
#include "core/shell/PageContext.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

struct WorkOrdersExtensions {
    // The typical loading time at a placed loading stop, told while the GPS history is checked
    // and when it has no completed visits yet; empty: the stop cards show no loading hint.
    std::function<QWidget*(ProviderContainer& account, const QString& address, double lat, double lng, QWidget* parent)>
        loadingVisitBadge;
    // The dispatch board's header buttons of the drivers that need attention and of the drivers'
    // last locations; empty: the header leaves them out.
    std::function<QWidget*(const PageContext& context, QWidget* parent)> driverAttentionButton;
    std::function<QWidget*(const PageContext& context, QWidget* parent)> driverLocationsButton;
    // Some leg of the editor's route waits for a recalculation after its shaping changed, so the
    // editor must not save yet; empty: no leg ever waits.
    std::function<bool(ProviderContainer& account)> routeLegBusy;
    // Opens the invoice editor for a new outgoing invoice of the work order; empty: the editor
    // says the invoice editor is not available.
    std::function<void(const PageContext& context, const Trip& workOrder)> openInvoiceEditor;
};

extern const Provider<WorkOrdersExtensions> workOrdersExtensionsProvider;

} // namespace quorvane
