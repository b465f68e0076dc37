#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

#include "core/runtime/Json.h"

namespace quorvane {

// What a user, an imported document or a stored row calls a currency, as a three-letter code:
// "EUR - Euro", "€", "лв" and "bgn" give EUR, EUR, BGN and BGN; anything unreadable gives "EUR".
QString normalizeCurrencyCode(QStringView text);

// A rate table from any value: the map itself, or its "rates" map. Numbers as they are, other
// values parsed from their text (dropped when that fails), only rates above 0, codes normalised
// (a later key wins over an earlier one of the same code). Anything but a map gives none.
QHash<QString, double> parseRateMap(const Json& value);

// Units of each currency per euro, for when no rate table is at hand. The backend's statistics
// keep a copy (app.fixed_euro_rates) that a test holds equal to this one.
const QHash<QString, double>& fixedEuroRates();

// `amount` in `to`: through the rate table when it knows the codes (rates relative to one base,
// {"rates": {...}} or the map itself, only positive rates), otherwise through the fixed euro rates
// when both codes are among them, otherwise unchanged. Never fails.
double convertCurrency(QStringView from, QStringView to, double amount, const std::optional<Json>& rates = std::nullopt);

} // namespace quorvane
