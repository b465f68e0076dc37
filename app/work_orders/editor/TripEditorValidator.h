#pragma once

// The object one editor action (Save, the two driver actions, the save with a PDF) makes for one
// save: the checks of the editor's stops before the save, the save itself with its follow-up
// steps, and what the action reads right after it: whether the route settings could not be
// stored, and whether the background update of the carrier's history failed and said so.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "core/util/CacheFlight.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/editor/WorkOrderSave.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
class TripsRepository;

// A stop row that has some but not all of its kind, time and address.
struct IncompleteActivity {
    int index = 0;
    bool missingType = false;
    bool missingDateTime = false;
    bool missingAddress = false;
    friend bool operator==(const IncompleteActivity&, const IncompleteActivity&) = default;
};

struct TripValidationResult {
    QList<TripActivity> activities;
    QList<IncompleteActivity> incompleteActivities;
    std::optional<QString> error;
};

// The editor's rows as the stops to save: complete rows converted in order, partly filled rows
// listed, blank rows skipped. With `requireVehicle` a save without a truck or typed plate is
// refused; the codes of open stop-plan issues of a document import refuse it as well.
TripValidationResult validateVehicle(const std::optional<Truck>& truck, const QList<ActivityFormRow>& rows,
    const std::optional<QString>& typedPlate, bool requireVehicle, Language language, const QStringList& stopPlanIssueCodes = {});
// The editor's rows to keep with the work order when some of them are not stops yet (partly
// filled: no date, no address), to be finished later; none when every row became a stop.
std::optional<QList<Json>> partlyFilledRowsToKeep(const TripValidationResult& checked, const QList<ActivityFormRow>& rows);

// The wall-clock time a stop is due (a slot's end), none without a time.
std::optional<std::pair<QDate, QTime>> appointmentLocalTime(const ActivityFormRow& row);
// The error of a stop whose due time the spring clock change skips in its (known) zone.
std::optional<QString> clockChangeError(const ActivityFormRow& row, int index, Language language);

// "Activity 2: missing Date & Time, Address" in the language.
// The missing fields of a partly filled stop, in the order type, time, address.
QStringList missingFieldLabels(const IncompleteActivity& activity, Language language);
QString incompleteActivityLine(const IncompleteActivity& activity, Language language);

// The editor screen as a save sees it.
struct TripEditorValidatorContext {
    QString signedInUserId;
    Language language = Language::english;
    // Whether the screen is still there: messages and questions need it.
    std::function<bool()> mounted = [] { return true; };
    // A 4-second message, as an error or plain.
    std::function<void(const QString& text, bool error)> showMessage = [](const QString&, bool) {};
    // The "Save anyway" question about partly filled stops; false when dismissed.
    std::function<QCoro::Task<bool>(QList<IncompleteActivity>)> incompleteActivitiesDialog =
        [](QList<IncompleteActivity>) -> QCoro::Task<bool> { co_return true; };
};

class TripEditorValidator {
public:
    // `container` is the account's: the editor's lists, pages and route draft live there. Without
    // `customers` the save reads and writes the account's.
    TripEditorValidator(ProviderContainer& container, TripsRepository& repository, TripEditorValidatorContext context,
        std::shared_ptr<WorkOrderSaveSteps> steps, std::shared_ptr<WorkOrderSaveCustomers> customers = nullptr);
    ~TripEditorValidator();
    TripEditorValidator(const TripEditorValidator&) = delete;
    TripEditorValidator& operator=(const TripEditorValidator&) = delete;

    // Set by a save whose route settings could not be stored: the action stops before its
    // success message and stays in the editor.
    bool routeSettingsSaveFailed() const;
    // Set once the background update of the carrier's history failed and its warning was shown.
    bool carrierHistoryWarningShown() const;
    // Ends when that background update has ended; at once when none was started.
    QCoro::Task<void> carrierHistorySync() const;

    TripValidationResult validateVehicle(const std::optional<Truck>& truck, const QList<ActivityFormRow>& rows,
        const std::optional<QString>& typedPlate, bool requireVehicle, const QStringList& stopPlanIssueCodes = {}) const;
    // False at once when the screen is gone; otherwise the dialog's answer.
    QCoro::Task<bool> confirmIncompleteActivities(QList<IncompleteActivity> activities) const;

    // Checks, creates or updates, then keeps the route settings, the route draft, the carrier's
    // history, the loaded lists, the pages and the geofences in step with the saved work order.
    // Refusals before any write are StateErrors; a colleague's save since the editor loaded the
    // work order fails with RevisionConflictError and nothing is written. After the write only
    // the loaded lists can still fail the save; the other steps warn.
    QCoro::Task<Trip> saveWorkOrderFromEditor(WorkOrderEditorForm form, WorkOrderSaveRequest request);

