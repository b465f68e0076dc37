#pragma once

// The company's shared tracking links as the application reads and writes them, and the
// publisher that feeds each live link the position of its vehicle: at most once a minute per
// link, only when the position changed, never two writes of one link at once. The publisher
// reads its links again every 5 minutes, so that a link stopped or expired elsewhere stops being
// fed; a link the backend refuses to take positions for is dropped at once.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/api/GpsLiveApi.h"
#include "gps/sharing/SharedTrackingLinkSettings.h"
#include "gps/sharing/SharedTrackingShares.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

// Active and not past its expiry (an expiry equal to now has not passed yet).
bool isLiveShare(const SharedTrackingSession& session, Instant now);
// The live vehicle's key (gpsVehicleKey) a session of this vehicle is filed under.
QString sharedTrackingSessionKey(const SharedTrackingSession& session);
// "moving" above 0.5 km/h, else "idle" with the ignition on, else "stopped".
QString vehicleStatusForShare(const GpsVehicle& vehicle);
// Position, GPS time, speed, direction, ignition and address all equal.
bool isSamePublishedPosition(const GpsVehicle& a, const GpsVehicle& b);

class BackendSharedTrackingRepository : public SharedTrackingRepository {
public:
    BackendSharedTrackingRepository(BackendClient& backend, Clock& clock) : m_backend(backend), m_clock(clock) {}

    // Active links, newest first.
    virtual QCoro::Task<QList<SharedTrackingSession>> fetchActiveSessions();
    QCoro::Task<QList<SharedTrackingSession>> fetchActiveSessionsForVehicle(QString vehicleId);
    // The signed-in user's company: StateError "User not authenticated" / "User has no company".
    QCoro::Task<QString> currentCompanyId();
    // Through create_shared_tracking_audience, which checks the link, the work order, the sender
    // and the expiry.
    virtual QCoro::Task<SharedTrackingSession> createSession(NewSharedTrackingLink share);
    // The active backend GPS link of the vehicle for `account` (and the work order's truck).
    QCoro::Task<SharedTrackingGpsLink> fetchGpsLinkCandidates(GpsAccount account, std::optional<QString> truckId, GpsVehicle vehicle);
    QCoro::Task<void> updateRecipient(QString sessionId, QString email, SharedTrackingRecipientEmailSource source);
    // The time is written in UTC with its zone.
    virtual QCoro::Task<void> recordNotificationResult(QString sessionId, QString status, std::optional<QString> error);
    virtual QCoro::Task<void> deactivateSession(QString sessionId);
    virtual QCoro::Task<void> hideDocuments(QString sessionId);
    // The link's last position; a link that is not live is refused by the backend (42501).
    virtual QCoro::Task<void> upsertLiveVehiclePosition(QString sessionId, GpsVehicle vehicle);
    virtual QCoro::Task<void> broadcastTrackingPosition(QString shareToken, GpsVehicle vehicle);

    QCoro::Task<QList<SharedTrackingDocumentChoice>> fetchDocumentChoices(QString workOrderId) override;
    QCoro::Task<QList<QString>> fetchAudienceDocumentIds(QString sessionId) override;
    QCoro::Task<SharedTrackingSession> updateAudience(QString sessionId, SharedTrackingAudiencePreferences preferences,
        bool shareDocuments, bool notifyOnDocumentUpload) override;

private:
    // Writes `values` onto the session's row.
    QCoro::Task<void> updateSession(QString sessionId, Json values);

    BackendClient& m_backend;
    Clock& m_clock;
};

class SharedTrackingPublisher : public GpsVehiclesLoadedListener {
public:
    static constexpr std::int64_t kPublishEverySeconds = 60;
    static constexpr std::int64_t kReloadEverySeconds = 300;

    struct Target {
        QString sessionId;
        QString shareToken;
        std::optional<Instant> expiresAt;
        friend bool operator==(const Target&, const Target&) = default;
    };

    SharedTrackingPublisher(std::shared_ptr<BackendSharedTrackingRepository> repository, Clock& clock);

    // Rebuilds the targets from the backend's active links; a failed read keeps them.
    QCoro::Task<void> reloadSessions();
    // Reloads when the links are older than 5 minutes, then publishes every vehicle's targets.
    QCoro::Task<void> onVehiclesUpdated(QList<GpsVehicle> vehicles);
    QCoro::Task<void> publishVehicle(GpsVehicle vehicle, QString sessionId, QString shareToken);
    // Creates the link, files it and publishes the vehicle's position at once.
    QCoro::Task<SharedTrackingSession> createSession(NewSharedTrackingLink share);
    // Marks the link inactive, then stops feeding it; a failed stop keeps it filed.
    QCoro::Task<void> stopSession(QString sessionId);
    // Forgets everything; work under way drops its result.
    void reset();

    void vehiclesLoaded(const QList<GpsVehicle>& vehicles) override;

    const QHash<QString, QList<Target>>& targets() const { return m_targets; }

private:
    void dropTarget(const QString& sessionId);

    std::shared_ptr<BackendSharedTrackingRepository> m_repository;
    Clock& m_clock;
    int m_generation = 0;
    std::optional<Instant> m_loadedAt;
    bool m_reloading = false;
    QHash<QString, QList<Target>> m_targets;
    QHash<QString, Instant> m_lastPublish;
    QHash<QString, GpsVehicle> m_lastPublished;
    QSet<QString> m_inFlight;
    AsyncGuard m_guard;
};

} // namespace quorvane
