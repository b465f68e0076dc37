// The route step: the stops and goods, and around them the route area's panels (its status, map,
// provider, truck access and pass-through places, each where a module offers them), the tariff
// price's panels, the route options and the driver route.
#include "work_orders/editor/ui/TripEditorPage.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderEditorTariffPanels.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/editor/EditorSmallRules.h"
#include "work_orders/editor/TariffPricingController.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/ui/BaumitPricePanel.h"
#include "work_orders/editor/ui/DriverRoutePublishPanel.h"
#include "work_orders/editor/ui/RouteStepColumn.h"
#include "work_orders/editor/ui/TripRouteOptionsSection.h"
#include "work_orders/ui/DeliveryEntranceDialog.h"
#include "work_orders/ui/GoodsViews.h"
#include "work_orders/ui/PassThroughPlaceDialog.h"
#include "work_orders/ui/TripStopsSection.h"

#include <QVBoxLayout>

namespace quorvane {

QWidget* TripEditorPage::goodsBody(QWidget* parent)
{
    return new TripGoodsSection(m_account, m_draft, parent);
}

QWidget* TripEditorPage::routeBody(QWidget* parent, bool compact)
{
    TripStopsSectionInputs inputs;
    inputs.addressTexts = &m_editor->stopAddressTexts;
    inputs.companyNameTexts = &m_editor->stopCompanyNameTexts;
    // A drag reorder that changes the tariff stops prices the work order again.
    inputs.refreshIfStopsChanged = [this](const QList<ActivityFormRow>& before) {
        m_account.read(tariffPricingControllerProvider).refreshAfterReorder(summarizeTariffStops(before));
    };
    inputs.workOrderId = m_editor->tripId ? m_editor->tripId : m_params.tripId;
    if (const std::optional<Customer> customer = m_account.read(editorCustomerProvider))
        inputs.customerId = customer->id;
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const std::shared_ptr<WorkOrderEditorRouteViews> routeViews = m_account.read(workOrderEditorRouteViewsPoint);
    // The route area's own panels, each left out while no module offers the route views.
    const auto place = [layout](QWidget* panel) {
        if (panel)
            layout->addWidget(panel);
    };
    if (routeViews)
        place(routeViews->routeStatus(m_context, compact, body));
    // The compact map sits 12 px under the stop list, closer than the sections around them.
    QWidget* compactMap = compact && routeViews ? routeViews->routeMap(m_context, true, body) : nullptr;
    auto* stepColumn = new RouteStepColumn(m_account, std::move(inputs), compactMap, body);
    TripStopsSection* stops = stepColumn->stops();
    connect(stops, &TripStopsSection::addActivityRequested, this, [this] { addStop(*m_editor, m_draft); });
    connect(stops, &TripStopsSection::removeActivityRequested, this, [this](int index) { removeStop(*m_editor, m_draft, index); });
    connect(stops, &TripStopsSection::appointmentEditRequested, this, [this](int index) {
        startOwnedTask(this, u"editStopAppointment"_qs,
            [this, index] { return editStopAppointment(this, m_draft, index, m_account.clock()); });
    });
    layout->addWidget(stepColumn);
    // What the tariff price is doing, directly after the stop cards.
    layout->addWidget(new BaumitPricePanel(m_account.read(tariffPricingControllerProvider), body));
    if (const std::shared_ptr<WorkOrderEditorTariffPanels> tariffs = m_account.read(workOrderEditorTariffPanelsPoint))
        layout->addWidget(tariffs->austrotermSuggestion(m_account, body));
    if (routeViews) {
        place(routeViews->routingProvider(m_context, body));
        place(routeViews->truckAccess(
            m_context, [this](QWidget* context) { return chooseDeliveryEntrance(context, m_account); },
            [this](int rowIndex, const AddressSelection& entrance) {
                if (rowIndex < 0 || rowIndex >= m_draft.rows().size())
                    return;
                ActivityFormRow row = m_draft.rows()[rowIndex];
                row.address = entrance.description;
                row.placeId = entrance.placeId;
                row.location = entrance.lat && entrance.lng ? std::optional<LatLng>(LatLng{*entrance.lat, *entrance.lng}) : std::nullopt;
                row.countryCode = entrance.countryCode;
                row.isCityLevelLocation = entrance.isCityLevelOnly;
                m_draft.setRow(rowIndex, row);
            },
            body));
        place(routeViews->passThroughPlaces(
            m_context, [this](QWidget* context, QList<ActivityFormRow> rows) { return choosePassThroughPlace(context, m_account, std::move(rows)); },
            body));
    }
    layout->addWidget(new TripRouteOptionsSection(m_account, m_draft, body, m_context));
    const std::optional<QString> savedId = hasWorkOrderId() ? (m_editor->tripId ? m_editor->tripId : m_params.tripId) : std::nullopt;
    layout->addWidget(new DriverRoutePublishPanel(m_account, savedId, body));
    return body;
}

} // namespace quorvane
