/*
 * Supplies driver attention rows, documents, trip status and live locations through account
 * providers and keeps them fresh. A loader sets a reload timer before it asks the backend, and the
 * two loaders for a single trip also follow realtime changes to driver_assignments. Timers and
 * changes carry no data into the lists: they invalidate the provider, and the loader runs again
 * from the start.
 */
#include "people/DriverAppProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/encryption/AccountScope.h"
#include "core/runtime/BackgroundTask.h"

#include <QPointer>

namespace quorvane {

namespace {

// The reload repeats because the loader that runs after the invalidation calls this again. The
// callback holds a copy of ref that may belong to a replaced instance, hence the isCurrent test.
void reloadAfter(Ref& ref, std::chrono::seconds delay)
{
    ref.startTimer(delay, [self = ref]() mutable {
        if (self.isCurrent())
            self.invalidateSelf();
    });
}

// A channel for as long as the instance lives; every matching change rebuilds it.
void followAssignments(Ref& ref, BackendClient& client, const QString& name, const QString& event, const QString& tripId)
{
    // A QPointer turns null when its object is destroyed, so the disposal below can tell whether
    // the realtime client and the channel still exist.
    QPointer<RealtimeClient> realtime(&client.realtime());
    // For trip "T1" the documents loader opens "driver-documents:T1" and filters on
    // "trip_id=eq.T1". The callers use different prefixes, so both can follow one trip on channels
    // of their own.
    QPointer<RealtimeChannel> channel(realtime->channel(name + tripId));
    channel->onPostgresChanges(event, QStringLiteral("driver_assignments"),
               [self = ref](const Json&) mutable {
                   if (self.isCurrent())
                       self.invalidateSelf();
               },
               QStringLiteral("trip_id=eq.") + tripId)
        .subscribe();
    ref.onDispose([realtime, channel] {
        if (realtime && channel)
            realtime->removeChannel(channel);
    });
}

} // namespace

QCoro::Task<QList<DriverAttentionRow>> loadDriverAttentionList(Ref ref)
{
    // The value is not used; watching it makes a change of company reload the list.
    ref.watch(profileCompanyIdProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    reloadAfter(ref, kDriverAttentionReload);
    co_return co_await loadDriverAttention(client);
}

QCoro::Task<QList<DriverDocumentUpload>> loadWorkOrderDriverDocumentList(Ref ref, const QString& tripId)
{
    // The parameter is a reference, and the caller's string may be gone when the coroutine
    // resumes, so a copy is kept in the frame.
    const QString id = tripId;
    DriverDocumentsRepository& repository = ref.watch(driverDocumentsRepositoryProvider);
    // Only updates are followed here, while the status loader takes every event. Other changes to
    // the assignments show up with the timed reload.
    followAssignments(ref, repository.client(), QStringLiteral("driver-documents:"), QStringLiteral("UPDATE"), id);
    reloadAfter(ref, kWorkOrderDriverReload);
    co_return co_await repository.loadWorkOrderDriverDocuments(id);
}

QCoro::Task<QList<Json>> loadWorkOrderDriverStatusList(Ref ref, const QString& tripId)
{
    const QString id = tripId;
    BackendClient& client = ref.watch(backendClientProvider);
    followAssignments(ref, client, QStringLiteral("dispatcher-driver:"), QStringLiteral("*"), id);
    reloadAfter(ref, kWorkOrderDriverReload);
    // Taken before the await, so a later report belongs to the instance that started this load.
    const auto ticket = ref.ticket();
    std::exception_ptr failure;
    try {
        auto task = loadWorkOrderDriverStatus(client, id);
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reported only where the application gave a reporter; the failure fails the provider anyway.
    AppErrorReporter* reporter = nullptr;
    if (ticket) {
        // Reading the provider can throw StateError. It is swallowed so that the load's own
        // failure remains the one that is rethrown.
        try {
            reporter = &ref.read(appErrorReporterProvider);
        } catch (const StateError&) {
        }
    }
    if (reporter) {
        // The report runs as a task of its own, so the rethrow below does not wait for it.
        startOwnedTask(ticket, QStringLiteral("driverOperationsReport"), [reporter, failure]() -> QCoro::Task<> {
            co_await reporter->report(failure, QStringLiteral("driver_operations"), QStringLiteral("load"));
        });
    }
    std::rethrow_exception(failure);
}

QCoro::Task<QList<DriverLiveLocation>> loadDriverLiveLocationList(Ref ref)
{
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    // Without a company or a signed-in user the list is empty, and neither the timer nor the
    // request is started.
    if (!company)
        co_return QList<DriverLiveLocation>();
    const std::optional<QString> user = signedInUserId(client);
    if (!user)
        co_return QList<DriverLiveLocation>();
    reloadAfter(ref, kDriverLocationsReload);
    // The ticket is tested first after the await, so ref is not read once its instance has ended.
    // If user A is replaced by user B during the request, the ids differ and A's rows give way to
    // an empty list.
    const auto ticket = ref.ticket();
    auto task = loadDriverLiveLocations(client);
    QList<DriverLiveLocation> rows = co_await std::move(task);
    // An answer for a previous account or company is never shown.
    if (!ticket || signedInUserId(client) != user || ref.read(profileCompanyIdProvider) != company)
        co_return QList<DriverLiveLocation>();
    co_return rows;
}

} // namespace quorvane

namespace quorvane {

const FutureProvider<QList<DriverAttentionRow>> driverAttentionProvider{"driverAttention", ProviderScope::account,
    loadDriverAttentionList, Retention::disposeImmediately()};

const Provider<DriverDocumentsRepository> driverDocumentsRepositoryProvider{"driverDocumentsRepository",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<DriverDocumentsRepository>(ref.watch(backendClientProvider)); }};

// Each trip id has its own instance, and with it its own channel and timer.
const FutureProviderFamily<QList<DriverDocumentUpload>, QString> workOrderDriverDocumentsProvider{
    "workOrderDriverDocuments", ProviderScope::account, loadWorkOrderDriverDocumentList, Retention::disposeImmediately()};

const FutureProviderFamily<QList<Json>, QString> workOrderDriverStatusProvider{"workOrderDriverStatus",
    ProviderScope::account, loadWorkOrderDriverStatusList, Retention::disposeImmediately()};

const FutureProvider<QList<DriverLiveLocation>> driverLiveLocationsProvider{"driverLiveLocations",
    ProviderScope::account, loadDriverLiveLocationList, Retention::disposeImmediately()};

} // namespace quorvane
