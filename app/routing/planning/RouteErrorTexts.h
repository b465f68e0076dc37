#pragma once

// Route planning reports its failures as short keys (in the draft's error text and the legs'
// state); screens turn a key into a sentence of the interface language here.

#include "core/shell/AppStrings.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

namespace quorvane {

// The sentence of an error key in the language of `strings`; the two keys that carry stop numbers
// ("tomtom_truck_access_unavailable:3–4", "country_avoidance_required_stop:2") name them. Any
// other text (a provider's own message) comes back unchanged.
QString routeErrorMessage(const AppStrings& strings, const QString& key);

// A stored stop whose truck access still needs a person: a city-level stop, one reached through an
// approach, or a TomTom leg that ran into a vehicle restriction.
bool hasUnresolvedTruckAccess(const TripActivity& activity);

} // namespace quorvane
