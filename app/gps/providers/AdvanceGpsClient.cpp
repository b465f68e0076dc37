/*
 * Signs in to the provider's HTTP interface, lists its vehicles, and reads their history and fuel
 * use. A login keeps the credentials, which are sent again with each request because the calls
 * carry no other session. Listing vehicles also fills a map from vehicle id to dbid, which the
 * history and fuel requests use to address a vehicle. History is read window by window, with
 * retries around each window and several ways of asking inside one attempt. Coroutines take a
 * ticket before they wait and test it before they touch members again, since the client may be
 * closed in the meantime.
 */
#include "gps/providers/AdvanceGpsClient.h"

#include "core/runtime/FailureText.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/AdvanceGpsFormat.h"
#include "gps/providers/GpsHistorySummaries.h"

#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <optional>

namespace quorvane {

namespace {

constexpr auto kAdvanceRequestDeadline = std::chrono::seconds(30);
constexpr auto kAdvanceHistoryDeadline = std::chrono::seconds(60);
// 64 MiB, the largest body accepted for one answer.
constexpr qint64 kAdvanceAnswerLimit = 64 * 1024 * 1024;

// The error for a call whose ticket went dead while it waited.
GpsClientError advanceClientGone()
{
    return GpsClientError(QStringLiteral("GPS client closed"));
}

// A history refusal (429 or 503) that named how long to wait before the next attempt; it reads as
// any other refused window.
class AdvanceHistoryRateLimited final : public GpsProviderException {
public:
    // Derived from GpsProviderException so that handlers of that type treat it as an ordinary
    // refusal, while fetchHistoryChunk catches it first to learn the wait.
    AdvanceHistoryRateLimited(int status, std::chrono::milliseconds wait)
        : GpsProviderException(QStringLiteral("advance"), QStringLiteral("history"), QStringLiteral("HttpResponse"),
              status),
          m_wait(wait)
    {
    }
    std::chrono::milliseconds wait() const { return m_wait; }

private:
    std::chrono::milliseconds m_wait;
};

// The answer as text in the charset it declares (UTF-8 when it names none).
QString advanceAnswerText(const BackendResponse& answer)
{
    // Lower-cased so that the search below finds "charset=" however the header writes it.
    const QByteArray type = answer.header("content-type").toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        // Cuts out the bare name: from 'text/csv; charset="windows-1251"; x=y' the part after the
        // 8 characters of "charset=" is taken, cut at the semicolon and freed of its quotes,
        // leaving windows-1251.
        QByteArray charset = type.mid(at + 8).trimmed();
        if (const qsizetype end = charset.indexOf(';'); end >= 0)
            charset.truncate(end);
        charset.replace('"', QByteArray());
        // A charset name that Qt does not know gives an invalid decoder, and the body is then read
        // as UTF-8.
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(answer.body);
    }
    return QString::fromUtf8(answer.body);
}

} // namespace

// Takes over the HTTP client but holds the clock by reference, so the clock has to outlive this
// object.
AdvanceGpsClient::AdvanceGpsClient(std::unique_ptr<ServiceClient> http, Clock& clock)
    : m_http(std::move(http))
    , m_clock(clock)
    , m_requests(QStringLiteral("advance"), clock)
    , m_history(QStringLiteral("advance"), kHistoryLimit, clock)
{
}

AdvanceGpsClient::~AdvanceGpsClient()
{
    // Tickets go dead before the connection closes, so a coroutine woken by the close already
    // finds that its client is gone.
    m_guard.advance();
    if (m_http)
        m_http->close();
}

bool AdvanceGpsClient::isSignedIn() const
{
    return m_signedIn && m_username && m_password;
}

// Moves requests and history to another account while the credentials and the known dbids stay.
// Both rescope calls still read accountId, so it may be moved into the member only after them.
void AdvanceGpsClient::bindAccount(QString accountId, QString accountLabel)
{
    m_history.reset();
    m_requests.rescope(accountId);
    m_history.rescope(accountId);
    m_accountId = std::move(accountId);
    m_accountLabel = std::move(accountLabel);
}

