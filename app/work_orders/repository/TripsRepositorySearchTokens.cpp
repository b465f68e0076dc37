// The search tokens of a work order just written, stored beside it.

#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenKey.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/repository/TripErrorClassification.h"

#include <exception>

namespace quorvane {

namespace {

const QString kStoreTokensProcedure = u"set_work_order_search_tokens"_qs;
const QString kStoreCellTokensProcedure = u"set_work_order_cell_tokens"_qs;

// The store of one work order's row of tokens.
RestQuery tokenStoreCall(BackendClient& client, const QString& procedure, const QString& companyId, Json row)
{
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_rows"] = Json::array({std::move(row)});
    return client.rpc(procedure, std::move(args));
}

} // namespace

QCoro::Task<void> TripsRepositoryShared::rememberSearchTokens(Json stored, Json plain)
{
    if (!stored.is_object())
        co_return;
    const QString companyId = QString::fromStdString(stored.value("company_id", std::string()));
    const std::optional<QByteArray> key = companySearchTokenKey(m_encryption.service(), companyId);
    if (!key)
        co_return;
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // The tokens of the table's cells, for its column filters. Without them the filters read the
    // rows here until the fill-in of missing tokens has stored them.
    try {
        SearchTokenHasher cellHasher(*key);
        if (std::optional<Json> cells = cellTokenRow(stored, plain, cellHasher)) {
            const RestQuery call = tokenStoreCall(client, kStoreCellTokensProcedure, companyId, std::move(*cells));
            QCoro::Task<Json> storing = call.execute();
            co_await std::move(storing);
        }
    } catch (...) {
    }
    // The repository ended meanwhile: the other store is left to the fill-in of missing tokens.
    if (!alive || m_tokenStoreMissing)
        co_return;
    std::exception_ptr failure;
    try {
        SearchTokenHasher hasher(*key);
        std::optional<Json> row = searchTokenRow(stored, plain, hasher);
        if (!row)
            co_return;
        const RestQuery call = tokenStoreCall(client, kStoreTokensProcedure, companyId, std::move(*row));
        QCoro::Task<Json> storing = call.execute();
        co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Without tokens the work order is searched as before; the fill-in of missing tokens tries again.
    if (alive && failure && isMissingProcedureError(failure, kStoreTokensProcedure))
        m_tokenStoreMissing = true;
}

} // namespace quorvane
