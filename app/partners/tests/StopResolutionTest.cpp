// The address subsystem's steps of stop resolution as tables: the position comparison, the first
// state of imported rows, the staleness test of late lookups, and the reading of time-zone answers.

#include "partners/api/StopResolution.h"
#include "partners/api/StopTimeZoneService.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The fields of the editor's stop row that the steps read and write.
struct Row {
    // The resolution steps accept this local type, so they are templates that find the fields by
    // member name. Renaming a field here or in the steps breaks the build.
    QString address;
    std::optional<LatLng> location;
    int addressRevision = 0;
    ActivityAddressResolutionState addressResolutionState = ActivityAddressResolutionState::legacy;
    std::optional<QString> addressResolutionIssue;
    // None of the steps needs this field; it is here to show that the rest of a row survives being
    // marked.
    QString comment;
};

LatLng at(double lat, double lng)
{
    // The values aren't range-checked, which lets the table below build an invalid latitude such
    // as 91.
    LatLng p;
    p.latitude = lat;
    p.longitude = lng;
    return p;
}

TEST(StopResolution, SamePositionWithinATenThousandthOfADegree)
{
    struct Case {
        std::optional<LatLng> a;
        std::optional<LatLng> b;
        bool same;
    };
    // The tolerance excludes its limit and holds for each axis separately: a difference of 0.00009
    // is the same position, 0.0001 in latitude or longitude alone is not. Two absent positions are
    // the same, but an absent one never equals a present one.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true},
        {at(42, 23), std::nullopt, false},
        {std::nullopt, at(42, 23), false},
        {at(42.0, 23.0), at(42.00009, 23.00009), true},
        {at(42.0, 23.0), at(42.0001, 23.0), false},
        {at(42.0, 23.0), at(42.0, 23.0001), false},
        {at(42.0, 23.0), at(41.99991, 22.99991), true},
        {at(-33.5, 151.2), at(-33.5, 151.2), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(samePosition(c.a, c.b), c.same)
            << (c.a ? c.a->latitude : -999) << ',' << (c.a ? c.a->longitude : -999) << " vs "
            << (c.b ? c.b->latitude : -999) << ',' << (c.b ? c.b->longitude : -999);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(samePosition(c.b, c.a), c.same);
    }
}

