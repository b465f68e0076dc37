/*
 * Checks the rules for editing one stop's appointment and for moving a stop within its list. Typed
 * text is parsed into times and measured as a window. A draft is then built from a form row,
 * edited and saved into a new row, or refused with a fault. Reordering turns a pointer position
 * into a gap between rows and the gap into a final index, which is absent when the move has no
 * valid target. These checks use plain values and open no window.
 */
#include "work_orders/stops/StopAppointment.h"
#include "work_orders/stops/StopReorder.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The last two digits are the minutes, so "930" reads as 9:30, while "7" and "9:3" have too few
// digits for them. Surrounding spaces are ignored, and 24:00 is refused rather than read as
// midnight.
TEST(StopAppointment, ParseAppointmentTime)
{
    const struct {
        const char* text;
        std::optional<QTime> expected;
    } cases[] = {
        {"930", QTime(9, 30)}, {"0930", QTime(9, 30)}, {"9:30", QTime(9, 30)}, {" 1405 ", QTime(14, 5)},
        {"0000", QTime(0, 0)}, {"23:59", QTime(23, 59)}, {"9:3", std::nullopt}, {"7", std::nullopt},
        {"12345", std::nullopt}, {"24:00", std::nullopt}, {"2400", std::nullopt}, {"12:60", std::nullopt},
        {"1260", std::nullopt}, {"", std::nullopt}, {"ab:cd", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAppointmentTime(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(StopAppointment, WindowLength)
{
    const struct {
        const char* start;
        const char* end;
        // Signed, so an end before the start (-30) can be told from text that is no time at all
        // (nullopt).
        std::optional<int> minutes;
    } cases[] = {
        {"12:00", "15:00", 180}, {"12:00", "11:30", -30}, {"1200", "1200", 0}, {"12:00", "x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotDurationMinutes(QString::fromLatin1(c.start), QString::fromLatin1(c.end)), c.minutes) << c.start;
    EXPECT_EQ(windowDurationText(120, Language::english), u"2 h"_qs);
    EXPECT_EQ(windowDurationText(45, Language::english), u"45 min"_qs);
    EXPECT_EQ(windowDurationText(150, Language::english), u"2 h 30 min"_qs);
    EXPECT_EQ(windowDurationText(150, Language::bulgarian), QString::fromUtf8("2 ч 30 мин"));
    // A chip needs its end on the same day: 15:59 plus 8 hours is 23:59, while 16:00 plus 8 hours
    // would reach midnight.
    EXPECT_TRUE(slotChipEnabled(u"15:59"_qs, 8));
    EXPECT_FALSE(slotChipEnabled(u"16:00"_qs, 8));
    EXPECT_EQ(slotChipEndText(u"9:30"_qs, 4), u"13:30"_qs);
}

TEST(StopAppointment, OpensSavesAndClears)
{
    ActivityFormRow row;
    const QDateTime now(QDate(2026, 12, 17), QTime(16, 40));
    StopAppointmentDraft draft = stopAppointmentDraftFor(row, now);
    // An empty row takes its date from now but not its hour: 16:40 still gives 09:00 to 11:00.
    EXPECT_EQ(draft.date, QDate(2026, 12, 17));
    EXPECT_EQ(draft.timeType, ActivityTimeType::fixed);
    EXPECT_EQ(draft.startText, u"09:00"_qs);
    EXPECT_EQ(draft.endText, u"11:00"_qs);

    row.dateTime = Instant::fromDateTime(QDateTime(QDate(2026, 12, 20), QTime(22, 30), Qt::LocalTime));
    row.timeType = ActivityTimeType::slot;
    draft = stopAppointmentDraftFor(row, now);
    EXPECT_EQ(draft.endText, u"23:59"_qs) << "start + 2 h stays within the day";

    // The start is still 22:30, so this end lies before it. The refused save marks the draft as
    // submitted all the same.
    draft.endText = u"22:00"_qs;
    AppointmentFault fault = AppointmentFault::none;
    EXPECT_FALSE(saveStopAppointment(draft, row, &fault));
    EXPECT_EQ(fault, AppointmentFault::windowInvalid);
    EXPECT_TRUE(draft.submitted);
    draft.endText = u"2345"_qs;
    // Set beforehand to show that saving an appointment by hand drops the mark.
    row.appointmentFromSavedAddress = true;
    const std::optional<ActivityFormRow> saved = saveStopAppointment(draft, row, &fault);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->slotEnd, QTime(23, 45));
    EXPECT_FALSE(saved->appointmentFromSavedAddress);

    // Without a time type the start text is not parsed, so garbage does not block the save and the
    // date is stored at midnight.
    draft.timeType = ActivityTimeType::none;
    draft.startText = u"garbage"_qs;
    const std::optional<ActivityFormRow> dateOnly = saveStopAppointment(draft, row);
    ASSERT_TRUE(dateOnly);
    EXPECT_EQ(dateOnly->dateTime->toDateTime().time(), QTime(0, 0));
    EXPECT_FALSE(dateOnly->slotEnd);

    // The same garbage start now counts, because a fixed time needs it.
    draft.timeType = ActivityTimeType::fixed;
    EXPECT_FALSE(saveStopAppointment(draft, row, &fault));
    EXPECT_EQ(fault, AppointmentFault::startInvalid);

    const ActivityFormRow cleared = clearStopAppointment(*saved);
    EXPECT_FALSE(cleared.dateTime);
    EXPECT_FALSE(cleared.timeType) << "absent, not the member none";
    EXPECT_FALSE(cleared.slotEnd);
}

TEST(StopReorder, GapsAndFinalIndices)
{
    const QList<QString> ids{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs};
    const struct {
        const char* name;
        int row;
        double y;
        std::optional<int> target;
        bool changes;
    } cases[] = {
        {"lower half of the fifth", 4, 60, 4, true},
        {"upper half of the first", 0, 10, 0, true},
        {"lower half of the second", 1, 60, 2, false},
        {"upper half of the fourth", 3, 10, 2, false},
        {"lower half of its own row", 2, 60, 2, false},
    };
    // Gaps are counted with the moved stop still in the list. For "c" at index 2, the lower half
    // of row 4 is gap 5, which becomes index 4 once "c" is taken out. Gaps 2 and 3 both lead back
    // to index 2, so nothing changes.
    for (const auto& c : cases) {
        const int gap = gapIndexAt(c.row, c.y, 72);
        EXPECT_EQ(finalIndexForGap(ids, u"c"_qs, gap), c.target) << c.name;
        EXPECT_EQ(moveChangesOrder(ids, u"c"_qs, gap), c.changes) << c.name;
    }
    EXPECT_FALSE(finalIndexForGap(ids, u"gone"_qs, 1));
    EXPECT_FALSE(moveChangesOrder(ids, u"c"_qs, std::nullopt));
}

TEST(StopReorder, AutoScrollAndKeyboard)
{
    // The step grows evenly over the 60 pixels next to each edge: at y 30 it is half of 12, and
    // beyond the edge it stays at 12.
    const struct {
        double y, expected;
    } cases[] = {{0, -12}, {-50, -12}, {30, -6}, {60, 0}, {300, 0}, {570, 6}, {600, 12}, {700, 12}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(autoScrollStep(c.y, 0, 600), c.expected) << c.y;
    // Arguments are the index, the step and the count; a move past either end has no target
    // instead of wrapping round.
    EXPECT_EQ(keyboardMoveTarget(0, -1, 3), std::nullopt);
    EXPECT_EQ(keyboardMoveTarget(0, 1, 3), 1);
    EXPECT_EQ(keyboardMoveTarget(2, 1, 3), std::nullopt);
    EXPECT_EQ(keyboardMoveTarget(0, 1, 1), std::nullopt);
}

} // namespace
} // namespace quorvane
