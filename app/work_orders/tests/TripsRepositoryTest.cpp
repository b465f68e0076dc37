// The work-order repository against the real local backend: a save numbered by the server that
// reads back field for field with its envelopes as stored, the revision check between two
// clients, an answer lost after commit, the fallbacks for hidden columns, the missing dashboard
// relation and the missing completion procedure, deletion, and the realtime feed of two
// companies.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/data/CustomersRepository.h"
#include "core/data/DataProviders.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/DomainErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "work_orders/tests/DispatcherSignIn.h"
#include "testing/RunTask.h"
#include "work_orders/editor/CommentTemplateRepository.h"
#include "work_orders/editor/RoutePriceHistoryService.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorValidator.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/lists/LinkedWorkOrders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/repository/ActiveCustomers.h"
#include "core/data/CustomersRepository.h"
#include "work_orders/repository/DashboardTripSnapshotFeed.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripsRepository.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

TripActivity makeStop(TripActivityType type, const char* when, const char* address, double lat, double lng)
{
    TripActivity s;
    s.stopId = QString::fromLatin1(address).toLower();
    s.type = type;
    s.dateTime = *Instant::parseIso(QString::fromLatin1(when));
    s.dateTime = Instant::fromLocalMicros(s.dateTime.microsSinceEpoch());
    s.timeType = TimeType::fixed;
    s.address = QString::fromLatin1(address);
    s.lat = lat;
    s.lng = lng;
    return s;
}

TripSaveValues filledValues()
{
    TripSaveValues v;
    v.stops = {makeStop(TripActivityType::loading, "2026-12-18T08:00:00", "Sofia", 42.69, 23.32),
        makeStop(TripActivityType::unloading, "2026-12-19T14:30:00", "Varna", 43.21, 27.91)};
    v.stops[0].routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {43.0, 25.5}, {43.21, 27.91}};
    v.additionalComments = u"<p>Fragile, call before arrival</p>"_qs;
    v.typedTruckPlate = u"CB 1234 AB"_qs;
    v.trailerPlateNumber = u"CB 0001 EE"_qs;
    v.driverName = u"Petar Petrov"_qs;
    v.driverPhone = u"+359 888 000 111"_qs;
    v.customerName = u"Acme Logistics"_qs;
    v.isForwarder = true;
    v.supplierName = u"Carrier OOD"_qs;
    v.supplierOrderNumber = u"PO-77"_qs;
    v.supplierPaymentTermDays = 30;
    v.clientPaymentTermDays = 45;
    v.supplierContractorName = u"Ivan"_qs;
    v.supplierContractorPhone = u"+359 877 1"_qs;
    v.supplierContractorEmail = u"ivan@carrier.bg"_qs;
    v.contractorName = u"Maria"_qs;
    v.contractorPhone = u"+359 877 2"_qs;
    v.contractorEmail = u"maria@acme.bg"_qs;
    v.supplierPrice = 1200.5;
    v.clientPrice = 900.0;
    v.forwarderProfit = 300.5;
    PricingConfiguration pricing;
    pricing.pricingType = PricingType::rateBased;
    pricing.ratePrice = 1200.5;
    pricing.currency = u"EUR"_qs;
    pricing.isForwarder = true;
    pricing.supplierPrice = 1200.5;
    pricing.clientPrice = 900;
    pricing.profit = 300.5;
    v.pricingConfiguration = pricing;
    Goods goods;
    goods.id = u"g1"_qs;
    goods.quantity = 33;
    goods.type = GoodsType::palletized;
    goods.subType = GoodsSubType::euroPallet;
    goods.weight = 12.5;
    goods.weightUnit = WeightUnit::t;
    goods.length = 120;
    goods.width = 80;
    goods.height = 100;
    goods.cbm = 31.7;
    goods.loadingMeters = 13.6;
    goods.additionalInfo = u"Keep dry"_qs;
    v.goods = QList<Goods>{goods};
    TripArrivalGeofenceSettings arrival;
    arrival.enabled = true;
    arrival.radiusMeters = 1500;
    arrival.notifyEmails = {u"ops@acme.bg"_qs};
    v.arrivalGeofenceSettings = arrival;
    return v;
}

class TripsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed.clearFaults();
        companyId = seed.createCompany(u"Repository Transport"_qs);
        userId = signIn(*client, companyId);
        repository = std::make_unique<TripsRepository>(*client, encryption.fields, SystemClock::instance());
    }
    void TearDown() override
    {
        seed.clearFaults();
        seed.hooks().service().post("/_standin/schema/hide", {{"relation", "trips_dashboard"}, {"hidden", false}});
        seed.hooks().service().post("/_standin/schema/hide", {{"column", "trips.predictive_eta_settings"}, {"hidden", false}});
    }

    QString signIn(BackendClient& c, const QString& company)
    {
        return testing::signInDispatcher(seed, c, company, u"repo"_qs);
    }

    // A save of the editor through a validator of its own, over a container without lists or
    // route draft.
    Trip saveFromEditor(TripsRepository& through, WorkOrderEditorForm form, WorkOrderSaveRequest request,
        Language language = Language::english, WorkOrderSaveHooks hooks = {})
    {
        TripEditorValidator validator(account, through, TripEditorValidatorContext{userId, language}, std::move(hooks));
        return runTask(validator.saveWorkOrderFromEditor(std::move(form), std::move(request)));
    }

    QString monthPrefix() const
    {
        return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Sofia")).toString(u"yyyyMM"_qs) + u'-';
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    std::unique_ptr<TripsRepository> repository;
    ProviderContainer app;
    // The customers' services of the signed-in dispatcher, for the typed parties of a save.
    ProviderContainer account{app, ProviderScope::account, {customersRepositoryProvider.overrideWith([this](Ref&) {
        return std::make_unique<CustomersRepository>(*client, encryption.fields, SystemClock::instance());
    })}};
    QString companyId;
    QString userId;
};

