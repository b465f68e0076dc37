#pragma once

// The fleet dashboard: "Current health" (the vehicles that need attention now) and "Vehicle cost
// analysis" (the three cost groups of a period side by side, never added up), one shown at a time
// by the host of the fleet overview.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/api/FleetCostProviders.h"
#include "fleet/logic/FleetHealth.h"
#include "core/enums/StartupEnums.h"
#endif
#include "core/ui/FigureRows.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QTableWidget;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class DataSourceStatusLine;
class ExpansionTile;
class ProviderContainer;
class ProviderSubscription;

// Which of the two views a company's dashboard shows; the one left is dropped with its state.
class FleetDashboardHost : public QWidget {
    Q_OBJECT
public:
    FleetDashboardHost(ProviderContainer* account, AppRouter* router, QString companyId, QWidget* parent = nullptr);
    void showCostAnalysis(bool show);

private:
    ProviderContainer* m_account;
    AppRouter* m_router;
    QString m_companyId;
    bool m_showCosts = false;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_view;
};

class FleetHealthView : public QWidget {
    Q_OBJECT
public:
    FleetHealthView(ProviderContainer* account, AppRouter* router, QString companyId, std::function<void()> showCosts,
        QWidget* parent = nullptr);
    ~FleetHealthView() override;

    // Reads the four sources again and ends when each is back or failed; failures are only logged.
    QCoro::Task<void> refresh();
    // Opens the item's vehicle page at its section and refreshes once that page is closed.
    void open(const FleetHealthItem& item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // The parts of the page: the title with cost analysis and refresh; a chip a kind of attention;
    // the list's heading; a card a vehicle that needs attention; the links to Transport and Finance.
    QHBoxLayout* makeHeader(const std::function<void()>& runRefresh);
    QHBoxLayout* makeChips(const QList<FleetHealthItem>& items);
    QHBoxLayout* makeListHeading();
    void addAttentionCards(QVBoxLayout* lines, const QList<QList<FleetHealthItem>>& groups);
    QHBoxLayout* makeLinks();

    ProviderContainer* m_account;
    AppRouter* m_router;
    QString m_companyId;
    std::function<void()> m_showCosts;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    std::optional<QList<Truck>> m_vehicles;
    std::optional<QList<ServiceDueSummary>> m_maintenance;
    std::optional<QList<TruckDocument>> m_documents;
    std::optional<QSet<QString>> m_links;
    std::optional<FleetAttentionKind> m_filter;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_content = nullptr;
    QString m_openedRoute;
    bool m_rebuilding = false;
};

// Opens the item's vehicle page at the section of its kind on top of what is shown; `closed` runs
// once that page is closed.
void openFleetAttentionItem(AppRouter& router, const FleetHealthItem& item, QObject* context, std::function<void()> closed);

// One label with its amount on the right, the amount under the label when the row is narrow.
class CostLabelAmountRow : public LabelValueRow {
    Q_OBJECT
public:
    CostLabelAmountRow(const QString& label, const QString& amount, QWidget* parent = nullptr);
};

// The costs of one vehicle in the period: its three totals, the coverage of its saved estimates,
// its work orders with their estimate lines, its recorded cost records, and "Finance".
class VehicleCostBreakdown : public QWidget {
    Q_OBJECT
public:
    VehicleCostBreakdown(const FleetCostAnalysis& analysis, const Truck& vehicle, std::function<void()> finance,
        QWidget* parent = nullptr);
};

// The scrolling body of a dashboard view inside a page that refreshes on a pull and on F5; the
// view's sections go into the returned layout.
QVBoxLayout* dashboardScrollBody(QWidget* view, const QString& scrollName, std::function<QCoro::Task<>()> refresh);

// "Planned distance" of a work order: its total distance, else the sum of its legs; "—" when not
// above 0.
QString plannedDistanceText(const Trip& trip);
// "Work-order value": its client price, else its pricing's, in the pricing's currency (EUR without
// one); "—" with neither.
QString workOrderValueText(const Trip& trip);
// The money text of the cost analysis: two decimals, thousands grouped, then the currency.
QString fleetCostMoney(double amount, const QString& currency);

// Validated GPS distance, recorded cost per km and downtime of the period for one truck or the
// fleet, shown only when every completed work order has a validated distance.
class FleetUtilisationStrip : public QFrame {
    Q_OBJECT
public:
    FleetUtilisationStrip(ProviderContainer* account, FleetCostKey key, const FleetCostAnalysis* analysis,
        std::optional<QString> truckId, QWidget* parent = nullptr);
    ~FleetUtilisationStrip() override;

