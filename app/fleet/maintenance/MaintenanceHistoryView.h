#pragma once

// What the truck's maintenance history shows: the category chips, the date range of the listed
// entries, each row's category chip, the fuel purchases' figures and the refuelling summary.

#include "core/runtime/TextPair.h"
#include "finance/api/VehicleHistory.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

inline constexpr QStringView kHistoryAllCategory{u"All"};
inline constexpr QStringView kHistoryOtherCategory{u"Other"};

// "All", the company's categories in their order (blank ones and those named all or other left
// out), then "Other".
QStringList maintenanceHistoryChips(const std::optional<QStringList>& categories);
QString maintenanceHistoryChipLabel(Language language, const QString& chip);
// The feed's category for a chip: none for "All".
std::optional<QString> maintenanceHistoryCategory(const QString& chip);

// "MMM yyyy" of the newest entry, and " - " and the oldest when they fall in another month.
QString maintenanceHistoryDateRange(const QList<VehicleHistoryEntry>& entries, Language language);
// The name a row shows: the entry's description, except a maintenance record named by no more
// than its stored type ("oil_change"), which reads as that type's label ("Oil change").
QString maintenanceHistoryTitle(const VehicleHistoryEntry& entry, Language language = Language::english);

// The category a row shows beside its amount: none when blank or the description itself;
// "full_service" reads "Full service" ("Пълно обслужване" in Bulgarian), a category of the cost
// table by its label in the language, another as it is stored.
std::optional<QString> maintenanceHistoryCategoryChip(const std::optional<QString>& category, const QString& description,
    Language language = Language::english);

// The picture in front of a row, from its category in lower case, the first that matches:
// "service", "fuel", "road_tax" or "toll", "adblue", "tire", "brake", else any other work.
enum class HistoryCategoryIcon { service, fuel, toll, drop, tyre, brake, handyman };
HistoryCategoryIcon maintenanceHistoryCategoryIcon(const std::optional<QString>& category);

struct FuelEntryFigures {
    QString litres;
    QString netPrice;
    QString total;
};
// "40.000 L", "1.234560 EUR/L", "49.38 EUR"; "—" where the line lacks a positive quantity or price.
FuelEntryFigures fuelEntryFigures(const VehicleHistoryEntry& entry);

struct RefuellingTotals {
    QString currency;
    QString litres;
    QString spend;
    QString weightedPrice;
};
// One group per currency, in the order they first occur, over the expense lines.
QList<RefuellingTotals> refuellingSummary(const QList<VehicleHistoryEntry>& entries);

} // namespace quorvane
