// The recurring invoice dialogs on the real local backend, driven by object name: the schedules
// with each state line, pausing, the generated documents with each status and their buttons, the
// confirmation of an uncertain delivery, the schedule form (new, editing with automatic e-mail,
// an error) and the source picker; with pictures in both themes and languages.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/util/PreferenceKeys.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppRouter.h"
#include "core/ui/DateSelection.h"
#include "core/shell/AppStrings.h"
#include "core/shell/RouteTable.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ModalDialogs.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/RecurringInvoiceProviders.h"
#include "finance/recurring/RecurringScheduleForm.h"
#include "finance/tests/FixedInvoicePreferences.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/InvoicingPage.h"
#include "finance/ui/RecurringInvoicesDialog.h"
#include "finance/ui/RecurringScheduleFormDialog.h"
#include "finance/tests/SignedInRouting.h"
#include "testing/AppComposition.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "harness/TemplateStandIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::runTask;

// Seeds a signed-in company with one source invoice, three schedules and seven generated
// documents, then lets the tests drive the dialogs and check both the widgets and the database
// rows. Two provider containers mirror the application: app holds the backend, encryption and
// preferences, and account sits on top of it with what belongs to the signed-in user. The account
// container can be dropped and reopened during a test, while the seeded rows stay in the backend.
// Widgets are found by object name and polled for, since the dialogs load their data
// asynchronously.
class RecurringDialogsTest : public ::testing::Test {
protected:
    // The order matters: signing in fills companyId and userId, which the storage and the account
    // container need, and the seeding goes through repositories read from that container. The
    // window comes last, so it stays null if the sign-in assertion ends the set-up early.
    void SetUp() override
    {
        testing::ensureFonts();
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Recurring Dialogs Transport"_qs, u"recurring-ui"_qs, companyId, userId));
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
                testing::fixedInvoicePreferences(),
                localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory()))},
            testing::systemClock());
        openAccount();
        seedSchedules();
        window = testing::makeWindow(QSize(900, 900));
        window->show();
    }

    // Builds the account-scoped container on top of app. It is separate from SetUp because the
    // sign-out test resets account and calls this again for its next pass; app and storage are
    // reused unchanged.
    void openAccount()
    {
        CompanyProfile profile;
        profile.companyName = u"Recurring Dialogs Transport"_qs;
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                storageScopeKeyProvider.overrideWithValue(storageScopeKey(companyId, userId)),
                companyDocumentStorageProvider.overrideWith([this](Ref&) {
                    // The fixture's unique_ptr owns the storage, so the shared_ptr handed to the
                    // provider has a deleter that does nothing. With a normal deleter, dropping
                    // the account container would free the storage that a reopened account still
                    // uses.
                    return std::shared_ptr<CompanyDocumentStorage>(storage.get(), [](CompanyDocumentStorage*) {});
                }),
                financeCompanyProfileProvider.overrideWithValue(
                    std::function<QCoro::Task<std::optional<CompanyProfile>>()>([profile]() -> QCoro::Task<std::optional<CompanyProfile>> {
                        // The profile is captured by value because the local in openAccount is
                        // gone by the time a dialog asks for it.
                        co_return profile;
                    })),
                recurringGmailSenderProvider.overrideWithValue(std::function<QCoro::Task<std::optional<QString>>()>(
                    []() -> QCoro::Task<std::optional<QString>> { co_return u"dispatch@recurring.example"_qs; }))});
    }

    void TearDown() override
    {
        // The window is null when SetUp stopped at its assertion, and there is nothing to close
        // then.
        if (window)
            testing::closeOpenSurfaces(window.get());
    }

    // Creates the invoice the schedules are made from and returns its id. Its single line gives
    // the total the tests look for: 2 x 600.50 is 1201.00, and 20 % tax makes it 1441.20 EUR.
    QString source(const QString& number)
    {
        Invoice invoice;
        invoice.invoiceNumber = number;
        invoice.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
        invoice.dueDate = *Instant::parseIso(u"2025-03-31"_qs);
        invoice.clientName = u"Acme Logistics"_qs;
        invoice.clientEmail = u"billing@acme.example"_qs;
        invoice.currency = u"EUR"_qs;
        invoice.taxRate = 20;
        InvoiceLineItem line;
        line.description = u"Sofia - Milan"_qs;
        line.quantity = 2;
        line.unitPrice = 600.5;
        invoice.items = {line};
        return *runTask(account->read(invoiceRepositoryProvider).createInvoice(invoice)).id;
    }

    // Saves a schedule through the repository, as the form would, and returns the saved one with
    // its id. The recipient is filled in even when autoEmail is false, which lets a test tell a
    // stored address from a displayed one.
    RecurringInvoiceSchedule schedule(const QString& name, const QString& sourceId, bool autoEmail)
    {
        RecurringScheduleSave save;
        save.name = name;
        save.billingDay = 15;
        save.startDate = QDate(2025, 1, 1);
        save.autoEmail = autoEmail;
        save.recipientEmail = u"billing@acme.example"_qs;
        save.emailSubject = u"Invoice {{number}}"_qs;
        save.emailBody = u"Dear Acme"_qs;
        // The invoice is read back with its lines rather than built again here, so the save
        // receives what the backend stored.
        save.sourceInvoice = runTask(account->read(invoiceRepositoryProvider).fetchInvoiceWithLines(sourceId));
        save.templatePdf = backend::testing::recurringTemplateStandIn();
        return runTask(account->read(recurringInvoiceRepositoryProvider)->saveSchedule(save));
    }

    // Builds one schedule per state line. Those the repository can produce go through it; an
    // elapsed end date, an error code and the generated documents are written straight to the
    // tables.
    void seedSchedules()
    {
        const QString invoice = source(u"2025030101"_qs);
        // This copy is taken before the updates below, so it doesn't carry the error code set in
        // the database. The tests use it mainly for its id.
        active = schedule(u"Monthly Acme"_qs, invoice, true);
        const RecurringInvoiceSchedule paused = schedule(u"Paused Acme"_qs, invoice, false);
        runTask(account->read(recurringInvoiceRepositoryProvider)->setActive(paused.id, false));
        const RecurringInvoiceSchedule finished = schedule(u"Finished Acme"_qs, invoice, false);
        // Ending the day before the next run leaves no occurrence inside the schedule's range,
        // which the dialog shows as "Finished".
        seed.exec(u"update public.recurring_invoices set end_date = next_run_date - 1 where id = $1"_qs,
            Json::array({finished.id.toStdString()}));
        // The first schedule stays active and gets an error as well, so its card has both a next
        // document line and an error text.
        seed.exec(u"update public.recurring_invoices set last_error_code = 'sender_unavailable' where id = $1"_qs,
            Json::array({active.id.toStdString()}));
        // One generated document in each state, newest first: months 2024-06 .. 2024-12.
        const char* states[][3] = {{"pending", "", ""}, {"processing", "", ""}, {"completed", "", ""},
            {"completed", "", "emailed"}, {"failed", "gmail_unavailable", ""}, {"failed", "invoice_changed", ""},
            {"delivery_unknown", "", ""}};
        // The month rises with the table, so "pending" falls on 15.06.2024 and "delivery_unknown"
        // on 15.12.2024. The dialog lists the latest first, which makes the uncertain document the
        // front row in the tests.
        int month = 6;
        for (const auto& state : states) {
            // Each row of the table is status, error code and an emailed marker. An empty error
            // code is stored as null, and a non-empty marker only means that emailed_at is set to
            // now. All seven runs refer to the same source invoice.
            seed.exec(u"insert into public.recurring_invoice_runs (company_id, recurring_invoice_id, period_month, "
                      "occurrence_date, invoice_number, status, error_code, emailed_at, invoice_id) values ($1, $2, "
                      "make_date(2024, $3::int, 1), make_date(2024, $3::int, 15), '20240' || $3 || '0001', $4, nullif($5, ''), "
                      "case when $6 = '' then null else now() end, $7)"_qs,
                Json::array({companyId.toStdString(), active.id.toStdString(), std::to_string(month), state[0], state[1],
                    state[2], invoice.toStdString()}));
            ++month;
        }
    }

    // Polls until a descendant of that type and name exists and is visible. When the time runs out
    // it returns what the last look found: null, or a child that exists but is still hidden.
    template <typename T = QWidget>
    T* waitFor(const QObject* root, const char* name)
    {
        T* found = nullptr;
        eventually([&] {
            found = root->findChild<T*>(QString::fromLatin1(name));
            return found && found->isVisible();
        });
        return found;
    }

    // Collects the texts of the visible labels with this name, so a label that exists but is
    // hidden counts as absent. That lets a test compare the whole list and prove that no other
    // card shows such a line.
    QStringList texts(const QWidget* root, const char* name)
    {
        QStringList out;
        for (const QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (label->isVisible())
                out << label->text();
        return out;
    }

    // Saves the widget as a PNG in the screenshot directory and fails the test if it can't be
    // written. Events are processed several times first because handling a layout or polish event
    // can post further ones.
    void picture(QWidget* widget, const QString& name)
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(widget->grab().save(QDir(testing::screenshotDir()).filePath(name + u".png"_qs))) << name.toStdString();
    }

    // Members are destroyed in reverse order, and the tests rely on it: the window with its
    // dialogs goes before the account container they read, that one before app, and both before
    // the storage and the client they were given.
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    // Handed to openCompanyStorage together with the client, so it is declared before the storage
    // and outlives it.
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<ProviderContainer> app;
    // Tests may reset this to end the account while dialogs are still open; openAccount then makes
    // a new one.
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    RecurringInvoiceSchedule active;
    QString companyId;
    QString userId;
};

