#include "gps/providers/eurowag/EurowagClient.h"

#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/FailureText.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/eurowag/EurowagErrors.h"
#include "gps/providers/eurowag/EurowagHistory.h"
#include "gps/providers/eurowag/EurowagJson.h"
#include "gps/providers/eurowag/EurowagVehicleState.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(lcEurowag, "quorvane.gps.eurowag", QtWarningMsg)

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kHistoryCacheAge = 300s;
constexpr std::int64_t kHourMicros = 3600LL * 1000000;

GpsClientError eurowagClientGone()
{
    return GpsClientError(QStringLiteral("GPS provider=eurowag operation=request error=Disposed"));
}

QString wireTime(const Instant& instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toUtc().microsSinceEpoch() / 1000, Qt::UTC).toString(Qt::ISODate);
}

qint64 unixSeconds(const Instant& instant)
{
    return instant.toUtc().microsSinceEpoch() / 1000000;
}

std::optional<qint64> gatewayStatus(const Json& answer)
{
    const auto status = answer.find("status");
    if (status == answer.end())
        return std::nullopt;
    return readJsonInt(*status);
}

void logStage(const char* stage, qint64 startedMs, qint64 nowMs, std::optional<qsizetype> points = std::nullopt,
    std::optional<qsizetype> trips = std::nullopt, std::optional<int> completed = std::nullopt,
    std::optional<int> total = std::nullopt)
{
    QString line = QStringLiteral("Eurowag history: stage=%1 duration=%2ms").arg(QLatin1String(stage)).arg(nowMs - startedMs);
    if (points)
        line += QStringLiteral(" points=%1").arg(*points);
    if (trips)
        line += QStringLiteral(" trips=%1").arg(*trips);
    if (completed)
        line += QStringLiteral(" completed=%1").arg(*completed);
    if (total)
        line += QStringLiteral(" total=%1").arg(*total);
    qCInfo(lcEurowag).noquote() << line;
}

GpsHistoryProgress completeEvent(QList<GpsHistoryPoint> points, int completed = 1, int total = 1)
{
    GpsHistoryProgress event;
    event.points = std::move(points);
    event.completedChunks = completed;
    event.totalChunks = total;
    event.isComplete = completed == total;
    return event;
}

// A history that one source gives whole: one complete event, logged under `stage` and delivered.
GpsHistoryProgress deliverWholeHistory(QList<GpsHistoryPoint> points, const char* stage, qint64 startedMs, Clock& clock,
    const GpsHistoryListening& listening)
{
    GpsHistoryProgress event = completeEvent(std::move(points));
    logStage(stage, startedMs, clock.now().toUtc().microsSinceEpoch() / 1000, event.points.size());
    listening.deliver(event);
    return event;
}

