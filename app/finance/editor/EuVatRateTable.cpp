/*
 * Looks up a country's standard VAT rate in a fixed table built at compile time.
 */
#include "finance/editor/EuVatRateTable.h"

#include <QString>

#include <array>
#include <utility>

namespace quorvane {

std::optional<double> EuVatRateTable::standardRateFor(QStringView countryCode)
{
    static constexpr std::array<std::pair<const char16_t*, double>, 27> rates{{
        {u"AT", 20}, {u"BE", 21}, {u"BG", 20}, {u"CY", 19}, {u"CZ", 21}, {u"DE", 19}, {u"DK", 25},
        {u"EE", 20}, {u"ES", 21}, {u"FI", 24}, {u"FR", 20}, {u"GR", 24}, {u"HR", 25}, {u"HU", 27},
        {u"IE", 23}, {u"IT", 22}, {u"LT", 21}, {u"LU", 17}, {u"LV", 21}, {u"MT", 18}, {u"NL", 21},
        {u"PL", 23}, {u"PT", 23}, {u"RO", 19}, {u"SE", 25}, {u"SI", 22}, {u"SK", 20},
    }};
    const QString code = countryCode.toString().toUpper();
    // The whole code must match: "de" is upper-cased to "DE" and gives 19, while "EL", an empty
    // code or one with blanks around it runs through the table and gives none.
    for (const auto& [country, rate] : rates) {
        if (code == QStringView(country))
            return rate;
    }
    return std::nullopt;
}

} // namespace quorvane
