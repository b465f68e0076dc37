/*
 * Builds an expandable card for one resource out of a clickable header and a content widget that
 * starts hidden and empty. A mouse release on the header arrives through an event filter and
 * toggles the content, which is filled from the card's own copy of the row on the first opening.
 * As a drop target, the card changes its border while hovered and passes a dropped booking,
 * together with its row, to the callback in the shared board context. The header's texts are
 * written at construction and again on a language change.
 */
#include "work_orders/dispatch/ui/DispatchCompactResourceCard.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/dispatch/ui/DispatchDayCellViewParts.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using dispatchDayCellViewParts::addDayEntries;

} // namespace

DispatchCompactResourceCard::DispatchCompactResourceCard(DispatchBoardContextPtr context, const DispatchResourceRow& row,
    double textScale, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_row(row), m_scale(textScale)
{
    // restyle() puts this name into its style sheet's selector, so it has to be set before the
    // call at the end of this constructor.
    setObjectName(u"dispatch-compact-"_qs + row.resourceId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    m_header = new QWidget(this);
    m_header->setObjectName(u"dispatch-compact-header"_qs);
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is a plain QWidget without a click signal, so its releases are caught in
    // eventFilter(). The title and subtitle labels leave mouse events to their parent, so a click
    // on the text counts as well.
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
    // Both calls write to m_title, so they come after the labels exist.
    retranslate();
    restyle();
}

// Collapsing only hides the content. Its layout doubles as the mark that the days were built, so
// later openings show the same widgets again.
void DispatchCompactResourceCard::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // The days are made the first time the tile opens.
    if (expanded && !m_content->layout()) {
        // The layout is created on m_content because addDayEntries() takes the parent of the cards
        // from the layout's parent widget.
        auto* days = new QVBoxLayout(m_content);
        days->setContentsMargins(0, 4, 0, 0);
        days->setSpacing(8);
        for (const DispatchDayCell& cell : std::as_const(m_row.cells)) {
            // Days without entries get no heading: a row of seven cells with bookings on two of
            // them opens to two headings.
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

// The card stands for the whole resource and not for one day, so the test gets the booking alone,
// without the row and the in-flight set that a day cell hands over.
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
    // The callback may be unset, and calling an empty std::function throws.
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
    // The name selector keeps the border on this card; a bare QFrame rule would reach the labels
    // too, as QLabel is a QFrame. The hover state is written into the sheet as fixed values (2px
    // in the primary colour, else 1px), so the sheet is set anew whenever m_hover changes.
    setStyleSheet(u"DispatchCompactResourceCard, QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 12px; }"
                  "QLabel { border: none; background: transparent; color: %5; }"_qs.arg(objectName(),
                      cssColor(theme.scheme.surface), m_hover ? u"2"_qs : u"1"_qs,
                      cssColor(m_hover ? theme.scheme.primary : theme.scheme.outlineVariant), cssColor(theme.scheme.onSurface)));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
}

} // namespace quorvane
