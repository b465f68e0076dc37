#pragma once

#include "core/shell/PageContext.h"
#include "fleet/logic/FleetVisibleList.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quorvane {

class FleetSearchField;
class TableLoadingSkeleton;
class FleetSectionTabBar;
class FleetVehicleGrid;
class TruckTrailerPairsView;
class FleetSelectionBar;
class FleetTable;
class ProviderContainer;
class ProviderSubscription;
struct Truck;

// The page of "/transport/fleet": an overview, the vehicles as a table with search, filters,
// selection and bulk delete, and the truck-trailer pairs.
class FleetManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit FleetManagementScreen(PageContext context, QWidget* parent = nullptr);
    ~FleetManagementScreen() override;

    // Deletes the selected visible vehicles one after the other; the message counts only the
    // deletions that succeeded and names the plates that could not be deleted.
    QCoro::Task<void> deleteSelected();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The screen's parts: the titles with the add button; the vehicles' page (search, filters,
    // the list bar, the selection bar and the list's states); the assignments' page; the lists and
    // settings it follows.
    QHBoxLayout* makeTitleBar();
    // Puts the alerts beside the layout switch when the list bar's line holds them, else under it.
    void placeListBarAlerts();
    QWidget* makeVehiclesPage();
    QWidget* makeAssignmentsPage();
    // A loading, empty or failed list: the same centred text and retry in both list sections.
    QWidget* makeListStatePage(const char* textName, const char* retryName, QLabel*& text, QPushButton*& retry,
        TableLoadingSkeleton*& skeleton);
    void followProviders();
    void retranslate();
    void recolour();
    // Icon-only below a 1200 px window, with its text as the tooltip.
    void updateAddAction();
    void refresh();
    void showSection(int section);
    void applySection(int section);
    void openFilters();
    void handleShortcut(int which);
    QCoro::Task<void> deleteOne(QString id);
    QList<Truck> visibleVehicles() const;
    QSet<QString> selection() const;
    void setSelection(const QSet<QString>& ids);
    // Takes the loaded snapshot and maintenance rows; a reload keeps the last ones meanwhile, a
    // failure drops them.

    PageContext m_context;
    ProviderContainer* m_account = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_listBar = nullptr;
    QHBoxLayout* m_listLine = nullptr;
    QHBoxLayout* m_alertsLine = nullptr;
    QWidget* m_layoutSwitch = nullptr;
    QPushButton* m_alerts = nullptr;
    bool m_alertsUnder = false;
    QPushButton* m_add = nullptr;
    FleetSectionTabBar* m_tabs = nullptr;
    QStackedWidget* m_sections = nullptr;
    FleetSearchField* m_search = nullptr;
    QToolButton* m_filter = nullptr;
    QLabel* m_count = nullptr;
    FleetSelectionBar* m_selectionBar = nullptr;
    QStackedWidget* m_listStates = nullptr;
    QLabel* m_stateText = nullptr;
    QPushButton* m_retry = nullptr;
    TableLoadingSkeleton* m_skeleton = nullptr;
    FleetTable* m_table = nullptr;
    FleetVehicleGrid* m_grid = nullptr;
    TruckTrailerPairsView* m_pairs = nullptr;
    // The Assignments section's list states, as the vehicles section has them.
    QStackedWidget* m_topologyStates = nullptr;
    QLabel* m_topologyStateText = nullptr;
    QPushButton* m_topologyRetry = nullptr;
    TableLoadingSkeleton* m_topologySkeleton = nullptr;
    FleetListInputs m_listInputs;
    int m_section = 1;
};

} // namespace quorvane
