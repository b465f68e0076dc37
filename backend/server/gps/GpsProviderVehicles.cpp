/*
 * Asks RangeGPS, AdvanceGPS or Eurowag for vehicles, positions or driver totals and turns their
 * differently shaped answers into common structs. For RangeGPS and AdvanceGPS a request checks
 * that the host is configured, builds an encoded URL with providerUrl, goes out through
 * relayExchange, passes exchangeFailure and only then has its body read. Eurowag goes through
 * EurowagRelay instead, which is handed the whole login. Failures travel in the outcome's error
 * field, so callers look at that before the list. Nothing is kept between calls except the
 * constant column list.
 */
#include "gps/GpsProviderVehicles.h"

#include "gps/format/AdvanceGpsVehicleList.h"
#include "gps/format/EurowagVehicleStates.h"
#include "gps/format/RangeGpsAnswers.h"

#include <QDateTime>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <initializer_list>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;

// 4 MiB, or 4194304 bytes; exchangeSettings puts this cap on each request made here through
// relayExchange, positions and driver totals included.
constexpr qint64 kVehicleListMaxBytes = 4 * 1024 * 1024;

// Builds an outcome with an empty vehicle list and the error set. The position and driver-total
// functions use it too and copy only the error into their own result type.
GpsProviderVehiclesOutcome failure(int status, const char *code, const QString &message, std::optional<int> retryAfter = {})
{
    GpsProviderVehiclesOutcome outcome;
    outcome.error = EurowagRelayError{status, QString::fromLatin1(code), message, retryAfter};
    return outcome;
}

// The failure of an exchange that did not end in a 2xx answer; none when it did.
std::optional<GpsProviderVehiclesOutcome> exchangeFailure(const RelayHttpResult &result, const QString &provider)
{
    // The order matters: status 0 is read as "unreachable" only once a timeout and an oversized
    // answer are ruled out, and the specific codes 429, 401 and 403 must come before the general
    // test for anything outside 200 to 299.
    if (result.timedOut)
        return failure(504, "GPS_TIMEOUT", QStringLiteral("%1 did not answer in time").arg(provider));
    if (result.tooLarge)
        return failure(502, "GPS_ANSWER_TOO_LARGE", QStringLiteral("%1's answer is too large").arg(provider));
    if (result.status == 0)
        return failure(502, "GPS_UNREACHABLE", QStringLiteral("%1 could not be reached").arg(provider));
    // When the provider names no waiting time, 60 seconds is answered, so a RATE_LIMITED failure
    // from here carries a number.
    if (result.status == 429)
        return failure(429, "RATE_LIMITED", QStringLiteral("%1 asks to wait before the next request").arg(provider),
                       result.retryAfterSeconds.value_or(60));
    // Answered as 502 and not passed on as 401 or 403, since it is the stored login that was
    // refused and not the person calling the server.
    if (result.status == 401 || result.status == 403)
        return failure(502, "GPS_AUTH_FAILED", QStringLiteral("%1 refused the stored login").arg(provider));
    if (result.status < 200 || result.status > 299)
        return failure(502, "GPS_UPSTREAM_ERROR", QStringLiteral("%1 answered HTTP %2").arg(provider).arg(result.status));
    return std::nullopt;
}

// Sets only the deadline and the size cap; the other settings keep their defaults.
EurowagSettings exchangeSettings(const GpsProviderHosts &hosts)
{
    EurowagSettings settings;
    settings.timeout = hosts.timeout;
    settings.maxAnswerBytes = kVehicleListMaxBytes;
    return settings;
}