TEST_F(RecurringDialogsTest, SchedulesShowTheirStateAndPauseAndTheDocumentsOfferWhatEachStatusAllows)
{
    // The three seeded schedules are checked first, then the active one is paused, and last its
    // documents are checked and two of them acted on.
    auto* dialog = new RecurringInvoicesDialog(*account, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    ASSERT_TRUE(eventually([&] { return dialog->findChildren<QWidget*>(u"recurringScheduleCard"_qs).size() == 3; }));
    const QStringList states = texts(dialog, "scheduleState");
    EXPECT_EQ(states.size(), 3);
    EXPECT_TRUE(states.contains(u"Paused"_qs)) << states.join(u'|').toStdString();
    EXPECT_TRUE(states.contains(u"Finished"_qs));
    // Only the active schedule has a next document. The paused and the finished one show their
    // state instead, so exactly one of the three lines starts this way.
    EXPECT_EQ(std::count_if(states.begin(), states.end(), [](const QString& s) { return s.startsWith(u"Next document: "_qs); }), 1);
    // Comparing the whole list proves that the other two cards show no error.
    EXPECT_EQ(texts(dialog, "scheduleError"),
        QStringList{u"The sender is no longer available. Edit the schedule to select your Gmail account."_qs});
    // All three schedules were saved with this address, but only the first has automatic e-mail
    // on, so just one recipient line may appear.
    EXPECT_EQ(texts(dialog, "scheduleRecipient"), QStringList{u"billing@acme.example"_qs});
    EXPECT_TRUE(texts(dialog, "scheduleDayAndTotal").contains(u"Every month on day 15   1441.20 EUR"_qs))
        << texts(dialog, "scheduleDayAndTotal").join(u'|').toStdString();
    EXPECT_EQ(child<QToolButton>(dialog, "recurringRefreshButton")->toolTip(), u"Refresh"_qs);

    // Pause the active schedule: its button turns into Resume once the list reloads.
    QWidget* activeCard = nullptr;
    // The card is found by its scheduleId property, so the test doesn't depend on the order of the
    // cards.
    for (QWidget* card : dialog->findChildren<QWidget*>(u"recurringScheduleCard"_qs))
        if (card->property("scheduleId").toString() == active.id)
            activeCard = card;
    ASSERT_TRUE(activeCard);
    auto* toggle = child<QPushButton>(activeCard, "scheduleToggleButton");
    EXPECT_EQ(toggle->text(), u"Pause"_qs);
    click(toggle);
    // The cards are looked up afresh on each poll, because the reload can replace them and
    // activeCard or toggle may no longer exist. The visibility check skips cards that are on their
    // way out.
    ASSERT_TRUE(eventually([&] {
        for (QWidget* card : dialog->findChildren<QWidget*>(u"recurringScheduleCard"_qs))
            if (card->property("scheduleId").toString() == active.id && card->isVisible())
                return child<QPushButton>(card, "scheduleToggleButton")->text() == u"Resume"_qs;
        return false;
    }));
    // The button's text alone could be a change in the dialog only; the stored row shows that the
    // pause reached the backend.
    EXPECT_EQ(*seed.value(u"select is_active::text from public.recurring_invoices where id = $1"_qs,
                  Json::array({active.id.toStdString()})),
        u"false"_qs);

    // The generated documents: each status with its label and buttons.
    auto* documents = new GeneratedDocumentsDialog(*account, active, window.get());
    documents->setAttribute(Qt::WA_DeleteOnClose);
    documents->show();
    ASSERT_TRUE(eventually([&] { return documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).size() == 7; }));
    // What one row must show. The flags stand for widgets that must exist or be absent, not merely
    // be hidden.
    struct Expected {
        const char* state;
        bool retry;
        bool confirm;
        bool uncertain;
        bool edited;
    };
    // Listed in display order, December down to June, the reverse of the seeding. The two failed
    // rows differ by error code: October failed with gmail_unavailable and can be retried, while
    // November failed with invoice_changed and gets the edited note without a retry button.
    const std::vector<Expected> expected = {
        {"15.12.2024 · Check delivery", true, true, true, false},
        {"15.11.2024 · Needs attention", false, false, false, true},
        {"15.10.2024 · Needs attention", true, false, false, false},
        {"15.09.2024 · Emailed", false, false, false, false},
        {"15.08.2024 · PDF ready", false, false, false, false},
        {"15.07.2024 · Processing", false, false, false, false},
        {"15.06.2024 · Waiting", false, false, false, false},
    };
    const QList<QWidget*> rows = documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs);
    // The wait above asserted seven rows, the length of the table, so expected[i] stays in range.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        // Adds the expected state line to the failure messages, which otherwise wouldn't say which
        // row failed.
        SCOPED_TRACE(e.state);
        EXPECT_EQ(child<QLabel>(rows[i], "runState")->text(), QString::fromUtf8(e.state));
        EXPECT_EQ(rows[i]->findChild<QPushButton*>(u"runRetryButton"_qs) != nullptr, e.retry);
        EXPECT_EQ(rows[i]->findChild<QPushButton*>(u"runConfirmButton"_qs) != nullptr, e.confirm);
        EXPECT_EQ(rows[i]->findChild<QLabel*>(u"runUncertainNote"_qs) != nullptr, e.uncertain);
        EXPECT_EQ(rows[i]->findChild<QLabel*>(u"runEditedNote"_qs) != nullptr, e.edited);
        EXPECT_TRUE(rows[i]->findChild<QPushButton*>(u"runOpenButton"_qs)) << "every document here has its invoice";
    }

    // A failed document is retried at once; an uncertain one asks first, and Confirm records it.
    click(child<QPushButton>(rows[2], "runRetryButton"));
    // Row 2 is October, the one failed document with a retry button. Its status in the table goes
    // back to "pending" without a question being asked.
    ASSERT_TRUE(eventually([&] {
        return seed.value(u"select status from public.recurring_invoice_runs where recurring_invoice_id = $1 "
                          "and occurrence_date = '2024-10-15'"_qs,
                   Json::array({active.id.toStdString()}))
            == u"pending"_qs;
    }));
    // The retry reloads the list, so the pointers in rows may be stale by now. The test waits for
    // seven rows again and takes the front one anew.
    ASSERT_TRUE(eventually([&] { return documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).size() == 7; }));
    QWidget* uncertainRow = documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).front();
    click(child<QPushButton>(uncertainRow, "runConfirmButton"));
    // The sheet may hang under the window or under the documents dialog, so both are tried. The
    // predicate skips sheets that exist but aren't visible.
    AppBottomSheet* sheet = testing::eventuallyLastChild<AppBottomSheet>(window.get(), nullptr, [](AppBottomSheet* s) { return s->isVisible(); });
    if (!sheet)
        sheet = testing::eventuallyLastChild<AppBottomSheet>(documents, nullptr, [](AppBottomSheet* s) { return s->isVisible(); });
    ASSERT_TRUE(sheet) << "the confirmation comes first";
    QPushButton* confirmButton = nullptr;
    // The sheet's button is found by its English text, which holds because this test doesn't
    // change the language.
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text() == u"Confirm"_qs)
            confirmButton = button;
    ASSERT_TRUE(confirmButton);
    click(confirmButton);
    // Confirming the delivery turns December from "delivery_unknown" into "completed" in the
    // table.
    ASSERT_TRUE(eventually([&] {
        return seed.value(u"select status from public.recurring_invoice_runs where recurring_invoice_id = $1 "
                          "and occurrence_date = '2024-12-15'"_qs,
                   Json::array({active.id.toStdString()}))
            == u"completed"_qs;
    }));
    documents->close();
    dialog->close();
}

