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

} // namespace quorvane
