// The work-order editor's save and load over the company's lists on the real local backend: a
// save through the customers' services (typed parties and contacts become customers, the pickers
// take what the save resolved), the save's follow-up steps in their order, contacts kept by a save
// and matched on a load, and a loaded work order's vehicles and driver read back from the fleet.

#include "core/backend/BackendHttpChain.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "work_orders/tests/RecordLookupsFake.h"
#include "work_orders/tests/SaveStepsFake.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/editor/LoadedWorkOrder.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorValidator.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "work_orders/tests/EditorHostFake.h"
namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::runTask;
using testing::valuesFor;
using testing::waitUntil;

// The customer "Rila Cargo" with its contact person Maria Ivanova (e-mail and phone stored).
std::pair<Customer, CustomerContractor> rilaCargoWithMaria(CustomersRepository& customers)
{
    Customer fresh;
    fresh.name = u"Rila Cargo"_qs;
    const Customer rila = runTask(customers.createCustomer(fresh));
    const CustomerContractor maria = runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Maria Ivanova"_qs, rila.id,
        u"maria@rila.bg"_qs, u"+359 888 123 456"_qs));
    return {rila, maria};
}

// A save through the customers' services: a typed party becomes a customer once (announced) and
// is found by its name the next time, its contact person is stored with it, and the pickers take
// what the save resolved: the party while the resolving flag is up, the stored contact with its id,
// whose customer's contact list is read again. The saved work order goes first in the loaded lists.
TEST_F(WorkOrderListPagesTest, EditorSaveThroughTheCustomerServices)
{
    TripListController& notifier = openRefreshedTripList({overrideCustomersRepository()});
    ProviderContainer& account = *this->account;
    ASSERT_EQ(notifier.state().items.size(), 4);
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
    QStringList picked;
    const auto customerPicks = account.listen(editorCustomerProvider, [&] {
        const auto c = account.read(editorCustomerProvider);
        picked.append((c ? c->name : u"none"_qs) + (account.read(editorResolvingPartyProvider) ? u" (resolving)"_qs : QString()));
    });
    const auto supplierPicks = account.listen(editorSupplierProvider, [&] {
        const auto c = account.read(editorSupplierProvider);
        picked.append(u"supplier "_qs + (c ? c->name : u"none"_qs) + (account.read(editorResolvingPartyProvider) ? u" (resolving)"_qs : QString()));
    });
    QStringList messages;
    TripEditorValidatorContext context{userId};
    context.showMessage = [&](const QString& text, bool) { messages.append(text); };

    account.set(editorCustomerNameProvider, std::optional<QString>(u"Pirin Trade"_qs));
    account.set(editorContractorNameProvider, std::optional<QString>(u"Maria"_qs));
    account.set(editorContractorPhoneProvider, std::optional<QString>(u"+359 888 1"_qs));
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 5555 EE"_qs;
    TripsRepository& repository = account.read(tripsRepositoryProvider);
    TripEditorValidator validator(account, repository, context, std::make_shared<testing::SaveStepsFake>());
    const Trip first = runTask(validator.saveWorkOrderFromEditor(editor.formValues(), request));
    ASSERT_TRUE(first.customerId);
    EXPECT_EQ(picked, QStringList{u"Pirin Trade (resolving)"_qs});
    EXPECT_FALSE(account.read(editorResolvingPartyProvider));
    EXPECT_EQ(account.read(editorCustomerProvider)->id, *first.customerId);
    EXPECT_FALSE(account.read(editorCustomerNameProvider)) << "the typed name gives way to the customer";
    EXPECT_EQ(messages, QStringList{u"New customer \"Pirin Trade\" created"_qs});
    ASSERT_TRUE(first.contractorId) << "the contact person was stored";
    ASSERT_TRUE(account.read(editorContractorProvider));
    EXPECT_EQ(account.read(editorContractorProvider)->id, *first.contractorId);
    EXPECT_EQ(account.read(editorContractorProvider)->contractorName, u"Maria"_qs);
    EXPECT_EQ(account.read(editorContractorIdProvider), first.contractorId);

    // A list of the customer's contacts already read is read again after the contact changed.
    const auto contactList = account.listen(customerContractorsProvider(*first.customerId));
    ASSERT_EQ(runTask(readFuture(account, customerContractorsProvider(*first.customerId))).value(0).phoneNumber, std::optional<QString>(u"+359 888 1"_qs));
    // The picked customer dropped and typed again, with another phone; a forwarded order whose
    // supplier is typed too.
    picked.clear();
    messages.clear();
    account.set(editorCustomerProvider, std::optional<Customer>());
    account.set(editorCustomerNameProvider, std::optional<QString>(u"  pirin trade "_qs));
    account.set(editorContractorPhoneProvider, std::optional<QString>(u"+359 888 2"_qs));
    account.set(editorIsForwarderProvider, true);
    account.set(editorSupplierNameProvider, std::optional<QString>(u"Rila Cargo"_qs));
    account.set(editorSupplierContractorNameProvider, std::optional<QString>(u"Ivo"_qs));
    picked.clear();
    const Trip second = runTask(validator.saveWorkOrderFromEditor(editor.formValues(), request));
    EXPECT_EQ(notifier.state().items.value(0).id, second.id);
    EXPECT_EQ(notifier.state().items.size(), 6);
    EXPECT_EQ(picked, (QStringList{u"Pirin Trade (resolving)"_qs, u"supplier Rila Cargo (resolving)"_qs}));
    EXPECT_EQ(messages, QStringList{u"New customer \"Rila Cargo\" created"_qs}) << "the carrier was found";
    EXPECT_EQ(second.customerId, first.customerId);
    EXPECT_EQ(second.customerName, u"Pirin Trade"_qs);
    EXPECT_EQ(second.contractorId, first.contractorId) << "the same contact, updated";
    ASSERT_TRUE(account.read(editorSupplierProvider));
    EXPECT_EQ(second.supplierId, account.read(editorSupplierProvider)->id);
    EXPECT_FALSE(account.read(editorSupplierNameProvider));
    ASSERT_TRUE(account.read(editorSupplierContractorProvider));
    EXPECT_EQ(account.read(editorSupplierContractorProvider)->contractorName, u"Ivo"_qs);
    EXPECT_EQ(account.read(editorSupplierContractorSelectionIdProvider), second.supplierContractorId);
    EXPECT_TRUE(waitUntil([&] {
        const auto contacts = account.read(customerContractorsProvider(*first.customerId));
        return contacts.hasValue() && contacts.value().value(0).phoneNumber == std::optional<QString>(u"+359 888 2"_qs);
    })) << "the contact list was read again";
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_contractors where customer_id = $1"_qs,
                  nlohmann::json::array({first.customerId->toStdString()})),
        u"1"_qs);
}

