/*
 * Shows stops as a column of cards and lets the user move one by dragging its handle, with Alt and
 * the arrow keys, or from the handle's menu. setRows stores the rows and rebuild matches cards to
 * them, keeping m_rows, m_keys, m_cards and m_handles on the same index. A drag runs from
 * startDrag through dragMoved and setHover to endDrag, all fed by the handle's event filter, while
 * a timer scrolls near the edges. A move is only reported through m_onReorder; the order on screen
 * changes when setRows is called with the new rows.
 */
#include "work_orders/ui/ReorderableStopList.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/stops/StopReorder.h"
#include "core/ui/FontSizes.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QHash>
#include <QSet>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kDragTip{"Drag to reorder stop", "Плъзнете, за да преместите спирката"};
constexpr TextPair kMoveUp{"Move up", "Премести нагоре"};
constexpr TextPair kMoveDown{"Move down", "Премести надолу"};
constexpr TextPair kOverviewTitle{"Reorder activities", "Подреди дейностите"};
constexpr TextPair kOverviewHint{"Drop between stops to set the new order.",
    "Пуснете между спирките, за да промените реда."};

// One stop in the overview panel: its number, company name and address; the guide at its top or
// bottom edge when the drop would land there.
class OverviewRow : public QWidget {
public:
    enum class Guide { none, top, bottom };

