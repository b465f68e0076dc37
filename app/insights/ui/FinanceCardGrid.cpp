/*
 * Builds the frame that surrounds a finance card and carries out the drag and drop that swaps two
 * cards. The frame reads its card's view from the layout store once, in its constructor, and
 * writes menu choices and swaps back to the store instead of changing itself. A drag starts in the
 * event filter on the grip, carries the card id as mime data, and ends in the drop handler of the
 * target frame, which asks the store for the swap. The store is held by a guarded pointer, so the
 * menus do nothing once it is gone.
 */
#include "insights/ui/FinanceCardGrid.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/ui/FinanceCardGridParts.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using financeCardGridParts::kCardMime;

char16_t variantIcon(FinanceDashboardCardVariant variant)
{
    return variant == FinanceDashboardCardVariant::list ? materialIcon::list : materialIcon::showChart;
}

// The button colour comes from the parent's theme. InstantPopup opens the menu on press, and the
// style rule removes the small arrow Qt would draw for a button with a menu, leaving just the
// icon.
QToolButton* menuButton(const QString& name, char16_t icon, const QString& tooltip, QWidget* parent)
{
    QToolButton* button = iconToolButton(name, icon, themeOf(parent).scheme.onSurfaceVariant, tooltip, parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    return button;
}

} // namespace

// The order of the result is the order of allFinanceDashboardCardIds(); titles are resolved for
// the language of the strings passed in, so the list must be fetched again after a language
// change.
QList<FinanceDashboardCardEntry> financeDashboardCardCatalogue(const AppStrings& strings)
{
    QList<FinanceDashboardCardEntry> entries;
    for (FinanceDashboardCardId id : allFinanceDashboardCardIds())
        entries.append(financeDashboardCardEntry(id, strings));
    return entries;
}

FinanceDashboardCardEntry financeDashboardCardEntry(FinanceDashboardCardId id, const AppStrings& strings)
{
    using namespace cardGridTexts;
    switch (id) {
    case FinanceDashboardCardId::revenueExpenses:
        return {id, strings(insightsSharedTexts::revenueVsExpenses), materialIcon::showChart, true};
    case FinanceDashboardCardId::invoiceStatus:
        return {id, strings(commonTexts::invoiceStatusDistribution), materialIcon::pieChart, true};
    case FinanceDashboardCardId::financeTypes:
        return {id, strings(commonTexts::type), materialIcon::category, true};
    case FinanceDashboardCardId::paymentCalendar:
        return {id, strings(commonTexts::upcomingPayments), materialIcon::dateRange, false};
    case FinanceDashboardCardId::expenseBreakdown:
        return {id, strings(insightsSharedTexts::expensesByVendor), materialIcon::receipt, false};
    case FinanceDashboardCardId::topCustomers:
        return {id, strings(insightsSharedTexts::topCustomersByRevenue), materialIcon::group, false};
    case FinanceDashboardCardId::fuelExpenditureByTruck:
        return {id, strings(commonTexts::fuelExpenditureByTruck), materialIcon::localGasStation, false};
    case FinanceDashboardCardId::uninvoicedTripAging:
        return {id, strings(insightsSharedTexts::aging), materialIcon::schedule, true};
    }
    // Reached just for a value outside the cases above: the entry then has an empty title, no icon
    // and no view modes.
    return {id, QString(), 0, false};
}

// The id travels as its enum name in UTF-8, which financeCardOfMimeData turns back into an id. The
// caller owns the returned object until it hands it to a QDrag.
QMimeData* financeCardMimeData(FinanceDashboardCardId id)
{
    auto* data = new QMimeData;
    data->setData(kCardMime, enumName(id).toUtf8());
    return data;
}

// Null data and data without the card format both give no id, so the drag handlers can pass in
// whatever the event holds.
std::optional<FinanceDashboardCardId> financeCardOfMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kCardMime))
        return std::nullopt;
    return enumFromName<FinanceDashboardCardId>(QString::fromUtf8(data->data(kCardMime)));
}

// -------------------------------------------------------------------------------------------------
CardDragGrip::CardDragGrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"financeCardGrip"_s);
    setCursor(Qt::OpenHandCursor);
    // The layout does not manage the grip, so its size is fixed here at 18 by 14.
    setFixedSize(sizeHint());
}

