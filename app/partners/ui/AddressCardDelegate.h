#pragma once

#include "core/ui/ItemDelegate.h"

namespace quorvane {

// Draws an AddressListModel's entries as the compact page's cards: the pin, the company's name, its
// address as a link to the maps (two lines at most), the use count and preferred time chips, and
// the Open in Maps button.
class AddressCardDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum Area { addressLink = 1, maps };

    using ItemDelegate::ItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QList<ItemDelegate::Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quorvane