TEST_F(TripsRepositoryTest, SavedWorkOrderReadsBackFieldForFieldWithItsEnvelopesAsStored)
{
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    EXPECT_EQ(created.tripNumber, monthPrefix() + u"00001"_qs);
    EXPECT_EQ(created.createdBy, userId);
    EXPECT_EQ(created.customerName, u"Acme Logistics"_qs);
    EXPECT_EQ(created.supplierPrice, 1200.5);
    EXPECT_EQ(created.goods->at(0).additionalInfo, u"Keep dry"_qs);
    EXPECT_EQ(created.activities.size(), 2);
    EXPECT_GT(created.activities[0].distanceToNext, 0.0) << "the drawn leg's length";
    EXPECT_GT(*created.totalDistance, 0.0);
    EXPECT_EQ(created.additionalComments, u"<p>Fragile, call before arrival</p>"_qs);
    EXPECT_EQ(created.arrivalGeofenceSettings->radiusMeters, 1500.0);

    // What the server holds: envelopes, and the plain plate key beside the encrypted plate.
    const nlohmann::json stored = seed.rows(u"select customer_name, supplier_price, supplier_contractor_name, "
                                            "truck_plate_dashboard_key from public.trips where id = $1"_qs,
        nlohmann::json::array({created.id.toStdString()}))[0];
    EXPECT_EQ(stored["customer_name"].get<std::string>().front(), '{');
    EXPECT_EQ(stored["supplier_price"].get<std::string>().front(), '{');
    EXPECT_EQ(stored["truck_plate_dashboard_key"].get<std::string>(), "CB1234AB");

    // Reopened with a cold cache it has every field, and the record holds the plaintexts of its
    // encrypted contact and price fields: a save encrypts the row it writes.
    encryption.service.cache().clear();
    TripsRepository other(*client, encryption.fields, SystemClock::instance());
    const std::optional<Trip> reopened = runTask(other.fetchTrip(created.id, true));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(*reopened, created);
    const Json written = tripToJson(*reopened);
    EXPECT_EQ(written["supplier_contractor_name"].get<QString>(), created.supplierContractorName);
    EXPECT_EQ(written["supplier_price"].get<double>(), 1200.5);
    EXPECT_NE(stored["supplier_contractor_name"].get<std::string>(), written["supplier_contractor_name"].get<std::string>());

    // It is in the first page, the count, the window read, by id, and gone everywhere once deleted.
    EXPECT_EQ(runTask(other.countTrips()), 1);
    EXPECT_EQ(runTask(other.fetchFirstTripPage()).trips.value(0).id, created.id);
    EXPECT_EQ(runTask(other.fetchTrips()).size(), 1);
    EXPECT_EQ(runTask(other.activeTripForPlates({u"св 1234 ав"_qs})).value_or(Trip{}).id, created.id);
    EXPECT_TRUE(runTask(other.deleteTrip(created.id)));
    EXPECT_EQ(runTask(other.countTrips()), 0);
    EXPECT_TRUE(runTask(other.fetchTrips(true)).isEmpty());
    EXPECT_FALSE(runTask(other.fetchTrip(created.id, true)));
}

// Pages of the table read by offset, after a cursor, and from the far end of a known total give
// the same work orders in the same order, by created time and by number; the first page agrees.
TEST_F(TripsRepositoryTest, TablePagesByOffsetCursorAndFarEndAgree)
{
    const TripSaveValues values = filledValues();
    for (int i = 0; i < 7; ++i)
        runTask(repository->createTripWithNumber(values, u"P-"_qs + QString::number(i)));
    // Two sharing a created time, so that ties are broken by id.
    seed.exec(u"update public.trips set created_at = (select min(created_at) from public.trips where company_id = $1) "
              "where company_id = $1 and trip_number in ('P-3', 'P-4')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const qint64 total = runTask(repository->countTrips());
    ASSERT_EQ(total, 7);
    const auto idsOf = [](const QList<Trip>& trips) {
        QStringList ids;
        for (const Trip& t : trips)
            ids.append(t.id);
        return ids;
    };
    for (const auto& [column, ascending] : {std::pair{u"created_at"_qs, false}, std::pair{u"trip_number"_qs, true},
             std::pair{u"trip_number"_qs, false}}) {
        SCOPED_TRACE(column.toStdString() + (ascending ? " asc" : " desc"));
        const QStringList all = idsOf(runTask(repository->fetchTripPageFromTable(0, 0 + 7, column, ascending)));
        ASSERT_EQ(all.size(), 7);
        QStringList byCursor;
        std::optional<std::pair<QString, QString>> after;
        for (qint64 offset = 0; offset < total; offset += 3) {
            TripTablePageRequest request{.offset = offset, .limit = 3, .column = column, .ascending = ascending, .after = after, .total = std::nullopt};
            const QList<Trip> page = runTask(repository->fetchTripPage(request));
            byCursor += idsOf(page);
            if (!page.isEmpty())
                after = tripTablePageCursor(page.last(), column);
            TripTablePageRequest fromEnd{.offset = offset, .limit = 3, .column = column, .ascending = ascending, .after = std::nullopt, .total = total};
            EXPECT_EQ(idsOf(runTask(repository->fetchTripPage(fromEnd))), all.mid(offset, 3)) << offset;
        }
        EXPECT_EQ(byCursor, all);
    }
    const FirstTripPage first = runTask(repository->fetchFirstTripPage());
    EXPECT_EQ(idsOf(first.trips), idsOf(runTask(repository->fetchTripPageFromTable(0, 7, u"created_at"_qs, false))));
}

// One stop completed moves the work order to in progress, all of them complete it; a stop that
// is not there is refused. The paged list and the dashboard feed follow the changes.
TEST_F(TripsRepositoryTest, StopCompletionListStateAndDashboardFeed)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const Trip one = runTask(repository->setStopCompletion(trip.id, 0, true));
    EXPECT_EQ(one.status, u"in_progress"_qs);
    EXPECT_TRUE(one.activities[0].isCompleted);
    EXPECT_FALSE(one.activities[1].isCompleted);
    EXPECT_TRUE(one.activities[0].completedAt);
    EXPECT_EQ(runTask(repository->setStopCompletion(trip.id, 1, true)).status, u"completed"_qs);
    EXPECT_EQ(runTask(repository->setStopCompletion(trip.id, std::nullopt, false)).status, u"active"_qs);
    try {
        runTask(repository->setStopCompletion(trip.id, 5, true));
        ADD_FAILURE() << "completed a stop that is not there";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"This activity no longer exists. Please reload the work order."_qs);
    }

    TripListController list(*repository);
    runTask(list.refresh());
    EXPECT_EQ(list.state().items.size(), 1);
    EXPECT_EQ(list.state().totalCount, 1);
    EXPECT_FALSE(list.state().hasMore);
    EXPECT_FALSE(list.state().isLoading);
    list.removeWorkOrder(trip.id);
    list.removeWorkOrder(trip.id);
    EXPECT_TRUE(list.state().items.isEmpty());
    EXPECT_EQ(list.state().totalCount, 0);

    const auto options = runTask(repository->fetchColumnFilterOptions(initialWorkOrderListQuery()));
    EXPECT_FALSE(options.isEmpty());

    DashboardTripSnapshotFeed feed(*repository, SystemClock::instance());
    QList<qsizetype> sizes;
    int subscribed = 0;
    QObject::connect(&feed, &DashboardTripSnapshotFeed::snapshot, [&](const QList<Trip>& trips) { sizes.append(trips.size()); });
    QObject::connect(&feed, &DashboardTripSnapshotFeed::subscribed, [&] { ++subscribed; });
    feed.open();
    ASSERT_TRUE(waitUntil([&] { return !sizes.isEmpty() && subscribed == 1; }));
    EXPECT_EQ(sizes.first(), 1);
    runTask(repository->createTripWithUniqueNumber(filledValues()));
    ASSERT_TRUE(waitUntil([&] { return sizes.last() == 2; }));
}

