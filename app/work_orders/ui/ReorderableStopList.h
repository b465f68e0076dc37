#pragma once

// The editor's stops one under the other, reorderable by dragging a row's handle, by Alt+Arrow on
// the focused handle, and by the handle's move-up and move-down actions (also offered to
// assistive technology). Every move is reported as (from, to), `to` counted after the removal;
// the owner changes the route draft.

#include "work_orders/editor/ActivityFormRow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quorvane {

class ReorderableStopList : public QWidget {
public:
    // (index, drag handle) -> the card of the stop, which places the handle where it wants.
    using ItemBuilder = std::function<QWidget*(int index, QWidget* dragHandle)>;
    using OnReorder = std::function<void(int from, int to)>;
    // (card, index) -> whether the card now shows the row at index; false builds a new card. With
    // an updater, the card of a row lives as long as its row (keyed by its identity), so a field
    // being typed in survives the edits it causes.
    using ItemUpdater = std::function<bool(QWidget* card, int index)>;

    ReorderableStopList(ItemBuilder builder, OnReorder onReorder, QWidget* parent = nullptr);
    void setItemUpdater(ItemUpdater updater) { m_updater = std::move(updater); }

    void setRows(const QList<ActivityFormRow>& rows);
    const QString& draggedStopId() const { return m_dragged; }
    std::optional<int> gapIndex() const { return m_gap; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* newHandle(int index);
    void configureHandle(QWidget* handle, int index, int count);
    void startDrag(int index);
    void updateHover(const QPoint& globalPos);
    void endDrag(bool drop);
    void moveBy(int index, int delta);

    ItemBuilder m_builder;
    OnReorder m_onReorder;
    ItemUpdater m_updater;
    QList<QString> m_keys;
    QList<ActivityFormRow> m_rows;
    QList<QWidget*> m_cards;
    QList<QWidget*> m_handles;
    QVBoxLayout* m_layout = nullptr;
    QString m_dragged;
    std::optional<int> m_gap;
};

} // namespace quorvane
