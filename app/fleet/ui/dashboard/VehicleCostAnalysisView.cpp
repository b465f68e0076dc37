/*
 * Builds the vehicle cost page for one company and period: group totals, the utilisation strip,
 * the vehicles as a table or tiles, the history, and links to finance and transport. follow()
 * subscribes to the projection for m_key, and a notification leads to rebuild(), which replaces
 * the whole content widget. The latest projection is copied to m_last, which also feeds the
 * breakdown dialog and the tiles that fill when first opened. Choosing a vehicle on a drawn page
 * goes through applySelection(), which updates the widgets remembered in m_parts; a new period,
 * language or layout needs a rebuild.
 */
#include "fleet/ui/dashboard/VehicleCostAnalysisView.h"

#include "core/shell/CommonTexts.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/ExpansionTile.h"
#include "fleet/ui/dashboard/FleetDashboardParts.h"
#include "fleet/ui/dashboard/FleetUtilisationStrip.h"
#include "fleet/ui/dashboard/VehicleCostBreakdown.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/Dividers.h"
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
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Whether the vehicle is shown under the selection: every vehicle when none is selected.
bool isSelectedVehicle(const std::optional<QString>& selected, const Truck& vehicle)
{
    return !selected || vehicle.id == *selected;
}

// The vehicles as a table only where its columns fit: 1,100 px and text at most 1.3 times the
// body size (14 px), else as tiles.
bool costTableFits(int width, const QFont& font)
{
    // QFontInfo gives the pixel size actually used, also for a font set in points, where
    // QFont::pixelSize() would return -1. A font of 18 px gives 1.29 and keeps the table, 19 px
    // gives 1.36 and leads to tiles. A smaller font counts as 1.0.
    const double textScale = std::max(1.0, QFontInfo(font).pixelSize() / 14.0);
    return width >= 1100 && textScale <= 1.3;
}

// Per group: its categories, a divider, its months.
QWidget* costHistoryBody(const FleetCostAnalysis& shown, const std::optional<QString>& selected, Language language)
{
    // The body is created without a parent; the caller hands it to the tile. A group without
    // amounts still gets its heading and divider.
    auto* historyBody = new QWidget;
    auto* historyLines = new QVBoxLayout(historyBody);
    for (FleetCostGroup group : fleetCostParts::kGroups) {
        historyLines->addWidget(fleetCostParts::heading(fleetCostGroupLabel(language, group), QString(), historyBody));
        for (const auto& [category, amount] : shown.categoryTotals(group, selected))
            historyLines->addWidget(new CostLabelAmountRow(fleetCostCategoryLabel(language, category),
                fleetCostMoney(amount, shown.currency), historyBody));
        historyLines->addWidget(horizontalRule(historyBody));
        // QMap iterates in key order, so the months come out from the oldest to the newest without
        // sorting.
        const QMap<QDate, double> months = shown.monthlyTotals(group, selected);
        for (auto month = months.constBegin(); month != months.constEnd(); ++month)
            historyLines->addWidget(new CostLabelAmountRow(formatYearMonth(month.key(), language),
                fleetCostMoney(month.value(), shown.currency), historyBody));
    }
    return historyBody;
}

} // namespace

VehicleCostAnalysisView::VehicleCostAnalysisView(ProviderContainer* account, AppRouter* router, QString companyId,
    std::function<void()> back, QWidget* parent)
    : QWidget(parent), m_account(account), m_router(router), m_back(std::move(back)), m_preset(DateRangePreset::last30Days)
{
    setObjectName(QStringLiteral("vehicleCostAnalysisView"));
    m_key.companyId = std::move(companyId);
    // Without an account there is no clock to ask, so the period is counted from a fixed day. No
    // costs are read in that case.
    m_key.period = fleetCostPeriodForPreset(FleetDashboardPreset::last30Days,
        m_account ? m_account->clock().now() : Instant::fromDateTime(QDate(2000, 1, 1).startOfDay()));
    // The scroll body keeps this callback, and the guarded pointer turns a call after the view is
    // gone into a no-op. m_body must be set before follow(), because rebuild() returns at once
    // without it.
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
    // Storing the new subscription replaces the one for the previous key, so m_key has to be final
    // before follow() is called. The direct rebuild() below draws the present state without
    // waiting for a notification.
    if (m_account)
        m_subscription = m_account->listen(fleetCostProjectionProvider(m_key), [this] { rebuild(); });
    rebuild();
}

