// What the work-order editor's save builds on the repository, against the real local backend: the
// save through its steps (the typed customer and its contact, the carrier's history, the
// geofences) and the deletion through the controller, the carrier driver picked after a save, and
// a save numbered by the server that refuses to overwrite a colleague's.

#include "core/backend/RevisionCheckedWrite.h"
#include "domain/catalogue/DomainErrors.h"
#include "testing/TestSupport.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/tests/SaveStepsFake.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

namespace quorvane {
namespace {

using testing::TripsRepositoryTest;
using testing::filledValues;
using testing::runTask;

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
    // The customers' store and the steps after the write note what they were asked.
    class NotedCustomers : public WorkOrderSaveCustomers {
    public:
        NotedCustomers(ProviderContainer& account, QStringList& steps, QString customerId)
            : WorkOrderSaveCustomers(account), m_steps(steps), m_customerId(std::move(customerId))
        {
        }
        QCoro::Task<std::optional<Customer>> findCustomerMatch(QString typed) override
        {
            m_steps.append(u"party:"_qs + typed);
            Customer acme;
            acme.id = m_customerId;
            acme.name = u"Acme Ltd"_qs;
            co_return acme;
        }
        QCoro::Task<std::optional<CustomerContractor>> saveContractorContact(ContactToStore contact) override
        {
            m_steps.append(u"contact:"_qs + contact.customerId + u':' + contact.name.value_or(QString()));
            co_return std::nullopt;
        }
        QCoro::Task<QList<CustomerContractor>> loadContractors(QString) override { co_return {}; }

    private:
        QStringList& m_steps;
        QString m_customerId;
    };
    class NotedSteps : public testing::SaveStepsFake {
    public:
        explicit NotedSteps(QStringList& steps) : m_steps(steps) {}
        QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip, std::optional<Trip>,
            std::optional<CustomerDriver>) override
        {
            m_steps.append(u"carrier"_qs);
            co_return std::nullopt;
        }
        QCoro::Task<void> syncArrivalGeofences(const Trip&) override
        {
            m_steps.append(u"geofences"_qs);
            co_return;
        }

    private:
        QStringList& m_steps;
    };
    const auto hooks = std::make_shared<NotedSteps>(steps);
    const auto customers = std::make_shared<NotedCustomers>(account, steps, customerId);
    const Trip saved = saveFromEditor(*repository, form, request, Language::english, hooks, customers);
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
    saveFromEditor(*repository, form, edit, Language::english, hooks, customers);
    EXPECT_EQ(steps.last(), u"geofences"_qs);
    EXPECT_FALSE(steps.contains(u"party:acme"_qs));
    // The same carrier, vehicles and driver: the carrier's history is not touched again.
    EXPECT_FALSE(steps.contains(u"carrier"_qs));

    QStringList released;
    repository->setBeforeDelete([&](QString id) -> QCoro::Task<void> {
        released.append(id);
        if (id == u"keep"_qs)
            throw std::runtime_error("geofence service unavailable");
        co_return;
    });
    auto effects = std::make_shared<testing::RecordingTripEffects>();
    TripController controller(*repository, effects);
    const QStringList& removed = effects->removed;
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
        // Hands over the picked driver and answers the case's stored one.
        class StoringSteps : public testing::SaveStepsFake {
        public:
            StoringSteps(std::optional<CustomerDriver>& handed, CustomerDriver stored) : m_handed(handed), m_stored(std::move(stored)) {}
            QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip, std::optional<Trip>,
                std::optional<CustomerDriver> selected) override
            {
                m_handed = selected;
                co_return m_stored;
            }

        private:
            std::optional<CustomerDriver>& m_handed;
            CustomerDriver m_stored;
        };
        const auto hooks = std::make_shared<StoringSteps>(handed, c.stored);
        saveFromEditor(*repository, form, request, Language::english, hooks);
        EXPECT_EQ(handed ? std::optional(handed->id) : std::nullopt, c.picked ? std::optional(c.picked->id) : std::nullopt) << c.what;
        const std::optional<CustomerDriver> after = account.read(editorCustomerDriverProvider);
        EXPECT_EQ(after ? std::optional(after->id) : std::nullopt, c.expectedId) << c.what;
        if (after && c.expectedId == c.stored.id) {
            EXPECT_EQ(after->phone, c.stored.phone) << c.what;
        }
    }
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
    TripsRepository colleague(*colleagueClient, encryption.fields, testing::systemClock());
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

} // namespace
} // namespace quorvane
