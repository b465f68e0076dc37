#include "work_orders/lists/TransportHubProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "domain/home/HomeDashboardProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TruckPlateKeyBackfill.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

std::optional<QString> profileCompanyId(Ref& ref)
{
    const std::optional<UserProfile>& profile = ref.watch(currentProfileProvider);
    if (!profile || !profile->companyId || profile->companyId->isEmpty())
        return std::nullopt;
    return profile->companyId;
}

// The period comes by value: the instance, which holds the parameter, may go while a load waits.
QCoro::Task<QList<Trip>> loadFinanceWorkOrders(Ref ref, DateTimeRange range)
{
    ref.watch(storageScopeKeyProvider);
    ref.watch(tripsRefreshProvider);
    const std::optional<QString> companyId = profileCompanyId(ref);
    TripsRepository& repository = ref.watch(tripsRepositoryProvider);
    const Instant from = localMidnight(dayOf(range.start));
    const Instant to = localMidnight(dayOf(range.end).addDays(1));
    QCoro::Task<QList<Trip>> reading = repository.fetchFinanceOrderStatusTrips(companyId, from, to);
    co_return co_await std::move(reading);
}

QCoro::Task<QString> reportingCurrency(ProviderContainer& container, AsyncGuard::Ticket alive)
{
    // The figures are never held back by the currency: "EUR" stands in when it cannot be read.
    try {
        QCoro::Task<QString> reading = readFuture(container, companyCurrencyProvider);
        const QString currency = co_await std::move(reading);
        if (alive && !currency.trimmed().isEmpty())
            co_return currency.trimmed();
    } catch (...) {
    }
    co_return u"EUR"_s;
}

QCoro::Task<QList<TruckPeriodRevenue>> loadTruckRevenue(Ref ref, DateTimeRange range)
{
    ref.watch(tripsRefreshProvider);
    ref.watch(storageScopeKeyProvider);
    TrucksNotifier& trucks = ref.watch(trucksNotifierProvider);
    // The fleet list changes in place: a new list counts the period again.
    const QMetaObject::Connection fleetChanged =
        QObject::connect(&trucks, &TrucksNotifier::stateChanged, [self = ref]() mutable { self.invalidateSelf(); });
    ref.onDispose([fleetChanged] { QObject::disconnect(fleetChanged); });
    TripsRepository& repository = ref.watch(tripsRepositoryProvider);
    ProviderContainer& container = ref.container();
    const AsyncGuard::Ticket alive = container.lifetimeTicket();
    QCoro::Task<void> fleetRead = trucks.loadOnce();
    co_await std::move(fleetRead);
    if (!alive)
        co_return {};
    const QList<Truck> fleet = trucks.trucks();
    QCoro::Task<QList<Trip>> financeRead = readFuture(container, financeWorkOrdersProvider(range));
    const QList<Trip> finance = co_await std::move(financeRead);
    if (!alive)
        co_return {};
    QCoro::Task<QString> currencyRead = reportingCurrency(container, alive);
    const QString currency = co_await std::move(currencyRead);
    if (!alive)
        co_return {};

    // The period's work orders as the finance view has them, each once.
    QList<Trip> merged = mergeWorkOrdersById({}, finance);
    QSet<QString> fleetTruckIds;
    for (const Truck& vehicle : fleet) {
        if (isTruck(vehicle))
            fleetTruckIds.insert(vehicle.id);
    }
    if (!fleetTruckIds.isEmpty()) {
        // The finance view carries no plate: a work order on a truck outside the fleet can still
        // belong to a fleet truck by its plate, which only the full record holds.
        QList<QString> reload;
        for (const Trip& trip : merged) {
            const QString truckId = trip.truckId.value_or(QString()).trimmed();
            if (!isTripCancelled(trip) && !fleetTruckIds.contains(truckId))
                reload.append(trip.id);
        }
        if (!reload.isEmpty()) {
            QCoro::Task<QList<Trip>> fullRead = repository.fetchTripsByIds(reload);
            const QList<Trip> full = co_await std::move(fullRead);
            if (!alive)
                co_return {};
            QHash<QString, QString> plates;
            for (const Trip& trip : full)
                plates.insert(trip.id, trip.truckPlateNumber);
            for (Trip& trip : merged)
                trip = tripWithTruckPlate(trip, plates);
        }
    }
    co_return summarizeTruckRevenue(range, currency, merged, fleet);
}

// What of the period's read the provider keeps, and how each of its reads is asked for.
struct PeriodRead {
    Instant createdBefore;
    Instant changedSince;
    QDate firstDay;
    QDate lastDay;
    std::function<bool()> wanted;
    TripsRepository::TripPageFilter keep;
};

