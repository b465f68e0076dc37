#include "work_orders/detail/ui/TripDetailPanel.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/api/WorkOrderDriverViews.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/detail/ui/FollowingDetailScroll.h"
#include "work_orders/detail/ui/TripDetailPanelParts.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace quorvane {

namespace {

using tripDetailParts::barButton;
using tripDetailParts::kStopsBuiltAtOnce;

namespace texts {
constexpr TextPair viewRoute{"View route and details", "Виж маршрута и подробностите"};
} // namespace texts

// A long work order shows its first screenful in the first frame and builds the rest in slices
// of this many milliseconds, one per event-loop turn, so that every frame in between stays short.
constexpr qint64 kBuildSliceMs = 6;

// One sheet for the whole panel: a sheet per part costs a style of its own per widget, which a
// 50-stop work order cannot afford within a frame.
QString detailStyleSheet(const AppTheme& theme)
{
    const QString outline = cssColor(theme.scheme.outlineVariant);
    const QString container = cssColor(theme.scheme.surfaceVariant);
    const QString muted = cssColor(theme.scheme.onSurfaceVariant);
    return QStringLiteral("#tripDetailPanel { border: none; border-left: 1px solid %1; background: %2; }"
                          "#detailHeader { border: none; border-bottom: 1px solid %1; }"
                          "#detailActionBar { border: none; border-top: 1px solid %1; }"
                          "QLabel[detail=\"muted\"] { color: %3; font-size: 12px; border: none; background: transparent; }"
                          "QLabel[detail=\"w600\"] { font-weight: 600; border: none; background: transparent; }"
                          "QLabel[detail=\"w700\"] { font-weight: 700; border: none; background: transparent; }"
                          "QLabel[detail=\"struck\"] { font-weight: 600; text-decoration: line-through; }"
                          "QLabel[detail=\"title\"] { font-weight: 700; font-size: 16px; }"
                          "#detailTitle QLabel, #detailTitle QToolButton { font-weight: 700; font-size: 16px; }"
                          "QLabel[detail=\"done\"] { color: rgba(76,175,80,179); font-size: 12px; }"
                          "QLabel[detail=\"secondary\"] { color: %5; }"
                          "QFrame[detail=\"box\"] { background: %4; border-radius: 12px; }"
                          "QFrame[detail=\"tile\"] { border: 1px solid %1; border-radius: 10px; background: %4; }"
                          "QFrame[detail=\"chip\"] { border: 1px solid %1; border-radius: 8px; }"
                          "QFrame[detail=\"leg\"] { background: %4; border-radius: 8px; }"
                          "QTextBrowser[detail=\"notes\"] { border: 1px solid %1; border-radius: 8px; }")
        .arg(outline, cssColor(theme.scheme.surface), muted, container, cssColor(theme.scheme.secondary));
}

// Drops the names of a part that is going, so that nothing looking for the shown parts finds it.
void unname(QWidget* widget)
{
    widget->setObjectName(QString());
    for (QObject* part : widget->findChildren<QObject*>())
        part->setObjectName(QString());
}

// Out of its layout, hidden and without its names at once, but never moved out of the panel
// (moving styles it all again).
void detach(QWidget* widget)
{
    if (QWidget* parent = widget->parentWidget())
        if (QLayout* layout = parent->layout())
            layout->removeWidget(widget);
    widget->hide();
    unname(widget);
}

// A replaced part may be the sender of the click that replaced it, so it goes later.
void retire(QWidget* widget)
{
    detach(widget);
    widget->deleteLater();
}

} // namespace

TripDetailPanel::TripDetailPanel(PageContext context, TripDetailPanelSetup setup, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_setup(std::move(setup))
{
    setObjectName(u"tripDetailPanel"_qs);
    m_state = std::make_unique<WorkOrderDetailState>(*m_context.account, m_setup.trip, AppStrings::of(parent ? parent : this).language());
    QPointer<TripDetailPanel> self(this);
    m_state->setNoticeSink(
        [self](DetailNotice notice) {
            if (!self)
                return;
            if (MessageHost* host = MessageHost::of(self)) {
                MessageExtras extras;
                extras.actionText = notice.actionLabel;
                extras.action = notice.action;
                host->showMessage(notice.text, MessageHost::Tone::floating, std::chrono::milliseconds(notice.durationMs), extras);
            }
        },
        [self] {
            if (!self)
                return;
            if (MessageHost* host = MessageHost::of(self))
                host->dismissCurrent();
        });
    if (m_setup.onToggleStopCompleted)
        m_state->setStopToggle(m_setup.onToggleStopCompleted);
    m_state->setQuickEditOpener(m_setup.openQuickEdit ? m_setup.openQuickEdit
                                                      : WorkOrderDetailState::QuickEditOpener(
                                                          [self](Trip trip, WorkOrderQuickEditSection section, std::optional<int> index)
                                                              -> QCoro::Task<std::optional<Trip>> {
                                                              if (!self)
                                                                  co_return std::nullopt;
                                                              co_return co_await self->openOwnQuickEdit(std::move(trip), section, index);
                                                          }));
    connect(m_state.get(), &WorkOrderDetailState::changed, this, [this] { rebuildBody(); });
    // The own company's name is the carrier of an own order; it may load after the panel opens.
    m_companySubscription = m_context.account->listen(currentCompanyNameProvider, [this] {
        const QString name = m_context.account->read(currentCompanyNameProvider).value_or(QString());
        if (name != m_companyName) {
            m_companyName = name;
            rebuildBody();
        }
    });
    m_companyName = m_context.account->read(currentCompanyNameProvider).value_or(QString());

    // A timer rather than a queued call: the next slice waits for the frame's layout and paint.
    m_buildTimer = new QTimer(this);
    m_buildTimer->setSingleShot(true);
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, [this] { continueBody(); });
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild(true);
}

