/*
 * Builds the complete cost view of one vehicle in the constructor: totals, coverage, work orders,
 * recorded lines and the finance button, stacked in one column. All figures come from the analysis
 * passed in and none is kept, so the widget is a snapshot and new figures need a new widget. Work
 * orders are matched to the vehicle by truck id, and their estimate lines are then found by the
 * text of the line key.
 */
#include "fleet/ui/dashboard/VehicleCostBreakdown.h"

#include "core/shell/CommonTexts.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/ui/ExpansionTile.h"
#include "fleet/ui/dashboard/FleetDashboardParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

CostLabelAmountRow::CostLabelAmountRow(const QString& label, const QString& amount, QWidget* parent)
    : LabelValueRow(label, amount, std::nullopt, std::nullopt, parent)
{
    // A default name; the totals replace it with one of their own, while the rows in the tiles
    // keep it.
    setObjectName(QStringLiteral("costLabelAmountRow"));
    setContentsMargins(0, 2, 0, 2);
    labelText()->setObjectName(QStringLiteral("costRowLabel"));
    valueText()->setObjectName(QStringLiteral("costRowAmount"));
}

VehicleCostBreakdown::VehicleCostBreakdown(const FleetCostAnalysis& analysis, const Truck& vehicle,
    std::function<void()> finance, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleCostBreakdown"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const Language language = strings.language();
    const std::optional<QString> id = vehicle.id;
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    for (FleetCostGroup group : fleetCostParts::kGroups) {
        QString amount = fleetCostMoney(analysis.groupTotal(group, id), analysis.currency);
        // The dash replaces an amount already formatted above, so that a missing estimate is not
        // read as a figure.
        if (group == FleetCostGroup::estimate && fleetCostParts::estimateUnavailable(analysis, id))
            amount = QStringLiteral("—");
        auto* row = new CostLabelAmountRow(fleetCostGroupLabel(language, group), amount, this);
        row->setObjectName(QStringLiteral("breakdownTotal_") + storedValue(group));
        lines->addWidget(row);
    }
    lines->addWidget(plainTextLabel(fleetCostCoverageText(language, analysis, id), QStringLiteral("breakdownCoverage"), this));
    lines->addWidget(fleetCostParts::mutedText(strings(costTexts::kHow2), this));
    QList<Trip> orders;
    // An order without a truck belongs to no vehicle; testing that first also keeps the
    // dereference valid.
    for (const Trip& trip : analysis.matchedWorkOrders)
        if (trip.truckId && *trip.truckId == vehicle.id)
            orders.append(trip);
    lines->addWidget(plainTextLabel(strings(costTexts::kTripCount) + QStringLiteral(": ") + QString::number(orders.size()),
        QStringLiteral("breakdownTripCount"), this));
    // Fetched once for the vehicle; each order below picks its own lines out of this list.
    const QList<FleetCostLine> estimates = analysis.entriesFor(FleetCostGroup::estimate, id);
    for (const Trip& trip : orders) {
        auto* tile = new ExpansionTile(QStringLiteral("breakdownOrder"), materialIcon::route, this);
        tile->setTitle(trip.tripNumber);
        tile->setSubtitle(strings(costTexts::kPlanned) + QStringLiteral(": ") + plannedDistanceText(trip));
        auto* body = new QWidget;
        auto* bodyLines = new QVBoxLayout(body);
        bodyLines->addWidget(new CostLabelAmountRow(strings(costTexts::kOrderValue), workOrderValueText(trip), body));
        // The closing colon keeps ids apart that start alike: for order 7 the prefix "trip:7:"
        // matches a key "trip:7:x" but not "trip:71:x".
        const QString prefix = QStringLiteral("trip:") + trip.id + QStringLiteral(":");
        for (const FleetCostLine& line : estimates) {
            if (!line.key.startsWith(prefix))
                continue;
            // An estimate line without an amount stays in the list with the "unavailable" text, so
            // the reader sees that the category exists.
            const QString amount = line.amount ? fleetCostMoney(*line.amount, analysis.currency) : strings(fleetSharedTexts::unavailable);
            bodyLines->addWidget(new CostLabelAmountRow(fleetCostCategoryLabel(language, line.category), amount, body));
        }
        tile->setBody(body);
        lines->addWidget(tile);
    }
    auto* records = new ExpansionTile(QStringLiteral("breakdownSourceRecords"), materialIcon::receiptLong, this);
    records->setTitle(strings(costTexts::kSourceRecords));
    auto* recordBody = new QWidget;
    auto* recordLines = new QVBoxLayout(recordBody);
    for (const FleetCostLine& line : analysis.entriesFor(FleetCostGroup::recorded, id)) {
        const QString text = line.label + QStringLiteral(" · ") + formatMediumDate(fleetCostDay(line.date), language) + QStringLiteral(" · ")
            + fleetCostCategoryLabel(language, line.category);
        recordLines->addWidget(new CostLabelAmountRow(text, fleetCostMoney(line.amount.value_or(0), analysis.currency), recordBody));
    }
    records->setBody(recordBody);
    lines->addWidget(records);
    auto* financeButton = variantButton(QStringLiteral("breakdownFinance"), strings(commonTexts::finance), "text", this);
    // The callback is copied into the lambda because the constructor's parameter is gone by the
    // time of a click. With an empty callback the button does nothing.
    connect(financeButton, &QPushButton::clicked, this, [finance] {
        if (finance)
            finance();
    });
    lines->addWidget(financeButton, 0, Qt::AlignLeft);
}

} // namespace quorvane
