#pragma once

// GPS provider accounts, vehicle folders, geofences and shared tracking links.
//
// Readers default: GpsAccount.isEnabled true; Geofence.isActive true; GeofenceAlertSettings
// alertOnEnter, alertOnExit and pushNotification true; SharedTrackingSession shareDocuments and
// isActive true, sharingPreset deliveryDetails, documentAudienceMode allShared, expirationType never.
// SharedTrackingSession.gpsProvider is the provider's display label ("RangeGPS"), as stored.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "domain/catalogue/GpsEnums.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

struct GpsAccount {
    QUORVANE_RECORD(GpsAccount,
        (QString) id,
        (GpsProvider) provider,
        (QString) username,
        (QString) label,
        (bool) isDefault,
        (bool) isEnabled,
        (std::optional<Instant>) lastLogin,
        (std::optional<Instant>) createdAt)

    // Kept on the device under the field names; a missing or null flag reads as not the default
    // account and enabled.
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr std::array jsonDefaultedFields{std::string_view("isDefault"), std::string_view("isEnabled")};
    static GpsAccount jsonDefaults()
    {
        GpsAccount account;
        account.isEnabled = true;
        return account;
    }
};

struct GpsFolder {
    QUORVANE_RECORD(GpsFolder,
        (QString) id,
        (QString) companyId,
        (QString) name,
        (std::optional<QString>) color,
        (qint64) sortOrder,
        (bool) isCollapsed,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    // A folder without an order comes first and open; an order may come as a real.
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("sortOrder"), std::string_view("isCollapsed")};
};

struct TruckFolderAssignment {
    QUORVANE_RECORD(TruckFolderAssignment,
        (QString) id,
        (QString) truckId,
        (std::optional<QString>) vehicleKey,
        (QString) folderId,
        (qint64) sortOrder,
        (std::optional<Instant>) createdAt)

    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("sortOrder")};
};

struct GeofenceAlertSettings {
    QUORVANE_RECORD(GeofenceAlertSettings,
        (bool) alertOnEnter,
        (bool) alertOnExit,
        (bool) pushNotification,
        (bool) emailNotification,
        (std::optional<QString>) emailSenderUserId,
        (std::optional<QString>) webhookUrl,
        (QList<QString>) notifyEmails)

    // Stored as a camelCase object in the geofence's row; every option reads on its own, one
    // that is missing or of another type as its default, and only the texts of the list count.
    // The forms are those of the geofences' row (gps/geofences/GeofenceRepository.cpp).
    struct TextsForm;
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    template <typename Self = GeofenceAlertSettings>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(alertOnEnter), QUORVANE_JSON_LENIENT(alertOnExit),
            QUORVANE_JSON_LENIENT(pushNotification), QUORVANE_JSON_LENIENT(emailNotification),
            QUORVANE_JSON_LENIENT(emailSenderUserId), QUORVANE_JSON_LENIENT(webhookUrl),
            QUORVANE_JSON_FORM(notifyEmails, TextsForm)};
    }
    static GeofenceAlertSettings jsonDefaults()
    {
        GeofenceAlertSettings defaults;
        defaults.alertOnEnter = true;
        defaults.alertOnExit = true;
        defaults.pushNotification = true;
        return defaults;
    }
};

