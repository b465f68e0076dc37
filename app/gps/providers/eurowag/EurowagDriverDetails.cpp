/*
 * Turns the JSON answers about one vehicle's driver into typed values: remaining and used times,
 * today's activity durations, a monthly score, and a vehicle with all of these merged in. The
 * readers look past an outer "data" object and accept several spellings of a key, and they answer
 * nullopt when the data is missing or unreadable, so a caller can try another source. Category
 * keys such as api_drive tie the day summaries to the merge, which joins entries on them. Apart
 * from lookup tables built once, nothing is kept between calls, so the functions can be called in
 * whatever order the answers arrive.
 */
#include "gps/providers/eurowag/EurowagDriverDetails.h"

#include "gps/providers/eurowag/EurowagErrors.h"
#include "gps/providers/eurowag/EurowagHistory.h"
#include "gps/providers/eurowag/EurowagJson.h"
#include "gps/providers/eurowag/EurowagVehicleState.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The value under `key`, else under its PascalCase form; the first present wins.
const Json* keyOrPascal(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    if (const auto found = map.find(key); found != map.end())
        return &*found;
    // Only the first letter changes, so "driverWorkTimes" is also found as "DriverWorkTimes". The
    // key must not be empty.
    std::string pascal(key);
    pascal[0] = char(std::toupper(static_cast<unsigned char>(pascal[0])));
    if (const auto found = map.find(pascal); found != map.end())
        return &*found;
    return nullptr;
}

// Looks inside "data" only when it is an object with content; otherwise the answer itself is the
// root. The result is a reference, so the answer must outlive everything read from it.
const Json& unwrapAnswer(const Json& answer)
{
    const Json& map = asJsonMap(answer);
    if (const auto data = map.find("data"); data != map.end() && data->is_object() && !data->empty())
        return *data;
    return map;
}

// Keeps only lowercase ASCII letters and digits, so callers lowercase the text first or its
// capitals would be lost. "Daily_Driving-Time", once lowercased, becomes "dailydrivingtime", the
// form the category names are written in.
QString lettersAndDigits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

// A score counts only as a finite number from 0 to 100, both ends included. A missing key arrives
// as a null pointer and gives nullopt.
std::optional<double> scoreValue(const Json* value)
{
    if (!value)
        return std::nullopt;
    const std::optional<double> d = readJsonDouble(*value);
    if (!d || !std::isfinite(*d) || *d < 0 || *d > 100)
        return std::nullopt;
    return d;
}

// All four part scores must be valid or there is no score at all; only the rank may be missing.
// The alias flag admits one more name for the wear score, which the search through a whole vehicle
// detail uses and the score reader does not.
std::optional<GpsDriverScore> scoreOf(const Json& entry, bool wearAndTearAlias)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto overall = scoreValue(firstPresentValue(entry, {"overal_score", "overalScore", "overall_score", "overallScore"}));
    const auto drive = scoreValue(firstPresentValue(entry, {"drive_score", "driveScore"}));
    const auto eco = scoreValue(firstPresentValue(entry, {"eco_score", "ecoScore"}));
    const Json* wearValue = wearAndTearAlias ? firstPresentValue(entry, {"wear_tear_score", "wearTearScore", "wearAndTearScore"})
                                             : firstPresentValue(entry, {"wear_tear_score", "wearTearScore"});
    const auto wear = scoreValue(wearValue);
    if (!overall || !drive || !eco || !wear)
        return std::nullopt;
    GpsDriverScore score{*overall, *drive, *eco, *wear, std::nullopt};
    if (const Json* rank = firstPresentValue(entry, {"rank", "Rank"}))
        score.rank = readJsonInt(*rank);
    return score;
}

// Searches depth first and tries an object itself before its children, so the outermost complete
// score on a branch wins. The root is depth 0 and the last level looked at is 8, which bounds the
// recursion on deeply nested answers.
std::optional<GpsDriverScore> searchScore(const Json& value, int depth)
{
    if (depth > 8)
        return std::nullopt;
    if (value.is_object()) {
        if (auto own = scoreOf(value, true))
            return own;
        for (const Json& child : value)
            if (auto found = searchScore(child, depth + 1))
                return found;
    } else if (value.is_array()) {
        for (const Json& child : value)
            if (auto found = searchScore(child, depth + 1))
                return found;
    }
    return std::nullopt;
}

