#pragma once

// The rules of the bank-account dialog and the compact editor sheet: the currency entry an account
// opens on (from the shared currency choices), what the IBAN and BIC/SWIFT fields keep of typed text, and
// the account each closes with.

#include "core/format/CurrencyChoices.h"
#include "core/models/CompanyRecords.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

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

// What the compact editor sheet's fields hold when it is saved.
struct BankAccountSheetValues {
    QString bankName;
    QString iban;
    QString swiftCode;
    QString currency;
};
// The compact sheet's account: the edited one's id (empty for a new one) and no times; the texts
// trimmed, the codes and currency upper-cased, an emptied text kept as empty text.
BankAccount bankAccountFromSheet(const std::optional<BankAccount>& editing, const BankAccountSheetValues& values);

} // namespace quorvane
