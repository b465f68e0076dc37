#pragma once

// One work order's planned route against the path its truck drove: a header with the title, the
// full-screen switch and "Refresh from GPS", and a body that loads, fails, explains a missing
// geometry or shows the comparison map with its note and the off-route sections' dialog.

#ifndef Q_MOC_RUN
#include "routing/planning/RouteComparisonTexts.h"
#include "routing/ui/RouteComparisonMap.h"
#include "routing/ui/RouteMapView.h"
#include "work_orders/api/WorkOrderRouteTexts.h"
#endif

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace quorvane {

class RouteComparisonSource;

// The sections dialog: a heading, how to read the markers, a card per section of the first five
// and the count of the smaller rest; "Close" ends it.
QDialog* showOffRouteSectionsDialog(QWidget* context, const QList<OffRouteSection>& sections);

class RouteComparisonCard : public QFrame {
    Q_OBJECT
public:
    struct Dependencies {
        RouteMapView::Dependencies map;
        // None: there is nothing to compare.
        std::shared_ptr<RouteComparisonSource> compare;
    };
    enum class State { loading, error, none, comparison };

    RouteComparisonCard(Dependencies deps, QWidget* parent = nullptr);
    ~RouteComparisonCard() override;

    // A new work order, a new `updated_at` or another GPS window loads the comparison again.
    void setInputs(Trip trip, std::optional<TripActualDistanceResult> gps, bool fullscreen = false,
        std::function<void()> onToggleFullscreen = {});
    void refreshFromGps();
    void retry();

    State state() const { return m_state; }
    RouteComparisonMap* comparisonMap() const { return m_map; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideTitle();
    void load(bool refresh);
    void show(State state);
    void retranslate();

    Dependencies m_deps;
    Trip m_trip;
    std::optional<TripActualDistanceResult> m_gps;
    bool m_fullscreen = false;
    std::function<void()> m_toggleFullscreen;
    std::optional<QString> m_loadedKey;
    std::optional<RouteComparison> m_comparison;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    State m_state = State::none;

    QLabel* m_title;
    QString m_titleText;
    QToolButton* m_fullscreenButton;
    QToolButton* m_refresh;
    QStackedLayout* m_body;
    QWidget* m_loadingPage;
    QLabel* m_loadingText;
    QWidget* m_errorPage;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QWidget* m_nonePage;
    QWidget* m_noneScroll;
    QLabel* m_noneTitle;
    QLabel* m_noneText;
    RouteComparisonMap* m_map;
    QPointer<QPushButton> m_sectionsButton;
    QPointer<QWidget> m_loadingBelow;
};

} // namespace quorvane
