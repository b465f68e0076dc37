#pragma once

// The page of "/finance": the period, the switch that hides amounts and refresh over the finance
// dashboard (the link cards, the key figure cards and the revenue and expenses chart). The wide
// page beside the side navigation from 600 px, the compact page over the bottom bar below (one
// overflow menu in place of its three actions below 360 px).

#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/common/RouteArguments.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/finance/FinanceDashboardLayout.h"
#include "insights/ui/engine/ChartEngine.h"
#endif
#include "core/shell/PageContext.h"

#include <QColor>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QVBoxLayout;

namespace quorvane {

class AppStrings;
class DashboardTruckChip;
class DateRangePresetChip;
class ProviderSubscription;

// What every card of the tab shows: the figures of one period (of one truck when given), in the
// company's currency, amounts masked while hidden.
struct FinanceDashboardView {
    // Null outside an application that registered the finance module.
    const FinanceDashboardSources* sources = nullptr;
    FinanceScope scope;
    bool amountsHidden = false;
    QString currency = QStringLiteral("EUR");
    // Where a tapped figure opens its documents (pushed), and the time its payments are due from.
    std::function<void(const QString& location, bool push)> navigate;
    const Clock* clock = nullptr;
};

// What a tapped figure selects of its period's documents; a month ("yyyy-MM") narrows the period
// to that month.
struct FinanceDrilldownArguments {
    std::optional<PaymentType> paymentType;
    FinanceDashboardDrilldownKind kind = FinanceDashboardDrilldownKind::amount;
    std::optional<QString> status;
    std::optional<bool> incoming;
    std::optional<QString> month;
    std::optional<QString> document;
    std::optional<QString> fuelTruck;
    std::optional<QString> vehicleIdentity;
    std::optional<QString> type;
    std::optional<QString> entity;
};

// The drill-down of a figure of `view`, or none for a month outside its period.
std::optional<FinanceDashboardDrilldown> financeDrilldownOf(const FinanceDashboardView& view,
    const FinanceDrilldownArguments& arguments);
// Pushes the invoice list with that drill-down, so that Back returns to the tab.
void openFinanceDrilldown(const FinanceDashboardView& view, const FinanceDrilldownArguments& arguments);

// One large link of the wide page (the title above its description) or one shortcut tile of the
// compact page; disabled with "Not available yet" while its screen is not there.
class FinanceLinkCard : public QFrame {
    Q_OBJECT
public:
    FinanceLinkCard(const QString& objectName, char16_t icon, const QColor& accent, const QString& title,
        const QString& description, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// The six key figure cards: two rows of three above 900 px of window, one column otherwise. Four
// read the period's summary, one the invoicing of its work orders.
class FinanceKpiSection : public QWidget {
    Q_OBJECT
public:
    FinanceKpiSection(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);
    ~FinanceKpiSection() override;

    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    // Another period or truck: the cards follow that scope's figures from the next turn on.
    void setView(FinanceDashboardView view);

private:
    void listen();
    void rebuild();

    ProviderContainer* m_account;
    FinanceDashboardView m_view;
    bool m_wide = false;
    bool m_pending = false;
    QGridLayout* m_grid;
    QList<QPointer<QWidget>> m_cards;
    std::unique_ptr<ProviderSubscription> m_summary;
    std::unique_ptr<ProviderSubscription> m_coverage;
    std::unique_ptr<ProviderSubscription> m_trucks;
};

// The months of the period as two curves (revenue, then expenses) with their areas, a grid line
// and a "12.5k" label at every grid step, and as many month labels as the width holds. Drawn by
// the chart module; a notice in its place when the module cannot be loaded.
class RevenueExpensesChart : public QWidget {
    Q_OBJECT
public:
    RevenueExpensesChart(QList<MonthlyFinancial> months, bool amountsHidden, QWidget* parent = nullptr,
        QString currency = QStringLiteral("EUR"));

    // What the chart shows: the revenue curve, then the expenses curve, the axes' ranges and their
    // labels (the months' as the width holds them now).
    const LineChartFigure& figure() const { return m_figure; }
    // Where the pointer lands on the drawn chart; null when it cannot be drawn.
    QWidget* surface() const;
    // Where the point of `month` on `line` (0 revenue, 1 expenses) is drawn, in this widget's
    // coordinates.
    QPointF positionOf(int line, int month) const;
    // The nearest point of either line within 10 px of `position` (this widget's coordinates): its
    // line (0 revenue, 1 expenses) and month index.
    std::optional<std::pair<int, int>> pointNear(const QPointF& position) const;

    // The tooltip of the point near `position`: its amount in bold in its line's colour ("••••"
    // while amounts are hidden), or nothing when no point is within 10 px.
    QString tooltipNear(const QPointF& position) const;

signals:
    // A release over a point: its line (0 revenue, 1 expenses) and month index.
    void pointTapped(int line, int month);

private:
    void relabelMonths(int width);
    void pointer(const QMouseEvent& event);
    void showTooltipAt(const QPointF& position);

    QList<MonthlyFinancial> m_months;
    bool m_amountsHidden;
    QString m_currency;
    LineChartFigure m_figure;
    LineChartEngine* m_engine = nullptr;
    int m_labelInterval = 0;
};

// A card of the tab: its title over a content built again whenever the figure it follows changes.
class FinanceFigureCard : public QFrame {
    Q_OBJECT
public:
    ~FinanceFigureCard() override;

    // Another period or truck: the card follows that scope's figure and is built again on the
    // next turn, on its own.
    void setView(FinanceDashboardView view);

protected:
    ProviderContainer* m_account;
    FinanceDashboardView m_view;

    FinanceFigureCard(const QString& objectName, const QString& title, ProviderContainer* account,
        FinanceDashboardView view, QWidget* parent);
    // Builds the content now and again on each change of the sources' figure `family` of the scope.
    template<typename R>
    void follow(R (FinanceDashboardSources::*family)() const)
    {
        m_listen = [this, family]() -> std::unique_ptr<ProviderSubscription> {
            if (!m_account || !m_view.sources)
                return nullptr;
            return m_account->listen((m_view.sources->*family)()(m_view.scope), [this] { scheduleRebuild(); });
        };
        m_subscription = m_listen();
        rebuild();
    }
    // The state of that figure; null outside an application with the finance module.
    template<typename R>
    auto stateOf(R (FinanceDashboardSources::*family)() const) const
        -> decltype(&m_account->read((m_view.sources->*family)()(m_view.scope)))
    {
        return m_account && m_view.sources ? &m_account->read((m_view.sources->*family)()(m_view.scope)) : nullptr;
    }
    // A fresh, empty content under the title; its column. The widgets kept across rebuilds are
    // taken out of the old content first, hidden until a rebuild places them again.
    QVBoxLayout* freshContent(const QString& objectName);
    // A widget that lives on across the content's rebuilds: a chart that moves from the figures it
    // shows to the next ones.
    void keepAcrossRebuilds(QWidget* widget);
    QWidget* content() const { return m_content; }
    virtual void rebuild() = 0;

private:
    void scheduleRebuild();

    bool m_pending = false;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    QList<QPointer<QWidget>> m_kept;
    std::function<std::unique_ptr<ProviderSubscription>()> m_listen;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// "Revenue vs Expenses": the period's months as two curves with their areas, and the legend.
class RevenueExpensesCard : public FinanceFigureCard {
    Q_OBJECT
public:
    RevenueExpensesCard(ProviderContainer* account, FinanceDashboardView view,
        FinanceDashboardCardVariant variant = FinanceDashboardCardVariant::chart, QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
};

// One month of the list: the month, its revenue above its expenses, and the net in green or red.
class MonthlyFinanceRow : public QFrame {
    Q_OBJECT
public:
    MonthlyFinanceRow(const MonthlyFinancial& month, const FinanceDashboardView& view, QWidget* parent = nullptr);
};

// The list variant of the revenue card: one row per month, its scroll bar always shown.
class MonthlyFinanceList : public QScrollArea {
    Q_OBJECT
public:
    MonthlyFinanceList(const QList<MonthlyFinancial>& months, const FinanceDashboardView& view, QWidget* parent = nullptr);
};

// "Expenses by Vendor": the scope's five largest suppliers.
class VendorExpensesCard : public FinanceFigureCard {
    Q_OBJECT
public:
    VendorExpensesCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;
};

// "Upcoming Payments": what customers owe and what is owed to suppliers, due within 30 days or
// overdue, three of each under their totals.
class UpcomingPaymentsCard : public FinanceFigureCard {
    Q_OBJECT
public:
    UpcomingPaymentsCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;
};

// "Top Customers by Revenue": the scope's five largest customers.
class TopCustomersCard : public FinanceFigureCard {
    Q_OBJECT
public:
    TopCustomersCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;
};

// "Invoice Status Distribution": the documents per status as a pie or a list, with the legend.
// One section of a pie: its value, its colour and the title written on it (none when empty).
struct FinancePieSection {
    QString title;
    double value = 0;
    QColor colour;
};

// A pie (a donut with its hole) whose sections are set again in place, so that new figures move
// the sections to their new sizes over 150 ms; 2 px of the card's surface between sections, the
// titles in bold white. Drawn by the chart module; a notice in its place when the module cannot
// be loaded.
class FinancePieChart : public QWidget {
    Q_OBJECT
public:
    // `holeShare`: the radius of the hole over the radius of the pie.
    FinancePieChart(const QString& objectName, double holeShare, QWidget* parent = nullptr);

    // A section keeps its place and grows or shrinks to its new value; sections beyond the old
    // ones grow in, those beyond the new ones shrink away.
    void setSections(const QList<FinancePieSection>& sections);
    // The sections set last.
    const QList<FinancePieSection>& sections() const { return m_sections; }
    // What the module draws now; empty when the pie cannot be drawn.
    PieChartDrawn drawn() const;
    // Where the pointer lands on the drawn pie; null when it cannot be drawn.
    QWidget* surface() const;

signals:
    // A pointer released on the section at `index` of those set last.
    void sectionTapped(int index);

private:
    PieChartEngine* m_engine = nullptr;
    QList<FinancePieSection> m_sections;
};

// The statuses of the period's documents as a pie: a section per status in the summary's order,
// its count as its title ("••••" while amounts are hidden). A tap names the status of the section
// at the tapped place of the counts set last.
class InvoiceStatusPie : public FinancePieChart {
    Q_OBJECT
public:
    explicit InvoiceStatusPie(QWidget* parent = nullptr);

    void setCounts(const QMap<QString, qint64>& counts, bool amountsHidden);

signals:
    void statusTapped(const QString& key);

private:
    QStringList m_keys;
};

class InvoiceStatusCard : public FinanceFigureCard {
    Q_OBJECT
public:
    InvoiceStatusCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
        QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
    // Kept across rebuilds, so that another period's counts move its sections.
    QPointer<InvoiceStatusPie> m_pie;
};

// One side of the type breakdown as a donut: the first three types (all after "+n more"), the
// total of those shown, a section and a legend row per type; a tap names the type.
class FinanceTypeDonutPanel : public QFrame {
    Q_OBJECT
public:
    FinanceTypeDonutPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows,
        QList<QColor> colours, const QString& emptyText, const FinanceDashboardView& view,
        std::function<void(const FinanceTypeTotal&)> onTap, QWidget* parent = nullptr);

    // The donut; null while the panel shows its empty text.
    FinancePieChart* donut() const;
    // Another period's types (or hidden amounts): the donut moves its sections to them, the
    // panel keeps its expanded flag.
    void setRows(QList<FinanceTypeTotal> rows, const FinanceDashboardView& view);

private:
    void rebuild();

    QString m_title;
    QList<FinanceTypeTotal> m_rows;
    QList<FinanceTypeTotal> m_shown;
    QList<QColor> m_colours;
    QString m_emptyText;
    FinanceDashboardView m_view;
    std::function<void(const FinanceTypeTotal&)> m_onTap;
    bool m_expanded = false;
    QPointer<QWidget> m_header;
    FinancePieChart* m_donut;
    QPointer<QWidget> m_body;
};

// One side of the type breakdown as a ranked list: the first five types (all after "+n more").
class FinanceTypeRankedPanel : public QFrame {
    Q_OBJECT
public:
    FinanceTypeRankedPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows, QColor colour,
        const QString& emptyText, const FinanceDashboardView& view, std::function<void(const FinanceTypeTotal&)> onTap,
        QWidget* parent = nullptr);

private:
    void rebuild();

    QString m_title;
    QList<FinanceTypeTotal> m_rows;
    QColor m_colour;
    QString m_emptyText;
    FinanceDashboardView m_view;
    std::function<void(const FinanceTypeTotal&)> m_onTap;
    bool m_expanded = false;
    QPointer<QWidget> m_body;
};

// "Type": the revenue and the expenses by line type, as two donuts or two ranked lists; a type
// opens its documents.
class FinanceTypesCard : public FinanceFigureCard {
    Q_OBJECT
public:
    FinanceTypesCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
        QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
    // The two donut panels, kept across rebuilds so that another period's types move them.
    QPointer<QWidget> m_chart;
    QPointer<FinanceTypeDonutPanel> m_income;
    QPointer<FinanceTypeDonutPanel> m_expense;
};

// "Uninvoiced trips aged by days": the waiting work orders in four age buckets as bars (a bucket
// opens its work orders) or the five oldest as a list (a work order opens in its editor).
class UninvoicedTripAgingCard : public FinanceFigureCard {
    Q_OBJECT
public:
    UninvoicedTripAgingCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
        QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
};

// A search over counterparties (suppliers or customers): their ranked rows with `subtitle` under
// each name, kept by name; a row closes the dialog and runs `onSelect`.
void showCounterpartyTotalsDialog(QWidget* parent, const QString& objectName, const TextPair& title, const TextPair& searchHint,
    const QList<CounterpartyTotal>& rows, const FinanceDashboardView& view, std::function<QString(const CounterpartyTotal&, const AppStrings&)> subtitle,
    std::function<void(const CounterpartyTotal&)> onSelect);

// "Truck Performance Details" of every truck given, in their order, with a search by plate.
void showTruckFinanceDialog(QWidget* parent, const QList<TruckFinance>& rows, const FinanceDashboardView& view);

// "Fuel expenditure by truck": the five trucks with the most fuel spend, and a search over all of
// them; a truck opens its fuel documents.
class FuelExpenditureCard : public FinanceFigureCard {
    Q_OBJECT
public:
    FuelExpenditureCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;

    QList<Truck> m_fleet;
};

// Every truck's fuel spend with a search by plate; a truck closes it and opens its fuel documents.
void showTruckFuelDialog(QWidget* parent, const QList<TruckFuelExpenditure>& rows, const QList<Truck>& fleet,
    const FinanceDashboardView& view);

// The modal list of one age bucket's work orders; a work order closes it and opens in its editor.
void showAgingBucketTripsDialog(QWidget* parent, const QString& bucket, const QList<UninvoicedTrip>& trips,
    const FinanceDashboardView& view);

class FinanceDashboardCardGrid;

// The content of one analysis card in a variant; null for a card the tab does not draw yet.
QWidget* buildFinanceDashboardCard(FinanceDashboardCardId id, FinanceDashboardCardVariant variant,
    ProviderContainer* account, const FinanceDashboardView& view, QWidget* parent);

// The scrolling body: the links (or tiles), the key figures, the chart and the suppliers.
class FinanceDashboardBody : public QWidget {
    Q_OBJECT
public:
    FinanceDashboardBody(PageContext context, FinanceDashboardView view, bool compact, bool veryNarrow,
        QWidget* parent = nullptr, std::function<void()> openReports = {});

    // Another period, truck, currency or amounts switch: every figure follows it in place, each
    // card built again on a turn of its own (nothing of the body is built again at once).
    void setView(FinanceDashboardView view);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    PageContext m_context;
    // Shared with the grid's card builder, so that cards built again later take the current view.
    std::shared_ptr<FinanceDashboardView> m_view;
    bool m_compact;
    QBoxLayout* m_links = nullptr;
    FinanceKpiSection* m_kpi;
    FinanceDashboardCardGrid* m_grid;
};

class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceScreen(PageContext context, QWidget* parent = nullptr);
    ~FinanceScreen() override;

    bool isCompact() const { return m_compact; }
    DateTimeRange range() const { return m_range; }
    DateRangePreset preset() const { return m_preset; }
    FinanceDashboardBody* body() const { return m_body; }

    // The period chosen by the chip or the presets: every figure of the tab follows it.
    void setPeriod(DateTimeRange range, DateRangePreset preset);
    void toggleAmountsVisible();
    // Every finance figure read afresh.
    void refresh();
    // The finance reports of the tab's period: kind, options, then the PDF opened.
    void openReports();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void scheduleRebuild();
    // The body and the header's chips follow the period and truck in place; a whole build when
    // there is no body yet.
    void scheduleRescope();
    FinanceDashboardView dashboardViewOfNow() const;
    void followAccount(ProviderContainer* account);
    // Takes the period and truck the finance screens share when they differ from the tab's;
    // whether anything changed.
    bool adoptSharedChoices();
    // Writes the tab's period and truck for the other finance screens.
    void shareChoices();
    QCoro::Task<> choosePeriod();
    QCoro::Task<> chooseTruck();
    QList<Truck> fleet() const;

    PageContext m_context;
    bool m_compact = false;
    bool m_veryNarrow = false;
    bool m_rebuildPending = false;
    bool m_rescopePending = false;
    bool m_amountsVisible = true;
    bool m_sharingChoices = false;
    DateTimeRange m_range;
    DateRangePreset m_preset = DateRangePreset::allTime;
    QString m_currency = QStringLiteral("EUR");
    // The truck every figure is kept to; none for all trucks.
    std::optional<QString> m_truckId;
    QPointer<QWidget> m_form;
    QPointer<FinanceDashboardBody> m_body;
    QPointer<DateRangePresetChip> m_periodChip;
    QPointer<DashboardTruckChip> m_truckChip;
    QVBoxLayout* m_layout;
    std::unique_ptr<ProviderSubscription> m_currencyListener;
    std::unique_ptr<ProviderSubscription> m_layoutListener;
    std::unique_ptr<ProviderSubscription> m_sharedPeriodListener;
    std::unique_ptr<ProviderSubscription> m_sharedTruckListener;
    QMetaObject::Connection m_fleetListener;
};

} // namespace quorvane
