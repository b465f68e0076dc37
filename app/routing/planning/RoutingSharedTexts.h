#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of routing show alike, each once with its English and Bulgarian form.
namespace quorvane::routingSharedTexts {

inline constexpr TextPair cachedData{"Cached data", "Кеширани данни"};
inline constexpr TextPair failed{"Could not load Traffic Ban restrictions.",
                                 "Ограниченията от Traffic Ban не можаха да се заредят."};
inline constexpr TextPair hybridExclusions{"PTV + TomTom · country exclusions", "PTV + TomTom · изключени държави"};
inline constexpr TextPair leg{"Leg ", "Участък "};
inline constexpr TextPair noRouteGeometryAvailable{"No route geometry available", "Няма налична геометрия на маршрута"};
inline constexpr TextPair trafficBans{"Traffic bans", "Забрани за движение"};
inline constexpr TextPair viewFullscreen{"View fullscreen", "Преглед на цял екран"};
inline constexpr TextPair warningsTitle{"Work-order warnings", "Предупреждения за заявки"};

} // namespace quorvane::routingSharedTexts
