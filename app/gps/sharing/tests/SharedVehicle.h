#pragma once

// The RangeGPS vehicle the sharing tests share: Volvo 12 of the account local-1.

#include "domain/catalogue/GpsProviderRecords.h"

namespace quorvane::testing {

inline GpsVehicle sharedVehicle()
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
