// The sync's answers and the sync-health lines: counts read with their defaults, the refusal
// texts, the cooldown message, and each account's state (stale after 30 hours, the Eurowag
// suspension before an error) with its capability; a notified run's lines and the error texts made
// fit to show.

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "tachograph/api/TachoSyncRunNotice.h"
#include "tachograph/data/TachoSync.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Feeds literal JSON, health rows and run notices to the tachograph sync's readers and text
// builders and compares what they return with expected values. An answer goes from JSON through
// `records::fromJson` into counts, and those counts choose the completion text; a refused request
// takes the other path, from HTTP status and body to a failure text. Health lines get "now" as an
// argument, so staleness does not depend on the machine's clock. Run notices pass their error text
// through the same kind of masking that `safeNotificationErrorText` is tested for on its own.
TEST(TachoSync, answersAndRefusals)
{
    const TachoSyncResult result = records::fromJson<TachoSyncResult>(Json::parse(R"({"accountsProcessed": 2.9, "recordsUpserted": 14, "apiCalls": 6})"));
    EXPECT_EQ(result.accountsProcessed, 2);
    EXPECT_EQ(result.recordsUpserted, 14);
    EXPECT_EQ(result.skippedAccounts, 0);
    // JSON null is accepted as an answer with nothing counted, while the array on the next line
    // throws, so the two must not be folded into one "not an object" check.
    EXPECT_EQ(records::fromJson<TachoSyncResult>(nullptr).apiCalls, 0);
    EXPECT_THROW(records::fromJson<TachoSyncResult>(Json::parse("[1]")), FormatError);

    struct Case {
        int status;
        const char* body;
        QString text;
    };
    // The order of choice matters: a count of failed accounts wins over the "error" text beside
    // it, so "x" is not shown. Without a count the server's own sentence is used, and a null body
    // leaves just the status, giving "(502)".
    const Case cases[] = {
        {500, R"({"failedAccounts": 3, "error": "x"})", u"Tachograph sync failed for 3 provider account(s)."_qs},
        {403, R"({"error": "Only owners and admins can sync tachograph data"})", u"Only owners and admins can sync tachograph data"_qs},
        {502, "null", u"Tachograph sync failed (502)."_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tachoSyncFailureText(c.status, Json::parse(c.body)), c.text) << c.body;

    // The cooldown text needs skipped accounts as well as zero processed ones. The next check has
    // zero for both and gets the ordinary completion text with 0 days and 0 calls.
    EXPECT_EQ(tachoSyncDoneText({.accountsProcessed = 0, .skippedAccounts = 2}, Language::english),
        u"Tachograph data is already current. The 15-minute sync cooldown is active."_qs);
    EXPECT_EQ(tachoSyncDoneText({}, Language::english), u"Tachograph sync completed: 0 days updated using 0 API calls."_qs);
    EXPECT_EQ(tachoSyncDoneText({.accountsProcessed = 1, .recordsUpserted = 5, .apiCalls = 3}, Language::bulgarian),
        u"Синхронизирането на тахографа завърши: обновени дни — 5; API заявки — 3."_qs);
}

// Every count of the answer reads on its own: a missing, null or non-numeric one is 0, a real is
// cut to its whole part; an answer that is no object fails, except null (nothing counted).
TEST(TachoSync, answerCountsReadWithTheirDefaults)
{
    struct Case {
        const char* body;
        TachoSyncResult expected;
    };
    // No conversion is attempted between JSON types: the string "14" and the value true both read
    // as 0, not 14 and 1. Reals are cut toward zero, so -1.5 becomes -1 and not -2, and a negative
    // count is kept rather than raised to 0. Unknown keys such as "other" are ignored.
    const Case cases[] = {
        {R"({})", {}},
        {"null", {}},
        {R"({"accountsProcessed": null, "recordsUpserted": "14", "apiCalls": true, "skippedAccounts": {"n": 1}})", {}},
        {R"({"accountsProcessed": -1.5, "recordsUpserted": 3.0, "apiCalls": 7, "skippedAccounts": [2]})",
            {.accountsProcessed = -1, .recordsUpserted = 3, .apiCalls = 7}},
        {R"({"skippedAccounts": 4, "failedAccounts": 9, "other": "x"})", {.skippedAccounts = 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const TachoSyncResult read = records::fromJson<TachoSyncResult>(Json::parse(c.body));
        EXPECT_EQ(read.accountsProcessed, c.expected.accountsProcessed);
        EXPECT_EQ(read.recordsUpserted, c.expected.recordsUpserted);
        EXPECT_EQ(read.apiCalls, c.expected.apiCalls);
        EXPECT_EQ(read.skippedAccounts, c.expected.skippedAccounts);
    }
    // All three bodies are valid JSON, so the FormatError comes from reading the record and not
    // from the JSON parser.
    for (const char* body : {"[]", "\"done\"", "3"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(records::fromJson<TachoSyncResult>(Json::parse(body)), FormatError);
    }
}

TEST(TachoSync, healthLines)
{
    // Thirty hours before this instant is 06:00 UTC on 19 December, which is the boundary the
    // first two cases sit on.
    const Instant now = *Instant::parseIso(u"2026-12-20T12:00:00Z"_qs);
    struct Case {
        TachoSyncHealthRow row;
        QString starts;
    };
    // A success exactly 30 hours old is still CURRENT; one second older is STALE. A skipped run is
    // STALE although it finished an hour ago, so a recent finish is not enough without success.
    // The suspension reason replaces SYNC ERROR even when the status is failed. An absent
    // capability reads "No completed sync", which is why that phrase can stand twice in one line,
    // and an unknown provider is labelled plain "GPS".
    const Case cases[] = {
        {{.provider = u"range_gps"_qs, .status = u"success"_qs, .finishedAt = u"2026-12-19T06:00:00Z"_qs,
             .historicalCapability = u"available"_qs},
            u"RangeGPS · CURRENT · Activity history supported · "_qs},
        {{.provider = u"range_gps"_qs, .status = u"success"_qs, .finishedAt = u"2026-12-19T05:59:59Z"_qs},
            u"RangeGPS · STALE · No completed sync · "_qs},
        {{.provider = u"advance_gps"_qs, .status = u"skipped"_qs, .finishedAt = u"2026-12-20T11:00:00Z"_qs,
             .historicalCapability = u"live_only"_qs},
            u"AdvanceGPS · STALE · Live snapshots only; activity history unavailable · "_qs},
        {{.provider = u"eurowag"_qs, .status = u"failed"_qs, .reason = u"eurowag_api_temporarily_suspended"_qs},
            u"Eurowag · Eurowag data is temporarily unavailable. · No completed sync"_qs},
        {{.provider = u"eurowag"_qs, .status = u"failed"_qs}, u"Eurowag · SYNC ERROR · "_qs},
        {{.provider = u"other"_qs, .reason = u"no_linked_vehicles"_qs, .historicalCapability = u"not_entitled"_qs},
            u"GPS · No linked vehicles · Activity history is not enabled on this provider account"_qs},
        {{.provider = u"range_gps"_qs}, u"RangeGPS · No completed sync · No completed sync"_qs},
    };
    // Just the beginning of the line is compared, so the formatting of what follows the listed
    // parts can change without breaking these cases.
    for (const Case& c : cases) {
        const QString line = tachoSyncHealthLine(c.row, now, Language::english);
        EXPECT_TRUE(line.startsWith(c.starts)) << line.toStdString();
    }
    // The next update goes on a second line of the same string, so a caller showing the result
    // must allow for a line break.
    const QString withNext = tachoSyncHealthLine({.provider = u"eurowag"_qs, .nextSyncAt = u"2026-12-20T18:00:00Z"_qs}, now,
        Language::english);
    EXPECT_TRUE(withNext.contains(u"\nNext update: "_qs)) << withNext.toStdString();
}

TEST(TachoSync, notificationErrorTextsHideTheDatabasesWording)
{
    const QString fallback = u"fallback"_qs;
    struct Case {
        std::optional<QString> text;
        QString shown;
    };
    // Matching ignores case, as "Unique Constraint" shows, and looks for database phrases rather
    // than single words: "violates constraint" is hidden, but "constraint of the provider" passes.
    // Text that passes is trimmed, and text that is blank after trimming counts as missing.
    const Case cases[] = {
        {std::nullopt, fallback},
        {u"   "_qs, fallback},
        {u"  Eurowag refused the login \n"_qs, u"Eurowag refused the login"_qs},
        {u"ERROR: duplicate key value violates unique constraint \"x\""_qs, fallback},
        {u"Unique Constraint failed"_qs, fallback},
        {u"new row violates constraint"_qs, fallback},
        {u"PostgREST error PGRST116"_qs, fallback},
        {u"SQLSTATE 42501"_qs, fallback},
        {u"constraint of the provider"_qs, u"constraint of the provider"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeNotificationErrorText(c.text, fallback), c.shown) << c.text.value_or(u"(none)"_qs).toStdString();
}

TEST(TachoSync, aNotifiedRunsLines)
{
    // With neither time nor error the list has one entry, because absent parts are left out and
    // not returned as empty strings. A skipped run shares its wording with a running one.
    TachoSyncRunNotice run{.id = u"r"_qs, .status = u"skipped"_qs, .label = u"GPS"_qs};
    EXPECT_EQ(tachoSyncRunNoticeLines(run, Language::english), QStringList{u"GPS · No completed sync"_qs}) << "no time, no error";
    struct Case {
        const char* status;
        QString english;
        QString bulgarian;
    };
    const Case cases[] = {
        {"failed", u"SYNC ERROR"_qs, u"ГРЕШКА ПРИ СИНХРОНИЗАЦИЯ"_qs},
        {"partial", u"Tachograph sync partially completed"_qs, u"Синхронизирането на тахографа завърши частично"_qs},
        {"success", u"CURRENT"_qs, u"АКТУАЛНО"_qs},
        {"running", u"No completed sync"_qs, u"Няма завършена синхронизация"_qs},
    };
    const Instant started = *Instant::parseIso(u"2026-12-20T07:55:00Z"_qs);
    const Instant finished = *Instant::parseIso(u"2026-12-20T08:00:00Z"_qs);
    // The same notice is reused across cases and the second half of the body clears its finish and
    // blanks its error, so the fields have to be set again at the top.
    for (const Case& c : cases) {
        run.status = QString::fromLatin1(c.status);
        run.startedAt = started;
        run.finishedAt = finished;
        run.errorMessage = u"sqlstate 23505"_qs;
        const QStringList english = tachoSyncRunNoticeLines(run, Language::english);
        // The size is asserted, not just expected, because the three index reads below would go
        // out of range on a shorter list.
        ASSERT_EQ(english.size(), 3) << c.status;
        EXPECT_EQ(english[0], u"GPS · "_qs + c.english);
        // The finish is preferred over the start: 08:00 UTC is 10:00 in Sofia in winter, while the
        // start would have given 09:55.
        EXPECT_EQ(english[1], u"20 Dec 2026 10:00"_qs) << "on the Sofia clock";
        // The SQLSTATE text is replaced by a general sentence, and the line stays even for a
        // successful run; the error line depends on the message, not on the status.
        EXPECT_EQ(english[2], u"Some tachograph sources could not be refreshed."_qs);
        run.finishedAt.reset();
        run.errorMessage = u"  "_qs;
        const QStringList bulgarian = tachoSyncRunNoticeLines(run, Language::bulgarian);
        // The expected month name comes from QLocale because its Bulgarian abbreviation belongs to
        // Qt's locale data. Comparing the whole list also proves that the blank error adds no
        // third line.
        EXPECT_EQ(bulgarian, (QStringList{u"GPS · "_qs + c.bulgarian,
                                 QLocale(QLocale::Bulgarian).toString(QDateTime(QDate(2026, 12, 20), QTime(9, 55)), u"dd MMM yyyy HH:mm"_qs)}))
            << c.status << ": the start without a finish, no blank error";
    }
    // The start time is still set from the loop, so the time line keeps index 1 and the error
    // lands at index 2. `value(2)` yields an empty string if the line is missing, which fails the
    // comparison without an invalid access.
    run.errorMessage = u"Eurowag refused one vehicle"_qs;
    EXPECT_EQ(tachoSyncRunNoticeLines(run, Language::bulgarian).value(2), u"Eurowag refused one vehicle"_qs);
    // Late in the evening UTC the run already finished on the next day in Sofia.
    const struct {
        const char* at;
        const char* shown;
    } late[] = {{"2027-01-04T23:30:00Z", "05 Jan 2027 01:30"}, {"2026-07-10T21:30:00Z", "11 Jul 2026 00:30"}};
    // The two instants use different offsets: 23:30 plus two hours in January, 21:30 plus three
    // hours in July. A fixed offset would fail one of them, and a date taken before conversion
    // would fail both.
    for (const auto& c : late) {
        run.finishedAt = *Instant::parseIso(QString::fromLatin1(c.at));
        EXPECT_EQ(tachoSyncRunNoticeLines(run, Language::english).value(1), QString::fromLatin1(c.shown)) << c.at;
    }
}

} // namespace
} // namespace quorvane
