#include "fleet/ui/dashboard/FleetDashboard.h"

#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/ExpansionTile.h"

#include "core/format/DateTimeFormat.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "finance/api/VehicleReportRows.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {
namespace costTexts {
constexpr TextPair kBack{"Current health", "Текущо състояние"};
constexpr TextPair kTitle{"Vehicle cost analysis", "Анализ на разходите по МПС"};
constexpr TextPair kRefresh{"Refresh dashboard", "Обнови таблото"};
constexpr TextPair kAllVehicles{"All Vehicles", "Всички превозни средства"};
constexpr TextPair kSeparate{"Cost groups stay separate because their amounts may overlap.",
    "Групите разходи се показват отделно, защото сумите им може да се припокриват."};
constexpr TextPair kUnavailable{"Unavailable", "Няма данни"};
constexpr TextPair kByVehicle{"Costs by vehicle", "Разходи по МПС"};
constexpr TextPair kNoTrucks{"No trucks yet", "Все още няма камиони"};
constexpr TextPair kHistory{"Cost categories and monthly history", "Категории разходи и месечна история"};
constexpr TextPair kUnassigned{"Unassigned expenses", "Неразпределени разходи"};
constexpr TextPair kUnassignedNote{"Company expenses without a matching fleet vehicle. Excluded from vehicle totals.",
    "Фирмени разходи без съответстващо МПС от автопарка. Изключени от сумите по МПС."};
constexpr TextPair kHow{"How these figures are calculated", "Как се изчисляват тези стойности"};
constexpr TextPair kHow1{"Recorded costs use document issue dates and manual maintenance service dates. Estimates use the work order’s operational start; cancelled orders are excluded, but unfinished orders are included. Fixed costs follow their effective dates. Invoice amounts exclude VAT; manual maintenance uses saved costs and parts.",
    "Отчетените разходи използват датата на документа и датата на ръчно въведеното обслужване. Прогнозите използват оперативното начало на поръчката; отменените поръчки са изключени, но незавършените са включени. Постоянните разходи следват периода си на действие. Сумите от фактури са без ДДС; ръчното обслужване използва запазените разходи и части."};
constexpr TextPair kHow2{"These are saved work-order fuel amounts and route-leg tolls, not new calculations or remaining-cost forecasts. Missing amounts are unavailable; saved zero amounts remain zero. Historical consumption rates, fuel prices and calculation timestamps were not saved with these values and cannot be reconstructed here. Fuel purchases do not measure fuel consumed.",
    "Това са запазени суми за гориво и пътни такси по отсечки, а не нови изчисления или прогнози за оставащи разходи. Липсващите суми са отбелязани без данни; запазените нули остават нули. Историческият разход на гориво, цените и моментът на изчисление не са запазени с тези стойности и не могат да бъдат възстановени тук. Покупките на гориво не измерват изразходваното гориво."};
constexpr TextPair kHow3{"Fixed costs use annual amount ÷ 365 for each applicable calendar day, in the company reporting currency. They remain separate because an invoice may already record the same expense. Invoice-linked maintenance is excluded from manual maintenance costs.",
    "Постоянните разходи използват годишната сума ÷ 365 за всеки приложим календарен ден във валутата на фирмените отчети. Показват се отделно, защото фактура може вече да отчита същия разход. Обслужването, свързано с фактура, е изключено от ръчните разходи за обслужване."};
constexpr TextPair kFinance{"Finance", "Финанси"};
constexpr TextPair kTransport{"Transport", "Транспорт"};
constexpr TextPair kClose{"Close", "Затвори"};
constexpr TextPair kPlate{"Plate Number", "Рег. номер"};
constexpr TextPair kCoverage{"Estimate coverage", "Покритие на прогнозите"};
constexpr TextPair kTripCount{"Trip count", "Брой курсове"};
constexpr TextPair kPlanned{"Planned distance", "Планирано разстояние"};
constexpr TextPair kOrderValue{"Work-order value", "Стойност на транспортната поръчка"};
constexpr TextPair kSourceRecords{"Source records", "Изходни записи"};
constexpr TextPair kStripTitle{"Validated GPS distance", "Проверено GPS разстояние"};
constexpr TextPair kCostPerKm{"Recorded cost per km", "Записан разход на km"};
constexpr TextPair kDowntime{"Downtime (hours)", "Престой (часове)"};
constexpr TextPair kStripNote{"Recorded costs divided by validated GPS distance for completed orders in this period. A value is shown only when every completed order has valid distance. Fixed and saved trip estimates stay separate.",
    "Записаните разходи са разделени на проверено GPS разстояние за завършените поръчки в периода. Стойност се показва само при валидно разстояние за всяка завършена поръчка. Постоянните и прогнозните разходи остават отделни."};
} // namespace costTexts

