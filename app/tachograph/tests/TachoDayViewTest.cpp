// The day view's rules and drawing: minutes, distances and days in their text forms, range
// totals, the records and selection a picked range leaves, the strip's bars, the ruler and the
// forms by width.

#include "core/ui/TachographDatePicker.h"
#include "tachograph/import/TachoDayRange.h"
#include "tachograph/ui/DayActivityStrip.h"
#include "tachograph/ui/TachoDayTimeline.h"
#include "tachograph/ui/TachoDayView.h"
#include "tachograph/ui/TachoImportDetailView.h"
#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/TestSupport.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

// Counts minutes from midnight UTC, so a minute past 1439 runs on into the next day: 1460 on 1
// December is 00:20 on 2 December.
Instant utc(QDate day, int minute = 0)
{
    return Instant::fromDateTime(QDateTime(day, QTime(0, 0), QTimeZone::utc())).addSecs(minute * 60);
}

// Driving and rest always add up to the 1440 minutes of a day, so 100 driven leaves 1340 of rest.
// A distance left out stays empty, which the totals tell apart from a distance of 0.
TachoDailyRecord record(QDate day, qint64 driving, std::optional<double> distance = std::nullopt)
{
    TachoDailyRecord r;
    r.date = utc(day);
    r.totalDrivingMinutes = driving;
    r.totalRestMinutes = 1440 - driving;
    r.distanceKm = distance;
    return r;
}

// The end is derived from the start and the length, so the three fields agree. An activity may
// cross midnight, or have a length of 0 and end where it starts.
TachoActivity activity(TachoActivityType type, QDate day, int startMinute, qint64 minutes)
{
    TachoActivity a;
    a.type = type;
    a.startTime = utc(day, startMinute);
    a.endTime = utc(day, startMinute + static_cast<int>(minutes));
    a.durationMinutes = minutes;
    return a;
}

