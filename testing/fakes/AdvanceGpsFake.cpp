/*
 * Answers a vehicle tracking service's CGI requests from a single GET handler registered on a
 * FakeHttpServer. Each request is logged, checked for its credentials and then dispatched on its
 * `action` parameter. The fake's setters and the handler share one State, so a switch set between
 * two requests applies from the next one. History is computed from the requested times rather than
 * stored, so the same range gives the same points again. History dates are wall time in
 * Europe/Berlin, while vehicle reports are given in UTC.
 */
#include "testing/fakes/AdvanceGpsFake.h"

#include "core/runtime/Json.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <tuple>

namespace quorvane::testing {

// Owned jointly by the fake and the handler's capture, so the handler can still use it after the
// fake is gone.
struct AdvanceGpsFake::State {
    QUrl base;
    bool refuseFirstSet = false;
    bool header = true;
    bool emptyById = false;
    // Used up front to back, one answer for each history request, before computed history is given
    // again.
    QList<HttpAnswer> queuedHistory;
    QList<QUrlQuery> log;
    // A vehicle's reported place and time (UTC seconds) in place of the seeded ones.
    QHash<QString, std::tuple<double, double, qint64>> reports;
};

namespace {

const QTimeZone& advanceFakeZone()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// 10:00 UTC prints as 12:00 in summer and 11:00 in winter. In the autumn hour that repeats, two
// instants give the same text.
QString advanceFakeWall(qint64 utcSeconds)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds, advanceFakeZone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<qint64> advanceFakeUtc(const QString& wall)
{
    QDateTime at = QDateTime::fromString(wall, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return std::nullopt;
    // Keeps the clock reading and changes only the zone it is read in: "2026-07-01 12:00:00"
    // becomes 10:00 UTC, whatever the computer's own zone.
    at.setTimeZone(advanceFakeZone());
    return at.toSecsSinceEpoch();
}

// Writes the header and one row for each vehicle, with the columns in the order asked for. An
// unknown field gives an empty cell, so the later columns stay under their headings.
QByteArray vehicleCsv(const QStringList& fields, const AdvanceGpsFake::State& state)
{
    // Cells are joined without any escaping, so the plate that contains a comma carries its CSV
    // quotes in the data.
    const QHash<QString, QStringList> rows{
        {QStringLiteral("V-1"), {QStringLiteral("V-1"), QStringLiteral("501"), QStringLiteral("CA1111AA"),
                                    QStringLiteral("Actros"), QStringLiteral("42.6977"), QStringLiteral("23.3219")}},
        {QStringLiteral("V-2"), {QStringLiteral("V-2"), QStringLiteral("502"), QStringLiteral("\"CB 2222, BB\""),
                                    QStringLiteral("FH"), QStringLiteral("43.2141"), QStringLiteral("27.9147")}},
    };
    QByteArray out = fields.join(u',').toUtf8() + '\n';
    // The ids are listed here because QHash has no defined order; the rows must come out the same
    // each time.
    for (const QString& id : {QStringLiteral("V-1"), QStringLiteral("V-2")}) {
        QStringList cells;
        // A copy, so that a report can overwrite the two coordinates below.
        QStringList base = rows[id];
        QString reportedAt = QStringLiteral("2025-01-01T00:00:00Z");
        // A report replaces the position and the time only; speed, ignition and the other cells
        // keep their fixed values.
        if (const auto report = state.reports.constFind(id); report != state.reports.cend()) {
            const auto& [lat, lng, at] = *report;
            base[4] = QString::number(lat, 'f', 6);
            base[5] = QString::number(lng, 'f', 6);
            reportedAt = QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc()).toString(Qt::ISODate);
        }
        for (const QString& field : fields) {
            if (field == QLatin1String("VEHICLE ID"))
                cells << base[0];
            else if (field == QLatin1String("DBID"))
                cells << base[1];
            else if (field == QLatin1String("REG NUMBER"))
                cells << base[2];
            else if (field == QLatin1String("MODEL"))
                cells << base[3];
            else if (field == QLatin1String("LAT"))
                cells << base[4];
            else if (field == QLatin1String("LON"))
                cells << base[5];
            else if (field == QLatin1String("SPEED"))
                cells << QStringLiteral("54");
            else if (field == QLatin1String("IGNITION") || field == QLatin1String("TAHO_D1_PRESENT"))
                cells << QStringLiteral("1");
            else if (field == QLatin1String("LAST REPORT UTC"))
                cells << reportedAt;
            else if (field == QLatin1String("ODOMETER"))
                cells << QStringLiteral("402113.5");
            else if (field == QLatin1String("TACHO.CDDT.DR1"))
                cells << QStringLiteral("4:30");
            // V-1's first driver's card and tachograph state; V-2 reports no card.
            else if (field == QLatin1String("DRIVER_CARD"))
                cells << (id == QLatin1String("V-1") ? QString::fromLatin1(AdvanceGpsFake::kDriverCard) : QString());
            else if (field == QLatin1String("TAHO_D1_WORK_STATE"))
                cells << (id == QLatin1String("V-1") ? QStringLiteral("DRIVE") : QString());
            else if (field == QLatin1String("TACHO.CWDT.DR1"))
                cells << (id == QLatin1String("V-1") ? QStringLiteral("31:15") : QString());
            else if (field == QLatin1String("TACHO.RTNB.DR1"))
                cells << (id == QLatin1String("V-1") ? QStringLiteral("0:45") : QString());
            else if (field == QLatin1String("DRIVER"))
                cells << QStringLiteral("Georgi Ivanov");
            else
                cells << QString();
        }
        out += cells.join(u',').toUtf8() + '\n';
    }
    return out;
}

} // namespace

AdvanceGpsFake::AdvanceGpsFake(FakeHttpServer& server)
    : m_state(std::make_shared<State>())
{
    m_state->base = server.url(QString::fromLatin1(kPrefix));
    // The handler captures the state and not `this`, so it does not depend on the fake's lifetime.
    server.onRequest("GET", QString::fromLatin1(kPrefix) + QStringLiteral("/cgi-bin/s.cgi"),
        [state = m_state](const HttpRequest& request) {
            const QUrlQuery& query = request.query;
            // Logged before the credentials are checked, so refused requests show up in requests()
            // too.
            state->log.append(query);
            const auto value = [&request](const char* name) { return request.queryValue(QString::fromLatin1(name)); };
            const QString action = value("action");
            if (value("username") != QLatin1String(kUser) || value("password") != QLatin1String(kPassword))
                return HttpAnswer::text("Invalid username or password");
            if (action == QLatin1String("api_get_users")) {
                // Without `fields` the answer has four default columns. The refusal switch acts
                // only here and only when `app` is present, so the same request without `app`
                // succeeds.
                if (!query.hasQueryItem(QStringLiteral("fields"))) {
                    if (state->refuseFirstSet && query.hasQueryItem(QStringLiteral("app")))
                        return HttpAnswer::text("<html><body>Login</body></html>", 200, "text/html; charset=utf-8");
                    return HttpAnswer::text(vehicleCsv({QStringLiteral("VEHICLE ID"), QStringLiteral("REG NUMBER"),
                        QStringLiteral("LAT"), QStringLiteral("LON")}, *state));
                }
                return HttpAnswer::text(vehicleCsv(value("fields").split(u','), *state));
            }
            if (action == QLatin1String("api_get_detailed_history")) {
                // Queued answers come before the checks of vehicle and dates, so a request that
                // would fail those still uses one up.
                if (!state->queuedHistory.isEmpty())
                    return state->queuedHistory.takeFirst();
                // `dbid` wins when both parameters are sent. The empty answer for
                // setEmptyHistoryById is given only without it, so asking again by `dbid` finds
                // the history.
                const bool byDbid = query.hasQueryItem(QStringLiteral("dbid"));
                const QString vehicle = byDbid ? value("dbid") : value("id");
                if (!byDbid && state->emptyById)
                    return HttpAnswer::text("");
                if (vehicle != QLatin1String("V-1") && vehicle != QLatin1String("501") && vehicle != QLatin1String("V-2")
                    && vehicle != QLatin1String("502"))
                    return HttpAnswer::text("Invalid vehicle");
                const auto from = advanceFakeUtc(value("start_date"));
                const auto to = advanceFakeUtc(value("end_date"));
                if (!from || !to)
                    return HttpAnswer::text("error: bad dates");
                const QString fieldsText = query.hasQueryItem(QStringLiteral("fields"))
                    ? value("fields")
                    : QStringLiteral("happens,lat,lon,speed");
                const QStringList fields = fieldsText.split(u',');
                QByteArray out;
                if (state->header)
                    out += fieldsText.toUtf8() + '\n';
                // Points lie on multiples of 30 seconds: a start 10 seconds past one moves on by
                // 20, and a start on one stays, through the outer % 30. The end is included, so a
                // 60-second range from a multiple gives 3 rows. An end before the start gives
                // none.
                for (qint64 at = *from + (30 - *from % 30) % 30; at <= *to; at += 30) {
                    QStringList cells;
                    // The elapsed share of the UTC day, from 0 up to but not including 1. At noon
                    // UTC it is 0.5, which puts the point at 43.5, 25.5; at midnight the track
                    // jumps back to its beginning.
                    const double step = double(at % 86400) / 86400.0;
                    // The two counters are linear in time from the instant 1735603200, so they
                    // agree between separate requests: an hour adds 3600 * 0.015 = 54 to
                    // cb_kmmeter and takes 3600 * 0.0045 = 16.2 from cb_tank_liters.
                    for (const QString& field : fields) {
                        if (field == QLatin1String("happens"))
                            cells << advanceFakeWall(at);
                        else if (field == QLatin1String("lat"))
                            cells << QString::number(43.0 + step, 'f', 6);
                        else if (field == QLatin1String("lon"))
                            cells << QString::number(25.0 + step, 'f', 6);
                        else if (field == QLatin1String("speed"))
                            cells << QStringLiteral("61");
                        else if (field == QLatin1String("ign") || field == QLatin1String("engine"))
                            cells << QStringLiteral("1");
                        else if (field == QLatin1String("cb_kmmeter"))
                            cells << QString::number(400000.0 + double(at - 1735603200) * 0.015, 'f', 3);
                        else if (field == QLatin1String("cb_tank_liters"))
                            cells << QString::number(600.0 - double(at - 1735603200) * 0.0045, 'f', 3);
                        else if (field == QLatin1String("r_acc"))
                            // The battery: 24.00 V at the full hour rising by 0.01 V a minute, no
                            // reading (0) in each hour's last ten minutes.
                            cells << (at % 3600 >= 3000 ? QStringLiteral("0") : QString::number(24.0 + double(at % 3600 / 60) / 100.0, 'f', 2));
                        else
                            cells << QString();
                    }
                    out += cells.join(u',').toUtf8() + '\n';
                }
                return HttpAnswer::text(out);
            }
            if (action == QLatin1String("api_statistic_daily")) {
                // The same two records for any vehicle and dates. The distances differ so that the
                // way of averaging shows: weighted by distance, spentFuel100 is (30 * 100 + 20 *
                // 300) / 400 = 22.5, while the plain mean is 25.
                return HttpAnswer::json(Json{{"status", "OK"},
                    {"report_data", Json::array({Json{{"spentFuel100", "30"}, {"distance", "100"}},
                                        Json{{"spentFuel100", "20"}, {"distance", "300"}}})}});
            }
            return HttpAnswer::text("error: unknown action");
        });
}

AdvanceGpsFake::~AdvanceGpsFake() = default;

QUrl AdvanceGpsFake::host() const
{
    return m_state->base;
}

// A later report for the same vehicle replaces the earlier one. Only "V-1" and "V-2" are looked
// up, and the computed history does not follow reports.
void AdvanceGpsFake::setVehicleReport(const QString& vehicleId, double lat, double lng, qint64 utcSeconds)
{
    m_state->reports.insert(vehicleId, {lat, lng, utcSeconds});
}

void AdvanceGpsFake::setRefuseFirstSignInSet(bool on)
{
    m_state->refuseFirstSet = on;
}

void AdvanceGpsFake::setHistoryHeader(bool on)
{
    m_state->header = on;
}

void AdvanceGpsFake::setEmptyHistoryById(bool on)
{
    m_state->emptyById = on;
}

// Adds behind the answers already waiting, those of queueRateLimit included.
void AdvanceGpsFake::queueHistory(QList<HttpAnswer> answers)
{
    m_state->queuedHistory.append(answers);
}

// Fills the same queue, so only history requests meet the limit. Any status other than 429 gets
// the "Service Unavailable" text, and `times` of 0 queues nothing.
void AdvanceGpsFake::queueRateLimit(int status, const QByteArray& retryAfter, int times)
{
    for (int i = 0; i < times; ++i)
        m_state->queuedHistory.append(
            HttpAnswer::text(status == 429 ? "Too Many Requests" : "Service Unavailable", status)
                .withHeader("Retry-After", retryAfter));
}

QList<QUrlQuery> AdvanceGpsFake::requests() const
{
    return m_state->log;
}

QList<QUrlQuery> AdvanceGpsFake::requestsOf(const QString& action) const
{
    QList<QUrlQuery> out;
    for (const QUrlQuery& query : m_state->log) {
        // Compared fully decoded, so the action matches however the client percent-encoded it; the
        // results keep the order of arrival.
        if (query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded) == action)
            out.append(query);
    }
    return out;
}

// Forgets the requests only; reports, switches and queued answers stay in force.
void AdvanceGpsFake::clearLog()
{
    m_state->log.clear();
}

} // namespace quorvane::testing
