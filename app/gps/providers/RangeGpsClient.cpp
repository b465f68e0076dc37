/*
 * Reads vehicles, history, drivers and tachograph data from RangeGPS. There is no session token:
 * login tries the credentials on the device list and keeps them, and each later request sends them
 * again through one shared call. Methods that touch members after waiting take a ticket first and
 * test it afterwards, since closing the client advances the guard while calls may still be
 * running. History goes through the shared history member, which calls back for single windows;
 * the driver lists and tachographs have their own timed caches. Vehicle details combine both
 * caches.
 */
#include "gps/providers/RangeGpsClient.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/Json.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/GpsHistorySummaries.h"

namespace quorvane {

namespace {

constexpr auto kRangeRequestDeadline = std::chrono::seconds(30);
constexpr auto kRangeHistoryDeadline = std::chrono::seconds(60);
constexpr auto kRangeDriverDeadline = std::chrono::seconds(20);
// In bytes, so an answer's body may hold up to 67,108,864 of them.
constexpr qint64 kRangeAnswerLimit = 64 * 1024 * 1024;

GpsClientError rangeClientGone()
{
    return GpsClientError(QStringLiteral("GPS client closed"));
}

} // namespace

RangeGpsClient::RangeGpsClient(std::unique_ptr<ServiceClient> http, Clock& clock)
    : m_http(std::move(http))
    , m_clock(clock)
    , m_history(QStringLiteral("range"), kHistoryLimit, clock)
{
}

RangeGpsClient::~RangeGpsClient()
{
    // The guard moves before the connection closes, so a call that ends because of the closing
    // already finds its ticket stale and leaves the members alone.
    m_guard.advance();
    if (m_http)
        m_http->close();
}

bool RangeGpsClient::isSignedIn() const
{
    return m_signedIn && m_username && m_password;
}

void RangeGpsClient::bindAccount(QString accountId, QString accountLabel)
{
    // The comparison and the rescoping must come before the move, which gives up the new id.
    // Binding the same account again skips the reset.
    if (accountId != m_accountId)
        m_history.reset();
    m_history.rescope(accountId);
    m_accountId = std::move(accountId);
    m_accountLabel = std::move(accountLabel);
}

// Drops the credentials and the history but keeps the account binding, device names, drivers and
// tachographs. A refused sign-in or a 401 or 403 during history ends here; only signing out clears
// the rest as well.
void RangeGpsClient::clearSession()
{
    m_history.reset();
    m_signedIn = false;
    m_username.reset();
    m_password.reset();
}

void RangeGpsClient::signOut()
{
    clearSession();
    m_accountId.clear();
    m_accountLabel.clear();
    m_deviceNames.clear();
    m_drivers.reset();
    m_tachos.clear();
    m_tachoFailures.clear();
}

void RangeGpsClient::dispose()
{
    m_guard.advance();
    m_http->close();
}

std::chrono::microseconds RangeGpsClient::since(const Instant& then) const
{
    return std::chrono::microseconds(m_clock.now().toUtc().microsSinceEpoch() - then.toUtc().microsSinceEpoch());
}

QUrl RangeGpsClient::rangeGpsUrl(const QString& username, const QString& password, const QStringList& segments) const
{
    // Each part is encoded on its own, so a slash inside a name cannot start a new segment: user
    // "a/b" asking for devices gives /atlas/a%2Fb/devices. An ampersand in the password likewise
    // becomes %26 and does not end the value. The result holds the password; the failure texts
    // built in this class give status and seconds, not the URL.
    QString path = QStringLiteral("/atlas/") + QString::fromLatin1(QUrl::toPercentEncoding(username));
    for (const QString& segment : segments)
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    QUrl url = m_http->endpoint().url(path, QUrl::StrictMode);
    url.setQuery(QStringLiteral("password=") + QString::fromLatin1(QUrl::toPercentEncoding(password)), QUrl::StrictMode);
    return url;
}

// Takes the credentials as arguments because login must try a pair before it is stored. The status
// is left to the callers, who treat codes other than 200 differently.
QCoro::Task<BackendResponse> RangeGpsClient::get(QStringList segments, std::chrono::milliseconds deadline,
    QString username, QString password)
{
    ServiceCall call;
    call.url = rangeGpsUrl(username, password, segments);
    call.deadline = deadline;
    call.maxBodyBytes = kRangeAnswerLimit;
    auto sending = m_http->send(std::move(call), m_guard.ticket());
    co_return co_await std::move(sending);
}

QCoro::Task<bool> RangeGpsClient::login(QString username, QString password)
{
    const auto alive = m_guard.ticket();
    // Other credentials drop the history before the request, so it is gone even if this sign-in
    // then fails. Signing in again with the same pair keeps it.
    if (username != m_username.value_or(QString()) || password != m_password.value_or(QString()))
        m_history.reset();
    BackendResponse answer;
    try {
        auto asking = get({QStringLiteral("devices")}, kRangeRequestDeadline, username, password);
        answer = co_await std::move(asking);
    } catch (...) {
        // A failure such as a timeout also ends an earlier session, but a client closed meanwhile
        // is left untouched.
        if (alive)
            clearSession();
        co_return false;
    }
    if (!alive)
        co_return false;
    // Another status becomes a null value, which fails the object test below just as an unreadable
    // body does. A 200 alone is not enough: the answer must hold a deviceList.
    const Json json = answer.statusCode == 200 ? parseJsonOrDiscarded(answer.body) : Json();
    if (!json.is_object() || !json.contains("deviceList")) {
        clearSession();
        co_return false;
    }
    m_signedIn = true;
    m_username = username;
    m_password = password;
    // The same answer supplies the names, so the vehicle list usually needs no second device
    // request.
    m_deviceNames = readRangeGpsDeviceNames(json);
    co_return true;
}

// Names are kept until sign-out or the next sign-in; an empty map counts as not loaded and is
// asked for again. Failures give an empty map instead of throwing, so the vehicle list still
// appears when only the names are missing.
QCoro::Task<QHash<QString, QString>> RangeGpsClient::deviceNames()
{
    if (!m_deviceNames.isEmpty())
        co_return m_deviceNames;
    const auto alive = m_guard.ticket();
    try {
        auto asking = get({QStringLiteral("devices")}, kRangeRequestDeadline, *m_username, *m_password);
        const BackendResponse answer = co_await std::move(asking);
        if (!alive || answer.statusCode != 200)
            co_return QHash<QString, QString>();
        m_deviceNames = readRangeGpsDeviceNames(parseJsonOrDiscarded(answer.body));
        co_return m_deviceNames;
    } catch (...) {
        co_return QHash<QString, QString>();
    }
}

QCoro::Task<QList<GpsVehicle>> RangeGpsClient::fetchVehicles()
{
    if (!isSignedIn())
        throw notAuthenticated();
    const auto alive = m_guard.ticket();
    auto asking = get({QStringLiteral("positionsextended")}, kRangeRequestDeadline, *m_username, *m_password);
    const BackendResponse answer = co_await std::move(asking);
    if (!alive)
        throw rangeClientGone();
    if (answer.statusCode != 200)
        throw GpsProviderException(QStringLiteral("range"), QStringLiteral("vehicles"), QStringLiteral("HttpResponse"),
            answer.statusCode);
    const Json json = parseJsonOrDiscarded(answer.body);
    if (!json.is_object())
        throw GpsProviderException(QStringLiteral("range"), QStringLiteral("vehicles"), QStringLiteral("FormatException"),
            answer.statusCode);
    QList<RangeGpsExtendedPosition> positions;
    // A missing or null list means no vehicles, while any other value that is not an array is an
    // error.
    if (const auto list = json.find("positionList"); list != json.end() && !list->is_null()) {
        if (!list->is_array())
            throw RangeGpsTypeError(QStringLiteral("positionList"));
        for (const Json& element : *list)
            positions.append(readRangeGpsExtendedPosition(element));
    }
    // The positions are read first, so a malformed answer fails before another request is made.
    auto naming = deviceNames();
    const QHash<QString, QString> names = co_await std::move(naming);
    // The second wait needs its own check, because the client may have closed since the first one.
    if (!alive)
        throw rangeClientGone();
    QList<GpsVehicle> vehicles;
    vehicles.reserve(positions.size());
    for (const RangeGpsExtendedPosition& position : positions)
        vehicles.append(rangeGpsPositionToVehicle(position, names, m_accountId, m_accountLabel));
    co_return vehicles;
}

QCoro::Task<GpsHistoryProgress> RangeGpsClient::streamHistory(GpsHistoryQuery query, GpsHistoryListening listening)
{
    if (!isSignedIn())
        throw notAuthenticated();
    const auto [from, to] = normalizeRangeGpsHistoryRange(query.from, query.to, m_clock.now());
    const QString vehicleId = query.vehicleId;
    // Only the vehicle and the range of the query count here; the rest of the key is fixed text.
    // The window callback holds this client, so the client must outlive the stream.
    auto streaming = m_history.streamHistory(from, to, vehicleId + QLatin1String(":default:false"),
        [this, vehicleId](GpsHistoryInterval window) { return fetchHistoryWindow(vehicleId, window); },
        [](Instant start, Instant end) { return splitRangeGpsHistoryRange(start, end); }, std::move(listening));
    co_return co_await std::move(streaming);
}

QCoro::Task<QList<GpsHistoryPoint>> RangeGpsClient::fetchHistoryWindow(QString vehicleId, GpsHistoryInterval window)
{
    const auto alive = m_guard.ticket();
    // Makes at most three attempts. The failure is carried out of the handler because a coroutine
    // may not wait inside one, and the pause below has to.
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            auto fetching = fetchHistoryOnce(vehicleId, window);
            co_return co_await std::move(fetching);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            std::rethrow_exception(failure);
        std::optional<std::chrono::milliseconds> wait;
        try {
            // Rethrown to sort it by type: an exception that is not a HistoryChunkFailure, such as
            // the one for an unreadable 200 answer, leaves the loop here without a retry.
            std::rethrow_exception(failure);
        } catch (const HistoryChunkFailure& chunk) {
            if (!chunk.retryable() || attempt >= 3)
                throw;
            wait = chunk.retryAfter();
            // A longer wait than the base allows any service ends the window now instead of holding it.
            if (wait && *wait > m_http->endpoint().retry.maxRetryAfter)
                throw;
        }
        m_history.notePressure();
        // The service's own wait comes first. Without one, the pause is 500 ms after the first
        // failure and 1000 ms after the second; a third failure has already been thrown above.
        const std::chrono::milliseconds pause = wait.value_or(std::chrono::milliseconds(500 << (attempt - 1)));
        co_await m_clock.sleep(pause);
        if (!alive)
            throw rangeClientGone();
    }
}

