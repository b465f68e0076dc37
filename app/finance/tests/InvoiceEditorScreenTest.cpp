// The invoice editor page on the real local backend, reached through its route as the finance
// module registers it: a seeded invoice opened, edited and saved; a save the checks stop, with
// nothing written; a deleted linked work order keeping the page behind its Retry; a payment
// recorded from the page.

#include "core/tests/ui/StillPicture.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "core/auth/AccountSession.h"
#include "core/runtime/FailureText.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouteTable.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/shell/ShellProviders.h"
#include "core/shell/NavigationGuardRegistry.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/SystemOpener.h"
#include "core/util/SofiaTime.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceCustomerRegistration.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/TripInvoiceDraftBuilder.h"
#include "finance/editor/InvoicePdfGeneration.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "finance/tests/FinanceTestWorkOrders.h"
#include "finance/tests/FixedInvoicePreferences.h"
#include "finance/tests/PdfViewerDrawn.h"
#include "finance/tests/RecordingRegistrationSurface.h"
#include "finance/api/NoteProviders.h"
#include "finance/notes/NotesRepository.h"
#include "finance/ui/InvoiceEditorRegistration.h"
#include "finance/ui/InvoiceCategoryWidgets.h"
#include "finance/ui/InvoiceEditorPage.h"
#include "finance/documents/InvoiceAttachmentFlows.h"
#include "testing/AppComposition.h"
#include "testing/FixedClock.h"
#include "testing/Latch.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "finance/ui/InvoiceTemplateDialogs.h"
#include "finance/editor/InvoiceTemplateRepository.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/api/NoteProviders.h"
#include "finance/notes/NotesRepository.h"
#include "finance/ui/notes/CreditNoteEditorPage.h"
#include "finance/ui/notes/NoteEditorPage.h"
#include "insights/api/HomeActionRunner.h"
#include "domain/home/HomeDashboardProviders.h"
#include "core/auth/AccountProviders.h"
#include "finance/api/PrintService.h"
#include "finance/pdf/InvoicePdfProviders.h"
#include "finance/pdf/InvoicePdfRenderers.h"
#include "testing/FakeHttpServer.h"
#include "testing/MemoryPreferenceStore.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/ExchangeRateFake.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "testing/fakes/ViesFake.h"
#include "partners/PartnersModule.h"
#include "partners/api/ViesProviders.h"
#include "partners/ui/CustomerPickerField.h"
#include "partners/ui/MolPickerField.h"
#include "settings/api/GmailSending.h"
#include "settings/tests/GmailBrowserFollower.h"

#include "finance/api/InvoiceService.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/editor/InvoiceCategories.h"
#include <QBuffer>
#include <QStackedWidget>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include "core/runtime/BackgroundTask.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "core/tests/auth/SettledSignIn.h"
#include <QToolButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <limits>
#include <QScrollArea>
#include <QScrollBar>
#include <QUuid>
#include <QVBoxLayout>

#include "testing/RecordingOpener.h"
#include "finance/tests/FinanceDocumentsFake.h"
#include "finance/tests/SignedInRouting.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::runTask;
using testing::waitUntil;

using EditorOpener = testing::RecordingOpener;

class InvoiceEditorScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Editor Transport"_s, u"editor"_s, companyId, userId, u"Editor"_s, u"owner"_s));
        keeper.start(*client);
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        registerInvoiceEditor(modules);
        registerMoreModules(modules);
        std::vector<ProviderOverride> appOverrides = modules.appOverrides();
        addAppOverrides(appOverrides);
        // The invoicing preferences with nothing stored: monthly numbering, English PDFs.
        appOverrides.push_back(testing::fixedInvoicePreferences());
        appOverrides.push_back(overrideBackendClient(*client));
        appOverrides.push_back(encryption.override());
        // The document cache shares the session the storage reads in.
        appOverrides.push_back(documentSessionProvider.overrideWith(
            [this](Ref&) { return std::shared_ptr<DocumentSession>(&session, [](DocumentSession*) {}); }));
        // A folder of its own: other test runs clear the shared temporary folder's caches.
        appOverrides.push_back(documentCacheProvider.overrideWith(
            [this](Ref&) { return std::make_shared<DocumentCache>(session, cacheFolder.path()); }));
        appOverrides.push_back(overrideCustomersRepository());
        appOverrides.push_back(localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory())));
        appOverrides.push_back(exchangeRateSettingsProvider.overrideWithValue(
            ExchangeRateSettings{ratesServer.baseUrl(), std::nullopt, std::chrono::seconds(5)}));
        appOverrides.push_back(attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs()));
        app = std::make_unique<ProviderContainer>(std::move(appOverrides), clock);
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                companyDocumentStorageProvider.overrideWith([this](Ref&) {
                    return std::shared_ptr<CompanyDocumentStorage>(storage.get(), [](CompanyDocumentStorage*) {});
                }),
                // The account's Gmail connection goes to the fake Google hosts.
                gmailServiceProvider.overrideWith(
                    [this](Ref&) { return testing::fakeGmailService(*client, encryption.fields, gmailServer); }),
                // The settings area gives the real profile; the preview only needs one.
                financeCompanyProfileProvider.overrideWithValue(
                    std::function<QCoro::Task<std::optional<CompanyProfile>>()>([]() -> QCoro::Task<std::optional<CompanyProfile>> {
                        co_return CompanyProfile{.id = u"p"_s, .vatNumber = u"BG123456789"_s,
                            .companyName = u"Editor Transport"_s, .address = u"12 Vitosha Blvd, Sofia"_s};
                    }))});
        // The exchange rates and "Recently opened" are made for the loaded profile: a page opened
        // while it loads again after the sign-in would work with instances that are then replaced.
        ASSERT_TRUE(testing::waitForSettledSignIn(*account, userId, companyId));
    }

    // What a fixture adds to the finance editor's module and to the application's overrides.
    virtual void registerMoreModules(AppModules&) {}
    virtual void addAppOverrides(std::vector<ProviderOverride>&) {}

    void TearDown() override
    {
        if (window)
            testing::closeOpenSurfaces(window.get());
        window.reset();
    }

    InvoiceRepository& invoices() { return account->read(invoiceRepositoryProvider); }

    // The signed-in account's context for a page, on the fixture's clock.
    PageContext pageContext(AppRouter* router = nullptr)
    {
        PageContext context = testing::accountPageContext(*account, *app, router);
        context.clock = &clock;
        return context;
    }

    Invoice seeded(const QString& number)
    {
        const Invoice created = runTask(invoices().createInvoice(testing::sampleInvoice(number, 2, 150, u"2099-03-31"_s)));
        invoices().invalidateCache();
        return *runTask(invoices().fetchInvoiceWithLines(*created.id));
    }

    // The saved page closed, and the invoice it stored read afresh.
    Invoice closeAndReadBack(InvoiceEditorPage* page)
    {
        const QString id = *page->controller().savedInvoice()->id;
        testing::closeOpenSurfaces(window.get());
        window.reset();
        invoices().invalidateCache();
        return *runTask(invoices().fetchInvoiceWithLines(id));
    }

    // The page as the route builds it, in a window with the application's message host.
    InvoiceEditorPage* openThroughRoute(InvoiceEditorRouteInputs inputs, QSize size = QSize(1300, 900))
    {
        window = testing::makeWindow(size);
        // The shell's window paints its background; this one stands in for it.
        window->setAutoFillBackground(true);
        host = new MessageHost(window.get(), testing::systemClock());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        const AppModules::Page* registered = modules.page(QString::fromLatin1(invoiceEditorRoute));
        EXPECT_NE(registered, nullptr) << "the module registers the editor on its route";
        if (!registered)
            return nullptr;
        PageContext context = pageContext();
        context.navigate = [this](const QString& location, bool) { navigations.append(location); };
        context.chooser = chooser;
        context.opener = &opener;
        RouterState state;
        state.extra = std::move(inputs);
        auto* page = qobject_cast<InvoiceEditorPage*>(registered->build(context, state));
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->setParent(window.get());
        layout->addWidget(page);
        window->show();
        return page;
    }

    // The payments section of a saved invoice opened, then its form to record a payment.
    bool openPaymentForm(InvoiceEditorPage* page)
    {
        QWidget* panel = nullptr;
        if (!waitUntil([&] { return (panel = page->findChild<QWidget*>(u"invoicePaymentsPanel"_s)) != nullptr; }))
            return false;
        testing::click(panel->findChild<QWidget*>(u"invoicePaymentsHeader"_s));
        QPushButton* record = nullptr;
        if (!waitUntil([&] {
                panel = page->findChild<QWidget*>(u"invoicePaymentsPanel"_s);
                return panel && (record = panel->findChild<QPushButton*>(u"invoiceRecordPayment"_s)) != nullptr;
            }))
            return false;
        testing::click(record);
        return true;
    }

    // The real screen on the local backend, in both themes and languages.
    void pictures(InvoiceEditorPage* page, const QString& name)
    {
        testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            // The form is built again for the language; the picture waits for it.
            EXPECT_TRUE(testing::untilStill(window.get())) << suffix.toStdString();
            waitUntil([&] { return ready(page) && previewSettled(page); }, 5000);
            // The viewer draws its pages after the document is ready.
            waitUntil([&] {
                auto* viewer = page->findChild<QPdfView*>();
                return !viewer || testing::pdfPagesDrawn(viewer);
            }, 5000);
            EXPECT_TRUE(testing::untilStill(window.get())) << suffix.toStdString();
            window->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_s));
        });
        QCoreApplication::processEvents();
    }

    // No preview, or one showing its PDF.
    static bool previewSettled(InvoiceEditorPage* page)
    {
        auto* viewer = page->findChild<QPdfView*>();
        return !viewer || (viewer->isVisible() && viewer->document()
            && viewer->document()->status() == QPdfDocument::Status::Ready);
    }

    // A new invoice, prepared, with the client's name typed; none when it did not get there.
    InvoiceEditorPage* openNewFor(const QString& clientName)
    {
        InvoiceEditorPage* page = openThroughRoute({});
        if (!page || !waitUntil([&] { return ready(page); }))
            return nullptr;
        type(page, "invoiceClientNameField", clientName);
        return page;
    }

    // A saved work order of the company, Sofia to Varna.
    Trip seedWorkOrder(const QString& number, const Instant& loading = *Instant::parseIso(u"2025-02-01T08:00:00Z"_s),
        const QString& customer = u"Supplier Trans"_s)
    {
        return runTask(account->read(tripsRepositoryProvider)
                           .createTripWithNumber(testing::sofiaToVarna(loading, customer), number));
    }

    static bool ready(InvoiceEditorPage* page)
    {
        return !page->controller().isPreparing() && !page->controller().isBusy();
    }

    void type(InvoiceEditorPage* page, const char* name, const QString& text)
    {
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }

    // The first line's text and price, one of it, added when the page has none.
    void setFirstLine(InvoiceEditorPage* page, const QString& description, double unitPrice)
    {
        LineItemDraft line = page->fields().lineItems.value(0, blankLineItemDraft());
        line.description = description;
        line.quantity = 1;
        line.unitPrice = unitPrice;
        if (page->fields().lineItems.isEmpty())
            page->fields().lineItems.append(line);
        else
            page->fields().updateLine(0, line);
    }

    // A new document is refused without a real line: give the blank one a text and a price.
    void giveALine(InvoiceEditorPage* page, double unitPrice = 1000)
    {
        if (TripInvoiceDraftBuilder::isReplaceableBlankLine(page->fields().lineItems.value(0, blankLineItemDraft())))
            setFirstLine(page, u"Sofia - Munich"_s, unitPrice);
    }

    void pressSave(InvoiceEditorPage* page)
    {
        auto* save = page->findChild<QPushButton*>(u"invoiceSaveButton"_s);
        ASSERT_NE(save, nullptr);
        testing::click(save);
    }

    // The day the pages and the preview read: a new invoice's dates and its preview number are the
    // same on every run. The backend's rows and the Gmail tokens keep the real time.
    testing::FixedClock clock{testing::utc("2025-03-05T10:00:00Z")};
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    RealtimeTokenKeeper keeper;
    DocumentSession session;
    testing::TempDir cacheFolder;
    std::unique_ptr<CompanyDocumentStorage> storage;
    testing::FakeHttpServer ratesServer;
    testing::ExchangeRateFake ratesFake{ratesServer};
    testing::FakeHttpServer gmailServer;
    testing::GoogleOAuthFake google{gmailServer};
    AppModules modules;
    testing::MemoryPreferenceStore preferences;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    MessageHost* host = nullptr;
    QList<QString> navigations;
    QString companyId;
    QString userId;
    // The system's file chooser and opener as the attachments reach them.
    AttachmentChooser chooser;
    EditorOpener opener;
};

