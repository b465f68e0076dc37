// The application losing the backend and finding it again while its screens are open, against
// the real local backend: the open screens keep working on the same objects (read again, edited
// and saved), the company key and the document session stay, and a bulk e-mail run that was under
// way when the connection came back finishes through the fake Gmail service. A change of company,
// which does replace the account's objects, builds the open page again with the new ones.
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/EncryptionProviders.h"
#include "core/auth/ProfileController.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/UiTestSupport.h"
#include "documents/api/DocumentProviders.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "people/api/PeopleProviders.h"
#include "core/ui/WidePageScaffold.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoicingScreen.h"
#include "people/ui/WorkerDetailsViews.h"
#include "people/ui/WorkerDialogs.h"
#include "people/api/WorkerMutationController.h"
#include "people/ui/WorkerListModel.h"
#include "root/AppEntry.h"
#include "root/AppRoot.h"
#include "root/AppServices.h"
#include "root/Bootstrap.h"
#include "root/BootstrapGate.h"
#include "root/MainWindow.h"
#include "settings/api/GmailSending.h"
#include "settings/api/GmailService.h"
#include "testing/FakeHttpServer.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "work_orders/tests/SofiaToVarna.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::runTask;

// Named after the file: its helpers share a compile with the other tests of the application.
namespace reconnect_test {

void tap(QWidget* widget)
{
    quorvane::testing::click(widget);
}

void tap(ItemListView* list, const QModelIndex& index)
{
    quorvane::testing::click(list, index);
}

bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 20000)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

template<typename T = QWidget>
T* shownWidget(QWidget* root, const QString& name)
{
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible())
            return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (T* w : top->findChildren<T*>(name))
            if (w->isVisible())
                return w;
    return nullptr;
}

// An owner of a company signed in through the login page of the application's window, its
// company key loaded; Google's hosts are the fake's.
struct SignedInApp {
    SignedInApp()
    {
        // What the entry point does before the window: without the application's name the
        // settings that stand in for the secret service cannot be written, and the company key
        // never loads (run alone, these tests found no earlier test that had done it).
        prepareApplication();
        quorvane::testing::useSettingsFolder(config.path());
        qputenv("QUORVANE_GOOGLE_HOST", server.url(QString::fromLatin1(quorvane::testing::GoogleOAuthFake::kPrefix)).toString().toUtf8());
        qputenv("GMAIL_DESKTOP_CLIENT_ID", quorvane::testing::GoogleOAuthFake::kClientId);
        qputenv("GMAIL_DESKTOP_CLIENT_SECRET", quorvane::testing::GoogleOAuthFake::kClientSecret);
        companyId = seed.createCompany(QStringLiteral("Reconnect Freight"));
        const quorvane::testing::SeededMember owner = seed.createMember(companyId, QStringLiteral("reconnect"), QStringLiteral("Rada"));
        userId = owner.userId;
        const QString& email = owner.email;
        auto& backend = quorvane::testing::accountBackend();
        StartupSettings settings;
        settings.backendUrl = QUrl(backend.baseUrl());
        settings.anonKey = QString::fromLatin1(backend.anonKey());
        services = std::make_unique<AppServices>(settings, std::make_unique<quorvane::testing::MemoryPreferenceStore>(),
            quorvane::testing::systemClock());
        window = std::make_unique<MainWindow>(*services);
        window->resize(1280, 900);
        window->show();
        window->gate()->start();
        if (!waitFor([&] { return shownWidget(window.get(), QStringLiteral("loginPage")); }))
            return;
        const auto type = [&](const char* name, const QString& text) {
            auto* edit = shownWidget<QLineEdit>(window.get(), QString::fromLatin1(name));
            if (!edit)
                return;
            edit->clear();
            QTest::keyClicks(edit, text);
        };
        type("loginEmail", email);
        type("loginPassword", quorvane::testing::kTestPassword);
        tap(shownWidget<QPushButton>(window.get(), QStringLiteral("loginSignIn")));
        signedIn = waitFor([&] { return root() && router().currentLocation() == QStringLiteral("/dashboard"); })
            && waitFor([&] { return account() && account()->read(accountEncryptionServiceProvider).hasKey(); });
    }
    ~SignedInApp()
    {
        window.reset();
        services.reset();
        qunsetenv("QUORVANE_GOOGLE_HOST");
    }

