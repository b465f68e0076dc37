/*
 * Measures, hit-tests and paints one member from the values the model gives by role. The height,
 * the button's area and the drawing start from the same margin and the same manageable flag, so
 * they have to change together. Painting settles the right side first, the button and then the
 * badge, and gives the name and the date what is left. The delegate keeps only its form, which
 * chooses between an outline and a divider.
 */
#include "team/ui/TeamMemberDelegate.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "team/logic/TeamFormat.h"
#include "team/ui/RoleBadge.h"
#include "team/ui/TeamMemberListModel.h"
#include "team/ui/TeamWidgets.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {
namespace teamMemberDelegateTexts {
constexpr TextPair you{"You", "Вие"};
// The trailing space matters: the formatted date is appended directly.
constexpr TextPair joined{"Joined ", "Присъединяване: "};
} // namespace teamMemberDelegateTexts

constexpr int kMemberMargin = 9;
// Shared by the gaps between avatar and text, badge and button, name and "You", and the two text
// lines.
constexpr int kMemberSpacing = 6;
constexpr int kMemberAvatar = 40;
// The more button as the theme draws tool buttons: 40 px at least and 8 px of padding.
constexpr int kMemberButton = 56;

// Takes the font by value, so the item's own font stays as it was. The chip is measured and
// painted with this font; using different ones would make the text miss its box.
QFont memberYouFont(QFont font)
{
    font.setPixelSize(11);
    return font;
}

// A row with a button is taller: 56 px of content against 40, which with both margins makes 74 and
// 58.
int memberContentHeight(const QModelIndex& index)
{
    return index.data(TeamMemberListModel::manageableRole).toBool() ? kMemberButton : kMemberAvatar;
}

QRect memberInner(const QRect& frame)
{
    return frame.adjusted(kMemberMargin, kMemberMargin, -kMemberMargin, -kMemberMargin);
}

} // namespace

TeamMemberDelegate::TeamMemberDelegate(Form form, QObject* parent) : ItemDelegate(parent), m_form(form)
{
}

QSize TeamMemberDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return itemSize(option, index, memberContentHeight(index) + 2 * kMemberMargin);
}

QList<ItemDelegate::Area> TeamMemberDelegate::areas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.data(TeamMemberListModel::manageableRole).toBool())
        return {};
    const QRect inner = memberInner(itemFrame(option, index));
    // QRect::right() is the last pixel inside, hence the + 1: with inner.right() at 299 the button
    // starts at 244 and covers 244 to 299.
    return {{more, QRect(inner.right() - kMemberButton + 1, inner.top(), kMemberButton, kMemberButton), {}}};
}

void TeamMemberDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme& theme = themeOf(option.widget);
    const AppStrings& strings = AppStrings::of(option.widget);
    const QRect frame = itemFrame(option, index);
    const QRect inner = memberInner(frame);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_form == Form::card) {
        painter->setPen(QPen(theme.scheme.outlineVariant, 1));
        painter->setBrush(Qt::NoBrush);
        // Half a pixel inwards, the 1 px pen covers whole pixels instead of blurring across two.
        painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    } else if (index.row() + 1 < index.model()->rowCount()) {
        // The divider in the middle of the gap below, in the text colour as the theme draws lines.
        painter->fillRect(QRect(frame.left(), (frame.bottom() + option.rect.bottom()) / 2, frame.width(), 1), theme.scheme.onSurface);
    }

    const QString name = index.data(Qt::DisplayRole).toString();
    // The + 1 makes up for center() rounding down: in a 56 px content height it leaves 8 px above
    // and 8 below.
    const QRect avatar(inner.left(), inner.center().y() - kMemberAvatar / 2 + 1, kMemberAvatar, kMemberAvatar);
    const QImage picture = index.data(TeamMemberListModel::avatarRole).value<QImage>();
    // The model answers a null image both for a member without a picture address and for one whose
    // picture has not arrived, so the letter stands in for either.
    if (!picture.isNull()) {
        // The stored picture fills the circle, cut to a square around its centre.
        const int side = std::min(picture.width(), picture.height());
        // A 300 x 200 picture gives a side of 200 starting at x 50, so it is cropped and not
        // stretched.
        const QRect source((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
        QPainterPath circle;
        circle.addEllipse(QRectF(avatar));
        // A nested save, because the circular clip would otherwise cut off the badge and the texts
        // painted later.
        painter->save();
        painter->setClipPath(circle);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(avatar), picture, source);
        painter->restore();
    } else {
        itemPainting::paintAvatar(painter, QRectF(avatar), name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                                  theme.scheme.primaryContainer, theme.scheme.onPrimaryContainer,
                                  itemPainting::withWeight(option.font, QFont::DemiBold));
    }

    int right = inner.right();
    // Asks areas() instead of computing the rectangle again, so the button is drawn where it is
    // hit. The base class's Area is spelled out because this class's enum of the same name hides
    // it.
    const QList<ItemDelegate::Area> buttons = areas(option, index);
    if (!buttons.isEmpty()) {
        paintIconButton(painter, option, buttons.front().rect, materialIcon::moreVert, theme.scheme.onSurfaceVariant);
        right = buttons.front().rect.left() - kMemberSpacing;
    }
    const RoleBadgeKind kind = roleBadgeKind(index.data(TeamMemberListModel::roleRole).toString());
    const QString roleText = roleBadgeText(kind, strings.language());
    const QFont badgeFont = itemPainting::withWeight(option.font, QFont::DemiBold);
    const QSize badgeSize = itemPainting::chipSize(roleText, badgeFont, QMargins(12, 2, 12, 2));

    // The name's line and the date's share the height, 6 px apart.
    const int left = avatar.right() + 1 + kMemberSpacing;
    // Content of 40 px gives two lines of 17, content of 56 two of 25; each text is then centred
    // in its half.
    const int half = (inner.height() - kMemberSpacing) / 2;
    const QFontMetrics metrics(option.font);
    const int nameTop = inner.top() + (half - metrics.height()) / 2;
    const QString joinedText = strings(teamMemberDelegateTexts::joined)
        + formatJoinedDate(Instant::fromDateTime(index.data(TeamMemberListModel::joinedRole).toDateTime()), strings.language());
    // The badge stands between the two lines; where the date would be cut beside it (a narrow
    // list, a longer language), it moves up beside the name and the date takes the whole width.
    const bool dateFitsBesideBadge = metrics.horizontalAdvance(joinedText) <= right - badgeSize.width() - kMemberSpacing - left;
    const int badgeTop = dateFitsBesideBadge ? inner.center().y() - badgeSize.height() / 2 + 1
                                             : nameTop + (metrics.height() - badgeSize.height()) / 2;
    const QRect badge(right - badgeSize.width() + 1, badgeTop, badgeSize.width(), badgeSize.height());
    const RoleBadgeColors colors = roleBadgeColors(kind, theme.scheme);
    itemPainting::paintChip(painter, badge, roleText, badgeFont, colors.back, colors.fore, 10);
    const int textRight = badge.left() - kMemberSpacing;
    const int dateRight = dateFitsBesideBadge ? textRight : right;
    const QString shownName = name.isEmpty() ? strings(commonTexts::unknown) : name;
    const bool self = index.data(TeamMemberListModel::isSelfRole).toBool();
    const QString you = strings(teamMemberDelegateTexts::you);
    const QSize youSize = itemPainting::chipSize(you, memberYouFont(option.font), QMargins(9, 2, 9, 2));
    // Room for the "You" chip is set aside before the name gets its width, so a long name cannot
    // push the chip under the badge. With 150 px free and a chip of 35, the name gets at most 109.
    // The inner max keeps the width from going negative in a very narrow list.
    const int nameWidth = std::min(metrics.horizontalAdvance(shownName), std::max(0, textRight - left - (self ? youSize.width() + kMemberSpacing : 0)));
    itemPainting::paintText(painter, QRect(left, nameTop, nameWidth, metrics.height()), shownName, option.font, theme.scheme.onSurface);
    if (self) {
        const QRect chip(left + nameWidth + kMemberSpacing, nameTop + (metrics.height() - youSize.height()) / 2, youSize.width(),
                         youSize.height());
        itemPainting::paintChip(painter, chip, you, memberYouFont(option.font), theme.scheme.secondaryContainer,
                                theme.scheme.onSecondaryContainer, 8);
    }
    const QRect date(left, inner.top() + half + kMemberSpacing + (half - metrics.height()) / 2, std::max(0, dateRight - left),
                     metrics.height());
    itemPainting::paintText(painter, date, joinedText, option.font, theme.scheme.onSurfaceVariant);
    painter->restore();
}

} // namespace quorvane
