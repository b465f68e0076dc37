// A vehicle's service history as the invoice repository reads it: its pages, their envelopes
// opened, kept a while by page key.

#include "finance/api/InvoiceRepository.h"
#include "finance/data/VehicleHistoryCache.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"
#include "domain/fleet/FleetRows.h"
#include "finance/api/FinanceEncryption.h"

namespace quorvane {

void InvoiceRepository::clearVehicleCostCache()
{
    // The predicate accepts every entry. Only the pages go; the cache object itself stays in place
    // for later reads.
    m_vehicleHistory->pages.eraseIf([](const auto&) { return true; });
}

// Answers from the cache where it can; otherwise it calls the server function, decrypts the rows,
// works out the cursor of the following page and stores the result under the request's key.
QCoro::Task<VehicleHistoryPage> InvoiceRepository::fetchVehicleHistoryPage(VehicleHistoryRequest request)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(m_client, m_fields.service());
    // Encryption has to be ready before the rows are decrypted below, as that step does not wait.
    // A page found in the cache waits for it too.
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    // Pruning comes before the lookup so that a page dropped for its age is not handed out again.
    m_vehicleHistory->prune(m_client.clock().now());
    const QString key = vehicleHistoryPageKey(request);
    if (const auto cached = m_vehicleHistory->pages.find(key); cached != m_vehicleHistory->pages.end())
        co_return cached->second.page;

    Json arguments = Json::object();
    arguments["p_truck_id"] = request.truckId.toStdString();
    // A missing category or cursor is sent as an explicit null, so the call carries the same six
    // arguments each time.
    arguments["p_category"] = request.category ? Json(request.category->toStdString()) : Json(nullptr);
    arguments["p_before_at"] = request.before ? Json(request.before->at.toIsoUtc().toStdString()) : Json(nullptr);
    arguments["p_before_source"] = request.before ? Json(request.before->source.toStdString()) : Json(nullptr);
    arguments["p_before_id"] = request.before ? Json(request.before->id.toStdString()) : Json(nullptr);
    arguments["p_limit"] = kVehicleHistoryPageSize;
    RestQuery call = m_client.rpc(u"fleet_vehicle_history_page"_qs, std::move(arguments));
    const Json answer = co_await call.execute();
    throwIfAccountEnded(alive);
    VehicleHistoryPage page;
    for (const Json& row : rpcResultRows(answer))
        page.entries.append(
            records::fromJson<VehicleHistoryEntry>(m_fields.decryptRecordFieldsNow(row, vehicleHistoryEncryptedFieldSchema())));
    // A full page is taken to mean that more follows. When the history ends exactly at a full
    // page, the next read comes back empty and reports no more.
    page.hasMore = page.entries.size() >= kVehicleHistoryPageSize;
    if (!page.entries.isEmpty()) {
        const VehicleHistoryEntry& last = page.entries.last();
        // The cursor names the last entry by time, source and id, and the next request sends these
        // back as the p_before arguments.
        page.next = VehicleHistoryCursor{last.occurredAt,
            last.source == VehicleMaintenanceHistorySource::maintenanceRecord ? u"maintenance_record"_qs : u"expense_invoice"_qs,
            last.sourceId};
    }
    // The age counts from when the answer was stored, not from when it was asked for. The second
    // prune applies the limits with the new page included.
    m_vehicleHistory->pages.insertOrAssign(key, VehicleHistoryCache::Entry{page, m_client.clock().now()});
    m_vehicleHistory->prune(m_client.clock().now());
    co_return page;
}

} // namespace quorvane