    static bool carrierAssetsUnchanged(const std::optional<Trip>& loaded, const Trip& saved)
    {
        return quorvane::carrierAssetsUnchanged(loaded, saved);
    }
    // The company's customer a typed party name means, or none; failures pass on.
    QCoro::Task<std::optional<Customer>> findCustomerMatch(QString typedName);
    // A new customer of that name, announced while the screen is there; failures pass on.
    QCoro::Task<Customer> createCustomerFromParty(QString typedName);
    // Stores a customer's contact person (updating `contactId` when given) and returns it; none
    // when there is neither a name nor a contact id. Without a company the customer's, else the
    // signed-in user's is taken. With a contact id and no name the stored contact's name, phone
    // and e-mail are kept (none when that contact is not one of the customer's).
    QCoro::Task<std::optional<CustomerContractor>> saveContractorContact(std::optional<QString> companyId,
        std::optional<QString> email, std::optional<QString> name, std::optional<QString> phone, QString customerId,
        std::optional<QString> contactId);

    // A plain 4-second message while the screen is there.
    void showMessage(const QString& text) const;
    // The saved work order in the loaded lists (replacing its namesake, else first with the
    // total raised by one), where those lists exist.
    void updateLoadedLists(const Trip& saved);
    QCoro::Task<void> syncArrivalGeofences(Trip saved);

private:
    using Completion = detail::CacheFlight<bool>;
    // Shared with the background update of the carrier's history, which may end after the
    // validator.
    struct Flags {
        bool routeSettingsSaveFailed = false;
        bool carrierHistoryWarningShown = false;
        std::shared_ptr<Completion> carrierHistorySync;
    };

    // The customer's stored contact person of that id: the picked one, else as read.
    QCoro::Task<std::optional<CustomerContractor>> storedContractorContact(QString customerId, QString contactId);
    // A typed party name as the company's customer: the best match, else a new one.
    QCoro::Task<Customer> resolveTypedParty(QString typedName);
    // The found or created party in its picker, its typed name emptied, while the party fields
    // read the resolving flag.
    void pickResolvedParty(bool supplier, const Customer& customer);
    // A stored contact person in its picker, the contact lists of its customer read again.
    void pickStoredContact(bool supplier, const CustomerContractor& contact);
    QCoro::Task<void> saveRouteSettings(const Trip& saved);
    void startCarrierHistorySync(const Trip& saved, const std::optional<Trip>& loaded,
        const std::optional<CustomerDriver>& selectedDriver);
    // The carrier driver picked in the form when the save begins (see syncForwarderCarrierAssets).
    std::optional<CustomerDriver> selectedCarrierDriver(const WorkOrderEditorForm& form) const;
    void refreshAfterSave(const Trip& saved, bool skipListRefresh);
    // The steps of a save, in order. The typed parties as the company's customers and their
    // contact persons stored, each in its picker, in the form returned.
    QCoro::Task<WorkOrderEditorForm> storeTypedParties(WorkOrderEditorForm form, AsyncGuard::Ticket accountAlive);
    // Creates the work order, or updates the edited one against the revision the editor loaded
    // (a completed one's GPS distance looked up again when its route changed, its arrival facts
    // kept while its truck stays).
    QCoro::Task<Trip> writeWorkOrder(TripSaveValues values, const WorkOrderSaveRequest& request,
        AsyncGuard::Ticket accountAlive);
    // What follows the write: the route settings, the route draft, the carrier's history, the
    // loaded lists, the pages and the geofences.
    QCoro::Task<void> followUpSave(const Trip& saved, const WorkOrderSaveRequest& request,
        const std::optional<CustomerDriver>& selectedDriver, AsyncGuard::Ticket accountAlive);

    ProviderContainer& m_container;
    TripsRepository& m_repository;
    TripEditorValidatorContext m_context;
    std::shared_ptr<WorkOrderSaveSteps> m_steps;
    std::shared_ptr<WorkOrderSaveCustomers> m_customers;
    std::shared_ptr<Flags> m_flags;
};

// Around the customer's name: "New customer "Acme" created".
inline constexpr TextPair kNewCustomerCreatedPrefix{"New customer \"", "Новият клиент \""};
inline constexpr TextPair kNewCustomerCreatedSuffix{"\" created", "\" е създаден"};

} // namespace quorvane
