/*
 * Compares vehicles and remembers the place each was given in the panel. The comparators return a
 * negative, zero or positive int and are chained, the next one deciding when the one before gives
 * 0. GpsVehicleOrdering uses them to hand out places to new vehicles, then sorts by those places,
 * so changing speeds and report times do not move a vehicle already placed. The alphabetical order
 * uses no places. assignStickyVehicleOrder() has to run before sortInPanelOrder() for new vehicles
 * to have a place.
 */
#include "gps/folders/GpsVehicleOrdering.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// Brings a 64-bit difference down to an int without cutting it: one hour is 3,600,000,000
// microseconds, more than a 32-bit int holds.
int sign(qint64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareTexts(const QString& a, const QString& b)
{
    return sign(a.compare(b, Qt::CaseSensitive));
}

int speedDescending(const GpsVehicle& a, const GpsVehicle& b)
{
    // A missing speed counts as 0, so it ties with a standing vehicle.
    const double x = a.speed.value_or(0);
    const double y = b.speed.value_or(0);
    return x == y ? 0 : (x > y ? -1 : 1);
}

int rankAscending(const GpsVehicle& a, const GpsVehicle& b)
{
    return gpsVehicleActivityRank(a) - gpsVehicleActivityRank(b);
}

} // namespace

TextPair gpsVehicleSortOrderLabel(GpsVehicleSortOrder order)
{
    switch (order) {
    case GpsVehicleSortOrder::activity:
        return {"State", "Състояние"};
    case GpsVehicleSortOrder::alphabetical:
        return {"A-Z", "А-Я"};
    case GpsVehicleSortOrder::speed:
        return {"Speed", "Скорост"};
    case GpsVehicleSortOrder::recentlyUpdated:
        // Leaves the switch for the shared return below, so the function returns a label on every
        // path.
        break;
    }
    return {"Recently updated", "Скорошно обновяване"};
}

int gpsVehicleActivityRank(const GpsVehicle& vehicle)
{
    // Speed outranks the ignition flag: 5 km/h with the ignition off is still moving, while
    // exactly 0.1 is not.
    if (vehicle.speed.value_or(0) > 0.1)
        return 0;
    // The engine speed counts just when the flag is missing. Ignition off with 800 rpm gives 2; no
    // flag with 800 rpm gives 1.
    if (!vehicle.ignition)
        return vehicle.engineRpm && *vehicle.engineRpm > 0 ? 1 : 2;
    return *vehicle.ignition ? 1 : 2;
}

int compareVehicleNames(const GpsVehicle& a, const GpsVehicle& b)
{
    // Case and outer spaces are ignored, so " Truck 7" and "truck 7" tie and the key decides. That
    // keeps vehicles of the same name in a steady order.
    if (const int names = compareTexts(a.name.trimmed().toLower(), b.name.trimmed().toLower()))
        return names;
    return compareTexts(a.key(), b.key());
}

int compareNewestFirst(const std::optional<Instant>& x, const std::optional<Instant>& y)
{
    if (!x && !y)
        return 0;
    if (!x)
        return 1;
    if (!y)
        return -1;
    // The operands are swapped to put the later time first: x at 100 and y at 300 give +200, so 1,
    // and y comes before x.
    return sign(y->toUtc().microsSinceEpoch() - x->toUtc().microsSinceEpoch());
}

int compareVehiclesByActivity(const GpsVehicle& a, const GpsVehicle& b)
{
    if (const int rank = rankAscending(a, b))
        return rank;
    if (const int speed = speedDescending(a, b))
        return speed;
    if (const int newest = compareNewestFirst(a.lastReportAt, b.lastReportAt))
        return newest;
    return compareVehicleNames(a, b);
}

int compareVehiclesBySortOrder(GpsVehicleSortOrder order, const GpsVehicle& a, const GpsVehicle& b)
{
    switch (order) {
    case GpsVehicleSortOrder::activity:
        return compareVehiclesByActivity(a, b);
    case GpsVehicleSortOrder::alphabetical:
        return compareVehicleNames(a, b);
    case GpsVehicleSortOrder::speed:
        // The rank still matters among equal speeds: of two vehicles at 0, the idling one comes
        // before the stopped one.
        if (const int speed = speedDescending(a, b))
            return speed;
        if (const int rank = rankAscending(a, b))
            return rank;
        return compareVehicleNames(a, b);
    case GpsVehicleSortOrder::recentlyUpdated:
        break;
    }
    if (const int newest = compareNewestFirst(a.lastReportAt, b.lastReportAt))
        return newest;
    if (const int rank = rankAscending(a, b))
        return rank;
    return compareVehicleNames(a, b);
}

void GpsVehicleOrdering::assignStickyVehicleOrder(const QList<GpsVehicle>& vehicles)
{
    if (m_order == GpsVehicleSortOrder::alphabetical)
        return;
    QList<const GpsVehicle*> unplaced;
    QSet<QString> seen;
    for (const GpsVehicle& vehicle : vehicles) {
        const QString key = vehicle.key();
        // A key listed twice gets one place, from its first entry; a second would use up a number
        // and overwrite the first.
        if (!m_sticky.contains(key) && !seen.contains(key)) {
            seen.insert(key);
            unplaced.append(&vehicle);
        }
    }
    std::stable_sort(unplaced.begin(), unplaced.end(), [this](const GpsVehicle* a, const GpsVehicle* b) {
        return compareVehiclesBySortOrder(m_order, *a, *b) < 0;
    });
    // Numbers continue after those already given: with places 0 to 4 taken, two new vehicles get 5
    // and 6, even if the current order would rank them higher.
    for (const GpsVehicle* vehicle : unplaced)
        m_sticky.insert(vehicle->key(), m_next++);
}

void GpsVehicleOrdering::sortInPanelOrder(QList<GpsVehicle>& vehicles) const
{
    if (vehicles.size() < 2)
        return;
    // Each vehicle's sticky place (-1 for none), beside its index.
    std::vector<std::pair<int, qsizetype>> places;
    places.reserve(size_t(vehicles.size()));
    // Pairs are sorted in place of the vehicles, so the indices stay valid while the comparator
    // reads through them.
    for (qsizetype i = 0; i < vehicles.size(); ++i)
        places.emplace_back(m_order == GpsVehicleSortOrder::alphabetical ? -1 : m_sticky.value(vehicles[i].key(), -1), i);
    std::stable_sort(places.begin(), places.end(), [&](const auto& x, const auto& y) {
        const GpsVehicle& a = vehicles[x.second];
        const GpsVehicle& b = vehicles[y.second];
        if (m_order == GpsVehicleSortOrder::alphabetical)
            return compareVehicleNames(a, b) < 0;
        if (x.first < 0 || y.first < 0)
            return compareVehiclesBySortOrder(m_order, a, b) < 0;
        return x.first < y.first;
    });
    QList<GpsVehicle> sorted;
    sorted.reserve(vehicles.size());
    // Moved out only after sorting is done; each index occurs once, so no vehicle is taken twice.
    for (const auto& place : places)
        sorted.append(std::move(vehicles[place.second]));
    vehicles = std::move(sorted);
}

void GpsVehicleOrdering::changeSortOrder(GpsVehicleSortOrder order, const QList<GpsVehicle>& vehicles)
{
    // Set before the places are given, because assignStickyVehicleOrder() sorts by m_order. For
    // the alphabetical order it returns at once and the cleared map stays empty.
    m_order = order;
    m_sticky.clear();
    m_next = 0;
    assignStickyVehicleOrder(vehicles);
}

} // namespace quorvane
