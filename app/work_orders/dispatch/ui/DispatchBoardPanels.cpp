/*
 * Builds the widgets around the dispatch grid: the header with its summary tiles, the range
 * button, the loading, error and empty states, the strip of unassigned bookings, the day and
 * resource headers and the narrow card list. The free functions each build a widget tree under the
 * given parent and return its root, and they keep no state between calls. Most texts and figures
 * are read once while building, so a changed model, language or theme shows only after the caller
 * builds the widget again. The resource header cell differs: it looks up its strings and colours
 * whenever it paints. Buttons reach the rest of the program through callbacks passed in or through
 * the board context's navigation.
 */
#include "work_orders/dispatch/ui/DispatchBoardPanels.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/dispatch/ui/DispatchCompactResourceCard.h"
#include "work_orders/dispatch/ui/DispatchDayCellView.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace panelTexts {
constexpr TextPair subtitle{"Plan truck and driver work by day.", "Планирайте работата на камиони и шофьори по дни."};
constexpr TextPair resources{"Resources", "Ресурси"};
constexpr TextPair bannerNoData{"The dispatch schedule could not be loaded.", "Диспечерският график не може да бъде зареден."};
constexpr TextPair bannerWithData{"Showing the last loaded schedule because refresh failed.",
    "Показва се последният зареден график, защото обновяването е неуспешно."};
constexpr TextPair review{"Review work orders", "Преглед на работните поръчки"};
constexpr TextPair hint{"Drag an order onto a resource row to assign it.", "Плъзнете заявка върху ред на ресурс, за да я назначите."};
constexpr TextPair emptyTitle{"No dispatch work in this window", "Няма диспечерска работа в този период"};
constexpr TextPair emptyText{"Move the board window or create a work order to start planning.",
    "Преместете периода на таблото или създайте заявка, за да започнете планиране."};
constexpr TextPair backToTransport{"Back to transport", "Назад към транспорт"};
} // namespace panelTexts

// Plain text is forced because a QLabel otherwise guesses the format, and a value containing
// markup characters could be shown as rich text. The object name is what style sheets and widget
// lookups go by.
QLabel* text(const QString& value, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

// Shows one glyph of the icon font as a label. The glyph is a single UTF-16 unit, so only code
// points up to U+FFFF can be passed.
QLabel* icon(char16_t glyph, int size, const QColor& color, QWidget* parent)
{
    auto* label = plainTextLabel(QString(QChar(glyph)), parent);
    QFont font(materialIconFamily());
    font.setPixelSize(size);
    label->setFont(font);
    label->setStyleSheet(u"color: %1; background: transparent; border: none;"_qs.arg(cssColor(color)));
    return label;
}

// Starts from the label's current font, so family and style are kept. The size goes through
// QFontInfo because QFont::pixelSize() gives -1 for a font set in points. With a resolved size of
// 14 and a scale of 1.4, 19.6 rounds to 20 pixels. At 1.0 the size is left alone, which also keeps
// a point size as a point size.
void weigh(QLabel* label, QFont::Weight weight, double scale = 1.0)
{
    QFont font = label->font();
    font.setWeight(weight);
    if (scale != 1.0)
        font.setPixelSize(int(std::round(QFontInfo(font).pixelSize() * scale)));
    label->setFont(font);
}

// A warning wins over muted when both are set. The name does three jobs: object name of the frame,
// id selector in its style sheet, and prefix for the value and caption labels. It therefore has to
// be unique on the board and free of characters that mean something in a selector, such as '.' or
// ':'.
QFrame* tile(const QString& label, int value, char16_t glyph, bool warning, bool muted, const QString& name, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    const AppPalette& palette = AppPalette::of(parent);
    const QColor color = warning ? theme.scheme.error : (muted ? palette.neutral400 : palette.neutral600);
    const QColor border = warning ? theme.scheme.error : (muted ? palette.neutral200 : palette.neutral300);
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setProperty("warning", warning);
    frame->setProperty("muted", muted);
    // The id selector matters because QLabel derives from QFrame: a bare QFrame rule would draw
    // the background and border around the icon, number and caption too.
    frame->setStyleSheet(u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; } QLabel { border: none; }"_qs.arg(
        name, cssColor(theme.scheme.surface), cssColor(border)));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(icon(glyph, 22, color, frame));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    QLabel* number = text(QString::number(value), name + u"-value"_qs, frame);
    weigh(number, QFont::Black, 1.4);
    QLabel* caption = text(label, name + u"-label"_qs, frame);
    caption->setWordWrap(true);
    // Leaves room for two caption lines plus 2 pixels, so a long translation cannot make one tile
    // much taller than its neighbours. With a 17 pixel line that is 36 pixels.
    caption->setMaximumHeight(QFontMetrics(caption->font()).height() * 2 + 2);
    column->addWidget(number);
    column->addWidget(caption);
    row->addLayout(column, 1);
    return frame;
}

} // namespace