    OverviewRow(int index, QString title, QString subtitle, bool dragged, QWidget* parent)
        : QWidget(parent), m_index(index), m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_dragged(dragged)
    {
        setObjectName(u"activity-overview-stop-"_qs + QString::number(index));
    }
    // Called for each row whenever the hover changes, so it repaints only the rows whose guide
    // differs.
    void setGuide(Guide guide)
    {
        if (guide != m_guide) {
            m_guide = guide;
            update();
        }
    }
    Guide guide() const { return m_guide; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = themeOf(this);
        const QColor primary = theme.scheme.primary;
        if (m_dragged)
            p.fillRect(rect(), withAlpha(primary, 0.08));
        const QRectF circle(16, (height() - 30) / 2.0, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(m_dragged ? primary : theme.scheme.surfaceVariant);
        p.drawEllipse(circle);
        p.setPen(m_dragged ? theme.scheme.onPrimary : theme.scheme.onSurfaceVariant);
        p.drawText(circle, Qt::AlignCenter, QString::number(m_index + 1));
        const double textLeft = circle.right() + 12;
        // The dragged row gives up 26 pixels for its icon: 18 for the icon and 8 of space. At a
        // width of 360 the text ends at 318 and the icon takes 326 to 344.
        const double right = width() - 16 - (m_dragged ? 26 : 0);
        QFont titleFont = font();
        titleFont.setWeight(QFont::Medium);
        p.setFont(titleFont);
        p.setPen(theme.scheme.onSurface);
        const QFontMetrics tm(titleFont);
        // The two lines sit around the middle of the row, 3 pixels apart. In a row of 72 with a
        // title line of 17, the title spans 17.5 to 34.5 and the subtitle starts at 37.5.
        const double titleTop = height() / 2.0 - tm.height() - 1.5;
        p.drawText(QRectF(textLeft, titleTop, right - textLeft, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tm.elidedText(m_title, Qt::ElideRight, int(right - textLeft)));
        QFont small = font();
        small = scaledBy(small, 0.9);
        p.setFont(small);
        p.setPen(theme.scheme.onSurfaceVariant);
        const QFontMetrics sm(small);
        p.drawText(QRectF(textLeft, height() / 2.0 + 1.5, right - textLeft, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(m_subtitle, Qt::ElideRight, int(right - textLeft)));
        if (m_dragged) {
            p.setFont(QFont(materialIconFamily(), 14));
            p.setPen(primary);
            p.drawText(QRectF(width() - 16 - 18, 0, 18, height()), Qt::AlignCenter,
                QString(QChar(materialIcon::dragIndicator)));
        }
        if (m_guide != Guide::none) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            // The bar lies inside the row, since a widget cannot paint past its own edge: in a row
            // of 72 the bottom guide covers 69 to 72.
            const double y = m_guide == Guide::top ? 0 : height() - 3;
            p.drawRoundedRect(QRectF(12, y, width() - 24, 3), 2, 2);
        }
    }

private:
    int m_index;
    QString m_title;
    QString m_subtitle;
    bool m_dragged;
    Guide m_guide = Guide::none;
};

// Finds the nearest scroll area above the widget, not counting the widget itself; null when the
// list is not inside one, which callers must expect.
QScrollArea* enclosingScrollArea(QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

// Screen coordinates let the pointer, the cards and the overlay panels be compared although they
// have different parents.
QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Moves the scroll bar by the auto-scroll step for a pointer at y in the zone; whether it moved.
bool scrollByStep(QScrollBar* bar, const QRect& zone, int y)
{
    const double step = autoScrollStep(y, zone.top(), zone.bottom());
    if (step == 0)
        return false;
    // A step that rounds to 0, or a bar already at its end, leaves the value unchanged. The false
    // result then tells the timer tick that the rows under the pointer are still the same.
    const int target = std::clamp(bar->value() + int(std::lround(step)), bar->minimum(), bar->maximum());
    if (target == bar->value())
        return false;
    bar->setValue(target);
    return true;
}

} // namespace

ReorderableStopList::ReorderableStopList(ItemBuilder builder, OnReorder onReorder, QWidget* parent)
    : QWidget(parent), m_builder(std::move(builder)), m_onReorder(std::move(onReorder))
{
    setObjectName(u"reorderable-stop-list"_qs);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_autoScroll = new QTimer(this);
    // About 60 ticks a second; the timer runs only between startDrag and endDrag.
    m_autoScroll->setInterval(16);
    connect(m_autoScroll, &QTimer::timeout, this, &ReorderableStopList::autoScrollTick);
}

// Both panels are children of the window, not of this list, so a list destroyed in mid-drag has to
// remove them itself.
ReorderableStopList::~ReorderableStopList()
{
    delete m_overview;
    delete m_preview;
}

QList<QString> ReorderableStopList::stopIds() const
{
    QList<QString> ids;
    for (const ActivityFormRow& row : m_rows)
        ids.append(row.stopId);
    return ids;
}

void ReorderableStopList::setRows(const QList<ActivityFormRow>& rows)
{
    // The new rows must be in place before rebuild, which reads m_rows for the keys and for the
    // menu entries of each handle. A drag whose stop is still among them carries on.
    m_rows = rows;
    bool stillThere = false;
    for (const ActivityFormRow& row : rows)
        stillThere = stillThere || row.stopId == m_dragged;
    if (!stillThere && !m_dragged.isEmpty()) {
        // The dragged stop went away: the drag ends without a move.
        endDrag(false);
    }
    rebuild();
}

QString ReorderableStopList::handleStyleSheet(QSize side) const
{
    // The move actions are for the context menu and assistive technology, not a drop-down. The
    // handle keeps its square, which the app's tool buttons would make larger.
    return u"QToolButton { border: none; background: transparent; color: %1; %2 }"
           "QToolButton::menu-indicator { image: none; width: 0; }"_qs.arg(cssColor(themeOf(this).scheme.onSurfaceVariant), toolButtonSizeRules(side));
}

void ReorderableStopList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // newHandle fixed the size, so maximumSize gives back the side the handle was made with.
        // The colour is written into the style sheet, so a changed palette reaches the handle only
        // by setting the sheet again.
        for (QWidget* handle : std::as_const(m_handles))
            setStyleSheetIfChanged(handle, handleStyleSheet(handle->maximumSize()));
    }
}

