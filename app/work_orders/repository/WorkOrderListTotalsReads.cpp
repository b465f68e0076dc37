// The totals of the work-order table: count, kilometres, revenue and carrier cost of every work
// order matching a query, summed from the list procedures' six price and distance columns a page at
// a time (the prices are sealed: only this side can open them), the pages side by side where the
// procedure pages after a row's key (never whole work orders), kept per user, company and query.

#include "work_orders/repository/WorkOrderListRepository.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/Clock.h"
#include "core/util/NumberText.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <chrono>
#include <vector>

namespace quorvane {

namespace {

constexpr int kTotalsPage = 500;
const QString kTotalsColumns = u"total_distance,pricing_configuration,client_price,supplier_price,is_forwarder,total_count"_qs;
// The version that reads a page after a row's sort key and id; the older ones read at offsets.
const QString kTotalsKeysetProcedure = u"get_work_order_list_page_v3"_qs;
const QString kTotalsKeysetColumns = kTotalsColumns + u",id,sort_key"_qs;

} // namespace

QCoro::Task<WorkOrderListTotals> WorkOrderListRepository::fetchWorkOrderListTotals(WorkOrderListQuery query)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.readyCompanyId();
    if (!alive)
        throw OwnerGoneError();
    const WorkOrderListQuery reduced = query.forTotals();
    // The user is part of the key: two colleagues may see different rows of one company.
    const QString key = QString::fromUtf8(dumpJson(
        Json::array({requireCurrentUserId(m_client).toStdString(), companyId.toStdString(), records::toJson(reduced)})));
    const TtlKeyedCache<QString, WorkOrderListTotals>::Loader load = [this, reduced, alive]() {
        // Tried again after a pause: only while the repository lives.
        const std::function<QCoro::Task<WorkOrderListTotals>()> once = [this, reduced, alive]() {
            if (!alive)
                throw OwnerGoneError();
            return loadWorkOrderListTotals(reduced);
        };
        return retryTransientBackendCall<WorkOrderListTotals>(m_clock, once);
    };
    auto totals = m_listTotals.get(key, load);
    co_return co_await std::move(totals);
}

QCoro::Task<WorkOrderListTotals> WorkOrderListRepository::loadWorkOrderListTotals(WorkOrderListQuery query)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    if (query.canUseServerPaging()) {
        // A complete page the table read a moment ago already holds every matching row.
        if (const auto it = m_pages.find(query.jsonText()); it != m_pages.end()) {
            const PageEntry& entry = it->second;
            const auto age = std::chrono::microseconds(m_clock.now().microsSinceEpoch() - entry.fetchedAt.microsSinceEpoch());
            if (age <= kListPageTimeToLive && entry.page.rows.size() == entry.page.totalCount)
                co_return summarizeListRowTotals(entry.page.rows);
        }
        for (const QString& procedure : workOrderListProcedures(query)) {
            if (m_missingListProcedures.contains(procedure))
                continue;
            std::exception_ptr failure;
            WorkOrderListTotals totals;
            try {
                totals = co_await sumTotalsThroughRpc(query, procedure);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure)
                co_return totals;
            if (!alive)
                throw OwnerGoneError();
            // Until every work order has its cell tokens the rows are summed here.
            if (isCellTokensUnavailable(failure))
                break;
            rethrowUnlessMissing(failure, procedure);
        }
    }
    if (!alive)
        throw OwnerGoneError();
    QCoro::Task<WorkOrderListPage> reading = fetchWorkOrderListPage(query);
    const WorkOrderListPage page = co_await std::move(reading);
    if (page.rows.size() != page.totalCount)
        throw StateError(u"Incomplete work-order totals response"_qs);
    co_return summarizeListRowTotals(page.rows);
}