struct Geofence {
    QUORVANE_RECORD(Geofence,
        (QString) id,
        (QString) name,
        (GeofenceType) type,
        (QList<QMap<QString, double>>) coordinates,
        (std::optional<double>) radius,
        (std::optional<QString>) description,
        (bool) isActive,
        (QList<QString>) assignedTruckIds,
        (QList<QString>) assignedDriverIds,
        (std::optional<GeofenceAlertSettings>) alertSettings,
        (std::optional<QString>) companyId,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    // A row of geofences: fails (ArgumentError) on a row whose id or name is no text, whose type
    // is neither "circle" nor "polygon", or whose coordinates are not numeric points; any other
    // column of another type reads as its default, a list as its texts alone, alert options that
    // are no object as none. The forms live with the geofences' repository
    // (gps/geofences/GeofenceRepository.cpp), which reads and writes the rows.
    struct IdForm;
    struct NameForm;
    struct TypeForm;
    struct PointsForm;
    template <typename Self = Geofence>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(id, IdForm), QUORVANE_JSON_FORM(name, NameForm),
            QUORVANE_JSON_FORM(type, TypeForm), QUORVANE_JSON_FORM(coordinates, PointsForm), QUORVANE_JSON_LENIENT(radius),
            QUORVANE_JSON_LENIENT(description), QUORVANE_JSON_LENIENT(isActive),
            QUORVANE_JSON_FORM(assignedTruckIds, GeofenceAlertSettings::TextsForm),
            QUORVANE_JSON_FORM(assignedDriverIds, GeofenceAlertSettings::TextsForm), QUORVANE_JSON_LENIENT(alertSettings),
            QUORVANE_JSON_LENIENT(companyId), QUORVANE_JSON_LENIENT(createdAt), QUORVANE_JSON_LENIENT(updatedAt)};
    }
    static Geofence jsonDefaults()
    {
        Geofence defaults;
        defaults.isActive = true;
        return defaults;
    }
    [[noreturn]] static void jsonNotAnObject(const nlohmann::ordered_json& row);
};

struct SharedTrackingSession {
    QUORVANE_RECORD(SharedTrackingSession,
        (QString) id,
        (QString) companyId,
        (QString) vehicleId,
        (QString) vehicleName,
        (std::optional<QString>) plateNumber,
        (QString) gpsProvider,
        (QString) gpsAccountId,
        (std::optional<QString>) providerAccountId,
        (std::optional<QString>) providerVehicleId,
        (std::optional<QString>) truckId,
        (std::optional<QString>) vehicleIdentityId,
        (QString) shareToken,
        (std::optional<QString>) recipientName,
        (std::optional<QString>) recipientEmail,
        (std::optional<SharedTrackingRecipientEmailSource>) recipientEmailSource,
        (bool) shareDocuments,
        (bool) notifyOnDocumentUpload,
        (SharedTrackingPreset) sharingPreset,
        (std::optional<QString>) audienceName,
        (SharedTrackingDocumentAudienceMode) documentAudienceMode,
        (bool) teamArrivalAlerts,
        (bool) customerArrivalAlerts,
        (bool) customerArrivalEmail,
        (ShareExpirationType) expirationType,
        (std::optional<Instant>) expiresAt,
        (std::optional<QString>) tripId,
        (Instant) createdAt,
        (std::optional<Instant>) lastAccessedAt,
        (bool) isActive,
        (std::optional<QString>) createdBy,
        (std::optional<Instant>) locationStoppedAt,
        (std::optional<QString>) lastNotificationStatus,
        (std::optional<QString>) lastNotificationError,
        (std::optional<Instant>) lastNotificationAt)

    // A row of shared_tracking_sessions: its flags and modes missing or null at their defaults
    // (documents shared, active, delivery details, all shared, never expiring, no GPS login).
    static constexpr std::array jsonDefaultedFields{std::string_view("shareDocuments"),
        std::string_view("notifyOnDocumentUpload"), std::string_view("sharingPreset"),
        std::string_view("documentAudienceMode"), std::string_view("teamArrivalAlerts"),
        std::string_view("customerArrivalAlerts"), std::string_view("customerArrivalEmail"), std::string_view("isActive"),
        std::string_view("expirationType"), std::string_view("gpsAccountId")};
    static SharedTrackingSession jsonDefaults()
    {
        SharedTrackingSession session;
        session.shareDocuments = true;
        session.sharingPreset = SharedTrackingPreset::deliveryDetails;
        session.documentAudienceMode = SharedTrackingDocumentAudienceMode::allShared;
        session.isActive = true;
        session.expirationType = ShareExpirationType::never;
        return session;
    }
    [[noreturn]] static void jsonNotAnObject(const nlohmann::ordered_json& row);
};

} // namespace quorvane

// Instantiated once, in GpsRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::GpsAccount)
QUORVANE_RECORD_EXTERN(quorvane::GpsFolder)
QUORVANE_RECORD_EXTERN(quorvane::TruckFolderAssignment)
QUORVANE_RECORD_EXTERN(quorvane::GeofenceAlertSettings)
QUORVANE_RECORD_EXTERN(quorvane::Geofence)
QUORVANE_RECORD_EXTERN(quorvane::SharedTrackingSession)