// A typed customer becomes the company's customer and its contact is stored before the write;
// afterwards the lists, the carrier history and the geofences are told. A deleted work order
// leaves the lists through its controller; a failed delete leaves them alone.
TEST_F(TripsRepositoryTest, SaveStepsThroughTheirHooksAndDeletionThroughTheController)
{
    const QString customerId = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Acme Ltd') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    WorkOrderEditorForm form;
    form.customerName = u"acme"_qs;
    form.contractorName = u"Maria"_qs;
    form.isForwarder = true;
    WorkOrderSaveRequest request;
    request.rows = filledValues().stops;
    request.truckPlate = u"CB 1111 AA"_qs;
    QStringList steps;
    WorkOrderSaveHooks hooks;
    hooks.findCustomerMatch = [&](QString typed) -> QCoro::Task<std::optional<Customer>> {
        steps.append(u"party:"_qs + typed);
        Customer acme;
        acme.id = customerId;
        acme.name = u"Acme Ltd"_qs;
        co_return acme;
    };
    hooks.saveContractorContact = [&](ContactToStore contact) -> QCoro::Task<std::optional<CustomerContractor>> {
        steps.append(u"contact:"_qs + contact.customerId + u':' + contact.name.value_or(QString()));
        co_return std::nullopt;
    };
    hooks.syncForwarderCarrierAssets = [&](Trip, std::optional<Trip>,
                                           std::optional<CustomerDriver>) -> QCoro::Task<std::optional<CustomerDriver>> {
        steps.append(u"carrier"_qs);
        co_return std::nullopt;
    };
    hooks.syncArrivalGeofences = [&](const Trip&) -> QCoro::Task<void> {
        steps.append(u"geofences"_qs);
        co_return;
    };
    const Trip saved = saveFromEditor(*repository, form, request, Language::english, hooks);
    EXPECT_EQ(saved.customerId, customerId);
    EXPECT_EQ(saved.customerName, u"Acme Ltd"_qs);
    EXPECT_EQ(steps, (QStringList{u"party:acme"_qs, u"contact:"_qs + customerId + u":Maria"_qs, u"carrier"_qs}));
    steps.clear();
    WorkOrderSaveRequest edit = request;
    edit.editedTripId = saved.id;
    edit.loadedTrip = saved;
    edit.tripNumber = saved.tripNumber;
    form.customerId = customerId;
    form.customerName = u"Acme Ltd"_qs;
    saveFromEditor(*repository, form, edit, Language::english, hooks);
    EXPECT_EQ(steps.last(), u"geofences"_qs);
    EXPECT_FALSE(steps.contains(u"party:acme"_qs));
    // The same carrier, vehicles and driver: the carrier's history is not touched again.
    EXPECT_FALSE(steps.contains(u"carrier"_qs));

    QStringList removed;
    QStringList released;
    repository->setBeforeDelete([&](QString id) -> QCoro::Task<void> {
        released.append(id);
        if (id == u"keep"_qs)
            throw std::runtime_error("geofence service unavailable");
        co_return;
    });
    TripController controller(*repository, [&](const QString& id) { removed.append(id); }, [](const Trip&) {});
    runTask(controller.deleteTrip(u"keep"_qs));
    ASSERT_TRUE(std::holds_alternative<TripStateError>(controller.state()));
    EXPECT_EQ(std::get<TripStateError>(controller.state()).message, u"geofence service unavailable"_qs);
    EXPECT_TRUE(removed.isEmpty());
    runTask(controller.deleteTrip(saved.id));
    EXPECT_TRUE(std::holds_alternative<TripStateDeleted>(controller.state()));
    EXPECT_EQ(removed, QStringList{saved.id});
    EXPECT_EQ(released, (QStringList{u"keep"_qs, saved.id}));
    EXPECT_FALSE(runTask(repository->fetchTrip(saved.id, true)));
}