GpsProviderVehiclesOutcome rangeGpsVehicles(const GpsProviderLogin &login, const GpsProviderHosts &hosts)
{
    if (!hosts.rangeGps.isValid() || hosts.rangeGps.isEmpty())
        return failure(502, "GPS_NOT_CONFIGURED", QStringLiteral("RangeGPS is not configured on this server"));
    // The username is one path segment, so it is encoded first: "a/b" becomes "a%2Fb" and adds no
    // segment of its own. An address assembled this way must not be encoded a second time.
    QUrl url = providerUrl(hosts.rangeGps, QStringLiteral("/atlas/") + QString::fromLatin1(QUrl::toPercentEncoding(login.username))
                                               + QStringLiteral("/devices"));
    // Encoding keeps a password such as "a&b" in one parameter ("a%26b"). The URL now holds the
    // password, so it must stay out of logs and error texts.
    url.setQuery(QStringLiteral("password=") + QString::fromLatin1(QUrl::toPercentEncoding(login.password.value_or(QString()))),
                 QUrl::StrictMode);
    const RelayHttpResult result = relayExchange("GET", QNetworkRequest(url), {}, exchangeSettings(hosts));
    if (auto failed = exchangeFailure(result, QStringLiteral("RangeGPS")))
        return std::move(*failed);
    // A body that is not JSON parses to a discarded value without throwing, and so ends in the
    // same branch as an answer without the list.
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    // A refused login answers an object without the device list.
    if (!answer.is_object() || !answer.contains("deviceList"))
        return failure(502, "GPS_AUTH_FAILED", QStringLiteral("RangeGPS refused the stored login"));
    GpsProviderVehiclesOutcome outcome;
    // The key is known to exist here; operator[] on a const JSON object with a missing key is
    // undefined behaviour, so the contains() test has to stay ahead of it.
    const Json &list = answer["deviceList"];
    if (!list.is_array())
        return failure(502, "GPS_UPSTREAM_ERROR", QStringLiteral("RangeGPS answered an unreadable device list"));
    // This list gives only id and name, hence no drivers, a report time of 0 (unknown) and no
    // position.
    for (const RangeGpsDevice &device : readRangeGpsDevices(answer, RangeGpsDeviceText::trimmedTextOrInteger))
        outcome.vehicles.append({device.id, device.name, {}, 0, std::nullopt});
    return outcome;
}

// The vehicle list's columns the server reads: the vehicle, its last place and report, and the
// first driver's card, name, work state and tachograph counters.
const QStringList &advanceGpsServerColumns()
{
    // These names are sent joined by commas as the "fields" parameter, so a cell the row reader is
    // to find has to be asked for here.
    static const QStringList columns{QStringLiteral("VEHICLE ID"), QStringLiteral("REG NUMBER"), QStringLiteral("LAT"),
        QStringLiteral("LON"), QStringLiteral("LAST REPORT UTC"), QStringLiteral("DRIVER"), QStringLiteral("DRIVER_CARD"),
        QStringLiteral("TAHO_D1_WORK_STATE"), QStringLiteral("TACHO.CDDT.DR1"), QStringLiteral("TACHO.CWDT.DR1"),
        QStringLiteral("TACHO.RTNB.DR1")};
    return columns;
}

// The limits themselves count as valid: with a limit of 90, both 90 and -90 pass and 90.5 gives
// none.
std::optional<double> withinDegrees(const std::optional<double> &value, double limit)
{
    if (!value || *value < -limit || *value > limit)
        return std::nullopt;
    return value;
}

// The first driver of an AdvanceGPS vehicle row, when the row names a card: daily and weekly
// driving read as minutes where their text is "h:mm", else kept by their codes as sent, like the
// time to the next break.
QList<GpsProviderDriverState> advanceGpsDrivers(const AdvanceGpsVehicleFields &row)
{
    // The card number decides whether there is a driver at all: a row with a driver's name but no
    // card gives an empty list.
    GpsProviderDriverState driver;
    driver.cardNumber = row.driverCard.value_or(QString());
    if (driver.cardNumber.isEmpty())
        return {};
    driver.name = row.driver.value_or(QString()).left(200);
    driver.workType = row.driver1WorkState.value_or(QString());
    // Each counter ends in one place only. "4:30" sets minutes to 270 and adds nothing to
    // providerCounters; a text gpsCounterMinutes cannot read leaves minutes unset and is kept
    // under its column code, cut to 64 characters; an empty cell leaves no trace.
    const auto minutesOrRaw = [&](const char *column, const std::optional<QString> &cell, std::optional<int> &minutes) {
        const QString text = cell.value_or(QString());
        if (text.isEmpty())
            return;
        minutes = gpsCounterMinutes(Json(text.toStdString()));
        if (!minutes)
            driver.providerCounters.append({QString::fromLatin1(column), text.left(64)});
    };
    minutesOrRaw("TACHO.CDDT.DR1", row.tachoCddt, driver.dailyDrivingMinutes);
    minutesOrRaw("TACHO.CWDT.DR1", row.tachoCwdt, driver.weeklyDrivingMinutes);
    // The time to the next break has no minutes field in the struct, so it is kept as text even
    // when it looks like "h:mm".
    if (const QString untilBreak = row.tachoRtnb.value_or(QString()); !untilBreak.isEmpty())
        driver.providerCounters.append({QStringLiteral("TACHO.RTNB.DR1"), untilBreak.left(64)});
    return {driver};
}

