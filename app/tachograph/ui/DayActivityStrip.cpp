/*
 * Turns a day's activities into rectangles at a fixed number of pixels per minute and draws them
 * over hour lines. The painting takes its rectangles from the same function that callers can ask
 * for them, so both agree on the geometry. The intervals and the scale are set once at
 * construction, while the canvas size comes with each call.
 */
#include "tachograph/ui/DayActivityStrip.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppTheme.h"
#include "tachograph/import/TachoDayRange.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace quorvane {

QColor tachoActivityColor(TachoActivityType type, const AppPalette& palette)
{
    switch (type) {
    case TachoActivityType::rest: return palette.success;
    case TachoActivityType::availability: return palette.neutral500;
    case TachoActivityType::work: return palette.warning;
    case TachoActivityType::driving: return palette.info;
    case TachoActivityType::unknown: break;
    }
    return palette.neutral400;
}

DayActivityStripPainter::DayActivityStripPainter(QList<TachoActivity> intervals, double minuteWidth)
    : m_intervals(std::move(intervals)), m_minuteWidth(minuteWidth)
{
}

QList<DayActivityStripPainter::Bar> DayActivityStripPainter::bars(QSizeF canvas) const
{
    QList<Bar> out;
    for (const TachoActivity& activity : m_intervals) {
        const double left = tachoMinuteOfDay(activity.startTime) * m_minuteWidth;
        // Keeps the remaining width below positive, so the cut at the edge can't give a negative
        // width.
        if (left >= canvas.width())
            continue;
        // At 0.5 px per minute on a 720 px canvas, 120 minutes from 23:00 start at 690 and are cut
        // from 60 to 30 px; zero minutes still give 1 px.
        const double width = std::max(1.0, std::min(static_cast<double>(activity.durationMinutes) * m_minuteWidth, canvas.width() - left));
        out.append(Bar{QRectF(left, 0, width, canvas.height()), activity.type});
    }
    return out;
}

void DayActivityStripPainter::paint(QPainter& painter, QSizeF canvas, const AppPalette& palette) const
{
    painter.save();
    for (int hour = 1; hour <= 23; ++hour) {
        const double x = hour * 60 * m_minuteWidth;
        QPen pen(hour % 4 == 0 ? palette.neutral300 : withAlpha(palette.neutral200, 0.5));
        pen.setWidthF(1.0);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, 0), QPointF(x, canvas.height()));
    }
    painter.setPen(Qt::NoPen);
    // Drawn after the hour lines, so a bar covers the lines it spans.
    for (const Bar& bar : bars(canvas))
        painter.fillRect(bar.rect, tachoActivityColor(bar.type, palette));
    painter.restore();
}

} // namespace quorvane
