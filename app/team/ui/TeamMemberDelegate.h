#pragma once

#include "core/ui/ItemDelegate.h"

namespace quorvane {

// Draws a TeamMemberListModel's members: the letter avatar, the name ("Unknown" without one) with
// "You" beside the signed-in user's, the joining date, the role badge and, for a member the user
// may manage, the more button. The wide form's rows have a divider between them; the compact
// form's cards an outline.
class TeamMemberDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum class Form { row, card };
    enum Area { more = 1 };

    explicit TeamMemberDelegate(Form form, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QList<ItemDelegate::Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Form m_form;
};

} // namespace quorvane