    AppRoot* root() const { return window->gate()->root(); }
    AppRouter& router() const { return *root()->result().router; }
    ProviderContainer* account() const { return root() ? root()->result().account->container() : nullptr; }
    ProviderContainer& app() const { return *root()->result().container; }
    ConnectionMonitor& monitor() const { return *services->connectionMonitor(); }

    // The backend stops answering the application's table reads and writes, the monitor sees it
    // at its next check (the one a return from the background runs), and after that the backend
    // answers again: the monitor's next probe finds it back.
    void loseAndRestoreTheConnection()
    {
        const int refreshes = root()->reconnectRefreshes();
        // A check runs only 5 s after the last one that found the connection fine.
        ASSERT_TRUE(waitFor([&] {
            const auto last = monitor().snapshot().lastCheckedAt;
            return !last || services->clock().now() > last->addSecs(ConnectionMonitor::kRecentCheck.count());
        }));
        seed.fault({{"kind", "drop"}, {"path", "/rest/v1/"}, {"times", -1}});
        // A failed step still gives the backend back to the next test.
        const auto giveBack = qScopeGuard([this] { seed.clearFaults(); });
        // A read that was already under way when the tables went may still end well while the
        // probe runs, and the monitor rightly believes it over the probe; as a user would, the
        // test leaves and comes back again until a probe finds the loss.
        const auto lost = [&] {
            const AppConnectionStatus status = monitor().snapshot().status;
            return status == AppConnectionStatus::noConnection || status == AppConnectionStatus::serverUnavailable;
        };
        for (int round = 0; round < 4 && !lost(); ++round) {
            root()->onLifecycleChange(AppResumeTracker::Lifecycle::hidden);
            root()->onLifecycleChange(AppResumeTracker::Lifecycle::resumed);
            waitFor(lost, 7000);
        }
        ASSERT_TRUE(lost()) << "the loss is seen; status " << int(monitor().snapshot().status);
        lostWhile();
        seed.clearFaults();
        ASSERT_TRUE(waitFor([&] { return root()->reconnectRefreshes() == refreshes + 1; }))
            << "the recovery is seen";
        EXPECT_EQ(monitor().snapshot().status, AppConnectionStatus::restored);
    }
    // What happens elsewhere while the application cannot reach the backend.
    std::function<void()> lostWhile = [] {};

    quorvane::testing::AccountSeed seed;
    QString companyId;
    QString userId;
    quorvane::testing::TempDir config;
    quorvane::testing::FakeHttpServer server;
    quorvane::testing::GoogleOAuthFake google{server};
    std::unique_ptr<AppServices> services;
    std::unique_ptr<MainWindow> window;
    bool signedIn = false;
};

TripSaveValues sofiaToVarna(const QString& customer, const QString& plate)
{
    TripSaveValues values;
    values.stops = quorvane::testing::sofiaToVarnaStops(quorvane::testing::isoInstant("2026-12-22T08:00:00Z"));
    values.typedTruckPlate = plate;
    values.customerName = customer;
    return values;
}

QStringList workerNames(QWidget* root)
{
    QStringList names;
    if (auto* list = shownWidget<ItemListView>(root, QStringLiteral("workerRows")))
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(WorkerListModel::kindRole).toInt() == int(WorkerListModel::Kind::worker))
                names << index.data().toString();
        }
    return names;
}

QStringList invoiceNumbers(QWidget* root)
{
    QStringList numbers;
    if (auto* screen = shownWidget<InvoicingScreen>(root, QStringLiteral("invoicingScreen")))
        for (const Invoice& row : screen->tableRows())
            numbers << row.invoiceNumber;
    return numbers;
}

} // namespace reconnect_test

using namespace reconnect_test;