GpsProviderVehiclesOutcome advanceGpsVehicles(const GpsProviderLogin &login, const GpsProviderHosts &hosts)
{
    if (!hosts.advanceGps.isValid() || hosts.advanceGps.isEmpty())
        return failure(502, "GPS_NOT_CONFIGURED", QStringLiteral("AdvanceGPS is not configured on this server"));
    QUrl url = providerUrl(hosts.advanceGps, QStringLiteral("/cgi-bin/s.cgi"));
    QUrlQuery query;
    // Keys and values are encoded before they reach QUrlQuery, which leaves a bare "+" as it is,
    // and servers commonly read that as a space. A "+" in a password thus travels as "%2B", and
    // "VEHICLE ID" as "VEHICLE%20ID".
    for (const auto &[key, value] : {std::pair{QStringLiteral("action"), QStringLiteral("api_get_users")},
             std::pair{QStringLiteral("username"), login.username},
             std::pair{QStringLiteral("password"), login.password.value_or(QString())},
             std::pair{QStringLiteral("encoding"), QStringLiteral("utf8")}, std::pair{QStringLiteral("format"), QStringLiteral("csv")},
             std::pair{QStringLiteral("fields"), advanceGpsServerColumns().join(u',')}})
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    const RelayHttpResult result = relayExchange("GET", QNetworkRequest(url), {}, exchangeSettings(hosts));
    if (auto failed = exchangeFailure(result, QStringLiteral("AdvanceGPS")))
        return std::move(*failed);
    // Decoding as UTF-8 matches the "encoding=utf8" asked for in the query; the two belong
    // together.
    const AdvanceGpsVehicleList list = readAdvanceGpsVehicleList(QString::fromUtf8(result.body), AdvanceGpsQuotes::doubledQuoteKept,
                                                                 AdvanceGpsRepeatedColumn::firstCell);
    // A refused login answers a line of text instead of the table.
    if (!list.namesVehicleId)
        return failure(502, "GPS_AUTH_FAILED", QStringLiteral("AdvanceGPS refused the stored login"));
    GpsProviderVehiclesOutcome outcome;
    for (const AdvanceGpsVehicleFields &row : list.rows) {
        const QString id = row.vehicleId.value_or(QString());
        if (id.isEmpty())
            continue;
        // Starts with report time 0 and no position; the steps below fill these in only from
        // readable cells, so a vehicle with a bad time or place is still listed.
        GpsProviderVehicle vehicle{id, row.regNumber.value_or(QString()), advanceGpsDrivers(row), 0, std::nullopt};
        if (row.lastReportUtc) {
            const QDateTime at = QDateTime::fromString(*row.lastReportUtc, Qt::ISODate);
            if (at.isValid())
                vehicle.reportedAtMs = at.toMSecsSinceEpoch();
        }
        const std::optional<double> lat = withinDegrees(row.latitude, 90);
        const std::optional<double> lng = withinDegrees(row.longitude, 180);
        // A position needs both coordinates; a latitude without a valid longitude is dropped, not
        // paired with a zero.
        if (lat && lng)
            vehicle.position = std::pair{*lat, *lng};
        outcome.vehicles.append(std::move(vehicle));
    }
    return outcome;
}

// Whole minutes of a duration Eurowag sends in seconds.
std::optional<int> secondsAsMinutes(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    // Seconds are cut down to whole minutes: 16259 gives 270, not 271. The upper bound keeps the
    // result below 100000 minutes, well within an int, and because the range test is negated a NaN
    // would fail it as well.
    const double seconds = found->get<double>();
    if (!(seconds >= 0 && seconds < 6000000))
        return std::nullopt;
    return int(seconds / 60);
}