// The carrier driver that the carrier's history stored after a save goes into the editor's
// picker when the picker still holds the driver picked at the save, or, empty, when the stored
// one is the typed driver of the editor's customer and linked to no worker.
TEST_F(TripsRepositoryTest, TheCarrierDriverStoredAfterASaveIsPickedWhenItIsTheOneInTheForm)
{
    const QString customerId = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Carrier Ltd') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    Customer carrier;
    carrier.id = customerId;
    carrier.name = u"Carrier Ltd"_qs;
    const auto driver = [&](const char* id, const char* name, const char* phone, const char* workerId = nullptr) {
        CustomerDriver d;
        d.id = QString::fromLatin1(id);
        d.customerId = customerId;
        d.name = QString::fromLatin1(name);
        d.phone = QString::fromLatin1(phone);
        if (workerId)
            d.driverId = QString::fromLatin1(workerId);
        return d;
    };
    const struct {
        const char* what;
        std::optional<CustomerDriver> picked;
        CustomerDriver stored;
        std::optional<QString> expectedId;
    } cases[] = {
        {"typed driver stored", std::nullopt, driver("d1", " Georgi ", "+359 1"), u"d1"_qs},
        {"stored one linked to a worker", std::nullopt, driver("d1", "Georgi", "+359 1", "w1"), std::nullopt},
        {"stored one of another name", std::nullopt, driver("d1", "Ivan", "+359 1"), std::nullopt},
        {"stored one with another phone", std::nullopt, driver("d1", "Georgi", "+359 2"), std::nullopt},
        {"picked driver stored again", driver("s1", "Georgi", ""), driver("s1", "Georgi", "+359 1"), u"s1"_qs},
        {"another driver stored", driver("s1", "Georgi", ""), driver("s2", "Georgi", "+359 1"), u"s1"_qs},
    };
    // The editor's fields live while the screen listens to them.
    const auto customerField = account.listen(editorCustomerProvider);
    const auto nameField = account.listen(editorDriverNameProvider);
    const auto phoneField = account.listen(editorDriverPhoneProvider);
    const auto driverPicker = account.listen(editorCustomerDriverProvider);
    for (const auto& c : cases) {
        account.set(editorCustomerProvider, std::optional<Customer>(carrier));
        account.set(editorDriverNameProvider, std::optional<QString>(u"Georgi"_qs));
        account.set(editorDriverPhoneProvider, std::optional<QString>(u" +359 1 "_qs));
        account.set(editorCustomerDriverProvider, c.picked);
        WorkOrderEditorForm form;
        form.isForwarder = true;
        form.customerId = customerId;
        form.customerName = carrier.name;
        form.driverName = u"Georgi"_qs;
        WorkOrderSaveRequest request;
        request.rows = filledValues().stops;
        request.truckPlate = u"CB 2222 AA"_qs;
        std::optional<CustomerDriver> handed;
        WorkOrderSaveHooks hooks;
        hooks.syncForwarderCarrierAssets = [&](Trip, std::optional<Trip>,
                                               std::optional<CustomerDriver> selected) -> QCoro::Task<std::optional<CustomerDriver>> {
            handed = selected;
            co_return c.stored;
        };
        saveFromEditor(*repository, form, request, Language::english, hooks);
        EXPECT_EQ(handed ? std::optional(handed->id) : std::nullopt, c.picked ? std::optional(c.picked->id) : std::nullopt) << c.what;
        const std::optional<CustomerDriver> after = account.read(editorCustomerDriverProvider);
        EXPECT_EQ(after ? std::optional(after->id) : std::nullopt, c.expectedId) << c.what;
        if (after && c.expectedId == c.stored.id)
            EXPECT_EQ(after->phone, c.stored.phone) << c.what;
    }
}

// An invoice's linked work orders come in the order it links them, read by id unless the editor
// was handed them; one that is gone fails the whole load, adds no lines and says so; an editor
// closed meanwhile is left alone.
TEST_F(TripsRepositoryTest, AnInvoicesLinkedWorkOrdersLoadCompletelyOrNotAtAll)
{
    const Trip a = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const Trip b = runTask(repository->createTripWithUniqueNumber(filledValues()));
    Invoice invoice;
    invoice.id = u"inv-1"_qs;
    invoice.tripIds = {b.id};
    InvoiceLineItem line;
    line.tripId = a.id;
    InvoiceLineItem blank;
    blank.tripId = u" "_qs;
    invoice.items = {line, blank, line};
    EXPECT_EQ(invoiceLinkedTripIds(invoice), (QList<QString>{b.id, a.id}));

    QObject screen;
    QStringList steps;
    QStringList reads;
    QList<Trip> added;
    const auto editorFor = [&](std::optional<Invoice> edited, QList<Trip> known) {
        InvoiceLinkedWorkOrdersEditor editor;
        editor.invoice = std::move(edited);
        editor.knownWorkOrders = std::move(known);
        editor.editor = &screen;
        editor.setLoadingLinkedWorkOrders = [&](bool loading) { steps.append(loading ? u"loading"_qs : u"loaded"_qs); };
        editor.addLinesFromWorkOrders = [&](const QList<Trip>& trips, bool isNew) {
            steps.append(isNew ? u"lines:new"_qs : u"lines"_qs);
            added = trips;
        };
        return editor;
    };
    const WorkOrderLookup lookup = [&](QString id) -> QCoro::Task<std::optional<Trip>> {
        reads.append(id);
        auto read = repository->fetchTrip(id);
        co_return co_await std::move(read);
    };
    runTask(loadInvoiceLinkedWorkOrders(editorFor(invoice, {a}), lookup));
    EXPECT_EQ(steps, (QStringList{u"loading"_qs, u"lines"_qs, u"loaded"_qs}));
    EXPECT_EQ(reads, QStringList{b.id});
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].id, b.id);
    EXPECT_EQ(added[1].id, a.id);

    steps.clear();
    runTask(loadInvoiceLinkedWorkOrders(editorFor(std::nullopt, {}), lookup));
    Invoice unlinked;
    runTask(loadInvoiceLinkedWorkOrders(editorFor(unlinked, {}), lookup));
    EXPECT_TRUE(steps.isEmpty());

    runTask(repository->deleteTrip(b.id));
    added.clear();
    Invoice fresh = invoice;
    fresh.id = std::nullopt;
    std::exception_ptr failure;
    try {
        runTask(loadInvoiceLinkedWorkOrders(editorFor(fresh, {}), lookup));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(steps, (QStringList{u"loading"_qs, u"loaded"_qs}));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(describeLinkedWorkOrdersError(failure, Language::english),
        u"Unable to load all linked work orders. The original links are preserved. Retry before editing or saving."_qs);
    EXPECT_EQ(describeLinkedWorkOrdersError(std::make_exception_ptr(std::runtime_error("offline")), Language::bulgarian),
        u"Фактурата не може да бъде подготвена. Оригиналните данни са запазени. Опитайте отново преди редактиране или запазване."_qs);

    // The editor closes while the work orders are read: nothing is marked or added after.
    steps.clear();
    auto closing = std::make_unique<QObject>();
    InvoiceLinkedWorkOrdersEditor gone = editorFor(fresh, {});
    gone.invoice->tripIds = {a.id};
    gone.invoice->items = {};
    gone.editor = closing.get();
    const WorkOrderLookup closingLookup = [&](QString id) -> QCoro::Task<std::optional<Trip>> {
        closing.reset();
        auto read = repository->fetchTrip(id);
        co_return co_await std::move(read);
    };
    runTask(loadInvoiceLinkedWorkOrders(gone, closingLookup));
    EXPECT_EQ(steps, QStringList{u"loading"_qs});
    EXPECT_TRUE(added.isEmpty());
}

