#pragma once

// The fleet screens' shared state: the filters of the signed-in account and company, and the
// search text, which both start again when the account or company changes.

#include "core/runtime/FutureProvider.h"

#include <QSet>

namespace quorvane {

class FleetFiltersController;
class FleetOperationsRepository;
class FleetSavedViewsStore;
class FleetViewPreferences;
class TruckActionsController;
class TruckDocumentEditor;
class TruckDocumentStorage;
class TruckDocumentsRepository;
class VehicleReferenceDataClient;
struct FleetOperationsSnapshot;
struct FleetSavedView;
struct FleetVehicleRow;
struct MaintenanceRecord;
struct MaintenanceSchedule;
struct ServiceDueSummary;
struct TruckDocument;
struct TruckViewModel;
struct VehicleMakeOption;
struct VehicleModelEntry;
enum class FleetSection : int;
enum class FleetVehicleLayout : int;

// "<user>_<company>" of the profile, none without a company.
extern const Provider<std::optional<QString>> fleetAccountKeyProvider;

extern const Provider<FleetFiltersController> fleetFiltersProvider;

extern const Provider<QString> fleetSearchQueryProvider;

// The saved views of the account key; none without one (no profile with a company).
extern const Provider<std::shared_ptr<FleetSavedViewsStore>> fleetSavedViewsStoreProvider;

// The stored views, empty at once without a store; read again from the preferences whenever a
// menu watches it anew.
QCoro::Task<QList<FleetSavedView>> loadFleetSavedViews(Ref ref);
extern const FutureProvider<QList<FleetSavedView>> fleetSavedViewsProvider;

// The vehicle reference-data service's address, ending in "/refdata"; set at start-up. Without
// one every catalogue read fails and the forms fall back to built-in models and free text.
extern const Provider<QUrl> vehicleReferenceDataUrlProvider;

extern const Provider<VehicleReferenceDataClient> vehicleReferenceDataClientProvider;

// The makes of "TruckOver7500" and "VanUpTo7500" merged; either class failing fails it.
extern const FutureProvider<QList<VehicleMakeOption>> truckMakesProvider;

// The makes of one class, in the service's order.
extern const FutureProviderFamily<QList<VehicleMakeOption>, QString> vehicleMakesByClassProvider;

// The models of a make key in both truck classes merged (a failing class counts as empty).
extern const FutureProviderFamily<QList<VehicleModelEntry>, QString> truckModelsProvider;

// The models of one make in one class, keyed by vehicleModelsKey(class, make key).
inline QString vehicleModelsKey(const QString& vehicleClass, const QString& makeKey)
{
    return vehicleClass + u'\n' + makeKey;
}
extern const FutureProviderFamily<QList<VehicleModelEntry>, QString> vehicleModelsByClassProvider;

// The model years both vehicle forms offer: this year by the local clock down to 1990, newest
// first; worked out again whenever a form reads it anew.
extern const Provider<QList<int>> vehicleYearOptionsProvider;

// The one controller of the account through which vehicles are created, updated and deleted.
extern const Provider<TruckActionsController> truckActionsControllerProvider;

// The section both fleet screens show (switching between them by the window's width keeps it).
extern const Provider<FleetSection> fleetSectionProvider;

// The vehicles chosen on the wide screen and, apart, on the compact one: empty at first, never
// stored, emptied when the section, the search text or the filters change. Ids of vehicles that
// have gone stay until then (the bars count them; deletions act only on visible vehicles).
extern const Provider<QSet<QString>> fleetSelectionProvider;
extern const Provider<QSet<QString>> compactFleetSelectionProvider;

// The vehicles as a table or as a grid of cards, on both fleet screens.
extern const Provider<FleetVehicleLayout> fleetVehicleLayoutProvider;

// Takes the stored section and layout once read and stores every later change of either.
extern const Provider<FleetViewPreferences> fleetViewPreferencesProvider;

// Counts saved fleet operations (availability, defects, inspections, repairs); the snapshot reads
// again when it moves.
extern const Provider<qint64> fleetOperationsRevisionProvider;

// The fleet operations repository over the account's backend client; its refresh moves the fleet
// operations, maintenance and trips revisions.
extern const Provider<FleetOperationsRepository> fleetOperationsRepositoryProvider;

// A vehicle's booked maintenance expenses a repair may take over; read again after every fleet
// operation.
extern const FutureProviderFamily<QList<MaintenanceRecord>, QString> truckBookedRepairExpensesProvider;

// Counts the settled bursts of changes of the company's fleet operations (0 until the first), from
// the realtime channel or, while it is not subscribed, the minute's poll. Repair-job changes also
// move the maintenance and trips revisions. Without a company nothing is followed.
qint64 startFleetChanges(Ref& ref);
extern const Provider<qint64> fleetChangesProvider;

// The operations snapshot of every vehicle of the live list, for the profile's company; read
// again when the list, the company, the revision or the change count moves. StateError "Company profile is not
// ready" without a company.
QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshotOfFleet(Ref ref);
extern const FutureProvider<FleetOperationsSnapshot> fleetOperationsSnapshotProvider;

// One row per vehicle of the live list (empty while it loads or after it failed), with the GPS
// vehicle the GPS area's links give it; every row is unassigned without that area.
extern const Provider<QList<FleetVehicleRow>> fleetVehicleRowsProvider;

// The row of one vehicle of fleetVehicleRowsProvider; none when the vehicle has none.
extern const ProviderFamily<std::optional<FleetVehicleRow>, QString> fleetVehicleRowProvider;

// The view model of every vehicle row by vehicle id, loading or failed as the maintenance rows are;
// built again when the rows or the maintenance rows change. Cards take truckViewModelFor of it.
extern const Provider<AsyncValue<QHash<QString, TruckViewModel>>> fleetTruckViewModelsProvider;

// The view model of one vehicle of the live list from its own schedules and records, at the GPS
// odometer of its row when it has one: the truck page's card and status panels. Read again on
// every maintenance change and when the vehicle's row changes.
extern const FutureProviderFamily<TruckViewModel, QString> truckMaintenanceWarningsProvider;

// One maintenance row per truck of the live list (trailers carry no service plan), the most
// urgent first; empty while the list loads. Read again when the list or any maintenance changes.
QCoro::Task<QList<ServiceDueSummary>> loadFleetMaintenanceRows(Ref ref);
extern const FutureProvider<QList<ServiceDueSummary>> fleetMaintenanceRowsProvider;

// The maintenance overview the fleet screens and the alerts card watch: the rows above as they
// are (loading, failed or loaded), following every change of them. The rows hold the data, so a
// refresh reads the rows again, which brings this one along.
extern const Provider<AsyncValue<QList<ServiceDueSummary>>> fleetMaintenanceOverviewProvider;

// The vehicle's active maintenance schedules, the shortest kilometre interval first; kept per
// vehicle id until invalidated.
extern const FutureProviderFamily<QList<MaintenanceSchedule>, QString> truckMaintenanceSchedulesProvider;

// Counts saved changes of vehicle documents; document lists watch it to read again.
extern const Provider<qint64> truckDocumentsRevisionProvider;

extern const Provider<TruckDocumentsRepository> truckDocumentsRepositoryProvider;

extern const Provider<TruckDocumentStorage> truckDocumentStorageProvider;

extern const Provider<TruckDocumentEditor> truckDocumentEditorProvider;

// The truck's active documents, the earliest expiry first (empty without a company); read again
// after every change made through the document editor.
extern const FutureProviderFamily<QList<TruckDocument>, QString> truckActiveDocumentsProvider;

// The content of a document's attached file. Only a document of the signed-in company (or of none)
// is read, and a change of the signed-in user or company reads every content again: fails with
// "Document company is not available", "No attachment" without a file, "Empty attachment".
QCoro::Task<QByteArray> loadTruckDocumentBytes(Ref ref, TruckDocument document);
extern const FutureProviderFamily<QByteArray, TruckDocument> truckDocumentBytesProvider;

// The document chosen in a truck's documents panel, by truck id; none at first.
extern const ProviderFamily<std::optional<QString>, QString> selectedTruckDocumentIdProvider;

} // namespace quorvane
