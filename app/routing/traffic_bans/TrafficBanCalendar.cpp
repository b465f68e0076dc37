/*
 * Turns the stored traffic-ban row into a calendar and finds the ban days that touch running work
 * orders. Loading selects one row, the JSON forms near the end read it leniently except for a
 * broken payload, and trafficBanCalendarAt then settles names, codes and links. The matching
 * indexes the calendar by country code once and looks each order's codes up in it. Calendar
 * countries and stop countries pass through the same resolveCountryCode, which is what makes them
 * comparable. The country tables are built on first use and shared by all callers afterwards.
 */
#include "routing/traffic_bans/TrafficBanCalendar.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Names must be in the form normalizeCountryName produces, lower-case a to z with single spaces,
// because lookups are made with its result; a key written otherwise would not be found.
struct CountryRow {
    const char* name;
    const char* code;
};

// Lower-case English names as the calendar's source writes them; the display name is the title
// case of the key except for the two second spellings.
constexpr CountryRow kCountries[] = {{"albania", "AL"}, {"andorra", "AD"}, {"armenia", "AM"}, {"austria", "AT"},
    {"azerbaijan", "AZ"}, {"belarus", "BY"}, {"belgium", "BE"}, {"bosnia and herzegovina", "BA"}, {"bulgaria", "BG"},
    {"croatia", "HR"}, {"cyprus", "CY"}, {"czech republic", "CZ"}, {"czechia", "CZ"}, {"denmark", "DK"},
    {"estonia", "EE"}, {"finland", "FI"}, {"france", "FR"}, {"georgia", "GE"}, {"germany", "DE"}, {"greece", "GR"},
    {"hungary", "HU"}, {"iceland", "IS"}, {"ireland", "IE"}, {"italy", "IT"}, {"kosovo", "XK"}, {"latvia", "LV"},
    {"liechtenstein", "LI"}, {"lithuania", "LT"}, {"luxembourg", "LU"}, {"malta", "MT"}, {"moldova", "MD"},
    {"monaco", "MC"}, {"montenegro", "ME"}, {"netherlands", "NL"}, {"north macedonia", "MK"}, {"norway", "NO"},
    {"poland", "PL"}, {"portugal", "PT"}, {"romania", "RO"}, {"russia", "RU"}, {"san marino", "SM"}, {"serbia", "RS"},
    {"slovakia", "SK"}, {"slovenia", "SI"}, {"spain", "ES"}, {"sweden", "SE"}, {"switzerland", "CH"}, {"turkey", "TR"},
    {"turkiye", "TR"}, {"ukraine", "UA"}, {"united kingdom", "GB"}, {"vatican city", "VA"}};

// "bosnia and herzegovina" becomes "Bosnia and Herzegovina": the joining word stays small.
QString titleCase(const QString& key)
{
    // Dropping empty parts guarantees that each word has a first letter to raise below.
    QStringList words = key.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words) {
        if (word != u"and")
            word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

// A stored value's text: a text as it is, any other value as its JSON text, trimmed.
QString trafficBanText(const Json& value)
{
    return (value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump()))
        .trimmed();
}

