#pragma once

// The diesel prices the transport reports estimate fuel with: the newest price in effect per
// country code, converted to the report's currency. Offered by the GPS area, which keeps the
// prices, and read by the reports above it; optional: without it no fuel cost is estimated.

#include "core/runtime/MeetingPoint.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

class ReportDieselPrices {
public:
    virtual ~ReportDieselPrices() = default;
    // Per code that has a price; the others are left out.
    virtual QCoro::Task<QMap<QString, double>> latest(ProviderContainer& account, QStringList countryCodes,
        QString currency) const = 0;
};

inline const OptionalPoint<ReportDieselPrices> reportDieselPricesPoint{"reportDieselPrices"};

} // namespace quorvane