constexpr std::array kGroups{FleetCostGroup::recorded, FleetCostGroup::fixed, FleetCostGroup::estimate};

// Whether the vehicle is shown under the selection: every vehicle when none is selected.
bool isSelectedVehicle(const std::optional<QString>& selected, const Truck& vehicle)
{
    return !selected || vehicle.id == *selected;
}

// The vehicles as a table only where its columns fit: 1,100 px and text at most 1.3 times the
// body size (14 px), else as tiles.
bool costTableFits(int width, const QFont& font)
{
    const double textScale = std::max(1.0, QFontInfo(font).pixelSize() / 14.0);
    return width >= 1100 && textScale <= 1.3;
}

QLocale localeOf(Language language)
{
    return QLocale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
}

// No available and at least one missing saved estimate: the estimate is unknown, not zero.
bool estimateUnavailable(const FleetCostAnalysis& analysis, const std::optional<QString>& vehicleId)
{
    return analysis.availableEstimateCount(vehicleId) == 0 && analysis.missingEstimateCount(vehicleId) > 0;
}

QLabel* mutedText(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    label->setEnabled(false);
    return label;
}

QLabel* heading(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, name, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

// Per group: its categories, a divider, its months.
QWidget* costHistoryBody(const FleetCostAnalysis& shown, const std::optional<QString>& selected, Language language)
{
    auto* historyBody = new QWidget;
    auto* historyLines = new QVBoxLayout(historyBody);
    for (FleetCostGroup group : kGroups) {
        historyLines->addWidget(heading(fleetCostGroupLabel(language, group), QString(), historyBody));
        for (const auto& [category, amount] : shown.categoryTotals(group, selected))
            historyLines->addWidget(new CostLabelAmountRow(fleetCostCategoryLabel(language, category),
                fleetCostMoney(amount, shown.currency), historyBody));
        auto* divider = new QFrame(historyBody);
        divider->setFrameShape(QFrame::HLine);
        historyLines->addWidget(divider);
        const QMap<QDate, double> months = shown.monthlyTotals(group, selected);
        for (auto month = months.constBegin(); month != months.constEnd(); ++month)
            historyLines->addWidget(new CostLabelAmountRow(formatYearMonth(month.key(), language),
                fleetCostMoney(month.value(), shown.currency), historyBody));
    }
    return historyBody;
}

} // namespace

QString fleetCostMoney(double amount, const QString& currency)
{
    const QString number = formatMoney(amount);
    return currency.isEmpty() ? number : number + QStringLiteral(" ") + currency;
}

QString plannedDistanceText(const Trip& trip)
{
    double metres = 0;
    if (trip.totalDistance) {
        metres = *trip.totalDistance;
    } else {
        for (const TripActivity& stop : trip.activities)
            metres += stop.distanceToNext;
    }
    if (!std::isfinite(metres) || metres <= 0)
        return QStringLiteral("—");
    return formatFixed(metres / 1000.0, 1) + QStringLiteral(" km");
}

QString workOrderValueText(const Trip& trip)
{
    if (!trip.pricingConfiguration && !trip.clientPrice)
        return QStringLiteral("—");
    const double amount = trip.clientPrice ? *trip.clientPrice : trip.pricingConfiguration->clientPrice;
    const QString currency = trip.pricingConfiguration ? trip.pricingConfiguration->currency : QStringLiteral("EUR");
    return fleetCostMoney(amount, currency);
}

