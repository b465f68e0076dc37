/*
 * Connects the finance reports to a signed-in account: it asks for the options, gathers all the
 * data a report needs and works out a truck's part of each document. The central read goes in
 * steps that build on each other: first the documents, then the reporting currency, then the
 * truck's plate and its share in that currency, and last the company's name and logo. Nothing is
 * kept between calls; the account is passed in each time and has to outlive the task it was passed
 * to.
 */
#include "finance/api/FinanceReportEntry.h"

#include "core/auth/AuthProviders.h"
#include "core/pdf/PdfProviders.h"
#include "core/runtime/Clock.h"
#include "core/ui/DateSelection.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/VehicleScopeAllocation.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/ui/FinanceReportActions.h"

#include <memory>
#include "work_orders/api/TripRevenue.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/TripsRepositoryProvider.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Built from the day alone, so QDateTime takes midnight in the local time zone of the process.
Instant dayStart(QDate day)
{
    return Instant::fromDateTime(QDateTime(day, QTime(0, 0)));
}

Instant dayEnd(QDate day)
{
    return Instant::fromDateTime(QDateTime(day, QTime(23, 59, 59)));
}

// The account's calendar pickers, bounded as the options dialog asks.
FinanceReportPickers accountPickers(ProviderContainer& account)
{
    // The pickers copy this pointer, not the account, so the account's clock has to outlive them.
    const Clock* clock = &account.clock();
    FinanceReportPickers pickers;
    pickers.today = [clock] { return sofiaCalendarDay(clock->now()); };
    pickers.range = [clock](QWidget* context, ReportPeriod initial, QDate first, QDate last)
        -> QCoro::Task<std::optional<ReportPeriod>> {
        CustomDateRangeOptions options;
        options.firstDate = first;
        options.lastDate = last;
        auto asking = showCustomDateRangeDialog(context, DateTimeRange{dayStart(initial.start), dayEnd(initial.end)},
            *clock, options);
        const std::optional<DateTimeRange> picked = co_await std::move(asking);
        // A closed dialog without a choice is passed on as no period, not as the initial one.
        if (!picked)
            co_return std::nullopt;
        // Only the Sofia calendar days of the choice are kept; the times of day added for the
        // dialog are dropped again.
        co_return ReportPeriod{sofiaCalendarDay(picked->start), sofiaCalendarDay(picked->end)};
    };
    pickers.day = [clock](QWidget* context, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
        auto asking = showSingleDateDialog(context, initial, QString(), *clock, first, last);
        co_return co_await std::move(asking);
    };
    return pickers;
}

// Loads the trucks only if no list has been loaded yet. A truck that is not in the list gives
// nullopt, and the allocation then has the truck id alone to go by.
QCoro::Task<std::optional<QString>> plateOfTruck(ProviderContainer& account, QString truckId)
{
    TrucksNotifier& trucks = account.read(trucksNotifierProvider);
    if (!trucks.hasLoadedList()) {
        auto reloading = trucks.reload();
        co_await std::move(reloading);
    }
    // Read after the wait above, so that the loop sees the list that was just loaded.
    for (const Truck& truck : trucks.trucks()) {
        if (truck.id == truckId)
            co_return truck.plateNumber;
    }
    co_return std::nullopt;
}

class AccountFinanceReportEntry final : public FinanceReportEntry {
public:
    QCoro::Task<std::optional<FinanceReportRequest>> askOptions(QWidget* context, ProviderContainer& account,
        ReportPeriod period, FinanceReportType type) const override
    {
        // The screen carries plain pointers to the widget and the account, so both have to stay
        // alive until the dialog is answered.
        FinanceReportScreen screen;
        screen.widget = context;
        screen.account = &account;
        screen.period = period;
        screen.pickers = accountPickers(account);
        auto asking = askFinanceReportOptions(screen, period, type);
        co_return co_await std::move(asking);
    }