// Ends the sign-in but keeps the account id and label, so the client stays bound to its account;
// signOut drops those as well.
void AdvanceGpsClient::clearSession()
{
    m_history.reset();
    m_requests.reset();
    m_dbids.clear();
    m_signedIn = false;
    m_username.reset();
    m_password.reset();
}

void AdvanceGpsClient::signOut()
{
    clearSession();
    m_accountId.clear();
    m_accountLabel.clear();
}

void AdvanceGpsClient::dispose()
{
    m_guard.advance();
    m_http->close();
}

// Empty credentials are skipped, because an empty text would match at every position.
QString AdvanceGpsClient::withoutCredentials(QString text) const
{
    if (m_username && !m_username->isEmpty())
        text = withoutSecret(std::move(text), *m_username);
    if (m_password && !m_password->isEmpty())
        text = withoutSecret(std::move(text), *m_password);
    return text;
}

QUrl AdvanceGpsClient::advanceGpsUrl(const QList<std::pair<QString, QString>>& parameters) const
{
    QUrl url = m_http->endpoint().url(QStringLiteral("/cgi-bin/s.cgi"));
    QString query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty())
            query += u'&';
        // Names and values are encoded one by one, so a password such as a&b=c goes out as
        // a%26b%3Dc and cannot break up the query.
        query += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // The query is already encoded; strict mode takes it as it stands instead of repairing percent
    // signs.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// The path of every request in this client. It does not judge the status code, which is left to
// the callers.
QCoro::Task<BackendResponse> AdvanceGpsClient::get(QList<std::pair<QString, QString>> parameters,
    std::chrono::milliseconds deadline)
{
    ServiceCall call;
    call.url = advanceGpsUrl(parameters);
    call.deadline = deadline;
    call.maxBodyBytes = kAdvanceAnswerLimit;
    auto sending = m_http->send(std::move(call), m_guard.ticket());
    co_return co_await std::move(sending);
}

QCoro::Task<bool> AdvanceGpsClient::login(QString username, QString password)
{
    const auto alive = m_guard.ticket();
    // Other credentials may see other vehicles, so cached requests, history and dbids are dropped
    // before the first attempt. Signing in again with the same ones keeps them.
    if (username != m_username.value_or(QString()) || password != m_password.value_or(QString())) {
        m_history.reset();
        m_requests.reset();
        m_dbids.clear();
    }
    const QString action = QStringLiteral("api_get_users");
    // Two forms of the same question, tried in order: first with the app, encoding and format
    // named, then with nothing but the action and the credentials.
    const QList<QList<std::pair<QString, QString>>> attempts{
        {{QStringLiteral("action"), action}, {QStringLiteral("app"), QStringLiteral("api")},
            {QStringLiteral("username"), username}, {QStringLiteral("password"), password},
            {QStringLiteral("encoding"), QStringLiteral("utf8")}, {QStringLiteral("format"), QStringLiteral("csv")}},
        {{QStringLiteral("action"), action}, {QStringLiteral("username"), username},
            {QStringLiteral("password"), password}},
    };
    for (const auto& parameters : attempts) {
        bool accepted = false;
        try {
            auto asking = get(parameters, kAdvanceRequestDeadline);
            const BackendResponse answer = co_await std::move(asking);
            accepted = answer.statusCode == 200 && isLoginAnswer(advanceAnswerText(answer));
        } catch (...) {
            // A failed request counts as a refusal, so the second form is still tried after an
            // error in the first.
            accepted = false;
        }
        // Has to come before the members are written, as the client may have been closed during
        // the request.
        if (!alive)
            co_return false;
        if (accepted) {
            m_username = username;
            m_password = password;
            m_signedIn = true;
            co_return true;
        }
    }
    // Reached when neither form was accepted, whether refused or failed. An earlier sign-in ends
    // here too.
    clearSession();
    co_return false;
}