// The driver a vehicle state names, with the card in its tachograph slot ("source") and the
// tachograph's counters of its state.
QList<GpsProviderDriverState> eurowagDrivers(const Json &vehicle, const EurowagVehicleStateTexts &texts)
{
    // This test also guards the unchecked dereference of vehicle.find("driver") further down,
    // which relies on hasDriver being set only when that member exists.
    if (!texts.hasDriver)
        return {};
    GpsProviderDriverState state;
    state.id = texts.driverId.value_or(QString());
    // The id can arrive as the word "null"; it counts as absent, so that it is not taken for a
    // real driver shared by several vehicles.
    if (state.id == QLatin1String("null"))
        state.id.clear();
    state.cardNumber = texts.driverCard.value_or(QString());
    state.name = texts.driverName.value_or(QString());
    const Json &driver = *vehicle.find("driver");
    const auto counters = driver.find("state");
    // The activity and both counters are taken only when the driver has a state object; otherwise
    // the driver is still reported, with an empty work type and no minutes.
    if (counters != driver.end() && counters->is_object()) {
        state.workType = texts.activity.value_or(QString());
        state.dailyDrivingMinutes = secondsAsMinutes(*counters, "drivingDuration");
        state.weeklyDrivingMinutes = secondsAsMinutes(*counters, "weeklyDrivingDuration");
    }
    // A driver needs an id or a card to be told apart from others, so one with only a name is left
    // out.
    if (state.id.isEmpty() && state.cardNumber.isEmpty())
        return {};
    return {state};
}

qint64 eurowagReportedAtMs(const EurowagVehicleStateTexts &texts)
{
    // 0 stands for an unknown report time, whether the text is absent or not a readable date.
    if (!texts.reportedAt)
        return 0;
    const QDateTime at = QDateTime::fromString(*texts.reportedAt, Qt::ISODate);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

GpsProviderVehiclesOutcome eurowagVehicles(const GpsProviderLogin &login, EurowagRelay &eurowag)
{
    // The whole login is handed over and no password is checked here, unlike for the other two
    // providers.
    const EurowagRelayOutcome relayed = eurowag.customer(login, QStringLiteral("vehicles-states"), Json::object());
    // Returning on an error comes first because relayed.answer is dereferenced below without a
    // check, on the rule that it is set whenever there is no error.
    if (relayed.error) {
        GpsProviderVehiclesOutcome outcome;
        outcome.error = *relayed.error;
        // A refused login is the provider's answer about the stored login, not the caller's.
        if (outcome.error->status == 401 || outcome.error->status == 403)
            outcome.error->status = 502;
        return outcome;
    }
    GpsProviderVehiclesOutcome outcome;
    const auto data = relayed.answer->find("data");
    // An answer without a "data" array counts as a login that sees no vehicles: the outcome is
    // empty and has no error.
    if (data == relayed.answer->end() || !data->is_array())
        return outcome;
    for (const Json &vehicle : *data) {
        if (!vehicle.is_object())
            continue;
        const EurowagVehicleStateTexts texts = readEurowagVehicleStateTexts(vehicle, EurowagStateText::trimmedTextOrInteger);
        const QString id = texts.id.value_or(QString());
        if (id.isEmpty() || id == QLatin1String("null"))
            continue;
        // The registration is the preferred display name; the vehicle's own name is used only when
        // there is no registration.
        QString name = texts.registration.value_or(QString());
        if (name.isEmpty())
            name = texts.name.value_or(QString());
        outcome.vehicles.append({id, name, eurowagDrivers(vehicle, texts), eurowagReportedAtMs(texts), std::nullopt});
    }
    return outcome;
}

} // namespace

QUrl providerUrl(const QUrl &host, const QString &path)
{
    // All trailing slashes of the host's path are removed, so path must start with its own:
    // "/fake/" and "/atlas/x" give "/fake/atlas/x". StrictMode takes the text as already encoded;
    // setPath's default mode would turn the "%" of "%2F" into "%25" and send a different username.
    QUrl url = host;
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path, QUrl::StrictMode);
    return url;
}

GpsProviderVehiclesOutcome listGpsProviderVehicles(const GpsProviderLogin &login, const GpsProviderHosts &hosts,
                                                   EurowagRelay &eurowag)
{
    // Eurowag comes before the password test because its relay takes the login as it is, so a
    // missing password does not end the call here.
    if (login.provider == QLatin1String("eurowag"))
        return eurowagVehicles(login, eurowag);
    if (!login.password)
        return failure(422, "GPS_PASSWORD", QStringLiteral("The stored login has no readable password"));
    if (login.provider == QLatin1String("range_gps"))
        return rangeGpsVehicles(login, hosts);
    // Any provider other than eurowag and range_gps ends up here, so a new provider needs its own
    // branch above.
    return advanceGpsVehicles(login, hosts);
}

