#pragma once

// What the work-order imports take from a work order the document extraction read (TripOcrData):
// its goods line and the import issues still open over the editor's stops. Everything read is as
// the document gave it: any field may be missing, and nothing in it is trusted before the import
// checked it.

#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "core/runtime/Instant.h"
#include "extraction/api/TripOcrData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// One goods line of the cargo read: its measures (missing, non-numbers and values not above 0 as 0;
// a count below 1 as none), the volume as a custom cbm, and the description with "Hazardous cargo"
// and "Temperature controlled" as its information. None without goods, and for goods that give
// neither a description, a measure, a count nor a flag. Its id is "ocr-goods-" and the microseconds
// of `now`.
std::optional<Goods> goodsFromExtractedCargo(const std::optional<TripOcrGoods>& cargo, Instant now);

// The codes of the issues still open over the editor's stop kinds: a missing loading is settled
// once a stop is a loading, a missing unloading once one is an unloading.
QStringList openTripImportIssueCodes(const QList<TripImportIssue>& issues, const QList<std::optional<ActivityType>>& stopKinds);

} // namespace quorvane