QCoro::Task<QList<AdvanceGpsExtendedVehicle>> AdvanceGpsClient::vehicleRows()
{
    if (!isSignedIn())
        throw notAuthenticated();
    const auto alive = m_guard.ticket();
    const QList<std::pair<QString, QString>> parameters{{QStringLiteral("action"), QStringLiteral("api_get_users")},
        {QStringLiteral("app"), QStringLiteral("api")}, {QStringLiteral("username"), *m_username},
        {QStringLiteral("password"), *m_password}, {QStringLiteral("fields"), advanceGpsVehicleColumns().join(u',')},
        {QStringLiteral("encoding"), QStringLiteral("utf8")}, {QStringLiteral("format"), QStringLiteral("csv")}};
    // Holds its own copy of the parameters, so it does not depend on the locals of this coroutine
    // when m_requests calls it.
    std::function<QCoro::Task<QList<AdvanceGpsExtendedVehicle>>()> request = [this, parameters] {
        return sendVehicleRequest(parameters);
    };
    QList<AdvanceGpsExtendedVehicle> rows;
    try {
        auto running = m_requests.run<QList<AdvanceGpsExtendedVehicle>>(QStringLiteral("vehicles"), request);
        rows = co_await std::move(running);
    } catch (...) {
        throw wrapProviderError(std::current_exception(), QStringLiteral("vehicles"), QStringLiteral("advance"));
    }
    if (!alive)
        throw advanceClientGone();
    for (const AdvanceGpsExtendedVehicle& row : rows) {
        // Vehicles without a dbid are left out of the map, so resolveDbid reports them as unknown
        // and lookUpDbid lists the vehicles again.
        if (row.dbid && !row.dbid->isEmpty())
            m_dbids.insert(row.vehicleId, *row.dbid);
    }
    co_return rows;
}

QCoro::Task<QList<AdvanceGpsExtendedVehicle>> AdvanceGpsClient::sendVehicleRequest(
    QList<std::pair<QString, QString>> parameters)
{
    auto asking = get(parameters, kAdvanceRequestDeadline);
    const BackendResponse answer = co_await std::move(asking);
    // Thrown rather than returned, so a refusal does not look like an empty list of vehicles.
    if (answer.statusCode != 200)
        throw GpsProviderException(QStringLiteral("advance"), QStringLiteral("vehicles"), QStringLiteral("HttpResponse"),
            answer.statusCode);
    co_return readAdvanceGpsVehicles(advanceAnswerText(answer));
}

QCoro::Task<QList<GpsVehicle>> AdvanceGpsClient::fetchVehicles()
{
    const auto alive = m_guard.ticket();
    auto listing = vehicleRows();
    const QList<AdvanceGpsExtendedVehicle> rows = co_await std::move(listing);
    if (!alive)
        throw advanceClientGone();
    QList<GpsVehicle> vehicles;
    vehicles.reserve(rows.size());
    for (const AdvanceGpsExtendedVehicle& row : rows)
        vehicles.append(toGpsVehicle(row, m_accountId, m_accountLabel));
    co_return vehicles;
}

// Accepts either kind of id, with vehicle ids first. If 12 maps to 900, both 12 and 900 give 900,
// while 13 gives nothing.
std::optional<QString> AdvanceGpsClient::resolveDbid(const QString& vehicleIdOrDbid) const
{
    if (const auto it = m_dbids.constFind(vehicleIdOrDbid); it != m_dbids.cend())
        return *it;
    for (const QString& dbid : m_dbids) {
        if (dbid == vehicleIdOrDbid)
            return vehicleIdOrDbid;
    }
    return std::nullopt;
}