// The visible widget of that class and name, or none.
template <typename W>
W* visibleChild(QWidget* root, const QString& name)
{
    for (W* widget : root->findChildren<W*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// The titles of the attachment tiles on the page, in order.
QStringList attachmentTitles(QWidget* page)
{
    QStringList titles;
    for (QWidget* tile : page->findChildren<QWidget*>(u"invoiceAttachmentTile"_s))
        if (tile->isVisible())
            titles.append(tile->findChild<QLabel*>(u"attachmentTitle"_s)->text());
    return titles;
}

// Stands in for the system's print dialog: keeps every job it is given.
class RecordingPrintService final : public PrintService {
public:
    struct Job {
        QString name;
        QByteArray pdf;
        PrintPageFormat format;
    };
    QCoro::Task<bool> print(QString jobName, QByteArray pdf, PrintPageFormat format) override
    {
        if (fail)
            throw StateError(u"printer offline"_s);
        jobs->append(Job{std::move(jobName), std::move(pdf), format});
        co_return true;
    }
    std::shared_ptr<QList<Job>> jobs;
    bool fail = false;
};

// Print of a saved invoice: the copies chosen in the print options go to the printing in order,
// each a real PDF of the form as it stands (unsaved edits included, nothing written); a never saved
// invoice, a dismissed dialog and a failing printer each end with what the user should see.
TEST_F(InvoiceEditorScreenTest, PrintHandsTheChosenCopiesToThePrinting)
{
    account->set(invoicePdfRendererProvider,
        std::shared_ptr<InvoicePdfRenderer>(std::make_shared<BuilderInvoicePdfRenderer>(account->read(invoicePdfBuilderProvider))));
    auto jobs = std::make_shared<QList<RecordingPrintService::Job>>();
    bool failing = false;
    app->set(invoicePrintServiceProvider, std::function<std::unique_ptr<PrintService>(QWidget*)>([&](QWidget* window) {
        EXPECT_NE(window, nullptr);
        auto service = std::make_unique<RecordingPrintService>();
        service->jobs = jobs;
        service->fail = failing;
        return std::unique_ptr<PrintService>(std::move(service));
    }));

    InvoiceEditorPage* fresh = openNewFor(u"Unsaved Client"_s);
    ASSERT_NE(fresh, nullptr);
    testing::click(fresh->findChild<QPushButton*>(u"invoicePrintButton"_s));
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Save the invoice before printing."_s; }))
        << host->currentText().toStdString();
    EXPECT_EQ(window->findChild<QDialog*>(u"printCopiesDialog"_s), nullptr) << "no options before a first save";
    testing::closeOpenSurfaces(window.get());
    window.reset();

    const Invoice stored = seeded(u"PRINT-0001"_s);
    InvoiceEditorPage* page = openThroughRoute({.invoice = stored});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    type(page, "invoiceClientNameField", u"Acme Printed"_s);
    // Complete details: the company-details question stays away.
    type(page, "invoiceClientAddressField", u"1 Market Street, Plovdiv"_s);
    type(page, "invoiceClientVatField", u"BG987654321"_s);

    struct Case {
        const char* what;
        bool original;
        bool copy;
        bool answer; // false: the dialog is dismissed
        bool fail;
        QStringList printed;
        QString message;
    };
    const std::vector<Case> cases = {
        {"both copies", true, true, true, false, {u"Invoice PRINT-0001 - Original"_s, u"Invoice PRINT-0001 - Copy"_s}, {}},
        {"only the copy", false, true, true, false, {u"Invoice PRINT-0001 - Copy"_s}, {}},
        {"only the original", true, false, true, false, {u"Invoice PRINT-0001 - Original"_s}, {}},
        {"dismissed", true, true, false, false, {}, {}},
        {"printer fails", true, true, true, true, {}, u"Error printing invoice: printer offline"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jobs->clear();
        failing = c.fail;
        testing::click(page->findChild<QPushButton*>(u"invoicePrintButton"_s));
        QDialog* options = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            options = window->findChild<QDialog*>(u"printCopiesDialog"_s);
            return options && options->isVisible();
        }));
        auto* original = options->findChild<QCheckBox*>(u"printOriginalOption"_s);
        auto* copy = options->findChild<QCheckBox*>(u"printCopyOption"_s);
        EXPECT_TRUE(original->isChecked() && copy->isChecked()) << "both start ticked";
        original->setChecked(c.original);
        copy->setChecked(c.copy);
        if (c.answer)
            testing::click(options->findChild<QPushButton*>(u"printCopiesPrintButton"_s));
        else
            options->reject();
        ASSERT_TRUE(waitUntil([&] { return !page->controller().isPrinting(); }));
        QCoreApplication::processEvents();
        QStringList names;
        for (const RecordingPrintService::Job& job : *jobs)
            names.append(job.name);
        EXPECT_EQ(names, c.printed);
        EXPECT_EQ(host->currentText(), c.message);
        for (const RecordingPrintService::Job& job : *jobs) {
            EXPECT_TRUE(job.pdf.startsWith("%PDF")) << job.name.toStdString();
            EXPECT_EQ(job.format, PrintPageFormat{}) << "A4 with 2 cm margins";
        }
        if (jobs->size() == 2) {
            EXPECT_NE(jobs->at(0).pdf, jobs->at(1).pdf) << "the copy is marked apart from the original";
        }
        if (!jobs->isEmpty()) {
            QBuffer buffer(&jobs->front().pdf);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument document;
            document.load(&buffer);
            ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
            EXPECT_TRUE(document.getAllText(0).text().contains(u"Acme Printed"_s)) << "the form's unsaved client name";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    invoices().invalidateCache();
    EXPECT_EQ(runTask(invoices().fetchInvoiceWithLines(*stored.id))->clientName, u"Acme"_s) << "printing writes nothing";
    EXPECT_TRUE(page->controller().hasUnsavedChanges());

    // An empty client is printed as "Client Name", and the field shows what was printed.
    jobs->clear();
    failing = false;
    page->fields().clientName.setText(QString());
    testing::click(page->findChild<QPushButton*>(u"invoicePrintButton"_s));
    QDialog* options = testing::eventuallyShown<QDialog>(u"printCopiesDialog"_s, 20000);
    ASSERT_NE(options, nullptr);
    options->findChild<QCheckBox*>(u"printCopyOption"_s)->setChecked(false);
    testing::click(options->findChild<QPushButton*>(u"printCopiesPrintButton"_s));
    // The placeholder is no client's name: the details question comes first.
    QDialog* details = testing::eventuallyShown<QDialog>(u"companyDetailsDialog"_s, 20000);
    ASSERT_NE(details, nullptr);
    testing::click(details->findChild<QPushButton*>(u"companyDetailsGenerateButton"_s));
    ASSERT_TRUE(waitUntil([&] { return jobs->size() == 1 && !page->controller().isPrinting(); }));
    EXPECT_EQ(page->fields().clientName.text(), u"Client Name"_s);
    QBuffer buffer(&jobs->front().pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    EXPECT_TRUE(document.getAllText(0).text().contains(u"Client Name"_s));
}

// The live preview on the real layout: one render per quiet period of typing, a render again when
// the PDF language changes with the form untouched, the shown PDF kept while that render runs, and
// the empty view for a company without a profile. Renders are counted by their profile loads (one
// per render).
TEST_F(InvoiceEditorScreenTest, LivePreviewRendersOncePerQuietPeriodAndOnALanguageChange)
{
    auto loads = std::make_shared<int>(0);
    auto hold = std::make_shared<testing::Latch>(true);
    auto withProfile = std::make_shared<bool>(true);
    account->set(financeCompanyProfileProvider,
        std::function<QCoro::Task<std::optional<CompanyProfile>>()>([loads, hold, withProfile]()
                -> QCoro::Task<std::optional<CompanyProfile>> {
            ++*loads;
            co_await testing::passLatch(*hold);
            if (!*withProfile)
                co_return std::nullopt;
            co_return CompanyProfile{.id = u"p"_s, .vatNumber = u"BG123456789"_s, .companyName = u"Editor Transport"_s,
                .address = u"12 Vitosha Blvd, Sofia"_s};
        }));
    auto language = std::make_shared<QString>(u"en"_s);
    QObject preferenceSwitch;
    // The language the test switches, told through the switch's name.
    class SwitchedPreferences final : public testing::FixedInvoicePreferences {
    public:
        SwitchedPreferences(std::shared_ptr<QString> language, QObject& switcher)
            : m_language(std::move(language)), m_switch(switcher)
        {
        }
        std::optional<QString> invoiceLanguage() const override { return *m_language; }
        void watchPdfPreferences(QObject* context, std::function<void()> changed) const override
        {
            QObject::connect(&m_switch, &QObject::objectNameChanged, context, [changed] { changed(); });
        }

    private:
        std::shared_ptr<QString> m_language;
        QObject& m_switch;
    };
    account->set(invoiceServicePreferencesProvider,
        std::unique_ptr<InvoiceServicePreferences>(std::make_unique<SwitchedPreferences>(language, preferenceSwitch)));

    InvoiceEditorPage* page = openThroughRoute({.invoice = seeded(u"LIVE-0001"_s)});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page) && previewSettled(page); }));
    auto* viewer = page->findChild<QPdfView*>(u"previewPdfViewer"_s);
    ASSERT_NE(viewer, nullptr);
    const auto text = [&] { return viewer->document()->getAllText(0).text(); };
    EXPECT_TRUE(text().contains(u"INVOICE"_s));
    // 400 ms with no keystroke, past the preview's 300 ms pause: every render the opening asked
    // for has started, so the count below holds them all.
    QTest::qWait(400);
    const int opened = *loads;

    auto* notes = page->findChild<QWidget*>(u"invoiceNotesField"_s);
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    QTest::keyClicks(notes, u"abc"_s);
    ASSERT_TRUE(waitUntil([&] { return *loads == opened + 1; }));
    // Over twice the preview's 300 ms pause: a second render would have started by now.
    QTest::qWait(700);
    EXPECT_EQ(*loads, opened + 1) << "three keystrokes inside one quiet period render once";

    hold->close();
    *language = u"bg"_s;
    preferenceSwitch.setObjectName(u"bg"_s);
    ASSERT_TRUE(waitUntil([&] { return *loads == opened + 2; })) << "a language change renders without a form change";
    auto* shown = page->findChild<PdfPageView*>(u"previewPdfViewer"_s);
    ASSERT_NE(shown, nullptr);
    auto* stack = qobject_cast<QStackedWidget*>(shown->parentWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), shown) << "the English PDF stays while the Bulgarian one renders";
    EXPECT_TRUE(text().contains(u"INVOICE"_s));
    hold->open();
    ASSERT_TRUE(waitUntil([&] { return text().contains(u"ФАКТУРА"_s); })) << text().toStdString();

    testing::closeOpenSurfaces(window.get());
    window.reset();
    *withProfile = false;
    InvoiceEditorPage* bare = openThroughRoute({.invoice = seeded(u"LIVE-0002"_s)});
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        auto* empty = bare->findChild<QWidget*>(u"previewEmptyView"_s);
        return empty && empty->isVisible();
    })) << "no profile: the empty view";
    EXPECT_FALSE(bare->findChild<QWidget*>(u"previewErrorView"_s)->isVisible());
}

// Missing company details on the editor: the banner in the preview card names what the PDF would
// lack and goes once the form is complete; Generate PDF and Print ask first, and only "Generate
// anyway" goes on to store the PDF.
TEST_F(InvoiceEditorScreenTest, IncompleteCompanyDetailsAreShownAndAskedBeforeAPdf)
{
    account->set(invoicePdfRendererProvider,
        std::shared_ptr<InvoicePdfRenderer>(std::make_shared<BuilderInvoicePdfRenderer>(account->read(invoicePdfBuilderProvider))));
    auto jobs = std::make_shared<QList<RecordingPrintService::Job>>();
    app->set(invoicePrintServiceProvider, std::function<std::unique_ptr<PrintService>(QWidget*)>([jobs](QWidget*) {
        auto service = std::make_unique<RecordingPrintService>();
        service->jobs = jobs;
        return std::unique_ptr<PrintService>(std::move(service));
    }));
    const Invoice stored = seeded(u"DETAILS-0001"_s);
    InvoiceEditorPage* page = openThroughRoute({.invoice = stored});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page) && previewSettled(page); }));

    auto* slot = page->findChild<QWidget*>(u"previewBannerSlot"_s);
    ASSERT_NE(slot, nullptr);
    auto* banner = slot->findChild<QFrame*>(u"companyDetailsBanner"_s);
    ASSERT_NE(banner, nullptr) << "the banner sits in the preview card";
    auto* bannerText = banner->findChild<QLabel*>(u"companyDetailsBannerText"_s);
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(bannerText->text(), u"Company details are incomplete\nCustomer / supplier: Address, VAT or registration number"_s)
        << "the own company is complete, so only the client's line";
    pictures(page, u"invoice-editor-company-details-banner"_s);

    const auto dialog = [] { return testing::eventuallyShown<QDialog>(u"companyDetailsDialog"_s, 20000); };
    const auto storedFile = [&] {
        invoices().invalidateCache();
        return runTask(invoices().fetchInvoiceWithLines(*stored.id))->fileUrl.value_or(QString());
    };

    testing::click(page->findChild<QPushButton*>(u"invoiceGeneratePdfButton"_s));
    QDialog* asked = dialog();
    ASSERT_NE(asked, nullptr) << "Generate PDF asks first";
    testing::click(asked->findChild<QPushButton*>(u"companyDetailsCancelButton"_s));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    EXPECT_TRUE(storedFile().isEmpty()) << "a cancelled question stores nothing";

    testing::click(page->findChild<QPushButton*>(u"invoicePrintButton"_s));
    QDialog* options = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        options = window->findChild<QDialog*>(u"printCopiesDialog"_s);
        return options && options->isVisible();
    }));
    testing::click(options->findChild<QPushButton*>(u"printCopiesPrintButton"_s));
    asked = dialog();
    ASSERT_NE(asked, nullptr) << "Print asks before it renders";
    testing::click(asked->findChild<QPushButton*>(u"companyDetailsCancelButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !page->controller().isPrinting(); }));
    EXPECT_TRUE(jobs->isEmpty());

    testing::click(page->findChild<QPushButton*>(u"invoiceGeneratePdfButton"_s));
    asked = dialog();
    ASSERT_NE(asked, nullptr);
    testing::click(asked->findChild<QPushButton*>(u"companyDetailsGenerateButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !storedFile().isEmpty(); }, 20000)) << "Generate anyway stores the PDF: " << host->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));

    type(page, "invoiceClientAddressField", u"1 Market Street, Plovdiv"_s);
    type(page, "invoiceClientVatField", u"BG987654321"_s);
    // The form was built again for the pictures: the banner is found anew.
    ASSERT_TRUE(waitUntil([&] {
        auto* shown = page->findChild<QFrame*>(u"companyDetailsBanner"_s);
        return shown && !shown->isVisible();
    })) << "complete details: no banner";

    // An incoming invoice has no preview card: the banner stands above the form.
    testing::closeOpenSurfaces(window.get());
    window.reset();
    Invoice incoming = testing::sampleInvoice(u"DETAILS-0002"_s);
    incoming.paymentType = PaymentType::credit;
    const Invoice created = runTask(invoices().createInvoice(incoming));
    invoices().invalidateCache();
    InvoiceEditorPage* bare = openThroughRoute({.invoice = *runTask(invoices().fetchInvoiceWithLines(*created.id))});
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        auto* above = bare->findChild<QFrame*>(u"companyDetailsBanner"_s);
        return ready(bare) && above && above->isVisible();
    }));
    EXPECT_EQ(bare->findChild<QWidget*>(u"previewBannerSlot"_s), nullptr);
}