// Today's activities, or none where they could not be read: they then stay as they were.
QCoro::Task<std::optional<QList<GpsActivityDuration>>> activitiesOrNone(
    QCoro::Task<std::optional<QList<GpsActivityDuration>>> reading)
{
    try {
        co_return co_await std::move(reading);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<EurowagScoreResult> readyScore(EurowagScoreResult score)
{
    co_return score;
}

} // namespace

EurowagClient::EurowagClient(FunctionsClient& functions, Clock& clock, EurowagRouteCallback route)
    : m_functions(functions)
    , m_clock(clock)
    , m_route(std::move(route))
    , m_coordinator(QStringLiteral("eurowag"), clock)
{
}

EurowagClient::~EurowagClient()
{
    m_guard.advance();
}

void EurowagClient::bindAccount(QString accountId, QString accountLabel)
{
    const QString id = requirePersistedEurowagAccountId(accountId);
    if (id != m_accountId) {
        m_historyDaysOff = false;
        m_pendingVehicles.reset();
    }
    m_coordinator.rescope(id);
    m_accountId = id;
    m_accountLabel = std::move(accountLabel);
}

QString EurowagClient::persistedAccountId() const
{
    const QString id = m_accountId.trimmed();
    if (!isPersistedAccountId(id))
        throw StateError(QString::fromLatin1(kEurowagAccountIdMessage));
    return id;
}

QCoro::Task<Json> EurowagClient::invokeFunction(QString function, Json body)
{
    const auto alive = m_guard.ticket();
    std::optional<FunctionResponse> response;
    try {
        auto invoking = m_functions.invoke(function, std::move(body));
        response = co_await std::move(invoking);
    } catch (const FunctionException& refused) {
        throw parseEurowagFunctionError(decodeFunctionErrorDetails(refused.body()), refused.httpStatus());
    }
    if (!alive)
        throw eurowagClientGone();
    if (response->status < 200 || response->status > 299)
        throw parseEurowagFunctionError(decodeFunctionErrorDetails(response->data), response->status);
    if (!response->data.is_object())
        throw FormatError(QStringLiteral("Eurowag answer is not a JSON object"));
    co_return std::move(response->data);
}

QCoro::Task<Json> EurowagClient::callCustomerApi(QString endpoint, Json params)
{
    const QString accountId = persistedAccountId();
    Json body{{"endpoint", endpoint.toStdString()}, {"account_id", accountId.toStdString()},
        {"params", params.is_object() ? params : Json::object()}};
    auto invoking = invokeFunction(QStringLiteral("eurowag-customer-api"), std::move(body));
    const Json answer = co_await std::move(invoking);
    const auto data = answer.find("data");
    if (data == answer.end())
        co_return Json();
    co_return *data;
}

QCoro::Task<Json> EurowagClient::callGateway(QString endpoint, EurowagGatewayArgs args)
{
    const QString accountId = persistedAccountId();
    Json body{{"endpoint", endpoint.toStdString()}, {"account_id", accountId.toStdString()},
        {"params", args.params.is_object() ? args.params : Json::object()},
        {"body", args.body.is_object() ? args.body : Json::object()}, {"timezone", "Europe/Amsterdam"}};
    if (args.driverId)
        body["driver_id"] = args.driverId->toStdString();
    if (args.monitoredObjectId)
        body["monitored_object_id"] = args.monitoredObjectId->toStdString();
    if (args.day)
        body["day"] = args.day->toStdString();
    auto invoking = invokeFunction(QStringLiteral("eurowag-gateway-api"), std::move(body));
    const Json answer = co_await std::move(invoking);
    const auto ok = answer.find("ok");
    if (ok == answer.end() || !ok->is_boolean() || !ok->get<bool>()) {
        const std::optional<qint64> status = gatewayStatus(answer);
        std::optional<QString> statusText;
        if (status)
            statusText = QString::number(*status);
        throw EurowagGatewayUnavailableException(endpoint, statusText);
    }
    const auto data = answer.find("data");
    if (data == answer.end())
        co_return Json();
    co_return *data;
}

QCoro::Task<QList<Json>> EurowagClient::vehicleStates()
{
    auto running = m_coordinator.run<QList<Json>>(QStringLiteral("vehicle_states"), [this]() -> QCoro::Task<QList<Json>> {
        auto asking = callCustomerApi(QStringLiteral("vehicles-states"));
        const Json answer = co_await std::move(asking);
        QList<Json> states;
        for (const Json* state : readEurowagList(answer))
            states.append(*state);
        co_return states;
    });
    co_return co_await std::move(running);
}

QCoro::Task<QHash<QString, QString>> EurowagClient::driverNames()
{
    std::optional<QHash<QString, QString>> names;
    try {
        auto running = m_coordinator.runCached<QHash<QString, QString>>(QStringLiteral("driver_directory"),
            [this]() -> QCoro::Task<QHash<QString, QString>> {
                auto asking = callCustomerApi(QStringLiteral("drivers"));
                const Json answer = co_await std::move(asking);
                co_return readEurowagDriverDirectory(answer);
            },
            300s, true);
        names = co_await std::move(running);
    } catch (...) {
        // Without the directory the vehicle states name their drivers themselves.
    }
    co_return names.value_or(QHash<QString, QString>());
}

QCoro::Task<bool> EurowagClient::login(QString username, QString password)
{
    Q_UNUSED(username);
    Q_UNUSED(password);
    m_coordinator.reset();
    m_historyDaysOff = false;
    const auto alive = m_guard.ticket();
    std::exception_ptr failure;
    try {
        auto reading = vehicleStates();
        co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure) {
        m_signedIn = false;
        m_lastError = eurowagLoginErrorText(failure);
        co_return false;
    }
    m_signedIn = true;
    m_lastError.reset();
    co_return true;
}

QCoro::Task<QList<GpsVehicle>> EurowagClient::loadVehicles()
{
    if (!m_signedIn)
        throw notAuthenticated();
    const auto alive = m_guard.ticket();
    auto states = vehicleStates();
    auto naming = driverNames();
    auto asking = awaitEvery(std::move(states), std::move(naming));
    const auto [list, names] = co_await std::move(asking);
    if (!alive)
        throw eurowagClientGone();
    QList<GpsVehicle> vehicles;
    vehicles.reserve(list.size());
    for (const Json& state : list)
        if (auto vehicle = readEurowagVehicleState(state, names, m_accountId, m_accountLabel))
            vehicles.append(std::move(*vehicle));
    co_return vehicles;
}

QCoro::Task<QList<GpsVehicle>> EurowagClient::fetchVehicles()
{
    std::shared_ptr<GpsSharedResult<QList<GpsVehicle>>> pending = m_pendingVehicles;
    if (!pending || pending->isDone()) {
        pending = GpsSharedResult<QList<GpsVehicle>>::start(m_guard.ticket(), loadVehicles());
        m_pendingVehicles = pending;
    }
    const auto alive = m_guard.ticket();
    std::exception_ptr failure;
    std::optional<QList<GpsVehicle>> vehicles;
    try {
        auto waiting = GpsSharedResult<QList<GpsVehicle>>::wait(pending);
        vehicles = co_await std::move(waiting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && m_pendingVehicles == pending)
        m_pendingVehicles.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*vehicles);
}

bool EurowagClient::isToday(const Instant& instant) const
{
    return amsterdamDay(instant) == amsterdamDay(m_clock.now());
}

QCoro::Task<QList<Json>> EurowagClient::requestCustomerTrips(QString vehicleId, Instant from, Instant to)
{
    const QString key = QStringLiteral("trips:%1:%2:%3").arg(vehicleId).arg(unixSeconds(from)).arg(unixSeconds(to));
    auto fetch = [this, vehicleId, from, to, alive = m_guard.ticket()]() -> QCoro::Task<QList<Json>> {
        QList<Json> trips;
        for (int offset = 0; offset < kTripOffsetLimit; offset += kTripPageSize) {
            Json params{{"monitored_object_id", vehicleId.toStdString()}, {"date_from", wireTime(from).toStdString()},
                {"date_to", wireTime(to).toStdString()}, {"limit", kTripPageSize}, {"offset", offset}};
            auto asking = callCustomerApi(QStringLiteral("trips"), std::move(params));
            const Json page = co_await std::move(asking);
            if (!alive)
                throw eurowagClientGone();
            const QList<const Json*> objects = readEurowagList(page);
            for (const Json* trip : objects)
                trips.append(*trip);
            if (objects.size() < kTripPageSize)
                break;
        }
        co_return trips;
    };
    if (isToday(to)) {
        auto running = m_coordinator.run<QList<Json>>(key, fetch);
        co_return co_await std::move(running);
    }
    auto cached = m_coordinator.runCached<QList<Json>>(key, fetch, kHistoryCacheAge);
    co_return co_await std::move(cached);
}

QCoro::Task<Json> EurowagClient::requestJourneyDay(QString vehicleId, Instant day)
{
    const QString dayText = amsterdamDay(day);
    const QString key = QStringLiteral("mobile_journey:%1:%2").arg(vehicleId, dayText);
    auto fetch = [this, vehicleId, dayText]() -> QCoro::Task<Json> {
        EurowagGatewayArgs args;
        args.params = Json{{"lang", "en"}};
        args.monitoredObjectId = vehicleId;
        args.day = dayText;
        auto asking = callGateway(QStringLiteral("mobile-journey-history-day"), std::move(args));
        co_return co_await std::move(asking);
    };
    if (isToday(day)) {
        auto running = m_coordinator.run<Json>(key, fetch);
        co_return co_await std::move(running);
    }
    auto cached = m_coordinator.runCached<Json>(key, fetch, kHistoryCacheAge);
    co_return co_await std::move(cached);
}

QCoro::Task<QList<GpsHistoryPoint>> EurowagClient::journeyHistory(QString vehicleId, Instant from, Instant to)
{
    if (m_historyDaysOff)
        co_return QList<GpsHistoryPoint>();
    struct Days {
        QList<Instant> days;
        QList<QList<GpsHistoryPoint>> points;
        qsizetype next = 0;
        bool stop = false;
    };
    auto shared = std::make_shared<Days>();
    shared->days = amsterdamDays(from, to);
    shared->points.resize(shared->days.size());
    const auto alive = m_guard.ticket();
    auto worker = [this, shared, vehicleId, alive]() -> QCoro::Task<void> {
        while (!shared->stop && shared->next < shared->days.size()) {
            const qsizetype index = shared->next++;
            std::exception_ptr failure;
            try {
                auto asking = requestJourneyDay(vehicleId, shared->days[index]);
                const Json answer = co_await std::move(asking);
                shared->points[index] = readEurowagHistoryDay(answer);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!alive)
                co_return;
            if (failure) {
                qCInfo(lcEurowag).noquote() << QStringLiteral("Eurowag history day unavailable: day=%1 error=%2")
                                                   .arg(amsterdamDay(shared->days[index]), failureText(failure));
                try {
                    std::rethrow_exception(failure);
                } catch (const EurowagGatewayUnavailableException& refused) {
                    if (refused.status() == QLatin1String("401") || refused.status() == QLatin1String("403")) {
                        shared->stop = true;
                        m_historyDaysOff = true;
                    }
                } catch (...) {
                }
            }
        }
    };
    const qsizetype workerCount = std::min<qsizetype>(3, shared->days.size());
    std::vector<QCoro::Task<void>> workers;
    for (qsizetype i = 0; i < workerCount; ++i)
        workers.push_back(worker());
    for (QCoro::Task<void>& running : workers)
        co_await std::move(running);
    if (!alive)
        throw eurowagClientGone();
    QList<GpsHistoryPoint> joined;
    for (const QList<GpsHistoryPoint>& day : shared->points) {
        if (day.isEmpty())
            continue;
        if (!joined.isEmpty() && joined.last().ignition != std::optional<bool>(false))
            joined.append(historyStopMarker(joined.last()));
        joined.append(day);
    }
    co_return joined;
}

QCoro::Task<QList<GpsHistoryPoint>> EurowagClient::routeTail(QString vehicleId, Instant from, Instant to)
{
    const Instant now = m_clock.now().toUtc();
    const Instant earliest = now.addMicros(-72 * kHourMicros);
    if (to.toUtc() < earliest)
        co_return QList<GpsHistoryPoint>();
    Instant start = from.toUtc();
    if (start < earliest)
        start = earliest;
    const std::optional<QString> frame = routeTailTimeFrame(start, now);
    if (!frame)
        co_return QList<GpsHistoryPoint>();
    const QString timeFrame = *frame;
    std::optional<Json> answer;
    try {
        auto running = m_coordinator.run<Json>(QStringLiteral("route_tail:%1:%2").arg(vehicleId, timeFrame),
            [this, vehicleId, timeFrame]() -> QCoro::Task<Json> {
                EurowagGatewayArgs args;
                args.params = Json{{"timeFrame", timeFrame.toStdString()}};
                args.monitoredObjectId = vehicleId;
                auto asking = callGateway(QStringLiteral("livemap-route-tail"), std::move(args));
                co_return co_await std::move(asking);
            });
        answer = co_await std::move(running);
    } catch (...) {
        qCInfo(lcEurowag).noquote() << QStringLiteral("Eurowag route tail unavailable: timeframe=%1 error=%2")
                                           .arg(timeFrame, failureText(std::current_exception()));
        co_return QList<GpsHistoryPoint>();
    }
    co_return readEurowagRouteTail(*answer, now);
}

QCoro::Task<QList<GpsHistoryPoint>> EurowagClient::resolveTripRoute(Json trip)
{
    QList<GpsHistoryPoint> own = buildEurowagTripPoints(trip);
    if (!m_route || !tripNeedsRoute(trip))
        co_return own;
    const std::optional<EurowagTrip> parsed = readEurowagTrip(trip);
    std::optional<QList<LatLng>> route;
    try {
        auto running = m_coordinator.runCached<QList<LatLng>>(historicalRouteKey(trip),
            [this, from = *parsed->startPosition, to = *parsed->endPosition, departure = parsed->start]() {
                return m_route(from, to, departure);
            },
            kHistoryCacheAge);
        route = co_await std::move(running);
    } catch (...) {
        qCInfo(lcEurowag).noquote() << QStringLiteral("Eurowag historical route fallback unavailable: error=%1")
                                           .arg(failureText(std::current_exception()));
        co_return own;
    }
    const bool usable = route->size() > 1
        && std::all_of(route->cbegin(), route->cend(), [](const LatLng& p) { return isValidCoordinate(p.latitude, p.longitude); });
    if (!usable)
        co_return own;
    co_return buildEurowagTripPoints(trip, *route);
}

QCoro::Task<GpsHistoryProgress> EurowagClient::reconstruct(Instant from, QList<GpsHistoryPoint> tail, Instant to,
    QList<Json> trips, GpsHistoryListening listening)
{
    const qint64 started = m_clock.now().toUtc().microsSinceEpoch() / 1000;
    struct Reconstruction {
        QList<Json> trips;
        QList<QList<GpsHistoryPoint>> points;
        QList<qsizetype> needing;
        qsizetype next = 0;
        int finished = 0;
        GpsHistoryProgress last;
    };
    auto state = std::make_shared<Reconstruction>();
    state->trips = std::move(trips);
    for (qsizetype i = 0; i < state->trips.size(); ++i) {
        state->points.append(buildEurowagTripPoints(state->trips[i]));
        if (m_route && tripNeedsRoute(state->trips[i]))
            state->needing.append(i);
    }
    const auto merged = [state, tail, from, to]() {
        const QList<GpsHistoryPoint> joined = joinTripSegments(state->points);
        if (!tail.isEmpty())
            return mergeTripsWithRouteTail(joined, from, tail, to);
        return clipAndDeduplicate(joined, from, to);
    };
    const int total = int(state->needing.size());
    if (total == 0)
        co_return deliverWholeHistory(merged(), "complete_without_reconstruction", started, m_clock, listening);
    GpsHistoryProgress first = completeEvent(merged(), 0, total);
    listening.deliver(first);
    state->last = first;
    const auto alive = m_guard.ticket();
    auto worker = [this, state, merged, listening, total, started, alive]() -> QCoro::Task<void> {
        while (!listening.isCancelled() && state->next < state->needing.size()) {
            const qsizetype tripIndex = state->needing[state->next++];
            auto resolving = resolveTripRoute(state->trips[tripIndex]);
            QList<GpsHistoryPoint> points = co_await std::move(resolving);
            if (!alive)
                co_return;
            state->points[tripIndex] = std::move(points);
            const int k = ++state->finished;
            GpsHistoryProgress event = completeEvent(merged(), k, total);
            logStage(k == total ? "complete" : "route_resolved", started, m_clock.now().toUtc().microsSinceEpoch() / 1000,
                event.points.size(), std::nullopt, k, total);
            state->last = event;
            listening.deliver(event);
        }
    };
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < std::min(3, total); ++i)
        workers.push_back(worker());
    for (QCoro::Task<void>& running : workers)
        co_await std::move(running);
    if (!alive)
        throw eurowagClientGone();
    co_return state->last;
}