void CardDragGrip::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = themeOf(this).palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(palette.neutral400, 0.6), 1));
    painter.setBrush(withAlpha(palette.neutral200, 0.35));
    // The half-pixel inset puts the one-pixel outline on whole pixels, so it stays sharp and is
    // not cut off at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette.neutral500, 0.55));
    // With the grip 18 wide and 14 high, the bars are 10 wide from x = 4, the upper from y = 4 and
    // the lower from y = 8.4.
    const double barWidth = width() - 8.0;
    painter.drawRoundedRect(QRectF(4, height() / 2.0 - 3, barWidth, 1.6), 0.8, 0.8);
    painter.drawRoundedRect(QRectF(4, height() / 2.0 + 1.4, barWidth, 1.6), 0.8, 0.8);
}

// -------------------------------------------------------------------------------------------------
FinanceDashboardCardFrame::FinanceDashboardCardFrame(FinanceDashboardCardEntry entry, FinanceDashboardLayoutStore* store,
    QWidget* content, QWidget* parent)
    : QFrame(parent), m_entry(std::move(entry)), m_store(store), m_content(content)
{
    const QString name = enumName(m_entry.id);
    // Set before the first paintBorder call, because the style rule selects the frame by this
    // name.
    setObjectName(u"financeCardFrame_"_s + name);
    setAcceptDrops(true);
    const AppStrings& strings = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_content->setParent(this);
    column->addWidget(m_content);

    m_grip = new CardDragGrip(this);
    m_grip->setToolTip(strings(cardGridTexts::dragHandle));
    // The grip has no mouse handling of its own: its events pass through eventFilter, which
    // decides when a drag begins.
    m_grip->installEventFilter(this);

    m_menus = new QWidget(this);
    m_menus->setObjectName(u"financeCardMenus_"_s + name);
    auto* row = new QHBoxLayout(m_menus);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const FinanceDashboardCardVariant variant =
        store ? store->layout().variantOf(m_entry.id) : FinanceDashboardCardVariant::chart;
    if (m_entry.hasViewModes) {
        QToolButton* view = menuButton(u"financeCardView_"_s + name, variantIcon(variant),
            strings(cardGridTexts::switchView), m_menus);
        auto* menu = new QMenu(view);
        menu->setObjectName(u"financeCardViewMenu_"_s + name);
        for (FinanceDashboardCardVariant each : enumValues<FinanceDashboardCardVariant>()) {
            QAction* action = menu->addAction(enumLabel(each, strings.language()), this, [this, each] {
                if (m_store)
                    m_store->setVariant(m_entry.id, each);
            });
            action->setObjectName(enumName(each));
            action->setCheckable(true);
            // The check mark reflects the variant at construction; a new choice goes to the store
            // and shows when the frame is built again.
            action->setChecked(each == variant);
        }
        view->setMenu(menu);
        row->addWidget(view);
    }
    QToolButton* options = menuButton(u"financeCardOptions_"_s + name, materialIcon::moreVert,
        strings(cardGridTexts::cardOptions), m_menus);
    auto* menu = new QMenu(options);
    menu->setObjectName(u"financeCardOptionsMenu_"_s + name);
    QAction* hide = menu->addAction(strings(cardGridTexts::hideCard), this, [this] {
        if (m_store)
            m_store->hideCard(m_entry.id);
    });
    hide->setObjectName(u"hide"_s);
    options->setMenu(menu);
    row->addWidget(options);

    m_border.setDuration(160);
    // Both ends are doubles so that the animation passes through fractions; integer ends would
    // step straight from 0 to 1.
    m_border.setStartValue(0.0);
    m_border.setEndValue(1.0);
    connect(&m_border, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { paintBorder(value.toDouble()); });
    paintBorder(0);
}

// Strength runs from 0 to 1 and becomes the alpha of the border colour, while the border width
// stays the same. The rule names this frame, so child widgets do not inherit the border.
void FinanceDashboardCardFrame::paintBorder(double strength)
{
    QColor colour = themeOf(this).scheme.primary;
    colour.setAlphaF(strength);
    setStyleSheet(u"#%1 { border: 1.5px solid %2; border-radius: 8px; background: transparent; }"_s.arg(objectName(),
        cssColor(colour)));
}

void FinanceDashboardCardFrame::setHighlighted(bool on)
{
    // Repeated calls with the same state return here, so they do not restart the fade.
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    setProperty("dropHighlighted", on);
    m_border.stop();
    // The same animation serves both ways: forward fades the border in, backward runs from 1 down
    // to 0.
    m_border.setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_border.start();
}

void FinanceDashboardCardFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const auto dragged = financeCardOfMimeData(event->mimeData());
    // A card may not be dropped on itself, and a drag without a card id is refused as well.
    if (!dragged || *dragged == m_entry.id) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setHighlighted(true);
}

