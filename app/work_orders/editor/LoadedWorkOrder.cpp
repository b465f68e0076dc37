/*
 * Turns a saved work order back into editor state. applyLoadedPartiesAndTerms restores vehicles,
 * driver, customer, payment terms and contacts by writing editor providers, while
 * restoreFromSavedStops separately rebuilds the activity rows and judges whether their saved route
 * can be drawn again. Records come through a LoadedRecordLookups object; when it offers no vehicle
 * lookups, the editor's own restore methods read the fleet repositories instead. Lookups are
 * asynchronous, so code resuming after a wait checks the editor's ticket and load number before
 * writing, and a newer load makes the older one stop. Stored text generally goes in when a record
 * cannot be found, so a failed lookup does not blank what the order held.
 */
#include "work_orders/editor/LoadedWorkOrder.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/util/GeoMath.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "partners/api/AddressText.h"
#include "partners/api/ContactMatching.h"
#include "work_orders/api/RouteDraftController.h"

#include "domain/workers/WorkersRepository.h"

#include <QDebug>

#include <cmath>

namespace quorvane {

namespace {

// Blank text counts as none, but text that passes comes back untrimmed: "  " gives none, while "
// AB " stays " AB ". Callers that need the trimmed form use trimToNull.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty() ? text : std::nullopt;
}

// The radius of the straight lines a saved leg without its figures is measured along.
constexpr double kEarthRadiusMeters = 6371000.0;

// Requires exactly two numbers, latitude first. restoreFromSavedStops relies on this check before
// it indexes a[0] and a[1] of a route point.
bool validPoint(const QList<double>& point)
{
    return point.size() == 2 && LatLng{point[0], point[1]}.isValid();
}

// A lookup's answer, none when it failed: a failed lookup shows the stored text instead.
// Made apart from its wait (`auto x = quietly(...); co_await x;`): GCC 12 destroys a by-value
// argument of an awaited call twice.
template <typename T>
QCoro::Task<std::optional<T>> quietly(QCoro::Task<std::optional<T>> lookup)
{
    // Stays empty on any exception, so the caller cannot tell a failure from a record that does
    // not exist. Contact lookups need that difference and are therefore awaited directly, with
    // their own catch.
    std::optional<T> found;
    try {
        found = co_await lookup;
    } catch (...) {
    }
    co_return found;
}

// Chooses the pair of providers that restoreLoadedVehicle writes. Trucks and trailers share the
// Truck record type, so the type alone cannot tell them apart.
enum class LoadedVehicle { truck, trailer };

// A truck or trailer of a loaded work order once `reading` ends, while `load` is the editor's
// current load: the record when the stored plate still names it (the stored plate, else the
// record's, in the plate field). Without a record a stored truck plate stays typed text when there
// is one; the trailer's plate field takes the stored value whatever it is.
QCoro::Task<void> restoreLoadedVehicle(TripEditorState& editor, QCoro::Task<std::optional<Truck>> reading,
    std::optional<QString> storedPlate, int load, LoadedVehicle which)
{
    // Taken before the first wait. Afterwards the ticket is tested ahead of isCurrentLoad, so the
    // short-circuit keeps a dead ticket from leading to a call on the editor.
    const AsyncGuard::Ticket alive = editor.ticket();
    auto lookup = quietly(std::move(reading));
    const std::optional<Truck> found = co_await lookup;
    if (!alive || !editor.isCurrentLoad(load))
        co_return;
    ProviderContainer& c = editor.container();
    const bool trailer = which == LoadedVehicle::trailer;
    const Provider<std::optional<Truck>>& picker = trailer ? editorTrailerProvider : editorTruckProvider;
    const Provider<std::optional<QString>>& plateField = trailer ? editorTrailerPlateProvider : editorTruckPlateProvider;
    // Trimmed for the tests and the plate comparison; the field itself receives storedPlate as it
    // was saved.
    const std::optional<QString> typed = trimToNull(storedPlate);
    if (!found) {
        // With no record and no stored plate, a truck's field is left untouched, whereas a
        // trailer's field is overwritten even with none.
        if (trailer || typed)
            c.set(plateField, storedPlate);
    } else if (typed && !platesEqual(*typed, found->plateNumber)) {
        // The stored plate no longer belongs to the record: it stays typed text without one.
        c.set(picker, std::optional<Truck>());
        c.set(plateField, storedPlate);
    } else {
        // Reached when the plates agree or no plate was stored. In the second case the record's
        // own plate fills the field, so a picked vehicle still shows one.
        c.set(picker, found);
        c.set(plateField, typed ? storedPlate : std::optional<QString>(found->plateNumber));
    }
}

// The driver of a loaded work order: the worker record with its name, else the stored name.
QCoro::Task<void> restoreLoadedDriver(TripEditorState& editor, QCoro::Task<std::optional<Worker>> reading,
    std::optional<QString> storedName, int load)
{
    const AsyncGuard::Ticket alive = editor.ticket();
    auto lookup = quietly(std::move(reading));
    const std::optional<Worker> found = co_await lookup;
    if (!alive || !editor.isCurrentLoad(load))
        co_return;
    ProviderContainer& c = editor.container();
    if (found) {
        // The record's current name replaces the stored one, so a worker renamed since the order
        // was saved appears under the new name. The stored name is used when no record was found.
        c.set(editorDriverProvider, found);
        c.set(editorDriverNameProvider, std::optional<QString>(found->name));
    } else if (const auto name = nonEmpty(storedName)) {
        c.set(editorDriverNameProvider, name);
    }
}

// The fleet's records through the account's repositories.
QCoro::Task<std::optional<Truck>> readFleetVehicle(ProviderContainer& c, QString id)
{
    // The id is taken by value because a coroutine can outlive its caller's arguments; the
    // container is held by reference and has to outlive the read. Exceptions pass through to
    // quietly in the restore functions.
    TrucksRepository& trucks = c.read(trucksRepositoryProvider);
    QCoro::Task<std::optional<Truck>> reading = trucks.fetchTruck(std::move(id));
    std::optional<Truck> found = co_await std::move(reading);
    co_return found;
}

QCoro::Task<std::optional<Worker>> readFleetWorker(ProviderContainer& c, QString id)
{
    WorkersRepository& workers = c.read(workersRepositoryProvider);
    QCoro::Task<std::optional<Worker>> reading = workers.fetchWorker(std::move(id));
    std::optional<Worker> found = co_await std::move(reading);
    co_return found;
}

} // namespace