QCoro::Task<GpsHistoryProgress> EurowagClient::streamHistory(GpsHistoryQuery query, GpsHistoryListening listening)
{
    if (!m_signedIn)
        throw notAuthenticated();
    const auto alive = m_guard.ticket();
    const QString vehicleId = query.vehicleId;
    const Instant from = query.from.toUtc();
    const Instant to = query.to.toUtc();
    const qint64 started = m_clock.now().toUtc().microsSinceEpoch() / 1000;
    auto days = journeyHistory(vehicleId, from, to);
    const QList<GpsHistoryPoint> journeys = co_await std::move(days);
    if (!alive)
        throw eurowagClientGone();
    if (!journeys.isEmpty())
        co_return deliverWholeHistory(clipAndDeduplicate(journeys, from, to), "mobile_complete", started, m_clock, listening);
    const Instant now = m_clock.now().toUtc();
    if (from >= now.addMicros(-72 * kHourMicros)) {
        auto tailing = routeTail(vehicleId, from, to);
        const QList<GpsHistoryPoint> tail = co_await std::move(tailing);
        if (!alive)
            throw eurowagClientGone();
        if (!tail.isEmpty())
            co_return deliverWholeHistory(clipAndDeduplicate(tail, from, to), "route_tail_complete", started, m_clock, listening);
        auto reading = requestCustomerTrips(vehicleId, from, to);
        QList<Json> trips = co_await std::move(reading);
        if (!alive)
            throw eurowagClientGone();
        logStage("customer_trips_ready", started, m_clock.now().toUtc().microsSinceEpoch() / 1000, std::nullopt, trips.size());
        auto rebuilding = reconstruct(from, {}, to, std::move(trips), std::move(listening));
        co_return co_await std::move(rebuilding);
    }
    // Older ranges: the route tail and the trips are asked together.
    auto tailing = routeTail(vehicleId, from, to);
    auto reading = requestCustomerTrips(vehicleId, from, to);
    auto asking = awaitEvery(std::move(tailing), std::move(reading));
    auto [tail, trips] = co_await std::move(asking);
    if (!alive)
        throw eurowagClientGone();
    logStage("sources_ready", started, m_clock.now().toUtc().microsSinceEpoch() / 1000, tail.size(), trips.size());
    auto rebuilding = reconstruct(from, std::move(tail), to, std::move(trips), std::move(listening));
    co_return co_await std::move(rebuilding);
}