// A sign-out while the question over an uncertain delivery is open: once it is answered the dialog
// (still shown) resolves nothing and reads nothing of the ended account.
TEST_F(RecurringDialogsTest, AnUncertainDocumentAnsweredAfterTheAccountEndedIsLeftAsItWas)
{
    // Both buttons of an uncertain document lead to the same question, so both answers must
    // respect the ended account. The second pass finds the same seven documents because the first
    // must leave the rows untouched.
    for (const char* button : {"runConfirmButton", "runRetryButton"}) {
        SCOPED_TRACE(button);
        auto* documents = new GeneratedDocumentsDialog(*account, active, window.get());
        documents->setAttribute(Qt::WA_DeleteOnClose);
        documents->show();
        ASSERT_TRUE(eventually([&] { return documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).size() == 7; }));
        // The front row is December, the only document whose status is "delivery_unknown".
        click(child<QPushButton>(documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).front(), button));
        AppBottomSheet* sheet =
            testing::eventuallyLastChild<AppBottomSheet>(window.get(), nullptr, [](AppBottomSheet* s) { return s->isVisible(); });
        if (!sheet)
            sheet = testing::eventuallyLastChild<AppBottomSheet>(documents, nullptr, [](AppBottomSheet* s) { return s->isVisible(); });
        ASSERT_TRUE(sheet) << "the confirmation comes first";
        // Answering the sheet may delete it, so it is followed through a QPointer, which turns
        // null then; the raw pointer would dangle.
        const QPointer<AppBottomSheet> asking(sheet);
        QPushButton* confirm = nullptr;
        for (QPushButton* found : sheet->findChildren<QPushButton*>())
            if (found->text() == u"Confirm"_qs)
                confirm = found;
        ASSERT_TRUE(confirm);
        // The account has to end exactly here, after the question is shown and before it is
        // answered. The dialog then resumes with a container that no longer exists.
        account.reset();
        click(confirm);
        // A deleted sheet and a hidden one both count as answered.
        EXPECT_TRUE(eventually([&] { return !asking || !asking->isVisible(); }));
        // Time for a run of the ended account to reach the backend: none may.
        QTest::qWait(300);
        // The check is that nothing happened, so it is only meaningful after the wait above: read
        // at once, the old status could simply mean that a write was still under way.
        EXPECT_EQ(seed.value(u"select status from public.recurring_invoice_runs where recurring_invoice_id = $1 "
                             "and occurrence_date = '2024-12-15'"_qs,
                      Json::array({active.id.toStdString()})),
            u"delivery_unknown"_qs);
        EXPECT_TRUE(documents->isVisible()) << "the dialog outlives its account";
        documents->close();
        // The next pass and the destruction of the fixture expect an account container, so a new
        // one is opened once the old dialog is closed.
        openAccount();
    }
}