// After the write the validator stores the route settings, empties the route draft's cached
// legs, starts the carrier's history, puts the work order in the lists, refreshes the views,
// syncs the geofences and moves the change counter, in that order; the route settings and the
// carrier's history only warn. A re-save with the list refresh left out refreshes the by-id
// work order and leaves the views.
TEST_F(WorkOrderListPagesTest, TheSavesFollowUpStepsInTheirOrder)
{
    openAccount();
    ProviderContainer& account = *this->account;
    const QString carrierId = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Carrier Kft') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const std::unique_ptr<ProviderSubscription> keepDraft = account.listen(routeDraftProvider);
    RouteDraftController& draft = account.read(routeDraftProvider);
    draft.resultCache().put(0, 1, Json::object());
    TripListController& list = account.read(tripListProvider);
    ASSERT_TRUE(waitUntil([&] { return list.state().items.size() == 4; }));

    // Recorded from the route settings on: a realtime echo of the write itself may come earlier.
    QStringList steps;
    const auto step = [&](const QString& name) {
        if (!steps.isEmpty() || name == u"route"_qs)
            steps.append(name);
    };
    const auto views = account.listen(tripsRefreshProvider, [&] { step(u"views"_qs); });
    const auto counter = account.listen(workOrderChangeCounterProvider, [&] { step(u"counter"_qs); });
    // The echo may also come late, under load: the views and counter it has just moved are its own,
    // not the save's.
    QObject echoes;
    QObject::connect(&account.read(workOrderListInvalidationProvider), &WorkOrderListInvalidation::invalidated, &echoes, [&] {
        if (steps.size() >= 2 && steps.last() == u"counter"_qs && steps.at(steps.size() - 2) == u"views"_qs)
            steps.resize(steps.size() - 2);
    });
    QStringList messages;
    TripEditorValidatorContext context{userId};
    context.showMessage = [&](const QString& text, bool) { messages.append(text); };
    bool routeSettingsFail = true;
    // Each step noted in its order, with what the save had done around it.
    class NotedSteps : public testing::SaveStepsFake {
    public:
        NotedSteps(std::function<void(QString)> step, const bool& routeSettingsFail, RouteDraftController& draft, TripListController& list)
            : m_step(std::move(step)), m_routeSettingsFail(routeSettingsFail), m_draft(draft), m_list(list)
        {
        }
        QCoro::Task<void> saveRouteSettings(const Trip&) override
        {
            m_step(u"route"_qs);
            if (m_routeSettingsFail)
                throw std::runtime_error("route settings store unavailable");
            co_return;
        }
        QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip, std::optional<Trip>,
            std::optional<CustomerDriver>) override
        {
            m_step(m_draft.resultCache().size() == 0 ? u"carrier (legs cleared)"_qs : u"carrier"_qs);
            throw std::runtime_error("carrier history unavailable");
            co_return std::nullopt;
        }
        QCoro::Task<void> syncArrivalGeofences(const Trip&) override
        {
            m_step(m_list.state().items.size() == 5 ? u"geofences (listed)"_qs : u"geofences"_qs);
            co_return;
        }

    private:
        std::function<void(QString)> m_step;
        const bool& m_routeSettingsFail;
        RouteDraftController& m_draft;
        TripListController& m_list;
    };
    const auto hooks = std::make_shared<NotedSteps>(step, routeSettingsFail, draft, list);

    WorkOrderEditorForm form;
    form.isForwarder = true;
    form.customerId = carrierId;
    form.driverName = u"Petar"_qs;
    form.arrivalNotifications.enabled = true;
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 9999 KK"_qs;
    TripsRepository& repository = account.read(tripsRepositoryProvider);
    TripEditorValidator validator(account, repository, context, hooks);
    const Trip saved = runTask(validator.saveWorkOrderFromEditor(form, request));
    EXPECT_EQ(steps, (QStringList{u"route"_qs, u"carrier (legs cleared)"_qs, u"views"_qs, u"geofences (listed)"_qs, u"counter"_qs}));
    runTask(validator.carrierHistorySync());
    EXPECT_TRUE(validator.routeSettingsSaveFailed());
    EXPECT_TRUE(validator.carrierHistoryWarningShown());
    EXPECT_EQ(messages, (QStringList{u"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app."_qs,
                            u"The work order was saved, but the carrier's truck, trailer, and driver history could not be updated."_qs}));
    ASSERT_TRUE(runTask(repository.fetchTrip(saved.id, true))) << "the work order is stored all the same";
    EXPECT_EQ(runTask(readFuture(account, workOrderByIdProvider(saved.id)))->driverName, u"Petar"_qs);

    // The same carrier, vehicles and driver, the list refresh left out.
    steps.clear();
    messages.clear();
    routeSettingsFail = false;
    form.driverName = u"Ivan"_qs;
    WorkOrderSaveRequest edit = request;
    edit.editedTripId = saved.id;
    edit.loadedTrip = saved;
    edit.loadedTrip->driverName = u"Ivan"_qs;
    edit.tripNumber = saved.tripNumber;
    edit.skipListRefresh = true;
    TripEditorValidator again(account, repository, context, hooks);
    runTask(again.saveWorkOrderFromEditor(form, edit));
    EXPECT_EQ(steps, (QStringList{u"route"_qs, u"geofences (listed)"_qs, u"counter"_qs}));
    EXPECT_FALSE(again.routeSettingsSaveFailed());
    EXPECT_FALSE(again.carrierHistoryWarningShown());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(runTask(readFuture(account, workOrderByIdProvider(saved.id)))->driverName, u"Ivan"_qs) << "read again";
}


