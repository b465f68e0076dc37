#pragma once

#include "core/ui/ItemDelegate.h"

namespace quorvane {

// Draws the narrow layout's letter-grouped WorkerListModel: a group's head (its letter in a tinted
// circle and the count), and each worker as a card with the initials avatar, name, job title,
// status badge, the phone and e-mail lines (a tap opens them, a long press copies them) and the
// Call, Email and more actions; an action without its contact value is greyed out and inert.
class WorkerCardDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum Area { name = 1, phoneLine, emailLine, call, email, more, inertAction };

    using ItemDelegate::ItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QList<ItemDelegate::Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect tapRect(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quorvane