TEST(TachoDayViewTest, MinutesDistancesAndDaysInTheirTextForms)
{
    // Each text form in both languages: what it writes, then the English and the Bulgarian text.
    const auto minutes = [](qint64 value) { return [value](Language l) { return formatTachoMinutes(value, l); }; };
    const auto distance = [](double km) { return [km](Language l) { return formatDistanceKm(km, l); }; };
    const auto day = [](QDate d) { return [d](Language l) { return formatTachoDay(d, l); }; };
    // The forms take different argument types, so each case holds a ready call that needs only the
    // language. That lets minutes, distances and days share one table.
    const struct {
        std::function<QString(Language)> text;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {minutes(0), "0m", "0 мин"}, {minutes(59), "59m", "59 мин"}, {minutes(60), "1h", "1 ч"}, {minutes(61), "1h 1m", "1 ч 1 мин"},
        {minutes(600), "10h", "10 ч"}, {minutes(601), "10h 1m", "10 ч 1 мин"}, {minutes(205), "3h 25m", "3 ч 25 мин"},
        {distance(412), "412 km", "412 км"}, {distance(412.46), "412.5 km", "412,5 км"}, {distance(0), "0 km", "0 км"},
        {distance(103), "103 km", "103 км"},
        {day(QDate(2024, 1, 5)), "5 Jan 2024", "05.01.2024"}, {day(QDate(2026, 12, 31)), "31 Dec 2026", "31.12.2026"},
        {day(QDate(2026, 12, 4)), "4 Dec 2026", "04.12.2026"},
    };
    // The expected texts hold Cyrillic letters, so both are read as UTF-8. The Bulgarian check
    // prints the English text to name the row that failed.
    for (const auto& c : cases) {
        EXPECT_EQ(c.text(Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(c.text(Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.english;
    }

    // The day picker opens on the selected day held between 2015-01-01 and today.
    const QDate today(2026, 12, 20);
    // A day after today is pulled back to today, one before 2015 is raised to the first allowed
    // day, and one between the two is kept as it is.
    EXPECT_EQ(tachographPickerInitialDate(QDate(2027, 1, 5), today), today);
    EXPECT_EQ(tachographPickerInitialDate(QDate(2014, 6, 1), today), QDate(2015, 1, 1));
    EXPECT_EQ(tachographPickerInitialDate(QDate(2026, 3, 3), today), QDate(2026, 3, 3));
}

TEST(TachoDayViewTest, RangeTotalsCountADistanceOnlyWhenARecordHasOne)
{
    EXPECT_EQ(computeRangeTotals({}), TachoActivityTotals{});
    // Rest is summed over both days, 1340 + 1390 = 2730, while the distance stays empty because
    // neither record has one.
    const TachoActivityTotals none = computeRangeTotals({record(QDate(2026, 12, 1), 100), record(QDate(2026, 12, 2), 50)});
    EXPECT_EQ(none.drivingMinutes, 150);
    EXPECT_EQ(none.restMinutes, 2880 - 150);
    EXPECT_FALSE(none.distanceKm);
    // One record with a distance is enough for a total, even when that distance is 0; the record
    // without one adds nothing. The presence is asserted first because the next check dereferences
    // the value.
    const TachoActivityTotals zero = computeRangeTotals({record(QDate(2026, 12, 1), 100), record(QDate(2026, 12, 2), 50, 0.0)});
    ASSERT_TRUE(zero.distanceKm);
    EXPECT_EQ(*zero.distanceKm, 0.0);
    // Both distances and their sum have exact binary forms, so comparing the doubles for equality
    // is sound here.
    EXPECT_EQ(computeRangeTotals({record(QDate(2026, 12, 1), 1, 10.5), record(QDate(2026, 12, 2), 1, 2.0)}).distanceKm, 12.5);
}

TEST(TachoDayViewTest, APickedRangeNarrowsTheRecordsAndMovesTheSelectionInside)
{
    // Newest first, as the download keeps them.
    TachoStateLoaded loaded;
    // The middle record has no distance, so the whole range gives 300 + 50 = 350 km and 601 + 200
    // + 100 = 901 minutes. The order matters too: the day to select is expected to be the newest
    // one in the range.
    loaded.file.dailyRecords = {record(QDate(2026, 12, 10), 601, 300), record(QDate(2026, 12, 8), 200), record(QDate(2026, 12, 3), 100, 50)};
    loaded.selectedDate = utc(QDate(2026, 12, 10));
    loaded.selectedDayRecord = loaded.file.dailyRecords.first();
    const TachoState state = loaded;

    // With no picked range the effective range falls back to the default one, which runs from the
    // oldest record's day to the newest's.
    const TachoDetailValues all = deriveTachoDetail(state, std::nullopt);
    EXPECT_EQ(all.defaultRange, (TachoDayRange{QDate(2026, 12, 3), QDate(2026, 12, 10)}));
    EXPECT_EQ(all.effectiveRange, all.defaultRange);
    EXPECT_EQ(all.rangeRecords.size(), 3);
    EXPECT_EQ(all.rangeTotals.drivingMinutes, 901);
    EXPECT_EQ(all.rangeTotals.distanceKm, 350.0);
    EXPECT_TRUE(all.selectedDayRecord);
    EXPECT_FALSE(dayToSelectForRange(all.effectiveRange, all)) << "the selected day lies inside";

    // Both ends belong to the range.
    const TachoDetailValues narrowed = deriveTachoDetail(state, TachoDayRange{QDate(2026, 12, 3), QDate(2026, 12, 8)});
    // Only 8 and 3 December remain. The selected 10 December falls out, so its record is dropped
    // from the derived values and a new day to select is offered.
    EXPECT_EQ(narrowed.rangeRecords.size(), 2);
    EXPECT_FALSE(narrowed.selectedDayRecord) << "its day lies outside the range";
    // The record of 3 December still brings its 50 km, so the narrowed total has a distance
    // although 8 December has none.
    EXPECT_FALSE(narrowed.rangeTotals.distanceKm == std::nullopt);
    EXPECT_EQ(dayToSelectForRange(narrowed.effectiveRange, narrowed), QDate(2026, 12, 8)) << "the newest day in range";

    // This range ends before the oldest record, so nothing is in it. The totals equal a
    // default-built value, with no distance rather than 0 km.
    const TachoDetailValues empty = deriveTachoDetail(state, TachoDayRange{QDate(2026, 11, 1), QDate(2026, 11, 30)});
    EXPECT_TRUE(empty.rangeRecords.isEmpty());
    EXPECT_EQ(empty.rangeTotals, TachoActivityTotals{});
    EXPECT_FALSE(dayToSelectForRange(empty.effectiveRange, empty)) << "no day to move to: the selection stays";
    EXPECT_EQ(empty.selectedDate, QDate(2026, 12, 10));

    // The lookup goes by calendar day and gives an empty result when no record has that day, as
    // for 9 December, which lies between two recorded days.
    EXPECT_EQ(findDayRecord(loaded.file.dailyRecords, QDate(2026, 12, 8))->totalDrivingMinutes, 200);
    EXPECT_FALSE(findDayRecord(loaded.file.dailyRecords, QDate(2026, 12, 9)));
    // A state that is still loading has no file to read, so the derived values carry an empty list
    // and need no special case in the caller.
    EXPECT_TRUE(deriveTachoDetail(TachoStateLoading{}, std::nullopt).dailyRecords.isEmpty());
}

// On a canvas 1440 wide at scale 1.0 one pixel is one minute, so each bar's left edge equals its
// start minute and can be read straight from the case. The bars take the full height of 80.
TEST(TachoDayViewTest, TheStripPaintsEachActivityFromItsClockTimeCutAtTheRightEdge)
{
    const QDate day(2026, 12, 1);
    const QSizeF canvas(1440, 80);
    // The rows cover a full day, a length of 0 that still gets a bar 1 px wide, and two activities
    // that run past midnight. The one from 23:50 for 30 minutes would reach 1460 and is cut at
    // 1440, which leaves 10 px.
    const struct {
        TachoActivity activity;
        std::optional<QRectF> bar;
    } cases[] = {
        {activity(TachoActivityType::rest, day, 0, 1440), QRectF(0, 0, 1440, 80)},
        {activity(TachoActivityType::work, day, 600, 0), QRectF(600, 0, 1, 80)},
        {activity(TachoActivityType::driving, day, 23 * 60 + 50, 30), QRectF(1430, 0, 10, 80)},
        {activity(TachoActivityType::driving, day, 23 * 60 + 59, 300), QRectF(1439, 0, 1, 80)},
    };
    for (const auto& c : cases) {
        const QList<DayActivityStripPainter::Bar> bars = DayActivityStripPainter({c.activity}, 1.0).bars(canvas);
        // Asserted rather than expected, because the next line indexes the list and must not run
        // on an empty one.
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars[0].rect, *c.bar) << c.activity.durationMinutes;
    }
    // Half the width halves every bar; a start at or past the width is not painted.
    EXPECT_EQ(DayActivityStripPainter({activity(TachoActivityType::work, day, 120, 60)}, 0.5).bars(QSizeF(720, 80))[0].rect, QRectF(60, 0, 30, 80));
    // The scale comes from the argument, not from the canvas: minute 700 at 1.0 lands exactly on
    // the width of 700, so the bar has no room and is left out.
    EXPECT_TRUE(DayActivityStripPainter({activity(TachoActivityType::work, day, 700, 60)}, 1.0).bars(QSizeF(700, 80)).isEmpty());

    // The seven labels stand 960 / 6 = 160 px apart. The inner ones start 10 px before their mark,
    // as in 160 - 10 = 150; the first is held at 0 and the last at 960 - 14 = 946, so neither
    // leaves the ruler.
    const QList<double> lefts = TimelineHourRuler::labelLefts(960, 14);
    EXPECT_EQ(lefts, (QList<double>{0, 150, 310, 470, 630, 790, 946}));
}

// The lower bound of each form belongs to it. The widths half a pixel below show that a fractional
// width is not rounded up into the wider form.
TEST(TachoDayViewTest, TheDetailFormFollowsTheWindowWidth)
{
    using Form = TachoImportDetailView::Form;
    EXPECT_EQ(TachoImportDetailView::formForWidth(1200), Form::wide);
    EXPECT_EQ(TachoImportDetailView::formForWidth(1199.5), Form::medium);
    EXPECT_EQ(TachoImportDetailView::formForWidth(768), Form::medium);
    EXPECT_EQ(TachoImportDetailView::formForWidth(767.5), Form::narrow);
}

// In Bulgarian, with the application's theme and fonts, the day's activity table shows its
// column headings whole ("ПРОДЪЛЖИТЕЛНОСТ" lost its start in a column 120 px wide), at the
// table's narrowest and at a wide window.
TEST(TachoDayViewTest, TheActivityTableShowsItsHeadingsWholeInBothLanguages)
{
    // Declared ahead of the loops so that it outlives every window built in them.
    testing::ApplicationAppearance appearance;
    const QDate day(2026, 12, 1);
    for (const Language language : {Language::english, Language::bulgarian}) {
        for (const int width : {640, 1200}) {
            SCOPED_TRACE(width);
            auto window = testing::makeWindow(QSize(width, 600), language);
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            // The window is the parent and deletes the view, so each pass of the loop starts from
            // a new window and a new table.
            auto* view = new ActivityRecordsView({activity(TachoActivityType::driving, day, 360, 270),
                                                     activity(TachoActivityType::rest, day, 630, 45)},
                window.get());
            layout->addWidget(view);
            window->show();
            // The header is awaited with the event loop running, since it need not exist as soon
            // as the window is shown. The wait is asserted because without a header there are no
            // cells to measure.
            ASSERT_TRUE(testing::eventually([&] { return view->findChild<QWidget*>(u"tachoActivityHeader"_qs) != nullptr; }));
            // Pending layout requests are delivered now, so that the cells have their final widths
            // before the labels are measured against them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            testing::expectLabelsWhole(view, "tachoActivityHeaderCell");
            // One picture is enough: the narrowest width with the longer Bulgarian headings is the
            // tightest of the four combinations.
            if (width == 640 && language == Language::bulgarian)
                testing::saveThemedPictures(window.get(), u"tacho-activity-table-640"_qs);
        }
    }
}

// The records switch between the table and the cards as the window crosses 640 px, inside their
// card on a scrolling page as the detail view holds them: on the turn after each switch the other
// form is drawn whole, at its height, never the card with neither.
TEST(TachoDayViewTest, TheRecordsSwitchFormsWithoutAFrameOfNeither)
{
    testing::ApplicationAppearance appearance;
    const QDate day(2026, 12, 1);
    auto window = testing::makeWindow(QSize(900, 500));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(window.get());
    // The page follows the width of the viewport, so resizing the window reaches the view. With a
    // fixed page the view would keep its width and never cross the limit.
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    // Created without a parent because the scroll area takes ownership when the page is set on it
    // below.
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    auto* card = new QFrame(page);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    // Eight activities of 90 minutes follow each other without a gap from 00:00 to 12:00,
    // alternating driving and rest, so both forms have several rows to draw.
    QList<TachoActivity> activities;
    for (int i = 0; i < 8; ++i)
        activities.append(activity(i % 2 ? TachoActivityType::rest : TachoActivityType::driving, day, i * 90, 90));
    auto* view = new ActivityRecordsView(activities, card);
    cardColumn->addWidget(view);
    pageColumn->addWidget(card);
    // The stretch takes up the spare height, so the card is as tall as its content and a form with
    // the wrong height would show.
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A width of 900 starts on the table. The probe is attached only once the table exists, so the
    // first build of the view is not taken for a switch.
    ASSERT_TRUE(testing::eventually([&] { return view->findChild<QWidget*>(u"tachoActivityTable"_qs) != nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    testing::CardFrameProbe probe({view});
    const auto faults = [&] { return probe.faults.join(u'\n').toStdString(); };
    // Every step lies on the other side of 640 from the width before it, starting from 900, so
    // each resize forces a switch: down, up and down again.
    const struct {
        int width;
        const char* shown;
    } steps[] = {{600, "tachoActivityCards"}, {900, "tachoActivityTable"}, {500, "tachoActivityCards"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.width);
        // Cleared before the resize, since the cards seen in the first step would otherwise
        // satisfy the wait of the third at once.
        probe.seen.clear();
        window->resize(step.width, 500);
        ASSERT_TRUE(testing::eventually([&] { return probe.seen.contains(view->objectName(), QString::fromLatin1(step.shown)); }));
        // Calls the switch has queued are delivered before the faults are read, so that anything
        // they do to the view is counted in this step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_TRUE(probe.faults.isEmpty()) << faults();
        // The faults are emptied so that one bad switch is reported for its own width and not
        // again for the next.
        probe.faults.clear();
    }
}

} // namespace
} // namespace quorvane