QCoro::Task<QList<GpsHistoryPoint>> RangeGpsClient::fetchHistoryOnce(QString vehicleId, GpsHistoryInterval window)
{
    const auto alive = m_guard.ticket();
    if (!isSignedIn())
        throw notAuthenticated();
    // The service is asked in whole seconds, so fractions are cut off: a start of 07:00:00.750 is
    // sent as 07:00:00.
    const qint64 fromSecond = window.start.toUtc().microsSinceEpoch() / 1000000;
    const qint64 toSecond = window.end.toUtc().microsSinceEpoch() / 1000000;
    BackendResponse answer;
    try {
        auto asking = get({QStringLiteral("historyextended"), vehicleId, QString::number(fromSecond),
                              QString::number(toSecond)},
            kRangeHistoryDeadline, *m_username, *m_password);
        answer = co_await std::move(asking);
    } catch (const GpsRequestTimeout&) {
        throw HistoryChunkFailure(QStringLiteral("GPS provider=range operation=history error=GpsRequestTimeout"), true);
    } catch (const GpsConnectionFailure&) {
        throw HistoryChunkFailure(QStringLiteral("GPS provider=range operation=history error=GpsConnectionFailure"), true);
    }
    if (!alive)
        throw rangeClientGone();
    if (answer.statusCode == 200) {
        try {
            const Json json = parseJson(answer.body);
            if (!json.is_object())
                throw RangeGpsTypeError(QStringLiteral("answer"));
            co_return parseRangeGpsHistory(json);
        } catch (...) {
            // Only the failure's type name is passed on, not its text or the body. Asking again is
            // not tried for an answer that arrived but could not be read.
            throw GpsProviderException(QStringLiteral("range"), QStringLiteral("history"),
                failureTypeName(std::current_exception()), 200);
        }
    }
    // Refused credentials are dropped, so the next window fails as not authenticated without
    // sending them again.
    if (answer.statusCode == 401 || answer.statusCode == 403)
        clearSession();
    const int status = answer.statusCode;
    // 429 and codes from 500 up may be tried again; a 404, for example, ends the window at once.
    const bool retryable = status == 429 || status > 499;
    std::optional<std::chrono::milliseconds> retryAfter;
    if (const auto seconds = rangeGpsRetryAfter(answer.header("retry-after")))
        retryAfter = std::chrono::duration_cast<std::chrono::milliseconds>(*seconds);
    throw HistoryChunkFailure(QLatin1String("Failed to fetch history chunk 1/1: ") + QString::number(status)
            + QLatin1String(" (range ") + QString::number(fromSecond) + u'-' + QString::number(toSecond)
            + QLatin1String(") error=HttpResponse"),
        retryable && status != 401 && status != 403, retryAfter);
}

