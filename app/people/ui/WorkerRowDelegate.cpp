/*
 * Paints one worker per list item, as a flat pane row or as a bordered card, and reports where its
 * buttons lie. The size, the areas and the painting all take their margins from the form set at
 * construction. One helper turns a frame and a slot into a button rectangle; the areas hand those
 * rectangles out and the painting reads them back, so the icons drawn and the areas reported come
 * from the same calculation. The areas describe the resting frame, and the painting adds the swipe
 * offset itself.
 */
#include "people/ui/WorkerRowDelegate.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/ui/WorkerAvatar.h"
#include "people/ui/WorkerListModel.h"

#include <QPainter>

namespace quorvane {

namespace {

constexpr int kRowButton = 56;
constexpr int kRowSpacing = 6;
// The row's content margins and the card's.
constexpr QMargins kRowMargins(8, 6, 4, 6);
constexpr QMargins kRowCardMargins(11, 11, 11, 11);
constexpr int kRowSelectionBar = 3;

} // namespace

WorkerRowDelegate::WorkerRowDelegate(Form form, QObject* parent) : ItemDelegate(parent), m_form(form)
{
}

// Slots count from the right edge, each 62 pixels (56 + 6) further left. In a pane frame whose
// right() is 299, slot 0 covers x 240 to 295 and slot 1 starts at x 178.
QRect WorkerRowDelegate::buttonRect(const QRect& frame, int slot) const
{
    const QMargins margins = m_form == Form::paneRow ? kRowMargins : kRowCardMargins;
    const int right = frame.right() - margins.right() - slot * (kRowButton + kRowSpacing);
    // QRect::right() and center() count the last pixel as inside, hence both + 1. A pane frame of
    // height 68 at y 0 has its centre at 33, so the button starts at 6 and leaves 6 pixels above
    // and below.
    return QRect(right - kRowButton + 1, frame.center().y() - kRowButton / 2 + 1, kRowButton, kRowButton);
}

QSize WorkerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QMargins margins = m_form == Form::paneRow ? kRowMargins : kRowCardMargins;
    // The button sets the height: 56 plus the vertical margins asks for 68 in a pane row and 78 in
    // a card.
    return itemSize(option, index, kRowButton + margins.top() + margins.bottom());
}

// The leftmost button must come first in the list, because paint ends the text at the first entry.
QList<ItemDelegate::Area> WorkerRowDelegate::areas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppStrings& strings = AppStrings::of(option.widget);
    const QRect frame = itemFrame(option, index);
    if (m_form == Form::compactCard)
        return {{edit, buttonRect(frame, 0), strings(commonTexts::edit)}};
    return {{edit, buttonRect(frame, 1), strings(commonTexts::edit)},
            {remove, buttonRect(frame, 0), strings(commonTexts::deleteText)}};
}

void WorkerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme& theme = themeOf(option.widget);
    const AppStrings& strings = AppStrings::of(option.widget);
    const bool pane = m_form == Form::paneRow;
    const bool selected = pane && index.data(WorkerListModel::selectedRole).toBool();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QVariant job = index.data(WorkerListModel::jobTitleRole);
    // The pen, brush and render hint changed below would otherwise carry over to the next item
    // drawn with this painter.
    painter->save();
    const QRect still = itemFrame(option, index);
    QRect frame = paintSwipeGround(painter, option, index, still);
    // The buttons move with the card while it is swiped.
    const int shift = frame.left() - still.left();
    QMargins margins = pane ? kRowMargins : kRowCardMargins;
    if (pane) {
        if (selected) {
            painter->fillRect(frame, withAlpha(theme.scheme.primary, 0.10));
            painter->fillRect(QRect(frame.left(), frame.top(), kRowSelectionBar, frame.height()), theme.scheme.primary);
            // Moves the avatar and the text clear of the bar: the left margin grows from 8 to 11.
            margins.setLeft(margins.left() + kRowSelectionBar);
        }
    } else {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(withAlpha(theme.scheme.outlineVariant, 0.2), 1));
        painter->setBrush(theme.scheme.surface);
        // A 1 pixel pen is centred on its path, so the half pixel inset keeps the whole outline
        // inside the frame.
        painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const QRect inner = frame.marginsRemoved(margins);
    const int avatarSize = pane ? 36 : 40;
    const QRect avatar(inner.left(), inner.center().y() - avatarSize / 2 + 1, avatarSize, avatarSize);
    const WorkerAvatarLook look = pane
        ? workerLetterAvatar(name, selected ? theme.scheme.primary : theme.palette.neutral500, QColor(Qt::white))
        : workerLetterAvatar(name, theme.scheme.primary, theme.scheme.onPrimary);
    paintWorkerAvatar(painter, QRectF(avatar), look, option.font);

    const QList<ItemDelegate::Area> buttons = areas(option, index);
    const int textLeft = avatar.right() + 1 + kRowSpacing;
    const int textRight = buttons.front().rect.left() + shift - kRowSpacing;
    const int half = inner.height() / 2;
    const QFontMetrics metrics(option.font);
    // Centres one line of text in a band half the inner height. The width stops at 0 when the
    // buttons leave no room.
    const auto line = [&](const QString& text, int top, const QColor& color) {
        const QRect box(textLeft, top + (half - metrics.height()) / 2, std::max(0, textRight - textLeft), metrics.height());
        itemPainting::paintText(painter, box, text, option.font, color);
    };
    line(name, inner.top(), theme.scheme.onSurface);
    // The fallback text stands in for an invalid variant only; a valid but empty job title is
    // drawn empty.
    line(job.isValid() ? job.toString() : strings(peopleSharedTexts::noJobTitle), inner.top() + half,
         pane ? theme.palette.neutral500 : theme.scheme.onSurface);

    for (const ItemDelegate::Area& button : buttons) {
        const bool isEdit = button.id == edit;
        paintIconButton(painter, option, button.rect.translated(shift, 0), isEdit ? materialIcon::edit : materialIcon::deleteOutline,
                        isEdit ? theme.scheme.onSurfaceVariant : theme.scheme.error);
    }
    painter->restore();
}

} // namespace quorvane