// Below 600 pixels two tiles share a line with one gap of 8: at 400 each is 196 wide, and 196 + 8
// + 196 fills the line. From 600 on the width is a fixed 190.
int dispatchSummaryTileWidth(int availableWidth)
{
    return availableWidth < 600 ? (availableWidth - 8) / 2 : 190;
}

// Must switch at the same 600 as the tile width, and the narrow gap must equal the 8 subtracted
// there. A larger gap would push the second tile onto its own line.
int dispatchSummaryTileSpacing(int availableWidth)
{
    return availableWidth < 600 ? 8 : 12;
}

// The counts are fixed at construction, so new figures need a new widget. The warnings tile turns
// to the error colours from a count of one, while the unassigned tile fades at zero.
DispatchSummaryTiles::DispatchSummaryTiles(const AppStrings& strings, const DispatchBoardModel& model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"dispatch-summary-tiles"_qs);
    // The list order is the order on screen, since arrange() places the tiles in sequence. The
    // tiles are children of this widget, which deletes them; the list only refers to them.
    m_tiles = {
        tile(strings(commonTexts::workOrders), model.workOrderCount, materialIcon::assignment, false, false,
            u"dispatch-tile-work-orders"_qs, this),
        tile(strings(panelTexts::resources), int(model.rows.size()), materialIcon::viewWeek, false, false,
            u"dispatch-tile-resources"_qs, this),
        tile(strings(commonTexts::warnings), model.warningCount, materialIcon::warning, model.warningCount > 0, false,
            u"dispatch-tile-warnings"_qs, this),
        tile(strings(commonTexts::unassigned), model.unassignedCount, materialIcon::linkOff, false, model.unassignedCount == 0,
            u"dispatch-tile-unassigned"_qs, this),
    };
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Works out the same wrapping as arrange() without moving anything, so the two have to change
// together. It takes the first tile's height for all lines, whereas arrange() measures each tile.
int DispatchSummaryTiles::heightForWidth(int width) const
{
    const int tileWidth = dispatchSummaryTileWidth(width);
    const int spacing = dispatchSummaryTileSpacing(width);
    // One spacing is added to the width because the last tile in a line has no gap after it. At
    // 800 this is 812 / 202 = 4 tiles, so one line; at 700 it is 712 / 202 = 3, so four tiles need
    // two lines. The lower bound of one prevents a division by zero in the next step.
    const int perLine = std::max(1, (width + spacing) / (tileWidth + spacing));
    const int lines = (int(m_tiles.size()) + perLine - 1) / perLine;
    const int tileHeight = m_tiles.isEmpty() ? 0 : m_tiles.first()->sizeHint().height();
    return lines * tileHeight + (lines - 1) * spacing;
}

QSize DispatchSummaryTiles::sizeHint() const
{
    // The preferred width holds all four tiles in one line: 4 * 190 + 3 * 12 = 796.
    return QSize(4 * 190 + 3 * 12, heightForWidth(4 * 190 + 3 * 12));
}

// The tiles sit in no layout, so this is where they get their places. Only the width counts: a
// resize caused by the new minimum height leads to the same arrangement and settles.
void DispatchSummaryTiles::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

