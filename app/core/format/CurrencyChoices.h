#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace quorvane {

// The entries a currency picker offers, in order: "EUR - Euro", a separator entry, then the other
// currencies alphabetically by code ("AED - UAE Dirham" ... "ZAR - South African Rand").
const QStringList& currencyChoices();
// Whether an entry is the separator (shown as a divider, never a currency).
bool isCurrencySeparatorChoice(QStringView entry);
// The entry to show as selected for a stored currency value: none for none; a value that is not
// three characters long as it is; a code's entry, or "EUR - Euro" for an unknown code.
std::optional<QString> currencyLabelFor(const std::optional<QString>& value);
// The code a chosen entry stands for (its first three characters); none for the separator.
std::optional<QString> currencyCodeOfChoice(QStringView entry);

} // namespace quorvane