void FinanceDashboardCardFrame::dragMoveEvent(QDragMoveEvent* event)
{
    const auto dragged = financeCardOfMimeData(event->mimeData());
    if (dragged && *dragged != m_entry.id)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FinanceDashboardCardFrame::dragLeaveEvent(QDragLeaveEvent* event)
{
    QFrame::dragLeaveEvent(event);
    setHighlighted(false);
}

void FinanceDashboardCardFrame::dropEvent(QDropEvent* event)
{
    // A drop ends the hover without a drag leave event, so the highlight has to be cleared here
    // too.
    setHighlighted(false);
    const auto dragged = financeCardOfMimeData(event->mimeData());
    if (!dragged || *dragged == m_entry.id) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The grid is built again on the change: the swap waits for the drag to end.
    const FinanceDashboardCardId target = m_entry.id;
    // The lambda copies the store pointer and both ids and does not touch the frame, so it does
    // not matter if the frame is gone when it runs.
    QTimer::singleShot(0, m_store.data(), [store = m_store, from = *dragged, target] {
        if (store)
            store->swapCards(from, target);
    });
}

bool FinanceDashboardCardFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grip) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                m_pressed = true;
                m_pressAt = press->position().toPoint();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressed = false;
        } else if (event->type() == QEvent::MouseMove && m_pressed) {
            auto* move = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: with a start distance of 10, moving from (5,
            // 5) to (9, 11) gives 4 + 6 = 10 and starts the drag. Shorter moves remain a plain
            // click.
            if ((move->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag, which runs its own event loop and may take the button
                // release; a flag left set could start a second drag on a later move.
                m_pressed = false;
                startDrag();
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FinanceDashboardCardFrame::startDrag()
{
    // The event loop inside exec can delete this frame, for instance when the grid is rebuilt, so
    // the guard is checked before any member is used afterwards.
    QPointer<FinanceDashboardCardFrame> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(financeCardMimeData(m_entry.id));
    // A copy of the card at its width follows the pointer, with a soft shadow under it.
    const QPixmap card = m_content->grab();
    QPixmap image(card.width() + 48, card.height() + 58);
    // With the ratio set before painting, the painter works in logical units, which is why the
    // shadow divides the card's pixel size by the ratio.
    image.setDevicePixelRatio(card.devicePixelRatio());
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed to the drag.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Twelve rectangles are laid over each other from the widest to the narrowest, each with
        // alpha int(3.4) = 3, so the shadow grows denser towards the card. At i = 12 the rectangle
        // starts at (12, 22) with radius 20; at i = 1 it starts at (23, 33) with radius 9.
        for (int i = 12; i > 0; --i) {
            QColor shadow(0, 0, 0, int(255 * 0.16 / 12));
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow);
            painter.drawRoundedRect(QRectF(24 - i, 24 - i + 10, card.width() / card.devicePixelRatio() + 2 * i,
                                        card.height() / card.devicePixelRatio() + 2 * i),
                8 + i, 8 + i);
        }
        painter.drawPixmap(24, 24, card);
    }
    drag->setPixmap(image);
    // Keeps the pointer on the grip in the picture: the grip at (4, 4) has its centre at (12, 10),
    // and the 24 margin makes that (36, 34).
    drag->setHotSpot(m_grip->geometry().center() + QPoint(24, 24));
    m_grip->setGraphicsEffect(nullptr);
    auto* faded = new QGraphicsOpacityEffect(m_grip);
    faded->setOpacity(0.35);
    m_grip->setGraphicsEffect(faded);
    // Blocks until the drag ends. The result is not needed, since the target frame's dropEvent
    // requests the swap.
    drag->exec(Qt::MoveAction);
    // Testing self first keeps m_grip from being read on a deleted frame. Setting a null effect
    // deletes the faded one and restores the grip.
    if (self && m_grip)
        m_grip->setGraphicsEffect(nullptr);
}

void FinanceDashboardCardFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeOverlays();
}

// The grip and menus lie over the content outside the layout, so they are placed again on each
// resize and raised above it.
void FinanceDashboardCardFrame::placeOverlays()
{
    m_grip->move(4, 4);
    m_grip->raise();
    // The size must be settled before the move, which uses the width: in a frame 400 wide, menus
    // 60 wide go to x = 334.
    m_menus->adjustSize();
    m_menus->move(width() - m_menus->width() - 6, 4);
    m_menus->raise();
}

} // namespace quorvane
