/*
 * Supplies the fixed list for a currency picker and the test that tells its divider row from a
 * currency. Both functions take the divider text from separatorEntry(), so the list and the test
 * cannot disagree about it.
 */
#include "core/format/CurrencyChoices.h"

namespace quorvane {

namespace {

const QString& separatorEntry()
{
    // Sixteen horizontal line characters (U+2500) followed by a plain suffix. Built on the first
    // call, so it exists whenever the list below asks for it.
    static const QString entry = QString(16, QChar(0x2500)) + QStringLiteral(" - separator");
    return entry;
}

} // namespace

const QStringList& currencyChoices()
{
    // Nothing sorts this list: a new currency has to be inserted by hand at its place by code,
    // below the separator. The list is built once and handed out by reference.
    static const QStringList choices{
        QStringLiteral("EUR - Euro"),
        separatorEntry(),
        QStringLiteral("AED - UAE Dirham"),
        QStringLiteral("AUD - Australian Dollar"),
        QStringLiteral("BRL - Brazilian Real"),
        QStringLiteral("CAD - Canadian Dollar"),
        QStringLiteral("CHF - Swiss Franc"),
        QStringLiteral("CNY - Chinese Yuan"),
        QStringLiteral("CZK - Czech Koruna"),
        QStringLiteral("DKK - Danish Krone"),
        QStringLiteral("GBP - British Pound"),
        QStringLiteral("HKD - Hong Kong Dollar"),
        QStringLiteral("HRK - Croatian Kuna"),
        QStringLiteral("HUF - Hungarian Forint"),
        QStringLiteral("IDR - Indonesian Rupiah"),
        QStringLiteral("ILS - Israeli New Shekel"),
        QStringLiteral("INR - Indian Rupee"),
        QStringLiteral("JPY - Japanese Yen"),
        QStringLiteral("KRW - South Korean Won"),
        QStringLiteral("MXN - Mexican Peso"),
        QStringLiteral("MYR - Malaysian Ringgit"),
        QStringLiteral("NOK - Norwegian Krone"),
        QStringLiteral("NZD - New Zealand Dollar"),
        QStringLiteral("PHP - Philippine Peso"),
        QStringLiteral("PLN - Polish Zloty"),
        QStringLiteral("RON - Romanian Leu"),
        QStringLiteral("RUB - Russian Ruble"),
        QStringLiteral("SEK - Swedish Krona"),
        QStringLiteral("SGD - Singapore Dollar"),
        QStringLiteral("THB - Thai Baht"),
        QStringLiteral("TRY - Turkish Lira"),
        QStringLiteral("USD - US Dollar"),
        QStringLiteral("ZAR - South African Rand"),
    };
    return choices;
}

bool isCurrencySeparatorChoice(QStringView entry)
{
    // Compares the whole text, so a trimmed or shortened copy of the divider no longer counts as
    // one.
    return entry == separatorEntry();
}

} // namespace quorvane
