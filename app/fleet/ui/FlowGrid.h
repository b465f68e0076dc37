#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace quorvane {

// Lays its items out in equal columns, as many as `columnsFor` gives for its width, row by row
// with fixed gaps; its height follows its width, so a layout gives it exactly the room it needs.
class FlowGrid : public QWidget {
    Q_OBJECT
public:
    FlowGrid(std::function<int(int width)> columnsFor, int gapAcross, int gapDown, QWidget* parent = nullptr);

    // The grid takes the widgets over; earlier items are removed.
    void setItems(const QList<QWidget*>& items);
    const QList<QWidget*>& items() const { return m_items; }
    int columns() const { return m_columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the items for `width` when `place`, and gives the height they take.
    int arrange(int width, bool place) const;

    std::function<int(int)> m_columnsFor;
    int m_gapAcross;
    int m_gapDown;
    QList<QWidget*> m_items;
};

} // namespace quorvane