// Places the tiles from left to right and wraps when the next one would pass the right edge. At
// width 700 three tiles start at 0, 202 and 404; the fourth would end at 606 + 190 = 796 and moves
// to the next line.
void DispatchSummaryTiles::arrange(int width)
{
    const int tileWidth = dispatchSummaryTileWidth(width);
    const int spacing = dispatchSummaryTileSpacing(width);
    int x = 0, y = 0, lineHeight = 0;
    for (QFrame* t : std::as_const(m_tiles)) {
        const int h = t->sizeHint().height();
        // The test for x > 0 keeps the first tile of a line where it is even if it is wider than
        // the widget; otherwise an empty line would be put above it.
        if (x > 0 && x + tileWidth > width) {
            x = 0;
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        t->setGeometry(x, y, tileWidth, h);
        x += tileWidth + spacing;
        lineHeight = std::max(lineHeight, h);
    }
    const int total = y + lineHeight;
    // The minimum height makes a surrounding layout keep room for the wrapped lines. It follows
    // the total down as well as up, so widening from two lines to one gives the space back.
    if (minimumHeight() != total)
        setMinimumHeight(total);
}

QWidget* dispatchBoardHeader(const AppStrings& strings, const DispatchBoardModel& model, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(u"dispatch-board-header"_qs);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* title = text(strings(workOrderSharedTexts::dispatchBoard), u"dispatch-board-title"_qs, header);
    weigh(title, QFont::Black, 1.5);
    QLabel* subtitle = text(strings(panelTexts::subtitle), u"dispatch-board-subtitle"_qs, header);
    subtitle->setStyleSheet(u"color: %1;"_qs.arg(cssColor(AppPalette::of(parent).neutral500)));
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addSpacing(8);
    column->addWidget(new DispatchSummaryTiles(strings, model, header));
    return header;
}

// The callback is stored in the connection and called without a check, so it must not be empty:
// calling an empty std::function throws.
QPushButton* dispatchRangeButton(const QString& label, std::function<void()> press, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(u"dispatch-range-button"_qs);
    button->setProperty("variant", u"outlined"_qs);
    // One colour serves the glyph, the text and the border; the single argument below fills both
    // places marked %1.
    const QColor info = AppPalette::of(parent).info;
    button->setIcon(dispatchGlyphIcon(materialIcon::calendarToday, 18, info));
    // The padding of the theme's buttons: it stands as tall as the toolbar's buttons beside it.
    button->setStyleSheet(u"QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 12px 16px; }"_qs.arg(cssColor(info)));
    QObject::connect(button, &QPushButton::clicked, button, [press = std::move(press)] { press(); });
    return button;
}

QWidget* dispatchLoadingPlaceholder(QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setObjectName(u"dispatch-loading"_qs);
    // A fixed height, with a stretch above and below the bar, keeps the bar centred however tall
    // the board is.
    area->setFixedHeight(180);
    auto* layout = new QVBoxLayout(area);
    layout->addStretch(1);
    QProgressBar* bar = busyBar(u"dispatch-loading-indicator"_qs, area);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return area;
}

// `hasData` only chooses the message: either an earlier schedule is still on view or there is
// nothing to show. The retry callback must not be empty, since the click calls it unchecked.
QWidget* dispatchErrorBanner(const AppStrings& strings, bool hasData, std::function<void()> retry, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* banner = new QFrame(parent);
    banner->setObjectName(u"dispatch-error-banner"_qs);
    banner->setStyleSheet(u"QFrame#dispatch-error-banner { background: %1; border-radius: 10px; } QLabel { color: %2; }"_qs.arg(
        cssColor(theme.scheme.errorContainer), cssColor(theme.scheme.onErrorContainer)));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 8, 8, 8);
    row->addWidget(icon(materialIcon::cloudOff, 20, theme.scheme.onErrorContainer, banner));
    QLabel* message = text(strings(hasData ? panelTexts::bannerWithData : panelTexts::bannerNoData), u"dispatch-error-text"_qs, banner);
    message->setWordWrap(true);
    row->addWidget(message, 1);
    auto* button = new QPushButton(strings(commonTexts::retry), banner);
    button->setObjectName(u"dispatch-error-retry"_qs);
    button->setProperty("variant", u"text"_qs);
    // With the banner as context object the connection ends when the banner is deleted. Whatever
    // the callback captures must stay valid until then.
    QObject::connect(button, &QPushButton::clicked, banner, [retry = std::move(retry)] { retry(); });
    row->addWidget(button);
    return banner;
}