// The invoicing screen's button opens the schedules in both of its forms; Open on a generated
// document closes the dialogs and puts the editor on that invoice on top of the invoicing page.
TEST_F(RecurringDialogsTest, TheInvoicingScreenOpensTheSchedulesAndAGeneratedInvoiceInTheEditor)
{
    // Starts the router on the invoicing page, so that the editor route pushed later has something
    // beneath it to return to.
    testing::SignedInRouter signedIn(userId, u"/finance/invoicing"_qs);
    AppRouter& router = signedIn.router;
    PageContext context = testing::accountPageContext(*account, *app, &router);
    auto* page = new InvoicingPage(context, window.get());
    page->setGeometry(window->rect());
    page->show();

    struct Form {
        int width;
        const char* button;
    };
    // The wide form is checked first and the narrow one last, which leaves the window 420 px wide
    // for the rest of the test.
    for (const Form& form : {Form{900, "invoiceRecurringButton"}, Form{420, "invoiceCompactRecurringButton"}}) {
        SCOPED_TRACE(form.button);
        window->resize(form.width, 900);
        // The page isn't in a layout, so it doesn't follow the window by itself and is resized by
        // hand.
        page->setGeometry(window->rect());
        auto* button = waitFor<QToolButton>(page, form.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), u"Recurring invoices"_qs);
        click(button);
        auto* dialog = waitFor<RecurringInvoicesDialog>(window.get(), "recurringInvoicesDialog");
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isModal());
        dialog->close();
        // Closing only schedules the deletion, and processEvents doesn't carry out deferred
        // deletes. Forcing them now keeps the next waitFor from finding the closed dialog under
        // the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window is still at its narrow width from the loop, so the compact button is the one to
    // click.
    click(waitFor<QToolButton>(page, "invoiceCompactRecurringButton"));
    auto* dialog = waitFor<RecurringInvoicesDialog>(window.get(), "recurringInvoicesDialog");
    ASSERT_TRUE(dialog);
    // Becomes null when the dialog is deleted, which the last check of the test waits for.
    QPointer<RecurringInvoicesDialog> schedules(dialog);
    ASSERT_TRUE(eventually([&] { return dialog->findChildren<QWidget*>(u"recurringScheduleCard"_qs).size() == 3; }));
    QWidget* activeCard = nullptr;
    for (QWidget* card : dialog->findChildren<QWidget*>(u"recurringScheduleCard"_qs))
        if (card->property("scheduleId").toString() == active.id && card->isVisible())
            activeCard = card;
    ASSERT_TRUE(activeCard);
    click(child<QPushButton>(activeCard, "scheduleDocumentsButton"));
    // The documents dialog is searched for under the schedules dialog, which opened it.
    auto* documents = waitFor<QDialog>(dialog, "generatedDocumentsDialog");
    ASSERT_TRUE(documents);
    ASSERT_TRUE(eventually([&] { return documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).size() == 7; }));
    click(child<QPushButton>(documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).front(), "runOpenButton"));

    // The invoice has to be read from the backend before the editor opens, so the route changes
    // some time after the click.
    ASSERT_TRUE(eventually([&] { return router.currentLocation() == QString::fromLatin1(invoiceEditorRoute); }))
        << router.currentLocation().toStdString();
    EXPECT_TRUE(router.canPop()) << "the editor is pushed over the invoicing page";
    // The pointer form of any_cast gives null when the route carries something of another type, so
    // the assertion below fails cleanly instead of an exception being thrown.
    const auto* inputs = std::any_cast<InvoiceEditorRouteInputs>(&router.current().state.extra);
    ASSERT_TRUE(inputs && inputs->invoice);
    // This is the number of the source invoice that the run's invoice_id refers to, not the run's
    // own invoice_number, so it shows that the link was followed.
    EXPECT_EQ(inputs->invoice->invoiceNumber, u"2025030101"_qs) << "the generated document's invoice, read with its lines";
    // The source invoice has one line; an invoice read without its lines would give 0 here.
    EXPECT_EQ(inputs->invoice->items.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(eventually([&] { return !schedules; })) << "the dialogs leave the editor uncovered";
}

