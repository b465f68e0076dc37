/*
 * Turns the error keys of route planning into sentences and tells whether a stop's truck access is
 * still open. Two constant tables hold the texts: one for keys that carry a stop label after a
 * colon, matched by prefix, and one for keys matched whole. routeErrorMessage tries them in that
 * order and passes unknown text through. hasUnresolvedTruckAccess stands apart from the tables and
 * reads the stored fields of one activity.
 */
#include "routing/planning/RouteErrorTexts.h"

#include "core/runtime/TextPair.h"

#include <array>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace route_error_texts {

// The prefix includes the colon, so a bare key without a label does not match and falls through to
// the exact table.
struct StopText {
    const char* prefix;
    // The sentence around the stop label, in both languages.
    TextPair before;
    TextPair after;
};

// Spaces around the label belong to the texts: "before" ends in one, and "after" starts with one
// only where the sentence runs on without a full stop.
const std::array<StopText, 2> stopKeys{{
    {"tomtom_truck_access_unavailable:",
        {"No suitable truck route found near stop ", "Не е намерен подходящ маршрут за камион близо до спирка "},
        {". Choose another truck entrance.", ". Изберете друг вход за камион."}},
    {"country_avoidance_required_stop:", {"Stop ", "Спирка "},
        {" is in an excluded country. Change the stop or the excluded countries.",
            " е в изключена държава. Променете спирката или изключените държави."}},
}};

struct KeyText {
    const char* key;
    TextPair text;
};

// The size is written out, so an added entry does not compile until the number is raised. Keys
// here are compared whole; one that carries a stop label belongs in stopKeys.
const std::array<KeyText, 12> plainKeys{{
    {"driver_order_unavailable", {"This work order is unavailable or cancelled.", "Заявката е недостъпна или отменена."}},
    {"driver_select_linked", {"Select a linked driver first", "Първо изберете свързан водач"}},
    {"saved_route_restore_failed",
        {"Could not load saved route settings. Retry before editing or saving the route.",
            "Запазените настройки на маршрута не се заредиха. Опитайте отново преди редактиране или запис."}},
    {"saved_route_save_failed",
        {"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app.",
            "Поръчката е записана, но настройките на маршрута не успяха да се запишат. Опитайте отново, преди да я "
            "изпратите в приложението на водача."}},
    {"hybrid_routing_unavailable",
        {"Route comparison is unavailable. Check the two providers and retry.",
            "Сравнението на маршрути е недостъпно. Проверете двата доставчика и опитайте отново."}},
    {"route_alternatives_timed_out",
        {"Additional routes are taking longer than expected. Your verified route is still available. Retry to look for "
         "more alternatives.",
            "Търсенето на допълнителни маршрути отнема повече време. Провереният маршрут остава достъпен. Опитайте "
            "отново за още алтернативи."}},
    {"route_sections_unreachable",
        {"The route could not be made to pass the chosen road sections.",
            "Маршрутът не може да бъде прекаран през избраните пътни участъци."}},
    {"route_calculation_timed_out",
        {"Truck routing is taking longer than expected. Retry or choose a precise truck entrance.",
            "Изчисляването на маршрута за камион отнема повече време. Опитайте отново или изберете точен вход за камиони."}},
    {"country_avoidance_unavailable",
        {"Country avoidance is unavailable. Retry when PTV is available or change the excluded countries.",
            "Избягването на държави е недостъпно. Опитайте отново, когато PTV е достъпен, или променете изключените "
            "държави."}},
    {"truck_route_interior_restriction",
        {"An intermediate road is restricted for this truck. No verified detour was found. Retry or adjust the route.",
            "Междинен път е забранен за този камион. Не е намерен проверен обход. Опитайте отново или коригирайте "
            "маршрута."}},
    {"truck_route_access_unresolved",
        {"Choose exact delivery locations and resolve truck access before sending this route to a driver.",
            "Изберете точни места за доставка и уточнете достъпа за камион, преди да изпратите маршрута към шофьор."}},
    {"saved_route_save_first",
        {"Save the selected driver, route, stops and cargo before publishing to the driver app.",
            "Запишете избрания шофьор, маршрут, адреси и товар преди публикуване в приложението за шофьори."}},
}};

} // namespace route_error_texts

QString routeErrorMessage(const AppStrings& strings, const QString& key)
{
    for (const auto& entry : route_error_texts::stopKeys) {
        if (key.startsWith(QLatin1String(entry.prefix))) {
            // The label is whatever follows the last colon and is not parsed, so a number and a
            // range both work: "tomtom_truck_access_unavailable:3–4" gives "No suitable truck
            // route found near stop 3–4. Choose another truck entrance." The matched prefix ends
            // in a colon, so one is found here.
            const QString label = key.mid(key.lastIndexOf(u':') + 1);
            return strings(entry.before) + label + strings(entry.after);
        }
    }
    for (const auto& entry : route_error_texts::plainKeys) {
        if (key == QLatin1String(entry.key))
            return strings(entry.text);
    }
    return key;
}

// Tests the stop's own fields first, then the leg to the next stop. A single matching violation is
// enough, and the order of the list does not matter.
bool hasUnresolvedTruckAccess(const TripActivity& activity)
{
    // Holds whichever provider routed the leg; the checks below apply to TomTom legs alone.
    if (activity.isCityLevelLocation || !activity.routeAccessToNext.isEmpty())
        return true;
    // A missing violation list counts as no violations, and this test also guards the dereference
    // in the loop.
    if (activity.routingProviderToNext != u"tomtom"_s || !activity.routeViolationsToNext)
        return false;
    for (const Json& violation : *activity.routeViolationsToNext) {
        // The list is JSON of no assured shape, so an element that is not an object, has no "type"
        // or has one that is not text is skipped and the search goes on. end() merely fills the
        // iterator for non-objects; the is_object test below keeps it from being used.
        const auto type = violation.is_object() ? violation.find("type") : violation.end();
        if (violation.is_object() && type != violation.end() && type->is_string() && *type == "VEHICLE_RESTRICTION")
            return true;
    }
    // Reached when the list is empty or holds other types of violation only: these do not mark the
    // stop as unresolved.
    return false;
}

} // namespace quorvane
