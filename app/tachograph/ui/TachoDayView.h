#pragma once

// The parts of a saved import's day view: the day's activity records, the day selector, the
// holder's identity card, and the view of an import without days (the day's 24-hour strip in
// TachoDayTimeline.h, the summary panels in TachoSummaryPanels.h). Each is built from its inputs
// and keeps no data of its own; a day chosen anywhere goes to the owner's callback.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TachographRecords.h"
#endif

#include <QDate>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvane {

class Clock;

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
    QPointer<QWidget> m_content;
    bool m_table = false;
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