QCoro::Task<std::optional<GpsFuelSummary>> EurowagClient::fuelSummary(QString vehicleId, Instant from, Instant to)
{
    auto reading = requestCustomerTrips(vehicleId, from, to);
    const QList<Json> trips = co_await std::move(reading);
    co_return eurowagTripsFuelSummary(trips);
}

QCoro::Task<std::optional<double>> EurowagClient::fuelLast30Days(QString vehicleId)
{
    const Instant now = m_clock.now().toUtc();
    auto summarising = fuelUsed(vehicleId, now.addSecs(-2592000), now);
    co_return co_await std::move(summarising);
}

QCoro::Task<std::optional<GpsOdometerSummary>> EurowagClient::odometerSummary(QString vehicleId, Instant from, Instant to)
{
    auto reading = requestCustomerTrips(vehicleId, from, to);
    const QList<Json> trips = co_await std::move(reading);
    co_return eurowagTripsOdometerSummary(trips);
}

QCoro::Task<std::optional<GpsPeriodTelemetry>> EurowagClient::periodTelemetry(QString vehicleId, Instant from, Instant to)
{
    auto reading = requestCustomerTrips(vehicleId, from, to);
    const QList<Json> trips = co_await std::move(reading);
    co_return GpsPeriodTelemetry{eurowagTripsFuelSummary(trips), eurowagTripsOdometerSummary(trips)};
}

