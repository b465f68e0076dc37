#pragma once

// GPS, geofences and shared tracking.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

// Fixed order: the provider index of the client factory. Stored by name; each has a display
// name (gpsProviderDisplayName).
QUORVANE_ENUM(GpsProvider, rangeGps, advanceGps, eurowag);

QUORVANE_ENUM(GpsViewMode, history, map);
QUORVANE_ENUM(GpsMobileWorkspace, live, history, geofences);
QUORVANE_ENUM(FleetGpsLinkSource, persisted, autoMatched, unassigned);
QUORVANE_ENUM(GpsFleetMatchSuggestionType, exact, fuzzy, unmatched);
QUORVANE_ENUM(GpsTelemetryFeatureStatus, available, noData, noDriverCard, notEntitled, notRequested,
              temporarilyUnavailable);
QUORVANE_ENUM(GpsHistoryErrorType, endDateBeforeStart, providerUnauthenticated, providerUnavailable,
              providerUnsupported);
QUORVANE_ENUM(GpsRoutePreviewStatus, savedPlan, followingPlannedRoute, maybeOffRoute, rerouting,
              liveRerouted, rerouteFailed);
QUORVANE_ENUM(GpsActiveOrderStage, headingToLoading, headingToUnloading, headingToMidpoint,
              headingToCustom, completed);

// Written by the backend in snake case.
QUORVANE_ENUM_TABLE(GpsEtaPredictionStatus,
    (onTime, stored("on_time")),
    (atRisk, stored("at_risk")),
    (late),
    (noDeadline, stored("no_deadline")),
    (unknown));

QUORVANE_ENUM(GpsDeviationSampleResult, onRoute, possibleDeviation, confirmedDeviation, stale,
              duplicate);
QUORVANE_ENUM(GpsRouteOriginMode, custom, truckCurrent);
QUORVANE_ENUM(GpsRouteStopRole, origin, waypoint, destination);
// Labelled as the planner panel shows them.
QUORVANE_ENUM_TABLE(GpsRoutePlannerError,
    (calculationFailed, label("Couldn't calculate the route. Try again.", "Маршрутът не може да се изчисли. Опитайте отново.")),
    (unresolvedStops, label("Select an address or valid coordinates for every stop.",
                          "Изберете адрес или валидни координати за всяка спирка.")));
QUORVANE_ENUM(GeofenceType, polygon, circle);
QUORVANE_ENUM(GeofenceStatusFilter, all, active, inactive);
QUORVANE_ENUM(GeofenceWorkspaceTab, create, manage);

// Each has its radius and English label (radiusPresetMetres, radiusPresetEnglishLabel).
QUORVANE_ENUM(RadiusPreset, km1, km5, km10, km25);

// The member name is also the camel-case JSON form; rows store workOrder in snake case.
QUORVANE_ENUM_TABLE(ShareExpirationType,
    (never),
    (workOrder, stored("work_order")),
    (duration),
    (custom));

QUORVANE_ENUM_TABLE(SharedTrackingPreset,
    (location),
    (locationEta, stored("location_eta")),
    (deliveryDetails, stored("delivery_details")));

QUORVANE_ENUM_TABLE(SharedTrackingDocumentAudienceMode,
    (allShared, stored("all_shared")),
    (selected));

QUORVANE_ENUM(SharedTrackingRecipientEmailSource, client, supplier, custom);

// The GPS dashboard header's layout, picked from the window width.
QUORVANE_ENUM(DashboardHeaderDensity, full, compact, minimal);

QUORVANE_ENUM(GpsMapHeaderMode, compactControlsOnly, full);

// The entries of the vehicle inspector's More menu, in menu order.
QUORVANE_ENUM(InspectorMoreAction, details, createGeofence);

namespace enum_detail {
inline constexpr auto gpsProviderDisplayNames = enumRows<GpsProvider, std::string_view>({
    {GpsProvider::rangeGps, "RangeGPS"},
    {GpsProvider::advanceGps, "AdvanceGPS"},
    {GpsProvider::eurowag, "Eurowag"},
});

struct RadiusPresetFields {
    int metres;
    std::string_view englishLabel;
};

inline constexpr auto radiusPresetFields = enumRows<RadiusPreset, RadiusPresetFields>({
    {RadiusPreset::km1, {1000, "1 km"}},
    {RadiusPreset::km5, {5000, "5 km"}},
    {RadiusPreset::km10, {10000, "10 km"}},
    {RadiusPreset::km25, {25000, "25 km"}},
});
} // namespace enum_detail

// "RangeGPS", "AdvanceGPS" or "Eurowag".
inline QString gpsProviderDisplayName(GpsProvider provider)
{
    return enum_detail::text(enum_detail::gpsProviderDisplayNames[enumIndex(provider)]);
}

constexpr int radiusPresetMetres(RadiusPreset preset)
{
    return enum_detail::radiusPresetFields[enumIndex(preset)].metres;
}

inline QString radiusPresetEnglishLabel(RadiusPreset preset)
{
    return enum_detail::text(enum_detail::radiusPresetFields[enumIndex(preset)].englishLabel);
}

} // namespace quorvane
