#pragma once

#include "core/runtime/Instant.h"

#include <QDate>
#include <QString>
#include <array>

namespace quorvane::testing {

// Two evenings at which the UTC date is still the day before Sofia's: one in winter (UTC+2), one
// in summer (UTC+3). A computer in UTC reads the earlier day at these instants.
struct SofiaEvening {
    const char* utc;
    QDate sofiaDay;

    Instant instant() const { return *Instant::parseIso(QString::fromLatin1(utc)); }
};

inline const std::array<SofiaEvening, 2> kSofiaEvenings{{
    {"2027-01-04T23:30:00Z", QDate(2027, 1, 5)},
    {"2026-07-10T21:30:00Z", QDate(2026, 7, 11)},
}};

} // namespace quorvane::testing
