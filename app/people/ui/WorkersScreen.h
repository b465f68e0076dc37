#pragma once

// The page of "/people/workers": the company's workers in three widths. Below 600 px the narrow
// page with its collapsible search, letter groups, cards and actions sheet; up to 900 px the
// compact list; wider, the master pane beside the selected worker's details.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "domain/workers/Worker.h"
#endif

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class CompactWorkersList;
class NarrowWorkersList;
class ProviderSubscription;
class WorkersMasterPane;
class WorkerMutationController;

enum class WorkersLayout { narrow, compact, wide };
// Below 600: narrow; 600 to 900 inclusive: compact; above: wide.
WorkersLayout workersLayoutFor(int width);

class WorkersScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkersScreen(PageContext context, QWidget* parent = nullptr);
    ~WorkersScreen() override;

    WorkersLayout currentLayout() const { return m_layout; }
    const std::optional<QString>& selectedWorkerId() const { return m_selectedId; }
    bool searchVisible() const { return m_searchVisible; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    // The screen's parts: the app bar (search and the filter menu when narrow, refresh and add
    // otherwise); the loading, error, empty and no-result views; the list of the layout.
    QHBoxLayout* makeAppBar(bool narrow);
    QToolButton* makeFilterMenuButton();
    void addStateViews(bool narrow);
    QWidget* makeLists();
    void scheduleBuild();
    // Reads the list afresh once the first frame is drawn: the list may be one that another view
    // kept alive, and the screen's start is where a user expects the newest workers.
    void scheduleWorkersRefresh();
    // A list was shown: a later read keeps it on screen while it runs.
    bool m_listShown = false;
    void refresh();
    void refreshNarrow(const QList<Worker>& all, const QList<Worker>& shown);
    void showOutcome();
    void setSearchVisible(bool visible);
    void openActions(const Worker& worker);
    QCoro::Task<bool> remove(Worker worker);
    void edit(const Worker& worker);
    void openSheet(const Worker& worker);

    PageContext m_context;
    WorkersLayout m_layout = WorkersLayout::wide;
    std::optional<QString> m_selectedId;
    std::optional<Worker> m_shownDetail;
    bool m_searchVisible = false;
    bool m_buildPending = false;
    std::unique_ptr<ProviderSubscription> m_listSubscription;
    std::unique_ptr<ProviderSubscription> m_querySubscription;
    WorkerMutationController* m_controller = nullptr;

    QWidget* m_root = nullptr;
    QStackedWidget* m_states = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_content = nullptr;
    WorkersMasterPane* m_master = nullptr;
    QWidget* m_detailCard = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    CompactWorkersList* m_compact = nullptr;
    QWidget* m_searchBar = nullptr;
    NarrowWorkersList* m_narrow = nullptr;
};

} // namespace quorvane