// Returns a handle without a parent. The builder that receives it has to put it into the card,
// which then owns it.
QWidget* ReorderableStopList::newHandle(int index)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* handle = new QToolButton;
    handle->setText(QString(QChar(materialIcon::dragIndicator)));
    handle->setFont(QFont(materialIconFamily(), 20));
    const QSize side = width() >= 600 ? QSize(40, 40) : QSize(48, 48);
    handle->setStyleSheet(handleStyleSheet(side));
    handle->setToolTip(strings(kDragTip));
    handle->setAccessibleName(strings(kDragTip));
    handle->setFocusPolicy(Qt::StrongFocus);
    handle->setCursor(Qt::OpenHandCursor);
    handle->setFixedSize(side);
    // A right click shows the handle's own actions as its menu. The event filter lets that press
    // through because it takes only the left button.
    handle->setContextMenuPolicy(Qt::ActionsContextMenu);
    handle->installEventFilter(this);
    configureHandle(handle, index, int(m_rows.size()));
    return handle;
}

void ReorderableStopList::configureHandle(QWidget* handle, int index, int count)
{
    handle->setObjectName(u"activity-drag-handle-"_qs + QString::number(index));
    // Only the moves that the handle's new place adds or takes away change: the rows are set again
    // whenever the route answers, and a context menu open over the handle keeps the entries of the
    // actions that stay.
    const auto present = [handle](const QString& name) -> QAction* {
        for (QAction* action : handle->actions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    };
    const auto drop = [handle](QAction* action) {
        if (action) {
            handle->removeAction(action);
            delete action;
        }
    };
    const AppStrings& strings = AppStrings::of(this);
    // The actions look their row up when triggered: a reused handle may have moved.
    QAction* up = present(u"activity-move-up"_qs);
    QAction* down = present(u"activity-move-down"_qs);
    for (const auto& [kept, text] : {std::pair{up, kMoveUp}, std::pair{down, kMoveDown}})
        if (kept)
            kept->setText(strings(text));
    // Of three rows the first has only the move down, the middle one both and the last only the
    // move up; a lone row has neither.
    if (index <= 0) {
        drop(up);
    } else if (!up) {
        up = new QAction(strings(kMoveUp), handle);
        up->setObjectName(u"activity-move-up"_qs);
        connect(up, &QAction::triggered, this, [this, handle] {
            // A handle that has left the list gives -1, so its action does nothing.
            const int i = int(m_handles.indexOf(handle));
            if (i > 0)
                m_onReorder(i, i - 1);
        });
        // Up comes first in the menu.
        handle->insertAction(down, up);
    }
    if (index >= count - 1) {
        drop(down);
    } else if (!down) {
        down = new QAction(strings(kMoveDown), handle);
        down->setObjectName(u"activity-move-down"_qs);
        connect(down, &QAction::triggered, this, [this, handle] {
            const int i = int(m_handles.indexOf(handle));
            if (i >= 0 && i < m_handles.size() - 1)
                m_onReorder(i, i + 1);
        });
        handle->addAction(down);
    }
}

void ReorderableStopList::rebuild()
{
    // Works out a key per row, reuses the cards whose key is still present and builds the others.
    // Keys come from identity, or from stopId when that is empty.
    const int n = int(m_rows.size());
    QList<QString> keys;
    for (int i = 0; i < n; ++i) {
        QString key = m_rows[i].identity.isEmpty() ? m_rows[i].stopId : m_rows[i].identity;
        // Rows without a key of their own never share a card.
        if (key.isEmpty() || keys.contains(key))
            key = u"#row-"_qs + QString::number(i) + u"-"_qs + QString::number(quintptr(this));
        keys.append(key);
    }
    QHash<QString, std::pair<QWidget*, QWidget*>> kept;
    // Without an updater no old card can be brought up to date, so nothing is kept and each card
    // is built anew. The lookup pairs the old cards with the old m_keys, which is why m_keys is
    // replaced only at the end.
    if (m_updater) {
        for (int i = 0; i < m_cards.size(); ++i)
            kept.insert(m_keys[i], {m_cards[i], m_handles[i]});
    }
    const QList<QWidget*> oldCards = m_cards;
    m_cards.clear();
    m_handles.clear();
    for (QWidget* card : oldCards)
        m_layout->removeWidget(card);
    QSet<QWidget*> reused;
    for (int i = 0; i < n; ++i) {
        const auto found = kept.constFind(keys[i]);
        if (found != kept.constEnd() && !reused.contains(found->first)) {
            QWidget* card = found->first;
            QWidget* handle = found->second;
            configureHandle(handle, i, n);
            // Card and handle are already in the lists while the updater runs, so a lookup by
            // handle finds row i. If the updater refuses, both are taken out again, a new card is
            // built and the old one is retired below.
            m_cards.append(card);
            m_handles.append(handle);
            if (m_updater(card, i)) {
                reused.insert(card);
                continue;
            }
            m_cards.removeLast();
            m_handles.removeLast();
        }
        QWidget* handle = newHandle(i);
        QWidget* card = m_builder(i, handle);
        // A card taken over from the builder belongs to the list from here on. setParent also
        // hides a widget, which is why the cards are shown again when they enter the layout.
        card->setParent(this);
        m_cards.append(card);
        m_handles.append(handle);
    }
    for (QWidget* card : oldCards) {
        if (!reused.contains(card)) {
            // A card may be the sender of what removed its row: it leaves the list now (so that
            // nothing finds it among the rows) and goes once that is over.
            card->hide();
            card->setParent(nullptr);
            card->deleteLater();
        }
    }
    // Every card left the layout above, so adding them in list order gives the new order for kept
    // and new cards alike.
    for (QWidget* card : std::as_const(m_cards)) {
        m_layout->addWidget(card);
        card->show();
    }
    m_keys = keys;
    update();
}

bool ReorderableStopList::eventFilter(QObject* watched, QEvent* event)
{
    // The cast pointer is only compared, never used as a widget. Objects that are not a current
    // handle give -1 and get the default treatment.
    const int index = int(m_handles.indexOf(static_cast<QWidget*>(watched)));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain arrow keys pass through; only with Alt do they move the stop, and the event is
        // then consumed even when the stop is already at the end.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && (key->modifiers() & Qt::AltModifier)) {
            moveBy(index, key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_dragged.isEmpty()) {
            startDrag(index);
            // Consuming the press keeps the tool button from treating the drag as a click. Qt goes
            // on sending the moves and the release to the pressed handle, even when the pointer is
            // far outside it.
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (!m_dragged.isEmpty()) {
            dragMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (!m_dragged.isEmpty()) {
            // Takes the release position into account first, so the drop uses the gap under the
            // pointer and not the one from the last move.
            dragMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            endDrag(true);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ReorderableStopList::moveBy(int index, int delta)
{
    // No target means that the step would leave the list, and nothing is reported.
    if (const std::optional<int> target = keyboardMoveTarget(index, delta, int(m_rows.size())))
        m_onReorder(index, *target);
}

void ReorderableStopList::startDrag(int index)
{
    // Must be set before buildOverview, which marks the dragged row by comparing with it. It also
    // tells the event filter and the timer that a drag is on.
    m_dragged = m_rows[index].stopId;
    m_gap.reset();
    m_hoverStopId.clear();
    m_hoverInOverview = false;
    m_handles[index]->setCursor(Qt::ClosedHandCursor);
    auto* effect = new QGraphicsOpacityEffect(m_cards[index]);
    effect->setOpacity(0.45);
    // The card takes ownership of the effect; endDrag removes it by setting a null one, which
    // deletes it.
    m_cards[index]->setGraphicsEffect(effect);
    buildOverview(index);
    buildPreview(index);
    m_autoScroll->start();
}

// Builds the panel that lists the stops in compact rows, so that a far target can be reached
// without scrolling past tall cards. When there is no room or no separate window to hold it, the
// drag goes on with the cards alone.
void ReorderableStopList::buildOverview(int index)
{
    QWidget* overlay = window();
    QWidget* card = m_cards[index];
    if (!overlay || overlay == this || !card->isVisible())
        return;
    QRect visible = globalRect(overlay);
    // Only the part of the window in which the list can be seen counts, so the panel is placed
    // within the scrolled view.
    if (QScrollArea* area = enclosingScrollArea(this))
        visible = visible.intersected(globalRect(area->viewport()));
    // At most 360 wide, less in a narrow view: with 300 visible it becomes 276.
    const double width = std::min(360.0, visible.width() - 24.0);
    if (width <= 0)
        return;
    const AppStrings& strings = AppStrings::of(this);
    QFont titleFont = font();
    titleFont = scaledBy(titleFont, 1.05);
    titleFont.setWeight(QFont::DemiBold);
    QFont small = font();
    small = scaledBy(small, 0.9);
    QFont labelLarge = font();
    labelLarge.setWeight(QFont::Medium);
    const auto heightOf = [width](const QFont& f, const QString& text, double maxWidth) {
        return std::ceil(QFontMetricsF(f)
                .boundingRect(QRectF(0, 0, maxWidth, 10000), Qt::TextWordWrap, text)
                .height());
    };
    // The 38 is the head's own spacing: margins of 16 above and below and 6 between title and
    // hint. The 32 taken off the width are its side margins. They have to change together with the
    // layout of the head.
    const double header = std::max(80.0, heightOf(titleFont, strings(kOverviewTitle), width - 32) + 38
            + heightOf(small, strings(kOverviewHint), width - 32));
    m_overviewRowHeight = std::max(72.0, heightOf(labelLarge, u"Ag"_qs, width) + 23 + heightOf(small, u"Ag"_qs, width));
    const int n = int(m_rows.size());
    const ReorderOverviewPlacement placement =
        placeReorderOverview(visible, globalRect(card), index, n, width, header, m_overviewRowHeight);

    auto* panel = new QFrame(overlay);
    panel->setObjectName(u"activity-reorder-overview"_qs);
    const AppTheme& theme = themeOf(this);
    panel->setStyleSheet(u"QFrame#activity-reorder-overview { background: %1; border: 1px solid %2; border-radius: 12px; }"_qs
                             .arg(cssColor(theme.scheme.surface), cssColor(withAlpha(theme.scheme.outline, 0.2))));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(withAlpha(theme.scheme.shadow, 0.18));
    panel->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* head = new QWidget(panel);
    head->setFixedHeight(int(header));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(16, 16, 16, 16);
    headLayout->setSpacing(6);
    auto* title = plainTextLabel(strings(kOverviewTitle), head);
    title->setFont(titleFont);
    title->setWordWrap(true);
    auto* hint = plainTextLabel(strings(kOverviewHint), head);
    hint->setFont(small);
    hint->setWordWrap(true);
    hint->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
    headLayout->addWidget(title);
    headLayout->addWidget(hint);
    headLayout->addStretch(1);
    column->addWidget(head);
    m_overviewScroll = new QScrollArea(panel);
    m_overviewScroll->setObjectName(u"activity-reorder-overview-list"_qs);
    m_overviewScroll->setFrameShape(QFrame::NoFrame);
    m_overviewScroll->setFixedHeight(int(std::ceil(placement.listHeight)));
    m_overviewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is decided here from the row heights: 10 rows of 72 need 720, so a list height of
    // 400 shows it.
    m_overviewScroll->setVerticalScrollBarPolicy(n * m_overviewRowHeight > placement.listHeight ? Qt::ScrollBarAlwaysOn
                                                                                            : Qt::ScrollBarAlwaysOff);
    m_overviewScroll->setWidgetResizable(true);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_overviewRows.clear();
    for (int i = 0; i < n; ++i) {
        const ActivityFormRow& row = m_rows[i];
        const QString type = enumLabel(row.activity.value_or(ActivityType::custom), strings.language());
        const QString company = row.companyName.value_or(QString()).trimmed();
        const QString address = row.address.trimmed();
        // The activity type fills in for a missing company or address; a stop with neither shows
        // the type on both lines.
        auto* entry = new OverviewRow(i, company.isEmpty() ? type : company, address.isEmpty() ? type : address,
            row.stopId == m_dragged, list);
        entry->setFixedHeight(int(std::round(m_overviewRowHeight)));
        rows->addWidget(entry);
        // Entry i stands for m_rows[i]; the hover code relies on that to find the stop under the
        // pointer.
        m_overviewRows.append(entry);
    }
    m_overviewScroll->setWidget(list);
    column->addWidget(m_overviewScroll);
    // The placement is in screen coordinates, while a child widget is positioned relative to the
    // window.
    const QPoint topLeft = overlay->mapFromGlobal(placement.panel.topLeft().toPoint());
    panel->setGeometry(QRect(topLeft, QSize(int(width), int(std::ceil(header + placement.listHeight)))));
    panel->show();
    panel->raise();
    m_overview = panel;
    // Centre the dragged stop once the list knows its height.
    const int scroll = int(std::lround(placement.initialScroll));
    QTimer::singleShot(0, this, [this, scroll] {
        if (m_overviewScroll && m_overview)
            m_overviewScroll->verticalScrollBar()->setValue(scroll);
    });
    m_overviewScroll->widget()->adjustSize();
    // The layout has not run yet, and the bar would clamp the value to its old range. Setting the
    // range by hand lets the first display start at the right place; the queued call repeats it
    // after the layout.
    m_overviewScroll->verticalScrollBar()->setRange(0, std::max(0, int(n * m_overviewRowHeight - placement.listHeight)));
    m_overviewScroll->verticalScrollBar()->setValue(scroll);
}

void ReorderableStopList::buildPreview(int index)
{
    QWidget* overlay = window();
    if (!overlay || overlay == this)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const ActivityFormRow& row = m_rows[index];
    auto* preview = new QFrame(overlay);
    preview->setObjectName(u"activity-drag-preview"_qs);
    // The preview follows the pointer and must not take mouse events meant for what lies under it.
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->setStyleSheet(u"QFrame#activity-drag-preview { background: %1; border: 1px solid %2; border-radius: 12px; }"_qs
                               .arg(cssColor(theme.scheme.surface), cssColor(withAlpha(theme.scheme.primary, 0.6))));
    auto* shadow = new QGraphicsDropShadowEffect(preview);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    preview->setGraphicsEffect(shadow);
    auto* layout = new QHBoxLayout(preview);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    auto* icon = plainTextLabel(QString(QChar(materialIcon::dragIndicator)), preview);
    icon->setFont(QFont(materialIconFamily(), 15));
    icon->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.primary)));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* type = plainTextLabel(enumLabel(row.activity.value_or(ActivityType::custom), strings.language()), preview);
    type->setObjectName(u"activity-drag-preview-type"_qs);
    const QString company = row.companyName.value_or(QString()).trimmed();
    const QString address = row.address.trimmed();
    // Takes the first that is not blank: company, address, then the activity text with the stop's
    // number, counted from 1.
    const QString text = !company.isEmpty() ? company
        : !address.isEmpty()                ? address
                                            : strings(workOrderSharedTexts::activity) + QString::number(index + 1);
    const int width = std::min(320, overlay->width() - 48);
    auto* title = plainTextLabel(preview);
    title->setObjectName(u"activity-drag-preview-title"_qs);
    // The 70 leaves room for the icon, margins and spacing. A window 600 wide gives a preview of
    // 320 and a title of up to 250; the lower limits of 40 and 80 keep both usable in a very
    // narrow window.
    title->setText(title->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, width - 70)));
    texts->addWidget(type);
    texts->addWidget(title);
    layout->addLayout(texts, 1);
    preview->setFixedWidth(std::max(80, width));
    preview->adjustSize();
    // Stays hidden until the first move gives it a position.
    preview->hide();
    m_preview = preview;
}

