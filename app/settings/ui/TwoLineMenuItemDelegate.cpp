/*
 * Draws and measures combo box items that can have a smaller second line. Items without text under
 * detailRole are left to the base class. Callers go through setDetail, which installs the delegate
 * when needed and stores the text that paint and sizeHint read back; these two must agree on fonts
 * and padding, or the lines would not fit.
 */
#include "settings/ui/TwoLineMenuItemDelegate.h"
#include "core/ui/FontSizes.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>

#include <algorithm>

namespace quorvane {

namespace {

constexpr int kPadding = 6;

// Used for both measuring and drawing, so the height asked for matches the text drawn.
QFont detailFont(const QFont& base)
{
    return scaledBy(base, 0.85);
}

} // namespace

TwoLineMenuItemDelegate::TwoLineMenuItemDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

void TwoLineMenuItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString detail = index.data(detailRole).toString();
    if (detail.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString label = item.text;
    // Cleared after the label is saved, otherwise the style would draw it as well, underneath the
    // two lines.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    // The background, selection and focus as any item; the two lines on top.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const bool selected = item.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // Leaves 12 pixels at each side and 6 above and below: an item of 200 by 50 has 176 by 38 for
    // text. sizeHint adds the same amounts.
    const QRect area = item.rect.adjusted(kPadding * 2, kPadding, -kPadding * 2, -kPadding);
    const QFontMetrics labelMetrics(item.font);
    // The view uses one painter for its items, so font and pen are restored afterwards.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(area.left(), area.top(), area.width(), labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        labelMetrics.elidedText(label, Qt::ElideRight, area.width()));
    const QFont small = detailFont(item.font);
    const QFontMetrics detailMetrics(small);
    painter->setFont(small);
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(QRect(area.left(), area.top() + labelMetrics.height(), area.width(), detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(detail, Qt::ElideRight, area.width()));
    painter->restore();
}

QSize TwoLineMenuItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize plain = QStyledItemDelegate::sizeHint(option, index);
    const QString detail = index.data(detailRole).toString();
    if (detail.isEmpty())
        return plain;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QFontMetrics labelMetrics(item.font);
    const QFontMetrics detailMetrics(detailFont(item.font));
    // The plain width stays in the comparison because it can include more than text, such as an
    // icon.
    const int width = std::max({plain.width(), labelMetrics.horizontalAdvance(item.text) + kPadding * 4,
        detailMetrics.horizontalAdvance(detail) + kPadding * 4});
    return QSize(width, labelMetrics.height() + detailMetrics.height() + kPadding * 2);
}

void TwoLineMenuItemDelegate::setDetail(QComboBox* combo, int index, const QString& detail)
{
    // Several calls on one combo share a single delegate, which is parented to the combo and goes
    // with it.
    if (!qobject_cast<TwoLineMenuItemDelegate*>(combo->itemDelegate()))
        combo->setItemDelegate(new TwoLineMenuItemDelegate(combo));
    // An empty detail turns the item back into a one-line item.
    combo->setItemData(index, detail, detailRole);
}

} // namespace quorvane
