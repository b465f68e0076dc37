/*
 * Converts amounts between currencies named in loose text. Both names and the keys of a supplied
 * rate table go through the same normalisation, so "$" in one place meets "usd" in the other. A
 * conversion tries the supplied table first, then the fixed euro rates, and hands the amount back
 * unchanged when neither helps.
 */
#include "core/util/CurrencyConversion.h"

#include <QHash>

#include <cmath>

namespace quorvane {

namespace {

// Keys are in upper case because the lookup comes after toUpper(); a lower-case key added here
// would never be found.
const QHash<QString, QString>& currencyNames()
{
    static const QHash<QString, QString> names{{u"EUR"_qs, u"EUR"_qs}, {u"€"_qs, u"EUR"_qs}, {u"EURO"_qs, u"EUR"_qs},
        {u"USD"_qs, u"USD"_qs}, {u"$"_qs, u"USD"_qs}, {u"US DOLLAR"_qs, u"USD"_qs}, {u"GBP"_qs, u"GBP"_qs},
        {u"£"_qs, u"GBP"_qs}, {u"POUND"_qs, u"GBP"_qs}, {u"CHF"_qs, u"CHF"_qs}, {u"CZK"_qs, u"CZK"_qs},
        {u"DKK"_qs, u"DKK"_qs}, {u"HUF"_qs, u"HUF"_qs}, {u"NOK"_qs, u"NOK"_qs}, {u"PLN"_qs, u"PLN"_qs},
        {u"RON"_qs, u"RON"_qs}, {u"SEK"_qs, u"SEK"_qs}, {u"BGN"_qs, u"BGN"_qs}, {u"ЛВ"_qs, u"BGN"_qs},
        {u"LEV"_qs, u"BGN"_qs}};
    return names;
}


} // namespace

const QHash<QString, double>& fixedEuroRates()
{
    static const QHash<QString, double> rates{{u"EUR"_qs, 1.0}, {u"BGN"_qs, 1.95583}, {u"CHF"_qs, 0.96},
        {u"CZK"_qs, 25.0}, {u"DKK"_qs, 7.46}, {u"GBP"_qs, 0.85}, {u"HUF"_qs, 380.0}, {u"NOK"_qs, 11.5},
        {u"PLN"_qs, 4.3}, {u"RON"_qs, 4.97}, {u"SEK"_qs, 11.2}, {u"USD"_qs, 1.1}};
    return rates;
}

QHash<QString, double> parseRateMap(const Json& value)
{
    QHash<QString, double> rates;
    if (!value.is_object())
        return rates;
    const Json& map = value.contains("rates") && value["rates"].is_object() ? value["rates"] : value;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->is_object())
            continue;
        double rate = 0;
        if (it->is_number()) {
            rate = it->get<double>();
        } else {
            bool ok = false;
            // Text such as "1.95" parses; a boolean or null is dumped to "true" or "null", fails
            // and is skipped.
            rate = QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump()).trimmed().toDouble(&ok);
            if (!ok)
                continue;
        }
        // Written as a negation so that NaN is dropped as well, which `rate <= 0` would let
        // through. Zero must not get in, since convertCurrency divides by these rates.
        if (!(rate > 0))
            continue;
        rates.insert(normalizeCurrencyCode(QString::fromStdString(it.key())), rate);
    }
    return rates;
}

QString normalizeCurrencyCode(QStringView text)
{
    QString code = text.trimmed().toString();
    if (code.isEmpty())
        return u"EUR"_qs;
    code = code.toUpper();
    if (const qsizetype dash = code.indexOf(u" - "_qs); dash >= 0)
        code = code.left(dash);
    if (const auto hit = currencyNames().constFind(code); hit != currencyNames().constEnd())
        return *hit;
    QString letters;
    // Last resort for codes with stray characters: "12 jpy" leaves "JPY", while "krone" leaves
    // five letters and falls back to EUR.
    for (const QChar c : code) {
        if (c >= u'A' && c <= u'Z')
            letters.append(c);
    }
    return letters.size() == 3 ? letters : u"EUR"_qs;
}

double convertCurrency(QStringView from, QStringView to, double amount, const std::optional<Json>& rates)
{
    const QString source = normalizeCurrencyCode(from);
    const QString target = normalizeCurrencyCode(to);
    if (source == target)
        return amount;
    if (rates) {
        const QHash<QString, double> table = parseRateMap(*rates);
        const auto f = table.constFind(source);
        const auto t = table.constFind(target);
        if (f != table.constEnd() && t != table.constEnd())
            return amount * *t / *f;
        // With one code missing, that currency is taken as the table's base at rate 1: {"USD":
        // 1.1} turns 100 EUR into 110 USD, and the branch below turns 110 USD back into 100 EUR.
        if (t != table.constEnd())
            return amount * *t;
        if (f != table.constEnd())
            return amount / *f;
    }
    const auto& fixed = fixedEuroRates();
    if (fixed.contains(source) && fixed.contains(target))
        return amount * fixed.value(target) / fixed.value(source);
    return amount;
}

} // namespace quorvane
