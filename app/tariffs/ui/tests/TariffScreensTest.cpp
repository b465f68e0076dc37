// The tariff screens on the real local backend with a seeded tariff company: the invoice list's
// entries for each role and company, the Austroterm dialog and version editor, the Baumit dialog
// with its filters, price history and destination editor, each locked by another sign-in, and
// pictures of every dialog in both themes and languages.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AsyncValue.h"
#include "core/shell/AppModules.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/LocalPreferences.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "core/tests/auth/SettledSignIn.h"
#include "core/backend/BackendHttpChain.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SafeHtmlView.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "tariffs/api/TariffSettings.h"
#include "tariffs/data/TableScreenshotReaders.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiFake.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/AustrotermTariffEditor.h"
#include "tariffs/ui/AustrotermReportDialog.h"
#include "tariffs/ui/AustrotermTariffsDialog.h"
#include "tariffs/ui/AustrotermTariffPanel.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderEditorTariffPanels.h"
#include "work_orders/editor/TripEditorForm.h"
#include "tariffs/ui/BaumitDestinationEditor.h"
#include "tariffs/ui/BaumitImportReviewDialog.h"
#include "tariffs/ui/BaumitReportDialog.h"
#include "core/models/RecordJson.h"
#include "tariffs/ui/AustrotermOrderImportDialog.h"
#include "tariffs/ui/BaumitOrderImportDialog.h"
#include "work_orders/api/WorkOrderCreateWays.h"
#include "core/spreadsheet/SpreadsheetReader.h"
#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "tariffs/logic/BaumitTariffTemplate.h"
#include "tariffs/logic/BaumitTariffWorkbook.h"
#include "tariffs/ui/BaumitTariffsDialog.h"
#include "tariffs/ui/TariffEntries.h"
#include "tariffs/ui/TariffsUiModule.h"
#include "tariffs/ui/TariffPriceCard.h"
#include "tariffs/ui/ImportedOrderFields.h"
#include "tariffs/ui/SourceRowEditDialogs.h"
#include "tariffs/data/AustrotermOrderImport.h"
#include "tariffs/data/BaumitOrderImport.h"
#include "tariffs/tests/TariffTestSupport.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/ui/ImportedOrderVehiclePanels.h"
#include "partners/api/PlacesProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "core/runtime/AppErrors.h"
#include "core/backend/AppErrorReporter.h"
#include "core/util/SofiaTime.h"
#include <QUuid>
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace quorvane::testing {
namespace {

// An open dialog's error lines take the error colour of the theme, also after a switch of theme.
void expectErrorColourFollowsTheTheme(QWidget* dialog, const QList<QLabel*>& errors)
{
    // The suffix names the theme and language of the round and goes into the failure message,
    // which shows in which of them a label kept a stale colour.
    inEveryThemeAndLanguage(dialog, [&](const QString& suffix) {
        // The palettes are read once the pending events have run, so that a label which recolours
        // itself on a change event has taken the new scheme by then.
        QCoreApplication::processEvents();
        for (QLabel* error : errors)
            EXPECT_EQ(error->palette().color(QPalette::WindowText), themeOf(dialog).scheme.error)
                << qPrintable(suffix) << ' ' << qPrintable(error->objectName());
    });
}

// The tariff company with both configurations; the account's container over a signed-in member.
class TariffScreensTest : public ::testing::Test {
protected:
    // Seeds the company, the plants' addresses, the two customers and the two configuration rows
    // before any container exists. The order follows the ids: each configuration row needs those
    // of the company, the addresses and the customer inserted before it.
    void SetUp() override
    {
        ensureFonts();
        // A test may end with faults still armed (the one about suggested places leaves the rest
        // of its ten), and they would answer this test's requests.
        seed.clearFaults();
        tenant = seed.createCompany(u"Tariff Transport"_s);
        const QString elinPelin = address(u"Завод Баумит, гр. Елин Пелин"_s, 42.66, 23.6);
        const QString yambol = address(u"Промишлена зона, Ямбол"_s, 42.48, 26.5);
        baumit = customer("Baumit");
        // This row makes the company a tariff company for the first shipper: it ties the company
        // to its two plants and to the customer whose orders count. The second company of the
        // entries test has no such row and sees none of the screens.
        seed.exec(u"insert into public.baumit_import_config (company_id, enabled, elin_pelin_address_id, yambol_address_id, "
                  "baumit_customer_id) values ($1, true, $2, $3, $4)"_s,
            Json::array({tenant.toStdString(), elinPelin.toStdString(), yambol.toStdString(), baumit.toStdString()}));
        const QString sofia = address(u"Завод Аустротерм, София"_s, 42.7, 23.3);
        const QString aytos = address(u"Завод Аустротерм, Айтос"_s, 42.7, 27.25);
        austroterm = customer("Austroterm");
        seed.exec(u"insert into public.austroterm_import_config (company_id, enabled, customer_id, sofia_address_id, aytos_address_id) "
                  "values ($1, true, $2, $3, $4)"_s,
            Json::array({tenant.toStdString(), austroterm.toStdString(), sofia.toStdString(), aytos.toStdString()}));
        // The dialogs are opened over this window, and a child of a hidden window would not be
        // visible, so it is shown before a test begins.
        window = makeWindow(QSize(1100, 800));
        window->show();
    }

    // Goes from the users to what they use: the open surfaces close, the window takes its child
    // dialogs along, the requests still under way end, and then the containers go. Resetting a
    // container earlier would take the repositories from under a running read.
    void TearDown() override
    {
        if (window)
            closeOpenSurfaces(window.get());
        // Deletes the dialogs parented to the window as well, also those that a failed assertion
        // left open.
        window.reset();
        // The reads the dialogs started end while their repositories are still there.
        EXPECT_TRUE(untilRequestsEnded(*sent)) << "a read of the closed dialogs never ended";
        // The account's container was built on `app`, so it has to go first.
        account.reset();
        app.reset();
    }

    // Inserts past the repositories, as a seed. The id is cast to text in the statement because
    // the seed hands values back as strings.
    QString address(const QString& text, double lat, double lng)
    {
        return *seed.value(u"insert into public.addresses (company_id, address, lat, lng) values ($1, $2, $3, $4) returning id::text"_s,
            Json::array({tenant.toStdString(), text.toStdString(), lat, lng}));
    }

    // The e-mail is stored as an empty text rather than left out. The name goes through as UTF-8,
    // so Cyrillic literals can be passed.
    QString customer(const char* name)
    {
        return *seed.value(u"insert into public.customers (company_id, name, email) values ($1, $2, '') returning id::text"_s,
            Json::array({tenant.toStdString(), name}));
    }

    // Signs `role` of `company` in and opens the account's container as the application builds it.
    void openAs(const QString& company, const char* role)
    {
        // The member signs in on the shared client before a container exists, so the containers
        // find a signed-in user from their first read.
        userId = seed.signInMember(*client, company, u"tariff"_s, u"Dispatcher"_s, QString::fromLatin1(role));
        std::vector<ProviderOverride> list;
        list.push_back(overrideBackendClient(*client));
        list.push_back(encryption.override());
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        // The settings name the seeded company even when a member of another company signs in. The
        // entries test depends on that difference: an owner elsewhere must see nothing.
        list.push_back(tariffSettingsProvider.overrideWithValue(TariffSettings{tenant, austroterm}));
        // The field is looked at here and not again, so a test that wants its own model settings
        // has to fill it before it calls openAs. Left empty, the provider keeps its own value.
        if (modelSettings)
            list.push_back(orderTableModelSettingsProvider.overrideWithValue(*modelSettings));
        // The carrier history reports its failures as warnings.
        list.push_back(appErrorReporterProvider.overrideWith(
            [this](Ref&) { return std::shared_ptr<AppErrorReporter>(&reporter, [](auto*) {}); }));
        // Like the model settings, this flag has to be set before openAs: the module's overrides
        // are moved into the list from which the application's container is built.
        if (vehiclePanels) {
            AppModules modules;
            registerImportedOrderVehiclePanels(modules);
            for (ProviderOverride& each : modules.appOverrides())
                list.push_back(std::move(each));
        }
        // Replacing `app` while an older account container still lives would take that container's
        // parent away. A test that calls openAs a second time therefore resets `account` first.
        app = std::make_unique<ProviderContainer>(std::move(list), systemClock());
        // The user id and the customers repository are overridden at the level of the account, the
        // rest at that of the application.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                customersRepositoryProvider.overrideWith([this](Ref& ref) {
                    return std::make_unique<CustomersRepository>(*client, encryption.fields, ref.clock());
                })});
        // The dialogs start from a settled sign-in: its last reads are not taken for theirs.
        EXPECT_TRUE(testing::waitForSettledSignIn(*account, userId, company));
    }

    // Another member signs in on the same client; the dialogs hear of the new state.
    void signInSomeoneElse()
    {
        // Signing in replaces the session of the client; invalidating the provider makes the
        // containers read the state again, and the dialogs' account watch hangs on that. `userId`
        // stays that of the first user.
        seed.signInMember(*client, tenant, u"tariff-next"_s, u"Next"_s, u"owner"_s);
        app->invalidate(authStateProvider);
    }

    // Writes one version through the repository. The prices are cents in the order of the three
    // price columns, so {12050, nullopt, 0} reads 120.50, unknown and 0.00. Without a destination
    // a new one is made; with one, a version is added to it, and the caller's copy is out of date
    // afterwards.
    void saveAustroterm(const char* name, AustrotermOrigin origin, QDate day, std::array<std::optional<qint64>, 3> prices,
        std::optional<AustrotermDestination> destination = std::nullopt)
    {
        runTask(account->read(austrotermTariffRepositoryProvider)
                    .saveTariff(destination, QString::fromUtf8(name), origin, userId, prices, day));
    }

    // Base and toll are cents; a missing one is unknown, while zero is a known price. Given a
    // destination, its id and revision are sent along, and the save moves the stored revision on,
    // so a form that was opened before it goes stale.
    void saveBaumit(const char* name, BaumitPlant plant, QDate day, std::optional<qint64> base, std::optional<qint64> toll,
        const BaumitDestination* destination = nullptr)
    {
        BaumitTariffSaveRequest request;
        // A new destination carries neither an id nor an expected revision.
        if (destination) {
            request.destinationId = destination->id;
            request.expectedRevision = destination->revision;
        }
        request.plant = plant;
        request.name = QString::fromUtf8(name);
        request.validFrom = day;
        request.baseCents = base;
        request.tollCents = toll;
        runTask(account->read(baumitTariffRepositoryProvider).saveBaumitTariff(request));
    }

    // Members are destroyed in reverse order of declaration, so the client, the containers and the
    // window would end before the seed, the encryption and the preferences they work with. New
    // members belong behind what they use.
    AccountSeed seed;
    // Lent to the containers through a shared pointer whose deleter does nothing; the fixture owns
    // it, and it must outlive them.
    AppErrorReporter reporter{systemClock()};
    TestEncryption encryption;
    MemoryPreferenceStore preferences;
    // What the client has sent, so that the end can wait until it has all ended.
    std::shared_ptr<CountingHttpClient> sent = std::make_shared<CountingHttpClient>(buildBackendHttpClient(nullptr, systemClock()));
    // Built on `sent`, which is how its requests are counted. The test with held answers puts a
    // client of its own here before openAs, since the containers take whichever client they find
    // then.
    std::unique_ptr<BackendClient> client = newBackendClient(sent);
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    std::optional<GeminiSettings> modelSettings;
    // The cards' vehicle panel of the work-order area, as the application offers it.
    bool vehiclePanels = false;
    QString tenant;
    QString userId;
    // The ids of the two seeded customers. Several tests give a local widget the same name, which
    // hides these members for the rest of that scope.
    QString baumit;
    QString austroterm;
};

// File dialogs that the user cancels; `workbook` or `savePath` answer in their place when given.
BaumitTariffFiles testFiles(QString workbook = QString(), QString savePath = QString())
{
    // Each function checks what the dialog asks for, so a changed filter, title or file name fails
    // here. They are coroutine lambdas, which read their captures through the lambda object: the
    // returned functions must stay alive until a task started from them has ended.
    BaumitTariffFiles files;
    files.chooseWorkbook = [workbook](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
        EXPECT_EQ(extensions, QStringList{u"xlsx"_s});
        EXPECT_FALSE(multiple);
        if (workbook.isEmpty())
            co_return QStringList{};
        co_return QStringList{workbook};
    };
    // The suggested name arrives with its extension, but the chosen path may come back without
    // one. The template test answers with "prices" and expects "prices.xlsx".
    files.chooseSavePath = [savePath](QWidget*, QString title, QString fileName) -> QCoro::Task<QString> {
        EXPECT_EQ(title, u"Download template"_s);
        EXPECT_EQ(fileName, u"baumit_tariffs_template.xlsx"_s);
        co_return savePath;
    };
    return files;
}

// Clicks the named control of `dialog` once it is drawn. The order cards are built anew after
// every change, and what a late answer (the default comment, the customers) redraws has no size
// until its layout has run: a click on it then lands on an empty rectangle and does nothing.
template<typename T = QPushButton>
void clickDrawn(QWidget* dialog, const char* name)
{
    // The widget is looked up at each try, because a redraw may replace the card and would leave
    // an earlier pointer dangling. A failed ASSERT leaves only this helper: the calling test goes
    // on and has to notice at its next check.
    T* found = nullptr;
    ASSERT_TRUE(eventually([&] {
        found = dialog->findChild<T*>(QString::fromLatin1(name));
        return found && found->isVisible() && !found->rect().isEmpty();
    })) << name << " is not drawn";
    QTest::mouseClick(found, Qt::LeftButton);
}

