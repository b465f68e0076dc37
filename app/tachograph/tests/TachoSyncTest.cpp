// The sync's answers and the sync-health lines: counts read with their defaults, the refusal
// texts, the cooldown message, and each account's state (stale after 30 hours, the Eurowag
// suspension before an error) with its capability.

#include "core/runtime/AppErrors.h"
#include "tachograph/data/TachoSync.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(TachoSync, answersAndRefusals)
{
    const TachoSyncResult result = tachoSyncResultFromJson(Json::parse(R"({"accountsProcessed": 2.9, "recordsUpserted": 14, "apiCalls": 6})"));
    EXPECT_EQ(result.accountsProcessed, 2);
    EXPECT_EQ(result.recordsUpserted, 14);
    EXPECT_EQ(result.skippedAccounts, 0);
    EXPECT_EQ(tachoSyncResultFromJson(nullptr).apiCalls, 0);
    EXPECT_THROW(tachoSyncResultFromJson(Json::parse("[1]")), FormatError);

    struct Case {
        int status;
        const char* body;
        QString text;
    };
    const Case cases[] = {
        {500, R"({"failedAccounts": 3, "error": "x"})", u"Tachograph sync failed for 3 provider account(s)."_qs},
        {403, R"({"error": "Only owners and admins can sync tachograph data"})", u"Only owners and admins can sync tachograph data"_qs},
        {502, "null", u"Tachograph sync failed (502)."_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tachoSyncFailureText(c.status, Json::parse(c.body)), c.text) << c.body;

    EXPECT_EQ(tachoSyncDoneText({.accountsProcessed = 0, .skippedAccounts = 2}, Language::english),
        u"Tachograph data is already current. The 15-minute sync cooldown is active."_qs);
    EXPECT_EQ(tachoSyncDoneText({}, Language::english), u"Tachograph sync completed: 0 days updated using 0 API calls."_qs);
    EXPECT_EQ(tachoSyncDoneText({.accountsProcessed = 1, .recordsUpserted = 5, .apiCalls = 3}, Language::bulgarian),
        u"Синхронизирането на тахографа завърши: обновени дни — 5; API заявки — 3."_qs);
}

TEST(TachoSync, healthLines)
{
    const Instant now = *Instant::parseIso(u"2026-12-20T12:00:00Z"_qs);
    struct Case {
        TachoSyncHealthRow row;
        QString starts;
    };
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
    for (const Case& c : cases) {
        const QString line = tachoSyncHealthLine(c.row, now, Language::english);
        EXPECT_TRUE(line.startsWith(c.starts)) << line.toStdString();
    }
    const QString withNext = tachoSyncHealthLine({.provider = u"eurowag"_qs, .nextSyncAt = u"2026-12-20T18:00:00Z"_qs}, now,
        Language::english);
    EXPECT_TRUE(withNext.contains(u"\nNext update: "_qs)) << withNext.toStdString();
}

} // namespace
} // namespace quorvane
