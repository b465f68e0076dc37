#pragma once

#include <QStringView>

#include <optional>

namespace quorvane {

// The standard VAT rates of the EU member states, in percent, by two-letter country code. Greece
// is "GR" here (not its VAT prefix "EL"), as the country codes of addresses give it.
class EuVatRateTable {
public:
    // The code is upper-cased first; any code outside the table gives none.
    static std::optional<double> standardRateFor(QStringView countryCode);
};

} // namespace quorvane