// The year, month and day of an ISO-8601 date or date-time, as written (no zone conversion).
std::optional<QDate> trafficBanDate(const QString& text)
{
    // The date must be followed by the end, a T or a space, so "2026-12-24T05:00" matches and
    // "2026-12-241" does not.
    static const QRegularExpression pattern(uR"(^(\d{4})-(\d{2})-(\d{2})(?:$|[T ]))"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern lets 2026-02-30 through, which the calendar check refuses. Text beyond the ten
    // characters of the date must also read as a whole instant, yet the date stays the written
    // one: "2026-12-24T22:30:00Z" gives 24 December, although it is already the 25th in Sofia.
    if (!date.isValid() || (text.size() > 10 && !Instant::parseIso(text)))
        return std::nullopt;
    return date;
}

// Links of the calendar are outside input: only web addresses are kept, so nothing else is ever
// opened from them.
std::optional<QUrl> trafficBanWebUrl(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing makes a malformed link invalid where the tolerant mode would try to repair
    // it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

// A stop written as 23:30 keeps its date. Reading the same micros in a zone two hours ahead would
// give 01:30 of the next day and shift the range the bans are matched on.
QDate wallDate(const Instant& instant)
{
    // Stop times are read as written: a local instant holds the wall clock mapped to UTC, a UTC one
    // the written UTC time, so the date of the raw micros is the written date either way.
    return QDateTime::fromMSecsSinceEpoch(instant.microsSinceEpoch() / 1000, Qt::UTC).date();
}

} // namespace

// The gate for every code resolved here: one that is absent from this set is refused even if
// kCountries names it, so a new country needs an entry in both.
const QSet<QString>& trafficBanIsoCodes()
{
    static const QSet<QString> codes{u"AD"_s, u"AL"_s, u"AM"_s, u"AT"_s, u"AZ"_s, u"BA"_s, u"BE"_s, u"BG"_s, u"BY"_s,
        u"CH"_s, u"CY"_s, u"CZ"_s, u"DE"_s, u"DK"_s, u"EE"_s, u"ES"_s, u"FI"_s, u"FR"_s, u"GB"_s, u"GE"_s, u"GR"_s,
        u"HR"_s, u"HU"_s, u"IE"_s, u"IS"_s, u"IT"_s, u"LI"_s, u"LT"_s, u"LU"_s, u"LV"_s, u"MC"_s, u"MD"_s, u"ME"_s,
        u"MK"_s, u"MT"_s, u"NL"_s, u"NO"_s, u"PL"_s, u"PT"_s, u"RO"_s, u"RS"_s, u"RU"_s, u"SE"_s, u"SI"_s, u"SK"_s,
        u"SM"_s, u"TR"_s, u"UA"_s, u"VA"_s, u"XK"_s};
    return codes;
}

const QHash<QString, QString>& countryNameToIsoCode()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const CountryRow& row : kCountries)
            m.insert(QString::fromLatin1(row.name), QString::fromLatin1(row.code));
        return m;
    }();
    return map;
}

const QHash<QString, QString>& countryDisplayNames()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const CountryRow& row : kCountries)
            m.insert(QString::fromLatin1(row.name), titleCase(QString::fromLatin1(row.name)));
        // These follow the loop because insert replaces the value already there; placed before it,
        // they would be overwritten with "Czechia" and "Turkiye".
        m.insert(u"czechia"_s, u"Czech Republic"_s);
        m.insert(u"turkiye"_s, u"Turkey"_s);
        return m;
    }();
    return map;
}

// Each run of characters outside a to z counts as one gap, so " San-Marino 2" becomes "san
// marino". Text without such letters gives an empty string, which is no key of the tables.
QString normalizeCountryName(const QString& text)
{
    QString lowered = text.toLower();
    // Must come before the loop, which would take the sign for a plain gap and lose the word
    // "and".
    lowered.replace(u'&', u" and "_s);
    QString out;
    out.reserve(lowered.size());
    bool gap = false;
    for (const QChar c : lowered) {
        if (c >= u'a' && c <= u'z') {
            // A gap is written only once another letter follows, which leaves no space at either
            // end.
            if (gap && !out.isEmpty())
                out.append(u' ');
            gap = false;
            out.append(c);
        } else {
            gap = true;
        }
    }
    return out;
}

// A known code wins over the name, even when the two disagree. "de " gives DE whatever the name
// says, while "France" with an unknown or empty code falls through to the name and gives FR.
std::optional<QString> resolveCountryCode(const QString& name, const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (trafficBanIsoCodes().contains(c))
        return c;
    const auto it = countryNameToIsoCode().constFind(normalizeCountryName(name));
    // The second check keeps the promise that any result is in trafficBanIsoCodes.
    if (it != countryNameToIsoCode().constEnd() && trafficBanIsoCodes().contains(*it))
        return *it;
    return std::nullopt;
}

// A path ending in "San_Marino.traffic_ban.details" gives "San Marino". Whatever follows the
// marker is ignored, and a name the tables do not know gives none instead of the raw text.
std::optional<QString> countryNameFromDetailUrl(const QUrl& url)
{
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    const qsizetype marker = last.indexOf(u".traffic_ban.details"_s);
    // Covers both a missing marker, -1, and one with no name in front of it, 0.
    if (marker <= 0)
        return std::nullopt;
    QString name = last.left(marker);
    name.replace(u'_', u' ');
    const auto it = countryDisplayNames().constFind(normalizeCountryName(name));
    if (it == countryDisplayNames().constEnd())
        return std::nullopt;
    return *it;
}

