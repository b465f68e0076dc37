/*
 * Writes the picked or typed truck into the editor's values and starts a background fill of the
 * trailer and the driver when the plate is a new one. Picking an entry or leaving the field with
 * an unlisted plate goes through begin(), which asks the tracker whether the truck changed and
 * undoes earlier unedited fills; startFill() then runs suggestTrailerAndDriver(). The fill
 * remembers the tracker's token and edit counts at its start and compares them again after its
 * waits, so a late answer does not overwrite newer input. The listeners set up in the constructor
 * feed those counts. The plate must be in the editor before a fill starts, because the fill checks
 * itself against it.
 */
#include "work_orders/editor/TruckPickController.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/PlateNumbers.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/editor/TripEditorForm.h"

#include <QLoggingCategory>

namespace quorvane {

Q_LOGGING_CATEGORY(truckPickLog, "quorvane.editor.truckPicker")

namespace {

// An empty string counts as no value, the same as a missing one.
bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

std::optional<QString> vehiclePickerCustomerId(ProviderContainer& account)
{
    if (!account.read(editorIsForwarderProvider))
        return std::nullopt;
    const std::optional<Customer> customer = account.read(editorCustomerProvider);
    return customer ? std::optional<QString>(customer->id) : std::nullopt;
}

// Loaders the caller left empty get the repository reads here; the lambdas hold a pointer to the
// account and not to the controller. The listeners are registered after the tracker is seeded, so
// the counts start on the final tracker object.
TruckPickController::TruckPickController(ProviderContainer& account, Loaders loaders)
    : m_account(account), m_loaders(std::move(loaders))
{
    ProviderContainer* a = &m_account;
    if (!m_loaders.vehicleSuggestion)
        m_loaders.vehicleSuggestion = [a](QString plate) { return a->read(customersRepositoryProvider).findVehicleByPlate(plate); };
    if (!m_loaders.trailers)
        m_loaders.trailers = [a] { return a->read(trucksRepositoryProvider).fetchTrailers(); };
    if (!m_loaders.workers)
        m_loaders.workers = [a] { return a->read(workersRepositoryProvider).fetchWorkers(); };
    // Seeds the tracker with the truck the editor already holds, so picking that same plate again
    // counts as no change and leaves the existing trailer and driver alone.
    if (const std::optional<Truck> truck = m_account.read(editorTruckProvider))
        m_tracker = TruckSelectionTracker(truck->plateNumber);
    // These listeners count changes of the values whoever makes them, a fill's own writes
    // included. That is why a fill sets its mark only after its last write.
    m_listeners.push_back(m_account.listen(editorDriverProvider, [this] { m_tracker.driverEdited(); }));
    m_listeners.push_back(m_account.listen(editorDriverNameProvider, [this] { m_tracker.driverEdited(); }));
    m_listeners.push_back(m_account.listen(editorDriverPhoneProvider, [this] { m_tracker.driverEdited(); }));
    m_listeners.push_back(m_account.listen(editorTrailerProvider, [this] { m_tracker.trailerEdited(); }));
    m_listeners.push_back(m_account.listen(editorTrailerPlateProvider, [this] { m_tracker.trailerEdited(); }));
}

// Defined here because the header only forward-declares ProviderSubscription, and the unique_ptr
// list needs the complete type to delete its elements.
TruckPickController::~TruckPickController() = default;

AsyncGuard::Ticket TruckPickController::fillTicket() const
{
    return m_guard.ticket() & m_account.lifetimeTicket();
}

// Both tests are needed: type() changes the plate without raising the token, while begin() raises
// the token for a new plate. After picking "CA1234AB" and typing on to "CA1234", the token still
// holds but the plate no longer matches, so the fill stops. With no plate in the editor the answer
// is false.
bool TruckPickController::isCurrentTruckPlate(const QString& plate, int token) const
{
    const std::optional<QString> current = m_account.read(editorTruckPlateProvider);
    return m_tracker.isCurrent(token) && current && platesEqual(*current, plate);
}

bool TruckPickController::hasDriverEntry() const
{
    // Any one of the worker, the name or the phone counts as an entry, so a phone number typed
    // alone already keeps a fill from writing a driver.
    return m_account.read(editorDriverProvider) || filled(m_account.read(editorDriverNameProvider))
        || filled(m_account.read(editorDriverPhoneProvider));
}

bool TruckPickController::hasTrailerEntry() const
{
    return m_account.read(editorTrailerProvider) || filled(m_account.read(editorTrailerPlateProvider));
}

// Opens a selection for the plate and reports through `changed` whether it differs from the last
// one. It must run before startFill(): clearing the old values can raise the edit counts, and the
// new fill has to take its starting counts after that.
void TruckPickController::begin(const QString& plate, bool* changed)
{
    const TruckSelectionTracker::Begun begun = m_tracker.begin(plate);
    *changed = begun.changed;
    if (begun.clearDriver) {
        m_account.set(editorDriverProvider, std::optional<Worker>());
        m_account.set(editorDriverNameProvider, std::optional<QString>());
        m_account.set(editorDriverPhoneProvider, std::optional<QString>());
    }
    if (begun.clearTrailer) {
        m_account.set(editorTrailerProvider, std::optional<Truck>());
        m_account.set(editorTrailerPlateProvider, std::optional<QString>());
    }
}

void TruckPickController::startFill(const QString& plate, std::optional<Truck> truck)
{
    if (plate.isEmpty())
        return;
    // Raised before the task starts, so pendingFills() already counts the fill when startFill()
    // returns.
    ++m_pending;
    startOwnedTask(m_guard.ticket(), QStringLiteral("suggestTrailerAndDriver"), [this, plate, truck]() -> QCoro::Task<void> {
        // A local copy, because the controller may be destroyed while the task waits; the counter
        // is a member and may be touched only while this ticket holds. It leaves the account's
        // lifetime out, so that the counter still goes down if only the account has gone.
        const AsyncGuard::Ticket alive = m_guard.ticket();
        try {
            // Exceptions end here, so a failed fill also reaches the decrement below.
            co_await suggestTrailerAndDriver(plate, truck);
        } catch (...) {
        }
        if (alive)
            --m_pending;
    });
}

void TruckPickController::pick(const TruckOption& option, const std::optional<QList<Truck>>& vehicles)
{
    bool changed = false;
    begin(option.plateNumber, &changed);
    m_account.set(editorTruckPlateProvider, std::optional<QString>(option.plateNumber));
    EditorVehicleProfileNotifier profile(m_account);
    // An entry without a truck id has no company vehicle behind it: the truck is cleared, the
    // profile is applied without one, and the fill has only the plate to go by.
    if (!option.truckId || option.truckId->isEmpty()) {
        m_account.set(editorTruckProvider, std::optional<Truck>());
        profile.applyPickedTruck(std::nullopt);
        // Picking the plate already selected starts no second fill, so a trailer or driver the
        // user removed or changed is not filled in again.
        if (changed)
            startFill(option.plateNumber, std::nullopt);
    } else if (vehicles) {
        for (const Truck& vehicle : *vehicles) {
            if (vehicle.id != *option.truckId)
                continue;
            // The truck is stored before the fill starts, as fillAssignedDriver() writes only
            // while the editor's truck has the id it was started for.
            m_account.set(editorTruckProvider, std::optional<Truck>(vehicle));
            profile.applyPickedTruck(vehicle);
            if (changed)
                startFill(option.plateNumber, vehicle);
            break;
        }
    }
    // Does not wait for the fill; the trailer and driver may arrive after this call.
    onChanged();
}

// Leaves the tracker alone, so half-typed plates open no selection and start no fill; leave() does
// that for the finished text. A running fill drops out by itself once the plate stops matching.
void TruckPickController::type(const QString& text)
{
    m_account.set(editorTruckPlateProvider, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    if (const std::optional<Truck> truck = m_account.read(editorTruckProvider); truck && !platesEqual(text, truck->plateNumber))
        m_account.set(editorTruckProvider, std::optional<Truck>());
}

void TruckPickController::clear()
{
    m_account.set(editorTruckProvider, std::optional<Truck>());
    m_account.set(editorTruckPlateProvider, std::optional<QString>());
}

void TruckPickController::leave(const QString& text, const QList<TruckOption>& options)
{
    if (text.isEmpty()) {
        clear();
        return;
    }
    // Text that names a listed entry, by plate or by its full label, leaves everything as it is;
    // only an unlisted plate goes on to be written here.
    for (const TruckOption& o : options)
        if (platesEqual(o.plateNumber, text) || truckOptionLabel(o) == text)
            return;
    m_account.set(editorTruckProvider, std::optional<Truck>());
    m_account.set(editorTruckPlateProvider, std::optional<QString>(text));
    EditorVehicleProfileNotifier(m_account).applyPickedTruck(std::nullopt);
    bool changed = false;
    begin(text, &changed);
    if (changed)
        startFill(text, std::nullopt);
}

// Looks up the worker assigned to the truck and writes worker, name and phone together. It does
// nothing when a driver is already entered or the truck has no worker, and a failed load ends it
// quietly, leaving room for the remembered driver.
QCoro::Task<void> TruckPickController::fillAssignedDriver(Truck truck, int token)
{
    if (hasDriverEntry() || !filled(truck.workerId))
        co_return;
    const AsyncGuard::Ticket alive = fillTicket();
    const int driverCount = m_tracker.driverEdits();
    QList<Worker> workers;
    try {
        workers = co_await m_loaders.workers();
    } catch (...) {
        qCDebug(truckPickLog, "Could not load assigned driver: %s", qUtf8Printable(failureText(std::current_exception())));
        co_return;
    }
    // The wait may have outlived the editor or the account, another truck may have been picked, or
    // a driver entered. The edit count also catches a driver entered and removed again, which
    // hasDriverEntry() alone would miss.
    if (!alive || !m_tracker.isCurrent(token) || m_tracker.driverEdits() != driverCount || hasDriverEntry())
        co_return;
    // The token does not cover a truck dropped by type(), so the editor's truck itself is compared
    // too.
    const std::optional<Truck> picked = m_account.read(editorTruckProvider);
    if (!picked || picked->id != truck.id)
        co_return;
    for (const Worker& w : workers) {
        if (w.id != *truck.workerId)
            continue;
        m_account.set(editorDriverProvider, std::optional<Worker>(w));
        m_account.set(editorDriverNameProvider, std::optional<QString>(w.name));
        m_account.set(editorDriverPhoneProvider, w.phone);
        // Marked after the writes, so that the count they raised is the one remembered; marking
        // earlier would make the fill look edited, and begin() would not undo it.
        m_tracker.markDriverFilled();
        break;
    }
}

// Takes the edit count from the caller, read before the suggestion was loaded, so an edit during
// that earlier wait also stops this fill.
QCoro::Task<void> TruckPickController::fillTrailer(std::optional<QString> trailerId, std::optional<QString> trailerPlate,
    int token, int trailerCount, QString truckPlate)
{
    const AsyncGuard::Ticket alive = fillTicket();
    const QString given = trailerPlate ? trailerPlate->trimmed() : QString();
    std::optional<Truck> found;
    if (filled(trailerId)) {
        try {
            const QList<Truck> trailers = co_await m_loaders.trailers();
            // When both an id and a plate are given they must agree. If the id's trailer now
            // carries another plate, no record is taken and the given plate is written as text
            // alone.
            for (const Truck& t : trailers)
                if (t.id == *trailerId && (given.isEmpty() || platesEqual(t.plateNumber, given)))
                    found = t;
        } catch (...) {
            // A failed load is not the end: a given plate can still be filled in without its
            // record.
            qCDebug(truckPickLog, "Could not load suggested trailer: %s", qUtf8Printable(failureText(std::current_exception())));
        }
        if (!alive)
            co_return;
    }
    const QString plate = !given.isEmpty() ? given : found ? found->plateNumber : QString();
    if (plate.isEmpty())
        co_return;
    if (!isCurrentTruckPlate(truckPlate, token) || m_tracker.trailerEdits() != trailerCount || hasTrailerEntry())
        co_return;
    m_account.set(editorTrailerProvider, found);
    m_account.set(editorTrailerPlateProvider, std::optional<QString>(plate));
    m_tracker.markTrailerFilled();
    // The axle count is worked out only when both records are known; a bare plate says nothing
    // about axles.
    if (const std::optional<Truck> truck = m_account.read(editorTruckProvider); truck && found)
        applyVehicleAxleCount(m_account, *truck, found);
}

// Runs the assigned-driver lookup beside the plate's last combination, then fills what is still
// empty. Token and counts are read before the first wait, as the later checks compare against
// them.
QCoro::Task<void> TruckPickController::suggestTrailerAndDriver(QString plate, std::optional<Truck> truck)
{
    if (plate.isEmpty())
        co_return;
    const AsyncGuard::Ticket alive = fillTicket();
    const int token = m_tracker.token();
    const int driverCount = m_tracker.driverEdits();
    const int trailerCount = m_tracker.trailerEdits();
    // The assigned worker is looked up at once; it wins over a remembered driver name.
    std::optional<QCoro::Task<void>> driverLoad;
    if (truck)
        driverLoad.emplace(fillAssignedDriver(*truck, token));
    // With a trailer already entered, only the driver is open. The assigned worker is awaited
    // first, and if that produced a driver the suggestion need not be loaded at all.
    if (hasTrailerEntry()) {
        if (driverLoad)
            co_await std::move(*driverLoad);
        if (!alive || !isCurrentTruckPlate(plate, token) || hasDriverEntry() || m_tracker.driverEdits() != driverCount)
            co_return;
        // The task was moved out by the await, but the optional would still hold its empty shell;
        // resetting it keeps the later checks from awaiting it again.
        driverLoad.reset();
    }
    std::optional<CustomerVehicle> suggestion;
    try {
        suggestion = co_await m_loaders.vehicleSuggestion(plate);
    } catch (...) {
        qCDebug(truckPickLog, "Could not load vehicle suggestions: %s", qUtf8Printable(failureText(std::current_exception())));
    }
    if (!alive || !isCurrentTruckPlate(plate, token)) {
        if (driverLoad && alive)
            co_await std::move(*driverLoad);
        co_return;
    }
    std::optional<QCoro::Task<void>> trailerFill;
    if (!hasTrailerEntry() && m_tracker.trailerEdits() == trailerCount) {
        // A suggestion replaces the truck's own trailer completely: if it names no trailer id, the
        // truck's id is not used in its place.
        const std::optional<QString> trailerId = suggestion ? suggestion->trailerId : truck ? truck->trailerId : std::nullopt;
        const std::optional<QString> trailerPlate = suggestion ? suggestion->trailerPlateNumber : std::nullopt;
        // Started before the driver is awaited, so a slow worker list does not hold up the
        // trailer.
        trailerFill.emplace(fillTrailer(trailerId, trailerPlate, token, trailerCount, plate));
    }
    if (driverLoad)
        co_await std::move(*driverLoad);
    // Reached only after the assigned worker had its chance. If that fill wrote a driver,
    // hasDriverEntry() is true and the remembered name is left out.
    if (alive && isCurrentTruckPlate(plate, token) && !hasDriverEntry() && m_tracker.driverEdits() == driverCount && suggestion
        && filled(suggestion->driverName)) {
        m_account.set(editorDriverNameProvider, suggestion->driverName);
        m_account.set(editorDriverPhoneProvider, suggestion->driverPhone);
        m_tracker.markDriverFilled();
    }
    if (trailerFill && alive)
        co_await std::move(*trailerFill);
}

} // namespace quorvane