// Whether a child of that name is drawn in `dialog` once the pending layout ran.
bool shown(QWidget* dialog, const char* name)
{
    // isVisibleTo asks whether the child would show if `dialog` did, so the answer does not hang
    // on the window around it. Several children may share a name, as warning lines do; one visible
    // is enough.
    QCoreApplication::processEvents();
    for (QWidget* each : dialog->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (each->isVisibleTo(dialog))
            return true;
    return false;
}

// Returns the names on the visible cards whose object name starts with `prefix`. The label's name
// is derived from the prefix: "baumit-suggestion:" loses its colon and gains "-name". A card
// without such a label is passed over in silence.
QStringList visibleCards(QWidget* dialog, const QString& prefix)
{
    // Cards join the list on the next turn.
    QCoreApplication::processEvents();
    QStringList names;
    for (QFrame* card : dialog->findChildren<QFrame*>())
        if (card->objectName().startsWith(prefix) && card->isVisibleTo(dialog))
            if (QLabel* name = card->findChild<QLabel*>(prefix.chopped(1) + u"-name"_s))
                names.append(name->text());
    // Sorted by code unit, so expectations do not depend on the order on screen; Latin names come
    // before Cyrillic ones, as in "Sofia", "Габрово".
    names.sort();
    return names;
}

// The table checks that role and company decide together: a driver of the tariff company sees no
// entry, and neither does an owner of another company.
TEST_F(TariffScreensTest, TheEntriesShowOnlyForOfficeMembersOfTheTariffCompany)
{
    const QString other = seed.createCompany(u"Other Transport"_s);
    const struct {
        bool tenantCompany;
        const char* role;
        bool baumit;
        bool austroterm;
    } cases[] = {
        {true, "owner", true, true},
        {true, "admin", true, true},
        {true, "member", true, true},
        {true, "driver", false, false},
        {false, "owner", false, false},
    };
    // Each round signs in anew and ends its own containers, so no provider value of the former
    // role is carried into the next.
    for (const auto& c : cases) {
        openAs(c.tenantCompany ? tenant : other, c.role);
        // Held by a unique_ptr although the window is its parent, because the bar has to go at the
        // end of the round, before the account's container, and not with the window.
        auto bar = std::make_unique<QWidget>(window.get());
        auto* row = new QHBoxLayout(bar.get());
        for (QWidget* entry : makeTariffEntries(*account, false, bar.get()))
            row->addWidget(entry);
        bar->show();
        // The entries are made for each role, and what changes is whether they show. So the
        // lookups have to succeed for a driver too.
        auto* report = child<QToolButton>(bar.get(), "baumitReportEntry");
        auto* baumit = child<QToolButton>(bar.get(), "baumitTariffsEntry");
        auto* austroterm = child<QToolButton>(bar.get(), "austrotermEntry");
        // Once both configurations have answered, the entries are what the role allows.
        EXPECT_TRUE(eventually([&] {
            return !account->read(baumitImportConfigProvider).isLoading() && !account->read(austrotermConfigProvider).isLoading();
        })) << c.role;
        // The answered configurations reach the entries' visibility through the event loop.
        QCoreApplication::processEvents();
        // A failed read hides the entries just as a missing configuration does. Adding the read's
        // own error tells the two apart in the test's output.
        for (const auto* config : {&account->read(baumitImportConfigProvider)})
            if (config->hasError())
                ADD_FAILURE() << "Baumit configuration: " << failureText(config->error()).toStdString();
        EXPECT_EQ(report->isVisible(), c.baumit) << c.role;
        EXPECT_EQ(baumit->isVisible(), c.baumit) << c.role;
        EXPECT_EQ(austroterm->isVisible(), c.austroterm) << c.role;
        if (c.baumit) {
            EXPECT_EQ(report->text(), u"Baumit Excel"_s);
            EXPECT_EQ(baumit->text(), u"Baumit tariffs"_s);
        } else {
            // A hidden entry keeps no room in the bar.
            EXPECT_EQ(row->sizeHint().width(), row->contentsMargins().left() + row->contentsMargins().right()) << c.role;
            // The table import, were it opened anyway, says who may use it and takes nothing.
            BaumitOrderImportDialog gated(*account, {}, window.get());
            // The dialog lives on the stack and ends with this block, before the account's
            // container is reset below.
            gated.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(child<QLabel>(&gated, "baumitImportOutcome")->text(),
                u"Baumit import is available only to authorized TORLEK Logistics staff."_s) << c.role;
            EXPECT_FALSE(child<QPushButton>(&gated, "baumitImportRead")->isEnabled()) << c.role;
            EXPECT_FALSE(child<QPlainTextEdit>(&gated, "baumitImportPaste")->isEnabled()) << c.role;
        }
        // The widgets go first, then the requests they started, then the two containers, as in
        // TearDown.
        bar.reset();
        // The reads the dialogs started end while their repositories are still there.
        EXPECT_TRUE(untilRequestsEnded(*sent)) << "a read of the closed dialogs never ended";
        account.reset();
        app.reset();
    }

    // The compact forms are icon buttons with the label as tooltip; the menu opens the Austroterm dialog.
    openAs(tenant, "member");
    // On the stack, so it is gone before TearDown deletes the window that is its parent.
    QWidget bar(window.get());
    auto* row = new QHBoxLayout(&bar);
    for (QWidget* entry : makeTariffEntries(*account, true, &bar))
        row->addWidget(entry);
    bar.show();
    auto* compact = child<QToolButton>(&bar, "austrotermCompactEntry");
    // The entry shows only after the configuration has answered, hence the wait before its text
    // and tooltip are looked at.
    ASSERT_TRUE(eventually([&] { return compact->isVisible(); }));
    EXPECT_TRUE(compact->text().isEmpty());
    EXPECT_EQ(compact->toolTip(), u"Austroterm"_s);
    // Triggered directly, since showing the menu of a tool button blocks until the menu is closed.
    compact->menu()->findChild<QAction*>(u"austrotermMenu_tariffs"_s)->trigger();
    EXPECT_NE(eventuallyShown<AustrotermTariffsDialog>(), nullptr);
    // The first dialog's catalogue read is waited for, so the next dialogs do not open over a load
    // still under way.
    EXPECT_TRUE(eventually([&] { return !account->read(austrotermCatalogueProvider).isLoading(); }, 15000));
    compact->menu()->findChild<QAction*>(u"austrotermMenu_excel"_s)->trigger();
    EXPECT_NE(eventuallyShown<AustrotermReportDialog>(), nullptr);
    auto* report = child<QToolButton>(&bar, "baumitReportCompactEntry");
    ASSERT_TRUE(eventually([&] { return report->isVisible(); }));
    EXPECT_EQ(report->toolTip(), u"Baumit Excel"_s);
    report->click();
    EXPECT_NE(eventuallyShown<BaumitReportDialog>(), nullptr);
}

// One dialog is led through listing, search, the switch of plant, the version editor and the lock.
// The later steps build on the earlier ones: the day list of Burgas at the end holds the version
// added on the way.
TEST_F(TariffScreensTest, TheAustrotermDialogListsSearchesAndEditsVersions)
{
    openAs(tenant, "owner");
    // Burgas has the three kinds of price in one version: a known one, an unknown one and a zero.
    // The card has to tell the last two apart, as "—" and "0.00".
    saveAustroterm("Burgas", AustrotermOrigin::sofia, QDate(2026, 1, 1), {12050, std::nullopt, 0});
    saveAustroterm("Varna", AustrotermOrigin::sofia, QDate(2027, 6, 1), {10000, 20000, 30000});
    saveAustroterm("Nova Zagora", AustrotermOrigin::sofia, QDate(2026, 1, 1), {1, 2, 3});
    saveAustroterm("Aytos town", AustrotermOrigin::aytos, QDate(2026, 1, 1), {5000, 6000, 7000});
    auto* dialog = new AustrotermTariffsDialog(*account, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before opening, so the expected prices do not depend on the day the test runs. On
    // 30.12.2026 Varna's single version, from 01.06.2027, is not in force yet.
    dialog->setRatesDate(QDate(2026, 12, 30));
    dialog->open();
    auto* add = child<QPushButton>(dialog, "austroterm-add");
    // The button is enabled once the catalogue is there, which makes it the sign that the load has
    // ended.
    ASSERT_TRUE(eventually([&] { return add->isEnabled(); }));
    // Aytos town is missing here because the dialog starts with the other plant.
    EXPECT_EQ(visibleCards(dialog, u"austroterm-destination:"_s), (QStringList{u"Burgas"_s, u"Nova Zagora"_s, u"Varna"_s}));
    // A destination whose only version starts later shows no prices but still lists its day.
    const auto pricesOf = [&](const QString& name) {
        // Looks the card up at each call and keeps no pointer, so it can be asked again after a
        // reload. An unknown name gives an empty text.
        for (QFrame* card : dialog->findChildren<QFrame*>())
            if (QLabel* label = card->findChild<QLabel*>(u"austroterm-destination-name"_s); label && label->text() == name)
                return card->findChild<QLabel*>(u"austroterm-destination-prices"_s)->text();
        return QString();
    };
    EXPECT_EQ(pricesOf(u"Varna"_s), u"— / — / — EUR\n01.06.2027"_s);
    EXPECT_EQ(pricesOf(u"Burgas"_s), u"120.50 / — / 0.00 EUR\n01.01.2026"_s);
    // A leading blank finds only names with that blank; the plant switch keeps the search.
    auto* search = child<QLineEdit>(dialog, "austroterm-search");
    search->setText(u" Z"_s);
    EXPECT_EQ(visibleCards(dialog, u"austroterm-destination:"_s), QStringList{u"Nova Zagora"_s});
    search->setText(u"AYT"_s);
    // The search ignores case but covers the chosen plant alone: "AYT" finds nothing here and
    // finds Aytos town after the switch.
    EXPECT_TRUE(visibleCards(dialog, u"austroterm-destination:"_s).isEmpty());
    auto* origin = child<QComboBox>(dialog, "austroterm-origin");
    // setCurrentIndex sends no `activated`, which stands for a choice made by the user, so the
    // signal is emitted by hand.
    origin->setCurrentIndex(1);
    emit origin->activated(1);
    EXPECT_EQ(visibleCards(dialog, u"austroterm-destination:"_s), QStringList{u"Aytos town"_s});
    EXPECT_EQ(search->text(), u"AYT"_s);
    saveThemedPictures(dialog, u"austroterm-tariffs-dialog"_s);
    search->clear();
    origin->setCurrentIndex(0);
    emit origin->activated(0);

    // The editor of Burgas: the prices of the day, the amount rules, then a save that reloads the list.
    QFrame* burgas = nullptr;
    // The card's object name ends in an id the backend gave, which the test does not know; the
    // name label leads to the card instead.
    for (QFrame* card : dialog->findChildren<QFrame*>())
        if (card->objectName().startsWith(u"austroterm-destination:"_s)
            && card->findChild<QLabel*>(u"austroterm-destination-name"_s)->text() == u"Burgas"_s)
            burgas = card;
    ASSERT_NE(burgas, nullptr);
    // The first tool button of the card is the one that opens the editor.
    burgas->findChild<QToolButton*>()->click();
    // Deleted once it closes.
    QPointer<AustrotermTariffEditor> editor = eventuallyShown<AustrotermTariffEditor>();
    ASSERT_NE(editor, nullptr);
    // The editor starts with the prices in force on the dialog's day: 12050 cents as "120.50", the
    // unknown one as an empty field and the zero as "0.00".
    EXPECT_EQ(child<QLineEdit>(editor, "austroterm-tariff-price-0")->text(), u"120.50"_s);
    EXPECT_TRUE(child<QLineEdit>(editor, "austroterm-tariff-price-1")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(editor, "austroterm-tariff-price-2")->text(), u"0.00"_s);
    const struct {
        const char* text;
        bool accepted;
    } amounts[] = {{"12,5", true}, {"12.50", true}, {"12.505", false}, {"1 234", false}, {"-5", false}, {"+5", false}};
    // The parser is asked without the form. "12,5" and "12.50" both give 1250 cents; a third
    // decimal, a blank inside the number and a sign of either kind are refused with a FormatError.
    for (const auto& a : amounts) {
        std::optional<qint64> cents;
        bool refused = false;
        try {
            cents = parseAustrotermPriceText(QString::fromUtf8(a.text));
        } catch (const FormatError&) {
            refused = true;
        }
        EXPECT_EQ(!refused, a.accepted) << a.text;
        if (a.accepted) {
            EXPECT_EQ(cents, 1250) << a.text;
        }
    }
    auto* price = child<QLineEdit>(editor, "austroterm-tariff-price-1");
    price->setText(u"-5"_s);
    // A bad amount is refused in the form itself, so the error text can be read right after the
    // click, with no waiting.
    child<QPushButton>(editor, "austroterm-tariff-save")->click();
    EXPECT_EQ(child<QLabel>(editor, "austroterm-tariff-error")->text(), u"Enter a valid non-negative amount or leave it blank."_s);
    // The refusal follows the form into another language.
    AppStrings::setScope(editor, Language::bulgarian);
    EXPECT_EQ(child<QLabel>(editor, "austroterm-tariff-error")->text(), u"Въведете валидна неотрицателна сума или оставете празно."_s);
    AppStrings::setScope(editor, Language::english);
    saveThemedPictures(editor, u"austroterm-tariff-editor"_s);
    // A new day adds a version; its prices are written as typed.
    editor->setValidFrom(QDate(2026, 12, 1));
    // On 01.12.2026 the version of January still holds, so its 120.50 stands in the form from
    // which the new version is made.
    EXPECT_EQ(child<QLineEdit>(editor, "austroterm-tariff-price-0")->text(), u"120.50"_s);
    price->setText(u"99,9"_s);
    child<QPushButton>(editor, "austroterm-tariff-save")->click();
    // The editor is deleted after it closes. The guarded pointer may already be null or the editor
    // may still exist hidden; either one ends the wait.
    ASSERT_TRUE(eventually([&] { return !editor || !editor->isVisible(); }, 15000));
    // The card has to name both version days, in whichever order, and the price typed as "99,9"
    // has to read 99.90.
    ASSERT_TRUE(eventually([&] { return pricesOf(u"Burgas"_s) == u"120.50 / 99.90 / 0.00 EUR\n01.12.2026, 01.01.2026"_s
                                     || pricesOf(u"Burgas"_s) == u"120.50 / 99.90 / 0.00 EUR\n01.01.2026, 01.12.2026"_s; },
        15000))
        << pricesOf(u"Burgas"_s).toStdString();

    // A new destination without a name is refused before any call.
    add->click();
    AustrotermTariffEditor* fresh = eventuallyShown<AustrotermTariffEditor>();
    ASSERT_NE(fresh, nullptr);
    fresh->setValidFrom(QDate(2026, 1, 1));
    EXPECT_TRUE(child<QLineEdit>(fresh, "austroterm-tariff-price-0")->text().isEmpty());
    child<QPushButton>(fresh, "austroterm-tariff-save")->click();
    // The form tells of a missing name with the general text for incomplete data, right after the
    // click.
    EXPECT_EQ(child<QLabel>(fresh, "austroterm-tariff-error")->text(),
        u"Complete the factory, loading date, source values and price. Review any duplicate orders."_s);

    // Another sign-in locks the editor and replaces the dialog's content for good.
    signInSomeoneElse();
    EXPECT_TRUE(eventually([&] { return dialog->accountChanged(); }));
    // Editor and dialog follow the same authentication state, so once the dialog has taken the
    // change the editor is expected to be locked as well.
    EXPECT_FALSE(child<QPushButton>(fresh, "austroterm-tariff-save")->isEnabled());
    EXPECT_TRUE(child<QLabel>(fresh, "austroterm-tariff-locked")->isVisible());
    EXPECT_TRUE(child<QLabel>(dialog, "austroterm-account-changed")->isVisible());
    EXPECT_FALSE(add->isVisible());
    // The list is emptied, so nothing loaded for the former user stays on screen.
    EXPECT_TRUE(visibleCards(dialog, u"austroterm-destination:"_s).isEmpty());
}

// The Austroterm report on the real backend: the period's work orders of the customer (not the
// cancelled one, a two-page read) written to one sheet and opened, a work order without price
// listed and highlighted, two exports two files, an empty period without a file, and another
// sign-in that locks the dialog.
TEST_F(TariffScreensTest, TheAustrotermReportExportsThePeriodsWorkOrdersAndLocksOnAnotherSignIn)
{
    openAs(tenant, "member");
    // The service is initialized by hand for the signed-in user, since the test reads work orders
    // without the application's own start. The rows below are seeded as plain text.
    encryption.service.initialize(QByteArray(32, 'k'), tenant, userId);
    // Writes a work order with one loading and one unloading stop. Both are on `day`, so the
    // checks of the period do not depend on which stop's date counts. Without a price the column
    // gets a JSON null.
    const auto load = [&](const QString& number, const char* day, std::optional<double> price, const char* status = "planned") {
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"address", "Завод Аустротерм, Айтос"},
                                            {"dateTime", std::string(day) + "T08:00:00.000"}, {"timeType", "fixed"}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"address", "ул. Александровска 1, гр. Бургас"},
                {"dateTime", std::string(day) + "T16:00:00.000"}, {"timeType", "fixed"}}});
        // Without a price the work order keeps no pricing at all.
        PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
        pricing.ratePrice = price.value_or(0);
        pricing.currency = u"EUR"_s;
        const Json pricingJson = price ? Json(records::toJson(pricing)) : Json(nullptr);
        seed.exec(u"insert into public.trips (company_id, trip_number, customer_id, status, supplier_order_number, truck_plate_number, "
                  "activities, pricing_configuration) values ($1, $2, $3, $4, 'ref 501', 'A1234BK', $5::jsonb, $6::jsonb)"_s,
            Json::array({tenant.toStdString(), number.toStdString(), austroterm.toStdString(), status, stops.dump(),
                pricingJson.dump()}));
    };
    // 26 priced work orders in March take two pages.
    for (int n = 1; n <= 26; ++n)
        load(u"202603-%1"_s.arg(n, 4, 10, QLatin1Char('0')), "2026-03-10", 250.0);
    // These three sit at the edges of the period: the last day of March still counts and has no
    // price, the cancelled order and the one of 1 April stay out. That makes 26 + 1 = 27 items.
    load(u"202603-0100"_s, "2026-03-31", std::nullopt);
    load(u"202603-0101"_s, "2026-03-12", 260.0, "cancelled");
    load(u"202604-0001"_s, "2026-04-01", 270.0);

    QTemporaryDir folder;
    QStringList opened;
    WorkbookDestination destination;
    // These functions stand in for the system's documents folder and for opening files. They
    // capture the test's locals by reference, so the locals have to outlive the dialog's exports.
    destination.documentsFolder = [&] { return folder.path(); };
    destination.clock = &account->clock();
    bool refuseToOpen = false;
    // With the flag set this acts like a system where no application takes the file. It throws
    // before the path is listed, so `opened` counts successful openings alone.
    destination.openFile = [&](const QString& path) {
        if (refuseToOpen)
            throw StateError(u"no application for xlsx"_s);
        opened.append(path);
    };
    auto* dialog = new AustrotermReportDialog(*account, destination, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The month comes from the calendar of Sofia and not from the machine's time zone. The last
    // day is checked by adding one day, which must give the first of the next month whatever the
    // length of this one.
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    EXPECT_EQ(dialog->firstDay(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(dialog->lastDay().addDays(1), QDate(today.year(), today.month(), 1).addMonths(1));

    dialog->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(child<QPushButton>(dialog, "austroterm-report-period")->text(), u"01.03.2026 – 31.03.2026"_s);
    child<QPushButton>(dialog, "austroterm-report-export")->click();
    // The export has begun when the click returns, and while it runs reject must not close the
    // dialog.
    EXPECT_TRUE(dialog->running());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible()) << "an export keeps the dialog open";
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_FALSE(shown(dialog, "austroterm-report-error")) << child<QLabel>(dialog, "austroterm-report-error")->text().toStdString();
    EXPECT_EQ(child<QLabel>(dialog, "austroterm-report-summary")->text(), u"27 Items"_s);
    EXPECT_TRUE(shown(dialog, "austroterm-report-warning-text"));
    QStringList warnings;
    // Filtered by visibility, so lines that are hidden would not count as warnings of this report.
    for (QLabel* line : dialog->findChildren<QLabel*>(u"austroterm-report-warning"_s))
        if (line->isVisibleTo(dialog))
            warnings.append(line->text());
    EXPECT_EQ(warnings, QStringList{u"202603-0100"_s});
    ASSERT_EQ(opened.size(), 1);
    // The period in the name is fixed and what follows it varies, so only the beginning is
    // compared.
    EXPECT_TRUE(opened.first().startsWith(QDir(folder.path()).filePath(u"austroterm_2026-03-01_2026-03-31_"_s)))
        << opened.first().toStdString();
    QFile written(opened.first());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file is read back into cells, so the checks see what was stored in it and not
    // what the report meant to write.
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(written.readAll());
    ASSERT_EQ(sheets.size(), 1u);
    const SpreadsheetReadSheet& sheet = sheets[0];
    EXPECT_EQ(sheet.name, u"Аустротерм"_s);
    EXPECT_EQ(sheet.text(0, 5), u"цена на услугата без ДДС"_s);
    EXPECT_TRUE(sheet.cell(0, 0)->style.bold);
    EXPECT_EQ(sheet.rowHeights.at(0), 42);
    EXPECT_EQ(sheet.rowHeights.at(1), 34);
    EXPECT_EQ(sheet.columnWidths.at(3), 42);
    // Row 0 is the header, so the order with running number n stands in row n and the last of the
    // 27 in row 27.
    EXPECT_DOUBLE_EQ(sheet.cell(1, 0)->number, 1);
    EXPECT_EQ(sheet.cell(1, 1)->style.numberFormat, u"dd/mm/yyyy"_s);
    // The order was seeded with the reference 'ref 501'; the sheet keeps the number alone.
    EXPECT_EQ(sheet.text(1, 2), u"501"_s);
    EXPECT_EQ(sheet.text(1, 4), u"A1234BK"_s);
    EXPECT_DOUBLE_EQ(sheet.cell(1, 5)->number, 250);
    EXPECT_EQ(sheet.cell(1, 5)->style.numberFormat, u"#,##0.00 \"EUR\""_s);
    // The last row, 31 March, has no price: a highlighted blank.
    EXPECT_DOUBLE_EQ(sheet.cell(27, 0)->number, 27);
    // The cell has to exist although it holds no price, because its fill is what points at the
    // gap.
    ASSERT_TRUE(sheet.cell(27, 5));
    EXPECT_EQ(sheet.cell(27, 5)->style.fillColour, u"#FFF2CC"_s);
    EXPECT_EQ(sheet.orientation, u"landscape"_s);
    EXPECT_EQ(sheet.fitToWidth, 1);
    // One page wide and zero pages high: the height is left open, so a long report runs over
    // several pages instead of shrinking to one.
    EXPECT_EQ(sheet.fitToHeight, 0);
    // The report's lines make the dialog taller rather than squeeze the period button.
    auto* period = child<QPushButton>(dialog, "austroterm-report-period");
    EXPECT_TRUE(eventually([&] { return period->height() >= period->sizeHint().height(); }))
        << period->height() << " px of " << period->sizeHint().height();
    saveThemedPictures(dialog, u"austroterm-report-dialog"_s);

    // The same period again makes a second file; a period of one day takes that day only.
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    ASSERT_EQ(opened.size(), 2);
    // Exporting a period twice must not overwrite the first file, so the two names have to differ.
    EXPECT_NE(opened[0], opened[1]);
    dialog->setPeriod(QDate(2026, 4, 1), QDate(2026, 4, 1));
    // A new period drops the last report at once; its summary would otherwise stand beside dates
    // it was not made for.
    EXPECT_FALSE(dialog->lastReport());
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_EQ(child<QLabel>(dialog, "austroterm-report-summary")->text(), u"1 Items"_s);
    EXPECT_EQ(opened.size(), 3);
    dialog->setPeriod(QDate(2026, 5, 1), QDate(2026, 5, 31));
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_EQ(child<QLabel>(dialog, "austroterm-report-summary")->text(), u"No Austroterm work orders in this period."_s);
    // An empty period is a result and not a failure: it has its own summary, and the count of
    // opened files stays where it was.
    EXPECT_EQ(opened.size(), 3);

    // A failed read: the general message.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/trips"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", 10}});
    // Ten failures are armed, so a repeated try of the read would fail as well.
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_EQ(child<QLabel>(dialog, "austroterm-report-error")->text(),
        u"Austroterm data could not be loaded or saved. Check your connection and retry."_s);
    // What is left of the ten must not reach the exports that follow.
    seed.clearFaults();

    // A written file that no application opens is a failure too; the file stays.
    refuseToOpen = true;
    dialog->setPeriod(QDate(2026, 4, 1), QDate(2026, 4, 1));
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_EQ(child<QLabel>(dialog, "austroterm-report-error")->text(),
        u"Austroterm data could not be loaded or saved. Check your connection and retry."_s);
    // Four files: two of March and two of 1 April. The empty period and the failed read wrote
    // none.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
    refuseToOpen = false;

    // Another sign-in during an export: nothing shown or written, the dialog locked.
    dialog->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The delay of 1.5 seconds keeps the read open long enough for the other sign-in to fall into
    // the middle of the export. It applies to one request.
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/trips"}, {"delay_ms", 1500}, {"times", 1}});
    dialog->run();
    ASSERT_TRUE(dialog->running());
    signInSomeoneElse();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_TRUE(dialog->accountChanged());
    EXPECT_FALSE(dialog->lastReport());
    // Still three: the refused opening was never listed, and the interrupted export opened
    // nothing.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(child<QLabel>(dialog, "austroterm-report-error")->text(), u"The signed-in account changed. Close and reopen this dialog."_s);
    EXPECT_FALSE(child<QPushButton>(dialog, "austroterm-report-export")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "austroterm-report-period")->isEnabled());
}

