#include "testing/fakes/EurowagFake.h"

#include "core/util/Polylines.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

namespace quorvane::testing {

struct EurowagFake::State {
    QUrl base;
    QDateTime now;
    QHash<QString, QList<HttpAnswer>> queued;
    QSet<QString> tokens;
    int issued = 0;
    int logins = 0;
    QList<QString> log;
    QList<Json> gatewayBodies;
};

namespace {

std::string ewIso(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODate).toStdString();
}

Json ewVehicleStates()
{
    Json first{{"monitoredObjectId", "MO-100"}, {"rn", "CA1111AA"},
        {"gpsData", {{"lat", 42.6977}, {"lon", "23.3219"}, {"speed", 64.5}, {"angle", 90}, {"time", "2025-10-27T09:30:00+01:00"}}},
        {"stateData", {{"ignition", "on"}}},
        {"driver", {{"id", "DRV-1"}, {"source", "bg 1234-5678-9012"}, {"time", "04:30"},
                       {"state", {{"activity", "driving"}, {"drivingDuration", 12600}, {"workingDuration", 1800},
                                     {"restingDuration", 0}, {"weeklyDrivingDuration", 90000},
                                     {"biweeklyDrivingDuration", 180000}}}}},
        {"fuelTanks", Json::array({Json{{"percent", 40}, {"liters", 200}}, Json{{"percentage", "60"}, {"level", 150}},
                          Json{{"fuelPercent", 120}}})},
        {"odometerCan", {{"meters", 1234567000}}}, {"address", "Sofia, Bulgaria"},
        {"address_structured", Json::array({Json{{"countryCode", "null"}}, Json{{"countryCode", "BG"}}})}};
    Json second{{"monitoredObjectId", "MO-200"}, {"name", "Reserve truck"},
        {"gpsData", {{"lat", 48.2082}, {"lon", 16.3738}, {"speed", 0}, {"time", "2025-10-27T08:00:00Z"}}},
        {"stateData", {{"ignition", 0}}}, {"odometer", 1500000}, {"fuelTanks", Json::array({Json{{"liters", 0}}})}};
    Json nameless{{"monitoredObjectId", "null"}, {"gpsData", {{"lat", 1}, {"lon", 2}}}};
    return Json::array({first, second, nameless});
}

Json ewDrivers()
{
    return Json::array({Json{{"id", "DRV-1"}, {"name", "Ivan"}, {"surname", "Petrov"}},
        Json{{"id", "null"}, {"name", "Ghost"}}, Json{{"id", "DRV-2"}, {"surname", "Georgiev"}}});
}

// Trip i of MO-100: a day at 08:00 UTC from 2025-08-01, 2 hours, 150 km (in metres), 45 litres.
Json ewTrip(int i)
{
    const QDateTime start = QDateTime(QDate(2025, 8, 1), QTime(8, 0), Qt::UTC).addDays(i);
    const double odometer = 100000.0 + 150.0 * i;
    return Json{{"startTimeRaw", ewIso(start)}, {"endTimeRaw", ewIso(start.addSecs(7200))},
        {"placeStart", {{"lat", 42.6977}, {"lon", 23.3219}, {"name", "Sofia"}}},
        {"placeEnd", {{"lat", 42.1354}, {"lon", 24.7453}, {"name", "Plovdiv"}}}, {"canDistance", 150000},
        {"canOdometerStart", odometer}, {"canOdometerEnd", odometer + 150}, {"totalConsumption", 45},
        {"consumption_liters_100km", 30}, {"drivers", Json::array({Json{{"id", "DRV-1"}, {"name", "Ivan"}, {"surname", "Petrov"}}})}};
}

Json ewJourney(const QDateTime& start, const QList<LatLng>& route)
{
    return Json{{"startDateTime", ewIso(start)}, {"endDateTime", ewIso(start.addSecs(7200))},
        {"placeStart", {{"coordinates", {{"latitude", route.first().latitude}, {"longitude", route.first().longitude}}},
                           {"address", {{"formattedAddress", "Sofia, BG"}}}}},
        {"placeEnd", {{"coordinates", {{"latitude", route.last().latitude}, {"longitude", route.last().longitude}}}, {"name", "Plovdiv"}}},
        {"polyline", encodeEncodedPolyline(route).toStdString()}, {"distanceKm", 150}, {"durationMin", 120},
        {"driver", {{"id", "DRV-1"}, {"name", "Ivan"}, {"surname", "Petrov"}}}};
}

Json ewJourneyDay(const QString& day)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    const QTimeZone amsterdam("Europe/Amsterdam");
    const QDateTime midnight(date, QTime(0, 0), amsterdam);
    QList<LatLng> out;
    QList<LatLng> back;
    for (int i = 0; i <= 20; ++i) {
        out.append(LatLng{42.6977 - 0.028 * i, 23.3219 + 0.071 * i});
        back.append(LatLng{42.1354 + 0.028 * i, 24.7453 - 0.071 * i});
    }
    // 07:00 and 12:00 UTC-based offsets from the zone's midnight, so that the day's length shows.
    return Json{{"data", {{"journeys", Json::array({ewJourney(midnight.addSecs(7 * 3600), out),
                                         ewJourney(midnight.addSecs(12 * 3600), back)})}}}};
}

