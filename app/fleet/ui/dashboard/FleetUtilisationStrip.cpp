/*
 * Shows one panel with the validated distance, the recorded cost per km and the downtime of a
 * period, for the truck id given or, without one, for the fleet. The constructor takes the
 * currency and the recorded total from the analysis once, while distances and downtime are read
 * from the usage provider at every rebuild. rebuild() empties the panel's layout and fills it
 * again; it runs at construction, on a usage notification and on a language change. valuesOf()
 * decides which figures may be shown, and an empty optional from it ends up as a dash.
 */
#include "fleet/ui/dashboard/FleetUtilisationStrip.h"

#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/dashboard/FleetDashboardParts.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/FutureProvider.h"
#include "core/ui/FlowLayout.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

FleetUtilisationStrip::Values FleetUtilisationStrip::valuesOf(const FleetPeriodUsage* usage, double recordedCost,
    const std::optional<QString>& truckId)
{
    Values values;
    if (!usage)
        return values;
    const QString key = truckId.value_or(QString());
    // A key without an entry gives default counts here and 0.0 hours below. A dash for the
    // downtime therefore means that the usage itself is unavailable, not that this truck has none.
    const FleetVehicleUsage counts = usage->usageByVehicle.value(key);
    values.usage = counts;
    values.downtimeHours = usage->downtimeHoursByVehicle.value(key, 0.0);
    // With 4 valid distances for 5 completed orders both the distance and the cost per km stay
    // empty, as a partial distance would make the cost per km too high. Zero completed orders also
    // leave them empty.
    if (counts.completedOrders >= 1 && counts.ordersWithValidDistance == counts.completedOrders) {
        values.validatedKm = counts.validatedKm;
        // A distance of 0 is still shown but can't be divided by. For example, a recorded cost of
        // 500 over 1,250 km gives 0.40 per km.
        if (counts.validatedKm > 0 && std::isfinite(recordedCost))
            values.costPerKm = recordedCost / counts.validatedKm;
    }
    return values;
}

FleetUtilisationStrip::FleetUtilisationStrip(ProviderContainer* account, FleetCostKey key, const FleetCostAnalysis* analysis,
    std::optional<QString> truckId, QWidget* parent)
    : QFrame(parent), m_account(account), m_key(std::move(key)), m_truckId(std::move(truckId))
{
    setObjectName(QStringLiteral("fleetUtilisationStrip"));
    // The analysis is read here and its pointer is not kept, so the strip does not depend on how
    // long it lives. Changed costs need a new strip.
    if (analysis) {
        m_currency = analysis->currency;
        m_recorded = analysis->groupTotal(FleetCostGroup::recorded, m_truckId);
    }
    auto* inner = new QWidget;
    m_lines = new QVBoxLayout(inner);
    m_lines->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new PanelCard(inner, this));
    // m_lines has to exist before this point, because the callback and the call below both fill
    // it.
    if (m_account)
        m_subscription = m_account->listen(fleetPeriodUsageProvider(m_key), [this] { rebuild(); });
    rebuild();
}

// The header only forward-declares ProviderSubscription, and destroying it through the unique_ptr
// needs the complete type, so the destructor is defined here.
FleetUtilisationStrip::~FleetUtilisationStrip() = default;

void FleetUtilisationStrip::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // deleteLater() keeps the widget alive until control returns to the event loop, in case a
    // button in the removed header led to this rebuild.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppStrings& strings = AppStrings::of(this);
    const FleetPeriodUsage* usage = nullptr;
    // These defaults hold when there is no account: the status line reports loading and the three
    // figures are dashes.
    bool loading = true;
    bool failed = false;
    if (m_account) {
        const AsyncValue<FleetPeriodUsage>& state = m_account->read(fleetPeriodUsageProvider(m_key));
        usage = state.valueOrNull();
        loading = state.isLoading();
        failed = state.hasError();
    }
    // The lambdas below capture these copies instead of the strip, so the account pointer must
    // stay valid for as long as the header can be clicked.
    ProviderContainer* account = m_account;
    const FleetCostKey key = m_key;
    auto* header = new QWidget;
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->addWidget(fleetCostParts::heading(strings(costTexts::kStripTitle), QStringLiteral("fleetUtilisationTitle"), header), 1);
    auto* status = new DataSourceStatusLine(QStringLiteral("fleetUtilisationStatus"), [account, key] {
        if (account)
            account->invalidate(fleetPeriodUsageProvider(key));
    }, header);
    status->setState(costTexts::kStripTitle, loading, failed, false);
    headerLine->addWidget(status);
    auto* again = variantButton(QStringLiteral("fleetUtilisationRefresh"), QString(), "text", header);
    again->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
    connect(again, &QPushButton::clicked, this, [account, key] {
        if (account)
            account->invalidate(fleetPeriodUsageProvider(key));
    });
    headerLine->addWidget(again);
    m_lines->addWidget(header);
    const Values values = valuesOf(usage, m_recorded, m_truckId);
    const QString dash = QStringLiteral("—");
    auto* row = new QWidget;
    // The three figures side by side where they fit; in a narrow window (and in Bulgarian sooner)
    // one goes onto the next line rather than widening the page.
    auto* rowLine = new FlowLayout(row, 16, 4);
    rowLine->setContentsMargins(0, 0, 0, 0);
    rowLine->addWidget(plainTextLabel(strings(costTexts::kStripTitle) + QStringLiteral(": ")
            + (values.validatedKm ? formatFixed(*values.validatedKm, 1) + QStringLiteral(" km") : dash),
        QStringLiteral("fleetUtilisationDistance"), row));
    rowLine->addWidget(plainTextLabel(strings(costTexts::kCostPerKm) + QStringLiteral(": ")
            + (values.costPerKm ? fleetCostMoney(*values.costPerKm, m_currency) : dash),
        QStringLiteral("fleetUtilisationCostPerKm"), row));
    rowLine->addWidget(plainTextLabel(strings(costTexts::kDowntime) + QStringLiteral(": ")
            + (values.downtimeHours ? formatFixed(*values.downtimeHours, 1) : dash),
        QStringLiteral("fleetUtilisationDowntime"), row));
    m_lines->addWidget(row);
    // Tells the reader why the distance may be a dash: 3/5 means that two completed orders lack a
    // valid distance.
    if (values.usage) {
        const QString valid = QString::number(values.usage->ordersWithValidDistance);
        const QString completed = QString::number(values.usage->completedOrders);
        const QString coverage = strings.isEnglish()
            ? QStringLiteral("Valid distance for ") + valid + QStringLiteral("/") + completed + QStringLiteral(" completed orders")
            : QStringLiteral("Валидно разстояние за ") + valid + QStringLiteral("/") + completed + QStringLiteral(" завършени поръчки");
        m_lines->addWidget(plainTextLabel(coverage, QStringLiteral("fleetUtilisationCoverage"), this));
    }
    m_lines->addWidget(fleetCostParts::mutedText(strings(costTexts::kStripNote), this));
    refreshFromScope(m_lines->parentWidget());
}

void FleetUtilisationStrip::changeEvent(QEvent* event)
{
    // The texts are resolved while the labels are built, so another language needs new labels.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QFrame::changeEvent(event);
}

} // namespace quorvane
