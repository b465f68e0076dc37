/*
 * Shows the work-order editor's route map and turns what the user does on it into calls on the
 * route draft and the legs controller. Data comes in through EditorRouteWatch, whose callback runs
 * rebuild(): it derives a model from the draft and the leg choices, then shows either the
 * placeholder or the map panel with fresh inputs. Gestures go out through the signals bound in
 * follow(). The full-window dialog holds a second section on the same account, so the two maps
 * share state through the controllers and not through each other. The watch has to exist before
 * the first retranslate() and rebuild(), which may both read it.
 */
#include "routing/ui/WorkOrderRouteMapPanel.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/MapLayerTiles.h"
#include "routing/planning/RoutingSharedTexts.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/api/CompanyMapTiles.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "core/ui/MapOverlays.h"
#include "routing/ui/EditorRoutePanels.h"
#include "core/ui/FontSizes.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Feeds both the button's fixed size and the size rules in its style sheet, so the two cannot
// drift apart.
constexpr QSize kFullscreenSize(36, 36);

namespace workOrderRouteMapTexts {
constexpr TextPair title{"Route Map", "Карта на маршрута"};
// The compact and full-window places show this one text whatever the draft holds; the rail chooses
// between the two texts below.
constexpr TextPair pending{"Route map unavailable until stop locations are resolved.",
    "Картата на маршрута е недостъпна, докато местата на спирките не бъдат разрешени."};
constexpr TextPair railPreparing{"Preparing route map…", "Подготовка на картата на маршрута…"};
constexpr TextPair railAddPoints{"Add route points to initialize the map preview.",
    "Добавете точки на маршрута, за да инициализирате визуализацията."};
} // namespace workOrderRouteMapTexts

// The fixed height of the compact map and also the least height of the rail, so a change here
// moves both.
constexpr int kCompactHeight = 220;
// What the editor's header and footer take of the window's height beside the rail.
constexpr int kRailWindowAllowance = 200;

} // namespace

// The result keeps a reference to the account inside liveTraffic and pointers to objects read from
// it, so the account container must outlive every view built with these dependencies.
RouteMapView::Dependencies routeMapDependencies(ProviderContainer& account, SystemOpener* opener)
{
    RouteMapView::Dependencies deps;
    deps.tiles = &account.read(mapTileSourceProvider);
    deps.overlays = &account.read(mapOverlayProvider);
    deps.layers = &account.read(mapLayerTilesProvider);
    deps.account = &account;
    deps.opener = opener;
    // Evaluated at each call and not once here, so a changed routing provider shows up without
    // building new dependencies. While no settings are held, current() gives null and the answer
    // is false.
    deps.liveTraffic = [&account] {
        const CompanyRoutingSettings* settings = account.read(companyRoutingSettingsProvider).current();
        return settings && settings->provider == RoutingProvider::tomtom;
    };
    return deps;
}

// --- WorkOrderRouteMapPanel ---

