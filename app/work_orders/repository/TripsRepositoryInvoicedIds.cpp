// The company's work orders on an outgoing invoice that is not cancelled, from its invoice history.

#include "work_orders/api/TripsRepository.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/runtime/OwnerGone.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"

#include <exception>

namespace quorvane {

QCoro::Task<QSet<QString>> TripsRepositoryShared::loadInvoicedTripIds(QString companyId)
{
    // Each page's query is made from the client itself: the repository may end between pages.
    BackendClient* client = &m_client;
    Json invoices = Json::array();
    std::exception_ptr failure;
    try {
        // The company's whole invoice history, in pages past any cap of one answer.
        QCoro::Task<Json> reading = readRowsInIdOrder(
            [client, companyId] {
                RestQuery query = client->from(u"invoices"_qs);
                query.select(u"id,company_id,trip_ids,payment_type,status,invoice_line_items(trip_id)"_qs)
                    .eq(u"company_id"_qs, companyId)
                    .eq(u"payment_type"_qs, u"debit"_qs);
                return query;
            },
            1000, u"Invoice pagination did not advance."_qs);
        invoices = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A backend without invoices has invoiced nothing yet.
    if (failure) {
        const auto error = asBackendError(failure);
        if (!error || !isMissingRelationError(*error, u"invoices"_qs))
            std::rethrow_exception(failure);
    }
    co_return collectInvoicedTripIds(companyId, invoices);
}

QCoro::Task<QSet<QString>> TripsRepository::loadInvoicedTripIds()
{
    TripsRepositoryShared& shared = *m_shared;
    const AsyncGuard::Ticket alive = shared.lifetime();
    const QString companyId = co_await shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    co_return co_await shared.loadInvoicedTripIds(companyId);
}

} // namespace quorvane
