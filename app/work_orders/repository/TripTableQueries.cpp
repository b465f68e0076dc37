/*
 * Builds the order and the page bound for reads of the work-order table and picks backend errors
 * out of caught failures. A paged read has to use the same column and direction for its order and
 * for readAfterRow, with id as the second key, or rows would be skipped or repeated.
 */
#include "work_orders/repository/TripTableQueries.h"

#include <QSet>

namespace quorvane {

bool isNonNullSortColumn(const QString& column)
{
    static const QSet<QString> columns{u"id"_qs, u"trip_number"_qs, u"created_at"_qs, u"updated_at"_qs, u"status"_qs};
    return columns.contains(column);
}

RestOrder tripTableOrder(const QString& column, bool ascending)
{
    const RestOrder order = ascending ? RestOrder::asc() : RestOrder::desc();
    return isNonNullSortColumn(column) ? order : order.nullsLast();
}

void readAfterRow(RestQuery& query, const QString& column, const QString& value, const QString& id, bool ascending)
{
    // After value 5 and id b, ascending, the first bound keeps 5 and above; the second drops 5/a
    // and 5/b and keeps 5/c and 6.
    if (ascending) {
        query.gte(column, value);
        query.anyOf({RestCondition::gt(column, value),
            RestCondition::all({RestCondition::eq(column, value), RestCondition::gt(u"id"_qs, id)})});
    } else {
        query.lte(column, value);
        query.anyOf({RestCondition::lt(column, value),
            RestCondition::all({RestCondition::eq(column, value), RestCondition::lt(u"id"_qs, id)})});
    }
}

std::optional<BackendException> asBackendError(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace quorvane