WorkOrderRouteMapPanel::WorkOrderRouteMapPanel(RouteMapView::Dependencies deps, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(u"workOrderRouteMapPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RouteMapView(std::move(deps), this);
    layout->addWidget(m_view);
    // The button exists only when there is an action for it, which is why the resize and
    // retranslate code below tests m_fullscreen first. It is a plain child outside the layout, so
    // it can float over the map.
    if (m_actions.openFullscreen) {
        m_fullscreen = new QToolButton(this);
        m_fullscreen->setObjectName(u"routeMapFullscreenButton"_s);
        m_fullscreen->setFixedSize(kFullscreenSize);
        m_fullscreen->setAutoRaise(true);
        connect(m_fullscreen, &QToolButton::clicked, this, [this] {
            if (m_actions.openFullscreen)
                m_actions.openFullscreen();
        });
    }
    retranslate();
}

// The inputs reach the view at once, even while the panel is hidden; only switching the
// alternatives on is put off until the panel is seen.
void WorkOrderRouteMapPanel::setInputs(RouteMapInputs inputs, bool alternativesEnabled)
{
    m_view->setInputs(std::move(inputs));
    if (alternativesEnabled)
        scheduleEnable();
}

void WorkOrderRouteMapPanel::scheduleEnable()
{
    // A request already waiting absorbs further ones, so several setInputs() calls in a row queue
    // a single timer.
    if (m_enablePending || !m_actions.enableAlternatives)
        return;
    m_enablePending = true;
    // After the frame that shows the map, and only while it is still shown: a panel built and
    // dropped again within one turn of the event loop starts no load.
    QTimer::singleShot(0, this, [this] {
        // Returning here leaves m_enablePending set on purpose: the request is remembered, and
        // showEvent() takes it up again when the panel appears.
        if (!isVisible())
            return;
        m_enablePending = false;
        m_actions.enableAlternatives();
    });
}

void WorkOrderRouteMapPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag has to be cleared first, or scheduleEnable() would return at its own guard. For
    // example, inputs set on a hidden panel set the flag and the timer finds nothing visible; on
    // show the flag is cleared, a new timer is queued, and that one enables the alternatives.
    if (m_enablePending) {
        m_enablePending = false;
        scheduleEnable();
    }
}

void WorkOrderRouteMapPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fullscreen) {
        // Keeps the button 16 px from the right and bottom edges. In a panel of 400 by 220 the 36
        // px button lands at x = 400 - 16 - 36 = 348 and y = 220 - 16 - 36 = 168. Raising it keeps
        // it above the map view, which is its sibling and covers the same area.
        m_fullscreen->move(width() - 16 - m_fullscreen->width(), height() - 16 - m_fullscreen->height());
        m_fullscreen->raise();
    }
}

void WorkOrderRouteMapPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        retranslate();
}

void WorkOrderRouteMapPanel::retranslate()
{
    // Without the button the panel itself has no text or colour to renew; the map view is a widget
    // of its own.
    if (!m_fullscreen)
        return;
    const AppTheme& theme = themeOf(this);
    m_fullscreen->setToolTip(AppStrings::of(this)(routingSharedTexts::viewFullscreen));
    m_fullscreen->setIcon(materialIconOf(materialIcon::fullscreen, theme.scheme.primary, 22));
    m_fullscreen->setIconSize(QSize(22, 22));
    m_fullscreen->setStyleSheet(u"QToolButton { background: %1; border-radius: 8px; border: none; %2 }"_s.arg(
        theme.scheme.surface.name(), toolButtonSizeRules(kFullscreenSize)));
}

// --- EditorRouteMapSection ---