// Generate PDF on the backend: lines a document cannot carry and a missing client stop it before
// anything is written (the failure offers its text for copying); then a draft is stored as sent
// with its PDF, announced and opened from the document cache.
TEST_F(InvoiceEditorScreenTest, GeneratePdfChecksTheLinesThenStoresTheDraftAsSentAndOpensIt)
{
    account->set(invoicePdfRendererProvider,
        std::shared_ptr<InvoicePdfRenderer>(std::make_shared<BuilderInvoicePdfRenderer>(account->read(invoicePdfBuilderProvider))));
    Invoice draft = testing::sampleInvoice(u"GEN-0001"_s, 2, 150, u"2099-03-31"_s);
    draft.status = InvoiceStatus::draft;
    const Invoice created = runTask(invoices().createInvoice(draft));
    invoices().invalidateCache();
    const Invoice stored = *runTask(invoices().fetchInvoiceWithLines(*created.id));
    ASSERT_GE(stored.items.size(), 1);
    InvoiceEditorPage* page = openThroughRoute({.invoice = stored});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    // Complete details: the company-details question stays away.
    type(page, "invoiceClientAddressField", u"1 Market Street, Plovdiv"_s);
    type(page, "invoiceClientVatField", u"BG987654321"_s);
    const auto storedRow = [&] {
        invoices().invalidateCache();
        return *runTask(invoices().fetchInvoiceWithLines(*stored.id));
    };
    const auto generate = [&] {
        host->dismissCurrent();
        testing::click(visibleChild<QPushButton>(page, u"invoiceGeneratePdfButton"_s));
    };

    struct Refusal {
        const char* what;
        std::function<void(InvoiceEditorFields&)> spoil;
        QString message;
        bool copyable;
    };
    const std::vector<Refusal> refusals = {
        {"a first line of quantity 0", [](InvoiceEditorFields& f) { f.lineItems[0].quantity = 0; },
            u"Error generating PDF: Line item 1: Quantity must be greater than zero"_s, true},
        {"a negative quantity", [](InvoiceEditorFields& f) { f.lineItems[0].quantity = -2; },
            u"Error generating PDF: Line item 1: Quantity must be greater than zero"_s, true},
        {"a unit price that is not a number", [](InvoiceEditorFields& f) {
             f.lineItems.append(f.lineItems[0]);
             f.lineItems[1].unitPrice = std::numeric_limits<double>::quiet_NaN();
         },
            u"Error generating PDF: Line item 2: Unit price must be finite"_s, true},
        {"no client", [](InvoiceEditorFields& f) { f.clientName.setText(QString()); }, u"Client name is required"_s, false},
    };
    const QList<LineItemDraft> lines = page->fields().lineItems;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        refusal.spoil(page->fields());
        generate();
        ASSERT_TRUE(waitUntil([&] { return host->currentText() == refusal.message; })) << host->currentText().toStdString();
        EXPECT_EQ(host->currentTone(), MessageHost::Tone::error);
        auto* action = host->findChild<QPushButton*>(u"snackMessageAction"_s);
        EXPECT_EQ(action && action->isVisible(), refusal.copyable);
        if (refusal.copyable && action) {
            EXPECT_EQ(action->text(), u"Copy error"_s);
            testing::click(action);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), refusal.message);
        }
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        EXPECT_TRUE(storedRow().fileUrl.value_or(QString()).isEmpty()) << "nothing is stored";
        page->fields().lineItems = lines;
        page->fields().clientName.setText(u"Acme"_s);
    }
    EXPECT_TRUE(opener.opened.isEmpty());

    generate();
    // The draft went out as sent, and the message says so.
    ASSERT_TRUE(waitUntil([&] {
        return host->currentText() == u"PDF generated and saved to the database.\nThe invoice is now marked as sent."_s;
    }, 20000)) << host->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return opener.opened.size() == 1; }));
    EXPECT_TRUE(opener.opened[0].endsWith(u".pdf"_s));
    QFile file(opener.opened[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF")) << "the stored PDF, from the document cache";
    const Invoice after = storedRow();
    EXPECT_EQ(after.status, InvoiceStatus::sent) << "a generated draft goes out as sent";
    ASSERT_FALSE(after.fileUrl.value_or(QString()).isEmpty());
    EXPECT_EQ(after.clientAddress, u"1 Market Street, Plovdiv"_s) << "the form was stored with its PDF";
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(page->controller().savedInvoice());
    EXPECT_EQ(page->controller().savedInvoice()->fileUrl, after.fileUrl);
    EXPECT_FALSE(page->controller().hasUnsavedChanges()) << "the stored PDF is the new baseline";
    EXPECT_EQ(runTask(invoices().fetchInvoiceSummaries()).size(), 1) << "no second invoice";
}

// Before an e-mail: a PDF is generated only when none is stored and no supplier's document is on
// its way to become it, else the invoice is saved; the invoice is then read back from the backend,
// and one that vanished says so.
TEST_F(InvoiceEditorScreenTest, EmailMakesSureOfAStoredPdfAndReadsTheInvoiceBack)
{
    const Invoice stored = seeded(u"MAILPREP-0001"_s);
    Invoice withFile = stored;
    withFile.fileUrl = u"storage://invoice_files/"_s + companyId + u"/invoices/MAILPREP-0001.pdf"_s;
    Invoice vanished = withFile;
    vanished.id = u"00000000-0000-4000-8000-000000000000"_s;
    Invoice fileless = stored;
    fileless.fileUrl.reset();

    struct Case {
        const char* what;
        std::optional<Invoice> opened;
        bool pendingDocument;
        Invoice answer;
        bool stillValid;
        QString ran;
        std::optional<QString> readBack;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {"a new invoice", std::nullopt, false, withFile, true, u"pdf"_s, stored.invoiceNumber, {}},
        {"a saved invoice without its PDF", fileless, false, withFile, true, u"pdf"_s, stored.invoiceNumber, {}},
        {"a stored PDF", withFile, false, withFile, true, u"save"_s, stored.invoiceNumber, {}},
        {"a supplier's document on its way", std::nullopt, true, withFile, true, u"save"_s, stored.invoiceNumber, {}},
        {"still no file", std::nullopt, false, fileless, true, u"pdf"_s, std::nullopt, {}},
        {"vanished", std::nullopt, false, vanished, true, u"pdf"_s, std::nullopt,
            {u"Could not find the invoice. Please try again."_s}},
        {"the editor went away", std::nullopt, false, vanished, false, u"pdf"_s, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InvoiceEditorFields fields(InvoiceEditorOpening{.invoice = c.opened, .now = testing::systemClock().now()});
        InvoiceEditorController controller(fields, testing::systemClock(),
            InvoiceEditorController::Setup{.savedInvoice = c.opened, .hasPendingOriginalDocument = c.pendingDocument});
        QString ran;
        QStringList messages;
        const auto answer = [&](const char* which) {
            return [&, which]() -> QCoro::Task<std::optional<Invoice>> {
                ran = QString::fromLatin1(which);
                co_return c.answer;
            };
        };
        const std::optional<Invoice> result = runTask(prepareInvoiceForEmail(controller, invoices(), answer("pdf"),
            answer("save"), [&] { return c.stillValid; },
            [&](const QString& text, bool error) {
                EXPECT_TRUE(error);
                messages.append(text);
            },
            Language::english));
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(result ? std::optional(result->invoiceNumber) : std::nullopt, c.readBack);
        if (result) {
            EXPECT_FALSE(result->items.isEmpty()) << "read back with its lines";
        }
        EXPECT_EQ(messages, c.messages);
    }
}

// The editor's work-order picker on the backend: the text is trimmed and matched literally, a
// blank text lists the newest, and each search reads afresh (a work order made after a search
// is found by the next one).
TEST_F(InvoiceEditorScreenTest, WorkOrderPickerSearchReadsAfreshAndLiterally)
{
    seedWorkOrder(u"PICK_1"_s);
    seedWorkOrder(u"PICKX1"_s);
    const auto numbers = [&](const QString& text) {
        QStringList out;
        for (const Trip& trip : runTask(readFuture(*account, workOrderPickerSearchProvider(text))))
            out.append(trip.tripNumber);
        return out;
    };
    EXPECT_EQ(numbers(u"  PICK_ "_s), QStringList{u"PICK_1"_s}) << "trimmed; \"_\" is no wildcard";
    EXPECT_EQ(numbers(u"   "_s), (QStringList{u"PICKX1"_s, u"PICK_1"_s})) << "blank: the newest first";
    seedWorkOrder(u"PICK_2"_s);
    EXPECT_EQ(numbers(u"  PICK_ "_s), (QStringList{u"PICK_2"_s, u"PICK_1"_s})) << "not an earlier answer";
}

TEST_F(InvoiceEditorScreenTest, EmailStoresTheFormThenSendsTheInvoiceThroughGmail)
{
    account->set(invoicePdfRendererProvider,
        std::shared_ptr<InvoicePdfRenderer>(std::make_shared<BuilderInvoicePdfRenderer>(account->read(invoicePdfBuilderProvider))));
    const auto [access, refresh] = google.grant(u"dispatch.sofia@gmail.com"_s);
    runTask(account->read(gmailServiceProvider)
                .storeConnection({u"dispatch.sofia@gmail.com"_s, access, refresh,
                                     testing::systemClock().now().toUtc().addSecs(3600), true},
                    {}, companyId));
    const Invoice stored = seeded(u"MAIL-0001"_s);
    InvoiceEditorPage* page = openThroughRoute({.invoice = stored});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    type(page, "invoiceClientEmailField", u"accounts@acme.bg"_s);
    testing::click(page->findChild<QPushButton*>(u"invoiceEmailButton"_s));

    // The profile lacks an address and VAT number: the check asks, and the PDF is made anyway.
    QDialog* details = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        details = window->findChild<QDialog*>(u"companyDetailsDialog"_s);
        return details && details->isVisible();
    }));
    testing::click(details->findChild<QPushButton*>(u"companyDetailsGenerateButton"_s));
    QDialog* review = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        review = window->findChild<QDialog*>(u"documentEmailDialog"_s);
        return review && review->isVisible();
    }));
    testing::click(review->findChild<QPushButton*>(u"documentEmailSendButton"_s));
    ASSERT_TRUE(waitUntil([&] { return google.receivedMails().size() == 1; }, 20000));
    const testing::GoogleOAuthFake::ReceivedMail mail = google.receivedMails()[0];
    EXPECT_EQ(mail.to, u"accounts@acme.bg"_s);
    EXPECT_EQ(mail.subject, u"Invoice MAIL-0001 from Editor Transport"_s);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].fileName, u"Invoice_MAIL-0001.pdf"_s);
    EXPECT_TRUE(mail.attachments[0].bytes.startsWith("%PDF"));
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Invoice sent successfully to accounts@acme.bg"_s; }))
        << host->currentText().toStdString();
    invoices().invalidateCache();
    EXPECT_EQ(runTask(invoices().fetchInvoiceWithLines(*stored.id))->clientEmail, u"accounts@acme.bg"_s)
        << "the form was stored before the mail";
}

TEST_F(InvoiceEditorScreenTest, SeededInvoiceIsEditedAndSavedOnTheBackend)
{
    const Invoice stored = seeded(u"EDIT-0001"_s);
    InvoiceEditorPage* page = openThroughRoute({.invoice = stored});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    EXPECT_EQ(page->findChild<QLabel*>(u"invoiceEditorTitle"_s)->text(), u"Edit Invoice"_s);
    EXPECT_EQ(page->fields().clientName.text(), u"Acme"_s);
    EXPECT_FALSE(page->controller().hasUnsavedChanges()) << "an opened invoice starts unchanged";
    // The live preview beside the wide outgoing form renders the invoice with the real layout.
    ASSERT_TRUE(waitUntil([&] {
        auto* viewer = page->findChild<QPdfView*>();
        return viewer && viewer->isVisibleTo(window.get()) && viewer->document()
            && viewer->document()->status() == QPdfDocument::Status::Ready;
    }, 10000)) << "the preview shows a PDF";
    pictures(page, u"invoice-editor-backend-wide"_s);

    type(page, "invoiceClientNameField", u"Acme Freight Ltd"_s);
    auto* notes = page->findChild<QPlainTextEdit*>(u"invoiceNotesField"_s);
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    QTest::keyClicks(notes, u"Pay within the week"_s);
    EXPECT_TRUE(page->controller().hasUnsavedChanges());
    // An app-wide navigation (an opened notification) asks the editor first: its unsaved-changes
    // question comes up and, dismissed, the navigation does not run.
    NavigationGuardRegistry& guards = app->read(navigationGuardRegistryProvider);
    EXPECT_EQ(guards.size(), 1);
    bool navigated = false;
    QCoro::Task<bool> guarded = runGuardedNavigation(guards, [&]() -> QCoro::Task<bool> {
        navigated = true;
        co_return true;
    });
    QDialog* question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = window->findChild<QDialog*>(u"unsavedChangesDialog"_s)) && question->isVisible(); }));
    question->reject();
    EXPECT_FALSE(runTask(std::move(guarded)));
    EXPECT_FALSE(navigated);
    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return host->currentText().contains(u"saved successfully"_s); }))
        << host->currentText().toStdString();
    EXPECT_EQ(host->currentText(), u"Invoice EDIT-0001 saved successfully"_s);
    EXPECT_FALSE(page->controller().hasUnsavedChanges()) << "the save is the new baseline";

    invoices().invalidateCache();
    const std::optional<Invoice> reread = runTask(invoices().fetchInvoiceWithLines(*stored.id));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->clientName, u"Acme Freight Ltd"_s);
    EXPECT_EQ(reread->notes, u"Pay within the week"_s);
    EXPECT_EQ(reread->invoiceNumber, u"EDIT-0001"_s) << "an update keeps its number";
    ASSERT_EQ(reread->items.size(), 1);
    EXPECT_DOUBLE_EQ(reread->items[0].quantity, 2);
    EXPECT_DOUBLE_EQ(reread->items[0].unitPrice, 150);
    EXPECT_EQ(runTask(invoices().countInvoices()), 1) << "the edit wrote no second invoice";
}

// The user's Save stores the invoice and goes back to the page the editor was opened over,
// however it was opened: from the invoice list, to invoice a work order, or from the dashboard
// (whose open then ends).
TEST_F(InvoiceEditorScreenTest, ASaveGoesBackToThePageTheEditorWasOpenedOver)
{
    const HomeActionRunner runner = account->read(homeActionRunnerProvider);
    const std::shared_ptr<WorkOrderInvoicing> invoicing = account->read(workOrderInvoicingPoint);
    ASSERT_NE(invoicing, nullptr) << "the finance module invoices work orders";
    using Open = std::function<QCoro::Task<void>(PageContext, Invoice)>;
    const struct {
        const char* what;
        const char16_t* number;
        Open open;
    } cases[] = {
        {"from the list", u"BACK-0001",
            [](PageContext context, Invoice stored) -> QCoro::Task<void> {
                openInvoiceEditor(context, std::move(stored));
                co_return;
            }},
        {"to invoice a work order", u"BACK-0002",
            [invoicing](PageContext context, Invoice) -> QCoro::Task<void> {
                Trip order;
                order.tripNumber = u"202701-00042"_s;
                order.customerName = u"Acme Returned Ltd"_s;
                invoicing->openInvoiceEditor(context, order);
                co_return;
            }},
        {"from the dashboard", u"BACK-0003",
            [&runner](PageContext context, Invoice stored) -> QCoro::Task<void> {
                HomeRecordSummary record;
                record.recordType = HomeRecordType::invoice;
                record.recordId = *stored.id;
                record.recordNumber = stored.invoiceNumber;
                co_await runner.openHomeRecord(record, context, nullptr);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Invoice stored = seeded(QString::fromUtf16(c.number));
        testing::SignedInRouter signedIn(userId, u"/dashboard"_s);
        AppRouter& router = signedIn.router;
        QCoro::Task<void> opening = c.open(pageContext(&router), stored);
        ASSERT_TRUE(waitUntil([&] { return router.currentLocation() == QString::fromLatin1(invoiceEditorRoute); }))
            << router.currentLocation().toStdString();
        InvoiceEditorPage* page = openThroughRoute(std::any_cast<InvoiceEditorRouteInputs>(router.current().state.extra));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        type(page, "invoiceClientNameField", u"Acme Returned Ltd"_s);
        pressSave(page);
        ASSERT_TRUE(waitUntil([&] { return host->currentText().contains(u"saved successfully"_s); })) << host->currentText().toStdString();
        EXPECT_TRUE(waitUntil([&] { return router.currentLocation() == u"/dashboard"_s; })) << router.currentLocation().toStdString();
        EXPECT_TRUE(waitUntil([&] { return opening.isReady(); })) << "the open ends once the editor has gone";
    }
}

// An invoice of the dashboard's queues or recent list is read afresh and the editor pushed on it;
// A credit or debit note of the dashboard opens read afresh in its editor over the dashboard
// until the editor closes; one deleted meanwhile fails the open.
TEST_F(InvoiceEditorScreenTest, TheDashboardOpensACreditNoteOverItsWindowUntilItIsClosed)
{
    const CreditNote stored = runTask(account->read(creditNotesRepositoryProvider).createCreditNote(
        testing::sampleCreditNote(u"HOME-CN-1"_s, u"HOME-0001"_s)));
    auto host = testing::makeWindow(QSize(1200, 800));
    host->show();
    PageContext context = pageContext();
    const HomeActionRunner runner = account->read(homeActionRunnerProvider);
    ASSERT_TRUE(runner.canOpen(HomeRecordType::creditNote, {}));
    ASSERT_TRUE(runner.canOpen(HomeRecordType::debitNote, {}));
    HomeRecordSummary record;
    record.recordType = HomeRecordType::creditNote;
    record.recordId = *stored.id;
    record.recordNumber = stored.creditNoteNumber;

    QCoro::Task<void> opening = runner.openHomeRecord(record, context, host.get());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = host->findChild<QDialog*>(u"noteEditorDialog"_s);
        return dialog && dialog->isVisible() && dialog->findChild<QWidget*>(u"creditNoteEditorPage"_s);
    }));
    EXPECT_FALSE(opening.isReady()) << "the open lasts while the editor is up";
    dialog->done(QDialog::Rejected + 5);
    ASSERT_TRUE(waitUntil([&] { return opening.isReady(); }));

    runTask(account->read(creditNotesRepositoryProvider).deleteWithLines(*stored.id));
    EXPECT_THROW(runTask(runner.openHomeRecord(record, context, host.get())), std::exception);
}

