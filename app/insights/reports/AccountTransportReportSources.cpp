/*
 * Supplies a transport report with its data by asking an account's repositories and providers,
 * with one coroutine for each kind of read. The factory at the end binds the object to one
 * account, period and currency, and nothing is read until a method is called. Work orders come in
 * two steps, a bounded search by date and then a full read by id, while the other period reads use
 * the period passed with the call. The account and the finance entry are held by reference, so
 * they must outlive any read that is still suspended.
 */
#include "insights/reports/AccountTransportReportSources.h"

#include "core/auth/AuthProviders.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/FinanceReportEntry.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/NoteProviders.h"
#include "work_orders/api/TripGpsActualsSeams.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// A work order's first stop can lie this many days before its first loading.
constexpr int kFirstStopLeadDays = 31;
// Room at the end of the search for stop times that fall on another day in their own zone. It must
// not drop below the one day by which workOrdersNearPeriod widens the period, or that filter would
// be asked to keep orders that were never fetched.
constexpr int kZoneSpareDays = 2;

// Both ends are built without a zone, so Qt takes them as local time of the machine: 1 to 31 May
// becomes 1 May 00:00:00 to 31 May 23:59:59.
DateTimeRange periodRange(const ReportPeriod& period)
{
    return DateTimeRange{Instant::fromDateTime(QDateTime(period.start, QTime(0, 0))),
        Instant::fromDateTime(QDateTime(period.end, QTime(23, 59, 59)))};
}

class AccountTransportReportSources final : public TransportReportSources {
public:
    // The price callback captures `this`, so the object must stay at one address; the factory
    // builds it in place on the heap. The callback uses m_dieselPrices without a check, which
    // holds because fuelEstimator hands out the estimator only when prices were given.
    AccountTransportReportSources(ProviderContainer& account, const FinanceReportEntry& finance, ReportPeriod period,
        QString currency, std::shared_ptr<ReportDieselPrices> dieselPrices)
        : m_account(account), m_finance(finance), m_period(period), m_currency(std::move(currency)),
          m_dieselPrices(std::move(dieselPrices)),
          m_estimator([this](QStringList codes, QString in) { return m_dieselPrices->latest(m_account, std::move(codes), std::move(in)); })
    {
    }

    TransportFuelCostEstimator* fuelEstimator() override { return m_dieselPrices ? &m_estimator : nullptr; }

    // For a period of 1 to 31 May the search covers first stops from 31 March (31 days earlier) to
    // 2 June (2 days later). The filter then cuts this down by report date, and the ids that
    // remain are read again in full.
    QCoro::Task<QList<Trip>> workOrders() override
    {
        TripsRepository& trips = m_account.read(tripsRepositoryProvider);
        // Created or changed at any time (the server's clock, not this machine's, stamps the
        // creation): an order entered late still belongs to its period.
        const Instant createdBefore = Instant::fromDateTime(QDateTime(QDate(9999, 12, 31), QTime(0, 0), QTimeZone::utc()));
        // The epoch as the lower bound on changes, paired with the far future date above, leaves
        // the dates of the first stop as the real limit of the search.
        const Instant anyChange = Instant::fromUtcMicros(0);
        const ReportPeriod period = m_period;
        // Holds its own copy of the period, so the filter does not depend on this object while the
        // pages are being read.
        const TripPageFilter keep = [period](QList<Trip> page) {
            return workOrdersNearPeriod(std::move(page), period);
        };
        // Cancelled orders stay in the reports, visible but outside every total.
        QCoro::Task<QList<Trip>> reading = fetchTripsFirstStopWithinFrom(trips, createdBefore, anyChange,
            m_period.start.addDays(-kFirstStopLeadDays), m_period.end.addDays(kZoneSpareDays), {}, keep, true);
        const QList<Trip> window = co_await std::move(reading);
        // The period's read carries the planning columns only: the report shows every field.
        QList<QString> ids;
        ids.reserve(window.size());
        for (const Trip& trip : window)
            ids.append(trip.id);
        // Without ids there is nothing to look up, so the second read is skipped and the result is
        // an empty list.
        if (ids.isEmpty())
            co_return QList<Trip>{};
        QCoro::Task<QList<Trip>> whole = fetchTripsByIdsFrom(trips, std::move(ids));
        co_return co_await std::move(whole);
    }

    QCoro::Task<FinanceLedger> financeLedger(TransportLedgerQuery query) override
    {
        // The key combines the date range, the truck and the labels of the query, so a query that
        // differs in one of them asks the provider for a different ledger.
        const FinanceLedgerKey key{FinanceScope{periodRange(query.period), query.truckId, query.plate}, query.scopeLabel,
            query.fleetPlates};
        QCoro::Task<FinanceLedger> reading = readFuture(m_account, financeLedgerProvider(key));
        co_return co_await std::move(reading);
    }