QCoro::Task<std::optional<GpsFuelSummary>> RangeGpsClient::fuelSummary(QString vehicleId, Instant from, Instant to)
{
    auto reading = historyPoints(GpsHistoryQuery{vehicleId, from, to, std::nullopt, false});
    co_return rangeGpsFuelSummary(co_await std::move(reading));
}

QCoro::Task<std::optional<double>> RangeGpsClient::fuelLast30Days(QString vehicleId)
{
    const Instant now = m_clock.now();
    // 2,592,000 seconds are 30 days of 86,400 seconds, counted back from now and not from
    // midnight.
    auto using30 = fuelUsed(vehicleId, now.addSecs(-2592000), now);
    co_return co_await std::move(using30);
}

QCoro::Task<std::optional<GpsOdometerSummary>> RangeGpsClient::odometerSummary(QString vehicleId, Instant from, Instant to)
{
    auto reading = historyPoints(GpsHistoryQuery{vehicleId, from, to, std::nullopt, false});
    co_return odometerSummaryOf(co_await std::move(reading));
}

QCoro::Task<std::optional<GpsPeriodTelemetry>> RangeGpsClient::periodTelemetry(QString vehicleId, Instant from, Instant to)
{
    // One reading serves both summaries, so the history is not requested twice and both figures
    // rest on the same points.
    auto reading = historyPoints(GpsHistoryQuery{vehicleId, from, to, std::nullopt, false});
    const QList<GpsHistoryPoint> points = co_await std::move(reading);
    co_return GpsPeriodTelemetry{rangeGpsFuelSummary(points), odometerSummaryOf(points)};
}

