#pragma once

// The one write path of the work-order editor: the checks that must hold before anything is
// written, the editor's values turned into what the repository writes, and the create (typed or
// server-drawn number) or the update under the revision the editor loaded.
//
// Parts of the save that belong to features built elsewhere (tariff price, route settings, party
// creation, contact storage, geofences, carrier history) enter through WorkOrderSaveHooks, whose
// defaults let a save go through without them.

#include "core/models/catalogue/WorkOrderRecords.h"
#include "core/runtime/TextPair.h"
#include "work_orders/repository/TripSavePayload.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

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
    std::optional<QList<Json>> activityFormRowsJson;
};

// A typed party name resolved to a customer of the company.
struct ResolvedParty {
    QString id;
    QString name;
};

// The contact person of a customer as the form holds it, to store.
struct ContactToStore {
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
    // A typed customer (or, in forwarder mode, supplier) name: the best existing customer, else a
    // new one. None keeps the typed name without a customer.
    std::function<QCoro::Task<std::optional<ResolvedParty>>(QString typedName, bool supplier)> resolveTypedParty =
        [](QString, bool) -> QCoro::Task<std::optional<ResolvedParty>> { co_return std::nullopt; };
    // Stores a contact person; its id, or none when nothing was stored.
    std::function<QCoro::Task<std::optional<QString>>(ContactToStore contact, bool supplier)> saveContractorContact =
        [](ContactToStore, bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // Starts the update of a forwarded order's carrier history (trucks, trailer, driver) without
    // waiting; it reports its own failure.
    std::function<void(const Trip& saved, const std::optional<Trip>& loaded)> startCarrierHistorySync =
        [](const Trip&, const std::optional<Trip>&) {};
    // Puts the saved work order into the loaded lists.
    std::function<void(const Trip&)> updateLoadedLists = [](const Trip&) {};
    // Synchronises the arrival geofences of the saved work order; reports its own outcome.
    std::function<QCoro::Task<void>(const Trip&)> syncArrivalGeofences = [](const Trip&) -> QCoro::Task<void> { co_return; };
};

struct WorkOrderSaveOutcome {
    Trip trip;
    bool routeSettingsSaveFailed = false;
};

// Checks, then creates or updates. Refusals before any write are StateErrors with the texts of
// the editor; a colleague's save since the editor loaded the work order fails with
// RevisionConflictError and nothing is written.
QCoro::Task<WorkOrderSaveOutcome> saveWorkOrderFromEditor(TripsRepository& repository, WorkOrderEditorForm form,
    WorkOrderSaveRequest request, QString signedInUserId, Language language, WorkOrderSaveHooks hooks = {});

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

// The day count of a payment-term field: the preset as a number, or the custom text for "custom".
std::optional<qint64> paymentTermDays(const QString& preset, const QString& custom);
// Addresses trimmed and lower-cased, empty ones dropped, repeats kept once.
QList<QString> normalizedNotifyEmails(const QList<QString>& emails);

} // namespace quorvane