Json ewRouteTail(const QDateTime& now)
{
    Json latitudes = Json::array();
    Json longitudes = Json::array();
    Json timestamps = Json::array();
    const qint64 end = now.toSecsSinceEpoch();
    for (int i = 0; i < 720; ++i) {
        latitudes.push_back(42.0 + 0.001 * i);
        longitudes.push_back(23.0 + 0.001 * i);
        timestamps.push_back((end - 12 * 3600 + 60 * i) * 1000);
    }
    return Json{{"routeTails", Json::array({Json{{"latitudes", latitudes}, {"longitudes", longitudes}, {"timestamps", timestamps}}})}};
}

Json ewEnvelope(const Json& data, bool ok = true, int status = 200)
{
    return Json{{"ok", ok}, {"status", status}, {"data", data}};
}

HttpAnswer ewGateway(const QString& endpoint, const Json& request, const QDateTime& now)
{
    const QString vehicle = QString::fromStdString(request.value("monitoredObjectId", std::string()));
    if (endpoint == QLatin1String("mobile-journey-history-day")) {
        if (vehicle == QLatin1String("MO-403"))
            return HttpAnswer::json(ewEnvelope(Json(), false, 403));
        const QString day = QString::fromStdString(request.value("day", std::string()));
        if (vehicle != QLatin1String("MO-100"))
            return HttpAnswer::json(ewEnvelope(Json{{"data", {{"journeys", Json::array()}}}}));
        return HttpAnswer::json(ewEnvelope(ewJourneyDay(day)));
    }
    if (endpoint == QLatin1String("livemap-route-tail"))
        return HttpAnswer::json(ewEnvelope(vehicle == QLatin1String("MO-100") || vehicle == QLatin1String("MO-403")
                ? ewRouteTail(now) : Json{{"routeTails", Json::array()}}));
    if (endpoint == QLatin1String("driver-behavior-perfect-drive-score")) {
        const Json params = request.value("params", Json::object());
        if (params.value("tachocard", std::string()) == EurowagFake::kRefusedCard)
            return HttpAnswer::json(Json{{"message", "Forbidden"}}, 403);
        return HttpAnswer::json(ewEnvelope(Json::array({Json{{"month", params.value("month", std::string())},
            {"score", Json::array({Json{{"driver", {{"tachoCard", EurowagFake::kCard}}}, {"overal_score", 88.5},
                          {"drive_score", 90}, {"eco_score", "77"}, {"wear_tear_score", 80}, {"rank", 3}}})}}})));
    }
    if (endpoint == QLatin1String("worktime-driver-availability"))
        return HttpAnswer::json(ewEnvelope(Json::array({Json{{"driver", {{"id", "WT-1"}}},
            {"availability", {{"currentDayRemainingDriving", {{"remainingTime", 330}, {"norm", 540}, {"usedTime", 210}}},
                                 {"currentActivity", {{"type", 2}, {"duration", 95}}}}}}})));
    if (endpoint == QLatin1String("worktime-driver-daily-chart"))
        return HttpAnswer::json(ewEnvelope(Json{{"days", Json::array({Json{{"day", now.toString(Qt::ISODate).left(10).toStdString()},
            {"activitiesSummary", {{"durations", {{"Driving", "3:30"}, {"Rest", 0}}}}}}})}}));
    if (endpoint == QLatin1String("worktime-driver-details"))
        return HttpAnswer::json(ewEnvelope(Json{{"records", Json::array()}}));
    if (endpoint == QLatin1String("worktime-drivers"))
        return HttpAnswer::json(ewEnvelope(Json::array({Json{{"driver", {{"id", "WT-1"}, {"tachoCard", EurowagFake::kCard},
            {"firstName", "Ivan"}, {"lastName", "Petrov"}}}}})));
    if (endpoint == QLatin1String("livemap-vehicle-detail"))
        return HttpAnswer::json(ewEnvelope(Json{{"vehicleState", {{"state", "parked"}}}, {"driverWorkTimes", Json::array()}}));
    return HttpAnswer::json(Json{{"message", "Unknown endpoint"}}, 404);
}