CostLabelAmountRow::CostLabelAmountRow(const QString& label, const QString& amount, QWidget* parent)
    : LabelValueRow(label, amount, std::nullopt, std::nullopt, parent)
{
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
    for (FleetCostGroup group : kGroups) {
        QString amount = fleetCostMoney(analysis.groupTotal(group, id), analysis.currency);
        if (group == FleetCostGroup::estimate && estimateUnavailable(analysis, id))
            amount = QStringLiteral("—");
        auto* row = new CostLabelAmountRow(fleetCostGroupLabel(language, group), amount, this);
        row->setObjectName(QStringLiteral("breakdownTotal_") + storedValue(group));
        lines->addWidget(row);
    }
    lines->addWidget(plainTextLabel(fleetCostCoverageText(language, analysis, id), QStringLiteral("breakdownCoverage"), this));
    lines->addWidget(mutedText(strings(costTexts::kHow2), this));
    QList<Trip> orders;
    for (const Trip& trip : analysis.matchedWorkOrders)
        if (trip.truckId && *trip.truckId == vehicle.id)
            orders.append(trip);
    lines->addWidget(plainTextLabel(strings(costTexts::kTripCount) + QStringLiteral(": ") + QString::number(orders.size()),
        QStringLiteral("breakdownTripCount"), this));
    const QList<FleetCostLine> estimates = analysis.entriesFor(FleetCostGroup::estimate, id);
    for (const Trip& trip : orders) {
        auto* tile = new ExpansionTile(QStringLiteral("breakdownOrder"), materialIcon::route, this);
        tile->setTitle(trip.tripNumber);
        tile->setSubtitle(strings(costTexts::kPlanned) + QStringLiteral(": ") + plannedDistanceText(trip));
        auto* body = new QWidget;
        auto* bodyLines = new QVBoxLayout(body);
        bodyLines->addWidget(new CostLabelAmountRow(strings(costTexts::kOrderValue), workOrderValueText(trip), body));
        const QString prefix = QStringLiteral("trip:") + trip.id + QStringLiteral(":");
        for (const FleetCostLine& line : estimates) {
            if (!line.key.startsWith(prefix))
                continue;
            const QString amount = line.amount ? fleetCostMoney(*line.amount, analysis.currency) : strings(costTexts::kUnavailable);
            bodyLines->addWidget(new CostLabelAmountRow(fleetCostCategoryLabel(language, line.category), amount, body));
        }
        tile->setBody(body);
        lines->addWidget(tile);
    }
    auto* records = new ExpansionTile(QStringLiteral("breakdownSourceRecords"), materialIcon::receiptLong, this);
    records->setTitle(strings(costTexts::kSourceRecords));
    auto* recordBody = new QWidget;
    auto* recordLines = new QVBoxLayout(recordBody);
    const QLocale locale = localeOf(language);
    for (const FleetCostLine& line : analysis.entriesFor(FleetCostGroup::recorded, id)) {
        const QString text = line.label + QStringLiteral(" · ")
            + locale.toString(fleetCostDay(line.date), QLocale::ShortFormat) + QStringLiteral(" · ")
            + fleetCostCategoryLabel(language, line.category);
        recordLines->addWidget(new CostLabelAmountRow(text, fleetCostMoney(line.amount.value_or(0), analysis.currency), recordBody));
    }
    records->setBody(recordBody);
    lines->addWidget(records);
    auto* financeButton = variantButton(QStringLiteral("breakdownFinance"), strings(costTexts::kFinance), "text", this);
    connect(financeButton, &QPushButton::clicked, this, [finance] {
        if (finance)
            finance();
    });
    lines->addWidget(financeButton, 0, Qt::AlignLeft);
}

FleetUtilisationStrip::Values FleetUtilisationStrip::valuesOf(const FleetPeriodUsage* usage, double recordedCost,
    const std::optional<QString>& truckId)
{
    Values values;
    if (!usage)
        return values;
    const QString key = truckId.value_or(QString());
    const FleetVehicleUsage counts = usage->usageByVehicle.value(key);
    values.usage = counts;
    values.downtimeHours = usage->downtimeHoursByVehicle.value(key, 0.0);
    if (counts.completedOrders >= 1 && counts.ordersWithValidDistance == counts.completedOrders) {
        values.validatedKm = counts.validatedKm;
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
    if (m_account)
        m_subscription = m_account->listen(fleetPeriodUsageProvider(m_key), [this] { rebuild(); });
    rebuild();
}

FleetUtilisationStrip::~FleetUtilisationStrip() = default;

void FleetUtilisationStrip::rebuild()
{
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppStrings& strings = AppStrings::of(this);
    const FleetPeriodUsage* usage = nullptr;
    bool loading = true;
    bool failed = false;
    if (m_account) {
        const AsyncValue<FleetPeriodUsage>& state = m_account->read(fleetPeriodUsageProvider(m_key));
        usage = state.valueOrNull();
        loading = state.isLoading();
        failed = state.hasError();
    }
    ProviderContainer* account = m_account;
    const FleetCostKey key = m_key;
    auto* header = new QWidget;
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->addWidget(heading(strings(costTexts::kStripTitle), QStringLiteral("fleetUtilisationTitle"), header), 1);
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
    auto* rowLine = new QHBoxLayout(row);
    rowLine->setContentsMargins(0, 0, 0, 0);
    rowLine->setSpacing(16);
    rowLine->addWidget(plainTextLabel(strings(costTexts::kStripTitle) + QStringLiteral(": ")
            + (values.validatedKm ? formatFixed(*values.validatedKm, 1) + QStringLiteral(" km") : dash),
        QStringLiteral("fleetUtilisationDistance"), row));
    rowLine->addWidget(plainTextLabel(strings(costTexts::kCostPerKm) + QStringLiteral(": ")
            + (values.costPerKm ? fleetCostMoney(*values.costPerKm, m_currency) : dash),
        QStringLiteral("fleetUtilisationCostPerKm"), row));
    rowLine->addWidget(plainTextLabel(strings(costTexts::kDowntime) + QStringLiteral(": ")
            + (values.downtimeHours ? formatFixed(*values.downtimeHours, 1) : dash),
        QStringLiteral("fleetUtilisationDowntime"), row));
    rowLine->addStretch(1);
    m_lines->addWidget(row);
    if (values.usage) {
        const QString valid = QString::number(values.usage->ordersWithValidDistance);
        const QString completed = QString::number(values.usage->completedOrders);
        const QString coverage = strings.isEnglish()
            ? QStringLiteral("Valid distance for ") + valid + QStringLiteral("/") + completed + QStringLiteral(" completed orders")
            : QStringLiteral("Валидно разстояние за ") + valid + QStringLiteral("/") + completed + QStringLiteral(" завършени поръчки");
        m_lines->addWidget(plainTextLabel(coverage, QStringLiteral("fleetUtilisationCoverage"), this));
    }
    m_lines->addWidget(mutedText(strings(costTexts::kStripNote), this));
    refreshFromScope(m_lines->parentWidget());
}

void FleetUtilisationStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QFrame::changeEvent(event);
}

