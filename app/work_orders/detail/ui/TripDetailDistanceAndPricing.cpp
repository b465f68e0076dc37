/*
 * Builds the parts of the trip detail panel that show money, distance and dates: the order section
 * with its pricing, and the comparison of planned and actual distance with its GPS details. The
 * order section asks for the pricing panel and leaves it out when there is nothing to price.
 * Figures are worked out by helpers from the trip passed in and the panel's setup, and the code
 * here chooses which tiles to show and which of them can be edited or clicked. Sections read their
 * open state from the panel and report changes back to it.
 */
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/detail/ui/DetailBlocks.h"
#include "work_orders/detail/ui/DetailTiles.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QLabel>
#include <QList>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace quorvane {

namespace {

namespace distancePricingTexts {
// Each pair gives the English wording first, then the Bulgarian. The heading of the order section
// also serves as the key of its remembered state.
constexpr TextPair orderDetails{"Order details and pricing", "Данни за заявката и цени"};
constexpr TextPair created{"Created", "Създаден"};
constexpr TextPair updated{"Updated", "Обновен"};
constexpr TextPair plannedVsActual{"Planned vs actual distance", "Планирано и реално разстояние"};
constexpr TextPair viewVariance{"View distance variance", "Виж отклонението в пробега"};
constexpr TextPair carrierCost{"Carrier cost", "Разход на превозвача"};
constexpr TextPair editCarrierCost{"Edit carrier cost", "Редакция на цената на превозвача"};
} // namespace distancePricingTexts

} // namespace

// "Order details": the pricing, created and updated.
QWidget* TripDetailPanel::buildOrderSection(const Trip& trip, QWidget* body)
{
    const AppStrings& strings = AppStrings::of(this);
    // The translated title is the key for both sectionExpanded and rememberSection, so both must
    // get the same string; under another language the section is looked up by another key. This
    // section passes true and the GPS section further down passes false.
    const QString orderTitle = strings(distancePricingTexts::orderDetails);
    auto* order = new DetailSectionTile(u"detailOrderSection"_qs, materialIcon::receiptLong, orderTitle,
        sectionExpanded(orderTitle, true), body);
    // The title is captured by value, because the callback lives as long as the tile, well beyond
    // this call.
    order->setOnToggled([this, orderTitle](bool on) { rememberSection(orderTitle, on); });
    // The panel is null when there are no pricing figures, and the section then starts with the
    // dates. Like the rows below, it is created under the tile, and addWidget moves it into the
    // tile's body, which is what lets it fold away with the section.
    if (QWidget* pricing = buildPricingPanel(trip, order))
        order->content()->addWidget(pricing);
    order->content()->addWidget(detailInfoRow(u"detailCreated"_qs, materialIcon::calendarToday, strings(distancePricingTexts::created),
        formatDetailStamp(trip.createdAt, strings.language()), order));
    order->content()->addWidget(detailInfoRow(u"detailUpdated"_qs, materialIcon::update, strings(distancePricingTexts::updated),
        formatDetailStamp(trip.updatedAt, strings.language()), order));
    return order;
}

