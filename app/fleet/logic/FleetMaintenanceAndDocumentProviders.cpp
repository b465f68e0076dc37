// The maintenance and the documents of the fleet's vehicles: the maintenance rows of the live
// list's trucks and their overview, the view models of the vehicle rows built from them, a truck's
// maintenance schedules, and the vehicle documents (their repository, file storage, editor and
// revision, every document of the company, an attached file's content, the document chosen per
// truck). The other providers of FleetProviders.h are defined in FleetProviders.cpp and
// FleetVehicleProviders.cpp.

#include "fleet/logic/FleetProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"
#include "documents/api/DocumentProviders.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRows.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/logic/LoadedFleetVehicles.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/logic/TruckViewModels.h"

namespace quorvane {

// Runs every watch before the one co_await. The trucks come from the loaded vehicles and the
// odometers from the live rows, and the two are matched by truck id inside the service call.
QCoro::Task<QList<ServiceDueSummary>> loadFleetMaintenanceRows(Ref ref)
{
    // The revision's value is not used. Watching it ties the result to it, so a bump loads the
    // summaries again.
    ref.watch(maintenanceRevisionProvider);
    MaintenanceAlertService& service = ref.watch(maintenanceAlertServiceProvider);
    QList<Truck> trucks;
    for (const Truck& vehicle : fleet_providers_detail::loadedVehicles(ref)) {
        if (isTruck(vehicle))
            trucks.append(vehicle);
    }
    // A linked truck is judged by its GPS odometer, as its row shows it.
    QHash<QString, double> odometers;
    // The rows are not filtered with isTruck, so the map may hold ids that are not in the truck
    // list. A row without an odometer adds no entry.
    for (const FleetVehicleRow& row : ref.watch(fleetVehicleRowsProvider)) {
        if (const std::optional<double> km = row.currentOdometerKm())
            odometers.insert(row.truck.id, *km);
    }
    co_return co_await service.loadSummaries(trucks, std::move(odometers));
}

// The id and the ref are taken by value because the coroutine goes on using its parameters after
// the caller's own variables may be gone.
QCoro::Task<TruckViewModel> loadTruckMaintenanceWarnings(Ref ref, QString truckId)
{
    ref.watch(maintenanceRevisionProvider);
    MaintenanceService& service = ref.watch(maintenanceServiceProvider);
    // Copied out of the provider rather than held by reference, because the row is needed again
    // after the co_await, when the list may have changed.
    const std::optional<FleetVehicleRow> row = ref.watch(fleetVehicleRowProvider(truckId));
    if (!row)
        throw StateError(QStringLiteral("The vehicle is not in the fleet list"));
    // The same GPS facts feed the due calculation and the view model, so the warnings and the
    // odometer shown beside them rest on one reading.
    const FleetGpsFacts gps = gpsFactsOfRow(*row);
    // The day is Sofia's, not UTC's: at 22:30 UTC on 30 June it is already 1 July in Sofia, and
    // due dates are judged against 1 July.
    const QDate today = sofiaCalendarDay(ref.clock().now());
    auto loading = service.loadTruckServiceDue(row->truck, gps.odometerKm, today);
    const QList<ServiceDueItem> items = co_await std::move(loading);
    co_return buildTruckViewModel(row->truck, gps, items);
}

// All checks come before the download, so a refused document costs no request. Each refusal is a
// StateError, which fails the task.
QCoro::Task<QByteArray> loadTruckDocumentBytes(Ref ref, TruckDocument document)
{
    const QString user = ref.watch(accountUserIdProvider);
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    TruckDocumentStorage& storage = ref.watch(truckDocumentStorageProvider);
    // A document without a company id passes this check. One with an id must match the profile's
    // company: "A" against "B" throws. The user and the company must both be present and not
    // empty.
    if (user.isEmpty() || !company || company->isEmpty() || (document.companyId && *document.companyId != *company))
        throw StateError(QStringLiteral("Document company is not available"));
    // The dereference of fileUrl below relies on this check having passed.
    if (!hasFile(document))
        throw StateError(QStringLiteral("No attachment"));
    auto task = storage.download(*document.fileUrl);
    QByteArray bytes = co_await std::move(task);
    // A download of zero bytes counts as a failure, so callers that get a result always get
    // content.
    if (bytes.isEmpty())
        throw StateError(QStringLiteral("Empty attachment"));
    co_return bytes;
}

// Joins the rows, which are there at once, with the maintenance summaries, which load
// asynchronously. The maintenance provider is defined further down, which is fine because the
// lambda reads it only when it runs.
const Provider<AsyncValue<QHash<QString, TruckViewModel>>> fleetTruckViewModelsProvider{"fleetTruckViewModels",
    ProviderScope::account, [](Ref& ref) {
        using Models = AsyncValue<QHash<QString, TruckViewModel>>;
        const QList<FleetVehicleRow>& rows = ref.watch(fleetVehicleRowsProvider);
        const AsyncValue<QList<ServiceDueSummary>>& maintenance = ref.watch(fleetMaintenanceRowsProvider);
        // The value is looked at before the error, so whenever summaries are present the models
        // are built from them.
        if (const QList<ServiceDueSummary>* summaries = maintenance.valueOrNull())
            return Models::data(truckViewModelsByTruck(rows, *summaries));
        if (maintenance.hasError())
            return Models::failure(maintenance.error());
        // Neither a value nor an error means the first load is still running.
        return Models::loading();
    }};

const FutureProviderFamily<TruckViewModel, QString> truckMaintenanceWarningsProvider{"truckMaintenanceWarnings",
    ProviderScope::account, [](Ref ref, const QString& truckId) { return loadTruckMaintenanceWarnings(std::move(ref), truckId); }};

const FutureProvider<QList<ServiceDueSummary>> fleetMaintenanceRowsProvider{"fleetMaintenanceRows",
    ProviderScope::account, loadFleetMaintenanceRows};

// Hands on the state of fleetMaintenanceRowsProvider unchanged, so the overview and the vehicle
// rows share one load and cannot disagree.
const Provider<AsyncValue<QList<ServiceDueSummary>>> fleetMaintenanceOverviewProvider{"fleetMaintenanceOverview",
    ProviderScope::account, [](Ref& ref) { return ref.watch(fleetMaintenanceRowsProvider); }};

const FutureProviderFamily<QList<MaintenanceSchedule>, QString> truckMaintenanceSchedulesProvider{
    "truckMaintenanceSchedules", ProviderScope::account, [](Ref ref, const QString& truckId) {
        return ref.watch(maintenanceRepositoryProvider).loadActiveMaintenanceSchedules(truckId);
    }};

// Only a change of this number matters, not its size. The document editor bumps it and
// truckActiveDocumentsProvider watches it.
const Provider<qint64> truckDocumentsRevisionProvider{"truckDocumentsRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<TruckDocumentsRepository> truckDocumentsRepositoryProvider{"truckDocumentsRepository",
    ProviderScope::account, [](Ref& ref) {
    // The company is fixed in the callback when the repository is built. Because it is watched
    // here, another company leads to a new repository instead of a changed answer from the old
    // one.
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    return std::make_unique<TruckDocumentsRepository>(ref.watch(backendClientProvider), [company] { return company; });
}};

const Provider<TruckDocumentStorage> truckDocumentStorageProvider{"truckDocumentStorage", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TruckDocumentStorage>(ref.watch(companyDocumentStorageProvider)); }};