// The editor's Austroterm suggestion over the real catalogue: shown only for the Austroterm
// customer of the tariff company, priced by volume and addresses, the destinations of the loading
// factory to choose from (back to Automatic when the final place changes), no price in another
// currency, and "Apply tariff" writing the revenue while the carrier cost stays.
TEST_F(TariffScreensTest, TheAustrotermSuggestionPricesTheEditorsStopsAndAppliesKeepingTheCarrierCost)
{
    openAs(tenant, "member");
    // The columns are one address below 70 m³, one address from 70 m³ on, and two addresses.
    // Созопол lacks the last, and Пловдив belongs to the other factory and must not be offered
    // below.
    saveAustroterm("Бургас", AustrotermOrigin::aytos, QDate(2026, 1, 1), {41250, 52000, 60000});
    saveAustroterm("Созопол", AustrotermOrigin::aytos, QDate(2026, 1, 1), {45000, 56000, std::nullopt});
    saveAustroterm("Пловдив", AustrotermOrigin::sofia, QDate(2026, 1, 1), {30000, 40000, 50000});
    Customer party;
    party.id = austroterm;
    party.name = u"Austroterm"_s;
    party.companyId = tenant;
    // The rows carry type, address and time and nothing else, so the address text is what the
    // suggestion has to find its destination by.
    const auto stop = [](ActivityType type, const char* address) {
        ActivityFormRow row;
        row.activity = type;
        row.address = QString::fromUtf8(address);
        row.dateTime = Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
        return row;
    };
    // Replaces the editor's goods by a single line, so the number passed is the whole volume and
    // not an addition to the former one.
    const auto volume = [&](double cbm) {
        Goods goods;
        goods.id = u"g1"_s;
        goods.cbm = cbm;
        account->set(editorGoodsProvider, QList<Goods>{goods});
    };
    RouteDraftController& draft = account->read(routeDraftProvider);
    // Held to the end of the test, so that the draft behind the `draft` reference stays in place
    // while the rows are changed again and again.
    const auto keepDraft = account->listen(routeDraftProvider);
    draft.setRowsKeepingRoute({stop(ActivityType::loading, "Завод Аустротерм, Айтос"),
        stop(ActivityType::unloading, "гр. Бургас, ул. Александровска 1")});
    volume(40);
    EditorPricingNotifier pricing(*account);
    pricing.setPricingCurrency(u"EUR"_s);
    // The 300 stands for the carrier's cost. It has to be there before the tariff is applied, or
    // the last check could not tell whether applying leaves it alone.
    pricing.setPricingClientPrice(300);

    auto* panel = new AustrotermTariffPanel(*account, window.get());
    panel->resize(560, 320);
    panel->show();
    // Another customer of the company: nothing.
    Customer other = party;
    // Only the id is changed and the name stays, so this also shows that the id of the customer
    // decides and not its name.
    other.id = baumit;
    account->set(editorCustomerProvider, std::optional<Customer>(other));
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    account->set(editorCustomerProvider, std::optional<Customer>(party));
    auto* summary = child<QLabel>(panel, "austroterm-suggestion-summary");
    // The panel needs the catalogue from the backend before it has a price, so both it and its
    // summary line are waited for.
    ASSERT_TRUE(eventually([&] { return panel->isVisible() && summary->isVisible(); }, 15000));
    // The line gives destination, volume, number of unloading addresses and price. 40 m³ to one
    // address is below 70 m³ and takes the first column, 41250 cents.
    EXPECT_EQ(summary->text(), u"Бургас · 40.000 m³ · 1 · 412.50 EUR"_s);
    EXPECT_EQ(child<QLabel>(panel, "austroterm-suggestion-title")->text(), u"Austroterm tariff suggestion"_s);
    auto* destinations = child<QComboBox>(panel, "austroterm-suggestion-destination");
    QStringList offered;
    for (int i = 0; i < destinations->count(); ++i)
        offered.append(destinations->itemText(i));
    // The loading stop is in Aytos, so the list holds the destinations of that factory behind the
    // entry for the automatic choice.
    EXPECT_EQ(offered, (QStringList{u"Automatic"_s, u"Бургас"_s, u"Созопол"_s}));
    saveThemedPictures(panel, u"austroterm-tariff-suggestion"_s);

    // 69.99 m³ is the 40 m³ price, 70 m³ the 80 m³ one; two addresses the two-address price, three none.
    const struct {
        // A null text marks the case without a tariff: the refusal is expected instead, and the
        // button for applying has to be off.
        double cbm;
        int unloadings;
        const char* text;
    } cases[] = {
        {69.99, 1, "Бургас · 69.990 m³ · 1 · 412.50 EUR"},
        {70, 1, "Бургас · 70.000 m³ · 1 · 520.00 EUR"},
        {10, 2, "Бургас · 10.000 m³ · 2 · 600.00 EUR"},
        {10, 3, nullptr},
    };
    for (const auto& c : cases) {
        QList<ActivityFormRow> rows{stop(ActivityType::loading, "Завод Аустротерм, Айтос")};
        // The same address is appended each time, and still each unloading stop counts: two of
        // them give the two-address price of 600.00 and three give none.
        for (int n = 0; n < c.unloadings; ++n)
            rows.append(stop(ActivityType::unloading, "гр. Бургас, ул. Александровска 1"));
        draft.setRowsKeepingRoute(rows);
        volume(c.cbm);
        QCoreApplication::processEvents();
        const QString expected = c.text ? QString::fromUtf8(c.text)
                                        : u"No applicable tariff. Select a tariff destination or enter the agreed net price. "
                                          "Trips with more than two addresses need a manual price."_s;
        EXPECT_EQ(summary->text(), expected) << c.cbm << " m³, " << c.unloadings;
        EXPECT_EQ(child<QPushButton>(panel, "austroterm-apply-tariff")->isEnabled(), c.text != nullptr);
    }

    // A chosen destination replaces the automatic one until the final place changes.
    draft.setRowsKeepingRoute({stop(ActivityType::loading, "Завод Аустротерм, Айтос"),
        stop(ActivityType::unloading, "гр. Бургас, ул. Александровска 1")});
    volume(40);
    QCoreApplication::processEvents();
    // The entries carry the destination's name as their data. The panel takes a change of index by
    // itself here, so no `activated` is sent, and the summary can be read at once.
    destinations->setCurrentIndex(destinations->findData(u"Созопол"_s));
    EXPECT_EQ(summary->text(), u"Созопол · 40.000 m³ · 1 · 450.00 EUR"_s);
    draft.setRowsKeepingRoute({stop(ActivityType::loading, "Завод Аустротерм, Айтос"),
        stop(ActivityType::unloading, "гр. Бургас, ул. Странджа 2")});
    QCoreApplication::processEvents();
    // Only the street of the last stop has changed, and that is already another final place: the
    // box falls back to index 0, the automatic choice.
    EXPECT_EQ(destinations->currentIndex(), 0);
    EXPECT_EQ(summary->text(), u"Бургас · 40.000 m³ · 1 · 412.50 EUR"_s);

    // Another currency: no price to apply.
    pricing.setPricingCurrency(u"BGN"_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(child<QPushButton>(panel, "austroterm-apply-tariff")->isEnabled());
    // Back to euro, as the button for applying would otherwise stay off in the last step.
    pricing.setPricingCurrency(u"EUR"_s);
    QCoreApplication::processEvents();

    // Applied: the revenue is the tariff price, the carrier cost stays.
    child<QPushButton>(panel, "austroterm-apply-tariff")->click();
    const PricingConfiguration applied = account->read(editorPricingProvider);
    EXPECT_EQ(applied.pricingType, PricingType::rateBased);
    // 41250 cents become 412.50 as the rate and as the supplier's price, while the client price
    // keeps the 300 set at the start.
    EXPECT_DOUBLE_EQ(applied.ratePrice, 412.5);
    EXPECT_DOUBLE_EQ(applied.supplierPrice, 412.5);
    EXPECT_DOUBLE_EQ(applied.clientPrice, 300);

    // The module puts it in the editor.
    AppModules modules;
    registerTariffsUiModule(modules);
    // A container made from the module's overrides alone, without an account: it shows that the
    // registration is enough for the extension point to give an implementation.
    ProviderContainer registered(modules.appOverrides(), systemClock());
    EXPECT_NE(registered.read(workOrderEditorTariffPanelsPoint), nullptr);
    delete panel;
}

// Both sides work on one destination: a copy of it is loaded, a second save moves the stored
// revision on, and the editor is then opened with the old copy.
TEST_F(TariffScreensTest, AnAustrotermConflictKeepsSaveDisabled)
{
    openAs(tenant, "owner");
    saveAustroterm("Ruse", AustrotermOrigin::sofia, QDate(2026, 1, 1), {100, 200, 300});
    const QList<AustrotermDestination> catalogue = runTask(account->read(austrotermTariffRepositoryProvider).loadCatalogue());
    ASSERT_EQ(catalogue.size(), 1);
    // Someone else changes it after the editor took its revision.
    saveAustroterm("Ruse", AustrotermOrigin::sofia, QDate(2026, 2, 1), {1, 2, 3}, catalogue.first());
    // The editor gets the copy loaded before that save. Its own day, 01.03.2026, has no version
    // yet, so the refusal can come from the revision alone and not from the date.
    auto* editor = new AustrotermTariffEditor(*account, AustrotermOrigin::sofia, QDate(2026, 3, 1), userId, catalogue.first(),
        window.get());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    child<QPushButton>(editor, "austroterm-tariff-save")->click();
    auto* save = child<QPushButton>(editor, "austroterm-tariff-save");
    // The conflict shows when the backend compares the revisions, so unlike a bad amount it is
    // told only after a round trip.
    ASSERT_TRUE(eventually([&] { return !editor->saving(); }, 15000));
    EXPECT_EQ(child<QLabel>(editor, "austroterm-tariff-error")->text(),
        u"This tariff changed. Close the editor, refresh and review the current version before saving."_s);
    // Saving again would send the same outdated revision, so the button stays off while the editor
    // itself remains open.
    EXPECT_FALSE(save->isEnabled());
    // The largest amount the tariff takes is 21474836.47.
    EXPECT_EQ(parseAustrotermPriceText(u"21474836.48"_s), 2147483648);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(TariffScreensTest, TheBaumitDialogFiltersByPlantNameAndIncompletePrices)
{
    openAs(tenant, "owner");
    // Each destination differs in one point: Sofia is complete, Габрово has no toll, Mirovo starts
    // in 2027 with zero prices, and Varna belongs to the other plant with a toll of zero.
    saveBaumit("Sofia", BaumitPlant::yambol, QDate(2026, 1, 1), 15000, 1200);
    saveBaumit("Габрово", BaumitPlant::yambol, QDate(2026, 1, 1), 20000, std::nullopt);
    saveBaumit("Mirovo (Sofia)", BaumitPlant::yambol, QDate(2027, 1, 1), 0, 0);
    saveBaumit("Varna", BaumitPlant::elinPelin, QDate(2026, 1, 1), 30000, 0);
    auto* dialog = new BaumitTariffsDialog(*account, testFiles(), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setRatesDate(QDate(2026, 12, 30));
    dialog->open();
    // A load that failed would also end busy, so the catalogue is asked for as well.
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && dialog->catalogue(); }, 15000));
    EXPECT_EQ(visibleCards(dialog, u"baumit-destination:"_s), (QStringList{u"Mirovo (Sofia)"_s, u"Sofia"_s, u"Габрово"_s}));
    // Cyrillic finds Latin and the other way round.
    auto* search = child<QLineEdit>(dialog, "baumit-search");
    search->setText(u"София"_s);
    EXPECT_EQ(visibleCards(dialog, u"baumit-destination:"_s), (QStringList{u"Mirovo (Sofia)"_s, u"Sofia"_s}));
    search->setText(u"gabrovo"_s);
    EXPECT_EQ(visibleCards(dialog, u"baumit-destination:"_s), QStringList{u"Габрово"_s});
    search->clear();
    // Incomplete: a missing toll and a version not yet in force are listed; a zero is a known price.
    child<QCheckBox>(dialog, "baumit-incomplete-only")->setChecked(true);
    EXPECT_EQ(visibleCards(dialog, u"baumit-destination:"_s), (QStringList{u"Mirovo (Sofia)"_s, u"Габрово"_s}));
    child<QCheckBox>(dialog, "baumit-incomplete-only")->setChecked(false);
    // The second tab is the plant under which Varna was saved; with the filters cleared it is the
    // one card there.
    child<QTabBar>(dialog, "baumit-plant-tabs")->setCurrentIndex(1);
    EXPECT_EQ(visibleCards(dialog, u"baumit-destination:"_s), QStringList{u"Varna"_s});
    // A zero shows "0.00" untinted.
    const QList<TariffPriceCard*> tiles = dialog->findChildren<TariffPriceCard*>();
    // Varna's toll is the zero meant here. A hidden tile and a tinted one do not count, for the
    // tint marks a missing amount and zero is not one.
    int untintedZero = 0;
    for (TariffPriceCard* tile : tiles)
        if (!tile->isHidden() && tile->findChild<QLabel*>(u"tariffPriceValue"_s)->text() == u"0.00"_s && !tile->isTinted())
            ++untintedZero;
    EXPECT_EQ(untintedZero, 1);
    search->setText(u"nowhere"_s);
    EXPECT_TRUE(shown(dialog, "baumit-no-match"));
    search->clear();
    // Back to the first plant, where the destination of the price history is listed.
    child<QTabBar>(dialog, "baumit-plant-tabs")->setCurrentIndex(0);
    saveThemedPictures(dialog, u"baumit-tariffs-dialog"_s);

    // The price history of Sofia.
    QString sofiaId;
    // The object name of the button ends in the destination's id, which the backend gave, so the
    // id is looked up in the loaded catalogue.
    for (const BaumitDestination& each : dialog->catalogue()->destinations)
        if (each.name == u"Sofia"_s)
            sofiaId = each.id;
    child<QToolButton>(dialog, ("baumit-history:" + sofiaId.toStdString()).c_str())->click();
    QDialog* history = nullptr;
    // The assignment inside the condition keeps the found dialog for the checks below; it counts
    // only once it is visible.
    ASSERT_TRUE(eventually([&] { return (history = dialog->findChild<QDialog*>(u"baumitPriceHistory"_s)) && history->isVisible(); }, 15000));
    EXPECT_EQ(child<QLabel>(history, "baumit-history-title")->text(), u"Price history: Sofia"_s);
    EXPECT_EQ(history->findChildren<QFrame*>(u"baumit-history-version"_s).size(), 1);
    AppStrings::setScope(history, Language::bulgarian);
    EXPECT_EQ(child<QLabel>(history, "baumit-history-title")->text(), u"История на цените: Sofia"_s);
    EXPECT_EQ(child<QPushButton>(history, "baumit-history-close")->text(), u"Затвори"_s);
    // One version was saved, so there is one row. Asked again after the switch of language, this
    // shows that the rows are rewritten and not added a second time.
    EXPECT_EQ(history->findChildren<QFrame*>(u"baumit-history-version"_s).size(), 1);
    AppStrings::setScope(history, Language::english);
    saveThemedPictures(history, u"baumit-price-history"_s);
    child<QPushButton>(history, "baumit-history-close")->click();

    // Another sign-in empties the dialog and shows the access text.
    signInSomeoneElse();
    // The catalogue itself is dropped and not merely hidden, so nothing of the former user's data
    // is left to edit.
    EXPECT_TRUE(eventually([&] { return !dialog->catalogue(); }));
    EXPECT_EQ(child<QLabel>(dialog, "baumit-error")->text(),
        u"Baumit tariffs are available only to authorized TORLEK Logistics office users."_s);
    EXPECT_FALSE(child<QToolButton>(dialog, "baumit-refresh")->isEnabled());
    EXPECT_TRUE(visibleCards(dialog, u"baumit-destination:"_s).isEmpty());
}

// Places of the Baumit work orders that no destination prices: one card a place (a region word
// keeps two apart), found by the search through their addresses too, and Add opening the editor
// with the name and the first loading day.
TEST_F(TariffScreensTest, TheBaumitDialogSuggestsThePlacesOfWorkOrdersWithoutATariff)
{
    openAs(tenant, "owner");
    encryption.service.initialize(QByteArray(32, 'k'), tenant, userId);
    saveBaumit("Sofia", BaumitPlant::yambol, QDate(2026, 1, 1), 15000, 1200);
    // The loading stop is always the Yambol plant, which is why the suggestions carry "yambol|" in
    // their object names. Only the unloading address differs from order to order.
    const auto workOrder = [&](const char* number, const char* day, const char* unloading) {
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"address", "Промишлена зона, Ямбол"},
                                            {"dateTime", std::string(day) + "T08:00:00.000"}, {"timeType", "fixed"}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"address", unloading},
                {"dateTime", std::string(day) + "T16:00:00.000"}, {"timeType", "fixed"}}});
        seed.exec(u"insert into public.trips (company_id, trip_number, customer_id, activities) values ($1, $2, $3, $4::jsonb)"_s,
            Json::array({tenant.toStdString(), number, baumit.toStdString(), stops.dump()}));
    };
    // The later loading day is inserted first, so the sorted numbers and the first day expected
    // below cannot simply follow from the order of insertion.
    workOrder("202603-0002", "2026-03-04", "ул. Роза 5, с. Мирово, обл. Стара Загора");
    workOrder("202603-0001", "2026-03-02", "ул. Роза 5, с. Мирово, обл. Стара Загора");
    // Here the region stands without "обл.", so it is not taken for one: this order gives the
    // plain card Мирово, the two above the card Мирово (Стара Загора).
    workOrder("202603-0003", "2026-03-05", "с. Мирово, Стара Загора");
    // Matches the priced Sofia although that is written in Latin letters, so this order must not
    // bring a suggestion.
    workOrder("202603-0004", "2026-03-05", "гр. София, ул. Витоша 1");

    auto* dialog = new BaumitTariffsDialog(*account, testFiles(), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setRatesDate(QDate(2026, 3, 1));
    dialog->open();
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && dialog->catalogue(); }, 15000));
    EXPECT_FALSE(shown(dialog, "baumit-notice"));
    EXPECT_EQ(visibleCards(dialog, u"baumit-suggestion:"_s), (QStringList{u"Мирово"_s, u"Мирово (Стара Загора)"_s}));
    EXPECT_TRUE(shown(dialog, "baumit-suggestions-heading"));
    // The card's object name is made of the plant, a bar and the place with its region.
    auto* regional = dialog->findChild<QFrame*>(u"baumit-suggestion:yambol|Мирово (Стара Загора)"_s);
    ASSERT_NE(regional, nullptr);
    EXPECT_EQ(child<QLabel>(regional, "baumit-suggestion-source")->text(),
        u"Source address: ул. Роза 5, с. Мирово, обл. Стара Загора"_s);
    EXPECT_EQ(child<QLabel>(regional, "baumit-suggestion-warning")->text(),
        u"No tariff matches the unloading address. Review the address or enter the price."_s);
    auto* affected = child<QToolButton>(regional, "baumit-suggestion-affected");
    EXPECT_EQ(affected->text(), u"Affected work orders (2)"_s);
    affected->click();
    // The list appears with the click and names the orders in ascending order, although the second
    // number was inserted first.
    EXPECT_EQ(child<QLabel>(regional, "baumit-suggestion-work-orders")->text(), u"202603-0001, 202603-0002"_s);
    saveThemedPictures(dialog, u"baumit-suggestions"_s);

    // The search finds suggestions by their addresses as well; incomplete prices leave them listed.
    auto* search = child<QLineEdit>(dialog, "baumit-search");
    search->setText(u"roza"_s);
    // "roza" is found in the street "ул. Роза 5", across the alphabets. The other address in
    // Мирово has no street, so a single card is left.
    EXPECT_EQ(visibleCards(dialog, u"baumit-suggestion:"_s), QStringList{u"Мирово (Стара Загора)"_s});
    // A match among the suggestions is enough; the text for no match would be wrong beside a
    // visible card.
    EXPECT_FALSE(shown(dialog, "baumit-no-match"));
    search->setText(u"sofia"_s);
    EXPECT_TRUE(visibleCards(dialog, u"baumit-suggestion:"_s).isEmpty());
    EXPECT_EQ(visibleCards(dialog, u"baumit-destination:"_s), QStringList{u"Sofia"_s});
    search->clear();
    child<QCheckBox>(dialog, "baumit-incomplete-only")->setChecked(true);
    EXPECT_EQ(visibleCards(dialog, u"baumit-suggestion:"_s).size(), 2);

    auto* add = dialog->findChild<QPushButton*>(u"baumit-add-suggestion:yambol|Мирово (Стара Загора)"_s);
    ASSERT_NE(add, nullptr);
    add->click();
    QPointer<BaumitDestinationEditor> editor = eventuallyShown<BaumitDestinationEditor>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(child<QLineEdit>(editor, "baumit-tariff-name")->text(), u"Мирово (Стара Загора)"_s);
    // The earlier of the two loading days becomes the start of the tariff, so that its price
    // covers both affected orders.
    EXPECT_EQ(editor->validFrom(), QDate(2026, 3, 2));
    editor->reject();

    // Destinations that cannot be read leave the catalogue shown, with the notice and no suggestions.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/get_customer_destination_uses"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", 10}});
    // The fault hits the read of the places and not that of the catalogue, which lets the test see
    // one fail while the other still shows.
    child<QToolButton>(dialog, "baumit-refresh")->click();
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && shown(dialog, "baumit-notice"); }, 15000));
    EXPECT_EQ(child<QLabel>(dialog, "baumit-notice")->text(), u"Destinations could not be checked. Refresh to retry."_s);
    EXPECT_TRUE(dialog->catalogue());
    EXPECT_TRUE(visibleCards(dialog, u"baumit-suggestion:"_s).isEmpty());
}

