#include "work_orders/editor/ExtractedWorkOrderReading.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "partners/api/ImportMatching.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ExtractedOrderApplier.h"
#include "work_orders/editor/TripEditorForm.h"

#include <cmath>

namespace quorvane {

namespace {

std::optional<QString> trimmed(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        return text->trimmed();
    return std::nullopt;
}

template <typename T>
std::optional<T> byId(const QList<T>& records, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    for (const T& record : records)
        if (record.id == *id)
            return record;
    return std::nullopt;
}

template <typename T>
QCoro::Task<QList<T>> readOrEmpty(QCoro::Task<QList<T>> reading)
{
    try {
        co_return co_await std::move(reading);
    } catch (...) {
        co_return QList<T>();
    }
}

} // namespace

QList<ImportedStop> importedStopsFromExtraction(const ExtractedWorkOrder& order)
{
    QList<ImportedStop> stops;
    for (const ExtractedActivity& activity : order.activities) {
        const std::optional<QString> address = trimmed(activity.address);
        if (!address || activity.notParsed)
            continue;
        ImportedStop stop;
        stop.address = *address;
        stop.companyName = trimmed(activity.companyName).value_or(QString());
        stop.comment = trimmed(activity.comment).value_or(QString());
        stop.reference = trimmed(activity.reference).value_or(QString());
        stop.activityType = activity.type.value_or(u"loading"_qs);
        stop.dateTime = activity.dateTime;
        if (activity.timeType)
            stop.timeType = enumFromName<ActivityTimeType>(*activity.timeType);
        if (activity.endDateTime)
            stop.slotEnd = activity.endDateTime->toDateTime().time();
        stops.append(stop);
    }
    return stops;
}

int fillEditorFromExtraction(ProviderContainer& c, const ExtractedWorkOrder& order)
{
    ExtractedOrderApplier applier(c);
    const bool forwarder = applier.forwarderMode(order.mode());
    if (forwarder != c.read(editorIsForwarderProvider)) {
        c.set(editorIsForwarderProvider, forwarder);
        EditorPricingNotifier(c).setPricingForwarderMode(forwarder);
    }

    const std::optional<QString> number = trimmed(order.workOrderNumber);
    const std::optional<QString> ordering = order.counterparty ? trimmed(order.counterparty->name) : std::nullopt;
    c.set(editorSupplierProvider, std::optional<Customer>());
    c.set(editorCustomerProvider, std::optional<Customer>());
    if (forwarder) {
        // The ordering party hands the order on: it is the supplier, its number the supplier's.
        if (number) {
            c.set(editorSupplierOrderNumberProvider, number);
            EditorPricingNotifier(c).setPricingSupplierOrderNumber(number);
        }
        c.set(editorSupplierNameProvider, ordering);
    } else {
        c.set(editorSupplierOrderNumberProvider, std::optional<QString>());
        c.set(editorSupplierNameProvider, std::optional<QString>());
        c.set(editorCustomerNameProvider, ordering);
    }

    if (const std::optional<QString> plate = trimmed(order.vehiclePlate)) {
        c.set(editorTruckProvider, std::optional<Truck>());
        c.set(editorTruckPlateProvider, plate);
    }
    if (const std::optional<QString> plate = trimmed(order.trailerPlate)) {
        c.set(editorTrailerProvider, std::optional<Truck>());
        c.set(editorTrailerPlateProvider, plate);
    }
    if (const std::optional<QString> name = trimmed(order.driverName)) {
        c.set(editorDriverProvider, std::optional<Worker>());
        c.set(editorDriverNameProvider, name);
    }
    c.set(editorDriverPhoneProvider, applier.driverPhone(trimmed(order.driverPhone)));
    if (const std::optional<Goods> goods = goodsFromExtractedCargo(order.cargoDescription))
        c.set(editorGoodsProvider, QList<Goods>{*goods});

    if (order.paymentTermDays) {
        const qint64 days = *order.paymentTermDays;
        ExtractedOrderFormBuffer& buffer = applier.buffer();
        buffer.paymentTerms = (days == 30 || days == 45 || days == 90) ? QString::number(days) : u"custom"_qs;
        buffer.customPaymentDays = QString::number(days);
        if (forwarder)
            applier.applySupplierPaymentTerms();
        else
            applier.applyPaymentTerms();
    }

    if (order.totalAmount && std::isfinite(*order.totalAmount)) {
        if (forwarder)
            EditorPricingNotifier(c).setPricingSupplierPrice(*order.totalAmount);
        else
            EditorPricingNotifier(c).setPricingRatePrice(*order.totalAmount);
    }
    if (const std::optional<QString> currency = trimmed(order.currency))
        EditorPricingNotifier(c).setPricingCurrency(currency->toUpper());
    return int(order.activities.size());
}

QCoro::Task<ExtractionRecordLists> loadExtractionRecordLists(ProviderContainer& account)
{
    ExtractionRecordLists lists;
    auto customers = readOrEmpty(account.read(customersRepositoryProvider).loadCustomers());
    lists.customers = co_await std::move(customers);
    auto trucks = readOrEmpty(account.read(trucksRepositoryProvider).fetchTrucks());
    lists.trucks = co_await std::move(trucks);
    auto trailers = readOrEmpty(account.read(trucksRepositoryProvider).fetchTrailers());
    lists.trailers = co_await std::move(trailers);
    auto drivers = readOrEmpty(account.read(workersRepositoryProvider).fetchWorkers());
    lists.drivers = co_await std::move(drivers);
    co_return lists;
}

void applyExtractionMatches(ProviderContainer& c, const ExtractedWorkOrder& order, const ExtractionRecordLists& lists)
{
    const bool forwarder = c.read(editorIsForwarderProvider);
    if (const std::optional<QString> name = order.counterparty ? trimmed(order.counterparty->name) : std::nullopt) {
        if (const std::optional<Customer> known = resolveCustomer(*name, order.counterparty->email, lists.customers)) {
            c.set(forwarder ? editorSupplierProvider : editorCustomerProvider, known);
            c.set(forwarder ? editorSupplierNameProvider : editorCustomerNameProvider, std::optional<QString>());
        }
    }
    const ResolvedVehicle truck = resolveTruck(order.vehiclePlate, lists.trucks, trucksByPlate(lists.trucks));
    if (const std::optional<Truck> found = byId(lists.trucks, truck.vehicleId)) {
        c.set(editorTruckProvider, found);
        c.set(editorTruckPlateProvider, std::optional<QString>(found->plateNumber));
        // The route follows the matched truck's own profile and axles.
        EditorVehicleProfileNotifier(c).applyPickedTruck(found);
    }
    QList<TrailerCandidate> trailers;
    for (const Truck& trailer : lists.trailers)
        trailers.append({trailer.id, trailer.plateNumber, trailer.vehicleType});
    const ResolvedVehicle trailer = resolveTrailer(order.trailerPlate, trailers, trailersByPlate(trailers));
    if (const std::optional<Truck> found = byId(lists.trailers, trailer.vehicleId)) {
        c.set(editorTrailerProvider, found);
        c.set(editorTrailerPlateProvider, std::optional<QString>(found->plateNumber));
    }
    const ResolvedDriver driver = resolveDriver(order.driverName, order.driverPhone, lists.drivers);
    if (const std::optional<Worker> found = byId(lists.drivers, driver.driverId)) {
        c.set(editorDriverProvider, found);
        c.set(editorDriverNameProvider, std::optional<QString>(found->name));
        // The phone read from the document wins; else the driver's own.
        c.set(editorDriverPhoneProvider, ExtractedOrderApplier(c).driverPhone(trimmed(order.driverPhone)));
    }
}

QString extractionAppliedMessage(int activities, Language language)
{
    return language == Language::english ? u"OCR data applied! %1 activities."_qs.arg(activities)
                                         : u"OCR данните са приложени! Дейности: %1."_qs.arg(activities);
}

} // namespace quorvane