TripDetailPanel::~TripDetailPanel()
{
    for (const QPointer<QWidget>& body : m_retiring)
        delete body.data();
}

void TripDetailPanel::retireBody(QWidget* body)
{
    // Hidden at once and taken apart in the slices after the frame: deleting a whole long
    // timeline at once costs a frame of its own. Until then it keeps its place in the scroll
    // area without its names, so that nothing looking for the shown parts finds these.
    body->hide();
    unname(body);
    body->setObjectName(u"detailBodyRetired"_qs);
    m_retiring.push_back(body);
    m_buildTimer->start();
}

void TripDetailPanel::retireLater(QWidget* part)
{
    detach(part);
    m_retiring.push_back(part);
    m_buildTimer->start();
}

bool TripDetailPanel::takeApartRetired(const QElapsedTimer& slice)
{
    while (!m_retiring.empty() && slice.elapsed() < kBuildSliceMs) {
        QWidget* body = m_retiring.front();
        if (!body) {
            m_retiring.pop_front();
            continue;
        }
        // The part with many children (the timeline) goes a child at a time, the rest whole.
        const QList<QWidget*> parts = body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (parts.isEmpty()) {
            m_retiring.pop_front();
            delete body;
            continue;
        }
        QWidget* target = parts.constLast();
        for (QWidget* part : parts)
            if (part->children().size() > 8) {
                const QList<QWidget*> inner = part->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                if (!inner.isEmpty())
                    target = inner.constLast();
                break;
            }
        delete target;
    }
    return m_retiring.empty();
}

void TripDetailPanel::setSetup(TripDetailPanelSetup setup)
{
    m_setup = std::move(setup);
    if (m_setup.onToggleStopCompleted)
        m_state->setStopToggle(m_setup.onToggleStopCompleted);
    if (m_setup.openQuickEdit)
        m_state->setQuickEditOpener(m_setup.openQuickEdit);
    const bool another = m_setup.trip.id != m_state->trip().id;
    m_rebuilding = true;
    m_state->setTrip(m_setup.trip);
    m_rebuilding = false;
    rebuild(another, true);
    if (another && m_scroll)
        m_scroll->verticalScrollBar()->setValue(0);
}

void TripDetailPanel::changeEvent(QEvent* event)
{
    // Rebuilt once after the change settles: the rebuild's own style changes raise more of these.
    if (!m_rebuilding) {
        rebuildOnLookChange(this, event, m_rebuildQueued, [this] {
            // Showing the panel raises these too; only a real change of language or theme rebuilds.
            if (buildLook() != m_builtLook)
                rebuild();
        });
    }
    QFrame::changeEvent(event);
}

QString TripDetailPanel::buildLook() const
{
    return QString::number(int(AppStrings::of(this).language())) + u'/' + themeOf(this).scheme.surface.name()
        + themeOf(this).scheme.primary.name();
}

