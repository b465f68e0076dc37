/*
 * Holds each text as a pair, English first and Bulgarian second, which PolygonVertexMap resolves
 * through AppStrings whenever it fills its labels. Some pairs are pieces of a longer line, so
 * their outer spaces and brackets matter.
 */
#pragma once

// The texts of the polygon geofence editor and its vertex map.

#include "core/runtime/TextPair.h"

namespace quorvane::polygonTexts {

inline constexpr TextPair editPolygon{"Edit Polygon", "Редактиране на полигон"};
inline constexpr TextPair notFound{"Geofence not found", "Геозоната не е намерена"};
inline constexpr TextPair notPolygon{"This editor is only for polygon geofences", "Този редактор е само за полигонални геозони"};
// Ends in a colon and a space in both languages, so that a detail can follow directly; saveError
// has the same form.
inline constexpr TextPair loadError{"Error loading geofence: ", "Грешка при зареждане на геозоната: "};
inline constexpr TextPair tooFew{"A polygon needs at least 3 vertices", "Полигонът трябва да има поне 3 върха"};
// The limit is spelled out in both languages, as is the 3 in tooFew, so a new limit means editing
// each text.
inline constexpr TextPair tooMany{"A polygon has at most 500 vertices", "Полигонът може да има най-много 500 върха"};
inline constexpr TextPair saved{"Polygon saved successfully", "Полигонът е запазен успешно"};
inline constexpr TextPair saveError{"Error saving polygon: ", "Грешка при запазване на полигона: "};
// Two halves around a number: with 4 between them they read "Polygon (4 vertices)".
inline constexpr TextPair polygonStart{"Polygon (", "Полигон ("};
inline constexpr TextPair polygonEnd{" vertices)", " върха)"};
inline constexpr TextPair clearAll{"Clear All Vertices", "Изчистване на всички върхове"};
inline constexpr TextPair clearText{"Are you sure you want to remove all vertices? This cannot be undone.",
    "Сигурни ли сте, че искате да премахнете всички върхове? Това действие не може да бъде отменено."};
inline constexpr TextPair savePolygon{"Save Polygon", "Запази полигон"};
inline constexpr TextPair hint{"Tap on the map to add vertices. Drag markers to adjust. Long-press a marker to remove it.",
    "Докоснете картата, за да добавите върхове. Плъзнете маркерите за корекция. Задръжте маркер, за да го премахнете."};
inline constexpr TextPair fit{"Fit to vertices", "Побери всички върхове"};
// The legend cuts these three names off with an ellipsis beyond 96 px.
inline constexpr TextPair first{"First vertex", "Първи връх"};
inline constexpr TextPair middle{"Middle vertices", "Средни върхове"};
inline constexpr TextPair last{"Last vertex", "Последен връх"};

} // namespace quorvane::polygonTexts
