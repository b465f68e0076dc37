#pragma once

// The check of the work order's arrival notifications before a save: with a GPS-linked truck
// they need a channel, valid recipients and the signed-in user's Gmail as sender; the recipients
// are cleaned and the sender written. A refusal opens the section and says why; the settings then
// stay as they were.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

inline constexpr TextPair kChooseArrivalChannel{"Choose at least one arrival notification channel.",
    "Изберете поне един канал за известяване при пристигане."};
inline constexpr TextPair kConnectGmailForArrivals{"Connect Gmail before enabling work order arrival emails.",
    "Свържете Gmail преди да включите имейли за пристигане по поръчка."};

struct ArrivalNotificationCheckHooks {
    // Whether the picked truck has an active GPS provider link; none until GPS provides one.
    std::function<QCoro::Task<bool>(Truck)> hasActiveTruckProviderLink = [](Truck) -> QCoro::Task<bool> { co_return false; };
    // Whether the signed-in user has a connected Gmail for the company; none until it is given.
    std::function<QCoro::Task<bool>()> gmailConnected = []() -> QCoro::Task<bool> { co_return false; };
    std::function<void(const QString&)> showError = [](const QString&) {};
};

inline constexpr TextPair kTruckNeedsGpsLinkForEta{
    "This Fleet truck needs an active GPS link before order arrival notifications can be enabled.",
    "Този камион от автопарка трябва да има активна GPS връзка, преди да се включат известията за пристигане."};
inline constexpr TextPair kArrivalGeofencesRemovedForMissingLink{
    "Work order saved. Existing arrival geofences were removed because this truck has no active GPS link.",
    "Поръчката е запазена. Съществуващите geofence-и за пристигане бяха премахнати, защото този камион няма активна GPS връзка."};
inline constexpr TextPair kArrivalGeofenceSyncFailed{"Work order saved, but arrival geofence sync failed: ",
    "Поръчката е запазена, но синхронизацията на geofence-ите за пристигане се провали: "};

// After a stored save: rebuilds the saved work order's arrival geofences through the GPS area
// (nothing without it) and tells `show` when the truck's missing GPS link removed them or the
// rebuild failed (the save stays). Never fails.
QCoro::Task<void> syncArrivalGeofencesAfterSave(ProviderContainer& account, Trip saved, Language language,
    std::function<void(const QString&)> show);

// True when the save may go on.
QCoro::Task<bool> prepareArrivalNotificationSettingsForSave(ProviderContainer& container, QString signedInUserId,
    Language language, ArrivalNotificationCheckHooks hooks);

// The same check of the predicted arrival-time notifications: they need a fleet truck with an
// active GPS link, a channel, and with e-mail valid recipients and the signed-in user's Gmail as
// sender. True when the save may go on; the settings are then cleaned (no sender without e-mail).
QCoro::Task<bool> validatePredictiveEtaSettings(ProviderContainer& container, QString signedInUserId, Language language,
    ArrivalNotificationCheckHooks hooks);

// The recipients trimmed, in lower case, empty ones left out and the first of duplicates kept;
// none when one is no e-mail address.
std::optional<QList<QString>> cleanNotificationRecipients(const QList<QString>& recipients);

} // namespace quorvane
