#include "work_orders/dispatch/ui/DispatchDayCellView.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvane {

namespace {

QString cellKey(const DispatchResourceRow& row, QDate day)
{
    return u"dispatch-cell-"_qs + row.resourceId + u'-' + day.toString(Qt::ISODate) + u"T00:00:00.000"_qs;
}

// The cards of a row's day: one per occupying booking, then a chip per unloading one.
void addDayEntries(QVBoxLayout* column, const DispatchBoardContextPtr& context, const DispatchResourceRow& row,
    const DispatchDayCell& cell, double scale)
{
    for (const DispatchBooking& booking : cell.occupying) {
        column->addWidget(new DispatchBookingCard(context, booking, dispatchBookingContinues(row, booking, cell.day),
            dispatchBookingIsLastOccupiedDay(row, booking, cell.day), scale));
    }
    for (const DispatchBooking& booking : cell.unloading)
        column->addWidget(new DispatchUnloadingChip(context, booking, scale));
}

} // namespace

DispatchDayCellView::DispatchDayCellView(DispatchBoardContextPtr context, std::shared_ptr<const DispatchResourceRow> row,
    int cellIndex, int height, double textScale, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_row(std::move(row)), m_index(cellIndex)
{
    const DispatchDayCell& day = cell();
    setObjectName(cellKey(*m_row, day.day));
    setFixedSize(kWidth, height);
    m_today = m_context->clock && day.day == sofiaToday(m_context->clock->now());
    if (!day.occupying.isEmpty() || !day.unloading.isEmpty()) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(6, 9, 6, 9);
        column->setSpacing(8);
        addDayEntries(column, m_context, *m_row, day, textScale);
        column->addStretch(1);
    }
}

bool DispatchDayCellView::acceptsBooking(const DispatchBooking& booking) const
{
    return dispatchCellAccepts(booking, *m_row, m_context->inFlight);
}

void DispatchDayCellView::setDropHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(120);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_tint = value.toDouble();
            update();
        });
    }
    m_animation->stop();
    m_animation->setStartValue(m_tint);
    m_animation->setEndValue(hover ? 1.0 : 0.0);
    m_animation->start();
    update();
}

void DispatchDayCellView::dropBooking(const DispatchBooking& booking)
{
    if (m_context->drop)
        m_context->drop(booking, *m_row);
}

void DispatchDayCellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = themeOf(this);
    const AppPalette& palette = AppPalette::of(this);
    const double rest = m_today ? 0.12 : 0.0;
    const double alpha = rest + (0.32 - rest) * m_tint;
    painter.fillRect(rect(), theme.scheme.surface);
    if (alpha > 0)
        painter.fillRect(rect(), withAlpha(palette.infoTint, alpha));
    painter.setPen(theme.scheme.outlineVariant);
    painter.drawLine(width() - 1, 0, width() - 1, height());
    painter.drawLine(0, 0, width(), 0);
    const DispatchDayCell& day = cell();
    if (!day.occupying.isEmpty() || !day.unloading.isEmpty())
        return;
    const AppStrings& strings = AppStrings::of(this);
    const bool hover = m_hover;
    const QColor color = hover ? theme.scheme.primary : palette.neutral400;
    const QString word = strings(hover ? dispatchTexts::dropToAssign : dispatchTexts::available);
    const QFont font = dispatchFont(this->font(), hover ? QFont::Bold : QFont::Normal);
    const int textWidth = QFontMetrics(font).horizontalAdvance(word);
    const int total = 20 + 6 + textWidth;
    const int x = (width() - total) / 2;
    const int y = height() / 2 - 10;
    dispatchPaintIcon(painter, QPoint(x, y), hover ? materialIcon::addCircle : materialIcon::moreHoriz, 20, color);
    dispatchPaintLines(painter, QRect(x + 26, y + (20 - QFontMetrics(font).height()) / 2, textWidth + 2, 0), word, font, color, 1);
}