// The customers' contact persons as a save and a load meet them: a save that knows only the
// picked contact's id keeps the stored name, phone and e-mail (in the contact and in the work
// order), and a loaded supplier contact stored without an id is found by its stored values (or,
// matching none, stays as typed); one stored by the id of a contact removed since is let go.
TEST_F(WorkOrderListPagesTest, ContactsKeptBySaveAndMatchedOnLoad)
{
    openAccount({overrideCustomersRepository()});
    ProviderContainer& account = *this->account;
    CustomersRepository& customers = account.read(customersRepositoryProvider);
    const auto [rila, maria] = rilaCargoWithMaria(customers);
    runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Georgi Dimitrov"_qs, rila.id, u"georgi@rila.bg"_qs,
        u"0888 999 000"_qs));

    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
    account.set(editorCustomerProvider, std::optional<Customer>(rila));
    account.set(editorContractorIdProvider, std::optional<QString>(maria.id));
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 5555 EE"_qs;
    TripEditorValidator validator(
        account, account.read(tripsRepositoryProvider), TripEditorValidatorContext{userId}, std::make_shared<testing::SaveStepsFake>());
    const Trip saved = runTask(validator.saveWorkOrderFromEditor(editor.formValues(), request));
    EXPECT_EQ(saved.contractorId, maria.id);
    EXPECT_EQ(saved.contractorName, u"Maria Ivanova"_qs);
    EXPECT_EQ(saved.contractorPhone, u"+359 888 123 456"_qs);
    EXPECT_EQ(saved.contractorEmail, u"maria@rila.bg"_qs);
    EXPECT_EQ(seed.value(u"select contractor_name || '|' || phone_number || '|' || email from public.customer_contractors "
                         "where id = $1"_qs,
                  nlohmann::json::array({maria.id.toStdString()})),
        u"Maria Ivanova|+359 888 123 456|maria@rila.bg"_qs);

    const std::shared_ptr<LoadedRecordLookups> lookups = customerRecordLookups(customers);
    const auto load = [&](StoredSupplierContact stored) {
        editor.resetForm();
        runTask(resolveLoadedSupplier(editor, editor.beginLoad(), std::nullopt, rila.id, rila.name, std::move(stored), *lookups));
        const std::optional<CustomerContractor> picked = account.read(editorSupplierContractorProvider);
        return std::pair(picked ? picked->contractorName : QString(), account.read(editorSupplierContactUnresolvedProvider));
    };
    EXPECT_EQ(load({std::nullopt, u" GEORGI dimitrov"_qs, std::nullopt}), std::pair(u"Georgi Dimitrov"_qs, false));
    EXPECT_EQ(load({std::nullopt, std::nullopt, u"00359 888-123-456"_qs}), std::pair(u"Maria Ivanova"_qs, false));
    EXPECT_EQ(load({u"nobody@rila.bg"_qs, u"Stoyan Kolev"_qs, std::nullopt}), std::pair(QString(), false));
    EXPECT_EQ(account.read(editorSupplierProvider)->id, rila.id) << "the supplier itself was read";

    // A contact person removed from the supplier since the order named it: the order's stored id is
    // let go, no reason to refuse the order.
    runTask(customers.deleteContractor(maria.id));
    editor.resetForm();
    runTask(resolveLoadedSupplier(editor, editor.beginLoad(), maria.id, rila.id, rila.name, {}, *lookups));
    EXPECT_FALSE(account.read(editorSupplierContractorProvider).has_value());
    EXPECT_FALSE(account.read(editorSupplierContractorSelectionIdProvider).has_value());
    EXPECT_FALSE(account.read(editorSupplierContactUnresolvedProvider));
}

