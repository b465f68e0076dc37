#pragma once

// The 24-hour strip of one day's activities in a saved import's day view, with its hour ruler and
// legend.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TachographRecords.h"
#endif

#include <QFrame>
#include <QList>
#include <QWidget>

namespace quorvane {

// The bar of the timeline: the painter over the full width, or "No activity data for this day".
class TimelineDayBar : public QFrame {
    Q_OBJECT
public:
    explicit TimelineDayBar(QList<TachoActivity> activities, QWidget* parent = nullptr);
    const QList<TachoActivity>& activities() const { return m_activities; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TachoActivity> m_activities;
};

// The hour labels 00, 04 ... 24 over the bar.
class TimelineHourRuler : public QWidget {
    Q_OBJECT
public:
    explicit TimelineHourRuler(QWidget* parent = nullptr);
    // Where each label starts on a ruler of that width (the last one ends at the right edge).
    static QList<double> labelLefts(double width, double lastLabelWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Ruler, bar and legend of one day.
QWidget* makeTachoDayTimeline(const QList<TachoActivity>& activities, QWidget* parent);

} // namespace quorvane