HttpAnswer ewCustomer(const QString& endpoint, const HttpRequest& request)
{
    if (endpoint == QLatin1String("vehicles-states"))
        return HttpAnswer::json(Json{{"data", ewVehicleStates()}});
    if (endpoint == QLatin1String("drivers"))
        return HttpAnswer::json(Json{{"data", ewDrivers()}});
    if (endpoint == QLatin1String("trips")) {
        const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 5000);
        const int offset = qMax(0, request.queryValue(QStringLiteral("offset")).toInt());
        const auto from = QDateTime::fromString(request.queryValue(QStringLiteral("date_from")), Qt::ISODate);
        const auto to = QDateTime::fromString(request.queryValue(QStringLiteral("date_to")), Qt::ISODate);
        Json matching = Json::array();
        const QString object = request.queryValue(QStringLiteral("monitored_object_id"));
        if (object == QLatin1String("MO-100") || object == QLatin1String("MO-500"))
            for (int i = 0; i < 60; ++i) {
                const QDateTime start = QDateTime(QDate(2025, 8, 1), QTime(8, 0), Qt::UTC).addDays(i);
                if ((!from.isValid() || start >= from) && (!to.isValid() || start <= to))
                    matching.push_back(ewTrip(i));
            }
        Json page = Json::array();
        for (int i = offset; i < int(matching.size()) && i < offset + limit; ++i)
            page.push_back(matching[size_t(i)]);
        return HttpAnswer::json(Json{{"data", page}});
    }
    return HttpAnswer::json(Json{{"message", "Unknown endpoint"}}, 404);
}

} // namespace

EurowagFake::EurowagFake(FakeHttpServer& server)
    : m_state(std::make_shared<State>())
{
    m_state->base = server.url(QString::fromLatin1(kPrefix));
    const QString prefix = QString::fromLatin1(kPrefix) + u'/';
    server.onPrefix("*", prefix, [state = m_state, prefix](const HttpRequest& request) {
        const QString route = request.path.mid(prefix.size());
        const QString query = request.query.toString(QUrl::FullyDecoded);
        state->log.append(QString::fromLatin1(request.method) + u' ' + route + (query.isEmpty() ? QString() : u'?' + query));
        auto queued = state->queued.find(route);
        if (queued != state->queued.end() && !queued->isEmpty())
            return queued->takeFirst();
        if (route == QLatin1String("auth/login") && request.method == "POST") {
            const Json body = parseJsonOrDiscarded(request.body);
            ++state->logins;
            const std::string user = body.is_object() ? body.value("username", std::string()) : std::string();
            if (user == kLockedUser)
                return HttpAnswer::json(Json{{"message", "Account locked"}}, 403);
            if (user != kUser || body.value("password", std::string()) != kPassword)
                return HttpAnswer::json(Json{{"message", "Invalid credentials"}}, 401);
            const QString token = QStringLiteral("ew-token-%1").arg(++state->issued);
            state->tokens.insert(token);
            return HttpAnswer::json(Json{{"token", token.toStdString()}});
        }
        const QByteArray bearer = request.header("Authorization");
        if (!bearer.startsWith("Bearer ") || !state->tokens.contains(QString::fromLatin1(bearer.mid(7))))
            return HttpAnswer::json(Json{{"message", "Unauthorized"}}, 401);
        const QDateTime now = state->now.isValid() ? state->now : QDateTime::currentDateTimeUtc();
        if (route.startsWith(QLatin1String("customer/")) && request.method == "GET") {
            if (request.header("X-Api-Key") != kApiKey)
                return HttpAnswer::json(Json{{"message", "Desired api_key does not exist"}}, 403);
            return ewCustomer(route.mid(9), request);
        }
        if (route.startsWith(QLatin1String("gateway/")) && request.method == "POST") {
            const Json body = parseJsonOrDiscarded(request.body);
            state->gatewayBodies.append(body);
            return ewGateway(route.mid(8), body.is_object() ? body : Json::object(), now);
        }
        return HttpAnswer::json(Json{{"message", "Not found"}}, 404);
    });
}

EurowagFake::~EurowagFake() = default;

QUrl EurowagFake::host() const { return m_state->base; }
void EurowagFake::setNow(const QDateTime& now) { m_state->now = now; }
void EurowagFake::queue(const QString& route, QList<HttpAnswer> answers) { m_state->queued[route].append(std::move(answers)); }
void EurowagFake::expireTokens() { m_state->tokens.clear(); }
QList<QString> EurowagFake::requestLog() const { return m_state->log; }
QList<Json> EurowagFake::gatewayBodies() const { return m_state->gatewayBodies; }
int EurowagFake::logins() const { return m_state->logins; }

void EurowagFake::clearLog()
{
    m_state->log.clear();
    m_state->gatewayBodies.clear();
}

} // namespace quorvane::testing