// A saved work order's truck, trailer and driver come back from the fleet: a record is picked
// while the stored plate still names it, a plate or a name without a record stays typed text, and
// a read that ends after a newer load began writes nothing.
TEST_F(WorkOrderListPagesTest, ALoadedWorkOrdersVehiclesAndDriverComeFromTheFleet)
{
    openAccount();
    ProviderContainer& account = *this->account;
    const auto insert = [&](const char* sql) {
        return *seed.value(QString::fromUtf8(sql), nlohmann::json::array({companyId.toStdString()}));
    };
    const QString truck = insert("insert into public.trucks (company_id, plate_number) values ($1, 'CB 7000 KX') returning id::text");
    const QString trailer = insert("insert into public.trucks (company_id, plate_number, vehicle_type) "
                                   "values ($1, 'CB 7001 KX', 'trailer') returning id::text");
    const QString driver = insert("insert into public.workers (company_id, name) values ($1, 'Petar Petrov') returning id::text");
    const QString gone = u"00000000-0000-4000-8000-000000000000"_qs;

    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
    editor.resetForm();
    int load = editor.beginLoad();
    runTask(editor.restoreTruckSelection(truck, u"cb-7000 kx"_qs, load));
    runTask(editor.restoreTrailerSelection(trailer, std::nullopt, load));
    runTask(editor.restoreDriverSelection(driver, u"P. Petrov"_qs, load));
    EXPECT_EQ(account.read(editorTruckProvider).value_or(Truck()).id, truck);
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"cb-7000 kx"_qs) << "the stored plate, written otherwise";
    EXPECT_EQ(account.read(editorTrailerProvider).value_or(Truck()).id, trailer);
    EXPECT_EQ(account.read(editorTrailerPlateProvider), u"CB 7001 KX"_qs) << "none stored: the record's";
    EXPECT_EQ(account.read(editorDriverProvider).value_or(Worker()).id, driver);
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Petar Petrov"_qs);

    editor.resetForm();
    load = editor.beginLoad();
    runTask(editor.restoreTruckSelection(truck, u"PB 1234 XX"_qs, load));
    runTask(editor.restoreTrailerSelection(gone, std::nullopt, load));
    runTask(editor.restoreDriverSelection(gone, u"Ivan"_qs, load));
    EXPECT_FALSE(account.read(editorTruckProvider)) << "the stored plate names another vehicle";
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"PB 1234 XX"_qs);
    EXPECT_FALSE(account.read(editorTrailerProvider));
    EXPECT_FALSE(account.read(editorTrailerPlateProvider));
    EXPECT_FALSE(account.read(editorDriverProvider));
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Ivan"_qs);

    editor.resetForm();
    QCoro::Task<void> stale = editor.restoreTruckSelection(truck, std::nullopt, editor.beginLoad());
    editor.beginLoad();
    runTask(std::move(stale));
    EXPECT_FALSE(account.read(editorTruckProvider));
    EXPECT_FALSE(account.read(editorTruckPlateProvider));

    // The load of a whole work order reads the fleet when no lookups are given.
    Trip trip;
    trip.truckId = truck;
    trip.trailerId = trailer;
    trip.driverId = driver;
    trip.trailerPlateNumber = u"CB 7001 KX"_qs;
    editor.resetForm();
    runTask(applyLoadedPartiesAndTerms(editor, trip, editor.beginLoad(), std::make_shared<testing::RecordLookupsFake>()));
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"CB 7000 KX"_qs);
    EXPECT_EQ(account.read(editorTrailerProvider).value_or(Truck()).id, trailer);
    EXPECT_EQ(account.read(editorDriverProvider).value_or(Worker()).name, u"Petar Petrov"_qs);
}

