/*
 * Translates numeric nation codes to two-letter codes and checks such codes, both against one
 * constant table.
 */
#include "tachograph/parse/TachoNations.h"

#include <array>

namespace quorvane::tacho {
namespace {

// Index = nation code, from 0x01. Yugoslavia (0x33) has no current two-letter code.
constexpr std::array<const char*, 0x35> kNationCountries = {
    "AT", "AL", "AD", "AM", "AZ", "BE", "BG", "BA", "BY", "CH", "CY", "CZ", "DE", "DK", "ES", "EE",
    "FR", "FI", "LI", "FO", "GB", "GE", "GR", "HU", "HR", "IT", "IE", "IS", "KZ", "LU", "LT", "LV",
    "MT", "MC", "MD", "MK", "NO", "NL", "PT", "PL", "RO", "SM", "RU", "SE", "SK", "SI", "TM", "TR",
    "UA", "VA", nullptr, "ME", "RS"};

} // namespace

std::optional<QString> nationCountryCode(quint8 nation)
{
    // Zero is ruled out first because the index is the code less one: 0x0D reads entry 12, "DE".
    // The empty entry at 0x33 gives nothing.
    if (nation == 0 || nation > kNationCountries.size() || !kNationCountries[nation - 1])
        return std::nullopt;
    return QString::fromLatin1(kNationCountries[nation - 1]);
}

bool isKnownCountryCode(QStringView code)
{
    if (code.size() != 2)
        return false;
    // The comparison is case-sensitive, so "de" is not found.
    for (const char* country : kNationCountries) {
        if (country && code == QLatin1StringView(country))
            return true;
    }
    return false;
}

} // namespace quorvane::tacho