void VehicleCostAnalysisView::setPeriod(QDate first, QDate last, DateRangePreset preset)
{
    // Both days are inclusive, so a single day with first equal to last is accepted. An invalid or
    // reversed range leaves the page as it is.
    if (!first.isValid() || !last.isValid() || last < first)
        return;
    m_key.period = fleetCostPeriodOfDays(first, last);
    m_preset = preset;
    // Drops the figures of the old period, which would otherwise stay on the page under the new
    // dates until the new projection arrives. It must happen before follow(), which redraws at
    // once.
    m_last.reset();
    follow();
}

void VehicleCostAnalysisView::selectVehicle(std::optional<QString> vehicleId)
{
    // The "all vehicles" entry of the combo box carries an empty string, which becomes no
    // selection here.
    m_selected = vehicleId && !vehicleId->isEmpty() ? vehicleId : std::nullopt;
    // m_parts.lines is set once a rebuild has drawn a projection. Without it there are no widgets
    // to update in place, so the page is built instead.
    if (m_parts.lines && m_last)
        applySelection();
    else
        rebuild();
}

ExpansionTile* VehicleCostAnalysisView::historyTile(const std::optional<QString>& selected)
{
    // The selection is captured by value, so a tile belongs to one selection and applySelection()
    // has to swap it for a new one. The check for an existing body keeps a second opening from
    // building the rows again.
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
    // Needs m_last and m_parts.lines to be set; selectVehicle() checks both before calling.
    const FleetCostAnalysis& shown = *m_last;
    std::optional<QString> selected = m_selected;
    // A vehicle missing from this projection is treated as no selection, as in rebuild().
    // m_selected itself is left alone, so the choice takes effect again if a later projection
    // contains the vehicle.
    if (selected && std::none_of(shown.vehicles.begin(), shown.vehicles.end(),
                        [&](const Truck& vehicle) { return vehicle.id == *selected; }))
        selected.reset();
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    // findData() returns -1 for an unknown id, and max() turns that into entry 0, all vehicles.
    // Setting the index from code does not emit activated, the signal the combo box is connected
    // to, so this does not call selectVehicle() again.
    if (m_parts.vehicles)
        m_parts.vehicles->setCurrentIndex(std::max(0, m_parts.vehicles->findData(selected.value_or(QString()))));
    for (const auto& [group, label] : m_parts.amounts) {
        if (!label)
            continue;
        // An estimate that is unavailable is shown as a word rather than as a sum that would read
        // like a real amount. makeGroupCards() applies the same rule, and the two have to agree.
        label->setText(group == FleetCostGroup::estimate && fleetCostParts::estimateUnavailable(shown, selected)
                ? strings(fleetSharedTexts::unavailable)
                : fleetCostMoney(shown.groupTotal(group, selected), shown.currency));
    }
    if (m_parts.coverage)
        m_parts.coverage->setText(fleetCostCoverageText(language, shown, selected));
    // Puts the fresh widget at the old one's index, which moves the old one down by one. Hiding
    // the old widget takes it out of the visible layout until its delayed deletion. If the old
    // widget is no longer in the layout, the fresh one is deleted, as it would otherwise stay a
    // child of m_content without a place. The reference to the QPointer lets the next selection
    // find the current widget.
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
    // A rebuild creates either the table or the tiles, so the two loops below never count the same
    // vehicle twice.
    int visible = 0;
    if (m_parts.table) {
        for (int row = 0; row < m_parts.table->rowCount(); ++row) {
            // The vehicle id is stored in the plate cell under UserRole by makeVehicleTable().
            const bool on = !selected || m_parts.table->item(row, 0)->data(Qt::UserRole).toString() == *selected;
            m_parts.table->setRowHidden(row, !on);
            visible += on ? 1 : 0;
        }
        // Hidden rows add nothing to the header's length, so the table shrinks to a single row for
        // one truck. Above 640 px it stops growing and scrolls.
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
    // No widget is touched here: the new figures reach the page through the subscription made in
    // follow().
    co_await refreshFleetCosts(*m_account, m_key);
}

void VehicleCostAnalysisView::openFinance(std::optional<QString> vehicleId)
{
    if (!m_account)
        return;
    const QDate first = fleetCostDay(m_key.period.start);
    // The end of the period is exclusive, while the finance report period takes its last day,
    // hence one day back. A period that ends at the start of 1 May has 30 April as its last day.
    const QDate last = fleetCostDay(m_key.period.end).addDays(-1);
    m_account->set(financeReportPeriodProvider,
        std::optional<FinanceReportPeriod>(FinanceReportPeriod{Instant::fromDateTime(first.startOfDay()), Instant::fromDateTime(last.startOfDay())}));
    // An explicit vehicle wins over the page's selection. Passing nullopt therefore means the
    // selected vehicle if there is one, and no filter otherwise. Period and filter are both set
    // before the route changes.
    m_account->set(financeTruckFilterProvider, vehicleId ? vehicleId : m_selected);
    if (m_router)
        m_router->go(QStringLiteral("/finance"));
}

QString VehicleCostAnalysisView::transportRoute() const
{
    const QDate first = fleetCostDay(m_key.period.start);
    const QDate last = fleetCostDay(m_key.period.end).addDays(-1);
    // The colons of the time are percent-encoded for the query, so 00:00:00.000 becomes
    // 00%3A00%3A00.000. The text carries no time zone.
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
    // The dialog is a child of the view and not of m_content, so a rebuild behind it does not
    // close it.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("vehicleCostDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(vehicle.plateNumber);
    auto* lines = new QVBoxLayout(dialog);
    lines->addWidget(fleetCostParts::heading(vehicle.plateNumber, QStringLiteral("vehicleCostDialogTitle"), dialog));
    const QString id = vehicle.id;
    // The finance callback runs after this method has returned, because open() does not block. It
    // therefore holds a copy of the id and a guarded pointer to the dialog, which deletes itself
    // on closing. The dialog is closed first so that it does not stay over the finance page.
    QPointer<QDialog> guard(dialog);
    lines->addWidget(new VehicleCostBreakdown(*m_last, vehicle, [this, guard, id] {
        if (guard)
            guard->close();
        openFinance(id);
    }, dialog));
    lines->addStretch(1);
    auto* close = variantButton(QStringLiteral("vehicleCostDialogClose"), strings(commonTexts::close), "text", dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    lines->addWidget(close, 0, Qt::AlignRight);
    refreshFromScope(dialog);
    // The breakdown opens 620 wide, the dialog's margins around it.
    const QMargins margins = lines->contentsMargins();
    dialog->resize(620 + margins.left() + margins.right(), 640);
    dialog->open();
}

void VehicleCostAnalysisView::rebuild()
{
    if (!m_body)
        return;
    // A widget inside the old content can be the cause of this call: the period picker's signal
    // runs through setPeriod() and follow() to here. Deleting the content at once would destroy
    // the sender during its own signal, so it is hidden now and deleted later.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Records the layout this build is made for. resizeEvent() and changeEvent() compare against
    // these flags to see whether another build is needed.
    m_wide = costTableFits(width(), font());
    m_cardsInRow = width() >= 850;
    // Forgets the widgets of the old content before new ones are entered, so that a selection
    // cannot update widgets about to be deleted.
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
        // m_last is replaced only by a real value. While a reload runs or after it fails without
        // one, the page goes on showing the previous figures, and the status line is told that
        // there are some.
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

    // The header button and the status line share this callback. The pointer is checked when it
    // runs, since the task needs a living view as its owner.
    QPointer<VehicleCostAnalysisView> self(this);
    const std::function<void()> runRefresh = [self] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("fleetCostsRefresh"), [self] { return self->refresh(); });
    };
    lines->addLayout(makeHeader(runRefresh));
    lines->addLayout(makeFilters(shown, selected));

    auto* status = new DataSourceStatusLine(QStringLiteral("fleetCostsStatus"), runRefresh, m_content);
    status->setState(fleetSharedTexts::vehicleCostAnalysis, loading, failed, m_last.has_value());
    lines->addWidget(status);

    // Without a projection the page still has its header, period picker, status line and links, so
    // another period can be chosen after a failed load.
    if (shown) {
        lines->addWidget(fleetCostParts::mutedText(strings(costTexts::kSeparate), m_content));
        lines->addLayout(makeGroupCards(*shown, selected));
        m_parts.strip = new FleetUtilisationStrip(m_account, m_key, shown, selected, m_content);
        lines->addWidget(m_parts.strip);
        lines->addWidget(fleetCostParts::heading(strings(costTexts::kByVehicle), QStringLiteral("fleetCostsByVehicle"), m_content));
        // Every vehicle is built once; a selection hides the others.
        const QList<Truck>& vehicles = shown->vehicles;
        auto* noTrucks = plainTextLabel(strings(fleetSharedTexts::noTrucksYet), QStringLiteral("fleetCostsNoTrucks"), m_content);
        noTrucks->setVisible(std::none_of(vehicles.begin(), vehicles.end(),
            [&selected](const Truck& vehicle) { return isSelectedVehicle(selected, vehicle); }));
        lines->addWidget(noTrucks);
        m_parts.noTrucks = noTrucks;
        if (m_wide)
            lines->addWidget(makeVehicleTable(*shown, selected));
        else
            addVehicleTiles(lines, *shown, selected);
        // Recorded in m_parts like the strip above, because both show figures of one selection and
        // are replaced when it changes.
        m_parts.history = historyTile(selected);
        lines->addWidget(m_parts.history);
        addUnassignedAndHowTiles(lines, *shown);
    }

    lines->addLayout(makeLinks());
    lines->addStretch(1);
    // This marks the page as ready for applySelection(), so it stays unset when there was nothing
    // to draw.
    if (shown)
        m_parts.lines = lines;
    refreshFromScope(m_content);
    m_content->show();
}