// Shows the bookings as a single line of cards that scrolls sideways, under a title with their
// count. The cards are all made here, so the cost grows with the number of bookings.
QWidget* dispatchUnassignedStrip(const AppStrings& strings, const DispatchBoardContextPtr& context,
    const QList<DispatchBooking>& bookings, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* strip = new QFrame(parent);
    strip->setObjectName(u"dispatch-unassigned"_qs);
    strip->setStyleSheet(u"QFrame#dispatch-unassigned { background: %1; border-radius: 12px; }"_qs.arg(
        cssColor(withAlpha(theme.scheme.tertiaryContainer, 0.6))));
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(12, 10, 12, 10);
    auto* first = new QHBoxLayout;
    first->addWidget(icon(materialIcon::linkOff, 20, theme.scheme.onTertiaryContainer, strip));
    QLabel* title = text(dispatchUnassignedText(strings, int(bookings.size())), u"dispatch-unassigned-title"_qs, strip);
    weigh(title, QFont::Bold);
    first->addWidget(title, 1);
    auto* review = new QPushButton(strings(panelTexts::review), strip);
    review->setObjectName(u"dispatch-review-work-orders"_qs);
    review->setProperty("variant", u"text"_qs);
    // The lambda holds its own copy of the context pointer, because the reference passed in may be
    // gone by the time of the click. Navigation is optional and is tested at the click, so without
    // it the button does nothing.
    QObject::connect(review, &QPushButton::clicked, strip, [context] {
        if (context->navigate)
            context->navigate(u"/transport/work-orders"_qs, false);
    });
    first->addWidget(review);
    column->addLayout(first);
    QLabel* hint = text(strings(panelTexts::hint), u"dispatch-unassigned-hint"_qs, strip);
    hint->setStyleSheet(u"color: %1;"_qs.arg(cssColor(AppPalette::of(parent).neutral500)));
    column->addWidget(hint);
    auto* scroll = new QScrollArea(strip);
    scroll->setObjectName(u"dispatch-unassigned-list"_qs);
    // 126 is the fixed height of the cards below and has to change with it, since the vertical
    // scroll bar is off and a lower area would cut them. The other 14 pixels leave room beneath
    // them for the horizontal scroll bar.
    scroll->setFixedHeight(126 + 14);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content keeps its own size instead of being fitted to the viewport, which is what lets
    // the line of cards run past the right edge.
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_qs);
    // Below the list from the start: each card reads its texts as it is made.
    auto* cards = new QWidget(scroll);
    auto* line = new QHBoxLayout(cards);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (const DispatchBooking& booking : bookings) {
        auto* card = new DispatchBookingCard(context, booking, false, false, 1.0, cards);
        card->setFixedSize(260, 126);
        line->addWidget(card);
    }
    // Has to follow the loop, because the size comes from the cards in the layout and the scroll
    // area will not adjust it later. Three cards give 3 * 260 + 2 * 8 = 796 pixels in width.
    cards->adjustSize();
    scroll->setWidget(cards);
    column->addWidget(scroll);
    return strip;
}