// The workers, invoicing and work-order editor screens are open (pushed one over the other) when
// the connection goes and comes back; afterwards each reads its data again, edits and saves.
TEST(Reconnect, TheOpenScreensReadEditAndSaveAfterTheConnectionCameBack)
{
    SignedInApp app;
    ASSERT_TRUE(app.signedIn);
    QWidget* w = app.window.get();
    ProviderContainer& account = *app.account();
    const Worker ivan = runTask(account.read(workersRepositoryProvider).createWorker(QStringLiteral("Ivan Petrov"),
        QStringLiteral("Driver"), std::nullopt, std::nullopt));
    const Invoice first = runTask(account.read(invoiceRepositoryProvider).createInvoice(quorvane::testing::sampleInvoice(QStringLiteral("RC-1"))));
    const Trip trip = runTask(account.read(tripsRepositoryProvider).createTripWithNumber(
        sofiaToVarna(QStringLiteral("Acme Logistics"), QStringLiteral("CB 4321 KT")), QStringLiteral("RC-100")));

    app.router().go(QStringLiteral("/people/workers"));
    ASSERT_TRUE(waitFor([&] { return workerNames(w) == QStringList{ivan.name}; })) << workerNames(w).join(u',').toStdString();
    app.router().push(QStringLiteral("/finance/invoicing"));
    ASSERT_TRUE(waitFor([&] { return invoiceNumbers(w) == QStringList{first.invoiceNumber}; }));
    // Pushed over the workers: its title, a back button and the side navigation.
    auto* invoicingFrame = shownWidget<WidePageScaffold>(w, QStringLiteral("invoicingWideFrame"));
    ASSERT_NE(invoicingFrame, nullptr);
    EXPECT_EQ(invoicingFrame->titleLabel()->text(), QStringLiteral("Invoicing"));
    EXPECT_NE(invoicingFrame->backButton(), nullptr);
    EXPECT_NE(invoicingFrame->findChild<QWidget*>(QStringLiteral("sideNavigation")), nullptr);
    app.router().push(QStringLiteral("/transport/work-orders/edit-trip/") + trip.id);
    TripEditorPage* editor = nullptr;
    ASSERT_TRUE(waitFor([&] {
        editor = shownWidget<TripEditorPage>(w, QStringLiteral("work-order-editor"));
        return editor && !editor->editor().isInitializing && !editor->isSettling()
            && shownWidget<QLineEdit>(w, QStringLiteral("work-order-truck-field"));
    }));

    // What outlives a reconnect: the key, the document session, the objects the screens hold.
    DocumentSession& documents = app.app().read(documentSessionProvider);
    const std::uint64_t session = documents.generation();
    const QPointer<FinanceDocumentListController> list = &account.read(financeDocumentListProvider);
    const QPointer<WorkerMutationController> workerSaves = &account.read(workerMutationProvider);
    // A worker added elsewhere while the connection is away shows once it is back.
    app.lostWhile = [&] {
        app.seed.exec(QStringLiteral("insert into public.workers (company_id, name) values ($1, 'Added While Away')"),
            nlohmann::json::array({app.companyId.toStdString()}));
    };
    app.loseAndRestoreTheConnection();
    EXPECT_TRUE(account.read(accountEncryptionServiceProvider).hasKey()) << "the company key stays";
    EXPECT_TRUE(documents.isActive());
    EXPECT_EQ(documents.generation(), session) << "the document session goes on";
    EXPECT_EQ(&account.read(financeDocumentListProvider), list.data()) << "the screens' objects stay";
    EXPECT_EQ(&account.read(workerMutationProvider), workerSaves.data());

    // The work-order editor on top: a new truck, saved.
    auto* truck = shownWidget<QLineEdit>(w, QStringLiteral("work-order-truck-field"));
    ASSERT_NE(truck, nullptr);
    truck->clear();
    QTest::keyClicks(truck, QStringLiteral("CB 9000 XX"));
    ASSERT_TRUE(editor->editor().hasUnsavedChanges());
    tap(shownWidget(w, QStringLiteral("work-order-save")));
    ASSERT_TRUE(waitFor([&] { return app.router().currentLocation() == QStringLiteral("/finance/invoicing"); }))
        << "a saved work order leaves the editor: " << app.router().currentLocation().toStdString();
    const std::optional<Trip> stored = runTask(account.read(tripsRepositoryProvider).fetchTrip(trip.id, true));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->truckPlateNumber, QStringLiteral("CB 9000 XX"));

    // The invoicing screen below it: Refresh reads an invoice made meanwhile, and a status is changed.
    const Invoice second = runTask(account.read(invoiceRepositoryProvider).createInvoice(quorvane::testing::sampleInvoice(QStringLiteral("RC-2"))));
    tap(shownWidget(w, QStringLiteral("invoiceRefreshButton")));
    ASSERT_TRUE(waitFor([&] { return invoiceNumbers(w).contains(second.invoiceNumber) && invoiceNumbers(w).size() == 2; }))
        << invoiceNumbers(w).join(u',').toStdString();
    auto* invoicing = shownWidget<InvoicingScreen>(w, QStringLiteral("invoicingScreen"));
    auto* table = shownWidget<QTableView>(w, QStringLiteral("invoiceTable"));
    ASSERT_NE(table, nullptr);
    int statusColumn = -1;
    for (int c = 0; c < invoicing->tableModel()->columnCount(); ++c)
        if (invoicing->tableModel()->columnId(c) == u"status")
            statusColumn = c;
    int firstRow = -1;
    for (int r = 0; r < invoicing->tableRows().size(); ++r)
        if (invoicing->tableRows()[r].id == first.id)
            firstRow = r;
    ASSERT_GE(statusColumn, 0);
    ASSERT_GE(firstRow, 0);
    emit table->clicked(table->model()->index(firstRow, statusColumn));
    QAction* sent = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                sent = menu->findChild<QAction*>(QStringLiteral("statusMenu_sent"));
        return sent != nullptr;
    }));
    sent->trigger();
    ASSERT_TRUE(waitFor([&] {
        return app.seed.value(QStringLiteral("select status from public.invoices where id = $1"),
                   nlohmann::json::array({first.id->toStdString()}))
            == QStringLiteral("sent");
    }));

    // The workers screen at the bottom: the worker added while away is listed; an edit is saved.
    app.router().pop();
    ASSERT_TRUE(waitFor([&] { return app.router().currentLocation() == QStringLiteral("/people/workers"); }));
    ASSERT_TRUE(waitFor([&] { return workerNames(w).size() == 2; })) << workerNames(w).join(u',').toStdString();
    auto* rows = shownWidget<ItemListView>(w, QStringLiteral("workerRows"));
    QModelIndex ivanRow;
    for (int row = 0; row < rows->model()->rowCount(); ++row)
        if (rows->model()->index(row, 0).data(WorkerListModel::idRole).toString() == ivan.id)
            ivanRow = rows->model()->index(row, 0);
    ASSERT_TRUE(ivanRow.isValid());
    tap(rows, ivanRow);
    ASSERT_TRUE(waitFor([&] { return shownWidget(w, QStringLiteral("workerEditButton")); }));
    tap(shownWidget(w, QStringLiteral("workerEditButton")));
    auto* edit = quorvane::testing::eventuallyShown<EditWorkerDialog>(20000);
    ASSERT_NE(edit, nullptr);
    edit->findChild<QLineEdit*>(QStringLiteral("workerNameField"))->setText(QStringLiteral("Ivan P. Petrov"));
    edit->save();
    ASSERT_TRUE(waitFor([&] {
        return app.seed.value(QStringLiteral("select name from public.workers where id = $1"),
                   nlohmann::json::array({ivan.id.toStdString()}))
            == QStringLiteral("Ivan P. Petrov");
    }));
    EXPECT_TRUE(waitFor([&] { return workerNames(w).contains(QStringLiteral("Ivan P. Petrov")); }));
}

