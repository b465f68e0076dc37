#pragma once

// The content of a truck's details page on a narrow screen.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "fleet/ui/TruckDetailsSectionView.h"
#endif

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class VehicleSystemsPanel;

class CompactPageScaffold;
class MaintenanceActionsNotifier;
class MaintenanceHistoryPanel;
class MaintenanceStatusPanel;
class MaintenanceSummaryTiles;
class NextFullServiceCard;
class FleetSectionTabBar;
class MobileTruckSummaryCard;
class ProviderContainer;
class TruckGpsLinkPanel;
class TruckPageSection;
struct TruckPageData;

// A truck's page on narrow windows: titled with the plate, with Edit; the summary card, the
// section tabs and the section, pulled down to read the vehicles again.
class MobileTruckDetailsContent : public QWidget {
    Q_OBJECT
public:
    MobileTruckDetailsContent(PageContext context, QString truckId, TruckPageSection* section, QWidget* parent = nullptr);
    ~MobileTruckDetailsContent() override;

    void setData(const TruckPageData& data);
    // Reads the vehicles (and, on the maintenance section, the maintenance rows) again and ends
    // with the next list.
    QCoro::Task<void> pullToRefresh();
    CompactPageScaffold* scaffold() const { return m_scaffold; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSection();
    void retranslate();
    void recordMaintenance();
    void configureSchedules();
    // The "More" sheet: record a service or open the schedules, once the sheet has closed.
    QCoro::Task<void> showActions();

    PageContext m_context;
    ProviderContainer* m_account;
    QString m_truckId;
    TruckPageSection* m_section;
    CompactPageScaffold* m_scaffold = nullptr;
    MobileTruckSummaryCard* m_summary = nullptr;
    FleetSectionTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    TruckGpsLinkPanel* m_gps = nullptr;
    NextFullServiceCard* m_service = nullptr;
    QVBoxLayout* m_historyColumn = nullptr;
    MaintenanceHistoryPanel* m_history = nullptr;
    int m_historyIndex = 0;
    QVBoxLayout* m_modelColumn = nullptr;
    VehicleSystemsPanel* m_systems = nullptr;
    MaintenanceStatusPanel* m_status = nullptr;
    MaintenanceSummaryTiles* m_tiles = nullptr;
    MaintenanceActionsNotifier* m_maintenance = nullptr;
    TruckPageData m_data;
    QHash<int, QWidget*> m_built;
};

} // namespace quorvane
