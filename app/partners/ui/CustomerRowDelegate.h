#pragma once

#include "core/ui/ItemDelegate.h"

namespace quorvane {

// Draws a CustomerRowsModel's customers as the rows of the wide layouts: the letter avatar, name
// and e-mail address, and the end buttons (the pencil, and the bin when asked). The selected row is
// tinted with a bar at its start; a row being swiped shows the bin's ground under it. A name cut
// with an ellipsis shows whole as the tooltip of its line.
class CustomerRowDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum Area { edit = 1, remove };

    explicit CustomerRowDelegate(bool withDeleteButton, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QList<ItemDelegate::Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    bool m_withDelete;
};

} // namespace quorvane
