// The items of the server's feed entries and the traffic-ban warnings: titles and bodies from each
// kind's data in both languages, the rule texts with their fall-backs, and the error texts kept from sync runs.

#include "messaging/NotificationItems.h"

#include <QDate>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Wraps the data in a complete feed entry with a fixed time and a read mark, which the callers
// check on the item. It uses EXPECT because gtest's ASSERT macros need a function that returns
// void. If no item is made, an empty one is returned, so the caller's loop goes on and reports the
// remaining cases.
NotificationItem itemOf(const char* kind, Json data, Language language)
{
    const Json entry{{"id", "x:1"}, {"kind", kind}, {"data", std::move(data)}, {"occurred_at", "2026-12-30T04:00:00.000000Z"},
        {"read", true}};
    const std::optional<NotificationItem> item = notificationItemFromFeed(entry, language);
    EXPECT_TRUE(item.has_value()) << kind;
    return item.value_or(NotificationItem{});
}

// Goes through the whole path from a feed entry to the finished texts, so the choice of title, the
// fall-backs and the language are tested together.
TEST(NotificationItems, eachKindReadsItsTextsFromItsDataInBothLanguages)
{
    // The name is printed with a failed check and plays no part in building the item. An added
    // case needs a name that tells it apart from the others.
    struct Case {
        const char* name;
        const char* kind;
        Json data;
        Language language;
        const char* title;
        const char* body;
    };
    // For findings only the assessment "confirmed" gives the alert title; "potential" or none asks
    // for a review. The body takes the rule's own text, else the stored title, else the
    // description, else a general word. A sync error is trimmed and shown, but one that speaks of
    // database constraints, in upper case here, or a missing one gives way to a general sentence.
    // Geofence texts name the plate, else make and model, else "truck", and blank values count as
    // missing.
    const Case cases[] = {
        {"a confirmed finding", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"assessment", "confirmed"}, {"rule_code", "EU561_WEEKLY_DRIVING_56H"}},
            Language::english, "Tachograph compliance alert", "Ivan Petrov: Weekly driving exceeded 56 hours."},
        {"a potential finding in Bulgarian", "tacho_compliance",
            {{"subject_name", "Иван"}, {"assessment", "potential"}, {"rule_code", "EU2002_15_CONTINUOUS_WORK_6H"}},
            Language::bulgarian, "Констатация от тахографа изисква преглед", "Иван: Повече от шест часа работа без почивка."},
        // The server's check stores English titles only: each of its rule codes reads in the language.
        {"a weekly rest finding in Bulgarian", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"assessment", "confirmed"}, {"rule_code", "EU561_WEEKLY_REST"},
                {"title", "Weekly rest is insufficient"}},
            Language::bulgarian, "Сигнал за съответствие на тахографа", "Ivan Petrov: Седмичната почивка е недостатъчна."},
        {"a daily rest finding in Bulgarian", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"rule_code", "EU561_DAILY_REST"}, {"title", "Daily rest is insufficient"}},
            Language::bulgarian, "Констатация от тахографа изисква преглед", "Ivan Petrov: Дневната почивка е недостатъчна."},
        {"reduced daily rests in Bulgarian", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"rule_code", "EU561_REDUCED_DAILY_REST_COUNT"}, {"title", "Too many reduced daily rests"}},
            Language::bulgarian, "Констатация от тахографа изисква преглед", "Ivan Petrov: Твърде много намалени дневни почивки."},
        {"an uncompensated weekly rest in Bulgarian", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"rule_code", "EU561_WEEKLY_REST_COMPENSATION"},
                {"title", "Reduced weekly rest not compensated"}},
            Language::bulgarian, "Констатация от тахографа изисква преглед",
            "Ivan Petrov: Намалената седмична почивка не е компенсирана."},
        // A rule text that ends with an abbreviation's point takes no second one.
        {"continuous driving in Bulgarian", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"rule_code", "EU561_CONTINUOUS_DRIVING_4H30"}},
            Language::bulgarian, "Констатация от тахографа изисква преглед",
            "Ivan Petrov: Непрекъснатото шофиране надхвърля 4 ч. и 30 мин."},
        {"continuous driving", "tacho_compliance",
            {{"subject_name", "Ivan Petrov"}, {"rule_code", "EU561_CONTINUOUS_DRIVING_4H30"}},
            Language::english, "Tachograph finding needs review", "Ivan Petrov: Continuous driving exceeded 4h 30m."},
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
        // The kind becomes the item's type unchanged. The target look-up tells items apart by that
        // type, so it must not be translated or renamed.
        EXPECT_EQ(item.type.toStdString(), c.kind) << c.name;
        // The time and the read mark are the same in all the cases, so these checks show that
        // neither depends on the kind.
        EXPECT_TRUE(item.read) << c.name;
        EXPECT_EQ(item.createdAt, *Instant::parseIso(u"2026-12-30T04:00:00Z")) << c.name;
    }
}

