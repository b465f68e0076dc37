#pragma once

// The items of the settings drop-downs that carry a second line (the English name under a native
// one, what a map mode shows): the label, and under it the detail in the muted colour and a
// smaller face. Items without a detail keep one line.

#include <QStyledItemDelegate>

class QComboBox;

namespace quorvane {

class TwoLineMenuItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The item data role that holds an item's second line.
    static constexpr int detailRole = Qt::UserRole + 40;

    explicit TwoLineMenuItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Gives the item at `index` of `combo` its second line and the combo this delegate.
    static void setDetail(QComboBox* combo, int index, const QString& detail);
};

} // namespace quorvane
