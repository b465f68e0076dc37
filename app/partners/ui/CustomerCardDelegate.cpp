/*
 * Works out where the parts of a customer's card stand, then sizes, paints and hit-tests the card
 * from that one result. sizeHint, areas and paint each look up the row's customer and call
 * customerCardLayout afresh, so nothing is cached between them and a change to the layout reaches
 * all three. A rectangle left null means the part is absent; areas and paint test the rectangles
 * rather than the customer's values. The layout and the painting must agree on fonts, margins and
 * line limits, or text is cut or leaves gaps.
 */
#include "partners/ui/CustomerCardDelegate.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "partners/customers/CustomerProfileRules.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/CustomerRowsModel.h"

#include <QPainter>

namespace quorvane {

namespace {
namespace customerCardDelegateTexts {
constexpr TextPair call{"Call", "Обаждане"};
} // namespace customerCardDelegateTexts

constexpr QMargins kCustomerCardMargins(12, 10, 8, 10);
constexpr int kCustomerCardSpacing = 6;
// The gap in pixels above the chips and above each icon-led line, not a count of lines.
constexpr int kCustomerCardLines = 3;
constexpr int kCustomerCardAvatar = 40;
// Drawn as the tool buttons were: the theme's 40 px least size and 8 px padding, 18 px corners.
constexpr int kCustomerCardButton = 56;
constexpr int kCustomerCardChipSpacing = 4;
const QColor kCustomerCardCallGreen(0x4C, 0xAF, 0x50);

// Used both to measure the name in the layout and to paint it; a different font in one place would
// make the measured height wrong.
QFont customerCardNameFont(const AppTheme& theme)
{
    return itemPainting::withWeight(theme.font(TextStyleRole::titleSmall), QFont::DemiBold);
}

QFont customerCardChipFont(QFont font)
{
    // A font sized in pixels reports a point size of -1, so the 85 % is taken from whichever unit
    // is set: 10 pt gives 8.5 pt, 14 px gives 11 px. The floor of 1 is there because Qt refuses a
    // pixel size of zero or less.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * 0.85)));
    return font;
}

// Where each part of a customer's card stands in its frame.
struct CustomerCardLayout {
    QRect card;
    QRect avatar;
    QRect name;
    QList<QRect> chips;
    QRect emailLine;
    QRect phoneLine;
    QRect addressLine;
    QRect call;
    QRect email;
};

// Reads only the left, top and width of `frame`; the card's height is computed from its content,
// so sizeHint can pass a frame of height 0. Parts are first placed from the top down, then centred
// once the height is known.
CustomerCardLayout customerCardLayout(const QStyleOptionViewItem& option, const Customer& customer, bool opensLinks,
                                      const QRect& frame)
{
    const AppTheme& theme = themeOf(option.widget);
    const QFont lineFont = theme.font(TextStyleRole::bodySmall);
    const int lineHeight = QFontMetrics(lineFont).lineSpacing();
    const QFont chipFont = customerCardChipFont(option.font);
    CustomerCardLayout at;
    at.card = frame;
    const QRect inner = frame.marginsRemoved(kCustomerCardMargins);
    at.avatar = QRect(inner.left(), inner.top(), kCustomerCardAvatar, kCustomerCardAvatar);

    const bool hasPhone = customer.phoneNumber && !customer.phoneNumber->isEmpty();
    // Starts one gap past the right edge, so the first button ends flush with it. In a frame 400
    // wide from x 0, buttonsLeft is 398; the e-mail button lands at 336, the call button at 274,
    // and the text gets 210 px from x 58. Without buttons the subtraction of one gap below gives
    // the text the full 334 px.
    int buttonsLeft = inner.right() + 1 + kCustomerCardSpacing;
    const auto placeButton = [&](QRect& button) {
        buttonsLeft -= kCustomerCardButton + kCustomerCardSpacing;
        button = QRect(buttonsLeft, 0, kCustomerCardButton, kCustomerCardButton);
    };
    if (opensLinks && !customer.email.isEmpty())
        placeButton(at.email);
    if (opensLinks && hasPhone)
        placeButton(at.call);

    const int left = at.avatar.right() + 1 + kCustomerCardSpacing;
    const int width = std::max(0, buttonsLeft - kCustomerCardSpacing - left);
    int top = inner.top();
    const QString name = customer.name;
    at.name = QRect(left, top, width, itemPainting::textHeight(name, customerCardNameFont(theme), width, 2));
    top = at.name.bottom() + 1;
    if (!customer.labels.isEmpty()) {
        top += kCustomerCardLines;
        int x = left;
        int rowTop = top;
        int rowHeight = 0;
        for (const CustomerLabel& label : customer.labels.mid(0, 3)) {
            QSize size = itemPainting::chipSize(label.name, chipFont, QMargins(7, 2, 7, 2));
            size.setWidth(std::min(size.width(), width));
            // A chip wraps when it would pass the right edge, but never as the first of its row,
            // which would leave an empty row. With 210 px of text width, chips of 100, 100 and 80
            // put the third on a second row.
            if (x > left && x + size.width() > left + width) {
                x = left;
                rowTop += rowHeight + kCustomerCardChipSpacing;
            }
            at.chips.append(QRect(QPoint(x, rowTop), size));
            x += size.width() + kCustomerCardChipSpacing;
            rowHeight = std::max(rowHeight, size.height());
        }
        top = rowTop + rowHeight;
    }
    const auto line = [&](QRect& rect, int height) {
        top += kCustomerCardLines;
        rect = QRect(left, top, width, height);
        top += height;
    };
    if (!customer.email.isEmpty())
        line(at.emailLine, lineHeight);
    if (hasPhone)
        line(at.phoneLine, lineHeight);
    // The height is measured at the width left after the 14 px icon and its gap, with the same
    // four-line limit that paint passes on; both have to change together.
    if (customer.address && !customer.address->isEmpty())
        line(at.addressLine, itemPainting::textHeight(*customer.address, lineFont, width - 14 - kCustomerCardSpacing, 4));

    const bool buttons = !at.call.isNull() || !at.email.isNull();
    const int column = top - inner.top();
    // The tallest of avatar, text column and buttons decides. A column of 30 with buttons gives a
    // height of 56, a card of 76 with the margins, and a shift of 13 for the text; a column of 70
    // gives 70 and no shift. The avatar stays at the top.
    const int height = std::max({kCustomerCardAvatar, column, buttons ? kCustomerCardButton : 0});
    at.card.setHeight(height + kCustomerCardMargins.top() + kCustomerCardMargins.bottom());
    // A column shorter than the card stands in its middle, beside the avatar.
    const int down = (height - column) / 2;
    for (QRect* part : {&at.name, &at.emailLine, &at.phoneLine, &at.addressLine})
        if (!part->isNull())
            part->translate(0, down);
    for (QRect& chip : at.chips)
        chip.translate(0, down);
    const int middle = inner.top() + height / 2;
    for (QRect* button : {&at.call, &at.email})
        if (!button->isNull())
            button->moveTop(middle - kCustomerCardButton / 2);
    return at;
}

// One of the icon-led lines: e-mail, phone or address; a link is underlined in the primary colour.
void paintCustomerCardLine(QPainter* painter, const AppTheme& theme, const QRect& rect, char16_t glyph, const QString& text,
                           bool link, int maxLines)
{
    itemPainting::paintIcon(painter, QRect(rect.left(), rect.top(), 14, QFontMetrics(theme.font(TextStyleRole::bodySmall)).height()),
                            glyph, theme.scheme.onSurfaceVariant, 14);
    const QFont plain = theme.font(TextStyleRole::bodySmall);
    itemPainting::paintText(painter, rect.adjusted(14 + kCustomerCardSpacing, 0, 0, 0), text, link ? itemPainting::underlined(plain) : plain,
                            link ? theme.scheme.primary : theme.scheme.onSurface, maxLines);
}

} // namespace

CustomerCardDelegate::CustomerCardDelegate(bool opensLinks, QObject* parent) : ItemDelegate(parent), m_opensLinks(opensLinks)
{
}

QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Customer* customer = CustomerRowsModel::rowAt(index);
    if (!customer)
        return {};
    const CustomerCardLayout at = customerCardLayout(option, *customer, m_opensLinks, QRect(0, 0, itemWidth(option), 0));
    return itemSize(option, index, at.card.height());
}

