/*
 * Turns between stored bank accounts and what two editors show and give back; the dialog's builder
 * edits a copy of the account, the sheet's fills a blank one.
 */
#include "settings/shell/BankAccountRules.h"
#include "core/util/TextHelpers.h"

namespace quorvane {

std::optional<QString> initialCurrencyOption(const std::optional<QString>& currency)
{
    if (!currency)
        return std::nullopt;
    // An empty but present currency is a prefix of every entry, so it selects the first entry that
    // is not a separator.
    for (const QString& option : currencyChoices())
        if (!isCurrencySeparatorChoice(option) && option.startsWith(*currency))
            return option;
    return currencyChoices().first();
}

QString bankCodeCharacters(const QString& typed)
{
    QString kept;
    for (const QChar c : typed)
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            kept.append(c);
    return kept;
}

BankAccount bankAccountFromDialog(const std::optional<BankAccount>& editing, const BankAccountDialogValues& values)
{
    BankAccount account = editing.value_or(BankAccount{});
    account.bankName = values.bankName;
    account.swiftCode = emptyToNull(values.swiftCode);
    account.iban = emptyToNull(values.iban);
    // The code is the entry's first three letters, "EUR - Euro" giving "EUR"; no selection or a
    // separator leaves the account without a currency.
    account.currency = values.currencyOption && !isCurrencySeparatorChoice(*values.currencyOption)
        ? std::optional<QString>(values.currencyOption->left(3))
        : std::nullopt;
    return account;
}

BankAccount bankAccountFromSheet(const std::optional<BankAccount>& editing, const BankAccountSheetValues& values)
{
    BankAccount account;
    account.id = editing ? editing->id : QString();
    account.bankName = values.bankName.trimmed();
    account.iban = values.iban.trimmed().toUpper();
    account.swiftCode = values.swiftCode.trimmed().toUpper();
    account.currency = values.currency.trimmed().toUpper();
    return account;
}

} // namespace quorvane
