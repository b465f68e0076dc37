#pragma once

// "Vehicle cost analysis": the three cost groups of a period side by side, never added up, for the
// fleet or one vehicle, with the links to Finance and Transport.

#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/api/FleetCostProviders.h"
#endif

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class ExpansionTile;
class ProviderContainer;
class ProviderSubscription;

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