QCoro::Task<QList<RangeGpsDriver>> RangeGpsClient::loadDrivers()
{
    if (m_drivers && since(m_drivers->second) < std::chrono::seconds(300))
        co_return m_drivers->first;
    const auto alive = m_guard.ticket();
    // Copied before the wait, because signing out meanwhile clears the cached list. A failed read
    // returns this copy and leaves its time unchanged, so the next call after 300 seconds of age
    // asks again.
    const QList<RangeGpsDriver> kept = m_drivers ? m_drivers->first : QList<RangeGpsDriver>();
    if (!isSignedIn())
        co_return kept;
    try {
        auto asking = get({QStringLiteral("drivers")}, kRangeDriverDeadline, *m_username, *m_password);
        const BackendResponse answer = co_await std::move(asking);
        if (!alive)
            co_return kept;
        const Json json = answer.statusCode == 200 && !answer.body.trimmed().isEmpty() ? parseJsonOrDiscarded(answer.body)
                                                                                        : Json();
        if (!json.is_object())
            co_return kept;
        const QList<RangeGpsDriver> drivers = readRangeGpsDrivers(json);
        m_drivers = std::pair{drivers, m_clock.now()};
        co_return drivers;
    } catch (...) {
        // "RangeGPS drivers timeout" and the like: the kept list serves.
        co_return kept;
    }
}

