/*
 * Holds one fixed table of countries and converts between their two-letter and three-letter codes
 * by scanning it. Each conversion trims and upper-cases its input before comparing, so the table's
 * codes must stay in upper case. The three functions differ in what they do with a code that has
 * no row: two hand the cleaned text back, while toIso2CountryCode can report that there is no
 * answer. Callers therefore have to pick by how they want unknown codes treated.
 */
#include "core/util/RoutingCountries.h"

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// Built on the first call and shared by all later ones; the language makes that first construction
// safe across threads. The reference stays valid until the program's statics are destroyed, so
// callers need no copy.
const QList<RoutingCountry>& routingCountries()
{
    static const QList<RoutingCountry> countries{
        {u"Albania"_s, u"ALB"_s, u"AL"_s, u"Албания"_s},
        {u"Andorra"_s, u"AND"_s, u"AD"_s, u"Андора"_s},
        {u"Austria"_s, u"AUT"_s, u"AT"_s, u"Австрия"_s},
        {u"Belarus"_s, u"BLR"_s, u"BY"_s, u"Беларус"_s},
        {u"Belgium"_s, u"BEL"_s, u"BE"_s, u"Белгия"_s},
        {u"Bosnia and Herzegovina"_s, u"BIH"_s, u"BA"_s, u"Босна и Херцеговина"_s},
        {u"Bulgaria"_s, u"BGR"_s, u"BG"_s, u"България"_s},
        {u"Croatia"_s, u"HRV"_s, u"HR"_s, u"Хърватия"_s},
        {u"Cyprus"_s, u"CYP"_s, u"CY"_s, u"Кипър"_s},
        {u"Czech Republic"_s, u"CZE"_s, u"CZ"_s, u"Чехия"_s},
        {u"Denmark"_s, u"DNK"_s, u"DK"_s, u"Дания"_s},
        {u"Estonia"_s, u"EST"_s, u"EE"_s, u"Естония"_s},
        {u"Finland"_s, u"FIN"_s, u"FI"_s, u"Финландия"_s},
        {u"France"_s, u"FRA"_s, u"FR"_s, u"Франция"_s},
        {u"Germany"_s, u"DEU"_s, u"DE"_s, u"Германия"_s},
        {u"Greece"_s, u"GRC"_s, u"GR"_s, u"Гърция"_s},
        {u"Hungary"_s, u"HUN"_s, u"HU"_s, u"Унгария"_s},
        {u"Iceland"_s, u"ISL"_s, u"IS"_s, u"Исландия"_s},
        {u"Ireland"_s, u"IRL"_s, u"IE"_s, u"Ирландия"_s},
        {u"Italy"_s, u"ITA"_s, u"IT"_s, u"Италия"_s},
        {u"Kosovo"_s, u"XKX"_s, u"XK"_s, u"Косово"_s},
        {u"Latvia"_s, u"LVA"_s, u"LV"_s, u"Латвия"_s},
        {u"Liechtenstein"_s, u"LIE"_s, u"LI"_s, u"Лихтенщайн"_s},
        {u"Lithuania"_s, u"LTU"_s, u"LT"_s, u"Литва"_s},
        {u"Luxembourg"_s, u"LUX"_s, u"LU"_s, u"Люксембург"_s},
        {u"Malta"_s, u"MLT"_s, u"MT"_s, u"Малта"_s},
        {u"Moldova"_s, u"MDA"_s, u"MD"_s, u"Молдова"_s},
        {u"Monaco"_s, u"MCO"_s, u"MC"_s, u"Монако"_s},
        {u"Montenegro"_s, u"MNE"_s, u"ME"_s, u"Черна гора"_s},
        {u"Netherlands"_s, u"NLD"_s, u"NL"_s, u"Нидерландия"_s},
        {u"North Macedonia"_s, u"MKD"_s, u"MK"_s, u"Северна Македония"_s},
        {u"Norway"_s, u"NOR"_s, u"NO"_s, u"Норвегия"_s},
        {u"Poland"_s, u"POL"_s, u"PL"_s, u"Полша"_s},
        {u"Portugal"_s, u"PRT"_s, u"PT"_s, u"Португалия"_s},
        {u"Romania"_s, u"ROU"_s, u"RO"_s, u"Румъния"_s},
        {u"Russia"_s, u"RUS"_s, u"RU"_s, u"Русия"_s},
        {u"San Marino"_s, u"SMR"_s, u"SM"_s, u"Сан Марино"_s},
        {u"Serbia"_s, u"SRB"_s, u"RS"_s, u"Сърбия"_s},
        {u"Slovakia"_s, u"SVK"_s, u"SK"_s, u"Словакия"_s},
        {u"Slovenia"_s, u"SVN"_s, u"SI"_s, u"Словения"_s},
        {u"Spain"_s, u"ESP"_s, u"ES"_s, u"Испания"_s},
        {u"Sweden"_s, u"SWE"_s, u"SE"_s, u"Швеция"_s},
        {u"Switzerland"_s, u"CHE"_s, u"CH"_s, u"Швейцария"_s},
        {u"Turkey"_s, u"TUR"_s, u"TR"_s, u"Турция"_s},
        {u"Ukraine"_s, u"UKR"_s, u"UA"_s, u"Украйна"_s},
        {u"United Kingdom"_s, u"GBR"_s, u"GB"_s, u"Обединеното кралство"_s},
        {u"Vatican City"_s, u"VAT"_s, u"VA"_s, u"Ватикан"_s},
    };
    return countries;
}

// "de" and " DEU " both give "DEU", while "us", which has no row, gives "US". The result is
// therefore not certain to have three letters, and blank input gives an empty text.
QString toIso3CountryCode(const QString& code)
{
    const QString normalized = code.trimmed().toUpper();
    for (const RoutingCountry& country : routingCountries()) {
        if (country.iso3 == normalized || country.iso2 == normalized)
            return country.iso3;
    }
    return normalized;
}

// Can return a code without a row: "us" gives "US" although the table lacks it, yet "USA" gives
// none, because three-letter codes are answered from the table alone.
std::optional<QString> toIso2CountryCode(const QString& code)
{
    const QString normalized = code.trimmed().toUpper();
    // The explicit A-Z range keeps out digits and letters of other alphabets, which an isLetter
    // test would let through in part.
    if (normalized.size() == 2
        && std::all_of(normalized.begin(), normalized.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        return normalized;
    for (const RoutingCountry& country : routingCountries()) {
        if (country.iso3 == normalized)
            return country.iso2;
    }
    return std::nullopt;
}

// Unlike toIso2CountryCode, this has a result for any input, so "deu" gives "DE" and blank input
// an empty text. A caller can't tell from the result whether the country was found.
QString normalizeCountryCode(const QString& code)
{
    const QString normalized = code.trimmed().toUpper();
    for (const RoutingCountry& country : routingCountries()) {
        if (country.iso3 == normalized || country.iso2 == normalized)
            return country.iso2;
    }
    return normalized;
}

} // namespace quorvane
