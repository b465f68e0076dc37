// The editor's start on the real local backend: a saved work order loads into every field from a
// fresh read (a colleague's save since the cached copy is what the editor sees, and the editor's
// save then passes the revision check), a second load overtakes the first, a new form takes the
// default comment without counting it as a change, and the party picker's contact lists keep the
// last request's answer.

#include "core/backend/BackendErrors.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/PreferenceStore.h"
#include "domain/customers/CustomersRepository.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/WaitUntil.h"
#include "work_orders/editor/TripEditorStart.h"
#include "work_orders/editor/WorkOrderPartiesStepState.h"
#include "work_orders/records/ForwarderDefault.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/tests/TripsRepositoryFixture.h"
#include "work_orders/tests/EditorHostFake.h"
#include "testing/ExpectedWarnings.h"

namespace quorvane::testing {
namespace {

// Tests drive a real TripEditorStart and then look at what its services left in `errors`, `recent`
// and `usedTemplates`. Services refers back to the fixture, so an editor start must not outlive
// its test.
class EditorStartTest : public TripsRepositoryTest {
protected:
    // The fixture's messages, recent records, forwarder default and comment templates; an import
    // runs `import`, when it is given.
    class Services : public TripEditorStartServices {
    public:
        // The look-ups use the customers repository of the fixture's account, the same one that
        // the contact test writes its customers through.
        explicit Services(EditorStartTest& test, std::function<QCoro::Task<void>()> import = {})
            : TripEditorStartServices(test.account, customerRecordLookups(test.account.read(customersRepositoryProvider))),
              m_test(test),
              m_import(std::move(import))
        {
        }
        void showError(const QString& text) override { m_test.errors.append(text); }
        void rememberRecent(const QString& id) override { m_test.recent.append(id); }
        ForwarderDefaultNotifier& forwarderDefault() override { return m_test.forwarderDefault; }
        // A copy: QCoro moves from what co_return names.
        QCoro::Task<std::optional<CommentTemplate>> loadDefaultComment() override
        {
            co_return std::optional<CommentTemplate>(m_test.defaultComment);
        }
        QCoro::Task<void> recordTemplateUse(QString id) override
        {
            m_test.usedTemplates.append(id);
            co_return;
        }
        QCoro::Task<bool> applyImport(int) override
        {
            // An empty std::function throws when called, so a start without an import answers that
            // nothing was applied.
            if (!m_import)
                co_return false;
            // An exception from the import passes through this co_await to the caller, which is
            // how a test drives a failed import.
            co_await m_import();
            co_return true;
        }

    private:
        EditorStartTest& m_test;
        // Held here for as long as the services live: a coroutine lambda reaches its captures
        // through the closure object, which must still exist when the coroutine resumes.
        std::function<QCoro::Task<void>()> m_import;
    };
    // A new object on each call, but all of them write into the same fixture lists. Two starts in
    // one test therefore share `errors`.
    std::unique_ptr<TripEditorStartServices> services(std::function<QCoro::Task<void>()> import = {})
    {
        return std::make_unique<Services>(*this, std::move(import));
    }
    // The host works on the fixture's draft, and the tests pass that same draft to
    // TripEditorStart. With two different drafts the loaded stops would not show up in the editor.
    std::shared_ptr<TripEditorHost> editorHooks() { return std::make_shared<testing::DraftEditorHost>(draft); }

