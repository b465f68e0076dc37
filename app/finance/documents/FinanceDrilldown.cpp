#include "finance/api/FinanceDrilldown.h"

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

QString drilldownCounterpartyKey(const QString& name)
{
    return name.trimmed().isEmpty() ? u"Unknown"_s : name;
}

// The document's gross by line type in the currency, as the type breakdown counts it.
QHash<QString, double> drilldownLineTypeAmounts(const FinanceAnalyticsDocument& document, const QString& currency)
{
    const QString fallback = effectivePaymentType(document) == PaymentType::debit ? u"Income"_s : u"Expense"_s;
    const QMap<QString, double> amounts = documentTypeAmounts(document, currency, fallback);
    QHash<QString, double> types;
    for (auto it = amounts.constBegin(); it != amounts.constEnd(); ++it)
        types.insert(it.key(), it.value());
    return types;
}


QCoro::Task<FinanceDrilldownResult> loadFuelDrilldown(Ref& ref, const FinanceDashboardDrilldown& request)
{
    ref.watch(tripsRefreshProvider);
    ref.watch(trucksNotifierProvider);
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    ProviderContainer& account = ref.container();
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    QCoro::Task<QList<FinanceAnalyticsDocument>> reading = loadDocumentsWithLinesIn(account, request.range);
    const QList<FinanceAnalyticsDocument> documents = co_await std::move(reading);
    if (!alive)
        co_return {};
    QList<FuelExpenditureDocument> fuel;
    fuel.reserve(documents.size());
    for (const FinanceAnalyticsDocument& document : documents)
        fuel.append(fuelExpenditureDocumentOf(document));
    QCoro::Task<FuelTruckLookup> looking = loadFuelTruckLookup(account, std::move(fuel));
    const FuelTruckLookup trucks = co_await std::move(looking);
    if (!alive)
        co_return {};
    const QString currency = co_await std::move(currencyRead);
    co_return collectFuelDrilldownDocuments(documents, request, trucks, currency);
}

QCoro::Task<FinanceDrilldownResult> loadDrilldown(Ref ref, const FinanceDashboardDrilldown& request)
{
    if (request.kind == FinanceDashboardDrilldownKind::fuel) {
        QCoro::Task<FinanceDrilldownResult> fuel = loadFuelDrilldown(ref, request);
        co_return co_await std::move(fuel);
    }
    const bool scoped = isDrilldownScoped(request);
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    QList<FinanceAnalyticsDocument> documents;
    std::optional<QList<VehicleReportRow>> allocated;
    if (request.kind == FinanceDashboardDrilldownKind::upcoming && !scoped) {
        // Every open document due soon, whatever its issue date.
        QCoro::Task<QList<FinanceAnalyticsDocument>> reading = watchFuture(ref, dueSoonFinanceDocumentsProvider);
        documents = co_await std::move(reading);
    } else {
        QCoro::Task<QList<FinanceAnalyticsDocument>> reading = watchFuture(ref, financeDocumentsForRangeProvider(request.range));
        documents = co_await std::move(reading);
    }
    if (scoped) {
        const FinanceScope scope{request.range, request.truck, request.plate};
        QCoro::Task<QList<VehicleReportRow>> allocating = watchFuture(ref, allocatedFinanceDocumentsProvider(scope));
        allocated = co_await std::move(allocating);
    }
    const QString currency = co_await std::move(currencyRead);
    co_return collectDrilldownDocuments(documents, request, allocated, currency);
}

} // namespace

FinanceDrilldownResult collectDrilldownDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const FinanceDashboardDrilldown& request, const std::optional<QList<VehicleReportRow>>& allocated,
    const QString& currency)
{
    FinanceDrilldownResult result{request, {}, 0, currency};
    const bool scoped = isDrilldownScoped(request) && allocated.has_value();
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
        if (upcoming
            && (!isOpenDrilldownStatus(document.status) || !document.dueDate || !request.dueBefore
                || *request.dueBefore < *document.dueDate))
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
            const double ratio = share && share->byCategory.isEmpty() && share->documentGross != 0
                ? share->gross / share->documentGross
                : 1.0;
            value = *found * ratio;
        }
        value *= documentSign(document);
        const double flow = direction == PaymentType::credit ? -value : value;
        if (upcoming && request.incoming && (flow >= 0) != *request.incoming)
            continue;
        result.documents.append(document);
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
            if (key != truck)
                return;
            kept.insert(document.key);
            result.total += spend;
        });
    for (const FinanceAnalyticsDocument& document : documents)
        if (kept.contains(documentKey(document)))
            result.documents.append(document);
    return result;
}

const FutureProviderFamily<FinanceDrilldownResult, FinanceDashboardDrilldown> financeDrilldownProvider{
    "financeDrilldown", ProviderScope::account, loadDrilldown, Retention::keepFor(std::chrono::seconds(10))};

} // namespace quorvane
