/*
 * Finds the documents behind one figure of the finance dashboard and adds up the total that goes
 * with them. The provider at the end calls a loader, which sends fuel requests down their own path
 * and reads documents, truck shares and currency for the rest. The loaders do the waiting and
 * watching, while the two collect functions are plain computations over what was read. On the
 * general path a truck scope replaces a document's full amount with the truck's share of it; on
 * the fuel path the spend comes from the fuel computation.
 */
#include "finance/api/FinanceDrilldown.h"

#include "core/runtime/AwaitEvery.h"
#include "core/util/PlateNumbers.h"
#include "core/util/ProviderHelpers.h"
#include "domain/fleet/FleetDataProviders.h"
#include "work_orders/api/FuelExpenditureProvider.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "core/util/SofiaTime.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceSummary.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/VehicleScopeAllocation.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

bool isDrilldownScoped(const FinanceDashboardDrilldown& request)
{
    return !request.truck.value_or(QString()).trimmed().isEmpty();
}

// Case and outer blanks do not matter here, while drilldownStatusKey keeps the case: Sent and sent
// are both open but are different status keys.
bool isOpenDrilldownStatus(const QString& status)
{
    const QString s = status.trimmed().toLower();
    return s == u"draft" || s == u"sent" || s == u"overdue";
}

QString drilldownStatusKey(const QString& status)
{
    const QString trimmed = status.trimmed();
    return trimmed.isEmpty() ? u"Unknown"_s : trimmed;
}

// Blanks are trimmed for the test alone; a name that is not blank is compared as stored.
QString drilldownCounterpartyKey(const QString& name)
{
    return name.trimmed().isEmpty() ? u"Unknown"_s : name;
}

// The document's gross by line type in the currency, as the type breakdown counts it.
QHash<QString, double> drilldownLineTypeAmounts(const FinanceAnalyticsDocument& document, const QString& currency)
{
    const QString fallback = effectivePaymentType(document) == PaymentType::debit ? u"Income"_s : u"Expense"_s;
    const QMap<QString, double> amounts = documentTypeAmounts(document, currency, fallback);
    // Copied into a hash so that the result can take the place of a share's byCategory in
    // collectDrilldownDocuments.
    QHash<QString, double> types;
    for (auto it = amounts.constBegin(); it != amounts.constEnd(); ++it)
        types.insert(it.key(), it.value());
    return types;
}


struct FuelDrilldownReads {
    QList<FinanceAnalyticsDocument> documents;
    FuelTruckLookup trucks;
};

// The range's documents with their lines, then the trucks their fuel lines name; none once the
// account ended meanwhile.
QCoro::Task<std::optional<FuelDrilldownReads>> readFuelDrilldown(ProviderContainer& account, AsyncGuard::Ticket alive,
    DateTimeRange range)
{
    QCoro::Task<QList<FinanceAnalyticsDocument>> reading = loadDocumentsWithLinesIn(account, range);
    FuelDrilldownReads reads;
    reads.documents = co_await std::move(reading);
    // The account may end during a wait, so the ticket is checked after each one before the
    // account is used again.
    if (!alive)
        co_return std::nullopt;
    QList<FuelExpenditureDocument> fuel;
    fuel.reserve(reads.documents.size());
    for (const FinanceAnalyticsDocument& document : std::as_const(reads.documents))
        fuel.append(fuelExpenditureDocumentOf(document));
    QCoro::Task<FuelTruckLookup> looking = loadFuelTruckLookup(account, std::move(fuel));
    reads.trucks = co_await std::move(looking);
    if (!alive)
        co_return std::nullopt;
    co_return reads;
}

