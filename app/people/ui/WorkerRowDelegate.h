#pragma once

#include "core/ui/ItemDelegate.h"

namespace quorvane {

// Draws a WorkerListModel's workers as the rows of the wide layout's master pane (letter avatar,
// name, job title, Edit and Delete; the selected row tinted with a bar at its start) or as the
// cards of the compact list (the same without Delete, which a swipe does there).
class WorkerRowDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum class Form { paneRow, compactCard };
    enum Area { edit = 1, remove };

    explicit WorkerRowDelegate(Form form, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QList<ItemDelegate::Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QRect buttonRect(const QRect& frame, int slot) const;

    Form m_form;
};

} // namespace quorvane
