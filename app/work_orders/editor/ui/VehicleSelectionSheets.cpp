/*
 * Runs a selection sheet as a coroutine and turns the chosen row index back into the record behind
 * it. The three browse functions share chooseInSheet() and differ in the list they load, the two
 * texts of a row and what they do with the result. browseTrucks() hands the truck to its caller,
 * while the other two write to the form's providers. The account is held by reference across the
 * waits and must outlive them.
 */
#include "work_orders/editor/ui/VehicleSelectionSheets.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/CommonTexts.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/WorkerProviders.h"
#include "work_orders/api/WorkOrderEditorFields.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/VehiclePickerRules.h"

#include <memory>

namespace quorvane {

namespace {


// The records behind a sheet's rows, shared between its load and the choice.
template <typename T>
struct SheetRows {
    // Entries are made from this list one for one and in the same order, so a row's index in the
    // sheet is also its index here.
    QList<T> records;
};

// Opens the sheet over the records `load` reads; the chosen record, none when closed.
template <typename T>
QCoro::Task<std::optional<T>> chooseInSheet(QPointer<QWidget> context, ProviderContainer& account, TextPair title,
    std::function<QCoro::Task<QList<T>>()> load, std::function<EditorSelectionEntry(const T&)> entry)
{
    // Gives nullopt without opening anything when the context widget is gone or no editor fields
    // are provided; callers can't tell this from a closed sheet.
    const std::shared_ptr<WorkOrderEditorFields> fields = account.read(workOrderEditorFieldsPoint);
    if (!context || !fields)
        co_return std::nullopt;
    // Shared because the loader is moved into the sheet call while this coroutine still needs the
    // records after the choice. A repeated load replaces them, so the index is matched to the
    // latest load.
    auto rows = std::make_shared<SheetRows<T>>();
    EditorSelectionLoad loadRows = [rows, load, entry]() -> QCoro::Task<QList<EditorSelectionEntry>> {
        auto reading = load();
        rows->records = co_await reading;
        QList<EditorSelectionEntry> entries;
        for (const T& record : rows->records)
            entries.append(entry(record));
        co_return entries;
    };
    auto sheet = fields->selectionSheet(context, title, std::move(loadRows));
    const std::optional<int> chosen = co_await sheet;
    // The widget may have been destroyed during the wait, so the context is tested again. The
    // range test covers an index that fits no record: with 3 records, 0 to 2 pass and -1 or 3
    // gives nullopt.
    if (!context || !chosen || *chosen < 0 || *chosen >= rows->records.size())
        co_return std::nullopt;
    co_return rows->records[*chosen];
}

} // namespace

bool vehicleSelectionSheetsAvailable(ProviderContainer& account)
{
    return account.read(workOrderEditorFieldsPoint) != nullptr;
}

QCoro::Task<std::optional<Truck>> browseTrucks(QPointer<QWidget> context, ProviderContainer& account)
{
    auto choosing = chooseInSheet<Truck>(context, account, commonTexts::selectTruck,
        [&account]() { return readFuture(account, fleetTrucksStreamProvider); },
        [](const Truck& vehicle) { return EditorSelectionEntry{vehicle.plateNumber, vehicleSheetSecondLine(vehicle)}; });
    co_return co_await choosing;
}

QCoro::Task<void> browseDrivers(QPointer<QWidget> context, ProviderContainer& account)
{
    auto choosing = chooseInSheet<Worker>(context, account, commonTexts::selectDriver,
        [&account]() { return readFuture(account, workersListProvider); },
        [](const Worker& worker) { return EditorSelectionEntry{worker.name, worker.phone.value_or(QString())}; });
    const std::optional<Worker> worker = co_await choosing;
    if (!context || !worker)
        co_return;
    // The picked worker first: the picked saved driver clears itself on a new name or worker.
    account.set(editorDriverProvider, worker);
    account.set(editorDriverNameProvider, std::optional<QString>(worker->name));
    // A missing and an empty phone are both stored as no value, though the sheet's row shows an
    // empty second line for either. The write happens in both cases, so the previous driver's
    // phone does not stay.
    account.set(editorDriverPhoneProvider,
        worker->phone && !worker->phone->isEmpty() ? worker->phone : std::optional<QString>());
}

QCoro::Task<void> browseTrailers(QPointer<QWidget> context, ProviderContainer& account)
{
    auto choosing = chooseInSheet<Truck>(context, account, commonTexts::selectTrailer,
        [&account]() { return readFuture(account, fleetTrailersStreamProvider); },
        [](const Truck& vehicle) { return EditorSelectionEntry{vehicle.plateNumber, vehicleSheetSecondLine(vehicle)}; });
    const std::optional<Truck> trailer = co_await choosing;
    if (!context || !trailer)
        co_return;
    // The record and its plate are separate form values, so both are written to keep them in
    // agreement.
    account.set(editorTrailerProvider, trailer);
    account.set(editorTrailerPlateProvider, std::optional<QString>(trailer->plateNumber));
}

} // namespace quorvane