// An edit of a loaded work order writes what the user cleared (every goods line deleted, the
// customer removed) instead of leaving the stored values to come back on the next open; a stale
// editor's save is refused before it creates a typed party or writes a contact person.
TEST_F(WorkOrderListPagesTest, AnEditWritesWhatWasClearedAndAStaleEditWritesNothing)
{
    openAccount({overrideCustomersRepository()});
    ProviderContainer& account = *this->account;
    CustomersRepository& customers = account.read(customersRepositoryProvider);
    const auto [rila, maria] = rilaCargoWithMaria(customers);
    TripsRepository& repository = account.read(tripsRepositoryProvider);
    TripEditorValidator validator(account, repository, TripEditorValidatorContext{userId}, std::make_shared<testing::SaveStepsFake>());

    WorkOrderEditorForm form;
    form.customerId = rila.id;
    form.customerName = rila.name;
    form.contractorId = maria.id;
    form.contractorName = maria.contractorName;
    form.contractorPhone = u"+359 888 123 456"_qs;
    form.contractorEmail = u"maria@rila.bg"_qs;
    Goods pallets;
    pallets.id = u"g-1"_qs;
    pallets.quantity = 12;
    form.goods = {pallets};
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 5555 EE"_qs;
    const Trip saved = runTask(validator.saveWorkOrderFromEditor(form, request));
    ASSERT_EQ(saved.goods.value_or(QList<Goods>()).size(), 1);
    ASSERT_EQ(saved.customerName, rila.name);

    WorkOrderSaveRequest edit = request;
    edit.editedTripId = saved.id;
    edit.loadedTrip = saved;
    edit.tripNumber = saved.tripNumber;
    WorkOrderEditorForm cleared = form;
    cleared.customerId.reset();
    cleared.customerName.clear();
    cleared.contractorId.reset();
    cleared.contractorName.clear();
    cleared.goods.clear();
    const Trip edited = runTask(validator.saveWorkOrderFromEditor(cleared, edit));
    const std::optional<Trip> reopened = runTask(repository.fetchTrip(saved.id, true));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->goods.value_or(QList<Goods>{pallets}).size(), 0) << "the deleted goods lines stay deleted";
    EXPECT_FALSE(reopened->customerId);
    EXPECT_FALSE(reopened->customerName) << "the removed customer stays removed";

    // The editor still holds the first revision while the work order was saved since: a typed
    // carrier and a changed phone of the customer's contact must not reach the customers.
    WorkOrderEditorForm stale = form;
    stale.isForwarder = true;
    stale.contractorPhone = u"+359 000 000 000"_qs;
    stale.supplierName = u"Nova Trans"_qs;
    EXPECT_THROW(runTask(validator.saveWorkOrderFromEditor(stale, edit)), RevisionConflictError);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customers where company_id = $1 and name = 'Nova Trans'"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"0"_qs);
    EXPECT_EQ(seed.value(u"select phone_number from public.customer_contractors where id = $1"_qs,
                  nlohmann::json::array({maria.id.toStdString()})),
        u"+359 888 123 456"_qs);
    EXPECT_EQ(runTask(repository.fetchTrip(saved.id, true))->updatedAt, edited.updatedAt) << "the work order is refused too";
}