// Compares the whole data object and not single keys, so a field that is newly let through fails
// as surely as one that is lost.
TEST(NotificationItems, theDataKeepsOnlyWhatLeadsToTheTarget)
{
    const NotificationItem finding = itemOf("tacho_compliance",
        {{"finding_id", "f-1"}, {"subject_id", "s-1"}, {"rule_code", "EU561_DAILY_DRIVING_10H"}, {"severity", "critical"},
            {"period_start", "2026-12-28T00:00:00Z"}, {"description", "long text"}},
        Language::english);
    // The description is gone while the ids, rule code, severity and period start stay. An item
    // whose text depends on the description needs it from the entry, not from this data.
    EXPECT_EQ(finding.data, (Json{{"subject_id", "s-1"}, {"finding_id", "f-1"}, {"rule_code", "EU561_DAILY_DRIVING_10H"},
                                 {"severity", "critical"}, {"period_start", "2026-12-28T00:00:00Z"}}));
    const NotificationItem run = itemOf("tacho_sync",
        {{"sync_run_id", "r-1"}, {"status", "partial"}, {"api_calls", 3}, {"records_upserted", 7}, {"error_message", "x"}},
        Language::english);
    // The error message is not kept in the data. It reaches the reader only through the body,
    // where it has already been checked and trimmed.
    EXPECT_EQ(run.data, (Json{{"sync_run_id", "r-1"}, {"status", "partial"}, {"api_calls", 3}, {"records_upserted", 7}}));
}

TEST(NotificationItems, aLateArrivalNamesTheTruckOrderMarginStopAndTheTimesOnTheStopsClock)
{
    // Labels and zone sit in the nested details under camel-case keys, while the times and the
    // margin sit beside them at the top level. The cases below vary the two parts separately.
    const Json full{{"tripNumber", "42"}, {"truckPlate", "CB1234AB"}, {"targetTimeZone", "Europe/Sofia"}};
    const Json times{{"target_deadline_at", "2026-12-30T10:15:00Z"}, {"predicted_arrival_at", "2026-12-30T10:30:00Z"}};
    struct Case {
        const char* name;
        Json data;
        Language language;
        const char* body;
    };
    // Takes the first object by value and merges the second into that copy, with the second
    // winning on equal keys. The shared objects above stay unchanged for the next case.
    const auto with = [](Json data, const Json& more) {
        data.update(more);
        return data;
    };
    // Minutes are rounded up from the size of the margin: 125 s is 2.08 min and reads as 3, with
    // either sign. Text holding a whole number counts, while 125.5 is no integer and leaves the
    // minutes out. Each time is shown only if it parses, so one can stand alone, but an unknown
    // zone drops both. The times move to the stop's zone: 10:30 UTC is 12:30 in Sofia in December.
    const Case cases[] = {
        {"125 s late, rounded up", {{"margin_seconds", 125}, {"target_address", "Plovdiv"},
            {"details", {{"tripNumber", "WO-7"}, {"truckPlate", "CB1234AB"}}}}, Language::english,
            "CB1234AB on WO WO-7 is predicted 3 min late for Plovdiv."},
        {"a negative margin counts the same", {{"margin_seconds", -125}, {"target_address", "Plovdiv"},
            {"details", {{"tripNumber", "WO-7"}, {"truckPlate", "CB1234AB"}}}}, Language::english,
            "CB1234AB on WO WO-7 is predicted 3 min late for Plovdiv."},
        {"a margin given as text", {{"margin_seconds", "900"}, {"target_address", "Plovdiv"}, {"details", full}},
            Language::english, "CB1234AB on WO 42 is predicted 15 min late for Plovdiv."},
        {"a margin that is no integer", {{"margin_seconds", 125.5}, {"target_address", "Plovdiv"}, {"details", full}},
            Language::english, "CB1234AB on WO 42 is predicted late for Plovdiv."},
        {"nothing but the kind", {{"details", nullptr}}, Language::english,
            "truck on WO work order is predicted late for the next monitored stop."},
        {"blank labels in Bulgarian", {{"target_address", "  "}, {"details", {{"tripNumber", " "}, {"truckPlate", ""}}}},
            Language::bulgarian, "камион по РЗ работна поръчка се очаква да закъснее за следващата наблюдавана спирка."},
        {"both times on the stop's clock", with({{"margin_seconds", -900}, {"target_address", "Plovdiv"}, {"details", full}}, times),
            Language::english,
            "CB1234AB on WO 42 is predicted 15 min late for Plovdiv. ETA 30.12 12:30 EET (UTC+2) destination time, "
            "deadline 30.12 12:15 EET (UTC+2)"},
        {"both times in Bulgarian", with({{"margin_seconds", -900}, {"target_address", "Пловдив"}, {"details", full}}, times),
            Language::bulgarian,
            "CB1234AB по РЗ 42 се очаква да закъснее с 15 мин за Пловдив. ETA час на пристигане: 30.12 12:30 EET (UTC+2), "
            "краен срок 30.12 12:15 EET (UTC+2)"},
        {"only the deadline parses", with({{"target_address", "Plovdiv"}, {"details", full}},
            {{"target_deadline_at", "2026-12-30T10:15:00Z"}, {"predicted_arrival_at", "soon"}}), Language::english,
            "CB1234AB on WO 42 is predicted late for Plovdiv. deadline 30.12 12:15 EET (UTC+2)"},
        {"a zone the database does not know drops the times",
            with({{"target_address", "Plovdiv"}, {"details", {{"tripNumber", "42"}, {"truckPlate", "CB1234AB"},
                {"targetTimeZone", "Mars/Olympus"}}}}, times),
            Language::english, "CB1234AB on WO 42 is predicted late for Plovdiv."},
    };
    for (const Case& c : cases) {
        const NotificationItem item = itemOf("predictive_eta_late", c.data, c.language);
        // The title depends on the language alone. Missing labels, margins or times change only
        // the body.
        EXPECT_EQ(item.title.toStdString(),
            c.language == Language::english ? "Predictive ETA late" : "Прогнозирано закъснение на ETA") << c.name;
        EXPECT_EQ(item.body.toStdString(), c.body) << c.name;
        // The item is dated by when the entry occurred and not by the deadline or the predicted
        // arrival, which differ from it in several cases.
        EXPECT_EQ(item.createdAt, *Instant::parseIso(u"2026-12-30T04:00:00Z")) << c.name;
    }

    const NotificationItem late = itemOf("predictive_eta_late",
        with({{"alert_id", "a-1"}, {"trip_id", "t-1"}, {"truck_id", "k-1"}, {"target_address", "Plovdiv"},
            {"margin_seconds", -60}, {"notification_count", 2}, {"details", full}}, times),
        Language::english);
    // The zone is lifted out of the details and stored under a key of its own, so the times kept
    // here can still be shown on the stop's clock. The details themselves, the alert id, the
    // margin and the count are not kept.
    EXPECT_EQ(late.data, (Json{{"trip_id", "t-1"}, {"truck_id", "k-1"}, {"target_address", "Plovdiv"},
                             {"predicted_arrival_at", "2026-12-30T10:30:00Z"}, {"target_deadline_at", "2026-12-30T10:15:00Z"},
                             {"target_time_zone", "Europe/Sofia"}}));
    // Details that are not an object leave the item out.
    EXPECT_FALSE(notificationItemFromFeed(
        Json{{"id", "p"}, {"kind", "predictive_eta_late"}, {"data", {{"details", "late"}}}}, Language::english));
}

