#pragma once

// Texts and icon glyphs that several GPS screens share.

#include "core/backend/BackendErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsEnums.h"

#include <QString>

#include <exception>

namespace quorvane {

inline constexpr TextPair kGpsDisconnectAll{"Disconnect all", "Прекъсни всички"};
inline constexpr TextPair kGpsUsername{"Username", "Потребителско име"};
inline constexpr TextPair kGpsEnable{"Enable", "Активирай"};
inline constexpr TextPair kGpsDisable{"Disable", "Деактивирай"};
inline constexpr TextPair kGpsAccountUpdateFailed{
    "Could not update this GPS account. Reconnect it if its saved login is unavailable or expired.",
    "GPS акаунтът не може да бъде променен. Свържете го отново, ако запазените данни за вход липсват или са изтекли."};
// A switched-off GPS account or backend login.
inline constexpr TextPair kGpsDuplicateLink{"This truck or GPS vehicle already has an active link.",
    "Този камион или това GPS превозно средство вече има активна връзка."};

// A failed link save as the user reads it: the database's refusal of a second active link of a
// truck or vehicle (a save racing another) in words of its own, anything else as it came.
inline QString gpsLinkSaveFailureText(Language language, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& refused) {
        if (refused.code() == QStringLiteral("23505"))
            return kGpsDuplicateLink.pick(language);
    } catch (...) {
    }
    return failureText(failure);
}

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
