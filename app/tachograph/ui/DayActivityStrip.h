#pragma once

// One day's activities as coloured bars over 24 hour columns.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TachographRecords.h"
#endif

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace quorvane {

struct AppPalette;

QColor tachoActivityColor(TachoActivityType type, const AppPalette& palette);

// One day's activities as coloured bars over 24 hour columns, one painter over one canvas. A bar
// starts at its clock time, is as wide as its minutes (at least 1 px) and is cut at the right edge;
// a later activity paints over an earlier one.
class DayActivityStripPainter {
public:
    struct Bar {
        QRectF rect;
        TachoActivityType type;
    };

    DayActivityStripPainter(QList<TachoActivity> intervals, double minuteWidth);
    QList<Bar> bars(QSizeF canvas) const;
    void paint(QPainter& painter, QSizeF canvas, const AppPalette& palette) const;

private:
    QList<TachoActivity> m_intervals;
    double m_minuteWidth;
};

} // namespace quorvane