// Customers not marked deleted, of the signed-in user's company only.
TEST_F(TripsRepositoryTest, ActiveCustomersAreCountedForTheCompany)
{
    const QString otherCompany = seed.createCompany(u"Counted Elsewhere"_qs);
    for (const auto& [company, name, deleted] : {std::tuple{companyId, "Acme", false}, std::tuple{companyId, "Balkan", false},
             std::tuple{companyId, "Gone Ltd", true}, std::tuple{otherCompany, "Other", false}}) {
        seed.exec(u"insert into public.customers (company_id, name, is_deleted) values ($1, $2, $3)"_qs,
            nlohmann::json::array({company.toStdString(), name, deleted}));
    }
    CustomersRepository customers(*client, encryption.fields);
    EXPECT_EQ(runTask(countActiveCustomers(customers)), 2);
}

TEST_F(TripsRepositoryTest, TypedNumberTakenIsADuplicateAndNotReplaced)
{
    const QString number = monthPrefix() + u"00500"_qs;
    runTask(repository->createTripWithNumber(filledValues(), number));
    try {
        runTask(repository->createTripWithNumber(filledValues(), number));
        ADD_FAILURE() << "saved twice";
    } catch (const DuplicateTripNumberError& e) {
        EXPECT_EQ(e.message(), u"Work order number \""_qs + number + u"\" already exists"_qs);
    }
    EXPECT_EQ(runTask(repository->createTripWithUniqueNumber(filledValues())).tripNumber, monthPrefix() + u"00501"_qs);
}

TEST_F(TripsRepositoryTest, OfTwoEditorsOfOneWorkOrderTheSecondGetsARevisionConflict)
{
    const Trip loaded = runTask(repository->createTripWithUniqueNumber(filledValues()));
    auto colleagueClient = testing::newBackendClient();
    const QString colleague = signIn(*colleagueClient, companyId);
    TripsRepository colleagueRepository(*colleagueClient, encryption.fields, SystemClock::instance());

    TripSaveValues first = filledValues();
    first.driverName = u"Georgi"_qs;
    const Trip saved = runTask(colleagueRepository.updateTrip(first, loaded.id, loaded.tripNumber, loaded.updatedAt, true, true));
    EXPECT_EQ(saved.driverName, u"Georgi"_qs);
    EXPECT_EQ(saved.lastModifiedBy, colleague);

    TripSaveValues second = filledValues();
    second.driverName = u"Stoyan"_qs;
    EXPECT_THROW(runTask(repository->updateTrip(second, loaded.id, loaded.tripNumber, loaded.updatedAt, true, true)),
        RevisionConflictError);
    EXPECT_EQ(runTask(repository->fetchTrip(loaded.id, true))->driverName, u"Georgi"_qs) << "nothing was written";

    // With the revision it has now, the save goes through.
    EXPECT_EQ(runTask(repository->updateTrip(second, loaded.id, loaded.tripNumber, saved.updatedAt, true, true)).driverName,
        u"Stoyan"_qs);
}

TEST_F(TripsRepositoryTest, AnswerLostAfterCommitLeavesOneRow)
{
    seed.fault({{"kind", "drop_after_commit"}, {"method", "POST"}, {"path", "/rest/v1/trips"}});
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
    EXPECT_EQ(created.customerName, u"Acme Logistics"_qs);

    // The same for an update: the re-read finds the write applied.
    seed.fault({{"kind", "drop_after_commit"}, {"method", "PATCH"}, {"path", "/rest/v1/trips"}});
    TripSaveValues changed = filledValues();
    changed.driverName = u"After the drop"_qs;
    EXPECT_EQ(runTask(repository->updateTrip(changed, created.id, created.tripNumber, created.updatedAt, true, true)).driverName,
        u"After the drop"_qs);
}