// A new outgoing invoice: numbered by the backend on its first save, then edited in place; its
// payments panel records a payment through the real procedure and the page re-reads the invoice.

// the open lasts until the editor closes. One deleted meanwhile fails the open and pushes nothing.
TEST_F(InvoiceEditorScreenTest, TheDashboardOpensAnInvoiceInTheEditorUntilItIsClosed)
{
    const Invoice stored = seeded(u"HOME-0001"_s);
    testing::SignedInRouter signedIn(userId, u"/dashboard"_s);
    AppRouter& router = signedIn.router;
    PageContext context = pageContext(&router);
    const HomeActionRunner runner = account->read(homeActionRunnerProvider);
    ASSERT_TRUE(runner.canOpen(HomeRecordType::invoice, {})) << "the finance module fills the opener";
    HomeRecordSummary record;
    record.recordType = HomeRecordType::invoice;
    record.recordId = *stored.id;
    record.recordNumber = stored.invoiceNumber;

    QCoro::Task<void> opening = runner.openHomeRecord(record, context, nullptr);
    ASSERT_TRUE(waitUntil([&] { return router.currentLocation() == QString::fromLatin1(invoiceEditorRoute); }))
        << router.currentLocation().toStdString();
    const auto* inputs = std::any_cast<InvoiceEditorRouteInputs>(&router.current().state.extra);
    ASSERT_TRUE(inputs && inputs->invoice);
    EXPECT_EQ(inputs->invoice->invoiceNumber, u"HOME-0001"_s);
    EXPECT_EQ(inputs->invoice->items.size(), 1) << "read with its lines";
    QCoreApplication::processEvents();
    EXPECT_FALSE(opening.isReady()) << "the open lasts while the editor is up";
    router.pop();
    ASSERT_TRUE(waitUntil([&] { return opening.isReady(); }));
    EXPECT_EQ(router.currentLocation(), u"/dashboard"_s);

    runTask(invoices().deleteInvoice(*stored.id));
    invoices().invalidateCache();
    EXPECT_THROW(runTask(runner.openHomeRecord(record, context, nullptr)), std::exception);
    EXPECT_EQ(router.currentLocation(), u"/dashboard"_s) << "nothing is pushed for a deleted invoice";
}

// The dashboard's notes: its "Credit / Debit Note" action runs the note-type chooser and ends with
// it; a debit note of a queue or of "Recently opened" is read afresh, opens in its editor until
// that closes and comes first in "Recently opened"; a deleted one fails the open and shows no editor.
TEST_F(InvoiceEditorScreenTest, TheDashboardOpensANoteInItsEditorUntilItIsClosed)
{
    window = testing::makeWindow(QSize(1300, 900));
    window->show();
    PageContext context = pageContext();
    // "Recently opened" is kept per company: none is kept until the profile has named it.
    ASSERT_TRUE(waitUntil([&] { return account->read(profileCompanyIdProvider) == companyId; }));
    const auto firstRecent = [&] {
        const std::optional<QList<RecentRecord>>& records = account->read(recentRecordsProvider).records();
        return records && !records->isEmpty() ? records->front().key() : QString();
    };
    const HomeActionRunner runner = account->read(homeActionRunnerProvider);
    EXPECT_TRUE(runner.canRun(HomeAction::notes, {}));
    EXPECT_TRUE(runner.canOpen(HomeRecordType::creditNote, {}));
    ASSERT_TRUE(runner.canOpen(HomeRecordType::debitNote, {}));

    QCoro::Task<void> choosing = runner.runHomeAction(HomeAction::notes, context, window.get());
    QDialog* chooser = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (chooser = window->findChild<QDialog*>(u"noteTypeDialog"_s)) && chooser->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(choosing.isReady()) << "the action lasts while its dialog is up";
    chooser->reject();
    ASSERT_TRUE(waitUntil([&] { return choosing.isReady(); }));

    DebitNote note;
    note.debitNoteNumber = u"0000000521"_s;
    note.issueDate = testing::systemClock().now();
    note.dueDate = note.issueDate.addSecs(86400 * 30);
    note.clientName = u"Contoso Freight"_s;
    note.status = DocumentStatus::sent;
    note.paymentType = PaymentType::debit;
    note.currency = u"EUR"_s;
    DebitNotesRepository& debits = account->read(debitNotesRepositoryProvider);
    const DebitNote created = runTask(debits.createDebitNote(note));
    HomeRecordSummary record;
    record.recordType = HomeRecordType::debitNote;
    record.recordId = *created.id;
    record.recordNumber = created.debitNoteNumber;

    QCoro::Task<void> opening = runner.openHomeRecord(record, context, window.get());
    DebitNoteEditorPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = window->findChild<DebitNoteEditorPage*>();
        return page && !page->state().isInitializing();
    }));
    EXPECT_EQ(page->fields().number.text(), u"0000000521"_s);
    EXPECT_TRUE(page->editsStoredNote());
    EXPECT_EQ(app->read(navigationGuardRegistryProvider).size(), 1) << "an app-wide navigation asks the note editor";
    const QString openedKey = RecentRecord{.type = HomeRecordType::debitNote, .id = *created.id}.key();
    EXPECT_TRUE(waitUntil([&] { return firstRecent() == openedKey; })) << firstRecent().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opening.isReady()) << "the open lasts while the editor is up";
    page->requestClose();
    ASSERT_TRUE(waitUntil([&] { return opening.isReady(); }));

    runTask(debits.deleteWithLines(*created.id));
    EXPECT_THROW(runTask(runner.openHomeRecord(record, context, window.get())), std::exception);
    QCoreApplication::processEvents();
    for (DebitNoteEditorPage* shown : window->findChildren<DebitNoteEditorPage*>())
        EXPECT_TRUE(shown->isClosed()) << "no editor for a deleted note";
}

// A new outgoing invoice: numbered by the backend on its first save, then edited in place; its
// payments panel records a payment through the real procedure and the page re-reads the invoice.
TEST_F(InvoiceEditorScreenTest, NewInvoiceIsNumberedThenTakesAPayment)
{
    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    EXPECT_EQ(page->findChild<QLabel*>(u"invoiceEditorTitle"_s)->text(), u"Create Debit Invoice"_s);
    // The empty number shows the day's next number as its hint: the number the save then takes.
    QString hinted;
    ASSERT_TRUE(waitUntil([&] {
        const QLineEdit* number = page->findChild<QLineEdit*>(u"invoiceNumberField"_s);
        hinted = number ? number->placeholderText() : QString();
        return !hinted.isEmpty();
    }));
    EXPECT_TRUE(page->findChild<QLineEdit*>(u"invoiceNumberField"_s)->text().isEmpty()) << "a hint, never the field's text";
    type(page, "invoiceClientNameField", u"Gamma Haulage"_s);
    page->selectCurrency(u"EUR"_s);
    setFirstLine(page, u"Sofia - Munich"_s, 1000);
    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
    const Invoice saved = *page->controller().savedInvoice();
    EXPECT_FALSE(saved.invoiceNumber.isEmpty()) << "numbered on the first save";
    EXPECT_EQ(saved.invoiceNumber, hinted);
    EXPECT_EQ(host->currentText(), u"Invoice "_s + saved.invoiceNumber + u" saved successfully"_s);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>(u"invoiceEditorTitle"_s)->text() == u"Edit Invoice"_s; }));

    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return page->controller().savedInvoice()->updatedAt != saved.updatedAt; }));
    invoices().invalidateCache();
    EXPECT_EQ(runTask(invoices().countInvoices()), 1) << "the second save updated the first";

    ASSERT_TRUE(openPaymentForm(page));
    QLineEdit* amount = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (amount = page->findChild<QLineEdit*>(u"invoicePaymentAmountField"_s)) != nullptr; }));
    amount->selectAll();
    QTest::keyClicks(amount, u"400"_s);
    testing::click(page->findChild<QPushButton*>(u"invoicePaymentSave"_s));
    InvoicePaymentRepository& payments = account->read(invoicePaymentRepositoryProvider);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget*>(u"invoicePaymentForm"_s) == nullptr; }));
    const InvoicePaymentSummary summary = runTask(payments.fetchSummary(*saved.id));
    ASSERT_EQ(summary.payments.size(), 1);
    EXPECT_EQ(summary.payments[0].amountCents, 40000);
}

// A saved invoice with a payment, on a phone-wide window in Bulgarian: with the
// payments opened and the payment form shown, nothing of the sheet reaches past the window's edge.
TEST_F(InvoiceEditorScreenTest, SavedInvoiceAtPhoneWidthNeverScrollsSideways)
{
    const Invoice stored = seeded(u"NARROW-0001"_s);
    InvoicePaymentRepository& payments = account->read(invoicePaymentRepositoryProvider);
    runTask(payments.recordPayment(5000, stored.currency, *stored.id, InvoicePaymentMethod::bankTransfer,
        u"Първа вноска по договор за превоз"_s, QDate(2025, 6, 1), u"Платежно нареждане 2025-000117"_s,
        QUuid::createUuid().toString(QUuid::WithoutBraces)));
    InvoiceEditorPage* page = openThroughRoute({.invoice = stored}, QSize(560, 1400));
    ASSERT_NE(page, nullptr);
    AppStrings::setScope(window.get(), Language::bulgarian);
    // Made before it was placed, the page still turns compact in the narrow window.
    ASSERT_TRUE(waitUntil([&] { return ready(page) && page->isCompact(); })) << window->width();
    ASSERT_TRUE(openPaymentForm(page));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget*>(u"invoicePaymentForm"_s) != nullptr; }));
    // The layouts the new form asked for, and the sheet's growth that follows them, are done before
    // the widths are read.
    testing::settleWindow(window.get());
    auto* scroll = page->findChild<QScrollArea*>(u"invoiceEditorScroll"_s);
    ASSERT_NE(scroll, nullptr);
    const int shown = scroll->viewport()->width();
    // What reaches past the sheet's margins, named when it fails.
    QStringList wider;
    for (QWidget* widget : scroll->widget()->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(scroll->widget()) && widget->minimumSizeHint().width() > shown - 2 * 16)
            wider.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() + u' '
                + QString::number(widget->minimumSizeHint().width()));
    }
    EXPECT_LE(scroll->widget()->width(), shown) << wider.join(u", "_s).toStdString();
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << wider.join(u", "_s).toStdString();
    EXPECT_TRUE(testing::savePicture(window.get(), u"invoice-editor-saved-560-bg.png"_s));
}

// An incoming invoice whose linked work order got a document on 3 February: with the company
// setting on, Save asks whether the payment term starts on that day; "Yes" stores it as the start
// and the due date counts from it, "No" keeps the dates.
TEST_F(InvoiceEditorScreenTest, IncomingSaveAsksForThePaymentTermStartFromTheWorkOrdersDocument)
{
    app->set(financeDocumentsExtensionsPoint,
        testing::paymentTermsSetting([](ProviderContainer&) -> QCoro::Task<bool> { co_return true; }));
    const Trip trip = seedWorkOrder(u"WO-77"_s);
    const Json attachment = {{"company_id", companyId.toStdString()}, {"trip_id", trip.id.toStdString()},
        {"file_url", "storage://trip_files/" + companyId.toStdString() + "/cmr.pdf"}, {"file_name", "cmr.pdf"},
        {"file_type", "pdf"}, {"uploaded_at", "2025-02-03T10:00:00Z"}};
    runTask(client->from(u"trip_custom_attachments"_s).insert(Json::array({attachment})).execute());

    const struct {
        const char* button;
        std::optional<QDate> start;
    } answers[] = {{"paymentTermUseAttachmentDate", QDate(2025, 2, 3)}, {"paymentTermKeep", std::nullopt}};
    int round = 0;
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.button);
        InvoiceEditorPage* page = openThroughRoute({.paymentType = PaymentType::credit, .workOrders = {trip}});
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        type(page, "invoiceClientNameField", u"Supplier Trans"_s);
        page->fields().invoiceNumber.setText(u"SUP-"_s + QString::number(++round));
        page->fields().invoiceNumberChanged();
        page->fields().paymentTerms.setText(u"30"_s);
        giveALine(page, 0); // no price to compare with the work order's
        pressSave(page);
        QDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            dialog = window->findChild<QDialog*>(u"paymentTermStartDialog"_s);
            return dialog && dialog->isVisible();
        })) << host->currentText().toStdString();
        EXPECT_NE(dialog->findChild<QLabel*>(u"paymentTermStartText"_s)->text().indexOf(u"03.02.2025"_s), -1);
        testing::click(dialog->findChild<QPushButton*>(QString::fromLatin1(answer.button)));
        ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
        invoices().invalidateCache();
        const std::optional<Invoice> saved = runTask(invoices().fetchInvoiceWithLines(*page->controller().savedInvoice()->id));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->tripIds, QList<QString>{trip.id});
        if (answer.start) {
            ASSERT_TRUE(saved->paymentTermStartDate);
            EXPECT_EQ(saved->paymentTermStartDate->toDateTime().toLocalTime().date(), *answer.start);
            EXPECT_EQ(saved->dueDate.toDateTime().toLocalTime().date(), answer.start->addDays(30));
        } else {
            EXPECT_FALSE(saved->paymentTermStartDate);
        }
        testing::closeOpenSurfaces(window.get());
        window.reset();
    }
}

// The fleet's full-service reminders as the editor reaches them: a stored supplier invoice is
// handed over after its save, an outgoing one never; a failing reset leaves the invoice saved and
// says why.
class InvoiceEditorFullServiceTest : public InvoiceEditorScreenTest {
protected:
    void registerMoreModules(AppModules& modules) override
    {
        modules.implement(fullServiceReminderResetPoint, [this](Ref&) { return std::make_unique<Reminders>(*this); });
    }
    // The fleet's reset as this fixture answers it.
    class Reminders final : public FullServiceReminderReset {
    public:
        explicit Reminders(InvoiceEditorFullServiceTest& test) : m_test(test) {}
        QCoro::Task<int> resetFullServiceReminders(ProviderContainer&, QWidget* screen, QList<Invoice> invoices) const override
        {
            m_test.handed.append(invoices);
            m_test.shownOver.append(screen);
            if (m_test.failReset)
                throw StateError(u"Maintenance is not reachable"_s);
            co_return 1;
        }

    private:
        InvoiceEditorFullServiceTest& m_test;
    };
    QList<QList<Invoice>> handed;
    QList<QPointer<QWidget>> shownOver;
    bool failReset = false;
};

