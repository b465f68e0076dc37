#pragma once

// The pricing section's own rules, apart from its widgets: the route's kilometres, the text forms
// of its amount fields, when the kilometres follow the calculated route, and what a remembered
// route price changes.

#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

class EditorPricingNotifier;

// The sum of the rows' distances to the next stop, in kilometres; a row without one counts 0.
double routeKilometers(const QList<ActivityFormRow>& rows);

// A kilometre count as its shortest text, a whole number without ".0": 120, 120.5.
QString kilometersText(double kilometers);

enum class AmountFieldKind { money, kilometers };

// The text an amount field should get so that it shows `value`, or none when it is to stay as it
// is: never while it has focus; a kilometre field whose text already reads as the value keeps it;
// a zero is an empty field unless the user typed a zero (then it takes the field's text form).
std::optional<QString> syncedAmountText(AmountFieldKind kind, double value, const QString& text, bool focused);

// A payment period's custom days as typed: a whole number, none for an empty text or one that is no
// whole number.
std::optional<qint64> customDaysFromText(const QString& text);
// The text a custom-days field should get so that it shows the period's days, or none when it is to
// stay: it already shows them (also as typed, "075" for 75), or it is empty as wanted. Wanted is
// the days for a "custom" choice with days, else the empty text.
std::optional<QString> syncedCustomDaysText(const std::optional<QString>& choice, std::optional<qint64> days,
    const QString& text);

struct DistanceAutoFillInput {
    PricingType pricingType = PricingType::rateBased;
    double totalKilometers = 0;
    double routeKilometers = 0;
    QString fieldText;
    bool fieldFocused = false;
    // The whole kilometres last written from the route, while the field still shows them.
    std::optional<qint64> lastAutoDistance;
};
// The whole kilometres to write from the calculated route, or none: only for kilometre pricing
// with a route, while the field has no focus, when no distance was entered (or the entered one is
// the last one written from the route) and the field does not already show it.
std::optional<qint64> distanceAutoFill(const DistanceAutoFillInput& input);

// What applying a remembered price wrote into the amount fields (none: left alone).
struct AppliedPriceTexts {
    std::optional<QString> fixedPrice;
    std::optional<QString> kilometers;
    std::optional<QString> rate;
    std::optional<QString> supplierPrice;
    std::optional<QString> carrierCost;
};
// Applies the suggestion of `target` to the editor's pricing. For the own order's price the
// pricing type follows the suggestion (anything but "rateBased" is per kilometre, whose price then
// is not used); the forwarded order's prices go to the supplier price or the carrier cost. The
// currency is always the suggestion's.
AppliedPriceTexts applyRoutePriceSuggestion(EditorPricingNotifier& pricing, RoutePriceSuggestionKind target,
    const RoutePriceHistoryEntry& suggestion);

} // namespace quorvane
