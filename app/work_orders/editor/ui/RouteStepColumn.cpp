/*
 * Stacks the stops section above an optional route panel and passes the editor's customer id on to
 * the stops whenever the customer provider notifies.
 */
#include "work_orders/editor/ui/RouteStepColumn.h"

#include "core/runtime/ProviderContainer.h"
#include "work_orders/editor/TripEditorForm.h"

#include <QVBoxLayout>

namespace quorvane {

RouteStepColumn::RouteStepColumn(ProviderContainer& account, TripStopsSectionInputs inputs, QWidget* routePanel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"work-order-route-step"_qs);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_stops = new TripStopsSection(account, std::move(inputs), this);
    column->addWidget(m_stops);
    if (routePanel) {
        // Reparenting hands the caller's panel to this column, which from then on deletes it with
        // its other children.
        routePanel->setParent(this);
        column->addWidget(routePanel);
    }
    ProviderContainer* container = &account;
    m_customer = account.listen(editorCustomerProvider, [this, container] {
        const std::optional<Customer> customer = container->read(editorCustomerProvider);
        // Without a customer the stops receive nullopt, so clearing the choice clears their
        // customer too.
        m_stops->setCustomerId(customer ? std::optional<QString>(customer->id) : std::nullopt);
    });
}

RouteStepColumn::~RouteStepColumn() = default;

} // namespace quorvane