QWidget* TripDetailPanel::buildPlannedVsActual(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Everything the comparison shows comes from this one result, so the tiles agree on whether
    // the order is completed and on the distances used.
    const PlannedVsActual figures = plannedVsActual(shown, m_setup.gpsActualDistance, m_setup.plannedDistanceKm);
    auto* block = new QWidget(parent);
    block->setObjectName(u"detailPlannedVsActual"_qs);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The comparison opens the route's variance only for a completed work order, and only where a
    // route view exists.
    const bool tappable = figures.completed && offers(TripDetailAction::showRoute);
    QWidget* comparison = nullptr;
    if (tappable) {
        auto* button = new QToolButton(block);
        button->setObjectName(u"open-order-variance"_qs);
        button->setToolTip(strings(distancePricingTexts::viewVariance));
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The offer is checked again at the click, since the setup may have changed after the
        // button was built. The trip is also read anew from the state, so the route gets the
        // current one rather than the one drawn here.
        connect(button, &QToolButton::clicked, this, [this] {
            if (offers(TripDetailAction::showRoute))
                emit routeRequested(m_state->tripWithActivityProgress(), m_setup.gpsActualDistance, true);
        });
        comparison = button;
    } else {
        comparison = new QWidget(block);
        comparison->setObjectName(u"detailComparison"_qs);
    }
    // The layout goes on whichever widget was chosen above, so the heading and tiles are built the
    // same way for the clickable and the plain form.
    auto* inner = new QVBoxLayout(comparison);
    inner->setContentsMargins(0, 0, 0, 0);
    QWidget* chevron = nullptr;
    if (figures.completed) {
        // Created without a parent: detailSectionHeading makes it a child of the heading row. When
        // it stays null the heading has no trailing widget.
        auto* icon = plainTextLabel();
        icon->setPixmap(detailIcon(materialIcon::chevronRight, theme.scheme.primary, 20).pixmap(20, 20));
        chevron = icon;
    }
    inner->addWidget(detailSectionHeading(u"detailPlannedVsActualHeading"_qs, strings(distancePricingTexts::plannedVsActual), chevron, comparison));
    QList<QWidget*> tiles;
    // The planned tile is left out when no planned distance is known, while the other two are
    // there in either case. The row therefore has two or three tiles, and without an actual
    // distance the second one explains the status in words instead of kilometres.
    if (figures.plannedKm)
        tiles << new DetailMetricTile(u"detailPlannedKm"_qs, materialIcon::directions, strings(commonTexts::plannedKm),
            formatKilometres(*figures.plannedKm, figures.completed, strings.language()), false, nullptr, comparison);
    tiles << new DetailMetricTile(u"detailActualKm"_qs, materialIcon::speed, strings(workOrderSharedTexts::actualKm),
        figures.actualKm ? formatKilometres(*figures.actualKm, figures.completed, strings.language()) : actualDistanceStatusText(figures.status, strings.language()),
        false, nullptr, comparison);
    tiles << new DetailMetricTile(u"detailVariance"_qs, materialIcon::compareArrows, strings(commonTexts::variance), varianceText(figures, strings.language()), false,
        nullptr, comparison);
    QWidget* row = detailMetricRow(tiles, comparison);
    // The tiles and their labels let the mouse through, so a press on a figure reaches the button
    // around them.
    if (tappable)
        for (QWidget* tile : tiles)
            tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(row);
    layout->addWidget(comparison);

    const QList<GpsDetailItem> items = gpsDetailItems(shown, m_setup.gpsActualDistance, strings.language());
    // Without GPS items there is no section at all, rather than an empty one that can be opened.
    if (!items.isEmpty()) {
        const QString title = strings(workOrderSharedTexts::gpsDetails);
        auto* gps = new DetailSectionTile(u"detailGpsDetails"_qs, materialIcon::gpsFixed, title, sectionExpanded(title, false), block);
        gps->setOnToggled([this, title](bool on) { rememberSection(title, on); });
        for (const GpsDetailItem& item : items) {
            // Chosen by the item's key, not its translated label, so the icon is the same in both
            // languages. A key that is not listed gets the speed icon.
            const char16_t icon = item.key == u"provider" ? materialIcon::gpsFixed
                : item.key == u"truck"                    ? materialIcon::localShipping
                : item.key == u"vehicle"                  ? materialIcon::place
                : item.key == u"window"                   ? materialIcon::schedule
                : item.key == u"fuel_used"                ? materialIcon::localGasStation
                : item.key == u"source"                   ? materialIcon::storage
                                                          : materialIcon::speed;
            // The key also names the row: "truck" gives "gps-truck", and its value label becomes
            // "gps-truckValue".
            gps->content()->addWidget(detailInfoRow(u"gps-"_qs + item.key, icon, strings(item.label), item.value, gps));
        }
        layout->addWidget(gps);
    }
    return block;
}