// Splits a number of days into the preset's text and the custom value, of which the second is set
// just for non-presets: 45 gives "45" and none, 60 gives "custom" and 60. Zero and negative values
// also come out as custom.
std::pair<QString, std::optional<qint64>> paymentTermsOfDays(qint64 days)
{
    if (days == 30 || days == 45 || days == 90)
        return {QString::number(days), std::nullopt};
    return {u"custom"_qs, days};
}

namespace {

// Lookups backed by the customers repository alone. It holds the repository by reference, so the
// repository must outlive this object and every task started from it.
class CustomerRecordLookups : public LoadedRecordLookups {
public:
    explicit CustomerRecordLookups(CustomersRepository& customers) : m_customers(customers), m_contacts(contractorLoader(customers)) {}

    QCoro::Task<std::optional<Customer>> resolveLoadedCustomer(QString customerId) override
    {
        // getCustomer yields a plain Customer, so the optional returned here is always filled; a
        // customer that cannot be delivered shows up as an exception, which the callers absorb
        // with quietly.
        auto reading = m_customers.getCustomer(std::move(customerId));
        Customer found = co_await std::move(reading);
        co_return std::optional<Customer>(std::move(found));
    }
    QCoro::Task<std::optional<CustomerContractor>> resolveLoadedContact(QString customerId, QString contactId) override
    {
        // customerId is passed without a move because the loop below still compares against it
        // after the wait.
        auto reading = m_customers.loadContractors(customerId);
        const QList<CustomerContractor> contacts = co_await std::move(reading);
        // A stored id counts only as a contact person of that very customer.
        for (const CustomerContractor& contact : contacts) {
            if (contact.id == contactId && contact.customerId == customerId)
                co_return contact;
        }
        // None means the list was read and the contact is not in it; a failed read throws instead.
        // resolveLoadedSupplier treats the two differently, so keep them apart.
        co_return std::nullopt;
    }
    bool listsContacts() override { return true; }
    QCoro::Task<QList<CustomerContractor>> loadContacts(QString customerId) override { return m_contacts(std::move(customerId)); }
    // Null sends applyLoadedPartiesAndTerms to the editor's restoreTruckSelection,
    // restoreTrailerSelection and restoreDriverSelection.
    std::shared_ptr<LoadedVehicleLookups> vehicles() override { return nullptr; }

private:
    CustomersRepository& m_customers;
    ContractorLoader m_contacts;
};

} // namespace