VehicleCostAnalysisView::VehicleCostAnalysisView(ProviderContainer* account, AppRouter* router, QString companyId,
    std::function<void()> back, QWidget* parent)
    : QWidget(parent), m_account(account), m_router(router), m_back(std::move(back)), m_preset(DateRangePreset::last30Days)
{
    setObjectName(QStringLiteral("vehicleCostAnalysisView"));
    m_key.companyId = std::move(companyId);
    m_key.period = fleetCostPeriodForPreset(FleetDashboardPreset::last30Days,
        m_account ? m_account->clock().now() : Instant::fromDateTime(QDate(2000, 1, 1).startOfDay()));
    QPointer<VehicleCostAnalysisView> self(this);
    m_body = dashboardScrollBody(this, QStringLiteral("fleet-costs"), [self]() -> QCoro::Task<> {
        if (self)
            co_await self->refresh();
    });
    follow();
}

VehicleCostAnalysisView::~VehicleCostAnalysisView() = default;

void VehicleCostAnalysisView::follow()
{
    if (m_account)
        m_subscription = m_account->listen(fleetCostProjectionProvider(m_key), [this] { rebuild(); });
    rebuild();
}

void VehicleCostAnalysisView::setPeriod(QDate first, QDate last, DateRangePreset preset)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return;
    m_key.period = fleetCostPeriodOfDays(first, last);
    m_preset = preset;
    m_last.reset();
    follow();
}

void VehicleCostAnalysisView::selectVehicle(std::optional<QString> vehicleId)
{
    m_selected = vehicleId && !vehicleId->isEmpty() ? vehicleId : std::nullopt;
    if (m_parts.lines && m_last)
        applySelection();
    else
        rebuild();
}

ExpansionTile* VehicleCostAnalysisView::historyTile(const std::optional<QString>& selected)
{
    auto* history = new ExpansionTile(QStringLiteral("fleetCostsHistory"), materialIcon::receiptLong, m_content);
    history->setTitle(AppStrings::of(this)(costTexts::kHistory));
    // Its rows are worked out when the section first opens.
    connect(history, &ExpansionTile::expandedChanged, this, [this, history, selected](bool expanded) {
        if (expanded && !history->body() && m_last)
            history->setBody(costHistoryBody(*m_last, selected, AppStrings::of(this).language()));
    });
    return history;
}

