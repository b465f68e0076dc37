// The address book's pure rules as tables: search filter, usage order, stored times and their
// labels, time kinds read back, and the duplicate test of the editor.

#include "partners/addresses/AddressBookRules.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Fields not passed in stay at their defaults, so a test that needs coordinates, a comment or a
// loading time sets them on the returned entry. Texts are read as UTF-8 because one row below has
// a Cyrillic name.
Address entry(const char* id, const char* company, const char* address, qint64 uses = 1)
{
    Address a;
    a.id = QString::fromUtf8(id);
    a.companyName = QString::fromUtf8(company);
    a.address = QString::fromUtf8(address);
    a.usageCount = uses;
    return a;
}

// Reducing entries to their ids lets one comparison check both which entries came back and in what
// order.
QStringList ids(const QList<Address>& list)
{
    QStringList out;
    for (const Address& a : list)
        out << a.id;
    return out;
}

TEST(AddressBookRules, FilterMatchesNameAddressOrCommentUntrimmedAndCaseless)
{
    // "Ramp" stands in this entry's comment and in no name or address of the book, so the "ramp"
    // query can find it only through the comment.
    Address commented = entry("3", "Gamma", "Ruse");
    commented.lastUsedComment = u"Ramp 7 at the back"_qs;
    const QList<Address> book{entry("1", "Alpha Foods", "Sofia, Iskar 1"), entry("2", "Beta", "Varna Port"), commented};
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"", {"1", "2", "3"}},
        {"ALPHA", {"1"}},
        {"port", {"2"}},
        {"ramp", {"3"}},
        {" port", {"2"}},
        {" alpha", {}},
        {"zzz", {}},
    };
    // The query's leading space is part of the search: " port" is found inside "Varna Port", while
    // " alpha" finds nothing because "Alpha" starts its text. With trimming, " alpha" would return
    // entry 1.
    for (const auto& c : cases)
        EXPECT_EQ(ids(filterAddressesByQuery(book, QString::fromUtf8(c.query))), c.expected) << c.query;
}

TEST(AddressBookRules, UsageOrderThenCaseSensitiveName)
{
    // The two entries with 5 uses come before the two with 2. Within equal counts the name
    // decides: Alpha before Beta, then alpha before the Cyrillic name, which gives A, b, a, c.
    const QList<Address> sorted = sortAddressesByUsage(
        {entry("b", "Beta", "x", 5), entry("a", "alpha", "x", 2), entry("A", "Alpha", "x", 5), entry("c", "Цвят", "x", 2)});
    EXPECT_EQ(ids(sorted), (QStringList{"A", "b", "a", "c"}));
}

TEST(AddressBookRules, MappedEntriesAndTheirMeanPosition)
{
    const auto at = [](const char* id, std::optional<double> lat, std::optional<double> lng) {
        Address a = entry(id, "C", "A");
        a.lat = lat;
        a.lng = lng;
        return a;
    };
    EXPECT_TRUE(addressHasCoordinates(at("a", 42, 23)));
    // Zero is a real coordinate: what counts is that both values are present, not that they differ
    // from zero.
    EXPECT_TRUE(addressHasCoordinates(at("zero", 0, 0)));
    EXPECT_FALSE(addressHasCoordinates(at("lat only", 42, std::nullopt)));
    EXPECT_FALSE(addressHasCoordinates(at("lng only", std::nullopt, 23)));

    // An empty list has no mean, so the result is an empty optional and not a position of 0, 0.
    EXPECT_FALSE(meanAddressPosition({}).has_value());
    const auto one = meanAddressPosition({at("a", 42.5, 23.25)});
    ASSERT_TRUE(one);
    EXPECT_DOUBLE_EQ(one->lat, 42.5);
    EXPECT_DOUBLE_EQ(one->lng, 23.25);
    // Latitude and longitude are averaged separately: (42 + 44) / 2 = 43 and (23 + 27) / 2 = 25.
    const auto two = meanAddressPosition({at("a", 42, 23), at("b", 44, 27)});
    ASSERT_TRUE(two);
    EXPECT_DOUBLE_EQ(two->lat, 43);
    EXPECT_DOUBLE_EQ(two->lng, 25);
    // Plain numbers: across the antimeridian the mean lands near longitude 0.
    const auto across = meanAddressPosition({at("a", 10, 179), at("b", 10, -179)});
    ASSERT_TRUE(across);
    EXPECT_DOUBLE_EQ(across->lng, 0);
}

