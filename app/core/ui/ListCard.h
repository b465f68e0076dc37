#pragma once

// A record as a card in compact lists, and the swipe actions such a card may carry.

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QContextMenuEvent;
class QMouseEvent;

namespace quorvane {

// A record as a card: accent bar, optional leading part, title, subtitle and a two-line detail,
// optional trailing part; a tinted fill and primary border when selected.
class ListCard : public QFrame {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString subtitle;
        QString detail;
        QColor accent;
        QWidget* leading = nullptr;
        QWidget* trailing = nullptr;
    };
    explicit ListCard(Content content, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void restyle();
    bool m_selected = false;
};

// The question a swipe towards the start asks before it deletes: "Confirm" with `message`, Cancel
// and Confirm; true only for Confirm.
QCoro::Task<bool> confirmSwipeDeletion(QWidget* context, QString message);

// Lets a card be swiped: towards the start to delete (after "Confirm"), towards the end for a
// second action. The owner removes the item.
class SwipeActions : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onDelete;      // none: no swipe towards the start
        std::function<void()> onStartAction; // none: no swipe towards the end
        QString confirmationMessage;
        // Asks instead of confirmSwipeDeletion when given; true deletes.
        std::function<QCoro::Task<bool>(QWidget* context)> confirm;
    };
    SwipeActions(QWidget* child, Actions actions, QWidget* parent = nullptr);
    bool canSwipeToDelete() const { return static_cast<bool>(m_actions.onDelete); }
    bool canSwipeToStart() const { return static_cast<bool>(m_actions.onStartAction); }
    // A completed swipe in the given direction (true: towards the start, deleting).
    QCoro::Task<> completeSwipe(bool towardsStart);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_child;
    Actions m_actions;
    std::optional<int> m_pressX;
    int m_offset = 0;
};

} // namespace quorvane
