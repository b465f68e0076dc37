#pragma once

#include <QHash>
#include <QHeaderView>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QAbstractItemView;

namespace quorvane {

// Where `view`'s style draws a row's tick box in `cell` (a cell's rectangle in the view's
// viewport): a header's box placed by it stands straight over the rows' boxes.
QRect itemViewCheckRect(const QAbstractItemView& view, const QRect& cell);

// Where the pieces of a column heading go, in the heading's own coordinates: the heading area
// with its padding, the indicators right after the label (or pushed to the right end when the
// label does not fit) and the resize handle at the right edge.
struct TableHeaderCellLayout {
    std::optional<QRectF> label;
    std::optional<QRectF> filter;
    std::optional<QRectF> sort;
    std::optional<QRectF> loading;
    QRectF handle;
    // The bar drawn in the middle of the handle.
    QRectF handleBar;
};
// The label is shown only when more than 30 px remain after 18 x scale per indicator; its width
// is what the text needs (`labelWidth`), at most what remains.
TableHeaderCellLayout tableHeaderCellLayout(double width, double height, double scale, bool filtered, bool sorted,
    bool loading, bool thinHandle, double labelWidth, Qt::Alignment alignment = Qt::AlignLeft);

// One heading as a table's header draws it.
struct TableHeaderMark {
    QString columnId;
    QString label;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool filtered = false;
    bool sorted = false;
    bool ascending = true;
    bool loading = false;
};

// The header of a data table: each heading's label with its filter, sort and loading marks placed
// by the space rule, in the primary colour while any shows, and the resize handle's bar; a column
// being read shows a spinner keyed "table-filter-loading-<column id>". A section without a mark
// (the check boxes) is drawn as the plain header draws it.
class TableHeaderView : public QHeaderView {
public:
    struct Marks {
        std::function<std::optional<TableHeaderMark>(int section)> mark;
        std::function<double()> scale;
        bool thinHandle = false;
        // Whether a section without a mark shows its model text (else only its background).
        bool paintUnmarked = true;
        // A section answered here is drawn as a tick box in that state, where the table's style
        // draws its rows' boxes in the column.
        std::function<std::optional<Qt::CheckState>(int section)> checkBox;
    };
    explicit TableHeaderView(Marks marks, QWidget* parent = nullptr);
    // Redraws the marks and places the spinners after the marks changed.
    void refresh();
    std::optional<TableHeaderCellLayout> layoutOf(int section) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    double scale() const;
    void paintCheckBox(QPainter* painter, const QRect& rect, int logicalIndex, Qt::CheckState state) const;
    Marks m_marks;
    QHash<QString, QWidget*> m_spinners;
};

} // namespace quorvane
