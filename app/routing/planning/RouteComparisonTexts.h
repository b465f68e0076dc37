#pragma once

// The words of the planned-versus-driven comparison: the note under the map, the off-route
// sections' button and dialog lines, and their periods and durations. No widgets.

#include "core/enums/StartupEnums.h"
#include "core/runtime/TextPair.h"
#include "routing/planning/RouteComparison.h"

#include <QString>

namespace quorvane {

// None when both lines are there (and the plan is not a reconstruction).
QString routeComparisonNote(const RouteComparison& comparison, bool hasGpsDistance, Language language);
// "Off-route section found", "Off-route sections found (n)".
QString offRouteSectionsLabel(int count, Language language);
// "20 Dec, 23:50 -> 21 Dec, 00:20 UTC", "20 Dec, 08:00-08:30 UTC", "20 Dec, 08:00 UTC".
QString offRouteSectionPeriod(const OffRouteSection& section, Language language);
// "about" this: formatApproxDuration of the section's span, "unknown time" without one.
QString offRouteSectionDuration(const OffRouteSection& section, Language language);
// More than 5 km away at its worst.
bool isSevereOffRouteSection(const OffRouteSection& section);

namespace routeComparisonTexts {
inline constexpr TextPair title{"Route comparison", "Сравнение на маршрути"};
inline constexpr TextPair exitFullscreen{"Exit fullscreen", "Изход от цял екран"};
inline constexpr TextPair refresh{"Refresh from GPS", "Обновяване от GPS"};
inline constexpr TextPair loading{"Loading GPS track…", "Зареждане на GPS следата…"};
inline constexpr TextPair error{"Error analyzing route", "Грешка при анализ на маршрута"};
inline constexpr TextPair odometerOnly{"GPS odometer distance exists for this work order, but no route-shape history was stored to compare on the map.",
    "За тази заявка има разстояние от GPS одометъра, но не е запазена история на формата на маршрута за сравнение на картата."};
inline constexpr TextPair historyRequired{"GPS route history is required to compare the planned path with the actual path.",
    "Необходима е GPS история на маршрута, за да се сравнят планираният и действителният маршрут."};
inline constexpr TextPair dialogIntro{"Use the numbered map markers to compare the GPS path with the planned route.",
    "Използвайте номерираните маркери на картата, за да сравните GPS маршрута с планирания маршрут."};
inline constexpr TextPair sectionTitle{"Off-route section ", "Участък извън маршрута "};
inline constexpr TextPair sectionText{"The truck was away from the planned route during this part of the trip.",
    "В тази част от заявката камионът е бил извън планирания маршрут."};
inline constexpr TextPair marker{"Look at map marker: ", "Вижте маркер на картата: "};
inline constexpr TextPair gap{"Worst gap from route: ", "Най-голямо отклонение от маршрута: "};
inline constexpr TextPair period{"Time period: ", "Период: "};
inline constexpr TextPair duration{"Duration: about ", "Продължителност: около "};
inline constexpr TextPair smaller{" smaller off-route sections", " по-малки участъка извън маршрута"};
} // namespace routeComparisonTexts

} // namespace quorvane
