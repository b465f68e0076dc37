/*
 * Serves made-up vehicle tracking data over a fake HTTP server, for tests. The constructor
 * registers one GET handler, which splits the path into user, resource and arguments and picks the
 * answer by resource. Handler and object share one State, so the queue and set methods change the
 * answers to later requests, and the log methods read back what the handler recorded. Queued
 * answers are used up one per request, in order, and generated data takes over once a queue is
 * empty.
 */
#include "testing/fakes/RangeGpsFake.h"

#include "core/runtime/Json.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace quorvane::testing {

// The request handler holds its own reference to this state, so it stays valid even if a request
// arrives after the fake itself is gone.
struct RangeGpsFake::State {
    QUrl base;
    QList<HttpAnswer> queuedHistory;
    QList<HttpAnswer> queuedDevices;
    QList<HttpAnswer> queuedPositions;
    QHash<QString, HttpAnswer> positionsOf;
    QHash<QString, QList<qint64>> positionRequests;
    bool mistyped = false;
    bool withoutDateTime = false;
    QList<QString> log;
    QList<QString> windows;
};

namespace {

// Splits epoch seconds in UTC, so the result does not depend on the machine's time zone.
// 1735689600 gives year 2025, month 1, day 1 and zeros for the time.
Json rangeFakeDateTime(qint64 seconds)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return Json{{"year", at.date().year()}, {"month", at.date().month()}, {"day", at.date().day()},
        {"hour", at.time().hour()}, {"minute", at.time().minute()}, {"seconds", at.time().second()}};
}

// Builds one position whose telemetry follows from speed and ignition. Any speed above 0.1 gives
// "speedcan" 61 and the work type DRIVE; speed 0 gives WORK with the ignition on and REST with it
// off. "enginespeed" depends on the ignition alone.
Json rangeFakePosition(const QString& deviceId, double lat, double lng, qint64 seconds, bool mistyped, bool dated,
    double speed = 62.5, bool ignitionOn = true)
{
    Json position{{"deviceId", deviceId.toStdString()}, {"deviceName", "ignored"},
        {"coordinate", {{"latitude", lat}, {"longitude", lng}}}, {"speed", speed}, {"heading", 90},
        {"ignitionState", ignitionOn ? "ON" : "OFF"}, {"totaldistance", 123456789}, {"enginespeed", ignitionOn ? 1350 : 0}, {"fuellevellitres", 310.5},
        {"fuellevelperc", 62}, {"speedcan", speed > 0.1 ? 61 : 0}, {"accelerator", 20}, {"totalfuel", 5000}, {"mileagegps", 1000},
        {"tachograph", "2"}, {"temp1", 4.5}, {"indicators", {{"oil_pressure", true}, {"check_engine", false}}},
        {"drivers", Json::array({Json{{"id", "D-17"}, {"cardinslot", true}, {"valid", true},
                        {"worktype", speed > 0.1 ? "DRIVE" : ignitionOn ? "WORK" : "REST"},
                        {"firstName", " Ivan "}, {"lastName", "Petrov"}, {"cardNumber", "BG00000017000001"},
                        {"drivingTimeFromBreak", 125}, {"tachoCounters", {{"driveFromBreak", "1:00"}, {"dailyDrive", 300}}}}})},
        {"country", {{"source", "gps"}, {"code", "BG"}}}};
    // std::to_string writes six decimals, so 42.6977 is replaced by the text "42.697700".
    if (mistyped)
        position["coordinate"]["latitude"] = std::to_string(lat);
    if (dated)
        position["dateTime"] = rangeFakeDateTime(seconds);
    return position;
}

} // namespace