// Shared ownership lets applyLoadedPartiesAndTerms hold the lookups across its waits, even if the
// caller drops its own pointer.
std::shared_ptr<LoadedRecordLookups> customerRecordLookups(CustomersRepository& customers)
{
    return std::make_shared<CustomerRecordLookups>(customers);
}

namespace {

// The three text fields of one side's contact person.
struct ContactFields {
    // References to the providers, not to their values, so one helper can serve both the
    // supplier's and the customer's contact fields.
    const Provider<std::optional<QString>>& name;
    const Provider<std::optional<QString>>& phone;
    const Provider<std::optional<QString>>& email;
};

// What the work order stored wins: a contact's values fill only a form whose work order stored
// none of them.
void fillBlankContactFields(ProviderContainer& c, const CustomerContractor& contact, const StoredSupplierContact& stored,
    const ContactFields& fields)
{
    // Tests presence, not content: a stored but empty string also blocks the fill. If just the
    // phone was stored, name and e-mail are not completed from the contact, which avoids mixing
    // two people's details.
    if (stored.email || stored.name || stored.phone)
        return;
    // Each field is read again at this moment, so text typed while the lookup was running is kept.
    if (!trimToNull(c.read(fields.name)))
        c.set(fields.name, std::optional<QString>(contact.contractorName));
    if (!trimToNull(c.read(fields.phone)))
        c.set(fields.phone, contact.phoneNumber);
    if (!trimToNull(c.read(fields.email)))
        c.set(fields.email, contact.email);
}

// The found contact as the picked supplier contact, unless the dispatcher chose another one
// meanwhile.
void applyLoadedSupplierContact(ProviderContainer& c, const CustomerContractor& contact, const StoredSupplierContact& stored)
{
    // The selection id was set from the order when loading began, so an equal id or none means no
    // other choice was made. The picked record is tested as well, since either one can reveal a
    // different choice.
    const std::optional<QString> selection = c.read(editorSupplierContractorSelectionIdProvider);
    if (selection && *selection != contact.id)
        return;
    const std::optional<CustomerContractor> picked = c.read(editorSupplierContractorProvider);
    if (picked && picked->id != contact.id)
        return;
    fillBlankContactFields(c, contact, stored,
        {editorSupplierContractorNameProvider, editorSupplierContractorPhoneProvider, editorSupplierContractorEmailProvider});
    // Id and record are written together so that they name the same contact afterwards.
    c.set(editorSupplierContractorSelectionIdProvider, std::optional<QString>(contact.id));
    c.set(editorSupplierContractorProvider, std::optional<CustomerContractor>(contact));
}

// The stored values' best match among the supplier's contacts. A contact typed into the order and
// never kept among them (the supplier's own e-mail taken over, say) matches none and stays typed;
// only a list that could not be read leaves the contact unknown.
struct StoredContactMatch {
    // False with no contact means the list could not be read; true with no contact means it was
    // read and nothing matched. The caller flags the first case and accepts the second.
    bool contactsRead = false;
    std::optional<CustomerContractor> contact;
};

// Used when the order stored contact details but no contact id, so the match has to rest on
// e-mail, name and phone.
QCoro::Task<StoredContactMatch> matchStoredContact(LoadedRecordLookups& lookups, QString supplierId, StoredSupplierContact stored)
{
    QList<CustomerContractor> contacts;
    try {
        auto reading = lookups.loadContacts(std::move(supplierId));
        contacts = co_await std::move(reading);
    } catch (...) {
        co_return StoredContactMatch{};
    }
    co_return StoredContactMatch{true, findBestMatchingContact(stored.email, stored.name, stored.phone, contacts)};
}

} // namespace