// Gives a row that is no object the same message as a bad payload, so callers see one kind of
// failure for both.
void TrafficBanCacheRow::jsonNotAnObject(const Json&)
{
    throw TrafficBanCacheException(u"Traffic Ban cache payload is invalid"_s);
}

TrafficBanCalendar trafficBanCalendarAt(const TrafficBanCacheRow& row, const QDateTime& now)
{
    TrafficBanCalendar calendar;
    // The stored instant is converted to Sofia wall time but `now` is taken as it is, so the
    // caller has to pass Sofia wall time for the field to keep its meaning.
    calendar.fetchedAt = row.fetchedAt ? sofiaWallDateTime(*row.fetchedAt) : now;
    calendar.validTo = row.validTo;
    calendar.days.reserve(row.days.size());
    for (const TrafficBanStoredDay& day : row.days) {
        TrafficBanRestriction restriction;
        // An undated day counts as today, so it also passes the "from today on" filter when alerts
        // are computed on the same date.
        restriction.date = day.date.value_or(now.date());
        restriction.weekday = day.weekday;
        for (const TrafficBanStoredCountry& entry : day.restrictions) {
            TrafficBanCountry country;
            country.detailUrl = trafficBanWebUrl(entry.detailUrl);
            // The name from the link takes precedence over the stored text, which is used when the
            // link was refused or its page is not recognised.
            const std::optional<QString> fromUrl = country.detailUrl ? countryNameFromDetailUrl(*country.detailUrl) : std::nullopt;
            country.country = fromUrl ? *fromUrl : entry.country;
            // Needs the name chosen above, since that is the fallback when the stored code is not
            // known. With neither, the country stays in the calendar without a code.
            country.countryCode = resolveCountryCode(country.country, entry.countryCode);
            country.periods = entry.periods;
            restriction.countries.append(std::move(country));
        }
        calendar.days.append(std::move(restriction));
    }
    return calendar;
}

// Keeps the order of first sight and drops repeats. A repeated code would make the matching walk
// the same ban days twice and yield alerts with equal keys.
QStringList tripCountryCodes(const Trip& trip)
{
    QStringList codes;
    const auto add = [&codes](const QString& text) {
        // The text goes in as both code and name, so "DE" and "Germany" both end as DE.
        if (const std::optional<QString> code = resolveCountryCode(text, text); code && !codes.contains(*code))
            codes.append(*code);
    };
    for (const TripActivity& stop : trip.activities) {
        if (stop.countryCode)
            add(*stop.countryCode);
        if (stop.tollsByCountry) {
            for (auto it = stop.tollsByCountry->cbegin(); it != stop.tollsByCountry->cend(); ++it)
                add(it.key());
        }
    }
    return codes;
}

// Takes the smallest and largest times instead of the first and last stops, so it does not depend
// on the stops being in time order: stops on the 21st, 24th and 22nd give 21 to 24. A single stop
// gives a range whose ends are equal.
std::optional<std::pair<Instant, Instant>> tripStopDateRange(const Trip& trip)
{
    if (trip.activities.isEmpty())
        return std::nullopt;
    Instant first = trip.activities.first().dateTime;
    Instant last = first;
    for (const TripActivity& stop : trip.activities) {
        first = std::min(first, stop.dateTime);
        last = std::max(last, stop.dateTime);
    }
    return std::pair{first, last};
}

// An empty truck id counts as no truck, the same as an absent one.
bool isActiveTruckWorkOrder(const Trip& trip)
{
    const TripStatusEnum status = EnumReader<TripStatusEnum>::read(trip.status);
    return (status == TripStatusEnum::active || status == TripStatusEnum::inProgress) && trip.truckId &&
           !trip.truckId->isEmpty();
}