void VehicleCostAnalysisView::applySelection()
{
    const FleetCostAnalysis& shown = *m_last;
    std::optional<QString> selected = m_selected;
    if (selected && std::none_of(shown.vehicles.begin(), shown.vehicles.end(),
                        [&](const Truck& vehicle) { return vehicle.id == *selected; }))
        selected.reset();
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    if (m_parts.vehicles)
        m_parts.vehicles->setCurrentIndex(std::max(0, m_parts.vehicles->findData(selected.value_or(QString()))));
    for (const auto& [group, label] : m_parts.amounts) {
        if (!label)
            continue;
        label->setText(group == FleetCostGroup::estimate && estimateUnavailable(shown, selected)
                ? strings(costTexts::kUnavailable)
                : fleetCostMoney(shown.groupTotal(group, selected), shown.currency));
    }
    if (m_parts.coverage)
        m_parts.coverage->setText(fleetCostCoverageText(language, shown, selected));
    const auto replace = [this](QPointer<QWidget>& old, QWidget* fresh) {
        const int at = old ? m_parts.lines->indexOf(old.data()) : -1;
        if (at < 0) {
            delete fresh;
            return;
        }
        m_parts.lines->insertWidget(at, fresh);
        old->hide();
        old->deleteLater();
        old = fresh;
    };
    replace(m_parts.strip, new FleetUtilisationStrip(m_account, m_key, &shown, selected, m_content));
    replace(m_parts.history, historyTile(selected));
    int visible = 0;
    if (m_parts.table) {
        for (int row = 0; row < m_parts.table->rowCount(); ++row) {
            const bool on = !selected || m_parts.table->item(row, 0)->data(Qt::UserRole).toString() == *selected;
            m_parts.table->setRowHidden(row, !on);
            visible += on ? 1 : 0;
        }
        const int rowsHeight = m_parts.table->verticalHeader()->length() + m_parts.table->horizontalHeader()->height() + 4;
        m_parts.table->setFixedHeight(std::min(rowsHeight, 640));
    }
    for (const auto& [id, tile] : m_parts.tiles) {
        const bool on = !selected || id == *selected;
        if (tile)
            tile->setVisible(on);
        visible += on ? 1 : 0;
    }
    if (m_parts.noTrucks)
        m_parts.noTrucks->setVisible(visible == 0);
}

QCoro::Task<void> VehicleCostAnalysisView::refresh()
{
    if (!m_account)
        co_return;
    co_await refreshFleetCosts(*m_account, m_key);
}

void VehicleCostAnalysisView::openFinance(std::optional<QString> vehicleId)
{
    if (!m_account)
        return;
    const QDate first = fleetCostDay(m_key.period.start);
    const QDate last = fleetCostDay(m_key.period.end).addDays(-1);
    m_account->set(financeReportPeriodProvider,
        std::optional<FinanceReportPeriod>(FinanceReportPeriod{Instant::fromDateTime(first.startOfDay()), Instant::fromDateTime(last.startOfDay())}));
    m_account->set(financeTruckFilterProvider, vehicleId ? vehicleId : m_selected);
    if (m_router)
        m_router->go(QStringLiteral("/finance"));
}