void ReorderableStopList::dragMoved(const QPoint& globalPos)
{
    m_pointer = globalPos;
    // Worked out before the preview and the hover, which both depend on it, and kept for the timer
    // ticks between two moves.
    m_pointerOverOverview = m_overview && m_overview->isVisible() && globalRect(m_overview).contains(globalPos);
    if (m_preview) {
        m_preview->move(m_preview->parentWidget()->mapFromGlobal(globalPos + QPoint(12, 12)));
        // Over the overview the preview would hide the rows it is dropped between.
        m_preview->setVisible(!m_pointerOverOverview);
        m_preview->raise();
    }
    updateHover(globalPos);
}

void ReorderableStopList::updateHover(const QPoint& globalPos)
{
    if (m_pointerOverOverview && m_overviewScroll) {
        for (int i = 0; i < m_overviewRows.size(); ++i) {
            const QPoint local = m_overviewRows[i]->mapFromGlobal(globalPos);
            if (m_overviewRows[i]->rect().contains(local)) {
                setHover(m_rows[i].stopId, gapIndexAt(i, local.y(), m_overviewRows[i]->height()), true);
                return;
            }
        }
        // Over the panel the cards beneath it must not count, even if no overview row is hit.
        return;
    }
    // Between or outside the cards nothing matches and the last gap stays, so a release there
    // still drops at the guide shown last.
    for (int i = 0; i < m_cards.size(); ++i) {
        const QPoint local = m_cards[i]->mapFromGlobal(globalPos);
        if (m_cards[i]->rect().contains(local)) {
            setHover(m_rows[i].stopId, gapIndexAt(i, local.y(), m_cards[i]->height()), false);
            return;
        }
    }
}