TEST_F(TripsRepositoryTest, HiddenColumnsMissingRelationAndMissingProcedureFallBack)
{
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    seed.hooks().service().post("/_standin/schema/hide", {{"relation", "trips_dashboard"}});
    seed.hooks().service().post("/_standin/schema/hide", {{"column", "trips.actual_distance"}});
    seed.hooks().service().post("/_standin/schema/hide", {{"function", "complete_invoice_work_orders"}});
    TripsRepository fresh(*client, encryption.fields, SystemClock::instance());
    const QList<Trip> trips = runTask(fresh.fetchTrips());
    ASSERT_EQ(trips.size(), 1);
    EXPECT_FALSE(trips[0].actualDistance);

    runTask(fresh.completeInvoicedWorkOrders({u" "_qs + created.id, created.id, u""_qs}));
    const Trip completed = *runTask(fresh.fetchTrip(created.id, true));
    EXPECT_TRUE(isTripCompleted(completed));
    for (const TripActivity& stop : completed.activities) {
        EXPECT_TRUE(stop.isCompleted);
        EXPECT_TRUE(stop.completedAt);
    }
}

TEST_F(TripsRepositoryTest, ABackendWithoutThePredictiveEtaColumnSavesTheWorkOrderWithoutIt)
{
    const Json withSettings{{"predictive_eta_settings", Json::object()}};
    const struct {
        const char* code;
        const char* message;
        Json row;
        bool missing;
    } cases[] = {
        {"PGRST204", "Could not find the 'predictive_eta_settings' column of 'trips' in the schema cache", withSettings, true},
        {"400", "Could not find the 'predictive_eta_settings' column of 'trips' in the schema cache", withSettings, true},
        {"400", "PGRST204: predictive_eta_settings", withSettings, true},
        {"42703", "column trips.predictive_eta_settings does not exist", withSettings, false},
        {"PGRST204", "Could not find the 'fuel_cost' column of 'trips' in the schema cache", withSettings, false},
        {"PGRST204", "Could not find the 'predictive_eta_settings' column of 'trips' in the schema cache", Json::object(), false},
    };
    for (const auto& c : cases) {
        const BackendException error(QString::fromLatin1(c.code), QString::fromLatin1(c.message));
        EXPECT_EQ(isMissingPredictiveEtaColumnError(error, c.row), c.missing) << c.code << " " << c.message;
    }

    seed.hooks().service().post("/_standin/schema/hide", {{"column", "trips.predictive_eta_settings"}});
    TripSaveValues values = filledValues();
    TripPredictiveEtaSettings eta;
    eta.enabled = true;
    eta.monitoredActivityTypes = {u"unloading"_qs};
    values.predictiveEtaSettings = eta;
    const Trip created = runTask(repository->createTripWithUniqueNumber(values));
    EXPECT_FALSE(created.predictiveEtaSettings);
    values.driverName = u"Without the estimate"_qs;
    const Trip updated = runTask(repository->updateTrip(values, created.id, created.tripNumber, created.updatedAt, true, true));
    EXPECT_EQ(updated.driverName, u"Without the estimate"_qs);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
}

TEST_F(TripsRepositoryTest, InvoiceProcedureCompletesAndAnotherCompanyNeitherReadsNorHears)
{
    auto otherClient = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    signIn(*otherClient, otherCompany);
    TripsRepository other(*otherClient, encryption.fields, SystemClock::instance());
    int ownEvents = 0;
    int otherEvents = 0;
    int ready = 0;
    QObject::connect(repository.get(), &TripsRepository::workOrdersChanged, [&] { ++ownEvents; });
    QObject::connect(&other, &TripsRepository::workOrdersChanged, [&] { ++otherEvents; });
    QObject::connect(repository.get(), &TripsRepository::invalidationFeedReady, [&] { ++ready; });
    QObject::connect(&other, &TripsRepository::invalidationFeedReady, [&] { ++ready; });
    repository->openWorkOrderListInvalidationFeed();
    other.openWorkOrderListInvalidationFeed();
    ASSERT_TRUE(waitUntil([&] { return ready == 2; }));

    QList<std::pair<QString, qsizetype>> released;
    repository->setReleaseStopGeofences([&](QString id, QList<TripActivity> stops) -> QCoro::Task<void> {
        released.append({id, stops.size()});
        co_return;
    });
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    ASSERT_TRUE(waitUntil([&] { return ownEvents >= 1; }));
    runTask(repository->completeInvoicedWorkOrders({created.id}));
    EXPECT_TRUE(isTripCompleted(*runTask(repository->fetchTrip(created.id, true))));
    // The completed stops' geofences are released in the background.
    ASSERT_TRUE(waitUntil([&] { return !released.isEmpty(); }));
    EXPECT_EQ(released, (QList<std::pair<QString, qsizetype>>{{created.id, created.activities.size()}}));
    EXPECT_GT(created.activities.size(), 0);

    // A barrier: the other company's own write arrives after anything it could have heard of ours.
    runTask(other.createTripWithUniqueNumber(filledValues()));
    ASSERT_TRUE(waitUntil([&] { return otherEvents >= 1; }));
    EXPECT_EQ(otherEvents, 1);
    EXPECT_EQ(runTask(other.countTrips()), 1);
    EXPECT_FALSE(runTask(other.fetchTrip(created.id, true)));
    EXPECT_TRUE(runTask(other.fetchTripsByIds({created.id})).isEmpty());
    // Another company naming our id completes nothing of ours.
    runTask(other.completeInvoicedWorkOrders({created.id}));
    EXPECT_EQ(seed.value(u"select last_modified_by::text from public.trips where id = $1"_qs,
                  nlohmann::json::array({created.id.toStdString()})),
        userId);
}

