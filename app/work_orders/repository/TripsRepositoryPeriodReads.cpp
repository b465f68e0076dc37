// The read of the work orders whose first stop falls within a span of days. The window rule
// (created before, created, changed or due from) reaches far back to catch work orders planned
// long before their stops; most rows it selects start outside the span. The dispatch relation
// reckons each row's first stop day in the database, so those rows never leave it, and the
// rows that do come are read in ranges of ids side by side and decoded on the worker pool.

#include "work_orders/api/TripsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"

#include <exception>

namespace quorvane {

namespace {

// Named once: GCC 12 destroys a temporary that an awaited call takes by value twice.
const QString kDispatchRelation = u"trips_dispatch"_qs;

} // namespace

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsFirstStopWithin(Instant createdBefore, Instant changedSince,
    QDate firstDay, QDate lastDay, std::function<bool()> wanted)
{
    if (!m_dispatchRelation || !firstDay.isValid() || !lastDay.isValid()) {
        QCoro::Task<QList<Trip>> whole = fetchTrips(false, createdBefore, changedSince);
        co_return co_await std::move(whole);
    }
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    const QString from = firstDay.toString(Qt::ISODate);
    const QString to = lastDay.toString(Qt::ISODate);
    for (;;) {
        const QString columns = windowReadColumns();
        const std::function<RestQuery()> base = [this, companyId, columns, createdBefore, changedSince, from, to] {
            RestQuery query = m_client.from(kDispatchRelation);
            query.select(columns)
                .eq(u"company_id"_qs, companyId)
                .lt(u"created_at"_qs, createdBefore)
                .anyOf({RestCondition::gte(u"created_at"_qs, changedSince), RestCondition::gte(u"updated_at"_qs, changedSince),
                    RestCondition::gte(u"estimated_completion"_qs, changedSince)})
                .gte(u"dispatch_start_day"_qs, from)
                .lte(u"dispatch_start_day"_qs, to)
                .neq(u"status"_qs, u"cancelled"_qs);
            return query;
        };
        std::exception_ptr failure;
        QList<Trip> trips;
        try {
            QCoro::Task<QList<Trip>> reading = readQueryInIdRanges(base, 250, wanted);
            trips = co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return trips;
        const auto error = asBackendError(failure);
        if (error && m_actualDistanceColumns && isMissingActualDistanceColumnError(*error)) {
            m_actualDistanceColumns = false;
            continue;
        }
        if (error && isMissingRelationError(*error, kDispatchRelation)) {
            m_dispatchRelation = false;
            QCoro::Task<QList<Trip>> whole = fetchTrips(false, createdBefore, changedSince);
            co_return co_await std::move(whole);
        }
        std::rethrow_exception(failure);
    }
}

} // namespace quorvane