// A bulk e-mail of two invoices is asked for, and the connection goes and comes back while its
// options wait for an answer: the run goes on and mails both.
TEST(Reconnect, ABulkMailUnderWayWhenTheConnectionComesBackFinishes)
{
    SignedInApp app;
    ASSERT_TRUE(app.signedIn);
    QWidget* w = app.window.get();
    ProviderContainer& account = *app.account();
    const auto [access, refresh] = app.google.grant(QStringLiteral("dispatch.reconnect@gmail.com"));
    runTask(account.read(gmailServiceProvider)
                .storeConnection(GmailConnection{QStringLiteral("dispatch.reconnect@gmail.com"), access, refresh,
                                     app.services->clock().now().toUtc().addSecs(3600), true},
                    {}, app.companyId));
    QList<Invoice> invoices;
    for (const char* number : {"BM-1", "BM-2"}) {
        Invoice invoice = quorvane::testing::sampleInvoice(QString::fromLatin1(number));
        invoice.clientEmail = QStringLiteral("buyer@example.bg");
        invoices << runTask(account.read(invoiceRepositoryProvider).createInvoice(invoice,
            quorvane::testing::samplePdf(1, QString::fromLatin1(number))));
    }
    app.router().go(QStringLiteral("/finance/invoicing"));
    ASSERT_TRUE(waitFor([&] { return invoiceNumbers(w).size() == 2; }));
    account.read(financeDocumentSelectionProvider).setSelection({*invoices[0].id, *invoices[1].id});
    ASSERT_TRUE(waitFor([&] { return shownWidget(w, QStringLiteral("selectionEmail")); }));
    tap(shownWidget(w, QStringLiteral("selectionEmail")));
    QWidget* options = nullptr;
    ASSERT_TRUE(waitFor([&] { return (options = shownWidget(w, QStringLiteral("bulkEmailOptionsDialog"))) != nullptr; }));

    const std::uint64_t session = app.app().read(documentSessionProvider).generation();
    app.loseAndRestoreTheConnection();
    EXPECT_EQ(app.app().read(documentSessionProvider).generation(), session);

    options->findChild<QLineEdit*>(QStringLiteral("bulkEmailAddress"))->setText(QStringLiteral("accounts@acme.bg"));
    tap(options->findChild<QPushButton*>(QStringLiteral("bulkEmailSend")));
    QWidget* overview = nullptr;
    ASSERT_TRUE(waitFor([&] { return (overview = shownWidget(w, QStringLiteral("bulkEmailOverviewDialog"))) != nullptr; }, 60000));
    ASSERT_EQ(app.google.receivedMails().size(), 1);
    EXPECT_EQ(app.google.receivedMails()[0].to, QStringLiteral("accounts@acme.bg"));
    for (const Invoice& invoice : invoices)
        EXPECT_TRUE(waitFor([&] {
            return app.seed.value(QStringLiteral("select status from public.invoices where id = $1"),
                       nlohmann::json::array({invoice.id->toStdString()}))
                == QStringLiteral("sent");
        })) << invoice.invoiceNumber.toStdString();
    tap(overview->findChild<QPushButton*>(QStringLiteral("bulkEmailOverviewOk")));
}

