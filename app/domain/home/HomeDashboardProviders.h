#pragma once

// The shared state of the dashboards: the persisted filters, the documents about to expire, the
// recently opened records, the work-queue pages, the totals and the fleet's service-due rows.

#include "core/backend/BackendErrors.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/TimeLimit.h"
#include "domain/fleet/FleetRows.h"
#include "domain/fleet/ServiceDue.h"
#include "domain/home/DashboardFilters.h"
#include "domain/home/DashboardFiltersNotifier.h"
#include "domain/home/HomeRecords.h"
#include "domain/home/RecentRecordsNotifier.h"

namespace quorvane {

struct ServiceDueSummary;

// The company and user a dashboard view shows.
struct HomeScope {
    QUORVANE_RECORD(HomeScope,
        (QString) companyId,
        (QString) userId)
};

struct HomeQueueRequest {
    QUORVANE_RECORD(HomeQueueRequest,
        (HomeQueueCategory) category,
        (qint64) limit,
        (qint64) offset)
};

struct HomeQueueKey {
    QUORVANE_RECORD(HomeQueueKey,
        (HomeQueueRequest) request,
        (HomeScope) scope)
};

struct HomeTotalKey {
    QUORVANE_RECORD(HomeTotalKey,
        (HomeScope) scope,
        (HomeTotal) total)
};

// The filters of the signed-in user's company (else user, else "guest"). Selected trucks and
// customers that no longer exist are dropped once their lists have loaded; an unloaded or failed
// vehicle list never clears the stored selection.
std::unique_ptr<DashboardFiltersNotifier> makeDashboardFilters(Ref& ref);
extern const Provider<DashboardFiltersNotifier> dashboardFiltersProvider;

extern const Provider<ExpiringDocumentsRepository> expiringDocumentsRepositoryProvider;

// The home card's groups of expired and expiring documents, each with its first two documents,
// of the company the profile last named (kept while the profile loads again); none without one.
extern const FutureProvider<QList<ExpiringDocumentGroup>> expiringDocumentsProvider;

extern const Provider<HomeRecordsRepository> homeRecordsRepositoryProvider;

// The company's currency code (HomeRecordsRepository::fetchCompanyCurrency), "EUR" whenever it
// cannot be read; read again when the profile's company changes.
QCoro::Task<QString> loadCompanyCurrency(Ref ref);
extern const FutureProvider<QString> companyCurrencyProvider;
// The currency the figures of a provider are reported in: the company's, watched by `ref`, and
// "EUR" when it is empty or its read failed.
QCoro::Task<QString> watchReportingCurrency(Ref& ref);

// The user's recently opened records of the profile's company; no store without a company.
std::unique_ptr<RecentRecordsNotifier> makeRecentRecords(Ref& ref);
extern const Provider<RecentRecordsNotifier> recentRecordsProvider;

// Remembers an opened record (work orders, invoices, notes); nothing for an empty id.
inline void rememberRecentRecord(ProviderContainer& container, HomeRecordType type, const std::optional<QString>& id)
{
    if (!id || id->isEmpty())
        return;
    RecentRecordsNotifier& notifier = container.read(recentRecordsProvider);
    QMetaObject::invokeMethod(&notifier, [&notifier, type, id = *id] { notifier.record(type, id); }, Qt::QueuedConnection);
}

inline constexpr qsizetype kResolvedRecentRecords = 6;

QCoro::Task<QList<HomeRecordSummary>> loadResolvedRecentRecords(Ref ref, const HomeScope& scope);
extern const FutureProviderFamily<QList<HomeRecordSummary>, HomeScope> resolvedRecentRecordsProvider;

QCoro::Task<HomeQueuePage> loadHomeQueuePage(Ref ref, const HomeQueueKey& key);
extern const FutureProviderFamily<HomeQueuePage, HomeQueueKey> homeQueuePageProvider;

inline constexpr std::chrono::seconds kHomeTotalTimeLimit{12};

// An exact count of the company's rows, given up after 12 s (TimeoutException).
QCoro::Task<qint64> loadHomeTotalCount(Ref ref, const HomeTotalKey& key);
extern const FutureProviderFamily<qint64, HomeTotalKey> homeTotalCountProvider;

inline constexpr qsizetype kFleetMaintenanceRows = 8;

// The eight most urgent service-due rows of the company's trucks; with false, of the trucks
// selected in the dashboard filters.
QCoro::Task<QList<ServiceDueSummary>> loadFleetMaintenanceSummary(Ref ref, const bool& ignoreDashboardFilters);
extern const FutureProviderFamily<QList<ServiceDueSummary>, bool> fleetMaintenanceSummaryProvider;

// Makes every home-dashboard view reload.
namespace detail {
// Every member of a family of future providers.
template<typename T, typename P>
void invalidateFutureFamily(ProviderContainer& container, const FutureProviderFamily<T, P>& family)
{
    container.invalidate(static_cast<const ProviderFamily<AsyncValue<T>, P>&>(family));
}
} // namespace detail

inline void invalidateHomeDashboard(ProviderContainer& container)
{
    detail::invalidateFutureFamily(container, homeTotalCountProvider);
    detail::invalidateFutureFamily(container, homeQueuePageProvider);
    detail::invalidateFutureFamily(container, resolvedRecentRecordsProvider);
    container.invalidate(expiringDocumentsProvider);
    container.invalidate(fleetMaintenanceSummaryProvider(true));
}

// The home page's pull-to-refresh: its providers load again.
inline void refreshHomePage(ProviderContainer& container)
{
    invalidateHomeDashboard(container);
}

} // namespace quorvane