RangeGpsFake::RangeGpsFake(FakeHttpServer& server)
    : m_state(std::make_shared<State>())
{
    m_state->base = server.url(QString::fromLatin1(kPrefix));
    const QString atlas = QString::fromLatin1(kPrefix) + QStringLiteral("/atlas/");
    server.onPrefix("GET", atlas, [state = m_state, atlas](const HttpRequest& request) {
        state->log.append(QString::fromUtf8(request.target));
        // After the prefix come the user, the resource and its arguments. value() gives an empty
        // string for a missing part, so a short path ends in one of the error answers below.
        const QStringList parts = request.path.mid(atlas.size()).split(u'/');
        // The password contains an ampersand, so it matches only if the client percent-encodes it;
        // sent raw, it would be cut at that character.
        const bool known = parts.value(0) == QLatin1String(kUser) && request.queryValue(QStringLiteral("password"))
            == QLatin1String(kPassword);
        const QString resource = parts.value(1);
        if (resource == QLatin1String("positionsextended")) {
            // The arrival is noted before the password is looked at, so refused requests count
            // too. A standing answer is copied and stays in place for the next request.
            state->positionRequests[parts.value(0)].append(QDateTime::currentMSecsSinceEpoch());
            const auto standing = state->positionsOf.constFind(parts.value(0));
            if (standing != state->positionsOf.constEnd())
                return *standing;
        }
        if (resource == QLatin1String("devices")) {
            // The queue is served before the login is checked, so a queued answer reaches any
            // user.
            if (!state->queuedDevices.isEmpty())
                return state->queuedDevices.takeFirst();
            if (!known)
                return HttpAnswer::json(Json{{"error", "Access denied"}});
            // One id is a text and the other a number, so a client has to accept both forms.
            return HttpAnswer::json(Json{{"deviceList", Json::array({Json{{"deviceId", "1001"}, {"deviceName", "CA1234AB"}},
                                                         Json{{"deviceId", 1002}, {"deviceName", "CB5678CD"}}})}});
        }
        if (!known)
            return HttpAnswer::json(Json{{"error", "Access denied"}}, 401);
        if (resource == QLatin1String("positionsextended")) {
            if (!state->queuedPositions.isEmpty())
                return state->queuedPositions.takeFirst();
            const qint64 now = 1735689600; // 2025-01-01T00:00:00Z
            // Only device 1001 can carry the mistyped latitude; 1003 stays well formed beside it.
            // 1003 is also absent from the generated device list, which holds 1001 and 1002.
            return HttpAnswer::json(Json{{"positionList",
                Json::array({rangeFakePosition(QStringLiteral("1001"), 42.6977, 23.3219, now, state->mistyped, true),
                    rangeFakePosition(QStringLiteral("1003"), 42.1354, 24.7453, now, false, true)})}});
        }
        if (resource == QLatin1String("historyextended")) {
            // The window is recorded after the login check but before the queue, so a window
            // answered with a queued failure is listed while one asked with a wrong password is
            // not.
            state->windows.append(parts.mid(2).join(u'/'));
            if (!state->queuedHistory.isEmpty())
                return state->queuedHistory.takeFirst();
            const qint64 from = parts.value(3).toLongLong();
            const qint64 to = parts.value(4).toLongLong();
            Json list = Json::array();
            // Rounds up to the next multiple of 30, so overlapping windows yield the same
            // timestamps. From 100 the first position is at 120; from 120 it stays at 120, because
            // the outer remainder turns 30 into 0. A window that ends before this moment gives an
            // empty list.
            qint64 first = from + (30 - from % 30) % 30;
            for (qint64 at = first; at <= to; at += 30) {
                // The share of the UTC day that has passed moves the vehicle: noon gives 0.5,
                // hence 42.5 and 23.5. At midnight it jumps back to 42.0 and 23.0.
                const double step = double(at % 86400) / 86400.0;
                // The counters are computed from the time alone, so they agree between separate
                // requests and grow steadily: 420 of distance and 120 of fuel per 30 s step.
                Json entry{{"coordinate", {{"latitude", 42.0 + step}, {"longitude", 23.0 + step}}}, {"speed", 50},
                    {"heading", 45}, {"ignitionState", "ON"}, {"enginespeed", 1200},
                    {"totaldistance", 1000000 + (at - 1735603200) * 14}, {"totalfuel", 400000 + (at - 1735603200) * 4},
                    {"dateTime", rangeFakeDateTime(at)}};
                if (state->withoutDateTime && at == first)
                    entry.erase("dateTime");
                list.push_back(entry);
            }
            return HttpAnswer::json(Json{{"positionList", list}});
        }
        if (resource == QLatin1String("drivers"))
            return HttpAnswer::json(Json{{"drivers", Json::array({Json{{"id", "D-17"}, {"firstName", "Ivan"},
                                                         {"lastName", "Petrov"}, {"tachoId", "T-17"}, {"deviceId", "1002"}}})}});
        if (resource == QLatin1String("driver") && parts.value(2) == QLatin1String("tacho")) {
            // Only D-17 has counters; another driver id gets an empty object, not an error status.
            if (parts.value(3) == QLatin1String("D-17"))
                return HttpAnswer::json(Json{{"dayRide", 270}, {"dayRideMax", 540}, {"work", 45}, {"break", 30}, {"rest", 0}});
            return HttpAnswer::json(Json::object());
        }
        return HttpAnswer::json(Json{{"error", "Not found"}}, 404);
    });
}

RangeGpsFake::~RangeGpsFake() = default;

// A second call for the same user replaces the earlier answer.
void RangeGpsFake::answerPositionsOf(const QString& user, HttpAnswer answer)
{
    m_state->positionsOf.insert(user, std::move(answer));
}

// Gives an empty list for a user who has not asked for positions.
QList<qint64> RangeGpsFake::positionRequestsOf(const QString& user) const
{
    return m_state->positionRequests.value(user);
}

void RangeGpsFake::queuePositions(QList<HttpAnswer> answers)
{
    m_state->queuedPositions.append(std::move(answers));
}

HttpAnswer RangeGpsFake::positionsAnswer(const QList<std::tuple<QString, double, double, qint64>>& positions)
{
    Json list = Json::array();
    for (const auto& [device, lat, lng, seconds] : positions)
        list.push_back(rangeFakePosition(device, lat, lng, seconds, false, true));
    return HttpAnswer::json(Json{{"positionList", list}});
}

HttpAnswer RangeGpsFake::positionsAnswerOf(const QList<Position>& positions)
{
    Json list = Json::array();
    for (const Position& p : positions)
        list.push_back(rangeFakePosition(p.device, p.lat, p.lng, p.seconds, false, true, p.speed, p.ignitionOn));
    return HttpAnswer::json(Json{{"positionList", list}});
}

QUrl RangeGpsFake::host() const
{
    return m_state->base;
}

void RangeGpsFake::queueHistory(QList<HttpAnswer> answers)
{
    m_state->queuedHistory.append(answers);
}

void RangeGpsFake::queueDevices(QList<HttpAnswer> answers)
{
    m_state->queuedDevices.append(answers);
}

void RangeGpsFake::setMistypedPosition(bool on)
{
    m_state->mistyped = on;
}

// Applies to the first entry of each generated history list; live positions and queued answers
// keep their time.
void RangeGpsFake::setPositionWithoutDateTime(bool on)
{
    m_state->withoutDateTime = on;
}

QList<QString> RangeGpsFake::requestLog() const
{
    return m_state->log;
}

QList<QString> RangeGpsFake::historyWindows() const
{
    return m_state->windows;
}

void RangeGpsFake::clearLog()
{
    // Clears the two text logs only. Arrival times per user, queued answers and the switches stay
    // as they are.
    m_state->log.clear();
    m_state->windows.clear();
}

} // namespace quorvane::testing
