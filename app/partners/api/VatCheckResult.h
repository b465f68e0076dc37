#pragma once

// One answer of the EU VIES VAT-number check, and the split of its multi-line address.

#include "core/models/Record.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane {

struct ViesAddressParts {
    QUORVANE_RECORD(ViesAddressParts,
        (QString) street,     // the lines before the last one, joined by a line break
        (QString) city,
        (QString) postalCode)
};

// Splits a VIES address: the last line holds the postal code (the first word of 4 to 10 capital
// Latin letters or digits) and the city; the lines before it are the street. One line is a street.
ViesAddressParts parseViesAddress(const QString& address);

struct VatCheckResult {
    QUORVANE_RECORD(VatCheckResult,
        (bool) valid,
        (std::optional<QString>) companyName,
        (std::optional<QString>) street,       // the address lines before the last (the street address)
        (std::optional<QString>) city,
        (std::optional<QString>) postalCode,
        (QString) countryCode,                 // as sent ("EL" for Greece)
        (QString) vatNumber,                   // as sent
        (std::optional<Instant>) requestDate,
        (Instant) checkedAt,                   // UTC, when the reply was parsed
        (std::optional<QString>) requestIdentifier,
        (std::optional<QString>) requesterCountryCode,
        (std::optional<QString>) requesterVatNumber)

    // A company name and a street are both known.
    bool hasCompanyDetails() const;
    // The evidence kept in the audit trail, keys in their fixed order.
    Json toAuditJson() const;
};

} // namespace quorvane
