#pragma once

// The parts of a saved import's day view: the 24-hour strip of one day's activities with its hour
// ruler and legend, the day's activity records, the day and period summary panels, the day
// selector, the holder's identity card, and the view of an import without days. Each is built from
// its inputs and keeps no data of its own; a day chosen anywhere goes to the owner's callback.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TachographRecords.h"
#include "tachograph/import/TachoDayRange.h"
#endif
#include "tachograph/ui/DayActivityStrip.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quorvane {

class Clock;
struct AppPalette;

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

// The day's activities: a table at 640 px and wider, cards below.
class ActivityRecordsView : public QWidget {
    Q_OBJECT
public:
    explicit ActivityRecordsView(QList<TachoActivity> activities, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(bool table);
    QList<TachoActivity> m_activities;
    QWidget* m_content = nullptr;
    bool m_table = false;
};

// One figure of a summary panel; what it leaves open comes from its activity type.
struct SummaryMetric {
    TachoActivityType type = TachoActivityType::driving;
    qint64 minutes = 0;
    std::optional<QString> label;
    std::optional<QString> valueText;
    std::optional<char16_t> icon;
    std::optional<QColor> color;
    bool overLimit = false;
};
QWidget* makeSummaryMetricTile(const SummaryMetric& metric, QWidget* parent);
// A bordered panel with an icon, a title, an optional subtitle and its tiles; `key` is its object name.
QWidget* makeTachoSummaryPanel(const QString& key, const QString& title, const QString& subtitle, char16_t icon,
                               const QList<QWidget*>& children, QWidget* parent);
// The selected day's figures; driving over 10 h carries the limit badge.
QWidget* makeDailySummaryPanel(const std::optional<TachoDailyRecord>& record, QWidget* parent);
// A period's figures; `emptyMessage` shows while the period holds nothing.
QWidget* makePeriodSummaryPanel(const TachoActivityTotals& totals, const std::optional<TachoDayRange>& range,
                                const QString& title, const std::optional<QString>& emptyMessage, char16_t icon,
                                QWidget* parent);
// The two panels side by side (day first) at 1200 px and wider, else the period above the day.
class SummaryPanels : public QWidget {
    Q_OBJECT
public:
    SummaryPanels(std::optional<TachoDailyRecord> record, TachoActivityTotals totals, std::optional<TachoDayRange> range,
                  QWidget* parent = nullptr);
    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);
    QWidget* m_daily;
    QWidget* m_period;
    bool m_sideBySide = false;
    bool m_arranged = false;
};

// The selected day with previous/next, the date field that opens the picker, and up to 14 chips of
// the days given.
class TachoDaySelector : public QFrame {
    Q_OBJECT
public:
    TachoDaySelector(QDate selected, QList<TachoDailyRecord> records, const Clock& clock,
                     std::function<void(QDate)> select, QWidget* parent = nullptr);

private:
    const Clock& m_clock;
    QDate m_selected;
    std::function<void(QDate)> m_select;
};

// Whose download it is: the holder's card or the vehicle with its plate, VIN and distance.
QWidget* makeTachoIdentityCard(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages, QWidget* parent);

// What a damaged download kept, and which part did not add up; nothing for a whole download.
QWidget* makeTachoDamagedNotice(const TachoFile& file, QWidget* parent);
// "PL-R" or "R".
QString tachoUsagePlate(const TachoVehicleUsage& usage);

// An import without any daily record; "Back to imports" calls `back`. `linkPanel`, when given,
// stands under the identity card.
QWidget* makeNoDailyRecordsView(const std::optional<TachoDriver>& identity, const QList<TachoVehicleUsage>& usages,
                                std::function<void()> back, QWidget* parent, QWidget* linkPanel = nullptr);

} // namespace quorvane
