#pragma once

// The rules of the bank-account dialog: its fixed currency list, the entry an account opens on,
// what the IBAN and BIC/SWIFT fields keep of typed text, and the account the dialog closes with.

#include "core/models/catalogue/CompanyRecords.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// "EUR - Euro", a separator entry, then the other currencies by code; the names are English in
// both languages.
const QStringList& bankAccountCurrencyOptions();
// The separator entry says so in its text.
bool isCurrencySeparator(const QString& option);
// The first entry (not the separator) that starts with `currency`, "EUR - Euro" when none does;
// none for an account without a currency.
std::optional<QString> initialCurrencyOption(const std::optional<QString>& currency);
// The IBAN and BIC/SWIFT fields keep only A to Z and 0 to 9 of what is typed or pasted; lower-case
// letters are dropped, not converted.
QString bankCodeCharacters(const QString& typed);

// What the dialog's fields hold when it is saved.
struct BankAccountDialogValues {
    QString bankName;
    QString swiftCode;
    QString iban;
    std::optional<QString> currencyOption;
};
// The account to store: the edited one (id and times kept) or a new one with an empty id; the bank
// name as typed, an empty SWIFT code or IBAN absent, the currency the selected entry's code.
BankAccount bankAccountFromDialog(const std::optional<BankAccount>& editing, const BankAccountDialogValues& values);

} // namespace quorvane