    struct Values {
        std::optional<double> validatedKm;
        std::optional<double> costPerKm;
        std::optional<double> downtimeHours;
        std::optional<FleetVehicleUsage> usage;
    };
    // The three values from the usage (none while it is unavailable) and the recorded cost.
    static Values valuesOf(const FleetPeriodUsage* usage, double recordedCost, const std::optional<QString>& truckId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer* m_account;
    FleetCostKey m_key;
    QString m_currency;
    double m_recorded = 0;
    std::optional<QString> m_truckId;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_lines = nullptr;
};

class VehicleCostAnalysisView : public QWidget {
    Q_OBJECT
public:
    VehicleCostAnalysisView(ProviderContainer* account, AppRouter* router, QString companyId, std::function<void()> back,
        QWidget* parent = nullptr);
    ~VehicleCostAnalysisView() override;

    FleetCostPeriod period() const { return m_key.period; }
    void setPeriod(QDate first, QDate last, DateRangePreset preset);
    void selectVehicle(std::optional<QString> vehicleId);
    QCoro::Task<void> refresh();
    // Writes the finance period and truck filter, then opens Finance.
    void openFinance(std::optional<QString> vehicleId);
    QString transportRoute() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void rebuild();
    // The parts of the page, top to bottom: the title with back and refresh; the period and
    // vehicle filters; a card a cost group; every vehicle as a table row (wide) or a tile; the
    // costs of no vehicle and how the figures are made; the links to Finance and Transport.
    QHBoxLayout* makeHeader(const std::function<void()>& runRefresh);
    QHBoxLayout* makeFilters(const FleetCostAnalysis* shown, const std::optional<QString>& selected);
    QGridLayout* makeGroupCards(const FleetCostAnalysis& shown, const std::optional<QString>& selected);
    QTableWidget* makeVehicleTable(const FleetCostAnalysis& shown, const std::optional<QString>& selected);
    void addVehicleTiles(QVBoxLayout* lines, const FleetCostAnalysis& shown, const std::optional<QString>& selected);
    void addUnassignedAndHowTiles(QVBoxLayout* lines, const FleetCostAnalysis& shown);
    QHBoxLayout* makeLinks();
    // A switch of the vehicle on the page already built: the parts that show the selection are
    // updated in place, so the switch fits in a frame.
    void applySelection();
    ExpansionTile* historyTile(const std::optional<QString>& selected);
    void openBreakdown(const Truck& vehicle);

    // What shows the selected vehicle on the built page.
    struct SelectionParts {
        QPointer<QVBoxLayout> lines;
        QPointer<QComboBox> vehicles;
        QList<std::pair<FleetCostGroup, QPointer<QLabel>>> amounts;
        QPointer<QLabel> coverage;
        QPointer<QWidget> strip;
        QPointer<QTableWidget> table;
        QList<std::pair<QString, QPointer<QWidget>>> tiles;
        QPointer<QWidget> noTrucks;
        QPointer<QWidget> history;
    };

    ProviderContainer* m_account;
    AppRouter* m_router;
    std::function<void()> m_back;
    FleetCostKey m_key;
    DateRangePreset m_preset;
    std::optional<QString> m_selected;
    std::optional<FleetCostAnalysis> m_last;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_content = nullptr;
    bool m_wide = false;
    bool m_cardsInRow = false;
    SelectionParts m_parts;
};

} // namespace quorvane