// Both alerts must carry a trip. Numbers compare as text, so "WO-10" comes before "WO-9" on the
// same day.
bool compareTrafficBanAlerts(const TripTrafficBanAlert& a, const TripTrafficBanAlert& b)
{
    if (a.date != b.date)
        return a.date < b.date;
    return a.trip->tripNumber < b.trip->tripNumber;
}

QList<TripTrafficBanAlert> findTripTrafficBanAlerts(const QSet<QString>& alertCountries, const QDateTime& now,
    const TrafficBanCalendar& calendar, const QList<Trip>& workOrders)
{
    const QDate today = now.date();
    // Built once per computation: each work order then costs its codes times their ban days.
    struct BanDay {
        QDate date;
        qsizetype dateKey; // into dateKeys
        // Points into the calendar passed by the caller, so the loops below have to go over its
        // days and countries by reference; a copied element would leave this dangling.
        const TrafficBanCountry* country;
    };
    QHash<QString, QList<BanDay>> byCode;
    QList<QString> dateKeys;
    dateKeys.reserve(calendar.days.size());
    for (const TrafficBanRestriction& day : calendar.days) {
        // Today's bans stay; only earlier days are dropped.
        if (day.date < today)
            continue;
        // The date text is made once per kept day and shared by index among that day's countries.
        // The first kept day has index 0, which is size() - 1 right after the append.
        dateKeys.append(day.date.startOfDay(Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
        for (const TrafficBanCountry& country : day.countries) {
            // Resolves by name when the calendar gives no code; a country that still has none
            // cannot match an order and is left out.
            if (const std::optional<QString> code = resolveCountryCode(country.country, country.countryCode.value_or(QString())))
                byCode[*code].append({day.date, dateKeys.size() - 1, &country});
        }
    }
    QList<TripTrafficBanAlert> alerts;
    for (const Trip& trip : workOrders) {
        if (!isActiveTruckWorkOrder(trip))
            continue;
        const QStringList codes = tripCountryCodes(trip);
        if (codes.isEmpty())
            continue;
        const std::optional<std::pair<Instant, Instant>> range = tripStopDateRange(trip);
        if (!range)
            continue;
        const QDate first = wallDate(range->first);
        const QDate last = wallDate(range->second);
        // Filled at the first alert, so an order without any is never copied.
        std::shared_ptr<const Trip> shared;
        for (const QString& code : codes) {
            const auto it = byCode.constFind(code);
            if (it == byCode.constEnd())
                continue;
            // Only marks the alert for the caller; bans in other countries are reported too.
            const bool isAlertCountry = alertCountries.contains(code);
            const QString prefix = trip.id + u':' + code + u':';
            // Each code's days are in calendar order; payloads are sorted by date in practice but
            // nothing guarantees it, so the list is walked rather than searched.
            for (const BanDay& ban : *it) {
                // Both ends count: with stops from the 21st to the 24th a ban on the 24th is kept
                // and one on the 25th is not. The range is that of the whole order, so the ban
                // need not fall on the day of the stop in that country.
                if (ban.date < first || ban.date > last)
                    continue;
                if (!shared)
                    shared = std::make_shared<const Trip>(trip);
                QString key;
                key.reserve(prefix.size() + dateKeys[ban.dateKey].size());
                key.append(prefix).append(dateKeys[ban.dateKey]);
                alerts.append(TripTrafficBanAlert{.key = std::move(key),
                    .trip = shared,
                    .country = ban.country->country,
                    .countryCode = code,
                    .date = ban.date,
                    .periods = ban.country->periods,
                    .isAlertCountry = isAlertCountry});
            }
        }
    }
    // Stable, so alerts equal in date and number keep the order in which the loops made them: work
    // order first, then code.
    std::stable_sort(alerts.begin(), alerts.end(), compareTrafficBanAlerts);
    return alerts;
}

// The client is held by reference across the suspension and must outlive the task; `now` is taken
// by value so that the coroutine keeps its own copy.
QCoro::Task<TrafficBanCalendar> loadTrafficBanCalendar(BackendClient& client, QDateTime now)
{
    const Json row = co_await client.from(u"traffic_ban_cache"_s)
                         .select(u"language,source_url,payload,fetched_at,valid_from,valid_to,item_count"_s)
                         .eq(u"language"_s, u"en"_s)
                         .maybeSingle()
                         .execute();
    if (!row.is_object())
        throw TrafficBanCacheException(u"Traffic Ban cache is empty"_s);
    co_return trafficBanCalendarAt(records::fromJson<TrafficBanCacheRow>(row), now);
}

} // namespace quorvane

namespace quorvane::records {

// Reading and writing are not mirror images: a stored number 5 reads as the text "5" and is
// written back as a string.
template <typename Dependent>
struct JsonForm<TrafficBanStoredCountry::TextForm, Dependent> {
    static Json write(const QString& text) { return text.toStdString(); }
    static void read(const Json& value, QString& out) { out = trafficBanText(value); }
};

template <typename Dependent>
struct JsonForm<TrafficBanStoredCountry::PeriodsForm, Dependent> {
    static Json write(const QList<QString>& periods)
    {
        Json list = Json::array();
        for (const QString& period : periods)
            list.push_back(period.toStdString());
        return list;
    }
    static void read(const Json& value, QList<QString>& out)
    {
        // Cleared first, so a value that is no list leaves an empty list and not what was there
        // before.
        out.clear();
        if (!value.is_array())
            return;
        for (const Json& entry : value) {
            // Skipped before the conversion, which would turn a null into the word "null" and show
            // it as a period.
            if (entry.is_null())
                continue;
            if (QString text = trafficBanText(entry); !text.isEmpty())
                out.append(std::move(text));
        }
    }
};

template <typename Dependent>
struct JsonForm<TrafficBanStoredDay::DateForm, Dependent> {
    static Json write(const std::optional<QDate>& date) { return date ? Json(date->toString(Qt::ISODate).toStdString()) : Json(); }
    // Text that is no date becomes none instead of an error; for a day, trafficBanCalendarAt later
    // fills that in from `now`.
    static void read(const Json& value, std::optional<QDate>& out) { out = trafficBanDate(trafficBanText(value)); }
};

namespace traffic_ban_rows {

template <typename R>
Json writeAll(const QList<R>& list)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (const R& entry : list)
        out.push_back(toJson(entry));
    return out;
}

} // namespace traffic_ban_rows

template <typename Dependent>
struct JsonForm<TrafficBanStoredDay::CountriesForm, Dependent> {
    static Json write(const QList<TrafficBanStoredCountry>& countries) { return traffic_ban_rows::writeAll(countries); }
    static void read(const Json& value, QList<TrafficBanStoredCountry>& out) { out = objectsFromJson<TrafficBanStoredCountry>(value); }
};

// payload.days: the payload an object, its days a list.
template <typename Dependent>
struct JsonForm<TrafficBanCacheRow::PayloadDaysForm, Dependent> {
    // Takes the whole row and not a single field, as the days lie two levels down. A broken
    // payload throws here instead of reading as an empty list, which could not be told apart from
    // a calendar without bans.
    static void read(const Json& row, QList<TrafficBanStoredDay>& out)
    {
        const auto payload = row.find("payload");
        if (payload == row.end() || !payload->is_object())
            throw TrafficBanCacheException(u"Traffic Ban cache payload is invalid"_s);
        const auto days = payload->find("days");
        if (days == payload->end() || !days->is_array())
            throw TrafficBanCacheException(u"Traffic Ban cache days are invalid"_s);
        out = objectsFromJson<TrafficBanStoredDay>(*days);
    }
};

// A time of any written form; a blank one or one that does not read is none.
template <typename Dependent>
struct JsonForm<TrafficBanCacheRow::FetchedForm, Dependent> {
    static Json write(const std::optional<Instant>& at) { return at ? Json(at->toIsoUtc().toStdString()) : Json(); }
    static void read(const Json& value, std::optional<Instant>& out)
    {
        const QString text = trafficBanText(value);
        // A none here makes trafficBanCalendarAt use `now` as the time of fetching.
        out = text.isEmpty() ? std::nullopt : Instant::parseIso(text);
    }
};

} // namespace quorvane::records

// These have to stay after the JsonForm specialisations above, because a template specialisation
// must be declared before the first use that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TrafficBanStoredCountry)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TrafficBanStoredDay)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TrafficBanCacheRow)