TEST_F(InvoiceEditorFullServiceTest, AStoredSupplierInvoiceIsHandedToTheFullServiceReminders)
{
    const struct {
        const char* what;
        PaymentType direction;
        bool fails;
        bool handedOver;
    } cases[] = {
        {"a supplier invoice", PaymentType::credit, false, true},
        {"an outgoing invoice", PaymentType::debit, false, false},
        {"a supplier invoice whose reset fails", PaymentType::credit, true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handed.clear();
        failReset = c.fails;
        InvoiceEditorPage* page = openThroughRoute({.paymentType = c.direction});
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        type(page, "invoiceClientNameField", u"Truck Service Ltd"_s);
        page->fields().invoiceNumber.setText(u"FS-"_s + QString::number(++round));
        page->fields().invoiceNumberChanged();
        setFirstLine(page, u"Full service CB 7001 KX"_s, 450);
        pressSave(page);
        ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
        if (c.handedOver) {
            ASSERT_TRUE(waitUntil([&] { return handed.size() == 1; }));
            ASSERT_EQ(handed[0].size(), 1);
            EXPECT_EQ(handed[0][0].id, page->controller().savedInvoice()->id) << "the stored invoice, with its id";
            EXPECT_EQ(shownOver.last(), page) << "the question lies over the editor";
        } else {
            // Time for a hand-over to arrive: none may.
            QTest::qWait(50);
            EXPECT_TRUE(handed.isEmpty());
        }
        if (c.fails) {
            EXPECT_TRUE(waitUntil([&] { return host->currentText() == u"Maintenance is not reachable"_s; }))
                << host->currentText().toStdString();
        }
        invoices().invalidateCache();
        EXPECT_TRUE(runTask(invoices().fetchInvoiceWithLines(*page->controller().savedInvoice()->id)).has_value());
        testing::closeOpenSurfaces(window.get());
        window.reset();
    }
}

// After a save the client is a customer of the register: an unknown client becomes a new
// customer that the editor then links; a client matching a stored customer only by its VAT
// number fills that customer's empty fields and keeps its name.
TEST_F(InvoiceEditorScreenTest, SavedClientIsRegisteredAsCustomer)
{
    CustomersRepository& customers = account->read(customersRepositoryProvider);
    Customer stored;
    stored.id = u"temp"_s;
    stored.name = u"Omega Logistics EOOD"_s;
    stored.vatNumber = u"BG204567890"_s;
    stored = runTask(customers.createCustomer(stored));

    const struct {
        const char* name;
        QString clientName;
        QString vat;
        QString address;
        bool created;
    } cases[] = {
        {"unknown client", u"Delta Cargo"_s, u"DE811907980"_s, u"Hamburg"_s, true},
        {"matched by VAT", u"Omega Logistics"_s, u"BG204567890"_s, u"Plovdiv"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceEditorPage* page = openNewFor(c.clientName);
        ASSERT_NE(page, nullptr);
        page->fields().clientVatNumber.setText(c.vat);
        page->fields().clientAddress.setText(c.address);
        page->selectCurrency(u"EUR"_s);
        giveALine(page);
        pressSave(page);
        ASSERT_TRUE(waitUntil([&] { return page->controller().customerLink().linkedCustomerId.has_value(); }))
            << host->currentText().toStdString();
        const QList<Customer> all = runTask(customers.loadCustomers());
        auto it = std::find_if(all.cbegin(), all.cend(),
            [&](const Customer& x) { return x.id == *page->controller().customerLink().linkedCustomerId; });
        ASSERT_NE(it, all.cend());
        EXPECT_EQ(it->address, c.address);
        EXPECT_FALSE(page->controller().customerLink().chosenFromList);
        if (c.created) {
            EXPECT_EQ(it->name, c.clientName);
            EXPECT_EQ(it->vatNumber, c.vat);
        } else {
            EXPECT_EQ(it->id, stored.id);
            EXPECT_EQ(it->name, u"Omega Logistics EOOD"_s) << "a tax match keeps its name";
        }
        testing::closeOpenSurfaces(window.get());
        window.reset();
    }
    EXPECT_EQ(runTask(customers.loadCustomers()).size(), 2);
}

// A customer chosen in the editor takes every value of the form, its name included; a client
// named like a customer that was merged into another one is registered on the merge target, which
// keeps its own values.
TEST_F(InvoiceEditorScreenTest, ChosenCustomerIsOverwrittenAndMergedOneLeadsToItsTarget)
{
    CustomersRepository& customers = account->read(customersRepositoryProvider);
    const auto make = [&](const QString& name, const QString& address) {
        Customer c;
        c.id = u"temp"_s;
        c.name = name;
        c.address = address;
        return runTask(customers.createCustomer(c));
    };
    const Customer chosen = make(u"Sigma Trade"_s, u"Ruse"_s);
    const Customer target = make(u"Kappa Group"_s, u"Burgas"_s);
    const Customer alias = make(u"Kappa Freight"_s, u"Varna"_s);
    runTask(client->from(u"customers"_s)
                .update(Json{{"is_deleted", true}, {"merged_into_customer_id", target.id.toStdString()}})
                .eq(u"id"_s, alias.id)
                .execute());

    const struct {
        const char* name;
        QString clientName;
        std::optional<InvoiceCustomerLink> link;
        QString expectedId;
        QString expectedName;
        QString expectedAddress;
    } cases[] = {
        {"chosen from the list", u"Sigma Trade Ltd"_s, InvoiceCustomerLink{chosen.id, true}, chosen.id,
            u"Sigma Trade Ltd"_s, u"Sofia"_s},
        {"merged alias", u"Kappa Freight"_s, std::nullopt, target.id, u"Kappa Group"_s, u"Burgas"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceEditorPage* page = openNewFor(c.clientName);
        ASSERT_NE(page, nullptr);
        page->fields().clientAddress.setText(u"Sofia"_s);
        if (c.link)
            page->controller().setCustomerLink(*c.link);
        page->selectCurrency(u"EUR"_s);
        giveALine(page);
        pressSave(page);
        ASSERT_TRUE(waitUntil([&] {
            return page->controller().isSaved() && page->controller().customerLink().linkedCustomerId == c.expectedId;
        })) << host->currentText().toStdString();
        const Customer stored = runTask(customers.getCustomer(c.expectedId));
        EXPECT_EQ(stored.name, c.expectedName);
        EXPECT_EQ(stored.address, c.expectedAddress);
        testing::closeOpenSurfaces(window.get());
        window.reset();
    }
    EXPECT_EQ(runTask(customers.loadCustomers()).size(), 2) << "no customer was added";
}

// A work order that another invoice bills: the editor notices it at once, and Save asks before
// invoicing it again; Cancel writes nothing.
TEST_F(InvoiceEditorScreenTest, WorkOrderBilledElsewhereIsNoticedAndAskedAbout)
{
    const Trip trip = seedWorkOrder(u"WO-88"_s);
    Invoice billing = testing::sampleInvoice(u"LINKED-0001"_s);
    billing.tripIds = {trip.id};
    runTask(invoices().createInvoice(billing));
    InvoiceEditorPage* page = openThroughRoute({.workOrders = {trip}});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    QFrame* notice = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (notice = page->findChild<QFrame*>(u"invoiceWorkOrderConflictNotice"_s)) != nullptr; }));
    QStringList lines;
    for (QLabel* label : notice->findChildren<QLabel*>())
        lines.append(label->text());
    EXPECT_TRUE(lines.contains(u"Work order WO-88 → invoice LINKED-0001"_s)) << lines.join(u" | "_s).toStdString();

    type(page, "invoiceClientNameField", u"Acme"_s);
    pressSave(page);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<QDialog*>(u"alreadyInvoicedDialog"_s);
        return dialog && dialog->isVisible();
    }));
    testing::click(dialog->findChild<QPushButton*>(u"dialogCancelButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !page->controller().isBusy() && !window->findChild<QDialog*>(u"alreadyInvoicedDialog"_s); }));
    invoices().invalidateCache();
    EXPECT_EQ(runTask(invoices().countInvoices()), 1) << "Cancel writes nothing";
    EXPECT_FALSE(page->controller().isSaved());
}

// Each check stops the save with its message and writes nothing.
TEST_F(InvoiceEditorScreenTest, ChecksStopTheSaveBeforeAnythingIsWritten)
{
    seeded(u"TAKEN-0001"_s);
    const struct {
        const char* name;
        QString clientName;
        QString number;
        QString message;
        bool withLine = true;
    } cases[] = {
        {"no client", QString(), u"NEW-0001"_s, u"Client name is required"_s},
        {"number taken", u"Beta"_s, u"TAKEN-0001"_s,
            u"Invoice number TAKEN-0001 already exists. Please use a different number."_s},
        {"only the blank line", u"Beta"_s, QString(), u"Invoice must contain at least one item"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceEditorPage* page = openNewFor(c.clientName);
        ASSERT_NE(page, nullptr);
        page->fields().invoiceNumber.setText(c.number);
        page->fields().invoiceNumberChanged();
        if (c.withLine)
            giveALine(page);
        pressSave(page);
        ASSERT_TRUE(waitUntil([&] { return host->currentText() == c.message; })) << host->currentText().toStdString();
        EXPECT_FALSE(page->controller().isSaved());
        invoices().invalidateCache();
        EXPECT_EQ(runTask(invoices().countInvoices()), 1);
        testing::closeOpenSurfaces(window.get());
        window.reset();
    }
}

// A linked work order that no longer exists keeps the page behind its error: Retry reads again,
// and Close still leaves, since nothing was changed.
TEST_F(InvoiceEditorScreenTest, DeletedLinkedWorkOrderBlocksUntilRetry)
{
    Invoice stored = seeded(u"LINK-0001"_s);
    stored.tripIds = {QUuid::createUuid().toString(QUuid::WithoutBraces)};
    InvoiceEditorPage* page = openThroughRoute({.invoice = stored});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->controller().hasPreparationError(); }));
    EXPECT_EQ(page->controller().preparationError(Language::english),
        u"Unable to load all linked work orders. The original links are preserved. Retry before editing or saving."_s);
    auto* retry = page->findChild<QPushButton*>(u"invoicePreparationRetry"_s);
    ASSERT_NE(retry, nullptr);
    testing::click(retry);
    ASSERT_TRUE(waitUntil([&] { return page->controller().hasPreparationError() && !page->controller().isBusy(); }));
    EXPECT_FALSE(page->controller().hasUnsavedChanges());
    pictures(page, u"invoice-editor-backend-missing-work-order"_s);
    page->close();
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations.last(), u"/finance/invoicing"_s);
}

