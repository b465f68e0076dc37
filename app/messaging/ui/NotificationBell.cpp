/*
 * Draws the notification bell with its pulsing unread badge and, on a click, builds a popup panel
 * from a copy of the feed's state. A change of the feed, the language, the palette or the expanded
 * flag leads to rebuild(), which derives the button's whole look anew. Panel rows report a string,
 * an item's id or kMarkAllRead, through one closure that closes the panel and hands the string to
 * choose(). There it becomes an owned coroutine task on the feed or the tap router. The feed and
 * the panel are held through QPointer, since either can be destroyed while the button still
 * exists.
 */
#include "messaging/ui/NotificationBell.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "messaging/NotificationFeed.h"
#include "messaging/NotificationTapRouter.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <chrono>
#include <functional>

namespace quorvane {

namespace {

// Travels through the same string argument of choose() as the notification ids and is tested there
// before them.
constexpr char kMarkAllRead[] = "mark_all_read";

// The pulse's curve: ease-in-out, cubic (0.42, 0) (0.58, 1).
QEasingCurve pulseCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// One entry of the panel: a row that chooses its value on a click, or a fixed one.
class PanelEntry final : public QFrame {
public:
    // An empty `chosen` makes the fixed kind: it keeps the normal cursor and passes mouse releases
    // on to QFrame.
    PanelEntry(std::function<void()> chosen, QWidget* parent) : QFrame(parent), m_chosen(std::move(chosen))
    {
        if (m_chosen)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The choice falls on the release, and only inside the row, so a press can still be
        // abandoned by dragging off the entry before letting go.
        if (m_chosen && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // Copied: choosing closes the panel, which deletes this entry.
            const std::function<void()> chosen = m_chosen;
            chosen();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_chosen;
};

// The menu owns the action and the action owns the widget, so deleting the menu frees both. The
// action is returned so that callers can disable rows that are not choices.
QWidgetAction* addEntry(QMenu* menu, QWidget* widget)
{
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(widget);
    menu->addAction(action);
    return action;
}

// Text is cut by the metrics of `font`, which is why the same font is set on the label; a
// different one would make the measured width wrong.
QLabel* elidedLabel(const QString& text, const QFont& font, int width, int lines, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setFont(font);
    const QFontMetrics metrics(font);
    if (lines <= 1) {
        label->setText(metrics.elidedText(text, Qt::ElideRight, width));
    } else {
        // Word-wrapped within `lines` lines; what does not fit ends in an ellipsis.
        label->setWordWrap(true);
        label->setMaximumHeight(metrics.lineSpacing() * lines);
        // Elision knows one line only, so the allowance is the width of all lines together, less
        // four average characters for the space that word wrap leaves at line ends. With width
        // 288, two lines and an average of 6 px, that is 576 - 24 = 552 px.
        const QString whole = metrics.elidedText(text, Qt::ElideRight, width * lines - metrics.averageCharWidth() * 4);
        label->setText(whole);
    }
    return label;
}

} // namespace

// Integer division drops the remainder, so an age is rounded down: 90 minutes give hours = 1 and
// days = 0, hence "1h", and 49 hours give "2d".
QString relativeTimeLabel(Instant at, Instant now, Language language)
{
    const std::int64_t micros = now.microsSinceEpoch() - at.microsSinceEpoch();
    using namespace std::chrono;
    // 60 * seconds(1) is 60,000,000 microseconds. The name before `::` is looked up among types
    // and namespaces only, so it finds the chrono type in spite of the variable being declared
    // here.
    const std::int64_t minutes = micros / duration_cast<microseconds>(minutes::period::num * seconds(1)).count();
    // A time ahead of `now` makes the quotient zero or negative and so ends here too.
    if (minutes < 1)
        return notificationBellTexts::justNow.pick(language);
    using namespace notificationBellTexts;
    const QLocale locale = componentLocale(language);
    const std::int64_t hours = micros / microseconds(std::chrono::hours(1)).count();
    if (hours < 1)
        return locale.toString(minutes) + minutesShort.pick(language);
    // Days are tested before the hours are printed, so the hours shown stay between 1 and 23.
    const std::int64_t days = micros / microseconds(std::chrono::hours(24)).count();
    if (days > 0)
        return locale.toString(days) + daysShort.pick(language);
    return locale.toString(hours) + hoursShort.pick(language);
}

QString notificationBadgeText(int unread)
{
    return unread < 100 ? QString::number(unread) : QStringLiteral("99+");
}

// The router and the clock are kept as plain references and must outlive the button; the feed may
// go earlier, after which rebuild(), openPanel() and choose() return at once.
NotificationBellButton::NotificationBellButton(NotificationFeed& feed, NotificationTapRouter& router, Clock& clock,
                                               bool expanded, QWidget* parent)
    : QWidget(parent), m_feed(&feed), m_router(router), m_clock(clock), m_expanded(expanded)
{
    setObjectName(QStringLiteral("notificationBellArea"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("notificationBell"));
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border: none; }"));
    connect(m_button, &QToolButton::clicked, this, &NotificationBellButton::openPanel);

    m_badge = plainTextLabel(this);
    m_badge->setObjectName(QStringLiteral("notificationBellBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // The badge lies over the button's corner; without this it would swallow clicks meant for the
    // bell.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The badge owns the effect once it is set. rebuild() casts the badge's effect back to this
    // very type, so replacing it with another kind means changing that cast as well.
    auto* opacity = new QGraphicsOpacityEffect(m_badge);
    opacity->setOpacity(1.0);
    m_badge->setGraphicsEffect(opacity);

    // 0.35 to 1.0 and back, 850 ms each way, without end while there are unread items.
    m_pulse = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : {std::pair{0.35, 1.0}, std::pair{1.0, 0.35}}) {
        auto* step = new QPropertyAnimation(opacity, "opacity", m_pulse);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setDuration(kPulseMs);
        step->setEasingCurve(pulseCurve());
        m_pulse->addAnimation(step);
    }
    m_pulse->setLoopCount(-1);

    connect(&feed, &NotificationFeed::stateChanged, this, &NotificationBellButton::rebuild);
    // Comes last because it touches the button, the badge, its effect and the pulse. It shows the
    // state the feed already has, which no signal need announce again.
    rebuild();
}

NotificationBellButton::~NotificationBellButton()
{
    // The panel is a child of the window, not of this button, so it would stay open after it.
    // Deletion is deferred because the panel may be in the middle of handling an event.
    if (m_panel)
        m_panel->deleteLater();
}

void NotificationBellButton::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    rebuild();
}

void NotificationBellButton::changeEvent(QEvent* event)
{
    // Texts, icon and style sheet colours are computed once in rebuild() and do not follow these
    // changes by themselves.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

void NotificationBellButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void NotificationBellButton::rebuild()
{
    if (!m_feed)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const int unread = m_feed->state().unreadCount;
    // Acts only on the step between none and some unread, so a count going from 3 to 4 leaves the
    // running pulse undisturbed.
    if (unread > 0 && !m_pulsing) {
        m_pulsing = true;
        m_pulse->start();
    } else if (unread <= 0 && m_pulsing) {
        m_pulsing = false;
        m_pulse->stop();
        // Stopping leaves the opacity wherever the animation was, anywhere from 0.35 to 1.0, so it
        // is put back to full.
        static_cast<QGraphicsOpacityEffect*>(m_badge->graphicsEffect())->setOpacity(1.0);
    }
    setProperty("pulsing", m_pulsing);
    const int side = m_expanded ? 40 : 48;
    const int icon = m_expanded ? 20 : 22;
    m_button->setFixedSize(side, side);
    m_button->setIconSize(QSize(icon, icon));
    m_button->setIcon(unread > 0 ? materialIconOf(materialIcon::notificationsActive, theme.scheme.primary, icon)
                                 : materialIconOf(materialIcon::notificationsNone, theme.scheme.onSurface, icon));
    m_button->setToolTip(strings(commonTexts::notifications));
    m_button->setProperty("unread", unread > 0);

    QFont badgeFont = theme.font(TextStyleRole::labelSmall);
    badgeFont.setWeight(QFont::Bold);
    m_badge->setFont(badgeFont);
    m_badge->setText(notificationBadgeText(unread));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 5px; }")
                               .arg(theme.scheme.error.name(), theme.scheme.onError.name()));
    m_badge->setMinimumSize(18, 16);
    m_badge->setVisible(unread > 0);
    // Font, text and padding must be set by now, since they decide the badge's width, which both
    // placeBadge() and the fixed size below depend on.
    m_badge->adjustSize();
    m_button->move(4, 6);
    // With side 40 the button spans x = 4 to 43, so a badge 18 wide starts at 32 and ends within
    // the usual 52 px. One 30 wide starts at 26 and needs 56, and the widget grows to that.
    placeBadge();
    // Room for the badge to overlap the button's corner without being cut, however wide its count
    // ("99+" reaches past the corner's usual room).
    setFixedSize(std::max(side + 12, m_badge->geometry().right() + 1), side + 8);
    m_badge->raise();
}

// Reads just the button's geometry and the badge's width, so the repeated call from resizeEvent(),
// set off by rebuild() fixing the size, gives the same place and does not loop.
void NotificationBellButton::placeBadge()
{
    // 3 px from the button's top and right edges, overlapping its corner.
    const QRect button = m_button->geometry();
    m_badge->move(button.right() + 1 - 3 - m_badge->width() / 2 + 6 - 6, button.top() - 6 + 3);
}

void NotificationBellButton::openPanel()
{
    if (!m_feed)
        return;
    if (m_panel)
        m_panel->close();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Rows, unread count and saving flag all come from this one copy, so they agree with each
    // other even if the feed changes while the panel is being built or is open.
    const NotificationFeedState state = m_feed->state();
    const QList<NotificationItem> shown = state.items.mid(0, kShownItems);
    const Language language = strings.language();
    // Read once, so that the ages of all rows are measured from the same moment.
    const Instant now = m_clock.now();

    auto* menu = new QMenu(window());
    m_panel = menu;
    menu->setObjectName(QStringLiteral("notificationPanel"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(320);
    menu->setMaximumWidth(360);
    AppStrings::setScope(menu, language);
    QPointer<NotificationBellButton> self(this);
    // Runs from an entry inside the menu, so `menu` is valid at the call. The panel closes first,
    // and `self` guards against the button having gone in the meantime. `shown` is captured by
    // value because the click comes long after openPanel() has returned.
    auto choose = [self, menu, shown](const QString& value) {
        menu->close();
        if (self)
            self->choose(value, shown);
    };

    auto* header = new PanelEntry({}, menu);
    header->setObjectName(QStringLiteral("notificationPanelHeader"));
    header->setFixedHeight(48);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 16, 0);
    QFont titleFont = theme.font(TextStyleRole::titleSmall);
    titleFont.setWeight(QFont::Bold);
    auto* title = plainTextLabel(strings(commonTexts::notifications), header);
    title->setFont(titleFont);
    // Not a choice, yet not dimmed as a disabled entry would be.
    title->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme.scheme.onSurface.name()));
    headerRow->addWidget(title);
    // Disabled so that the menu does not treat the row as something to select.
    addEntry(menu, header)->setEnabled(false);