// Answers from the map when it can and lists the vehicles otherwise. An empty result means that
// the vehicle exists but has no dbid; it throws when no row matches, so callers have to handle
// both.
QCoro::Task<QString> AdvanceGpsClient::lookUpDbid(QString vehicleId)
{
    if (const std::optional<QString> cached = resolveDbid(vehicleId))
        co_return *cached;
    auto listing = vehicleRows();
    const QList<AdvanceGpsExtendedVehicle> rows = co_await std::move(listing);
    // All vehicle ids are compared before any dbid, so a text that is one vehicle's id and
    // another's dbid stands for the first.
    for (const AdvanceGpsExtendedVehicle& row : rows) {
        if (row.vehicleId == vehicleId)
            co_return row.dbid.value_or(QString());
    }
    for (const AdvanceGpsExtendedVehicle& row : rows) {
        if (row.dbid == vehicleId)
            co_return *row.dbid;
    }
    throw GpsClientError(QStringLiteral("Vehicle not found"));
}

QCoro::Task<GpsHistoryProgress> AdvanceGpsClient::streamHistory(GpsHistoryQuery query, GpsHistoryListening listening)
{
    if (!isSignedIn())
        throw notAuthenticated();
    const QString fields = normalizeHistoryFields(query.fields);
    const QString vehicleId = query.vehicleId;
    const bool preferDbid = query.preferDbid;
    // Joins what shapes an answer besides its time range, so histories with other columns or
    // another way of addressing the vehicle are kept apart.
    const QString key = vehicleId + u':' + fields + u':' + (preferDbid ? QStringLiteral("true") : QStringLiteral("false"));
    auto streaming = m_history.streamHistory(query.from, query.to, key,
        [this, vehicleId, fields, preferDbid](GpsHistoryInterval window) {
            // Runs for each window, with copies of the id and columns, since the windows are
            // fetched while this coroutine waits.
            return fetchHistoryChunk(vehicleId, window, fields, preferDbid);
        },
        [](Instant start, Instant end) { return splitAdvanceGpsHistoryRange(start, end); }, std::move(listening));
    co_return co_await std::move(streaming);
}

// Tries one window up to three times, with pauses of at least 2 s and then 4 s.
QCoro::Task<QList<GpsHistoryPoint>> AdvanceGpsClient::fetchHistoryChunk(QString vehicleId, GpsHistoryInterval window,
    QString fields, bool preferDbid)
{
    const auto alive = m_guard.ticket();
    for (int attempt = 1;; ++attempt) {
        // The failure is carried out of the handlers because C++ does not allow co_await inside a
        // catch block, and the pause below needs one.
        std::exception_ptr failure;
        std::optional<std::chrono::milliseconds> asked;
        try {
            auto fetching = fetchHistoryOnce(vehicleId, window, fields, preferDbid);
            co_return co_await std::move(fetching);
        } catch (const AdvanceHistoryRateLimited& limited) {
            failure = std::current_exception();
            asked = limited.wait();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive || attempt >= 3)
            std::rethrow_exception(failure);
        // A longer wait than the base allows any service ends the window now instead of holding it.
        if (asked && *asked > m_http->endpoint().retry.maxRetryAfter)
            std::rethrow_exception(failure);
        m_history.noteRetry();
        // Never sooner than the provider asked.
        const std::chrono::milliseconds pause =
            std::max(std::chrono::milliseconds(attempt == 1 ? 2000 : 4000), asked.value_or(std::chrono::milliseconds(0)));
        co_await m_clock.sleep(pause);
        if (!alive)
            throw advanceClientGone();
    }
}

// Needs a signed-in client, because the user name and password are read without a check. The
// vehicle is named by dbid when one is given and by its id otherwise, never by both.
QCoro::Task<BackendResponse> AdvanceGpsClient::historyRequest(QString vehicleId, std::int64_t startWall,
    std::int64_t endWall, std::optional<QString> fields, std::optional<QString> dbid)
{
    QList<std::pair<QString, QString>> parameters{{QStringLiteral("action"), QStringLiteral("api_get_detailed_history")},
        {QStringLiteral("username"), *m_username}, {QStringLiteral("password"), *m_password},
        {QStringLiteral("start_date"), formatProviderDateTime(startWall)},
        {QStringLiteral("end_date"), formatProviderDateTime(endWall)}};
    if (fields)
        parameters.append({QStringLiteral("fields"), *fields});
    if (dbid)
        parameters.append({QStringLiteral("dbid"), *dbid});
    else
        parameters.append({QStringLiteral("id"), vehicleId});
    auto asking = get(parameters, kAdvanceHistoryDeadline);
    co_return co_await std::move(asking);
}