void TripDetailPanel::rebuild(bool anotherOrder, bool reuseBody)
{
    if (!m_layout)
        return;
    const AppTheme& theme = themeOf(this);
    m_rebuilding = true;
    m_builtLook = buildLook();
    setStyleSheetIfChanged(this, detailStyleSheet(theme));
    if (m_setup.width > 0)
        setFixedWidth(m_setup.width);
    else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const int scrollValue = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    for (QWidget* old : {m_header, m_actionBar}) {
        if (old)
            retire(old);
    }
    m_header = buildHeader();
    m_layout->insertWidget(0, m_header);
    // The scroll area stays for the panel's life: it remembers whether the reader scrolled to the
    // end of this work order, which a rebuild for the same one must not forget.
    if (!m_scroll) {
        m_scroll = new FollowingDetailScroll(this);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Less the border line and the bar a long work order brings.
        if (m_setup.width > 0)
            m_scroll->setContentWidthHint(m_setup.width - 1 - m_scroll->verticalScrollBar()->sizeHint().width());
        m_layout->addWidget(m_scroll, 1);
    }
    // What lies below the fold may come later only where the reader cannot be looking at it: a
    // work order just opened, or one still scrolled to its top.
    const bool belowFoldLater = anotherOrder || scrollValue == 0;
    // A body built in another language or theme is built again, not refilled: the parts it keeps
    // across fills (the timeline's heading) were made in that look.
    if (reuseBody && m_bodyLook == m_builtLook && refillBody(belowFoldLater)) {
        m_scroll->showWorkOrder(m_state->trip().id, nullptr);
    } else {
        if (QWidget* old = m_scroll->takeContent())
            retireBody(old);
        m_scroll->showWorkOrder(m_state->trip().id, buildBody(belowFoldLater));
    }
    m_actionBar = buildActionBar();
    m_layout->addWidget(m_actionBar);
    m_scroll->verticalScrollBar()->setValue(scrollValue);
    // A layout shows new children only later; the parts are there at once.
    for (QWidget* part : {m_header, static_cast<QWidget*>(m_scroll), m_actionBar})
        part->setVisible(true);
    m_rebuilding = false;
}

void TripDetailPanel::rebuildBody()
{
    if (m_rebuilding || !m_scroll)
        return;
    // The header shows the status the overrides give; the body every stop; the action bar
    // depends on nothing that a toggle changes.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    QWidget* header = buildHeader();
    // The layout hands back the item that held the old header: ours to delete.
    delete m_layout->replaceWidget(m_header, header);
    QWidget* oldHeader = m_header;
    m_header = header;
    retire(oldHeader);
    m_header->setVisible(true);
    if (!refillBody(scrollValue == 0)) {
        if (QWidget* old = m_scroll->takeContent())
            retireBody(old);
        m_scroll->showWorkOrder(m_state->trip().id, buildBody(scrollValue == 0));
    }
    m_scroll->verticalScrollBar()->setValue(scrollValue);
}

QWidget* TripDetailPanel::buildBody(bool belowFoldLater)
{
    // Built where it is shown: the texts and theme follow the panel's scope meanwhile, and nothing
    // is styled twice.
    auto* body = new QWidget(m_scroll->contentHost());
    body->setObjectName(u"detailBody"_qs);
    auto* layout = new QVBoxLayout(body);
    // The scroll area pads its content by 16 px on every side.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Parts go in front of the closing stretch, so that later ones land in their order.
    layout->addStretch();
    m_parts = std::make_unique<BodyParts>();
    m_bodyLook = buildLook();
    m_parts->body = body;
    m_parts->layout = layout;
    fillBody(belowFoldLater);
    return body;
}

bool TripDetailPanel::refillBody(bool belowFoldLater)
{
    if (!m_parts || !m_parts->body || m_parts->body != m_scroll->content())
        return false;
    fillBody(belowFoldLater);
    return true;
}

