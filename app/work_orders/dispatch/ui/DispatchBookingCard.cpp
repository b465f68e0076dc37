/*
 * Draws the bookings of the dispatch board as two widgets: a card that can be dragged to another
 * place or tapped open, and a smaller unloading chip that can only be tapped. A press on a card
 * holds the board and starts a timer; if the button is still down when it fires, a picture of the
 * card follows the pointer and the drop target under it is lit. The release hands the booking to
 * that target, or counts as a tap that opens the trip when no drag began. The board is held
 * through a flag in the shared context, and each path that ends a press or a drag gives it back
 * through letBoardGo.
 */
#include "work_orders/dispatch/ui/DispatchBookingCard.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvane {

// Grows with larger text but never shrinks below 48: a scale of 1.25 gives 60, while 0.8 still
// gives 48.
double dispatchUnloadingChipHeight(double textScale)
{
    return 48 * std::max(1.0, textScale);
}

QColor dispatchStatusColor(const QWidget* widget, TripStatusEnum status)
{
    const AppPalette& p = AppPalette::of(widget);
    switch (status) {
    case TripStatusEnum::draft: return p.statusDraft;
    case TripStatusEnum::active: return p.statusSent;
    case TripStatusEnum::inProgress: return p.statusUpcoming;
    case TripStatusEnum::completed: return p.statusPaid;
    case TripStatusEnum::cancelled: return p.statusOverdue;
    }
    // Reached only by a value outside the listed cases, which then gets the same colour as an
    // active trip.
    return p.statusSent;
}

DispatchBookingCard::DispatchBookingCard(DispatchBoardContextPtr context, DispatchBooking booking, bool continues,
    bool lastOccupiedDay, double textScale, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_booking(std::move(booking))
    , m_continues(continues)
    , m_last(lastOccupiedDay)
    , m_scale(std::max(1.0, textScale))
{
    setObjectName(u"dispatch-card-"_qs + m_booking.trip.id);
    // The 8 pixels come off after scaling and rounding, so that part stays the same at every text
    // scale. m_scale is at least 1, so small text does not make the card lower.
    setFixedHeight(int(std::round((continues ? kContinuationHeight : kFullHeight) * m_scale)) - 8);
    setMinimumWidth(120);
    setCursor(Qt::OpenHandCursor);
    setInFlight(m_context->inFlight.contains(m_booking.trip.id));
    setToolTip(AppStrings::of(this)(dispatchTexts::cardTooltip));
    setAccessibleName(m_booking.trip.tripNumber);
}

// The drag image is a child of the window, not of the card, so it would stay on screen if the card
// went away in mid-drag. A hold still open is given back here too, or the context would stay
// marked as held.
DispatchBookingCard::~DispatchBookingCard()
{
    removeDragImage();
    letBoardGo();
}

// Marks both the card and the shared context. The card's own flag is what lets letBoardGo tell a
// hold of its own from one it never took.
void DispatchBookingCard::holdBoard()
{
    m_holdingBoard = true;
    m_context->holding = true;
}

// May be called repeatedly: the tap, the end of the hold, the end of a drag and the destructor all
// come here, and only the first call after a hold does anything. The flags are cleared before
// letGo runs, so the callback already sees a board that is free.
void DispatchBookingCard::letBoardGo()
{
    if (!m_holdingBoard)
        return;
    m_holdingBoard = false;
    m_context->holding = false;
    if (m_context->letGo)
        m_context->letGo();
}

void DispatchBookingCard::removeDragImage()
{
    if (!m_image)
        return;
    // Its shadow is drawn outside the picture's own rectangle, which is all that hiding or deleting
    // it paints again: the effect goes first, so that the window draws the shadow's margin anew
    // (else a pale box stays where the card was let go).
    m_image->setGraphicsEffect(nullptr);
    m_image->hide();
    m_image->deleteLater();
    m_image = nullptr;
}

void DispatchBookingCard::setInFlight(bool inFlight)
{
    m_inFlight = inFlight;
    // While it is reassigned the card takes no input at all: no drag, no tap.
    setAttribute(Qt::WA_TransparentForMouseEvents, inFlight);
    applyLook();
}

// Rebuilds the fade from the two state flags, so it must be called after either changes. Dragging
// wins over in flight: 0.3 against 0.55. The widget owns its effect, and setting another one, or
// null, deletes the one before.
void DispatchBookingCard::applyLook()
{
    if (!m_inFlight && !m_dragging) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(m_dragging ? 0.3 : 0.55);
        setGraphicsEffect(effect);
    }
    update();
}

