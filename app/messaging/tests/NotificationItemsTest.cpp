// The items of the server's feed entries: titles and bodies from each kind's data in both
// languages, the rule texts with their fall-backs, and the error texts kept from sync runs.

#include "messaging/NotificationItems.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

NotificationItem itemOf(const char* kind, Json data, Language language)
{
    const Json entry{{"id", "x:1"}, {"kind", kind}, {"data", std::move(data)}, {"occurred_at", "2026-12-30T04:00:00.000000Z"},
        {"read", true}};
    const std::optional<NotificationItem> item = notificationItemFromFeed(entry, language);
    EXPECT_TRUE(item.has_value()) << kind;
    return item.value_or(NotificationItem{});
}

TEST(NotificationItems, eachKindReadsItsTextsFromItsDataInBothLanguages)
{
    struct Case {
        const char* name;
        const char* kind;
        Json data;
        Language language;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        {"a confirmed finding", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"assessment", "confirmed"}, {"rule_code", "EU561_WEEKLY_DRIVING_56H"}},
            Language::english, "Tachograph compliance alert", "Ivan Petrov: Weekly driving exceeded 56 hours."},
        {"a potential finding in Bulgarian", "tacho_compliance",
            {{"subject_name", "Иван"}, {"assessment", "potential"}, {"rule_code", "EU2002_15_CONTINUOUS_WORK_6H"}},
            Language::bulgarian, "Констатация от тахографа изисква преглед", "Иван: Повече от шест часа работа без почивка."},
        {"a finding without a subject name or known code", "tacho_compliance",
            {{"subject_name", nullptr}, {"rule_code", "LOCAL_RULE"}, {"title", "Late rest"}}, Language::english,
            "Tachograph finding needs review", "Driver: Late rest."},
        {"only a description", "tacho_compliance", {{"rule_code", "LOCAL_RULE"}, {"description", "Rest too short"}},
            Language::bulgarian, "Констатация от тахографа изисква преглед", "Шофьор: Rest too short."},
        {"neither title nor description", "tacho_compliance", {{"rule_code", nullptr}}, Language::bulgarian,
            "Констатация от тахографа изисква преглед", "Шофьор: констатация."},
        {"a failed run", "tacho_sync", {{"status", "failed"}, {"error_message", "  The provider timed out.  "}},
            Language::english, "Tachograph sync failed", "The provider timed out."},
        {"a partial run with a database error", "tacho_sync",
            {{"status", "partial"}, {"error_message", "DUPLICATE KEY value violates UNIQUE CONSTRAINT"}}, Language::bulgarian,
            "Синхронизирането на тахографа завърши частично",
            "Някои източници на тахографски данни не можаха да бъдат обновени."},
        {"a run without an error", "tacho_sync", {{"status", "failed"}, {"error_message", nullptr}}, Language::english,
            "Tachograph sync failed", "Some tachograph sources could not be refreshed."},
        {"an entry by plate", "geofence_alert",
            {{"event_type", "enter"}, {"geofence_name", "Sofia depot"}, {"plate_number", " CB1234AB "}}, Language::english,
            "Geofence entered", "CB1234AB entered Sofia depot"},
        {"an exit by make and model", "geofence_alert",
            {{"event_type", "exit"}, {"geofence_name", "  "}, {"plate_number", ""}, {"make", "Volvo"}, {"model", "FH"}},
            Language::english, "Geofence exited", "Volvo FH exited geofence"},
        {"a bare truck in Bulgarian", "geofence_alert", {{"event_type", "enter"}, {"geofence_name", "Depot"}},
            Language::bulgarian, "Геозона: влезе", "камион влезе Depot"},
    };
    for (const Case& c : cases) {
        const NotificationItem item = itemOf(c.kind, c.data, c.language);
        EXPECT_EQ(item.title.toStdString(), c.title) << c.name;
        EXPECT_EQ(item.body.toStdString(), c.body) << c.name;
        EXPECT_EQ(item.type.toStdString(), c.kind) << c.name;
        EXPECT_TRUE(item.read) << c.name;
        EXPECT_EQ(item.createdAt, *Instant::parseIso(u"2026-12-30T04:00:00Z")) << c.name;
    }
}

TEST(NotificationItems, theDataKeepsOnlyWhatLeadsToTheTarget)
{
    const NotificationItem finding = itemOf("tacho_compliance",
        {{"finding_id", "f-1"}, {"subject_id", "s-1"}, {"rule_code", "EU561_DAILY_DRIVING_10H"}, {"severity", "critical"},
            {"period_start", "2026-12-28T00:00:00Z"}, {"description", "long text"}},
        Language::english);
    EXPECT_EQ(finding.data, (Json{{"subject_id", "s-1"}, {"finding_id", "f-1"}, {"rule_code", "EU561_DAILY_DRIVING_10H"},
                                 {"severity", "critical"}, {"period_start", "2026-12-28T00:00:00Z"}}));
    const NotificationItem run = itemOf("tacho_sync",
        {{"sync_run_id", "r-1"}, {"status", "partial"}, {"api_calls", 3}, {"records_upserted", 7}, {"error_message", "x"}},
        Language::english);
    EXPECT_EQ(run.data, (Json{{"sync_run_id", "r-1"}, {"status", "partial"}, {"api_calls", 3}, {"records_upserted", 7}}));
}

TEST(NotificationItems, anEntryOfNoKnownKindIsLeftOut)
{
    for (const Json& entry : {Json{{"id", "a"}, {"kind", "generic"}, {"data", Json::object()}},
             Json{{"id", "b"}, {"kind", "tacho_sync"}, {"data", "text"}}, Json("not an object")})
        EXPECT_FALSE(notificationItemFromFeed(entry, Language::english).has_value()) << entry.dump();
}

} // namespace
} // namespace quorvane