void ReorderableStopList::setHover(const QString& stopId, std::optional<int> gap, bool inOverview)
{
    if (m_dragged.isEmpty())
        return;
    // Most mouse moves stay in the same half of the same row; leaving here spares the guides and
    // the list a repaint.
    if (stopId == m_hoverStopId && gap == m_gap && inOverview == m_hoverInOverview)
        return;
    m_hoverStopId = stopId;
    m_gap = gap;
    m_hoverInOverview = inOverview;
    refreshOverviewGuides();
    update();
}

void ReorderableStopList::refreshOverviewGuides()
{
    // The gap is read only when this is true, so moveChangesOrder has to be false for an empty
    // gap.
    const bool shown = m_hoverInOverview && moveChangesOrder(stopIds(), m_dragged, m_gap);
    for (int i = 0; i < m_overviewRows.size(); ++i) {
        auto* row = static_cast<OverviewRow*>(m_overviewRows[i]);
        OverviewRow::Guide guide = OverviewRow::Guide::none;
        // A gap between two rows belongs to the row below it, so only one guide shows. Of four
        // stops, gap 2 marks the top of the third row, and only gap 4 uses the bottom of the last.
        if (shown && *m_gap == i)
            guide = OverviewRow::Guide::top;
        else if (shown && i == m_overviewRows.size() - 1 && *m_gap == i + 1)
            guide = OverviewRow::Guide::bottom;
        row->setGuide(guide);
    }
}

