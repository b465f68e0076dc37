#pragma once

// Texts and icon glyphs that several GPS screens share.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsEnums.h"

#include <QString>

namespace quorvane {

inline constexpr TextPair kGpsClose{"Close", "Затвори"};
inline constexpr TextPair kGpsMore{"More", "Още"};
inline constexpr TextPair kGpsCancel{"Cancel", "Отказ"};
inline constexpr TextPair kGpsRetry{"Retry", "Опитай отново"};
inline constexpr TextPair kGpsDisconnectAll{"Disconnect all", "Прекъсни всички"};
inline constexpr TextPair kGpsAccountsTitle{"GPS accounts", "GPS акаунти"};
inline constexpr TextPair kGpsProvider{"Provider", "Доставчик"};
inline constexpr TextPair kGpsUsername{"Username", "Потребителско име"};
inline constexpr TextPair kGpsPassword{"Password", "Парола"};
inline constexpr TextPair kGpsEnable{"Enable", "Активирай"};
inline constexpr TextPair kGpsDisable{"Disable", "Деактивирай"};
inline constexpr TextPair kGpsAccountUpdateFailed{
    "Could not update this GPS account. Reconnect it if its saved login is unavailable or expired.",
    "GPS акаунтът не може да бъде променен. Свържете го отново, ако запазените данни за вход липсват или са изтекли."};
// A switched-off GPS account or backend login.
inline constexpr TextPair kGpsDisabledState{"Disabled", "Неактивен"};

namespace gpsIcon {
inline constexpr char16_t accountCircle = 0xe853;
inline constexpr char16_t pauseCircle = 0xe1a2;
inline constexpr char16_t playCircle = 0xe1c4;
inline constexpr char16_t sensors = 0xe51e;
inline constexpr char16_t radar = 0xf04e;
inline constexpr char16_t hub = 0xe9f4;
inline constexpr char16_t link = 0xe157;
inline constexpr char16_t locationOn = 0xe0c8;
} // namespace gpsIcon

} // namespace quorvane
