// A saved address filling a stop row, as tables: the preferred time read for tomorrow, the choice
// between the row's time and the preference, and the place fields.

#include "partners/api/SavedAddressStopTime.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const QDateTime kNow(QDate(2026, 12, 17), QTime(15, 0));
const QDate kTomorrow(2026, 12, 18);

Address savedWithTime(const char* time, const char* kind, const char* end = nullptr)
{
    Address a;
    a.id = u"a"_qs;
    a.companyName = u"Acme"_qs;
    a.address = u"Sofia 1"_qs;
    if (time)
        a.preferredLoadingTime = QString::fromLatin1(time);
    if (kind)
        a.preferredLoadingTimeType = QString::fromLatin1(kind);
    if (end)
        a.preferredLoadingSlotEndTime = QString::fromLatin1(end);
    return a;
}

TEST(SavedAddressStopTime, PreferenceForTomorrow)
{
    const struct {
        Address address;
        std::optional<ActivityTimeType> type;
        std::optional<QDateTime> at;
        std::optional<QTime> end;
    } cases[] = {
        {savedWithTime("09:00", "Slot ", "12:00"), ActivityTimeType::slot, QDateTime(kTomorrow, QTime(9, 0)), QTime(12, 0)},
        {savedWithTime("09:00", "weekly"), ActivityTimeType::fixed, QDateTime(kTomorrow, QTime(9, 0)), {}},
        {savedWithTime("07:30", nullptr), ActivityTimeType::fixed, QDateTime(kTomorrow, QTime(7, 30)), {}},
        {savedWithTime(nullptr, nullptr), {}, {}, {}},
        {savedWithTime(nullptr, "none"), ActivityTimeType::none, QDateTime(kTomorrow, QTime(0, 0)), {}},
        {savedWithTime("later", "deadline"), ActivityTimeType::deadline, {}, {}},
        {savedWithTime("08:30:00", "fixed", "10:00"), ActivityTimeType::fixed, QDateTime(kTomorrow, QTime(8, 30)), {}},
    };
    for (const auto& c : cases) {
        const AddressLoadingPreference p = loadingPreferenceOf(c.address, kNow);
        EXPECT_EQ(p.timeType, c.type) << c.address.preferredLoadingTime.value_or(u"-"_qs).toStdString();
        EXPECT_EQ(p.dateTime, c.at);
        EXPECT_EQ(p.slotEnd, c.end);
    }
}

TEST(SavedAddressStopTime, RowTimeOrPreference)
{
    const QDateTime importedMidnight(QDate(2027, 3, 12), QTime(0, 0));
    const AddressLoadingPreference six = loadingPreferenceOf(savedWithTime("06:00", "fixed"), kNow);
    const AddressLoadingPreference nothing = loadingPreferenceOf(savedWithTime(nullptr, nullptr), kNow);
    const StopTimeChoice imported{importedMidnight, ActivityTimeType::fixed, {}, false};

    // An imported midnight placeholder takes the preference on the row's own day.
    const StopTimeChoice sixOnTheDay{QDateTime(QDate(2027, 3, 12), QTime(6, 0)), ActivityTimeType::fixed, {}, true};
    EXPECT_TRUE(chooseStopTime(imported, six, true) == sixOnTheDay);
    // Outside an import midnight is a real time and stays.
    EXPECT_TRUE(chooseStopTime(imported, six, false) == imported);
    // A row without a time takes tomorrow's preference.
    EXPECT_EQ(chooseStopTime(StopTimeChoice{}, six, false).dateTime, QDateTime(kTomorrow, QTime(6, 0)));
    // A slot without an end has no usable time.
    const StopTimeChoice openSlot{QDateTime(kTomorrow, QTime(9, 0)), ActivityTimeType::slot, {}, false};
    EXPECT_TRUE(chooseStopTime(openSlot, six, false).timeFromSavedAddress);
    // A time that came from an earlier saved address is cleared by one without a preference.
    const StopTimeChoice fromEarlier{QDateTime(kTomorrow, QTime(6, 0)), ActivityTimeType::fixed, {}, true};
    EXPECT_TRUE(chooseStopTime(fromEarlier, nothing, false) == StopTimeChoice{});
    // The row's own time stays when the address prefers nothing usable.
    const StopTimeChoice own{QDateTime(kTomorrow, QTime(14, 0)), ActivityTimeType::deadline, {}, false};
    EXPECT_TRUE(chooseStopTime(own, nothing, true) == own);
}

TEST(SavedAddressStopTime, PlaceFieldsOnlyWhereTheRowHasNone)
{
    Address a = savedWithTime("06:00", "fixed");
    a.placeId = u"place-1"_qs;
    a.lat = 42.7;
    a.lng = 23.3;
    StopPlaceRow row;
    row.companyName = u"Typed"_qs;
    row.address = u"My own text"_qs;
    const StopPlaceRow filled = applySavedAddressToActivityRow(a, row, false, kNow);
    EXPECT_EQ(filled.companyName, u"Acme"_qs);
    EXPECT_EQ(filled.address, u"My own text"_qs);
    EXPECT_EQ(filled.placeId, u"place-1"_qs);
    EXPECT_TRUE(filled.position == std::make_pair(42.7, 23.3));
    EXPECT_TRUE(filled.time.timeFromSavedAddress);
    row.address = u"  "_qs;
    row.position = std::make_pair(1.0, 2.0);
    const StopPlaceRow blank = applySavedAddressToActivityRow(a, row, false, kNow);
    EXPECT_EQ(blank.address, u"Sofia 1"_qs);
    EXPECT_TRUE(blank.position == std::make_pair(1.0, 2.0));
}

} // namespace
} // namespace quorvane