// A pointer held still near an edge sends no mouse moves, so the timer keeps scrolling from the
// last known position. There is none until the first move.
void ReorderableStopList::autoScrollTick()
{
    if (m_dragged.isEmpty() || !m_pointer)
        return;
    const QPoint pointer = *m_pointer;
    bool moved = false;
    if (m_pointerOverOverview) {
        if (!m_overviewScroll)
            return;
        moved = scrollByStep(m_overviewScroll->verticalScrollBar(), globalRect(m_overviewScroll->viewport()), pointer.y());
    } else {
        QScrollArea* area = enclosingScrollArea(this);
        if (!area)
            return;
        moved = scrollByStep(area->verticalScrollBar(), globalRect(area->viewport()), pointer.y());
    }
    if (!moved)
        return;
    // What lies under the pointer changed with the scroll.
    const QList<QWidget*>& rows = m_pointerOverOverview ? m_overviewRows : m_cards;
    for (int i = 0; i < rows.size(); ++i) {
        const QRect r = globalRect(rows[i]);
        if (pointer.x() >= r.left() && pointer.x() < r.left() + r.width() && pointer.y() >= r.top()
            && pointer.y() < r.top() + r.height()) {
            // The lower half means the gap after the row. For a row from 100 with a height of 72
            // the centre is 135, so 135 gives gap i and 136 gives i + 1.
            setHover(m_rows[i].stopId, pointer.y() > r.center().y() ? i + 1 : i, m_pointerOverOverview);
            return;
        }
    }
}