// A tachograph is served for 30 seconds without asking. An empty or failed read blocks new
// requests for that key for 180 seconds, and the older value is served meanwhile, whatever its
// age. Read at second 0 and failed at 40, it is returned without a request until 220.
QCoro::Task<std::optional<RangeGpsDriverTacho>> RangeGpsClient::loadDriverTacho(QString key)
{
    const auto cached = m_tachos.constFind(key);
    if (cached != m_tachos.cend() && since(cached->readAt) < std::chrono::seconds(30))
        co_return cached->tacho;
    const auto alive = m_guard.ticket();
    const auto failedAt = m_tachoFailures.constFind(key);
    const bool recentlyEmpty = failedAt != m_tachoFailures.cend() && since(*failedAt) < std::chrono::seconds(180);
    if (!recentlyEmpty && isSignedIn()) {
        std::optional<RangeGpsDriverTacho> read;
        try {
            auto asking = get({QStringLiteral("driver"), QStringLiteral("tacho"), key}, kRangeDriverDeadline,
                *m_username, *m_password);
            const BackendResponse answer = co_await std::move(asking);
            if (!alive)
                co_return std::nullopt;
            const Json json = answer.statusCode == 200 ? parseJsonOrDiscarded(answer.body) : Json();
            if (json.is_object() && !json.empty())
                read = readRangeGpsDriverTacho(json);
        } catch (...) {
            // "RangeGPS driver tacho timeout": no tacho this time.
            if (!alive)
                co_return std::nullopt;
        }
        if (read && !read->activityDurations.isEmpty()) {
            m_tachos.insert(key, CachedTacho{*read, m_clock.now()});
            m_tachoFailures.remove(key);
        } else {
            m_tachoFailures.insert(key, m_clock.now());
        }
    }
    // Looked up anew, since the map may have changed during the wait and the earlier iterator may
    // no longer be valid.
    const auto kept = m_tachos.constFind(key);
    if (kept == m_tachos.cend())
        co_return std::nullopt;
    co_return kept->tacho;
}

// Tries the first driver's card id, then the driver directory, and returns the vehicle unchanged
// when neither helps. Only the first driver is looked at.
QCoro::Task<GpsVehicle> RangeGpsClient::enrichVehicleDetails(GpsVehicle vehicle)
{
    if (!isSignedIn() || vehicle.provider != GpsProvider::rangeGps || !vehicle.telemetry)
        co_return vehicle;
    const auto alive = m_guard.ticket();
    const QList<GpsDriverTachoState>& drivers = vehicle.telemetry->drivers;
    const std::optional<GpsDriverTachoState> first = drivers.isEmpty() ? std::nullopt
                                                                       : std::optional<GpsDriverTachoState>(drivers.first());
    QString key;
    if (first && first->driverId) {
        key = first->driverId->trimmed();
        // The text "null" in any case counts as no id, so it is neither requested nor matched.
        if (key.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            key.clear();
    }
    const std::optional<QString> stateName = first ? first->driverName : std::nullopt;
    if (!key.isEmpty() && first->cardInserted) {
        auto reading = loadDriverTacho(key);
        const std::optional<RangeGpsDriverTacho> tacho = co_await std::move(reading);
        if (!alive)
            co_return vehicle;
        if (tacho && !tacho->activityDurations.isEmpty())
            co_return mergeRangeGpsDriverTacho(vehicle, *tacho, stateName);
    }
    auto listing = loadDrivers();
    const QList<RangeGpsDriver> directory = co_await std::move(listing);
    if (!alive)
        co_return vehicle;
    // A match by tachograph id wins over one by device. The pointer leads into the directory list,
    // which must therefore stay in place until the driver is copied below.
    const RangeGpsDriver* found = nullptr;
    for (const RangeGpsDriver& driver : directory) {
        if (!key.isEmpty() && driver.tachoId == key) {
            found = &driver;
            break;
        }
    }
    if (!found) {
        for (const RangeGpsDriver& driver : directory) {
            if (driver.deviceId == vehicle.id) {
                found = &driver;
                break;
            }
        }
    }
    // An id equal to the key brings nothing new: with a card inserted it was already asked for
    // above.
    if (!found || !found->id || *found->id == key)
        co_return vehicle;
    const RangeGpsDriver driver = *found;
    auto reading = loadDriverTacho(*driver.id);
    const std::optional<RangeGpsDriverTacho> tacho = co_await std::move(reading);
    if (!alive)
        co_return vehicle;
    // The directory's name is preferred; the one from the vehicle's own state fills in only when
    // the directory has none.
    if (tacho && !tacho->activityDurations.isEmpty())
        co_return mergeRangeGpsDriverTacho(vehicle, *tacho, driver.fullName() ? driver.fullName() : stateName);
    // Without usable activity times a known name is still merged in, with the zero tachograph in
    // place of a read one.
    if (driver.fullName())
        co_return mergeRangeGpsDriverTacho(vehicle, zeroRangeGpsDriverTacho(), driver.fullName());
    co_return vehicle;
}

} // namespace quorvane