// A line's category on the real backend: the menu lists the user's categories (seeded by the first
// load), "Fuel" on a new line gives litres, and "Edit..." opens the dialog, where a name is added
// trimmed, and a removed preconfigured one comes back; an incoming invoice never offers Transport.
TEST_F(InvoiceEditorScreenTest, LineCategoriesAreChosenAndEditedOnTheBackend)
{
    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    auto* picker = page->findChild<InvoiceCategoryPicker*>(u"invoiceLineCategory0"_s);
    ASSERT_NE(picker, nullptr);
    InvoiceCategoriesController& categories = account->read(invoiceCategoriesProvider);
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<InvoiceCategoriesController::Data>(categories.state()); }, 15000));
    picker->input()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return picker->isMenuShown(); }, 5000));
    EXPECT_EQ(picker->menuNames(), preconfiguredInvoiceCategories());

    page->fields().lineItems[0].quantityType = InvoiceQuantityType::none;
    picker->choose(u"Fuel"_s);
    EXPECT_EQ(page->fields().lineItems[0].itemType, std::optional(u"Fuel"_s));
    EXPECT_EQ(page->fields().lineItems[0].quantityType, InvoiceQuantityType::litres);
    EXPECT_EQ(picker->input()->text(), u"Fuel"_s);
    // A chosen name longer than the narrow column shows from its start ("Full Servi", not "ull Service").
    picker->choose(u"Full Service"_s);
    EXPECT_EQ(picker->input()->text(), u"Full Service"_s);
    EXPECT_EQ(picker->input()->cursorPosition(), 0);

    picker->chooseEdit();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = page->findChild<QDialog*>(u"invoiceCategoriesDialog"_s);
        return dialog && dialog->isVisible();
    }, 5000));
    auto* entry = dialog->findChild<QLineEdit*>(u"invoiceCategoryNameField"_s);
    auto* add = dialog->findChild<QPushButton*>(u"invoiceCategoryAddButton"_s);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(add, nullptr);
    const auto titles = [&] {
        QStringList out;
        for (int i = 0;; ++i) {
            auto* label = dialog->findChild<QLabel*>(u"invoiceCategoryTitle"_s + QString::number(i));
            if (!label)
                return out;
            out << label->text();
        }
    };
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 8; }, 5000));
    EXPECT_NE(dialog->findChild<QLabel*>(u"invoiceCategorySubtitle0"_s), nullptr) << "Fuel is preconfigured";

    // Blanks around a name are dropped; the same name twice is one row.
    for (const QString& typed : {u"  Zeta Tolls  "_s, u"Zeta Tolls"_s}) {
        entry->setText(typed);
        testing::click(add);
        ASSERT_TRUE(waitUntil([&] { return entry->text().isEmpty(); }, 10000)) << typed.toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 9; }, 10000));
    EXPECT_EQ(titles().last(), u"Zeta Tolls"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"invoiceCategorySubtitle8"_s), nullptr);
    EXPECT_EQ(runTask(account->read(invoiceCategoriesRepositoryProvider).fetchCategoryNames()).count(u"Zeta Tolls"_s), 1);

    // An empty entry does nothing.
    entry->setText(u"   "_s);
    testing::click(add);
    // Time for an empty entry to be added: it must not be.
    QTest::qWait(100);
    EXPECT_EQ(titles().size(), 9);
    entry->clear();

    testing::inEveryThemeAndLanguage(dialog, [&](const QString& suffix) {
        EXPECT_TRUE(testing::untilStill(dialog)) << suffix.toStdString();
        dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-categories-dialog-"_s + suffix + u".png"_s));
    });

    // Removing a preconfigured one deletes its row; the reload stores it again.
    auto* removeFuel = dialog->findChild<QToolButton*>(u"invoiceCategoryRemove0"_s);
    ASSERT_NE(removeFuel, nullptr);
    const int revision = account->read(invoiceCategoriesRevisionProvider);
    testing::click(removeFuel);
    ASSERT_TRUE(waitUntil([&] {
        return account->read(invoiceCategoriesRevisionProvider) > revision
            && std::holds_alternative<InvoiceCategoriesController::Data>(categories.state());
    }, 10000));
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 9; }, 5000));
    EXPECT_EQ(titles().first(), u"Fuel"_s);
    EXPECT_NE(dialog->findChild<QLabel*>(u"invoiceCategorySubtitle0"_s), nullptr);

    // Removing the user's own name takes it away.
    auto* removeZeta = dialog->findChild<QToolButton*>(u"invoiceCategoryRemove8"_s);
    ASSERT_NE(removeZeta, nullptr);
    testing::click(removeZeta);
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 8; }, 10000));
    testing::click(dialog->findChild<QPushButton*>(u"invoiceCategoriesCloseButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !page->findChild<QDialog*>(u"invoiceCategoriesDialog"_s); }, 5000));

    // An incoming invoice: Transport is not offered, and the typed filter follows the text.
    page->setPaymentType(PaymentType::credit);
    // The lines are laid out anew for the incoming invoice before their picker is looked up.
    ASSERT_TRUE(testing::untilStill(window.get()));
    QApplication::setActiveWindow(window.get());
    picker = page->findChild<InvoiceCategoryPicker*>(u"invoiceLineCategory0"_s);
    ASSERT_NE(picker, nullptr);
    picker->input()->setFocus();
    picker->input()->clear();
    QTest::keyClicks(picker->input(), u"s"_s);
    ASSERT_TRUE(waitUntil([&] { return picker->isMenuShown(); }, 5000));
    EXPECT_FALSE(picker->menuNames().contains(u"Transport"_s));
    EXPECT_TRUE(picker->menuNames().contains(u"Spedition"_s));
}

// The templates at the notes on the real backend: "Save as template" only for notes that are not
// blank, the name rule, a saved template loaded over typed notes with its use counted, and the
// manage dialog's search, auto-load, edit rule and delete.
TEST_F(InvoiceEditorScreenTest, TemplatesAreSavedLoadedAndManagedFromTheNotes)
{
    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    InvoiceTemplateRepository& repository = account->read(invoiceTemplateRepositoryProvider);
    const auto button = [&](const char* name) { return page->findChild<QPushButton*>(QString::fromLatin1(name)); };
    const auto dialogNamed = [&](const char* name) -> QDialog* {
        QDialog* found = nullptr;
        waitUntil([&] {
            found = window->findChild<QDialog*>(QString::fromLatin1(name));
            return found && found->isVisible();
        }, 10000);
        return found;
    };
    ASSERT_NE(button("invoiceSaveTemplateButton"), nullptr);
    page->fields().notes.setText(u"   "_s);
    EXPECT_FALSE(button("invoiceSaveTemplateButton")->isEnabled()) << "blank notes";
    page->fields().notes.setText(u"Payment by bank transfer.\nTAX invoice terms apply."_s);
    EXPECT_TRUE(button("invoiceSaveTemplateButton")->isEnabled());

    // Save: a short name is refused, a trimmed one stored.
    testing::click(button("invoiceSaveTemplateButton"));
    QDialog* save = dialogNamed("saveInvoiceTemplateDialog");
    ASSERT_NE(save, nullptr);
    auto* name = save->findChild<QLineEdit*>(u"invoiceTemplateNameField"_s);
    auto* nameError = save->findChild<QLabel*>(u"invoiceTemplateNameError"_s);
    const struct {
        QString typed;
        QString message;
    } refused[] = {{u""_s, u"Please enter a template name"_s}, {u"   ab"_s, u"Template name must be at least 3 characters"_s}};
    for (const auto& c : refused) {
        name->setText(c.typed);
        testing::click(save->findChild<QPushButton*>(u"invoiceTemplateSave"_s));
        EXPECT_EQ(nameError->text(), c.message);
        EXPECT_TRUE(save->isVisible());
    }
    name->setText(u"  Bank terms  "_s);
    testing::click(save->findChild<QPushButton*>(u"invoiceTemplateSave"_s));
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<QDialog*>(u"saveInvoiceTemplateDialog"_s); }, 10000));
    EXPECT_EQ(host->currentText(), u"Template \"Bank terms\" saved"_s);
    QList<InvoiceTemplate> stored = runTask(repository.fetchTemplates());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, u"Bank terms"_s);
    EXPECT_EQ(stored[0].usageCount, 0);

    // Load replaces what was typed and counts the use.
    page->fields().notes.setText(u"typed over"_s);
    testing::click(button("invoiceLoadTemplateButton"));
    QDialog* load = dialogNamed("loadInvoiceTemplateDialog");
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(waitUntil([&] { return load->findChild<QPushButton*>(u"invoiceTemplateRow0"_s) != nullptr; }, 10000));
    testing::click(load->findChild<QPushButton*>(u"invoiceTemplateRow0"_s));
    ASSERT_TRUE(waitUntil([&] { return page->fields().notes.text() == stored[0].content; }, 10000));
    EXPECT_EQ(runTask(repository.fetchTemplates()).at(0).usageCount, 1);

    // Manage: the search is trimmed and ignores case; auto-load says so; the edit rule; delete.
    testing::click(button("invoiceManageTemplatesButton"));
    QDialog* manage = dialogNamed("manageInvoiceTemplatesDialog");
    ASSERT_NE(manage, nullptr);
    auto* search = manage->findChild<QLineEdit*>(u"invoiceTemplateSearch"_s);
    ASSERT_TRUE(waitUntil([&] { return manage->findChild<QFrame*>(u"invoiceTemplateTile0"_s) != nullptr; }, 10000));
    EXPECT_EQ(manage->findChild<QLabel*>(u"invoiceTemplateUses"_s)->text(), u"1 uses"_s);
    search->setText(u"zzz"_s);
    ASSERT_NE(manage->findChild<QLabel*>(u"invoiceTemplatesEmpty"_s), nullptr);
    EXPECT_EQ(manage->findChild<QLabel*>(u"invoiceTemplatesEmpty"_s)->text(), u"No templates match your search"_s);
    search->setText(u"  tax "_s);
    ASSERT_NE(manage->findChild<QFrame*>(u"invoiceTemplateTile0"_s), nullptr);
    const auto menuAction = [&](const char* key) -> QAction* {
        auto* tile = manage->findChild<QFrame*>(u"invoiceTemplateTile0"_s);
        return tile ? tile->findChild<QAction*>(QString::fromLatin1(key)) : nullptr;
    };
    ASSERT_NE(menuAction("default"), nullptr);
    EXPECT_EQ(menuAction("default")->text(), u"Auto-load on invoices"_s);
    menuAction("default")->trigger();
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"\"Bank terms\" will auto-load on new invoices"_s; }, 10000))
        << host->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return manage->findChild<QLabel*>(u"invoiceTemplateDefaultBadge"_s) != nullptr; }, 10000));
    EXPECT_TRUE(runTask(repository.fetchTemplates()).at(0).isDefault);

    menuAction("edit")->trigger();
    QDialog* edit = dialogNamed("editInvoiceTemplateDialog");
    ASSERT_NE(edit, nullptr);
    edit->findChild<QPlainTextEdit*>(u"invoiceTemplateContentField"_s)->setPlainText(u"  "_s);
    testing::click(edit->findChild<QPushButton*>(u"invoiceTemplateSave"_s));
    EXPECT_EQ(edit->findChild<QLabel*>(u"invoiceTemplateContentError"_s)->text(), u"Template content cannot be empty"_s);
    edit->findChild<QPlainTextEdit*>(u"invoiceTemplateContentField"_s)->setPlainText(u"New terms TAX"_s);
    testing::click(edit->findChild<QPushButton*>(u"invoiceTemplateSave"_s));
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<QDialog*>(u"editInvoiceTemplateDialog"_s); }, 10000));
    EXPECT_EQ(runTask(repository.fetchTemplates()).at(0).content, u"New terms TAX"_s);

    // Pictures of each dialog as it opens in every theme and language, over the stored template.
    testing::click(manage->findChild<QToolButton*>(u"invoiceTemplateDialogClose"_s));
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<QDialog*>(u"manageInvoiceTemplatesDialog"_s); }, 10000));
    const InvoiceTemplate current = runTask(repository.fetchTemplates()).at(0);
    const struct {
        const char* dialog;
        QString file;
        std::function<QCoro::Task<void>()> open;
    } shots[] = {
        {"saveInvoiceTemplateDialog", u"invoice-template-save"_s,
            [&]() -> QCoro::Task<void> { co_await showSaveInvoiceTemplateDialog(page, *account, current.content); }},
        {"loadInvoiceTemplateDialog", u"invoice-template-load"_s,
            [&]() -> QCoro::Task<void> { co_await showLoadInvoiceTemplateDialog(page, *account); }},
        {"manageInvoiceTemplatesDialog", u"invoice-template-manage"_s,
            [&]() -> QCoro::Task<void> { co_await showManageInvoiceTemplatesDialog(page, *account); }},
        {"editInvoiceTemplateDialog", u"invoice-template-edit"_s,
            [&]() -> QCoro::Task<void> { co_await showEditInvoiceTemplateDialog(page, *account, current); }},
    };
    for (const auto& shot : shots) {
        testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            startOwnedTask(page, u"picture"_s, shot.open);
            QDialog* shown = dialogNamed(shot.dialog);
            ASSERT_NE(shown, nullptr) << shot.dialog;
            // The lists fill from the backend first.
            waitUntil([&] { return !shown->findChild<QProgressBar*>(u"invoiceTemplatesLoading"_s); }, 5000);
            EXPECT_TRUE(testing::untilStill(shown)) << suffix.toStdString();
            // The rows made after the load speak the dialog's language ("✔ Default" in Bulgarian).
            for (const char* mark : {"invoiceTemplateDefaultChip", "invoiceTemplateDefaultBadge"}) {
                if (auto* label = shown->findChild<QLabel*>(QString::fromLatin1(mark))) {
                    EXPECT_EQ(label->text(), u"✔ "_s + AppStrings::of(shown)(commonTexts::defaultText)) << suffix.toStdString();
                }
            }
            shown->grab().save(QDir(testing::screenshotDir()).filePath(shot.file + u'-' + suffix + u".png"_s));
            shown->reject();
            waitUntil([&] { return !window->findChild<QDialog*>(QString::fromLatin1(shot.dialog)); }, 5000);
        });
    }
    testing::click(button("invoiceManageTemplatesButton"));
    manage = dialogNamed("manageInvoiceTemplatesDialog");
    ASSERT_NE(manage, nullptr);
    search = manage->findChild<QLineEdit*>(u"invoiceTemplateSearch"_s);

    ASSERT_TRUE(waitUntil([&] { return menuAction("delete") != nullptr; }, 10000));
    menuAction("delete")->trigger();
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirm = window->findChild<QPushButton*>(u"confirmSheetConfirm"_s);
        return confirm && confirm->isVisible();
    }, 10000));
    testing::click(confirm);
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Deleted \"Bank terms\""_s; }, 10000))
        << host->currentText().toStdString();
    EXPECT_TRUE(runTask(repository.fetchTemplates()).isEmpty());
    search->clear();
    ASSERT_TRUE(waitUntil([&] {
        auto* empty = manage->findChild<QLabel*>(u"invoiceTemplatesEmpty"_s);
        return empty && empty->text() == u"No templates saved yet"_s;
    }, 10000));
    testing::click(manage->findChild<QToolButton*>(u"invoiceTemplateDialogClose"_s));
}

// A new invoice takes the auto-load template updated last into blank notes and counts the use; a
// saved invoice keeps its own notes and the count stays.
TEST_F(InvoiceEditorScreenTest, NewInvoiceTakesTheAutoLoadTemplate)
{
    InvoiceTemplateRepository& repository = account->read(invoiceTemplateRepositoryProvider);
    const InvoiceTemplate older = runTask(repository.createTemplate(u"Older terms"_s, u"Older text"_s, true));
    // The two templates are stored at different instants, so that one of them is the one updated
    // last: the second is stored once the clock reads a later millisecond than the first's stamp.
    ASSERT_TRUE(waitUntil([&] { return testing::systemClock().now().microsSinceEpoch() / 1000 > older.updatedAt.microsSinceEpoch() / 1000; }));
    const InvoiceTemplate latest = runTask(repository.createTemplate(u"Bank terms"_s, u"Pay to IBAN BG80 BNBG 9661"_s, true));

    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->fields().notes.text() == latest.content; }, 10000))
        << page->fields().notes.text().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        for (const InvoiceTemplate& t : runTask(repository.fetchTemplates()))
            if (t.id == latest.id)
                return t.usageCount == 1;
        return false;
    }, 10000));
    EXPECT_FALSE(page->controller().hasUnsavedChanges()) << "the template is where the new invoice starts";
    testing::closeOpenSurfaces(window.get());
    window.reset();

    Invoice saved = seeded(u"7001"_s);
    InvoiceEditorPage* opened = openThroughRoute({saved});
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(opened); }));
    // Time for an auto-load template to reach a saved invoice's notes: none may.
    QTest::qWait(300);
    EXPECT_EQ(opened->fields().notes.text(), saved.notes.value_or(QString()));
    for (const InvoiceTemplate& t : runTask(repository.fetchTemplates()))
        EXPECT_EQ(t.usageCount, t.id == latest.id ? 1 : 0) << t.name.toStdString();
}

// A registration that cannot be made safely stops with its reason and writes nothing: merge aliases
// that lead round in a cycle, a merge that ends at an archived customer, and tax identifiers of two
// different companies.
TEST_F(InvoiceEditorScreenTest, RegistrationStopsOnMergeCyclesArchivedTargetsAndTaxConflicts)
{
    CustomersRepository& customers = account->read(customersRepositoryProvider);
    const auto make = [&](const QString& name) {
        Customer c;
        c.id = u"temp"_s;
        c.name = name;
        return runTask(customers.createCustomer(c));
    };
    const auto mergeInto = [&](const Customer& from, const Customer& into) {
        runTask(client->from(u"customers"_s)
                    .update(Json{{"is_deleted", true}, {"merged_into_customer_id", into.id.toStdString()}})
                    .eq(u"id"_s, from.id)
                    .execute());
    };
    const Customer ringA = make(u"Ring Alpha"_s);
    const Customer ringB = make(u"Ring Beta"_s);
    mergeInto(ringA, ringB);
    mergeInto(ringB, ringA);
    const Customer oldName = make(u"Archive Transport"_s);
    const Customer archived = make(u"Archive Group"_s);
    mergeInto(oldName, archived);
    runTask(client->from(u"customers"_s).update(Json{{"is_deleted", true}}).eq(u"id"_s, archived.id).execute());
    const qsizetype before = runTask(customers.loadCustomers(true)).size();

    const struct {
        const char* name;
        QString clientName;
        QString vat;
        QString eik;
        QString failure;
    } cases[] = {
        {"merge cycle", u"Ring Alpha"_s, {}, {}, u"Customer merge aliases contain a cycle"_s},
        // An archived customer that was not merged is not among the customers read, so the merge
        // leads nowhere.
        {"archived target", u"Archive Transport"_s, {}, {}, u"Merged customer target is unavailable"_s},
        {"two companies' identifiers", u"Split Cargo"_s, u"BG123456789"_s, u"987654321"_s,
            u"Invoice customer registrations conflict"_s},
    };
    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->fields().clientName.setText(c.clientName);
        page->fields().clientVatNumber.setText(c.vat);
        page->fields().clientEik.setText(c.eik);
        testing::RecordingRegistrationSurface surface;
        runTask(registerInvoiceCustomer(page->controller(), customers, surface));
        EXPECT_EQ(surface.reported, QStringList{c.failure});
        EXPECT_TRUE(surface.shown.isEmpty()) << "no success message";
        EXPECT_FALSE(page->controller().customerLink().linkedCustomerId);
        EXPECT_EQ(runTask(customers.loadCustomers(true)).size(), before) << "nothing written";
    }
}

