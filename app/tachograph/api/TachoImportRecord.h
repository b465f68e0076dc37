#pragma once

// A saved tachograph import as the lists show it.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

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

    // A tacho_imports row (records::fromJson, with tachograph/data/TachoRowReading.h): the id,
    // file, card and time required ("Tachograph row has no text id", "... an invalid time
    // imported_at"), a time without a zone read as UTC, a text column of another kind failing
    // ("Tachograph row field worker_id is not text"), all as FormatError; "legacy_parsed" for a
    // row without a source type.
    struct TimeForm;
    template <typename Self = TachoImportRecord>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(importedAt, TimeForm)};
    }
    static constexpr std::array jsonDefaultedFields{std::string_view("sourceType")};
    static TachoImportRecord jsonDefaults()
    {
        TachoImportRecord defaults;
        defaults.sourceType = QStringLiteral("legacy_parsed");
        return defaults;
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const nlohmann::ordered_json& row);
};

// The saved imports list's kinds: every import, driver cards', vehicle units'.
enum class TachoImportFilter { all, drivers, trucks };

// The saved imports list's counts: every import, the vehicle units' among them, the imports a kind
// and search admit, and the newest import's id (empty without one).
struct TachoImportCounts {
    int imports = 0;
    int vehicleUnits = 0;
    int matching = 0;
    QString newestId;
};

// The first and last name, or the card number without them (a vehicle unit's "VU_" name too).
QString tachoImportDisplayName(const TachoImportRecord& record);

// A name trimmed, or empty when it is no name: a provider placeholder ("API_..."), a UUID, or
// text without a letter.
QString cleanTachoDisplayName(const QString& name);
// The name itself when it is one (see above), else the fallback.
QString tachoDisplayNameOr(const QString& name, const QString& fallback);

} // namespace quorvane
