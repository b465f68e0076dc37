/*
 * Measures and paints the rows of a worker list, which are either group heads or worker cards, and
 * reports the areas of a card that can be pressed. The card's geometry comes from a single
 * function used for measuring, painting and hit areas alike, so a part moved there moves in all
 * three. Texts and states are read from the model's roles at each call.
 */
#include "people/ui/WorkerCardDelegate.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/ui/WorkerAvatar.h"
#include "people/ui/WorkerListModel.h"
#include "people/ui/WorkerStatusPieces.h"
#include "people/ui/WorkerViewPieces.h"

#include <QPainter>

namespace quorvane {

namespace {

const QColor kCardCallGreen(0x4C, 0xAF, 0x50);
const QColor kCardEmailBlue(0x21, 0x96, 0xF3);

constexpr int kCardMargin = 10;
constexpr int kCardSpacing = 6;
constexpr int kCardAvatar = 44;
constexpr int kCardContactLine = 32;
constexpr int kCardActionHeight = 54;
constexpr int kCardMoreWidth = 62;
// The 32-pixel key is drawn 8 below the frame's top, which leaves 4 beneath it in a frame of this
// height.
constexpr int kCardGroupHead = 44;
constexpr int kCardGroupKey = 32;

bool isWorkerGroupHead(const QModelIndex& index)
{
    return index.data(WorkerListModel::kindRole).toInt() == int(WorkerListModel::Kind::groupHead);
}

QString workerCardText(const QModelIndex& index, int role)
{
    return index.data(role).toString();
}

QFont cardFontItalic(QFont font)
{
    font.setItalic(true);
    return font;
}

// Where each part of a worker's card stands in its frame.
struct WorkerCardLayout {
    // Its height follows from the content and not from the frame handed in.
    QRect card;
    QRect avatar;
    QRect name;
    QRect job;
    QRect badge;
    // Stays a null rectangle when the worker has no phone; the email line works the same way.
    QRect phoneLine;
    QRect emailLine;
    // Set only when both phone and email are missing.
    QRect noContact;
    // Placed even without a phone, because the action bar keeps its three tiles on every card.
    QRect call;
    QRect email;
    QRect more;
};

// Lays the parts out downwards from the frame's top, using its position and width but not its
// height. The card's bottom is set last, from the action bar, which is why sizeHint can pass a
// frame of height 0.
WorkerCardLayout workerCardLayout(const QStyleOptionViewItem& option, const QModelIndex& index, const QRect& frame)
{
    const AppStrings& strings = AppStrings::of(option.widget);
    const bool hasJob = !index.data(WorkerListModel::jobTitleRole).toString().isEmpty();
    // A missing job title is measured as the italic placeholder. paint() makes the same choice of
    // text and font, and the two must agree or the text would not fit its rectangle.
    const QString job = hasJob ? index.data(WorkerListModel::jobTitleRole).toString() : strings(peopleSharedTexts::noJobTitle);
    const QFont nameFont = itemPainting::withWeight(option.font, QFont::DemiBold);
    const QFont jobFont = hasJob ? option.font : cardFontItalic(option.font);
    const QFont badgeFont = itemPainting::withWeight(option.font, QFont::DemiBold);
    const QFontMetrics metrics(option.font);

    WorkerCardLayout at;
    at.card = frame;
    const int left = at.card.left() + kCardMargin;
    // QRect::right() is the last pixel inside, not the edge after it, so widths below add 1. A
    // frame 300 wide at 0 gives left 10, right 289 and a content width of 280.
    const int right = at.card.right() - kCardMargin;
    int top = at.card.top() + kCardMargin;
    at.avatar = QRect(left, top, kCardAvatar, kCardAvatar);
    const QString status = workerStatusText(strings, index.data(WorkerListModel::activeRole).toBool());
    // 8 before the dot, 8 for the dot, 6 after it, then the text and 10 at the end: a 40-pixel
    // text makes a badge 72 wide.
    const QSize badge(8 + 8 + 6 + QFontMetrics(badgeFont).horizontalAdvance(status) + 10, QFontMetrics(badgeFont).height() + 4);
    at.badge = QRect(right - badge.width() + 1, top, badge.width(), badge.height());
    const int namesLeft = at.avatar.right() + 1 + kCardSpacing;
    // The name and job share what is left between avatar and badge; on a very narrow card this
    // stops at 0 instead of going negative.
    const int namesWidth = std::max(0, at.badge.left() - kCardSpacing - namesLeft);
    // The last argument here and for the job matches the one paint() gives to paintText; they have
    // to change together, or measured and drawn text may differ.
    const int nameHeight = itemPainting::textHeight(index.data(Qt::DisplayRole).toString(), nameFont, namesWidth, 10);
    const int jobHeight = itemPainting::textHeight(job, jobFont, namesWidth, 10);
    at.name = QRect(namesLeft, top, namesWidth, nameHeight);
    at.job = QRect(namesLeft, top + nameHeight + kCardSpacing, namesWidth, jobHeight);
    // The tallest of the three columns decides. With 18-pixel lines the texts need 18 + 6 + 18 =
    // 42, so the 44-pixel avatar wins; a name wrapped to 36 makes it 60.
    top += std::max({kCardAvatar, nameHeight + kCardSpacing + jobHeight, badge.height()}) + kCardSpacing;

    const bool phone = !workerCardText(index, WorkerListModel::phoneRole).isEmpty();
    const bool email = !workerCardText(index, WorkerListModel::emailRole).isEmpty();
    // A missing value takes no space, so everything below moves up by 38 pixels, a line and its
    // spacing.
    if (phone) {
        at.phoneLine = QRect(left, top, right - left + 1, kCardContactLine);
        top += kCardContactLine + kCardSpacing;
    }
    if (email) {
        at.emailLine = QRect(left, top, right - left + 1, kCardContactLine);
        top += kCardContactLine + kCardSpacing;
    }
    if (!phone && !email) {
        at.noContact = QRect(left, top, right - left + 1, metrics.height());
        top += metrics.height() + kCardSpacing;
    }
    // Call and email split what the third tile and two gaps leave: of 280 pixels, (280 - 62 - 12)
    // / 2 = 103 each. The third tile is placed from the right edge, so a pixel lost in the
    // division only widens the gap before it.
    const int shared = std::max(0, (right - left + 1 - kCardMoreWidth - 2 * kCardSpacing) / 2);
    at.call = QRect(left, top, shared, kCardActionHeight);
    at.email = QRect(at.call.right() + 1 + kCardSpacing, top, shared, kCardActionHeight);
    at.more = QRect(right - kCardMoreWidth + 1, top, kCardMoreWidth, kCardActionHeight);
    // sizeHint reads this height, so the bottom margin has to be included here.
    at.card.setBottom(at.more.bottom() + kCardMargin);
    return at;
}

// A tile of the action bar: its colour's tint behind the icon and label, or greyed out.
void paintWorkerCardAction(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, char16_t glyph,
                 const QString& label, const QColor& color, bool enabled)
{
    const AppTheme& theme = themeOf(option.widget);
    const QColor ink = enabled ? color : withAlpha(theme.scheme.onSurface, 0.5);
    const QColor fill = enabled ? withAlpha(color, 0.12) : theme.scheme.surfaceVariant;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect), 8, 8);
    // The icons at a tool button's small icon size.
    if (label.isEmpty()) {
        // A tile without a label hands its whole rectangle to the icon.
        itemPainting::paintIcon(painter, rect, glyph, ink, 16);
    } else {
        const QRect icon(rect.left() + 12, rect.center().y() - 7, 16, 16);
        itemPainting::paintIcon(painter, icon, glyph, ink, 16);
        const QFont font = itemPainting::withWeight(option.font, QFont::DemiBold);
        // In a tile 103 wide the icon ends at 27 and the text starts at 29 with 63 pixels; a
        // longer label is cut with an ellipsis, and a very narrow tile gives width 0.
        const QRect text(icon.right() + 2, rect.top(), std::max(0, rect.right() - icon.right() - 12), rect.height());
        painter->setFont(font);
        painter->setPen(ink);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(label, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

// A contact value: its icon, the value and a chevron.
void paintWorkerContactLine(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, char16_t glyph,
                      const QString& value)
{
    const AppTheme& theme = themeOf(option.widget);
    itemPainting::paintIcon(painter, QRect(rect.left() + 8, rect.top(), 18, rect.height()), glyph, theme.scheme.primary, 18);
    itemPainting::paintIcon(painter, QRect(rect.right() - 8 - 17, rect.top(), 18, rect.height()), materialIcon::chevronRight,
                            theme.palette.neutral400, 18);
    const QFontMetrics metrics(option.font);
    // Each side reserves 8 + 18 + 6 = 32 pixels for its icon, so a line of 280 leaves 216 for the
    // value. The rectangle is only as tall as the text and is centred in the line.
    const QRect text(rect.left() + 8 + 18 + kCardSpacing, rect.center().y() - metrics.height() / 2,
                     std::max(0, rect.width() - 2 * (8 + 18 + kCardSpacing)), metrics.height());
    itemPainting::paintText(painter, text, value, option.font, theme.scheme.onSurface);
}

void paintWorkerGroupHead(QPainter* painter, const QStyleOptionViewItem& option, const QRect& frame, const QModelIndex& index)
{
    const AppTheme& theme = themeOf(option.widget);
    const QRect key(frame.left() + 4, frame.top() + 8, kCardGroupKey, kCardGroupKey);
    QFont bold = option.font;
    bold.setBold(true);
    itemPainting::paintAvatar(painter, QRectF(key), index.data(Qt::DisplayRole).toString(), withAlpha(theme.scheme.primary, 0.10),
                              theme.scheme.primary, bold);
    // The group's size comes from its own role and is drawn right of the round key, for example as
    // "(12)".
    const QString count = u'(' + QString::number(index.data(WorkerListModel::groupCountRole).toInt()) + u')';
    painter->save();
    painter->setFont(option.font);
    painter->setPen(theme.scheme.onSurface);
    painter->drawText(QRect(key.right() + 1 + kCardSpacing, key.top(), frame.width(), key.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      count);
    painter->restore();
}

} // namespace

QSize WorkerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isWorkerGroupHead(index))
        return itemSize(option, index, kCardGroupHead);
    // A trial layout at the item's width gives the height, so wrapped names and extra contact
    // lines enlarge the row. Wrapping depends on the width, so itemWidth has to agree with the
    // frame paint() gets from itemFrame.
    return itemSize(option, index, workerCardLayout(option, index, QRect(0, 0, itemWidth(option), 0)).card.height());
}

// A group head offers an empty rectangle, so it has nothing to tap; a card offers its whole frame.
QRect WorkerCardDelegate::tapRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return isWorkerGroupHead(index) ? QRect() : itemFrame(option, index);
}