QHBoxLayout* VehicleCostAnalysisView::makeHeader(const std::function<void()>& runRefresh)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* header = new QHBoxLayout;
    auto* back = variantButton(QStringLiteral("fleetCostsBack"), strings(fleetSharedTexts::currentHealth), "text", m_content);
    back->setIcon(materialIconOf(materialIcon::arrowBack, themeOf(this).scheme.primary, 18));
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });
    header->addWidget(back);
    auto* title = fleetCostParts::heading(strings(fleetSharedTexts::vehicleCostAnalysis), QStringLiteral("fleetCostsTitle"), m_content);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    header->addWidget(title, 1);
    auto* refreshButton = variantButton(QStringLiteral("fleetCostsRefresh"), QString(), "text", m_content);
    refreshButton->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 20));
    refreshButton->setToolTip(strings(fleetSharedTexts::refreshDashboard));
    connect(refreshButton, &QPushButton::clicked, this, runRefresh);
    header->addWidget(refreshButton);
    return header;
}

QHBoxLayout* VehicleCostAnalysisView::makeFilters(const FleetCostAnalysis* shown, const std::optional<QString>& selected)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* filters = new QHBoxLayout;
    const QDate first = fleetCostDay(m_key.period.start);
    // The picker works with an inclusive last day, so the exclusive end of the period is moved
    // back by one.
    const QDate last = fleetCostDay(m_key.period.end).addDays(-1);
    if (m_account) {
        auto* picker = new DateRangePresetChip(
            DateTimeRange{Instant::fromDateTime(first.startOfDay()), Instant::fromDateTime(last.startOfDay())}, m_preset,
            m_account->clock(), m_content);
        picker->setObjectName(QStringLiteral("fleetCostsPeriod"));
        connect(picker, &DateRangePresetChip::changed, this, [this](DateTimeRange range, DateRangePreset preset) {
            // For the 30-day preset the picker's own range is ignored and the period is counted
            // from the clock. Other presets pass their two ends as calendar days in Sofia, so the
            // time zone of the computer does not shift them.
            const FleetCostPeriod period = preset == DateRangePreset::last30Days
                ? fleetCostPeriodForPreset(FleetDashboardPreset::last30Days, m_account->clock().now())
                : fleetCostPeriodForPreset(FleetDashboardPreset::custom, m_account->clock().now(),
                      sofiaCalendarDay(range.start), sofiaCalendarDay(range.end));
            // setPeriod() expects inclusive days and forms the period again from them, hence the
            // day taken off the end here.
            setPeriod(fleetCostDay(period.start), fleetCostDay(period.end).addDays(-1), preset);
        });
        filters->addWidget(picker);
    }
    if (shown) {
        auto* vehicles = new QComboBox(m_content);
        vehicles->setObjectName(QStringLiteral("fleetCostsVehicle"));
        vehicles->setAccessibleName(strings(fleetSharedTexts::allVehicles));
        // The empty id of this first entry stands for no selection; selectVehicle() and the
        // findData() calls rely on it.
        vehicles->addItem(strings(fleetSharedTexts::allVehicles), QString());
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
    for (FleetCostGroup group : fleetCostParts::kGroups) {
        auto* card = new QWidget;
        auto* cardLines = new QVBoxLayout(card);
        cardLines->addWidget(plainTextLabel(fleetCostGroupLabel(language, group), QStringLiteral("costGroupLabel"), card));
        QString amount = fleetCostMoney(shown.groupTotal(group, selected), shown.currency);
        if (group == FleetCostGroup::estimate && fleetCostParts::estimateUnavailable(shown, selected))
            amount = strings(fleetSharedTexts::unavailable);
        auto* value = plainTextLabel(amount, QStringLiteral("costGroupAmount"), card);
        value->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
        cardLines->addWidget(value);
        // Remembered so that applySelection() can change the text without building the card again.
        m_parts.amounts.append({group, value});
        if (group == FleetCostGroup::estimate) {
            m_parts.coverage = plainTextLabel(fleetCostCoverageText(language, shown, selected),
                QStringLiteral("costGroupCoverage"), card);
            cardLines->addWidget(m_parts.coverage);
        }
        auto* framed = new PanelCard(card, m_content);
        framed->setObjectName(QStringLiteral("costGroup_") + storedValue(group));
        // One counter serves both layouts: it is the column when the cards stand side by side and
        // the row when they are stacked.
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
    // A copy, because the click handler below uses the list long after this method has returned.
    // Rows are filled in list order and never sorted here, so a clicked row is also the index into
    // this list.
    const QList<Truck> vehicles = shown.vehicles;
    // One table widget for every vehicle: a grid of labels and buttons per row would cost a
    // switch between one truck and all of them far more than a frame.
    auto* table = new QTableWidget(int(vehicles.size()), 5, m_content);
    table->setObjectName(QStringLiteral("fleetCostsTable"));
    QStringList headers{strings(commonTexts::plateNumber)};
    for (FleetCostGroup group : fleetCostParts::kGroups)
        headers.append(fleetCostGroupLabel(language, group));
    headers.append(strings(costTexts::kCoverage));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The table takes ownership of the item. Plates are aligned left and figures right.
    const auto cell = [&](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
        return item;
    };
    for (int row = 0; row < int(vehicles.size()); ++row) {
        const Truck& vehicle = vehicles[row];
        const std::optional<QString> id = vehicle.id;
        QTableWidgetItem* plate = cell(row, 0, vehicle.plateNumber);
        plate->setForeground(themeOf(this).scheme.primary);
        plate->setData(Qt::UserRole, vehicle.id);
        // Rows outside the selection are hidden, not left out, so applySelection() can show them
        // again without building anything.
        table->setRowHidden(row, !isSelectedVehicle(selected, vehicle));
        // Column 0 holds the plate, one column per entry of kGroups follows, and the coverage
        // comes last. The table is created with 5 columns, so a change in the number of groups
        // needs that count changed too.
        int col = 1;
        for (FleetCostGroup group : fleetCostParts::kGroups) {
            QString amount = fleetCostMoney(shown.groupTotal(group, id), shown.currency);
            if (group == FleetCostGroup::estimate && fleetCostParts::estimateUnavailable(shown, id))
                amount = QStringLiteral("—");
            cell(row, col++, amount);
        }
        // With 3 estimates available and 2 missing the cell reads 3/5.
        const int available = shown.availableEstimateCount(id);
        const int total = available + shown.missingEstimateCount(id);
        cell(row, col, QString::number(available) + QStringLiteral("/") + QString::number(total));
    }
    // The plate opens the vehicle's breakdown.
    connect(table, &QTableWidget::cellClicked, this, [this, vehicles](int row, int column) {
        if (column == 0 && row >= 0 && row < vehicles.size())
            openBreakdown(vehicles[row]);
    });
    // The rows hidden above are already left out of this length, so hiding must come first.
    // applySelection() uses the same formula.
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
        // Title and subtitle depend on the vehicle alone, so a new selection needs no new text
        // here, just a change of visibility.
        tile->setSubtitle(fleetCostGroupLabel(language, FleetCostGroup::recorded) + QStringLiteral(": ")
            + fleetCostMoney(shown.groupTotal(FleetCostGroup::recorded, vehicle.id), shown.currency)
            + QStringLiteral("\n") + fleetCostCoverageText(language, shown, vehicle.id));
        const QString id = vehicle.id;
        // The breakdown is built when the tile first opens.
        connect(tile, &ExpansionTile::expandedChanged, this, [this, tile, vehicle, id](bool expanded) {
            // The figures come from m_last at the moment of opening. The vehicle and its id are
            // captured as copies, because the loop's reference does not outlive this method.
            if (expanded && !tile->body() && m_last)
                tile->setBody(new VehicleCostBreakdown(*m_last, vehicle, [this, id] { openFinance(id); }, tile));
        });
        tile->setVisible(isSelectedVehicle(selected, vehicle));
        lines->addWidget(tile);
        // The id is kept beside the tile so that applySelection() can match it without asking the
        // widget.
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
    // Collects the lines without a vehicle across the whole projection. The selection plays no
    // part, which is why applySelection() leaves this tile alone. A line without an amount counts
    // as 0 in the sum and is listed with 0.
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
        bodyLines->addWidget(fleetCostParts::mutedText(strings(costTexts::kUnassignedNote), body));
        for (const FleetCostLine& line : unassigned)
            bodyLines->addWidget(new CostLabelAmountRow(line.label + QStringLiteral(" · ") + fleetCostCategoryLabel(language, line.category),
                fleetCostMoney(line.amount.value_or(0), shown.currency), body));
        auto* finance = variantButton(QStringLiteral("fleetCostsUnassignedFinance"), strings(commonTexts::finance), "text", body);
        // nullopt falls back to the page's selection in openFinance(), so a chosen vehicle still
        // becomes the finance filter.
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
        howLines->addWidget(fleetCostParts::mutedText(strings(paragraph), howBody));
    // This body is static text that needs no figures, so it is built at once rather than on first
    // opening.
    how->setBody(howBody);
    lines->addWidget(how);
}

QHBoxLayout* VehicleCostAnalysisView::makeLinks()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* links = new QHBoxLayout;
    auto* finance = variantButton(QStringLiteral("fleetCostsFinance"), strings(commonTexts::finance), "text", m_content);
    finance->setIcon(materialIconOf(materialIcon::receipt, themeOf(this).scheme.primary, 18));
    connect(finance, &QPushButton::clicked, this, [this] { openFinance(std::nullopt); });
    auto* transport = variantButton(QStringLiteral("fleetCostsTransport"), strings(commonTexts::transport), "text", m_content);
    transport->setIcon(materialIconOf(materialIcon::route, themeOf(this).scheme.primary, 18));
    // The route is put together at the click, from the period then in m_key.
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
    // Rebuilds when a resize crosses a limit and not at every step: from 900 to 1,000 px nothing
    // happens, from 840 to 860 px the cards move into one row. rebuild() stores the new flags, so
    // the next event compares against them.
    if (costTableFits(width(), font()) != m_wide || (width() >= 850) != m_cardsInRow)
        rebuild();
}

void VehicleCostAnalysisView::changeEvent(QEvent* event)
{
    // A new language changes the texts, so it always rebuilds. A font change matters here only
    // when it moves the vehicles between table and tiles, as the row of cards depends on the width
    // alone.
    if (event->type() == QEvent::LanguageChange
        || (event->type() == QEvent::FontChange && costTableFits(width(), font()) != m_wide))
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane
