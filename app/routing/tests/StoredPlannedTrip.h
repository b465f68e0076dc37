#pragma once

// A work order of the seed's company written straight into public.trips with its stops and its
// planned line, then read back through the account's work-order repository, as a saved work
// order reaches the route screens.

#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "testing/RunTask.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QString>

#include <optional>

#include <gtest/gtest.h>

namespace quorvane::testing {

inline Trip storedPlannedTrip(AccountSeed& seed, ProviderContainer& account, const QString& companyId, const char* number,
    const char* status, const Json& stops, const Json& line, double totalDistance)
{
    const QString id = *seed.value(QStringLiteral("insert into public.trips (company_id, trip_number, status, activities, "
                                                  "planned_route_polyline, total_distance) values ($1, $2, $3, $4::jsonb, "
                                                  "$5::jsonb, $6) returning id::text"),
        Json::array({companyId.toStdString(), number, status, stops.dump(), line.dump(), totalDistance}));
    const std::optional<Trip> trip = runTask(fetchTripFrom(account.read(tripsRepositoryProvider), id, true));
    EXPECT_TRUE(trip);
    return trip.value_or(Trip{});
}

} // namespace quorvane::testing