// The client block as the whole application builds it: the partners area gives the suggesting
// fields, and the VAT look-up goes to the VIES fake.
// A new outgoing invoice opened from a work order starts with its transport line, client and
// link; picking a second one in the editor adds its line below.
TEST_F(InvoiceEditorScreenTest, WorkOrdersBecomeTransportLinesOfANewInvoice)
{
    const Trip first = seedWorkOrder(u"WO-301"_s);
    const Trip second = seedWorkOrder(u"WO-302"_s);
    InvoiceEditorPage* page = openThroughRoute({.paymentType = PaymentType::debit, .workOrders = {first}});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_EQ(page->fields().lineItems.size(), 1);
    const LineItemDraft& line = page->fields().lineItems[0];
    EXPECT_EQ(line.description, u"Transport service: WO-301 | Sofia - Varna | 01.02.2025 | CB 1234 AB"_s);
    EXPECT_EQ(line.tripId, first.id);
    EXPECT_EQ(page->fields().clientName.text(), u"Supplier Trans"_s);
    EXPECT_EQ(page->fields().workOrderNumber.text(), u"WO-301"_s);
    EXPECT_FALSE(page->controller().hasUnsavedChanges()) << "the lines are where the new invoice starts";

    ASSERT_TRUE(runTask(page->addLinesFromWorkOrders({second, first})) == 1);
    ASSERT_TRUE(waitUntil([&] { return page->fields().lineItems.size() == 2; }));
    EXPECT_EQ(page->fields().lineItems[1].tripId, second.id);
    EXPECT_EQ(page->fields().workOrderNumber.text(), u"WO-301, WO-302"_s);
    EXPECT_TRUE(page->controller().hasUnsavedChanges());

    // Saved and opened again: the stored links and lines come back as they were, no line twice.
    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
    InvoiceEditorPage* reopened = openThroughRoute({.invoice = closeAndReadBack(page)});
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(reopened); }));
    EXPECT_EQ(reopened->fields().lineItems.size(), 2);
    EXPECT_EQ(reopened->fields().selectedTrips.size(), 2);
    EXPECT_FALSE(reopened->controller().hasUnsavedChanges());
}

// A company in euros makes an invoice from a work order of 1,017.92 EUR: euros at the standard 20 %
// (nothing stored), billed to the work order's customer as if chosen (VAT number, the EIK from it,
// address, e-mail and MOL). A Bulgarian line text survives opening, saving and opening again
// under an English document language.
TEST_F(InvoiceEditorScreenTest, AnEuroCompanysInvoiceFromAWorkOrderKeepsItsCurrencyVatCustomerAndText)
{
    seed.exec(u"update public.companies set currency = 'EUR' where id = $1"_s, nlohmann::json::array({companyId.toStdString()}));
    CustomersRepository& customers = account->read(customersRepositoryProvider);
    Customer fresh;
    fresh.id = u"temp"_s;
    fresh.name = u"Балкан Транс ООД"_s;
    fresh.vatNumber = u"BG175074752"_s;
    fresh.email = u"office@balkan.bg"_s;
    fresh.address = u"1 Industrial St, Ruse"_s;
    const Customer customer = runTask(customers.createCustomer(fresh));
    runTask(customers.saveCustomerMol(customer.id, u"Иван Петров"_s));
    TripSaveValues values = testing::sofiaToVarna(*Instant::parseIso(u"2025-02-01T08:00:00Z"_s), customer.name);
    values.customerId = customer.id;
    values.pricingConfiguration =
        PricingConfiguration{.pricingType = PricingType::rateBased, .ratePrice = 1017.92, .calculatedTotal = 1017.92,
            .currency = u"EUR"_s, .clientPrice = 1017.92};
    const Trip trip = runTask(account->read(tripsRepositoryProvider).createTripWithNumber(values, u"WO-501"_s));

    InvoiceEditorPage* page = openThroughRoute({.paymentType = PaymentType::debit, .workOrders = {trip}});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page) && page->fields().clientVatNumber.text() == u"BG175074752"_s; }))
        << page->fields().clientName.text().toStdString();
    InvoiceEditorFields& form = page->fields();
    EXPECT_EQ(form.homeCurrency, u"EUR"_s);
    EXPECT_EQ(form.selectedCurrency, u"EUR"_s);
    EXPECT_EQ(form.taxRate.text(), u"20.0"_s);
    ASSERT_EQ(form.lineItems.size(), 1);
    EXPECT_DOUBLE_EQ(form.lineItems[0].unitPrice, 1017.92) << "no conversion through the lev";
    EXPECT_EQ(form.clientName.text(), customer.name);
    EXPECT_EQ(form.clientEik.text(), u"175074752"_s) << "the EIK of a Bulgarian VAT number";
    EXPECT_EQ(form.clientEmail.text(), u"office@balkan.bg"_s);
    EXPECT_EQ(form.clientAddress.text(), u"1 Industrial St, Ruse"_s);
    EXPECT_EQ(form.mol.text(), u"Иван Петров"_s);
    EXPECT_EQ(page->controller().customerLink(), (InvoiceCustomerLink{customer.id, true}));
    EXPECT_FALSE(page->controller().hasUnsavedChanges()) << "the customer is where the new invoice starts";
    EXPECT_NEAR(form.subtotal() + form.editorTaxAmount(), 1221.50, 0.005);
    EXPECT_EQ(visibleChild<QWidget>(page, u"invoiceHomeCurrencyTotalRow"_s), nullptr) << "already in the home currency";

    LineItemDraft line = form.lineItems[0];
    line.description = u"Транспортна услуга: WO-501 София - Варна"_s;
    form.updateLine(0, line);
    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
    const QString id = *page->controller().savedInvoice()->id;
    const Invoice stored = closeAndReadBack(page);
    EXPECT_EQ(stored.currency, u"EUR"_s);
    EXPECT_DOUBLE_EQ(stored.taxRate, 20);
    EXPECT_EQ(stored.clientVatNumber, u"BG175074752"_s);
    EXPECT_EQ(stored.clientEmail, u"office@balkan.bg"_s);
    InvoiceEditorPage* reopened = openThroughRoute({.invoice = stored});
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(reopened); }));
    EXPECT_EQ(reopened->fields().lineItems[0].description, u"Транспортна услуга: WO-501 София - Варна"_s);
    EXPECT_FALSE(reopened->controller().hasUnsavedChanges());
    pressSave(reopened);
    ASSERT_TRUE(waitUntil([&] { return host->currentText().contains(u"saved successfully"_s); }));
    invoices().invalidateCache();
    EXPECT_EQ(runTask(invoices().fetchInvoiceWithLines(id))->items[0].description,
        u"Транспортна услуга: WO-501 София - Варна"_s);
}

// A new invoice of a user who stored a default tax rate and unit starts with them: the blank line
// and a line added to it take the unit, the rate is the stored one, none of it counts as a change,
// and both are what the save stores.
TEST_F(InvoiceEditorScreenTest, ANewInvoiceStoresTheUsersDefaultRateAndUnit)
{
    seed.exec(u"update public.companies set currency = 'EUR' where id = $1"_s, nlohmann::json::array({companyId.toStdString()}));
    testing::FixedInvoicePreferences stored;
    stored.taxRate = 9;
    stored.lineOptions.quantityType = InvoiceQuantityType::hours;
    account->set(invoiceServicePreferencesProvider,
        std::unique_ptr<InvoiceServicePreferences>(std::make_unique<testing::FixedInvoicePreferences>(stored)));

    InvoiceEditorPage* page = openThroughRoute({.paymentType = PaymentType::debit});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page) && page->fields().homeCurrency == u"EUR"_s; }));
    InvoiceEditorFields& form = page->fields();
    EXPECT_EQ(form.selectedCurrency, u"EUR"_s);
    EXPECT_EQ(form.taxRate.text(), u"9.0"_s);
    ASSERT_EQ(form.lineItems.size(), 1);
    EXPECT_EQ(form.lineItems[0].quantityType, InvoiceQuantityType::hours);
    EXPECT_FALSE(page->controller().hasUnsavedChanges()) << "the defaults are where the new invoice starts";

    QPushButton* add = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (add = visibleChild<QPushButton>(page, u"invoiceAddItemButton"_s)); }));
    testing::click(add);
    ASSERT_TRUE(waitUntil([&] { return form.lineItems.size() == 2; }));
    EXPECT_EQ(form.lineItems[1].quantityType, InvoiceQuantityType::hours);

    type(page, "invoiceClientNameField", u"Hours Client"_s);
    const std::pair<QString, double> texts[] = {{u"Driver hours"_s, 40}, {u"Waiting hours"_s, 25}};
    for (int i = 0; i < 2; ++i) {
        LineItemDraft line = form.lineItems[i];
        line.description = texts[i].first;
        line.unitPrice = texts[i].second;
        form.updateLine(i, line);
    }
    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
    const Invoice saved = closeAndReadBack(page);
    EXPECT_EQ(saved.currency, u"EUR"_s);
    EXPECT_DOUBLE_EQ(saved.taxRate, 9);
    ASSERT_EQ(saved.items.size(), 2);
    for (const InvoiceLineItem& line : saved.items)
        EXPECT_EQ(line.quantityType, InvoiceQuantityType::hours) << line.description.toStdString();
}

// The invoice is stored but its work orders cannot be completed: the save says so next to the
// saved message, in the warning colour, and does not pretend the work orders are closed.
TEST_F(InvoiceEditorScreenTest, AFailedCompletionOfTheWorkOrdersIsSaidAfterTheSave)
{
    const Trip trip = seedWorkOrder(u"WO-601"_s);
    InvoiceEditorPage* page = openThroughRoute({.paymentType = PaymentType::debit, .workOrders = {trip}});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/complete_invoice_work_orders"},
        {"status", 500}, {"code", "XX000"}, {"message", "work orders are locked"}, {"times", 1}});
    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return host->currentText().contains(u"marked completed"_s); }))
        << host->currentText().toStdString();
    const QString number = page->controller().savedInvoice()->invoiceNumber;
    EXPECT_TRUE(host->currentText().startsWith(u"Invoice "_s + number + u" saved successfully\nThe linked work orders could not be marked completed: "_s))
        << host->currentText().toStdString();
    EXPECT_TRUE(host->currentText().contains(u"work orders are locked"_s)) << host->currentText().toStdString();
    EXPECT_NE(seed.value(u"select status from public.trips where id = $1"_s, nlohmann::json::array({trip.id.toStdString()})),
        std::optional<QString>(u"completed"_s));
}

// The save completes the linked work orders, as invoicing does, and says so beside the saved message.
TEST_F(InvoiceEditorScreenTest, TheSaveSaysThatItCompletedTheLinkedWorkOrders)
{
    const Trip trip = seedWorkOrder(u"WO-602"_s);
    InvoiceEditorPage* page = openThroughRoute({.paymentType = PaymentType::debit, .workOrders = {trip}});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    pressSave(page);
    ASSERT_TRUE(waitUntil([&] { return page->controller().isSaved(); })) << host->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return host->currentText().contains(u"marked as completed"_s); }))
        << host->currentText().toStdString();
    const QString number = page->controller().savedInvoice()->invoiceNumber;
    EXPECT_EQ(host->currentText(), u"Invoice "_s + number
            + u" saved successfully\nLinked work orders marked as completed, with their stops: 1"_s);
    EXPECT_EQ(seed.value(u"select status from public.trips where id = $1"_s, nlohmann::json::array({trip.id.toStdString()})),
        std::optional<QString>(u"completed"_s));
}

// The period import: the typed client's work orders loaded in the chosen month become lines;
// another client's and an earlier one stay out; without a client it asks for one first.
TEST_F(InvoiceEditorScreenTest, PeriodImportBringsTheClientsWorkOrdersOfTheMonth)
{
    // The company's day: past Sofia's midnight the clock's (UTC) day is still the day before.
    const QDate today = sofiaCalendarDay(clock.now());
    // The backend stamps a work order with its own time; the page reads those created by its own
    // day, so they are given the day they would have been entered on.
    const auto seedOn = [this](const QString& number, QDate day, const QString& customer) {
        const Trip trip = seedWorkOrder(number, Instant::fromDateTime(QDateTime(day, QTime(9, 0))), customer);
        seed.exec(u"update public.trips set created_at = $2::timestamptz where id = $1"_s,
            nlohmann::json::array({trip.id.toStdString(), clock.now().toIsoUtc().toStdString()}));
        return trip;
    };
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const Trip early = seedOn(u"P-1"_s, firstOfMonth, u"Period Client"_s);
    const Trip late = seedOn(u"P-2"_s, firstOfMonth.addMonths(1).addDays(-1), u"period client"_s);
    seedOn(u"P-3"_s, firstOfMonth.addDays(-1), u"Period Client"_s);
    seedOn(u"P-4"_s, firstOfMonth, u"Someone Else"_s);

    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    QPushButton* import = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (import = visibleChild<QPushButton>(page, u"invoiceImportWorkOrdersForPeriod"_s)); }));
    testing::click(import);
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Select or enter a client company first."_s; }))
        << host->currentText().toStdString();

    type(page, "invoiceClientNameField", u"Period Client"_s);
    ASSERT_TRUE(waitUntil([&] { return (import = visibleChild<QPushButton>(page, u"invoiceImportWorkOrdersForPeriod"_s)); }));
    testing::click(import);
    QDialog* range = testing::eventuallyShown<QDialog>(u"customDateRangeDialog"_s, 20000);
    ASSERT_NE(range, nullptr);
    auto* help = range->findChild<QLabel*>(u"customRangeHelpText"_s);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), u"Select work-order period"_s);
    // The years reach from five years back to two years ahead.
    auto* startYear = range->findChild<QWidget*>(u"startYearBox"_s);
    ASSERT_NE(startYear, nullptr);
    QTest::mouseClick(startYear, Qt::LeftButton);
    QDialog* years = testing::eventuallyShown<QDialog>(u"datePartGridDialog"_s, 20000);
    ASSERT_NE(years, nullptr);
    QStringList offered;
    for (int i = 0; auto* option = years->findChild<QPushButton*>(u"datePartOption%1"_s.arg(i)); ++i)
        offered.append(option->text());
    EXPECT_EQ(offered.size(), 8);
    EXPECT_EQ(offered.value(0), QString::number(today.year() - 5));
    EXPECT_EQ(offered.value(7), QString::number(today.year() + 2));
    years->reject();
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<QDialog>(window.get(), u"datePartGridDialog"_s); }));
    testing::click(range->findChild<QPushButton*>(u"customRangeApply"_s));
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Imported 2 matching work orders."_s; }))
        << host->currentText().toStdString();
    ASSERT_EQ(page->fields().lineItems.size(), 2);
    EXPECT_EQ(page->fields().lineItems[0].tripId, early.id) << "earliest loading first";
    EXPECT_EQ(page->fields().lineItems[1].tripId, late.id) << "the month's last day is inside";
    EXPECT_EQ(page->fields().workOrderNumber.text(), u"P-1, P-2"_s);
}