// The report of a period on the real backend: the invoiced loads of the Baumit customer written to
// the documents folder and opened, a load's toll confirmed by the saved tariff, the warnings, an
// empty period that writes nothing, a failed read, and another sign-in while the report is made.
TEST_F(TariffScreensTest, TheBaumitReportWritesTheInvoicedLoadsOfThePeriodAndOpensIt)
{
    openAs(tenant, "owner");
    encryption.service.initialize(QByteArray(32, 'k'), tenant, userId);
    // 138.00 and a toll of 12.00 add up to 150.00, the price of the January load below. That is
    // the match by which the report can take the toll as confirmed.
    saveBaumit("Габрово", BaumitPlant::elinPelin, QDate(2026, 1, 1), 13800, 1200);
    // Writes a work order from the Elin Pelin plant to Габрово and returns its id for the
    // invoices. `currency` lets one of them be priced in something other than euro.
    const auto load = [&](const char* number, const char* day, double price, const char* currency) {
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"address", "Завод Баумит, гр. Елин Пелин"},
                                            {"dateTime", std::string(day) + "T08:00:00.000"}, {"timeType", "fixed"}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"address", "ул. Орловска 1, гр. Габрово"},
                {"dateTime", std::string(day) + "T16:00:00.000"}, {"timeType", "fixed"}}});
        PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
        pricing.ratePrice = price;
        pricing.currency = QString::fromLatin1(currency);
        Goods line;
        line.id = u"g1"_s;
        // The report's second column takes the number 4711 out of this free text.
        line.additionalInfo = u"тр. ед. 4711"_s;
        const Json goods = Json::array({records::toJson(line)});
        return *seed.value(u"insert into public.trips (company_id, trip_number, customer_id, truck_plate_number, activities, "
                           "pricing_configuration, goods) values ($1, $2, $3, 'CA1234AB', $4::jsonb, $5::jsonb, $6::jsonb) "
                           "returning id::text"_s,
            Json::array({tenant.toStdString(), number, baumit.toStdString(), stops.dump(), records::toJson(pricing).dump(),
                goods.dump()}));
    };
    // The ids are joined with commas and split again in the statement, so one invoice can link
    // several loads. The issue date is the same for all of them, 28 February, so a load that
    // appears under January is there for its loading day.
    const auto invoice = [&](const char* number, QStringList trips, bool proforma = false) {
        seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, payment_type, status, "
                  "is_proforma, trip_ids) values ($1, $2, date '2026-02-28', date '2026-03-31', 'Baumit', 'debit', 'sent', $3, "
                  "string_to_array($4, ','))"_s,
            Json::array({tenant.toStdString(), number, proforma, trips.join(u',').toStdString()}));
    };
    // Five loads, each with its own point: one on two invoices that must count once, one a day
    // after the period, one in dollars, one on a proforma alone and one without any invoice.
    const QString lastOfJanuary = load("202601-0001", "2026-01-31", 150.0, "EUR");
    const QString firstOfFebruary = load("202602-0001", "2026-02-01", 0.05, "EUR");
    const QString dollars = load("202601-0002", "2026-01-10", 100.0, "USD");
    const QString onlyProforma = load("202601-0003", "2026-01-12", 80.0, "EUR");
    load("202601-0004", "2026-01-13", 90.0, "EUR");
    invoice("F-100", {lastOfJanuary, firstOfFebruary, dollars});
    invoice("F-101", {lastOfJanuary});
    invoice("P-1", {onlyProforma}, true);

    QTemporaryDir folder;
    QStringList opened;
    WorkbookDestination destination;
    destination.documentsFolder = [&] { return folder.path(); };
    destination.clock = &account->clock();
    destination.openFile = [&](const QString& path) { opened.append(path); };
    auto* dialog = new BaumitReportDialog(*account, destination, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The current calendar month, first to last day.
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    EXPECT_EQ(dialog->firstDay(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(dialog->lastDay().addDays(1), QDate(today.year(), today.month(), 1).addMonths(1));
    EXPECT_EQ(child<QLabel>(dialog, "baumit-report-intro")->text(),
        u"Invoiced Baumit loads by loading date, using the saved work-order prices and 20% VAT."_s);

    // January only: the load of 1 February is out, the proforma's and the uninvoiced one are never in.
    dialog->setPeriod(QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(child<QPushButton>(dialog, "baumit-report-period")->text(), u"01.01.2026 – 31.01.2026"_s);
    child<QPushButton>(dialog, "baumit-report-generate")->click();
    EXPECT_TRUE(dialog->running());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible()) << "a report being made keeps the dialog open";
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_FALSE(shown(dialog, "baumit-report-error")) << child<QLabel>(dialog, "baumit-report-error")->text().toStdString();
    ASSERT_TRUE(dialog->report());
    EXPECT_TRUE(dialog->saved());
    // The two are the euro load and the dollar one. The second counts as a load although its
    // amount stays blank.
    EXPECT_EQ(child<QLabel>(dialog, "baumit-report-summary")->text(), u"2 invoiced loads"_s);
    EXPECT_TRUE(shown(dialog, "baumit-report-saved"));
    EXPECT_EQ(child<QLabel>(dialog, "baumit-report-saved")->text(), u"Excel file saved."_s);
    QStringList warnings;
    for (QLabel* line : dialog->findChildren<QLabel*>(u"baumit-report-warning"_s))
        if (line->isVisibleTo(dialog))
            warnings.append(line->text());
    // Sorted, because the test is about which warnings show and not about their order.
    warnings.sort();
    EXPECT_EQ(warnings, (QStringList{u"202601-0001: Several invoices link to this load; it is counted once."_s,
                            u"202601-0002: The work-order price is not in EUR; the amount is left blank."_s}));
    EXPECT_EQ(child<QLabel>(dialog, "baumit-report-warnings-heading")->text(), u"Missing information and warnings"_s);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(QDir(folder.path()).filePath(u"baumit_20260101_20260131_"_s))) << opened.first().toStdString();
    QFile written(opened.first());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(written.readAll());
    // The report has one sheet a month, and this period lies within one.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, u"януари 2026"_s);
    EXPECT_EQ(sheets[0].text(1, 0), u"ОПИС на фирма \"ТОРЛЕК ЛОГИСТИКС\" ЕООД"_s);
    EXPECT_EQ(sheets[0].text(3, 0), u"Елин Пелин"_s);
    // Row 6 the dollar load (10 January), row 7 the 150 EUR one with its toll confirmed by the tariff.
    EXPECT_EQ(sheets[0].cell(5, 5)->style.fillColour, u"#FFF2CC"_s);
    // The indexes count from zero, so row 7 of the sheet is index 6 here.
    EXPECT_EQ(sheets[0].text(6, 1), u"4711"_s);
    EXPECT_EQ(sheets[0].text(6, 2), u"Елин Пелин - Габрово"_s);
    EXPECT_EQ(sheets[0].text(6, 4), u"F-100, F-101"_s);
    EXPECT_DOUBLE_EQ(sheets[0].cell(6, 5)->number, 150);
    // 150.00 with 20% VAT is 180.00.
    EXPECT_DOUBLE_EQ(sheets[0].cell(6, 6)->number, 180);
    // The 12.00 is the toll of the saved tariff, taken over because base and toll together give
    // the load's price.
    EXPECT_DOUBLE_EQ(sheets[0].cell(6, 7)->number, 12);
    EXPECT_DOUBLE_EQ(sheets[0].cell(6, 8)->number, 0);
    saveThemedPictures(dialog, u"baumit-report-dialog"_s);

    // Both months: two sheets; 0.05 EUR is 0.06 with VAT.
    dialog->setPeriod(QDate(2026, 1, 1), QDate(2026, 2, 28));
    EXPECT_FALSE(dialog->report());
    EXPECT_FALSE(shown(dialog, "baumit-report-summary"));
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    ASSERT_EQ(opened.size(), 2);
    QFile both(opened.last());
    ASSERT_TRUE(both.open(QIODevice::ReadOnly));
    const std::vector<SpreadsheetReadSheet> months = readSpreadsheet(both.readAll());
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[1].name, u"февруари 2026"_s);
    // The February load is the first on its sheet, at index 5. 0.05 with 20% VAT is exactly 0.06,
    // so a cent-sized amount must not be lost to rounding.
    EXPECT_DOUBLE_EQ(months[1].cell(5, 6)->number, 0.06);

    // A period without invoiced loads writes nothing.
    dialog->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_EQ(child<QLabel>(dialog, "baumit-report-summary")->text(),
        u"No invoiced Baumit loads for the selected loading dates."_s);
    EXPECT_FALSE(shown(dialog, "baumit-report-saved"));
    // The two files of the earlier runs; nothing was written or opened for the empty period.
    EXPECT_EQ(opened.size(), 2);

    // Invoices that cannot be read: the error, nothing written.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/get_income_invoices_of_work_orders"},
        {"status", 503}, {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", 10}});
    // The work orders can still be read here. But whether a load belongs in the report hangs on
    // its invoices, so without them there is no report at all, not even a partial one.
    dialog->setPeriod(QDate(2026, 1, 1), QDate(2026, 1, 31));
    dialog->run();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_EQ(child<QLabel>(dialog, "baumit-report-error")->text(), u"The Baumit report could not be generated. Try again."_s);
    EXPECT_FALSE(dialog->report());
    EXPECT_EQ(opened.size(), 2);
    seed.clearFaults();

    // Another sign-in while the report is made: it shows nothing, writes nothing and stays locked.
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/trips"}, {"delay_ms", 1500}, {"times", 1}});
    // The delayed read leaves the run open while the other user signs in, so the change falls
    // between reading and writing.
    dialog->run();
    ASSERT_TRUE(dialog->running());
    signInSomeoneElse();
    ASSERT_TRUE(eventually([&] { return !dialog->running(); }, 20000));
    EXPECT_FALSE(dialog->report());
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(child<QLabel>(dialog, "baumit-report-error")->text(), u"The signed-in account changed. Close and reopen this dialog."_s);
    EXPECT_FALSE(child<QPushButton>(dialog, "baumit-report-generate")->isEnabled());
}

TEST_F(TariffScreensTest, TheBaumitEditorValidatesSavesAndUpdatesAnExistingRate)
{
    openAs(tenant, "owner");
    saveBaumit("Gabrovo", BaumitPlant::yambol, QDate(2026, 1, 1), 20000, 1500);
    auto* dialog = new BaumitTariffsDialog(*account, testFiles(), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // On 01.03.2026 the version of January holds, so the form for editing opens with its two
    // prices later on.
    dialog->setRatesDate(QDate(2026, 3, 1));
    dialog->open();
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && dialog->catalogue(); }, 15000));

    // A new destination: the name and amount rules, Cyrillic "Габрово" a duplicate of "Gabrovo".
    child<QPushButton>(dialog, "baumit-add-destination")->click();
    QPointer<BaumitDestinationEditor> editor = eventuallyShown<BaumitDestinationEditor>();
    ASSERT_NE(editor, nullptr);
    auto* name = child<QLineEdit>(editor, "baumit-tariff-name");
    auto* base = child<QLineEdit>(editor, "baumit-tariff-base");
    auto* toll = child<QLineEdit>(editor, "baumit-tariff-toll");
    auto* save = child<QPushButton>(editor, "baumit-tariff-save");
    auto* error = child<QLabel>(editor, "baumit-tariff-error");
    const struct {
        QString name;
        const char* base;
        const char* message;
    } refusals[] = {
        {QString(121, u'a'), "1", "Enter a destination name of up to 120 characters."},
        {u"   "_s, "1", "Enter a destination name of up to 120 characters."},
        {u"Габрово"_s, "1", "This destination already exists for this origin. Edit its existing tariff."},
        {u"Elena"_s, "15.555", "Enter a nonnegative EUR amount with up to two decimal places, or leave it blank."},
        {u"Elena"_s, "-1", "Enter a nonnegative EUR amount with up to two decimal places, or leave it blank."},
        {u"Elena"_s, "1e3", "Enter a nonnegative EUR amount with up to two decimal places, or leave it blank."},
    };
    // The cases run through one open form, so each refusal has to replace the text of the one
    // before. The amounts are tried with a name that passes, since a bad name would be told in
    // their place.
    for (const auto& r : refusals) {
        name->setText(r.name);
        base->setText(QString::fromLatin1(r.base));
        // These rules are checked in the form, so the text can be read right after the click.
        save->click();
        EXPECT_EQ(error->text(), QString::fromUtf8(r.message)) << r.base;
        EXPECT_TRUE(editor->isVisible());
    }
    // Exactly 120 characters, the longest name allowed: the five letters of "Elena" take the place
    // of five others, so the length stays the same.
    name->setText(QString(120, u'a').replace(0, 5, u"Elena"_s));
    base->setText(u"200"_s);
    toll->clear();
    // Without a toll the total is unknown and stays blank; counting the toll as zero would show a
    // price nobody entered.
    EXPECT_EQ(child<QLabel>(editor, "baumit-tariff-total")->text(), u"Total (EUR): "_s);
    AppStrings::setScope(editor, Language::bulgarian);
    // The refusal of "1e3" still stands although the fields have been corrected since, and it has
    // to follow the language like any other text.
    EXPECT_EQ(error->text(), u"Въведете неотрицателна сума в EUR с до два знака след запетаята или оставете празно."_s);
    // The wrapped refusal makes the editor taller rather than squeeze the price fields.
    EXPECT_TRUE(eventually([&] { return base->height() >= base->sizeHint().height(); }))
        << base->height() << " px of " << base->sizeHint().height();
    AppStrings::setScope(editor, Language::english);
    saveThemedPictures(editor, u"baumit-destination-editor"_s);
    save->click();
    ASSERT_TRUE(eventually([&] { return !editor || !editor->isVisible(); }, 15000));
    // The list is read again after the save; the second destination in it is the sign that the new
    // one has arrived.
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && dialog->catalogue() && dialog->catalogue()->destinations.size() == 2; }, 15000));
    for (const BaumitDestination& each : dialog->catalogue()->destinations)
        if (each.name.startsWith(u"Elena"_s)) {
            EXPECT_EQ(each.versions.first().baseCents, 20000);
            // The cleared field is stored as an unknown toll and not as zero.
            EXPECT_EQ(each.versions.first().tollCents, std::nullopt);
        }

    // Editing Gabrovo on its existing day updates that version; the name is read-only.
    QString gabrovoId;
    for (const BaumitDestination& each : dialog->catalogue()->destinations)
        if (each.name == u"Gabrovo"_s)
            gabrovoId = each.id;
    child<QToolButton>(dialog, ("baumit-edit:" + gabrovoId.toStdString()).c_str())->click();
    // The first editor may still exist as a hidden child, so the pointer is cleared and the loop
    // below takes the editor that is visible.
    editor = nullptr;
    ASSERT_TRUE(eventually([&] {
        for (BaumitDestinationEditor* each : dialog->findChildren<BaumitDestinationEditor*>())
            if (each->isVisible())
                editor = each;
        return editor != nullptr;
    }, 15000));
    EXPECT_TRUE(child<QLineEdit>(editor, "baumit-tariff-name")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(editor, "baumit-tariff-base")->text(), u"200.00"_s);
    EXPECT_EQ(child<QLineEdit>(editor, "baumit-tariff-toll")->text(), u"15.00"_s);
    EXPECT_EQ(child<QPushButton>(editor, "baumit-tariff-save")->text(), u"Save"_s);
    editor->setValidFrom(QDate(2026, 1, 1));
    // 01.01.2026 already has a version, so saving would change it and not add one. The button and
    // the hint have to say so beforehand.
    EXPECT_EQ(child<QPushButton>(editor, "baumit-tariff-save")->text(), u"Update existing rate"_s);
    EXPECT_TRUE(child<QLabel>(editor, "baumit-tariff-existing")->isVisible());
    child<QLineEdit>(editor, "baumit-tariff-base")->setText(u"15,5"_s);
    // "15,5" and the loaded toll of 15.00 make 30.50; the total follows the typing without a save.
    EXPECT_EQ(child<QLabel>(editor, "baumit-tariff-total")->text(), u"Total (EUR): 30.50"_s);
    // Someone else changes Gabrovo first: the form goes stale and stays so.
    for (const BaumitDestination& each : dialog->catalogue()->destinations)
        if (each.id == gabrovoId)
            saveBaumit("Gabrovo", BaumitPlant::yambol, QDate(2026, 2, 1), 1, 1, &each);
    // The save above went out with the revision the dialog had loaded and was accepted. The form
    // still expects that revision, so its own save is now refused.
    child<QPushButton>(editor, "baumit-tariff-save")->click();
    ASSERT_TRUE(eventually([&] { return editor->isStale(); }, 15000));
    EXPECT_EQ(child<QLabel>(editor, "baumit-tariff-error")->text(),
        u"Another user changed this tariff. Close this form, refresh the list and review the latest rate before saving."_s);
    child<QLineEdit>(editor, "baumit-tariff-base")->setText(u"16"_s);
    // Typing does not bring the button back: the form keeps the old revision, and only a newly
    // opened one has the current prices.
    EXPECT_FALSE(child<QPushButton>(editor, "baumit-tariff-save")->isEnabled());

    // Another sign-in locks the form: only Cancel works.
    signInSomeoneElse();
    EXPECT_TRUE(eventually([&] { return editor->isLocked(); }));
    EXPECT_FALSE(child<QLineEdit>(editor, "baumit-tariff-base")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(editor, "baumit-tariff-cancel")->isEnabled());
    // The text about access takes the place of the one about the conflict, as the lock outranks
    // the stale state.
    EXPECT_EQ(child<QLabel>(editor, "baumit-tariff-error")->text(),
        u"Baumit tariffs are available only to authorized TORLEK Logistics office users."_s);
}

// A filled workbook as a user saves it: a header row and one row per destination on each sheet.
QByteArray tariffWorkbook(const QList<std::tuple<QString, QString, std::optional<double>, std::optional<double>>>& rows)
{
    // A sheet is made when its name first comes up, so the order of the sheets follows the rows.
    // `next` holds the free row of each sheet and starts at 1, below the headers.
    SpreadsheetWorkbook workbook;
    std::map<QString, SpreadsheetSheet> sheets;
    QMap<QString, int> next;
    for (const auto& [sheetName, name, base, toll] : rows) {
        if (!sheets.contains(sheetName)) {
            SpreadsheetSheet sheet = workbook.addSheet(sheetName);
            sheet.setText(0, 0, u"Destination"_s);
            sheet.setText(0, 1, u"Base transport price (EUR)"_s);
            sheet.setText(0, 2, u"Toll charge (EUR)"_s);
            // The map keeps the sheets by value, and what is written through these copies must end
            // up in `workbook`, which is turned into bytes at the end.
            sheets.emplace(sheetName, sheet);
            next.insert(sheetName, 1);
        }
        SpreadsheetSheet& sheet = sheets.at(sheetName);
        const int row = next[sheetName]++;
        sheet.setText(row, 0, name);
        // A missing amount leaves the cell out. The import reads that as blank, that is unknown,
        // and a zero would be a different price.
        if (base)
            sheet.setNumber(row, 1, *base);
        if (toll)
            sheet.setNumber(row, 2, *toll);
    }
    return workbook.toBytes();
}

// One file is reviewed twice, first on the day of the stored versions and then on a later one. The
// same rows turn from corrections into new dated rates that way.
TEST_F(TariffScreensTest, AnImportedWorkbookIsReviewedConfirmedAndAppliedInOneCall)
{
    openAs(tenant, "owner");
    saveBaumit("Gabrovo", BaumitPlant::yambol, QDate(2026, 1, 1), 20000, 1500);
    saveBaumit("Varna", BaumitPlant::yambol, QDate(2026, 1, 1), 30000, 500);
    saveBaumit("Ruse", BaumitPlant::elinPelin, QDate(2026, 1, 1), 10000, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tariffs.xlsx"_s);
    {
        // The block closes the file, so its content is complete on disk before the dialog reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Gabrovo corrected on its own day, Varna's toll blanked, Ruse unchanged, Elena new.
        file.write(tariffWorkbook({{u"Yambol"_s, u"Габрово"_s, 210.0, 15.0}, {u"Yambol"_s, u"Varna"_s, 300.0, std::nullopt},
            {u"Elin Pelin"_s, u"Ruse"_s, 100.0, 0.0}, {u"Yambol"_s, u"Elena"_s, 12.5, 3.0}}));
    }
    auto* dialog = new BaumitTariffsDialog(*account, testFiles(path), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The review starts from the dialog's day. On 01.01.2026 the stored versions begin, so changed
    // rows are corrections of them.
    dialog->setRatesDate(QDate(2026, 1, 1));
    dialog->open();
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && dialog->catalogue(); }, 15000));
    child<QPushButton>(dialog, "baumit-import-excel")->click();
    QPointer<BaumitImportReviewDialog> review;
    ASSERT_TRUE(eventually([&] {
        // The review can be used once it has compared the rows with the catalogue, which takes a
        // read of its own.
        review = dialog->findChild<BaumitImportReviewDialog*>();
        return review && review->isVisible() && review->review() && !review->loading();
    }, 15000));
    // Elena is new. Gabrovo goes from 200.00 to 210.00 and Varna loses its toll of 5.00, both in
    // the version of that same day. Ruse is as stored.
    EXPECT_EQ(child<QLabel>(review, "baumit-import-summary")->text(),
        u"New destinations: 1 · New dated rates: 0 · Same-date corrections: 2 · Unchanged: 1"_s);
    EXPECT_EQ(child<QLabel>(review, "baumit-import-file")->text(), u"tariffs.xlsx"_s);
    // An existing destination keeps its stored name; the workbook's spelling is shown below it.
    QStringList names;
    for (QLabel* name : review->findChildren<QLabel*>(u"baumit-import-row-name"_s))
        if (name->isVisibleTo(review) || (QCoreApplication::processEvents(), name->isVisibleTo(review)))
            names.append(name->text());
    // The file says "Габрово"; it is matched with the stored Gabrovo across the alphabets.
    EXPECT_TRUE(names.contains(u"Gabrovo"_s)) << names.join(u", "_s).toStdString();
    auto* apply = child<QPushButton>(review, "baumit-import-apply");
    EXPECT_FALSE(apply->isEnabled());
    auto* corrections = child<QCheckBox>(review, "baumit-import-confirm-corrections");
    auto* clearing = child<QCheckBox>(review, "baumit-import-confirm-clearing");
    // Two separate confirmations: changing a version in place and clearing a known price each need
    // their own tick. One of them does not open the button.
    corrections->setChecked(true);
    EXPECT_FALSE(apply->isEnabled());
    clearing->setChecked(true);
    EXPECT_TRUE(apply->isEnabled());
    // The tiles keep their width; a caption too long for one line goes onto a second, its currency
    // read whole in both languages.
    testing::inEveryThemeAndLanguage(review, [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        testing::settleWindow(review);
        int captions = 0;
        for (const QLabel* caption : review->findChildren<QLabel*>(u"tariffPriceLabel"_s))
            if (caption->isVisibleTo(review)) {
                ++captions;
                testing::expectTextWhole(caption);
            }
        // Without this count a review that shows no caption at all would pass unnoticed.
        EXPECT_GT(captions, 0);
    });
    saveThemedPictures(review, u"baumit-import-review"_s);
    // A new day clears the ticks: Gabrovo and Varna become dated rates, Elena stays new.
    review->setValidFrom(QDate(2026, 6, 1));
    ASSERT_TRUE(eventually([&] { return review->review() && !review->loading(); }, 15000));
    // No version starts on 01.06.2026, so even Ruse with its unchanged prices becomes a dated
    // rate: one new destination, three dated rates and no corrections.
    EXPECT_EQ(child<QLabel>(review, "baumit-import-summary")->text(),
        u"New destinations: 1 · New dated rates: 3 · Same-date corrections: 0 · Unchanged: 0"_s);
    EXPECT_FALSE(child<QCheckBox>(review, "baumit-import-confirm-clearing")->isChecked());
    EXPECT_FALSE(child<QPushButton>(review, "baumit-import-apply")->isEnabled());
    // With no corrections left, the clearing of Varna's toll is the one thing to confirm.
    child<QCheckBox>(review, "baumit-import-confirm-clearing")->setChecked(true);
    child<QPushButton>(review, "baumit-import-apply")->click();
    ASSERT_TRUE(eventually([&] { return !review || !review->isVisible(); }, 15000));
    // The dialog reloads: four destinations, Varna's toll unknown from 01.06.2026.
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && dialog->catalogue() && dialog->catalogue()->destinations.size() == 4; }, 15000));
    for (const BaumitDestination& each : dialog->catalogue()->destinations) {
        if (each.name == u"Varna"_s) {
            // The blank toll holds from its own day on. A day earlier the version of January still
            // gives 5.00.
            EXPECT_EQ(each.priceOn(QDate(2026, 6, 1)).tollCents, std::nullopt);
            EXPECT_EQ(each.priceOn(QDate(2026, 5, 31)).tollCents, 500);
        }
        if (each.name == u"Elena"_s) {
            // 12.50 and 3.00, read as numbers from the file, make 1550 cents.
            EXPECT_EQ(each.priceOn(QDate(2026, 6, 1)).totalCents, 1550);
        }
    }
}

