/*
 * Picks the text shown for a route violation: a message that came with it wins, else its code is
 * looked up in a fixed table, with a general sentence as the last resort.
 */
#include "work_orders/api/RouteViolationTexts.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvane {

QString routeViolationMessage(const std::optional<QString>& code)
{
    static const std::array<std::pair<QString, QString>, 5> texts{{
        {u"SCHEDULE_VIOLATED"_s, u"Schedule constraints could not be met"_s},
        {u"WAYPOINT_VIOLATED"_s, u"Waypoint is not accessible by this vehicle"_s},
        {u"ROAD_ACCESS_RESTRICTION"_s, u"Road access restricted for this vehicle type"_s},
        {u"VEHICLE_RESTRICTION"_s, u"Vehicle dimensions or weight exceed road limits"_s},
        {u"LOW_EMISSION_ZONE"_s, u"Low emission zone restriction applies"_s},
    }};
    if (code) {
        for (const auto& [key, text] : texts) {
            // Matched exactly, case included, so "low_emission_zone" gets the general sentence
            // below, as does a missing code.
            if (key == *code)
                return text;
        }
    }
    return u"Route constraint violation"_s;
}

QString routeViolationDisplayMessage(const std::optional<QString>& code, const QString& message)
{
    return message.isEmpty() ? routeViolationMessage(code) : message;
}

} // namespace quorvane
