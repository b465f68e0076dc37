#include "domain/common/RouteArguments.h"

#include "core/util/Guards.h"

namespace quorvane {

namespace {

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
    if (!from || !to || *to < *from)
        return std::nullopt;
    if (!direction && directionText != u"all")
        return std::nullopt;
    const auto kind = enumFromName<FinanceDashboardDrilldownKind>(value(query, "kind").value_or(QStringLiteral("amount")));
    const auto dueBefore = parseInstant(value(query, "dueBefore"));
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
    out.providerFromRoute = true;
    for (const GpsProvider provider : enumValues<GpsProvider>()) {
        if (gpsProviderDisplayName(provider) == *it)
            out.provider = provider;
    }
    return out;
}

QStringList gpsMultiLoginProviders(const RouterState& state)
{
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
    out.view = state.query(QStringLiteral("view")) == u"history" ? GpsViewMode::history : GpsViewMode::map;
    return out;
}

} // namespace quorvane
