/*
 * Classifies vehicles for display and converts coordinates for the map, next to the English and
 * Bulgarian labels used in the popups and tooltips. Popup text asks isMovingItem first and
 * engineRunning only for a vehicle that is not moving, which yields moving, idle or stopped.
 * Everything here is inline and keeps no state, so several source files can include it without
 * clashing definitions.
 */
#pragma once

// What the parts of the live fleet map share: its texts, glyphs, colours and small helpers.

#include "gps/maps/ui/LiveFleetMap.h"

#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapPopup.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "gps/maps/ui/TodayTrailNote.h"

namespace quorvane::liveFleetMap {

using webMercator::GeoPoint;

namespace texts {
inline constexpr TextPair idle{"Idle", "На празен ход"};
inline constexpr TextPair parkedFor{"Parked for", "Паркирано от"};
inline constexpr TextPair sinceBgTime{"Since (BG time)", "От (българско време)"};
inline constexpr TextPair position{"Position", "Позиция"};
inline constexpr TextPair registration{"Reg", "Рег. номер"};
inline constexpr TextPair timeBg{"Time (BG time)", "Час (българско време)"};
inline constexpr TextPair fromBg{"From (BG time)", "От (българско време)"};
inline constexpr TextPair toBg{"To (BG time)", "До (българско време)"};
inline constexpr TextPair fitFleet{"Show all vehicles", "Покажи всички превозни средства"};
inline constexpr TextPair satellite{"Satellite", "Сателит"};
} // namespace texts

inline GeoPoint geo(LatLng p)
{
    return {p.latitude, p.longitude};
}

inline bool isMovingItem(const VehicleMapItem& item)
{
    // Either signal is enough: a status of "Driving" counts as moving even at speed 0, while a
    // speed of exactly 0.1 without such a status does not.
    return item.speed > 0.1 || item.status.compare(QStringLiteral("moving"), Qt::CaseInsensitive) == 0
        || item.status.compare(QStringLiteral("driving"), Qt::CaseInsensitive) == 0;
}

inline bool engineRunning(const VehicleMapItem& item)
{
    // A missing reading counts as off or as zero, so a vehicle that reports neither is never idle.
    return item.engineOn.value_or(false) || item.engineSpeed.value_or(0) > 0;
}

} // namespace quorvane::liveFleetMap
