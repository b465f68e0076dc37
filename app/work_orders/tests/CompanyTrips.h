#pragma once

// Every work order of a test company, newest created first, read through the table's pages of the
// repository (a test company holds a few thousand at most).

#include "testing/RunTask.h"
#include "work_orders/api/TripsRepository.h"

#include <QList>

namespace quorvane::testing {

inline QList<Trip> companyTrips(TripsRepository& repository)
{
    constexpr qint64 kPage = 1000;
    QList<Trip> all;
    for (;;) {
        TripTablePageRequest request;
        request.offset = all.size();
        request.limit = kPage;
        const QList<Trip> page = runTask(repository.fetchTripPage(request));
        all.append(page);
        if (page.size() < kPage)
            return all;
    }
}

} // namespace quorvane::testing
