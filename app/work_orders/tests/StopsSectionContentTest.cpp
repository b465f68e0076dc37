// What the stops section shows without widgets: the banner over the stops, a card's address
// status line and appointment text, and the saved-address step of the route draft.

#include "testing/ManualClock.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/StopsSectionContent.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The state and the position are set independently, so a stop can be under review without having a
// location.
ActivityFormRow formStop(ActivityType type, ActivityAddressResolutionState state, bool located = true)
{
    ActivityFormRow row;
    row.activity = type;
    row.address = u"Street 1, Sofia"_qs;
    row.dateTime = Instant::fromDateTime(QDateTime(QDate(2027, 3, 12), QTime(9, 30), Qt::LocalTime));
    if (located)
        row.location = LatLng{42.69, 23.32};
    row.addressResolutionState = state;
    return row;
}

TEST(StopsSectionContent, Banner)
{
    const auto resolved = ActivityAddressResolutionState::resolved;
    const auto review = ActivityAddressResolutionState::reviewRequired;
    // The states below are built as a chain: each copies an earlier one and changes what its case
    // is about, so an edit to this base reaches all of them.
    RouteDraftState imported;
    imported.importedFromDocument = true;
    imported.rows = {formStop(ActivityType::loading, resolved), formStop(ActivityType::unloading, resolved)};

    RouteDraftState located = imported;
    // Two markers are enough to take away the banner about the missing preview.
    located.stopMarkers = {RouteStopMarker{LatLng{42.6, 23.3}}, RouteStopMarker{LatLng{42.1, 24.7}}};

    RouteDraftState plain = imported;
    // The same unlocated stops without the import flag: the preview text belongs to imported
    // drafts, so nothing is shown.
    plain.importedFromDocument = false;

    RouteDraftState oneReview = plain;
    // Replaces the second stop, which is why the expected list of stops to review holds index 1.
    oneReview.rows[1] = formStop(ActivityType::unloading, review, false);

    RouteDraftState issuesAndReview = oneReview;
    issuesAndReview.importedFromDocument = true;
    issuesAndReview.stopMarkers = located.stopMarkers;
    issuesAndReview.stopPlanIssues = {{u"toll-warning"_qs, u"Tolls could not be read."_qs, false}};

    RouteDraftState missingLoading = located;
    // With the first stop turned into a midpoint, the draft has an unloading stop and no loading
    // stop left.
    missingLoading.rows[0].activity = ActivityType::midpoint;

    // The cards value is how many stop cards exist. With one card, the stop at index 1 still
    // counts in the text but is left out of the index list, since it has no card yet. In the case
    // with issues the unloading stop is there, yet unlocated and under review, and the text
    // reports it as missing, after the issue's own message.
    const struct {
        const char* name;
        RouteDraftState state;
        int cards;
        StopPlanBannerContent expected;
    } cases[] = {
        {"imported, not located", imported, 2,
            {true, false, u"Route preview is unavailable until two stops are located."_qs, {}}},
        {"imported, two markers", located, 2, {}},
        {"not imported", plain, 2, {}},
        {"one under review", oneReview, 2, {true, true, u"1 stops need address review."_qs, {1}}},
        {"review card not built yet", oneReview, 1, {true, true, u"1 stops need address review."_qs, {}}},
        {"issues win the text, buttons stay", issuesAndReview, 2,
            {true, true,
                u"Tolls could not be read. OCR import is missing an unloading activity. Review before saving."_qs,
                {1}}},
        {"a missing loading stop", missingLoading, 2,
            {true, true, u"OCR import is missing a loading activity. Review before saving."_qs, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stopPlanBanner(c.state, Language::english, c.cards), c.expected) << c.name;
    // The Bulgarian sentence puts the count at its end, so the text cannot be made by swapping
    // words around a fixed number position.
    EXPECT_EQ(stopPlanBanner(oneReview, Language::bulgarian, 2).text,
        QString::fromUtf8("Спирките за преглед на адреса са: 1."));
}

TEST(StopsSectionContent, AddressStatusLine)
{
    using S = ActivityAddressResolutionState;
    // Blank means that there is nothing to say: either nothing was typed or the address has a
    // valid position. Checking and a typed but unlocated address show text without being errors;
    // all the review cases are errors. A failed geocoding gets no reason after its heading, known
    // codes become a sentence, and a message that is no known code is shown as it came.
    const struct {
        const char* name;
        S state;
        bool valid;
        std::optional<QString> issue;
        bool empty;
        bool blank;
        const char* text;
        bool error;
    } cases[] = {
        {"nothing typed", S::legacy, false, std::nullopt, true, true, "", false},
        {"located", S::resolved, true, std::nullopt, false, true, "", false},
        {"checking", S::resolving, false, std::nullopt, false, false, "Checking address…", false},
        {"typed, not located", S::legacy, false, std::nullopt, false, false, "Location not set", false},
        {"geocoding failed, a bare reason of its own", S::reviewRequired, false, u"geocode-failed"_qs, false, false,
            "Location unavailable", true},
        {"conflict", S::reviewRequired, false, u"invalid-coordinates"_qs, false, false,
            "Details conflict · the address has no valid position", true},
        {"not placed by the route", S::reviewRequired, false, u"place-details-unresolved"_qs, false, false,
            "Details conflict · the route could not place this address, choose it again", true},
        {"empty with a message", S::reviewRequired, false, u"lookup error"_qs, true, false,
            "Location unavailable · lookup error", true},
    };
    for (const auto& c : cases) {
        const AddressStatusContent line = addressStatusLine(c.state, c.valid, c.issue, c.empty, Language::english);
        EXPECT_EQ(line.blank, c.blank) << c.name;
        EXPECT_EQ(line.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(line.error, c.error) << c.name;
    }
    // A reason in free words goes unchanged into the tooltip. The accessible text joins heading
    // and reason with a full stop, where the visible line uses a middle dot.
    const AddressStatusContent conflict = addressStatusLine(S::reviewRequired, false, u"Two places match"_qs, false, Language::english);
    EXPECT_EQ(conflict.tooltip, u"Two places match"_qs);
    EXPECT_EQ(conflict.accessibleText, u"Details conflict. Two places match"_qs);
    // In Bulgarian no reason shows in English or as its bare code.
    for (const char* code : {"place-details-unresolved", "invalid-coordinates", "address-not-resolved", "address-not-validated",
             "saved-address-has-no-coordinates", "empty-address"}) {
        const AddressStatusContent line =
            addressStatusLine(S::reviewRequired, false, QString::fromLatin1(code), false, Language::bulgarian);
        EXPECT_TRUE(line.text.startsWith(u"Данните си противоречат · "_qs)) << code;
        // Any Latin letter fails the check, so it catches an untranslated English sentence as well
        // as a bare code. The tooltip is searched for the code only.
        EXPECT_FALSE(line.text.contains(QRegularExpression(u"[A-Za-z]"_qs))) << line.text.toStdString();
        EXPECT_FALSE(line.tooltip.contains(QString::fromLatin1(code))) << code;
    }
}

TEST(StopsSectionContent, AppointmentText)
{
    ActivityFormRow row;
    // Without a date the row shows a prompt, whereas formatStopAppointment, tested further down,
    // returns an empty string.
    EXPECT_EQ(appointmentRowText(row, Language::english), u"Set date and time"_qs);
    row.dateTime = Instant::fromDateTime(QDateTime(QDate(2027, 3, 12), QTime(9, 30), Qt::LocalTime));
    const struct {
        std::optional<ActivityTimeType> type;
        const char* text;
    } cases[] = {
        {std::nullopt, "12.03.2027 09:30"},
        {ActivityTimeType::fixed, "12.03.2027 09:30"},
        {ActivityTimeType::slot, "12.03.2027 09:30 – 11:00"},
        {ActivityTimeType::none, "12.03.2027"},
        {ActivityTimeType::deadline, "12.03.2027 · until 09:30"},
    };
    // The slot end stays set for every case, which shows that only the slot type prints it. A row
    // without a type reads like a fixed one, and the none type hides the time although the row
    // still has 09:30.
    row.slotEnd = QTime(11, 0);
    for (const auto& c : cases) {
        row.timeType = c.type;
        EXPECT_EQ(appointmentRowText(row, Language::english), QString::fromUtf8(c.text));
    }
}

TEST(StopsSectionContent, SavedLocationTakesTheEntrysLoadingTimeAndReviewsMissingCoordinates)
{
    testing::ManualClock clock(Instant::fromDateTime(QDateTime(QDate(2027, 3, 11), QTime(12, 0), Qt::UTC)));
    RouteDraftController draft(clock);
    Address entry;
    entry.companyName = u"Depot Ltd"_qs;
    entry.address = u"Depot street 4, Plovdiv"_qs;
    entry.preferredLoadingTime = u"07:15"_qs;
    entry.preferredLoadingTimeType = u"fixed"_qs;
    entry.lat = 42.15;
    entry.lng = 24.75;
    // Asserted, not just expected, because the checks that follow read what this call filled in.
    ASSERT_TRUE(draft.applySavedLocation(0, entry.address, entry.companyName, entry, u"place-1"_qs,
        LatLng{*entry.lat, *entry.lng}));
    // This reference into the draft's rows is last used before the second saved location is
    // applied to the draft.
    const ActivityFormRow& row = draft.rows()[0];
    EXPECT_EQ(row.companyName, u"Depot Ltd"_qs);
    EXPECT_EQ(row.addressResolutionState, ActivityAddressResolutionState::resolved);
    // The entry holds its loading time as the text 07:15, while the row keeps a full instant. The
    // optional must be filled before the next line reads through it, and only its time of day is
    // compared.
    ASSERT_TRUE(row.dateTime);
    EXPECT_EQ(row.dateTime->toDateTime().time(), QTime(7, 15));
    EXPECT_EQ(row.timeType, ActivityTimeType::fixed);
    EXPECT_TRUE(row.appointmentFromSavedAddress);

    // An entry without coordinates still fills the stop, which then needs review.
    Address bare = entry;
    bare.lat.reset();
    bare.lng.reset();
    // The call still returns true: a missing position is no refusal, it is recorded on the row as
    // a state and an issue.
    EXPECT_TRUE(draft.applySavedLocation(1, bare.address, bare.companyName, bare, std::nullopt, std::nullopt));
    EXPECT_EQ(draft.rows()[1].address, bare.address);
    EXPECT_EQ(draft.rows()[1].companyName, u"Depot Ltd"_qs);
    EXPECT_FALSE(draft.rows()[1].location);
    EXPECT_EQ(draft.rows()[1].addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    // The same code that addressStatusLine turns into the words about an address with no valid
    // position.
    EXPECT_EQ(draft.rows()[1].addressResolutionIssue, u"invalid-coordinates"_qs);
}

TEST(StopsSectionContent, StopCardAppointmentAsItsTableSays)
{
    ActivityFormRow row;
    EXPECT_EQ(formatStopAppointment(row, Language::english), QString()) << "no date: empty, the field asks for one";
    row.dateTime = Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 30), Qt::LocalTime));
    // This format differs from appointmentRowText: two spaces after the date, no spaces around the
    // slot's dash, and a row without a type shows the date alone. A slot without an end also falls
    // back to the date, so 14:30 is not shown as if it were a fixed time.
    const struct {
        std::optional<ActivityTimeType> type;
        std::optional<QTime> slotEnd;
        Language language;
        const char* text;
    } cases[] = {
        {ActivityTimeType::fixed, std::nullopt, Language::english, "05.03.2025  14:30"},
        {ActivityTimeType::slot, QTime(16, 5), Language::english, "05.03.2025  14:30–16:05"},
        {ActivityTimeType::slot, std::nullopt, Language::english, "05.03.2025"},
        {ActivityTimeType::deadline, std::nullopt, Language::english, "05.03.2025  deadline 14:30"},
        {ActivityTimeType::deadline, std::nullopt, Language::bulgarian, "05.03.2025  краен срок 14:30"},
        {ActivityTimeType::none, std::nullopt, Language::english, "05.03.2025"},
        {std::nullopt, std::nullopt, Language::english, "05.03.2025"},
    };
    for (const auto& c : cases) {
        // One row serves all cases, so both the type and the slot end are set on each pass;
        // otherwise 16:05 would carry over into the cases after it.
        row.timeType = c.type;
        row.slotEnd = c.slotEnd;
        EXPECT_EQ(formatStopAppointment(row, c.language), QString::fromUtf8(c.text));
    }
}

TEST(StopsSectionContent, StopTextsGrowWithTheStopsAndNeverShrink)
{
    struct Case {
        QStringList texts;
        qsizetype stops;
        QStringList expected;
    };
    // Missing texts are filled up with empty strings at the end. Surplus ones stay: three texts
    // for two stops keep Ruse, and zero stops still keep Sofia, so what was typed is not lost when
    // the count falls.
    const Case cases[] = {
        {{}, 2, {QString(), QString()}},
        {{u"Sofia"_qs, u"Varna"_qs}, 3, {u"Sofia"_qs, u"Varna"_qs, QString()}},
        {{u"Sofia"_qs, u"Varna"_qs, u"Ruse"_qs}, 2, {u"Sofia"_qs, u"Varna"_qs, u"Ruse"_qs}},
        {{u"Sofia"_qs}, 0, {u"Sofia"_qs}},
    };
    for (const Case& c : cases) {
        // The padding works in place, so each case pads a copy of its texts.
        QStringList texts = c.texts;
        padStopTexts(texts, c.stops);
        EXPECT_EQ(texts, c.expected) << c.stops;
    }
}

} // namespace
} // namespace quorvane
