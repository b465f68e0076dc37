/*
 * Keeps the bilingual texts of the locations button, dialog and view in one place, as inline
 * constants that several source files can include without duplicate definitions.
 */
#pragma once

// What the DriverLocationsViews files share: their texts and small helpers.

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "people/DriverAppProviders.h"
#include "people/ui/DriverAppWidgets.h"

#include <QProgressBar>

namespace quorvane {

namespace driverLocationsViewsTexts {
// Serves as the button's tooltip, the window title and the heading inside the dialog, so a change
// shows in all three.
inline constexpr TextPair title{"Driver locations", "Местоположения на шофьорите"};
inline constexpr TextPair unavailable{"Location data unavailable. Retry", "Данните за местоположението не са достъпни. Опитайте отново"};
// The five minutes are only words here; the view asks isFresh() for the real limit, so the two
// have to be changed together.
inline constexpr TextPair explanation{
    "Phone locations shared privately with your company's dispatchers. Locations older than five minutes are marked stale.",
    "Местоположения на телефони, споделени само с диспечерите на компанията ви. Данните на повече от пет минути се отбелязват като остарели."};
inline constexpr TextPair empty{"No driver has enabled location sharing yet.", "Все още няма шофьор с включено споделяне."};
// This text and the next three are the card's status line, of which a card shows exactly one.
inline constexpr TextPair sharingOff{"Sharing is off", "Споделянето е изключено"};
inline constexpr TextPair recent{"Recent phone location", "Скорошно местоположение на телефона"};
inline constexpr TextPair stale{"Stale location — the phone has not supplied a recent fix",
    "Старо местоположение — телефонът не е изпратил скорошни GPS данни"};
inline constexpr TextPair waiting{"Sharing enabled — waiting for a phone location", "Споделянето е включено — изчаква се местоположение"};
// The value is appended directly to this text and the two after it, so the space at the end is
// needed.
inline constexpr TextPair captured{"Captured: ", "Заснето: "};
inline constexpr TextPair received{"Received: ", "Получено: "};
inline constexpr TextPair accuracy{"Estimated accuracy: ", "Приблизителна точност: "};
// Follows the number directly, hence the leading space: 13 becomes "13 m".
inline constexpr TextPair metres{" m", " м"};
} // namespace driverLocationsViewsTexts

} // namespace quorvane