// Restores a forwarder order's supplier, then its contact person. The contact step ends in one of
// three ways: a contact is applied, the typed values stay without one, or the unresolved flag is
// set because the contacts could not be read. That flag later makes applyLoadedPartiesAndTerms
// throw.
QCoro::Task<void> resolveLoadedSupplier(TripEditorState& editor, int generation, std::optional<QString> supplierContactId,
    QString supplierId, std::optional<QString> supplierName, StoredSupplierContact stored, LoadedRecordLookups& lookups)
{
    const AsyncGuard::Ticket alive = editor.ticket();
    ProviderContainer& c = editor.container();
    // Captures by reference, which works because the coroutine's own frame keeps the locals and
    // parameters alive. Call it after every wait and before any write.
    const auto current = [&] { return alive && editor.isCurrentLoad(generation); };
    if (nonEmpty(supplierName))
        c.set(editorSupplierNameProvider, supplierName);
    QCoro::Task<std::optional<Customer>> resolving = lookups.resolveLoadedCustomer(supplierId);
    auto foundLookup = quietly(std::move(resolving));
    const std::optional<Customer> found = co_await foundLookup;
    if (!current())
        co_return;
    if (found) {
        c.set(editorSupplierProvider, found);
        // The typed name was shown while waiting; once a record is picked it is cleared, so the
        // supplier is not held both as a record and as free text.
        c.set(editorSupplierNameProvider, std::optional<QString>());
    } else {
        // The stored supplier stays the work order's (a re-save must not look the name up and
        // create the customer again): a stand-in with its id and stored name.
        Customer standIn;
        standIn.id = supplierId;
        standIn.name = supplierName.value_or(QString()).trimmed();
        c.set(editorSupplierProvider, std::optional<Customer>(standIn));
    }
    const std::optional<Customer> picked = c.read(editorSupplierProvider);
    if (!picked)
        co_return;
    if (picked->id != supplierId) {
        // The contact belongs to the stored supplier, not to the one the dispatcher holds now.
        c.set(editorSupplierContractorProvider, std::optional<CustomerContractor>());
        c.set(editorSupplierContractorSelectionIdProvider, std::optional<QString>());
        co_return;
    }
    std::optional<CustomerContractor> contact;
    if (supplierContactId) {
        // Separates "read, but not there" from "could not be read". In both cases contact is
        // empty, yet the first ends quietly while the second falls through to the unresolved flag.
        bool read = true;
        try {
            QCoro::Task<std::optional<CustomerContractor>> matching = lookups.resolveLoadedContact(supplierId, *supplierContactId);
            contact = co_await std::move(matching);
        } catch (...) {
            read = false;
        }
        if (read && !contact) {
            // Removed from the supplier's contacts since the order was saved: what the order
            // stored stays as typed, no longer tied to a contact.
            if (current()) {
                c.set(editorSupplierContractorProvider, std::optional<CustomerContractor>());
                c.set(editorSupplierContractorSelectionIdProvider, std::optional<QString>());
            }
            co_return;
        }
    } else {
        // With nothing stored there is nothing to match, and lookups that do not list contacts
        // cannot be asked. Both end here without raising the unresolved flag.
        const bool anythingStored = trimToNull(stored.name) || trimToNull(stored.phone) || trimToNull(stored.email);
        if (!anythingStored || !lookups.listsContacts())
            co_return;
        auto matching = matchStoredContact(lookups, supplierId, stored);
        const StoredContactMatch match = co_await std::move(matching);
        // A successful read without a match returns at once. After a failed read the contact stays
        // empty and execution goes on to the flag below.
        if (match.contactsRead && !match.contact)
            co_return;
        contact = match.contact;
    }
    if (!current())
        co_return;
    if (contact)
        applyLoadedSupplierContact(c, *contact, stored);
    else
        c.set(editorSupplierContactUnresolvedProvider, true);
}