namespace {

// A page's rows summed, every row's envelopes opened at once first.
QCoro::Task<WorkOrderListTotals> sumListRows(const FieldEncryption& encryption, Json rows)
{
    std::vector<QCoro::Task<Json>> opening;
    opening.reserve(rows.size());
    for (Json& row : rows)
        opening.push_back(decryptTripRow(encryption, std::move(row)));
    QCoro::Task<std::vector<Json>> awaiting = awaitEvery(std::move(opening));
    const std::vector<Json> opened = co_await std::move(awaiting);
    std::vector<WorkOrderTotalsInput> inputs;
    inputs.reserve(opened.size());
    for (const Json& row : opened)
        inputs.push_back(totalsInputFromListRow(row.is_object() ? row : Json::object()));
    co_return summarizeTotalsRecords(inputs);
}

} // namespace

QCoro::Task<WorkOrderListTotals> WorkOrderListRepository::sumTotalsThroughRpc(WorkOrderListQuery query, QString procedure)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    // Pages of six columns; with the newest version each page after the last row's sort key and
    // id (an index range however deep), counted only on the first.
    const bool keyset = procedure == kTotalsKeysetProcedure;
    WorkOrderListTotals sum;
    const FieldEncryption& encryption = m_encryption;
    if (keyset) {
        // The pages side by side, as "Select all" reads its ids: where the pages end first, then a
        // few pages at a time. A list that changes meanwhile is summed one page after the other.
        co_await ensureSortTokenOrder(query);
        if (!alive)
            throw OwnerGoneError();
        WorkOrderListTotals whole;
        QCoro::Task<bool> reading = readListChunksSideBySide(query, procedure, kTotalsKeysetColumns, kTotalsPage,
            [&whole, &encryption](Json rows) -> QCoro::Task<void> {
                QCoro::Task<WorkOrderListTotals> summing = sumListRows(encryption, std::move(rows));
                const WorkOrderListTotals page = co_await std::move(summing);
                whole = mergeWorkOrderListTotals(whole, page);
            });
        if (co_await std::move(reading))
            co_return whole;
        if (!alive)
            throw OwnerGoneError();
    }
    qint64 expected = 0;
    std::optional<ListChunkCursor> after;
    for (;;) {
        if (!alive)
            throw OwnerGoneError();
        WorkOrderListQuery page = query;
        page.pagination = ListPagination{keyset ? 0 : sum.count, kTotalsPage};
        QCoro::Task<Json> calling = callWorkOrderListRpc(page, procedure, keyset ? kTotalsKeysetColumns : kTotalsColumns, after);
        Json rows = co_await std::move(calling);
        if (rows.empty())
            break;
        if (!after)
            expected = rows[0].is_object() ? parseLooseInt(rows[0].value("total_count", Json())) : 0;
        if (keyset) {
            const Json& last = rows.back();
            const Json key = last.is_object() ? last.value("sort_key", Json()) : Json();
            const Json id = last.is_object() ? last.value("id", Json()) : Json();
            if (!key.is_string() || !id.is_string())
                throw FormatError(u"The work-order list answered without a row key"_qs);
            after = ListChunkCursor{QString::fromStdString(key.get<std::string>()), QString::fromStdString(id.get<std::string>())};
        }
        const std::size_t read = rows.size();
        QCoro::Task<WorkOrderListTotals> summing = sumListRows(encryption, std::move(rows));
        const WorkOrderListTotals summed = co_await std::move(summing);
        sum = mergeWorkOrderListTotals(sum, summed);
        if (sum.count >= expected || (keyset && read < std::size_t(kTotalsPage)))
            break;
    }
    if (sum.count >= expected)
        co_return sum;
    throw StateError(u"Incomplete work-order totals response"_qs);
}

QCoro::Task<Json> WorkOrderListRepository::callWorkOrderListRpc(WorkOrderListQuery query, QString procedure, QString columns,
    std::optional<ListChunkCursor> after)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    // Both forms carry the cell filters' tokens.
    const Json args = after ? listArguments(companyId, query, procedure, after->sortKey, after->id, true)
                            : listArguments(companyId, query, procedure, {}, {}, false);
    Json answer = co_await m_client.rpc(procedure, args).select(columns).execute();
    co_return listRpcRows(std::move(answer));
}

} // namespace quorvane
