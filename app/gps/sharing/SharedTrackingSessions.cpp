/*
 * Stores tracking links and live positions in the backend and publishes vehicle reports to the
 * links that follow them. Vehicle updates enter the publisher, which rereads the active links when
 * its list is old, finds targets by provider, account and vehicle, and for each one writes the
 * position row before broadcasting it. The publisher's maps are shared by coroutines that overlap
 * at every co_await. After a wait, code therefore checks its ticket before touching members, and
 * the generation where a reset would make its result outdated.
 */
#include "gps/sharing/SharedTrackingSessions.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "gps/accounts/GpsVehicleMerge.h"

#include <QDebug>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// An absent value becomes JSON null, so the key is still sent.
Json optionalNumber(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

Json optionalText(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

} // namespace

// A link without an expiry never runs out by time. One that expires exactly now still counts as
// live here, because only an earlier expiry ends it.
bool isLiveShare(const SharedTrackingSession& session, Instant now)
{
    return session.isActive && !session.locationStoppedAt
        && !(session.expiresAt && session.expiresAt->toUtc() < now.toUtc());
}

// Has to give the same text as gpsVehicleKey() for the same vehicle, since the publisher files
// targets under this key and looks them up by that one. Three spellings of the provider are mapped
// to the enum's names first; others pass unchanged.
QString sharedTrackingSessionKey(const SharedTrackingSession& session)
{
    QString provider = session.gpsProvider;
    if (provider == u"RangeGPS"_s)
        provider = enumName(GpsProvider::rangeGps);
    else if (provider == u"AdvanceGPS"_s)
        provider = enumName(GpsProvider::advanceGps);
    else if (provider == u"Eurowag"_s)
        provider = enumName(GpsProvider::eurowag);
    return provider + u'|' + session.gpsAccountId + u'|' + session.vehicleId;
}

// Speed is asked before ignition. A speed of 0.6 is "moving" even with the ignition off, 0.4 with
// it on is "idle", and an unknown speed with an unknown ignition is "stopped".
QString vehicleStatusForShare(const GpsVehicle& vehicle)
{
    if (vehicle.speed && *vehicle.speed > 0.5)
        return u"moving"_s;
    if (vehicle.ignition == true)
        return u"idle"_s;
    return u"stopped"_s;
}

// Compares exactly, without a tolerance, and only fields that are published. A new report time
// alone makes the position different.
bool isSamePublishedPosition(const GpsVehicle& a, const GpsVehicle& b)
{
    return a.position.latitude == b.position.latitude && a.position.longitude == b.position.longitude
        && a.lastReportAt == b.lastReportAt && a.speed == b.speed && a.direction == b.direction && a.ignition == b.ignition
        && a.address == b.address;
}

QCoro::Task<QList<SharedTrackingSession>> BackendSharedTrackingRepository::fetchActiveSessions()
{
    RestQuery query = m_backend.from(u"shared_tracking_sessions"_s);
    query.select(u"*"_s).eq(u"is_active"_s, true).order(u"created_at"_s, RestOrder::desc().nullsLast());
    const Json rows = co_await query.execute();
    co_return records::listFromJson<SharedTrackingSession>(rows);
}

QCoro::Task<QList<SharedTrackingSession>> BackendSharedTrackingRepository::fetchActiveSessionsForVehicle(QString vehicleId)
{
    RestQuery query = m_backend.from(u"shared_tracking_sessions"_s);
    query.select(u"*"_s).eq(u"is_active"_s, true).eq(u"vehicle_id"_s, vehicleId).order(u"created_at"_s, RestOrder::desc().nullsLast());
    const Json rows = co_await query.execute();
    co_return records::listFromJson<SharedTrackingSession>(rows);
}

// Throws StateError when nobody is signed in or the profile has no company, so a link is not
// created without one. An empty company id counts as none.
QCoro::Task<QString> BackendSharedTrackingRepository::currentCompanyId()
{
    const std::optional<QString> userId = signedInUserId(m_backend);
    if (!userId || userId->isEmpty())
        throw StateError(u"User not authenticated"_s);
    RestQuery query = m_backend.from(u"profiles"_s);
    query.select(u"company_id"_s).eq(u"id"_s, *userId).single();
    const Json row = co_await query.execute();
    if (!row.is_object() || !row.contains("company_id") || !row["company_id"].is_string()
        || row["company_id"].get<std::string>().empty())
        throw StateError(u"User has no company"_s);
    co_return QString::fromStdString(row["company_id"].get<std::string>());
}

QCoro::Task<SharedTrackingSession> BackendSharedTrackingRepository::createSession(NewSharedTrackingLink share)
{
    // A local reference, so the code after the wait does not reach the client through this object.
    BackendClient& backend = m_backend;
    auto reading = currentCompanyId();
    const QString companyId = co_await std::move(reading);
    std::optional<QString> createdBy;
    if (const std::optional<QString> userId = signedInUserId(backend); userId && !userId->isEmpty())
        createdBy = userId;
    Json arguments;
    arguments["p_session"] = newSharedTrackingRow(share, companyId, createdBy);
    RestQuery query = backend.rpc(u"create_shared_tracking_audience"_s, std::move(arguments));
    Json row = co_await query.execute();
    // The call may answer with the row itself or with a list holding it; both are read the same
    // way.
    if (row.is_array() && !row.empty())
        row = row[0];
    co_return records::fromJson<SharedTrackingSession>(row);
}

// Account and truck do not narrow the query; they are used only when one link is picked from the
// rows. The inner joins drop links whose account or truck row is missing, and the account itself
// must be active too.
QCoro::Task<SharedTrackingGpsLink> BackendSharedTrackingRepository::fetchGpsLinkCandidates(GpsAccount account,
    std::optional<QString> truckId, GpsVehicle vehicle)
{
    RestQuery query = m_backend.from(u"gps_truck_provider_links"_s);
    query.select(u"provider_account_id,provider_vehicle_id,truck_id,gps_geofence_accounts!inner(provider,username,is_active),"
                 u"trucks!inner(vehicle_identity_id)"_s)
        .eq(u"provider_vehicle_id"_s, vehicle.id)
        .eq(u"is_active"_s, true)
        .eq(u"gps_geofence_accounts.is_active"_s, true);
    const Json rows = co_await query.execute();
    co_return selectSharedTrackingGpsLink(account, truckId, rows, vehicle);
}

QCoro::Task<void> BackendSharedTrackingRepository::updateSession(QString sessionId, Json values)
{
    RestQuery query = m_backend.from(u"shared_tracking_sessions"_s);
    query.update(std::move(values)).eq(u"id"_s, sessionId);
    co_await query.execute();
}

QCoro::Task<void> BackendSharedTrackingRepository::updateRecipient(QString sessionId, QString email,
    SharedTrackingRecipientEmailSource source)
{
    Json values;
    values["recipient_email"] = email.toStdString();
    values["recipient_email_source"] = storedValue(source).toStdString();
    auto updating = updateSession(std::move(sessionId), std::move(values));
    co_await std::move(updating);
}

QCoro::Task<void> BackendSharedTrackingRepository::recordNotificationResult(QString sessionId, QString status,
    std::optional<QString> error)
{
    Json values;
    values["last_notification_status"] = status.toStdString();
    // Without an error an explicit null is written, which clears the message of an earlier
    // failure.
    values["last_notification_error"] = error ? Json(error->toStdString()) : Json();
    values["last_notification_at"] = m_clock.now().toIsoUtc().toStdString();
    auto updating = updateSession(std::move(sessionId), std::move(values));
    co_await std::move(updating);
}

QCoro::Task<void> BackendSharedTrackingRepository::deactivateSession(QString sessionId)
{
    Json values;
    values["is_active"] = false;
    auto updating = updateSession(std::move(sessionId), std::move(values));
    co_await std::move(updating);
}

// Both flags go in one update, so the link is not left announcing uploads of documents it no
// longer shows.
QCoro::Task<void> BackendSharedTrackingRepository::hideDocuments(QString sessionId)
{
    Json values;
    values["share_documents"] = false;
    values["notify_on_document_upload"] = false;
    auto updating = updateSession(std::move(sessionId), std::move(values));
    co_await std::move(updating);
}

QCoro::Task<void> BackendSharedTrackingRepository::upsertLiveVehiclePosition(QString sessionId, GpsVehicle vehicle)
{
    // Instants go out in UTC with their zone: read back they are the same instant anywhere.
    const Json row{{"session_id", sessionId.toStdString()}, {"latitude", vehicle.position.latitude},
        {"longitude", vehicle.position.longitude}, {"speed", optionalNumber(vehicle.speed)},
        {"direction", optionalNumber(vehicle.direction)},
        {"is_engine_on", vehicle.ignition ? Json(*vehicle.ignition) : Json()},
        {"vehicle_status", vehicleStatusForShare(vehicle).toStdString()}, {"address", optionalText(vehicle.address)},
        {"gps_timestamp", vehicle.lastReportAt ? Json(vehicle.lastReportAt->toIsoUtc().toStdString()) : Json()},
        {"updated_at", m_clock.now().toIsoUtc().toStdString()}};
    RestQuery query = m_backend.from(u"live_vehicle_positions"_s);
    // Keyed by session, so a link keeps one row that is overwritten by later positions and does
    // not grow a history.
    query.upsert(row, u"session_id"_s);
    co_await query.execute();
}

// Sends the position straight to listeners on the topic made of "tracking:" and the share token.
// The payload is smaller than the stored row: it has no engine flag and no GPS time.
QCoro::Task<void> BackendSharedTrackingRepository::broadcastTrackingPosition(QString shareToken, GpsVehicle vehicle)
{
    const Json payload{{"latitude", vehicle.position.latitude}, {"longitude", vehicle.position.longitude},
        {"speed", optionalNumber(vehicle.speed)}, {"direction", optionalNumber(vehicle.direction)},
        {"vehicle_status", vehicleStatusForShare(vehicle).toStdString()}, {"address", optionalText(vehicle.address)},
        {"updated_at", m_clock.now().toIsoUtc().toStdString()}};
    const Json body{{"messages", Json::array({Json{{"topic", (u"tracking:"_s + shareToken).toStdString()},
                                     {"event", "position_update"}, {"payload", payload}}})}};
    BackendRequest request;
    request.method = "POST";
    request.url = m_backend.endpoint("/realtime/v1/api/broadcast");
    request.headers.append(std::pair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = QByteArray::fromStdString(body.dump());
    QCoro::Task<BackendResponse> sending = m_backend.sendWithSession(std::move(request));
    const BackendResponse response = co_await std::move(sending);
    // This request is built by hand instead of through a query, so an answer outside 200 to 299 is
    // turned into an exception here.
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw BackendException::fromResponse(response.statusCode, response.reasonPhrase, response.body);
}

QCoro::Task<QList<SharedTrackingDocumentChoice>> BackendSharedTrackingRepository::fetchDocumentChoices(QString workOrderId)
{
    Json arguments;
    arguments["p_trip_id"] = workOrderId.toStdString();
    RestQuery query = m_backend.rpc(u"get_shared_tracking_document_choices"_s, std::move(arguments));
    const Json rows = co_await query.execute();
    co_return records::listFromJson<SharedTrackingDocumentChoice>(rows);
}

QCoro::Task<QList<QString>> BackendSharedTrackingRepository::fetchAudienceDocumentIds(QString sessionId)
{
    Json arguments;
    arguments["p_session_id"] = sessionId.toStdString();
    RestQuery query = m_backend.rpc(u"get_shared_tracking_audience_document_ids"_s, std::move(arguments));
    const Json ids = co_await query.execute();
    QList<QString> out;
    // Entries that are not text are skipped, not treated as an error.
    for (const Json& id : ids)
        if (id.is_string())
            out.append(QString::fromStdString(id.get<std::string>()));
    co_return out;
}

QCoro::Task<SharedTrackingSession> BackendSharedTrackingRepository::updateAudience(QString sessionId,
    SharedTrackingAudiencePreferences preferences, bool shareDocuments, bool notifyOnDocumentUpload)
{
    // The two flags are not part of the preferences record; they are added to the same JSON object
    // so that the backend gets one set of preferences.
    Json sent = records::toJson(preferences);
    sent["share_documents"] = shareDocuments;
    sent["notify_on_document_upload"] = notifyOnDocumentUpload;
    Json arguments;
    arguments["p_session_id"] = sessionId.toStdString();
    arguments["p_preferences"] = std::move(sent);
    RestQuery query = m_backend.rpc(u"update_shared_tracking_audience"_s, std::move(arguments));
    Json row = co_await query.execute();
    if (row.is_array() && !row.empty())
        row = row[0];
    co_return records::fromJson<SharedTrackingSession>(row);
}

SharedTrackingPublisher::SharedTrackingPublisher(std::shared_ptr<BackendSharedTrackingRepository> repository, Clock& clock)
    : m_repository(std::move(repository)), m_clock(clock)
{
}

// Replaces the whole target list with the links that are live now. A failed read is only logged:
// targets and load time stay as they were, so the next vehicle update finds the list still old and
// tries again.
QCoro::Task<void> SharedTrackingPublisher::reloadSessions()
{
    // The generation tells whether reset() ran during the wait, the ticket whether the publisher
    // still exists. The repository pointer is copied so that it lives through the request.
    const int generation = m_generation;
    const AsyncGuard::Ticket alive = m_guard.ticket();
    std::shared_ptr<BackendSharedTrackingRepository> repository = m_repository;
    m_reloading = true;
    QList<SharedTrackingSession> sessions;
    bool loaded = false;
    try {
        sessions = co_await repository->fetchActiveSessions();
        loaded = true;
    } catch (const std::exception& error) {
        qDebug().noquote() << "shared tracking: the links could not be read:" << error.what();
    }
    // Must come before any member is touched, because the publisher may be gone after the wait.
    if (!alive.isValid())
        co_return;
    m_reloading = false;
    // Links read before a reset belong to the state that was cleared and must not fill it again.
    if (!loaded || generation != m_generation)
        co_return;
    m_loadedAt = m_clock.now();
    m_targets.clear();
    const Instant now = m_clock.now();
    for (const SharedTrackingSession& session : sessions) {
        // The second test is stricter than isLiveShare(): a link expiring exactly now is left out
        // as well.
        if (!isLiveShare(session, now) || (session.expiresAt && session.expiresAt->toUtc() <= now.toUtc()))
            continue;
        m_targets[sharedTrackingSessionKey(session)].append(Target{session.id, session.shareToken, session.expiresAt});
    }
}

QCoro::Task<void> SharedTrackingPublisher::onVehiclesUpdated(QList<GpsVehicle> vehicles)
{
    const AsyncGuard::Ticket alive = m_guard.ticket();
    // Both instants are taken in microseconds, hence the factor of 1000000 on the interval in
    // seconds. A list that was never loaded counts as old.
    const bool stale = !m_loadedAt || m_clock.now().toUtc().microsSinceEpoch() - m_loadedAt->toUtc().microsSinceEpoch()
            >= kReloadEverySeconds * 1000000;
    // While another update is rereading the links, this one goes on with the targets already known
    // and starts no second read.
    if (stale && !m_reloading) {
        co_await reloadSessions();
        if (!alive.isValid())
            co_return;
    }
    if (m_targets.isEmpty())
        co_return;
    for (const GpsVehicle& vehicle : vehicles) {
        // A copy, since publishing waits inside the loop and a refused link is removed from the
        // map meanwhile.
        const QList<Target> targets = m_targets.value(gpsVehicleKey(vehicle));
        for (const Target& target : targets) {
            // Links can run out between two reloads, so the expiry is checked again for each
            // position.
            if (target.expiresAt && m_clock.now().toUtc() >= target.expiresAt->toUtc())
                continue;
            co_await publishVehicle(vehicle, target.sessionId, target.shareToken);
            if (!alive.isValid())
                co_return;
        }
    }
}

// Writes one position for one link unless a check drops it: a publish for the link is still
// running, the last attempt is too recent, nothing changed, or the report is older than the last
// one written. A dropped position is not queued; a later vehicle update brings the next.
QCoro::Task<void> SharedTrackingPublisher::publishVehicle(GpsVehicle vehicle, QString sessionId, QString shareToken)
{
    if (m_inFlight.contains(sessionId))
        co_return;
    const Instant now = m_clock.now();
    if (const auto last = m_lastPublish.constFind(sessionId); last != m_lastPublish.cend()
        && now.toUtc().microsSinceEpoch() - last->toUtc().microsSinceEpoch() < kPublishEverySeconds * 1000000)
        co_return;
    if (const auto previous = m_lastPublished.constFind(sessionId); previous != m_lastPublished.cend()) {
        if (isSamePublishedPosition(*previous, vehicle))
            co_return;
        // After a report of 10:05 one of 10:04 is dropped, so the vehicle does not jump back. If
        // either time is unknown, the order cannot be judged and the position goes out.
        if (previous->lastReportAt && vehicle.lastReportAt && vehicle.lastReportAt->toUtc() < previous->lastReportAt->toUtc())
            co_return;
    }
    // Both marks are set before the first wait, so an overlapping call for the same link sees
    // them. The time is that of the attempt: a failed write also waits out the interval before the
    // next try.
    m_lastPublish.insert(sessionId, now);
    m_inFlight.insert(sessionId);
    const int generation = m_generation;
    const AsyncGuard::Ticket alive = m_guard.ticket();
    std::shared_ptr<BackendSharedTrackingRepository> repository = m_repository;
    bool written = false;
    bool refused = false;
    try {
        co_await repository->upsertLiveVehiclePosition(sessionId, vehicle);
        written = true;
    } catch (const BackendException& error) {
        // The backend takes positions only for a live link of the company: this one ended.
        refused = error.code() == u"42501"_s;
    } catch (const std::exception&) {
    }
    if (!alive.isValid())
        co_return;
    // Stops further attempts for this link; without it, later updates would be refused again until
    // the next reload.
    if (refused)
        dropTarget(sessionId);
    if (written && generation == m_generation) {
        // Remembered only after a successful write. Were it set earlier, a position that failed to
        // be stored would be taken as unchanged and not sent again.
        m_lastPublished.insert(sessionId, vehicle);
        try {
            co_await repository->broadcastTrackingPosition(shareToken, vehicle);
        } catch (const std::exception&) {
        }
        if (!alive.isValid())
            co_return;
    }
    // Cleared last, so the link stays blocked during the broadcast as well as the write.
    m_inFlight.remove(sessionId);
}

// Creates the link and publishes its first position at once instead of waiting for the next
// vehicle update. An error while creating reaches the caller, but one while publishing does not,
// so the created link is still returned.
QCoro::Task<SharedTrackingSession> SharedTrackingPublisher::createSession(NewSharedTrackingLink share)
{
    const AsyncGuard::Ticket alive = m_guard.ticket();
    std::shared_ptr<BackendSharedTrackingRepository> repository = m_repository;
    // Copied first, because the share is moved into the repository call below.
    const GpsVehicle vehicle = share.vehicle;
    auto creating = repository->createSession(std::move(share));
    SharedTrackingSession created = co_await std::move(creating);
    // The link exists in the backend even if the publisher is gone, so it is returned and only the
    // local steps are skipped.
    if (!alive.isValid())
        co_return created;
    if (isLiveShare(created, m_clock.now())) {
        m_targets[sharedTrackingSessionKey(created)].append(Target{created.id, created.shareToken, created.expiresAt});
        auto publishing = publishVehicle(vehicle, created.id, created.shareToken);
        co_await std::move(publishing);
    }
    co_return created;
}

// The backend goes first: if switching the link off throws, its target stays and positions
// continue, matching a link that is still active there.
QCoro::Task<void> SharedTrackingPublisher::stopSession(QString sessionId)
{
    const AsyncGuard::Ticket alive = m_guard.ticket();
    std::shared_ptr<BackendSharedTrackingRepository> repository = m_repository;
    auto stopping = repository->deactivateSession(sessionId);
    co_await std::move(stopping);
    if (!alive.isValid())
        co_return;
    dropTarget(sessionId);
    m_lastPublish.remove(sessionId);
    m_lastPublished.remove(sessionId);
}

// The key is not known from the session id, so the lists of all vehicles are searched. Emptied
// lists are erased too, which lets onVehiclesUpdated() leave early once no target remains.
void SharedTrackingPublisher::dropTarget(const QString& sessionId)
{
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        it->removeIf([&sessionId](const Target& target) { return target.sessionId == sessionId; });
        it = it->isEmpty() ? m_targets.erase(it) : std::next(it);
    }
}

void SharedTrackingPublisher::reset()
{
    // Makes running reloads and writes discard their results when they resume, so they cannot
    // refill the maps cleared below.
    ++m_generation;
    m_targets.clear();
    m_lastPublish.clear();
    m_lastPublished.clear();
    m_inFlight.clear();
    // Without a load time the next vehicle update reads the links afresh.
    m_loadedAt.reset();
    m_reloading = false;
}

void SharedTrackingPublisher::vehiclesLoaded(const QList<GpsVehicle>& vehicles)
{
    // The caller does not wait. The list is captured by value because the task outlives this call,
    // and the ticket ties the task to the publisher's lifetime.
    startOwnedTask(m_guard.ticket(), u"sharedTrackingPublish"_s, [this, vehicles] { return onVehiclesUpdated(vehicles); });
}

} // namespace quorvane
