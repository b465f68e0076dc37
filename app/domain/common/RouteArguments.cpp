/*
 * Turns route locations into typed arguments and writes the finance selection back into a
 * location. Small helpers read optional texts, instants and UUIDs, so a missing and a malformed
 * value both end as none. The finance and transport parsers reject the whole selection when a
 * required part fails, while the tachograph and GPS readers drop or default single fields. The
 * finance parser and builder share their key names and value forms, so change them together.
 */
#include "domain/common/RouteArguments.h"

#include "core/util/Guards.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace quorvane {

namespace {

// A missing key gives none, but a key with an empty value gives an empty text, and the two stay
// distinct in the optional fields.
std::optional<QString> value(const QHash<QString, QString>& query, const char* key)
{
    const auto it = query.constFind(QString::fromLatin1(key));
    if (it == query.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<Instant> parseInstant(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return Instant::parseIso(*text);
}

std::optional<QString> uuidOrNone(const std::optional<QString>& text)
{
    return isUuid(text) ? text : std::nullopt;
}

} // namespace

std::optional<FinanceDashboardDrilldown> parseFinanceDrilldown(const QHash<QString, QString>& query)
{
    // An absent source compares unequal too, so a query without one is rejected here.
    if (value(query, "source") != u"dashboard")
        return std::nullopt;
    const auto from = parseInstant(value(query, "from"));
    const auto to = parseInstant(value(query, "to"));
    const auto directionText = value(query, "direction");
    std::optional<PaymentType> direction;
    if (directionText == u"credit")
        direction = PaymentType::credit;
    else if (directionText == u"debit")
        direction = PaymentType::debit;
    // Equal bounds pass, so a range that starts and ends at the same midnight is kept.
    if (!from || !to || *to < *from)
        return std::nullopt;
    // An unset direction is accepted only when the text is exactly "all"; a missing or misspelt
    // one rejects the query instead of widening it to both directions.
    if (!direction && directionText != u"all")
        return std::nullopt;
    // A missing kind reads as "amount", while a name the enum doesn't know rejects the query.
    const auto kind = enumFromName<FinanceDashboardDrilldownKind>(value(query, "kind").value_or(QStringLiteral("amount")));
    const auto dueBefore = parseInstant(value(query, "dueBefore"));
    // The upcoming kind can't do without a readable dueBefore; for the other kinds an unreadable
    // one is simply left unset.
    if (!kind || (*kind == FinanceDashboardDrilldownKind::upcoming && !dueBefore))
        return std::nullopt;
    const auto fuelTruck = value(query, "fuelTruck");
    if (*kind == FinanceDashboardDrilldownKind::fuel && (!fuelTruck || fuelTruck->trimmed().isEmpty()))
        return std::nullopt;

    FinanceDashboardDrilldown out;
    out.range = {.start = *from, .end = *to};
    out.direction = direction;
    out.kind = *kind;
    out.status = value(query, "status");
    const auto incoming = value(query, "incoming");
    // Three states: exactly "true" or "false" sets the flag, and other text leaves it unset
    // without rejecting the query.
    if (incoming == u"true")
        out.incoming = true;
    else if (incoming == u"false")
        out.incoming = false;
    out.dueBefore = dueBefore;
    out.document = value(query, "document");
    out.fuelTruck = fuelTruck;
    out.vehicleIdentity = value(query, "vehicleIdentity");
    out.type = value(query, "type");
    out.entity = value(query, "entity");
    out.truck = value(query, "truck");
    out.plate = value(query, "plate");
    return out;
}

QString buildFinanceDrilldownLocation(const FinanceDashboardDrilldown& d)
{
    QUrlQuery query;
    const auto add = [&query](const char* key, const QString& value) {
        // Encoded before it is added, because QUrlQuery takes "&" in a value as a separator once
        // the query is text: "A&B" goes in as "A%26B" and stays one value.
        query.addQueryItem(QString::fromLatin1(key), QString::fromUtf8(QUrl::toPercentEncoding(value)));
    };
    const auto addSet = [&add](const char* key, const std::optional<QString>& value) {
        if (value)
            add(key, *value);
    };
    // Instants in their own form: the tab's local midnights stay the same calendar days.
    const auto instant = [](const Instant& at) { return at.toTextForm().replace(u' ', u'T'); };
    add("source", QStringLiteral("dashboard"));
    add("from", instant(d.range.start));
    add("to", instant(d.range.end));
    // Written even when unset, since the parser rejects a query without a direction.
    add("direction", d.direction ? enumName(*d.direction) : QStringLiteral("all"));
    add("kind", enumName(d.kind));
    addSet("status", d.status);
    if (d.incoming)
        add("incoming", *d.incoming ? QStringLiteral("true") : QStringLiteral("false"));
    if (d.dueBefore)
        add("dueBefore", instant(*d.dueBefore));
    addSet("document", d.document);
    addSet("fuelTruck", d.fuelTruck);
    addSet("vehicleIdentity", d.vehicleIdentity);
    addSet("type", d.type);
    addSet("entity", d.entity);
    addSet("truck", d.truck);
    addSet("plate", d.plate);
    return QStringLiteral("/finance/invoicing?") + query.toString(QUrl::FullyEncoded);
}

std::optional<DateTimeRange> monthRangeWithin(const QString& month, const DateTimeRange& range)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}$"));
    if (!shape.match(month).hasMatch())
        return std::nullopt;
    // The pattern checks digits only; "2024-13" passes it and is stopped here as an invalid date.
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return std::nullopt;
    // Going to the next month and back one day finds the month's length: 2024-02-01, then
    // 2024-03-01, then 2024-02-29.
    const QDate last = first.addMonths(1).addDays(-1);
    const QDate rangeFirst = sofiaCalendarDay(range.start);
    const QDate rangeLast = sofiaCalendarDay(range.end);
    // Compares the overlap of month and range by whole days. For "2024-02" and a range of 10
    // February to 5 March, the later start is the 10th and the earlier end the 29th; an end before
    // the start means no shared day.
    if (std::min(last, rangeLast) < std::max(first, rangeFirst))
        return std::nullopt;
    // The end is the midnight of the last day itself, not of the day after, so that day is covered
    // only when the end is read as a calendar day.
    return DateTimeRange{.start = localMidnight(std::max(first, rangeFirst)), .end = localMidnight(std::min(last, rangeLast))};
}

