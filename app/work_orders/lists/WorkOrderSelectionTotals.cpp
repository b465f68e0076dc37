/*
 * Computes the totals of the selected work orders from one of three sources and keeps them current
 * through a provider. The provider packs its reads as closures into SelectionTotalsSources, and
 * computeSelectedWorkOrderTotals picks the one to run: the current list's totals, a totals query,
 * or a count over the ticked ids. For ticked ids the current page is read first, and a second read
 * fetches just the ids that page lacks. A change in the selection, the table state or the query
 * invalidates the provider, so the choice is made afresh.
 */
#include "work_orders/lists/WorkOrderSelectionTotals.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"

#include <QObject>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Held through a shared_ptr, so the coroutine that takes it by value keeps the ids and the
// closures alive across both of its awaits.
struct TickedTotalsInputs {
    QSet<QString> tickedIds;
    SelectionTotalsSources sources;
};

QCoro::Task<WorkOrderListTotals> noTotals()
{
    co_return WorkOrderListTotals{};
}

// The loaded rows that are ticked, and the ticked work orders not loaded read by id.
QCoro::Task<WorkOrderListTotals> tickedTotals(std::shared_ptr<const TickedTotalsInputs> inputs)
{
    QCoro::Task<QList<TripTableRow>> pageRead = inputs->sources.currentPageRows();
    const QList<TripTableRow> rows = co_await std::move(pageRead);
    QList<TripTableRow> selectedRows;
    // Starts as every ticked id and loses each one met on the page: with A, B and C ticked and A,
    // B and D loaded, rows A and B are summed and C is left to read.
    QSet<QString> missing = inputs->tickedIds;
    for (const TripTableRow& row : rows) {
        if (!inputs->tickedIds.contains(row.id))
            continue;
        selectedRows.append(row);
        missing.remove(row.id);
    }
    const WorkOrderListTotals rowTotals = summarizeListRowTotals(selectedRows);
    if (missing.isEmpty())
        co_return rowTotals;
    // A QSet has no fixed order; sorting makes the same ids give the same request.
    QList<QString> missingIds(missing.cbegin(), missing.cend());
    std::sort(missingIds.begin(), missingIds.end());
    QCoro::Task<QList<Trip>> tripsRead = inputs->sources.tripsByIds(missingIds);
    const QList<Trip> trips = co_await std::move(tripsRead);
    QSet<QString> found;
    for (const Trip& trip : trips)
        found.insert(trip.id);
    // Fewer work orders than asked for would give totals that are too low without a sign of it.
    // With C and D asked for and C alone returned, the sets differ and the whole computation
    // fails.
    if (found != missing)
        throw StateError(QString::fromLatin1(kSelectionNoLongerAvailable));
    // The two parts share no id, so no work order is counted twice.
    co_return mergeWorkOrderListTotals(rowTotals, summarizeTripTotals(trips));
}

} // namespace

// Decided before anything is awaited; only the reads are coroutines, each holding what it needs.
QCoro::Task<WorkOrderListTotals> computeSelectedWorkOrderTotals(const TripListSelection& selection, const QSet<QString>& tickedIds,
                                                                SelectionTotalsSources sources)
{
    // A matchingQuery selection that carries no query falls through to the ticked ids.
    if (selection.mode == TripListSelectionMode::matchingQuery && selection.query) {
        // Sort and paging do not change what matches: only the totals form is compared.
        const WorkOrderListQuery selected = selection.query->forTotals();
        if (records::toJson(selected) == records::toJson(sources.currentQuery.forTotals()))
            return sources.currentListTotals();
        return sources.queryTotals(selected);
    }
    if (tickedIds.isEmpty())
        return noTotals();
    return tickedTotals(std::make_shared<const TickedTotalsInputs>(TickedTotalsInputs{tickedIds, std::move(sources)}));
}

const FutureProvider<WorkOrderListTotals> workOrderSelectionTotalsProvider{"workOrderSelectionTotals", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<WorkOrderListTotals> {
        ref.watch(tripsRefreshProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        // The selection and the query change in place: each change counts the selection again.
        TripListSelectionController& selection = ref.watch(tripListSelectionProvider);
        TripTableStateController& table = ref.watch(tripTableStateProvider);
        WorkOrderListQueryController& query = ref.watch(workOrderListQueryProvider);
        // Holds its own copy of the ref, since the signals arrive after this run has returned;
        // isCurrent keeps a superseded run from invalidating its successor.
        const auto again = [self = ref]() mutable {
            if (self.isCurrent())
                self.invalidateSelf();
        };
        const QList<QMetaObject::Connection> connections{
            QObject::connect(&selection, &TripListSelectionController::stateChanged, again),
            QObject::connect(&table, &TripTableStateController::stateChanged, again),
            QObject::connect(&query, &WorkOrderListQueryController::queryChanged, again),
        };
        // Each run makes its own connections, so they go with it; otherwise they would pile up
        // with every recomputation.
        ref.onDispose([connections] {
            for (const QMetaObject::Connection& connection : connections)
                QObject::disconnect(connection);
        });
        ProviderContainer& container = ref.container();
        SelectionTotalsSources sources;
        sources.currentQuery = query.query();
        sources.queryTotals = [&repository](WorkOrderListQuery totalsQuery) {
            return fetchWorkOrderListTotals(repository, std::move(totalsQuery));
        };
        // The closures capture this copy, so the list totals and the page belong to the same query
        // that the selection is compared with.
        const WorkOrderListQuery current = sources.currentQuery;
        sources.currentListTotals = [&container, current]() {
            return readFuture(container, workOrderListTotalsProvider(current.forTotals()));
        };
        sources.currentPageRows = [&container, current]() -> QCoro::Task<QList<TripTableRow>> {
            QCoro::Task<WorkOrderListPage> reading = readFuture(container, workOrderListPageProvider(current));
            const WorkOrderListPage page = co_await std::move(reading);
            co_return page.rows;
        };
        sources.tripsByIds = [&repository](QList<QString> ids) { return repository.fetchTripsByIds(std::move(ids)); };
        QCoro::Task<WorkOrderListTotals> totals =
            computeSelectedWorkOrderTotals(selection.state(), table.state().selectedTripIds, std::move(sources));
        co_return co_await std::move(totals);
    }};

} // namespace quorvane