QCoro::Task<Json> EurowagClient::vehicleDetail(QString vehicleId)
{
    auto running = m_coordinator.runCached<Json>(QStringLiteral("selected_vehicle_detail:") + vehicleId,
        [this, vehicleId]() -> QCoro::Task<Json> {
            EurowagGatewayArgs args;
            args.monitoredObjectId = vehicleId;
            auto asking = callGateway(QStringLiteral("livemap-vehicle-detail"), std::move(args));
            co_return co_await std::move(asking);
        },
        60s, true);
    co_return co_await std::move(running);
}

QCoro::Task<QString> EurowagClient::resolveWorkTimeDriverId(QString driverId, std::optional<QString> card,
    std::optional<QString> name)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (uuid.match(driverId).hasMatch())
        co_return driverId;
    std::optional<Json> directory;
    try {
        auto running = m_coordinator.runCached<Json>(QStringLiteral("selected_work_time_driver_directory"),
            [this]() -> QCoro::Task<Json> {
                EurowagGatewayArgs args;
                args.params = Json{{"pageNumber", 1}, {"pageSize", 100}};
                auto asking = callGateway(QStringLiteral("worktime-drivers"), std::move(args));
                co_return co_await std::move(asking);
            },
            300s, true);
        directory = co_await std::move(running);
    } catch (...) {
        co_return driverId;
    }
    struct Candidate {
        QString id;
        std::optional<QString> card;
        QString name;
    };
    QList<Candidate> candidates;
    for (const Json* entry : readEurowagList(*directory)) {
        const Json* inner = firstPresentValue(*entry, {"driver", "Driver"});
        const Json& driver = inner && inner->is_object() && !inner->empty() ? *inner : *entry;
        const Json* idValue = firstPresentValue(driver, {"id", "Id", "driverId", "DriverId"});
        const std::optional<QString> id = idValue ? readJsonText(*idValue) : std::nullopt;
        if (!id)
            continue;
        const Json* cardValue = firstPresentValue(driver, {"tachoCard", "tachocard", "TachoCard", "cardNumber", "CardNumber",
            "lastName", "LastName"});
        const Json* first = firstPresentValue(driver, {"firstName", "FirstName"});
        const Json* last = firstPresentValue(driver, {"lastName", "LastName"});
        QStringList parts;
        for (const Json* part : {first, last})
            if (part)
                if (auto text = readJsonText(*part))
                    parts.append(*text);
        candidates.append(Candidate{*id, cardValue ? normalizeTachoCardNumber(readJsonText(*cardValue)) : std::nullopt,
            normalizeMatchKey(parts.join(u' '))});
    }
    if (card)
        for (const Candidate& c : candidates)
            if (c.card == card)
                co_return c.id;
    const QString wanted = name ? normalizeMatchKey(*name) : QString();
    if (!wanted.isEmpty())
        for (const Candidate& c : candidates)
            if (c.name == wanted)
                co_return c.id;
    co_return driverId;
}