// Gives the same texts in the same order as paintEvent draws them, so a change to one belongs in
// the other. Only the first warning is listed, however many there are.
QStringList DispatchBookingCard::texts() const
{
    const AppStrings& strings = AppStrings::of(this);
    const Trip& trip = m_booking.trip;
    if (m_continues)
        return {trip.tripNumber, strings(m_last ? dispatchTexts::lastOccupiedDay : dispatchTexts::continues)};
    QStringList lines{trip.tripNumber,
        tripStatusLabel(strings, tripStatusEnum(trip)) + u"  "_qs + dispatchBookingDateRange(strings, m_booking),
        dispatchShipperText(strings, trip), dispatchRouteText(strings, m_booking.routeLabel)};
    if (!m_booking.warnings.isEmpty())
        lines.append(dispatchWarningLabel(strings, m_booking.warnings.first()));
    return lines;
}

// Works down the card with y, each painted block adding the height it took. A continuation card
// stops after its number and one line of text; a full card goes on to status, dates, shipper,
// route and first warning.
void DispatchBookingCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = themeOf(this);
    const AppPalette& palette = AppPalette::of(this);
    const AppStrings& strings = AppStrings::of(this);
    const Trip& trip = m_booking.trip;
    const bool warned = !m_booking.warnings.isEmpty();
    const QColor status = dispatchStatusColor(this, tripStatusEnum(trip));
    // Inset by half a pixel so that the one pixel outline falls on whole pixels and is not cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, warned ? withAlpha(theme.scheme.error, 0.18) : palette.neutral50);
    painter.setPen(QPen(warned ? withAlpha(theme.scheme.error, 0.45) : theme.scheme.outlineVariant, 1));
    painter.drawPath(path);
    // The status bar grows with the text up to a scale of 1.5, and never beyond the card less 10
    // pixels above and below. On a full card at scale 2 it asks for 80 * 1.5 = 120 pixels, not
    // 160.
    const int barHeight = int((m_continues ? 40 : 80) * std::min(m_scale, 1.5));
    painter.fillRect(QRectF(8, 10, 4, std::min<double>(barHeight, height() - 20)), status);

    const int left = 20;
    // Room kept at the right for the icons, 20 pixels each. With a warning the drag handle moves
    // from width - 28 to width - 48, and the warning icon takes the place at the edge.
    const int iconsWidth = warned ? 40 : 20;
    const int textWidth = width() - left - 8;
    int y = 8;
    const QFont base = font();
    const QColor onSurface = theme.scheme.onSurface;
    const QColor muted = palette.neutral500;
    if (m_inFlight)
        dispatchPaintProgressRing(painter, QRect(width() - 22, 4, 16, 16), theme.scheme.primary);
    if (m_continues) {
        dispatchPaintIcon(painter, QPoint(left, y), m_last ? materialIcon::flag : materialIcon::arrowForward, 16, muted);
        y += dispatchPaintLines(painter, QRect(left + 20, y, textWidth - 20 - iconsWidth, 0), trip.tripNumber,
            dispatchFont(base, QFont::Black), onSurface, 2);
        dispatchPaintIcon(painter, QPoint(width() - 8 - iconsWidth, 8), materialIcon::dragIndicator, 16, muted);
        if (warned)
            dispatchPaintIcon(painter, QPoint(width() - 28, 8), materialIcon::warning, 16, theme.scheme.error);
        y += 2;
        dispatchPaintLines(painter, QRect(left, y, textWidth, 0),
            strings(m_last ? dispatchTexts::lastOccupiedDay : dispatchTexts::continues), dispatchFont(base, QFont::DemiBold),
            muted, 2);
        return;
    }
    y += dispatchPaintLines(painter, QRect(left, y, textWidth - iconsWidth, 0), trip.tripNumber,
        dispatchFont(base, QFont::Black), onSurface, 2);
    dispatchPaintIcon(painter, QPoint(width() - 8 - iconsWidth, 8), materialIcon::dragIndicator, 16, muted);
    if (warned)
        dispatchPaintIcon(painter, QPoint(width() - 28, 8), materialIcon::warning, 16, theme.scheme.error);
    y += 4;
    const QString statusText = tripStatusLabel(strings, tripStatusEnum(trip));
    const QFont bold = dispatchFont(base, QFont::Bold);
    const int statusWidth = QFontMetrics(bold).horizontalAdvance(statusText);
    // The height is not added to y here, since the date range may still go on this same line.
    dispatchPaintLines(painter, QRect(left, y, textWidth, 0), statusText, bold, status, 1);
    const QString range = dispatchBookingDateRange(strings, m_booking);
    const QFont semi = dispatchFont(base, QFont::DemiBold);
    // The range stays beside the status only if both fit with an 8 pixel gap. In a text width of
    // 172 with a status 60 wide, a range of up to 104 stays on the line; a wider one moves to a
    // line of its own below.
    if (statusWidth + 8 + QFontMetrics(semi).horizontalAdvance(range) <= textWidth) {
        y += dispatchPaintLines(painter, QRect(left + statusWidth + 8, y, textWidth - statusWidth - 8, 0), range, semi,
            palette.neutral600, 1);
    } else {
        y += QFontMetrics(bold).height() + 2;
        y += dispatchPaintLines(painter, QRect(left, y, textWidth, 0), range, semi, palette.neutral600, 1);
    }
    y += 4;
    y += dispatchPaintLines(painter, QRect(left, y, textWidth, 0), dispatchShipperText(strings, trip), base, onSurface, 2);
    y += 2;
    y += dispatchPaintLines(painter, QRect(left, y, textWidth, 0), dispatchRouteText(strings, m_booking.routeLabel), base,
        muted, 2);
    if (warned) {
        y += 2;
        dispatchPaintLines(painter, QRect(left, y, textWidth, 0), dispatchWarningLabel(strings, m_booking.warnings.first()),
            bold, theme.scheme.error, 2);
    }
}

