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

} // namespace quorvane