TEST(StopResolution, ImportedRowsStartResolvedForReviewOrAsTheyAre)
{
    struct Case {
        const char* name;
        Row row;
        ActivityAddressResolutionState state;
        std::optional<QString> issue;
    };
    using S = ActivityAddressResolutionState;
    // A valid position makes the row resolved whatever its earlier state, and its issue stays.
    // Text without a valid position needs review; "address-not-resolved" is filled in only where
    // the row has no issue of its own. Latitude 91 lies beyond 90 and so counts as no position.
    // With neither text nor position the state is left alone, and blanks aren't text.
    const Case cases[] = {
        {"placed, its issue kept", {u"Sofia"_qs, at(42.7, 23.3), 0, S::unresolved, u"invalid-coordinates"_qs, {}},
         S::resolved, u"invalid-coordinates"_qs},
        {"placed without text", {QString(), at(42.7, 23.3), 0, S::legacy, std::nullopt, {}}, S::resolved, std::nullopt},
        {"text, no position", {u"Sofia"_qs, std::nullopt, 0, S::legacy, std::nullopt, {}}, S::reviewRequired,
         u"address-not-resolved"_qs},
        {"text, invalid position, own issue", {u"Sofia"_qs, at(91, 23), 0, S::resolved, u"place-details-unresolved"_qs, {}},
         S::reviewRequired, u"place-details-unresolved"_qs},
        {"blanks only, no position", {u"   "_qs, std::nullopt, 0, S::resolving, std::nullopt, {}}, S::resolving,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row = c.row;
        row.comment = u"kept"_qs;
        const Row marked = markImportedRowResolution(row);
        EXPECT_EQ(marked.addressResolutionState, c.state);
        EXPECT_EQ(marked.addressResolutionIssue, c.issue);
        EXPECT_EQ(marked.address, row.address);
        EXPECT_EQ(marked.comment, u"kept"_qs);
        // Marking doesn't repair or drop a position: one that was invalid before is still invalid
        // after.
        EXPECT_EQ(hasValidPosition(marked), hasValidPosition(row));
    }
}

TEST(StopResolution, LateLookupsApplyOnlyToTheSameRowTextAndGeneration)
{
    QList<Row> rows(2);
    rows[0].address = u"Varna"_qs;
    rows[0].addressRevision = 1;
    rows[1].address = u"  Sofia,  UL. Vitosha 1 "_qs;
    rows[1].addressRevision = 4;
    struct Case {
        const char* name;
        qint64 generation;
        qint64 revision;
        const char* address;
        qint64 index;
        bool current;
    };
    // The rejected lookups of row 1 each differ from an accepted one in a single value, so each
    // tests one condition. Text is compared whole, after trimming, joining runs of blanks and
    // ignoring case, so "Sofia" doesn't match as a prefix. Index 2 is just past the end of the two
    // rows. The last case matches row 0 in everything but its index of -1.
    const Case cases[] = {
        {"unchanged", 7, 4, "  Sofia,  UL. Vitosha 1 ", 1, true},
        {"only blanks and letter case differ", 7, 4, "sofia, ul. vitosha 1", 1, true},
        {"the text grew", 7, 4, "Sofia", 1, false},
        {"a newer revision", 7, 3, "sofia, ul. vitosha 1", 1, false},
        {"an older import", 6, 4, "sofia, ul. vitosha 1", 1, false},
        {"the row is gone", 7, 4, "sofia, ul. vitosha 1", 2, false},
        {"a negative index", 7, 1, "Varna", -1, false},
    };
    for (const Case& c : cases) {
        // The current generation comes first, and the lookup's revision goes before its
        // generation, the reverse of their order in the table. Both are integers, so the compiler
        // wouldn't notice a swap.
        EXPECT_EQ(isStopLookupStillCurrent(7, rows, c.revision, c.generation, QString::fromUtf8(c.address), c.index),
                  c.current)
            << c.name;
    }
    PendingStopValidation job;
    job.generation = 3;
    EXPECT_TRUE(isCurrentGeneration(job, 3));
    EXPECT_FALSE(isCurrentGeneration(job, 4));
}

TEST(StopTimeZoneService, RequestsAreWrittenInTheirOrderAndAnswersReadLeniently)
{
    StopTimeZoneRequest request;
    request.activityIndex = 2;
    request.lat = 42.0;
    request.lng = 23.5;
    // The comparison is on the exact text, so key order counts, and 42.0 must keep its fraction
    // while the index is written as a whole number.
    EXPECT_EQ(records::toJson(request).dump(), R"({"activityIndex":2,"lat":42.0,"lng":23.5})");

    // Fractions in an index are cut off, not rounded, so 3.9 becomes 3. A zone name isn't checked
    // against the known zones, and a number in its place is read as text.
    const QList<StopTimeZoneResult> read = StopTimeZoneService::readReply(Json::parse(R"({"stops":[
        {"activityIndex": 2.0, "timeZone": "Europe/Sofia", "resolutionSource": "town_table"},
        {"activityIndex": 3.9, "timeZone": "Not/AZone"},
        {"activityIndex": 5, "timeZone": 12}]})"));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].activityIndex, 2);
    EXPECT_EQ(read[0].timeZone, u"Europe/Sofia"_qs);
    EXPECT_EQ(read[1].activityIndex, 3);
    EXPECT_EQ(read[1].timeZone, u"Not/AZone"_qs);
    EXPECT_EQ(read[2].timeZone, u"12"_qs);

    for (const char* empty : {R"({})", R"({"stops": null})", R"({"stops": []})", R"("")"})
        EXPECT_TRUE(StopTimeZoneService::readReply(Json::parse(empty)).isEmpty()) << empty;
    // One malformed entry makes the whole reply throw. Leniency ends at an index given as text,
    // such as "2", and at a zone that is missing or null.
    for (const char* bad : {R"({"stops": {}})", R"({"stops": [3]})", R"({"stops": [{"timeZone": "Europe/Sofia"}]})",
                            R"({"stops": [{"activityIndex": "2", "timeZone": "Europe/Sofia"}]})",
                            R"({"stops": [{"activityIndex": 2}]})", R"({"stops": [{"activityIndex": 2, "timeZone": null}]})"})
        EXPECT_THROW(StopTimeZoneService::readReply(Json::parse(bad)), records::RecordJsonException) << bad;
}

} // namespace
} // namespace quorvane
