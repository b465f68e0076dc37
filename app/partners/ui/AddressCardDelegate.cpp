/*
 * Draws one address as a card: badge, name, address of up to two lines, chips, and a map button on
 * the right. One layout function computes the rectangles, and sizing, hit testing and painting all
 * call it, so what is drawn, what can be clicked and the row's height agree. A change to the
 * card's geometry therefore belongs in that function. Rows for which the model gives no address
 * get no size, no areas and no painting.
 */
#include "partners/ui/AddressCardDelegate.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "partners/addresses/AddressBookRules.h"
#include "partners/ui/AddressListModel.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QPainter>

namespace quorvane {

namespace {

// Left, top, right, bottom: the right side is narrower, next to the map button.
constexpr QMargins kAddressCardMargins(12, 10, 8, 10);
constexpr int kAddressCardSpacing = 6;
constexpr int kAddressCardBadge = 40;
constexpr int kAddressCardButton = 56;
constexpr QMargins kAddressCardChipPadding(10, 2, 10, 2);
const QColor kAddressCardTimeBlue(0x21, 0x96, 0xF3);

// Used both to measure the name's height and to draw it; the two must stay the same font.
QFont addressCardNameFont(const AppTheme& theme)
{
    return itemPainting::withWeight(theme.font(TextStyleRole::titleSmall), QFont::DemiBold);
}

// Where each part of an entry's card stands in its frame.
struct AddressCardLayout {
    QRect card;
    QRect badge;
    QRect name;
    QRect line;
    QRect uses;
    QRect time;
    QRect maps;
};

// Only the frame's left, top and width matter; the card's height is worked out from the content.
// For a frame at 0,0 and 400 wide, the inner area spans x 12 to 391, the badge 12 to 51, the texts
// 58 to 329 and the map button 336 to 391.
AddressCardLayout addressCardLayout(const QStyleOptionViewItem& option, const Address& address, const QRect& frame)
{
    const AppTheme& theme = themeOf(option.widget);
    const Language language = AppStrings::of(option.widget).language();
    AddressCardLayout at;
    at.card = frame;
    const QRect inner = frame.marginsRemoved(kAddressCardMargins);
    at.badge = QRect(inner.left(), inner.top(), kAddressCardBadge, kAddressCardBadge);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 here and in the steps
    // below.
    const int left = at.badge.right() + 1 + kAddressCardSpacing;
    const int right = inner.right() - kAddressCardButton - kAddressCardSpacing;
    // A very narrow frame would make this negative, so it stops at zero.
    const int width = std::max(0, right - left + 1);
    int top = inner.top();
    at.name = QRect(left, top, width, QFontMetrics(addressCardNameFont(theme)).height());
    top = at.name.bottom() + 1 + kAddressCardSpacing;
    // The underlined font and the limit of two lines must match the paint call, or the text would
    // not fit its rectangle.
    at.line = QRect(left, top, width, itemPainting::textHeight(address.address, itemPainting::underlined(option.font), width, 2));
    top = at.line.bottom() + 1 + kAddressCardSpacing;
    const QSize uses = itemPainting::chipSize(QString::number(address.usageCount) + u'x', option.font, kAddressCardChipPadding);
    at.uses = QRect(QPoint(left, top), uses);
    if (showsPreferredTimeChip(address)) {
        // The width is capped so the chip ends at the latest on the pixel before the map button.
        // With the uses chip ending at x 98 in a 400 wide frame, this one starts at 105, may be
        // 231 wide and ends at 335. Without a preferred time the rectangle stays null, which paint
        // tests.
        const QSize time = itemPainting::chipSize(preferredLoadingTimeLabel(address, language), option.font, kAddressCardChipPadding);
        at.time = QRect(QPoint(at.uses.right() + 1 + kAddressCardSpacing, top), QSize(std::min(time.width(), right - at.uses.right()), time.height()));
    }
    top = at.uses.bottom() + 1;
    // The tallest of badge, text column and button decides, so a card is at least 56 + 20 = 76
    // high. The button is centred in that height: at 100 it starts 22 below the inner top.
    const int height = std::max({kAddressCardBadge, top - inner.top(), kAddressCardButton});
    at.card.setHeight(height + kAddressCardMargins.top() + kAddressCardMargins.bottom());
    at.maps = QRect(inner.right() - kAddressCardButton + 1, inner.top() + (height - kAddressCardButton) / 2, kAddressCardButton,
                    kAddressCardButton);
    return at;
}

} // namespace

QSize AddressCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Address* address = AddressListModel::rowAt(index);
    if (!address)
        return {};
    // The zero-height frame is enough, since the layout does not read the frame's height.
    return itemSize(option, index, addressCardLayout(option, *address, QRect(0, 0, itemWidth(option), 0)).card.height());
}

QList<ItemDelegate::Area> AddressCardDelegate::areas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Address* address = AddressListModel::rowAt(index);
    if (!address)
        return {};
    // Laid out in the resting frame, whereas paint uses the frame that paintSwipeGround returns.
    const AddressCardLayout at = addressCardLayout(option, *address, itemFrame(option, index));
    return {{maps, at.maps, AppStrings::of(option.widget)(partnersSharedTexts::openInMaps)}, {addressLink, at.line, {}}};
}

void AddressCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Address* address = AddressListModel::rowAt(index);
    if (!address)
        return;
    const AppTheme& theme = themeOf(option.widget);
    const Language language = AppStrings::of(option.widget).language();
    painter->save();
    // Has to come first: the card is painted over this ground and placed in the frame it returns.
    const QRect frame = paintSwipeGround(painter, option, index, itemFrame(option, index));
    const AddressCardLayout at = addressCardLayout(option, *address, frame);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(theme.scheme.outlineVariant, 1));
    painter->setBrush(theme.scheme.surface);
    // Moving the edges in by half a pixel puts the 1 px outline wholly inside the card's
    // rectangle.
    painter->drawRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    itemPainting::paintAvatar(painter, QRectF(at.badge), QString(), theme.scheme.primaryContainer, theme.scheme.primary, option.font);
    itemPainting::paintIcon(painter, at.badge, materialIcon::locationOn, theme.scheme.primary, kAddressCardBadge / 2);
    itemPainting::paintText(painter, at.name, address->companyName, addressCardNameFont(theme), theme.scheme.onSurface);
    itemPainting::paintText(painter, at.line, address->address, itemPainting::underlined(option.font), theme.scheme.primary, 2);
    // Draws the tinted background first and the text over it, inset by the padding that chipSize
    // was given when the chip was measured.
    const auto chip = [&](const QRect& rect, const QString& text, const QColor& color) {
        itemPainting::paintChip(painter, rect, QString(), option.font, withAlpha(color, 0.1), color, 4);
        itemPainting::paintText(painter, rect.marginsRemoved(kAddressCardChipPadding), text, option.font, color);
    };
    chip(at.uses, QString::number(address->usageCount) + u'x', theme.scheme.onSurfaceVariant);
    if (!at.time.isNull())
        chip(at.time, preferredLoadingTimeLabel(*address, language), kAddressCardTimeBlue);
    paintIconButton(painter, option, at.maps, materialIcon::map, theme.scheme.primary);
    painter->restore();
}

} // namespace quorvane
