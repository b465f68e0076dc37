/*
 * Records which truck, trailer and driver a forwarded work order used for a customer, then makes
 * the customer's cached lists load again. The trip is first reduced to trimmed values, and without
 * a customer or a truck plate nothing is recorded. Up to four recordings then run side by side,
 * each wrapped so that its failure is stored rather than thrown. Once all have ended, the first
 * stored failure is reported and rethrown; only a run without failures reaches the invalidation.
 */
#include "partners/api/CarrierAssetSync.h"

#include "core/backend/AppErrorReporter.h"
#include "core/enums/StartupEnums.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CarrierAssetsRepository.h"

namespace quorvane {

namespace {
// Awaits one recording and keeps its failure instead of throwing.
template<typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr& failure)
{
    // A throw from one recording would leave the caller before it had awaited the others.
    // `failure` refers to a variable of the caller, which has to outlive this task.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after a failure, so an empty result together with a set `failure` means that
    // the recording did not succeed.
    co_return std::nullopt;
}
} // namespace

// Eight families are keyed by the customer id and the last one by the plate. A new provider that
// shows recorded assets needs its line here, or it keeps its old answer after a sync.
void invalidateCarrierAssetProviders(ProviderContainer& container, const QString& customerId, const QString& truckPlate)
{
    container.invalidate(customerDriversProvider(customerId));
    container.invalidate(customerTrailersProvider(customerId));
    container.invalidate(customerTrucksProvider(customerId));
    container.invalidate(customerDefaultDriverProvider(customerId));
    container.invalidate(customerDefaultTrailerProvider(customerId));
    container.invalidate(customerDefaultTruckProvider(customerId));
    container.invalidate(customerVehiclesProvider(customerId));
    container.invalidate(customerLatestVehicleProvider(customerId));
    container.invalidate(customerVehicleByPlateProvider(truckPlate));
}

// Returns the recorded driver, or nothing when the trip is not forwarded, lacks a customer or
// truck plate, or names no driver.
QCoro::Task<std::optional<CustomerDriver>> CarrierAssetSyncService::syncForwarderCarrierAssets(Trip trip,
    std::optional<Customer> customer, std::optional<CustomerDriver> selectedDriver, std::optional<QString> companyId)
{
    const bool forwarded = trip.isForwarder || (trip.pricingConfiguration && trip.pricingConfiguration->isForwarder);
    if (!forwarded)
        co_return std::nullopt;
    // The trip's own id wins whenever it is set, and trimming comes after that choice: a blank
    // trip id ends the sync even if `customer` has an id. The company below works differently, as
    // a blank `companyId` does fall back to the customer's.
    const std::optional<QString> customerId =
        trimToNull(trip.customerId ? trip.customerId : (customer ? std::optional<QString>(customer->id) : std::nullopt));
    if (!customerId)
        co_return std::nullopt;
    // The truck plate is required for every recording, so a trip with only a trailer or a driver
    // records nothing. The same trimmed text later serves as the key to invalidate.
    const QString truckPlate = trip.truckPlateNumber.trimmed();
    if (truckPlate.isEmpty())
        co_return std::nullopt;
    std::optional<QString> company = trimToNull(companyId);
    if (!company && customer)
        company = trimToNull(customer->companyId);
    const std::optional<QString> trailerPlate = trimToNull(trip.trailerPlateNumber);
    const std::optional<QString> driverName = trimToNull(trip.driverName);
    const std::optional<QString> driverPhone = trimToNull(trip.driverPhone);
    // The trip's own update time, not the current time, goes to all four recordings, so they agree
    // on when the assets were used.
    const Instant usedAt = trip.updatedAt;
    // The reporter and the ticket are taken before the first suspension, because the service may
    // be gone when the coroutine resumes and its members must not be read then.
    AppErrorReporter& reporter = m_reporter;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();

    // All recordings start before any is awaited.
    std::exception_ptr truckFailure, vehicleFailure, trailerFailure, driverFailure;
    auto truckTask = m_assets.recordTruckUse(*customerId, truckPlate, trip.truckId, usedAt, company);
    auto truck = settle(std::move(truckTask), truckFailure);
    CustomersRepository::VehicleUse use;
    use.companyId = company;
    use.customerId = *customerId;
    use.truckPlate = truckPlate;
    use.truckId = trip.truckId;
    use.trailerPlate = trailerPlate;
    use.trailerId = trip.trailerId;
    use.driverId = trip.driverId;
    use.driverName = driverName;
    use.driverPhone = driverPhone;
    use.truckVehicleIdentityId = trip.vehicleIdentityId;
    use.trailerVehicleIdentityId = trip.trailerVehicleIdentityId;
    use.usedAt = usedAt;
    auto vehicleTask = m_customers.recordVehicleUse(std::move(use));
    auto vehicle = settle(std::move(vehicleTask), vehicleFailure);
    std::optional<QCoro::Task<std::optional<CustomerTrailer>>> trailer;
    if (trailerPlate) {
        auto trailerTask = m_assets.recordTrailerUse(*customerId, *trailerPlate, trip.trailerId, usedAt, company);
        trailer.emplace(settle(std::move(trailerTask), trailerFailure));
    }
    std::optional<QCoro::Task<std::optional<CustomerDriver>>> driver;
    // The name decides whether a driver is recorded. A phone or driver id without a name still
    // goes into the vehicle use above, but starts no driver recording.
    if (driverName) {
        std::optional<CustomerDriver> selected;
        // A driver picked for customer A is not passed on when the trip now belongs to customer B;
        // the recording then works from the trip's id, name and phone alone.
        if (selectedDriver && selectedDriver->customerId == *customerId)
            selected = selectedDriver;
        auto driverTask = m_assets.recordDriverUse(*customerId, trip.driverId, *driverName, driverPhone, selected, usedAt, company);
        driver.emplace(settle(std::move(driverTask), driverFailure));
    }

    // The wrapped tasks do not throw, so every await below is reached. Trailer and driver are
    // already running and lose no time by being awaited last.
    auto recording = awaitEvery(std::move(truck), std::move(vehicle));
    co_await std::move(recording);
    if (trailer)
        co_await std::move(*trailer);
    std::optional<CustomerDriver> recordedDriver;
    if (driver)
        recordedDriver = co_await std::move(*driver);

    // The list's order sets the priority: if the vehicle and the driver both failed, only the
    // vehicle's failure is reported and rethrown, and the lists are not invalidated.
    for (const std::exception_ptr& failure : {truckFailure, vehicleFailure, trailerFailure, driverFailure}) {
        if (!failure)
            continue;
        auto report = reportAppError(reporter, failure, QStringLiteral("transport_work_order"),
                                     QStringLiteral("sync_forwarder_carrier_assets"), ErrorSeverity::warning);
        co_await std::move(report);
        std::rethrow_exception(failure);
    }
    // The account's lists are read again only while the account (and the service with it) lives.
    if (!alive)
        throw OwnerGoneError();
    invalidateCarrierAssetProviders(m_container, *customerId, truckPlate);
    co_return recordedDriver;
}

} // namespace quorvane