TEST_F(TariffScreensTest, AWorkbookWithIssuesOnlyShowsThemAndAnotherSignInLocksTheReview)
{
    openAs(tenant, "owner");
    // Built by hand with issues and without rows, as a reading gives it when the file is not
    // usable.
    BaumitTariffWorkbook broken;
    broken.issues = {{BaumitTariffImportIssueType::invalidAmount, u"Yambol"_s, 4}, {BaumitTariffImportIssueType::headers, u"Ямбол"_s, 0}};
    auto* review = new BaumitImportReviewDialog(*account, userId, broken, QDate(2026, 1, 1), u"broken.xlsx"_s, window.get());
    review->setAttribute(Qt::WA_DeleteOnClose);
    review->open();
    // Checked without waiting, since the issues are known when the dialog opens.
    EXPECT_TRUE(shown(review, "baumit-import-correct-workbook"));
    EXPECT_EQ(review->findChildren<QFrame*>(u"baumit-import-issue"_s).size(), 2);
    EXPECT_FALSE(shown(review, "baumit-import-summary"));
    EXPECT_FALSE(child<QPushButton>(review, "baumit-import-refresh")->isVisible());
    EXPECT_FALSE(child<QPushButton>(review, "baumit-import-apply")->isEnabled());
    QStringList issues;
    for (QLabel* text : review->findChildren<QLabel*>(u"baumit-import-issue-text"_s))
        issues.append(text->text());
    EXPECT_TRUE(issues.contains(u"Use the three columns from the template, with the headers in the first row."_s));
    saveThemedPictures(review, u"baumit-import-issues"_s);
    review->close();

    saveBaumit("Gabrovo", BaumitPlant::yambol, QDate(2026, 1, 1), 20000, 1500);
    BaumitTariffWorkbook filled;
    // Sheet, row, plant, name and the two amounts in cents. They equal the stored version of the
    // same day, so there is nothing to apply.
    filled.rows = {{u"Yambol"_s, 2, BaumitPlant::yambol, u"Gabrovo"_s, 20000, 1500}};
    auto* unchanged = new BaumitImportReviewDialog(*account, userId, filled, QDate(2026, 1, 1), u"same.xlsx"_s, window.get());
    unchanged->setAttribute(Qt::WA_DeleteOnClose);
    unchanged->open();
    ASSERT_TRUE(eventually([&] { return unchanged->review() && !unchanged->loading(); }, 15000));
    EXPECT_TRUE(shown(unchanged, "baumit-import-no-changes"));
    EXPECT_FALSE(child<QPushButton>(unchanged, "baumit-import-apply")->isEnabled());
    signInSomeoneElse();
    EXPECT_TRUE(eventually([&] { return unchanged->isLocked(); }));
    // The comparison is dropped with the lock, so nothing of it could still be applied under the
    // other sign-in.
    EXPECT_FALSE(unchanged->review());
    EXPECT_EQ(child<QLabel>(unchanged, "baumit-import-error")->text(),
        u"Baumit tariffs are available only to authorized TORLEK Logistics office users."_s);
    EXPECT_TRUE(child<QPushButton>(unchanged, "baumit-import-close")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(unchanged, "baumit-import-refresh")->isEnabled());
}