QString VehicleCostAnalysisView::transportRoute() const
{
    const QDate first = fleetCostDay(m_key.period.start);
    const QDate last = fleetCostDay(m_key.period.end).addDays(-1);
    const auto midnight = [](QDate day) {
        return QString::fromUtf8(QUrl::toPercentEncoding(day.startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
    };
    return QStringLiteral("/transport?start=") + midnight(first) + QStringLiteral("&end=") + midnight(last);
}

void VehicleCostAnalysisView::openBreakdown(const Truck& vehicle)
{
    if (!m_last)
        return;
    const AppStrings& strings = AppStrings::of(this);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("vehicleCostDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(vehicle.plateNumber);
    auto* lines = new QVBoxLayout(dialog);
    lines->addWidget(heading(vehicle.plateNumber, QStringLiteral("vehicleCostDialogTitle"), dialog));
    const QString id = vehicle.id;
    QPointer<QDialog> guard(dialog);
    lines->addWidget(new VehicleCostBreakdown(*m_last, vehicle, [this, guard, id] {
        if (guard)
            guard->close();
        openFinance(id);
    }, dialog));
    lines->addStretch(1);
    auto* close = variantButton(QStringLiteral("vehicleCostDialogClose"), strings(costTexts::kClose), "text", dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    lines->addWidget(close, 0, Qt::AlignRight);
    refreshFromScope(dialog);
    dialog->resize(560, 640);
    dialog->open();
}

void VehicleCostAnalysisView::rebuild()
{
    if (!m_body)
        return;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_wide = costTableFits(width(), font());
    m_cardsInRow = width() >= 850;
    m_parts = {};
    m_content = new QWidget;
    m_body->addWidget(m_content);
    auto* lines = new QVBoxLayout(m_content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    const AppStrings& strings = AppStrings::of(this);

    bool loading = true;
    bool failed = false;
    const FleetCostAnalysis* shown = nullptr;
    if (m_account) {
        const AsyncValue<FleetCostAnalysis>& state = m_account->read(fleetCostProjectionProvider(m_key));
        loading = state.isLoading();
        failed = state.hasError();
        if (const FleetCostAnalysis* value = state.valueOrNull())
            m_last = *value;
    }
    if (m_last)
        shown = &*m_last;
    std::optional<QString> selected = m_selected;
    if (shown && selected) {
        const bool present = std::any_of(shown->vehicles.begin(), shown->vehicles.end(),
            [&](const Truck& vehicle) { return vehicle.id == *selected; });
        if (!present)
            selected.reset();
    }

    QPointer<VehicleCostAnalysisView> self(this);
    const std::function<void()> runRefresh = [self] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("fleetCostsRefresh"), [self] { return self->refresh(); });
    };
    lines->addLayout(makeHeader(runRefresh));
    lines->addLayout(makeFilters(shown, selected));

    auto* status = new DataSourceStatusLine(QStringLiteral("fleetCostsStatus"), runRefresh, m_content);
    status->setState(costTexts::kTitle, loading, failed, m_last.has_value());
    lines->addWidget(status);

    if (shown) {
        lines->addWidget(mutedText(strings(costTexts::kSeparate), m_content));
        lines->addLayout(makeGroupCards(*shown, selected));
        m_parts.strip = new FleetUtilisationStrip(m_account, m_key, shown, selected, m_content);
        lines->addWidget(m_parts.strip);
        lines->addWidget(heading(strings(costTexts::kByVehicle), QStringLiteral("fleetCostsByVehicle"), m_content));
        // Every vehicle is built once; a selection hides the others.
        const QList<Truck>& vehicles = shown->vehicles;
        auto* noTrucks = plainTextLabel(strings(costTexts::kNoTrucks), QStringLiteral("fleetCostsNoTrucks"), m_content);
        noTrucks->setVisible(std::none_of(vehicles.begin(), vehicles.end(),
            [&selected](const Truck& vehicle) { return isSelectedVehicle(selected, vehicle); }));
        lines->addWidget(noTrucks);
        m_parts.noTrucks = noTrucks;
        if (m_wide)
            lines->addWidget(makeVehicleTable(*shown, selected));
        else
            addVehicleTiles(lines, *shown, selected);
        m_parts.history = historyTile(selected);
        lines->addWidget(m_parts.history);
        addUnassignedAndHowTiles(lines, *shown);
    }

    lines->addLayout(makeLinks());
    lines->addStretch(1);
    if (shown)
        m_parts.lines = lines;
    refreshFromScope(m_content);
    m_content->show();
}

QHBoxLayout* VehicleCostAnalysisView::makeHeader(const std::function<void()>& runRefresh)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* header = new QHBoxLayout;
    auto* back = variantButton(QStringLiteral("fleetCostsBack"), strings(costTexts::kBack), "text", m_content);
    back->setIcon(materialIconOf(materialIcon::arrowBack, themeOf(this).scheme.primary, 18));
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });
    header->addWidget(back);
    auto* title = heading(strings(costTexts::kTitle), QStringLiteral("fleetCostsTitle"), m_content);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    header->addWidget(title, 1);
    auto* refreshButton = variantButton(QStringLiteral("fleetCostsRefresh"), QString(), "text", m_content);
    refreshButton->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 20));
    refreshButton->setToolTip(strings(costTexts::kRefresh));
    connect(refreshButton, &QPushButton::clicked, this, runRefresh);
    header->addWidget(refreshButton);
    return header;
}

QHBoxLayout* VehicleCostAnalysisView::makeFilters(const FleetCostAnalysis* shown, const std::optional<QString>& selected)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* filters = new QHBoxLayout;
    const QDate first = fleetCostDay(m_key.period.start);
    const QDate last = fleetCostDay(m_key.period.end).addDays(-1);
    if (m_account) {
        auto* picker = new DateRangePresetChip(
            DateTimeRange{Instant::fromDateTime(first.startOfDay()), Instant::fromDateTime(last.startOfDay())}, m_preset,
            m_account->clock(), m_content);
        picker->setObjectName(QStringLiteral("fleetCostsPeriod"));
        connect(picker, &DateRangePresetChip::changed, this, [this](DateTimeRange range, DateRangePreset preset) {
            const FleetCostPeriod period = preset == DateRangePreset::last30Days
                ? fleetCostPeriodForPreset(FleetDashboardPreset::last30Days, m_account->clock().now())
                : fleetCostPeriodForPreset(FleetDashboardPreset::custom, m_account->clock().now(),
                      sofiaCalendarDay(range.start), sofiaCalendarDay(range.end));
            setPeriod(fleetCostDay(period.start), fleetCostDay(period.end).addDays(-1), preset);
        });
        filters->addWidget(picker);
    }
    if (shown) {
        auto* vehicles = new QComboBox(m_content);
        vehicles->setObjectName(QStringLiteral("fleetCostsVehicle"));
        vehicles->setAccessibleName(strings(costTexts::kAllVehicles));
        vehicles->addItem(strings(costTexts::kAllVehicles), QString());
        for (const Truck& vehicle : shown->vehicles)
            vehicles->addItem(vehicle.plateNumber, vehicle.id);
        vehicles->setCurrentIndex(std::max(0, vehicles->findData(selected.value_or(QString()))));
        connect(vehicles, &QComboBox::activated, this, [this, vehicles](int index) {
            selectVehicle(vehicles->itemData(index).toString());
        });
        filters->addWidget(vehicles);
        m_parts.vehicles = vehicles;
    }
    filters->addStretch(1);
    return filters;
}

