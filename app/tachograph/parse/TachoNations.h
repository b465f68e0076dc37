#pragma once

// The tachograph's numeric nation codes as two-letter country codes.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane::tacho {

// The country of a numeric nation code; nothing for "no information", the groupings (EC, Europe,
// World) and unassigned codes.
std::optional<QString> nationCountryCode(quint8 nation);

// True for a two-letter code that some nation code names.
bool isKnownCountryCode(QStringView code);

} // namespace quorvane::tacho
