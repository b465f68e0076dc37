/*
 * Paints a customer row and works out where its buttons and texts lie. The small geometry helpers
 * at the top are shared by paint(), areas() and helpEvent(), so what is drawn, what can be clicked
 * and where the tooltip appears agree. areas() describes the row at rest, and paint() shifts those
 * rectangles by the distance the row has been swiped. A change to a size or margin therefore
 * belongs in the helpers, not in one of the methods.
 */
#include "partners/ui/CustomerRowDelegate.h"

#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ThemeAccess.h"
#include "partners/customers/CustomerProfileRules.h"
#include "partners/ui/CustomerRowsModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace quorvane {

namespace {

// In a frame 64 high the avatar of 40 and the buttons of 32 fit with space above and below, and
// the text column keeps 44 after its margins of 10.
constexpr int kCustomerRowHeight = 64;
constexpr int kCustomerRowButton = 32;

// The end button in `slot` (0 the last) of the row drawn at `rect`.
QRect customerRowButton(const QRect& rect, int slot)
{
    // Slots count from the end of the row, 36 pixels apart. In a frame from x 0 to 299, slot 0
    // covers 260 to 291 and slot 1 covers 224 to 255, which leaves 4 pixels between them and 8 at
    // the edge. The + 1 below is needed because QRect::right() is the last pixel inside the
    // rectangle.
    const int right = rect.right() - 8 - slot * (kCustomerRowButton + 4);
    return QRect(right - kCustomerRowButton + 1, rect.center().y() - kCustomerRowButton / 2, kCustomerRowButton, kCustomerRowButton);
}

// Both paint() and helpEvent() take the font from here. If they differed, the tooltip would
// measure another width than the one drawn.
QFont customerNameFont(const AppTheme& theme)
{
    QFont font = theme.font(TextStyleRole::bodyLarge);
    font.setWeight(QFont::Medium);
    return font;
}

QRect customerRowAvatar(const QRect& rect)
{
    return QRect(rect.left() + 12, rect.center().y() - 20, 40, 40);
}

// The name and e-mail column of the row drawn at `rect`, beside its avatar, ending before `buttonsLeft`.
QRect customerRowText(const QRect& rect, int buttonsLeft)
{
    const int left = customerRowAvatar(rect).right() + 12;
    // With the frame starting at 0 and the first button at 224, the column starts at 63 and is 224
    // - 5 - 63 = 156 wide. In a very narrow row the difference turns negative, and the width is
    // held at 0.
    return QRect(left, rect.top() + 10, std::max(0, buttonsLeft - 5 - left), rect.height() - 20);
}

} // namespace

CustomerRowDelegate::CustomerRowDelegate(bool withDeleteButton, QObject* parent)
    : ItemDelegate(parent), m_withDelete(withDeleteButton)
{
}

QSize CustomerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height does not depend on the customer, which matters because CustomerRowsView turns on
    // uniform item sizes.
    return itemSize(option, index, kCustomerRowHeight);
}

// Edit comes first in the list and is the leftmost button in both cases: it moves to slot 1 when
// the bin takes slot 0. paint() and helpEvent() rely on this when they use front() as the end of
// the text column.
QList<ItemDelegate::Area> CustomerRowDelegate::areas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect frame = itemFrame(option, index);
    if (!m_withDelete)
        return {{edit, customerRowButton(frame, 0), {}}};
    return {{edit, customerRowButton(frame, 1), {}}, {remove, customerRowButton(frame, 0), {}}};
}

void CustomerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme& theme = themeOf(option.widget);
    const QString name = index.data(Qt::DisplayRole).toString();
    const bool selected = index.data(CustomerRowsModel::selectedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect still = itemFrame(option, index);
    const QRect rect = paintSwipeGround(painter, option, index, still);
    // A displaced row gets an opaque ground first. The selection and hover tints below are
    // translucent and would otherwise let the swipe ground show through the row.
    if (rect != still)
        painter->fillRect(rect, theme.scheme.surface);
    if (selected) {
        painter->fillRect(rect, withAlpha(theme.scheme.primary, 0.1));
        painter->fillRect(QRect(rect.left(), rect.top(), 3, rect.height()), theme.scheme.primary);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(rect, withAlpha(theme.scheme.onSurface, 0.04));
    }
    const QRect avatar = customerRowAvatar(rect);
    QFont letterFont = option.font;
    letterFont.setBold(true);
    letterFont.setPixelSize(16);
    itemPainting::paintAvatar(painter, QRectF(avatar), customerAvatarLetter(name), selected ? theme.scheme.primary : theme.scheme.surfaceVariant,
                              selected ? theme.scheme.onPrimary : theme.scheme.onSurfaceVariant, letterFont);

    const QList<ItemDelegate::Area> buttons = areas(option, index);
    // areas() answers for the resting row, so its rectangles are moved along here: a row displaced
    // by 80 to the left gives a shift of -80, and a button at 260 is drawn at 180.
    const int shift = rect.left() - still.left();
    const QRect text = customerRowText(rect, buttons.front().rect.left() + shift);
    const QFont nameFont = customerNameFont(theme);
    itemPainting::paintText(painter, QRect(text.left(), text.top(), text.width(), QFontMetrics(nameFont).height()), name, nameFont,
                            theme.scheme.onSurface);
    const QFont emailFont = theme.font(TextStyleRole::bodySmall);
    const int emailHeight = QFontMetrics(emailFont).height();
    // The name hangs from the top of the column and the e-mail stands at its bottom, so each line
    // takes its height from its own font.
    itemPainting::paintText(painter, QRect(text.left(), text.bottom() - emailHeight, text.width(), emailHeight),
                            index.data(CustomerRowsModel::emailRole).toString(), emailFont, theme.scheme.onSurfaceVariant);
    for (const ItemDelegate::Area& button : buttons) {
        const bool isEdit = button.id == edit;
        itemPainting::paintIcon(painter, button.rect.translated(shift, 0), isEdit ? materialIcon::edit : materialIcon::deleteOutline,
                                isEdit ? theme.scheme.onSurfaceVariant : theme.scheme.error, 20);
    }
    painter->restore();
}

bool CustomerRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // A list narrowed to its share of the window ends a long name in an ellipsis: pointed at, the
    // name reads whole. Elsewhere the row's own tooltip, the e-mail.
    if (event->type() == QEvent::ToolTip) {
        const QFont font = customerNameFont(themeOf(option.widget));
        const QRect frame = itemFrame(option, index);
        const QRect text = customerRowText(frame, areas(option, index).front().rect.left());
        // The same rectangle in which paint() draws the name of a row at rest.
        const QRect line(text.left(), text.top(), text.width(), QFontMetrics(font).height());
        const QString name = index.data(Qt::DisplayRole).toString();
        // A name that fits needs no tooltip of its own and falls through to the base class, as
        // does a pointer beside the line. Passing `line` to showText() makes the tooltip vanish
        // once the pointer leaves it.
        if (line.contains(event->pos()) && QFontMetrics(font).horizontalAdvance(name) > line.width()) {
            QToolTip::showText(event->globalPos(), plainToolTip(name), view->viewport(), line);
            return true;
        }
    }
    return ItemDelegate::helpEvent(event, view, option, index);
}

} // namespace quorvane
