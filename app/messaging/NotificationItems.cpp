/*
 * Builds notifications in the chosen language from server JSON or from a traffic-ban warning. For
 * a feed entry, notificationItemFromFeed checks the shape, picks one builder by kind, and then
 * fills in the id, type, read flag and time itself. The builders put translated words into the
 * title and body, but copy raw ids and values into the item's data, from which
 * NotificationTargetResolver later finds the screen to open. Missing fields mostly become general
 * words or JSON nulls; an entry that is malformed or of an unknown kind gives no item. Nothing is
 * kept between calls.
 */
#include "messaging/NotificationItems.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"

#include <QStringList>

#include <array>
#include <utility>

namespace quorvane {

namespace {

// An absent key gives an empty text, so callers that must tell absent from empty also ask has().
QString textOf(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? QString() : jsonValueText(*found);
}

// A key stored with JSON null counts as absent, while an empty string counts as present.
bool has(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && !found->is_null();
}

// The code is compared exactly, case included, and through QLatin1String, so it has to stay plain
// Latin-1 text.
struct RuleText {
    const char* code;
    TextPair text;
};

// Every rule code the server's compliance check writes: its stored title is English only.
constexpr std::array<RuleText, 13> kRuleTexts{{
    {"EU561_DAILY_DRIVING_10H", {"Daily driving exceeded 10 hours", "Дневното шофиране надхвърля 10 часа"}},
    {"EU561_DAILY_EXTENSION_COUNT", {"Too many extended driving days", "Твърде много удължени дни на шофиране"}},
    {"EU561_WEEKLY_DRIVING_56H", {"Weekly driving exceeded 56 hours", "Седмичното шофиране надхвърля 56 часа"}},
    {"EU2002_15_WEEKLY_WORK_60H", {"Weekly working time exceeded 60 hours", "Седмичното работно време надхвърля 60 часа"}},
    {"EU561_FORTNIGHT_DRIVING_90H", {"Fortnight driving exceeded 90 hours", "Шофирането за две седмици надхвърля 90 часа"}},
    {"EU561_CONTINUOUS_DRIVING_4H30", {"Continuous driving exceeded 4h 30m", "Непрекъснатото шофиране надхвърля 4 ч. и 30 мин."}},
    {"EU2002_15_AVERAGE_WEEKLY_WORK_48H",
        {"Average weekly working time exceeded 48 hours", "Средното седмично работно време надхвърля 48 часа"}},
    {"EU2002_15_DAILY_WORK_BREAK", {"Working-time breaks are insufficient", "Почивките в работното време са недостатъчни"}},
    {"EU2002_15_CONTINUOUS_WORK_6H", {"More than six hours worked without a break", "Повече от шест часа работа без почивка"}},
    {"EU561_DAILY_REST", {"Daily rest is insufficient", "Дневната почивка е недостатъчна"}},
    {"EU561_REDUCED_DAILY_REST_COUNT", {"Too many reduced daily rests", "Твърде много намалени дневни почивки"}},
    {"EU561_WEEKLY_REST", {"Weekly rest is insufficient", "Седмичната почивка е недостатъчна"}},
    {"EU561_WEEKLY_REST_COMPENSATION",
        {"Reduced weekly rest not compensated", "Намалената седмична почивка не е компенсирана"}},
}};

// Exactly "confirmed" gives the alert title; another assessment, or none, gives the milder title
// that asks for a review.
NotificationItem complianceItem(const Json& data, Language language)
{
    NotificationItem item;
    const QString name = textOf(data, "subject_name");
    // The general word for a driver stands in when subject_name is absent or null; a stored empty
    // string is kept as it is.
    const QString driver = name.isEmpty() && !has(data, "subject_name") ? commonTexts::driver.pick(language) : name;
    item.title = textOf(data, "assessment") == QLatin1String("confirmed") ? notificationTexts::complianceAlert.pick(language)
                                                                          : notificationTexts::findingNeedsReview.pick(language);
    const QString rule = complianceRuleText(language, data);
    // The full stop is added only where the rule text lacks one. "Driver 7" with EU561_DAILY_REST
    // reads "Driver 7: Daily rest is insufficient." in English, while the Bulgarian text of
    // EU561_CONTINUOUS_DRIVING_4H30 already ends in the dot of its abbreviation and gets no second
    // one.
    item.body = driver + QStringLiteral(": ") + rule + (rule.endsWith(u'.') ? QString() : QStringLiteral("."));
    // The values taken with data.value keep their JSON type and become null when absent. The
    // resolver reads finding_id from here and accepts it only as a string.
    item.data = Json{{"subject_id", textOf(data, "subject_id").toStdString()},
        {"finding_id", data.value("finding_id", Json())},
        {"rule_code", data.value("rule_code", Json())},
        {"severity", data.value("severity", Json())},
        {"period_start", data.value("period_start", Json())}};
    return item;
}

// Only the status "failed" gives the failure title; a different or missing status reads as a
// partial completion.
NotificationItem syncItem(const Json& data, Language language)
{
    NotificationItem item;
    item.title = textOf(data, "status") == QLatin1String("failed") ? notificationTexts::syncFailed.pick(language)
                                                                   : commonTexts::tachographSyncPartiallyCompleted.pick(language);
    // An absent error_message arrives as JSON null, for which readableSyncError returns the
    // fallback.
    item.body = readableSyncError(data.value("error_message", Json()), commonTexts::syncFallback.pick(language));
    item.data = Json{{"sync_run_id", data.value("sync_run_id", Json())},
        {"status", data.value("status", Json())},
        {"api_calls", data.value("api_calls", Json())},
        {"records_upserted", data.value("records_upserted", Json())}};
    return item;
}

NotificationItem geofenceItem(const Json& data, Language language)
{
    NotificationItem item;
    QString geofence = textOf(data, "geofence_name");
    // Trimming serves the blank check alone: a name with spaces around it is shown as stored,
    // whereas the plate below is trimmed for display too.
    if (geofence.trimmed().isEmpty())
        geofence = notificationTexts::geofence.pick(language);
    QString truck = textOf(data, "plate_number").trimmed();
    // Without a plate the truck is named by make and model. Empty parts are left out before
    // joining, so a truck with only a make gets no stray space, and one with neither falls through
    // to the general word.
    if (truck.isEmpty()) {
        QStringList parts;
        for (const char* key : {"make", "model"}) {
            const QString part = textOf(data, key);
            if (!part.isEmpty())
                parts.append(part);
        }
        truck = parts.join(QLatin1Char(' '));
    }
    if (truck.isEmpty())
        truck = notificationTexts::truck.pick(language);
    // Only "exit" reads as leaving; other values and a missing one read as entering. The verb
    // serves both texts: an exit of CB1234 from "Depot" gives "Geofence exited" and "CB1234 exited
    // Depot".
    const QString verb = textOf(data, "event_type") == QLatin1String("exit") ? notificationTexts::exited.pick(language)
                                                                             : notificationTexts::entered.pick(language);
    item.title = notificationTexts::geofenceTitle.pick(language) + verb;
    item.body = truck + QLatin1Char(' ') + verb + QLatin1Char(' ') + geofence;
    // The resolver needs both truck_id and geofence_id to find a target for this item.
    item.data = Json{{"truck_id", data.value("truck_id", Json())},
        {"geofence_id", data.value("geofence_id", Json())},
        {"event_type", data.value("event_type", Json())}};
    return item;
}

// Whole minutes of a margin, rounded up; none unless the margin's text is an integer.
std::optional<qint64> lateMinutes(const Json& margin)
{
    bool ok = false;
    const qint64 seconds = jsonValueText(margin).toLongLong(&ok);
    // An empty text or a fraction such as "90.5" does not convert; the caller then uses the
    // wording without minutes.
    if (!ok)
        return std::nullopt;
    // The sign is dropped, so -90 and 90 both give (90 + 59) / 60 = 2 minutes. 60 gives 1, 61
    // gives 2 and 0 stays 0.
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    return (magnitude + 59) / 60;
}

std::optional<NotificationItem> lateArrivalItem(const Json& data, Language language)
{
    using namespace notificationTexts;
    const Json details = data.value("details", Json());
    // Details that are absent or null are allowed and read as an empty object, so the labels fall
    // back to general words. A string, number or array here drops the whole notification.
    if (!details.is_null() && !details.is_object())
        return std::nullopt;
    const Json shownDetails = details.is_object() ? details : Json::object();
    // Blank text becomes none, so that value_or can supply the general word; other text is
    // returned untrimmed.
    const auto nonBlank = [](QString text) { return text.trimmed().isEmpty() ? std::optional<QString>() : std::optional(text); };
    const QString workOrderLabel = nonBlank(textOf(shownDetails, "tripNumber")).value_or(workOrder.pick(language));
    const QString truckLabel = nonBlank(textOf(shownDetails, "truckPlate")).value_or(truck.pick(language));
    const std::optional<qint64> minutes = lateMinutes(data.value("margin_seconds", Json()));
    // With 2 minutes this reads "is predicted 2 min late", without a readable margin "is predicted
    // late".
    const QString lateness = minutes ? predictedLateBy.pick(language) + QString::number(*minutes) + minutesLate.pick(language)
                                     : predictedLate.pick(language);
    const QString target = nonBlank(textOf(data, "target_address")).value_or(nextMonitoredStop.pick(language));
    const std::optional<QString> zone = nonBlank(textOf(shownDetails, "targetTimeZone"));
    const QString times = lateArrivalTimesText(data.value("target_deadline_at", Json()),
        data.value("predicted_arrival_at", Json()), zone, language);

    NotificationItem item;
    item.title = lateTitle.pick(language);
    // With no target address the result is, for example, "CB1234 on WO 77 is predicted 2 min late
    // for the next monitored stop."
    item.body = truckLabel + onWorkOrder.pick(language) + workOrderLabel + QLatin1Char(' ') + lateness + forStop.pick(language)
        + target + QLatin1Char('.');
    // The times follow the full stop as a part of their own; when there are none, the separating
    // space is left out as well.
    if (!times.isEmpty())
        item.body += QLatin1Char(' ') + times;
    // The trip_id here does not decide which screen opens: the resolver looks up the alert by the
    // item's id and takes the trip from that row.
    item.data = Json{{"trip_id", data.value("trip_id", Json())},
        {"truck_id", data.value("truck_id", Json())},
        {"target_address", data.value("target_address", Json())},
        {"predicted_arrival_at", data.value("predicted_arrival_at", Json())},
        {"target_deadline_at", data.value("target_deadline_at", Json())},
        {"target_time_zone", zone ? Json(zone->toStdString()) : Json()}};
    return item;
}

} // namespace

// The deadline is the first parameter but comes second in the text. Both are Json, so swapped
// arguments would compile and exchange the two times.
QString lateArrivalTimesText(const Json& deadline, const Json& arrival, const std::optional<QString>& timeZone,
    Language language)
{
    using namespace notificationTexts;
    const auto zoned = [&timeZone](const Json& value) -> std::optional<QString> {
        const QString text = jsonValueText(value);
        const std::optional<ZonedTimeText> formatted = formatArrivalInDestinationZone(Instant::parseIso(text), timeZone);
        if (!formatted)
            return std::nullopt;
        return formatted->text;
    };
    QStringList parts;
    if (const auto at = zoned(arrival))
        parts.append(etaAt.pick(language) + *at + destinationTime.pick(language));
    // The qualification is needed: the parameter `deadline` hides the text of the same name that
    // the using directive brings in.
    if (const auto due = zoned(deadline))
        parts.append(notificationTexts::deadline.pick(language) + *due);
    return parts.join(QStringLiteral(", "));
}

QString complianceRuleText(Language language, const Json& finding)
{
    const QString code = textOf(finding, "rule_code");
    // The table comes before the stored title, so a known code is shown in the interface language
    // even when the row has an English title.
    for (const RuleText& rule : kRuleTexts) {
        if (code == QLatin1String(rule.code))
            return rule.text.pick(language);
    }
    if (has(finding, "title"))
        return textOf(finding, "title");
    if (has(finding, "description"))
        return textOf(finding, "description");
    return notificationTexts::finding.pick(language);
}

QString readableSyncError(const Json& message, const QString& fallback)
{
    QString text;
    // An error that is not a string is shown as its JSON text; null leaves the text empty and so
    // leads to the fallback.
    if (message.is_string())
        text = QString::fromStdString(message.get<std::string>()).trimmed();
    else if (!message.is_null())
        text = QString::fromStdString(message.dump()).trimmed();
    if (text.isEmpty())
        return fallback;
    // The search runs on a lower-case copy, so the listed fragments must be lower case too. One
    // match replaces the whole message; otherwise the text is returned in its original case.
    const QString lower = text.toLower();
    for (const char* technical : {"duplicate key", "unique constraint", "violates constraint", "postgrest", "sqlstate"}) {
        if (lower.contains(QLatin1String(technical)))
            return fallback;
    }
    return text;
}

NotificationItem trafficBanNotificationItem(const TrafficBanWarning& warning, Language language)
{
    using namespace notificationTexts;
    NotificationItem item;
    item.id = QStringLiteral("traffic-ban:") + warning.id;
    item.type = QStringLiteral("traffic_ban_alert");
    item.title = trafficBanTitle.pick(language);
    // Reads, for example, "CB1234 / WO 77 crosses Austria during a traffic ban."
    item.body = warning.truckPlate + trafficBanWorkOrder.pick(language) + warning.tripNumber + trafficBanCrosses.pick(language)
        + warning.countryName + trafficBanDuring.pick(language);
    // The ban day begins at midnight in Sofia.
    item.createdAt = sofiaWallTimeToUtc(Instant::fromLocalMicros(warning.date.startOfDay(Qt::UTC).toMSecsSinceEpoch() * 1000));
    item.data = Json{{"trip_id", warning.tripId.toStdString()}, {"country_code", warning.countryCode.toStdString()},
        {"country", warning.countryName.toStdString()}};
    return item;
}

std::optional<NotificationItem> notificationItemFromFeed(const Json& entry, Language language)
{
    if (!entry.is_object())
        return std::nullopt;
    const QString kind = textOf(entry, "kind");
    // A missing "data" becomes an empty object and still gives an item with general words, while a
    // stored null or other non-object drops the entry.
    const Json data = entry.value("data", Json::object());
    if (!data.is_object())
        return std::nullopt;
    NotificationItem item;
    if (kind == QLatin1String("tacho_compliance"))
        item = complianceItem(data, language);
    else if (kind == QLatin1String("tacho_sync"))
        item = syncItem(data, language);
    else if (kind == QLatin1String("geofence_alert"))
        item = geofenceItem(data, language);
    else if (kind == QLatin1String("predictive_eta_late")) {
        // This is the one builder that can refuse its data, and its refusal drops the entry.
        std::optional<NotificationItem> late = lateArrivalItem(data, language);
        if (!late)
            return std::nullopt;
        item = std::move(*late);
    } else
        return std::nullopt;
    // These fields are set after the builder ran, because its result replaces the whole item. The
    // type must stay equal to the kind, since the resolver chooses by it.
    item.id = textOf(entry, "id");
    item.type = kind;
    item.read = entry.value("read", false);
    // A time that does not parse leaves createdAt at its default, and the item is still returned.
    if (const auto occurred = Instant::parseIso(textOf(entry, "occurred_at")))
        item.createdAt = *occurred;
    return item;
}

} // namespace quorvane