// Follows a new schedule from an empty form to a saved row: layout, source picker, start date with
// save and cancel, a refused recipient, and the final save. The steps build on each other, since
// saving is only possible once a source is chosen.
TEST_F(RecurringDialogsTest, TheFormChoosesItsSourceChecksItsFieldsAndSaves)
{
    auto* form = new RecurringScheduleFormDialog(*account, std::nullopt, window.get());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    EXPECT_FALSE(child<QPushButton>(form, "scheduleSaveButton")->isEnabled()) << "no source yet";
    // Maps a widget's top edge into the form's coordinates, so the positions can be compared even
    // when the two widgets have different parents.
    const auto top = [form](const char* name) { return child<QWidget>(form, name)->mapTo(form, QPoint(0, 0)).y(); };
    EXPECT_EQ(top("scheduleDayCombo"), top("scheduleTypeCombo")) << "side by side when wide";
    // 400 px is below the 440 px limit, so the type moves under the day. The events must be
    // processed before the positions are read, or they would still be the old ones.
    form->resize(400, 760);
    QCoreApplication::processEvents();
    EXPECT_GT(top("scheduleTypeCombo"), top("scheduleDayCombo")) << "one under the other below 440 px";
    form->resize(560, 760);
    EXPECT_EQ(child<QPushButton>(form, "scheduleSourceButton")->text(), u"Choose invoice"_qs);
    click(child<QPushButton>(form, "scheduleSourceButton"));
    auto* picker = waitFor<SourceInvoicePicker>(window.get(), "sourceInvoicePicker");
    ASSERT_TRUE(picker);
    QTest::keyClicks(child<QLineEdit>(picker, "sourcePickerSearch"), u"0101"_qs);
    // Runs the search directly, so the test doesn't depend on when typing alone would start it.
    picker->searchNow();
    QPushButton* row = nullptr;
    // The rows are fetched anew on each poll, as a new search result can replace them; row ends up
    // as the first visible match for "0101".
    ASSERT_TRUE(eventually([&] {
        const auto rows = picker->findChildren<QPushButton*>(u"sourcePickerRow"_qs);
        row = rows.isEmpty() ? nullptr : rows.front();
        return row && row->isVisible();
    }));
    EXPECT_TRUE(row->text().contains(u"2025030101"_qs));
    click(row);
    // Choosing a row starts a load of the invoice. Waiting for isBusy to clear as well as for the
    // source keeps the checks below from reading a half-filled form.
    ASSERT_TRUE(eventually([&] { return form->form().sourceInvoice().has_value() && !form->form().isBusy(); }));
    // Nothing was typed here: the form took the schedule's name from the invoice's client, and its
    // total from the invoice.
    EXPECT_EQ(child<QLineEdit>(form, "scheduleNameField")->text(), u"Acme Logistics"_qs);
    EXPECT_EQ(child<QLabel>(form, "scheduleSourceTotal")->text(), u"1441.20 EUR"_qs);
    EXPECT_TRUE(child<QPushButton>(form, "scheduleSaveButton")->isEnabled());

    // The start date through the application's date dialog, titled after the field; days before the
    // form's first selectable one cannot be chosen.
    click(child<QPushButton>(form, "scheduleStartButton"));
    auto* dateDialog = waitFor<QDialog>(window.get(), "singleDateDialog");
    ASSERT_TRUE(dateDialog);
    EXPECT_EQ(dateDialog->windowTitle(), u"Start Date"_qs);
    auto* calendar = dateDialog->findChild<MonthCalendarPicker*>();
    ASSERT_TRUE(calendar);
    const QDate first = form->form().firstSelectableDate(false);
    EXPECT_EQ(calendar->grid()->minimumDate(), first);
    // Three days after the earliest allowed day is always selectable, whatever day the test runs
    // on.
    const QDate chosen = first.addDays(3);
    calendar->setSelectedDay(chosen);
    click(child<QPushButton>(dateDialog, "singleDateSave"));
    ASSERT_TRUE(eventually([&] { return form->form().startDate == chosen; }));
    // Cancel keeps the date.
    click(child<QPushButton>(form, "scheduleStartButton"));
    dateDialog = waitFor<QDialog>(window.get(), "singleDateDialog");
    ASSERT_TRUE(dateDialog);
    // A different day is selected before Cancel; with the same day, a dialog that wrongly kept the
    // selection would go unnoticed.
    dateDialog->findChild<MonthCalendarPicker*>()->setSelectedDay(chosen.addDays(1));
    click(child<QPushButton>(dateDialog, "singleDateCancel"));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->form().startDate, chosen);

    // Automatic e-mail with two addresses: the field says so and nothing is saved.
    child<QCheckBox>(form, "scheduleAutoEmailSwitch")->setChecked(true);
    // Turning automatic e-mail on leaves a ready subject with its {{number}} placeholder, without
    // anything being typed.
    EXPECT_EQ(child<QLineEdit>(form, "scheduleSubjectField")->text(), u"Invoice {{number}}"_qs);
    auto* recipient = child<QLineEdit>(form, "scheduleRecipientField");
    // keyClicks adds to the text already in the field, so what the form filled in has to be
    // removed first.
    recipient->clear();
    QTest::keyClicks(recipient, u"a@b.bg, c@d.bg"_qs);
    click(child<QPushButton>(form, "scheduleSaveButton"));
    // The click must end in a visible message beside the field; the form stays open and is
    // corrected below.
    ASSERT_TRUE(eventually([&] { return child<QLabel>(form, "scheduleRecipientError")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(form, "scheduleRecipientError")->text(), u"Enter one valid email address."_qs);

    recipient->clear();
    QTest::keyClicks(recipient, u"billing@acme.example"_qs);
    // Counted after the refused attempt, so the difference checked below belongs to the second
    // click alone.
    const QString before = *seed.value(u"select count(*)::text from public.recurring_invoices where company_id = $1"_qs,
        Json::array({companyId.toStdString()}));
    // The form deletes itself on close, so it is followed through a QPointer; form must not be
    // used after the save.
    QPointer<RecurringScheduleFormDialog> held(form);
    click(child<QPushButton>(form, "scheduleSaveButton"));
    // The form counts as closed when it is deleted or merely hidden. The wait has a limit of its
    // own, 15000, since the save goes through the backend.
    ASSERT_TRUE(eventually([&] { return !held || !held->isVisible(); }, 15000)) << "the form closes after its save";
    EXPECT_EQ(*seed.value(u"select count(*)::text from public.recurring_invoices where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        QString::number(before.toInt() + 1));
}

// An open form follows a change of the interface language, its fixed texts and those it works out,
// and keeps what was typed.
TEST_F(RecurringDialogsTest, AnOpenFormSwitchesItsTextsWithTheLanguage)
{
    auto* form = new RecurringScheduleFormDialog(*account, std::nullopt, window.get());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    QTest::keyClicks(child<QLineEdit>(form, "scheduleNameField"), u"Monthly"_qs);
    // One widget with the way to read its text and the expected wording in both languages. The
    // reader is needed because the text can be a label, a button, a combo box entry or a
    // placeholder.
    struct Shown {
        const char* name;
        std::function<QString(QWidget*)> text;
        const char* english;
        const char* bulgarian;
    };
    // The casts are unchecked, so the reader in a table row must fit the class of the widget it
    // names.
    const auto label = [](QWidget* w) { return static_cast<QLabel*>(w)->text(); };
    const auto button = [](QWidget* w) { return static_cast<QAbstractButton*>(w)->text(); };
    const std::vector<Shown> shown = {
        {"scheduleFormTitle", label, "Add schedule", "Добавяне на периодичност"},
        {"scheduleNameLabel", label, "Schedule name", "Име на периодичността"},
        {"scheduleDayLabel", label, "Day of the month", "Ден от месеца"},
        {"scheduleShorterMonthsNote", label, "For shorter months, the last day of the month is used.",
            "В по-кратките месеци се използва последният ден от месеца."},
        {"scheduleSubjectLabel", label, "Email subject", "Тема на имейла"},
        {"scheduleSourceButton", button, "Choose invoice", "Избор на фактура"},
        {"scheduleAutoEmailSwitch", button, "Email each document automatically",
            "Автоматично изпращане на всеки документ по имейл"},
        {"scheduleCancelButton", button, "Cancel", "Отказ"},
        {"scheduleTypeCombo", [](QWidget* w) { return static_cast<QComboBox*>(w)->itemText(1); }, "Proforma", "Проформа"},
        {"scheduleNameField", [](QWidget* w) { return static_cast<QLineEdit*>(w)->placeholderText(); }, "Schedule name",
            "Име на периодичността"},
    };
    // Bulgarian comes first because the form opens in English. That makes both passes a real
    // change, and the second proves that the texts also switch back.
    for (const Language language : {Language::bulgarian, Language::english}) {
        // The language is set on the window, and the open form, its child, has to pick it up
        // without being rebuilt.
        AppStrings::setScope(window.get(), language);
        QCoreApplication::processEvents();
        const bool bg = language == Language::bulgarian;
        EXPECT_EQ(form->windowTitle(), bg ? u"Добавяне на периодичност"_qs : u"Add schedule"_qs);
        for (const Shown& item : shown) {
            SCOPED_TRACE(item.name);
            EXPECT_EQ(item.text(child<QWidget>(form, item.name)), QString::fromUtf8(bg ? item.bulgarian : item.english));
        }
        // Only the beginning is compared, because the button's text continues after the field's
        // name.
        EXPECT_TRUE(child<QPushButton>(form, "scheduleStartButton")->text().startsWith(bg ? u"Начална дата"_qs : u"Start Date"_qs))
            << child<QPushButton>(form, "scheduleStartButton")->text().toStdString();
        // The typed name must survive both switches, while the placeholder of the same field,
        // checked in the table above, is translated.
        EXPECT_EQ(child<QLineEdit>(form, "scheduleNameField")->text(), u"Monthly"_qs);
    }
    form->close();
}

// Takes pictures of the dialogs in their main states. Each pass creates its dialogs anew and
// deletes them at the end, so that nothing stays open when the theme or language changes.
TEST_F(RecurringDialogsTest, Pictures)
{
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* schedules = new RecurringInvoicesDialog(*account, window.get());
        schedules->show();
        eventually([&] { return schedules->findChildren<QWidget*>(u"recurringScheduleCard"_qs).size() == 3; });
        picture(schedules, u"recurring-schedules-"_qs + suffix);
        // These dialogs don't have WA_DeleteOnClose set here, so they are deleted by hand. The
        // window would otherwise keep them until the end of the test and later lookups could find
        // them.
        delete schedules;

        auto* documents = new GeneratedDocumentsDialog(*account, active, window.get());
        documents->resize(560, 1100);
        documents->show();
        eventually([&] { return documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).size() == 7; });
        picture(documents, u"recurring-documents-"_qs + suffix);
        // A visible horizontal scroll bar means a row is wider than the list. It is checked in
        // each pass because the button texts differ in length between the languages.
        for (const QScrollArea* list : documents->findChildren<QScrollArea*>())
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "the rows' actions fit the list: " << suffix.toStdString();
        QWidget* uncertain = documents->findChildren<QWidget*>(u"generatedDocumentRow"_qs).front();
        click(child<QPushButton>(uncertain, "runConfirmButton"));
        AppBottomSheet* sheet = testing::eventuallyLastChild<AppBottomSheet>(documents, nullptr,
            [](AppBottomSheet* s) { return s->isVisible(); }, 2000);
        // The sheet's whole top-level window is pictured, so what lies behind the question is
        // included. If no sheet appeared, the documents dialog is pictured instead.
        picture(sheet ? sheet->window() : documents, u"recurring-confirm-delivered-"_qs + suffix);
        // The question is still unanswered, so the open surfaces are closed before the dialog that
        // asked it is deleted. The document isn't confirmed and stays uncertain for the next pass.
        testing::closeOpenSurfaces(window.get());
        delete documents;

        auto* created = new RecurringScheduleFormDialog(*account, std::nullopt, window.get());
        created->show();
        picture(created, u"recurring-form-new-"_qs + suffix);
        click(child<QPushButton>(created, "scheduleSourceButton"));
        auto* picker = waitFor<SourceInvoicePicker>(window.get(), "sourceInvoicePicker");
        if (picker) {
            eventually([&] { return !picker->findChildren<QPushButton*>(u"sourcePickerRow"_qs).isEmpty(); });
            picture(picker, u"recurring-source-picker-"_qs + suffix);
            // The picker is dismissed, and the events processed, before the form that opened it is
            // deleted.
            picker->reject();
        }
        QCoreApplication::processEvents();
        delete created;

        // Changes a copy, so the fixture's schedule stays as it was for the next pass.
        RecurringInvoiceSchedule edited = active;
        edited.autoEmail = true;
        auto* editing = new RecurringScheduleFormDialog(*account, edited, window.get());
        editing->show();
        // An edited schedule loads its source invoice after the form is shown; a picture taken
        // earlier would show it half filled.
        eventually([&] { return editing->form().sourceInvoice().has_value() && !editing->form().isBusy(); });
        picture(editing, u"recurring-form-edit-email-"_qs + suffix);
        // Makes the form invalid in two ways: an empty name, cleared in both the field and the
        // form's state, and an end date in 2020, before the schedule's start in 2025.
        child<QLineEdit>(editing, "scheduleNameField")->clear();
        editing->form().name.clear();
        editing->form().endDate = QDate(2020, 1, 1);
        click(child<QPushButton>(editing, "scheduleSaveButton"));
        // The save stops at the name error, so nothing is stored and the next pass opens the same
        // schedule.
        eventually([&] { return child<QLabel>(editing, "scheduleNameError")->isVisible(); });
        picture(editing, u"recurring-form-error-"_qs + suffix);
        delete editing;
    });
}

} // namespace
} // namespace quorvane