// The account ends while the save writes the work order; then the write answers. The save touches
// nothing more of the ended account (its route settings, route draft, lists and views) and ends
// with OwnerGoneError. The repository whose write waits is the test's, so that only the save's own
// end is watched here.
TEST_F(WorkOrderListPagesTest, ASaveThatOutlivesItsAccountGoesNoFurther)
{
    auto held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()),
        [](const BackendRequest& request) { return request.method == "POST" && request.url.path().startsWith(u"/rest/v1/"_qs); });
    std::unique_ptr<BackendClient> heldClient = testing::newBackendClient(held);
    // The account is the held client's user's.
    userId = signIn(*heldClient, companyId);
    TripsRepository trips(*heldClient, encryption.fields, testing::systemClock());
    // The account's containers are built over the held client; the fixture's own comes back after.
    std::swap(client, heldClient);
    openAccount();
    std::swap(client, heldClient);
    class CountedSteps : public testing::SaveStepsFake {
    public:
        QCoro::Task<void> saveRouteSettings(const Trip&) override
        {
            ++routeSettings;
            co_return;
        }
        int routeSettings = 0;
    };
    auto steps = std::make_shared<CountedSteps>();
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 5555 EE"_qs;
    TripEditorValidator validator(*account, trips, TripEditorValidatorContext{userId}, steps);
    QCoro::Task<Trip> saving = validator.saveWorkOrderFromEditor(WorkOrderEditorForm{}, request);
    ASSERT_TRUE(waitUntil([&] { return held->answered.contains(0); }));
    account.reset();
    held->releaseBelow(1 << 20);
    EXPECT_THROW(runTask(std::move(saving)), OwnerGoneError);
    EXPECT_EQ(held->inFlight, 0);
    EXPECT_EQ(steps->routeSettings, 0);
}
} // namespace
} // namespace quorvane