QCoro::Task<FinanceDrilldownResult> loadFuelDrilldown(Ref& ref, const FinanceDashboardDrilldown& request)
{
    ref.watch(tripsRefreshProvider);
    ref.watch(trucksNotifierProvider);
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    ProviderContainer& account = ref.container();
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    QCoro::Task<std::optional<FuelDrilldownReads>> reading = readFuelDrilldown(account, alive, request.range);
    auto awaiting = awaitEvery(std::move(reading), std::move(currencyRead));
    // An account that ended meanwhile gets nothing, whatever its currency's wait ended with.
    std::optional<std::tuple<std::optional<FuelDrilldownReads>, QString>> read;
    std::exception_ptr failure;
    try {
        read = co_await std::move(awaiting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return {};
    if (failure)
        std::rethrow_exception(failure);
    // Both optionals are set here: an exception has been rethrown, and the inner one is empty only
    // for an ended account, which returned above.
    const auto& [reads, currency] = *read;
    co_return collectFuelDrilldownDocuments(reads->documents, request, reads->trucks, currency);
}

// An unscoped request leaves allocated at none, which collectDrilldownDocuments reads as full
// amounts. For a scoped request an empty list instead drops every document.
struct DrilldownReads {
    QList<FinanceAnalyticsDocument> documents;
    std::optional<QList<VehicleReportRow>> allocated;
};

// The documents the drilldown lists, then a scoped one's truck shares of them; all but the currency.
QCoro::Task<DrilldownReads> readDrilldown(Ref& ref, FinanceDashboardDrilldown request)
{
    const bool scoped = isDrilldownScoped(request);
    DrilldownReads reads;
    if (request.kind == FinanceDashboardDrilldownKind::upcoming && !scoped) {
        // Every open document due soon, whatever its issue date.
        QCoro::Task<QList<FinanceAnalyticsDocument>> reading = watchFuture(ref, dueSoonFinanceDocumentsProvider);
        reads.documents = co_await std::move(reading);
    } else {
        QCoro::Task<QList<FinanceAnalyticsDocument>> reading = watchFuture(ref, financeDocumentsForRangeProvider(request.range));
        reads.documents = co_await std::move(reading);
    }
    if (scoped) {
        const FinanceScope scope{request.range, request.truck, request.plate};
        QCoro::Task<QList<VehicleReportRow>> allocating = watchFuture(ref, allocatedFinanceDocumentsProvider(scope));
        reads.allocated = co_await std::move(allocating);
    }
    co_return reads;
}

QCoro::Task<FinanceDrilldownResult> loadDrilldown(Ref ref, const FinanceDashboardDrilldown& request)
{
    if (request.kind == FinanceDashboardDrilldownKind::fuel) {
        QCoro::Task<FinanceDrilldownResult> fuel = loadFuelDrilldown(ref, request);
        co_return co_await std::move(fuel);
    }
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    QCoro::Task<DrilldownReads> reading = readDrilldown(ref, request);
    auto awaiting = awaitEvery(std::move(reading), std::move(currencyRead));
    const auto [reads, currency] = co_await std::move(awaiting);
    co_return collectDrilldownDocuments(reads.documents, request, reads.allocated, currency);
}

} // namespace

// An unset direction, status, document, entity or type lets documents through; those that are set
// must all hold. The total is built from the same documents that are listed, in the order they
// came.
FinanceDrilldownResult collectDrilldownDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const FinanceDashboardDrilldown& request, const std::optional<QList<VehicleReportRow>>& allocated,
    const QString& currency)
{
    FinanceDrilldownResult result{request, {}, 0, currency};
    const bool scoped = isDrilldownScoped(request) && allocated.has_value();
    // The pointers lead into allocated, which stays unchanged for the whole call. If two rows
    // share a document key, the later one counts.
    QHash<QString, const VehicleReportRow*> shares;
    if (scoped)
        for (const VehicleReportRow& row : *allocated)
            shares.insert(documentKey(row.document), &row);
    const QDate first = sofiaCalendarDay(request.range.start);
    const QDate last = sofiaCalendarDay(request.range.end);
    const bool upcoming = request.kind == FinanceDashboardDrilldownKind::upcoming;
    for (const FinanceAnalyticsDocument& document : documents) {
        if (!isAnalyticsRelevant(document))
            continue;
        // Unscoped upcoming documents are chosen by due date, whatever their issue date; the rest
        // need an issue day in Sofia from first to last, both included.
        if (!upcoming || scoped) {
            const QDate issued = sofiaCalendarDay(document.issueDate);
            if (issued < first || issued > last)
                continue;
        }
        const PaymentType direction = effectivePaymentType(document);
        if (request.direction && direction != *request.direction)
            continue;
        if (request.status && drilldownStatusKey(document.status) != *request.status)
            continue;
        const QString key = documentKey(document);
        if (request.document && key != *request.document)
            continue;
        // Without a dueBefore no upcoming document passes. One due exactly at that moment is kept.
        if (upcoming
            && (!isOpenDrilldownStatus(document.status) || !document.dueDate || !request.dueBefore
                || request.dueBefore->toUtc() < dueMomentOf(*document.dueDate)))
            continue;
        if (request.entity && drilldownCounterpartyKey(document.clientName) != *request.entity)
            continue;
        const VehicleReportRow* share = scoped ? shares.value(key) : nullptr;
        if (scoped && !share)
            continue;
        double value = share ? share->gross : convertDocumentAmount(document, document.total, currency);
        if (request.type) {
            const QHash<QString, double> types =
                share && !share->byCategory.isEmpty() ? share->byCategory : drilldownLineTypeAmounts(document, currency);
            const auto found = types.constFind(*request.type);
            if (found == types.constEnd())
                continue;
            // A share with its own category amounts needs no scaling. Without them the document's
            // type amount is scaled: an amount of 80, with a share of 50 from a gross of 200,
            // gives 80 * 0.25 = 20. A zero gross leaves the ratio at 1.
            const double ratio = share && share->byCategory.isEmpty() && share->documentGross != 0
                ? share->gross / share->documentGross
                : 1.0;
            value = *found * ratio;
        }
        value *= documentSign(document);
        // Credit turns the sign, so 100 on credit is a flow of -100; a value that documentSign
        // made -100 becomes +100.
        const double flow = direction == PaymentType::credit ? -value : value;
        // A zero flow counts as incoming.
        if (upcoming && request.incoming && (flow >= 0) != *request.incoming)
            continue;
        result.documents.append(document);
        // The status figure counts documents, profit and upcoming add signed flows, and the rest
        // add the value with no regard to direction, so a credit of 100 adds 100.
        switch (request.kind) {
        case FinanceDashboardDrilldownKind::status:
            result.total += 1;
            break;
        case FinanceDashboardDrilldownKind::netProfit:
        case FinanceDashboardDrilldownKind::upcoming:
            result.total += flow;
            break;
        default:
            result.total += value;
            break;
        }
    }
    return result;
}