EditorRouteMapSection::EditorRouteMapSection(ProviderContainer& account, RouteMapView::Dependencies deps,
    EditorRouteMapPlace place, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
    , m_deps(std::move(deps))
    , m_place(place)
{
    const bool compact = place == EditorRouteMapPlace::compact;
    setObjectName(compact ? u"mobile-work-order-route-map-section"_s : u"work-order-route-map-section"_s);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_placeholder = new QFrame(this);
    m_placeholder->setObjectName(u"mobile-work-order-route-map-pending"_s);
    m_placeholder->setMinimumHeight(48);
    auto* row = new QHBoxLayout(m_placeholder);
    row->setContentsMargins(14, 10, 14, 10);
    auto* icon = plainTextLabel(m_placeholder);
    icon->setObjectName(u"routeMapPendingIcon"_s);
    row->addWidget(icon);
    m_placeholderText = new QLabel(m_placeholder);
    m_placeholderText->setObjectName(u"routeMapPendingText"_s);
    m_placeholderText->setTextFormat(Qt::PlainText);
    m_placeholderText->setWordWrap(true);
    row->addWidget(m_placeholderText, 1);
    // Only the rail gets a spinner, so m_pendingSpinner stays null in the other two places and may
    // be touched only after a check for the rail.
    if (place == EditorRouteMapPlace::rail) {
        QProgressBar* spinner = busyBar(u"routeMapPendingSpinner"_s, m_placeholder);
        spinner->setFixedSize(48, 4);
        m_pendingSpinner = spinner;
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    m_stack->addWidget(m_placeholder);

    m_frame = new QFrame(this);
    m_frame->setObjectName(compact ? u"mobile-work-order-route-map"_s : u"work-order-route-map"_s);
    auto* frameLayout = new QVBoxLayout(m_frame);
    // The border stays visible around the map, which paints to its own edges.
    frameLayout->setContentsMargins(1, 1, 1, 1);
    WorkOrderRouteMapPanel::Actions actions;
    // Once per legs controller: a map shown again later does not switch hidden choices back on.
    actions.enableAlternatives = [this] { m_watch->ensureLegs().noteMapShown(); };
    // The full-window section leaves the action empty, so its panel has no button and cannot open
    // a further full-window map on top of itself.
    if (place != EditorRouteMapPlace::fullWindow) {
        actions.openFullscreen = [this] {
            // The pointer clears itself when the dialog is deleted on closing, so a second click
            // while it is open does nothing and a click after closing opens a new one.
            if (!m_fullscreen)
                m_fullscreen = showRouteMapFullscreen(this, m_account, m_deps);
        };
    }
    m_panel = new WorkOrderRouteMapPanel(m_deps, std::move(actions), m_frame);
    // Binding before m_watch is assigned works because the handlers read it only when a signal
    // arrives, by which time the constructor has finished.
    follow(m_panel->mapView());
    frameLayout->addWidget(m_panel);
    if (compact)
        m_frame->setFixedHeight(kCompactHeight);
    m_stack->addWidget(m_frame);

    // Created ahead of the two calls below: on the rail retranslate() asks the draft for drawable
    // stops through showPendingText(), and rebuild() reads both the draft and the legs.
    m_watch = new EditorRouteWatch(m_account, [this] { rebuild(); }, this);
    retranslate();
    rebuild();
}

EditorRouteMapSection::~EditorRouteMapSection()
{
    // The dialog is a child of the window and not of this section, so it would otherwise stay open
    // after the editor's section is gone. Deletion waits for the event loop, so code of the dialog
    // that is still running can finish first.
    if (m_fullscreen)
        m_fullscreen->deleteLater();
}

void EditorRouteMapSection::rebuild()
{
    ++m_rebuilds;
    // The model is kept as a member because the retry handler later looks at its retryRecalculates
    // to decide what to run.
    m_model = editorRouteMapModel(m_watch->draft().state(), m_watch->ensureLegs().state(), m_place);
    // With a placeholder the panel is left alone: it keeps its last inputs while hidden and gets
    // new ones at the next rebuild that has a map to show.
    if (m_model.placeholder) {
        showPendingText();
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    m_stack->setCurrentWidget(m_frame);
    m_panel->setInputs(m_model.inputs, m_model.enablesAlternatives);
    // Read afresh at each rebuild, so the map's vehicle is the editor's profile as it stands at
    // that moment.
    m_panel->mapView()->setMapVehicle(companyMapVehicleQuery(m_account.read(editorVehicleProfileProvider)));
}

void EditorRouteMapSection::follow(RouteMapView* view)
{
    // The shaping edits are coroutines of the legs controller; each runs owned by the section, so
    // closing the editor mid-load drops it.
    const auto run = [this](const char* name, std::function<QCoro::Task<void>()> make) {
        // Starts the coroutine with this section as its owner. The handlers below capture the
        // controller pointer and the signal's arguments by value, since the task outlives the
        // signal call that started it.
        startOwnedTask(this, QString::fromLatin1(name), std::move(make));
    };
    connect(view, &RouteMapView::retryRequested, this, [this, run] {
        // Retry has two meanings. When the model says so, the whole route calculation is started
        // again; otherwise only the legs' alternatives are loaded once more.
        if (m_model.retryRecalculates) {
            m_watch->draft().restartCalculation();
            return;
        }
        RouteLegsController* legs = &m_watch->ensureLegs();
        run("routeMapRetry", [legs] { return legs->loadPtvAlternatives(std::nullopt, true); });
    });
    connect(view, &RouteMapView::resetShapingRequested, this, [this, run] {
        RouteLegsController* legs = &m_watch->ensureLegs();
        run("routeMapClearShaping", [legs] { return legs->clearAllShaping(); });
    });
    // Discarding edits and choosing an alternative are direct calls on the controller and need no
    // owned task, unlike the shaping edits around them.
    connect(view, &RouteMapView::discardPendingEditsRequested, this, [this] { m_watch->ensureLegs().resetRouteChoices(); });
    connect(view, &RouteMapView::alternativeSelected, this,
        [this](int leg, int alternative) { m_watch->ensureLegs().selectAlternative(leg, alternative); });
    connect(view, &RouteMapView::shapeRequested, this, [this, run](const RouteShapeRequest& request) {
        RouteLegsController* legs = &m_watch->ensureLegs();
        run("routeMapAddShapingPoint", [legs, request] {
            return legs->addShapingPoint(request.legIndex, request.position, double(request.radiusMeters), request.routeFraction);
        });
    });
    connect(view, &RouteMapView::shapePointMoved, this, [this, run](int leg, int point, LatLng position, int radius) {
        RouteLegsController* legs = &m_watch->ensureLegs();
        run("routeMapMoveShapingPoint", [legs, leg, point, position, radius] { return legs->moveShapingPoint(leg, point, position, double(radius)); });
    });
    connect(view, &RouteMapView::shapePointRemoved, this, [this, run](int leg, int point) {
        RouteLegsController* legs = &m_watch->ensureLegs();
        run("routeMapRemoveShapingPoint", [legs, leg, point] { return legs->removeShapingPoint(leg, point); });
    });
}

void EditorRouteMapSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        retranslate();
}

void EditorRouteMapSection::showPendingText()
{
    const AppStrings& strings = AppStrings::of(this);
    if (m_place != EditorRouteMapPlace::rail) {
        m_placeholderText->setText(strings(workOrderRouteMapTexts::pending));
        return;
    }
    // The wording and the spinner follow the same test: with a drawable stop the map is on its way
    // and the bar runs, without one the user has to act first and the bar is hidden.
    const bool drawable = hasDrawableStop(m_watch->draft().state());
    m_placeholderText->setText(strings(drawable ? workOrderRouteMapTexts::railPreparing : workOrderRouteMapTexts::railAddPoints));
    m_pendingSpinner->setVisible(drawable);
}

void EditorRouteMapSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the rail follows its window's height. Showing it again in the same window changes
    // nothing, while a section moved to another window takes its filter off the old one before
    // watching the new one.
    if (m_place != EditorRouteMapPlace::rail || window() == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window();
    m_watchedWindow->installEventFilter(this);
    fitRailHeight();
}

bool EditorRouteMapSection::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it goes on to the base class and the window still handles its
    // own resize.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        fitRailHeight();
    return QWidget::eventFilter(watched, event);
}

void EditorRouteMapSection::fitRailHeight()
{
    // A window 900 px high gives a rail of 900 - 200 = 700 px; one of 400 px would give 200, so
    // the minimum of 220 applies. The floor takes over below a window height of 420 px.
    if (m_watchedWindow)
        setFixedHeight(std::max(kCompactHeight, m_watchedWindow->height() - kRailWindowAllowance));
}

void EditorRouteMapSection::retranslate()
{
    const AppTheme& theme = themeOf(this);
    showPendingText();
    // The tint is the primary colour at 6 % opacity. It has to be written with HexArgb, because
    // the default colour name drops the alpha and would paint the placeholder in the full colour.
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.06);
    m_placeholder->setStyleSheet(u"QFrame#mobile-work-order-route-map-pending { background: %1; border-radius: 8px; }"_s.arg(tint.name(QColor::HexArgb)));
    if (auto* icon = m_placeholder->findChild<QLabel*>(u"routeMapPendingIcon"_s))
        icon->setPixmap(materialIconOf(materialIcon::map, theme.scheme.outline, 20).pixmap(20, 20));
    // The full-window map has no border, so the 1 px margin kept for it in the constructor is
    // removed too and the map reaches the edges.
    if (m_place == EditorRouteMapPlace::fullWindow) {
        m_frame->setStyleSheet(QString());
        m_frame->layout()->setContentsMargins(0, 0, 0, 0);
        return;
    }
    QColor border = theme.scheme.outline;
    border.setAlphaF(0.2);
    // The object name differs between the compact and the other places, so the selector is built
    // from the name in use; being an id selector, it keeps the border off the widgets inside the
    // frame.
    m_frame->setStyleSheet(u"QFrame#%1 { border: 1px solid %2; border-radius: 6px; }"_s.arg(m_frame->objectName(), border.name(QColor::HexArgb)));
}

