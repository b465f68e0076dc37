#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace quorvane {

struct FleetTableEntry;

// Draws the fleet table's richer cells (emphasised plate, small type, value over a muted caption,
// driver name with the assignment button) from the row's entry, found by the row id the shared
// table answers. A click on the assignment button asks for the truck's assignment.
class FleetTableCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using EntryLookup = std::function<const FleetTableEntry*(const QString& id)>;

    FleetTableCellDelegate(QString column, EntryLookup lookup, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Where the assignment button of a cell sits.
    static QRect assignButtonRect(const QRect& cell);

signals:
    void assignRequested(const QString& truckId);

private:
    QString m_column;
    EntryLookup m_lookup;
};

} // namespace quorvane