DispatchRowCells::DispatchRowCells(DispatchBoardContextPtr context, const DispatchResourceRow& row, int height,
    double textScale, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_row(std::make_shared<const DispatchResourceRow>(row))
    , m_height(height)
    , m_scale(textScale)
{
    setObjectName(u"dispatch-row-cells-"_qs + row.resourceId);
    setFixedSize(int(row.cells.size()) * DispatchDayCellView::kWidth, height);
}

void DispatchRowCells::showDays(int first, int last)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it.key() < first || it.key() > last) {
            // Later: a card of it may be the one delivering the event that scrolled it away.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = std::max(0, first); i <= last && i < m_row->cells.size(); ++i) {
        if (m_cells.contains(i))
            continue;
        auto* cell = new DispatchDayCellView(m_context, m_row, i, m_height, m_scale, this);
        cell->move(i * DispatchDayCellView::kWidth, 0);
        cell->show();
        m_cells.insert(i, cell);
    }
}

DispatchCompactResourceCard::DispatchCompactResourceCard(DispatchBoardContextPtr context, const DispatchResourceRow& row,
    double textScale, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_row(row), m_scale(textScale)
{
    setObjectName(u"dispatch-compact-"_qs + row.resourceId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    m_header = new QWidget(this);
    m_header->setObjectName(u"dispatch-compact-header"_qs);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto* line = new QHBoxLayout(m_header);
    line->setContentsMargins(0, 0, 0, 0);
    auto* icon = plainTextLabel(QString(QChar(row.kind == DispatchBoardGroupMode::truck ? materialIcon::localShipping
                                                                                    : materialIcon::personOutline)));
    QFont iconFont(materialIconFamily());
    iconFont.setPixelSize(22);
    icon->setFont(iconFont);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel;
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"dispatch-compact-title"_qs);
    m_subtitle = new QLabel;
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setObjectName(u"dispatch-compact-subtitle"_qs);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);
    column->addWidget(m_header);
    m_content = new QWidget(this);
    m_content->setObjectName(u"dispatch-compact-days"_qs);
    m_content->hide();
    column->addWidget(m_content);
    retranslate();
    restyle();
}

void DispatchCompactResourceCard::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // The days are made the first time the tile opens.
    if (expanded && !m_content->layout()) {
        auto* days = new QVBoxLayout(m_content);
        days->setContentsMargins(0, 4, 0, 0);
        days->setSpacing(8);
        for (const DispatchDayCell& cell : std::as_const(m_row.cells)) {
            if (cell.occupying.isEmpty() && cell.unloading.isEmpty())
                continue;
            auto* heading = new QLabel(dispatchDayText(AppStrings::of(this), cell.day, u"ddd, dd MMM"_qs));
            heading->setTextFormat(Qt::PlainText);
            heading->setObjectName(u"dispatch-compact-day"_qs);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            days->addWidget(heading);
            addDayEntries(days, m_context, m_row, cell, m_scale);
        }
    }
    m_content->setVisible(expanded);
}

bool DispatchCompactResourceCard::acceptsBooking(const DispatchBooking& booking) const
{
    return dispatchResourceCardAccepts(booking);
}

void DispatchCompactResourceCard::setDropHover(bool hover)
{
    m_hover = hover;
    restyle();
}

void DispatchCompactResourceCard::dropBooking(const DispatchBooking& booking)
{
    if (m_context->drop)
        m_context->drop(booking, m_row);
}

bool DispatchCompactResourceCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        setExpanded(!m_expanded);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void DispatchCompactResourceCard::changeEvent(QEvent* event)
{
    // A new theme makes the board's cards again; setting the style here would come back as a
    // palette change.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void DispatchCompactResourceCard::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(dispatchRowDisplayLabel(strings, m_row));
    m_subtitle->setText(dispatchResourceSubtitle(strings, m_row) + u" • "_qs + dispatchWorkOrderCountText(strings, m_row.bookingCount()));
}

void DispatchCompactResourceCard::restyle()
{
    const AppTheme& theme = themeOf(this);
    setStyleSheet(u"DispatchCompactResourceCard, QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 12px; }"
                  "QLabel { border: none; background: transparent; color: %5; }"_qs.arg(objectName(),
                      cssColor(theme.scheme.surface), m_hover ? u"2"_qs : u"1"_qs,
                      cssColor(m_hover ? theme.scheme.primary : theme.scheme.outlineVariant), cssColor(theme.scheme.onSurface)));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
}

} // namespace quorvane