// The account ends (a sign-out, a restart) while the Baumit catalogue's answer is held for the
// tariffs dialog's load and for the import review; then the answer comes. The dialogs, still
// open, take nothing from it and ask nothing more of the ended account (the work orders' places
// after the catalogue, the review's check of who is signed in).
TEST_F(TariffScreensTest, ACatalogueThatAnswersAfterTheAccountEndedIsNotApplied)
{
    // Shared with the filter below, which the HTTP client keeps, so the holding can be switched on
    // and off from the test.
    auto holding = std::make_shared<bool>(false);
    // Two layers: the outer client holds answers back, the inner one lists the requests that go
    // out to the backend. The list is what shows later that nothing more was asked.
    auto counted = std::make_shared<CountingHttpClient>(buildBackendHttpClient(nullptr, systemClock()));
    auto held = std::make_shared<HeldHttpClient>(counted, [holding](const BackendRequest& request) {
        return *holding && request.url.path() == u"/rest/v1/rpc/get_baumit_tariff_catalogue"_s;
    });
    // Replaces the fixture's client before openAs, so both containers use the held one. The
    // requests of this test do not pass through `sent`, so the test has to wait for them itself
    // before it ends.
    client = newBackendClient(held);
    struct Case {
        const char* what;
        std::function<QDialog*()> open;
        // Whether the dialog still waits for a catalogue, holding none.
        std::function<bool(QDialog*)> waiting;
    };
    const Case cases[] = {
        {"the tariffs dialog",
            [&] { return new BaumitTariffsDialog(*account, testFiles(), window.get()); },
            [](QDialog* dialog) {
                // A static_cast will do, because each case is handed the very dialog its own
                // `open` made.
                auto* tariffs = static_cast<BaumitTariffsDialog*>(dialog);
                return tariffs->busy() && !tariffs->catalogue();
            }},
        {"the import review",
            [&]() -> QDialog* {
                BaumitTariffWorkbook filled;
                filled.rows = {{u"Yambol"_s, 2, BaumitPlant::yambol, u"Gabrovo"_s, 20000, 1500}};
                return new BaumitImportReviewDialog(*account, userId, filled, QDate(2026, 1, 1), u"tariffs.xlsx"_s, window.get());
            },
            [](QDialog* dialog) {
                auto* review = static_cast<BaumitImportReviewDialog*>(dialog);
                return review->loading() && !review->review();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openAs(tenant, "owner");
        *holding = true;
        // The count so far is the number the next request gets, which is the dialog's first one.
        // It is taken before the dialog opens.
        const int turn = held->sent;
        QPointer<QDialog> dialog = c.open();
        dialog->open();
        // From here on the answer has come from the backend but waits in the held client. That is
        // the moment in which the account has to end.
        ASSERT_TRUE(eventually([&] { return held->answered.contains(turn); }, 15000));
        // Only the account's container ends. `app` lives on, and the dialog stays open without its
        // account.
        account.reset();
        // The authentication state changing once the account ended (a sign-out, another user's
        // sign-in) reaches the dialog, which reads nothing of that account then.
        app->invalidate(authStateProvider);
        const qsizetype asked = counted->urls.size();
        *holding = false;
        // Lets go of the answers still held, now that there is no account left to take them.
        held->releaseBelow(held->sent);
        ASSERT_TRUE(eventually([&] { return held->inFlight == 0; }, 15000));
        // Time for further reads to be asked: none may.
        QTest::qWait(300);
        QStringList askedAfter;
        for (qsizetype i = asked; i < counted->urls.size(); ++i)
            askedAfter.append(counted->urls.at(i).path());
        EXPECT_EQ(askedAfter, QStringList());
        // The dialog must have survived the late answer; the guarded pointer would be null
        // otherwise.
        ASSERT_TRUE(dialog);
        // Still waiting and without a catalogue: the answer was dropped and not applied.
        EXPECT_TRUE(c.waiting(dialog));
        // Nothing deletes the dialog on close here, and the next round replaces `app`, so it has
        // to go by hand before that.
        delete dialog;
    }
}

TEST_F(TariffScreensTest, TheTemplateIsSavedWhereChosenAndReadsBackAsAnEmptyTariffWorkbook)
{
    openAs(tenant, "member");
    QTemporaryDir folder;
    // A chosen name without the extension gets it.
    auto* dialog = new BaumitTariffsDialog(*account, testFiles(QString(), folder.filePath(u"prices"_s)), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(eventually([&] { return !dialog->busy() && dialog->catalogue(); }, 15000));
    child<QPushButton>(dialog, "baumit-download-template")->click();
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 15000));
    QFile saved(folder.filePath(u"prices.xlsx"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(bytes);
    // One sheet for each plant and one with the instructions.
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, u"Yambol"_s);
    EXPECT_EQ(sheets[1].name, u"Elin Pelin"_s);
    EXPECT_EQ(sheets[2].name, u"Instructions"_s);
    // The two sheets of the plants are laid out alike; the third, with the instructions, is
    // checked apart.
    for (int plant = 0; plant < 2; ++plant) {
        const SpreadsheetReadSheet& sheet = sheets[std::size_t(plant)];
        EXPECT_EQ(sheet.text(0, 0), u"Destination"_s);
        EXPECT_EQ(sheet.text(0, 1), u"Base transport price (EUR)"_s);
        EXPECT_EQ(sheet.text(0, 2), u"Toll charge (EUR)"_s);
        const SpreadsheetReadStyle& header = sheet.cell(0, 2)->style;
        EXPECT_TRUE(header.bold);
        EXPECT_TRUE(header.wrap);
        EXPECT_EQ(header.fillColour, u"#203864"_s);
        EXPECT_EQ(header.fontColour, u"#FFFFFF"_s);
        EXPECT_EQ(sheet.rowHeights.at(0), 34);
        EXPECT_EQ(sheet.columnWidths.at(0), 38);
        EXPECT_EQ(sheet.columnWidths.at(2), 32);
        EXPECT_EQ(sheet.frozenAt, (std::pair<int, int>{1, 0}));
        // The formatted cells reach down to index 100, a hundred rows below the header, and end
        // there.
        ASSERT_NE(sheet.cell(100, 2), nullptr);
        EXPECT_EQ(sheet.cell(100, 2)->style.numberFormat, u"0.00 \"EUR\""_s);
        EXPECT_EQ(sheet.cell(101, 2), nullptr);
    }
    EXPECT_EQ(sheets[2].columnWidths.at(0), 110);
    // Four lines of rules, and the examples in the fifth and higher row.
    EXPECT_EQ(sheets[2].rowCount(), 5);
    EXPECT_TRUE(sheets[2].text(4, 0).startsWith(u"Examples only (not actual tariffs)"_s));
    EXPECT_EQ(sheets[2].rowHeights.at(4), 48);
    EXPECT_TRUE(sheets[2].cell(0, 0)->style.wrap);
    // The import reads both spellings of the template: nothing entered, nothing else wrong.
    for (bool bulgarian : {false, true}) {
        // The English bytes are those of the saved file, the Bulgarian ones are built here. The
        // single issue `empty` means that the sheet names and headers were accepted and the sheet
        // of instructions was not taken for tariffs.
        const BaumitTariffWorkbook read = readBaumitTariffWorkbook(bulgarian ? buildBaumitTariffTemplate(true, {}).toBytes() : bytes);
        ASSERT_EQ(read.issues.size(), 1) << bulgarian;
        EXPECT_EQ(read.issues.first().type, BaumitTariffImportIssueType::empty) << bulgarian;
    }
    const std::vector<SpreadsheetReadSheet> bulgarian = readSpreadsheet(buildBaumitTariffTemplate(true, {}).toBytes());
    EXPECT_EQ(bulgarian[0].name, u"Ямбол"_s);
    EXPECT_EQ(bulgarian[1].name, u"Елин Пелин"_s);
    EXPECT_EQ(bulgarian[2].name, u"Инструкции"_s);
    // No instruction texts are passed in, so the sheet has no rows but keeps its name and width.
    EXPECT_EQ(bulgarian[2].rowCount(), 0);
    EXPECT_EQ(bulgarian[2].columnWidths.at(0), 110);

    // A path that cannot be written shows the failure and ends busy.
    auto* failing = new BaumitTariffsDialog(*account, testFiles(QString(), folder.filePath(u"missing/folder/t.xlsx"_s)), window.get());
    failing->setAttribute(Qt::WA_DeleteOnClose);
    failing->open();
    ASSERT_TRUE(eventually([&] { return !failing->busy() && failing->catalogue(); }, 15000));
    child<QPushButton>(failing, "baumit-download-template")->click();
    // The parent folders of the path do not exist and are not created for the file. The failure
    // has to end busy, or the dialog could not be used again.
    ASSERT_TRUE(eventually([&] { return !failing->busy(); }, 15000));
    EXPECT_EQ(child<QLabel>(failing, "baumit-error")->text(), u"The template could not be saved. Retry or choose another location."_s);
}

// The tariff price card: euro with two decimals in the interface language, never grouped; without
// an amount an empty value on the tinted surface.
TEST(TariffPriceCard, ShowsEuroInTheInterfaceLanguageAndTintsAMissingAmount)
{
    // 123456 cents stay ungrouped as 1234.56, 5 cents get their leading zeros as 0.05, and the
    // sign of -250 goes before the whole amount as -2,50. The language changes the decimal sign
    // alone.
    const struct {
        std::optional<qint64> cents;
        Language language;
        const char* text;
    } cases[] = {
        {123456, Language::english, "1234.56"},
        {123456, Language::bulgarian, "1234,56"},
        {5, Language::english, "0.05"},
        {-250, Language::bulgarian, "-2,50"},
        {std::nullopt, Language::english, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tariffPriceText(c.cents, c.language), QString::fromUtf8(c.text)) << c.text;

    // The window is set to Bulgarian, and the cards placed in it take their language from there,
    // hence the comma in the value.
    auto window = testing::makeWindow(QSize(420, 200), Language::bulgarian);
    window->show();
    // On the stack behind the window, so the cards are gone before their parent.
    TariffPriceCard priced(u"Цена на км"_s, 123456, window.get());
    TariffPriceCard missing(u"Цена на тон"_s, std::nullopt, window.get());
    // The caption is passed without a currency; the card adds it.
    EXPECT_EQ(priced.findChild<QLabel*>(u"tariffPriceLabel"_s)->text(), u"Цена на км (EUR)"_s);
    EXPECT_EQ(priced.findChild<QLabel*>(u"tariffPriceValue"_s)->text(), u"1234,56"_s);
    EXPECT_FALSE(priced.isTinted());
    EXPECT_TRUE(missing.findChild<QLabel*>(u"tariffPriceValue"_s)->text().isEmpty());
    EXPECT_TRUE(missing.isTinted());
    // Plain text, so a caption with angle brackets in it would be shown as written and not taken
    // for markup.
    for (const QLabel* label : missing.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Made inside the round and gone with it, so the cards are built under each theme and
        // language afresh.
        QWidget row(window.get());
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(new TariffPriceCard(u"Per km"_s, 123456, &row));
        layout->addWidget(new TariffPriceCard(u"Per tonne"_s, std::nullopt, &row));
        row.resize(400, 90);
        row.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(row.grab().save(QDir(testing::screenshotDir()).filePath(u"tariff-price-card-"_s + suffix + u".png"_s)));
    });
}


// After a start nothing has read the tariff settings yet: the chooser's preparation reads them, so
// its first opening already offers the company's table import.
TEST_F(TariffScreensTest, TheFirstChooserAfterAStartOffersTheTableImport)
{
    // The test goes through the chooser's two steps in order: options before prepare has nothing,
    // options after it has the entry.
    openAs(tenant, "owner");
    saveBaumit("Варна", BaumitPlant::yambol, QDate(2026, 1, 1), 18000, 2000);
    ASSERT_FALSE(account->exists(baumitImportConfigProvider)) << "a cold start";
    const std::shared_ptr<WorkOrderTariffImports> imports = makeTariffOrderTableImports();
    // Asking for the options begins the read but does not wait for it, so this first answer is
    // empty.
    EXPECT_TRUE(imports->options(*account).isEmpty()) << "unread, nothing to offer yet";
    runTask(imports->prepare(*account));
    const QList<WorkOrderTariffImports::Option> options = imports->options(*account);
    // The tenant may be configured for the other shipper's tables too (the fixture's order of tests
    // decides that), so the Baumit entry is looked for, not taken first.
    const auto baumit = std::find_if(options.begin(), options.end(),
        [](const WorkOrderTariffImports::Option& option) { return qstrcmp(option.title.en, "Import Baumit table") == 0; });
    ASSERT_NE(baumit, options.end()) << options.size() << " options, none for Baumit";
    EXPECT_STREQ(baumit->title.bg, "Импорт на таблица Баумит");
}

// Follows one table from the pasted text to the stored work order, then reads the same group twice
// more: once refused as a duplicate and once created on request.
TEST_F(TariffScreensTest, TheBaumitTableImportShowsOnePricedCardAnOrder)
{
    openAs(tenant, "owner");
    // 180.00 and the toll of 20.00 give the 200.00 that prices the first order below.
    saveBaumit("Варна", BaumitPlant::yambol, QDate(2026, 1, 1), 18000, 2000);
    // The company's default terms (with markup that must not be shown), the plant's last loading
    // comment and Baumit's contact person.
    const QString terms = u"<p style=\"color:red\">Payment in <b>30 days</b></p><script>alert(1)</script>"
                          "<img src=\"file:///etc/passwd\"><a href=\"http://evil.example\">terms</a>"_s;
    seed.exec(u"insert into public.comment_templates (company_id, name, content, is_default, created_by) values ($1, 'Terms', $2, true, $3)"_s,
        Json::array({tenant.toStdString(), terms.toStdString(), userId.toStdString()}));
    // Only the address of the Yambol plant begins with this word, so its comment cannot come from
    // the other plant.
    seed.exec(u"update public.addresses set last_used_comment = 'Рампа 2' where company_id = $1 and address like 'Промишлена%'"_s,
        Json::array({tenant.toStdString()}));
    // The name has blanks around it on purpose; the work order must carry it without them.
    const QString contact = *seed.value(u"insert into public.customer_contractors (customer_id, company_id, contractor_name, phone_number, email) "
                                        "values ($1, $2, ' Иван Петров ', '+359 88 111', 'ivan@baumit.example') returning id::text"_s,
        Json::array({baumit.toStdString(), tenant.toStdString()}));
    const std::shared_ptr<WorkOrderTariffImports> imports = makeTariffOrderTableImports();
    ASSERT_TRUE(imports);
    ASSERT_TRUE(eventually([&] {
        return !account->read(baumitImportConfigProvider).isLoading() && !account->read(baumitMatcherProvider).isLoading();
    }, 15000));
    const QList<WorkOrderTariffImports::Option> options = imports->options(*account);
    // A single option: the other configuration was not read before this call, so it is still
    // loading and offers nothing yet.
    ASSERT_EQ(options.size(), 1);
    EXPECT_STREQ(options.first().title.en, "Import Baumit table");

    // The entry takes the application's active window as the dialog's parent. Without an active
    // one the search among the window's children below would not find the dialog.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    PageContext context;
    context.account = account.get();
    options.first().run(context);
    BaumitOrderImportDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<BaumitOrderImportDialog*>()) != nullptr; }));

    // Three rows in two groups. Group 0457 has two stops in the order of the table, Русе and then
    // Варна, while 0458 names a plant that is not known and has no vehicle. The dates come in two
    // spellings.
    child<QPlainTextEdit>(dialog, "baumitImportPaste")
        ->setPlainText(u"Дата;Транспортна група;Клиент;Завод;Град;Номер на ТС\n"
                       "2026-03-04;0457;Строй ООД;ЯМБОЛ;Русе;CB1234AB\n"
                       "2026-03-04;0457;Мазилки ЕООД;ЯМБОЛ;Варна;CB1234AB\n"
                       "04.03.2026;0458;Къщи АД;ЯМБОЛ 2;Бургас;\n"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "baumitImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 15000));
    ASSERT_EQ(dialog->orders().size(), 2);
    EXPECT_EQ(child<QLabel>(dialog, "baumitImportSummary")->text(), u"2 orders · 3 unloading stops"_s);
    // Two stops to Varna: the tariff's 200.00 EUR and 17.90 EUR for the second stop.
    EXPECT_EQ(child<QLabel>(dialog, "baumitOrderPrice_0")->text(), u"Baumit price: 217.90 EUR"_s);
    EXPECT_EQ(dialog->orders().first().truckPlate, u"CB1234AB"_s);
    // The order is ready with no carrier picked: a carrier may be left open, while the plant that
    // does not read holds the second order back.
    EXPECT_TRUE(dialog->orders().first().isReady());
    EXPECT_FALSE(dialog->orders().at(1).isReady()) << "the plant does not read";
    EXPECT_FALSE(shown(dialog, "baumitImportPaste"));
    // The comments the work order will carry: the terms cut down to their formatting.
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "baumitOrderLoadingComment_0",
        [](QLabel* label) { return label->text() == u"Рампа 2"_s; }));
    EXPECT_EQ(child<QLabel>(dialog, "baumitOrderLoadingCommentTitle_0")->text(), u"ЯМБОЛ · Comment"_s);
    auto* shownTerms = dynamic_cast<SafeHtmlView*>(child<QTextBrowser>(dialog, "baumitOrderAdditionalComments_0"));
    // The cast checks that the terms are in the restricting view and not in a plain QTextBrowser,
    // which would try to load the picture named in them.
    ASSERT_NE(shownTerms, nullptr);
    // The script is gone together with its content, and so is the picture. Of the link and the
    // bold words the text is left.
    EXPECT_EQ(shownTerms->document()->toPlainText().trimmed(), u"Payment in 30 days\nterms"_s);
    EXPECT_FALSE(shownTerms->toHtml().contains(u"evil"_s));
    EXPECT_FALSE(shownTerms->toHtml().contains(u"passwd"_s));
    EXPECT_EQ(shownTerms->refusedResources(), 0) << "nothing was even asked for";
    saveThemedPictures(dialog, u"baumit-order-import-cards"_s);

    // The ready order becomes one work order under its key; the other one waits for review.
    const qint64 listsBefore = account->read(tripsRefreshProvider);
    QTest::mouseClick(child<QPushButton>(dialog, "baumitImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 30000));
    EXPECT_GT(account->read(tripsRefreshProvider), listsBefore) << "the work-order lists are read again";
    ASSERT_TRUE(dialog->orders().first().saveOutcome);
    // The outcome's own error goes into the message, which tells why a save failed.
    ASSERT_TRUE(dialog->orders().first().saveOutcome->workOrderId) << dialog->orders().first().saveOutcome->error.value_or(QString()).toStdString();
    // The second order was selected too, but it is not sent as it is; this code is its outcome,
    // and it stays in the dialog to be corrected.
    EXPECT_EQ(dialog->orders().at(1).saveOutcome->error, u"review-required"_s);
    // The order's key is stored with the work order as its import request id, which is what finds
    // the row here.
    const QString key = dialog->orders().first().key;
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where import_request_id = $1::uuid and import_transport_group = '0457'"_s,
                  Json::array({key.toStdString()})),
        u"1"_s);
    // Read back through the repository, so the checks see the work order as the application does
    // and not as raw columns.
    const std::optional<Trip> stored = runTask(
        fetchTripFrom(account->read(tripsRepositoryProvider), *dialog->orders().first().saveOutcome->workOrderId, true));
    ASSERT_TRUE(stored);
    // The markup is kept in the database; cutting it down is the business of the view that shows
    // it.
    EXPECT_EQ(stored->additionalComments, terms) << "stored as written";
    // Forwarded: Baumit orders it, so its contact person is the supplier's.
    ASSERT_TRUE(stored->isForwarder);
    EXPECT_EQ(stored->supplierContractorId, contact);
    EXPECT_EQ(stored->supplierContractorName, u"Иван Петров"_s);
    EXPECT_EQ(stored->supplierContractorPhone, u"+359 88 111"_s);
    EXPECT_EQ(stored->supplierContractorEmail, u"ivan@baumit.example"_s);
    EXPECT_FALSE(stored->contractorName) << "no carrier picked";
    ASSERT_FALSE(stored->activities.isEmpty());
    EXPECT_EQ(stored->activities.first().comment, u"Рампа 2"_s);
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "baumitOrderOutcome_0", [&](QLabel* label) {
        return label->text() == u"Saved: "_s + *dialog->orders().first().saveOutcome->tripNumber;
    }));
    EXPECT_FALSE(shown(dialog, "baumitImportChange")) << "a saved order locks the input";
    EXPECT_FALSE(child<QPushButton>(dialog, "baumitImportRead")->isEnabled());
    EXPECT_EQ(child<QLabel>(dialog, "baumitImportOutcome")->text(), u"1 saved · 1 not saved. Review the warnings below."_s);
    EXPECT_FALSE(child<QToolButton>(dialog, "baumitStopUp_0_1")->isEnabled()) << "a saved order keeps its stops";
    saveThemedPictures(dialog, u"baumit-order-import-saved"_s);
    // The second order is still open, so saving can be asked for again. The first must be passed
    // over, for sending it again would make a second work order.
    QTest::mouseClick(child<QPushButton>(dialog, "baumitImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 30000));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where import_kind = 'baumit' and company_id = $1::uuid"_s,
                  Json::array({tenant.toStdString()})),
        u"1"_s)
        << "the saved order is not sent again";
    // The saved order opens from its card, which closes the dialog.
    QStringList opened;
    dialog->setWorkOrderOpener([&opened](const QString& id) { opened.append(id); });
    // Copied now, because the dialog goes with the click and its orders with it.
    const QString savedId = *dialog->orders().first().saveOutcome->workOrderId;
    QPointer<BaumitOrderImportDialog> closing = dialog;
    QTest::mouseClick(child<QPushButton>(dialog, "baumitOrderOpen_0"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{savedId});
    EXPECT_TRUE(eventually([&] { return closing.isNull() || !closing->isVisible(); }));

    // A new reading of a table brings the same group again: the saved work order is its duplicate.
    auto* again = new BaumitOrderImportDialog(*account, {}, window.get());
    again->setAttribute(Qt::WA_DeleteOnClose);
    again->open();
    // The same group with another client and without a vehicle: neither is needed for the saved
    // work order to be found as a look-alike.
    child<QPlainTextEdit>(again, "baumitImportPaste")
        ->setPlainText(u"Дата;Транспортна група;Клиент;Завод;Град\n2026-03-04;0457;Строй ООД;ЯМБОЛ;Варна\n"_s);
    QTest::mouseClick(child<QPushButton>(again, "baumitImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !again->busy(); }, 15000));
    ASSERT_EQ(again->orders().size(), 1);
    EXPECT_EQ(again->orders().first().duplicates.size(), 1) << "shown as soon as the table is read";
    EXPECT_NE(again->findChild<QCheckBox*>(u"baumitOrderAllowDuplicate_0"_s), nullptr) << "its card offers another order";
    QTest::mouseClick(child<QPushButton>(again, "baumitImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !again->busy(); }, 30000));
    EXPECT_EQ(again->orders().first().duplicates.size(), 1);
    // The look-alike holds the order back until its box is ticked; here it is not, so nothing is
    // sent.
    EXPECT_EQ(again->orders().first().saveOutcome->error, u"review-required"_s);
    EXPECT_EQ(child<QLabel>(again, "baumitImportOutcome")->text(), u"0 saved · 1 not saved. Review the warnings below."_s);

    // Going back to the input drops the orders that were read, which is possible as none of them
    // has been saved.
    QTest::mouseClick(child<QPushButton>(again, "baumitImportChange"), Qt::LeftButton);
    EXPECT_TRUE(again->orders().isEmpty());
    // Three numbers in one line have no headers to read the columns by.
    child<QPlainTextEdit>(again, "baumitImportPaste")->setPlainText(u"1\t2\t3"_s);
    QTest::mouseClick(child<QPushButton>(again, "baumitImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !again->busy(); }, 15000));
    EXPECT_EQ(child<QLabel>(again, "baumitImportError")->text(),
        u"The table could not be prepared. Check the columns or screenshot and try again."_s);
    saveThemedPictures(again, u"baumit-order-import-error"_s);
    again->close();

    // Asked for, another work order of the same group is created.
    auto* another = new BaumitOrderImportDialog(*account, {}, window.get());
    another->setAttribute(Qt::WA_DeleteOnClose);
    another->open();
    child<QPlainTextEdit>(another, "baumitImportPaste")
        ->setPlainText(u"Дата;Транспортна група;Клиент;Завод;Град\n2026-03-04;0457;Строй ООД;ЯМБОЛ;Варна\n"_s);
    // Escape does not close it while it reads.
    seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/rest/v1/rpc/get_baumit_import_candidates"}, {"delay_ms", 1500},
        {"times", 1}});
    QTest::mouseClick(child<QPushButton>(another, "baumitImportRead"), Qt::LeftButton);
    // The delay keeps the reading open for the key press below, which could otherwise come after
    // its end.
    ASSERT_TRUE(another->busy());
    QTest::keyClick(another, Qt::Key_Escape);
    EXPECT_TRUE(another->isVisible());
    ASSERT_TRUE(eventually([&] { return !another->busy(); }, 15000));
    seed.clearFaults();
    // Ticked before the save, so this order may be made beside the one that exists.
    child<QCheckBox>(another, "baumitOrderAllowDuplicate_0")->setChecked(true);
    QPointer<BaumitOrderImportDialog> closingAnother = another;
    QTest::mouseClick(child<QPushButton>(another, "baumitImportSave"), Qt::LeftButton);
    // Its only order is saved, so the dialog closes by itself. The guarded pointer is needed as it
    // also deletes itself.
    ASSERT_TRUE(eventually([&] { return closingAnother.isNull() || !closingAnother->isVisible(); }, 30000));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where import_kind = 'baumit' and company_id = $1::uuid "
                         "and import_transport_group = '0457'"_s,
                  Json::array({tenant.toStdString()})),
        u"2"_s);
}


// A Baumit work order names its party's first contact person, or without one the customer's own.
TEST_F(TariffScreensTest, TheBaumitContactIsTheFirstContactPersonOrTheCustomersOwn)
{
    openAs(tenant, "owner");
    // A blank around the name and an empty e-mail: the first must be trimmed, the second must read
    // as none.
    seed.exec(u"update public.customers set responsible_person = ' Мария Иванова ', phone_number = '+359 2 100', email = '' "
              "where id = $1::uuid"_s,
        Json::array({baumit.toStdString()}));
    CustomersRepository& customers = account->read(customersRepositoryProvider);
    // There is no contact person yet, so the customer's own fields answer. The missing id shows
    // where the contact came from.
    const BaumitPartyContact own = runTask(baumitContactFor(customers, tenant, baumit));
    EXPECT_FALSE(own.id);
    EXPECT_EQ(own.name, u"Мария Иванова"_s);
    EXPECT_EQ(own.phone, u"+359 2 100"_s);
    EXPECT_FALSE(own.email) << "a blank text is none";

    const QString contact = *seed.value(u"insert into public.customer_contractors (customer_id, company_id, contractor_name, email) "
                                        "values ($1, $2, 'Петър', ' p@baumit.example ') returning id::text"_s,
        Json::array({baumit.toStdString(), tenant.toStdString()}));
    // A contact person now exists and is taken as a whole: the missing phone stays missing and is
    // not filled with that of the customer.
    const BaumitPartyContact person = runTask(baumitContactFor(customers, tenant, baumit));
    EXPECT_EQ(person.id, contact);
    EXPECT_EQ(person.name, u"Петър"_s);
    EXPECT_FALSE(person.phone);
    EXPECT_EQ(person.email, u"p@baumit.example"_s);

    // The customer must be the tariff company's.
    const QString elsewhere = seed.createCompany(u"Elsewhere"_s);
    // The customer exists, but under another company. That is refused with a code of its own and
    // not answered with an empty contact.
    EXPECT_EQ(tariffFailureOf([&] { runTask(baumitContactFor(customers, elsewhere, baumit)); }),
        u"invalid-baumit-contact-party"_s);
}

// Goes through reading, pricing, combining, undoing and saving, then reads the same table again as
// a duplicate. The first dialog stays open behind the second, because its table and its saved
// number are needed there.
TEST_F(TariffScreensTest, TheAustrotermTableImportReadsPricesAndCombinesOrders)
{
    openAs(tenant, "owner");
    saveAustroterm("Варна", AustrotermOrigin::sofia, QDate(2026, 1, 1), {41250, 60000, 70000});
    seed.exec(u"insert into public.comment_templates (company_id, name, content, is_default, created_by) "
              "values ($1, 'Terms', 'Payment in 30 days', true, $2)"_s,
        Json::array({tenant.toStdString(), userId.toStdString()}));
    seed.exec(u"update public.addresses set last_used_comment = 'Склад 4' where company_id = $1 and address like '%София'"_s,
        Json::array({tenant.toStdString()}));
    // The options are built from settled values without waiting, so the reads are ended here. The
    // catalogue is awaited too, as the orders take their prices from it.
    ASSERT_TRUE(eventually([&] {
        return !account->read(austrotermConfigProvider).isLoading() && !account->read(austrotermCatalogueProvider).isLoading()
            && !account->read(baumitImportConfigProvider).isLoading();
    }, 15000));
    ASSERT_TRUE(account->read(austrotermConfigProvider).hasValue() && account->read(austrotermConfigProvider).value());
    const QList<WorkOrderTariffImports::Option> options = makeTariffOrderTableImports()->options(*account);
    // The order of the entries is fixed, so this table's entry is the second one when both
    // configurations are there.
    ASSERT_EQ(options.size(), 2);
    EXPECT_STREQ(options.at(1).title.en, "Import Austroterm table");

    // Opened from the entry, the table's orders are loaded tomorrow unless another day is chosen.
    {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        PageContext context;
        context.account = account.get();
        options.at(1).run(context);
        AustrotermOrderImportDialog* opened = nullptr;
        ASSERT_TRUE(eventually([&] { return (opened = window->findChild<AustrotermOrderImportDialog*>()) != nullptr; }));
        // Tomorrow is counted from the account's clock in Sofia's calendar; the date of the
        // machine could differ near midnight.
        const QDate tomorrow = sofiaCalendarDay(account->clock().now()).addDays(1);
        EXPECT_EQ(child<QLabel>(opened, "austrotermImportDate")->text(), tomorrow.toString(u"dd.MM.yyyy"_s));
        child<QPlainTextEdit>(opened, "austrotermImportPaste")
            ->setPlainText(u"<table><tr><th>Град</th><th>Поръчка</th><th>Адрес</th><th>Обем</th><th>Фирма</th></tr>"
                           "<tr><td>Варна</td><td>4700</td><td>Варна, ул. Липа 3</td><td>10</td><td>Строй ООД</td></tr></table>"_s);
        QTest::mouseClick(child<QPushButton>(opened, "austrotermImportRead"), Qt::LeftButton);
        // The look-alike work orders of the day are read before the orders can be worked on.
        ASSERT_TRUE(eventually([&] { return !opened->busy(); }, 15000));
        ASSERT_EQ(opened->orders().size(), 1);
        EXPECT_EQ(opened->orders().first().loadingDate, tomorrow);
        // Deleted at once, so the steps below work with a dialog of their own.
        delete opened;
    }

    auto* dialog = new AustrotermOrderImportDialog(*account, QDate(2026, 3, 4), {}, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // City, address and recipient span two rows. 004711 and 4711 are one reference, so 10,5 and 2
    // add up to 12.5 m³ in one row. The address cell also holds a phone number and "20.03", which
    // is read as the delivery day in the year of loading. The last order has a product where its
    // recipient should be.
    child<QPlainTextEdit>(dialog, "austrotermImportPaste")
        ->setPlainText(u"<table><tr><th>Град</th><th>Поръчка</th><th>Адрес</th><th>Обем</th><th>Фирма</th><th>Палети</th></tr>"
                       "<tr><td rowspan=2>Варна</td><td>004711</td><td rowspan=2>Варна, ул. Липа 3, тел. 0888123456, 20.03</td>"
                       "<td>10,5</td><td rowspan=2>Строй ООД</td><td>6</td></tr>"
                       "<tr><td>4711</td><td>2</td><td>1</td></tr>"
                       "<tr><td>Бургас</td><td>4712</td><td>Бургас, склад Север</td><td>20</td><td>XPS плоскости</td><td>8</td></tr>"
                       "</table>"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 15000));
    ASSERT_EQ(dialog->orders().size(), 2);
    EXPECT_EQ(dialog->orders().first().rows.first().volume, 12.5);
    EXPECT_EQ(dialog->orders().first().rows.first().deliveryDate, QDate(2026, 3, 20));
    EXPECT_EQ(child<QLabel>(dialog, "austrotermOrderTariff_0")->text().left(26), u"No applicable tariff. Sele"_s)
        << "no factory chosen yet";

    auto* factory = child<QComboBox>(dialog, "austrotermImportFactory");
    // In this box the first factory has index 1, while the box on an order's card has it at index
    // 0.
    factory->setCurrentIndex(1);
    emit factory->activated(1);
    // 12.5 m³ to one address is below 70 m³, so the first price column applies.
    EXPECT_EQ(dialog->orders().first().revenueCents, 41250);
    EXPECT_EQ(child<QLabel>(dialog, "austrotermOrderTariff_0")->text(), u"Варна · 40 m³ (one address, below 70 m³) · 412.50 EUR"_s);
    EXPECT_EQ(child<QLabel>(dialog, "austrotermOrderTitle_0")->text(), u"4711"_s);
    // The factory's comments are read for it.
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "austrotermOrderLoadingComment_0",
        [](QLabel* label) { return label->text() == u"Склад 4"_s; }));
    // The default terms come without markup here, and a plain label shows them.
    EXPECT_EQ(child<QLabel>(dialog, "austrotermOrderDefaultComment_0")->text(), u"Payment in 30 days"_s);
    EXPECT_TRUE(isImportedOrderReady(dialog->orders().first()));
    EXPECT_FALSE(isImportedOrderReady(dialog->orders().at(1))) << "a product as recipient";
    saveThemedPictures(dialog, u"austroterm-order-import-cards"_s);

    // With one order left selected there is nothing to combine, and the refusal must leave both
    // orders as they are.
    child<QCheckBox>(dialog, "austrotermOrderSelected_1")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportCombine"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(dialog, "austrotermImportError")->text(),
        u"Select at least two unsaved orders with the same loading date and factory."_s);
    child<QCheckBox>(dialog, "austrotermOrderSelected_1")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportCombine"), Qt::LeftButton);
    ASSERT_EQ(dialog->orders().size(), 1);
    EXPECT_EQ(child<QLabel>(dialog, "austrotermOrderTitle_0")->text(), u"4711/4712"_s);
    // The combined order has two unloading addresses and takes the third column of Варна. Бургас
    // has no tariff in this test, and the order is priced all the same.
    EXPECT_EQ(dialog->orders().first().revenueCents, 70000) << "two addresses";
    saveThemedPictures(dialog, u"austroterm-order-import-combined"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermOrderUndo_0"), Qt::LeftButton);
    // Undoing brings back both orders and the price the first one had alone.
    ASSERT_EQ(dialog->orders().size(), 2);
    EXPECT_EQ(dialog->orders().first().revenueCents, 41250);

    // The ready order becomes a work order; the other waits for review.
    const QString table = child<QPlainTextEdit>(dialog, "austrotermImportPaste")->toPlainText();
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 30000));
    ASSERT_TRUE(dialog->orders().first().savedId) << dialog->orders().first().reviewIssue.value_or(QString()).toStdString();
    // Both orders were selected. One is saved and the other kept back, so the dialog stays open
    // with a mixed result.
    EXPECT_EQ(dialog->orders().at(1).reviewIssue, u"review-required"_s);
    EXPECT_EQ(child<QLabel>(dialog, "austrotermImportError")->text(),
        u"Complete the factory, loading date, source values and price. Review any duplicate orders."_s);
    // The two spellings of the reference are stored as one, without the leading zeros.
    EXPECT_EQ(seed.value(u"select import_order_references::text from public.trips where import_request_id = $1::uuid"_s,
                  Json::array({dialog->orders().first().key.toStdString()})),
        u"{4711}"_s);
    const std::optional<Trip> stored = runTask(fetchTripFrom(account->read(tripsRepositoryProvider), *dialog->orders().first().savedId, true));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->additionalComments, u"Payment in 30 days"_s);
    // The stop is asked for before first() is called, as that needs a list that is not empty.
    ASSERT_FALSE(stored->activities.isEmpty());
    EXPECT_EQ(stored->activities.first().comment, u"Склад 4"_s);
    saveThemedPictures(dialog, u"austroterm-order-import-saved"_s);

    // The same table read again: the saved work order is a duplicate until another one is asked for.
    auto* again = new AustrotermOrderImportDialog(*account, QDate(2026, 3, 4), {}, window.get());
    again->setAttribute(Qt::WA_DeleteOnClose);
    again->open();
    // The very text of the first dialog, so the references and the loading day are the same and
    // the saved work order has to come up.
    child<QPlainTextEdit>(again, "austrotermImportPaste")->setPlainText(table);
    QTest::mouseClick(child<QPushButton>(again, "austrotermImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !again->busy(); }, 15000));
    again->setFactory(AustrotermOrigin::sofia);
    // Its second order still has a product as recipient; left out, it cannot add a second outcome
    // to this save.
    child<QCheckBox>(again, "austrotermOrderSelected_1")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(again, "austrotermImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !again->busy(); }, 30000));
    ASSERT_EQ(again->orders().first().duplicates.size(), 1);
    // The card names the work order that is already there by the number it got at the first save.
    EXPECT_EQ(again->orders().first().duplicates.first().tripNumber, *dialog->orders().first().savedNumber);
    EXPECT_FALSE(again->orders().first().savedId);
    saveThemedPictures(again, u"austroterm-order-import-duplicate"_s);
    child<QCheckBox>(again, "austrotermOrderAllowDuplicate_0")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(again, "austrotermImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !again->busy(); }, 30000));
    EXPECT_TRUE(again->orders().first().savedId);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where import_kind = 'austroterm' and company_id = $1::uuid"_s,
                  Json::array({tenant.toStdString()})),
        u"2"_s);
    again->close();

    // Back in the first dialog. A text that is no table gives the error for a failed reading.
    child<QPlainTextEdit>(dialog, "austrotermImportPaste")->setPlainText(u"no orders here"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 15000));
    EXPECT_EQ(child<QLabel>(dialog, "austrotermImportError")->text(),
        u"The table could not be read. Paste the original columns or upload a clear screenshot."_s);

    // Another sign-in empties the Austroterm dialog for good and closes a Baumit one.
    QPointer<BaumitOrderImportDialog> baumit = new BaumitOrderImportDialog(*account, {}, window.get());
    baumit->open();
    signInSomeoneElse();
    // The two dialogs react differently: this one stays open, emptied and locked with its
    // explanation, while the other one closes.
    ASSERT_TRUE(eventually([&] { return dialog->isLocked(); }));
    EXPECT_TRUE(dialog->orders().isEmpty());
    EXPECT_EQ(child<QLabel>(dialog, "austrotermImportError")->text(),
        u"The signed-in account changed. Close and reopen this dialog."_s);
    EXPECT_FALSE(child<QPushButton>(dialog, "austrotermImportRead")->isEnabled());
    // Closing is the one thing that must still work in a locked dialog.
    EXPECT_TRUE(child<QPushButton>(dialog, "austrotermImportClose")->isEnabled());
    EXPECT_TRUE(eventually([&] { return baumit.isNull() || !baumit->isVisible(); }));
    saveThemedPictures(dialog, u"austroterm-order-import-account-changed"_s);
}