    if (shown.isEmpty()) {
        auto* empty = new PanelEntry({}, menu);
        empty->setObjectName(QStringLiteral("notificationPanelEmpty"));
        empty->setFixedHeight(48);
        auto* row = new QHBoxLayout(empty);
        row->setContentsMargins(16, 0, 16, 0);
        auto* text = plainTextLabel(strings(notificationBellTexts::empty), empty);
        text->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme.scheme.onSurfaceVariant.name()));
        row->addWidget(text);
        addEntry(menu, empty)->setEnabled(false);
    }

    const QFont itemTitle = [&] {
        QFont font = theme.font(TextStyleRole::bodyMedium);
        font.setWeight(QFont::Bold);
        return font;
    }();
    const QFont itemBody = theme.font(TextStyleRole::bodySmall);
    const QFont itemTime = theme.font(TextStyleRole::labelSmall);
    // 320 less the left margin, the dot, the spacing and the right margin, 8 each, leaves 288. It
    // must be kept in step with the row's layout below, or titles are elided too early or too
    // late.
    constexpr int textWidth = 320 - 8 - 8 - 8 - 8;
    for (const NotificationItem& item : shown) {
        // Copied, as `item` refers into a local list that ends with this function while the entry
        // lives on.
        const QString id = item.id;
        auto* entry = new PanelEntry([choose, id] { choose(id); }, menu);
        entry->setObjectName(QStringLiteral("notificationPanelItem"));
        entry->setProperty("notificationId", id);
        entry->setProperty("read", item.read);
        entry->setMinimumHeight(48);
        entry->setFixedWidth(320);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(8);
        auto* dot = new QFrame(entry);
        dot->setObjectName(QStringLiteral("notificationPanelDot"));
        dot->setFixedSize(8, 8);
        const QColor dotColour = item.read ? theme.scheme.outlineVariant : theme.scheme.primary;
        dot->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 4px; }").arg(dotColour.name()));
        auto* dotColumn = new QVBoxLayout;
        // With the row's top margin of 4 the dot starts 11 px down, and the stretch below holds it
        // beside the title when a body makes the row taller.
        dotColumn->setContentsMargins(0, 7, 0, 0);
        dotColumn->addWidget(dot);
        dotColumn->addStretch(1);
        row->addLayout(dotColumn);
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* itemTitleLabel = elidedLabel(item.title, itemTitle, textWidth, 1, entry);
        itemTitleLabel->setObjectName(QStringLiteral("notificationPanelItemTitle"));
        column->addWidget(itemTitleLabel);
        // A body of nothing but spaces gets no label, so it leaves no gap between title and time.
        if (!item.body.trimmed().isEmpty()) {
            auto* body = elidedLabel(item.body, itemBody, textWidth, 2, entry);
            body->setObjectName(QStringLiteral("notificationPanelItemBody"));
            column->addWidget(body);
        }
        column->addSpacing(2);
        auto* time = plainTextLabel(relativeTimeLabel(item.createdAt, now, language), entry);
        time->setObjectName(QStringLiteral("notificationPanelItemTime"));
        time->setFont(itemTime);
        time->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme.scheme.outline.name()));
        column->addWidget(time);
        row->addLayout(column, 1);
        addEntry(menu, entry);
    }

    // Counts the feed's unread items, not those of the rows, so the entry also appears when the
    // unread ones lie beyond the first kShownItems.
    if (state.unreadCount >= 1) {
        auto* divider = new QFrame(menu);
        divider->setFixedHeight(16);
        auto* dividerLayout = new QVBoxLayout(divider);
        // 7 above, the line's 1 and 8 below fill the fixed height of 16.
        dividerLayout->setContentsMargins(0, 7, 0, 8);
        auto* line = new QFrame(divider);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("QFrame { background: %1; }").arg(theme.scheme.outlineVariant.name()));
        dividerLayout->addWidget(line);
        addEntry(menu, divider)->setEnabled(false);

        auto* markAll = new PanelEntry([choose] { choose(QString::fromLatin1(kMarkAllRead)); }, menu);
        markAll->setObjectName(QStringLiteral("notificationPanelMarkAllRead"));
        markAll->setFixedHeight(48);
        auto* row = new QHBoxLayout(markAll);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(8);
        if (state.isSavingReadState) {
            QProgressBar* saving = busySpinner(QStringLiteral("notificationPanelSaving"), 16, markAll);
            row->addWidget(saving);
        } else {
            auto* icon = new MaterialIconLabel(materialIcon::doneAll, 16, markAll);
            icon->setObjectName(QStringLiteral("notificationPanelMarkAllIcon"));
            row->addWidget(icon);
        }
        row->addWidget(plainTextLabel(strings(notificationBellTexts::markAllRead), markAll), 1);
        addEntry(menu, markAll);
    }

    // The panel's lower left corner meets the button's lower right, so it opens upwards and to the
    // side. The height hint is right only once all entries are added: an anchor of (60, 700) and a
    // hint of 300 put the top left at (60, 400).
    const QPoint anchor = m_button->mapToGlobal(QPoint(m_button->width(), m_button->height()));
    menu->popup(anchor - QPoint(0, menu->sizeHint().height()));
}

void NotificationBellButton::choose(const QString& value, const QList<NotificationItem>& shown)
{
    if (!m_feed)
        return;
    if (value == QLatin1String(kMarkAllRead)) {
        // The task may resume after the feed has been destroyed, so it holds its own guarded
        // pointer and does not reach through `this`. A coroutine lambda keeps its captures in the
        // lambda object, which therefore has to live until the coroutine ends.
        QPointer<NotificationFeed> feed = m_feed;
        startOwnedTask(this, QStringLiteral("notificationsMarkAllRead"), [feed]() -> QCoro::Task<> {
            if (feed)
                co_await feed->markAllRead();
        });
        return;
    }
    // Looks in the list the panel displayed, not in the feed's present one, so an item that has
    // since left the feed can still be opened. An id that is not found does nothing.
    for (const NotificationItem& item : shown) {
        if (item.id != value)
            continue;
        NotificationTapRouter* router = &m_router;
        startOwnedTask(this, QStringLiteral("notificationOpen"), [router, item]() -> QCoro::Task<> {
            co_await router->open(item);
        });
        return;
    }
}

} // namespace quorvane
