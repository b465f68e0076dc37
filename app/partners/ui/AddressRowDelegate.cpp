/*
 * Lays out and paints one address row: a badge, two lines of text, a use count and, on a selected
 * or hovered row, two buttons. areas() computes the button rectangles and paint() draws from the
 * same result, so what is drawn and what areas() reports stay in step. The horizontal space is
 * shared out from the right: buttons first, then the count, and the text gets what is left after
 * the badge.
 */
#include "partners/ui/AddressRowDelegate.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "partners/ui/AddressListModel.h"

#include <QPainter>

namespace quorvane {

namespace {

constexpr QMargins kAddressRowMargins(12, 8, 8, 8);
constexpr int kAddressRowSpacing = 6;
constexpr int kAddressRowBadge = 36;
// The buttons as the theme draws tool buttons: 40 px at least and 8 px of padding.
constexpr int kAddressRowButton = 56;
constexpr int kAddressRowBar = 3;

bool addressRowShowsButtons(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    return index.data(AddressListModel::selectedRole).toBool() || (option.state & QStyle::State_MouseOver);
}

// The use count's chip, as tall as the row's content.
QRect addressRowCount(const QStyleOptionViewItem& option, const QRect& inner, int right, const QString& text)
{
    // The 12 px are padding, 6 on either side of centred text. QRect's right edge is inclusive,
    // hence the + 1: with right at 199 and a text 20 px wide, the chip is 32 px wide and covers
    // 168 to 199.
    const int width = QFontMetrics(option.font).horizontalAdvance(text) + 12;
    return QRect(right - width + 1, inner.top(), width, inner.height());
}

} // namespace

QSize AddressRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // With the 8 px margins above and below, a selected row asks for 56 + 16 = 72 px and another
    // for 36 + 16 = 52 px. Hovering does not change the height, so rows don't jump under the
    // mouse.
    const int content = index.data(AddressListModel::selectedRole).toBool() ? kAddressRowButton : kAddressRowBadge;
    return itemSize(option, index, content + kAddressRowMargins.top() + kAddressRowMargins.bottom());
}

QList<ItemDelegate::Area> AddressRowDelegate::areas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!addressRowShowsButtons(option, index))
        return {};
    const AppStrings& strings = AppStrings::of(option.widget);
    const QRect inner = itemFrame(option, index).marginsRemoved(kAddressRowMargins);
    // A hovered row that is not selected is too low for a full button, so the button may grow into
    // the margins but not past the frame: an inner height of 36 gives 52 px, while a selected
    // row's 56 gives the full 56.
    const int size = std::min(kAddressRowButton, inner.height() + kAddressRowMargins.top() + kAddressRowMargins.bottom());
    // The + 1 makes up for center() rounding down on even heights: an inner rectangle from 8 to 63
    // has its centre at 35, and 35 - 28 + 1 puts a 56 px button at 8 again.
    const QRect remove(inner.right() - size + 1, inner.center().y() - size / 2 + 1, size, size);
    const QRect edit = remove.translated(-size - kAddressRowSpacing, 0);
    // The local rectangles hide the enumerators of the same names, so the ids are written with the
    // class name. Edit stays first because paint() takes the front area as the leftmost.
    return {{AddressRowDelegate::edit, edit, strings(commonTexts::edit)},
            {AddressRowDelegate::remove, remove, strings(commonTexts::deleteText)}};
}

void AddressRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme& theme = themeOf(option.widget);
    const bool selected = index.data(AddressListModel::selectedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect frame = itemFrame(option, index);
    painter->save();
    if (selected) {
        painter->fillRect(frame, withAlpha(theme.scheme.primaryContainer, 0.35));
        painter->fillRect(QRect(frame.left(), frame.top(), kAddressRowBar, frame.height()), theme.scheme.primary);
    } else if (hovered) {
        painter->fillRect(frame, withAlpha(theme.scheme.surfaceVariant, 0.5));
    }
    // The bar's width is left free on every row, selected or not, so the badge and text don't
    // shift sideways when the selection changes.
    const QRect inner = frame.marginsRemoved(kAddressRowMargins).adjusted(kAddressRowBar, 0, 0, 0);
    const QRect badge(inner.left(), inner.center().y() - kAddressRowBadge / 2 + 1, kAddressRowBadge, kAddressRowBadge);
    itemPainting::paintAvatar(painter, QRectF(badge), QString(), selected ? theme.scheme.primary : theme.scheme.primaryContainer,
                              theme.scheme.primary, option.font);
    itemPainting::paintIcon(painter, badge, materialIcon::locationOn, selected ? theme.scheme.onPrimary : theme.scheme.primary, 20);

    const QList<ItemDelegate::Area> buttons = areas(option, index);
    // Without buttons the count moves to the row's right edge. With them it ends 6 px before Edit,
    // and the extra 1 is there because right is an inclusive coordinate.
    int right = buttons.isEmpty() ? inner.right() : buttons.front().rect.left() - kAddressRowSpacing - 1;
    const QString uses = QString::number(index.data(AddressListModel::usageCountRole).toLongLong()) + u'x';
    const QRect count = addressRowCount(option, inner, right, uses);
    itemPainting::paintChip(painter, count, uses, option.font, theme.scheme.surfaceVariant, theme.scheme.onSurface, 8);
    right = count.left() - kAddressRowSpacing;

    const int left = badge.right() + 1 + kAddressRowSpacing;
    const int half = inner.height() / 2;
    const QFont nameFont = theme.font(TextStyleRole::titleSmall);
    // Centres a line in its half of the row. With a half of 18 px and a font 16 px high, the text
    // starts 1 px below top. The width is held at zero when a narrow row leaves no room between
    // the badge and the count.
    const auto line = [&](const QString& text, const QFont& font, int top) {
        const int height = QFontMetrics(font).height();
        itemPainting::paintText(painter, QRect(left, top + (half - height) / 2, std::max(0, right - left), height), text, font,
                                theme.scheme.onSurface);
    };
    line(index.data(Qt::DisplayRole).toString(), nameFont, inner.top());
    line(index.data(AddressListModel::addressRole).toString(), option.font, inner.top() + half);

    for (const ItemDelegate::Area& button : buttons) {
        const bool isEdit = button.id == edit;
        paintIconButton(painter, option, button.rect, isEdit ? materialIcon::edit : materialIcon::deleteOutline,
                        isEdit ? theme.scheme.onSurfaceVariant : theme.scheme.error);
    }
    painter->restore();
}

} // namespace quorvane
