#include "settings/shell/EuropeanCountries.h"

namespace quorvane {

const QList<EuropeanCountry>& europeanCountries()
{
    static const QList<EuropeanCountry> countries{
        {QStringLiteral("AL"), QStringLiteral("Albania")}, {QStringLiteral("AD"), QStringLiteral("Andorra")},
        {QStringLiteral("AT"), QStringLiteral("Austria")}, {QStringLiteral("BY"), QStringLiteral("Belarus")},
        {QStringLiteral("BE"), QStringLiteral("Belgium")},
        {QStringLiteral("BA"), QStringLiteral("Bosnia and Herzegovina")},
        {QStringLiteral("BG"), QStringLiteral("Bulgaria")}, {QStringLiteral("HR"), QStringLiteral("Croatia")},
        {QStringLiteral("CY"), QStringLiteral("Cyprus")}, {QStringLiteral("CZ"), QStringLiteral("Czech Republic")},
        {QStringLiteral("DK"), QStringLiteral("Denmark")}, {QStringLiteral("EE"), QStringLiteral("Estonia")},
        {QStringLiteral("FI"), QStringLiteral("Finland")}, {QStringLiteral("FR"), QStringLiteral("France")},
        {QStringLiteral("DE"), QStringLiteral("Germany")}, {QStringLiteral("GR"), QStringLiteral("Greece")},
        {QStringLiteral("HU"), QStringLiteral("Hungary")}, {QStringLiteral("IS"), QStringLiteral("Iceland")},
        {QStringLiteral("IE"), QStringLiteral("Ireland")}, {QStringLiteral("IT"), QStringLiteral("Italy")},
        {QStringLiteral("XK"), QStringLiteral("Kosovo")}, {QStringLiteral("LV"), QStringLiteral("Latvia")},
        {QStringLiteral("LI"), QStringLiteral("Liechtenstein")}, {QStringLiteral("LT"), QStringLiteral("Lithuania")},
        {QStringLiteral("LU"), QStringLiteral("Luxembourg")}, {QStringLiteral("MT"), QStringLiteral("Malta")},
        {QStringLiteral("MD"), QStringLiteral("Moldova")}, {QStringLiteral("MC"), QStringLiteral("Monaco")},
        {QStringLiteral("ME"), QStringLiteral("Montenegro")}, {QStringLiteral("NL"), QStringLiteral("Netherlands")},
        {QStringLiteral("MK"), QStringLiteral("North Macedonia")}, {QStringLiteral("NO"), QStringLiteral("Norway")},
        {QStringLiteral("PL"), QStringLiteral("Poland")}, {QStringLiteral("PT"), QStringLiteral("Portugal")},
        {QStringLiteral("RO"), QStringLiteral("Romania")}, {QStringLiteral("RU"), QStringLiteral("Russia")},
        {QStringLiteral("SM"), QStringLiteral("San Marino")}, {QStringLiteral("RS"), QStringLiteral("Serbia")},
        {QStringLiteral("SK"), QStringLiteral("Slovakia")}, {QStringLiteral("SI"), QStringLiteral("Slovenia")},
        {QStringLiteral("ES"), QStringLiteral("Spain")}, {QStringLiteral("SE"), QStringLiteral("Sweden")},
        {QStringLiteral("CH"), QStringLiteral("Switzerland")}, {QStringLiteral("TR"), QStringLiteral("Turkey")},
        {QStringLiteral("UA"), QStringLiteral("Ukraine")}, {QStringLiteral("GB"), QStringLiteral("United Kingdom")},
        {QStringLiteral("VA"), QStringLiteral("Vatican City")}};
    return countries;
}

} // namespace quorvane