// One line of the day summary with the key names that feed it. The names must already be in the
// form lettersAndDigits produces, or they would match nothing.
struct DurationCategory {
    const char* key;
    const char* label;
    QStringList names;
};

// The order here is the order of the entries in a summary. Availability counts as Break, and
// "hammer" as Work. A name should stand in one category only, or the same value would be shown
// twice.
const QList<DurationCategory>& durationCategories()
{
    static const QList<DurationCategory> categories{
        {"api_drive", "Drive", {u"drive"_s, u"dayride"_s, u"dayrideduration"_s, u"dailyride"_s, u"dailydrive"_s, u"dailydriving"_s,
            u"dailydrivingduration"_s, u"dailydrivingtime"_s, u"currentdrive"_s, u"currentdriving"_s, u"currentdrivingduration"_s,
            u"currentdrivingtime"_s, u"drivetime"_s, u"driveduration"_s, u"driving"_s, u"drivingtime"_s, u"drivingduration"_s}},
        {"api_work", "Work", {u"otherwork"_s, u"hammer"_s, u"hammers"_s, u"currentwork"_s, u"currentworking"_s,
            u"currentworkingduration"_s, u"currentworkingtime"_s, u"work"_s, u"worktime"_s, u"workduration"_s, u"working"_s,
            u"workingtime"_s, u"workingduration"_s}},
        {"api_break", "Break", {u"available"_s, u"availability"_s, u"mandatorybreak"_s, u"break"_s, u"breaktime"_s,
            u"breakduration"_s, u"currentbreak"_s, u"currentbreaktime"_s, u"currentbreakduration"_s}},
        {"api_rest", "Rest", {u"rest"_s, u"resttime"_s, u"restduration"_s, u"resting"_s, u"restingtime"_s, u"restingduration"_s,
            u"currentrest"_s, u"currentresttime"_s, u"currentrestduration"_s}},
    };
    return categories;
}

// Text in clock or ISO form is cut down to whole minutes: "01:30:59" is 5459 seconds and gives 90.
// Bare numbers, as text or as JSON numbers, are taken as minutes already.
std::optional<qint64> durationMinutes(const Json& value)
{
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (auto seconds = parseDurationSeconds(text))
            return *seconds / 60;
        bool ok = false;
        const qint64 minutes = text.trimmed().toLongLong(&ok);
        if (ok)
            return minutes;
        return std::nullopt;
    }
    if (value.is_number())
        return readJsonInt(value);
    return std::nullopt;
}

} // namespace

// Reads "h:mm" with optional seconds, or an ISO form with hours, minutes and seconds, each with an
// optional leading minus. "-01:30" gives -5400 and "PT1H30M" gives 5400. A bare number matches
// neither form, which lets durationMinutes treat it as minutes.
std::optional<qint64> parseDurationSeconds(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QRegularExpression clock(QStringLiteral("^(-)?(\\d{1,3}):(\\d{2})(?::(\\d{2}))?$"));
    if (const auto m = clock.match(t); m.hasMatch()) {
        // A group that did not take part in the match is captured as empty text and converts to 0,
        // so missing seconds need no case of their own.
        const qint64 value = m.captured(2).toLongLong() * 3600 + m.captured(3).toLongLong() * 60 + m.captured(4).toLongLong();
        return m.captured(1).isEmpty() ? value : -value;
    }
    static const QRegularExpression iso(QStringLiteral("^(-)?P(?:T)?(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = iso.match(t); m.hasMatch()) {
        const qint64 value = m.captured(2).toLongLong() * 3600 + m.captured(3).toLongLong() * 60 + m.captured(4).toLongLong();
        return m.captured(1).isEmpty() ? value : -value;
    }
    return std::nullopt;
}

// Returns the card in the form used for comparing: capitals and digits only, so "nl
// 1234-5678-90ab" becomes "NL1234567890AB". At least 12 characters and one digit are required,
// which turns away ordinary names.
std::optional<QString> normalizeTachoCardNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    // The account id test needs the text as written, because normalizing removes the separators an
    // id is recognized by.
    if (trimmed.isEmpty() || isPersistedAccountId(trimmed))
        return std::nullopt;
    const QString card = normalizeMatchKey(trimmed);
    const bool hasDigit = std::any_of(card.cbegin(), card.cend(), [](QChar c) { return c.isDigit(); });
    if (card.size() < 12 || !hasDigit || card == QLatin1String("EUROWAG") || card == QLatin1String("TACHOGRAPH")
        || card == QLatin1String("TACHO"))
        return std::nullopt;
    return card;
}

