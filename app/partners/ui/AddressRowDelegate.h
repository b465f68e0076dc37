#pragma once

#include "core/ui/ItemDelegate.h"

namespace quorvane {

// Draws an AddressListModel's entries as the rows of the address book's wide layouts: the pin, the
// company's name over its address, the use count, and Edit and Delete while the row is hovered or
// selected. The selected row is tinted with a bar at its start, and taller, as its buttons are.
class AddressRowDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum Area { edit = 1, remove };

    using ItemDelegate::ItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QList<ItemDelegate::Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quorvane
