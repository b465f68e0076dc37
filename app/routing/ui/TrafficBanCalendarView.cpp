/*
 * Builds the whole calendar in the constructor and keeps no copy of it, so new data needs a new
 * view. Link clicks travel from a country card through its day block to this view's own signal.
 */
#include "routing/ui/TrafficBanCalendarView.h"

#include "routing/ui/TrafficBanDayBlock.h"
#include "routing/ui/TrafficBanPanelPieces.h"
#include "routing/ui/TrafficBanPanelStates.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

TrafficBanCalendarView::TrafficBanCalendarView(const TrafficBanCalendar& calendar, const QString& updatedText,
    const std::optional<QString>& cachedLabel, QWidget* parent)
    : QFrame(parent)
{
    outlineTrafficBanFrame(this, QStringLiteral("trafficBanCalendarView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("trafficBanCalendarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // A permanent scroll bar keeps the width of the content steady, so the day blocks do not
    // change their column count just because the list became longer.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(16);
    column->addWidget(new TrafficBanStatusLine(updatedText, cachedLabel, content));
    // Days appear in the order given; an empty calendar leaves only the status line.
    for (const TrafficBanRestriction& day : calendar.days) {
        auto* block = new TrafficBanDayBlock(day, content);
        connect(block, &TrafficBanDayBlock::openLink, this, &TrafficBanCalendarView::openLink);
        column->addWidget(block);
    }
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
}

} // namespace quorvane
