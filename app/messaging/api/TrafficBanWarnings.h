#pragma once

// The traffic-ban warnings of the company's running work orders, as the notification feed shows
// them next to what the server raised: the routing area offers them (it holds the ban calendar,
// the work orders it checks and the user's alert countries).

#include "core/runtime/MeetingPoint.h"

#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One running work order crossing one country on one of its ban days.
struct TrafficBanWarning {
    // <work order id>:<country code>:<ban day>
    QString id;
    QString tripId;
    QString tripNumber;
    QString truckPlate;
    QString countryName;
    QString countryCode;
    QDate date;
};

class TrafficBanWarnings {
public:
    virtual ~TrafficBanWarnings() = default;
    // The warnings in the user's alert countries, by date and then work-order number; none
    // without alert countries. Fails as the calendar or the work orders fail.
    virtual QCoro::Task<QList<TrafficBanWarning>> warnings() = 0;
};

inline const OptionalPoint<TrafficBanWarnings> trafficBanWarningsPoint{"trafficBanWarnings", ProviderScope::account};

} // namespace quorvane
