/*
 * Checks the texts and small rules used when a route cannot be calculated or sent. Error keys go
 * through routeErrorMessage, which looks the key up in the string set it is given and fills in a
 * stop label where the key carries one. Stored stops go through hasUnresolvedTruckAccess, which
 * answers from the stop's own fields, and distances through estimatedTravelSeconds. The three
 * tests are independent and keep no state between them.
 */
#include "routing/planning/RouteErrorTexts.h"
#include "work_orders/api/RouteDraft.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

// Keys match exactly. A label after a colon is put into the sentence as text, so the range 3–4
// comes through unchanged; a key with a trailing space is not trimmed and comes back as given.
TEST(RouteErrorTexts, EveryKeyInBothLanguages)
{
    // Each row holds both languages side by side, so a key added here has to be given in both.
    const struct {
        QString key;
        QString english;
        QString bulgarian;
    } cases[] = {
        {u"tomtom_truck_access_unavailable:3–4"_s, u"No suitable truck route found near stop 3–4. Choose another truck entrance."_s,
            u"Не е намерен подходящ маршрут за камион близо до спирка 3–4. Изберете друг вход за камион."_s},
        {u"country_avoidance_required_stop:2"_s, u"Stop 2 is in an excluded country. Change the stop or the excluded countries."_s,
            u"Спирка 2 е в изключена държава. Променете спирката или изключените държави."_s},
        {u"driver_order_unavailable"_s, u"This work order is unavailable or cancelled."_s, u"Заявката е недостъпна или отменена."_s},
        {u"driver_select_linked"_s, u"Select a linked driver first"_s, u"Първо изберете свързан водач"_s},
        {u"saved_route_restore_failed"_s, u"Could not load saved route settings. Retry before editing or saving the route."_s,
            u"Запазените настройки на маршрута не се заредиха. Опитайте отново преди редактиране или запис."_s},
        {u"saved_route_save_failed"_s,
            u"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app."_s,
            u"Поръчката е записана, но настройките на маршрута не успяха да се запишат. Опитайте отново, преди да я изпратите в приложението на водача."_s},
        {u"hybrid_routing_unavailable"_s, u"Route comparison is unavailable. Check the two providers and retry."_s,
            u"Сравнението на маршрути е недостъпно. Проверете двата доставчика и опитайте отново."_s},
        {u"route_alternatives_timed_out"_s,
            u"Additional routes are taking longer than expected. Your verified route is still available. Retry to look for more alternatives."_s,
            u"Търсенето на допълнителни маршрути отнема повече време. Провереният маршрут остава достъпен. Опитайте отново за още алтернативи."_s},
        {u"route_sections_unreachable"_s, u"The route could not be made to pass the chosen road sections."_s,
            u"Маршрутът не може да бъде прекаран през избраните пътни участъци."_s},
        {u"route_calculation_timed_out"_s, u"Truck routing is taking longer than expected. Retry or choose a precise truck entrance."_s,
            u"Изчисляването на маршрута за камион отнема повече време. Опитайте отново или изберете точен вход за камиони."_s},
        {u"country_avoidance_unavailable"_s,
            u"Country avoidance is unavailable. Retry when PTV is available or change the excluded countries."_s,
            u"Избягването на държави е недостъпно. Опитайте отново, когато PTV е достъпен, или променете изключените държави."_s},
        {u"truck_route_interior_restriction"_s,
            u"An intermediate road is restricted for this truck. No verified detour was found. Retry or adjust the route."_s,
            u"Междинен път е забранен за този камион. Не е намерен проверен обход. Опитайте отново или коригирайте маршрута."_s},
        {u"truck_route_access_unresolved"_s,
            u"Choose exact delivery locations and resolve truck access before sending this route to a driver."_s,
            u"Изберете точни места за доставка и уточнете достъпа за камион, преди да изпратите маршрута към шофьор."_s},
        {u"saved_route_save_first"_s, u"Save the selected driver, route, stops and cargo before publishing to the driver app."_s,
            u"Запишете избрания шофьор, маршрут, адреси и товар преди публикуване в приложението за шофьори."_s},
        // Anything else is shown as it came, including a near miss of a key.
        {u"PTV answered 503"_s, u"PTV answered 503"_s, u"PTV answered 503"_s},
        {u"route_calculation_timed_out "_s, u"route_calculation_timed_out "_s, u"route_calculation_timed_out "_s},
        {u""_s, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routeErrorMessage(AppStrings::english(), c.key), c.english) << c.key.toStdString();
        EXPECT_EQ(routeErrorMessage(AppStrings::bulgarian(), c.key), c.bulgarian) << c.key.toStdString();
    }
    // The label is what follows the last colon.
    EXPECT_EQ(routeErrorMessage(AppStrings::english(), u"country_avoidance_required_stop:x:5"_s),
        u"Stop 5 is in an excluded country. Change the stop or the excluded countries."_s);
}

// Each way of being unresolved is tried on its own copy of a plain stop: a city-level location, a
// recorded approach on the way to the next stop, or a vehicle restriction reported by TomTom.
TEST(RouteErrorTexts, UnresolvedTruckAccessOfStoredStops)
{
    TripActivity plain;
    EXPECT_FALSE(hasUnresolvedTruckAccess(plain));
    TripActivity city = plain;
    city.isCityLevelLocation = true;
    EXPECT_TRUE(hasUnresolvedTruckAccess(city));
    TripActivity approached = plain;
    // A single entry is enough to count as unresolved.
    approached.routeAccessToNext = {Json{{"waypoint_index", 1}}};
    EXPECT_TRUE(hasUnresolvedTruckAccess(approached));
    TripActivity restricted = plain;
    restricted.routingProviderToNext = u"tomtom"_s;
    // The restriction stands second, so the whole list has to be searched and not just its first
    // entry.
    restricted.routeViolationsToNext = QList<Json>{Json{{"type", "SCHEDULE"}}, Json{{"type", "VEHICLE_RESTRICTION"}}};
    EXPECT_TRUE(hasUnresolvedTruckAccess(restricted));
    // The same violations under the other provider's name do not count, so the provider is part of
    // the rule.
    restricted.routingProviderToNext = u"ptv"_s;
    EXPECT_FALSE(hasUnresolvedTruckAccess(restricted));
}

// Metres at 80 km/h, rounded to whole seconds: 100,000 m take 1.25 h, which is 4500 s. The 11 m
// and 12 m rows lie on either side of half a second.
TEST(RouteErrorTexts, EightyKilometresAnHour)
{
    EXPECT_EQ(estimatedTravelSeconds(100000), 4500);
    EXPECT_EQ(estimatedTravelSeconds(0), 0);
    EXPECT_EQ(estimatedTravelSeconds(11), 0);  // 0.495 s
    EXPECT_EQ(estimatedTravelSeconds(12), 1);  // 0.54 s
}