namespace {

std::optional<qint64> rangeClockMs(const Json &dateTime)
{
    // Every part must be there as an integer.
    const RangeGpsClockParts parts = readRangeGpsClockParts(dateTime);
    // The optionals are dereferenced just below, so a single missing part has to end the reading
    // here.
    if (!parts.year || !parts.month || !parts.day || !parts.hour || !parts.minute || !parts.seconds)
        return std::nullopt;
    // The provider's clock parts are UTC.
    const QDateTime at(QDate(int(*parts.year), int(*parts.month), int(*parts.day)),
                       QTime(int(*parts.hour), int(*parts.minute), int(*parts.seconds)), Qt::UTC);
    // An impossible date, such as month 13, makes the QDateTime invalid and so gives no time.
    if (!at.isValid())
        return std::nullopt;
    return at.toMSecsSinceEpoch();
}

// Keeps each driver the reader returns, even one without id or card, unlike the AdvanceGPS and
// Eurowag readers above. It is also the only one of the three that fills the minutes driven since
// the last break.
QList<GpsProviderDriverState> rangeGpsDrivers(const Json &position)
{
    QList<GpsProviderDriverState> out;
    for (const RangeGpsPositionDriverFields &driver :
         readRangeGpsPositionDrivers(position, RangeGpsDriverReading::documentedNames).drivers) {
        GpsProviderDriverState state;
        state.id = driver.id.value_or(QString());
        state.cardNumber = driver.cardNumber.value_or(QString());
        state.name = driver.name.value_or(QString());
        state.workType = driver.workType.value_or(QString());
        state.dailyDrivingMinutes = rangeGpsCounterMinutes(driver, QLatin1String("daily_drive"));
        state.weeklyDrivingMinutes = rangeGpsCounterMinutes(driver, QLatin1String("weekly_drive"));
        state.drivingSinceBreakMinutes = rangeGpsCounterMinutes(driver, QLatin1String("drive_from_break"));
        out.append(std::move(state));
    }
    return out;
}

// Carries over only the error, so that failure() and exchangeFailure() can serve the position
// requests too.
GpsProviderPositionsOutcome positionsFailure(const GpsProviderVehiclesOutcome &failed)
{
    GpsProviderPositionsOutcome outcome;
    outcome.error = failed.error;
    return outcome;
}

} // namespace

GpsProviderPositionsOutcome listGpsProviderPositions(const GpsProviderLogin &login, const GpsProviderHosts &hosts)
{
    // AdvanceGPS's vehicle list carries each vehicle's last place and report with its driver.
    if (login.provider == QLatin1String("advance_gps")) {
        // advanceGpsVehicles does not test for a missing password itself, so the test made in
        // listGpsProviderVehicles is repeated for this second way in.
        if (!login.password)
            return positionsFailure(failure(422, "GPS_PASSWORD", QStringLiteral("The stored login has no readable password")));
        const GpsProviderVehiclesOutcome vehicles = advanceGpsVehicles(login, hosts);
        if (vehicles.error)
            return positionsFailure(vehicles);
        GpsProviderPositionsOutcome outcome;
        // A report time of 0 means unknown, so such a vehicle has no usable position even when its
        // coordinates are good.
        for (const GpsProviderVehicle &vehicle : vehicles.vehicles)
            if (vehicle.position && vehicle.reportedAtMs > 0)
                outcome.positions.append(
                    {vehicle.id, vehicle.position->first, vehicle.position->second, vehicle.reportedAtMs, vehicle.drivers});
        return outcome;
    }
    // Turns away Eurowag and any other provider, so everything below deals with RangeGPS alone.
    if (login.provider != QLatin1String("range_gps"))
        return positionsFailure(failure(501, "GPS_POSITIONS_UNSUPPORTED",
                                        QStringLiteral("Live positions of this provider are not read on the server")));
    if (!hosts.rangeGps.isValid() || hosts.rangeGps.isEmpty())
        return positionsFailure(failure(502, "GPS_NOT_CONFIGURED", QStringLiteral("RangeGPS is not configured on this server")));
    QUrl url = providerUrl(hosts.rangeGps, QStringLiteral("/atlas/") + QString::fromLatin1(QUrl::toPercentEncoding(login.username))
                                               + QStringLiteral("/positionsextended"));
    url.setQuery(QStringLiteral("password=") + QString::fromLatin1(QUrl::toPercentEncoding(login.password.value_or(QString()))),
                 QUrl::StrictMode);
    const RelayHttpResult result = relayExchange("GET", QNetworkRequest(url), {}, exchangeSettings(hosts));
    if (auto failed = exchangeFailure(result, QStringLiteral("RangeGPS")))
        return positionsFailure(*failed);
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    // The tests run left to right: operator[] is reached only once the key is known to exist.
    // Unlike in the vehicle list, a missing list is answered here as an unreadable answer and not
    // as a refused login.
    if (!answer.is_object() || !answer.contains("positionList") || !answer["positionList"].is_array())
        return positionsFailure(failure(502, "GPS_UPSTREAM_ERROR", QStringLiteral("RangeGPS answered an unreadable position list")));
    GpsProviderPositionsOutcome outcome;
    for (const Json &element : answer["positionList"]) {
        if (!element.is_object())
            continue;
        const RangeGpsPositionPlace place = readRangeGpsPositionPlace(element, RangeGpsDeviceText::trimmedTextOrInteger);
        const QString &id = place.deviceId;
        const auto dateTime = element.find("dateTime");
        // One unusable element is skipped and the rest are still read, so a single bad vehicle
        // does not fail the whole request.
        if (id.isEmpty() || !place.coordinateObject || dateTime == element.end())
            continue;
        const std::optional<double> &lat = place.latitude;
        const std::optional<double> &lng = place.longitude;
        const std::optional<qint64> at = rangeClockMs(*dateTime);
        // The presence tests must stay ahead of the range tests, which dereference the same
        // optionals. The limits are included, so a latitude of exactly 90 is kept.
        if (!lat || !lng || !at || *lat < -90 || *lat > 90 || *lng < -180 || *lng > 180)
            continue;
        outcome.positions.append({id, *lat, *lng, *at, rangeGpsDrivers(element)});
    }
    return outcome;
}