QCoro::Task<EurowagWorkTimeResult> EurowagClient::lookupWorkTime(QString vehicleId, QString driverId, std::optional<QString> card)
{
    // The clock outlives the client, whose failure after its end is answered with it.
    Clock& clock = m_clock;
    std::optional<EurowagWorkTimeResult> result;
    try {
        auto running = m_coordinator.runCached<EurowagWorkTimeResult>(
            QStringLiteral("selected_work_time:%1:%2").arg(vehicleId, driverId),
            [this, vehicleId, driverId, card, alive = m_guard.ticket()]() -> QCoro::Task<EurowagWorkTimeResult> {
                std::optional<Json> availability;
                try {
                    EurowagGatewayArgs args;
                    args.params = Json{{"pageNumber", 1}, {"pageSize", 1}};
                    args.body = Json{{"driverIds", Json::array({driverId.toStdString()})}};
                    auto asking = callGateway(QStringLiteral("worktime-driver-availability"), std::move(args));
                    const QHash<QString, Json> entries = readEurowagAvailabilityEntries(co_await std::move(asking));
                    const Json found = entries.contains(driverId) ? entries.value(driverId)
                                                                  : (entries.isEmpty() ? Json() : *entries.cbegin());
                    if (found.is_object() && !found.empty())
                        availability = found;
                } catch (...) {
                    // The vehicle detail's work times stand in.
                }
                if (!alive)
                    throw eurowagClientGone();
                if (!availability) {
                    auto reading = vehicleDetail(vehicleId);
                    const Json detail = co_await std::move(reading);
                    if (!alive)
                        throw eurowagClientGone();
                    availability = remainingFromVehicleDetail(detail, card);
                }
                EurowagWorkTimeResult read;
                read.status = availability ? GpsTelemetryFeatureStatus::available : GpsTelemetryFeatureStatus::noData;
                read.fetchedAt = m_clock.now();
                read.availability = availability;
                co_return read;
            },
            60s, true);
        result = co_await std::move(running);
    } catch (...) {
        co_return EurowagWorkTimeResult{GpsTelemetryFeatureStatus::temporarilyUnavailable, clock.now(), std::nullopt};
    }
    co_return *result;
}

