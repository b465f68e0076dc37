#include "routing/ui/WorkOrderRouteMapPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "routing/planning/RouteLegs.h"
#include "work_orders/api/RouteDraft.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kViewFullscreen{"View fullscreen", "Преглед на цял екран"};
constexpr TextPair kRouteMap{"Route Map", "Карта на маршрута"};
} // namespace

int routeTrafficLevel(const QList<ActivityFormRow>& rows)
{
    double delay = 0, travel = 0;
    for (const ActivityFormRow& row : rows) {
        delay += double(row.trafficDelayToNext.value_or(0));
        travel += double(row.timeToNext.value_or(0));
    }
    if (delay <= 0 || travel <= 0)
        return 0;
    const double percent = delay / travel * 100;
    return percent < 5 ? 1 : percent < 15 ? 2 : 3;
}

RouteMapInputs workOrderRouteMapInputs(const RouteDraftController& draft, const RouteLegsController& legs)
{
    const RouteDraftState& state = draft.state();
    RouteMapInputs inputs;
    for (qsizetype i = 0; i < state.stopMarkers.size(); ++i) {
        inputs.markers.append(RouteMapMarker{.position = state.stopMarkers[i].position, .highlighted = state.stopMarkers[i].highlighted,
            .stopNumber = int(i + 1), .stopCount = int(state.stopMarkers.size())});
    }
    inputs.routes = state.legPolylines;
    inputs.calculating = state.isCalculating;
    inputs.trafficLevel = routeTrafficLevel(state.rows);
    // A failed calculation of the draft says more than the legs' own error.
    inputs.editing = routeEditingStateOf(legs.state(), state.routeFailed ? state.routeError : std::nullopt);
    return inputs;
}

WorkOrderRouteMapPanel::WorkOrderRouteMapPanel(RouteDraftController& draft, RouteLegsController& legs, RouteMapView::Dependencies deps,
    bool fullWindowButton, QWidget* parent)
    : QWidget(parent)
    , m_draft(draft)
    , m_legs(legs)
    , m_deps(deps)
{
    setObjectName(u"workOrderRouteMapPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RouteMapView(deps, callbacks(), this);
    layout->addWidget(m_view);
    if (fullWindowButton) {
        m_fullWindow = new QToolButton(this);
        m_fullWindow->setObjectName(u"routeMapFullWindow"_s);
        m_fullWindow->setIcon(materialIconOf(0xe5d0 /* fullscreen */, themeOf(this).scheme.onSurface, 20));
        m_fullWindow->setToolTip(AppStrings::of(this)(kViewFullscreen));
        m_fullWindow->raise();
        connect(m_fullWindow, &QToolButton::clicked, this, [this] { showFullWindow(); });
    }
    QPointer<WorkOrderRouteMapPanel> self(this);
    const auto later = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->refresh();
        });
    };
    m_draftListener = m_draft.addListener(later);
    m_legsListener = m_legs.addListener(later);
    refresh();
}

WorkOrderRouteMapPanel::~WorkOrderRouteMapPanel()
{
    m_draft.removeListener(m_draftListener);
    m_legs.removeListener(m_legsListener);
}

RouteMapCallbacks WorkOrderRouteMapPanel::callbacks()
{
    RouteLegsController* legs = &m_legs;
    RouteDraftController* draft = &m_draft;
    QPointer<WorkOrderRouteMapPanel> self(this);
    const auto run = [self](const char* name, std::function<QCoro::Task<void>()> make) {
        if (self)
            startOwnedTask(self.data(), QString::fromLatin1(name), std::move(make));
    };
    RouteMapCallbacks callbacks;
    callbacks.onRetry = [draft, legs, run] {
        // A failed calculation of the whole route is started again from its first leg.
        if (draft->state().routeFailed) {
            draft->cancelPendingRecalculation();
            draft->clearRoute(true);
            draft->scheduleRecalculation(0);
            return;
        }
        run("routeMapRetry", [legs] { return legs->loadPtvAlternatives(std::nullopt, true); });
    };
    callbacks.onResetShaping = [legs, run] { run("routeMapClearShaping", [legs] { return legs->clearAllShaping(); }); };
    callbacks.onDiscardPendingEdits = [legs] { legs->resetRouteChoices(); };
    callbacks.onSelectAlternative = [legs](int leg, int alternative) { legs->selectAlternative(leg, alternative); };
    callbacks.onShapeRequested = [legs, run](const RouteShapeRequest& request) {
        run("routeMapAddShapingPoint", [legs, request] {
            return legs->addShapingPoint(request.legIndex, request.position, double(request.radiusMeters), request.routeFraction);
        });
    };
    callbacks.onShapePointMoved = [legs, run](int leg, int point, LatLng position, int radius) {
        run("routeMapMoveShapingPoint", [legs, leg, point, position, radius] { return legs->moveShapingPoint(leg, point, position, double(radius)); });
    };
    callbacks.onShapePointRemoved = [legs, run](int leg, int point) {
        run("routeMapRemoveShapingPoint", [legs, leg, point] { return legs->removeShapingPoint(leg, point); });
    };
    return callbacks;
}

void WorkOrderRouteMapPanel::refresh()
{
    m_view->setInputs(workOrderRouteMapInputs(m_draft, m_legs));
}

void WorkOrderRouteMapPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown on screen: the legs offer their alternatives from now on (once per controller).
    QPointer<WorkOrderRouteMapPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->m_legs.noteMapShown();
    });
}

void WorkOrderRouteMapPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fullWindow) {
        m_fullWindow->adjustSize();
        // Left of the map's own zoom buttons, which take the top right corner.
        m_fullWindow->move(width() - m_fullWindow->width() - 16 - 48, 16);
        m_fullWindow->raise();
    }
}

QDialog* WorkOrderRouteMapPanel::showFullWindow()
{
    QWidget* top = window();
    auto* dialog = new QDialog(top);
    dialog->setObjectName(u"routeMapFullWindowDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(dialog);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 8, 8);
    auto* title = new QLabel(AppStrings::of(this)(kRouteMap), bar);
    title->setObjectName(u"routeMapFullWindowTitle"_s);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title, 1);
    auto* close = new QToolButton(bar);
    close->setObjectName(u"routeMapFullWindowClose"_s);
    close->setAutoRaise(true);
    close->setIcon(materialIconOf(materialIcon::close, themeOf(this).scheme.onSurface, 20));
    connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
    row->addWidget(close);
    column->addWidget(bar);
    column->addWidget(new WorkOrderRouteMapPanel(m_draft, m_legs, m_deps, false, dialog), 1);
    if (top)
        dialog->setGeometry(top->geometry());
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

} // namespace quorvane
