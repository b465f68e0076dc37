// The JSON form of a work order's goods, pricing and arrival-geofence and predictive-ETA settings,
// whose mappings are compiled here once (see TripJson.h).

#include "work_orders/records/TripJson.h"

#include "core/models/RecordJson.h"

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Goods)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::PricingConfiguration)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TripArrivalGeofenceSettings)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TripPredictiveEtaSettings)

namespace quorvane {

Json goodsToJson(const Goods& goods)
{
    return records::toJson(goods);
}

Json pricingConfigurationToJson(const PricingConfiguration& pricing)
{
    return records::toJson(pricing);
}

Json arrivalGeofenceSettingsToJson(const TripArrivalGeofenceSettings& settings)
{
    return records::toJson(settings);
}

Json predictiveEtaSettingsToJson(const TripPredictiveEtaSettings& settings)
{
    return records::toJson(settings);
}

} // namespace quorvane