QCoro::Task<EurowagScoreResult> EurowagClient::lookupDriverScore(QString vehicleId, QString card)
{
    const Instant now = m_clock.now();
    if (const auto until = m_scoreNotEntitledUntil.constFind(card); until != m_scoreNotEntitledUntil.cend() && *until > now)
        co_return EurowagScoreResult{GpsTelemetryFeatureStatus::notEntitled, now, std::nullopt};
    const auto owner = m_guard.ticket();
    std::optional<EurowagScoreResult> result;
    bool refused = false;
    try {
        auto running = m_coordinator.runCached<EurowagScoreResult>(QStringLiteral("driver_behavior:%1:%2").arg(vehicleId, card),
            [this, vehicleId, card, alive = m_guard.ticket()]() -> QCoro::Task<EurowagScoreResult> {
                const QString month = eurowagMonthKey(m_clock.now());
                std::optional<GpsDriverScore> score;
                for (const bool old : {false, true}) {
                    EurowagGatewayArgs args;
                    args.params = Json{{"month", month.toStdString()}, {"history", 0}, {"tachocard", card.toStdString()}, {"old", old}};
                    auto asking = callGateway(QStringLiteral("driver-behavior-perfect-drive-score"), std::move(args));
                    const Json answer = co_await std::move(asking);
                    if (!alive)
                        throw eurowagClientGone();
                    score = readEurowagDriverScore(answer, month, card);
                    if (score)
                        break;
                }
                if (!score) {
                    auto reading = vehicleDetail(vehicleId);
                    const Json detail = co_await std::move(reading);
                    if (!alive)
                        throw eurowagClientGone();
                    score = findScoreInVehicleDetail(detail);
                }
                EurowagScoreResult read;
                read.status = score ? GpsTelemetryFeatureStatus::available : GpsTelemetryFeatureStatus::noData;
                read.fetchedAt = m_clock.now();
                read.score = score;
                co_return read;
            },
            900s, true);
        result = co_await std::move(running);
    } catch (const EurowagRequestException& error) {
        refused = error.status() == 403;
    } catch (...) {
    }
    if (result)
        co_return *result;
    if (refused) {
        // Remembered by the client only while it lives.
        if (owner)
            m_scoreNotEntitledUntil.insert(card, now.addSecs(900));
        co_return EurowagScoreResult{GpsTelemetryFeatureStatus::notEntitled, now, std::nullopt};
    }
    co_return EurowagScoreResult{GpsTelemetryFeatureStatus::temporarilyUnavailable, now, std::nullopt};
}

QCoro::Task<std::optional<QList<GpsActivityDuration>>> EurowagClient::fetchDayActivities(QString vehicleId, QString driverId,
    std::optional<QString> card)
{
    const Instant now = m_clock.now().toUtc();
    const QString today = amsterdamDay(now);
    const auto alive = m_guard.ticket();
    std::optional<QList<GpsActivityDuration>> summary;
    try {
        EurowagGatewayArgs args;
        args.driverId = driverId;
        args.body = Json{{"range", {{"dateFrom", amsterdamDays(now, now).first().toIsoUtc().toStdString()},
                                       {"dateTo", now.toIsoUtc().toStdString()}}},
            {"timeZone", "Europe/Amsterdam"}, {"includeActivities", Json::array({"activities"})}};
        auto asking = callGateway(QStringLiteral("worktime-driver-daily-chart"), std::move(args));
        const Json chart = co_await std::move(asking);
        summary = readEurowagDailyChart(chart, today);
    } catch (...) {
    }
    if (summary || !alive)
        co_return summary;
    try {
        auto reading = vehicleDetail(vehicleId);
        const Json detail = co_await std::move(reading);
        summary = daySummaryFromVehicleDetail(detail, card);
    } catch (...) {
    }
    if (summary || !alive)
        co_return summary;
    try {
        EurowagGatewayArgs args;
        args.driverId = driverId;
        args.params = Json{{"year", today.left(4).toInt()}, {"month", today.mid(5, 2).toInt()}};
        auto asking = callGateway(QStringLiteral("worktime-driver-details"), std::move(args));
        const Json details = co_await std::move(asking);
        summary = readEurowagDriverDetailsDay(details, today);
    } catch (...) {
    }
    co_return summary;
}