QList<ItemDelegate::Area> CustomerCardDelegate::areas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Customer* customer = CustomerRowsModel::rowAt(index);
    if (!customer)
        return {};
    const AppStrings& strings = AppStrings::of(option.widget);
    // Uses the frame at rest, while paint lays the card out in the frame that paintSwipeGround
    // returns.
    const CustomerCardLayout at = customerCardLayout(option, *customer, m_opensLinks, itemFrame(option, index));
    // The class's own enum Area hides the inherited type of that name, hence the qualified one
    // here.
    QList<ItemDelegate::Area> found;
    if (!at.call.isNull())
        found.append({call, at.call, strings(customerCardDelegateTexts::call)});
    if (!at.email.isNull())
        found.append({email, at.email, strings(commonTexts::email)});
    // A placed button implies that its line exists too, since both depend on the same value being
    // non-empty, so the button's rectangle decides for the link as well.
    if (!at.call.isNull())
        found.append({phoneLink, at.phoneLine, {}});
    if (!at.email.isNull())
        found.append({emailLink, at.emailLine, {}});
    return found;
}

void CustomerCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Customer* customer = CustomerRowsModel::rowAt(index);
    if (!customer)
        return;
    const AppTheme& theme = themeOf(option.widget);
    const QRect still = itemFrame(option, index);
    painter->save();
    const QRect frame = paintSwipeGround(painter, option, index, still);
    const CustomerCardLayout at = customerCardLayout(option, *customer, m_opensLinks, frame);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(theme.scheme.outlineVariant, 1));
    painter->setBrush(theme.scheme.surface);
    // The half-pixel inset puts the centre of the 1 px outline on pixel centres, so the stroke
    // stays sharp and inside the card.
    painter->drawRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    QFont letter = option.font;
    letter.setBold(true);
    letter.setPixelSize(16);
    itemPainting::paintAvatar(painter, QRectF(at.avatar), customerAvatarLetter(customer->name), theme.scheme.primary,
                              theme.scheme.onPrimary, letter);
    itemPainting::paintText(painter, at.name, customer->name, customerCardNameFont(theme), theme.scheme.onSurface, 2);
    const QFont chipFont = customerCardChipFont(option.font);
    // Chip i belongs to label i because the layout takes the first labels in order and skips none;
    // filtering there would pair chips with the wrong labels here.
    for (qsizetype i = 0; i < at.chips.size(); ++i) {
        const CustomerLabel& label = customer->labels.at(i);
        const CustomerLabelChipColors colors = customerLabelChipColors(label, theme.scheme);
        const QRect chip = at.chips.at(i);
        // The chip is painted without text and its label separately, inside the same 7 and 2 px
        // margins the layout measured with.
        itemPainting::paintChip(painter, chip, QString(), chipFont, colors.background, colors.ink, 8, colors.border);
        itemPainting::paintText(painter, chip.adjusted(7, 2, -7, -2), label.name, chipFont, colors.ink);
    }
    if (!at.emailLine.isNull())
        paintCustomerCardLine(painter, theme, at.emailLine, materialIcon::email, customer->email, !at.email.isNull(), 1);
    // The phone number and the address are optionals; a non-null rectangle guarantees that they
    // hold a value to dereference.
    if (!at.phoneLine.isNull())
        paintCustomerCardLine(painter, theme, at.phoneLine, materialIcon::phone, *customer->phoneNumber, !at.call.isNull(), 1);
    if (!at.addressLine.isNull())
        paintCustomerCardLine(painter, theme, at.addressLine, materialIcon::locationOn, *customer->address, false, 4);

    const auto roundButton = [&](const QRect& rect, char16_t glyph, const QColor& color) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawRoundedRect(QRectF(rect), 18, 18);
        itemPainting::paintIcon(painter, rect, glyph, Qt::white, 16);
    };
    if (!at.call.isNull())
        roundButton(at.call, materialIcon::phone, kCustomerCardCallGreen);
    if (!at.email.isNull())
        roundButton(at.email, materialIcon::email, theme.scheme.primary);
    painter->restore();
}

} // namespace quorvane
