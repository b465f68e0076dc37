#pragma once

// A parsed download as the backend saves it: the import's fields, the day rows and the vehicle
// rows handed to save_tacho_import in one call, and the file's place in the bucket.

#include "core/runtime/Json.h"
#include "domain/catalogue/TachographRecords.h"

#include <QByteArrayView>
#include <QString>

namespace quorvane {

inline constexpr const char* kTachoParserVersion = "ddd_parser_v2";

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString contentSha256Hex(QByteArrayView bytes);

// The file name with every character outside A-Z, a-z, 0-9, ".", "_" and "-" replaced by "_"; a
// name of dots alone (or none) becomes "download".
QString tachoSafeFileName(const QString& fileName);

// "<company>/<content hash>/<safe file name>" in the bucket tacho-files.
QString tachoStoragePath(const QString& companyId, const QString& contentHash, const QString& fileName);

// An activity as stored in a day row (times in UTC with "Z").
Json tachoActivityJson(const TachoActivity& activity);

struct TachoSaveRows {
    Json import;
    Json dailyRecords;
    Json vehicleUsages;
};

TachoSaveRows tachoSaveRows(const TachoFile& file, const QString& storagePath, const QString& contentHash,
                            qint64 byteSize);

} // namespace quorvane