QGridLayout* VehicleCostAnalysisView::makeGroupCards(const FleetCostAnalysis& shown, const std::optional<QString>& selected)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    auto* cards = new QGridLayout;
    cards->setSpacing(12);
    int column = 0;
    for (FleetCostGroup group : kGroups) {
        auto* card = new QWidget;
        auto* cardLines = new QVBoxLayout(card);
        cardLines->addWidget(plainTextLabel(fleetCostGroupLabel(language, group), QStringLiteral("costGroupLabel"), card));
        QString amount = fleetCostMoney(shown.groupTotal(group, selected), shown.currency);
        if (group == FleetCostGroup::estimate && estimateUnavailable(shown, selected))
            amount = strings(costTexts::kUnavailable);
        auto* value = plainTextLabel(amount, QStringLiteral("costGroupAmount"), card);
        value->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
        cardLines->addWidget(value);
        m_parts.amounts.append({group, value});
        if (group == FleetCostGroup::estimate) {
            m_parts.coverage = plainTextLabel(fleetCostCoverageText(language, shown, selected),
                QStringLiteral("costGroupCoverage"), card);
            cardLines->addWidget(m_parts.coverage);
        }
        auto* framed = new PanelCard(card, m_content);
        framed->setObjectName(QStringLiteral("costGroup_") + storedValue(group));
        if (m_cardsInRow)
            cards->addWidget(framed, 0, column++);
        else
            cards->addWidget(framed, column++, 0);
    }
    return cards;
}

QTableWidget* VehicleCostAnalysisView::makeVehicleTable(const FleetCostAnalysis& shown, const std::optional<QString>& selected)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const QList<Truck> vehicles = shown.vehicles;
    // One table widget for every vehicle: a grid of labels and buttons per row would cost a
    // switch between one truck and all of them far more than a frame.
    auto* table = new QTableWidget(int(vehicles.size()), 5, m_content);
    table->setObjectName(QStringLiteral("fleetCostsTable"));
    QStringList headers{strings(costTexts::kPlate)};
    for (FleetCostGroup group : kGroups)
        headers.append(fleetCostGroupLabel(language, group));
    headers.append(strings(costTexts::kCoverage));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const auto cell = [&](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter));
        table->setItem(row, column, item);
        return item;
    };
    for (int row = 0; row < int(vehicles.size()); ++row) {
        const Truck& vehicle = vehicles[row];
        const std::optional<QString> id = vehicle.id;
        QTableWidgetItem* plate = cell(row, 0, vehicle.plateNumber);
        plate->setForeground(themeOf(this).scheme.primary);
        plate->setData(Qt::UserRole, vehicle.id);
        table->setRowHidden(row, !isSelectedVehicle(selected, vehicle));
        int col = 1;
        for (FleetCostGroup group : kGroups) {
            QString amount = fleetCostMoney(shown.groupTotal(group, id), shown.currency);
            if (group == FleetCostGroup::estimate && estimateUnavailable(shown, id))
                amount = QStringLiteral("—");
            cell(row, col++, amount);
        }
        const int available = shown.availableEstimateCount(id);
        const int total = available + shown.missingEstimateCount(id);
        cell(row, col, QString::number(available) + QStringLiteral("/") + QString::number(total));
    }
    // The plate opens the vehicle's breakdown.
    connect(table, &QTableWidget::cellClicked, this, [this, vehicles](int row, int column) {
        if (column == 0 && row >= 0 && row < vehicles.size())
            openBreakdown(vehicles[row]);
    });
    const int rowsHeight = table->verticalHeader()->length() + table->horizontalHeader()->height() + 4;
    table->setFixedHeight(std::min(rowsHeight, 640));
    m_parts.table = table;
    return table;
}