const Provider<TruckDocumentEditor> truckDocumentEditorProvider{"truckDocumentEditor", ProviderScope::account,
    [](Ref& ref) {
    // The callback below outlives this build function, so it captures the container and not the
    // ref. The container must live at least as long as the editor.
    ProviderContainer& container = ref.container();
    return std::make_unique<TruckDocumentEditor>(ref.watch(truckDocumentsRepositoryProvider),
        ref.watch(truckDocumentStorageProvider),
        [&container](const QString&) { bumpRevision(container, truckDocumentsRevisionProvider); });
}};

const FutureProviderFamily<QList<TruckDocument>, QString> truckActiveDocumentsProvider{"truckActiveDocuments",
    ProviderScope::account, [](Ref ref, const QString& truckId) {
        // Without this watch the list would stay as first fetched after the editor changes a
        // document.
        ref.watch(truckDocumentsRevisionProvider);
        return ref.watch(truckDocumentsRepositoryProvider).fetchForTruck(truckId);
    }};

const FutureProviderFamily<QByteArray, TruckDocument> truckDocumentBytesProvider{"truckDocumentBytes",
    ProviderScope::account, [](Ref ref, const TruckDocument& document) { return loadTruckDocumentBytes(ref, document); }};

// Each truck id has its own choice, which starts as nullopt, meaning nothing is chosen yet.
const ProviderFamily<std::optional<QString>, QString> selectedTruckDocumentIdProvider{"selectedTruckDocumentId",
    ProviderScope::account, [](Ref&, const QString&) { return std::optional<QString>(); }};

} // namespace quorvane