FinanceDrilldownResult collectFuelDrilldownDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const FinanceDashboardDrilldown& request, const FuelTruckLookup& trucks, const QString& currency)
{
    FinanceDrilldownResult result{request, {}, 0, currency};
    // The plate is normalised before it is compared with the computed keys; a blank one ends with
    // no documents and a zero total.
    const QString truck = normalizePlateNumber(request.fuelTruck.value_or(QString()));
    if (truck.isEmpty())
        return result;
    QList<FuelExpenditureDocument> fuel;
    fuel.reserve(documents.size());
    for (const FinanceAnalyticsDocument& document : documents)
        fuel.append(fuelExpenditureDocumentOf(document));
    QSet<QString> kept;
    computeFuelExpenditureByTruck(fuel, request.range, currency, trucks, truck, {},
        [&](const FuelExpenditureDocument& document, const QString& key, double spend) {
            // Spend reported under another key is left out of both the total and the list.
            if (key != truck)
                return;
            // The set lists a document once, while each spend reported for the truck goes into the
            // total.
            kept.insert(document.key);
            result.total += spend;
        });
    // A second pass over the input keeps its order. It relies on documentKey giving the same key
    // as fuelExpenditureDocumentOf stored.
    for (const FinanceAnalyticsDocument& document : documents)
        if (kept.contains(documentKey(document)))
            result.documents.append(document);
    return result;
}

// Results are separate for each request within the account scope, with a retention of ten seconds.
const FutureProviderFamily<FinanceDrilldownResult, FinanceDashboardDrilldown> financeDrilldownProvider{
    "financeDrilldown", ProviderScope::account, loadDrilldown, Retention::keepFor(std::chrono::seconds(10))};

} // namespace quorvane