TEST_F(TariffScreensTest, TheTableImportsReadScreenshotsThroughTheModel)
{
    // The model is replaced by a fake behind a local TLS server. Its root certificate goes into
    // the settings, since the client could not verify the server otherwise.
    FakeHttpServer server{fakeTlsServerOptions()};
    GeminiFake fake{server};
    GeminiSettings settings;
    settings.host = server.baseUrl();
    settings.trustedRootsPem = fakeCaPem();
    settings.apiKey = QString::fromLatin1(GeminiFake::kKey);
    // Set before openAs, which turns it into an override and does not look at it again.
    modelSettings = settings;
    openAs(tenant, "owner");

    QTemporaryDir folder;
    const QString picture = folder.filePath(u"table.png"_s);
    // A blank white picture will do: it has to be a readable image, and the table comes from the
    // fake's answer and not from its content.
    QImage image(QSize(300, 200), QImage::Format_ARGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString empty = folder.filePath(u"empty.png"_s);
    // Creates a file without a single byte: the name ends in .png, but there is no image to
    // decode.
    QFile(empty).open(QIODevice::WriteOnly);
    QString chosen = picture;
    // Reads `chosen` by reference, so the test can put another file behind the same button between
    // two clicks.
    const AttachmentChooser chooser = [&chosen](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
        EXPECT_EQ(extensions, (QStringList{u"png"_s, u"jpg"_s, u"jpeg"_s}));
        EXPECT_FALSE(multiple);
        co_return QStringList{chosen};
    };

    auto* baumit = new BaumitOrderImportDialog(*account, chooser, window.get());
    baumit->setAttribute(Qt::WA_DeleteOnClose);
    baumit->open();
    QTest::mouseClick(child<QPushButton>(baumit, "baumitImportScreenshot"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !baumit->busy(); }, 30000));
    ASSERT_EQ(baumit->orders().size(), 2);
    EXPECT_EQ(baumit->orders().first().sourceRows.size(), 2);
    EXPECT_EQ(baumit->orders().first().sourceRows.first().city, u"Русе"_s);
    EXPECT_EQ(baumit->orders().first().driverName, u"Иван Петров"_s);
    saveThemedPictures(baumit, u"baumit-order-import-screenshot"_s);
    QTest::mouseClick(child<QPushButton>(baumit, "baumitImportChange"), Qt::LeftButton);
    // The queued answer holds a complete table but says that it ended at the token limit. The
    // content alone would pass, so this shows that the reason for ending is looked at.
    fake.queue(GeminiFake::Answer{GeminiFake::fixture(u"baumit-table.json"_s), u"MAX_TOKENS"_s});
    QTest::mouseClick(child<QPushButton>(baumit, "baumitImportScreenshot"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !baumit->busy(); }, 30000));
    EXPECT_TRUE(baumit->orders().isEmpty()) << "a cut-off reply is refused";
    EXPECT_EQ(child<QLabel>(baumit, "baumitImportError")->text(),
        u"The table could not be prepared. Check the columns or screenshot and try again."_s);
    chosen = empty;
    QTest::mouseClick(child<QPushButton>(baumit, "baumitImportScreenshot"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !baumit->busy(); }, 30000));
    // An unreadable image has its own text, unlike a reply that could not be used, because another
    // file is what helps here.
    EXPECT_EQ(child<QLabel>(baumit, "baumitImportError")->text(),
        u"The screenshot could not be read. Choose a PNG or JPG image."_s);
    baumit->close();

    chosen = picture;
    auto* austroterm = new AustrotermOrderImportDialog(*account, QDate(2026, 3, 4), chooser, window.get());
    austroterm->setAttribute(Qt::WA_DeleteOnClose);
    austroterm->open();
    QTest::mouseClick(child<QPushButton>(austroterm, "austrotermImportScreenshot"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !austroterm->busy(); }, 30000));
    ASSERT_EQ(austroterm->orders().size(), 2);
    // The fake's table holds the same 12.5 m³ as the pasted one of the test before, so both ways
    // of reading lead to the same order.
    EXPECT_EQ(austroterm->orders().first().rows.first().volume, 12.5);
    EXPECT_EQ(austroterm->orders().first().rows.first().phone, u"0888123456"_s);
    // A well-formed reply with no rows counts as a failed reading and not as an empty table.
    fake.queue(GeminiFake::Answer{u"[]"_s});
    QTest::mouseClick(child<QPushButton>(austroterm, "austrotermImportScreenshot"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !austroterm->busy(); }, 30000));
    EXPECT_EQ(austroterm->orders().size(), 2) << "a failed reading keeps the orders";
    EXPECT_EQ(child<QLabel>(austroterm, "austrotermImportError")->text(),
        u"The table could not be read. Paste the original columns or upload a clear screenshot."_s);
    austroterm->close();
}


// Lets the cards be drawn again after a change (they are rebuilt once the changing event is over).
void settle()
{
    // Two turns: the first may rebuild the cards, and what that posts in its turn runs in the
    // second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Picks `day` in the single-date dialog the last click opened.
void pickDay(QWidget* window, QDate day)
{
    // The last visible one is taken, since an earlier date dialog may still wait for its deletion
    // under the same name.
    QDialog* picker = eventuallyLastChild<QDialog>(window, "singleDateDialog", [](QDialog* d) { return d->isVisible(); });
    ASSERT_TRUE(picker);
    // The day is set on the calendar itself; it reaches the caller only with the click on Save.
    picker->findChild<MonthCalendarPicker*>()->setSelectedDay(day);
    QTest::mouseClick(child<QPushButton>(picker, "singleDateSave"), Qt::LeftButton);
}

// Types `text` into the carrier field `name` of `dialog` as a user would, once the cards drawn
// again after the last change are there, and, when `choose` holds, takes the first suggestion
// under it once the backend's search has answered.
void typeCarrier(QWidget* dialog, const char* name, const QString& text, bool choose)
{
    // Pointers to card widgets do not outlast a redraw, so the field is looked up after the
    // pending events have run.
    settle();
    auto* field = child<QLineEdit>(dialog, name);
    ASSERT_TRUE(field);
    // Cyrillic text has no key clicks: the field takes it as one edit.
    field->setFocus();
    field->setText(text);
    // setText does not send textEdited, the signal that stands for a user's typing, so it is sent
    // by hand to start the search.
    emit field->textEdited(text);
    if (!choose)
        return;
    // The suggestion field is the parent of the line edit. It is held weakly, as a redraw of the
    // card during the search deletes it.
    QPointer<CarrierSuggestionField> carrier = qobject_cast<CarrierSuggestionField*>(field->parentWidget());
    ASSERT_TRUE(carrier);
    // The wait also ends when the field is gone, which lets the next check tell a redrawn card
    // from a search without an answer.
    ASSERT_TRUE(eventually([&] { return !carrier || carrier->completer()->completionModel()->rowCount() > 0; }, 15000));
    ASSERT_TRUE(carrier) << "the card was drawn again while its carrier was searched";
    ASSERT_GT(carrier->completer()->completionModel()->rowCount(), 0) << "no suggestion for " << text.toStdString();
    // The signal the completer sends when a row of its list is chosen. The index has to come from
    // completionModel, the filtered list, and not from the source model.
    emit carrier->completer()->activated(carrier->completer()->completionModel()->index(0, 0));
}

// Edits two orders side by side and checks after each step that the other one is untouched. The
// cards are rebuilt after most changes, so widgets are fetched by name again and again.
TEST_F(TariffScreensTest, TheAustrotermOrderCardsEditEachOrderOnItsOwn)
{
    openAs(tenant, "owner");
    saveAustroterm("Варна", AustrotermOrigin::sofia, QDate(2026, 1, 1), {41250, 60000, 70000});
    saveAustroterm("Бургас", AustrotermOrigin::sofia, QDate(2026, 1, 1), {30000, 50000, 65000});
    customer("Превози Иванов ЕООД");
    ASSERT_TRUE(eventually([&] {
        return account->read(austrotermConfigProvider).hasValue() && account->read(austrotermCatalogueProvider).hasValue();
    }, 15000));

    auto* dialog = new AustrotermOrderImportDialog(*account, QDate(2026, 3, 4), {}, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QStringList opened;
    // A trailing "+" marks an opening on top of the current page, so the bare id expected at the
    // end also shows which way the order was opened.
    dialog->setWorkOrderOpener([&opened](const QString& id, bool onTop) { opened.append(id + (onTop ? u"+"_s : u""_s)); });
    dialog->open();
    // Separated by tabs this time. The two rows of 4711 go to different streets and become two
    // stops of one order; 4712 has a product where the recipient belongs.
    child<QPlainTextEdit>(dialog, "austrotermImportPaste")
        ->setPlainText(u"Град\tПоръчка\tАдрес\tОбем\tФирма\tПалети\n"
                       "Варна\t4711\tВарна, ул. Липа 3\t10\tСтрой ООД\t6\n"
                       "Бургас\t4712\tБургас, склад Север\t20\tXPS плоскости\t8\n"
                       "Варна\t4711\tВарна, ул. Дъб 9\t5\tДом АД\t2\n"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 15000));
    ASSERT_EQ(dialog->orders().size(), 2);

    // Each order takes its own factory; the other keeps none.
    auto* factory = child<QComboBox>(dialog, "austrotermOrderFactory_1");
    // No factory is chosen yet, so the box shows none, not even the first.
    EXPECT_EQ(factory->currentIndex(), -1);
    emit factory->activated(0);
    // 20 m³ to one address takes the first column of Бургас, 30000 cents.
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "austrotermOrderTariff_1",
        [](QLabel* l) { return l->text() == u"Бургас · 40 m³ (one address, below 70 m³) · 300.00 EUR"_s; }));
    EXPECT_EQ(dialog->orders().at(1).factory, AustrotermOrigin::sofia);
    EXPECT_FALSE(dialog->orders().at(0).factory);

    // The recipient read from the product column is corrected at its source row.
    EXPECT_TRUE(shown(dialog, "austrotermRowInvalid_1_0"));
    // The names of the row controls hold the order's index and then the row's, so this is the
    // first row of the second order.
    clickDrawn(dialog, "austrotermRowEdit_1_0");
    auto* edit = eventuallyLastChild<AustrotermSourceRowEditDialog>(window.get(), "austrotermSourceRowEditDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_TRUE(edit);
    EXPECT_EQ(child<QLineEdit>(edit, "austrotermRowVolume")->text(), u"20.0"_s);
    // Emptying the recipient shows that Save refuses the row and leaves the dialog open with its
    // warning.
    child<QLineEdit>(edit, "austrotermRowCompany")->clear();
    QTest::mouseClick(child<QPushButton>(edit, "austrotermRowSave"), Qt::LeftButton);
    EXPECT_TRUE(edit->isVisible()) << "an empty recipient keeps the dialog open";
    EXPECT_TRUE(child<QLabel>(edit, "austrotermRowWarning")->isVisible());
    child<QLineEdit>(edit, "austrotermRowCompany")->setText(u"Бургас Строй АД"_s);
    // "8,0" counts as a whole number of pallets.
    child<QLineEdit>(edit, "austrotermRowPallets")->setText(u"8,0"_s);
    // The blank is taken as a grouping sign here, so the text gives 1234.5. The price fields of
    // the tariff editor refuse the same blank.
    child<QLineEdit>(edit, "austrotermRowVolume")->setText(u"1 234,5"_s);
    EXPECT_TRUE(child<QLabel>(edit, "austrotermRowWarning")->isVisible()) << "the warning stays while correcting";
    saveThemedPictures(edit, u"austroterm-source-row-edit"_s);
    expectErrorColourFollowsTheTheme(edit, {child<QLabel>(edit, "austrotermRowWarning")});
    QTest::mouseClick(child<QPushButton>(edit, "austrotermRowSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return dialog->orders().at(1).rows.first().company == u"Бургас Строй АД"_s; }));
    EXPECT_EQ(dialog->orders().at(1).rows.first().volume, 1234.5);
    EXPECT_TRUE(dialog->orders().at(1).rows.first().issues.isEmpty());
    // The card is built again without the warning, so the label must be gone and not merely
    // hidden.
    ASSERT_TRUE(eventually([&] { return dialog->findChild<QLabel*>(u"austrotermRowInvalid_1_0"_s) == nullptr; }));
    EXPECT_EQ(dialog->orders().at(1).revenueCents, 50000) << "1,234.5 m³ takes the 80 m³ price";
    // Cancel leaves the row as it is.
    clickDrawn(dialog, "austrotermRowEdit_1_0");
    edit = eventuallyLastChild<AustrotermSourceRowEditDialog>(window.get(), "austrotermSourceRowEditDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_TRUE(edit);
    // Changed and then cancelled: the value typed into the dialog must not reach the order.
    child<QLineEdit>(edit, "austrotermRowCity")->setText(u"Созопол"_s);
    QTest::mouseClick(child<QPushButton>(edit, "austrotermRowCancel"), Qt::LeftButton);
    // Time for the cancelled edit to be taken: it must not be.
    QTest::qWait(50);
    EXPECT_EQ(dialog->orders().at(1).rows.first().city, u"Бургас"_s);

    // The first order: factory, then a typed carrier that is no company until it is chosen.
    emit child<QComboBox>(dialog, "austrotermOrderFactory_0")->activated(0);
    // The two streets count as two addresses, so although the 15 m³ are far below 70 m³ the third
    // column of Варна applies.
    ASSERT_TRUE(eventually([&] { return dialog->orders().at(0).revenueCents == 70000; }))
        << "two addresses: " << dialog->orders().at(0).revenueCents.value_or(-1) << " "
        << child<QLabel>(dialog, "austrotermOrderTariff_0")->text().toStdString() << " groups "
        << addressGroupsOf(dialog->orders().at(0)).size();
    // The orders' default comments come in and draw the cards again before the carrier is typed.
    ASSERT_TRUE(eventually([&] { return dialog->orders().at(0).commentsLoaded; }));
    typeCarrier(dialog, "austrotermOrderCarrierText_0", u"иванов"_s, false);
    // A name that was typed but belongs to no chosen company holds the order back; an empty field
    // would not.
    EXPECT_TRUE(child<QLabel>(dialog, "austrotermOrderCarrierError_0")->isVisible());
    EXPECT_FALSE(isImportedOrderReady(dialog->orders().at(0)));
    typeCarrier(dialog, "austrotermOrderCarrierText_0", u"иванов"_s, true);
    ASSERT_TRUE(eventually([&] { return dialog->orders().at(0).carrierId.has_value(); }));
    // Choosing writes the company's full name over the typed part and stores its id beside it.
    EXPECT_EQ(dialog->orders().at(0).carrierText, u"Превози Иванов ЕООД"_s);
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "austrotermOrderCarrierError_0", [](QLabel* l) { return l->isHidden(); }));
    EXPECT_TRUE(isImportedOrderReady(dialog->orders().at(0)));
    QTest::keyClicks(child<QLineEdit>(dialog, "austrotermOrderCarrierPrice_0"), u"550,5"_s);
    // The comma reads as a decimal sign and one decimal is enough: "550,5" is 55050 cents.
    EXPECT_EQ(dialog->orders().at(0).carrierPriceCents, 55050);
    // This name is built differently from the others: the order's index stands before the
    // underscore and not at the end.
    QTest::keyClicks(child<QLineEdit>(dialog, "austrotermOrder0_TruckPlate"), u"CB1234AB"_s);
    EXPECT_EQ(dialog->orders().at(0).truckPlate, u"CB1234AB"_s);
    saveThemedPictures(dialog, u"austroterm-order-card-forwarding"_s);

    // Own transport drops the carrier and its price; forwarding again brings neither back.
    child<QCheckBox>(dialog, "austrotermOrderForwarding_0")->setChecked(false);
    ASSERT_TRUE(eventuallyChild<QCheckBox>(dialog, "austrotermOrderForwarding_0",
        [](QCheckBox* c) { return c->text() == u"TORLEK transport — Austroterm is the customer"_s; }));
    // The carrier's field is not made at all for own transport, so it has to be looked up anew
    // when forwarding is switched on again.
    EXPECT_FALSE(dialog->findChild<QLineEdit*>(u"austrotermOrderCarrierText_0"_s));
    child<QCheckBox>(dialog, "austrotermOrderForwarding_0")->setChecked(true);
    ASSERT_TRUE(eventuallyChild<QLineEdit>(dialog, "austrotermOrderCarrierText_0", [](QLineEdit* f) { return f->text().isEmpty(); }));
    EXPECT_FALSE(dialog->orders().at(0).carrierId);
    EXPECT_TRUE(child<QLineEdit>(dialog, "austrotermOrderCarrierPrice_0")->text().isEmpty());
    EXPECT_FALSE(dialog->orders().at(0).carrierPriceCents);

    // The tariff destination chosen by hand, then automatic again.
    auto* override = child<QComboBox>(dialog, "austrotermOrderOverride_0");
    // The automatic choice and the two destinations of the factory.
    ASSERT_EQ(override->count(), 3);
    // Only the signal is sent, with the index found by the destination's name; the card is then
    // built again from the order.
    emit override->activated(override->findData(u"Бургас"_s));
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "austrotermOrderTariff_0",
        [](QLabel* l) { return l->text() == u"Бургас · 80 m³ / two addresses · 650.00 EUR"_s; }));
    // The box is looked up again, because the one above may have gone with the redraw that
    // followed the choice.
    emit child<QComboBox>(dialog, "austrotermOrderOverride_0")->activated(0);
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "austrotermOrderTariff_0",
        [](QLabel* l) { return l->text() == u"Варна · 80 m³ / two addresses · 700.00 EUR"_s; }));

    // A typed revenue stays until the tariff is applied again.
    auto* revenue = child<QLineEdit>(dialog, "austrotermOrderRevenue_0");
    revenue->clear();
    QTest::keyClicks(revenue, u"800"_s);
    // Typing marks the price as entered by hand, which protects it from the tariff until that is
    // applied again.
    EXPECT_TRUE(dialog->orders().at(0).manualPrice);
    EXPECT_EQ(dialog->orders().at(0).revenueCents, 80000);
    clickDrawn(dialog, "austrotermOrderApplyTariff_0");
    ASSERT_TRUE(eventuallyChild<QLineEdit>(dialog, "austrotermOrderRevenue_0", [](QLineEdit* f) { return f->text() == u"700.00"_s; }));
    EXPECT_FALSE(dialog->orders().at(0).manualPrice);

    // The unloading stops change places; the first cannot go up, the last cannot go down.
    EXPECT_FALSE(child<QToolButton>(dialog, "austrotermRowUp_0_0")->isEnabled());
    // The first of two rows can go down, and the single row of the other order neither up nor
    // down.
    EXPECT_TRUE(child<QToolButton>(dialog, "austrotermRowDown_0_0")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(dialog, "austrotermRowDown_0_1")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(dialog, "austrotermRowUp_1_0")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(dialog, "austrotermRowDown_1_0")->isEnabled()) << "one row moves neither way";
    // The names hold positions and not stops: after the move "austrotermRowTitle_0_0" belongs to
    // the stop that was second.
    clickDrawn<QToolButton>(dialog, "austrotermRowDown_0_0");
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "austrotermRowTitle_0_0", [](QLabel* l) { return l->text().endsWith(u"Дом АД"_s); }));
    clickDrawn<QToolButton>(dialog, "austrotermRowUp_0_1");
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "austrotermRowTitle_0_0", [](QLabel* l) { return l->text().endsWith(u"Строй ООД"_s); }));

    // The order's loading day and one stop's delivery day through the date dialog.
    clickDrawn(dialog, "austrotermOrderLoadingDate_0");
    pickDay(window.get(), QDate(2026, 3, 9));
    ASSERT_TRUE(eventuallyChild<QPushButton>(dialog, "austrotermOrderLoadingDate_0", [](QPushButton* b) { return b->text() == u"09.03.2026"_s; }));
    EXPECT_EQ(dialog->orders().at(0).rows.first().deliveryDate, QDate(2026, 3, 4)) << "a stop's date is never moved";
    // The second stop of the order, so the first one keeps the day it was read with.
    clickDrawn(dialog, "austrotermRowDeliveryDate_0_1");
    pickDay(window.get(), QDate(2026, 3, 10));
    ASSERT_TRUE(eventually([&] { return dialog->orders().at(0).rows.at(1).deliveryDate == QDate(2026, 3, 10); }));
    saveThemedPictures(dialog, u"austroterm-order-card-edited"_s);

    // Saved, the card offers the work order and nothing else.
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 30000));
    ASSERT_TRUE(dialog->orders().at(0).savedId) << dialog->orders().at(0).reviewIssue.value_or(QString()).toStdString();
    ASSERT_TRUE(dialog->orders().at(1).savedId) << dialog->orders().at(1).reviewIssue.value_or(QString()).toStdString();
    // Copied for the checks after the dialog has closed.
    const QString saved = *dialog->orders().at(0).savedId;
    // The day picked for this order is stored, 09.03.2026, and not the 04.03.2026 the dialog was
    // opened with.
    EXPECT_EQ(seed.value(u"select import_loading_date::text from public.trips where id = $1::uuid"_s, Json::array({saved.toStdString()})),
        u"2026-03-09"_s);
    ASSERT_TRUE(eventuallyChild<QPushButton>(dialog, "austrotermOrderOpen_0", [](QPushButton* b) { return b->isEnabled(); }));
    // After the save the controls for changing the order are off, since the work order exists and
    // would not follow them.
    EXPECT_FALSE(child<QCheckBox>(dialog, "austrotermOrderSelected_0")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(dialog, "austrotermOrderFactory_0")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "austrotermOrderRevenue_0")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "austrotermRowEdit_0_0")->isEnabled());
    EXPECT_TRUE(child<QLabel>(dialog, "austrotermOrderSummary_0")->text().contains(u"Saved: "_s + *dialog->orders().at(0).savedNumber));
    saveThemedPictures(dialog, u"austroterm-order-card-saved"_s);
    QPointer<AustrotermOrderImportDialog> closing = dialog;
    clickDrawn(dialog, "austrotermOrderOpen_0");
    // The id stands without a "+", so the order was opened in place of the current page. Opening
    // it also closes the dialog, although the save itself had left it open.
    EXPECT_EQ(opened, QStringList{saved});
    EXPECT_TRUE(eventually([&] { return closing.isNull() || !closing->isVisible(); }));
}

