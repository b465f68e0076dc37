#pragma once

// The order of the live vehicles in the folder panel's lists: four orders picked from the panel's
// sort menu, and a sticky place per vehicle so that a list does not reshuffle on every live
// refresh (a vehicle keeps the place it was first given until the user picks an order again).

#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

enum class GpsVehicleSortOrder { activity, alphabetical, speed, recentlyUpdated };

inline constexpr TextPair kSortVehiclesTooltip{"Sort vehicles", "Сортирай превозните средства"};
TextPair gpsVehicleSortOrderLabel(GpsVehicleSortOrder order);

// 0 moving (over 0.1 km/h), 1 idle (ignition on, or no ignition flag and the engine turning),
// 2 stopped.
int gpsVehicleActivityRank(const GpsVehicle& vehicle);
int compareVehicleNames(const GpsVehicle& a, const GpsVehicle& b);
// Later first; a missing time goes last.
int compareNewestFirst(const std::optional<Instant>& x, const std::optional<Instant>& y);
int compareVehiclesByActivity(const GpsVehicle& a, const GpsVehicle& b);
int compareVehiclesBySortOrder(GpsVehicleSortOrder order, const GpsVehicle& a, const GpsVehicle& b);

// The panel's order state.
class GpsVehicleOrdering {
public:
    GpsVehicleSortOrder sortOrder() const { return m_order; }
    // Gives every vehicle not placed yet the next places, in the current order among themselves
    // (nothing for the alphabetical order). The panel calls it before each build.
    void assignStickyVehicleOrder(const QList<GpsVehicle>& vehicles);
    // Puts the list in the panel's order: by the places given (the alphabetical order by name),
    // a vehicle without a place by the current order; equal vehicles keep their order. Each
    // vehicle's place is looked up once.
    void sortInPanelOrder(QList<GpsVehicle>& vehicles) const;
    // The sort menu's choice: the places are given anew in that order (also for the same order).
    void changeSortOrder(GpsVehicleSortOrder order, const QList<GpsVehicle>& vehicles);

private:
    GpsVehicleSortOrder m_order = GpsVehicleSortOrder::activity;
    QHash<QString, int> m_sticky;
    int m_next = 0;
};

} // namespace quorvane
