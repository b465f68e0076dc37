#pragma once

// Creating, stopping and e-mailing a vehicle's tracking links: the backend GPS link a link is made
// for, the row the backend receives, the readable reason of a refused creation, the recipient
// rules of the share dialog, and the tracking-link e-mail.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/sharing/SharedTrackingLinkSettings.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendSharedTrackingRepository;
class GmailService;
class SharedTrackingPublisher;

// The backend GPS link (gps_truck_provider_links) a link is created for.
struct SharedTrackingGpsLink {
    QString providerAccountId;
    QString providerVehicleId;
    QString truckId;
    std::optional<QString> vehicleIdentityId;
    friend bool operator==(const SharedTrackingGpsLink&, const SharedTrackingGpsLink&) = default;
};

inline constexpr const char* kShareAccountUnavailable = "The GPS vehicle account context is unavailable.";
inline constexpr const char* kShareAccountInactive = "The GPS account for this vehicle is no longer active.";
inline constexpr const char* kShareProviderMismatch = "The GPS vehicle provider does not match its account.";
inline constexpr const char* kShareNoBackendLink = "Configure a backend GPS vehicle link for this account before creating a live share.";
inline constexpr const char* kShareWorkOrderMismatch = "The selected work order does not match this GPS vehicle link.";
inline constexpr const char* kShareDuplicateLinks =
    "Multiple backend GPS links match this vehicle account. Resolve the duplicate links before sharing.";

// The account among `accounts` of the vehicle; StateError with one of the two texts above when
// the vehicle has no account id, there is no live picture (`accounts` none) or none matches.
GpsAccount resolveShareGpsAccount(const GpsVehicle& vehicle, const std::optional<QList<GpsAccount>>& accounts);
// The one link among `rows` (gps_truck_provider_links with their `gps_geofence_accounts` and
// `trucks` embedded) of the account's provider and login name; with `truckId`, the one of that
// truck. StateError with one of the texts above otherwise.
SharedTrackingGpsLink selectSharedTrackingGpsLink(const GpsAccount& account, const std::optional<QString>& truckId,
    const Json& rows, const GpsVehicle& vehicle);

// What the share dialog creates.
struct NewSharedTrackingLink {
    SharedTrackingAudiencePreferences preferences;
    SharedTrackingGpsLink link;
    ShareExpirationType expirationType = ShareExpirationType::duration;
    std::optional<Instant> expiresAt;
    bool notifyOnDocumentUpload = false;
    std::optional<QString> recipientEmail;
    std::optional<SharedTrackingRecipientEmailSource> recipientEmailSource;
    std::optional<QString> recipientName;
    bool shareDocuments = false;
    std::optional<QString> workOrderId;
    GpsVehicle vehicle;
    std::optional<QString> vehicleIdentityId;
};

// The `p_session` of create_shared_tracking_audience. The expiry goes out in UTC with its zone:
// the backend reads it as the instant chosen, wherever the device is.
Json newSharedTrackingRow(const NewSharedTrackingLink& share, const QString& companyId, const std::optional<QString>& createdBy);

// The reason a creation failed, as the dialog shows it (the general one for an absent text).
TextPair describeShareCreationError(const std::optional<QString>& failure);

// The trimmed text when it looks like one address, else none.
std::optional<QString> validEmailOrNull(const std::optional<QString>& text);
std::optional<QString> firstValidEmail(const std::optional<QString>& first, const std::optional<QString>& second);
// Client first, then supplier (letter case ignored), else custom; none without a valid recipient.
std::optional<SharedTrackingRecipientEmailSource> recipientEmailSourceFor(const std::optional<QString>& clientEmail,
    const std::optional<QString>& recipient, const std::optional<QString>& supplierEmail);
// Local time as d/M/yyyy HH:mm (dd.MM.yyyy HH:mm for a Bulgarian reader).
QString formatShareExpiry(const Instant& instant, Language language = Language::english);
// The page address followed by "?token=", the link's token, "&lang=" and "bg" or "en": the page
// speaks the language the link was made in.
QString sharedTrackingPublicUrl(const QUrl& pageAddress, const SharedTrackingSession& session, Language language);

// The tracking-link e-mail in one language.
struct TrackingShareEmail {
    QString subject;
    QString greeting;
    QString introduction;
    QString buttonLabel;
    QString note;
    QString footer;
};
TrackingShareEmail trackingShareEmailTexts(Language language, const QString& vehicleName, const QString& workOrderNumber,
    const QString& recipientName);
// Every inserted text, the address too, HTML-escaped.
QString buildTrackingShareEmailHtml(const TrackingShareEmail& texts, const QString& publicUrl);

inline constexpr const char* kTrackingEmailFailed = "Initial tracking-share email could not be sent";

// Sends the link to `address` from the user's Gmail and records the outcome on the link's row
// ("sent", or "failed" with kTrackingEmailFailed). True when Gmail took the message.
QCoro::Task<bool> sendTrackingShareEmail(GmailService& gmail, std::shared_ptr<BackendSharedTrackingRepository> repository,
    QUrl pageAddress, QString address, SharedTrackingSession session, QString workOrderNumber, QString vehicleName,
    QString recipientName, Language language);

// The outcome of the last create or stop.
struct SharedTrackingSessionsState {
    std::optional<SharedTrackingSession> lastSession;
    std::optional<QString> lastError;
};

// Creates and stops links through the publisher, so that a new link is fed at once and a stopped
// one no longer.
class SharedTrackingSessionsController {
public:
    explicit SharedTrackingSessionsController(std::shared_ptr<SharedTrackingPublisher> publisher) : m_publisher(std::move(publisher)) {}

    // None after a failure (its text in state().lastError).
    QCoro::Task<std::optional<SharedTrackingSession>> create(NewSharedTrackingLink share);
    QCoro::Task<bool> stop(QString sessionId);
    const SharedTrackingSessionsState& state() const { return m_state; }

private:
    std::shared_ptr<SharedTrackingPublisher> m_publisher;
    SharedTrackingSessionsState m_state;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
