#include "work_orders/ui/ReorderableStopList.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/stops/StopReorder.h"

#include <QAction>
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

} // namespace

ReorderableStopList::ReorderableStopList(ItemBuilder builder, OnReorder onReorder, QWidget* parent)
    : QWidget(parent), m_builder(std::move(builder)), m_onReorder(std::move(onReorder))
{
    setObjectName(u"reorderable-stop-list"_qs);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
}

void ReorderableStopList::setRows(const QList<ActivityFormRow>& rows)
{
    m_rows = rows;
    bool stillThere = false;
    for (const ActivityFormRow& row : rows)
        stillThere = stillThere || row.stopId == m_dragged;
    if (!stillThere) {
        // The dragged stop went away: the drag ends without a move.
        m_dragged.clear();
        m_gap.reset();
    }
    rebuild();
}

QWidget* ReorderableStopList::newHandle(int index)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* handle = new QToolButton;
    handle->setText(QString(QChar(materialIcon::dragIndicator)));
    handle->setFont(QFont(materialIconFamily(), 20));
    // The move actions are for the context menu and assistive technology, not a drop-down.
    handle->setStyleSheet(u"QToolButton { border: none; background: transparent; color: %1; }"
                          "QToolButton::menu-indicator { image: none; width: 0; }"_qs.arg(
                              cssColor(themeOf(this).scheme.onSurfaceVariant)));
    handle->setToolTip(strings(kDragTip));
    handle->setAccessibleName(strings(kDragTip));
    handle->setFocusPolicy(Qt::StrongFocus);
    handle->setCursor(Qt::OpenHandCursor);
    handle->setFixedSize(width() >= 600 ? QSize(40, 40) : QSize(48, 48));
    handle->setContextMenuPolicy(Qt::ActionsContextMenu);
    handle->installEventFilter(this);
    configureHandle(handle, index, int(m_rows.size()));
    return handle;
}

void ReorderableStopList::configureHandle(QWidget* handle, int index, int count)
{
    handle->setObjectName(u"activity-drag-handle-"_qs + QString::number(index));
    for (QAction* action : handle->actions()) {
        handle->removeAction(action);
        delete action;
    }
    const AppStrings& strings = AppStrings::of(this);
    // The actions look their row up when triggered: a reused handle may have moved.
    if (index > 0) {
        auto* up = new QAction(strings(kMoveUp), handle);
        up->setObjectName(u"activity-move-up"_qs);
        connect(up, &QAction::triggered, this, [this, handle] {
            const int i = int(m_handles.indexOf(handle));
            if (i > 0)
                m_onReorder(i, i - 1);
        });
        handle->addAction(up);
    }
    if (index < count - 1) {
        auto* down = new QAction(strings(kMoveDown), handle);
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
    for (QWidget* card : std::as_const(m_cards)) {
        m_layout->addWidget(card);
        card->show();
    }
    m_keys = keys;
    update();
}

bool ReorderableStopList::eventFilter(QObject* watched, QEvent* event)
{
    const int index = int(m_handles.indexOf(static_cast<QWidget*>(watched)));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && (key->modifiers() & Qt::AltModifier)) {
            moveBy(index, key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_dragged.isEmpty()) {
            startDrag(index);
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (!m_dragged.isEmpty()) {
            updateHover(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (!m_dragged.isEmpty()) {
            updateHover(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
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
    if (const std::optional<int> target = keyboardMoveTarget(index, delta, int(m_rows.size())))
        m_onReorder(index, *target);
}

void ReorderableStopList::startDrag(int index)
{
    m_dragged = m_rows[index].stopId;
    m_gap.reset();
    m_handles[index]->setCursor(Qt::ClosedHandCursor);
    auto* faded = new QGraphicsOpacityEffect(m_cards[index]);
    faded->setOpacity(0.45);
    m_cards[index]->setGraphicsEffect(faded);
}

void ReorderableStopList::updateHover(const QPoint& globalPos)
{
    for (int i = 0; i < m_cards.size(); ++i) {
        const QPoint local = m_cards[i]->mapFromGlobal(globalPos);
        if (m_cards[i]->rect().contains(local)) {
            m_gap = gapIndexAt(i, local.y(), m_cards[i]->height());
            update();
            return;
        }
    }
}

void ReorderableStopList::endDrag(bool drop)
{
    const QString dragged = std::exchange(m_dragged, QString());
    const std::optional<int> gap = std::exchange(m_gap, std::nullopt);
    for (QWidget* card : std::as_const(m_cards))
        card->setGraphicsEffect(nullptr);
    for (QWidget* handle : std::as_const(m_handles))
        handle->setCursor(Qt::OpenHandCursor);
    update();
    if (!drop || !gap)
        return;
    QList<QString> ids;
    for (const ActivityFormRow& row : std::as_const(m_rows))
        ids.append(row.stopId);
    const int from = int(ids.indexOf(dragged));
    const std::optional<int> to = finalIndexForGap(ids, dragged, *gap);
    if (from < 0 || !to || *to == from)
        return;
    m_onReorder(from, *to);
}

void ReorderableStopList::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QList<QString> ids;
    for (const ActivityFormRow& row : std::as_const(m_rows))
        ids.append(row.stopId);
    if (!moveChangesOrder(ids, m_dragged, m_gap) || m_cards.isEmpty())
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