void DispatchBookingCard::changeEvent(QEvent* event)
{
    // The tooltip is stored in the widget, so it has to be set again. The painted texts are looked
    // up at each paint.
    if (event->type() == QEvent::LanguageChange)
        setToolTip(AppStrings::of(this)(dispatchTexts::cardTooltip));
    QWidget::changeEvent(event);
}

void DispatchBookingCard::mousePressEvent(QMouseEvent* event)
{
    if (m_inFlight || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_moved = false;
    m_pressGlobal = event->globalPosition().toPoint();
    // The press must last this long before it becomes a drag: 120 ms on the wide layout, 500 ms
    // otherwise.
    const auto hold = std::chrono::milliseconds(m_context->wide ? 120 : 500);
    // The board is not made again from the press on: a reload during the hold would take the
    // pressed card away, and the drag the user is starting would never begin. A press the hold
    // does not turn into a drag lets the board go when the hold ends, so a release that never
    // comes keeps it no longer.
    holdBoard();
    // The timer can fire after the card has been deleted, so the callback reaches it only through
    // this guarded pointer.
    QPointer<DispatchBookingCard> self(this);
    m_hold = m_context->clock->startTimer(hold, [self] {
        if (!self)
            return;
        if (self->m_pressed && !self->m_inFlight)
            self->beginDrag();
        // Still not dragging means the press ended, the card went in flight or there was no window
        // to drag in.
        if (!self->m_dragging)
            self->letBoardGo();
    });
    event->accept();
}

void DispatchBookingCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint global = event->globalPosition().toPoint();
    // Counts the horizontal and vertical distance together: 3 and 3 is still a tap, 4 and 3 is
    // not. Once set it lasts for the whole press, so coming back to the start does not make it a
    // tap again. It does not stop the hold from turning into a drag.
    if ((global - m_pressGlobal).manhattanLength() > 6)
        m_moved = true;
    if (m_dragging)
        hoverAt(global);
    event->accept();
}

void DispatchBookingCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // Cancelled before anything else, so that a short tap cannot start a drag after the button is
    // up.
    m_hold.cancel();
    if (m_dragging) {
        hoverAt(event->globalPosition().toPoint());
        endDrag(true);
    } else {
        letBoardGo();
        // A tap is a release before any drag began, inside the card and without having moved.
        // Releasing elsewhere just lets the board go.
        if (!m_moved && rect().contains(event->position().toPoint()) && m_context->navigate)
            m_context->navigate(u"/transport/work-orders/edit-trip/"_qs + m_booking.trip.id, true);
    }
    event->accept();
}

void DispatchBookingCard::beginDrag()
{
    QWidget* top = window();
    if (!top)
        return;
    m_dragging = true;
    // The image that follows the pointer: the card at the dragged width, raised with a shadow.
    const QSize size(kDragWidth, height());
    // Sized in device pixels, so the picture is sharp on a dense screen: at a ratio of 2 the
    // pixmap has twice the width and height but is still shown at the card's logical size.
    QPixmap pixmap(size * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    // The card itself is resized for the moment of the rendering, so its text wraps for the
    // dragged width, then gets its own size back. This comes before applyLook, so the picture is
    // not faded along with the card.
    const QSize own = this->size();
    resize(size);
    render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    resize(own);
    m_image = plainTextLabel(top);
    m_image->setObjectName(u"dispatch-drag-image"_qs);
    m_image->setPixmap(pixmap);
    // Keeps the image out of childAt as well; otherwise hoverAt would find the image under the
    // pointer instead of the drop target beneath it.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(m_image);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    m_image->setGraphicsEffect(shadow);
    m_image->resize(size);
    m_image->move(top->mapFromGlobal(m_pressGlobal) - QPoint(kDragWidth / 2, height() / 2));
    m_image->show();
    m_image->raise();
    // Until the release every pointer event is the drag's, whichever widget it was sent to.
    qApp->installEventFilter(this);
    applyLook();
    setCursor(Qt::ClosedHandCursor);
}

// Moves the image, then climbs from the widget under the pointer to the nearest drop target. If
// that one refuses the booking there is no target at all; those further out are not asked. The
// highlight changes only when the target does.
void DispatchBookingCard::hoverAt(const QPoint& globalPos)
{
    QWidget* top = window();
    if (!top)
        return;
    if (m_image)
        m_image->move(top->mapFromGlobal(globalPos) - QPoint(kDragWidth / 2, height() / 2));
    QWidget* under = top->childAt(top->mapFromGlobal(globalPos));
    QWidget* target = nullptr;
    for (QWidget* w = under; w; w = w->parentWidget()) {
        if (auto* candidate = dynamic_cast<DispatchDropTarget*>(w)) {
            target = candidate->acceptsBooking(m_booking) ? w : nullptr;
            break;
        }
    }
    if (target == m_hover)
        return;
    if (auto* old = dynamic_cast<DispatchDropTarget*>(m_hover))
        old->setDropHover(false);
    m_hover = target;
    if (auto* now = dynamic_cast<DispatchDropTarget*>(m_hover))
        now->setDropHover(true);
}

// Swallows moves and releases for the whole application while dragging, so no other widget reacts
// to them. The release is looked at for its position first, because the drop goes to whatever
// hoverAt last found.
bool DispatchBookingCard::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dragging)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        hoverAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_pressed = false;
        hoverAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        endDrag(true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The drag state is cleared before the booking is dropped, so dropBooking runs with the image
// gone, the filter removed and the card's look restored. The board is still held at that point and
// is let go only afterwards.
void DispatchBookingCard::endDrag(bool drop)
{
    qApp->removeEventFilter(this);
    m_dragging = false;
    removeDragImage();
    setCursor(Qt::OpenHandCursor);
    applyLook();
    QPointer<QWidget> target = m_hover;
    m_hover = nullptr;
    if (auto* t = dynamic_cast<DispatchDropTarget*>(target.data())) {
        t->setDropHover(false);
        if (drop)
            t->dropBooking(m_booking);
    }
    letBoardGo();
}

DispatchUnloadingChip::DispatchUnloadingChip(DispatchBoardContextPtr context, DispatchBooking booking, double textScale,
    QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_booking(std::move(booking))
{
    setObjectName(u"dispatch-unloading-"_qs + m_booking.trip.id);
    setFixedHeight(int(std::round(dispatchUnloadingChipHeight(textScale))));
    setCursor(Qt::PointingHandCursor);
}

// Exactly two entries, number first: paintedLines picks them by index.
QStringList DispatchUnloadingChip::texts() const
{
    const AppStrings& strings = AppStrings::of(this);
    return {m_booking.trip.tripNumber, dispatchUnloadingText(strings, m_booking)};
}

QFont DispatchUnloadingChip::numberFont() const
{
    return dispatchFont(font(), QFont::Black);
}

QFont DispatchUnloadingChip::timeFont() const
{
    // A size below the number's: at the body's size "Разтоварване в 10:00" takes more than a day
    // cell's chip has beside its icon, and the time was cut off.
    QFont small = font();
    // Scales by 12/14 but never under 10 pixels: a 14 pixel font gives 12, and a 10 pixel one
    // would give 9 and is kept at 10.
    small.setPixelSize(std::max(10, int(std::lround(QFontInfo(font()).pixelSize() * 12.0 / 14.0))));
    return small;
}

// The number gets one line; the time gets two if the height left allows it, and one even when it
// does not. With a number 20 high and time lines of 15, a chip of 48 leaves 24 and so one line,
// while a chip of 60 leaves 36 and so two.
QList<QStringList> DispatchUnloadingChip::paintedLines() const
{
    const QStringList lines = texts();
    const int width = this->width() - kTextLeft - kTextRight;
    const int room = height() - 4 - QFontMetrics(numberFont()).height();
    const int timeLines = std::clamp(room / std::max(1, QFontMetrics(timeFont()).height()), 1, 2);
    return {dispatchLayOutLines(lines[0], numberFont(), width, 1), dispatchLayOutLines(lines[1], timeFont(), width, timeLines)};
}

void DispatchUnloadingChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppPalette::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, palette.infoTint);
    painter.setPen(QPen(palette.info, 1));
    painter.drawPath(path);
    dispatchPaintIcon(painter, QPoint(8, (height() - 18) / 2), materialIcon::moveToInbox, 18, palette.info);
    const QList<QStringList> lines = paintedLines();
    const QColor ink = palette.neutral900;
    const int used = int(lines[0].size()) * QFontMetrics(numberFont()).height() + int(lines[1].size()) * QFontMetrics(timeFont()).height();
    // Centres the two texts as one block: 35 pixels of text in a height of 48 start at 6. When the
    // text is taller than the chip it starts at 2, so the number stays visible and any excess is
    // at the bottom.
    int y = std::max(2, (height() - used) / 2);
    y += dispatchPaintLaidOut(painter, QPoint(kTextLeft, y), lines[0], numberFont(), ink);
    dispatchPaintLaidOut(painter, QPoint(kTextLeft, y), lines[1], timeFont(), ink);
}

void DispatchUnloadingChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_context->navigate)
        m_context->navigate(u"/transport/work-orders/edit-trip/"_qs + m_booking.trip.id, true);
}

} // namespace quorvane