TEST_F(TripsRepositoryTest, RoutePricesAreRecordedOncePerRouteAndSuggestedForASimilarOne)
{
    const Json customer = runTask(client->from(u"customers"_qs).insert(Json{{"name", "Acme"}}).select(u"id"_qs).single().execute());
    TripSaveValues own = filledValues();
    own.isForwarder = false;
    own.customerId = QString::fromStdString(customer["id"].get<std::string>());
    own.pricingConfiguration->isForwarder = false;
    own.pricingConfiguration->calculatedTotal = 950;
    const Trip saved = runTask(repository->createTripWithUniqueNumber(own));
    RoutePriceHistoryService service(*client, SystemClock::instance());
    runTask(recordRoutePriceHistoryAfterSave(service, saved));
    runTask(recordRoutePriceHistoryAfterSave(service, saved));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.route_price_history where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
    const auto suggestion = runTask(service.findSuggestion(u"supplier"_qs, *own.customerId, u"VARNA."_qs, u"sofia"_qs,
        {u"Sofia"_qs, u"varna"_qs}));
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->price, 950.0);
    EXPECT_FALSE(runTask(service.findSuggestion(u"supplier"_qs, *own.customerId, u"Varna"_qs, u"Sofia"_qs,
        {u"Sofia"_qs, u"Plovdiv"_qs, u"Varna"_qs})));
}

TEST_F(TripsRepositoryTest, ForwardedRoutePricesRecordEachSideAboveZeroAndNeedASignedInUser)
{
    const auto party = [&](const char* name) {
        const Json row = runTask(client->from(u"customers"_qs).insert(Json{{"name", name}}).select(u"id"_qs).single().execute());
        return QString::fromStdString(row["id"].get<std::string>());
    };
    const QString carrier = party("Carrier Kft");
    const QString orderer = party("Ordering Ltd");
    RoutePriceHistoryService service(*client, SystemClock::instance());
    const QList<QString> route{u"Sofia"_qs, u"Varna"_qs};
    const auto roles = [&] {
        return seed.value(u"select coalesce(string_agg(counterparty_role || ':' || price::text, ',' order by counterparty_role), '') "
                          "from public.route_price_history where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    };

    // A supplier price of 0, or no supplier: only the carrier side.
    runTask(service.recordForwarderPrices(carrier, u"EUR"_qs, u"Varna"_qs, u"Sofia"_qs, route, 700, 0.0, orderer));
    EXPECT_EQ(roles(), u"carrier:700"_qs);
    runTask(service.recordForwarderPrices(carrier, u"EUR"_qs, u"Varna"_qs, u"Sofia"_qs, route, 720, 900.0, std::nullopt));
    EXPECT_EQ(roles(), u"carrier:720"_qs);
    runTask(service.recordForwarderPrices(carrier, u"EUR"_qs, u"Varna"_qs, u"Sofia"_qs, route, 720, 900.0, orderer));
    EXPECT_EQ(roles(), u"carrier:720,supplier:900"_qs);
    const auto carrierPrice = runTask(service.findSuggestion(u"carrier"_qs, carrier, u"Varna"_qs, u"Sofia"_qs, route));
    ASSERT_TRUE(carrierPrice);
    EXPECT_EQ(carrierPrice->pricingType, u"rateBased"_qs);
    EXPECT_EQ(carrierPrice->currency, u"EUR"_qs);

    runTask(client->auth().signOut());
    try {
        runTask(service.findSuggestion(u"carrier"_qs, carrier, u"Varna"_qs, u"Sofia"_qs, route));
        FAIL() << "a lookup without a signed-in user went through";
    } catch (const RoutePriceHistoryError& e) {
        EXPECT_EQ(e.toString(), u"RoutePriceHistoryError: Cannot access route price history without an authenticated user."_qs);
    }
}

TEST_F(TripsRepositoryTest, TheDefaultCommentTemplateIsTheOneChangedLastAndUsesAreCounted)
{
    CommentTemplateRepository templates(*client);
    EXPECT_FALSE(runTask(templates.fetchDefaultCommentTemplate()));
    const auto add = [&](const char* name, bool isDefault) {
        return runTask(client->from(u"comment_templates"_qs)
                           .insert(Json{{"name", name}, {"content", "<p>Terms</p>"}, {"is_default", isDefault},
                               {"company_id", companyId.toStdString()}})
                           .select(u"*"_qs)
                           .single()
                           .execute());
    };
    add("Older default", true);
    const Json newer = add("Newer default", true);
    add("Not default", false);
    const std::optional<CommentTemplate> chosen = runTask(templates.fetchDefaultCommentTemplate());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, u"Newer default"_qs);
    EXPECT_EQ(chosen->usageCount, 0);
    EXPECT_EQ(templates.companyColumnSupported(), true);

    runTask(templates.incrementUsage(chosen->id));
    seed.hooks().service().post("/_standin/schema/hide", {{"function", "increment_template_usage"}});
    runTask(templates.incrementUsage(chosen->id)); // through the read-and-write fallback
    seed.hooks().service().post("/_standin/schema/hide", {{"function", "increment_template_usage"}, {"hidden", false}});
    const QList<CommentTemplate> all = runTask(templates.fetchTemplates());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.first().name, u"Newer default"_qs) << "the most used first";
    EXPECT_EQ(all.first().usageCount, 2);
    EXPECT_EQ(QString::fromStdString(newer["id"].get<std::string>()), all.first().id);
}