QWidget* TripDetailPanel::buildPricingPanel(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    // Quick edits change more than the buttons: they keep tiles for missing values, so there is
    // something to edit, and reserve the edit slot in every tile of the panel.
    const bool editable = m_setup.allowQuickEdits;
    const DetailPricingFigures f = detailPricingFigures(shown, editable);
    // Callers must expect null here and add nothing.
    if (f.empty)
        return nullptr;
    auto* panel = new QWidget(parent);
    panel->setObjectName(u"detailPricing"_qs);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // `editable` is passed as the edit slot for all tiles, also those without a button. Duration,
    // for example, gets no button but keeps the gap, so its caption lines up with the distance
    // beside it.
    const auto tile = [&](const char* name, char16_t icon, const QString& label, const QString& value, QToolButton* edit) {
        return new DetailMetricTile(QString::fromLatin1(name), icon, label, value, editable, edit, panel);
    };
    // Gives null when quick edits are off, which fits the tile: it then has no edit slot either.
    const auto editButton = [&](const char* name, const TextPair& tooltip, WorkOrderQuickEditSection section) -> QToolButton* {
        return editable ? quickEditButton(QString::fromLatin1(name), strings(tooltip), section, std::nullopt, panel) : nullptr;
    };
    QList<QWidget*> first;
    // With quick edits on, both tiles are present. Otherwise each needs its own value, and the row
    // is dropped when neither has one.
    if (shown.totalDistance || editable)
        first << tile("detailTile-distance", materialIcon::straighten, strings(commonTexts::distance),
            formatDetailDistance(shown.totalDistance, strings.language()),
            editButton("detailEdit-distance", workOrderSharedTexts::editDistance, WorkOrderQuickEditSection::distance));
    if (shown.totalDuration || editable)
        first << tile("detailTile-duration", materialIcon::accessTime, strings(commonTexts::duration), formatTripDuration(shown.totalDuration, strings.language()), nullptr);
    if (!first.isEmpty())
        layout->addWidget(detailMetricRow(first, panel));
    // Read-only, the amounts appear only when there are some; with quick edits the row stays, so
    // that a first price can be entered.
    if (f.hasAmounts || editable) {
        QList<QWidget*> second;
        QWidget* profitAlone = nullptr;
        // An order that is not forwarded shows its price and the rate per kilometre. A forwarded
        // one shows what the supplier pays beside the carrier's cost, and the profit.
        if (!f.forwarded) {
            second << tile("detailTile-price", materialIcon::euro, strings(workOrderSharedTexts::price), detailAmountText(f, f.total),
                editButton("detailEdit-price", workOrderSharedTexts::editPrice, WorkOrderQuickEditSection::price));
            if (f.hasRatePerKm || editable)
                second << tile("detailTile-rate", materialIcon::speed, f.currency + strings(sharedTexts::perKm), detailRatePerKmText(f, shown.totalDistance), nullptr);
        } else {
            second << tile("detailTile-supplierPrice", materialIcon::payment, strings(workOrderSharedTexts::supplierPrice), detailAmountText(f, f.supplierAmount),
                editButton("detailEdit-supplierPrice", workOrderSharedTexts::editPrice, WorkOrderQuickEditSection::price));
            // Both buttons of a forwarded order open the same price section; only their names and
            // tooltips differ.
            second << tile("detailTile-carrierCost", materialIcon::euro, strings(distancePricingTexts::carrierCost), detailAmountText(f, f.carrierCost),
                editButton("detailEdit-carrierCost", distancePricingTexts::editCarrierCost, WorkOrderQuickEditSection::price));
            // Read-only, profit is the third tile of the row, and the check around this block has
            // already made sure that there are amounts. With quick edits it moves to a line of its
            // own below, leaving half the width to each tile with an edit button, and it is left
            // out while there are no amounts.
            if (!editable)
                second << tile("detailTile-profit", materialIcon::trendingUp, strings(workOrderSharedTexts::profit), detailAmountText(f, f.profit), nullptr);
            else if (f.hasAmounts)
                profitAlone = tile("detailTile-profit", materialIcon::trendingUp, strings(workOrderSharedTexts::profit), detailAmountText(f, f.profit), nullptr);
        }
        layout->addWidget(detailMetricRow(second, panel));
        if (profitAlone)
            layout->addWidget(profitAlone);
    }
    return panel;
}

} // namespace quorvane