// How the period's work orders are read, every one of them wanted.
PeriodRead periodBounds(const DateTimeRange& range)
{
    PeriodRead read;
    // The window is that of the whole months around the period (created before the month after
    // it, created, changed or due from the look-back on), as the period's rule has always read it.
    const QDate first = dayOf(range.start);
    const QDate last = dayOf(range.end);
    const DateTimeRange months{localMidnight(QDate(first.year(), first.month(), 1)),
        localMidnight(QDate(last.year(), last.month(), last.daysInMonth()))};
    // The bounds meet the stored UTC instants: they are Bulgarian midnights, whatever this
    // machine's zone.
    read.createdBefore = sofiaDayStartUtc(QDate(last.year(), last.month(), 1).addMonths(1));
    read.changedSince = sofiaToUtc(periodLookBackStart(months));
    // Only the rows that can start in the period leave the database: its first stop day may differ
    // from the local day of the first stop by the zones of the texts and of this machine, so two
    // days are spared on each side and the exact rule decides, on the decoding threads as each
    // page comes (the rule reads nothing but the page).
    read.firstDay = dayOf(range.start).addDays(-2);
    read.lastDay = dayOf(exclusiveRangeEnd(range)).addDays(2);
    read.keep = [range](QList<Trip> trips) {
        // Taken, not copied: a year's work orders are many and each is wide.
        QList<Trip> within = takeWorkOrdersInRange(std::move(trips), range);
        within.removeIf([](const Trip& trip) { return trip.status.trimmed().compare(u"cancelled"_s, Qt::CaseInsensitive) == 0; });
        return within;
    };
    return read;
}

// Makes `ref` depend on what the period's work orders are read from; call it before the first wait.
PeriodRead periodRead(Ref& ref, const DateTimeRange& range)
{
    ref.watch(tripsRefreshProvider);
    PeriodRead read = periodBounds(range);
    // A run replaced by a newer one (the company's name arriving while the account starts renews
    // the work orders) stops asking for pages: its answer would never be used.
    const auto wanted = std::make_shared<bool>(true);
    ref.onDispose([wanted] { *wanted = false; });
    read.wanted = [wanted] { return *wanted; };
    return read;
}

QCoro::Task<QList<Trip>> loadPeriodWorkOrders(Ref ref, DateTimeRange range)
{
    TripsRepository& repository = ref.watch(tripsRepositoryProvider);
    PeriodRead read = periodRead(ref, range);
    QCoro::Task<QList<Trip>> reading = repository.fetchTripsFirstStopWithin(read.createdBefore, read.changedSince,
        read.firstDay, read.lastDay, std::move(read.wanted), std::move(read.keep));
    co_return co_await std::move(reading);
}

} // namespace

const FutureProviderFamily<QList<Trip>, DateTimeRange> periodWorkOrdersProvider{"periodWorkOrders",
    ProviderScope::account, loadPeriodWorkOrders};

QCoro::Task<std::vector<QList<PeriodWorkOrder>>> readPeriodWorkOrderPages(Ref ref, DateTimeRange range,
    std::function<PeriodWorkOrder(const Trip&, Instant stopsFrom)> digest)
{
    TripsRepository& repository = ref.watch(tripsRepositoryProvider);
    PeriodRead read = periodRead(ref, range);
    // The figures built from what is kept are those of this time or later.
    const Instant stopsFrom = ref.container().clock().now();
    PeriodWorkOrderDigest kept = [keep = std::move(read.keep), digest = std::move(digest), stopsFrom](QList<Trip> trips) {
        const QList<Trip> within = keep(std::move(trips));
        QList<PeriodWorkOrder> out;
        out.reserve(within.size());
        for (const Trip& trip : within)
            out.append(digest(trip, stopsFrom));
        return out;
    };
    QCoro::Task<std::vector<QList<PeriodWorkOrder>>> reading = repository.fetchTripPagesFirstStopWithin(read.createdBefore,
        read.changedSince, read.firstDay, read.lastDay, std::move(read.wanted), std::move(kept));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> readPeriodWorkOrdersKept(ProviderContainer& account, DateTimeRange range, TripPageFilter keep)
{
    TripsRepository& repository = account.read(tripsRepositoryProvider);
    // The provider's read, depending on nothing: nothing of it is kept.
    PeriodRead read = periodBounds(range);
    TripPageFilter both = [period = std::move(read.keep), keep = std::move(keep)](QList<Trip> trips) {
        QList<Trip> within = period(std::move(trips));
        return keep ? keep(std::move(within)) : within;
    };
    QCoro::Task<QList<Trip>> reading = repository.fetchTripsFirstStopWithin(read.createdBefore, read.changedSince,
        read.firstDay, read.lastDay, {}, std::move(both));
    co_return co_await std::move(reading);
}

const FutureProviderFamily<QList<Trip>, DateTimeRange> financeWorkOrdersProvider{"financeWorkOrders",
    ProviderScope::account, loadFinanceWorkOrders};

const FutureProviderFamily<QList<TruckPeriodRevenue>, DateTimeRange> truckRevenueForPeriodProvider{
    "truckRevenueForPeriod", ProviderScope::account, loadTruckRevenue};

DateTimeRange initialTransportHubRange(Instant now)
{
    return dateRangeForPreset(DateRangePreset::currentMonth, now);
}

DateTimeRange extendToMonthEnd(const DateTimeRange& range)
{
    const QDate end = dayOf(range.end);
    return {range.start, localMidnight(QDate(end.year(), end.month(), end.daysInMonth()))};
}

DateTimeRange transportRevenueRange(const DateTimeRange& range, DateRangePreset preset)
{
    return preset == DateRangePreset::currentMonth ? extendToMonthEnd(range) : range;
}

const Provider<TruckPlateKeyBackfill> truckPlateKeyBackfillProvider{"truckPlateKeyBackfill", ProviderScope::account,
    [](Ref& ref) {
        return std::make_unique<TruckPlateKeyBackfill>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider),
            ref.watch(tripsRepositoryProvider));
    }};

} // namespace quorvane
