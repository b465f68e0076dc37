#pragma once

// Filling the editor from a saved work order: its parties, vehicles, driver, contacts, payment
// terms and forwarder mode into the form (pickers resolved from the company's records through
// LoadedRecordLookups), and its stops back into editor rows. A lookup that ends
// after a newer load started writes nothing.

#include "partners/api/SupplierContactRestore.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;

// The vehicles and the driver of a saved work order, read from somewhere other than the fleet.
class LoadedVehicleLookups {
public:
    virtual ~LoadedVehicleLookups() = default;

    virtual QCoro::Task<std::optional<Truck>> resolveLoadedTruck(QString truckId) = 0;
    virtual QCoro::Task<std::optional<Truck>> resolveLoadedTrailer(QString trailerId) = 0;
    virtual QCoro::Task<std::optional<Worker>> resolveLoadedDriver(QString workerId) = 0;
};

// How the editor finds the records a saved work order names.
class LoadedRecordLookups {
public:
    virtual ~LoadedRecordLookups() = default;

    // The customer of an id; none leaves the stored name as typed text.
    virtual QCoro::Task<std::optional<Customer>> resolveLoadedCustomer(QString customerId) = 0;
    // The contact person of a customer by id; none leaves the typed contact values.
    virtual QCoro::Task<std::optional<CustomerContractor>> resolveLoadedContact(QString customerId, QString contactId) = 0;
    // Whether all contact persons of a customer can be listed (loadContacts), for a stored contact
    // without an id. Without a list the stored contact values stay typed text.
    virtual bool listsContacts() = 0;
    virtual QCoro::Task<QList<CustomerContractor>> loadContacts(QString customerId) = 0;
    // Where the vehicles and the driver are read; null: from the fleet
    // (TripEditorState::restoreTruckSelection and its twins).
    virtual std::shared_ptr<LoadedVehicleLookups> vehicles() = 0;
};

// The customer, contact and contact-list lookups read through the company's customers; the
// vehicles and the driver come from the fleet.
std::shared_ptr<LoadedRecordLookups> customerRecordLookups(CustomersRepository& customers);

// The preset ("30", "45", "90") or "custom" with the day count.
std::pair<QString, std::optional<qint64>> paymentTermsOfDays(qint64 days);

// The supplier picker of a loaded work order from its id (when it cannot be read, a stand-in with
// that id and the stored name, so that the work order keeps its supplier). While the load is current and the picker holds that supplier, its contact is
// resolved from the stored contact id, or, without one, from the contact name, phone and e-mail
// the work order stored (findBestMatchingContact over the supplier's contacts; values that match
// none stay typed; a stored id whose contact is gone is let go). The supplier contact is marked
// unresolved when the contacts cannot be read.
// When the picker holds another supplier, the supplier contact and its selection are cleared.
QCoro::Task<void> resolveLoadedSupplier(TripEditorState& editor, int generation, std::optional<QString> supplierContactId,
    QString supplierId, std::optional<QString> supplierName, StoredSupplierContact stored, LoadedRecordLookups& lookups);

// Fills the form from `trip` while `generation` is the editor's current load. Fails with
// "Supplier contact could not be resolved. Retry loading before saving." when the stored supplier
// contact cannot be resolved (the fields already filled stay).
QCoro::Task<void> applyLoadedPartiesAndTerms(TripEditorState& editor, Trip trip, int generation,
    std::shared_ptr<LoadedRecordLookups> lookups);

// The editor row of a saved stop, with its leg.
ActivityFormRow activityFormRowFromTripActivity(const TripActivity& stop);

struct RestoredRoute {
    QList<ActivityFormRow> rows;
    // Whether the stored legs can be drawn as they are; when not, the rows carry no route fields.
    bool routeUsable = false;
    QList<LatLng> markers;
    QList<QList<QList<double>>> legs;
};

// The rows of a saved work order: its stops as rows, merged by stop id with the stored editor
// rows when there are some. Stored route points that are not valid positions make the route
// unusable.
RestoredRoute restoreFromSavedStops(const QList<TripActivity>& stops, const std::optional<QList<Json>>& storedRows,
    const std::function<QString()>& newStopId);

} // namespace quorvane
