#pragma once

// A saved tachograph import as the lists show it.

#include "core/models/Record.h"

#include <QString>

#include <optional>

namespace quorvane {

struct TachoImportRecord {
    QUORVANE_RECORD(TachoImportRecord,
        (QString) id,
        (QString) fileName,
        (QString) driverCardNumber,
        (std::optional<QString>) driverFirstName,
        (std::optional<QString>) driverLastName,
        (std::optional<QString>) driverCountryCode,
        (std::optional<QString>) workerId,
        (std::optional<QString>) truckId,
        (Instant) importedAt,
        (QString) sourceType)
};

// The first and last name, or the card number without them (a vehicle unit's "VU_" name too).
QString tachoImportDisplayName(const TachoImportRecord& record);

// A name trimmed, or empty when it is no name: a provider placeholder ("API_..."), a UUID, or
// text without a letter.
QString cleanTachoDisplayName(const QString& name);
// The name itself when it is one (see above), else the fallback.
QString tachoDisplayNameOr(const QString& name, const QString& fallback);

} // namespace quorvane
