#pragma once

// The editor's stops one under the other, reorderable by dragging a row's handle, by Alt+Arrow on
// the focused handle, and by the handle's move-up and move-down actions (also offered to
// assistive technology). Every move is reported as (from, to), `to` counted after the removal;
// the owner changes the route draft.

#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QTimer;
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

    ~ReorderableStopList() override;

    void setRows(const QList<ActivityFormRow>& rows);
    const QString& draggedStopId() const { return m_dragged; }
    std::optional<int> gapIndex() const { return m_gap; }
    bool hoverInOverview() const { return m_hoverInOverview; }
    bool pointerOverOverview() const { return m_pointerOverOverview; }
    // While a drag lasts: the panel of all stops beside the list, and the preview at the pointer.
    QWidget* overview() const { return m_overview; }
    QWidget* dragPreview() const { return m_preview; }
    double overviewRowHeight() const { return m_overviewRowHeight; }

    // One step of the drag's auto-scroll near the edges of the scrolled page or of the overview,
    // with the hover found again under the pointer; run every 16 ms while a drag lasts.
    void autoScrollTick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* newHandle(int index);
    QString handleStyleSheet(QSize side) const;
    void configureHandle(QWidget* handle, int index, int count);
    void startDrag(int index);
    void dragMoved(const QPoint& globalPos);
    void updateHover(const QPoint& globalPos);
    void setHover(const QString& stopId, std::optional<int> gap, bool inOverview);
    void endDrag(bool drop);
    void buildOverview(int index);
    void buildPreview(int index);
    void refreshOverviewGuides();
    QList<QString> stopIds() const;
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
    QString m_hoverStopId;
    bool m_hoverInOverview = false;
    bool m_pointerOverOverview = false;
    double m_overviewRowHeight = 72;
    std::optional<QPoint> m_pointer;
    QTimer* m_autoScroll = nullptr;
    QPointer<QWidget> m_overview;
    QScrollArea* m_overviewScroll = nullptr;
    QList<QWidget*> m_overviewRows;
    QPointer<QWidget> m_preview;
};

} // namespace quorvane
