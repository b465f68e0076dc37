/*
 * Holds display texts as compile-time constants, each a TextPair with the English half first and
 * the Bulgarian second. Nothing here picks a language: a screen does that when it uses a pair, as
 * CompactVehicleCard does by passing planRoute to t(). Most entries are complete labels or
 * sentences, while a few are fragments to be joined with a value, and their spaces and punctuation
 * belong to the text.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of GPS show alike, each once with its English and Bulgarian form.
namespace quorvane::gpsSharedTexts {

// Both halves are plain literals, so the compiler does not notice a swapped pair; it would simply
// show the wrong language. The Cyrillic stands directly in the source, so the encoding the file is
// saved in decides the bytes the program gets.
inline constexpr TextPair addGps{"Add GPS", "Добави GPS"};
inline constexpr TextPair backendUpdate{
    "The new sharing controls need the backend update before a link can be created.",
    "Новите настройки за споделяне изискват обновяване на сървъра преди създаване на връзка."};
inline constexpr TextPair cancelSelection{"Cancel selection", "Отмени избора"};
// The second sentence promises that a link-only share works without Gmail, so this text has to
// change together with that rule.
inline constexpr TextPair connectGmail{
    "Connect Gmail to send email or email alerts. A link-only share needs no Gmail connection.",
    "Свържете Gmail за изпращане на имейли и известия по имейл. Споделянето само с връзка не изисква Gmail."};
inline constexpr TextPair consumption{"Consumption", "Разход"};
inline constexpr TextPair copyCoordinatesToClipboard{"Copy coordinates to clipboard",
                                                     "Копирай координатите в клипборда"};
inline constexpr TextPair coverage{"Coverage", "Обхват"};
inline constexpr TextPair createGeofence{"Create Geofence", "Създай геозона"};
inline constexpr TextPair deselectAll{"Deselect All", "Премахване на избора от всички"};
// The Bulgarian adjective is in the masculine form, so it agrees only with masculine nouns.
inline constexpr TextPair disabled{"Disabled", "Неактивен"};
inline constexpr TextPair emailNotification{"Email Notification", "Имейл известие"};
inline constexpr TextPair engine{"Engine", "Двигател"};
inline constexpr TextPair engineRpm{"Engine RPM", "Обороти на двигателя"};
inline constexpr TextPair fleetAlreadyInFleet{"This plate number already exists in Fleet",
                                              "Този регистрационен номер вече съществува в автопарка"};
// The trailing space in both halves separates the label from the value joined to it; trimming it
// would run the two together.
inline constexpr TextPair formCentre{"Selected center: ", "Избран център: "};
inline constexpr TextPair formCheckingGmail{"Checking Gmail connection...", "Проверка на Gmail връзката..."};
inline constexpr TextPair formGmailAs{"Gmail connected as: ", "Gmail е свързан като: "};
inline constexpr TextPair formName{"Name (optional)", "Име (по избор)"};
inline constexpr TextPair formNameHint{"e.g., Warehouse Zone", "напр. Складова зона"};
inline constexpr TextPair formPickCentre{"Select a point on the map for the geofence center.",
                                         "Изберете точка на картата за център на геозоната."};
inline constexpr TextPair fuelLevel{"Fuel Level", "Ниво на горивото"};
inline constexpr TextPair geofences{"Geofences", "Геозони"};
inline constexpr TextPair geofencingIntegrations{"Geofencing Integrations", "Интеграции за геозони"};
inline constexpr TextPair gmailConnected{"Gmail connected", "Gmail е свързан"};
inline constexpr TextPair gpsAccounts{"GPS accounts", "GPS акаунти"};
inline constexpr TextPair gpsTracking{"GPS Tracking", "GPS проследяване"};
inline constexpr TextPair ignition{"Ignition", "Запалване"};
// Ends in a space like formCentre, for the words that follow; importToFleet is the complete label.
// The name `import` is not a reserved word, but C++20 gives it a meaning at the start of a module
// import line, so it reads best with its namespace in front.
inline constexpr TextPair import{"Import ", "Импортиране на "};
inline constexpr TextPair importToFleet{"Import to Fleet", "Импортирай в автопарка"};
inline constexpr TextPair integrations{"Integrations", "Интеграции"};
inline constexpr TextPair linkSettings{"Link settings", "Настройки на връзката"};
inline constexpr TextPair linkTruck{"Link this vehicle to a Fleet truck first",
                                    "Първо свържете превозното средство с камион от автопарка"};
inline constexpr TextPair live{"Live", "На живо"};
// The Bulgarian says "live tracking" rather than "live location", sharing its noun with
// gpsTracking and not with shareLocation.
inline constexpr TextPair liveLocation{"Live Location", "Проследяване на живо"};
inline constexpr TextPair logout{"Logout", "Изход"};
// The Bulgarian is a noun, "motion", whereas the one in `stopped` is a masculine participle, so
// the two do not fit the same slot of a longer sentence.
inline constexpr TextPair moving{"Moving", "Движение"};
// Closes the sentence that noStoredSignInStart opens, with the name in between. The languages
// split it differently: in English "not found" stands in the start, in Bulgarian it stands here.
// Using one half alone, or changing only one, breaks the Bulgarian sentence.
inline constexpr TextPair noStoredSignInEnd{". Reconnect the GPS account first.",
                                            " не са намерени. Свържете GPS акаунта отново."};
inline constexpr TextPair noStoredSignInStart{"Stored credentials not found for ",
                                              "Запазените идентификационни данни за "};
inline constexpr TextPair noVehiclesFound{"No vehicles found", "Не са намерени превозни средства"};
// The full stop in the Bulgarian halves of `off` and `on` marks an abbreviation, not the end of a
// sentence.
inline constexpr TextPair off{"Off", "Изкл."};
inline constexpr TextPair on{"On", "Вкл."};
// Labels a button on the selected CompactVehicleCard, beside the details button, so a longer text
// widens that row.
inline constexpr TextPair planRoute{"Plan Route", "Планирай маршрут"};
inline constexpr TextPair point{"Point", "Точка"};
inline constexpr TextPair provider{"Provider", "Доставчик"};
inline constexpr TextPair pushNotification{"Push Notification", "Push известие"};
inline constexpr TextPair radius{"Radius", "Радиус"};
inline constexpr TextPair removePin{"Remove pin", "Премахни точката"};
inline constexpr TextPair reviewMatches{"Review GPS to Fleet matches", "Проверка на GPS и автопарк съвпаденията"};
inline constexpr TextPair select{"Select", "Избери"};
inline constexpr TextPair selectVehicles{"Select vehicles", "Избери превозни средства"};
inline constexpr TextPair shareLocation{"Share Location", "Сподели локация"};
inline constexpr TextPair speed{"Speed", "Скорост"};
inline constexpr TextPair stopped{"Stopped", "Спрял"};
inline constexpr TextPair traffic{"Traffic", "Трафик"};

} // namespace quorvane::gpsSharedTexts
