#pragma once

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "domain/catalogue/RoutingEnums.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quorvane {

// The vehicle (a truck alone or with its trailer) of every route, toll and truck-access request.
// Weights are whole tonnes (weight, maxAxleWeight) or kilograms (emptyWeight and the permitted
// weights); dimensions are whole centimetres.
struct TruckVehicleProfile {
    QUORVANE_RECORD(TruckVehicleProfile,
        (AxleCount) axles,
        (qint64) weight,
        (qint64) maxAxleWeight,
        (qint64) maxHeight,
        (EmissionClass) euroNorm,
        (QString) co2Class,
        (RoutingMode) routingMode,
        (bool) considerTraffic,
        (bool) avoidTolls,
        (QList<QString>) shippedHazardousGoods,
        (std::optional<QString>) tunnelCategory,
        (QList<QString>) excludeCountries,
        (FuelType) fuelType,
        (double) fuelConsumption,
        (qint64) length,
        (qint64) width,
        (qint64) heightAboveFrontAxle,
        (qint64) emptyWeight,
        (qint64) totalPermittedWeight,
        (qint64) totalTechnicallyPermittedWeight,
        (QString) profile,
        (qint64) trailerCount,
        (QList<LowEmissionZoneApproval>) lowEmissionZoneApprovals,
        (TunnelRestrictionCode) tunnelRestrictionCode)

    // The profile the editor starts with: a five-axle 40 t articulated truck.
    static TruckVehicleProfile standard();

    // Its stored form inside saved route plans (records::fromJson and records::toJson, with
    // routing/api/TruckProfileForms.h, where the forms live): the keys as declared, enumerations
    // by member name. A member missing, null or of another kind, or a name that is no member,
    // reads as the standard profile's; numbers keep their whole part (integers as they are),
    // lists their texts, approvals come in declaration order; a form that is no object is the
    // standard profile.
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    struct WholeNumberForm;
    struct TextsForm;
    struct ApprovalsForm;
    template <typename Self = TruckVehicleProfile>
    static constexpr auto jsonFields()
    {
        using records::EnumNameForm;
        return std::array{QUORVANE_JSON_LENIENT(axles), QUORVANE_JSON_FORM(axles, EnumNameForm),
            QUORVANE_JSON_LENIENT(weight), QUORVANE_JSON_FORM(weight, WholeNumberForm),
            QUORVANE_JSON_LENIENT(maxAxleWeight), QUORVANE_JSON_FORM(maxAxleWeight, WholeNumberForm),
            QUORVANE_JSON_LENIENT(maxHeight), QUORVANE_JSON_FORM(maxHeight, WholeNumberForm),
            QUORVANE_JSON_LENIENT(euroNorm), QUORVANE_JSON_FORM(euroNorm, EnumNameForm),
            QUORVANE_JSON_LENIENT(co2Class),
            QUORVANE_JSON_LENIENT(routingMode), QUORVANE_JSON_FORM(routingMode, EnumNameForm),
            QUORVANE_JSON_LENIENT(considerTraffic),
            QUORVANE_JSON_LENIENT(avoidTolls),
            QUORVANE_JSON_LENIENT(shippedHazardousGoods), QUORVANE_JSON_FORM(shippedHazardousGoods, TextsForm),
            QUORVANE_JSON_LENIENT(tunnelCategory),
            QUORVANE_JSON_LENIENT(excludeCountries), QUORVANE_JSON_FORM(excludeCountries, TextsForm),
            QUORVANE_JSON_LENIENT(fuelType), QUORVANE_JSON_FORM(fuelType, EnumNameForm),
            QUORVANE_JSON_LENIENT(fuelConsumption),
            QUORVANE_JSON_LENIENT(length), QUORVANE_JSON_FORM(length, WholeNumberForm),
            QUORVANE_JSON_LENIENT(width), QUORVANE_JSON_FORM(width, WholeNumberForm),
            QUORVANE_JSON_LENIENT(heightAboveFrontAxle), QUORVANE_JSON_FORM(heightAboveFrontAxle, WholeNumberForm),
            QUORVANE_JSON_LENIENT(emptyWeight), QUORVANE_JSON_FORM(emptyWeight, WholeNumberForm),
            QUORVANE_JSON_LENIENT(totalPermittedWeight), QUORVANE_JSON_FORM(totalPermittedWeight, WholeNumberForm),
            QUORVANE_JSON_LENIENT(totalTechnicallyPermittedWeight),
            QUORVANE_JSON_FORM(totalTechnicallyPermittedWeight, WholeNumberForm),
            QUORVANE_JSON_LENIENT(profile),
            QUORVANE_JSON_LENIENT(trailerCount), QUORVANE_JSON_FORM(trailerCount, WholeNumberForm),
            QUORVANE_JSON_LENIENT(lowEmissionZoneApprovals), QUORVANE_JSON_FORM(lowEmissionZoneApprovals, ApprovalsForm),
            QUORVANE_JSON_LENIENT(tunnelRestrictionCode), QUORVANE_JSON_FORM(tunnelRestrictionCode, EnumNameForm)};
    }
    static TruckVehicleProfile jsonDefaults() { return standard(); }
    static TruckVehicleProfile jsonNotAnObject(const nlohmann::ordered_json&) { return standard(); }

    // A multi-line summary ("Vehicle Configuration:" and one "  - " line per setting, ending with
    // a line break). The unit words are fixed labels; the numbers are printed as held.
    QString ownTextForm() const;
};

} // namespace quorvane
