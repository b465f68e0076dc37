/*
 * Holds one fixed table that pairs a two-letter code with a country's English and Bulgarian names,
 * and hands out a read-only reference to it. Nothing changes the table after it is built, so
 * callers share a single list instead of each getting a copy.
 */
#include "settings/shell/EuropeanCountries.h"

namespace quorvane {

// The reference points at a list that lives until the program's static objects are destroyed, so a
// caller can hold on to it and to its entries. The list is in the order of the English names
// whatever the screen's language: Албания comes before Австрия here, though Bulgarian alphabetical
// order puts Австрия first, so a screen that needs that order has to sort a copy.
const QList<EuropeanCountry>& europeanCountries()
{
    // Built on the first call and only once, even when threads call at the same time, as the
    // language guarantees for local statics. Each row is filled by position as code, English name,
    // Bulgarian name; all three are QString, so swapped texts would still compile. The Cyrillic
    // text relies on the compiler reading this source as UTF-8. A new country belongs at its place
    // by English name, not by code: Bosnia and Herzegovina (BA) stands after Belgium (BE).
    static const QList<EuropeanCountry> countries{
        {QStringLiteral("AL"), QStringLiteral("Albania"), QStringLiteral("Албания")}, {QStringLiteral("AD"), QStringLiteral("Andorra"), QStringLiteral("Андора")},
        {QStringLiteral("AT"), QStringLiteral("Austria"), QStringLiteral("Австрия")}, {QStringLiteral("BY"), QStringLiteral("Belarus"), QStringLiteral("Беларус")},
        {QStringLiteral("BE"), QStringLiteral("Belgium"), QStringLiteral("Белгия")},
        {QStringLiteral("BA"), QStringLiteral("Bosnia and Herzegovina"), QStringLiteral("Босна и Херцеговина")},
        {QStringLiteral("BG"), QStringLiteral("Bulgaria"), QStringLiteral("България")}, {QStringLiteral("HR"), QStringLiteral("Croatia"), QStringLiteral("Хърватия")},
        {QStringLiteral("CY"), QStringLiteral("Cyprus"), QStringLiteral("Кипър")}, {QStringLiteral("CZ"), QStringLiteral("Czech Republic"), QStringLiteral("Чехия")},
        {QStringLiteral("DK"), QStringLiteral("Denmark"), QStringLiteral("Дания")}, {QStringLiteral("EE"), QStringLiteral("Estonia"), QStringLiteral("Естония")},
        {QStringLiteral("FI"), QStringLiteral("Finland"), QStringLiteral("Финландия")}, {QStringLiteral("FR"), QStringLiteral("France"), QStringLiteral("Франция")},
        {QStringLiteral("DE"), QStringLiteral("Germany"), QStringLiteral("Германия")}, {QStringLiteral("GR"), QStringLiteral("Greece"), QStringLiteral("Гърция")},
        {QStringLiteral("HU"), QStringLiteral("Hungary"), QStringLiteral("Унгария")}, {QStringLiteral("IS"), QStringLiteral("Iceland"), QStringLiteral("Исландия")},
        {QStringLiteral("IE"), QStringLiteral("Ireland"), QStringLiteral("Ирландия")}, {QStringLiteral("IT"), QStringLiteral("Italy"), QStringLiteral("Италия")},
        {QStringLiteral("XK"), QStringLiteral("Kosovo"), QStringLiteral("Косово")}, {QStringLiteral("LV"), QStringLiteral("Latvia"), QStringLiteral("Латвия")},
        {QStringLiteral("LI"), QStringLiteral("Liechtenstein"), QStringLiteral("Лихтенщайн")}, {QStringLiteral("LT"), QStringLiteral("Lithuania"), QStringLiteral("Литва")},
        {QStringLiteral("LU"), QStringLiteral("Luxembourg"), QStringLiteral("Люксембург")}, {QStringLiteral("MT"), QStringLiteral("Malta"), QStringLiteral("Малта")},
        {QStringLiteral("MD"), QStringLiteral("Moldova"), QStringLiteral("Молдова")}, {QStringLiteral("MC"), QStringLiteral("Monaco"), QStringLiteral("Монако")},
        {QStringLiteral("ME"), QStringLiteral("Montenegro"), QStringLiteral("Черна гора")}, {QStringLiteral("NL"), QStringLiteral("Netherlands"), QStringLiteral("Нидерландия")},
        {QStringLiteral("MK"), QStringLiteral("North Macedonia"), QStringLiteral("Северна Македония")}, {QStringLiteral("NO"), QStringLiteral("Norway"), QStringLiteral("Норвегия")},
        {QStringLiteral("PL"), QStringLiteral("Poland"), QStringLiteral("Полша")}, {QStringLiteral("PT"), QStringLiteral("Portugal"), QStringLiteral("Португалия")},
        {QStringLiteral("RO"), QStringLiteral("Romania"), QStringLiteral("Румъния")}, {QStringLiteral("RU"), QStringLiteral("Russia"), QStringLiteral("Русия")},
        {QStringLiteral("SM"), QStringLiteral("San Marino"), QStringLiteral("Сан Марино")}, {QStringLiteral("RS"), QStringLiteral("Serbia"), QStringLiteral("Сърбия")},
        {QStringLiteral("SK"), QStringLiteral("Slovakia"), QStringLiteral("Словакия")}, {QStringLiteral("SI"), QStringLiteral("Slovenia"), QStringLiteral("Словения")},
        {QStringLiteral("ES"), QStringLiteral("Spain"), QStringLiteral("Испания")}, {QStringLiteral("SE"), QStringLiteral("Sweden"), QStringLiteral("Швеция")},
        {QStringLiteral("CH"), QStringLiteral("Switzerland"), QStringLiteral("Швейцария")}, {QStringLiteral("TR"), QStringLiteral("Turkey"), QStringLiteral("Турция")},
        {QStringLiteral("UA"), QStringLiteral("Ukraine"), QStringLiteral("Украйна")}, {QStringLiteral("GB"), QStringLiteral("United Kingdom"), QStringLiteral("Обединеното кралство")},
        {QStringLiteral("VA"), QStringLiteral("Vatican City"), QStringLiteral("Ватикан")}};
    return countries;
}

} // namespace quorvane
