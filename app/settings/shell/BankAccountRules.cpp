#include "settings/shell/BankAccountRules.h"

namespace quorvane {

const QStringList& bankAccountCurrencyOptions()
{
    static const QStringList options{QStringLiteral("EUR - Euro"),
        QString(16, QChar(0x2500)) + QStringLiteral(" - separator"), QStringLiteral("AED - UAE Dirham"),
        QStringLiteral("AUD - Australian Dollar"), QStringLiteral("BRL - Brazilian Real"),
        QStringLiteral("CAD - Canadian Dollar"), QStringLiteral("CHF - Swiss Franc"), QStringLiteral("CNY - Chinese Yuan"),
        QStringLiteral("CZK - Czech Koruna"), QStringLiteral("DKK - Danish Krone"), QStringLiteral("GBP - British Pound"),
        QStringLiteral("HKD - Hong Kong Dollar"), QStringLiteral("HRK - Croatian Kuna"),
        QStringLiteral("HUF - Hungarian Forint"), QStringLiteral("IDR - Indonesian Rupiah"),
        QStringLiteral("ILS - Israeli New Shekel"), QStringLiteral("INR - Indian Rupee"),
        QStringLiteral("JPY - Japanese Yen"), QStringLiteral("KRW - South Korean Won"),
        QStringLiteral("MXN - Mexican Peso"), QStringLiteral("MYR - Malaysian Ringgit"),
        QStringLiteral("NOK - Norwegian Krone"), QStringLiteral("NZD - New Zealand Dollar"),
        QStringLiteral("PHP - Philippine Peso"), QStringLiteral("PLN - Polish Zloty"), QStringLiteral("RON - Romanian Leu"),
        QStringLiteral("RUB - Russian Ruble"), QStringLiteral("SEK - Swedish Krona"),
        QStringLiteral("SGD - Singapore Dollar"), QStringLiteral("THB - Thai Baht"), QStringLiteral("TRY - Turkish Lira"),
        QStringLiteral("USD - US Dollar"), QStringLiteral("ZAR - South African Rand")};
    return options;
}

bool isCurrencySeparator(const QString& option)
{
    return option.contains(QLatin1String("separator"));
}

std::optional<QString> initialCurrencyOption(const std::optional<QString>& currency)
{
    if (!currency)
        return std::nullopt;
    for (const QString& option : bankAccountCurrencyOptions())
        if (!isCurrencySeparator(option) && option.startsWith(*currency))
            return option;
    return bankAccountCurrencyOptions().first();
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
    const auto present = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
    account.bankName = values.bankName;
    account.swiftCode = present(values.swiftCode);
    account.iban = present(values.iban);
    account.currency = values.currencyOption && !isCurrencySeparator(*values.currencyOption)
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
