/*
 * Builds the scrolling page body and the money, distance and order-value texts that the
 * dashboard's views share. The functions keep no state, and the texts show a dash where there is
 * no figure to give.
 */
#include "fleet/ui/dashboard/FleetDashboardParts.h"

#include "core/format/NumberFormat.h"
#include "core/ui/RefreshablePage.h"
#include "domain/gps/TripGpsActualsRules.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

// The returned layout belongs to the inner widget of the scroll area, so sections added to it
// scroll, while `view` itself holds just the refreshable page.
QVBoxLayout* dashboardScrollBody(QWidget* view, const QString& scrollName, std::function<QCoro::Task<>()> refresh)
{
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(16, 12, 16, 12);
    scroll->setWidget(inner);
    layout->addWidget(new RefreshablePage(std::move(refresh), scroll, view));
    return body;
}

QString fleetCostMoney(double amount, const QString& currency)
{
    const QString number = formatMoney(amount);
    return currency.isEmpty() ? number : number + QStringLiteral(" ") + currency;
}

QString plannedDistanceText(const Trip& trip)
{
    const double km = plannedDistanceKm(trip);
    // The finite test is needed beside the comparison, because NaN <= 0 is false.
    if (!std::isfinite(km) || km <= 0)
        return QStringLiteral("—");
    return formatFixed(km, 1) + QStringLiteral(" km");
}

QString workOrderValueText(const Trip& trip)
{
    if (!trip.pricingConfiguration && !trip.clientPrice)
        return QStringLiteral("—");
    // The check above leaves at least one price, so without a client price the pricing is there to
    // read. A client price of 1200 beside a pricing of 1000 BGN shows 1200 in BGN.
    const double amount = trip.clientPrice ? *trip.clientPrice : trip.pricingConfiguration->clientPrice;
    const QString currency = trip.pricingConfiguration ? trip.pricingConfiguration->currency : QStringLiteral("EUR");
    return fleetCostMoney(amount, currency);
}

} // namespace quorvane
