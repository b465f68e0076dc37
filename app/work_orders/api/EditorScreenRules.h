#pragma once
// Rules of the editor screen that need no widget: which arrangement a width gets, the sections
// and steps and their keys, the driver-app hint, the route's tolls and traffic as the route
// configuration card shows them, the axle count that follows truck and trailer, and the names of
// shared driver PDFs. The widgets only render what these answer.
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "domain/workers/Worker.h"
#include "work_orders/api/ActivityFormRow.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

class ProviderContainer;

// Exactly 600 is wide; a width that is not a number too.
bool isWideEditorWidth(double width);

// The card keys of the wide arrangement in order: "basics" only for a forwarded order or an
// import page without a document.
QStringList editorSectionKeys(bool isForwarder, bool importMode, bool hasImportPayload);
// The five steps of the narrow arrangement.
QStringList editorStepKeys();
inline QString editorStepObjectName(const QString& key) { return u"mobile-work-order-step-"_qs + key; }

// Why the work order cannot go through the driver app; none: it can.
std::optional<TextPair> driverAppHint(const std::optional<Worker>& driver);
inline constexpr TextPair kSelectDriverForApp{"Select a driver to send this work order through the app.",
    "Изберете водач, за да изпратите заявката през приложението."};
inline constexpr TextPair kChooseActiveDriverForApp{"Choose an active driver to send this work order through the app.",
    "Изберете активен водач, за да изпратите заявката през приложението."};
inline constexpr TextPair kInviteDriverForApp{
    "Invite this driver from People and connect their account to send work orders in the app.",
    "Поканете този водач от „Персонал“ и свържете профила му, за да изпращате заявки през приложението."};

// --- tolls and traffic ---
// "—" for none; otherwise two decimals with "€" in the language's locale.
QString formatEuro(std::optional<double> amount, Language language);
// The country's name; a code without one is shown as it is.
QString tollCountryLabel(const QString& code, Language language);
// Per country, in first-seen order along the route: the tolls of every leg between rows in use
// whose estimate did not fail. The last row has no leg.
QList<QPair<QString, double>> tollsByCountryTotals(const QList<ActivityFormRow>& rows);
qint64 totalTravelSeconds(const QList<ActivityFormRow>& rows);
qint64 totalTrafficDelaySeconds(const QList<ActivityFormRow>& rows);
// 0 no delay, 1 light (below 5 %), 2 moderate, 3 heavy (15 % and more).
int trafficLevelFor(qint64 delaySeconds, qint64 travelSeconds);
QString trafficLevelLabel(int level, Language language);
// "59 sec", "2 min", "1h", "1h 2m"; in Bulgarian "59 сек", "2 мин", "1 ч", "1 ч 2 мин".
QString formatDurationShort(qint64 seconds, Language language);
// Whether any leg's toll estimate failed.
bool anyTollEstimateFailed(const QList<ActivityFormRow>& rows);

// --- axles ---
// The number of axles a routing profile key stands for: five for the 40 t and trailer trucks.
int axleCountForProfile(const std::optional<QString>& profileKey);
// The truck's own count (or its profile's) plus the trailer's, kept within 2..5.
int combinedAxleCount(const Truck& truck, const std::optional<Truck>& trailer);
// Writes that count into the editor's vehicle profile.
void applyVehicleAxleCount(ProviderContainer& container, const Truck& truck, const std::optional<Truck>& trailer);

// --- routing profile ---
// Whether a change of the truck's routing profile changes the route: the routing mode, tolls
// avoidance, axles, avoided countries, tunnel code or low-emission-zone approvals (weights,
// dimensions, emissions, fuel and traffic do not).
bool vehicleProfileChangesRoute(const TruckVehicleProfile& before, const TruckVehicleProfile& after);

// --- sharing ---
// Only http and https links are opened.
bool isOpenableLink(const QString& link);

// --- parties ---
// The suggestions under a party field: the customers whose name contains the text (trimmed, any
// letter case), every customer for an empty text; in list order, no limit.
QList<int> partyNameSuggestions(const QList<Customer>& customers, const QString& text);
// The rows of the shipper sheet: with an empty query every customer, otherwise those whose name or
// VAT number contains the query as typed (not trimmed), any letter case.
QList<int> shipperSheetMatches(const QList<Customer>& customers, const QString& query);
// The same of one customer.
bool shipperSheetMatch(const Customer& customer, const QString& query);
// The letter of a customer's avatar: the name's first character in capitals, "?" for none.
QString shipperAvatarLetter(const Customer& customer);

// The work order the documents panel shows: the copy with the id of `given` (or `id` without a
// record) from the loaded page of the work-order list, else from the company's list, else `given`.
// None means the order is not saved: an id found in neither list with no record is not enough.
std::optional<Trip> documentsPanelTrip(const std::optional<Trip>& given, const std::optional<QString>& id,
    const QList<Trip>& listPage, const QList<Trip>& companyList);

} // namespace quorvane