    // Must stay above forwarderDefault, whose initializer takes a factory from it; members are
    // initialized in the order of declaration.
    MemoryPreferenceStore preferences;
    ForwarderDefaultNotifier forwarderDefault{preferences.factory()};
    RouteDraftController draft{systemClock()};
    // Empty unless a test sets it, which stands for a company without a default comment.
    std::optional<CommentTemplate> defaultComment;
    QStringList usedTemplates;
    QStringList errors;
    QStringList recent;
};

// Follows one record through three revisions: created, changed by a colleague, then saved by the
// editor. The repository's cached copy is the first, so an editor that trusted the cache would
// show the old driver and hold an outdated revision.
TEST_F(EditorStartTest, ASavedWorkOrderLoadsFreshAndSavesUnderTheRevisionCheck)
{
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    ASSERT_TRUE(runTask(repository->fetchTrip(created.id))); // now in the by-id cache

    // A colleague saves it meanwhile, through a client of their own.
    auto colleagueClient = newBackendClient();
    // The same company as the fixture's user, so both clients work on the same record.
    signIn(*colleagueClient, companyId);
    // Keys of their own: the encryption service answers for one signed-in user.
    TestEncryption colleagueEncryption;
    TripsRepository colleague(*colleagueClient, colleagueEncryption.fields, systemClock());
    TripSaveValues changed = filledValues();
    // The two changes test different things: the new driver shows that the load is fresh, and the
    // emptied comment shows that an empty text arrives in the form as no value.
    changed.driverName = u"Stoyan"_qs;
    changed.additionalComments = QString();
    // The update names the revision it started from, created.updatedAt. The record then carries
    // theirs.updatedAt, while the copy cached above still has the older one.
    const Trip theirs = runTask(colleague.updateTrip(changed, created.id, created.tripNumber, created.updatedAt, true, true));

    TripEditorState editor(account, created.id, editorHooks());
    TripEditorStart start(editor, *repository, &draft, Language::english, services());
    ASSERT_TRUE(runTask(start.startEditing(created.id))) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(recent, QStringList{created.id});
    EXPECT_FALSE(editor.isInitializing);
    // Filling the fields from the record must not look like the user's own edits, so the form has
    // to match its baseline once the load is done.
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_TRUE(account.read(editorLoadedForEditProvider));
    EXPECT_FALSE(account.read(routeRecalculationPendingProvider));
    EXPECT_EQ(editor.keptTrip->updatedAt, theirs.updatedAt) << "the colleague's revision, not the cached one";

    struct Field {
        const char* name;
        QString actual;
        QString expected;
    };
    // Gives an unset value a text of its own, so that "no value" and "empty string" cannot pass
    // for each other. The comment row in the table depends on this.
    const auto text = [](const std::optional<QString>& v) { return v.value_or(u"<none>"_qs); };
    // One row per field, so that a failure names the field and the rest are still compared. The
    // stops are read with value(), which yields an empty default for a missing entry: too short a
    // list fails the comparison and does not stop the test.
    const Field fields[] = {
        {"number", editor.tripNumberText, created.tripNumber},
        {"driver", text(account.read(editorDriverNameProvider)), u"Stoyan"_qs},
        {"driver phone", text(account.read(editorDriverPhoneProvider)), u"+359 888 000 111"_qs},
        {"truck plate", text(account.read(editorTruckPlateProvider)), created.truckPlateNumber},
        {"trailer plate", text(account.read(editorTrailerPlateProvider)), u"CB 0001 EE"_qs},
        {"customer", text(account.read(editorCustomerNameProvider)), u"Acme Logistics"_qs},
        {"supplier", text(account.read(editorSupplierNameProvider)), u"Carrier OOD"_qs},
        {"supplier order", text(account.read(editorSupplierOrderNumberProvider)), u"PO-77"_qs},
        {"supplier terms", text(account.read(editorSupplierPaymentTermsProvider)), u"30"_qs},
        {"client terms", text(account.read(editorClientPaymentTermsProvider)), u"45"_qs},
        {"contact", text(account.read(editorContractorNameProvider)), u"Maria"_qs},
        {"supplier contact", text(account.read(editorSupplierContractorEmailProvider)), u"ivan@carrier.bg"_qs},
        {"empty comment is none", text(account.read(editorCommentsProvider)), u"<none>"_qs},
        {"first stop", draft.rows().value(0).address, u"Sofia"_qs},
        {"second stop", editor.stopAddressTexts.value(1), u"Varna"_qs},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.name;
    EXPECT_TRUE(account.read(editorIsForwarderProvider));
    const PricingConfiguration pricing = account.read(editorPricingProvider);
    EXPECT_DOUBLE_EQ(pricing.supplierPrice, 1200.5);
    EXPECT_DOUBLE_EQ(pricing.clientPrice, 900.0);
    // Here the supplier's price less the client's: 1200.5 - 900.0 = 300.5.
    EXPECT_DOUBLE_EQ(pricing.profit, 300.5);
    EXPECT_EQ(account.read(editorGoodsProvider).size(), 1);
    EXPECT_EQ(account.read(editorArrivalNotificationsProvider).radiusMeters, 1500);

    // The editor's save goes through under the revision it loaded.
    WorkOrderSaveRequest request;
    request.rows = editor.keptTrip->activities;
    // Brings the loaded revision into the save; keptTrip holds the colleague's, as checked above.
    request.loadedTrip = editor.keptTrip;
    request.editedTripId = editor.tripId;
    request.tripNumber = editor.tripNumberText;
    request.truckPlate = account.read(editorTruckPlateProvider).value_or(QString());
    request.trailerPlate = account.read(editorTrailerPlateProvider).value_or(QString());
    // The edit goes into the provider and not into the request, so the saved name shows that
    // formValues() reads the form as it stands now.
    account.set(editorDriverNameProvider, std::optional<QString>(u"Georgi"_qs));
    // This save also moves the record past theirs.updatedAt, which is why the colleague's repeated
    // update below is refused.
    const Trip saved = saveFromEditor(*repository, editor.formValues(), request);
    EXPECT_EQ(saved.driverName, u"Georgi"_qs);

    // The copy the editor held before that save is stale now: saving from it is refused.
    EXPECT_THROW(runTask(colleague.updateTrip(changed, created.id, created.tripNumber, theirs.updatedAt, true, true)),
        RevisionConflictError);
}

// Covers three ways in which a load ends with false: overtaken by a later one, no such record, and
// the editor left meanwhile. Of these, the missing record alone leaves a message.
TEST_F(EditorStartTest, ASecondLoadOvertakesTheFirstAndAMissingOneFails)
{
    TripSaveValues a = filledValues();
    a.driverName = u"First"_qs;
    TripSaveValues b = filledValues();
    b.driverName = u"Second"_qs;
    // The second record differs from the first in being no forwarder's and having no pricing, so
    // anything left over from the first load would show.
    b.isForwarder = false;
    b.pricingConfiguration.reset();
    const Trip first = runTask(repository->createTripWithUniqueNumber(a));
    const Trip second = runTask(repository->createTripWithUniqueNumber(b));

    TripEditorState editor(account, std::nullopt, editorHooks());
    TripEditorStart start(editor, *repository, &draft, Language::bulgarian, services());
    // Optional, so that "not finished yet" can be told from "finished with false".
    std::optional<bool> firstResult;
    // Started but not awaited, so that the second load begins while this one is still under way.
    // The lambda captures by reference, so the test has to wait for its result before these locals
    // go.
    startOwnedTask(editor.ticket(), u"firstLoad"_qs, [&]() -> QCoro::Task<void> { firstResult = co_await start.loadTrip(first.id); });
    const bool secondResult = runTask(start.loadTrip(second.id));
    // The overtaken load must run to its end before the form is checked; otherwise a late write
    // from it would go unnoticed.
    ASSERT_TRUE(waitUntil([&] { return firstResult.has_value(); }));
    EXPECT_FALSE(*firstResult);
    EXPECT_TRUE(secondResult);
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Second"_qs);
    EXPECT_EQ(editor.tripNumberText, second.tripNumber);
    // No pricing block: the default one with the record's values, recalculated.
    EXPECT_FALSE(account.read(editorIsForwarderProvider));
    EXPECT_EQ(account.read(editorPricingProvider).currency, u"EUR"_qs);
    // Being overtaken is not a failure and shows the user nothing.
    EXPECT_TRUE(errors.isEmpty());

    // retry() takes no id and loads the one the editor holds, so an id without a record makes it
    // fail.
    editor.tripId = u"00000000-0000-0000-0000-000000000000"_qs;
    EXPECT_FALSE(runTask(start.retry()));
    // The lead-in follows the start's language, Bulgarian here, and the cause is appended as it
    // was raised.
    EXPECT_EQ(errors.join(u'|').toStdString(), "Грешка при зареждане на заявката: Trip not found");
    EXPECT_EQ(editor.loadFailureText, errors.first());
    EXPECT_FALSE(editor.isInitializing);
    EXPECT_FALSE(editor.hasUnsavedChanges()) << "a failed load asks nothing on leaving";

    // Leaving during a load shows nothing.
    std::optional<bool> left;
    startOwnedTask(editor.ticket(), u"leftLoad"_qs, [&]() -> QCoro::Task<void> { left = co_await start.loadTrip(first.id); });
    // The editor is left while the load is still waiting for its answer. The load has to notice
    // this when it resumes and give up.
    editor.unmount();
    ASSERT_TRUE(waitUntil([&] { return left.has_value(); }));
    EXPECT_FALSE(*left);
    // The one message is still that of the failed retry.
    EXPECT_EQ(errors.size(), 1);
}

// A new form is filled from two defaults, the comment template and the device's forwarder setting,
// and neither may make it look edited. The second half checks that a form already changed is left
// alone, and the last that it can be saved.
TEST_F(EditorStartTest, ANewFormTakesTheDefaultCommentWithoutAChange)
{
    defaultComment = CommentTemplate{.id = u"tpl-1"_qs, .name = u"Default"_qs, .content = u"Call before arrival"_qs};
    // Stored before startAdding() runs, because the form takes the default over during the start.
    preferences.values.insert(QString::fromLatin1(kForwarderDefaultPreference), true);
    TripEditorState editor(account, std::nullopt, editorHooks());
    TripEditorStart start(editor, *repository, &draft, Language::english, services());
    runTask(start.startAdding());
    EXPECT_EQ(account.read(editorCommentsProvider), u"Call before arrival"_qs);
    EXPECT_TRUE(account.read(editorIsForwarderProvider)) << "the device's forwarder default";
    // The forwarder flag lives both in its own provider and in the pricing, and the two have to
    // agree.
    EXPECT_TRUE(account.read(editorPricingProvider).isForwarder);
    EXPECT_FALSE(editor.isInitializing);
    EXPECT_FALSE(editor.hasUnsavedChanges());
    // The use of the template may be recorded after startAdding() has returned, so the test waits
    // for it.
    ASSERT_TRUE(waitUntil([&] { return usedTemplates.size() == 1; }));

    // A form changed before the template arrives keeps its own comment.
    account.set(editorCustomerNameProvider, std::optional<QString>(u"Acme"_qs));
    // Emptied so that a template applied by mistake would be visible. The customer's name set
    // above is what makes the form no longer pristine.
    account.set(editorCommentsProvider, std::optional<QString>());
    runTask(start.applyDefaultCommentIfPristine());
    EXPECT_EQ(account.read(editorCommentsProvider), std::nullopt);

    // Filled and saved as a new work order.
    account.set(editorTruckPlateProvider, std::optional<QString>(u"CB 7777 AA"_qs));
    // No loadedTrip and no editedTripId, unlike the request in the first test, so this save
    // creates a work order.
    WorkOrderSaveRequest request;
    request.rows = filledValues().stops;
    request.truckPlate = u"CB 7777 AA"_qs;
    const Trip saved = saveFromEditor(*repository, editor.formValues(), request);
    EXPECT_EQ(saved.customerName, u"Acme"_qs);
    EXPECT_TRUE(saved.isForwarder);
}

TEST_F(EditorStartTest, AnImportFillsAPreparedFormAndCountsAsUnsaved)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Applying an extracted work order failed:"));
    defaultComment = CommentTemplate{.id = u"tpl-1"_qs, .content = u"Default"_qs};
    QStringList stages;
    bool busyWhileApplying = false;
    // The import lambda is written before the editor exists, so it reaches it through this
    // pointer. It is set before the start runs and read while the import does.
    TripEditorState* editing = nullptr;
    // Runs in the middle of the import and records what the user would see then: the busy flag and
    // the stage texts. It also fills one field, to show later that the import's value survives.
    const auto import = [&]() -> QCoro::Task<void> {
        busyWhileApplying = account.read(importInProgressProvider);
        stages.append(editing->loadingStageTitle + u" / "_qs + editing->loadingStageDetail.value_or(QString()));
        account.set(editorCustomerNameProvider, std::optional<QString>(u"Imported Ltd"_qs));
        co_return;
    };
    TripEditorState editor(account, std::nullopt, editorHooks());
    editing = &editor;
    TripEditorStart start(editor, *repository, &draft, Language::bulgarian, services(import));
    // The file's bytes do not matter here, as the fixture's applyImport() ignores its argument and
    // runs the lambda.
    runTask(start.startImporting(QueuedDocumentImport{{}, QByteArray("%PDF"), u"order.pdf"_qs}));
    EXPECT_TRUE(busyWhileApplying);
    EXPECT_EQ(stages, QStringList{u"Отваряне на заявката… / Подготвяне на импортирания документ."_qs});
    // Raised while the import ran, as recorded above, and lowered again by the time the start
    // returns.
    EXPECT_FALSE(account.read(importInProgressProvider));
    EXPECT_TRUE(editor.importApplied);
    EXPECT_FALSE(editor.isInitializing);
    EXPECT_TRUE(editor.hasUnsavedChanges()) << "an applied import is unsaved until it is saved";
    EXPECT_EQ(account.read(editorCommentsProvider), u"Default"_qs);
    EXPECT_EQ(account.read(editorCustomerNameProvider), u"Imported Ltd"_qs);

    // A queued document applies only while its file is still selected; a failure clears the flag.
    editor.captureBaseline();
    editor.setSelectedFiles({u"/tmp/cmr.pdf"_qs});
    // The selected file is cmr.pdf while the queued document belongs to order.pdf, so it is turned
    // away, although the import itself would have succeeded. The single message expected at the
    // end shows that this happens silently.
    EXPECT_FALSE(runTask(start.applyQueuedDocumentImport(QueuedDocumentImport{{}, QByteArray("x"), u"o.pdf"_qs}, u"/tmp/order.pdf"_qs)));
    EXPECT_FALSE(editor.importApplied);
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // error therefore appears when the task is awaited and not when it is created.
    const auto failing = []() -> QCoro::Task<void> {
        throw StateError(u"The document could not be read"_qs);
        co_return;
    };
    TripEditorStart failingStart(editor, *repository, &draft, Language::english, services(failing));
    // This time the path matches the selected file, so the import runs and fails. The selection
    // stays as it was and the busy flag is lowered on this path too.
    EXPECT_FALSE(runTask(failingStart.applyQueuedDocumentImport(QueuedDocumentImport{{}, QByteArray("x"), u"o.pdf"_qs}, u"/tmp/cmr.pdf"_qs)));
    EXPECT_EQ(editor.primaryFile, u"/tmp/cmr.pdf"_qs);
    EXPECT_FALSE(account.read(importInProgressProvider));
    EXPECT_FALSE(editor.importApplied);
    EXPECT_EQ(errors.join(u'|'), u"Failed to apply OCR data. Please try again."_qs) << "the fixed text, not the cause";
}

// Two requests for contacts overlap, as when the user picks one supplier and then quickly another.
// The list, the chosen contact and the loading flag must all belong to the last pick, whichever
// answer arrives first.
TEST_F(EditorStartTest, ContactListsKeepTheLastRequestsAnswer)
{
    CustomersRepository& customers = account.read(customersRepositoryProvider);
    Customer a;
    a.name = u"Supplier A"_qs;
    // The spaces around the name are there on purpose: the fallback at the end expects "Boss A"
    // without them.
    a.responsiblePerson = u" Boss A "_qs;
    a.phoneNumber = u"+359 1"_qs;
    Customer b = a;
    b.name = u"Supplier B"_qs;
    const Customer storedA = runTask(customers.createCustomer(a));
    const Customer storedB = runTask(customers.createCustomer(b));
    // The contacts have different names, so the name in the list tells whose answer was kept.
    runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Ana"_qs, storedA.id, u"ana@a.bg"_qs, u"+359 2"_qs));
    runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Boris"_qs, storedB.id, std::nullopt, std::nullopt));

    // Needed here for its ticket, which owns the background task; the contact lists live in the
    // parties state.
    TripEditorState editor(account, std::nullopt, editorHooks());
    WorkOrderPartiesStepState parties(account);
    account.set(editorSupplierProvider, std::optional<Customer>(storedA));
    bool aDone = false;
    startOwnedTask(editor.ticket(), u"contactsA"_qs, [&]() -> QCoro::Task<void> {
        co_await parties.loadSupplierContacts(storedA.id, true, storedA);
        aDone = true;
    });
    // The flag is up as soon as the task has started, before any answer has come.
    EXPECT_TRUE(parties.supplierContactsLoading);
    account.set(editorSupplierProvider, std::optional<Customer>(storedB));
    runTask(parties.loadSupplierContacts(storedB.id, true, storedB));
    // A's request has to finish before the checks, since a late answer is what could overwrite B's
    // list.
    ASSERT_TRUE(waitUntil([&] { return aDone; }));
    ASSERT_EQ(parties.supplierContacts.size(), 1);
    EXPECT_EQ(parties.supplierContacts.first().contractorName, u"Boris"_qs) << "A's list never appears";
    EXPECT_EQ(account.read(editorSupplierContractorNameProvider), u"Boris"_qs);
    EXPECT_EQ(parties.supplierContactNameText, u"Boris"_qs);
    EXPECT_FALSE(parties.supplierContactsLoading);

    // The carrier side: the saved contact chosen; a party without contacts falls back to its
    // responsible person.
    account.set(editorCustomerProvider, std::optional<Customer>(storedA));
    runTask(parties.loadCarrierContacts(storedA.id, true, storedA));
    EXPECT_EQ(account.read(editorContractorIdProvider), parties.carrierContacts.first().id);
    EXPECT_EQ(account.read(editorContractorEmailProvider), u"ana@a.bg"_qs);
    // A copy of the unsaved `a` and not of storedA, so it becomes a customer of its own without
    // Ana as a contact.
    Customer lonely = a;
    lonely.name = u"No Contacts"_qs;
    const Customer storedLonely = runTask(customers.createCustomer(lonely));
    account.set(editorCustomerProvider, std::optional<Customer>(storedLonely));
    runTask(parties.loadCarrierContacts(storedLonely.id, true, storedLonely));
    // Ana's id from the load before must be gone. With no contact record to point to, the name and
    // phone come from the customer itself: "+359 1" and not Ana's "+359 2".
    EXPECT_EQ(account.read(editorContractorIdProvider), std::nullopt);
    EXPECT_EQ(account.read(editorContractorNameProvider), u"Boss A"_qs);
    EXPECT_EQ(parties.carrierContactPhoneText, u"+359 1"_qs);
}

} // namespace
} // namespace quorvane::testing