// A work order crossing a country on one of its ban days, in both languages.
TEST(NotificationItems, aTrafficBanNamesTheTruckOrderAndCountry)
{
    // Designated initializers must follow the order in which the struct declares its members, so
    // reordering those members breaks this line at compile time.
    const TrafficBanWarning warning{.id = u"w1:DE:2026-12-24"_s, .tripId = u"w1"_s, .tripNumber = u"202612-0042"_s,
        .truckPlate = u"CB 1234 AB"_s, .countryName = u"Germany"_s, .countryCode = u"DE"_s, .date = QDate(2026, 12, 24)};
    const NotificationItem en = trafficBanNotificationItem(warning, Language::english);
    // The item's id is the warning's id behind a fixed prefix. It has to stay the same from one
    // refresh to the next, because the read mark on the server is found by it.
    EXPECT_EQ(en.id, u"traffic-ban:w1:DE:2026-12-24"_s);
    EXPECT_EQ(en.type, u"traffic_ban_alert"_s);
    EXPECT_EQ(en.title, u"Traffic ban warning"_s);
    EXPECT_EQ(en.body, u"CB 1234 AB / WO 202612-0042 crosses Germany during a traffic ban."_s);
    // Plate, order number and date are not in the data. They appear in the texts or the item's
    // time, and the trip id is enough to find the work order.
    EXPECT_EQ(en.data, Json::parse(R"({"trip_id": "w1", "country_code": "DE", "country": "Germany"})"));
    const NotificationItem bg = trafficBanNotificationItem(warning, Language::bulgarian);
    EXPECT_EQ(bg.title, u"Предупреждение за забрана на движението"_s);
    // The country's name is used as the warning gives it, so "Germany" stays as it is inside the
    // Bulgarian sentence.
    EXPECT_EQ(bg.body, u"CB 1234 AB / РЗ 202612-0042 преминава през Germany по време на забрана на движението."_s);
}

// The three entries fail at different depths: an unknown kind with proper data, a known kind whose
// data is text, and a value that is not an object at all. Each must give no item and must not
// throw, so one odd entry cannot cost the reader the rest of the feed.
TEST(NotificationItems, anEntryOfNoKnownKindIsLeftOut)
{
    for (const Json& entry : {Json{{"id", "a"}, {"kind", "generic"}, {"data", Json::object()}},
             Json{{"id", "b"}, {"kind", "tacho_sync"}, {"data", "text"}}, Json("not an object")})
        EXPECT_FALSE(notificationItemFromFeed(entry, Language::english).has_value()) << entry.dump();
}

} // namespace
} // namespace quorvane