// One attempt at a window, with up to four history requests: the plain one, the same again if the
// answer is empty, one by dbid, and one by dbid without a column list. Each further step is taken
// only while the answer is still empty, and a step that throws leaves the earlier answer in place.
QCoro::Task<QList<GpsHistoryPoint>> AdvanceGpsClient::fetchHistoryOnce(QString vehicleId, GpsHistoryInterval window,
    QString fields, bool preferDbid)
{
    if (!isSignedIn())
        throw notAuthenticated();
    const auto alive = m_guard.ticket();
    // The provider reads dates in its own local time, so both ends are converted from instants
    // first.
    const std::int64_t startWall = providerWallTime(window.start);
    const std::int64_t endWall = providerWallTime(window.end);
    try {
        std::optional<QString> dbid;
        if (preferDbid) {
            try {
                auto resolving = lookUpDbid(vehicleId);
                const QString found = co_await std::move(resolving);
                if (!found.isEmpty())
                    dbid = found;
            } catch (...) {
                // Not found: asked by vehicle id.
            }
            if (!alive)
                throw advanceClientGone();
        }
        auto asking = historyRequest(vehicleId, startWall, endWall, fields, dbid);
        BackendResponse answer = co_await std::move(asking);
        if (!alive)
            throw advanceClientGone();
        // Only a blank answer with status 200 counts as empty; a refusal is not asked again here
        // but goes to the status checks below.
        const auto emptyAnswer = [](const BackendResponse& a) {
            return a.statusCode == 200 && advanceAnswerText(a).trimmed().isEmpty();
        };
        if (emptyAnswer(answer)) {
            try {
                auto again = historyRequest(vehicleId, startWall, endWall, fields, dbid);
                answer = co_await std::move(again);
            } catch (...) {
                // The first answer stands.
            }
            if (!alive)
                throw advanceClientGone();
        }
        // Skipped when the request already went by dbid, since asking that way once more would
        // repeat it.
        if (emptyAnswer(answer) && !dbid && isSignedIn()) {
            try {
                auto resolving = lookUpDbid(vehicleId);
                const QString found = co_await std::move(resolving);
                if (alive && !found.isEmpty()) {
                    auto byDbid = historyRequest(vehicleId, startWall, endWall, fields, found);
                    BackendResponse fallback = co_await std::move(byDbid);
                    if (alive && emptyAnswer(fallback)) {
                        auto bare = historyRequest(vehicleId, startWall, endWall, std::nullopt, found);
                        fallback = co_await std::move(bare);
                    }
                    // Taken over whatever its status, so a refusal of the dbid request decides the
                    // outcome of the attempt.
                    answer = fallback;
                }
            } catch (...) {
                // The previous answer stands.
            }
            if (!alive)
                throw advanceClientGone();
        }
        if (answer.statusCode == 200)
            co_return readAdvanceGpsHistory(advanceAnswerText(answer), fields, m_clock.now());
        // The provider no longer accepts the credentials; they are dropped, so later calls find
        // the client signed out until the next login.
        if (answer.statusCode == 401 || answer.statusCode == 403)
            clearSession();
        if (answer.statusCode == 429 || answer.statusCode == 503) {
            // Without a readable Retry-After the general exception below is thrown, and the retry
            // uses its own pauses.
            if (const auto wait = parseRetryAfter(answer.header("Retry-After"), m_clock.now()))
                throw AdvanceHistoryRateLimited(answer.statusCode, *wait);
        }
        throw GpsProviderException(QStringLiteral("advance"), QStringLiteral("history"), QStringLiteral("HttpResponse"),
            answer.statusCode);
    } catch (const GpsProviderException&) {
        // Passed on unchanged, so the status and the wait of a rate limit reach fetchHistoryChunk.
        throw;
    } catch (const GpsClientError& failure) {
        // "API Error: <line>" carries the provider's words; they never carry the credentials.
        qDebug().noquote() << QLatin1String("AdvanceGPS history chunk failed: ") + withoutCredentials(failure.toString());
        // Only the type name of the failure travels on; its text stays in the debug log.
        throw GpsProviderException(QStringLiteral("advance"), QStringLiteral("history"),
            failureTypeName(std::current_exception()));
    } catch (...) {
        throw GpsProviderException(QStringLiteral("advance"), QStringLiteral("history"),
            failureTypeName(std::current_exception()));
    }
}

