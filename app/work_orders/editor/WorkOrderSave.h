#pragma once

// What the one write path of the work-order editor (TripEditorValidator::saveWorkOrderFromEditor)
// reads and asks: the form's values, the request of the action, and the steps of the save that
// belong to features built elsewhere (tariff price, route settings, geofences, carrier history),
// which enter through WorkOrderSaveHooks, whose defaults let a save go through without them.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/repository/TripSavePayload.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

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

struct WorkOrderSaveHooks {
    // False while a tariff price is being worked out or failed.
    std::function<bool()> tariffPricingSettled = [] { return true; };
    // A failure text when the route settings are not loaded or a leg is busy.
    std::function<std::optional<TextPair>()> routeSettingsBlocker = [] { return std::optional<TextPair>(); };
    // Stores the route settings of the saved work order; throws when it cannot.
    std::function<QCoro::Task<void>(const Trip&)> saveRouteSettings = [](const Trip&) -> QCoro::Task<void> { co_return; };
    // Refreshes the GPS snapshot of a completed work order whose route changed.
    std::function<QCoro::Task<void>(const Trip&)> refreshGpsSnapshot = [](const Trip&) -> QCoro::Task<void> { co_return; };
    // Fakes of the customers' services for a container without them; empty, the validator reads,
    // creates and stores through CustomersRepository.
    std::function<QCoro::Task<std::optional<Customer>>(QString typedName)> findCustomerMatch;
    std::function<QCoro::Task<Customer>(Customer fresh)> createCustomer;
    std::function<QCoro::Task<std::optional<CustomerContractor>>(ContactToStore contact)> saveContractorContact;
    // Updates a forwarded order's carrier history (trucks, trailer, driver); the save runs it in
    // the background and warns when it fails. `selectedDriver` is the carrier driver picked when the
    // save began, when no fleet driver was and its name is the driver name; the answer is the
    // carrier driver as stored (none without a driver).
    std::function<QCoro::Task<std::optional<CustomerDriver>>(Trip saved, std::optional<Trip> loaded,
        std::optional<CustomerDriver> selectedDriver)>
        syncForwarderCarrierAssets = [](Trip, std::optional<Trip>, std::optional<CustomerDriver>)
        -> QCoro::Task<std::optional<CustomerDriver>> { co_return std::nullopt; };
    // Synchronises the arrival geofences of the saved work order; reports its own outcome.
    std::function<QCoro::Task<void>(const Trip&)> syncArrivalGeofences = [](const Trip&) -> QCoro::Task<void> { co_return; };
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
// what the route legs hand WorkOrderSaveHooks::routeSettingsBlocker.
std::optional<TextPair> routeSettingsSaveBlocker(bool restoreFailed, bool restoring, bool legBusy);

// The day count of a payment-term field: the preset as a number, or the custom text for "custom".
std::optional<qint64> paymentTermDays(const QString& preset, const QString& custom);
// Addresses trimmed and lower-cased, empty ones dropped, repeats kept once.
QList<QString> normalizedNotifyEmails(const QList<QString>& emails);

} // namespace quorvane
