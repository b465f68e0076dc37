#pragma once

// The saved imports as downloads with their days, for the export of a range of days over all of
// them, and the sums of such a range (the page asks the backend for those, which sums them the
// same way).

#include "domain/catalogue/TachographRecords.h"
#include "tachograph/api/TachoImportRecord.h"
#include "tachograph/import/TachoDayRange.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// A vehicle unit's card number begins with "VU_" (case-sensitive); every other import is a card's.
bool isVehicleUnitCardNumber(const QString& cardNumber);

// The import as a download with these days and no vehicles: a missing country is "XX", a vehicle
// unit's authority "Vehicle unit".
TachoFile savedImportAsTachoFile(const TachoImportRecord& record, QList<TachoDailyRecord> days);

// One kind of import over a range.
struct TachoRangeTotals {
    int importsWithActivity = 0;
    int dailyRecordCount = 0;
    TachoActivityTotals totals;
    friend bool operator==(const TachoRangeTotals&, const TachoRangeTotals&) = default;
};

struct TachoRangeSummary {
    // The earliest to the latest day among the records in range; none without any.
    std::optional<TachoDayRange> dateRange;
    TachoRangeTotals driverCard;
    TachoRangeTotals vehicleUnit;
};

// Every record whose day lies in the range (all of them without one) counts, two imports of one
// day both.
TachoRangeSummary summarizeTachoRange(const QList<TachoFile>& files, const std::optional<TachoDayRange>& range = std::nullopt);
// The file's records in range, in their stored order (newest first).
QList<TachoDailyRecord> tachoRecordsInRange(const TachoFile& file, const std::optional<TachoDayRange>& range);

// The whole days a picked span covers: a start after midnight leaves its first day out.
TachoDayRange tachoWholeDays(Instant start, Instant end);

} // namespace quorvane