// Leaves out incoming, dueBefore, vehicleIdentity and plate. Equal selections still hash alike,
// and operator== separates those that differ only there. Adding 1 to the direction keeps an
// enumerator of value 0 apart from an unset one.
std::size_t qHash(const FinanceDashboardDrilldown& d, std::size_t seed) noexcept
{
    return qHashMulti(seed, d.range.start, d.range.end, int(d.kind), d.direction ? int(*d.direction) + 1 : 0,
        d.status.value_or(QString()), d.entity.value_or(QString()), d.document.value_or(QString()),
        d.type.value_or(QString()), d.truck.value_or(QString()), d.fuelTruck.value_or(QString()));
}

std::optional<DateTimeRange> parseTransportRange(const QHash<QString, QString>& query)
{
    const auto start = parseInstant(value(query, "start"));
    const auto end = parseInstant(value(query, "end"));
    if (!start || !end || *end < *start)
        return std::nullopt;
    return DateTimeRange{.start = *start, .end = *end};
}

TachoRouteArguments tachoRouteArguments(const RouterState& state)
{
    return {uuidOrNone(state.query(QStringLiteral("findingId"))), uuidOrNone(state.query(QStringLiteral("syncRunId"))),
            state.query(QStringLiteral("notificationRequest"))};
}

GpsLoginRouteArguments gpsLoginRouteArguments(const RouterState& state)
{
    GpsLoginRouteArguments out;
    const auto it = state.pathParameters.constFind(QStringLiteral("provider"));
    if (it == state.pathParameters.constEnd())
        return out;
    // Set before the name is looked up, so an unknown provider name leaves the default provider
    // with this flag true.
    out.providerFromRoute = true;
    for (const GpsProvider provider : enumValues<GpsProvider>()) {
        if (gpsProviderDisplayName(provider) == *it)
            out.provider = provider;
    }
    return out;
}

QStringList gpsMultiLoginProviders(const RouterState& state)
{
    // The pointer form of any_cast gives null instead of throwing when extra is empty or holds
    // another type.
    if (const auto* list = std::any_cast<QStringList>(&state.extra))
        return *list;
    return {};
}

GpsDashboardRouteArguments gpsDashboardRouteArguments(const RouterState& state)
{
    GpsDashboardRouteArguments out;
    if (const auto* key = std::any_cast<QString>(&state.extra))
        out.vehicleKey = *key;
    out.truckId = uuidOrNone(state.query(QStringLiteral("truckId")));
    out.geofenceId = uuidOrNone(state.query(QStringLiteral("geofenceId")));
    out.notificationRequest = state.query(QStringLiteral("notificationRequest"));
    // Only the exact text "history" selects that view; a missing or unknown one falls back to the
    // map.
    out.view = state.query(QStringLiteral("view")) == u"history" ? GpsViewMode::history : GpsViewMode::map;
    return out;
}

} // namespace quorvane