    // Lists the invoices that were taken out of analytics, in one of two ways: with a truck
    // chosen, the finance entry scopes them to it; without one, they are converted here at their
    // full amounts.
    QCoro::Task<QList<VehicleReportRow>> excludedDocuments(TransportLedgerQuery query) override
    {
        QCoro::Task<QList<Invoice>> reading =
            m_account.read(financeAnalyticsRepositoryProvider).invoicesIssuedWithin(query.period.start, query.period.end);
        const QList<Invoice> invoices = co_await std::move(reading);
        QList<FinanceAnalyticsDocument> excluded;
        for (const Invoice& invoice : invoices) {
            if (!invoice.excludeFromAnalytics)
                continue;
            const FinanceAnalyticsDocument document = analyticsDocumentOfInvoice(invoice);
            // The day is checked again on the Sofia calendar, both ends included, so the rows
            // follow the same day rule whatever instants the repository used for its bounds.
            const QDate day = sofiaCalendarDay(document.issueDate);
            if (day >= query.period.start && day <= query.period.end)
                excluded.append(document);
        }
        // A missing id and one made of spaces both mean the whole company.
        const QString truckId = query.truckId.value_or(QString()).trimmed();
        if (!truckId.isEmpty()) {
            FinanceReportRequest request;
            request.period = query.period;
            request.truckAllocation = truckId;
            QCoro::Task<QList<VehicleReportRow>> scoping =
                m_finance.scopeToTruck(m_account, request, query.plate, m_currency, std::move(excluded));
            co_return co_await std::move(scoping);
        }
        // The whole company: each document whole, in the reporting currency, newest first.
        std::stable_sort(excluded.begin(), excluded.end(),
            [](const FinanceAnalyticsDocument& a, const FinanceAnalyticsDocument& b) { return b.issueDate < a.issueDate; });
        QList<VehicleReportRow> rows;
        for (const FinanceAnalyticsDocument& document : std::as_const(excluded)) {
            VehicleReportRow row;
            row.document = document;
            row.currency = m_currency;
            row.net = convertCurrency(document.currency, m_currency, document.subtotal);
            row.vat = convertCurrency(document.currency, m_currency, document.tax);
            row.gross = convertCurrency(document.currency, m_currency, document.total);
            // No share is taken in this branch, so the document's gross equals the row's gross.
            row.documentGross = row.gross;
            // A row is dropped only if net, VAT and gross are all zero; a document with just one
            // of them still shows.
            if (row.net != 0 || row.vat != 0 || row.gross != 0)
                rows.append(std::move(row));
        }
        co_return rows;
    }

    QCoro::Task<QList<WorkOrderExpenseTotal>> workOrderExpenses(ReportPeriod period) override
    {
        // The company id has to be known before the totals can be asked for, so the two reads run
        // one after the other.
        auto finding = m_account.read(invoiceRepositoryProvider).currentCompanyId();
        const QString companyId = co_await std::move(finding);
        auto summing = fetchWorkOrderExpenseTotals(m_account.read(backendClientProvider), companyId, period.start, period.end);
        co_return co_await std::move(summing);
    }

    QCoro::Task<QHash<QString, TripActualDistanceResult>> gpsActuals(QList<QString> tripIds) override
    {
        const TripGpsActualsSource& source = m_account.read(tripGpsActualsSourceProvider);
        // Without a watch function there are no GPS results to give, and the caller gets an empty
        // hash instead of an error.
        if (!source.watch)
            co_return QHash<QString, TripActualDistanceResult>{};
        QCoro::Task<QHash<QString, TripActualDistanceResult>> watching = source.watch(m_account, std::move(tripIds));
        co_return co_await std::move(watching);
    }

private:
    ProviderContainer& m_account;
    const FinanceReportEntry& m_finance;
    ReportPeriod m_period;
    QString m_currency;
    std::shared_ptr<ReportDieselPrices> m_dieselPrices;
    // Declared after m_dieselPrices, so the prices are set before the estimator is built and
    // outlive it on destruction.
    TransportFuelCostEstimator m_estimator;
};

} // namespace

// The list is taken by value, filtered in place and returned, so the caller's own list is
// untouched unless it was moved in. workOrders runs this on what the search returns.
QList<Trip> workOrdersNearPeriod(QList<Trip> trips, const ReportPeriod& period)
{
    const ReportPeriod widened{period.start.addDays(-1), period.end.addDays(1)};
    trips.removeIf([&widened](const Trip& trip) { return !isInTransportReportPeriod(transportReportDate(trip).date, widened); });
    return trips;
}

std::unique_ptr<TransportReportSources> makeAccountTransportReportSources(ProviderContainer& account,
    const FinanceReportEntry& finance, ReportPeriod period, QString reportingCurrency,
    std::shared_ptr<ReportDieselPrices> dieselPrices)
{
    return std::make_unique<AccountTransportReportSources>(account, finance, period, std::move(reportingCurrency),
        std::move(dieselPrices));
}

} // namespace quorvane