GpsProviderDriverTotals fetchRangeGpsDriverTotals(const GpsProviderLogin &login, const GpsProviderHosts &hosts,
                                                  const QString &driverId)
{
    GpsProviderDriverTotals totals;
    // Puts the error into the totals and returns a copy of them; each call comes before any
    // minutes are filled in, so a failed result holds nothing but its error.
    const auto failed = [&totals](const GpsProviderVehiclesOutcome &outcome) {
        totals.error = outcome.error;
        return totals;
    };
    if (!login.password)
        return failed(failure(422, "GPS_PASSWORD", QStringLiteral("The stored login has no readable password")));
    if (!hosts.rangeGps.isValid() || hosts.rangeGps.isEmpty())
        return failed(failure(502, "GPS_NOT_CONFIGURED", QStringLiteral("RangeGPS is not configured on this server")));
    // The driver id is cut to 128 characters before it is encoded; cutting afterwards could split
    // an escape such as "%2F" in the middle.
    QUrl url = providerUrl(hosts.rangeGps, QStringLiteral("/atlas/") + QString::fromLatin1(QUrl::toPercentEncoding(login.username))
                                               + QStringLiteral("/driver/tacho/")
                                               + QString::fromLatin1(QUrl::toPercentEncoding(driverId.left(128))));
    url.setQuery(QStringLiteral("password=") + QString::fromLatin1(QUrl::toPercentEncoding(*login.password)), QUrl::StrictMode);
    EurowagSettings settings = exchangeSettings(hosts);
    // Only ever shortens the deadline: the default of 30000 ms becomes 20000, while a configured
    // 5000 stays 5000.
    settings.timeout = std::min(settings.timeout, std::chrono::milliseconds(20000));
    const RelayHttpResult result = relayExchange("GET", QNetworkRequest(url), {}, settings);
    if (auto refused = exchangeFailure(result, QStringLiteral("RangeGPS")))
        return failed(*refused);
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (!answer.is_object())
        return failed(failure(502, "GPS_UPSTREAM_ERROR", QStringLiteral("RangeGPS answered an unreadable driver tachograph")));
    // Minutes as a number or a text of one, within a day.
    const RangeGpsDriverTachoTotals read = readRangeGpsDriverTachoTotals(answer, RangeGpsMinutes::withinADay);
    // Narrowing to int loses nothing, as the reader was asked for minutes within a day, and a day
    // has 1440. An absent value stays absent and does not become 0, so "not reported" and "no
    // minutes" remain distinct.
    const auto minutes = [](const std::optional<qint64> &value) { return value ? std::optional<int>(int(*value)) : std::nullopt; };
    totals.drivingMinutes = minutes(read.drive);
    totals.workMinutes = minutes(read.work);
    totals.breakMinutes = minutes(read.pause);
    totals.restMinutes = minutes(read.rest);
    return totals;
}

} // namespace quorvane::backend