void TripDetailPanel::fillBody(bool belowFoldLater)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    BodyParts& parts = *m_parts;
    QWidget* body = parts.body;
    QVBoxLayout* layout = parts.layout;
    // Whatever was queued belongs to what this fill replaces.
    m_pendingParts.clear();
    const auto shown = std::make_shared<const Trip>(m_state->tripWithActivityProgress());
    const auto show = [](QWidget* part) {
        // A part added to a shown body stays hidden until shown.
        if (part->isHidden())
            part->setVisible(true);
    };
    // Puts `part` where `slot` was (else in front of `before`, else at the end) and lets the old go.
    const auto place = [this, layout, show](QPointer<QWidget>& slot, QWidget* part, QWidget* before) {
        int at = slot ? layout->indexOf(slot) : -1;
        if (at < 0 && before)
            at = layout->indexOf(before);
        if (at < 0)
            at = layout->count() - 1;
        if (slot)
            retireLater(slot);
        slot = part;
        if (part) {
            layout->insertWidget(at, part);
            show(part);
        }
    };
    for (const QPointer<QWidget>& section : std::as_const(parts.sections))
        if (section)
            retireLater(section);
    parts.sections.clear();

    // The height the parts built so far take: header, action bar and paddings first. Asked only
    // where there is something to leave for later: a size hint before the first polish costs.
    const bool measure = belowFoldLater && shown->activities.size() > kStopsBuiltAtOnce;
    int used = measure && m_header ? m_header->sizeHint().height() + 96 : 0;
    const int available = measure ? firstScreenHeight() : std::numeric_limits<int>::max();
    const auto counted = [&](QWidget* part) {
        if (measure && part)
            used += part->sizeHint().height() + layout->spacing();
        return part;
    };
    place(parts.parties, counted(buildPartiesBox(*shown, body)), parts.vehicle);
    place(parts.vehicle, counted(buildVehicleRow(*shown, body)), parts.route ? parts.route.data() : parts.timeline.data());
    QPushButton* route = nullptr;
    if (offers(TripDetailAction::showRoute)) {
        route = barButton(u"detailViewRoute"_qs, materialIcon::map, strings(texts::viewRoute), "filled", true, theme, body);
        connect(route, &QPushButton::clicked, this, [this] {
            if (offers(TripDetailAction::showRoute))
                emit routeRequested(m_state->tripWithActivityProgress(), m_setup.gpsActualDistance, false);
        });
    }
    place(parts.route, counted(route), parts.timeline);
    if (!parts.timeline) {
        QPointer<QWidget> none;
        place(none, buildTimeline(body), nullptr);
    }
    fillTimeline(shown, used, available);

    QPointer<QWidget> guard(body);
    const auto sectionsBelow = [this, guard, shown, layout, show] {
        if (!guard || !m_parts || m_parts->body != guard)
            return;
        QWidget* body = guard;
        const auto add = [this, layout, show](QWidget* part) {
            layout->insertWidget(layout->count() - 1, part);
            show(part);
            m_parts->sections.append(part);
        };
        const Trip& trip = *shown;
        if (showsPlannedVsActual(trip, m_setup.gpsActualDistance, m_setup.plannedDistanceKm))
            add(buildPlannedVsActual(trip, body));

        add(buildOrderSection(trip, body));

        if (trip.driverId && !trip.activities.isEmpty())
            add(buildDriverHoursSection(trip, body));
        if (QWidget* notes = buildNotes(trip, body))
            add(notes);
        if (m_setup.showAttachments)
            add(buildAttachmentsSection(trip, body));
        if (const std::shared_ptr<WorkOrderDriverViews>& drivers = m_context.account->read(workOrderDriverViewsPoint)) {
            if (QWidget* panel = drivers->driverPanel(m_context, trip.id, body))
                add(panel);
            if (QWidget* review = drivers->documentsReview(m_context, trip.id, body))
                add(review);
        }
    };
    // Below stops still to come, the sections come after them.
    if (m_pendingParts.empty()) {
        sectionsBelow();
    } else {
        m_pendingParts.push_back(sectionsBelow);
        m_buildTimer->start();
    }
}

void TripDetailPanel::continueBody()
{
    QElapsedTimer slice;
    slice.start();
    if (!takeApartRetired(slice)) {
        m_buildTimer->start();
        return;
    }
    if (m_pendingParts.empty())
        return;
    while (!m_pendingParts.empty() && slice.elapsed() < kBuildSliceMs) {
        const std::function<void()> part = std::move(m_pendingParts.front());
        m_pendingParts.pop_front();
        part();
    }
    if (!m_pendingParts.empty())
        m_buildTimer->start();
}

int TripDetailPanel::firstScreenHeight() const
{
    // A laid-out panel knows its viewport; a new one goes by its window, else by the screen.
    if (m_scroll && isVisible() && m_scroll->viewport()->height() > 100)
        return m_scroll->viewport()->height() + (m_header ? m_header->height() : 0) + 96;
    if (window()->isVisible() && window()->height() > 100)
        return window()->height();
    const QScreen* shownOn = screen();
    return shownOn ? shownOn->availableGeometry().height() : 1080;
}

bool TripDetailPanel::sectionExpanded(const QString& title, bool initially) const
{
    return m_expanded.value(m_state->trip().id + u'\n' + title, initially);
}

void TripDetailPanel::rememberSection(const QString& title, bool expanded)
{
    m_expanded.insert(m_state->trip().id + u'\n' + title, expanded);
}

} // namespace quorvane

namespace quorvane {

QDialog* makeReadOnlyTripDetailDialog(const PageContext& context, Trip trip, std::function<void()> onEdit, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(u"workOrderDetailDialog"_qs);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QDialog> guard(dialog);
    TripDetailPanelSetup setup;
    setup.trip = std::move(trip);
    setup.width = 640;
    setup.offers = TripDetailAction::close | TripDetailAction::edit;
    auto* panel = new TripDetailPanel(context, std::move(setup), dialog);
    QObject::connect(panel, &TripDetailPanel::closeRequested, dialog, &QDialog::reject);
    QObject::connect(panel, &TripDetailPanel::editRequested, dialog, [guard, onEdit] {
        if (!guard)
            return;
        // Told first: whoever waits for the dialog resumes as soon as it closes.
        if (onEdit)
            onEdit();
        guard->accept();
    });
    layout->addWidget(panel);
    const QWidget* window = parent ? parent->window() : nullptr;
    const int height = window ? int(window->height() * 0.85) : 720;
    dialog->resize(640, qMax(height, 320));
    return dialog;
}

} // namespace quorvane
