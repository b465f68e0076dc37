#pragma once

// What the one write path of the work-order editor (TripEditorValidator::saveWorkOrderFromEditor)
// reads and asks: the form's values, the request of the action, and the steps of the save that
// belong to features built elsewhere (tariff price, route settings, geofences, carrier history),
// which enter through WorkOrderSaveSteps.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripSavePayload.h"

#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The editor's form fields that a save reads (trimmed by the save; empty counts as none).
struct WorkOrderEditorForm {
    std::optional<QString> customerId;
    QString customerName;
    std::optional<QString> supplierId;
    QString supplierName;
    std::optional<QString> contractorId;
    QString contractorName;
    QString contractorPhone;
    QString contractorEmail;
    std::optional<QString> supplierContractorId;
    QString supplierContractorName;
    QString supplierContractorPhone;
    QString supplierContractorEmail;
    std::optional<QString> driverId;
    QString pickedDriverName;
    QString driverName;
    QString driverPhone;
    // A preset ("30", "45", "90") or "custom", which takes the custom text.
    QString paymentTerms;
    QString customPaymentTerms;
    QString supplierPaymentTerms;
    QString customSupplierPaymentTerms;
    QString clientPaymentTerms;
    QString customClientPaymentTerms;
    bool isForwarder = false;
    QString supplierOrderNumber;
    std::optional<QString> comments;
    PricingConfiguration pricing;
    QList<Goods> goods;
    TripArrivalGeofenceSettings arrivalNotifications;
    TripPredictiveEtaSettings predictiveEta;
    QString truckPlate;
    QString trailerPlate;
    bool supplierContactUnresolved = false;
};

struct WorkOrderSaveRequest {
    QList<TripActivity> rows;
    std::optional<Trip> loadedTrip;
    std::optional<QString> trailerId;
    QString trailerPlate;
    std::optional<QString> editedTripId;
    QString tripNumber;
    std::optional<QString> truckId;
    QString truckPlate;
    bool allowMissingTruck = false;
    // Leaves out the broad refresh of the work-order views (the save with a PDF refreshes later).
    bool skipListRefresh = false;
    std::optional<QList<Json>> activityFormRowsJson;
};

// The contact person of a customer as the form holds it, to store.
struct ContactToStore {
    std::optional<QString> companyId;
    QString customerId;
    std::optional<QString> contactId;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> email;
};

// The steps of a save that belong to features built elsewhere: the tariff price, the route
// settings, the GPS snapshot, the carrier's history and the arrival geofences.
class WorkOrderSaveSteps {
public:
    virtual ~WorkOrderSaveSteps() = default;

    // False while a tariff price is being worked out or failed.
    virtual bool tariffPricingSettled() = 0;
    // A failure text when the route settings are not loaded or a leg is busy.
    virtual std::optional<TextPair> routeSettingsBlocker() = 0;
    // Stores the route settings of the saved work order; throws when it cannot.
    virtual QCoro::Task<void> saveRouteSettings(const Trip& saved) = 0;
    // Refreshes the GPS snapshot of a completed work order whose route changed.
    virtual QCoro::Task<void> refreshGpsSnapshot(const Trip& loaded) = 0;
    // Updates a forwarded order's carrier history (trucks, trailer, driver); the save runs it in
    // the background and warns when it fails. `selectedDriver` is the carrier driver picked when the
    // save began, when no fleet driver was and its name is the driver name; the answer is the
    // carrier driver as stored (none without a driver).
    virtual QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip saved, std::optional<Trip> loaded,
        std::optional<CustomerDriver> selectedDriver) = 0;
    // Synchronises the arrival geofences of the saved work order; reports its own outcome.
    virtual QCoro::Task<void> syncArrivalGeofences(const Trip& saved) = 0;
};

// The customers a save finds, creates and stores contacts of: the company's, through the account's
// CustomersRepository. Tests override it with a store of their own.
class WorkOrderSaveCustomers {
public:
    explicit WorkOrderSaveCustomers(ProviderContainer& account) : m_account(account) {}
    virtual ~WorkOrderSaveCustomers() = default;

    // The company's customer a typed name means, or none.
    virtual QCoro::Task<std::optional<Customer>> findCustomerMatch(QString typedName);
    // Stores a new customer (the customers' list is read again).
    virtual QCoro::Task<Customer> createCustomer(Customer fresh);
    virtual QCoro::Task<std::optional<CustomerContractor>> saveContractorContact(ContactToStore contact);
    // The contact persons of a customer.
    virtual QCoro::Task<QList<CustomerContractor>> loadContractors(QString customerId);

private:
    ProviderContainer& m_account;
};

// Whether a re-save of a forwarded order leaves its carrier, vehicles and driver as loaded (the
// same work order, forwarded before and after), so that the carrier's history needs no update.
bool carrierAssetsUnchanged(const std::optional<Trip>& loaded, const Trip& saved);

// What the editor shows for a failed save: the duplicate number, the revision conflict, or
// "Error saving work order: " with the failure's text ("Bad state: …" for a refusal).
QString workOrderSaveErrorMessage(const std::exception_ptr& failure, Language language);

inline constexpr TextPair kWorkOrderChangedBySomeoneElse{
    "This work order was changed by someone else. Reload it before saving.",
    "Заявката е променена от друг потребител. Заредете я отново преди запис."};
inline constexpr TextPair kRouteSettingsNotSaved{
    "Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app.",
    "Поръчката е записана, но настройките на маршрута не успяха да се запишат. Опитайте отново, преди да я изпратите в приложението на водача."};

inline constexpr TextPair kSavedRouteSettingsNotLoaded{"Could not load saved route settings. Retry before editing or saving the route.",
    "Запазените настройки на маршрута не се заредиха. Опитайте отново преди редактиране или запис."};
inline constexpr TextPair kRouteSettingsBusy{
    "Wait for the route settings to load and finish or discard the pending route edit before saving.",
    "Изчакайте зареждането на настройките и завършете или отменете чакащата редакция на маршрута преди запис."};

// What keeps a save from going on while the route legs are there: their saved settings could not
// be restored, or the restore still runs or a leg is being recalculated. None when nothing does;
// what the route legs hand WorkOrderSaveSteps::routeSettingsBlocker.
std::optional<TextPair> routeSettingsSaveBlocker(bool restoreFailed, bool restoring, bool legBusy);

// The day count of a payment-term field: the preset as a number, or the custom text for "custom".
std::optional<qint64> paymentTermDays(const QString& preset, const QString& custom);
// Addresses trimmed and lower-cased, empty ones dropped, repeats kept once.
QList<QString> normalizedNotifyEmails(const QList<QString>& emails);

} // namespace quorvane