// The price follows the last stop, so moving a stop, correcting a row and typing an amount all
// meet in the same field. The expected cents are given as sums to show where each comes from.
TEST_F(TariffScreensTest, TheBaumitOrderCardsEditModeCarrierPricesAndStops)
{
    openAs(tenant, "owner");
    saveBaumit("Варна", BaumitPlant::yambol, QDate(2026, 1, 1), 18000, 2000);
    saveBaumit("Русе", BaumitPlant::yambol, QDate(2026, 1, 1), 25000, 3000);
    customer("Превози Иванов ЕООД");
    ASSERT_TRUE(eventually([&] {
        return account->read(baumitImportConfigProvider).hasValue() && account->read(baumitMatcherProvider).hasValue();
    }, 15000));
    auto* dialog = new BaumitOrderImportDialog(*account, {}, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QStringList opened;
    dialog->setWorkOrderOpener([&opened](const QString& id) { opened.append(id); });
    dialog->open();
    // Two rows share the group 0457. The third has neither a group nor a city and becomes an order
    // of its own until it is corrected.
    child<QPlainTextEdit>(dialog, "baumitImportPaste")
        ->setPlainText(u"Дата;Транспортна група;Клиент;Завод;Град;Номер на ТС\n"
                       "2026-03-04;0457;Строй ООД;ЯМБОЛ;Русе;CB1234AB\n"
                       "2026-03-04;0457;Мазилки ЕООД;ЯМБОЛ;Варна;CB1234AB\n"
                       "2026-03-04;;Къщи АД;ЯМБОЛ;;\n"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "baumitImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 15000));
    ASSERT_EQ(dialog->orders().size(), 2);
    // The name counts from zero, order 1 and source row 2, while the text counts the rows for the
    // reader from one.
    EXPECT_EQ(child<QLabel>(dialog, "baumitOrderRowProblem_1_2")->text(),
        u"Not saved. Source row 3: check Transport Group, Unloading city."_s);
    // The last stop sets the tariff: 180.00 and 20.00 for Варна, and 17.90 for the one stop before
    // it.
    EXPECT_EQ(child<QLabel>(dialog, "baumitOrderBreakdown_0")->text(),
        u"Tariff for Варна: transport 180.00 EUR + toll 20.00 EUR + extra stops 17.90 EUR = 217.90 EUR."_s);
    EXPECT_EQ(child<QLabel>(dialog, "baumitOrderFinal_0")->text(), u"Final unloading: Варна"_s);

    // The last stop moved up: Ruse is the final unloading and prices the order.
    EXPECT_FALSE(child<QToolButton>(dialog, "baumitStopUp_0_0")->isEnabled());
    // The first stop cannot go up and the last cannot go down.
    EXPECT_FALSE(child<QToolButton>(dialog, "baumitStopDown_0_1")->isEnabled());
    QTest::mouseClick(child<QToolButton>(dialog, "baumitStopUp_0_1"), Qt::LeftButton);
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "baumitOrderFinal_0", [](QLabel* l) { return l->text() == u"Final unloading: Русе"_s; }));
    // Русе is last now: 250.00 and 30.00, and the 17.90 for the extra stop, make 297.90.
    EXPECT_EQ(dialog->orders().first().baumitPriceCents, 28000 + 1790);
    EXPECT_EQ(child<QLabel>(dialog, "baumitStopTitle_0_0")->text(), u"1. Мазилки ЕООД"_s);

    // Amounts: a comma reads, a negative amount is refused, an unselected order says nothing.
    auto* price = child<QLineEdit>(dialog, "baumitOrderBaumitPrice_0");
    price->clear();
    QTest::keyClicks(price, u"12,50"_s);
    // Typed amounts reach the order key by key, without a button.
    EXPECT_EQ(dialog->orders().first().baumitPriceCents, 1250);
    EXPECT_TRUE(child<QLabel>(dialog, "baumitOrderBaumitPrice_Error_0")->isHidden());
    price->clear();
    QTest::keyClicks(price, u"-1"_s);
    EXPECT_FALSE(child<QLabel>(dialog, "baumitOrderBaumitPrice_Error_0")->isHidden());
    // The refused amount does not leave the former one in force: the order is no longer ready.
    EXPECT_FALSE(dialog->orders().first().isReady());
    child<QCheckBox>(dialog, "baumitOrderSelected_0")->setChecked(false);
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "baumitOrderBaumitPrice_Error_0", [](QLabel* l) { return l->isHidden(); }));
    child<QCheckBox>(dialog, "baumitOrderSelected_0")->setChecked(true);
    settle();
    // The change of selection has the card built again, so the pointer from before may be gone and
    // the field is fetched anew.
    price = child<QLineEdit>(dialog, "baumitOrderBaumitPrice_0");
    price->clear();
    QTest::keyClicks(price, u"300"_s);

    // A carrier only from the suggestions, with its price; own transport drops both.
    typeCarrier(dialog, "baumitOrderCarrierText_0", u"Превози"_s, false);
    // As on the other shipper's cards, a typed name is not a carrier until it is chosen from the
    // list.
    EXPECT_TRUE(child<QLabel>(dialog, "baumitOrderCarrierError_0")->isVisible());
    EXPECT_FALSE(dialog->orders().first().isReady());
    typeCarrier(dialog, "baumitOrderCarrierText_0", u"Превози"_s, true);
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "baumitOrderCarrierLine_0",
        [](QLabel* l) { return l->text() == u"Carrier: Превози Иванов ЕООД"_s; }));
    QTest::keyClicks(child<QLineEdit>(dialog, "baumitOrderCarrierPrice_0"), u"250"_s);
    EXPECT_EQ(dialog->orders().first().carrierPriceCents, 25000);
    EXPECT_TRUE(dialog->orders().first().isReady());
    saveThemedPictures(dialog, u"baumit-order-card-forwarder"_s);
    child<QCheckBox>(dialog, "baumitOrderForwarder_0")->setChecked(false);
    ASSERT_TRUE(eventuallyChild<QLabel>(dialog, "baumitOrderMode_0",
        [](QLabel* l) { return l->text() == u"Non-forwarder mode (TORLEK transport)"_s; }));
    // Own transport clears the carrier and its price in the order itself, so they would not be
    // stored with it unseen.
    EXPECT_FALSE(dialog->orders().first().carrierId);
    EXPECT_FALSE(dialog->orders().first().carrierPriceCents);
    EXPECT_EQ(dialog->orders().first().baumitPriceCents, 30000) << "the Baumit price stays";
    child<QCheckBox>(dialog, "baumitOrderForwarder_0")->setChecked(true);
    ASSERT_TRUE(eventuallyChild<QLineEdit>(dialog, "baumitOrderCarrierText_0", [](QLineEdit* f) { return f->text().isEmpty(); }));
    EXPECT_TRUE(child<QLineEdit>(dialog, "baumitOrderCarrierPrice_0")->text().isEmpty());

    // The broken third row corrected at its source joins its group's order.
    QTest::mouseClick(child<QToolButton>(dialog, "baumitStopEdit_1_0"), Qt::LeftButton);
    auto* edit = eventuallyLastChild<BaumitSourceRowEditDialog>(window.get(), "baumitSourceRowEditDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_TRUE(edit);
    // Longer than any entry shows, on purpose: what is asked is its error line.
    child<QLineEdit>(edit, "baumitRowTransportGroup")->setProperty("overlongOnPurpose", true);
    // One character above the limit of 80.
    child<QLineEdit>(edit, "baumitRowTransportGroup")->setText(QString(81, u'7'));
    child<QLineEdit>(edit, "baumitRowClient")->setText(u"..."_s);
    QTest::mouseClick(child<QPushButton>(edit, "baumitRowSave"), Qt::LeftButton);
    EXPECT_TRUE(edit->isVisible());
    // Saving marks the wrong fields together, and the date, which is right, stays unmarked.
    EXPECT_TRUE(child<QLabel>(edit, "baumitRowTransportGroupError")->isVisible()) << "81 characters";
    EXPECT_TRUE(child<QLabel>(edit, "baumitRowClientError")->isVisible()) << "only punctuation";
    EXPECT_TRUE(child<QLabel>(edit, "baumitRowCityError")->isVisible());
    EXPECT_FALSE(child<QLabel>(edit, "baumitRowLoadingDateError")->isVisible());
    EXPECT_EQ(child<QLabel>(edit, "baumitRowCityError")->text(),
        u"Correct the date, group, plant, client or city using Edit source row."_s);
    saveThemedPictures(edit, u"baumit-source-row-edit"_s);
    expectErrorColourFollowsTheTheme(edit, {child<QLabel>(edit, "baumitRowTransportGroupError"), child<QLabel>(edit, "baumitRowCityError")});
    child<QLineEdit>(edit, "baumitRowTransportGroup")->setText(u"0457"_s);
    child<QLineEdit>(edit, "baumitRowTransportGroup")->setProperty("overlongOnPurpose", false);
    child<QLineEdit>(edit, "baumitRowClient")->setText(u"Къщи АД"_s);
    child<QLineEdit>(edit, "baumitRowCity")->setText(u"Варна"_s);
    QTest::mouseClick(child<QPushButton>(edit, "baumitRowSave"), Qt::LeftButton);
    // With its group corrected the row joins 0457, so the second order disappears. The look-alikes
    // are then read again, hence the wait for busy.
    ASSERT_TRUE(eventually([&] { return dialog->orders().size() == 1 && !dialog->busy(); }, 15000));
    EXPECT_EQ(dialog->orders().first().sourceRows.size(), 3);
    // Варна is the final stop again: 200.00 and two extra stops of 17.90 make 235.80. The 300.00
    // typed before gives way to it.
    EXPECT_EQ(dialog->orders().first().baumitPriceCents, 20000 + 2 * 1790) << "repriced to its new final stop";
    saveThemedPictures(dialog, u"baumit-order-card-edited"_s);

    // Every order saved: the dialog closes and the screen under it tells how many.
    auto* messages = new MessageHost(window.get(), systemClock());
    QPointer<BaumitOrderImportDialog> closing = dialog;
    QTest::mouseClick(child<QPushButton>(dialog, "baumitImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return closing.isNull() || !closing->isVisible(); }, 30000));
    // Three rows became one work order, and orders are what the message counts.
    EXPECT_EQ(messages->currentText(), u"Imported 1 work order."_s);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where import_kind = 'baumit' and company_id = $1::uuid"_s,
                  Json::array({tenant.toStdString()})),
        u"1"_s);
    // Closing after a complete save does not open the work order; that takes a click on its card.
    EXPECT_TRUE(opened.isEmpty());
}

// Picks `text` from an editable list as a user would: chosen from the list, not typed.
void pickFromList(QComboBox* box, const QString& text)
{
    // The lookup wants the whole text in its exact case, so a name that merely contains it does
    // not count.
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
    // Both are needed: the index puts the text into the field, and the signal tells the panel that
    // it was chosen and not typed.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Starts with the vehicle fields on a card, follows the choice into the stored work order and the
// carrier's records, and ends with the import used without a dialog, where its failures can be
// provoked.
TEST_F(TariffScreensTest, AnOrderCardPicksTheFleetTruckAndTheCarriersDriverAndItsSaveTeachesTheCarrier)
{
    // Looked at once in openAs, so it has to be set before.
    vehiclePanels = true;
    openAs(tenant, "owner");
    saveAustroterm("Варна", AustrotermOrigin::sofia, QDate(2026, 1, 1), {41250, 60000, 70000});
    const QString truck = *seed.value(
        u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 7000 KT') returning id::text"_s,
        Json::array({tenant.toStdString()}));
    const QString carrier = customer("Превози Иванов ЕООД");
    // Driven three times so far. The save below has to make it four.
    const QString carrierDriver = *seed.value(u"insert into public.customer_drivers (customer_id, company_id, name, phone, usage_count) "
                                              "values ($1, $2, 'Иван Петров', '0888000111', 3) returning id::text"_s,
        Json::array({carrier.toStdString(), tenant.toStdString()}));
    // The carrier drove its own truck and trailer before.
    seed.exec(u"insert into public.customer_trucks (customer_id, company_id, plate_number) values ($1, $2, 'PB 5555 XX')"_s,
        Json::array({carrier.toStdString(), tenant.toStdString()}));
    seed.exec(u"insert into public.customer_trailers (customer_id, company_id, plate_number) values ($1, $2, 'PB 6666 EE')"_s,
        Json::array({carrier.toStdString(), tenant.toStdString()}));
    // A driver of another carrier comes after this carrier's own, as in the work-order editor.
    seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name) values ($1, $2, 'Чужд Шофьор')"_s,
        Json::array({customer("Друг Превозвач АД").toStdString(), tenant.toStdString()}));
    ASSERT_TRUE(eventually([&] {
        return account->read(austrotermConfigProvider).hasValue() && account->read(austrotermCatalogueProvider).hasValue();
    }, 15000));

    auto* dialog = new AustrotermOrderImportDialog(*account, QDate(2026, 3, 4), {}, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    child<QPlainTextEdit>(dialog, "austrotermImportPaste")
        ->setPlainText(u"Град\tПоръчка\tАдрес\tОбем\tФирма\tПалети\nВарна\t4711\tВарна, ул. Липа 3\t10\tСтрой ООД\t6\n"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportRead"), Qt::LeftButton);
    // The look-alike work orders of the day are read before the orders can be worked on.
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 15000));
    ASSERT_EQ(dialog->orders().size(), 1);
    emit child<QComboBox>(dialog, "austrotermOrderFactory_0")->activated(0);
    ASSERT_TRUE(eventually([&] { return dialog->orders().first().revenueCents == 41250; }));
    // The comments arrive late and have the card built again, which would take the carrier's field
    // away in the middle of typing.
    ASSERT_TRUE(eventually([&] { return dialog->orders().at(0).commentsLoaded; }));
    typeCarrier(dialog, "austrotermOrderCarrierText_0", u"Превози"_s, true);
    ASSERT_TRUE(eventually([&] { return dialog->orders().first().carrierId == carrier; }));

    // The card's panel offers the fleet's trucks and the chosen carrier's saved drivers.
    QFrame* card = nullptr;
    QComboBox* plates = nullptr;
    QComboBox* drivers = nullptr;
    // The pointers are fetched at each try, since late answers replace the card; what the last try
    // found is used below. The try counts once the fleet's truck, the carrier's truck and its
    // driver are all offered.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        card = dialog->findChild<QFrame*>(u"austrotermOrderCard_0"_s);
        plates = card ? card->findChild<QComboBox*>(u"tariff-row-truck-plate"_s) : nullptr;
        drivers = card ? card->findChild<QComboBox*>(u"tariff-row-driver-name"_s) : nullptr;
        return plates && drivers && plates->findText(u"CB 7000 KT"_s) >= 0 && plates->findText(u"PB 5555 XX"_s) >= 0
            && drivers->findText(u"Иван Петров"_s) >= 0;
    }, 15000));
    // The chosen carrier's own driver leads the list.
    EXPECT_EQ(drivers->findText(u"Иван Петров"_s), 0);
    EXPECT_EQ(plates->findText(u"PB 5555 XX"_s), 0) << "the carrier's saved truck first";
    auto* trailers = card->findChild<QComboBox*>(u"tariff-row-trailer-plate"_s);
    ASSERT_TRUE(eventually([&] { return trailers->findText(u"PB 6666 EE"_s) == 0; }));
    EXPECT_GT(drivers->findText(u"Чужд Шофьор"_s), 0);
    // The other saved drivers are a page of the backend's: one saved since is offered once part of
    // its name is typed.
    seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name) values ($1, $2, 'Далечен Шофьор')"_s,
        Json::array({customer("Трети Превозвач АД").toStdString(), tenant.toStdString()}));
    // Not offered yet: the list was read before this driver was stored.
    EXPECT_LT(drivers->findText(u"Далечен Шофьор"_s), 0);
    // The whole text is replaced in one insertion, since Cyrillic has no key clicks. "далеч" is
    // part of the name, in another case.
    drivers->lineEdit()->selectAll();
    drivers->lineEdit()->insert(u"далеч"_s);
    EXPECT_TRUE(eventually([&] { return drivers->findText(u"Далечен Шофьор"_s) >= 0; }, 15000));
    EXPECT_GE(drivers->findText(u"Иван Петров"_s), 0) << "the carrier's own stay offered";
    pickFromList(plates, u"CB 7000 KT"_s);
    pickFromList(drivers, u"Иван Петров"_s);
    // A copy, which also serves as the pattern for the orders saved without a dialog further down.
    ImportedAustrotermOrder picked = dialog->orders().first();
    EXPECT_EQ(picked.truckPlate, u"CB 7000 KT"_s);
    // Choosing the plate brings the id of the fleet's truck along, so the work order can be linked
    // to it and not just carry its text.
    EXPECT_EQ(picked.pickedTruckId, truck);
    EXPECT_EQ(picked.driverName, u"Иван Петров"_s);
    EXPECT_EQ(picked.driverPhone, u"0888000111"_s) << "a saved driver brings the phone";
    ASSERT_TRUE(picked.pickedCarrierDriver);
    EXPECT_EQ(picked.pickedCarrierDriver->id, carrierDriver);
    // The driver belongs to the carrier, so the field for a picked driver of the other kind stays
    // empty.
    EXPECT_FALSE(picked.pickedDriverId);
    saveThemedPictures(dialog, u"austroterm-order-import-vehicle-picked"_s);

    // Saved, the work order carries the fleet truck and the carrier learns the truck and one more
    // drive of its saved driver.
    QTest::mouseClick(child<QPushButton>(dialog, "austrotermImportSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !dialog->busy(); }, 30000));
    ASSERT_TRUE(dialog->orders().first().savedId) << dialog->orders().first().reviewIssue.value_or(QString()).toStdString();
    EXPECT_FALSE(dialog->orders().first().carrierHistoryFailed);
    EXPECT_EQ(seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_s,
                  Json::array({dialog->orders().first().savedId->toStdString()})),
        truck);
    // The three drives stored before and this one.
    EXPECT_EQ(seed.value(u"select usage_count::text from public.customer_drivers where id = $1::uuid"_s,
                  Json::array({carrierDriver.toStdString()})),
        u"4"_s);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_drivers where customer_id = $1::uuid"_s,
                  Json::array({carrier.toStdString()})),
        u"1"_s) << "the picked driver is counted, not added again";
    // The carrier now has the fleet's truck among its own, linked by its id, beside the truck it
    // was seeded with.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_trucks where customer_id = $1::uuid "
                         "and company_id = $2::uuid and truck_id = $3"_s,
                  Json::array({carrier.toStdString(), tenant.toStdString(), truck.toStdString()})),
        u"1"_s);
    // A saved card shows its vehicle read-only.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        // The saved card is a new one, so it is looked up again. The plate has kept its object
        // name but is now a line edit and no longer a list.
        card = dialog->findChild<QFrame*>(u"austrotermOrderCard_0"_s);
        return card && card->findChild<QWidget*>(u"tariff-row-vehicle"_s);
    }));
    EXPECT_EQ(card->findChild<QLineEdit*>(u"tariff-row-truck-plate"_s)->text(), u"CB 7000 KT"_s);
    EXPECT_FALSE(card->findChild<QLineEdit*>(u"tariff-row-truck-plate"_s)->isEnabled());
    dialog->close();

    // When the carrier cannot learn the vehicle the work order still counts as saved, and says so.
    AustrotermOrderImport import(account->read(backendClientProvider), account->read(fieldEncryptionProvider),
        account->read(tripsRepositoryProvider), account->read(stopAddressValidatorProvider));
    // Captured by reference in the history functions below, so it has to live as long as the
    // import calls them.
    int asked = 0;
    import.setCarrierHistory([&asked](Trip, ImportedAustrotermOrder) -> QCoro::Task<void> {
        ++asked;
        // The co_return behind the throw is never reached. It is there to make the lambda a
        // coroutine, so that the failure comes out of the awaited task and not out of the call
        // itself.
        throw StateError(u"history unavailable"_s);
        co_return;
    });
    ImportedAustrotermOrder failing = picked;
    // A fresh key, because that of the copied order is already stored with a work order. The
    // duplicate has to be allowed as well, since its reference and loading day have been saved
    // before.
    failing.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    failing.allowDuplicate = true;
    const QList<ImportedAustrotermOrder> saved
        = runTask(import.saveOrders({failing}, *account->read(austrotermConfigProvider).value()));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().savedId);
    EXPECT_TRUE(saved.first().carrierHistoryFailed);
    // The history was asked once, after the work order existed; its failure is marked on the order
    // and does not undo the save.
    EXPECT_EQ(asked, 1);
    // Own transport teaches no carrier.
    ImportedAustrotermOrder own = picked;
    own.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    own.allowDuplicate = true;
    setAustrotermForwarding(own, false);
    // Switching to own transport drops the carrier's driver, so nothing is left to report to a
    // carrier.
    EXPECT_FALSE(own.pickedCarrierDriver);
    const QList<ImportedAustrotermOrder> ownSaved
        = runTask(import.saveOrders({own}, *account->read(austrotermConfigProvider).value()));
    EXPECT_TRUE(ownSaved.first().savedId);
    EXPECT_FALSE(ownSaved.first().carrierHistoryFailed);
    // Unchanged from the order before: without a carrier the history is not asked at all.
    EXPECT_EQ(asked, 1);

    // The account ends while the first of two orders is saved: the second is not created through
    // the ended account's repository, and the save ends with OwnerGoneError.
    AsyncGuard accountLife;
    import.followAccount(accountLife.ticket());
    // Counted afresh for the pair of orders.
    asked = 0;
    import.setCarrierHistory([&](Trip, ImportedAustrotermOrder) -> QCoro::Task<void> {
        ++asked;
        // Makes the ticket given to the import invalid, as the end of the account would, in the
        // middle of the first order's save.
        accountLife.advance();
        co_return;
    });
    QList<ImportedAustrotermOrder> pair;
    // Two orders with keys of their own, so the second is stopped by the ended account and not
    // because its request is already known.
    for (int i = 0; i < 2; ++i) {
        ImportedAustrotermOrder order = picked;
        order.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        order.allowDuplicate = true;
        pair.append(order);
    }
    EXPECT_THROW(runTask(import.saveOrders(pair, *account->read(austrotermConfigProvider).value())), OwnerGoneError);
    // The first order reached the history and ended the account there; the second never got that
    // far.
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace quorvane::testing