// The profile names another company once it is read again (as after accepting an invitation):
// every object made for the company left goes, and the page open on them is built again with
// the new company's.
TEST(Reconnect, ThePageOpenWhenTheCompanyChangesIsBuiltAgainWithTheNewCompanysObjects)
{
    SignedInApp app;
    ASSERT_TRUE(app.signedIn);
    QWidget* w = app.window.get();
    ProviderContainer& account = *app.account();
    runTask(account.read(invoiceRepositoryProvider).createInvoice(quorvane::testing::sampleInvoice(QStringLiteral("SW-1"))));
    app.router().go(QStringLiteral("/finance/invoicing"));
    ASSERT_TRUE(waitFor([&] { return invoiceNumbers(w) == QStringList{QStringLiteral("SW-1")}; }));
    const QPointer<QWidget> before = app.root()->currentPage();
    const QPointer<FinanceDocumentListController> listBefore = &account.read(financeDocumentListProvider);

    const QString joined = app.seed.createCompany(QStringLiteral("Joined Freight"));
    // A user belongs to one company at a time.
    app.seed.exec(QStringLiteral("update public.company_members set company_id = $2 where user_id = $1"),
        nlohmann::json::array({app.userId.toStdString(), joined.toStdString()}));
    app.seed.exec(QStringLiteral("update public.profiles set company_id = $2 where id = $1"),
        nlohmann::json::array({app.userId.toStdString(), joined.toStdString()}));
    runTask(account.read(profileControllerProvider).refresh());
    ASSERT_EQ(account.read(profileCompanyIdProvider), joined);
    ASSERT_TRUE(waitFor([&] { return before.isNull(); })) << "the page built for the company left is gone";
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/finance/invoicing"));
    InvoicingScreen* screen = nullptr;
    ASSERT_TRUE(waitFor([&] { return (screen = shownWidget<InvoicingScreen>(w, QStringLiteral("invoicingScreen"))) != nullptr; }));
    EXPECT_TRUE(listBefore.isNull()) << "the company's objects were replaced";
    // The new page works on the new objects: a refresh reads the list again.
    const QPointer<QWidget> rebuilt = app.root()->currentPage();
    tap(shownWidget(w, QStringLiteral("invoiceRefreshButton")));
    // Time for the refresh to replace the page: it must not.
    QTest::qWait(200);
    EXPECT_EQ(app.root()->currentPage(), rebuilt.data());
    EXPECT_NE(shownWidget<InvoicingScreen>(w, QStringLiteral("invoicingScreen")), nullptr);
}