TEST(AddressBookRules, StoredTimesAndTheirLabels)
{
    // An empty optional means the text does not read as a time. Hour and minute must be separated
    // by a colon and lie in range, so 24:00 and 12:60 fail; single digits, trailing seconds and
    // surrounding spaces are accepted.
    const struct {
        const char* text;
        std::optional<QTime> time;
    } times[] = {{"24:00", {}}, {"7", {}}, {"07-30", {}}, {"7:5", QTime(7, 5)}, {"08:30:00", QTime(8, 30)},
                 {" 23:59 ", QTime(23, 59)}, {"12:60", {}}, {"", {}}};
    for (const auto& c : times)
        EXPECT_EQ(parseHourMinute(QString::fromUtf8(c.text)), c.time) << c.text;
    // Shown as two-digit hour and minute; what does not read as a time is shown as stored.
    const struct {
        const char* stored;
        const char* shown;
    } shown[] = {{"07:30:00", "07:30"}, {"17:05", "17:05"}, {"7:5", "07:05"}, {"7", "7"}, {"aa:bb", "aa:bb"},
                 {"25:00", "25:00"}};
    for (const auto& c : shown)
        EXPECT_EQ(formatPreferredLoadingTime(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
    // The stored form is padded and carries seconds. No time gives no value, which is different
    // from an empty text.
    EXPECT_EQ(formatTimeForStorage(QTime(7, 5)), u"07:05:00"_qs);
    EXPECT_FALSE(formatTimeForStorage(std::nullopt));

    // A null argument leaves the optional field unset instead of setting it to an empty text. The
    // label and the chip's visibility are returned as a pair, so each row checks both for the same
    // entry.
    const auto label = [](const char* time, const char* kind, const char* end, Language language = Language::english) {
        Address a = entry("1", "A", "B");
        if (time)
            a.preferredLoadingTime = QString::fromUtf8(time);
        if (kind)
            a.preferredLoadingTimeType = QString::fromUtf8(kind);
        if (end)
            a.preferredLoadingSlotEndTime = QString::fromUtf8(end);
        return std::make_pair(preferredLoadingTimeLabel(a, language), showsPreferredTimeChip(a));
    };
    // The kind "none" is a choice in itself and shows a chip without a time; "fixed" without a
    // time counts as not set and shows no chip.
    EXPECT_EQ(label(nullptr, "none", nullptr), std::make_pair(u"No specific time"_qs, true));
    EXPECT_EQ(label(nullptr, "fixed", nullptr), std::make_pair(u"Not set"_qs, false));
    EXPECT_EQ(label(nullptr, nullptr, nullptr, Language::bulgarian), std::make_pair(u"Не е зададено"_qs, false));
    EXPECT_EQ(label("08:05:00", "deadline", nullptr), std::make_pair(u"Before 08:05"_qs, true));
    EXPECT_EQ(label("08:05:00", "deadline", nullptr, Language::bulgarian), std::make_pair(u"Преди 08:05"_qs, true));
    EXPECT_EQ(label("08:00", "slot", "12:30:00"), std::make_pair(u"08:00 - 12:30"_qs, true));
    EXPECT_EQ(label("08:00", "slot", nullptr), std::make_pair(u"08:00"_qs, true)) << "a slot without an end";
    EXPECT_EQ(label("later", "fixed", nullptr), std::make_pair(u"later"_qs, true)) << "unreadable stays as stored";
    // "Slot" with a capital is not taken as a slot, so the end of 10:00 is ignored and the start
    // stands alone.
    EXPECT_EQ(label("09:15", "Slot", "10:00"), std::make_pair(u"09:15"_qs, true)) << "kinds compare exactly";

    // A kind without the times it needs shows its own name. A slot needs both ends, so 08:00 alone
    // still reads "Time slot", and "none" ignores a time passed with it.
    const struct {
        std::optional<ActivityTimeType> type;
        std::optional<QTime> time, end;
        const char* english;
    } editor[] = {
        {{}, {}, {}, "Select time (optional)"},
        {ActivityTimeType::none, QTime(8, 0), {}, "No specific time"},
        {ActivityTimeType::deadline, {}, {}, "Deadline"},
        {ActivityTimeType::deadline, QTime(7, 5), {}, "Before 07:05"},
        {ActivityTimeType::fixed, {}, {}, "Fixed time"},
        {ActivityTimeType::fixed, QTime(14, 30), {}, "14:30"},
        {ActivityTimeType::slot, QTime(8, 0), {}, "Time slot"},
        {ActivityTimeType::slot, QTime(8, 0), QTime(17, 0), "08:00 - 17:00"},
    };
    for (const auto& c : editor)
        EXPECT_EQ(formatLoadingTimeLabel(c.type, c.time, c.end, Language::english), QString::fromUtf8(c.english));
    EXPECT_EQ(formatLoadingTimeLabel(ActivityTimeType::slot, {}, {}, Language::bulgarian), u"Часови интервал"_qs);

    EXPECT_EQ(storedActivityTimeType(u"slot"_qs), ActivityTimeType::slot);
    EXPECT_EQ(storedActivityTimeType(u"Fixed"_qs), ActivityTimeType::fixed);
    // Text that names no known kind falls back to fixed, while a missing value stays missing.
    EXPECT_EQ(storedActivityTimeType(u"weekly"_qs), ActivityTimeType::fixed);
    EXPECT_FALSE(storedActivityTimeType(std::nullopt));
}

TEST(AddressBookRules, DuplicatesByPlaceIdOrAddressKeyUnderTheSameCompany)
{
    // The lookup for this entry uses another address and another company, so the place id is all
    // that can find it.
    Address placed = entry("p", "Depot", "Somewhere else");
    placed.placeId = u"ChIJ-1"_qs;
    const QList<Address> saved{entry("1", "Acme", "Sofia, ul. Vitosha 1"), placed};
    EXPECT_EQ(normalizeAddressKey(u" Sofia, ul. Vitosha 1 "_qs), u"sofiaulvitosha1"_qs);
    EXPECT_EQ(normalizeAddressKey(u"a – b — c/d\\e;f:g-h"_qs), u"abcdefgh"_qs);
    // A blank company leaves the company out of the comparison, but a different one rules the
    // match out. The edited entry's own id is skipped, so saving it again is no duplicate. A place
    // id matches after trimming, even under another company, and an empty address matches nothing.
    const struct {
        const char* address;
        const char* company;
        std::optional<QString> edited;
        std::optional<QString> place;
        std::optional<QString> found;
    } cases[] = {
        {"sofia ul vitosha 1", "", {}, {}, u"1"_qs},
        {"sofia ul vitosha 1", "ACME", {}, {}, u"1"_qs},
        {"sofia ul vitosha 1", "   ", {}, {}, u"1"_qs},
        {"sofia ul vitosha 1", "Other", {}, {}, {}},
        {"sofia ul vitosha 1", "Acme", u"1"_qs, {}, {}},
        {"Elsewhere", "Other", {}, u" ChIJ-1 "_qs, u"p"_qs},
        {"", "Acme", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<Address> found = findDuplicateAddress(QString::fromUtf8(c.address), saved,
                                                                  QString::fromUtf8(c.company), c.edited, c.place);
        // The found entry is turned into an optional id, so finding nothing and finding the wrong
        // entry both fail in the same comparison.
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.found) << c.address << " / " << c.company;
    }
}

// The use count reads as one time or as several.
TEST(AddressBookRules, UsageCountHasASingularAndAPlural)
{
    // The singular belongs to exactly 1; zero takes the plural.
    const std::tuple<qint64, Language, QString> cases[] = {
        {1, Language::english, u"1 time"_qs}, {2, Language::english, u"2 times"_qs}, {0, Language::english, u"0 times"_qs},
        {1, Language::bulgarian, u"1 път"_qs}, {12, Language::bulgarian, u"12 пъти"_qs},
    };
    for (const auto& [count, language, expected] : cases)
        EXPECT_EQ(usageCountText(count, language), expected);
}

} // namespace
} // namespace quorvane