TEST_F(TripsRepositoryTest, EditorSaveDrawsTheNumberAndRefusesToOverwriteAColleaguesSave)
{
    WorkOrderEditorForm form;
    form.customerName = u"  Acme  "_qs;
    form.paymentTerms = u"custom"_qs;
    form.customPaymentTerms = u"21"_qs;
    form.pricing.ratePrice = 800;
    form.arrivalNotifications.enabled = true;
    form.arrivalNotifications.emailNotification = true;
    form.arrivalNotifications.notifyEmails = {u" Ops@Acme.BG "_qs, u""_qs, u"ops@acme.bg"_qs};
    WorkOrderSaveRequest request;
    request.rows = filledValues().stops;
    request.truckPlate = u"CB 7777 XX"_qs;

    // The driver actions need a truck; the Save action keeps an empty plate.
    WorkOrderSaveRequest noTruck = request;
    noTruck.truckPlate.clear();
    try {
        saveFromEditor(*repository, form, noTruck);
        ADD_FAILURE() << "saved without a truck";
    } catch (...) {
        EXPECT_EQ(workOrderSaveErrorMessage(std::current_exception(), Language::english),
            u"Error saving work order: Bad state: A truck ID or truck plate number is required to save a work order"_qs);
    }

    const Trip saved = saveFromEditor(*repository, form, request);
    EXPECT_EQ(saved.tripNumber, monthPrefix() + u"00001"_qs);
    EXPECT_EQ(saved.customerName, u"Acme"_qs);
    EXPECT_EQ(saved.customerId, seed.value(u"select id::text from public.customers where company_id = $1 and name = 'Acme'"_qs,
                                    nlohmann::json::array({companyId.toStdString()})))
        << "created for the typed name";
    // As the editor's customer picker holds it after the save.
    form.customerId = saved.customerId;
    EXPECT_EQ(saved.paymentTermDays, 21);
    EXPECT_EQ(saved.pricingConfiguration->calculatedTotal, 800.0);
    EXPECT_EQ(saved.arrivalGeofenceSettings->notifyEmails, QList<QString>{u"ops@acme.bg"_qs});
    EXPECT_EQ(saved.arrivalGeofenceSettings->emailSenderUserId, userId);

    // Two editors hold the same work order; the colleague saves first.
    auto colleagueClient = testing::newBackendClient();
    signIn(*colleagueClient, companyId);
    TripsRepository colleague(*colleagueClient, encryption.fields, SystemClock::instance());
    WorkOrderSaveRequest edit = request;
    edit.editedTripId = saved.id;
    edit.loadedTrip = saved;
    edit.tripNumber = saved.tripNumber;
    WorkOrderEditorForm theirs = form;
    theirs.driverName = u"Colleague's driver"_qs;
    saveFromEditor(colleague, theirs, edit);

    WorkOrderEditorForm mine = form;
    mine.driverName = u"My driver"_qs;
    try {
        saveFromEditor(*repository, mine, edit, Language::bulgarian);
        ADD_FAILURE() << "overwrote the colleague's save";
    } catch (const RevisionConflictError&) {
        EXPECT_EQ(workOrderSaveErrorMessage(std::current_exception(), Language::bulgarian),
            u"Заявката е променена от друг потребител. Заредете я отново преди запис."_qs);
    }
    EXPECT_EQ(runTask(repository->fetchTrip(saved.id, true))->driverName, u"Colleague's driver"_qs);
}

// The table search's two reads: by exact number, and by created-date bounds and statuses, read in
// pages of 500 and decrypted.
TEST_F(TripsRepositoryTest, TableSearchReadsByNumberAndByDatesAndStatuses)
{
    const TripSaveValues values = filledValues();
    for (const char* number : {"S-1", "S-2", "S-3"})
        runTask(repository->createTripWithNumber(values, QString::fromLatin1(number)));
    const auto set = [&](const char* number, const char* status, const char* created) {
        seed.exec(u"update public.trips set status = $2, created_at = $3 where company_id = $1 and trip_number = $4"_qs,
                  nlohmann::json::array({companyId.toStdString(), status, created, number}));
    };
    set("S-1", "draft", "2026-11-30T23:59:59Z");
    set("S-2", "completed", "2026-12-01T00:00:00Z");
    set("S-3", "cancelled", "2026-12-05T10:00:00Z");

    const QList<Trip> byNumber = runTask(repository->fetchTripsByTripNumber(u"S-2"_qs));
    ASSERT_EQ(byNumber.size(), 1);
    EXPECT_EQ(byNumber[0].customerName, u"Acme Logistics"_qs) << "decrypted";
    EXPECT_TRUE(runTask(repository->fetchTripsByTripNumber(u"s-2"_qs)).isEmpty());

    const auto numbers = [&](WorkOrderSearchFilters filters, QStringList statuses) {
        QStringList out;
        for (const Trip& trip : runTask(repository->fetchTripsForSearch(companyId, filters, statuses)))
            out << trip.tripNumber;
        return out;
    };
    const auto at = [](const char* iso) { return Instant::parseIso(QString::fromLatin1(iso)).value(); };
    WorkOrderSearchFilters filters;
    EXPECT_EQ(numbers(filters, {}), (QStringList{u"S-3"_qs, u"S-2"_qs, u"S-1"_qs}));
    filters.dateTo = at("2026-12-01T00:00:00Z");
    EXPECT_EQ(numbers(filters, {}), QStringList{u"S-1"_qs}) << "the upper bound is exclusive";
    filters.dateTo.reset();
    filters.dateFrom = at("2026-12-01T00:00:00Z");
    EXPECT_EQ(numbers(filters, {}), (QStringList{u"S-3"_qs, u"S-2"_qs}));
    filters.dateFrom.reset();
    EXPECT_EQ(numbers(filters, {u"draft"_qs, u"active"_qs, u"in_progress"_qs}), QStringList{u"S-1"_qs});
    filters.showOnlyCompleted = true;
    EXPECT_EQ(numbers(filters, {}), QStringList{u"S-2"_qs});
    EXPECT_TRUE(numbers(filters, {u"cancelled"_qs}).isEmpty()) << "the chip with the cancelled filter matches nothing";

    // Exactly 500 matches: a second page comes back empty and all 500 are there.
    seed.exec(u"insert into public.trips (company_id, trip_number, status, created_at) "
              "select $1, 'G-' || g, 'completed', now() - g * interval '1 minute' from generate_series(1, 499) g"_qs,
              nlohmann::json::array({companyId.toStdString()}));
    EXPECT_EQ(runTask(repository->fetchTripsForSearch(companyId, filters)).size(), 500);
}

} // namespace
} // namespace quorvane