QCoro::Task<std::optional<QList<GpsActivityDuration>>> EurowagClient::loadDayActivities(QString vehicleId, QString driverId,
    std::optional<QString> card)
{
    using Summary = std::optional<QList<GpsActivityDuration>>;
    auto running = m_coordinator.run<Summary>(QStringLiteral("selected_tacho_details:%1:%2").arg(vehicleId, driverId),
        [this, vehicleId, driverId, card, alive = m_guard.ticket()]() -> QCoro::Task<Summary> {
            const Instant now = m_clock.now();
            const auto seconds = [&](const Instant& then) { return (now.toUtc().microsSinceEpoch() - then.toUtc().microsSinceEpoch()) / 1000000; };
            const auto kept = m_dayActivities.constFind(driverId);
            if (kept != m_dayActivities.cend() && seconds(kept->at) < 30)
                co_return kept->summary;
            const auto failed = m_dayActivityFailures.constFind(driverId);
            if (failed != m_dayActivityFailures.cend() && seconds(*failed) < 180) {
                if (kept != m_dayActivities.cend())
                    co_return kept->summary;
                co_return std::nullopt;
            }
            auto fetching = fetchDayActivities(vehicleId, driverId, card);
            const Summary fetched = co_await std::move(fetching);
            if (!alive)
                throw eurowagClientGone();
            if (fetched && !fetched->isEmpty()) {
                m_dayActivities.insert(driverId, DayActivities{*fetched, m_clock.now()});
                m_dayActivityFailures.remove(driverId);
                co_return fetched;
            }
            m_dayActivityFailures.insert(driverId, m_clock.now());
            if (const auto last = m_dayActivities.constFind(driverId); last != m_dayActivities.cend())
                co_return last->summary;
            co_return std::nullopt;
        });
    co_return co_await std::move(running);
}

QCoro::Task<GpsVehicle> EurowagClient::enrichVehicleDetails(GpsVehicle vehicle)
{
    if (!m_signedIn || vehicle.provider != GpsProvider::eurowag || !vehicle.telemetry || vehicle.telemetry->drivers.isEmpty())
        co_return vehicle;
    const GpsDriverTachoState base = vehicle.telemetry->drivers.first();
    QString driverId = base.driverId.value_or(QString()).trimmed();
    if (driverId.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        driverId.clear();
    const std::optional<QString> card = driverStateCardNumber(&base);
    if (driverId.isEmpty()) {
        const Instant now = m_clock.now();
        EurowagScoreResult score{GpsTelemetryFeatureStatus::noDriverCard, now, std::nullopt};
        if (card)
            score.status = GpsTelemetryFeatureStatus::noData;
        co_return mergeSelectedDriverDetails(vehicle, score, EurowagWorkTimeResult{GpsTelemetryFeatureStatus::noData, now, std::nullopt},
            std::nullopt, now);
    }
    const auto alive = m_guard.ticket();
    auto resolving = resolveWorkTimeDriverId(driverId, card, base.driverName);
    const QString workTimeDriver = co_await std::move(resolving);
    if (!alive)
        throw eurowagClientGone();
    QCoro::Task<std::optional<QList<GpsActivityDuration>>> day = activitiesOrNone(loadDayActivities(vehicle.id, workTimeDriver, card));
    QCoro::Task<EurowagWorkTimeResult> work = lookupWorkTime(vehicle.id, workTimeDriver, card);
    // No conditional expression over the tasks: g++ 12 mishandles coroutine temporaries in them.
    std::optional<QCoro::Task<EurowagScoreResult>> scoring;
    if (card)
        scoring.emplace(lookupDriverScore(vehicle.id, *card));
    else
        scoring.emplace(readyScore(EurowagScoreResult{GpsTelemetryFeatureStatus::noDriverCard, m_clock.now(), std::nullopt}));
    auto awaiting = awaitEvery(std::move(*scoring), std::move(work), std::move(day));
    const auto [score, workTime, summary] = co_await std::move(awaiting);
    if (!alive)
        throw eurowagClientGone();
    co_return mergeSelectedDriverDetails(vehicle, score, workTime, summary, m_clock.now());
}

void EurowagClient::clearSession()
{
    m_coordinator.reset();
    m_pendingVehicles.reset();
    m_signedIn = false;
    m_historyDaysOff = false;
}

void EurowagClient::signOut()
{
    clearSession();
    m_lastError.reset();
    m_accountId.clear();
    m_accountLabel.clear();
    m_dayActivities.clear();
    m_dayActivityFailures.clear();
    m_scoreNotEntitledUntil.clear();
}

void EurowagClient::dispose()
{
    m_guard.advance();
    m_pendingVehicles.reset();
}

} // namespace quorvane
