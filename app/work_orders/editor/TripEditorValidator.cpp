/*
 * Checks the stops and vehicle of an edited work order and carries out its save. The free
 * functions sort the form's rows into complete and partly filled ones. The validator's coroutines
 * then lead from form and request to the stored work order: refusals and the revision check first,
 * then typed parties and contacts, the write itself, and the follow-up on routes, carrier history,
 * lists and geofences. That order matters, because each stage uses the ids and values of the one
 * before. The account's lifetime ticket is checked between the stages, and failures that leave the
 * save standing are kept in flags shared with the background carrier sync.
 */
#include "work_orders/editor/TripEditorValidator.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"
#include "core/util/TextHelpers.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/WorkOrderSaveServices.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QDebug>
#include <QScopeGuard>
#include <QTimeZone>

namespace quorvane {

namespace {

constexpr TextPair kSelectTruck{"Please select a truck or enter a plate number", "Изберете камион или въведете регистрационен номер"};
constexpr TextPair kOcrReview{"OCR import requires review before saving: ", "OCR импортът трябва да бъде прегледан преди запазване: "};

// The work order names the contact as stored where the form left a value empty.
void keepStoredContactValues(const CustomerContractor& stored, QString& name, QString& phone, QString& email)
{
    // A value of blanks alone counts as empty and is replaced, while any other typed value stays
    // exactly as typed.
    if (name.trimmed().isEmpty())
        name = stored.contractorName;
    if (phone.trimmed().isEmpty())
        phone = stored.phoneNumber.value_or(QString());
    if (email.trimmed().isEmpty())
        email = stored.email.value_or(QString());
}

} // namespace

// Picks the one clock time of a row that clockChangeError tests. For a slot with an end this is
// the end's hour and minute on the date of dateTime: a slot from 02:30 to 04:00 on 31 March gives
// 31 March 04:00. Otherwise it is the date and time of dateTime.
std::optional<std::pair<QDate, QTime>> appointmentLocalTime(const ActivityFormRow& row)
{
    // A row without a date, without a time type or with the type none has no clock time to test,
    // so the clock check lets it pass.
    if (!row.dateTime || !row.timeType || *row.timeType == ActivityTimeType::none)
        return std::nullopt;
    // A stop's time is a wall-clock time: its fields are the clock's, whatever the zone.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(row.dateTime->microsSinceEpoch() / 1000, Qt::UTC);
    // A slot that has no end yet falls through to the time of dateTime.
    if (*row.timeType == ActivityTimeType::slot && row.slotEnd)
        return std::pair(wall.date(), QTime(row.slotEnd->hour(), row.slotEnd->minute()));
    return std::pair(wall.date(), wall.time());
}

// Builds the local time in the row's zone and compares it with what Qt hands back. In Europe/Sofia
// on 31 March 2024 the clock goes from 03:00 to 04:00, so 03:30 comes back invalid or moved and
// gives the error, while 04:30 comes back unchanged and passes. An hour that occurs twice in
// autumn passes too. The index counts from 0.
std::optional<QString> clockChangeError(const ActivityFormRow& row, int index, Language language)
{
    const auto local = appointmentLocalTime(row);
    // Without a known zone there is nothing to compare the clock time with, so the row passes. The
    // test also comes before the zone is dereferenced below.
    if (!local || !row.timeZone || !isKnownTimeZone(row.timeZone))
        return std::nullopt;
    const QString zone = row.timeZone->trimmed();
    const QDateTime zoned(local->first, local->second, QTimeZone(zone.toUtf8()));
    // A time the clock skips has no instant: Qt answers an invalid or a moved time for it.
    if (zoned.isValid() && zoned.date() == local->first && zoned.time() == local->second)
        return std::nullopt;
    // Rows count from 0 in code and from 1 in messages: index 2 is reported as activity 3.
    const QString position = QString::number(index + 1);
    return language == Language::english
               ? u"Activity "_qs + position + u" uses a local time that does not exist in "_qs + zone +
                     u" because of the spring clock change. Please choose a valid time after the DST jump."_qs
               : u"В дейност "_qs + position + u" е избран местен час, който не съществува в "_qs + zone +
                     u" заради пролетното преместване на часовника. Изберете валиден час след промяната."_qs;
}

// Tests in a fixed order, and the first error wins: vehicle, open review codes, then the rows.
// With no error, complete rows land in activities and partly filled ones in incompleteActivities,
// while wholly blank rows land in neither. For example, a complete row, a row with an address
// alone and a blank row give one activity and one incomplete entry with index 1, missing type and
// date.
TripValidationResult validateVehicle(const std::optional<Truck>& truck, const QList<ActivityFormRow>& rows,
    const std::optional<QString>& typedPlate, bool requireVehicle, Language language, const QStringList& stopPlanIssueCodes)
{
    TripValidationResult result;
    const bool hasPlate = typedPlate && !typedPlate->isEmpty();
    if (requireVehicle && !truck && !hasPlate) {
        result.error = kSelectTruck.pick(language);
        return result;
    }
    // A single open code blocks the save, even when each row is complete. The codes themselves are
    // listed in the message.
    if (!stopPlanIssueCodes.isEmpty()) {
        result.error = kOcrReview.pick(language) + stopPlanIssueCodes.join(u", "_qs);
        return result;
    }
    // The position in the form is kept as the index, although blank rows are passed over, so that
    // a message names the row by its place in the form.
    for (int j = 0; j < rows.size(); ++j) {
        const ActivityFormRow& row = rows[j];
        const bool hasType = row.activity.has_value();
        const bool hasDateTime = row.dateTime.has_value();
        const bool hasAddress = !row.address.isEmpty();
        // The clock-change test runs for complete rows alone. A partly filled row is reported by
        // its missing fields instead.
        if (hasType && hasDateTime && hasAddress) {
            // One impossible time stops the whole save: no part of the stops is stored.
            if (std::optional<QString> error = clockChangeError(row, j, language)) {
                return TripValidationResult{{}, {}, std::move(error)};
            }
            result.activities.append(activityFormRowToTripActivity(row));
        }
        else if (hasType || hasDateTime || hasAddress)
            result.incompleteActivities.append(IncompleteActivity{j, !hasType, !hasDateTime, !hasAddress});
    }
    return result;
}

// Returns all rows as JSON, complete ones included, as soon as one of them is not among the
// checked activities. Nothing is returned when each row became an activity, since the stops then
// hold everything.
std::optional<QList<Json>> partlyFilledRowsToKeep(const TripValidationResult& checked, const QList<ActivityFormRow>& rows)
{
    // The size comparison catches wholly blank rows, which are missing from both lists: three rows
    // with two complete and one blank give no incomplete entry, but 2 differs from 3, so the rows
    // are kept.
    if (checked.incompleteActivities.isEmpty() && checked.activities.size() == rows.size())
        return std::nullopt;
    return serializeStopRows(rows);
}

QStringList missingFieldLabels(const IncompleteActivity& activity, Language language)
{
    const bool en = language == Language::english;
    QStringList labels;
    if (activity.missingType)
        labels.append(en ? u"Activity type"_qs : u"Тип дейност"_qs);
    if (activity.missingDateTime)
        labels.append(en ? u"Date & Time"_qs : u"Дата и час"_qs);
    if (activity.missingAddress)
        labels.append(en ? u"Address"_qs : u"Адрес"_qs);
    return labels;
}

// For index 1 without a date and an address, the English line reads "Activity 2: missing Date &
// Time, Address".
QString incompleteActivityLine(const IncompleteActivity& activity, Language language)
{
    const bool en = language == Language::english;
    const QStringList labels = missingFieldLabels(activity, language);
    const QString position = QString::number(activity.index + 1);
    return en ? u"Activity "_qs + position + u": missing "_qs + labels.join(u", "_qs)
              : u"Дейност "_qs + position + u": липсват "_qs + labels.join(u", "_qs);
}

// Works in two steps: the repository narrows the customers to candidates, then the free function
// of the same name chooses among them. No result means that no customer fits, and
// resolveTypedParty then creates one.
QCoro::Task<std::optional<Customer>> WorkOrderSaveCustomers::findCustomerMatch(QString typedName)
{
    CustomersRepository& customers = m_account.read(customersRepositoryProvider);
    if (typedName.trimmed().isEmpty())
        co_return std::nullopt;
    // Only the customers of the same company-name key or sharing a word with the typed name can
    // match it, and they come in the list's order.
    const QString typed = typedName.trimmed();
    // The call gets its own statement and is awaited by name, as in most of the calls below. This
    // keeps temporary arguments out of the awaited expression; writeWorkOrder names the GCC 12
    // problem with them.
    auto named = customers.matchCandidates(CustomerMatchKeys{.names = {typed}, .looseNames = {typed}});
    const QList<Customer> candidates = co_await std::move(named);
    // The namespace is needed: without it the name would find this method, which takes a single
    // argument, and not the free function.
    co_return quorvane::findCustomerMatch(candidates, typedName);
}

QCoro::Task<Customer> WorkOrderSaveCustomers::createCustomer(Customer fresh)
{
    // Taken before the first await, because the account may be gone by the time the customer is
    // stored.
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    CustomersRepository& customers = m_account.read(customersRepositoryProvider);
    auto creating = customers.createCustomer(fresh);
    Customer stored = co_await std::move(creating);
    // Must stand before the two uses of m_account below, which would otherwise touch an account
    // that has ended in the meantime.
    throwIfOwnerGone(accountAlive);
    // Customer lists read before this point lack the new customer, so they are dropped and loaded
    // again.
    m_account.invalidate(customersListProvider);
    reloadCustomerLists(m_account);
    co_return stored;
}

// Writes the contact as given, with a missing name passed on as an empty string. The validator's
// method of the same name fills in the stored name first or returns early, so its calls arrive
// here with a name.
QCoro::Task<std::optional<CustomerContractor>> WorkOrderSaveCustomers::saveContractorContact(ContactToStore contact)
{
    CustomersRepository& customers = m_account.read(customersRepositoryProvider);
    // Without a company the repository takes the customer's, else the signed-in user's.
    auto storing = customers.saveContractor(contact.companyId, contact.contactId, contact.name.value_or(QString()),
        contact.customerId, contact.email, contact.phone);
    std::optional<CustomerContractor> stored = co_await std::move(storing);
    co_return stored;
}

QCoro::Task<QList<CustomerContractor>> WorkOrderSaveCustomers::loadContractors(QString customerId)
{
    CustomersRepository& customers = m_account.read(customersRepositoryProvider);
    auto reading = customers.loadContractors(customerId);
    QList<CustomerContractor> contacts = co_await std::move(reading);
    co_return contacts;
}

// Without a customers object the default one over the same container is used, while the steps have
// no default and must be given.
TripEditorValidator::TripEditorValidator(ProviderContainer& container, TripsRepository& repository,
    TripEditorValidatorContext context, std::shared_ptr<WorkOrderSaveSteps> steps, std::shared_ptr<WorkOrderSaveCustomers> customers)
    : m_container(container), m_repository(repository), m_context(std::move(context)), m_steps(std::move(steps)),
      m_customers(customers ? std::move(customers) : std::make_shared<WorkOrderSaveCustomers>(container)),
      m_flags(std::make_shared<Flags>())
{
    if (!m_steps)
        throw StateError(u"A work-order save needs its steps"_qs);
    // Starts with a finished completion, so that waiting for the carrier history before any sync
    // was started has something valid to await and does not block.
    m_flags->carrierHistorySync = std::make_shared<Completion>();
    m_flags->carrierHistorySync->done = true;
}

TripEditorValidator::~TripEditorValidator() = default;

// Describes the latest save: the work order was stored but its route settings were not. The next
// save clears it.
bool TripEditorValidator::routeSettingsSaveFailed() const
{
    return m_flags->routeSettingsSaveFailed;
}

// The sync runs as a task of its own and may still be going when the save returns, so the answer
// is final only after carrierHistorySync() has been awaited.
bool TripEditorValidator::carrierHistoryWarningShown() const
{
    return m_flags->carrierHistoryWarningShown;
}

QCoro::Task<void> TripEditorValidator::carrierHistorySync() const
{
    // The copy keeps the completion alive while it is awaited through a plain pointer, even when a
    // later save puts a new one into the flags.
    const std::shared_ptr<Completion> sync = m_flags->carrierHistorySync;
    co_await detail::CacheFlightAwaiter<Completion>(sync.get());
}

TripValidationResult TripEditorValidator::validateVehicle(const std::optional<Truck>& truck, const QList<ActivityFormRow>& rows,
    const std::optional<QString>& typedPlate, bool requireVehicle, const QStringList& stopPlanIssueCodes) const
{
    return quorvane::validateVehicle(truck, rows, typedPlate, requireVehicle, m_context.language, stopPlanIssueCodes);
}

QCoro::Task<bool> TripEditorValidator::confirmIncompleteActivities(QList<IncompleteActivity> activities) const
{
    // With the screen gone nobody can be asked, and this counts as not confirmed.
    if (!m_context.mounted())
        co_return false;
    auto asking = m_context.incompleteActivitiesDialog(std::move(activities));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

// A message that comes up after the screen has gone is dropped silently, so the coroutines can
// call this after any await.
void TripEditorValidator::showMessage(const QString& text) const
{
    if (m_context.mounted())
        m_context.showMessage(text, false);
}

void TripEditorValidator::updateLoadedLists(const Trip& saved)
{
    putSavedTripInLoadedLists(m_container, saved);
}

QCoro::Task<void> TripEditorValidator::syncArrivalGeofences(Trip saved)
{
    auto syncing = m_steps->syncArrivalGeofences(saved);
    co_await std::move(syncing);
}

QCoro::Task<std::optional<Customer>> TripEditorValidator::findCustomerMatch(QString typedName)
{
    auto finding = m_customers->findCustomerMatch(typedName);
    std::optional<Customer> found = co_await std::move(finding);
    co_return found;
}

// Creates a customer from the name alone and announces it with the name as stored, which is also
// the one that storeTypedParties writes back into the form.
QCoro::Task<Customer> TripEditorValidator::createCustomerFromParty(QString typedName)
{
    Customer fresh;
    fresh.name = typedName.trimmed();
    auto creating = m_customers->createCustomer(fresh);
    const Customer stored = co_await std::move(creating);
    showMessage(kNewCustomerCreatedPrefix.pick(m_context.language) + stored.name + kNewCustomerCreatedSuffix.pick(m_context.language));
    co_return stored;
}

// Three cases: with neither name nor id there is no contact and nothing is written; with a name
// the values go to the store as given; with an id alone the gaps are first filled from the stored
// contact. Blank texts count as absent throughout.
QCoro::Task<std::optional<CustomerContractor>> TripEditorValidator::saveContractorContact(std::optional<QString> companyId,
    std::optional<QString> email, std::optional<QString> name, std::optional<QString> phone, QString customerId,
    std::optional<QString> contactId)
{
    name = trimToNull(name);
    contactId = trimToNull(contactId);
    if (!name && !contactId)
        co_return std::nullopt;
    // Tested after the empty contact above, so a form without any contact raises no error for a
    // missing customer.
    if (customerId.trimmed().isEmpty())
        throw StateError(QStringLiteral("A customer is required to save a contractor contact"));
    // Filled by position: company, customer, contact id, name, phone, e-mail. This differs from
    // the order of the method's parameters, and since most of these are optional texts, a swap
    // would compile unnoticed.
    ContactToStore contact{trimToNull(companyId), customerId.trimmed(), contactId, name, trimToNull(phone), trimToNull(email)};
    const AsyncGuard::Ticket accountAlive = m_container.lifetimeTicket();
    if (!name) {
        // Only the contact's id is known: the update keeps the stored name, phone and e-mail
        // instead of blanking them (a contact person without a name would be lost to every picker).
        auto finding = storedContractorContact(contact.customerId, *contactId);
        const std::optional<CustomerContractor> stored = co_await std::move(finding);
        // An id that is found neither in the pickers nor among the customer's contacts writes
        // nothing, and the caller then leaves the form's contact as it is.
        if (!stored)
            co_return std::nullopt;
        contact.name = trimToNull(stored->contractorName);
        // Typed values win and the stored ones fill gaps: with a typed phone and no e-mail, the
        // typed phone is written together with the stored e-mail.
        if (!contact.phone)
            contact.phone = trimToNull(stored->phoneNumber);
        if (!contact.email)
            contact.email = trimToNull(stored->email);
        // A stored contact that has no name either is handed back as it is, without a write.
        if (!contact.name)
            co_return stored;
        throwIfOwnerGone(accountAlive);
    }
    auto storing = m_customers->saveContractorContact(contact);
    std::optional<CustomerContractor> stored = co_await std::move(storing);
    co_return stored;
}

// Looks in the two contact pickers of the editor first and reads the customer's contacts only when
// neither holds the wanted one.
QCoro::Task<std::optional<CustomerContractor>> TripEditorValidator::storedContractorContact(QString customerId, QString contactId)
{
    const auto pickedIn = [&](const Provider<std::optional<CustomerContractor>>& picker) {
        std::optional<CustomerContractor> picked = m_container.read(picker);
        // Both ids must agree, as a picker may hold a contact of another customer or another
        // contact of the same one.
        return picked && picked->id == contactId && picked->customerId == customerId ? picked : std::nullopt;
    };
    if (std::optional<CustomerContractor> picked = pickedIn(editorContractorProvider))
        co_return picked;
    if (std::optional<CustomerContractor> picked = pickedIn(editorSupplierContractorProvider))
        co_return picked;
    auto reading = m_customers->loadContractors(customerId);
    const QList<CustomerContractor> contacts = co_await std::move(reading);
    for (const CustomerContractor& contact : contacts) {
        if (contact.id == contactId)
            co_return contact;
    }
    co_return std::nullopt;
}

// Searches before it creates, so that typing the name of a known customer reuses that customer and
// does not add a second one.
QCoro::Task<Customer> TripEditorValidator::resolveTypedParty(QString typedName)
{
    const AsyncGuard::Ticket accountAlive = m_container.lifetimeTicket();
    auto finding = findCustomerMatch(typedName);
    std::optional<Customer> match = co_await std::move(finding);
    if (match)
        co_return *match;
    // Stops here when the account has ended during the search, before a new customer would be
    // created for it.
    throwIfOwnerGone(accountAlive);
    auto creating = createCustomerFromParty(typedName);
    Customer created = co_await std::move(creating);
    co_return created;
}

void TripEditorValidator::pickResolvedParty(bool supplier, const Customer& customer)
{
    // The flag is true just while the two values below change. The guard lowers it on every way
    // out, also when one of the calls throws.
    m_container.set(editorResolvingPartyProvider, true);
    const auto resolved = qScopeGuard([this] { m_container.set(editorResolvingPartyProvider, false); });
    m_container.set(supplier ? editorSupplierProvider : editorCustomerProvider, std::optional<Customer>(customer));
    // The typed name is cleared after the party is set, so there is no moment at which the editor
    // has neither of them.
    m_container.set(supplier ? editorSupplierNameProvider : editorCustomerNameProvider, std::optional<QString>());
}

void TripEditorValidator::pickStoredContact(bool supplier, const CustomerContractor& contact)
{
    m_container.set(supplier ? editorSupplierContractorProvider : editorContractorProvider, std::optional<CustomerContractor>(contact));
    // The picked contact and its id live in separate providers and must change together, or they
    // would name different contacts.
    m_container.set(supplier ? editorSupplierContractorSelectionIdProvider : editorContractorIdProvider, std::optional<QString>(contact.id));
    // The customer's contact list is dropped because the stored contact may be new or changed in
    // it. The test avoids touching a list that does not exist.
    if (m_container.exists(customerContractorsProvider(contact.customerId)))
        m_container.invalidate(customerContractorsProvider(contact.customerId));
}

// Runs after the work order is stored, so a failure of the steps does not leave this method: it is
// logged, shown and kept in the flag, and the rest of the follow-up goes on.
QCoro::Task<void> TripEditorValidator::saveRouteSettings(const Trip& saved)
{
    std::exception_ptr failure;
    try {
        auto storing = m_steps->saveRouteSettings(saved);
        co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    m_flags->routeSettingsSaveFailed = true;
    qDebug().noquote() << u"Failed to save work order route settings: "_qs + failureText(failure);
    showMessage(kRouteSettingsNotSaved.pick(m_context.language));
}

namespace {

// The carrier driver the history stored, in the editor's picker when the picker still holds the
// driver picked at the save (the same record), or, empty, when the stored one is the typed
// driver of the editor's customer and linked to no worker.
void onCarrierHistoryStored(ProviderContainer& container, const std::optional<CustomerDriver>& selected,
    const CustomerDriver& stored)
{
    if (!container.exists(editorCustomerDriverProvider))
        return;
    const std::optional<CustomerDriver> current = container.read(editorCustomerDriverProvider);
    bool take = false;
    if (current) {
        // Both ids must match the driver picked at the save. If the user has picked another driver
        // while the sync ran, that choice stays.
        take = selected && current->id == selected->id && stored.id == selected->id;
    } else {
        const std::optional<Customer> customer = container.read(editorCustomerProvider);
        // With an empty picker the stored driver is taken only if it still fits what the editor
        // holds now: same customer, same trimmed name and same phone, where a blank phone equals a
        // missing one. Text changed during the sync therefore keeps the picker empty.
        take = !stored.driverId && customer && stored.customerId == customer->id &&
               stored.name.trimmed() == container.read(editorDriverNameProvider).value_or(QString()).trimmed() &&
               trimToNull(stored.phone) == trimToNull(container.read(editorDriverPhoneProvider));
    }
    if (take)
        container.set(editorCustomerDriverProvider, std::optional<CustomerDriver>(stored));
}


// The carrier's history updated after the save; its failure warns (while the screen is there)
// and is remembered for the action, which then leaves out its success message. The driver it
// stored goes into the editor's picker (onCarrierHistoryStored) while the screen is there.
QCoro::Task<void> runCarrierHistorySync(std::shared_ptr<WorkOrderSaveSteps> steps, Trip saved, std::optional<Trip> loaded,
    std::optional<CustomerDriver> selected, ProviderContainer* container, TripEditorValidatorContext context,
    std::function<void()> onCarrierHistoryFailed, std::shared_ptr<detail::CacheFlight<bool>> completion)
{
    std::exception_ptr failure;
    std::optional<CustomerDriver> stored;
    try {
        auto syncing = steps->syncForwarderCarrierAssets(std::move(saved), std::move(loaded), selected);
        stored = co_await std::move(syncing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Set before the message and before the completion ends, and also with the screen gone, so
        // that whoever awaited the sync reads the right flag.
        onCarrierHistoryFailed();
        if (context.mounted())
            context.showMessage(commonTexts::importedCarrierHistoryFailed.pick(context.language), false);
    } else if (stored && context.mounted()) {
        // The container is a plain pointer that this task does not keep alive, so it is used only
        // behind the mounted test.
        onCarrierHistoryStored(*container, selected, *stored);
    }
    // Reached after success and failure alike, because the catch above holds back exceptions of
    // the sync. Without it, a caller awaiting carrierHistorySync() would go on waiting.
    completion->finish();
}

} // namespace

namespace {

// The notification settings as saved: their addresses normalised, and the signed-in user as the
// sender of their e-mails where e-mails are on.
void stampNotificationSenders(WorkOrderEditorForm& form, const QString& signedInUserId)
{
    form.arrivalNotifications.notifyEmails = normalizedNotifyEmails(form.arrivalNotifications.notifyEmails);
    // The sender is set anew at each save: it becomes the user saving now, or is cleared when the
    // notifications or their e-mails are off or no user id is known. An earlier sender is not
    // kept.
    form.arrivalNotifications.emailSenderUserId =
        form.arrivalNotifications.enabled && form.arrivalNotifications.emailNotification && !signedInUserId.isEmpty()
            ? std::optional(signedInUserId)
            : std::nullopt;
    // Decided separately from the arrival notifications, so one of the two may have a sender while
    // the other has none.
    form.predictiveEta.notifyEmails = normalizedNotifyEmails(form.predictiveEta.notifyEmails);
    form.predictiveEta.emailSenderUserId =
        form.predictiveEta.enabled && form.predictiveEta.emailNotification && !signedInUserId.isEmpty()
            ? std::optional(signedInUserId)
            : std::nullopt;
}

// The values the repository writes: the form's parties, vehicles, driver, prices and terms, with
// the pricing recalculated.
TripSaveValues tripSaveValues(const WorkOrderEditorForm& form, const WorkOrderSaveRequest& request,
    const std::optional<QString>& truckPlate, const std::optional<QString>& trailerPlate,
    const std::optional<QString>& driverName)
{
    const bool forwarder = form.isForwarder;
    // A copy is changed, and the forwarder mark and supplier order number go in before the
    // recalculation, so that it works on the values being saved. The prices and profit taken
    // further down come from the recalculated copy.
    PricingConfiguration pricing = form.pricing;
    pricing.isForwarder = forwarder;
    pricing.supplierOrderNumber = trimToNull(form.supplierOrderNumber);
    pricing = pricingRecalculated(pricing);

    TripSaveValues values;
    values.stops = request.rows;
    values.activityFormRows = request.activityFormRowsJson;
    values.additionalComments = form.comments;
    values.truckId = trimToNull(request.truckId);
    // From the Save action a work order without a truck is kept with an empty plate.
    values.typedTruckPlate = truckPlate.value_or(QString());
    values.trailerId = trimToNull(request.trailerId);
    values.trailerPlateNumber = trailerPlate;
    values.driverId = form.driverId;
    values.driverName = driverName;
    values.driverPhone = trimToNull(form.driverPhone);
    values.customerId = trimToNull(form.customerId);
    values.customerName = trimToNull(form.customerName);
    values.isForwarder = forwarder;
    values.contractorId = trimToNull(form.contractorId);
    values.contractorName = trimToNull(form.contractorName);
    values.contractorPhone = trimToNull(form.contractorPhone);
    values.contractorEmail = trimToNull(form.contractorEmail);
    // The supplier's fields and the two separate payment terms are filled for a forwarder order.
    // Any other order gets the single payment term instead, and the supplier fields of the values
    // keep their defaults, even if the form still holds a supplier.
    if (forwarder) {
        values.supplierId = trimToNull(form.supplierId);
        values.supplierName = trimToNull(form.supplierName);
        values.supplierOrderNumber = pricing.supplierOrderNumber;
        values.supplierContractorId = trimToNull(form.supplierContractorId);
        values.supplierContractorName = trimToNull(form.supplierContractorName);
        values.supplierContractorPhone = trimToNull(form.supplierContractorPhone);
        values.supplierContractorEmail = trimToNull(form.supplierContractorEmail);
        values.supplierPrice = pricing.supplierPrice;
        values.clientPrice = pricing.clientPrice;
        values.forwarderProfit = pricing.profit;
        values.supplierPaymentTermDays = paymentTermDays(form.supplierPaymentTerms, form.customSupplierPaymentTerms);
        values.clientPaymentTermDays = paymentTermDays(form.clientPaymentTerms, form.customClientPaymentTerms);
    } else {
        values.paymentTermDays = paymentTermDays(form.paymentTerms, form.customPaymentTerms);
    }
    values.pricingConfiguration = pricing;
    values.goods = form.goods;
    values.arrivalGeofenceSettings = form.arrivalNotifications;
    values.predictiveEtaSettings = form.predictiveEta;
    return values;
}

} // namespace

// Gives the carrier's driver from the picker, provided that the form names no driver by id and the
// picker exists. The result goes to the carrier history sync.
std::optional<CustomerDriver> TripEditorValidator::selectedCarrierDriver(const WorkOrderEditorForm& form) const
{
    if (trimToNull(form.driverId) || !m_container.exists(editorCustomerDriverProvider))
        return std::nullopt;
    std::optional<CustomerDriver> selected = m_container.read(editorCustomerDriverProvider);
    // A name retyped after the pick means a different person: with one name picked and another in
    // the form, the picked record is not used.
    if (selected && selected->name.trimmed() != form.driverName.trimmed())
        selected.reset();
    return selected;
}

void TripEditorValidator::startCarrierHistorySync(const Trip& saved, const std::optional<Trip>& loaded,
    const std::optional<CustomerDriver>& selectedDriver)
{
    auto completion = std::make_shared<Completion>();
    // Replaced before the task starts, so that carrierHistorySync() called right after the save
    // waits for this sync and not for an earlier one.
    m_flags->carrierHistorySync = completion;
    // The task holds the shared flags, not the validator, and can therefore report a failure after
    // the validator has been destroyed.
    const std::shared_ptr<Flags> flags = m_flags;
    const std::function<void()> onCarrierHistoryFailed = [flags] { flags->carrierHistoryWarningShown = true; };
    ProviderContainer* container = &m_container;
    // The task outlives this call, so the work orders and the driver, which arrive as references,
    // are captured as copies. The steps and the completion are shared.
    startOwnedTask(m_container.lifetimeTicket(), QStringLiteral("syncForwarderCarrierAssets"),
        [steps = m_steps, saved, loaded, selectedDriver, container, context = m_context,
            onCarrierHistoryFailed, completion] {
            return runCarrierHistorySync(steps, saved, loaded, selectedDriver, container, context, onCarrierHistoryFailed, completion);
        });
}

void TripEditorValidator::refreshAfterSave(const Trip& saved, bool skipListRefresh)
{
    m_container.invalidate(workOrderByIdProvider(saved.id));
    invalidateWorkOrderListPages(m_container);
    // Skipping spares only this view refresh. The cached work order and list pages above are
    // invalidated in either case, as they hold values from before the save.
    if (!skipListRefresh)
        refreshWorkOrderViews(m_container);
}

// Works on its own copy of the form and returns it with ids and stored names filled in. Parties
// come before contacts, since a contact can be stored only under a customer's id.
QCoro::Task<WorkOrderEditorForm> TripEditorValidator::storeTypedParties(WorkOrderEditorForm form,
    AsyncGuard::Ticket accountAlive)
{
    const bool forwarder = form.isForwarder;
    // The company of each contact is its customer's, where the picker holds it.
    std::optional<Customer> customer = m_container.read(editorCustomerProvider);
    std::optional<Customer> supplier = m_container.read(editorSupplierProvider);
    // Only a name without an id is resolved. A party that was already picked keeps its id and
    // name.
    if (!trimToNull(form.customerId) && trimToNull(form.customerName)) {
        auto resolving = resolveTypedParty(*trimToNull(form.customerName));
        customer = co_await std::move(resolving);
        throwIfOwnerGone(accountAlive);
        pickResolvedParty(false, *customer);
        form.customerId = customer->id;
        form.customerName = customer->name;
    }
    // Supplier names count for forwarder orders alone. The customer is stored by now, so the same
    // new name typed in both fields can be found here.
    if (forwarder && !trimToNull(form.supplierId) && trimToNull(form.supplierName)) {
        auto resolving = resolveTypedParty(*trimToNull(form.supplierName));
        supplier = co_await std::move(resolving);
        throwIfOwnerGone(accountAlive);
        pickResolvedParty(true, *supplier);
        form.supplierId = supplier->id;
        form.supplierName = supplier->name;
    }
    const auto companyOf = [](const std::optional<Customer>& party, const std::optional<QString>& id) {
        // The picker may hold another party than the form's id names. Its company is then not used
        // and the contact goes out without one.
        return party && id && party->id == *id ? party->companyId : std::nullopt;
    };
    if (const auto customerId = trimToNull(form.customerId)) {
        auto storing = saveContractorContact(companyOf(customer, customerId), form.contractorEmail, form.contractorName,
            form.contractorPhone, *customerId, form.contractorId);
        const std::optional<CustomerContractor> stored = co_await std::move(storing);
        throwIfOwnerGone(accountAlive);
        // No result means that there was no contact to store or that its id was not found; picker
        // and form stay unchanged.
        if (stored) {
            pickStoredContact(false, *stored);
            form.contractorId = stored->id;
            keepStoredContactValues(*stored, form.contractorName, form.contractorPhone, form.contractorEmail);
        }
    }
    // Repeats the customer's steps for the supplier's contact. An order that is not a forwarder's
    // skips it, even when a supplier id is left in the form.
    if (const auto supplierId = trimToNull(form.supplierId); forwarder && supplierId) {
        auto storing = saveContractorContact(companyOf(supplier, supplierId), form.supplierContractorEmail,
            form.supplierContractorName, form.supplierContractorPhone, *supplierId, form.supplierContractorId);
        const std::optional<CustomerContractor> stored = co_await std::move(storing);
        throwIfOwnerGone(accountAlive);
        if (stored) {
            pickStoredContact(true, *stored);
            form.supplierContractorId = stored->id;
            keepStoredContactValues(*stored, form.supplierContractorName, form.supplierContractorPhone,
                form.supplierContractorEmail);
        }
    }
    co_return form;
}

// Creates when the request names no edited work order and updates otherwise. The values come by
// copy, as the stops may be replaced before an update.
QCoro::Task<Trip> TripEditorValidator::writeWorkOrder(TripSaveValues values, const WorkOrderSaveRequest& request,
    AsyncGuard::Ticket accountAlive)
{
    WorkOrderSaveSteps& steps = *m_steps;
    TripsRepository& repository = m_repository;
    Trip saved;
    if (!request.editedTripId) {
        // A blank number leaves the choice of a unique one to the repository, while a typed number
        // is used without its outer spaces.
        const QString number = request.tripNumber.trimmed();
        if (number.isEmpty())
            saved = co_await repository.createTripWithUniqueNumber(values);
        else
            saved = co_await repository.createTripWithNumber(values, number);
    } else {
        const std::optional<Trip>& loaded = request.loadedTrip;
        // The loaded work order counts only if it is the one being edited. Otherwise neither its
        // revision nor its arrival facts are applied to the write.
        const bool sameOrder = loaded && loaded->id == *request.editedTripId;
        if (sameOrder && isTripCompleted(*loaded)) {
            // A completed order has its GPS snapshot refreshed before the write when the route's
            // length changed, for example from 820 to 845. An equal total skips the call.
            if (loaded->totalDistance != sumRouteTotals(values.stops).totalDistance) {
                co_await steps.refreshGpsSnapshot(*loaded);
                throwIfOwnerGone(accountAlive);
            }
            // Arrival facts pass to the new stops only while the truck id stays the same; two
            // missing ids count as the same. With another truck the stops are written as the form
            // gave them.
            if (loaded->truckId == values.truckId)
                values.stops = carryOverArrivalFacts(loaded->activities, values.stops);
        }
        // The revision the editor loaded: a colleague's save since then must not be overwritten.
        const std::optional<Instant> expected = sameOrder ? std::optional(loaded->updatedAt) : std::nullopt;
        // Named: GCC 12 destroys a temporary that an awaited call takes by value twice.
        const QString id = *request.editedTripId;
        const QString number = request.tripNumber.trimmed();
        saved = co_await repository.updateTrip(values, id, number, expected, true, true);
    }
    co_return saved;
}

// Runs once the work order is stored. Route settings come first and report their own failure, the
// carrier history is only started, and the geofences are awaited.
QCoro::Task<void> TripEditorValidator::followUpSave(const Trip& saved, const WorkOrderSaveRequest& request,
    const std::optional<CustomerDriver>& selectedDriver, AsyncGuard::Ticket accountAlive)
{
    auto storingRoute = saveRouteSettings(saved);
    co_await std::move(storingRoute);
    throwIfOwnerGone(accountAlive);
    // The cached legs are keyed by row position, which the stored stops need not keep.
    if (m_container.exists(routeDraftProvider))
        m_container.read(routeDraftProvider).clearResultCache();
    // An unchanged carrier, vehicles and driver leave the carrier's remembered history as it is.
    if (saved.isForwarder && saved.customerId && !carrierAssetsUnchanged(request.loadedTrip, saved))
        startCarrierHistorySync(saved, request.loadedTrip, selectedDriver);
    updateLoadedLists(saved);
    refreshAfterSave(saved, request.skipListRefresh);
    // An edited order is synced even with geofences off, since its earlier state may have had them
    // on. A new order needs it only when they are enabled.
    if (request.editedTripId || (saved.arrivalGeofenceSettings && saved.arrivalGeofenceSettings->enabled)) {
        auto syncing = syncArrivalGeofences(saved);
        co_await std::move(syncing);
        throwIfOwnerGone(accountAlive);
    }
    // Comes last, after the lists and geofences are done; the carrier history may still be running
    // at this point.
    bumpRefreshCounter(m_container);
}

// Takes form and request by value, so that they live in the coroutine for the whole save while the
// stages below use them by reference. The returned work order is the one the repository stored.
QCoro::Task<Trip> TripEditorValidator::saveWorkOrderFromEditor(WorkOrderEditorForm form, WorkOrderSaveRequest request)
{
    // Both flags are cleared at the start, so that a warning of an earlier save does not stand for
    // this one.
    m_flags->routeSettingsSaveFailed = false;
    m_flags->carrierHistoryWarningShown = false;
    const AsyncGuard::Ticket accountAlive = m_container.lifetimeTicket();
    const Language language = m_context.language;
    const QString signedInUserId = m_context.signedInUserId;
    WorkOrderSaveSteps& steps = *m_steps;
    TripsRepository& repository = m_repository;
    // These refusals throw before anything is written, so the user can correct the form and save
    // again without leftovers.
    if (!steps.tariffPricingSettled())
        throw StateError(workOrderSharedTexts::tariffNotSettled.pick(language));
    if (const auto blocker = steps.routeSettingsBlocker())
        throw StateError(blocker->pick(language));
    if (form.supplierContactUnresolved)
        throw StateError(u"Supplier contact identity is unresolved. Retry loading or resolve the contact before saving."_qs);
    // Read before the first await, because the picker may change while the save is running and the
    // history should get the driver chosen at the save.
    const std::optional<CustomerDriver> selectedDriver = selectedCarrierDriver(form);

    stampNotificationSenders(form, signedInUserId);

    // The request's plate goes before the form's, and a blank one counts as missing: blanks in the
    // request and a plate in the form give the form's plate.
    const std::optional<QString> truckPlate = trimToNull(request.truckPlate) ? trimToNull(request.truckPlate) : trimToNull(form.truckPlate);
    const std::optional<QString> trailerPlate = trimToNull(request.trailerPlate) ? trimToNull(request.trailerPlate) : trimToNull(form.trailerPlate);
    // A typed driver name goes before the picked one, which serves only when the typed name is
    // blank.
    const std::optional<QString> driverName = trimToNull(form.driverName) ? trimToNull(form.driverName) : trimToNull(form.pickedDriverName);
    // Either a truck id or a plate is enough, and a request that allows a missing truck skips the
    // test.
    if (!request.allowMissingTruck && !trimToNull(request.truckId) && !truckPlate)
        throw StateError(u"A truck ID or truck plate number is required to save a work order"_qs);

    // A stale editor is refused before the typed parties and contact persons below are written:
    // they would otherwise overwrite a colleague's values for a work order that is itself refused.
    if (request.editedTripId && request.loadedTrip && request.loadedTrip->id == *request.editedTripId) {
        const QString id = *request.editedTripId;
        // An early check that does not replace the later one: writeWorkOrder passes the same
        // revision to the update, as a colleague may save while the parties are being stored.
        co_await repository.ensureTripRevision(id, request.loadedTrip->updatedAt);
        throwIfOwnerGone(accountAlive);
    }

    // Typed parties become customers, and their contact persons are stored, before the write.
    auto storingParties = storeTypedParties(std::move(form), accountAlive);
    form = co_await std::move(storingParties);

    // Built only now, so that the ids and names of customers and contacts stored a moment ago go
    // into the work order.
    TripSaveValues values = tripSaveValues(form, request, truckPlate, trailerPlate, driverName);

    auto writing = writeWorkOrder(std::move(values), request, accountAlive);
    Trip saved = co_await std::move(writing);
    throwIfOwnerGone(accountAlive);

    auto following = followUpSave(saved, request, selectedDriver, accountAlive);
    co_await std::move(following);
    co_return saved;
}

} // namespace quorvane
