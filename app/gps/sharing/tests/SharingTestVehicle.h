#pragma once

// The vehicle the sharing tests make their links for: RangeGPS vehicle 1001 of the account
// "local-1".

#include "domain/catalogue/GpsProviderRecords.h"

namespace quorvane::testing {

inline GpsVehicle sharingTestVehicle()
{
    GpsVehicle v;
    v.id = QStringLiteral("1001");
    v.name = QStringLiteral("Volvo 12");
    v.plate = QStringLiteral("CA1234AB");
    v.provider = GpsProvider::rangeGps;
    v.accountId = QStringLiteral("local-1");
    return v;
}

} // namespace quorvane::testing