// The trip and the shared pointer are taken by value so both live in the coroutine frame through
// all the waits. Steps run in a fixed order: start the lookups, finish the vehicles and driver,
// then customer, terms, supplier and finally the customer's contact. Whenever a newer load has
// taken over, the rest is abandoned.
QCoro::Task<void> applyLoadedPartiesAndTerms(TripEditorState& editor, Trip trip, int generation,
    std::shared_ptr<LoadedRecordLookups> records)
{
    LoadedRecordLookups& lookups = *records;
    const std::shared_ptr<LoadedVehicleLookups> vehicles = lookups.vehicles();
    const AsyncGuard::Ticket alive = editor.ticket();
    ProviderContainer& c = editor.container();
    const auto current = [&] { return alive && editor.isCurrentLoad(generation); };
    c.set(editorContractorIdProvider, nonEmpty(trip.contractorId));
    // A contact id counts only together with a supplier id. Otherwise the selection is reset to
    // none, which also removes an id left from an earlier load.
    const bool supplierContact = nonEmpty(trip.supplierId) && nonEmpty(trip.supplierContractorId);
    c.set(editorSupplierContractorSelectionIdProvider, supplierContact ? trip.supplierContractorId : std::nullopt);

    // Started together (a task runs until its first wait when it is made), awaited in turn.
    std::optional<QCoro::Task<void>> truck;
    // Optional because an order may lack a trailer, driver or customer id; an empty one means
    // there is nothing to wait for.
    std::optional<QCoro::Task<void>> trailer;
    std::optional<QCoro::Task<void>> driver;
    std::optional<QCoro::Task<std::optional<Customer>>> customer;
    // With an id, the restore decides between record and stored plate. With a plate alone, the
    // picker is emptied so that a truck picked earlier does not stay beside the new text.
    if (const auto id = nonEmpty(trip.truckId)) {
        truck = vehicles ? restoreLoadedVehicle(editor, vehicles->resolveLoadedTruck(*id), trip.truckPlateNumber, generation, LoadedVehicle::truck)
                         : editor.restoreTruckSelection(*id, trip.truckPlateNumber, generation);
    } else if (const auto plate = nonEmpty(trip.truckPlateNumber)) {
        c.set(editorTruckProvider, std::optional<Truck>());
        c.set(editorTruckPlateProvider, plate);
    }
    if (const auto id = nonEmpty(trip.trailerId)) {
        trailer = vehicles
            ? restoreLoadedVehicle(editor, vehicles->resolveLoadedTrailer(*id), trip.trailerPlateNumber, generation, LoadedVehicle::trailer)
            : editor.restoreTrailerSelection(*id, trip.trailerPlateNumber, generation);
    } else if (const auto plate = nonEmpty(trip.trailerPlateNumber)) {
        c.set(editorTrailerProvider, std::optional<Truck>());
        c.set(editorTrailerPlateProvider, plate);
    }
    if (const auto id = nonEmpty(trip.driverId)) {
        driver = vehicles ? restoreLoadedDriver(editor, vehicles->resolveLoadedDriver(*id), trip.driverName, generation)
                          : editor.restoreDriverSelection(*id, trip.driverName, generation);
    } else if (const auto name = nonEmpty(trip.driverName)) {
        c.set(editorDriverNameProvider, name);
    }
    if (const auto id = nonEmpty(trip.customerId))
        customer = lookups.resolveLoadedCustomer(*id);

    // Awaiting one after another costs little, since the tasks are already running. The load is
    // checked after each, because it can change during any of these waits.
    for (std::optional<QCoro::Task<void>>* step : {&truck, &trailer, &driver}) {
        if (!*step)
            continue;
        co_await std::move(**step);
        if (!current())
            co_return;
    }
    // Written before the customer is awaited, so the stored name is already in place if that
    // lookup fails or finds nobody.
    if (const auto name = nonEmpty(trip.customerName))
        c.set(editorCustomerNameProvider, name);
    if (customer) {
        // An exception from the lookup started earlier is held in its task until it is awaited, so
        // wrapping it this late still turns a failure into none.
        auto foundLookup = quietly(std::move(*customer));
        const std::optional<Customer> found = co_await foundLookup;
        if (!current())
            co_return;
        if (found) {
            c.set(editorCustomerProvider, found);
            c.set(editorCustomerNameProvider, std::optional<QString>());
        }
    }

    if (trip.paymentTermDays) {
        const auto [preset, custom] = paymentTermsOfDays(*trip.paymentTermDays);
        c.set(editorPaymentTermsProvider, std::optional<QString>(preset));
        c.set(editorCustomPaymentTermsProvider, custom);
    }
    // Either the order's own flag or the one in its pricing configuration is enough. Supplier
    // fields and separate client and supplier terms are restored for forwarder orders alone.
    const bool forwarder = trip.isForwarder || (trip.pricingConfiguration && trip.pricingConfiguration->isForwarder);
    c.set(editorIsForwarderProvider, forwarder);
    if (forwarder) {
        // Writes preset and custom value together, so a preset also clears an older custom number.
        // No days at all leaves both providers as they were.
        const auto apply = [&](const std::optional<qint64>& days, const auto& presetProvider, const auto& customProvider) {
            if (!days)
                return;
            const auto [preset, custom] = paymentTermsOfDays(*days);
            c.set(presetProvider, std::optional<QString>(preset));
            c.set(customProvider, custom);
        };
        // Each side falls back to the general terms. With general 45, no client days and supplier
        // 60, the client gets "45" and the supplier gets "custom" with 60.
        apply(trip.clientPaymentTermDays ? trip.clientPaymentTermDays : trip.paymentTermDays, editorClientPaymentTermsProvider,
            editorCustomClientPaymentTermsProvider);
        apply(trip.supplierPaymentTermDays ? trip.supplierPaymentTermDays : trip.paymentTermDays,
            editorSupplierPaymentTermsProvider, editorCustomSupplierPaymentTermsProvider);
        if (const auto supplierId = nonEmpty(trip.supplierId)) {
            // Keeps the raw optionals, because fillBlankContactFields decides by whether a value
            // was stored at all.
            StoredSupplierContact stored{trip.supplierContractorEmail, trip.supplierContractorName, trip.supplierContractorPhone};
            auto resolving = resolveLoadedSupplier(editor, generation, nonEmpty(trip.supplierContractorId), *supplierId,
                nonEmpty(trip.supplierName), std::move(stored), lookups);
            co_await std::move(resolving);
            if (!current())
                co_return;
        } else if (const auto name = nonEmpty(trip.supplierName)) {
            c.set(editorSupplierNameProvider, name);
        }
        // Runs after the supplier is resolved, so the stored texts have the last word on the
        // contact fields. Values taken from a found contact survive, since those are filled in
        // only when none of the three was stored.
        if (trip.supplierContractorName)
            c.set(editorSupplierContractorNameProvider, trip.supplierContractorName);
        if (trip.supplierContractorPhone)
            c.set(editorSupplierContractorPhoneProvider, trip.supplierContractorPhone);
        if (trip.supplierContractorEmail)
            c.set(editorSupplierContractorEmailProvider, trip.supplierContractorEmail);
    }
    if (trip.contractorName)
        c.set(editorContractorNameProvider, trip.contractorName);
    if (trip.contractorPhone)
        c.set(editorContractorPhoneProvider, trip.contractorPhone);
    if (trip.contractorEmail)
        c.set(editorContractorEmailProvider, trip.contractorEmail);
    // A contact can be confirmed only against its customer, so both ids are needed. Without them
    // the stored name, phone and e-mail set above are all that is restored.
    if (const auto contactId = nonEmpty(trip.contractorId); contactId && nonEmpty(trip.customerId)) {
        std::optional<CustomerContractor> contact;
        // Holds the error until after the handler, where it is logged and loading continues. This
        // is milder than for the supplier's contact, whose failed read makes the load throw at the
        // end.
        std::exception_ptr failure;
        try {
            QCoro::Task<std::optional<CustomerContractor>> matching = lookups.resolveLoadedContact(*trip.customerId, *contactId);
            contact = co_await std::move(matching);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            qDebug().noquote() << u"Failed to load carrier contact for edit: "_qs + failureText(failure);
        if (!current())
            co_return;
        if (contact) {
            const StoredSupplierContact stored{trip.contractorEmail, trip.contractorName, trip.contractorPhone};
            fillBlankContactFields(c, *contact, stored, {editorContractorNameProvider, editorContractorPhoneProvider, editorContractorEmailProvider});
            c.set(editorContractorProvider, contact);
        }
    }
    // Thrown last, so the fields above are already filled when the failure is reported. It covers
    // both ways the supplier's contact can stay unknown: a failed lookup by id and a failed read
    // of the list to match.
    if (c.read(editorSupplierContactUnresolvedProvider))
        throw StateError(u"Supplier contact could not be resolved. Retry loading before saving."_qs);
}

// Makes one editor row from one saved stop. Route figures are copied as stored;
// restoreFromSavedStops then checks and completes them, which needs the neighbouring stops.
ActivityFormRow activityFormRowFromTripActivity(const TripActivity& stop)
{
    ActivityFormRow row;
    row.stopId = stop.stopId.value_or(QString());
    // Converted through the stored text because the saved and the editor's activity types are
    // different enums. The default document requirement further down depends on this value, so it
    // must be set first.
    row.activity = enumFromStored<ActivityType>(storedValue(stop.type));
    row.dateTime = stop.dateTime;
    switch (stop.timeType) {
    case TimeType::fixed:
        row.timeType = ActivityTimeType::fixed;
        break;
    case TimeType::slot:
        row.timeType = ActivityTimeType::slot;
        break;
    case TimeType::none:
        row.timeType = ActivityTimeType::none;
        break;
    case TimeType::deadline:
        row.timeType = ActivityTimeType::deadline;
        break;
    }
    if (stop.slotEndTime) {
        // Leaves the time of day in microseconds, including for moments before 1970, where % gives
        // a negative remainder. One hour before the epoch is -3,600,000,000; adding a day gives
        // 82,800,000,000, which is 23:00. The last % brings non-negative remainders back under one
        // day.
        const qint64 ofDay = ((stop.slotEndTime->microsSinceEpoch() % 86'400'000'000LL) + 86'400'000'000LL) % 86'400'000'000LL;
        row.slotEnd = QTime::fromMSecsSinceStartOfDay(int(ofDay / 1000));
    }
    row.address = stop.address;
    row.reference = stop.reference;
    row.comment = stop.comment;
    row.companyName = stop.companyName;
    row.isCityLevelLocation = stop.isCityLevelLocation;
    // Needs both numbers. If just one is present, the row gets no location, and the address is not
    // tried either.
    if (stop.lat && stop.lng) {
        row.location = LatLng{*stop.lat, *stop.lng};
    } else if (!stop.lat && !stop.lng) {
        // A stop saved with coordinates typed as its address is at those coordinates.
        if (const std::optional<TypedPoint> typed = parseCoordinatesText(stop.address))
            row.location = LatLng{typed->lat, typed->lng};
    }
    row.countryCode = stop.countryCode;
    row.timeZone = stop.timeZone;
    row.timeZoneSource = stop.timeZoneSource;
    row.isCompleted = stop.isCompleted;
    row.completedAt = stop.completedAt;
    row.assignedGoodsIds = stop.assignedGoodsIds;
    row.driverDocumentRequirement = stop.driverDocumentRequirement.value_or(defaultDocumentRequirement(row.activity));
    // Judged by the location set above, so coordinates parsed from the address also count as
    // resolved. A missing or invalid position is marked legacy.
    row.addressResolutionState = row.location && row.location->isValid() ? ActivityAddressResolutionState::resolved
                                                                          : ActivityAddressResolutionState::legacy;
    row.routeAccessToNext = stop.routeAccessToNext;
    row.routingProviderToNext = stop.routingProviderToNext;
    row.tollSourceToNext = stop.tollSourceToNext;
    row.tollErrorToNext = stop.tollErrorToNext;
    row.tollCostToNext = stop.tollCostToNext;
    row.tollsByCountry = stop.tollsByCountry;
    row.routePointsToNext = stop.routePointsToNext;
    // Shaping points with an invalid position or no radius shape nothing.
    if (stop.routeManipulationPointsToNext) {
        // Filtered into a new list that is stored even when empty, so "had shaping points, none
        // valid" stays distinct from "had none".
        QList<RouteManipulationPoint> shaping;
        for (const RouteManipulationPoint& point : *stop.routeManipulationPointsToNext) {
            if (isValidCoordinate(point.lat, point.lng) && point.radiusMeters > 0)
                shaping.append(point);
        }
        row.routeManipulationPointsToNext = shaping;
    }
    row.trafficDelayToNext = stop.trafficDelayToNext;
    row.routeViolationsToNext = stop.routeViolationsToNext;
    row.distanceToNext = stop.distanceToNext;
    row.timeToNext = stop.timeToNext;
    return row;
}

// Works in two passes: first each stop becomes a row with its leg's length and time, then the
// route is judged as a whole. It is reused completely or not at all, because a partly drawn route
// would not match the stops.
RestoredRoute restoreFromSavedStops(const QList<TripActivity>& stops, const std::optional<QList<Json>>& storedRows,
    const std::function<QString()>& newStopId)
{
    RestoredRoute out;
    bool incomplete = false;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const TripActivity& stop = stops[i];
        ActivityFormRow row = activityFormRowFromTripActivity(stop);
        // A single malformed point empties that leg's line and, through incomplete, rules out
        // reuse of the whole route. It must come before the measuring below, which indexes both
        // numbers of every point.
        if (row.routePointsToNext && !std::all_of(row.routePointsToNext->cbegin(), row.routePointsToNext->cend(), validPoint)) {
            row.routePointsToNext = QList<QList<double>>{};
            incomplete = true;
        }
        // A leg saved without a usable length or time gets the straight line's, at 80 km/h.
        if (row.routePointsToNext && !row.routePointsToNext->isEmpty()) {
            // Both figures must be usable, or both are replaced: a stored 12,000 m with a time of
            // 0 is measured again, so length and time always belong together.
            if (!(row.distanceToNext.value_or(0) > 0 && row.timeToNext.value_or(0) >= 1)) {
                double metres = 0;
                // Adds up the pieces between consecutive points, starting at the second. A line of
                // one point has no piece and gives 0 metres.
                for (qsizetype p = 1; p < row.routePointsToNext->size(); ++p) {
                    const QList<double>& a = row.routePointsToNext->at(p - 1);
                    const QList<double>& b = row.routePointsToNext->at(p);
                    metres += haversineMeters(LatLng{a[0], a[1]}, LatLng{b[0], b[1]}, kEarthRadiusMeters);
                }
                row.distanceToNext = metres;
                row.timeToNext = estimatedTravelSeconds(metres);
            }
        } else if (i + 1 == stops.size()) {
            row.distanceToNext.reset();
            row.timeToNext.reset();
        } else if (stop.lat && stop.lng && stops[i + 1].lat && stops[i + 1].lng) {
            // Without a line, the distance to the next stop in the list replaces whatever was
            // stored. Stops at 42.0, 23.0 and 43.0, 23.0 are one degree of latitude apart, about
            // 111,195 m.
            const double metres = haversineMeters(LatLng{*stop.lat, *stop.lng}, LatLng{*stops[i + 1].lat, *stops[i + 1].lng}, kEarthRadiusMeters);
            row.distanceToNext = metres;
            row.timeToNext = estimatedTravelSeconds(metres);
        } else {
            row.distanceToNext.reset();
            row.timeToNext.reset();
        }
        out.rows.append(std::move(row));
    }
    // Indexes of rows in use with a valid position. Legs run between neighbours in this list, not
    // in the rows: if row 1 of three has no position, it holds 0 and 2, and row 0 must carry the
    // line to row 2.
    QList<qsizetype> located;
    for (qsizetype i = 0; i < out.rows.size(); ++i) {
        if (isStopRowInUse(out.rows[i]) && isValidLatLng(out.rows[i].location))
            located.append(i);
    }
    // Every leg drawn (or two stops at one place), and no line anywhere else.
    bool usable = !incomplete && located.size() >= 2 && canRouteRows(out.rows);
    for (qsizetype k = 0; usable && k + 1 < located.size(); ++k) {
        const ActivityFormRow& from = out.rows[located[k]];
        const auto& points = from.routePointsToNext;
        usable = isNoDrivingLeg(from, out.rows[located[k + 1]]) || (points && points->size() >= 2);
    }
    // Rows that start no leg, meaning those without a usable position and the last located one,
    // must have no line. A leftover line there shows that the saved route belonged to another set
    // of stops.
    for (qsizetype i = 0; usable && i < out.rows.size(); ++i) {
        const bool legStart = located.indexOf(i) >= 0 && i != located.last();
        usable = legStart || !out.rows[i].routePointsToNext || out.rows[i].routePointsToNext->isEmpty();
    }
    out.routeUsable = usable;
    if (usable) {
        // One marker per located row, in travel order. Legs follow the same order, but a leg
        // without driving may add no line, so a leg's index need not equal its marker's.
        for (const qsizetype i : located)
            out.markers.append(*out.rows[i].location);
        for (qsizetype k = 0; k + 1 < located.size(); ++k) {
            if (out.rows[located[k]].routePointsToNext->size() >= 2)
                out.legs.append(*out.rows[located[k]].routePointsToNext);
        }
    } else {
        // One bad leg is enough to get here, and all rows are passed on, not just the failing one.
        clearRowRouteFields(out.rows, 0);
    }
    // Comes last because the stored rows are parsed against the restored ones. Markers, legs and
    // routeUsable were settled before this and are not worked out again from the parsed rows.
    if (storedRows)
        out.rows = parseActivityFormRows(*storedRows, out.rows, newStopId);
    return out;
}

// Starts the fleet read, then hands it to the restore that external vehicle lookups also use, so
// both sources follow the same plate rules. The load number is passed on for the check after the
// wait.
QCoro::Task<void> TripEditorState::restoreTruckSelection(QString truckId, std::optional<QString> storedPlate, int load)
{
    QCoro::Task<std::optional<Truck>> reading = readFleetVehicle(m_container, std::move(truckId));
    QCoro::Task<void> restoring = restoreLoadedVehicle(*this, std::move(reading), std::move(storedPlate), load, LoadedVehicle::truck);
    co_await std::move(restoring);
}

// Reads through the same repository call as a truck; the trailer argument is what directs the
// result to the trailer's providers.
QCoro::Task<void> TripEditorState::restoreTrailerSelection(QString trailerId, std::optional<QString> storedPlate, int load)
{
    QCoro::Task<std::optional<Truck>> reading = readFleetVehicle(m_container, std::move(trailerId));
    QCoro::Task<void> restoring = restoreLoadedVehicle(*this, std::move(reading), std::move(storedPlate), load, LoadedVehicle::trailer);
    co_await std::move(restoring);
}

// The stored name goes along as the fallback for a worker who is not found or cannot be read.
QCoro::Task<void> TripEditorState::restoreDriverSelection(QString workerId, std::optional<QString> storedName, int load)
{
    QCoro::Task<std::optional<Worker>> reading = readFleetWorker(m_container, std::move(workerId));
    QCoro::Task<void> restoring = restoreLoadedDriver(*this, std::move(reading), std::move(storedName), load);
    co_await std::move(restoring);
}

} // namespace quorvane
