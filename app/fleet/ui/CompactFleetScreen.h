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
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class CompactFleetSelectionBar;
class CompactPageScaffold;
class CompactWideSwitcher;
class FleetActiveFilterBar;
class FleetSearchField;
class ProviderContainer;
class TractorTrailerList;
class TrucksLoadErrorView;
class ProviderSubscription;
struct Truck;

// "/transport/fleet" below 600 px: the sections, search, filters and deletions of the wide screen
// in one column of touch rows. A long press starts selecting; then taps toggle rows. Its
// selection is its own; section, search and filters are shared with the wide screen.
class CompactFleetScreen : public QWidget {
    Q_OBJECT
public:
    explicit CompactFleetScreen(PageContext context, QWidget* parent = nullptr);
    ~CompactFleetScreen() override;

    // Confirms, then deletes the selected visible vehicles one after the other and empties the
    // selection; every failure shows its own message.
    QCoro::Task<void> deleteSelected();
    // The swipe's delete of one vehicle, after the single-vehicle confirmation.
    QCoro::Task<void> deleteOne(QString id);
    void toggleSelected(const QString& id);
    void selectAllVisible();
    // The pull on the Vehicles and Assignments sections: reads the vehicles and the maintenance
    // rows again and ends with the next vehicle list. The Overview offers none.
    QCoro::Task<void> pullToRefresh();
    CompactPageScaffold* scaffold() const { return m_scaffold; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The screen's parts, top to bottom: the three section buttons; the search or, while vehicles
    // are selected, the selection bar; the filter row; the pages of the content (overview,
    // loading, error, empty, no results, the list, the assignments); the add button. Then the
    // lists and settings it follows.
    QHBoxLayout* makeSectionButtons();
    // The section buttons' and the add button's icons and colours, from the theme it sits in.
    void applyThemeColours();
    QStackedWidget* makeHeaderStack();
    QWidget* makeFilterRow();
    QStackedWidget* makeContentPages();
    QHBoxLayout* makeAddRow();
    void followProviders();
    void retranslate();
    void refresh();
    void rebuildRows(const QList<Truck>& visible);
    void applySection(int section);
    void clearSelection();
    QList<Truck> visibleVehicles() const;
    QSet<QString> selection() const;
    void setSelection(const QSet<QString>& ids);
    QCoro::Task<bool> confirmDeletion(int count);

    PageContext m_context;
    ProviderContainer* m_account = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QList<QToolButton*> m_sectionButtons;
    QStackedWidget* m_header = nullptr;
    FleetSearchField* m_search = nullptr;
    CompactFleetSelectionBar* m_selectionBar = nullptr;
    QWidget* m_filterRow = nullptr;
    QToolButton* m_filter = nullptr;
    QLabel* m_count = nullptr;
    FleetActiveFilterBar* m_activeFilters = nullptr;
    QStackedWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    TractorTrailerList* m_pairs = nullptr;
    TrucksLoadErrorView* m_loadError = nullptr;
    QPushButton* m_add = nullptr;
    QToolButton* m_alerts = nullptr;
    CompactPageScaffold* m_scaffold = nullptr;
    FleetListInputs m_listInputs;
    int m_section = 0;
    int m_visibleCount = 0;
};

// Shows the wide fleet screen from 600 px on and the compact one below, swapping them when the
// width crosses the line.
class FleetScreenHost : public QWidget {
    Q_OBJECT
public:
    explicit FleetScreenHost(PageContext context, QWidget* parent = nullptr);
    // The screen of the current width.
    QWidget* current() const;

private:
    CompactWideSwitcher* m_screens = nullptr;
};

} // namespace quorvane