// Gives the average consumption, not an amount of fuel. The provider's daily statistics come
// first; if they hold no average, are refused, or the vehicle has no dbid, it is worked out from
// the history. Failures give no value, and a statistics request that throws does not go on to the
// history.
QCoro::Task<std::optional<double>> AdvanceGpsClient::fuelUsed(QString vehicleId, Instant from, Instant to)
{
    if (!isSignedIn())
        co_return std::nullopt;
    const auto alive = m_guard.ticket();
    QString dbid;
    try {
        auto resolving = lookUpDbid(vehicleId);
        dbid = co_await std::move(resolving);
    } catch (...) {
        co_return std::nullopt;
    }
    // Checked again because the lookup may have taken a while, and the credentials are
    // dereferenced below.
    if (!alive || !isSignedIn())
        co_return std::nullopt;
    try {
        if (!dbid.isEmpty()) {
            // The provider's days are its own calendar days, as its history times are.
            const QList<std::pair<QString, QString>> parameters{
                {QStringLiteral("action"), QStringLiteral("api_statistic_daily")},
                {QStringLiteral("username"), *m_username}, {QStringLiteral("password"), *m_password},
                {QStringLiteral("dbid"), dbid}, {QStringLiteral("start_date"), formatProviderDate(providerWallTime(from))},
                {QStringLiteral("end_date"), formatProviderDate(providerWallTime(to))},
                {QStringLiteral("format"), QStringLiteral("json")}};
            auto asking = get(parameters, kAdvanceRequestDeadline);
            const BackendResponse answer = co_await std::move(asking);
            if (!alive)
                co_return std::nullopt;
            if (answer.statusCode == 200) {
                if (const std::optional<double> average = advanceGpsStatisticsConsumption(answer.body))
                    co_return average;
            }
        }
        auto summing = fuelSummary(vehicleId, from, to);
        const std::optional<GpsFuelSummary> summary = co_await std::move(summing);
        if (!summary)
            co_return std::nullopt;
        co_return summary->consumptionLPer100;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<double>> AdvanceGpsClient::fuelLast30Days(QString vehicleId)
{
    const Instant now = m_clock.now();
    // 2592000 s is 30 times 86400, so the span runs back from this moment and not from the start
    // of a day.
    auto using30 = fuelUsed(vehicleId, now.addSecs(-2592000), now);
    co_return co_await std::move(using30);
}

// Asks just for the columns listed here, and turns a failed read into no value.
QCoro::Task<std::optional<GpsFuelSummary>> AdvanceGpsClient::fuelSummary(QString vehicleId, Instant from, Instant to)
{
    try {
        auto reading = historyPoints(GpsHistoryQuery{vehicleId, from, to,
            QStringLiteral("happens,lat,lon,speed,fuel,fuel2,fuel3,cb_tank_liters,cb_kmmeter"), false});
        const QList<GpsHistoryPoint> points = co_await std::move(reading);
        co_return advanceGpsFuelSummary(points);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Unlike fuelSummary it catches nothing, so a failed history read reaches the caller as an
// exception.
QCoro::Task<std::optional<GpsOdometerSummary>> AdvanceGpsClient::odometerSummary(QString vehicleId, Instant from, Instant to)
{
    auto reading = historyPoints(GpsHistoryQuery{vehicleId, from, to, std::nullopt, false});
    co_return odometerSummaryOf(co_await std::move(reading));
}

} // namespace quorvane