// The name field is tried when the card field gives nothing, since it can hold a card number. A
// plain name has no digit and is turned down by the same checks.
std::optional<QString> driverStateCardNumber(const GpsDriverTachoState* state)
{
    if (!state)
        return std::nullopt;
    if (auto card = normalizeTachoCardNumber(state->cardNumber))
        return card;
    return normalizeTachoCardNumber(state->driverName);
}

// Reduces text to ASCII capitals and digits so that spacing, punctuation and case do not affect a
// comparison. Letters outside A to Z are dropped, not transliterated.
QString normalizeMatchKey(const QString& text)
{
    QString out;
    for (const QChar c : text.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

// The month follows the Amsterdam day, not UTC: 31 May 22:30 UTC is already 1 June there, so it
// falls in the June key.
QString eurowagMonthKey(const Instant& instant)
{
    return amsterdamDay(instant).left(7);
}

// Picks one driver's entry and rebuilds its limits in the shape readDriverAvailability takes, with
// all times in minutes. daySummaryFromVehicleDetail passes the result straight to that reader, so
// the key names and units here must stay in step with it.
std::optional<Json> remainingFromVehicleDetail(const Json& detail, const std::optional<QString>& card)
{
    const Json& root = unwrapAnswer(detail);
    const Json* listValue = keyOrPascal(root, "driverWorkTimes");
    if (!listValue || !listValue->is_array() || listValue->empty())
        return std::nullopt;
    const Json* picked = nullptr;
    const Json* active = nullptr;
    // A card match ends the loop at once, while an active driver is only remembered, because a
    // later entry may still carry the card.
    for (const Json& entry : *listValue) {
        const Json* driverValue = keyOrPascal(entry, "driver");
        const Json& driver = driverValue ? asJsonMap(*driverValue) : asJsonMap(Json());
        if (!active)
            if (const Json* isActive = keyOrPascal(driver, "isActive"); isActive && readFlexibleBool(*isActive) == true)
                active = &entry;
        if (card) {
            const Json* identity = firstPresentValue(driver, {"tachoCard", "TachoCard", "fullName", "FullName"});
            if (identity && normalizeTachoCardNumber(readJsonText(*identity)) == card) {
                picked = &entry;
                break;
            }
        }
    }
    // Without a card match the first active driver is used, and failing that the first entry. That
    // entry exists because an empty list has already returned.
    if (!picked)
        picked = active ? active : &(*listValue)[0];
    // Length of the running trip, counted only while the vehicle is moving and never below zero.
    // It stays 0 when any part of the state is missing.
    qint64 elapsed = 0;
    if (const Json* stateValue = keyOrPascal(root, "vehicleState")) {
        const Json& state = asJsonMap(*stateValue);
        const Json* moving = keyOrPascal(state, "state");
        if (moving && readJsonText(*moving).value_or(QString()).compare(QLatin1String("moving"), Qt::CaseInsensitive) == 0)
            if (const Json* trip = keyOrPascal(state, "current" "Trip"))
                if (const Json* seconds = keyOrPascal(asJsonMap(*trip), "durationInSeconds"))
                    elapsed = std::max<qint64>(0, readJsonInt(*seconds).value_or(0));
    }
    Json availability = Json::object();
    // Adds one limit to the result, or nothing when its hours or remaining seconds cannot be read,
    // so a partial answer still yields the limits it does have.
    const auto limit = [&](const char* source, const char* target, qint64 subtracted) {
        const Json* value = keyOrPascal(*picked, source);
        if (!value)
            return;
        const Json* hoursValue = keyOrPascal(*value, "totalDurationLimitInHours");
        const Json* remainingValue = keyOrPascal(*value, "remainingDurationInSeconds");
        const std::optional<double> hours = hoursValue ? readJsonDouble(*hoursValue) : std::nullopt;
        const std::optional<qint64> remainingSeconds = remainingValue ? readJsonInt(*remainingValue) : std::nullopt;
        if (!hours || !remainingSeconds)
            return;
        const qint64 norm = std::llround(*hours * 60);
        // Remaining time is rounded up to a minute and used time is derived from it, so the two
        // add up to the norm. With a 9 hour limit, 20000 seconds left and 1800 subtracted, the
        // norm is 540, remaining is 304 and used is 236. Both are held at zero or above.
        const qint64 remaining = qint64(std::ceil(double(std::max<qint64>(0, *remainingSeconds - subtracted)) / 60.0));
        availability[target] = Json{{"remainingTime", remaining}, {"usedTime", std::max<qint64>(0, norm - remaining)}, {"norm", norm}};
    };
    limit("remainingDailyDrivingTime", "currentDayRemainingDriving", elapsed);
    limit("remainingFourteenDaysDrivingTime", "twoWeeksRemainingDriving", elapsed);
    // The running trip is taken off the two driving limits only; the shift capacity is passed on
    // as received.
    limit("remainingDailyCapacity", "currentShift", 0);
    if (availability.empty())
        return std::nullopt;
    return availability;
}

// Gives a Drive entry alone, since the used driving minutes are all this source is read for. They
// are multiplied by 60 because the formatter takes seconds.
std::optional<QList<GpsActivityDuration>> daySummaryFromVehicleDetail(const Json& detail, const std::optional<QString>& card)
{
    const std::optional<Json> availability = remainingFromVehicleDetail(detail, card);
    if (!availability)
        return std::nullopt;
    const std::optional<GpsDriverRemainingTimes> times = readDriverAvailability(&*availability);
    if (!times || !times->dayUsedMinutes)
        return std::nullopt;
    return QList<GpsActivityDuration>{
        GpsActivityDuration{u"api_drive"_s, u"Drive"_s, formatSignedHoursMinutes(*times->dayUsedMinutes * 60)}};
}

// Makes at most one entry per category, from the first key that matches it; values are not added
// up across keys. For {"dailyDriving": "04:30", "rest": 0} the result is Drive alone without
// includeZeroes, and Drive, Break and Rest with it.
std::optional<QList<GpsActivityDuration>> daySummaryFromDurations(const Json& map, bool includeZeroes)
{
    if (!map.is_object())
        return std::nullopt;
    QList<GpsActivityDuration> entries;
    for (const DurationCategory& category : durationCategories()) {
        std::optional<qint64> minutes;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (category.names.contains(lettersAndDigits(QString::fromStdString(it.key()).toLower()))) {
                minutes = durationMinutes(it.value());
                break;
            }
        // Break is filled in with zero when absent, so an object read with includeZeroes never
        // gives an empty summary.
        if (!minutes && includeZeroes && QLatin1String(category.key) == QLatin1String("api_break"))
            minutes = 0;
        if (!minutes || (!includeZeroes && *minutes < 1))
            continue;
        entries.append(GpsActivityDuration{QString::fromLatin1(category.key), QString::fromLatin1(category.label),
            formatSignedHoursMinutes(*minutes * 60)});
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

// Uses the day's ready-made summary when it has durations, and otherwise adds up the single
// activities by type.
std::optional<QList<GpsActivityDuration>> readEurowagDailyChart(const Json& answer, const QString& todayKey)
{
    const Json& root = unwrapAnswer(answer);
    const Json* daysValue = keyOrPascal(root, "days");
    if (!daysValue || !daysValue->is_array() || daysValue->empty())
        return std::nullopt;
    // The last day stands in when no entry starts with todayKey. Comparing the start lets a date
    // followed by a time match as well.
    const Json* day = &daysValue->back();
    for (const Json& entry : *daysValue)
        if (const Json* key = keyOrPascal(entry, "day"); key && readJsonText(*key).value_or(QString()).startsWith(todayKey)) {
            day = &entry;
            break;
        }
    if (const Json* summary = keyOrPascal(*day, "activitiesSummary"))
        if (const Json* durations = keyOrPascal(asJsonMap(*summary), "durations"); durations && durations->is_object() && !durations->empty())
            return daySummaryFromDurations(*durations, true);
    const Json* activities = keyOrPascal(*day, "activities");
    if (!activities || !activities->is_array())
        return std::nullopt;
    Json totals = Json::object();
    for (const Json& activity : *activities) {
        const Json* typeValue = keyOrPascal(activity, "type");
        const std::optional<QString> type = typeValue ? readJsonText(*typeValue) : std::nullopt;
        const Json* calculated = keyOrPascal(activity, "calculated");
        const Json* durationValue = calculated ? keyOrPascal(asJsonMap(*calculated), "duration") : nullptr;
        const std::optional<qint64> duration = durationValue ? readJsonInt(*durationValue) : std::nullopt;
        if (!type || !duration)
            continue;
        // The type is normalized before summing, so "Other Work" and "otherWork" share one total
        // under a key the categories recognize. The totals are plain numbers and are therefore
        // read as minutes.
        const std::string key = lettersAndDigits(type->toLower()).toStdString();
        totals[key] = totals.value(key, qint64(0)) + *duration;
    }
    if (totals.empty())
        return std::nullopt;
    return daySummaryFromDurations(totals, true);
}

// Accepts only a record of the given day: unlike the daily chart, no other day stands in.
// Categories below one minute are left out.
std::optional<QList<GpsActivityDuration>> readEurowagDriverDetailsDay(const Json& answer, const QString& todayKey)
{
    const Json& root = unwrapAnswer(answer);
    const Json* records = keyOrPascal(root, "records");
    // The records may stand beside "data" instead of inside it, so the outer object is tried too.
    if (!records)
        records = keyOrPascal(asJsonMap(answer), "records");
    if (!records || !records->is_array())
        return std::nullopt;
    for (const Json& record : *records)
        if (const Json* date = keyOrPascal(record, "date"); date && readJsonText(*date).value_or(QString()).startsWith(todayKey)) {
            const Json* activities = keyOrPascal(record, "activities");
            if (!activities || !activities->is_object() || activities->empty())
                return std::nullopt;
            return daySummaryFromDurations(*activities, false);
        }
    return std::nullopt;
}

// Maps driver id to availability. A row without an id is skipped, a repeated id keeps the last
// row, and a driver without availability gets an empty object, so the id is still known to the
// caller.
QHash<QString, Json> readEurowagAvailabilityEntries(const Json& answer)
{
    QHash<QString, Json> entries;
    for (const Json* row : readEurowagList(answer)) {
        const Json* driver = keyOrPascal(*row, "driver");
        const Json* idValue = driver ? keyOrPascal(asJsonMap(*driver), "id") : nullptr;
        const std::optional<QString> id = idValue ? readJsonText(*idValue) : std::nullopt;
        if (!id)
            continue;
        const Json* availability = keyOrPascal(*row, "availability");
        entries.insert(*id, availability ? asJsonMap(*availability) : Json::object());
    }
    return entries;
}

// Chooses the row of the month, else the first row, and in it the entry with the driver's card.
std::optional<GpsDriverScore> readEurowagDriverScore(const Json& answer, const QString& month, const std::optional<QString>& card)
{
    QList<const Json*> rows = readEurowagList(answer);
    // An answer that is no list but holds the scores itself is treated as the single row.
    if (rows.isEmpty() && answer.is_object() && firstPresentValue(answer, {"score", "Score", "scores", "Scores"}))
        rows.append(&answer);
    if (rows.isEmpty())
        return std::nullopt;
    const Json* row = rows.first();
    for (const Json* candidate : rows)
        if (const Json* m = keyOrPascal(*candidate, "month"); m && readJsonText(*m) == month) {
            row = candidate;
            break;
        }
    const Json* scores = firstPresentValue(*row, {"score", "Score", "scores", "Scores"});
    if (!scores || !scores->is_array())
        return std::nullopt;
    for (const Json& entry : *scores) {
        const Json* driver = keyOrPascal(entry, "driver");
        const Json* cardValue = driver ? firstPresentValue(asJsonMap(*driver), {"tachoCard", "tachocard", "TachoCard"}) : nullptr;
        if (card && cardValue && normalizeTachoCardNumber(readJsonText(*cardValue)) == card)
            return scoreOf(entry, false);
    }
    // A list of one entry needs no card match; with several entries and no match there is no
    // telling whose score to take, so none is given.
    if (scores->size() == 1)
        return scoreOf((*scores)[0], false);
    return std::nullopt;
}

std::optional<GpsDriverScore> findScoreInVehicleDetail(const Json& detail)
{
    return searchScore(detail, 0);
}

// Merges per category so that a readable duration never goes down: with "02:10" kept, "01:55" is
// ignored and "02:30" replaces it. The result has a fixed order and drops keys outside the four
// categories.
QList<GpsActivityDuration> mergeActivityDurations(const QList<GpsActivityDuration>& old, const QList<GpsActivityDuration>& next)
{
    QHash<QString, GpsActivityDuration> byKey;
    for (const GpsActivityDuration& entry : old)
        byKey.insert(entry.key, entry);
    for (const GpsActivityDuration& entry : next) {
        const auto existing = byKey.constFind(entry.key);
        // A category not seen before, or one standing at zero, takes the new entry without
        // comparing lengths.
        bool replace = existing == byKey.cend() || isZeroDurationText(existing->duration);
        if (!replace) {
            const std::optional<qint64> fresh = parseDurationSeconds(entry.duration);
            const std::optional<qint64> kept = parseDurationSeconds(existing->duration);
            // An unreadable new value cannot push out a nonzero old one, while an unreadable old
            // value yields to a readable new one.
            replace = fresh && (!kept || *kept < *fresh);
        }
        if (replace)
            byKey.insert(entry.key, entry);
    }
    QList<GpsActivityDuration> merged;
    for (const char* key : {"api_drive", "api_work", "api_break", "api_rest"})
        if (const auto found = byKey.constFind(QString::fromLatin1(key)); found != byKey.cend())
            merged.append(*found);
    return merged;
}

// Updates the first driver only and returns the vehicle unchanged when it has none. Each part
// falls back to what the driver already had, so a failed read does not blank out earlier values.
GpsVehicle mergeSelectedDriverDetails(const GpsVehicle& vehicle, const EurowagScoreResult& scores,
    const EurowagWorkTimeResult& workTime, const std::optional<QList<GpsActivityDuration>>& summary, const Instant& now)
{
    if (!vehicle.telemetry || vehicle.telemetry->drivers.isEmpty())
        return vehicle;
    const GpsDriverTachoState& base = vehicle.telemetry->drivers.first();
    const Json* availability = workTime.availability ? &*workTime.availability : nullptr;
    GpsDriverTachoState next = base;
    std::optional<GpsDriverRemainingTimes> remaining = readDriverAvailability(availability);
    next.remainingTimes = remaining ? remaining : base.remainingTimes;
    QList<GpsActivityDuration> durations = base.activityDurations;
    // The availability and the day summary go through the same merge one after the other, so the
    // longer duration of each category remains.
    if (availability)
        durations = mergeActivityDurations(durations, readEurowagActivityDurations(Json::object(), availability));
    if (summary)
        durations = mergeActivityDurations(durations, *summary);
    next.activityDurations = durations;
    if (auto activity = eurowagCurrentActivity(availability))
        next.activity = activity;
    next.score = scores.score ? scores.score : base.score;
    const auto ageSeconds = [&](const Instant& at) { return (now.toUtc().microsSinceEpoch() - at.toUtc().microsSinceEpoch()) / 1000000.0; };
    // Work time is stale once it is more than 60 seconds old, or when the read failed for now and
    // older remaining times are still being shown. Exactly 60 seconds is still fresh.
    next.workTimeStale = ageSeconds(workTime.fetchedAt) > 60
        || (workTime.status == GpsTelemetryFeatureStatus::temporarilyUnavailable && base.remainingTimes);
    // The same rule for the score, with a limit of 900 seconds, which is 15 minutes.
    next.scoreStale = ageSeconds(scores.fetchedAt) > 900
        || (scores.status == GpsTelemetryFeatureStatus::temporarilyUnavailable && base.score);
    next.workTimeStatus = workTime.status;
    next.scoreStatus = scores.status;
    GpsVehicle merged = vehicle;
    merged.telemetry->drivers[0] = next;
    return merged;
}

} // namespace quorvane