// Lists the parts of a card that react on their own, with their tooltips. The rectangles come from
// the same layout and frame as in paint(), so they match what is drawn.
QList<ItemDelegate::Area> WorkerCardDelegate::areas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isWorkerGroupHead(index))
        return {};
    const AppStrings& strings = AppStrings::of(option.widget);
    const WorkerCardLayout at = workerCardLayout(option, index, itemFrame(option, index));
    const QString phoneValue = workerCardText(index, WorkerListModel::phoneRole);
    const QString emailValue = workerCardText(index, WorkerListModel::emailRole);
    QList<ItemDelegate::Area> found{{name, at.name, {}}};
    if (!phoneValue.isEmpty()) {
        found.append({phoneLine, at.phoneLine, contactActionToolTip(strings, phoneValue)});
        found.append({call, at.call, strings(commonTexts::call)});
    } else {
        // A tile without a number is reported as inert and not left out, which keeps it distinct
        // from the surrounding card, itself a tap target. It keeps the same tooltip.
        found.append({inertAction, at.call, strings(commonTexts::call)});
    }
    if (!emailValue.isEmpty()) {
        found.append({emailLine, at.emailLine, contactActionToolTip(strings, emailValue)});
        found.append({email, at.email, strings(commonTexts::email)});
    } else {
        found.append({inertAction, at.email, strings(commonTexts::email)});
    }
    found.append({more, at.more, {}});
    return found;
}

void WorkerCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isWorkerGroupHead(index)) {
        paintWorkerGroupHead(painter, option, itemFrame(option, index), index);
        return;
    }
    const AppTheme& theme = themeOf(option.widget);
    const AppStrings& strings = AppStrings::of(option.widget);
    const WorkerCardLayout at = workerCardLayout(option, index, itemFrame(option, index));
    const bool active = index.data(WorkerListModel::activeRole).toBool();
    const QString name = index.data(Qt::DisplayRole).toString();
    const bool hasJob = !index.data(WorkerListModel::jobTitleRole).toString().isEmpty();
    const QString phoneValue = workerCardText(index, WorkerListModel::phoneRole);
    const QString emailValue = workerCardText(index, WorkerListModel::emailRole);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(withAlpha(theme.scheme.outlineVariant, 0.2), 1));
    painter->setBrush(theme.scheme.surface);
    // The inset of half a pixel centres the 1-pixel outline on whole pixels, so it is not smeared
    // across two.
    painter->drawRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->restore();

    paintWorkerAvatar(painter, QRectF(at.avatar), workerInitialsAvatar(name, active, theme.palette), option.font);
    itemPainting::paintText(painter, at.name, name, itemPainting::withWeight(option.font, QFont::DemiBold), theme.scheme.onSurface, 10);
    itemPainting::paintText(painter, at.job, hasJob ? index.data(WorkerListModel::jobTitleRole).toString() : strings(peopleSharedTexts::noJobTitle),
                            hasJob ? option.font : cardFontItalic(option.font), hasJob ? theme.scheme.onSurface : theme.palette.neutral500, 10);

    const WorkerStatusLook status = workerStatusLook(active, WorkerStatusBadge::Form::card, theme.palette);
    const QFont badgeFont = itemPainting::withWeight(option.font, QFont::DemiBold);
    // The chip gets an empty text because the label must start after the dot; dot and label are
    // drawn on top of it below.
    itemPainting::paintChip(painter, at.badge, QString(), badgeFont, status.fill, status.ink, 10);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(status.dot);
    painter->drawEllipse(QRectF(at.badge.left() + 8, at.badge.center().y() - 3.5, 8, 8));
    painter->setFont(badgeFont);
    painter->setPen(status.ink);
    // The insets repeat the sum behind the badge's width in workerCardLayout: 22 on the left, 10
    // on the right. A change there has to be made here too.
    painter->drawText(at.badge.adjusted(8 + 8 + 6, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      workerStatusText(strings, active));
    painter->restore();

    if (!phoneValue.isEmpty())
        paintWorkerContactLine(painter, option, at.phoneLine, materialIcon::phone, phoneValue);
    if (!emailValue.isEmpty())
        paintWorkerContactLine(painter, option, at.emailLine, materialIcon::mail, emailValue);
    if (phoneValue.isEmpty() && emailValue.isEmpty())
        itemPainting::paintText(painter, at.noContact, strings(peopleSharedTexts::noContactInformation), cardFontItalic(option.font),
                                theme.scheme.onSurface);

    // Both tiles are drawn on every card; an empty value only greys them, in step with the inert
    // areas.
    paintWorkerCardAction(painter, option, at.call, materialIcon::phone, strings(commonTexts::call), kCardCallGreen, !phoneValue.isEmpty());
    paintWorkerCardAction(painter, option, at.email, materialIcon::mail, strings(commonTexts::email), kCardEmailBlue, !emailValue.isEmpty());
    // The empty label selects the icon-only form, and this tile is enabled whatever contact data
    // exist.
    paintWorkerCardAction(painter, option, at.more, materialIcon::moreVert, QString(), theme.palette.neutral600, true);
}

} // namespace quorvane