// --- the full-window map ---

namespace {

// The full-window map's top bar: its title and the close button, in the language the map is
// shown in, read again when that changes.
class RouteMapFullscreenBar : public QWidget {
public:
    RouteMapFullscreenBar(QDialog* dialog, const AppTheme& theme) : QWidget(dialog)
    {
        setObjectName(u"routeMapFullscreenBar"_s);
        auto* barLayout = new QHBoxLayout(this);
        barLayout->setContentsMargins(16, 8, 8, 8);
        m_title = plainTextLabel(QString(), this);
        m_title->setObjectName(u"routeMapFullscreenTitle"_s);
        QFont font = m_title->font();
        font = scaledBy(font, 1.25);
        font.setWeight(QFont::DemiBold);
        m_title->setFont(font);
        barLayout->addWidget(m_title, 1);
        m_close = new QToolButton(this);
        m_close->setObjectName(u"routeMapFullscreenClose"_s);
        m_close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 22));
        m_close->setIconSize(QSize(22, 22));
        m_close->setAutoRaise(true);
        // Accepting closes the dialog, and its delete-on-close attribute then frees it together
        // with this bar.
        QObject::connect(m_close, &QToolButton::clicked, dialog, &QDialog::accept);
        barLayout->addWidget(m_close);
        retranslate();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // Change events can arrive while the constructor is still at work. The close button is
        // created after the title, so testing it alone is enough to know that both exist.
        if (m_close && event->type() == QEvent::LanguageChange)
            retranslate();
        // A switch of theme while the map is open.
        if (m_close && event->type() == QEvent::PaletteChange)
            m_close->setIcon(materialIconOf(materialIcon::close, themeOf(this).scheme.onSurface, 22));
    }

private:
    void retranslate()
    {
        const AppStrings& strings = AppStrings::of(this);
        m_title->setText(strings(workOrderRouteMapTexts::title));
        m_close->setToolTip(strings(commonTexts::close));
    }

    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace

QDialog* showRouteMapFullscreen(QWidget* context, ProviderContainer& account, RouteMapView::Dependencies deps)
{
    // Resolved to the top-level window, so the dialog covers the whole window and not just the
    // widget that asked for it.
    QWidget* window = context->window();
    auto* dialog = new QDialog(window, Qt::FramelessWindowHint);
    dialog->setObjectName(u"routeMapFullscreenDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The window's own origin is translated to screen coordinates because a dialog is placed on
    // the screen and not inside its parent.
    dialog->setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new RouteMapFullscreenBar(dialog, themeOf(context));
    layout->addWidget(bar);
    layout->addWidget(new EditorRouteMapSection(account, std::move(deps), EditorRouteMapPlace::fullWindow, dialog), 1);
    // Returns at once and blocks only the parent window. The caller gets a pointer that dangles
    // once the dialog is closed, so it should be held in a QPointer, as the section does.
    dialog->open();
    return dialog;
}

} // namespace quorvane
