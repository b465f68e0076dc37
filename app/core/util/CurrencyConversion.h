#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "core/runtime/Json.h"

namespace quorvane {

// What a user, an imported document or a stored row calls a currency, as a three-letter code:
// "EUR - Euro", "€", "лв" and "bgn" give EUR, EUR, BGN and BGN; anything unreadable gives "EUR".
QString normalizeCurrencyCode(QStringView text);

// `amount` in `to`: through the rate table when it knows the codes (rates relative to one base,
// {"rates": {...}} or the map itself, only positive rates), otherwise through the fixed euro rates
// when both codes are among them, otherwise unchanged. Never fails.
double convertCurrency(QStringView from, QStringView to, double amount, const std::optional<Json>& rates = std::nullopt);

} // namespace quorvane
