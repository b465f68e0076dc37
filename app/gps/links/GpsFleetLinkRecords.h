#pragma once

// The rows of the company's stored GPS logins (gps_geofence_accounts) and truck links
// (gps_truck_provider_links) as records, and the small rules every reader of them shares.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsEnums.h"
#include "partners/api/GpsLoadingVisitService.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quorvane {

// One stored login of the company's server. A row of gps_geofence_accounts (records::fromJson):
// texts, or whole numbers as their digits, else empty; any provider but "range_gps" and "eurowag"
// AdvanceGPS; a flag that is no truth value active. Throws FormatError without an id or with a
// date (updated_at too, which the record does not keep) that does not read. Read only.
struct GeofenceAccount {
    QUORVANE_RECORD(GeofenceAccount,
        (QString) id,
        (GpsProvider) provider,
        (QString) label,
        (QString) username,
        (bool) isActive,
        (std::optional<Instant>) createdAt)

    struct IdForm;
    struct ProviderForm;
    struct TextForm;
    struct FlagForm;
    struct DatesForm;
    template <typename Self = GeofenceAccount>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(id, IdForm), QUORVANE_JSON_FORM(provider, ProviderForm),
            QUORVANE_JSON_FORM(label, TextForm), QUORVANE_JSON_FORM(username, TextForm),
            QUORVANE_JSON_FORM(isActive, FlagForm), QUORVANE_JSON_FROM_ROW(createdAt, DatesForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

// One vehicle a stored login sees at its provider.
struct ProviderVehicleOption {
    QString providerVehicleId;
    QString providerVehicleName;
    friend bool operator==(const ProviderVehicleOption&, const ProviderVehicleOption&) = default;
};

// "range_gps" and "eurowag" name their providers; any other text is AdvanceGPS.
GpsProvider gpsProviderFromBackend(const QString& text);
QString gpsProviderToBackend(GpsProvider provider);

// A provider username as logins are compared: trimmed, lower case.
QString gpsLoginKey(const QString& username);
// The one stored login that stands for `provider` and `username` (by gpsLoginKey): the oldest of
// them, then the smallest id, so that copies stored side by side by an earlier fault all name the
// same row; none when no login matches.
std::optional<GeofenceAccount> canonicalGeofenceLogin(const QList<GeofenceAccount>& logins, GpsProvider provider,
    const QString& username);

// The login id a provider_account_id text names: the trimmed text when it is a UUID (version 1
// to 5, variant 8, 9, a or b), else its first trimmed "|"-separated part that is; none otherwise.
std::optional<QString> normalizeProviderAccountId(const std::optional<QString>& value);

// The trimmed plate, else make and model (trimmed, empty ones left out) joined by a blank; none
// when nothing is left.
std::optional<QString> truckLinkLabel(const std::optional<QString>& make, const std::optional<QString>& model,
    const std::optional<QString>& plate);

// Whether a backend error means the backend has no GPS identities yet (a missing table,
// procedure or column, or a message saying the sync procedure does not exist): the caller goes
// on without them.
bool isMissingGpsSyncFunctionError(const QString& code, const QString& message);

// The columns of a link row's joined truck and login: texts, or whole numbers as their digits,
// else none.
struct GpsLinkTruckColumns {
    QUORVANE_RECORD(GpsLinkTruckColumns,
        (std::optional<QString>) plateNumber,
        (std::optional<QString>) make,
        (std::optional<QString>) model)

    struct TextForm;
    template <typename Self = GpsLinkTruckColumns>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(plateNumber, TextForm), QUORVANE_JSON_FORM(make, TextForm),
            QUORVANE_JSON_FORM(model, TextForm)};
    }
};

struct GpsLinkLoginColumns {
    QUORVANE_RECORD(GpsLinkLoginColumns,
        (std::optional<QString>) label,
        (std::optional<QString>) provider)

    template <typename Self = GpsLinkLoginColumns>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(label, GpsLinkTruckColumns::TextForm),
            QUORVANE_JSON_FORM(provider, GpsLinkTruckColumns::TextForm)};
    }
};

// A row of gps_truck_provider_links (records::fromJson) with its truck under "trucks" and its
// login under "gps_geofence_accounts", each an object or a one-element list of one, else none.
// Texts, or whole numbers as their digits, else none; a flag that is no truth value active.
// Throws FormatError without an id or with a date that does not read.
struct GpsTruckProviderLinkRow {
    QUORVANE_RECORD(GpsTruckProviderLinkRow,
        (QString) id,
        (std::optional<QString>) companyId,
        (std::optional<QString>) truckId,
        (std::optional<QString>) providerAccountId,
        (std::optional<QString>) providerVehicleId,
        (std::optional<QString>) providerVehicleName,
        (bool) isActive,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt,
        (std::optional<GpsLinkTruckColumns>) truck,
        (std::optional<GpsLinkLoginColumns>) login)

    struct IdForm;
    struct DateForm;
    struct EmbeddedForm;
    template <typename Self = GpsTruckProviderLinkRow>
    static constexpr auto jsonFields()
    {
        using TextForm = GpsLinkTruckColumns::TextForm;
        return std::array{QUORVANE_JSON_FORM(id, IdForm), QUORVANE_JSON_FORM(companyId, TextForm),
            QUORVANE_JSON_FORM(truckId, TextForm), QUORVANE_JSON_FORM(providerAccountId, TextForm),
            QUORVANE_JSON_FORM(providerVehicleId, TextForm), QUORVANE_JSON_FORM(providerVehicleName, TextForm),
            QUORVANE_JSON_FORM(isActive, GeofenceAccount::FlagForm), QUORVANE_JSON_FORM(createdAt, DateForm),
            QUORVANE_JSON_FORM(updatedAt, DateForm), QUORVANE_JSON_KEY(truck, "trucks"),
            QUORVANE_JSON_FORM(truck, EmbeddedForm), QUORVANE_JSON_KEY(login, "gps_geofence_accounts"),
            QUORVANE_JSON_FORM(login, EmbeddedForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
};

// The link of a row: the account id its login's UUID part when there is one, else the raw value;
// the truck labelled by its plate, else make and model; the login's provider by its backend text.
GpsTruckProviderLink truckProviderLinkOf(const GpsTruckProviderLinkRow& row);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::GeofenceAccount)
QUORVANE_RECORD_JSON_EXTERN(quorvane::GpsTruckProviderLinkRow)