    QCoro::Task<FinanceReportData> read(ProviderContainer& account, FinanceReportRequest request) const override
    {
        FinanceReportData data;
        // The reports select by issue day: the period's documents, and for the aging everything
        // issued up to its last day. A note takes its direction from the invoices with its original
        // number, read now (the figures' cached index may predate the last invoice). The aging
        // reads only what it shows, and with a truck what the truck's share is made of.
        const QString truckId = request.truckAllocation.value_or(QString()).trimmed();
        const bool aging = request.type == FinanceReportType::receivablesPayablesAging;
        FinanceAnalyticsRepository& analytics = account.read(financeAnalyticsRepositoryProvider);
        FinanceIssuedDocuments issued;
        if (aging) {
            // The aging takes only the last day of the period; its first day does not limit what
            // is loaded.
            auto loading = analytics.loadAgingAsOf(request.period.end, !truckId.isEmpty());
            issued = co_await std::move(loading);
        } else {
            auto loading = analytics.loadIssuedWithin(request.period.start, request.period.end);
            issued = co_await std::move(loading);
        }
        data.documents = std::move(issued.documents);
        data.invoices = std::move(issued.invoices);
        auto currencyRead = reportingCurrency(account);
        // Has to be known before the truck's part is worked out, since the rows are computed in
        // this currency.
        data.reportingCurrency = co_await std::move(currencyRead);
        if (!truckId.isEmpty()) {
            auto plateRead = plateOfTruck(account, truckId);
            data.truckPlate = co_await std::move(plateRead);
            // The truck's parts of the documents just read (the figures' cached shares may be older).
            QList<FinanceAnalyticsDocument> relevant;
            // The filter applies to the truck's part only; data.documents keeps everything that
            // was loaded.
            for (const FinanceAnalyticsDocument& document : data.documents) {
                if (isAnalyticsRelevant(document))
                    relevant.append(document);
            }
            auto allocating = scopeToTruck(account, request, data.truckPlate, data.reportingCurrency, std::move(relevant));
            data.scopedDocuments = co_await std::move(allocating);
        }
        auto profileRead = companyProfile(account);
        const CompanyProfile profile = co_await std::move(profileRead);
        data.companyName = profile.companyName;
        // Without a logo the report gets an empty string.
        data.logoUrl = profile.logoUrl.value_or(QString());
        co_return data;
    }

    // As the finance figures have it.
    QCoro::Task<QString> reportingCurrency(ProviderContainer& account) const override
    {
        QString currency;
        // A failed read must not stop the report: an exception is treated like a blank setting,
        // and both end in EUR. A value such as " BGN " is trimmed to "BGN" and used.
        try {
            auto reading = readFuture(account, companyCurrencyProvider);
            currency = (co_await std::move(reading)).trimmed();
        } catch (...) {
            currency.clear();
        }
        if (currency.isEmpty())
            currency = u"EUR"_s;
        co_return currency;
    }

    QCoro::Task<CompanyProfile> companyProfile(ProviderContainer& account) const override
    {
        const auto fetchProfile = account.read(financeCompanyProfileProvider);
        // The placeholder asks for the stored profile.
        CompanyProfile placeholder;
        placeholder.id = u"temp"_s;
        auto profileRead = loadCompanyProfileForDocuments(placeholder, fetchProfile);
        co_return co_await std::move(profileRead);
    }

    QCoro::Task<QList<VehicleReportRow>> scopeToTruck(ProviderContainer& account, FinanceReportRequest request,
        std::optional<QString> plate, QString reportingCurrency, QList<FinanceAnalyticsDocument> documents) const override
    {
        const QString truckId = request.truckAllocation.value_or(QString()).trimmed();
        // Without a truck or documents there is nothing to share out, so it returns before the
        // work orders' repository is read.
        if (truckId.isEmpty() || documents.isEmpty())
            co_return QList<VehicleReportRow>{};
        TripsRepository* trips = &account.read(tripsRepositoryProvider);
        // The source stays in this coroutine's frame until the rows are ready, because
        // buildVehicleReportRows works on it by reference. Inside this method reportingCurrency is
        // the parameter, which hides the method of the same name.
        const std::unique_ptr<VehicleReportSource> source = makeVehicleReportSource(reportingCurrency,
            [trips](QList<QString> ids) { return fetchTripsByIdsFrom(*trips, std::move(ids)); },
            [trips](QString id) { return fetchTripFrom(*trips, std::move(id)); },
            [](const Trip& trip, QStringView in) { return tripRevenueInCurrency(trip, in); });
        // The period is widened to whole days, from midnight of its first day to 23:59:59 of its
        // last.
        auto allocating = buildVehicleReportRows(*source, std::move(documents), dayStart(request.period.start),
            dayEnd(request.period.end), truckId, plate);
        co_return co_await std::move(allocating);
    }
};

} // namespace

std::unique_ptr<FinanceReportEntry> makeFinanceReportEntry()
{
    return std::make_unique<AccountFinanceReportEntry>();
}

} // namespace quorvane
