#pragma once

// Saved tachograph rows read back into the download's records. Times are UTC: a text without a
// zone (as older rows hold) is read as UTC as well.

#include "core/runtime/Json.h"
#include "domain/catalogue/TachographRecords.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstddef>
#include <utility>

namespace quorvane {

// A tacho_imports row with its days (newest first) and vehicles.
TachoFile tachoFileFromRows(const Json& importRow, const Json& dayRows, const Json& usageRows);

// One answer of tacho_daily_records rows read straight from its text: each row with an import id
// (as text) read as records::fromJson<TachoDailyRecord> reads its document, under that id, in the answer's
// order; a row that is no object or has no import id is left out. A body that is not JSON fails
// as RestQuery::execute fails on it, one that is no list with "tacho_daily_records: not a list".
// A page of a year of days is megabytes of text, and the document of it cost more than the
// rest of its read.
struct TachoDayAnswer {
    QList<std::pair<QString, TachoDailyRecord>> days;
    // Every row of the answer, the ones left out included.
    std::size_t rows = 0;
    // The answer's last row as its document; null without rows.
    Json last;
};
TachoDayAnswer tachoDaysOfAnswer(QByteArrayView body);


} // namespace quorvane

#include "tachograph/api/TachoImportRecord.h"

// A tacho_imports row reads through records::fromJson<TachoImportRecord>, a tacho_vehicle_usages
// row through records::fromJson<TachoVehicleUsage>, a tacho_daily_records row through
// records::fromJson<TachoDailyRecord>, compiled once with their forms and failures in
// TachoRowReading.cpp.
QUORVANE_RECORD_JSON_EXTERN(quorvane::TachoDailyRecord)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TachoImportRecord)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TachoVehicleUsage)
