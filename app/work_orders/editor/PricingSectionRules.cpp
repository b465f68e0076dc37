/*
 * Converts between pricing values and the texts of their fields, in plain functions that keep no
 * state. For the synced texts, an empty optional means "leave the field alone", while an empty
 * string is a real answer that clears it. Kilometres and custom days are compared as numbers too,
 * so a value typed in another form is not rewritten. applyRoutePriceSuggestion is the one function
 * that changes something: it writes to the notifier and returns the texts that go with what it
 * wrote.
 */
#include "work_orders/editor/PricingSectionRules.h"

#include "core/format/NumberFormat.h"
#include "core/util/NumberText.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QLocale>

#include <cmath>

namespace quorvane {

double routeKilometers(const QList<ActivityFormRow>& rows)
{
    double metres = 0;
    for (const ActivityFormRow& row : rows)
        metres += row.distanceToNext.value_or(0.0);
    return metres / 1000.0;
}

QString kilometersText(double kilometers)
{
    QString text = QString::number(kilometers, 'g', QLocale::FloatingPointShortest);
    if (text.endsWith(u".0"))
        text.chop(2);
    return text;
}

namespace {

QString amountText(AmountFieldKind kind, double value)
{
    return kind == AmountFieldKind::kilometers ? kilometersText(value) : formatFixed(value, 2);
}

} // namespace

std::optional<QString> syncedAmountText(AmountFieldKind kind, double value, const QString& text, bool focused)
{
    if (focused)
        return std::nullopt;
    const std::optional<double> typed = parseDecimalText(text);
    // Kilometres are compared as numbers, so "120.0" stays while the value is 120. Money skips
    // this test and is brought to two decimals: "12" becomes "12.00".
    if (kind == AmountFieldKind::kilometers && typed && *typed == value)
        return std::nullopt;
    // Starts empty, so a value of 0 clears a leftover "5", while a typed "0" in a money field
    // becomes "0.00".
    QString wanted;
    if (value != 0)
        wanted = amountText(kind, value);
    else if (!text.isEmpty() && typed && *typed == 0)
        wanted = amountText(kind, 0);
    if (wanted == text)
        return std::nullopt;
    return wanted;
}

std::optional<qint64> distanceAutoFill(const DistanceAutoFillInput& input)
{
    if (input.pricingType != PricingType::kilometerBased || !(input.routeKilometers > 0) || input.fieldFocused)
        return std::nullopt;
    const auto rounded = static_cast<qint64>(std::round(input.routeKilometers));
    const std::optional<double> typed = parseDecimalText(input.fieldText);
    // With 121 as the last automatic distance and "121" still in the field, a route of 135.2 km
    // gives 135. If the field reads "130" instead and the total is above 0, the entered distance
    // is kept.
    const bool followsRoute = !(input.totalKilometers > 0)
        || (input.lastAutoDistance && typed && *typed == static_cast<double>(*input.lastAutoDistance));
    if (!followsRoute || (typed && *typed == static_cast<double>(rounded)))
        return std::nullopt;
    return rounded;
}

AppliedPriceTexts applyRoutePriceSuggestion(EditorPricingNotifier& pricing, RoutePriceSuggestionKind target,
    const RoutePriceHistoryEntry& suggestion)
{
    AppliedPriceTexts texts;
    switch (target) {
    case RoutePriceSuggestionKind::standardSupplier: {
        const bool fixed = suggestion.pricingType == u"rateBased";
        pricing.setPricingType(fixed ? PricingType::rateBased : PricingType::kilometerBased);
        pricing.setPricingCurrency(suggestion.currency);
        if (fixed) {
            pricing.setPricingRatePrice(suggestion.price);
            texts.fixedPrice = formatFixed(suggestion.price, 2);
            break;
        }
        if (suggestion.pricePerKm) {
            pricing.setPricingPricePerKilometer(*suggestion.pricePerKm);
            texts.rate = formatFixed(*suggestion.pricePerKm, 2);
        }
        if (suggestion.totalKilometers) {
            pricing.setPricingDistance(*suggestion.totalKilometers);
            texts.kilometers = QString::number(static_cast<qint64>(std::round(*suggestion.totalKilometers)));
        }
        break;
    }
    case RoutePriceSuggestionKind::forwarderSupplier:
        pricing.setPricingCurrency(suggestion.currency);
        pricing.setPricingSupplierPrice(suggestion.price);
        texts.supplierPrice = formatFixed(suggestion.price, 2);
        break;
    case RoutePriceSuggestionKind::forwarderCarrier:
        pricing.setPricingCurrency(suggestion.currency);
        // The carrier's price goes in through setPricingClientPrice, and its text comes back as
        // carrierCost.
        pricing.setPricingClientPrice(suggestion.price);
        texts.carrierCost = formatFixed(suggestion.price, 2);
        break;
    }
    return texts;
}

std::optional<qint64> customDaysFromText(const QString& text)
{
    bool ok = false;
    // The conversion fails on "12.5", on letters and on a number too large for 64 bits; each gives
    // no days.
    const qint64 days = text.toLongLong(&ok);
    if (text.isEmpty() || !ok)
        return std::nullopt;
    return days;
}

std::optional<QString> syncedCustomDaysText(const std::optional<QString>& choice, std::optional<qint64> days,
    const QString& text)
{
    const bool custom = choice == u"custom"_qs;
    const QString wanted = custom && days ? QString::number(*days) : QString();
    // The check on days keeps an unreadable text from equalling missing days, since both would be
    // empty optionals: "abc" without days is cleared. With 75 days "075" stays; with 60 it becomes
    // "60".
    if (text == wanted || (custom && days && customDaysFromText(text) == days))
        return std::nullopt;
    return wanted;
}

} // namespace quorvane
