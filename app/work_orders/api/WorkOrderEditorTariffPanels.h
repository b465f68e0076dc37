#pragma once

// The editor's parties as the customer tariffs read them, and the tariff panels that another area
// adds to the editor's stops section under the Baumit price. Optional: without them the section
// has no such panel.

#include "core/runtime/MeetingPoint.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/CustomerRecords.h"

#include <optional>

class QWidget;

namespace quorvane {

// The customer and the supplier picked in the editor, and whether the order is forwarded (the
// editor's own values; written only by the editor).
extern const Provider<std::optional<Customer>> editorCustomerProvider;
extern const Provider<std::optional<Customer>> editorSupplierProvider;
extern const Provider<bool> editorIsForwarderProvider;

class WorkOrderEditorTariffPanels {
public:
    virtual ~WorkOrderEditorTariffPanels() = default;
    // The Austroterm tariff suggestion of the editor of `account`: it follows the editor's
    // parties, stops, goods and price by itself and writes only through the price's notifier; it
    // takes no space for any other work order.
    virtual QWidget* austrotermSuggestion(ProviderContainer& account, QWidget* parent) const = 0;
};

inline const OptionalPoint<WorkOrderEditorTariffPanels> workOrderEditorTariffPanelsPoint{"workOrderEditorTariffPanels"};

} // namespace quorvane