void VehicleCostAnalysisView::addVehicleTiles(QVBoxLayout* lines, const FleetCostAnalysis& shown,
    const std::optional<QString>& selected)
{
    const Language language = AppStrings::of(this).language();
    for (const Truck& vehicle : shown.vehicles) {
        auto* tile = new ExpansionTile(QStringLiteral("fleetCostsTile"), materialIcon::receiptLong, m_content);
        tile->setTitle(vehicle.plateNumber);
        tile->setSubtitle(fleetCostGroupLabel(language, FleetCostGroup::recorded) + QStringLiteral(": ")
            + fleetCostMoney(shown.groupTotal(FleetCostGroup::recorded, vehicle.id), shown.currency)
            + QStringLiteral("\n") + fleetCostCoverageText(language, shown, vehicle.id));
        const QString id = vehicle.id;
        // The breakdown is built when the tile first opens.
        connect(tile, &ExpansionTile::expandedChanged, this, [this, tile, vehicle, id](bool expanded) {
            if (expanded && !tile->body() && m_last)
                tile->setBody(new VehicleCostBreakdown(*m_last, vehicle, [this, id] { openFinance(id); }, tile));
        });
        tile->setVisible(isSelectedVehicle(selected, vehicle));
        lines->addWidget(tile);
        m_parts.tiles.append({id, tile});
    }
}

void VehicleCostAnalysisView::addUnassignedAndHowTiles(QVBoxLayout* lines, const FleetCostAnalysis& shown)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    // Unassigned.
    QList<FleetCostLine> unassigned;
    double unassignedSum = 0;
    for (const FleetCostLine& line : shown.entries)
        if (!line.vehicleId) {
            unassigned.append(line);
            unassignedSum += line.amount.value_or(0);
        }
    if (!unassigned.isEmpty()) {
        auto* tile = new ExpansionTile(QStringLiteral("fleetCostsUnassigned"), materialIcon::receipt, m_content);
        tile->setTitle(strings(costTexts::kUnassigned));
        tile->setSubtitle(fleetCostMoney(unassignedSum, shown.currency));
        auto* body = new QWidget;
        auto* bodyLines = new QVBoxLayout(body);
        bodyLines->addWidget(mutedText(strings(costTexts::kUnassignedNote), body));
        for (const FleetCostLine& line : unassigned)
            bodyLines->addWidget(new CostLabelAmountRow(line.label + QStringLiteral(" · ") + fleetCostCategoryLabel(language, line.category),
                fleetCostMoney(line.amount.value_or(0), shown.currency), body));
        auto* finance = variantButton(QStringLiteral("fleetCostsUnassignedFinance"), strings(costTexts::kFinance), "text", body);
        connect(finance, &QPushButton::clicked, this, [this] { openFinance(std::nullopt); });
        bodyLines->addWidget(finance, 0, Qt::AlignLeft);
        tile->setBody(body);
        lines->addWidget(tile);
    }
    auto* how = new ExpansionTile(QStringLiteral("fleetCostsHow"), materialIcon::receiptLong, m_content);
    how->setTitle(strings(costTexts::kHow));
    auto* howBody = new QWidget;
    auto* howLines = new QVBoxLayout(howBody);
    for (const TextPair& paragraph : {costTexts::kHow1, costTexts::kHow2, costTexts::kHow3})
        howLines->addWidget(mutedText(strings(paragraph), howBody));
    how->setBody(howBody);
    lines->addWidget(how);
}

QHBoxLayout* VehicleCostAnalysisView::makeLinks()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* links = new QHBoxLayout;
    auto* finance = variantButton(QStringLiteral("fleetCostsFinance"), strings(costTexts::kFinance), "text", m_content);
    finance->setIcon(materialIconOf(materialIcon::receipt, themeOf(this).scheme.primary, 18));
    connect(finance, &QPushButton::clicked, this, [this] { openFinance(std::nullopt); });
    auto* transport = variantButton(QStringLiteral("fleetCostsTransport"), strings(costTexts::kTransport), "text", m_content);
    transport->setIcon(materialIconOf(materialIcon::route, themeOf(this).scheme.primary, 18));
    connect(transport, &QPushButton::clicked, this, [this] {
        if (m_router)
            m_router->go(transportRoute());
    });
    links->addWidget(finance);
    links->addWidget(transport);
    links->addStretch(1);
    return links;
}

void VehicleCostAnalysisView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (costTableFits(width(), font()) != m_wide || (width() >= 850) != m_cardsInRow)
        rebuild();
}

void VehicleCostAnalysisView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange
        || (event->type() == QEvent::FontChange && costTableFits(width(), font()) != m_wide))
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane
