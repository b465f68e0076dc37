/*
 * Loads a calendar through an injected loader and shows it under a header that folds the body
 * away. request() moves the stage to loading and starts await(), which stores either the calendar
 * or an error text and moves on to ready or failed. After each step showBody() throws the old body
 * away and builds the one for the current stage, so the members hold the state and the widgets are
 * disposable. A generation number ties each answer to its request, and a late one is dropped.
 */
#include "routing/ui/TrafficBanRestrictionsPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ThemeAccess.h"
#include "routing/planning/RoutingSharedTexts.h"
#include "routing/traffic_bans/TrafficBanViews.h"
#include "routing/ui/TrafficBanCalendarView.h"
#include "routing/ui/TrafficBanPanelPieces.h"
#include "routing/ui/TrafficBanPanelStates.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace quorvane {

namespace trafficBanPanelTexts {
constexpr TextPair title{"Traffic Ban", "Забрани за движение"};
constexpr TextPair subtitle{"Truck traffic restrictions by country and day.", "Ограничения за движение на камиони по държави и дни."};
constexpr TextPair open{"Open Traffic Ban", "Отвори забраните за движение"};
constexpr TextPair loading{"Loading traffic restrictions...", "Зареждане на ограниченията..."};
// Keeps its trailing space because showBody() appends the time straight after it.
constexpr TextPair updated{"Updated ", "Обновено "};
} // namespace trafficBanPanelTexts

namespace {
constexpr int kBodyHeight = 480;
constexpr int kBodyGap = 12;

} // namespace

// Starts loading before it returns, so the loader must be ready to run by then. All three
// functions are called without a check for an empty one, so each must be set.
TrafficBanRestrictionsPanel::TrafficBanRestrictionsPanel(Loader loader, std::function<QDate()> today,
    std::function<void(std::optional<QUrl>)> openLink, QWidget* parent)
    : QFrame(parent), m_loader(std::move(loader)), m_today(std::move(today)), m_openLink(std::move(openLink))
{
    setObjectName(QStringLiteral("trafficBanRestrictionsPanel"));
    applyOutline();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    const AppStrings& s = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    m_header = new TrafficBanPanelHeader(s(trafficBanPanelTexts::title), s(trafficBanPanelTexts::subtitle),
        s(trafficBanPanelTexts::open), m_expanded, this);
    column->addWidget(m_header);
    m_bodyHost = new QWidget(this);
    m_bodyHost->setObjectName(QStringLiteral("trafficBanPanelBody"));
    m_bodyLayout = new QVBoxLayout(m_bodyHost);
    m_bodyLayout->setContentsMargins(0, kBodyGap, 0, 0);
    // The body starts open at its full height, 480 + 12 = 492, to match m_expanded being true from
    // the start; no animation runs for this first state.
    m_bodyHost->setFixedHeight(kBodyHeight + kBodyGap);
    column->addWidget(m_bodyHost, 0, Qt::AlignTop);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(220);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_bodyHost->setFixedHeight(v.toInt());
        // At height 0 the host is hidden as well, so a collapsed body is out of the layout and out
        // of the focus order.
        m_bodyHost->setVisible(v.toInt() > 0);
    });
    connect(m_header, &TrafficBanPanelHeader::toggled, this, [this] { setExpanded(!m_expanded); });
    connect(m_header, &TrafficBanPanelHeader::openRequested, this, [this] { m_openLink(std::nullopt); });
    request();
}

TrafficBanRestrictionsPanel::~TrafficBanRestrictionsPanel() = default;

void TrafficBanRestrictionsPanel::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    if (expanded && m_stage == Stage::none)
        request();
    m_animation->stop();
    // Starts from the height on screen, not from a fixed end. A collapse reversed when the body
    // has shrunk to 200 grows again from 200 to 492 instead of jumping first. A hidden host counts
    // as 0, whatever height it last had.
    m_animation->setStartValue(m_bodyHost->isVisible() ? m_bodyHost->height() : 0);
    m_animation->setEndValue(expanded ? kBodyHeight + kBodyGap : 0);
    // Must be shown before the animation starts when expanding from 0; when collapsing, the
    // valueChanged handler hides it again at the end.
    m_bodyHost->setVisible(true);
    m_animation->start();
}

void TrafficBanRestrictionsPanel::retry()
{
    request();
}

// Drops the previous result first, so the body shows the loading state and never an old calendar
// or error beside a new request. Raising m_generation is what makes any answer still on its way
// outdated.
void TrafficBanRestrictionsPanel::request()
{
    ++m_loads;
    const int generation = ++m_generation;
    m_stage = Stage::loading;
    m_calendar.reset();
    m_error.clear();
    showBody();
    QCoro::Task<TrafficBanCalendar> task = m_loader();
    // The task can only be moved, so the lambda takes it over and is mutable to pass it on to
    // await(); it can therefore run just once.
    startOwnedTask(this, QStringLiteral("trafficBanPanelLoad"),
        [this, generation, task = std::move(task)]() mutable { return await(std::move(task), generation); });
}

QCoro::Task<void> TrafficBanRestrictionsPanel::await(QCoro::Task<TrafficBanCalendar> task, int generation)
{
    // The panel may be destroyed while the load is suspended. This pointer lives in the coroutine
    // and is tested before any member is touched, so the order of the two checks below matters.
    QPointer<TrafficBanRestrictionsPanel> self(this);
    std::optional<TrafficBanCalendar> calendar;
    QString error;
    try {
        calendar = co_await std::move(task);
    } catch (...) {
        error = trafficBanErrorText(std::current_exception());
    }
    // A Retry made since replaces this request.
    if (!self || generation != m_generation)
        co_return;
    // An empty calendar here means that the loader threw; the error text is then filled, and on
    // success it is empty.
    m_stage = calendar ? Stage::ready : Stage::failed;
    m_calendar = std::move(calendar);
    m_error = error;
    showBody();
}

// Reads only members, so it can be called at any time to redraw the same stage without a new load.
void TrafficBanRestrictionsPanel::showBody()
{
    clearTrafficBanLayout(m_bodyLayout);
    const AppStrings& s = AppStrings::of(this);
    QWidget* body = nullptr;
    if (m_stage == Stage::loading || m_stage == Stage::none) {
        body = new TrafficBanPanelLoading(s(trafficBanPanelTexts::loading), m_bodyHost);
    } else if (m_stage == Stage::ready && m_calendar) {
        // Staleness is worked out again on every rebuild with the current day, so the same
        // calendar can gain the label later.
        const std::optional<QString> cached = isTrafficBanCalendarStale(*m_calendar, m_today())
            ? std::optional(s(routingSharedTexts::cachedData))
            : std::nullopt;
        auto* view = new TrafficBanCalendarView(*m_calendar,
            s(trafficBanPanelTexts::updated) + m_calendar->fetchedAt.toString(QStringLiteral("dd.MM HH:mm")), cached, m_bodyHost);
        connect(view, &TrafficBanCalendarView::openLink, this, [this](const QUrl& link) { m_openLink(link); });
        body = view;
    } else {
        auto* error = new TrafficBanPanelError(s(routingSharedTexts::failed), m_error, s(commonTexts::retry),
            s(trafficBanPanelTexts::open), m_bodyHost);
        connect(error, &TrafficBanPanelError::retryRequested, this, &TrafficBanRestrictionsPanel::retry);
        connect(error, &TrafficBanPanelError::openRequested, this, [this] { m_openLink(std::nullopt); });
        body = error;
    }
    m_bodyLayout->addWidget(body);
}

// Set again on a switch of theme: set once, the light theme's pale outline stayed a near-white
// frame around the dark panel.
void TrafficBanRestrictionsPanel::applyOutline()
{
    // Without the flag the style sheet's own palette change would come back through changeEvent()
    // and rebuild the header and body. In the constructor that would happen before either exists.
    m_restyling = true;
    setStyleSheetIfChanged(this, QStringLiteral("QFrame#trafficBanRestrictionsPanel { border: 1px solid %1; border-radius: 12px; }")
                                     .arg(cssColor(AppPalette::of(this).neutral200)));
    m_restyling = false;
}

void TrafficBanRestrictionsPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        applyOutline();
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && !m_restyling) {
        // The texts are the pieces' own: the header and the body are built again in the new ones.
        const AppStrings& s = AppStrings::of(this);
        auto* header = new TrafficBanPanelHeader(s(trafficBanPanelTexts::title), s(trafficBanPanelTexts::subtitle),
            s(trafficBanPanelTexts::open), m_expanded, this);
        // replaceWidget() returns the old layout item, which the caller must delete; the old
        // header widget itself is left alive and is released separately below.
        delete layout()->replaceWidget(m_header, header);
        m_header->deleteLater();
        m_header = header;
        // The old connections belonged to the replaced header, so the new one needs both again.
        connect(m_header, &TrafficBanPanelHeader::toggled, this, [this] { setExpanded(!m_expanded); });
        connect(m_header, &TrafficBanPanelHeader::openRequested, this, [this] { m_openLink(std::nullopt); });
        showBody();
    }
    QFrame::changeEvent(event);
}

} // namespace quorvane
