#pragma once

// The texts of the transport-order PDF: its labels in the document's language, and how amounts,
// stop times, goods numbers, dimensions and packaging are written.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// The label in "en" or "bg" (anything else counts as "en"); a missing translation falls back to
// English, an unknown key gives the key itself.
QString workOrderPdfLabel(const QString& key, const QString& language);
// The label keys, in table order.
QStringList workOrderPdfLabelKeys();

// "<currency> <amount with two decimals>", rounded half away from zero on the shortest decimal
// form; no thousands separators; no minus sign when the rounded value is zero.
QString formatFreightAmount(double amount, const QString& currency);

// The stop's wall-clock time as stored: "dd.MM.yyyy", then two blanks and "HH:mm", "HH:mm - HH:mm"
// (slot) or "До HH:mm" (deadline, in both languages).
QString formatStopDateTime(const Instant& dateTime, TimeType timeType, const std::optional<Instant>& slotEndTime);

QString formatGoodsNumber(double value);
QString formatGoodsVolume(double value);
QString formatDimensionValue(double value);
// "L×W×H" (or "L×W" for a custom pallet without height); empty when the dimensions are not set.
QString formatGoodsDimensions(const Goods& goods, const QString& separator = QStringLiteral("\u00D7"));
// The sub-type's packaging name in both languages; none for a value outside the list.
std::optional<TextPair> goodsPackagingNames(GoodsSubType subType);
// The English sub-type label the transport order prints in both languages.
QString goodsPackagingLabel(GoodsSubType subType);
// The packaging and info columns of one goods line.
std::pair<QString, QString> goodsPackagingAndInfo(const Goods& goods);

// The stop's wall-clock fields (a stored stop time is a wall clock, whatever its zone flag).
QDateTime stopWallClock(const Instant& value);

} // namespace quorvane
