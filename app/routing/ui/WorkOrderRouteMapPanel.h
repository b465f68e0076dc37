#pragma once

// The route map of the work-order editor: the map panel with its button to the full-window map,
// and the section that keeps it in step with the editor's route draft and leg choices and binds
// every action of the map to the controller that carries it out. The compact layout, the wide
// layout's rail and the full-window map are the same section in three places.

#ifndef Q_MOC_RUN
#include "routing/planning/EditorRouteMap.h"
#include "routing/ui/RouteMapView.h"
#endif

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>


class QLabel;
class QStackedLayout;
class QToolButton;

namespace quorvane {

class EditorRouteWatch;
class ProviderContainer;

// The map's collaborators as the signed-in account provides them.
RouteMapView::Dependencies routeMapDependencies(ProviderContainer& account, SystemOpener* opener);

// `RouteMapView` with a small floating button that opens the full-window map.
class WorkOrderRouteMapPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Switches the legs' alternatives on; called after the first frame shown with the flag set.
        std::function<void()> enableAlternatives;
        // Empty: no full-window button (the panel is the full-window map).
        std::function<void()> openFullscreen;
    };
    WorkOrderRouteMapPanel(RouteMapView::Dependencies deps, Actions actions, QWidget* parent = nullptr);

    void setInputs(RouteMapInputs inputs, bool alternativesEnabled);
    RouteMapView* mapView() const { return m_view; }
    QToolButton* fullscreenButton() const { return m_fullscreen; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleEnable();
    void retranslate();

    Actions m_actions;
    RouteMapView* m_view;
    QToolButton* m_fullscreen = nullptr;
    bool m_enablePending = false;
};

// The editor's route map, rebuilt from the account's route draft and leg choices whenever either
// changes. Compact: a 220 px framed map, or the line explaining why there is none yet.
class EditorRouteMapSection : public QWidget {
    Q_OBJECT
public:
    EditorRouteMapSection(ProviderContainer& account, RouteMapView::Dependencies deps, EditorRouteMapPlace place,
        QWidget* parent = nullptr);
    ~EditorRouteMapSection() override;

    const EditorRouteMapModel& model() const { return m_model; }
    WorkOrderRouteMapPanel* panel() const { return m_panel; }
    // How often the section read the route again (changes within one turn of the event loop count
    // once).
    int rebuilds() const { return m_rebuilds; }
    // The full-window map opened from this section, while it is open.
    QDialog* fullscreenDialog() const { return m_fullscreen; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void retranslate();
    // The rail's placeholder line: preparing while a stop can be drawn, else asking for stops.
    void showPendingText();
    // The rail stands as tall as the window less its frame.
    void fitRailHeight();
    // The map's choices go to the legs controller.
    void follow(RouteMapView* view);

    ProviderContainer& m_account;
    RouteMapView::Dependencies m_deps;
    EditorRouteMapPlace m_place;
    EditorRouteWatch* m_watch;
    int m_rebuilds = 0;
    EditorRouteMapModel m_model;
    QStackedLayout* m_stack;
    QFrame* m_placeholder;
    QLabel* m_placeholderText;
    QWidget* m_pendingSpinner = nullptr;
    QPointer<QWidget> m_watchedWindow;
    QFrame* m_frame;
    WorkOrderRouteMapPanel* m_panel;
    QPointer<QDialog> m_fullscreen;
};

// Opens the full-window map "Route Map" over the window of `context`: a top bar with the title and
// a close button above the editor's route map, live from the account's route draft and leg choices.
QDialog* showRouteMapFullscreen(QWidget* context, ProviderContainer& account, RouteMapView::Dependencies deps);

} // namespace quorvane
