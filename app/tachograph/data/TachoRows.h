#pragma once

// A parsed download as the backend saves it: the import's fields, the day rows (each as its text)
// and the vehicle rows handed to save_tacho_import in one call, and the file's place in the bucket.

#include "core/runtime/Json.h"
#include "domain/catalogue/TachographRecords.h"

#include <QByteArrayView>
#include <QString>

#include <string>

namespace quorvane {

inline constexpr const char* kTachoParserVersion = "ddd_parser_v2";

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString contentSha256Hex(QByteArrayView bytes);

// "<company>/<content hash>/<content hash>.ddd" in the bucket tacho-files: named by the content
// alone, so the same bytes picked under another name are the one object already stored.
QString tachoStoragePath(const QString& companyId, const QString& contentHash);

// A day row as the JSON text save_tacho_import reads (its date, totals, distance, odometers,
// vehicles and activities, times in UTC with "Z"), written in one pass: a year of days holds tens
// of thousands of activities, which as JSON objects cost many times their parse.
std::string tachoDayRowText(const TachoDailyRecord& day);

struct TachoSaveRows {
    Json import;
    Json dailyRecords;
    Json vehicleUsages;
};

TachoSaveRows tachoSaveRows(const TachoFile& file, const QString& storagePath, const QString& contentHash,
                            qint64 byteSize);

} // namespace quorvane
