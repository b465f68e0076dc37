#pragma once

#include "core/ui/ItemDelegate.h"

namespace quorvane {

// Draws a CustomerRowsModel's customers as the compact page's cards: the avatar, the name (two
// lines at most), up to three label chips, the e-mail, phone and address lines, and the round call
// and e-mail buttons. With `opensLinks` the e-mail and phone lines are links and a customer with
// that value gets its button; without, neither.
class CustomerCardDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum Area { emailLink = 1, phoneLink, call, email };

    explicit CustomerCardDelegate(bool opensLinks, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QList<ItemDelegate::Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_opensLinks;
};

} // namespace quorvane