// Files added to a saved invoice from its editor: stored and listed, opened from the document
// cache, a refused row reported with its file kept, and a deletion removing row and object.
TEST_F(InvoiceEditorScreenTest, FilesAreAttachedOpenedAndDeletedFromTheEditor)
{
    app->set(financeDocumentsExtensionsPoint,
        testing::paymentTermsSetting([](ProviderContainer&) -> QCoro::Task<bool> { co_return false; }));
    testing::TempDir dir;
    DocumentCache cache(session, dir.filePath(u"cache"_s));
    storage->setCache(&cache);
    const QString contract = dir.write(u"Contract.pdf"_s, testing::samplePdf(1));
    const QString receipt = dir.write(u"receipt.txt"_s, "paid in cash");
    chooser = [contract, receipt](QStringList, bool) -> QCoro::Task<QStringList> { co_return QStringList{contract, receipt}; };
    const auto count = [this](const char* sql, const QString& param) {
        return seed.value(QString::fromLatin1(sql), nlohmann::json::array({param.toStdString()})).value_or(u"<none>"_s);
    };
    const Invoice invoice = seeded(u"ATT-1"_s);
    const QString id = *invoice.id;
    InvoiceEditorPage* page = openThroughRoute({.invoice = invoice});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));

    QPushButton* attach = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (attach = visibleChild<QPushButton>(page, u"invoiceAttachFilesButton"_s)); }));
    testing::click(attach);
    QDialog* dialog = testing::eventuallyShown<QDialog>(u"workOrderAttachDialog"_s, 20000);
    ASSERT_NE(dialog, nullptr);
    testing::click(dialog->findChild<QPushButton*>(u"workOrderAttachChoose"_s));
    // The message comes when the upload ended, before the tiles are read again: on a slow machine
    // it may be gone by the time they are there.
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"2 files attached successfully"_s; }))
        << host->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return attachmentTitles(page).size() == 2; }));
    EXPECT_EQ(count("select count(*)::text from public.invoice_custom_attachments where invoice_id = $1", id), u"2"_s);
    EXPECT_EQ(attachmentTitles(page), (QStringList{u"Contract.pdf"_s, u"receipt.txt"_s}))
        << "newest first: one batch shares its upload time, so the order of the files is kept";
    // The section sits below the lines; its own picture shows the tiles.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The form is built again for the theme and language first.
        EXPECT_TRUE(testing::untilStill(window.get())) << suffix.toStdString();
        QWidget* section = nullptr;
        waitUntil([&] {
            section = visibleChild<QWidget>(page, u"invoiceAttachmentsSection"_s);
            return section && attachmentTitles(page).size() == 2;
        });
        ASSERT_NE(section, nullptr);
        section->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-editor-attachments-"_s + suffix + u".png"_s));
        // Each tile's kind badge reads on the theme's ground (the fixed deep purple did not on the dark one).
        for (const QLabel* badge : section->findChildren<QLabel*>(u"attachmentBadge"_s))
            EXPECT_GE(testing::contrastRatio(badge->palette().color(QPalette::WindowText), section->palette().color(QPalette::Window)),
                4.5)
                << suffix.toStdString() << " " << badge->text().toStdString();
    });

    // Opened: the system gets the cached copy; a refusal is said on the page.
    opener.refusal = u"No application for .txt"_s;
    QWidget* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* candidate : page->findChildren<QWidget*>(u"invoiceAttachmentTile"_s))
            if (candidate->isVisible() && candidate->findChild<QLabel*>(u"attachmentTitle"_s)->text() == u"receipt.txt"_s)
                tile = candidate;
        return tile != nullptr;
    })) << attachmentTitles(page).join(u", "_s).toStdString();
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(waitUntil([&] { return opener.opened.size() == 1; })) << host->currentText().toStdString();
    QFile opened(opener.opened[0]);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("paid in cash"));
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Error opening document: No application for .txt"_s; }))
        << host->currentText().toStdString();

    // The row went behind the page's back: the deletion is refused and says so; the file stays.
    const QString receiptRow = seed.value(
        u"select id::text from public.invoice_custom_attachments where invoice_id = $1 and file_name = 'receipt.txt'"_s,
        nlohmann::json::array({id.toStdString()})).value_or(QString());
    const QString objects = "select count(*)::text from storage.objects where bucket_id = 'invoice_files' and name like $1";
    const QString before = count(objects.toLatin1().constData(), companyId + u"/custom_%"_s);
    EXPECT_EQ(before, u"2"_s);
    seed.value(u"delete from public.invoice_custom_attachments where id = $1::uuid returning 'x'"_s,
        nlohmann::json::array({receiptRow.toStdString()}));
    const auto pressDelete = [&](const QString& title) {
        for (QWidget* candidate : page->findChildren<QWidget*>(u"invoiceAttachmentTile"_s))
            if (candidate->isVisible() && candidate->findChild<QLabel*>(u"attachmentTitle"_s)->text() == title)
                testing::click(candidate->findChild<QToolButton*>(u"attachmentDelete"_s));
        QWidget* asking = testing::eventuallyShown<QWidget>(u"confirmSheet"_s, 20000);
        EXPECT_NE(asking, nullptr);
        if (!asking)
            return;
        QStringList texts;
        for (QLabel* label : asking->findChildren<QLabel*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(u"Are you sure you want to delete \""_s + title + u"\"?"_s)) << texts.join(u" | "_s).toStdString();
        for (QPushButton* button : asking->findChildren<QPushButton*>())
            if (button->text() == u"Delete"_s)
                testing::click(button);
    };
    pressDelete(u"receipt.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return host->currentText().startsWith(u"Error deleting attachment: "_s); }))
        << host->currentText().toStdString();
    EXPECT_EQ(count(objects.toLatin1().constData(), companyId + u"/custom_%"_s), u"2"_s) << "no object removed";
    ASSERT_TRUE(waitUntil([&] { return attachmentTitles(page) == QStringList{u"Contract.pdf"_s}; }))
        << "the list was read again";

    pressDelete(u"Contract.pdf"_s);
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Attachment deleted"_s; })) << host->currentText().toStdString();
    EXPECT_EQ(count("select count(*)::text from public.invoice_custom_attachments where invoice_id = $1", id), u"0"_s);
    EXPECT_EQ(count(objects.toLatin1().constData(), companyId + u"/custom_%"_s), u"1"_s) << "only the deleted row's object went";
    EXPECT_TRUE(waitUntil([&] { return attachmentTitles(page).isEmpty(); }));
}

class InvoiceEditorClientBlockTest : public InvoiceEditorScreenTest {
protected:
    void registerMoreModules(AppModules& more) override { registerPartnersModule(more); }
    void addAppOverrides(std::vector<ProviderOverride>& overrides) override
    {
        ViesSettings settings;
        settings.host = viesServer.baseUrl();
        settings.trustRootPem = testing::fakeCaPem();
        settings.timeout = std::chrono::milliseconds(3000);
        settings.retryDelay = std::chrono::milliseconds(20);
        overrides.push_back(viesSettingsProvider.overrideWithValue(settings));
    }

    Customer storedCustomer(const QString& name, const QString& vat)
    {
        Customer c;
        c.id = u"temp"_s;
        c.name = name;
        c.vatNumber = vat;
        c.email = u"office@balkan.bg"_s;
        c.phoneNumber = u"+359 2 123 4567"_s;
        c.address = u"1 Industrial St, Ruse"_s;
        return runTask(account->read(customersRepositoryProvider).createCustomer(c));
    }

    void pressLookup(InvoiceEditorPage* page, const QString& vat)
    {
        page->fields().clientVatNumber.setText(vat);
        auto* button = page->findChild<QToolButton*>(u"invoiceSearchVatButton"_s);
        ASSERT_NE(button, nullptr);
        testing::click(button);
    }

    testing::FakeHttpServer viesServer{testing::fakeTlsServerOptions()};
    testing::ViesFake vies{viesServer};
};

// Typing a name offers the company's customers; choosing one fills the block, and the MOL field
// then offers that customer's MOLs, most recent first; clearing the client takes them away.
TEST_F(InvoiceEditorClientBlockTest, ChosenCustomerFillsTheBlockAndBringsItsMols)
{
    const Customer balkan = storedCustomer(u"Balkan Freight OOD"_s, u"BG175074752"_s);
    storedCustomer(u"Danube Cargo"_s, u"BG131129282"_s);
    CustomersRepository& customers = account->read(customersRepositoryProvider);
    runTask(customers.saveCustomerMol(balkan.id, u"Ivan Petrov"_s));
    // Used a minute later: the page's clock stands still.
    clock.setNow(clock.now().addSecs(60));
    runTask(customers.saveCustomerMol(balkan.id, u"Maria Ivanova"_s));

    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    auto* picker = page->findChild<CustomerPickerField*>();
    auto* mol = page->findChild<MolPickerField*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(mol, nullptr);
    EXPECT_EQ(picker->input()->objectName(), u"invoiceClientNameField"_s);
    EXPECT_TRUE(mol->suggestions().isEmpty()) << "no customer chosen yet";

    type(page, "invoiceClientNameField", u"balkan"_s);
    EXPECT_EQ(page->fields().clientName.text(), u"balkan"_s) << "typed text reaches the form";
    ASSERT_TRUE(waitUntil([&] { return !picker->options().isEmpty(); }, 15000));
    ASSERT_EQ(picker->options().first().id, balkan.id) << "the named customer ranks first";
    picker->choose(picker->options().first());
    QCoreApplication::processEvents();

    const InvoiceEditorFields& f = page->fields();
    EXPECT_EQ(f.clientName.text(), u"Balkan Freight OOD"_s);
    EXPECT_EQ(f.clientVatNumber.text(), u"BG175074752"_s);
    EXPECT_EQ(f.clientEmail.text(), u"office@balkan.bg"_s);
    EXPECT_EQ(f.clientAddress.text(), u"1 Industrial St, Ruse"_s);
    EXPECT_EQ(page->controller().customerLink().linkedCustomerId, std::optional(balkan.id));
    EXPECT_TRUE(page->controller().customerLink().chosenFromList);
    ASSERT_TRUE(waitUntil([&] { return mol->suggestions().size() == 2 && !mol->isLoading(); }, 15000));
    EXPECT_EQ(mol->suggestions(), (QStringList{u"Maria Ivanova"_s, u"Ivan Petrov"_s}));

    // A MOL chosen from the list is the form's MOL.
    type(page, "invoiceMolField", u"PETROV"_s);
    EXPECT_EQ(mol->offered(), QStringList{u"Ivan Petrov"_s});
    mol->choose(u"Ivan Petrov"_s);
    EXPECT_EQ(f.mol.text(), u"Ivan Petrov"_s);

    pictures(page, u"invoice-editor-client-chosen"_s);

    // The form built again for a theme or language keeps the texts and the customer's MOLs.
    picker = page->findChild<CustomerPickerField*>();
    mol = page->findChild<MolPickerField*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(mol, nullptr);
    EXPECT_EQ(picker->input()->text(), u"Balkan Freight OOD"_s);
    EXPECT_EQ(mol->input()->text(), u"Ivan Petrov"_s);
    ASSERT_TRUE(waitUntil([&] { return mol->suggestions().size() == 2 && !mol->isLoading(); }, 15000));

    // The form's own changes show in both fields; no customer, no MOLs.
    page->clearClient();
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker->input()->text().isEmpty());
    EXPECT_TRUE(mol->input()->text().isEmpty());
    EXPECT_FALSE(page->controller().customerLink().linkedCustomerId);
    ASSERT_TRUE(waitUntil([&] { return mol->suggestions().isEmpty() && !mol->isLoading(); }, 15000));
}

// The VAT button on the page: VIES fills an unknown number's company; a stored customer with the
// number is offered first ("Use This Data" takes its data without asking VIES, "Update from API"
// asks VIES); an invalid number and a busy service change nothing.
TEST_F(InvoiceEditorClientBlockTest, VatLookupFillsFromViesOrFromTheStoredCustomer)
{
    storedCustomer(u"Balkan Freight OOD"_s, u"BG175074752"_s);
    vies.setScenario(u"175074752"_s, testing::ViesFake::Scenario::validWithDetails);
    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    InvoiceEditorFields& f = page->fields();

    const auto dialogButton = [](const char* name) {
        return testing::eventuallyShown<QPushButton>(QString::fromLatin1(name), 10000);
    };

    // An unknown number: VIES answers with the company; the EIK follows a Bulgarian number.
    const int before = vies.requestCount();
    pressLookup(page, u"BG123456789"_s);
    ASSERT_TRUE(waitUntil([&] { return f.clientName.text() == u"ТРАНСПОРТ ДЕМО ЕООД"_s; }, 15000))
        << host->currentText().toStdString();
    EXPECT_TRUE(f.clientAddress.text().contains(u"София"_s)) << f.clientAddress.text().toStdString();
    EXPECT_EQ(f.clientEik.text(), u"123456789"_s);
    EXPECT_EQ(f.selectedCurrency, u"EUR"_s);
    EXPECT_EQ(vies.requestCount(), before + 1);
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"VAT number validated and details updated"_s; }, 5000))
        << host->currentText().toStdString();

    // A stored customer's number: "Use This Data" takes the stored data, VIES is not asked.
    const int beforeStored = vies.requestCount();
    pressLookup(page, u"BG175074752"_s);
    QPushButton* use = dialogButton("existingCustomerUseThisData");
    ASSERT_NE(use, nullptr);
    testing::click(use);
    ASSERT_TRUE(waitUntil([&] { return f.clientName.text() == u"Balkan Freight OOD"_s; }, 10000));
    EXPECT_EQ(f.clientAddress.text(), u"1 Industrial St, Ruse"_s);
    EXPECT_EQ(vies.requestCount(), beforeStored);

    // "Update from API" asks VIES after all.
    pressLookup(page, u"BG175074752"_s);
    QPushButton* update = dialogButton("existingCustomerUpdateFromApi");
    ASSERT_NE(update, nullptr);
    testing::click(update);
    ASSERT_TRUE(waitUntil([&] { return f.clientName.text() == u"ТРАНСПОРТ ДЕМО ЕООД"_s; }, 15000))
        << host->currentText().toStdString();
    EXPECT_EQ(vies.requestCount(), beforeStored + 1);

    // Answers that change nothing: not valid, and a busy service.
    const struct {
        const char* name;
        QString vat;
        QString message;
    } unchanged[] = {
        {"not valid", u"BG000000000"_s, u"Error validating VAT number: "_s},
        {"busy", u"BG500000003"_s, u"The VAT validation service is busy"_s},
        {"unavailable", u"BG500000001"_s, u"Error validating VAT number: "_s},
    };
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.name);
        f.clientName.setText(u"Kept Name"_s);
        f.clientAddress.setText(u"Kept Address"_s);
        pressLookup(page, c.vat);
        ASSERT_TRUE(waitUntil([&] { return host->currentText().startsWith(c.message); }, 15000))
            << host->currentText().toStdString();
        EXPECT_EQ(f.clientName.text(), u"Kept Name"_s);
        EXPECT_EQ(f.clientAddress.text(), u"Kept Address"_s);
    }
}

// An answer that arrives after the number in the field changed fills nothing.
TEST_F(InvoiceEditorClientBlockTest, LateViesAnswerForAChangedNumberIsDropped)
{
    vies.setSlowDelay(std::chrono::milliseconds(700));
    InvoiceEditorPage* page = openThroughRoute({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    InvoiceEditorFields& f = page->fields();
    f.clientName.setText(u"Typed Client"_s);
    const int before = vies.requestCount();
    pressLookup(page, u"BG999999999"_s);
    ASSERT_TRUE(waitUntil([&] { return vies.requestCount() > before; }, 5000));
    f.clientVatNumber.setText(u"DE811907980"_s);
    // The fake's answer (held 700 ms) for the number that was changed has come and been handled:
    // the lookup's last step tells it. It fills nothing.
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"VAT number validated and details updated"_s; }, 15000))
        << host->currentText().toStdString();
    EXPECT_EQ(f.clientName.text(), u"Typed Client"_s);
    EXPECT_TRUE(f.clientAddress.text().isEmpty());
    EXPECT_EQ(f.clientVatNumber.text(), u"DE811907980"_s);
}

} // namespace
} // namespace quorvane