// Ends the drag in every case and, for a drop that changes the order, reports the move. With drop
// false it touches neither m_rows nor the callback, so setRows can call it while cards and rows do
// not match.
void ReorderableStopList::endDrag(bool drop)
{
    m_autoScroll->stop();
    m_pointer.reset();
    delete m_overview;
    // The scroll area and the rows were children of the deleted panel, so these pointers must go
    // with it.
    m_overviewScroll = nullptr;
    m_overviewRows.clear();
    delete m_preview;
    m_pointerOverOverview = false;
    // The drag state is emptied before m_onReorder runs, because the callback may lead back into
    // setRows, which would otherwise still see a drag.
    const QString dragged = std::exchange(m_dragged, QString());
    const std::optional<int> gap = std::exchange(m_gap, std::nullopt);
    m_hoverStopId.clear();
    m_hoverInOverview = false;
    for (QWidget* card : std::as_const(m_cards))
        card->setGraphicsEffect(nullptr);
    for (QWidget* handle : std::as_const(m_handles))
        handle->setCursor(Qt::OpenHandCursor);
    update();
    if (!drop || !gap)
        return;
    const QList<QString> ids = stopIds();
    const int from = int(ids.indexOf(dragged));
    const std::optional<int> to = finalIndexForGap(ids, dragged, *gap);
    // A drop on either side of the stop's own place ends up at the same index and is not reported.
    if (from < 0 || !to || *to == from)
        return;
    // Copied before the callback, which may replace m_rows. It follows the key rule of rebuild so
    // that m_keys can be searched for it; a stop listed under a "#row-" key is not found and no
    // scrolling takes place.
    const QString moved = m_rows[from].identity.isEmpty() ? m_rows[from].stopId : m_rows[from].identity;
    m_onReorder(from, *to);
    // Bring the moved card into view once the list shows the new order.
    QTimer::singleShot(0, this, [this, moved] {
        const int at = int(m_keys.indexOf(moved));
        QScrollArea* area = enclosingScrollArea(this);
        if (at < 0 || !area || at >= m_cards.size())
            return;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = m_cards[at]->mapTo(area->widget(), QPoint(0, 0)).y();
        // Leaves a tenth of the view free above the card: with a view of 600 and the card at 900
        // the bar goes to 840, if its range allows.
        bar->setValue(std::clamp(top - int(area->viewport()->height() * 0.1), bar->minimum(), bar->maximum()));
    });
}

void ReorderableStopList::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QList<QString> ids;
    for (const ActivityFormRow& row : std::as_const(m_rows))
        ids.append(row.stopId);
    // While the pointer is over the overview its rows carry the guide. The gap is read only after
    // this check, which also ends the paint when no drag is on.
    if (m_hoverInOverview || !moveChangesOrder(ids, m_dragged, m_gap) || m_cards.isEmpty())
        return;
    // The drop guide: a bar at the gap.
    const int gap = *m_gap;
    const int y = gap < m_cards.size() ? m_cards[gap]->geometry().top() - 4 : m_cards.last()->geometry().bottom() + 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeOf(this).scheme.primary);
    painter.drawRoundedRect(QRectF(width() >= 600 ? 46 : 0, y, width(), 3), 2, 2);
}

} // namespace quorvane