namespace {

// A button of the empty board that opens `path` through the board's navigation, when it has one.
struct EmptyBoardLink {
    QString label;
    char16_t glyph = 0;
    QColor iconColor;
    QString name;
    // Set as the button's "variant" property, with values such as "filled" and "outlined".
    QString variant;
    QString path;
    // Handed on unchanged as the second argument of the navigation call.
    bool push = false;
};

// `link` is a temporary at the call sites, so the click handler copies the path and the flag out
// of it; capturing the reference would leave it dangling after the call.
QPushButton* emptyBoardButton(const EmptyBoardLink& link, const DispatchBoardContextPtr& context, QWidget* card)
{
    auto* button = new QPushButton(link.label, card);
    button->setIcon(dispatchGlyphIcon(link.glyph, 18, link.iconColor));
    button->setObjectName(link.name);
    button->setProperty("variant", link.variant);
    QObject::connect(button, &QPushButton::clicked, card, [context, path = link.path, push = link.push] {
        if (context->navigate)
            context->navigate(path, push);
    });
    return button;
}

} // namespace

// The button for a new work order is always there. The way back to transport depends on the
// context's standalone flag, read once here.
QWidget* dispatchEmptyState(const AppStrings& strings, const DispatchBoardContextPtr& context, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(u"dispatch-empty"_qs);
    card->setStyleSheet(u"QFrame#dispatch-empty { background: %1; border: 1px solid %2; border-radius: 12px; }"
                        "QLabel { border: none; }"_qs.arg(cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addWidget(icon(materialIcon::eventAvailable, 56, AppPalette::of(parent).neutral400, card), 0, Qt::AlignCenter);
    QLabel* title = text(strings(panelTexts::emptyTitle), u"dispatch-empty-title"_qs, card);
    weigh(title, QFont::Bold, 1.2);
    column->addWidget(title, 0, Qt::AlignCenter);
    QLabel* body = text(strings(panelTexts::emptyText), u"dispatch-empty-text"_qs, card);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    body->setStyleSheet(u"color: %1;"_qs.arg(cssColor(AppPalette::of(parent).neutral500)));
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(emptyBoardButton({strings(workOrderSharedTexts::newWorkOrder), materialIcon::add, theme.scheme.onPrimary,
        u"dispatch-empty-new"_qs, u"filled"_qs, u"/transport/work-orders/add-trip"_qs, true}, context, card));
    if (context->standalone) {
        buttons->addWidget(emptyBoardButton({strings(panelTexts::backToTransport), materialIcon::arrowBack,
            theme.scheme.primary, u"dispatch-empty-back"_qs, u"outlined"_qs, u"/transport"_qs, false}, context, card));
    }
    // Together with the stretch added before the buttons, this centres them whether there is one
    // or two.
    buttons->addStretch(1);
    column->addLayout(buttons);
    return card;
}

// Takes the same fixed height as the day headers, so the two line up side by side. The width is
// left to the caller.
QWidget* dispatchResourceColumnHeader(const AppStrings& strings, QWidget* parent)
{
    const AppPalette& palette = AppPalette::of(parent);
    auto* corner = new QLabel(strings(panelTexts::resources), parent);
    corner->setTextFormat(Qt::PlainText);
    corner->setObjectName(u"dispatch-resource-header"_qs);
    corner->setFixedHeight(kDispatchHeaderHeight);
    corner->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    corner->setStyleSheet(u"QLabel { background: %1; border-right: 1px solid %2; padding-left: 12px; font-weight: bold; color: %3; }"_qs.arg(
        cssColor(palette.neutral100), cssColor(palette.neutral300), cssColor(palette.neutral900)));
    return corner;
}

QColor dispatchTodayHeaderColor(const AppPalette& palette)
{
    // The information tint at 35 % over the day headers' own grey, as one opaque colour.
    const QColor tint = palette.infoTint;
    const QColor under = palette.neutral100;
    // Mixes one channel and rounds to the nearest integer: 200 over 240 gives 70 + 156 = 226. The
    // alpha of both colours is ignored, and the result is fully opaque.
    const auto mix = [](int a, int b) { return int(std::lround(0.35 * a + 0.65 * b)); };
    return QColor(mix(tint.red(), under.red()), mix(tint.green(), under.green()), mix(tint.blue(), under.blue()));
}

// `today` is compared once while building, so after midnight the mark stays on the old day until
// the row is built again. An empty list of days gives an empty row.
QWidget* dispatchDayHeaderRow(const AppStrings& strings, const QList<QDate>& days, QDate today, QWidget* parent)
{
    const AppPalette& palette = AppPalette::of(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(u"dispatch-day-headers"_qs);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (const QDate& day : days) {
        auto* header = new QFrame(row);
        // The time part is a constant suffix, not a real time. It belongs to the name by which a
        // header is looked up.
        header->setObjectName(u"dispatch-day-header-"_qs + day.toString(Qt::ISODate) + u"T00:00:00.000"_qs);
        // A header stands over its column only while the cells below use this same width; the
        // layout therefore has neither margins nor spacing.
        header->setFixedSize(kDispatchDayColumnWidth, kDispatchHeaderHeight);
        const bool isToday = day == today;
        header->setProperty("today", isToday);
        // Opaque: the rows scroll under the header. Selected by a property, since the object
        // name's ':' and '.' read as a pseudo-state and a class in a style sheet.
        header->setProperty("dispatchDayHeader", true);
        header->setStyleSheet(u"QFrame[dispatchDayHeader=\"true\"] { background: %1; border-right: 1px solid %2; } "
                              "QLabel { background: transparent; }"_qs.arg(
            cssColor(isToday ? dispatchTodayHeaderColor(palette) : palette.neutral100), cssColor(palette.neutral300)));
        auto* column = new QVBoxLayout(header);
        column->setContentsMargins(12, 6, 8, 6);
        column->setSpacing(2);
        QLabel* weekday = text(dispatchDayText(strings, day, u"dddd"_qs), u"dispatch-day-weekday"_qs, header);
        weigh(weekday, QFont::DemiBold);
        weekday->setStyleSheet(u"color: %1;"_qs.arg(cssColor(palette.neutral600)));
        QLabel* date = text(dispatchDayText(strings, day, u"dd MMM"_qs), u"dispatch-day-date"_qs, header);
        weigh(date, QFont::Black);
        date->setStyleSheet(u"color: %1;"_qs.arg(cssColor(palette.neutral900)));
        column->addWidget(weekday);
        column->addWidget(date);
        line->addWidget(header);
    }
    // Takes up any spare width at the right end, so the fixed-size headers stay together at the
    // left.
    line->addStretch(1);
    return row;
}

// The height comes from the caller and does not adapt to the painted content, so it has to suit
// the row's texts and wrapped chips.
DispatchResourceHeaderCell::DispatchResourceHeaderCell(const DispatchResourceRow& row, int height, QWidget* parent)
    : QWidget(parent), m_row(row)
{
    setObjectName(u"dispatch-resource-"_qs + row.resourceId);
    setFixedSize(kDispatchResourceColumnWidth, height);
    // Qt no longer clears the background before painting, so paintEvent() must cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    nameIt();
}

// The cell has no child labels, so the accessible name is what gives assistive tools the
// resource's name.
void DispatchResourceHeaderCell::nameIt()
{
    setAccessibleName(dispatchRowDisplayLabel(AppStrings::of(this), m_row));
}

// Only the accessible name is stored in a language and needs renewing; the painted lines are
// looked up again at each paint.
void DispatchResourceHeaderCell::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        nameIt();
    QWidget::changeEvent(event);
}

// The positions are a contract with paintEvent(): 0 is the name, 1 the subtitle, 2 the work order
// count, 3 the booked days and 4 the warnings. The last exists only when there are warnings, so
// anything optional has to stay at the end.
QStringList DispatchResourceHeaderCell::texts() const
{
    const AppStrings& strings = AppStrings::of(this);
    QStringList lines{dispatchRowDisplayLabel(strings, m_row), dispatchResourceSubtitle(strings, m_row),
        dispatchWorkOrderCountText(strings, m_row.bookingCount()), dispatchBookedDaysText(strings, m_row.occupiedDayCount)};
    if (m_row.warningCount > 0)
        lines.append(dispatchWarningsText(strings, m_row.warningCount));
    return lines;
}

void DispatchResourceHeaderCell::paintEvent(QPaintEvent*)
{
    // Painted rather than made of labels: a scroll brings in several of these per frame.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    // Comes first because it fills every pixel, as the opaque paint attribute requires.
    painter.fillRect(rect(), theme.scheme.surface);
    painter.setPen(palette.neutral300);
    // The half pixel puts the one-pixel pen on the middle of a pixel row. On a whole coordinate,
    // antialiasing would spread the line over two paler rows.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
    const QStringList lines = texts();
    const QFont base = font();
    const int left = 12;
    const int textWidth = width() - left - 10;
    int y = 10;
    dispatchPaintIcon(painter, QPoint(left, y), m_row.kind == DispatchBoardGroupMode::truck ? materialIcon::localShipping
                                                                                           : materialIcon::personOutline,
        18, palette.neutral600);
    // The name starts 24 to the right: 18 for the icon and 6 of gap. The returned value is used as
    // the height taken, and at least 18 is counted so that a lower name does not pull the subtitle
    // up into the icon.
    y += std::max(18, dispatchPaintLines(painter, QRect(left + 24, y, textWidth - 24, 0), lines[0],
                          dispatchFont(base, QFont::Black), theme.scheme.onSurface, 2));
    y += 4;
    y += dispatchPaintLines(painter, QRect(left, y, textWidth, 0), lines[1], base, palette.neutral500, 4);
    y += 4;
    // The chips wrap, 8 apart and 4 between lines.
    const QFont bold = dispatchFont(base, QFont::Bold);
    const QFontMetrics metrics(bold);
    int x = left;
    // `index` is the chip's position in the list from texts().
    const struct {
        int index;
        char16_t glyph;
        QColor color;
    } chips[] = {{2, materialIcon::assignment, palette.neutral600}, {3, materialIcon::dateRange, palette.neutral600},
        {4, materialIcon::warning, theme.scheme.error}};
    for (const auto& chip : chips) {
        // Stopping here is enough, since only the last line can be absent: without warnings there
        // are four lines and index 4 ends the loop.
        if (chip.index >= lines.size())
            break;
        const QString& label = lines[chip.index];
        // Padding 8, icon 14, gap 4, text, padding 8: a label 60 wide makes a chip of 94. The text
        // is then drawn from x + 26 with w - 34, which is 60 again. For a label too long for the
        // cell the chip is capped and the text area shrinks with it.
        const int w = std::min(textWidth, 8 + 14 + 4 + dispatchTextWidth(bold, label) + 8);
        // The 6 is split into 3 above and 3 below the text, matching the y + 3 used to draw it.
        const int h = metrics.height() + 6;
        // With a text width of 180 and two chips of 94, the second would start at 102 and end at
        // 196, so it wraps. A chip at the left edge never does, which avoids a blank line.
        if (x > left && x + w > left + textWidth) {
            x = left;
            y += h + 4;
        }
        const QRect box(x, y, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(chip.color, 0.12));
        painter.drawRoundedRect(box, 8, 8);
        dispatchPaintIcon(painter, QPoint(x + 8, y + (h - 14) / 2), chip.glyph, 14, chip.color);
        dispatchPaintLines(painter, QRect(x + 26, y + 3, w - 34, 0), label, bold, chip.color, 1);
        x += w + 8;
    }
}

// The cell finds its strings through its own widget, so it can follow a change of language without
// being rebuilt.
QWidget* dispatchResourceHeaderCell(const AppStrings&, const DispatchResourceRow& row, int height, QWidget* parent)
{
    return new DispatchResourceHeaderCell(row, height, parent);
}

// Makes one card per row, in the given order and all at once. Without rows the list is an empty
// widget, not null.
QWidget* dispatchCompactResourceList(const DispatchBoardContextPtr& context, const QList<DispatchResourceRow>& rows,
    double textScale, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(u"dispatch-compact-list"_qs);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const DispatchResourceRow& row : rows)
        column->addWidget(new DispatchCompactResourceCard(context, row, textScale, list));
    // Takes the height left over, so a few cards stay at the top instead of being stretched or
    // spread apart.
    column->addStretch(1);
    return list;
}

} // namespace quorvane
