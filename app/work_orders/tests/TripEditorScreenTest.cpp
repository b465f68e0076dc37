// The work-order editor screen on the real local backend: the add and edit pages wide (1280), at
// the window's least width (1024) and narrow (599), the sections and steps by their keys, a saved
// work order reopened with its values, the forwarder switch and back, a failed load with Retry and
// Back, the leave guard, the driver PDFs shared into a folder, and pictures of each in both themes
// and languages.

#include "documents/ui/AttachFilesDialogs.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyController.h"
#include "core/backend/AppErrorReporter.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "fleet/FleetModule.h"
#include "partners/PartnersModule.h"
#include "partners/api/CustomerListPages.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "work_orders/api/WorkOrderArrivalGeofences.h"
#include "work_orders/api/WorkOrderTachoExtensions.h"
#include "work_orders/WorkOrdersModule.h"
#include "partners/tests/UrlCapture.h"
#include "core/runtime/FailureText.h"
#include "core/ui/MapTileSource.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TileMapWidget.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "testing/FakeHttpServer.h"
#include "testing/Latch.h"
#include "testing/TestSupport.h"
#include "testing/TextPdf.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/GeminiEnvironment.h"
#include "testing/fakes/TileFake.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/RoutePriceSuggestion.h"
#include "work_orders/editor/TariffPricingController.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/ForwarderSwitch.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/goods/GoodsEditing.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "work_orders/editor/ui/TripPartyPicker.h"
#include "partners/tests/PlacesTestFixture.h"
#include "work_orders/stops/RouteDraftStopImport.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/editor/ui/TripRouteOptionsSection.h"
#include "work_orders/editor/ui/WorkOrderCurrencySelector.h"
#include "work_orders/editor/ui/WorkOrderDocumentsSection.h"
#include "core/ui/RadioOptionCard.h"
#include "core/ui/RichTextField.h"
#include "core/ui/SafeHtmlView.h"
#include "work_orders/editor/ui/RouteStepColumn.h"
#include "work_orders/ui/PartyListStateFields.h"
#include "work_orders/ui/PartyPickerParts.h"
#include "work_orders/tests/EditorScreenModules.h"
#include "work_orders/tests/RecordingOpener.h"
#include "work_orders/editor/ui/IncompleteActivitiesDialog.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/documents/TripDocumentsPanel.h"
#include "extraction/api/FakeTripDocumentExtractor.h"
#include "work_orders/import/TripOcrImport.h"
#include "partners/api/PlacesProviders.h"
#include <qcoro/qcorotimer.h>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QToolButton>
#include "routing/RoutingModule.h"
#include "routing/planning/RouteLegs.h"
#include "routing/tests/RoutingTestServices.h"
#include "routing/ui/RoutingUiModule.h"
#include "testing/fakes/PtvRoutingFake.h"

#include <algorithm>
#include <tuple>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace quorvane::testing {
namespace {

class TripEditorScreenTest : public WorkOrderListPagesTest {
protected:
    // First made and last gone: the screen is made and ends below the application's appearance.
    ApplicationAppearance appearance;
    // The waits' limits are safety nets for a loaded machine; the sanitized build runs the screens
    // several times slower and sets QUORVANE_TEST_TIME_FACTOR for its tests, by which they stretch.
    // A member, so that the tests' and the helpers' unqualified calls all come here.
    template <typename Predicate>
    static bool eventually(Predicate predicate, int timeoutMs = 5000)
    {
        static const int factor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_TEST_TIME_FACTOR"));
        return quorvane::testing::eventually(std::move(predicate), timeoutMs * factor);
    }

    // The shown widget of that kind and name, waited for as long as eventually above waits.
    template <typename T>
    static T* eventuallyShown(const QString& name, int timeoutMs = 5000)
    {
        return quorvane::testing::eventuallyShown<T>(name, timeoutMs * quorvane::testing::testTimeFactor());
    }

    void SetUp() override
    {
        WorkOrderListPagesTest::SetUp();
        AppModules modules;
        registerEditorScreenModules(modules);
        addModules(modules);
        // The driving-time statuses are the tachograph area's; here the test sets them.
        modules.implement(workOrderTachoExtensionsPoint, [this](Ref&) { return std::make_unique<DrivingStatusesFake>(*this); });
        std::vector<ProviderOverride> appOverrides = editorScreenAppOverrides(modules, tilesFake.host());
        // The planned route's state is the routing area's; here the test sets what it reports, in
        // place of the routing module's where a fixture adds it.
        const std::shared_ptr<WorkOrderDriverRoute> driverRoute = std::make_shared<DriverRouteFake>(*this);
        appOverrides.push_back(workOrderDriverRoutePoint.overrideWithValue(driverRoute));
        // The route price suggestions report their failures as the application does.
        appOverrides.push_back(appErrorReporterProvider.overrideWithValue(
            std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {})));
        appOverrides.push_back(attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs()));
        addAppOverrides(appOverrides);
        openAccount(accountOverrides(), std::move(appOverrides));
    }

    // What a fixture over this one adds of other areas.
    virtual void addModules(AppModules&) {}
    virtual std::vector<ProviderOverride> accountOverrides() { return {}; }
    virtual void addAppOverrides(std::vector<ProviderOverride>&) {}

    void TearDown() override
    {
        if (window)
            closeOpenSurfaces(window.get());
        window.reset();
        WorkOrderListPagesTest::TearDown();
    }

    // A trailer of the company's fleet: a vehicle typed "trailer" of `plate`, with `axles` (the
    // form's five unless given) and `make`.
    Truck storeTrailer(const QString& plate, std::optional<AxleCount> axles = std::nullopt, std::optional<QString> make = std::nullopt)
    {
        VehicleValues values;
        values.plateNumber = plate;
        values.vehicleType = u"trailer"_qs;
        if (axles)
            values.axleCount = *axles;
        values.make = std::move(make);
        return runTask(account->read(trucksRepositoryProvider).createTruck(values));
    }

    PageContext pageContext()
    {
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        context.clock = &systemClock();
        context.navigate = [this](const QString& location, bool push) { navigations.append({location, push}); };
        context.opener = pageOpener;
        return context;
    }

    TripEditorPage* openPage(QSize size, TripEditorPageParams params = {})
    {
        window = makeWindow(size);
        new MessageHost(window.get(), systemClock());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new TripEditorPage(pageContext(), std::move(params), window.get());
        layout->addWidget(page);
        window->show();
        return page;
    }

    // A new work order with the standard routing vehicle, 900 px high, on the step that holds the
    // route card (the narrow stepper's fourth); false when the card is not there.
    bool openOnTheRouteStep(int width)
    {
        EditorVehicleProfileNotifier(*account).resetVehicleProfile();
        TripEditorPage* page = openPage(QSize(width, 900));
        if (!waitUntil([&] { return ready(page); }))
            return false;
        if (width < 600) {
            for (int step = 0; step < 3; ++step)
                click(named(u"mobile-work-order-continue"_qs));
        }
        return named(u"work-order-route-configuration-toggle"_qs) != nullptr;
    }

    // Opens the route configuration card on the form as it stands, unless it is open already (a
    // second click would close it again); its body's opening may still run.
    void expandRouteConfiguration()
    {
        const QPointer<TripRouteOptionsSection> section = visible<TripRouteOptionsSection>(u"work-order-route-configuration"_qs);
        if (section && !section->isExpanded())
            click(section->findChild<QWidget*>(u"work-order-route-configuration-toggle"_qs));
        // Until its opening ends the body is lower than its content, which it squeezes: a picture
        // taken then shows the cards cut.
        eventually([&] { return !section || !section->isAnimating(); }, 2000);
    }

    // The form stands as built for the window's theme and language: no rebuild of it is due, and
    // it (wide or narrow) or its load error is on screen. Whether it has settled is told by its
    // layout (untilLaidOut).
    bool formBuilt()
    {
        // The page has no meta-object of its own: it is told by its name, not by findChild's type.
        auto* page = dynamic_cast<TripEditorPage*>(window->findChild<QWidget*>(u"work-order-editor"_qs));
        return (!page || !page->isSettling())
            && (visible<QWidget>(u"work-order-editor-wide"_qs) || visible<QWidget>(u"mobile-work-order-stepper"_qs)
                || visible<QWidget>(u"work-order-load-error"_qs));
    }

    // Loaded, not busy, and the form (wide or narrow) on screen.
    bool ready(TripEditorPage* page)
    {
        return !page->editor().isInitializing && !page->guard()->isBusy() && !page->isSettling()
            && (visible<QWidget>(u"work-order-editor-wide"_qs) || visible<QWidget>(u"mobile-work-order-stepper"_qs)
                || visible<QWidget>(u"work-order-load-error"_qs));
    }

    template <typename T = QWidget>
    T* visible(const QString& name)
    {
        T* found = nullptr;
        for (T* w : window->findChildren<T*>(name)) {
            // Laid out, not only made: a click lands where the user would click.
            if (w->isVisibleTo(window.get()) && !w->size().isEmpty())
                found = w;
        }
        return found;
    }

    // The visible widget of that name, waiting a little for a rebuilt form.
    template <typename T = QWidget>
    T* named(const QString& name)
    {
        T* found = nullptr;
        eventually([&] { return (found = visible<T>(name)) != nullptr; }, 1500);
        return found;
    }

    void type(const QString& field, const QString& text)
    {
        auto* edit = named<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        // A person types into the window in front. The offscreen platform makes a popup the
        // active window when the popup's showing is delivered after it closed again (suggestions
        // opened on focus and closed by the next key, in one turn of the loop when the build is
        // slow), and a field of a window that is not active takes no focus: the window is
        // brought to the front first.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000 * std::max(1, qEnvironmentVariableIntValue("QUORVANE_TEST_TIME_FACTOR"))));
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }

    void pictures(const QString& name)
    {
        inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            // The form is built again for the theme and language; the picture waits for it.
            eventually([&] { return formBuilt(); }, 20000);
            EXPECT_TRUE(untilLaidOut(window.get())) << suffix.toStdString();
            window->grab().save(QDir(screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs));
        });
        QCoreApplication::processEvents();
    }

    // Pictures of one panel of the screen (it may lie below the fold of the page).
    // `prepare` runs on each rebuilt form first (a panel's own state, such as expanded, is not kept).
    void panelPictures(const QString& name, const QString& panel, const std::function<void()>& prepare = {})
    {
        inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            // The form is built again for the theme and language; the panel is looked up after it.
            eventually([&] { return formBuilt(); }, 20000);
            QWidget* shown = nullptr;
            eventually([&] { return (shown = visible<QWidget>(panel)) != nullptr; }, 2000);
            if (shown && prepare) {
                prepare();
                shown = nullptr;
                eventually([&] { return (shown = visible<QWidget>(panel)) != nullptr; }, 2000);
            }
            if (shown) {
                // Looked up once more when all is still: a rebuild meanwhile replaced the panel.
                EXPECT_TRUE(untilLaidOut(window.get())) << suffix.toStdString();
                shown = visible<QWidget>(panel);
            }
            if (shown) {
                shown->grab().save(QDir(screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs));
            }
            else
                ADD_FAILURE() << panel.toStdString() << " not shown for " << suffix.toStdString();
        });
        QCoreApplication::processEvents();
    }

    Trip createSaved(const char* number)
    {
        TripSaveValues v = valuesFor("Acme Logistics", "2026-12-22T08:00:00", "CB 4321 KT");
        v.trailerPlateNumber = u"CB 0001 EE"_qs;
        v.driverName = u"Stoyan Petrov"_qs;
        v.stops[0].routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {42.9, 25.4}, {43.21, 27.91}};
        return runTask(repository->createTripWithNumber(v, QString::fromLatin1(number)));
    }

    // A customer of the company, with its contact persons saved in this order (the last is the newest).
    // The wide editor of a forwarded order carried by `carrier`, ready; none if it never got ready.
    TripEditorPage* openForwardedFor(const Customer& carrier)
    {
        TripEditorPage* page = openPage(QSize(1280, 900));
        if (!waitUntil([&] { return ready(page); }))
            return nullptr;
        account->set(editorIsForwarderProvider, true);
        account->set(editorCustomerProvider, std::optional<Customer>(carrier));
        // The forwarder's flag schedules the form's rebuild at once: ready() waits for it.
        return waitUntil([&] { return ready(page); }) ? page : nullptr;
    }

    Customer addCustomer(const char* name, const char* vat, QStringList contactNames, const char* person = nullptr)
    {
        CustomersRepository& customers = account->read(customersRepositoryProvider);
        Customer c{};
        c.name = QString::fromUtf8(name);
        c.email = u"office@example.bg"_qs;
        if (vat)
            c.vatNumber = QString::fromLatin1(vat);
        if (person)
            c.responsiblePerson = QString::fromUtf8(person);
        const Customer made = runTask(customers.createCustomer(c));
        for (const QString& contactName : contactNames) {
            const CustomerContractor saved =
                runTask(customers.saveContractor(std::nullopt, std::nullopt, contactName, made.id, std::nullopt, u"+359 2 1"_qs));
            // Each contact is saved at a later instant than the one before, so that the last is the
            // newest: the next is saved once the clock reads a later millisecond than this one's stamp.
            const Instant stamp = std::max(saved.createdAt.value_or(Instant()), saved.updatedAt.value_or(Instant()));
            EXPECT_TRUE(waitUntil([&] { return testing::systemClock().now().microsSinceEpoch() / 1000 > stamp.microsSinceEpoch() / 1000; }));
        }
        account->invalidate(customersListProvider);
        return made;
    }

    // Waits for the list of the company's customers to hold `count` entries.
    bool customersListed(int count)
    {
        // Held while waiting: a list nobody watches is dropped and read again.
        const auto watch = account->listen(customersListProvider, [] {});
        const bool listed = waitUntil([&] {
            const AsyncValue<QList<Customer>> list = account->read(customersListProvider);
            return list.valueOrNull() && list.valueOrNull()->size() >= count;
        });
        const AsyncValue<QList<Customer>> list = account->read(customersListProvider);
        if (!listed)
            ADD_FAILURE() << "customers: " << (list.hasError() ? failureText(list.error()).toStdString() : list.isLoading() ? "loading" : std::to_string(list.valueOrNull()->size()));
        return listed;
    }

    // Picks the suggestion named `name` under the field that has the focus.
    void pickSuggestion(const QString& name)
    {
        auto* popup = eventuallyShown<QAbstractItemView>(u"partySuggestions"_qs, 2000);
        ASSERT_NE(popup, nullptr) << "the suggestions open";
        QModelIndex found;
        for (int row = 0; row < popup->model()->rowCount(); ++row)
            if (popup->model()->index(row, 0).data().toString().startsWith(name))
                found = popup->model()->index(row, 0);
        ASSERT_TRUE(found.isValid()) << name.toStdString();
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(found).center());
    }

    QString message() { return MessageHost::of(window.get())->currentText(); }

    // The laid-out two-column split inside `scope`.
    static EditorSplitLayout* splitIn(QWidget* scope)
    {
        if (!scope)
            return nullptr;
        // Found by its name: the split has no meta-object of its own to be told apart by.
        for (QWidget* split : scope->findChildren<QWidget*>(u"editor-split-layout"_qs))
            if (split->isVisible() && !split->size().isEmpty())
                return static_cast<EditorSplitLayout*>(split);
        return nullptr;
    }

    // The text of the label of that name inside `scope`.
    static QString labelIn(QWidget* scope, const char* name)
    {
        auto* found = scope ? scope->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return found ? found->text() : u"<missing>"_qs;
    }

    // The driving-time statuses the test sets; no tachograph card.
    class DrivingStatusesFake : public WorkOrderTachoExtensions {
    public:
        explicit DrivingStatusesFake(TripEditorScreenTest& test) : m_test(test) {}
        QWidget* workOrderTachoCard(ProviderContainer&, const Trip&, QWidget*) const override { return nullptr; }
        QCoro::Task<QList<DriverDrivingStatus>> driverDrivingStatuses(ProviderContainer&) const override
        {
            co_return m_test.drivingStatuses;
        }

    private:
        TripEditorScreenTest& m_test;
    };

    // A rebuilt form holds a new panel before the old one goes: each watcher is its own.
    class DriverRouteFake : public WorkOrderDriverRoute {
    public:
        explicit DriverRouteFake(TripEditorScreenTest& test) : m_test(test) {}
        Status status(ProviderContainer&, const std::optional<QString>&, const QList<Goods>&) const override { return m_test.routeStatus; }
        std::shared_ptr<void> watch(ProviderContainer&, std::function<void()> changed) const override
        {
            TripEditorScreenTest* test = &m_test;
            const int id = ++test->lastRouteWatcher;
            test->routeWatchers.insert(id, std::move(changed));
            return std::shared_ptr<void>(nullptr, [test, id](void*) { test->routeWatchers.remove(id); });
        }
        QCoro::Task<bool> publish(ProviderContainer&, QString notice, QString tripId, QString workerId) const override
        {
            m_test.publishedRoutes.append({notice, tripId, workerId});
            co_return m_test.publishAnswer;
        }
        QCoro::Task<std::optional<QString>> sendWorkOrder(ProviderContainer&, QString, Language) const override
        {
            co_return u"not sent from the editor"_qs;
        }

    private:
        TripEditorScreenTest& m_test;
    };

    AppErrorReporter reporter{systemClock()};
    WorkOrderDriverRoute::Status routeStatus;
    QMap<int, std::function<void()>> routeWatchers;
    int lastRouteWatcher = 0;
    void routeChanged()
    {
        for (const auto& watcher : QMap<int, std::function<void()>>(routeWatchers))
            watcher();
    }
    QList<QStringList> publishedRoutes;
    QList<DriverDrivingStatus> drivingStatuses;
    bool publishAnswer = true;
    FakeHttpServer tileServer;
    TileFake tilesFake{tileServer};
    std::unique_ptr<QWidget> window;
    QList<std::pair<QString, bool>> navigations;
    // The system opener the page gets; without one it offers no PDF and no e-mail.
    SystemOpener* pageOpener = nullptr;
};

TEST_F(TripEditorScreenTest, WideAddPageShowsTheSectionsBesideTheMap)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    QCoreApplication::processEvents();

    ASSERT_NE(named(u"work-order-editor-wide"_qs), nullptr);
    EXPECT_EQ(visible<QWidget>(u"mobile-work-order-stepper"_qs), nullptr);
    EXPECT_EQ(named<QLabel>(u"work-order-editor-title"_qs)->text(), u"Add Work Order"_qs);
    // Own order, not importing: six sections, the number fields inside "General Info".
    for (const char* key : {"customer", "vehicle", "goods", "route", "pricing", "arrival-notifications"})
        EXPECT_NE(named(u"work-order-section-"_qs + QString::fromLatin1(key)), nullptr) << key;
    EXPECT_EQ(visible<QWidget>(u"work-order-section-basics"_qs), nullptr);
    EXPECT_NE(named(u"work-order-section-customer"_qs)->findChild<QWidget*>(u"work-order-number-field"_qs), nullptr);
    EXPECT_NE(named(u"work-order-documents-after-save"_qs), nullptr) << "documents come after the first save";
    EXPECT_FALSE(named(u"work-order-send-to-driver"_qs)->isEnabled()) << "no driver with an app account";
    EXPECT_TRUE(named(u"work-order-generate-pdf"_qs)->isEnabled());
    page->editor().isSaving = true;
    page->editor().requestRebuild();
    ASSERT_TRUE(eventually([&] { return !named(u"work-order-generate-pdf"_qs)->isEnabled(); }))
        << "no second save while one runs";
    auto* save = named<QPushButton>(u"work-order-save"_qs);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_LE(testing::disabledIconOffOnSurface(save), 9) << "its icon fades with its label";
    page->editor().isSaving = false;
    page->editor().requestRebuild();
    ASSERT_TRUE(eventually([&] { return named(u"work-order-generate-pdf"_qs)->isEnabled(); }));
    auto* map = named<TileMapWidget>(u"work-order-route-map"_qs);
    ASSERT_NE(map, nullptr);
    EXPECT_GE(map->width(), 280);
    QWidget* railCard = named(u"desktop-work-order-map-width"_qs);
    ASSERT_NE(railCard, nullptr);
    EXPECT_TRUE(railCard->isAncestorOf(map)) << "the map sits in the rail's card";
    EXPECT_TRUE(waitUntil([&] { return tilesFake.tilesServed() > 0; })) << "the route map draws from the tile fake";

    // A new work order has nothing to ask about: Cancel leaves at once.
    EXPECT_FALSE(page->editor().hasUnsavedChanges());
    pictures(u"work-order-editor-wide-add"_qs);
    click(named(u"work-order-editor-cancel"_qs));
    ASSERT_TRUE(eventually([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations.last().first, u"/transport/work-orders"_qs);
}

// Below the application's typeface, sized in pixels, the title and the step heading stand above the
// body text, wide and narrow.
TEST_F(TripEditorScreenTest, TheTitleAndStepHeadingStandAboveTheBodyText)
{
    const QFont body = QApplication::font();
    ASSERT_GT(body.pixelSize(), 0) << "the application's typeface is sized in pixels";
    const int bodyPixels = QFontInfo(body).pixelSize();
    const struct {
        int width;
        const char* heading;
    } cases[] = {{1280, "work-order-editor-title"}, {599, "work-order-editor-title"}, {599, "mobile-work-order-step-heading"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.heading) + " at " + std::to_string(c.width));
        TripEditorPage* page = openPage(QSize(c.width, 900));
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        QLabel* heading = nullptr;
        ASSERT_TRUE(eventually([&] { return (heading = visible<QLabel>(QString::fromLatin1(c.heading))) != nullptr; }));
        EXPECT_GT(QFontInfo(heading->font()).pixelSize(), bodyPixels);
        EXPECT_TRUE(heading->font().bold());
        EXPECT_GT(heading->height(), QFontMetrics(body).height()) << "the heading is drawn whole, taller than a body line";
        closeOpenSurfaces(window.get());
        window.reset();
    }
}

// The stop cards are made before they join the form: they still read the screen's language.
TEST_F(TripEditorScreenTest, StopCardsFollowTheBulgarianScreen)
{
    for (const QSize size : {QSize(1280, 900), QSize(599, 900)}) {
        SCOPED_TRACE(size.width());
        TripEditorPage* page = openPage(size);
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        if (size.width() < 600) {
            click(named(u"mobile-work-order-step-route"_qs));
            ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-step-body-route"_qs) != nullptr; }));
        }
        AppStrings::setScope(window.get(), Language::bulgarian);
        // The form is built again for the language: the change schedules it at once, and ready() waits for it.
        ASSERT_TRUE(eventually([&] { return ready(page) && visible<QWidget>(u"trip-stops-section"_qs); }, 2000));
        // The form it replaced is gone and the new one laid out before its texts are read.
        ASSERT_TRUE(untilLaidOut(window.get()));
        auto* section = named(u"trip-stops-section"_qs);
        ASSERT_NE(section, nullptr);
        const auto text = [&](const QString& name) -> QString {
            QWidget* w = section->findChild<QWidget*>(name);
            if (auto* label = qobject_cast<QLabel*>(w))
                return label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                return button->text();
            if (auto* combo = qobject_cast<QComboBox*>(w))
                return combo->itemText(combo->findData(int(ActivityType::loading)));
            return u"<missing>"_qs;
        };
        const auto placeholder = [&](const QString& name) {
            auto* edit = section->findChild<QLineEdit*>(name);
            return edit ? edit->placeholderText() : u"<missing>"_qs;
        };
        const struct {
            QString shown;
            QString expected;
        } cases[] = {
            {text(u"activity-title"_qs), u"Дейност 1"_qs},
            {text(u"activity-type"_qs), u"Товарене"_qs},
            {text(u"activity-add-note"_qs), u"Добави бележка"_qs},
            {text(u"activity-company-label"_qs), u"Име на компанията"_qs},
            {placeholder(u"companyNameInput"_qs), u"Въведете име на компанията (по избор)"_qs},
            {text(u"activity-address-label"_qs), u"Адрес"_qs},
            {placeholder(u"addressSearchInput"_qs), u"Търсене на адрес"_qs},
            {text(u"activity-appointment-block-label"_qs), u"Час на посещение"_qs},
            {text(u"add_activity_button"_qs), u"+  Добави дейност"_qs},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.shown, c.expected);
        closeOpenSurfaces(window.get());
        window.reset();
    }
}

TEST_F(TripEditorScreenTest, ForwarderSwitchAddsBasicsAndMovesTheOrderingParty)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    type(u"work-order-supplier-field"_qs, u"Novo Transport OOD"_qs);
    type(u"work-order-supplier-contact-name"_qs, u"Maria"_qs);
    EXPECT_EQ(account->read(editorCustomerNameProvider), u"Novo Transport OOD"_qs);

    named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return named(u"work-order-section-basics"_qs) != nullptr; }));
    EXPECT_TRUE(account->read(editorIsForwarderProvider));
    EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-field"_qs)->text(), u"Novo Transport OOD"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-contact-name"_qs)->text(), u"Maria"_qs);
    EXPECT_TRUE(named<QLineEdit>(u"work-order-carrier-field"_qs)->text().isEmpty());
    EXPECT_NE(named(u"work-order-carrier-price"_qs), nullptr) << "a forwarded order prices both sides";
    pictures(u"work-order-editor-wide-forwarder"_qs);

    named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return visible<QWidget>(u"work-order-section-basics"_qs) == nullptr; }));
    EXPECT_FALSE(account->read(editorIsForwarderProvider));
    EXPECT_EQ(account->read(editorCustomerNameProvider), u"Novo Transport OOD"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-contact-name"_qs)->text(), u"Maria"_qs);
}

TEST_F(TripEditorScreenTest, EditLoadsSavesAndReopensWithTheValues)
{
    const Trip saved = createSaved("E-100");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-editor-wide"_qs) != nullptr; }));
    EXPECT_EQ(named<QLabel>(u"work-order-editor-title"_qs)->text(), u"Edit Work Order"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-field"_qs)->text(), u"Acme Logistics"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-truck-field"_qs)->text(), u"CB 4321 KT"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-driver-field"_qs)->text(), u"Stoyan Petrov"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-number-input"_qs)->text(), u"E-100"_qs);
    EXPECT_FALSE(page->editor().hasUnsavedChanges());
    auto* map = named<TileMapWidget>(u"work-order-route-map"_qs);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->markers().size(), 2) << "Sofia and Varna on the map";
    ASSERT_EQ(map->polylines().size(), 1) << "the saved leg drawn";
    EXPECT_EQ(map->polylines()[0].points.size(), 3);
    pictures(u"work-order-editor-wide-edit"_qs);

    // Per-kilometre price and custom payment days, then Save.
    auto* pricingType = named<QComboBox>(u"work-order-pricing-method"_qs);
    ASSERT_NE(pricingType, nullptr);
    pricingType->setCurrentIndex(1);
    emit pricingType->activated(1);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-pricing-distance"_qs) != nullptr; }));
    type(u"work-order-pricing-distance"_qs, u"420"_qs);
    type(u"work-order-kilometer-rate"_qs, u"1,5"_qs);
    EXPECT_EQ(named<QLabel>(u"work-order-price-total"_qs)->text(), u"Total price (EUR): 630.00 EUR"_qs);
    auto* terms = named(u"work-order-payment-terms"_qs)->findChild<QComboBox*>();
    terms->setCurrentIndex(terms->findData(u"custom"_qs));
    emit terms->activated(terms->currentIndex());
    QCoreApplication::processEvents();
    type(u"work-order-custom-payment-days"_qs, u"21"_qs);
    type(u"work-order-truck-field"_qs, u"CB 9000 XX"_qs);
    EXPECT_TRUE(page->editor().hasUnsavedChanges());

    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); })) << "a successful save leaves the editor";
    repository->invalidateAll();
    const std::optional<Trip> stored = runTask(repository->fetchTrip(saved.id, true));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->truckPlateNumber, u"CB 9000 XX"_qs);
    ASSERT_TRUE(stored->pricingConfiguration);
    EXPECT_EQ(stored->pricingConfiguration->pricingType, PricingType::kilometerBased);
    EXPECT_DOUBLE_EQ(stored->pricingConfiguration->totalKilometers, 420);
    EXPECT_DOUBLE_EQ(stored->pricingConfiguration->pricePerKilometer, 1.5);
    EXPECT_EQ(stored->paymentTermDays, 21);

    // Reopened: everything is back.
    window.reset();
    navigations.clear();
    TripEditorPage* again = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(again); }));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-pricing-distance"_qs) != nullptr; }));
    EXPECT_EQ(named<QLineEdit>(u"work-order-truck-field"_qs)->text(), u"CB 9000 XX"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-pricing-distance"_qs)->text(), u"420"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-custom-payment-days"_qs)->text(), u"21"_qs);
}

// Invoicing completes the open work order on the backend: the editor takes that revision, and its
// next save goes through instead of being refused as someone else's change.
TEST_F(TripEditorScreenTest, TheEditorTakesTheRevisionItsInvoicingWrote)
{
    const Trip saved = createSaved("E-140");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    const Instant before = page->editor().keptTrip->updatedAt;
    runTask(account->read(tripsRepositoryProvider).completeInvoicedWorkOrders({saved.id}));
    EXPECT_TRUE(waitUntil([&] { return page->editor().keptTrip && page->editor().keptTrip->updatedAt != before; }));
    EXPECT_EQ(page->editor().keptTrip->status, u"completed"_qs);
    type(u"work-order-truck-field"_qs, u"CB 9000 XX"_qs);
    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty() || !message().isEmpty(); }));
    EXPECT_NE(message(), u"This work order was changed by someone else. Reload it before saving."_qs);
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); })) << message().toStdString();
    repository->invalidateAll();
    const std::optional<Trip> stored = runTask(repository->fetchTrip(saved.id, true));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->truckPlateNumber, u"CB 9000 XX"_qs);
}

// A saved work order's stops can be marked done in the editor; the tick stays in the form until
// Save, which writes it with the rest of the work order. A new work order offers no such box.
TEST_F(TripEditorScreenTest, ASavedWorkOrdersStopIsMarkedCompleteAndSavedWithIt)
{
    const auto stopBoxes = [&] {
        QList<QCheckBox*> shown;
        QWidget* section = visible<QWidget>(u"trip-stops-section"_qs);
        if (section)
            for (QCheckBox* box : section->findChildren<QCheckBox*>(u"activity-completed"_qs))
                if (box->isVisibleTo(window.get()))
                    shown.append(box);
        return shown;
    };

    TripEditorPage* fresh = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(fresh); }));
    ASSERT_TRUE(eventually([&] { return named(u"activity-type"_qs) != nullptr; }));
    EXPECT_TRUE(stopBoxes().isEmpty()) << "an unsaved work order has no completion box";
    closeOpenSurfaces(window.get());
    window.reset();

    const Trip saved = createSaved("E-120");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return stopBoxes().size() == 2; }));
    QCheckBox* first = stopBoxes()[0];
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(first->toolTip(), u"Mark Complete"_qs);
    click(first);
    ASSERT_TRUE(eventually([&] { return page->editor().hasUnsavedChanges(); })) << "the tick is an edit of the form";
    ASSERT_TRUE(eventually([&] { return stopBoxes().size() == 2 && stopBoxes()[0]->isChecked(); }));
    EXPECT_EQ(stopBoxes()[0]->toolTip(), u"Completed"_qs);
    EXPECT_FALSE(stopBoxes()[1]->isChecked());
    const auto storedValue = [&](int stop, const char* key) {
        return seed.value(u"select activities -> %1 ->> '%2' from public.trips where id = $1::uuid"_qs.arg(stop).arg(QLatin1String(key)),
                          nlohmann::json::array({saved.id.toStdString()}))
            .value_or(u"<none>"_qs);
    };
    const auto storedFlag = [&](int stop) { return storedValue(stop, "isCompleted"); };
    EXPECT_NE(storedFlag(0), u"true"_qs) << "nothing is written before Save";

    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); })) << "a successful save leaves the editor";
    EXPECT_EQ(storedFlag(0), u"true"_qs);
    EXPECT_NE(storedFlag(1), u"true"_qs);
    EXPECT_NE(storedValue(0, "completed_at"), u"<none>"_qs) << "the stop keeps when it was done";
    EXPECT_EQ(storedValue(1, "completed_at"), u"<none>"_qs);
    repository->invalidateAll();
    const std::optional<Trip> stored = runTask(repository->fetchTrip(saved.id, true));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->activities.size(), 2);
    EXPECT_TRUE(stored->activities[0].isCompleted);
    EXPECT_FALSE(stored->activities[1].isCompleted);

    // Reopened, the stop shows done and can be cleared again the same way.
    window.reset();
    navigations.clear();
    TripEditorPage* again = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(again); }));
    ASSERT_TRUE(eventually([&] { return stopBoxes().size() == 2 && stopBoxes()[0]->isChecked(); }));
    panelPictures(u"work-order-editor-stops-completed"_qs, u"trip-stops-section"_qs);
    ASSERT_TRUE(eventually([&] { return stopBoxes().size() == 2; }));
    click(stopBoxes()[0]);
    ASSERT_TRUE(eventually([&] { return again->editor().hasUnsavedChanges(); }));
    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); }));
    EXPECT_NE(storedFlag(0), u"true"_qs);
    EXPECT_EQ(storedValue(0, "completed_at"), u"<none>"_qs) << "a reopened stop has no time of completion";
}

// Each stop's button that assigns goods lies where the user sees it: scrolled to, the widget at its
// centre is the button itself, never the section below it; also once goods are added and assigned
// while the editor is open, which makes the stops' panels grow.
TEST_F(TripEditorScreenTest, EachStopsAssignButtonIsUncoveredAtEveryWideWidth)
{
    TripSaveValues v = valuesFor("Acme Logistics", "2026-12-22T08:00:00", "CB 4321 KT");
    Goods pallets{};
    pallets.id = u"g-1"_qs;
    pallets.quantity = 33;
    pallets.type = GoodsType::palletized;
    pallets.weight = 12000;
    v.goods = QList<Goods>{pallets};
    v.stops[0].assignedGoodsIds = QList<QString>{u"g-1"_qs};
    const Trip saved = runTask(repository->createTripWithNumber(v, u"A-1"_qs));
    const auto checkButtons = [&](const char* when) {
        SCOPED_TRACE(when);
        auto* scroll = named<QScrollArea>(u"work-order-sections"_qs);
        ASSERT_NE(scroll, nullptr);
        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>(u"stop-goods-assign"_qs);
        ASSERT_EQ(buttons.size(), 2);
        for (QPushButton* button : buttons) {
            scroll->ensureWidgetVisible(button, 0, 40);
            QCoreApplication::processEvents();
            ASSERT_TRUE(button->isVisibleTo(window.get()));
            const QPoint centre = button->mapTo(window.get(), button->rect().center());
            QWidget* hit = window->childAt(centre);
            EXPECT_TRUE(hit == button || button->isAncestorOf(hit))
                << "at the centre of " << button->text().toStdString() << ": "
                << (hit ? hit->objectName().toStdString() + " (" + hit->metaObject()->className() + ")" : "nothing");
        }
    };
    for (const QSize size : {QSize(1280, 900), QSize(1024, 768), QSize(900, 768), QSize(700, 768), QSize(600, 768)}) {
        SCOPED_TRACE(size.width());
        TripEditorPage* page = openPage(size, {saved.id, false, false});
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        ASSERT_TRUE(eventually([&] { return window->findChildren<QPushButton*>(u"stop-goods-assign"_qs).size() == 2; }));
        // The layouts the loaded stops asked for are done before the buttons are hit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        checkButtons("as loaded");
        Goods boxes = pallets;
        for (int i = 2; i <= 4; ++i) {
            boxes.id = u"g-"_qs + QString::number(i);
            boxes.quantity = i;
            addGoodsLine(*account, boxes);
            assignGoodsToStop(account->read(routeDraftProvider), 1, boxes.id);
        }
        ASSERT_TRUE(eventually([&] { return window->findChildren<QWidget*>(u"stop-goods-chip"_qs).size() == 4; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        checkButtons("with goods added and assigned");
        closeOpenSurfaces(window.get());
        window.reset();
    }
}

TEST_F(TripEditorScreenTest, LeavingWithUnsavedChangesAsks)
{
    const Trip saved = createSaved("E-200");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-driver-field"_qs) != nullptr; }));
    type(u"work-order-driver-field"_qs, u"Ivan"_qs);
    ASSERT_TRUE(page->editor().hasUnsavedChanges());

    auto answer = [](const char* button) {
        QWidget* question = eventuallyShown<QWidget>(u"unsavedChangesDialog"_qs);
        EXPECT_NE(question, nullptr);
        if (question)
            click(question->findChild<QPushButton*>(QString::fromLatin1(button)));
    };
    page->requestLeave();
    answer("unsavedKeepEditing");
    QCoreApplication::processEvents();
    EXPECT_TRUE(navigations.isEmpty()) << "keep editing stays";
    EXPECT_EQ(named<QLineEdit>(u"work-order-driver-field"_qs)->text(), u"Ivan"_qs);

    // A save that the server refuses (the number another work order has) keeps the editor, which
    // is no longer busy once that save ended and asks again on the next leave.
    createSaved("E-201");
    type(u"work-order-number-input"_qs, u"E-201"_qs);
    page->requestLeave();
    answer("unsavedSave");
    ASSERT_TRUE(waitUntil([&] { return !page->guard()->isDeciding() && ready(page); }));
    EXPECT_TRUE(navigations.isEmpty()) << "a refused save stays";
    type(u"work-order-number-input"_qs, u"E-200"_qs);

    page->requestLeave();
    answer("unsavedSave");
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations.size(), 1) << "the save leaves once";
    repository->invalidateAll();
    EXPECT_EQ(runTask(repository->fetchTrip(saved.id, true))->driverName, u"Ivan"_qs);

    window.reset();
    navigations.clear();
    TripEditorPage* again = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(again); }));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-driver-field"_qs) != nullptr; }));
    type(u"work-order-driver-field"_qs, u"Someone else"_qs);
    again->requestLeave();
    answer("unsavedDiscard");
    ASSERT_TRUE(eventually([&] { return !navigations.isEmpty(); }));
    repository->invalidateAll();
    EXPECT_EQ(runTask(repository->fetchTrip(saved.id, true))->driverName, u"Ivan"_qs) << "discarded";
}

// A stop left without its address: each save for the driver or with the PDF asks first, Cancel
// saves nothing, and "Save anyway" stores the work order without that stop.
TEST_F(TripEditorScreenTest, SavesForTheDriverOrWithThePdfAskAboutIncompleteStops)
{
    RecordingOpener opener;
    pageOpener = &opener;
    const Trip saved = createSaved("E-210");
    seed.exec(u"update public.companies set driver_app_enabled = true where id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    runTask(account->read(companyControllerProvider).load());
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    Worker driver = runTask(account->read(workersRepositoryProvider).createWorker(u"Ivan Petrov"_qs, u"Driver"_qs, std::nullopt, u"+359 877 1"_qs));
    driver.userId = u"driver-user"_qs;
    EXPECT_FALSE(named(u"work-order-send-to-driver"_qs)->isEnabled());
    account->set(editorDriverProvider, std::optional<Worker>(driver));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-send-to-driver"_qs)->isEnabled(); })) << "the picked linked driver can be sent to";
    ASSERT_TRUE(eventually([&] { return named(u"add_activity_button"_qs) != nullptr; }));
    click(named(u"add_activity_button"_qs));
    ASSERT_TRUE(eventually([&] { return page->editor().hasUnsavedChanges(); }));

    const auto shownQuestion = [&]() -> IncompleteActivitiesDialog* {
        for (IncompleteActivitiesDialog* d : childrenOfType<IncompleteActivitiesDialog>(window.get()))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    const auto question = [&]() -> IncompleteActivitiesDialog* {
        eventually([&] { return shownQuestion() != nullptr; }, 4000);
        return shownQuestion();
    };
    for (const char* action : {"work-order-send-to-driver", "work-order-copy-instructions", "work-order-generate-pdf", "work-order-email"}) {
        const QString name = QString::fromLatin1(action);
        ASSERT_TRUE(eventually([&] { return named(name) && named(name)->isEnabled(); })) << action;
        click(named(name));
        IncompleteActivitiesDialog* asked = question();
        ASSERT_NE(asked, nullptr) << action << " saves without asking";
        EXPECT_NE(asked->findChild<QWidget*>(u"incomplete-activity-2"_qs), nullptr) << "the third stop is named";
        click(asked->findChild<QPushButton*>(u"incomplete-activities-cancel"_qs));
        ASSERT_TRUE(eventually([&] { return !page->editor().isSaving && shownQuestion() == nullptr; })) << action;
        repository->invalidateAll();
        EXPECT_EQ(runTask(repository->fetchTrip(saved.id, true))->updatedAt, saved.updatedAt) << action << ": Cancel saves nothing";
    }
    EXPECT_TRUE(publishedRoutes.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());

    click(named(u"work-order-send-to-driver"_qs));
    IncompleteActivitiesDialog* asked = question();
    ASSERT_NE(asked, nullptr);
    click(asked->findChild<QPushButton*>(u"incomplete-activities-save"_qs));
    QStringList said;
    const bool published = eventually([&] {
        if (!message().isEmpty() && (said.isEmpty() || said.last() != message()))
            said.append(message());
        return !publishedRoutes.isEmpty();
    }, 10000);
    ASSERT_TRUE(published) << said.join(u" | "_qs).toStdString();
    repository->invalidateAll();
    const std::optional<Trip> stored = runTask(repository->fetchTrip(saved.id, true));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->activities.size(), 2) << "the stop without its address is left out";
}

TEST_F(TripEditorScreenTest, FailedLoadOffersRetryAndBack)
{
    TripEditorPage* page = openPage(QSize(1280, 900), {u"00000000-0000-0000-0000-0000000000aa"_qs, false, false});
    ASSERT_TRUE(eventually([&] { return named(u"work-order-load-error"_qs) != nullptr; }, 20000));
    EXPECT_FALSE(named<QLabel>(u"work-order-load-error-text"_qs)->text().isEmpty());
    EXPECT_FALSE(page->editor().hasUnsavedChanges()) << "nothing to ask about after a failed load";
    pictures(u"work-order-editor-load-error"_qs);
    // A new language makes the error view again, and its title and buttons get the height they need.
    AppStrings::setScope(window.get(), Language::bulgarian);
    ASSERT_TRUE(eventually([&] {
        auto* retry = named<QPushButton>(u"work-order-load-retry"_qs);
        return retry && retry->text() == u"Опитай отново"_qs;
    }));
    ASSERT_TRUE(untilLaidOut(window.get()));
    for (const QLabel* label : named(u"work-order-load-error"_qs)->findChildren<QLabel*>()) {
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    for (const QPushButton* button : named(u"work-order-load-error"_qs)->findChildren<QPushButton*>())
        EXPECT_GE(button->height(), button->sizeHint().height()) << button->text().toStdString();
    AppStrings::setScope(window.get(), Language::english);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-load-error"_qs) != nullptr; }));

    click(named(u"work-order-load-retry"_qs));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-load-error"_qs) != nullptr && !page->editor().isInitializing; }, 20000));
    click(named(u"work-order-load-back"_qs));
    ASSERT_TRUE(eventually([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations.last().first, u"/transport/work-orders"_qs);
}

// A work order that could not be read, then Retry pressed twice quickly once it is there again:
// the form shows, not the load error of the first press that the second overtook.
TEST_F(TripEditorScreenTest, TwoQuickRetriesEndOnTheLoadedForm)
{
    const Trip saved = createSaved("E-220");
    const QString elsewhere = seed.createCompany(u"Elsewhere Transport"_qs);
    const auto moveRow = [&](const QString& company) {
        seed.exec(u"update public.trips set company_id = $2::uuid where id = $1::uuid"_qs,
            nlohmann::json::array({saved.id.toStdString(), company.toStdString()}));
    };
    moveRow(elsewhere);
    repository->invalidateAll();
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(eventually([&] { return named(u"work-order-load-error"_qs) != nullptr && !page->editor().isInitializing; }, 20000));
    moveRow(companyId);
    QPointer<QWidget> retry = named(u"work-order-load-retry"_qs);
    ASSERT_FALSE(retry.isNull());
    click(retry);
    if (retry)
        click(retry);
    ASSERT_TRUE(waitUntil([&] { return ready(page) && !page->editor().isInitializing; }));
    // Time for a load error to show over the loaded form: none may.
    QTest::qWait(200);
    EXPECT_EQ(visible<QWidget>(u"work-order-load-error"_qs), nullptr) << "the load error over a loaded form";
    EXPECT_NE(named(u"work-order-editor-wide"_qs), nullptr);
    EXPECT_FALSE(page->editor().loadFailureText.has_value());
    EXPECT_EQ(named<QLineEdit>(u"work-order-number-input"_qs)->text(), u"E-220"_qs);
}

TEST_F(TripEditorScreenTest, NarrowStepperWalksTheFiveSteps)
{
    TripEditorPage* page = openPage(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-stepper"_qs) != nullptr; }));
    EXPECT_EQ(visible<QWidget>(u"work-order-editor-wide"_qs), nullptr);
    EXPECT_EQ(named<QLabel>(u"work-order-editor-title"_qs)->text(), u"New work order"_qs);
    for (const char* key : {"basics", "customer", "vehicle", "route", "pricing"})
        EXPECT_NE(named(u"mobile-work-order-step-"_qs + QString::fromLatin1(key)), nullptr) << key;
    EXPECT_EQ(named<QLabel>(u"mobile-work-order-step-heading"_qs)->text(), u"Basics"_qs);
    EXPECT_EQ(named<QLabel>(u"mobile-work-order-step-position"_qs)->text(), u"1 of 5"_qs);
    EXPECT_EQ(named(u"mobile-work-order-step-pricing"_qs)->toolTip(), u"Step 5 of 5: Pricing"_qs);
    EXPECT_FALSE(window->findChild<QAction*>(u"mobile-work-order-send-to-driver"_qs)->isEnabled()) << "no driver picked";
    EXPECT_EQ(named<QPushButton>(u"mobile-work-order-back"_qs)->text(), u"Cancel"_qs);
    {
        // Cancel takes one part of the row, Continue two, apart from each other.
        auto* back = named<QPushButton>(u"mobile-work-order-back"_qs);
        auto* forward = named<QPushButton>(u"mobile-work-order-continue"_qs);
        EXPECT_TRUE(untilLaidOut(window.get()));
        EXPECT_NEAR(forward->width(), 2 * back->width(), 2);
        EXPECT_GE(forward->x() - back->geometry().right(), 8);
    }
    pictures(u"work-order-editor-narrow-basics"_qs);
    // The bar's icon buttons keep their square under the app's style sheet, whose tool buttons are larger.
    for (const QString& name : {u"mobile-work-order-email"_qs, u"mobile-work-order-more"_qs})
        EXPECT_EQ(named(name)->size(), QSize(48, 48)) << name.toStdString();

    const char* steps[] = {"customer", "vehicle", "route", "pricing"};
    for (const char* key : steps) {
        click(named(u"mobile-work-order-continue"_qs));
        ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-step-body-"_qs + QString::fromLatin1(key)) != nullptr; })) << key;
        pictures(u"work-order-editor-narrow-"_qs + QString::fromLatin1(key));
        if (QLatin1String(key) == QLatin1String("route")) {
            // The stops' headers, with Bulgarian's longer labels, leave the step as wide as the window.
            AppStrings::setScope(window.get(), Language::bulgarian);
            ASSERT_TRUE(eventually([&] { return formBuilt(); }, 20000));
            ASSERT_TRUE(untilLaidOut(window.get()));
            QWidget* step = visible<QWidget>(u"work-order-route-step"_qs);
            ASSERT_NE(step, nullptr);
            for (QWidget* w = step; w; w = w->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << area->objectName().toStdString();
                }
            }
            AppStrings::setScope(window.get(), Language::english);
            ASSERT_TRUE(eventually([&] { return formBuilt(); }, 20000));
        }
    }
    EXPECT_EQ(named<QPushButton>(u"mobile-work-order-continue"_qs)->text(), u"Create Trip"_qs);
    EXPECT_EQ(named<QLabel>(u"mobile-work-order-step-position"_qs)->text(), u"5 of 5"_qs);

    // The header jumps straight to a step; a new work order offers no PDF or invoice action.
    click(named(u"mobile-work-order-step-vehicle"_qs));
    ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-step-body-vehicle"_qs) != nullptr; }));
    EXPECT_EQ(window->findChild<QAction*>(u"mobile-work-order-generate-pdf"_qs), nullptr);

    // Widening shows the sections again with the same values.
    type(u"work-order-truck-field"_qs, u"CB 5555 NN"_qs);
    window->resize(1280, 900);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-editor-wide"_qs) != nullptr; }));
    EXPECT_EQ(named<QLineEdit>(u"work-order-truck-field"_qs)->text(), u"CB 5555 NN"_qs);
}

// The narrow vehicle step, once laid out, stands in one state: a picture taken a turn of the event
// loop later is the same, and its fields keep their places, in every theme and language.
TEST_F(TripEditorScreenTest, TheNarrowVehicleStepDrawsTheSameOnEveryPaint)
{
    TripEditorPage* page = openPage(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    click(named(u"mobile-work-order-step-vehicle"_qs));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-vehicle-fields"_qs) != nullptr; }));
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        ASSERT_TRUE(eventually([&] { return formBuilt() && visible(u"work-order-vehicle-fields"_qs) != nullptr; }, 20000));
        ASSERT_TRUE(untilLaidOut(window.get())) << suffix.toStdString();
        QWidget* fields = visible(u"work-order-vehicle-fields"_qs);
        ASSERT_NE(fields, nullptr) << suffix.toStdString();
        const auto places = [&] {
            QList<QRect> rects{QRect(fields->mapTo(window.get(), QPoint()), fields->size())};
            for (const QWidget* part : fields->findChildren<QWidget*>())
                rects.append(part->isVisibleTo(window.get()) ? QRect(part->mapTo(window.get(), QPoint()), part->size()) : QRect());
            return rects;
        };
        for (int paint = 0; paint < 3; ++paint) {
            const QImage before = window->grab().toImage();
            const QList<QRect> placed = places();
            QCoreApplication::processEvents();
            EXPECT_EQ(places(), placed) << suffix.toStdString() << " paint " << paint;
            EXPECT_TRUE(window->grab().toImage() == before) << suffix.toStdString() << " paint " << paint;
        }
    });
}

TEST_F(TripEditorScreenTest, NarrowEditOffersPdfAndSaveChanges)
{
    const Trip saved = createSaved("E-300");
    TripEditorPage* page = openPage(QSize(599, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-stepper"_qs) != nullptr; }));
    EXPECT_EQ(named<QLabel>(u"work-order-editor-title"_qs)->text(), u"Edit Work Order"_qs);
    auto* pdf = window->findChild<QAction*>(u"mobile-work-order-generate-pdf"_qs);
    ASSERT_NE(pdf, nullptr);
    EXPECT_TRUE(pdf->isEnabled());
    click(named(u"mobile-work-order-step-pricing"_qs));
    ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-step-body-pricing"_qs) != nullptr; }));
    EXPECT_EQ(named<QPushButton>(u"mobile-work-order-continue"_qs)->text(), u"Save Changes"_qs);
    pictures(u"work-order-editor-narrow-edit-pricing"_qs);
}

// The currency: compact in the wide pricing card's header, a labelled field above the prices on
// the narrow pricing step; choosing one changes the currency and no amount.
TEST_F(TripEditorScreenTest, TheCurrencyStandsInThePricingHeaderOrAboveThePrices)
{
    const Trip saved = createSaved("E-301");
    for (const int width : {1280, 599}) {
        SCOPED_TRACE(width);
        TripEditorPage* page = openPage(QSize(width, 900), {saved.id, false, false});
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        QWidget* host = nullptr;
        if (width == 599) {
            click(named(u"mobile-work-order-step-pricing"_qs));
            ASSERT_TRUE(eventually([&] { return (host = named(u"mobile-work-order-step-body-pricing"_qs)) != nullptr; }));
        } else {
            host = named(u"work-order-section-pricing"_qs);
        }
        ASSERT_NE(host, nullptr);
        QList<WorkOrderCurrencySelector*> shown;
        for (auto* selector : host->findChildren<WorkOrderCurrencySelector*>())
            if (selector->isVisibleTo(window.get()))
                shown.append(selector);
        ASSERT_EQ(shown.size(), 1) << "one selector in each layout";
        QWidget* box = shown[0]->findChild<QWidget*>(u"work-order-currency-selector"_qs);
        ASSERT_NE(box, nullptr);
        if (width == 1280) {
            EXPECT_EQ(box->width(), 88) << "compact, in the header";
            EXPECT_LT(box->mapTo(host, QPoint()).y(), 80);
        } else {
            EXPECT_EQ(shown[0]->width(), 104);
            auto* total = named(u"work-order-price-total"_qs);
            ASSERT_NE(total, nullptr);
            EXPECT_LT(box->mapTo(window.get(), QPoint()).y(), total->mapTo(window.get(), QPoint()).y()) << "above the prices";
        }
        const PricingConfiguration before = account->read(editorPricingProvider);
        const QString next = before.currency == u"BGN"_qs ? u"EUR"_qs : u"BGN"_qs;
        QComboBox* combo = shown[0]->box();
        combo->setCurrentIndex(combo->findText(next));
        emit combo->activated(combo->currentIndex());
        const PricingConfiguration after = account->read(editorPricingProvider);
        EXPECT_EQ(after.currency, next);
        EXPECT_EQ(after.ratePrice, before.ratePrice);
        EXPECT_EQ(after.calculatedTotal, before.calculatedTotal);
        // The price's label names the chosen currency, as the total under it does.
        auto* price = named<QLineEdit>(u"work-order-fixed-price"_qs);
        ASSERT_NE(price, nullptr);
        auto* label = price->parentWidget()->findChild<QLabel*>(u"editor-field-block-label"_qs, Qt::FindDirectChildrenOnly);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), u"Total price ("_qs + next + u')');
        if (width == 1280)
            panelPictures(u"work-order-editor-pricing-currency"_qs, u"work-order-section-pricing"_qs);
        else
            pictures(u"work-order-editor-pricing-currency-narrow"_qs);
        window.reset();
    }
}

// The route step: a new stop has its texts before its card is drawn, a removed one leaves the
// lists as they were, and a newly chosen customer reaches the stops without a rebuild.
TEST_F(TripEditorScreenTest, TheRouteStepKeepsItsStopTextsAndFollowsTheCustomer)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    RouteStepColumn* column = named<RouteStepColumn>(u"work-order-route-step"_qs);
    ASSERT_NE(column, nullptr);
    RouteDraftController& draft = account->read(routeDraftProvider);
    const qsizetype before = draft.rows().size();
    click(named(u"add_activity_button"_qs));
    ASSERT_TRUE(eventually([&] { return draft.rows().size() == before + 1; }));
    EXPECT_GE(page->editor().stopAddressTexts.size(), before + 1);
    EXPECT_GE(page->editor().stopCompanyNameTexts.size(), before + 1);
    const qsizetype grown = page->editor().stopAddressTexts.size();
    // A row that leaves the draft by another way: the step itself shortens nothing.
    draft.removeRow(int(draft.rows().size()) - 1);
    ASSERT_TRUE(eventually([&] { return draft.rows().size() == before; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->editor().stopAddressTexts.size(), grown);

    column = named<RouteStepColumn>(u"work-order-route-step"_qs);
    ASSERT_NE(column, nullptr);
    Customer customer{};
    customer.id = u"customer-7"_qs;
    customer.name = u"Acme"_qs;
    account->set(editorCustomerProvider, std::optional<Customer>(customer));
    EXPECT_EQ(column->stops()->customerId(), std::optional<QString>(u"customer-7"_qs));
}

TEST_F(TripEditorScreenTest, DriverPdfsAreSharedOnlyIntoTheChosenFolder)
{
    UrlCapture catcher({u"file"_qs});
    QTemporaryDir dir;
    DriverShareRequest request;
    request.pdfs.bulgarian = "%PDF-bg";
    request.pdfs.english = "%PDF-en";
    request.pdfs.bulgarianFileName = u"Driver_Order_E-1_BG.pdf"_qs;
    request.pdfs.englishFileName = u"Driver_Order_E-1_EN.pdf"_qs;
    auto window = makeWindow(QSize(400, 300));
    QPointer<QWidget> context(window.get());

    EXPECT_EQ(runTask(shareDriverPdfsToFolder(context, [&](QWidget*) { return std::optional<QString>(dir.path()); }, request)),
        DriverShareResult::shared);
    EXPECT_TRUE(QFile::exists(dir.filePath(u"Driver_Order_E-1_BG.pdf"_qs)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"Driver_Order_E-1_EN.pdf"_qs)));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QDir(dir.path()).absolutePath())) << "the folder is opened";

    EXPECT_EQ(runTask(shareDriverPdfsToFolder(context, [](QWidget*) { return std::optional<QString>(); }, request)),
        DriverShareResult::dismissed);
    EXPECT_EQ(runTask(shareDriverPdfsToFolder(context, {}, request)), DriverShareResult::unavailable);
    DriverShareRequest escaping = request;
    escaping.pdfs.englishFileName = u"../Driver_Order_E-1_EN.pdf"_qs;
    EXPECT_EQ(runTask(shareDriverPdfsToFolder(context, [&](QWidget*) { return std::optional<QString>(dir.path()); }, escaping)),
        DriverShareResult::unavailable);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath(u"../Driver_Order_E-1_EN.pdf"_qs)));

    // The English one cannot be written (a folder holds its name): the Bulgarian one stays and
    // the outcome names both.
    QTemporaryDir blocked;
    ASSERT_TRUE(QDir(blocked.path()).mkdir(u"Driver_Order_E-1_EN.pdf"_qs));
    const DriverShareOutcome partly = runTask(shareDriverPdfsToFolder(context, [&](QWidget*) { return std::optional<QString>(blocked.path()); }, request));
    EXPECT_EQ(partly.result, DriverShareResult::partlyShared);
    EXPECT_EQ(partly.written, QStringList{u"Driver_Order_E-1_BG.pdf"_qs});
    EXPECT_EQ(partly.failed, QStringList{u"Driver_Order_E-1_EN.pdf"_qs});
    EXPECT_TRUE(QFile::exists(QDir(blocked.path()).filePath(u"Driver_Order_E-1_BG.pdf"_qs)));
}

// A forwarded order's two last-used prices stand side by side above their fields: in Bulgarian's
// longer words, at the editor's width on the window's least width, each chip is cut rather than
// pushing the section past the editor's column.
TEST_F(TripEditorScreenTest, ForwardedLastUsedPricesFitTheColumnInBulgarian)
{
    const Customer supplier = addCustomer("Rila Freight", "BG111222333", {});
    const Customer carrier = addCustomer("Vitosha Trans", "BG444555666", {});
    RoutePriceHistoryService& history = account->read(routePriceHistoryRepositoryProvider);
    for (const auto& [role, id, price] : {std::tuple{u"supplier"_qs, supplier.id, 2400.0}, std::tuple{u"carrier"_qs, carrier.id, 1850.0}}) {
        PricingConfiguration earlier = PricingConfiguration::jsonDefaults();
        earlier.ratePrice = price;
        earlier.calculatedTotal = price;
        runTask(history.recordPrice(role, id, u"Varna"_qs, u"Sofia"_qs, earlier, {u"Sofia"_qs, u"Varna"_qs}));
    }
    TripEditorPage* page = openPage(QSize(1024, 768));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    account->set(editorIsForwarderProvider, true);
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    account->set(editorSupplierProvider, std::optional<Customer>(supplier));
    account->set(editorCustomerProvider, std::optional<Customer>(carrier));
    RouteDraftController& draft = account->read(routeDraftProvider);
    draft.editStopAddressText(0, u"Sofia"_qs);
    draft.editStopAddressText(1, u"Varna"_qs);
    const QStringList chips{u"supplier-route-price-suggestion"_qs, u"carrier-route-price-suggestion"_qs};
    const auto bothShown = [&](const QString& lastUsed) {
        return std::all_of(chips.begin(), chips.end(), [&](const QString& name) {
            auto* chip = visible<QPushButton>(name);
            return chip && chip->text().startsWith(lastUsed);
        });
    };
    ASSERT_TRUE(eventually([&] { return bothShown(u"Last used: "_qs); }, 4000));
    AppStrings::setScope(window.get(), Language::bulgarian);
    ASSERT_TRUE(eventually([&] { return ready(page) && bothShown(u"Последно използвана: "_qs); }, 4000));
    ASSERT_TRUE(untilLaidOut(window.get()));

    auto* sections = named<QScrollArea>(u"work-order-sections"_qs);
    ASSERT_NE(sections, nullptr);
    EXPECT_LE(sections->widget()->width(), sections->viewport()->width());
    for (const QString& name : chips) {
        auto* chip = visible<QPushButton>(name);
        EXPECT_LE(chip->mapTo(sections->viewport(), chip->rect().topRight()).x(), sections->viewport()->width()) << name.toStdString();
    }
    panelPictures(u"work-order-editor-forwarder-suggestions"_qs, u"work-order-price-fields"_qs);
}

// Pricing: the price last used on the route for the chosen customer is offered as a chip that
// fills the fixed price; per-kilometre pricing takes the calculated route's kilometres until the
// user types a distance of their own.
TEST_F(TripEditorScreenTest, PricingOffersTheLastUsedPriceAndTheRouteKilometres)
{
    const Customer rila = addCustomer("Rila Freight", "BG111222333", {});
    PricingConfiguration earlier = PricingConfiguration::jsonDefaults();
    earlier.ratePrice = 950;
    earlier.calculatedTotal = 950;
    runTask(account->read(routePriceHistoryRepositoryProvider)
                .recordPrice(u"supplier"_qs, rila.id, u"Varna"_qs, u"Sofia"_qs, earlier, {u"Sofia"_qs, u"Varna"_qs}));

    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    EXPECT_EQ(visible(u"standard-route-price-suggestion"_qs), nullptr) << "no chip without a customer and a route";
    account->set(editorCustomerProvider, std::optional<Customer>(rila));
    RouteDraftController& draft = account->read(routeDraftProvider);
    draft.editStopAddressText(0, u"Sofia"_qs);
    draft.editStopAddressText(1, u"Varna"_qs);
    auto* chip = named<QPushButton>(u"standard-route-price-suggestion"_qs);
    const bool shown = eventually([&] { return (chip = visible<QPushButton>(u"standard-route-price-suggestion"_qs)) != nullptr; }, 4000);
    if (!shown) {
        const auto& v = account->read(routePriceSuggestionProvider(RoutePriceSuggestionKind::standardSupplier));
        ADD_FAILURE() << "key " << account->read(routePriceRouteKeyProvider).value_or(u"none"_qs).toStdString() << " loading " << v.isLoading()
                      << " error " << (v.hasError() ? failureText(v.error()).toStdString() : "") << " value " << (v.hasValue() && v.value().has_value());
        return;
    }
    EXPECT_TRUE(chip->text().startsWith(u"Last used: 950.00 EUR"_qs)) << chip->text().toStdString();
    panelPictures(u"work-order-editor-pricing-suggestion"_qs, u"work-order-price-fields"_qs);
    click(named(u"standard-route-price-suggestion"_qs));
    EXPECT_EQ(named<QLineEdit>(u"work-order-fixed-price"_qs)->text(), u"950.00"_qs);
    EXPECT_EQ(account->read(editorPricingProvider).ratePrice, 950.0);
    EXPECT_EQ(message(), u"Price suggestion applied"_qs);

    // The price takes no sign: "-500" pasted leaves the price as it was and says so, and a typed
    // minus is not taken silently either.
    auto* fixed = named<QLineEdit>(u"work-order-fixed-price"_qs);
    MessageHost::of(window.get())->dismissCurrent();
    QApplication::clipboard()->setText(u"-500"_qs);
    fixed->setFocus();
    fixed->selectAll();
    fixed->paste();
    EXPECT_EQ(fixed->text(), u"950.00"_qs);
    EXPECT_EQ(account->read(editorPricingProvider).ratePrice, 950.0);
    EXPECT_EQ(message(), u"Prices and kilometres cannot be negative: the minus sign was not taken."_qs);
    MessageHost::of(window.get())->dismissCurrent();
    fixed->clear();
    QTest::keyClicks(fixed, u"-5"_qs);
    EXPECT_EQ(fixed->text(), u"5"_qs);
    EXPECT_EQ(message(), u"Prices and kilometres cannot be negative: the minus sign was not taken."_qs);
    MessageHost::of(window.get())->dismissCurrent();
    fixed->selectAll();
    QTest::keyClicks(fixed, u"950"_qs);

    // Per kilometre: the route's 120.5 km fill the empty distance as 121, a longer route follows,
    // a typed distance stays.
    auto* pricingType = named<QComboBox>(u"work-order-pricing-method"_qs);
    pricingType->setCurrentIndex(1);
    emit pricingType->activated(1);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-pricing-distance"_qs) != nullptr; }));
    auto setLegs = [&](double first, double second) {
        ActivityFormRow a = draft.rows()[0];
        a.distanceToNext = first;
        draft.setRow(0, a);
        ActivityFormRow b = draft.rows()[1];
        b.distanceToNext = second;
        draft.setRow(1, b);
    };
    auto distance = [&] { return named<QLineEdit>(u"work-order-pricing-distance"_qs)->text(); };
    setLegs(80'000, 40'500);
    EXPECT_TRUE(eventually([&] { return distance() == u"121"; })) << distance().toStdString();
    EXPECT_EQ(account->read(editorPricingProvider).totalKilometers, 121.0);
    setLegs(90'000, 40'400);
    EXPECT_TRUE(eventually([&] { return distance() == u"130"; })) << distance().toStdString();
    type(u"work-order-pricing-distance"_qs, u"125"_qs);
    named<QLineEdit>(u"work-order-kilometer-rate"_qs)->setFocus();
    type(u"work-order-kilometer-rate"_qs, u"2"_qs);
    setLegs(100'000, 40'000);
    // Time for the legs' distance to replace the typed one: it must not.
    QTest::qWait(50);
    EXPECT_EQ(distance(), u"125"_qs);
    EXPECT_EQ(account->read(editorPricingProvider).totalKilometers, 125.0);
    EXPECT_EQ(named<QLabel>(u"work-order-price-formula"_qs)->text(), u"125 km × 2.00 EUR/km"_qs);
    named<QLineEdit>(u"work-order-pricing-distance"_qs)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-kilometer-rate"_qs)->text() == u"2.00"; }))
        << "a money field takes two decimals when left";
}

// Documents: a new order says they come after the first save; a saved one lists its documents and
// attaches the chosen files through the company's document storage.
TEST_F(TripEditorScreenTest, DocumentsAreAttachedToASavedWorkOrder)
{
    TripEditorPage* fresh = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(fresh); }));
    EXPECT_EQ(named<QLabel>(u"work-order-documents-locked"_qs)->text(), u"Available after saving"_qs);
    EXPECT_EQ(visible(u"work-order-attach-documents"_qs), nullptr) << "nothing to attach to before the save";
    window.reset();

    const Trip saved = createSaved("E-300");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] {
        auto* state = visible<QLabel>(u"workOrderAttachmentsState"_qs);
        return state && state->text() == u"No documents yet. Attach a file or generate the work-order PDF."_qs;
    }, 4000)) << "a saved work order without documents says so";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cmr-scan.pdf"_qs);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 scan");
    }
    QStringList offered;
    page->setAttachmentChooser([&](QStringList extensions, bool) -> QCoro::Task<QStringList> {
        offered = extensions;
        co_return QStringList{path};
    });
    auto* attach = named<AttachDocumentsButton>(u"work-order-attach-documents"_qs);
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->tripId(), saved.id);
    EXPECT_EQ(attach->tripNumber(), saved.tripNumber);
    EXPECT_EQ(attach->text(), u"Attach Documents"_qs);
    click(attach);
    // The named-document picker comes first; its choose button opens the file chooser.
    QPushButton* choose = nullptr;
    ASSERT_TRUE(eventually([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* b = top->findChild<QPushButton*>(u"workOrderAttachChoose"_qs))
                    choose = b;
        return choose != nullptr;
    }, 3000)) << "the picker opens";
    choose->click();
    ASSERT_TRUE(eventually([&] { return offered.contains(u"pdf"_qs); }, 3000));
    ASSERT_TRUE(eventually([&] {
        for (QLabel* name : window->findChildren<QLabel*>(u"workOrderAttachmentName"_qs))
            if (name->text().contains(u"cmr-scan"_qs))
                return true;
        return false;
    }, 8000)) << "the attached file is listed: " << message().toStdString();
    EXPECT_TRUE(eventually([&] { return message() == u"File attached successfully"; }, 4000)) << message().toStdString();
    panelPictures(u"work-order-editor-documents"_qs, u"work-order-documents-section"_qs);
}

// The editor attaches through the application's file chooser, as the other pages do; no file
// dialog of its own holds up the attach flow in a loop of its own.
TEST_F(TripEditorScreenTest, TheEditorAttachesThroughTheApplicationsFileChooser)
{
    const Trip saved = createSaved("E-310");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cmr-signed.pdf"_qs);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 signed");
    }
    PageContext context = pageContext();
    QStringList offered;
    context.chooser = [&](QStringList extensions, bool) -> QCoro::Task<QStringList> {
        offered = extensions;
        co_return QStringList{path};
    };
    window = makeWindow(QSize(1280, 900));
    new MessageHost(window.get(), systemClock());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new TripEditorPage(context, {saved.id, false, false}, window.get());
    layout->addWidget(page);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    // A file dialog the editor opened itself is closed again, so that the check below can fail.
    bool ownDialog = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ownDialog = true;
            files->reject();
        }
    });
    closer.start(50);
    auto* attach = named<AttachDocumentsButton>(u"work-order-attach-documents"_qs);
    ASSERT_NE(attach, nullptr);
    click(attach);
    QPushButton* choose = nullptr;
    ASSERT_TRUE(eventually([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* b = top->findChild<QPushButton*>(u"workOrderAttachChoose"_qs))
                    choose = b;
        return choose != nullptr;
    }, 3000));
    choose->click();
    ASSERT_TRUE(eventually([&] { return offered.contains(u"pdf"_qs) || ownDialog; }, 3000));
    EXPECT_FALSE(ownDialog) << "the editor opened a file dialog of its own";
    EXPECT_TRUE(eventually([&] { return message() == u"File attached successfully"; }, 8000)) << message().toStdString();
}

// The pricing step holds the work order's comments beside its documents: written in their dialog,
// stored with the order on Save, and shown again when it is opened.
TEST_F(TripEditorScreenTest, TheCommentsStandBesideTheDocumentsAndAreSavedWithTheOrder)
{
    const Trip saved = createSaved("E-350");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    QWidget* section = named(u"work-order-comments-section"_qs);
    ASSERT_NE(section, nullptr) << "the pricing step shows the comments";
    QWidget* documents = named(u"work-order-documents-section"_qs);
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(section->parentWidget(), documents->parentWidget()) << "one row of two panes";
    EXPECT_LT(section->mapTo(window.get(), QPoint()).x(), documents->mapTo(window.get(), QPoint()).x())
        << "side by side at this width, the comments first";
    EXPECT_NE(named(u"work-order-comments-hint"_qs), nullptr) << "no comment yet";

    click(named(u"work-order-comments-edit"_qs));
    auto* dialog = eventuallyShown<QDialog>(u"work-order-comments-dialog"_qs, 3000);
    ASSERT_NE(dialog, nullptr) << "the comments dialog opens";
    QTest::keyClicks(dialog->findChild<RichTextField*>(u"comments-dialog-editor"_qs)->editor(), u"Payment within 30 days."_qs);
    click(dialog->findChild<QPushButton*>(u"comments-dialog-save"_qs));
    ASSERT_TRUE(eventually([&] { return page->editor().hasUnsavedChanges(); })) << "the comment is the form's change";
    panelPictures(u"work-order-editor-comments"_qs, u"work-order-comments-section"_qs);

    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); })) << "a successful save leaves the editor";
    repository->invalidateAll();
    const std::optional<Trip> stored = runTask(repository->fetchTrip(saved.id, true));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->additionalComments);
    EXPECT_TRUE(stored->additionalComments->contains(u"Payment within 30 days."_qs)) << stored->additionalComments->toStdString();

    window.reset();
    navigations.clear();
    TripEditorPage* again = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(again); }));
    ASSERT_TRUE(eventually([&] {
        auto* preview = visible<SafeHtmlView>(u"work-order-comments-preview"_qs);
        return preview && preview->toPlainText().contains(u"Payment within 30 days."_qs);
    }, 3000)) << "the stored comment is shown again";
}

// The driver-route panel: empty without a truck; its button names what is missing and is enabled
// only for a saved order, a linked driver, the company's driver app and a ready route; a blank
// change summary sends the default one.
TEST_F(TripEditorScreenTest, DriverRoutePanelPublishesOnlyWhatTheServerWouldTake)
{
    TripEditorPage* fresh = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(fresh); }));
    routeStatus.legCount = 1;
    EXPECT_EQ(visible(u"driver-route-publish"_qs), nullptr) << "no truck, no panel";
    Truck truck{};
    truck.id = u"truck-1"_qs;
    truck.plateNumber = u"CB 4321 KT"_qs;
    account->set(editorTruckProvider, std::optional<Truck>(truck));
    auto* button = named<QPushButton>(u"driver-route-publish"_qs);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Save work order before publishing"_qs);
    EXPECT_FALSE(button->isEnabled());
    window.reset();

    const Trip saved = createSaved("E-400");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    account->set(editorTruckProvider, std::optional<Truck>(truck));
    Worker driver = Worker::jsonDefaults();
    driver.id = u"worker-1"_qs;
    driver.name = u"Ivan Petrov"_qs;
    account->set(editorDriverProvider, std::optional<Worker>(driver));
    auto publishButton = [&] { return named<QPushButton>(u"driver-route-publish"_qs); };
    ASSERT_TRUE(eventually([&] { return publishButton() && publishButton()->text() == u"Select a linked driver first"; }));
    EXPECT_FALSE(publishButton()->isEnabled());
    EXPECT_NE(visible(u"driver-route-unpublished"_qs), nullptr);

    driver.userId = u"driver-user"_qs;
    account->set(editorDriverProvider, std::optional<Worker>(driver));
    ASSERT_TRUE(eventually([&] { return publishButton()->text() == u"Send to Driver"; }));
    EXPECT_FALSE(publishButton()->isEnabled()) << "the company's driver app is off";
    seed.exec(u"update public.companies set driver_app_enabled = true where id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    runTask(account->read(companyControllerProvider).load());
    ASSERT_TRUE(eventually([&] { return publishButton()->isEnabled(); }));

    // A leg still calculated, a restore running or failed: disabled; a failed restore offers Retry.
    const struct {
        const char* what;
        std::function<void(WorkOrderDriverRoute::Status&)> change;
    } blocked[] = {
        {"a leg is busy", [](auto& s) { s.legsBusy = true; }},
        {"publishing", [](auto& s) { s.publishing = true; }},
        {"restoring", [](auto& s) { s.restoring = true; }},
        {"restore failed", [](auto& s) { s.restoreFailed = true; }},
    };
    for (const auto& c : blocked) {
        routeStatus = {};
        routeStatus.legCount = 1;
        routeChanged();
        ASSERT_TRUE(eventually([&] { return publishButton()->isEnabled(); })) << c.what;
        c.change(routeStatus);
        routeChanged();
        EXPECT_TRUE(eventually([&] { return !publishButton()->isEnabled(); })) << c.what;
    }
    EXPECT_TRUE(eventually([&] { return visible(u"driver-route-retry"_qs) != nullptr; })) << "a failed restore offers Retry";
    panelPictures(u"work-order-editor-driver-route-retry"_qs, u"driver-route-publish-panel"_qs);
    routeStatus = {};
    routeStatus.legCount = 1;
    routeChanged();
    ASSERT_TRUE(eventually([&] { return publishButton()->isEnabled(); }));
    EXPECT_EQ(visible(u"driver-route-retry"_qs), nullptr);
    panelPictures(u"work-order-editor-driver-route"_qs, u"driver-route-publish-panel"_qs);

    named<QPlainTextEdit>(u"driver-route-change-summary"_qs)->setPlainText(u"   "_qs);
    click(publishButton());
    ASSERT_TRUE(eventually([&] { return !publishedRoutes.isEmpty(); }));
    EXPECT_EQ(publishedRoutes[0], (QStringList{u"Work order updated by dispatch"_qs, saved.id, u"worker-1"_qs}));
    EXPECT_TRUE(eventually([&] { return message() == u"Route published to Ivan Petrov."; })) << message().toStdString();

    publishAnswer = false;
    named<QPlainTextEdit>(u"driver-route-change-summary"_qs)->setPlainText(u"New unloading time"_qs);
    ASSERT_TRUE(eventually([&] { return publishButton()->isEnabled(); }));
    click(publishButton());
    ASSERT_TRUE(eventually([&] { return publishedRoutes.size() == 2; }));
    EXPECT_EQ(publishedRoutes[1][0], u"New unloading time"_qs);
    EXPECT_TRUE(eventually([&] { return message().contains(u"Route was not published."_qs); }, 6000)) << message().toStdString();
}

// Where the routing area is not composed the route card opens to its tolls and traffic alone: no
// options, and no divider with nothing above or below it; it closes and opens again the same way.
TEST_F(TripEditorScreenTest, WithoutTheRoutingAreaTheRouteCardHoldsItsTollsAndTrafficAlone)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    RouteDraftController& draft = account->read(routeDraftProvider);
    ActivityFormRow first = draft.rows()[0];
    first.tollsByCountry = QMap<QString, double>{{u"BG"_qs, 12.5}};
    first.tollCostToNext = 12.5;
    first.timeToNext = 10'000;
    first.trafficDelayToNext = 2'000;
    draft.setRow(0, first);
    auto* section = static_cast<TripRouteOptionsSection*>(named(u"work-order-route-configuration"_qs));
    ASSERT_NE(section, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        click(named(u"work-order-route-configuration-toggle"_qs));
        ASSERT_TRUE(eventually([&] { return visible(u"work-order-route-traffic"_qs) != nullptr && !section->isAnimating(); }, 2000));
        QCoreApplication::processEvents();
        EXPECT_NE(visible(u"work-order-route-tolls"_qs), nullptr);
        EXPECT_EQ(section->findChild<QWidget*>(u"work-order-route-restrictions-divider"_qs), nullptr);
        QWidget* body = named(u"work-order-route-configuration-body"_qs);
        QWidget* traffic = named(u"work-order-route-traffic"_qs);
        ASSERT_TRUE(body && traffic);
        EXPECT_GE(body->geometry().bottom(), traffic->mapTo(body, QPoint(0, traffic->height())).y() - 1)
            << "the open body holds the cards whole";
        click(named(u"work-order-route-configuration-toggle"_qs));
        ASSERT_TRUE(eventually([&] { return visible(u"work-order-route-configuration-body"_qs) == nullptr; }, 2000));
    }
}

// The route card's header: on a card narrower than 500 px the subtitle stands under the row of
// icon, title and arrow; wider it stands beside the icon, under the title. (The editor's own
// columns keep the card wider; the card itself is shown alone here.)
TEST_F(TripEditorScreenTest, RouteCardHeaderPutsTheSubtitleUnderTheRowWhenNarrow)
{
    // The page holds the route draft while it is there; here the test does.
    const auto keepDraft = account->listen(routeDraftProvider);
    for (const int width : {460, 760}) {
        SCOPED_TRACE(width);
        window = makeWindow(QSize(width, 400));
        auto* layout = new QVBoxLayout(window.get());
        auto* card = new TripRouteOptionsSection(*account, account->read(routeDraftProvider), window.get());
        layout->addWidget(card);
        layout->addStretch(1);
        window->show();
        QWidget* toggle = named(u"work-order-route-configuration-toggle"_qs);
        auto* subtitle = named<QLabel>(u"work-order-route-configuration-subtitle"_qs);
        ASSERT_NE(subtitle, nullptr);
        QCoreApplication::processEvents();
        const int subtitleLeft = subtitle->mapTo(toggle, QPoint()).x();
        if (width < 500) {
            EXPECT_LT(subtitleLeft, 8) << "under the icon, from the left edge";
            EXPECT_LE(subtitle->mapTo(toggle, QPoint(0, subtitle->height())).y(), toggle->height()) << "the header holds it";
            EXPECT_LE(subtitle->height(), subtitle->fontMetrics().lineSpacing() * 4);
            inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
                // The card reads its texts and theme where it is made, as the page's form does.
                delete card;
                card = new TripRouteOptionsSection(*account, account->read(routeDraftProvider), window.get());
                layout->insertWidget(0, card);
                EXPECT_TRUE(untilStill(card)) << suffix.toStdString();
                card->grab().save(QDir(screenshotDir()).filePath(u"work-order-editor-route-configuration-narrow-"_qs + suffix + u".png"_qs));
            });
        } else {
            EXPECT_GT(subtitleLeft, 16) << "beside the icon";
        }
        window.reset();
    }
}

// The parties: a customer picked from the suggestions brings its newest contact, a typed name is
// announced as a new party, the supplier search tells an empty text, no match and a failed read
// apart, and the shipper sheet finds a customer by its VAT number. Saved and reopened.
TEST_F(TripEditorScreenTest, PartiesArePickedTypedSearchedAndKept)
{
    const Customer rila = addCustomer("Rila Freight", "BG111222333", {u"Old Contact"_qs, u"New Contact"_qs});
    const Customer pirin = addCustomer("Pirin Cargo", nullptr, {}, "  Petar Ivanov ");
    ASSERT_TRUE(customersListed(2));
    const Trip saved = createSaved("P-100");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-supplier-field"_qs) != nullptr; }));

    // A typed name over the loaded one: a new party, announced.
    type(u"work-order-supplier-field"_qs, u"Brand New Co"_qs);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-supplier-new-note"_qs) != nullptr; }));
    EXPECT_EQ(named<QLabel>(u"work-order-supplier-new-note-text"_qs)->text(),
        u"New supplier \"Brand New Co\" will be created when you save"_qs);
    EXPECT_EQ(account->read(editorCustomerNameProvider), u"Brand New Co"_qs);

    // A customer without saved contacts: its own responsible person, trimmed.
    type(u"work-order-supplier-field"_qs, u"pirin"_qs);
    pickSuggestion(u"Pirin Cargo"_qs);
    ASSERT_TRUE(eventually([&] { return account->read(editorContractorNameProvider) == u"Petar Ivanov"_qs; }));
    EXPECT_EQ(account->read(editorCustomerProvider)->id, pirin.id);
    EXPECT_EQ(visible<QWidget>(u"work-order-supplier-new-note"_qs), nullptr);

    // A customer with two contacts: the newest is chosen.
    type(u"work-order-supplier-field"_qs, u"RIL"_qs);
    pickSuggestion(u"Rila Freight"_qs);
    ASSERT_TRUE(eventually([&] { return account->read(editorContractorNameProvider) == u"New Contact"_qs; }));
    EXPECT_EQ(account->read(editorCustomerProvider)->id, rila.id);
    EXPECT_EQ(account->read(editorCustomerNameProvider), std::nullopt);
    EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-field"_qs)->text(), u"Rila Freight"_qs);
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-supplier-contact-name"_qs)->text() == u"New Contact"_qs; }));
    auto* contactPicker = named(u"work-order-supplier-contact"_qs)->findChild<QComboBox*>();
    ASSERT_NE(contactPicker, nullptr);
    EXPECT_EQ(contactPicker->currentText(), u"New Contact"_qs);
    pictures(u"work-order-editor-wide-parties"_qs);

    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); }));
    window.reset();
    navigations.clear();
    TripEditorPage* again = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(again); }));
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-supplier-field"_qs) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-supplier-field"_qs)->text() == u"Rila Freight"_qs; }));
    EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-contact-name"_qs)->text(), u"New Contact"_qs);
    EXPECT_EQ(account->read(editorCustomerProvider)->id, rila.id);
}

TEST_F(TripEditorScreenTest, SupplierSearchAndShipperSheet)
{
    const Customer rila = addCustomer("Rila Freight", "BG111222333", {u"Dispatch"_qs});
    addCustomer("Vitosha Trans", nullptr, {});
    ASSERT_TRUE(customersListed(2));
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return named(u"work-order-party-section-supplier"_qs) != nullptr; }));
    auto searchButton = [&]() -> QToolButton* {
        QWidget* section = named(u"work-order-party-section-supplier"_qs);
        return section ? section->findChild<QToolButton*>(u"partySearchButton"_qs) : nullptr;
    };
    ASSERT_NE(searchButton(), nullptr);

    click(searchButton());
    ASSERT_TRUE(eventually([&] { return message() == u"Please enter a shipper name to search"_qs; }));
    MessageHost::of(window.get())->dismissCurrent();

    type(u"work-order-supplier-field"_qs, u"nobody"_qs);
    click(searchButton());
    // The search reads the customers afresh from the backend first.
    ASSERT_TRUE(eventually([&] { return message() == u"No shippers found with that name"_qs; }, 10000));
    MessageHost::of(window.get())->dismissCurrent();

    // A failed read is an error, not "no match".
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/customers"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    type(u"work-order-supplier-field"_qs, u"rila"_qs);
    click(searchButton());
    ASSERT_TRUE(eventually([&] { return message().startsWith(u"Error searching shippers: "_qs); }, 20000)) << message().toStdString();
    EXPECT_GT(message().size(), QStringLiteral("Error searching shippers: ").size()) << "the reason follows";
    EXPECT_EQ(MessageHost::of(window.get())->currentTone(), MessageHost::Tone::error);
    seed.clearFaults();
    MessageHost::of(window.get())->dismissCurrent();

    // Matches: the dialog lists them; a row chooses.
    click(searchButton());
    auto* search = eventuallyShown<QDialog>(u"work-order-shipper-search-dialog"_qs, 10000);
    ASSERT_NE(search, nullptr);
    auto* results = search->findChild<QListWidget*>(u"work-order-shipper-search-results"_qs);
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), u"Rila Freight\noffice@example.bg"_qs);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
    ASSERT_TRUE(eventually([&] { return account->read(editorSupplierProvider) && account->read(editorSupplierProvider)->id == rila.id; }));
    ASSERT_TRUE(eventually([&] { return account->read(editorSupplierContractorNameProvider) == u"Dispatch"_qs; }));

    // The carrier's search opens the shipper sheet, which also finds a VAT number.
    QWidget* carrier = named(u"work-order-party-section-carrier"_qs);
    ASSERT_NE(carrier, nullptr);
    click(carrier->findChild<QToolButton*>(u"partySearchButton"_qs));
    auto* sheetSearch = named<QLineEdit>(u"work-order-shipper-sheet-search"_qs);
    ASSERT_NE(sheetSearch, nullptr);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-shipper-row"_qs) != nullptr; }));
    EXPECT_EQ(named(u"work-order-shipper-sheet"_qs)->findChildren<QPushButton*>(u"work-order-shipper-row"_qs).size(), 2);
    QTest::keyClicks(sheetSearch, u"bg111"_qs);
    // The sheet asks the backend for what the text finds.
    QList<QPushButton*> rows;
    ASSERT_TRUE(eventually([&] {
        rows = named(u"work-order-shipper-sheet"_qs)->findChildren<QPushButton*>(u"work-order-shipper-row"_qs);
        return rows.size() == 1;
    })) << rows.size();
    EXPECT_EQ(rows[0]->findChild<QLabel*>(u"work-order-shipper-avatar"_qs)->text(), u"R"_qs);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(u"work-order-shipper-vat"_qs)->text(), u"BG111222333"_qs);
    click(named<QPushButton>(u"work-order-shipper-row"_qs));
    ASSERT_TRUE(eventually([&] { return account->read(editorCustomerProvider) && account->read(editorCustomerProvider)->id == rila.id; }));
    EXPECT_TRUE(eventually([&] { return visible<QWidget>(u"work-order-shipper-sheet"_qs) == nullptr; })) << "a pick closes the sheet";

    // Pictures: the sheet and the search dialog opened afresh in each theme and language.
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        ASSERT_TRUE(eventually([&] { return formBuilt() && named(u"work-order-party-section-carrier"_qs) != nullptr; }, 20000));
        click(named(u"work-order-party-section-carrier"_qs)->findChild<QToolButton*>(u"partySearchButton"_qs));
        ASSERT_TRUE(eventually([&] { return named(u"work-order-shipper-row"_qs) != nullptr; }));
        EXPECT_TRUE(untilLaidOut(window.get())) << suffix.toStdString();
        window->grab().save(QDir(screenshotDir()).filePath(u"work-order-editor-shipper-sheet-"_qs + suffix + u".png"_qs));
        closeOpenSurfaces(window.get());
        click(searchButton());
        auto* dialog = eventuallyShown<QDialog>(u"work-order-shipper-search-dialog"_qs, 10000);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(untilStill(dialog)) << suffix.toStdString();
        dialog->grab().save(QDir(screenshotDir()).filePath(u"work-order-shipper-search-dialog-"_qs + suffix + u".png"_qs));
        QPointer<QDialog> closing = dialog;
        dialog->reject();
        // The choice that opened it ends and lets it go before the next theme and language.
        EXPECT_TRUE(eventually([&] { return closing.isNull(); }));
    });
}

// Bulgarian screen: the own order's notes and placeholders name the party in Bulgarian.
TEST_F(TripEditorScreenTest, PartyNotesSpeakTheScreensLanguage)
{
    TripEditorPage* page = openPage(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    AppStrings::setScope(window.get(), Language::bulgarian);
    // The language change schedules the form's rebuild at once: ready() waits for it.
    ASSERT_TRUE(eventually([&] { return ready(page); }, 2000));
    click(named(u"mobile-work-order-step-customer"_qs));
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-shipper-field"_qs) != nullptr; }));
    EXPECT_EQ(named<QLineEdit>(u"work-order-shipper-field"_qs)->placeholderText(), u"Търсене или въвеждане на нов товародател"_qs);
    type(u"work-order-shipper-field"_qs, u"Nova Firma"_qs);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-shipper-new-note"_qs) != nullptr; }));
    EXPECT_EQ(named<QLabel>(u"work-order-shipper-new-note-text"_qs)->text(), u"Ще бъде създаден нов товародател"_qs);
    ASSERT_TRUE(eventually([&] { return named(u"work-order-supplier-contact"_qs) != nullptr; })) << "a typed party has a contact";
    EXPECT_NE(named(u"work-order-supplier-contact"_qs)->findChild<QLabel*>(), nullptr);
    pictures(u"work-order-editor-narrow-parties"_qs);
}

// The narrow Customer step's parties card on the real backend, in both languages: a typed name is
// stored trimmed and announced as a new party, blanks store nothing, a picked customer replaces the
// typed name (with its contact) and stays shown when a name arrives from elsewhere; a forwarded
// order adds the supplier row above the shipper, picked here from the sheet.
TEST_F(TripEditorScreenTest, TheNarrowPartiesCardTakesKnownAndNewParties)
{
    const Customer rila = addCustomer("Rila Freight", "BG111222333", {u"Dispatch"_qs});
    ASSERT_TRUE(customersListed(1));
    struct Case {
        Language language;
        const char* newShipper;
        const char* newSupplier;
    };
    const Case cases[] = {
        {Language::english, "New shipper will be created", "New supplier will be created"},
        {Language::bulgarian, "Ще бъде създаден нов товародател", "Ще бъде създаден нов доставчик"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        TripEditorPage* page = openPage(QSize(599, 900));
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        AppStrings::setScope(window.get(), c.language);
        // The language change schedules the form's rebuild at once: ready() waits for it.
        ASSERT_TRUE(eventually([&] { return ready(page); }, 2000));
        click(named(u"mobile-work-order-step-customer"_qs));
        ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-shipper-field"_qs) != nullptr; }));
        EXPECT_EQ(visible(u"work-order-parties-card-supplier"_qs), nullptr) << "an own order has no supplier row";

        type(u"work-order-shipper-field"_qs, u"  Nova Firma  "_qs);
        ASSERT_TRUE(eventually([&] { return account->read(editorCustomerNameProvider) == u"Nova Firma"_qs; }));
        EXPECT_EQ(account->read(editorCustomerProvider), std::nullopt);
        ASSERT_TRUE(eventually([&] { return visible(u"work-order-shipper-new-note"_qs) != nullptr; }));
        EXPECT_EQ(named<QLabel>(u"work-order-shipper-new-note-text"_qs)->text(), QString::fromUtf8(c.newShipper));
        EXPECT_EQ(named<QLineEdit>(u"work-order-shipper-field"_qs)->text(), u"  Nova Firma  "_qs) << "the typing is not rewritten";

        type(u"work-order-shipper-field"_qs, u"   "_qs);
        ASSERT_TRUE(eventually([&] { return account->read(editorCustomerNameProvider) == std::nullopt; }));
        EXPECT_TRUE(eventually([&] { return visible(u"work-order-shipper-new-note"_qs) == nullptr; })) << "blanks are no party";

        type(u"work-order-shipper-field"_qs, u"Nova"_qs);
        type(u"work-order-shipper-field"_qs, u"Rila"_qs);
        pickSuggestion(u"Rila Freight"_qs);
        ASSERT_TRUE(eventually([&] { return account->read(editorCustomerProvider) && account->read(editorCustomerProvider)->id == rila.id; }));
        EXPECT_EQ(account->read(editorCustomerNameProvider), std::nullopt);
        auto* shipper = named<QLineEdit>(u"work-order-shipper-field"_qs);
        EXPECT_EQ(shipper->text(), u"Rila Freight"_qs);
        EXPECT_FALSE(shipper->hasFocus()) << "a pick leaves the field";
        EXPECT_TRUE(eventually([&] { return visible(u"work-order-shipper-new-note"_qs) == nullptr; }));
        EXPECT_TRUE(eventually([&] { return account->read(editorContractorNameProvider) == u"Dispatch"_qs; })) << "the customer's contact follows";
        EXPECT_NE(visible(u"work-order-supplier-contact"_qs), nullptr) << "the contact persons stay on the step";

        // A name set elsewhere while a customer is chosen leaves the customer shown.
        account->set(editorCustomerNameProvider, std::optional<QString>(u"Imported Name"_qs));
        QCoreApplication::processEvents();
        EXPECT_EQ(shipper->text(), u"Rila Freight"_qs);
        EXPECT_EQ(visible(u"work-order-shipper-new-note"_qs), nullptr);
        account->set(editorCustomerNameProvider, std::optional<QString>());

        click(named(u"mobile-work-order-step-basics"_qs));
        ASSERT_TRUE(eventually([&] { return named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs) != nullptr; }));
        named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs)->click();
        ASSERT_TRUE(eventually([&] { return account->read(editorIsForwarderProvider); }));
        click(named(u"mobile-work-order-step-customer"_qs));
        ASSERT_TRUE(eventually([&] { return visible(u"work-order-parties-card-supplier"_qs) != nullptr; }));
        QWidget* card = named(u"work-order-parties-card"_qs);
        EXPECT_LT(named(u"work-order-parties-card-supplier"_qs)->mapTo(card, QPoint()).y(),
            named(u"work-order-parties-card-shipper"_qs)->mapTo(card, QPoint()).y()) << "the supplier above the shipper";
        type(u"work-order-supplier-field"_qs, u"Nova Dostavka"_qs);
        ASSERT_TRUE(eventually([&] { return account->read(editorSupplierNameProvider) == u"Nova Dostavka"_qs; }));
        ASSERT_TRUE(eventually([&] { return visible(u"work-order-supplier-new-note"_qs) != nullptr; }));
        EXPECT_EQ(named<QLabel>(u"work-order-supplier-new-note-text"_qs)->text(), QString::fromUtf8(c.newSupplier));
        if (c.language == Language::english)
            pictures(u"work-order-editor-narrow-parties-card"_qs);

        QWidget* supplierRow = named(u"work-order-parties-card-supplier"_qs);
        ASSERT_NE(supplierRow, nullptr);
        click(supplierRow->findChild<QToolButton*>(u"partySearchButton"_qs));
        ASSERT_TRUE(eventually([&] { return named(u"work-order-shipper-row"_qs) != nullptr; }));
        click(named<QPushButton>(u"work-order-shipper-row"_qs));
        ASSERT_TRUE(eventually([&] { return account->read(editorSupplierProvider) && account->read(editorSupplierProvider)->id == rila.id; }));
        EXPECT_EQ(account->read(editorSupplierNameProvider), std::nullopt);
        EXPECT_TRUE(eventually([&] { return visible<QWidget>(u"work-order-shipper-sheet"_qs) == nullptr; })) << "a pick closes the sheet";
        EXPECT_TRUE(eventually([&] { return visible(u"work-order-supplier-new-note"_qs) == nullptr; }));
        EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-field"_qs)->text(), u"Rila Freight"_qs);
    }
}

// A forwarded order's parties: the supplier's notice speaks the screen's language, the field's own
// clear button empties the party and its contact, and while the customers cannot be read the
// carrier field gives way to a disabled field that says so, until a read succeeds.
TEST_F(TripEditorScreenTest, PartyFieldsClearAndStandInWhileTheCustomersAreUnread)
{
    const Customer rila = addCustomer("Rila Freight", nullptr, {u"Dispatch"_qs});
    ASSERT_TRUE(customersListed(1));
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    AppStrings::setScope(window.get(), Language::bulgarian);
    // The language change schedules the form's rebuild at once: ready() waits for it.
    ASSERT_TRUE(eventually([&] { return ready(page); }, 2000));
    named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return visible<QLineEdit>(u"work-order-carrier-field"_qs) != nullptr; }));
    EXPECT_EQ(visible<QLineEdit>(u"work-order-carrier-field"_qs)->placeholderText(), u"Търсене или въвеждане на име на нов Превозвач"_qs);
    EXPECT_EQ(visible<QLineEdit>(u"work-order-supplier-field"_qs)->placeholderText(), u"Търсене или въвеждане на доставчик"_qs);
    EXPECT_EQ(visible<PartyFieldGroup>(u"work-order-party-section-carrier"_qs)->findChild<QLabel*>(u"party-field-group-help"_qs)->text(),
        u"Страната, която получава от вас крайната заявка."_qs);

    type(u"work-order-supplier-field"_qs, u"Nova Firma"_qs);
    ASSERT_TRUE(eventually([&] { return visible(u"work-order-supplier-new-note"_qs) != nullptr; }));
    EXPECT_EQ(named<QLabel>(u"work-order-supplier-new-note-text"_qs)->text(), u"При запис ще бъде създаден нов доставчик \"Nova Firma\""_qs);
    // The supplier's own suggestions close first, so that only the carrier's list is open.
    static_cast<TripPartyPicker*>(visible<QWidget>(u"work-order-parties"_qs))->hideSupplierNameSuggestions();
    ASSERT_TRUE(eventually([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"partySuggestions" && w->isVisible())
                return false;
        return true;
    }));
    type(u"work-order-carrier-field"_qs, u"Rila"_qs);
    pickSuggestion(u"Rila Freight"_qs);
    ASSERT_TRUE(eventually([&] { return account->read(editorCustomerProvider) && account->read(editorCustomerProvider)->id == rila.id; }))
        << account->read(editorCustomerNameProvider).value_or(QString()).toStdString();
    ASSERT_TRUE(eventually([&] { return account->read(editorContractorNameProvider) == u"Dispatch"_qs; }));

    // The clear button, as the user presses it: the party and its contact go.
    auto* carrierField = visible<QLineEdit>(u"work-order-carrier-field"_qs);
    auto* clear = carrierField->findChild<QAction*>(u"_q_qlineeditclearaction"_qs);
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    ASSERT_TRUE(eventually([&] { return !account->read(editorCustomerProvider); }));
    EXPECT_EQ(account->read(editorContractorNameProvider).value_or(QString()), QString());
    EXPECT_EQ(visible<QWidget>(u"work-order-carrier-new-note"_qs), nullptr);
    EXPECT_EQ(visible<QLineEdit>(u"work-order-supplier-field"_qs)->text(), u"Nova Firma"_qs) << "the other side stays";

    // The customers cannot be read: a disabled field with the error in the carrier's place.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/customers"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    reloadCustomerLists(*account);
    QLineEdit* standIn = nullptr;
    ASSERT_TRUE(eventually([&] { return (standIn = visible<QLineEdit>(u"work-order-carrier-field-placeholder"_qs)) != nullptr
                                     && qobject_cast<PartyListErrorField*>(standIn) != nullptr; }, 20000));
    EXPECT_FALSE(standIn->isEnabled());
    EXPECT_EQ(standIn->placeholderText(), u"Грешка при зареждане на превозвачи"_qs);
    EXPECT_EQ(visible<QLineEdit>(u"work-order-carrier-field"_qs), nullptr);
    pictures(u"work-order-editor-parties-unread"_qs);
    seed.clearFaults();
    reloadCustomerLists(*account);
    EXPECT_TRUE(eventually([&] { return visible<QLineEdit>(u"work-order-carrier-field"_qs) != nullptr; }, 20000));
    EXPECT_EQ(visible<QLineEdit>(u"work-order-carrier-field-placeholder"_qs), nullptr);
}

// The party fields of the wide and the narrow editor offer the customers the backend's search finds
// for the typed text, the first page of them before any typing, never the whole customer list.
TEST_F(TripEditorScreenTest, PartyFieldsOfferWhatTheBackendsSearchFinds)
{
    // More customers than a search page reads, none of them with search tokens: each is a candidate.
    seed.exec(u"insert into public.customers (company_id, name, email) select $1, 'Filler ' || lpad(g::text, 4, '0'), '' "
              u"from generate_series(1, 1300) g"_qs, nlohmann::json::array({companyId.toStdString()}));
    // Last in the list's order (by name, descending): beyond its first page.
    const Customer target = addCustomer("Aaa Target Logistics", nullptr, {});
    struct Case {
        QSize size;
        const char* step;
        const char* field;
    };
    const Case cases[] = {
        {QSize(1280, 900), nullptr, "work-order-supplier-field"},
        {QSize(599, 900), "mobile-work-order-step-customer", "work-order-shipper-field"},
    };
    const auto suggestions = [] {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->objectName() == u"partySuggestions" && view->isVisible())
                for (int row = 0; row < view->model()->rowCount(); ++row)
                    names << view->model()->index(row, 0).data().toString().section(u'\n', 0, 0);
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TripEditorPage* page = openPage(c.size);
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        if (c.step)
            click(named(QString::fromLatin1(c.step)));
        const QString field = QString::fromLatin1(c.field);
        ASSERT_TRUE(eventually([&] { return visible<QLineEdit>(field) != nullptr; }, 15000));
        type(field, u"fill"_qs);
        ASSERT_TRUE(eventually([&] { return suggestions().size() == CustomerListPages::kPage; }, 15000)) << suggestions().size();
        EXPECT_EQ(suggestions().first(), u"Filler 1300"_qs);
        EXPECT_FALSE(suggestions().contains(u"Filler 0001"_qs)) << "a page, not every match";
        // Two letters narrow nothing: the search reads its first page only, where nothing matches.
        type(field, u"aa"_qs);
        // The search of the two letters has answered and reads no further: they find nothing.
        ASSERT_TRUE(eventually([&] {
            const QList<CustomerListPages*> searches = window->findChildren<CustomerListPages*>();
            return std::any_of(searches.begin(), searches.end(), [](const CustomerListPages* search) {
                return search->text() == u"aa" && search->hasAnswer() && !search->isLoading();
            });
        }, 15000));
        EXPECT_EQ(suggestions(), QStringList());
        // Three letters: the search reads on past the candidates that do not match.
        type(field, u"aaa"_qs);
        ASSERT_TRUE(eventually([&] { return suggestions() == QStringList{target.name}; }, 15000)) << suggestions().join(u", ").toStdString();
        type(field, u"target"_qs);
        ASSERT_TRUE(eventually([&] { return suggestions() == QStringList{target.name}; }, 15000)) << suggestions().join(u", ").toStdString();
        pickSuggestion(target.name);
        ASSERT_TRUE(eventually([&] { return account->read(editorCustomerProvider) && account->read(editorCustomerProvider)->id == target.id; }));
        closeOpenSurfaces(window.get());
        window.reset();
    }
}

// The truck field on the stored fleet: a picked truck brings its routing profile, its assigned
// driver and its own trailer, and the axles of both.
TEST_F(TripEditorScreenTest, APickedFleetTruckFillsTrailerAndDriver)
{
    WorkersRepository& workers = account->read(workersRepositoryProvider);
    TrucksRepository& trucks = account->read(trucksRepositoryProvider);
    const Worker driver = runTask(workers.createWorker(u"Georgi Dimitrov"_qs, std::nullopt, std::nullopt, u"+359 888 1"_qs));
    const Truck trailer = storeTrailer(u"EH 7000 EE"_qs, AxleCount::two);
    VehicleValues truckValues;
    truckValues.plateNumber = u"CA 7000 TT"_qs;
    truckValues.make = u"Volvo"_qs;
    truckValues.model = u"FH"_qs;
    truckValues.axleCount = AxleCount::two;
    truckValues.vehicleProfile = u"EUR_TRUCK_18T"_qs;
    truckValues.workerId = driver.id;
    truckValues.workerName = driver.name;
    truckValues.trailerId = trailer.id;
    const Truck truck = runTask(trucks.createTruck(truckValues));

    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    auto* field = named<QLineEdit>(u"work-order-truck-field"_qs);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, u"ca7000"_qs);
    QWidget* option = nullptr;
    ASSERT_TRUE(eventually([&] { return (option = named(u"work-order-truck-option"_qs)) != nullptr; }, 10000))
        << "the fleet's trucks are suggested; trailers are not";
    // Pictures of the open list: the form is made anew for each theme and language.
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        ASSERT_TRUE(eventually([&] { return formBuilt() && named<QLineEdit>(u"work-order-truck-field"_qs) != nullptr; }, 20000));
        ASSERT_TRUE(untilLaidOut(window.get())) << suffix.toStdString();
        named<QLineEdit>(u"work-order-truck-field"_qs)->setFocus();
        ASSERT_TRUE(eventually([&] { return named(u"work-order-truck-option"_qs) != nullptr; }, 2000));
        EXPECT_TRUE(untilLaidOut(window.get())) << suffix.toStdString();
        window->grab().save(QDir(screenshotDir()).filePath(u"work-order-editor-truck-suggestions-"_qs + suffix + u".png"_qs));
    });
    ASSERT_TRUE(eventually([&] { return formBuilt() && named<QLineEdit>(u"work-order-truck-field"_qs) != nullptr; }, 20000));
    ASSERT_TRUE(untilLaidOut(window.get()));
    named<QLineEdit>(u"work-order-truck-field"_qs)->setFocus();
    ASSERT_TRUE(eventually([&] { return (option = named(u"work-order-truck-option"_qs)) != nullptr; }, 10000));
    click(option);
    ASSERT_TRUE(eventually([&] { return account->read(editorTruckProvider) && account->read(editorTruckProvider)->id == truck.id; }));
    EXPECT_EQ(account->read(editorTruckPlateProvider), u"CA 7000 TT"_qs);
    EXPECT_NE(EditorVehicleProfileNotifier(*account).state().profile, u"EUR_TRUCK_40T"_qs) << "the truck's own profile, not an unknown plate's";
    ASSERT_TRUE(eventually([&] { return account->read(editorTrailerPlateProvider) == u"EH 7000 EE"_qs; }, 10000)) << "the truck's own trailer";
    ASSERT_TRUE(eventually([&] { return account->read(editorDriverNameProvider) == u"Georgi Dimitrov"_qs; }, 10000)) << "its driver";
    EXPECT_EQ(account->read(editorDriverProvider)->id, driver.id);
    EXPECT_EQ(account->read(editorDriverPhoneProvider), u"+359 888 1"_qs);
    EXPECT_EQ(EditorVehicleProfileNotifier(*account).state().axles, AxleCount::four) << "two and two";
    EXPECT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-driver-field"_qs)->text() == u"Georgi Dimitrov"_qs; }));
    EXPECT_EQ(named<QLineEdit>(u"work-order-trailer-field"_qs)->text(), u"EH 7000 EE"_qs);

    // Another trailer of the fleet, picked in the trailer field: the axles follow it.
    const Truck second = storeTrailer(u"EH 7100 EE"_qs, AxleCount::three);
    account->invalidate(fleetTrailersStreamProvider);
    ASSERT_TRUE(waitUntil([&] {
        const AsyncValue<QList<Truck>> list = account->read(fleetTrailersStreamProvider);
        return list.valueOrNull() && list.valueOrNull()->size() == 2;
    }));
    auto* trailerInput = named<QLineEdit>(u"work-order-trailer-field"_qs);
    trailerInput->setFocus();
    trailerInput->selectAll();
    QTest::keyClicks(trailerInput, u"7100"_qs);
    QWidget* trailerOption = nullptr;
    ASSERT_TRUE(eventually([&] { return (trailerOption = named(u"trailerPickerOption"_qs)) != nullptr; }, 10000));
    click(trailerOption);
    ASSERT_TRUE(eventually([&] { return account->read(editorTrailerProvider) && account->read(editorTrailerProvider)->id == second.id; }));
    EXPECT_EQ(account->read(editorTrailerPlateProvider), u"EH 7100 EE"_qs);
    EXPECT_TRUE(eventually([&] { return EditorVehicleProfileNotifier(*account).state().axles == AxleCount::five; })) << "two and three";
}

// The driver field: a worker picked from the suggestions, a typed name that names exactly one
// worker resolved to it when the field is left, and an unknown name kept as typed.
TEST_F(TripEditorScreenTest, DriversArePickedOrResolvedFromTheTypedName)
{
    WorkersRepository& workers = account->read(workersRepositoryProvider);
    const Worker elena = runTask(workers.createWorker(u"Elena Koleva"_qs, u"Driver"_qs, std::nullopt, u"+359 877 5"_qs));
    account->invalidate(workersListProvider);
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    auto* field = named<QLineEdit>(u"work-order-driver-field"_qs);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, u"elena"_qs);
    QWidget* option = nullptr;
    ASSERT_TRUE(eventually([&] { return (option = named(u"work-order-driver-option"_qs)) != nullptr; }, 10000));
    click(option);
    ASSERT_TRUE(eventually([&] { return account->read(editorDriverProvider).has_value(); }));
    EXPECT_EQ(account->read(editorDriverProvider)->id, elena.id);
    EXPECT_EQ(account->read(editorDriverNameProvider), u"Elena Koleva"_qs);
    EXPECT_EQ(account->read(editorDriverPhoneProvider), u"+359 877 5"_qs);

    // Typed over, left as an unknown name: no worker, the name as typed.
    field = named<QLineEdit>(u"work-order-driver-field"_qs);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, u"Petar Unknown"_qs);
    named<QLineEdit>(u"work-order-driver-phone-field"_qs)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(account->read(editorDriverProvider), std::nullopt);
    EXPECT_EQ(account->read(editorDriverNameProvider), u"Petar Unknown"_qs);

    // The worker's name typed in other letter case and spacing: resolved when the field is left.
    named<QLineEdit>(u"work-order-driver-phone-field"_qs)->clear();
    account->set(editorDriverPhoneProvider, std::optional<QString>());
    field = named<QLineEdit>(u"work-order-driver-field"_qs);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, u"elena  KOLEVA"_qs);
    named<QLineEdit>(u"work-order-driver-phone-field"_qs)->setFocus();
    ASSERT_TRUE(eventually([&] { return account->read(editorDriverProvider).has_value(); }));
    EXPECT_EQ(account->read(editorDriverProvider)->id, elena.id);
    EXPECT_EQ(account->read(editorDriverNameProvider), u"Elena Koleva"_qs);
}

// The driver rows carry each worker's driving-time status and a picked worker its note (a worker
// without a status asks for a manual check); the phone field's clear button drops the phone.
TEST_F(TripEditorScreenTest, DriverPickerShowsDrivingTimeAndThePhoneClears)
{
    WorkersRepository& workers = account->read(workersRepositoryProvider);
    const Worker elena = runTask(workers.createWorker(u"Elena Koleva"_qs, u"Driver"_qs, std::nullopt, u"+359 877 5"_qs));
    const Worker emil = runTask(workers.createWorker(u"Emil Dimov"_qs, u"Driver"_qs, std::nullopt, u"+359 877 6"_qs));
    account->invalidate(workersListProvider);
    DriverDrivingStatus status;
    status.workerId = elena.id;
    status.status = TachoAvailabilityStatus::available;
    status.minutesUntilBreak = 150;
    status.dailyMinutesLeft = 120;
    status.weeklyMinutesLeft = 2000;
    status.fortnightMinutesLeft = 4000;
    drivingStatuses = {status};
    for (const int width : {1280, 599}) {
        SCOPED_TRACE(width);
        account->set(editorDriverProvider, std::optional<Worker>());
        account->set(editorDriverNameProvider, std::optional<QString>());
        account->set(editorDriverPhoneProvider, std::optional<QString>());
        TripEditorPage* page = openPage(QSize(width, 900));
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        if (width == 599) {
            for (int step = 0; step < 2; ++step)
                click(named(u"mobile-work-order-continue"_qs));
        }
        EXPECT_EQ(visible(u"work-order-driving-time-note"_qs), nullptr) << "no worker picked";
        auto* field = named<QLineEdit>(u"work-order-driver-field"_qs);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, u"e"_qs);
        QMap<QString, QString> subtitles;
        ASSERT_TRUE(eventually([&] {
            subtitles.clear();
            for (QWidget* row : window->findChildren<QWidget*>(u"work-order-driver-option"_qs))
                if (row->isVisible())
                    if (auto* subtitle = row->findChild<QLabel*>(u"suggestionSubtitle"_qs))
                        subtitles.insert(row->toolTip().isEmpty() ? testing::toolTipText(subtitle) : row->toolTip(), testing::toolTipText(subtitle));
            return subtitles.size() >= 2;
        }, 10000));
        EXPECT_TRUE(subtitles.values().contains(u"Driver · AVAILABLE • 2h 0m usable"_qs)) << subtitles.values().join(u'|').toStdString();
        EXPECT_TRUE(subtitles.values().contains(u"Driver · +359 877 6"_qs)) << "no status: the phone";

        for (const Worker& picked : {elena, emil}) {
            field = named<QLineEdit>(u"work-order-driver-field"_qs);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, picked.name);
            QWidget* option = nullptr;
            ASSERT_TRUE(eventually([&] { return (option = named(u"work-order-driver-option"_qs)) != nullptr; }, 5000));
            click(option);
            ASSERT_TRUE(eventually([&] { return account->read(editorDriverProvider) && account->read(editorDriverProvider)->id == picked.id; }));
            QLabel* note = nullptr;
            ASSERT_TRUE(eventually([&] { return (note = named<QLabel>(u"driverAvailabilityText"_qs)) != nullptr; }));
            EXPECT_EQ(note->text(), picked.id == elena.id ? u"2h 0m usable driving time; break in 2h 30m."_qs
                                                          : u"No linked tachograph coverage. Verify availability manually."_qs);
        }
        panelPictures(width == 1280 ? u"work-order-editor-driver-status"_qs : u"work-order-editor-driver-status-narrow"_qs,
            u"work-order-vehicle-fields"_qs);

        // The phone field's clear button.
        auto* phone = named<QLineEdit>(u"work-order-driver-phone-field"_qs);
        ASSERT_EQ(phone->text(), u"+359 877 6"_qs);
        QToolButton* clear = nullptr;
        for (QToolButton* button : phone->findChildren<QToolButton*>())
            if (button->isVisible())
                clear = button;
        ASSERT_NE(clear, nullptr) << "a clear button while the phone holds text";
        click(clear);
        EXPECT_EQ(account->read(editorDriverPhoneProvider), std::nullopt);
        EXPECT_TRUE(phone->text().isEmpty());
        closeOpenSurfaces(window.get());
        window.reset();
    }
}

// The narrow vehicle step browses the company's trucks, drivers and trailers in a selection
// sheet; a row writes its vehicle or driver, a sheet closed without a choice changes nothing. The
// wide section offers no browsing.
TEST_F(TripEditorScreenTest, NarrowVehicleStepBrowsesTrucksDriversAndTrailers)
{
    WorkersRepository& workers = account->read(workersRepositoryProvider);
    TrucksRepository& trucks = account->read(trucksRepositoryProvider);
    const Worker driver = runTask(workers.createWorker(u"Georgi Dimitrov"_qs, std::nullopt, std::nullopt, u"+359 888 1"_qs));
    const Truck trailer = storeTrailer(u"EH 7100 EE"_qs, AxleCount::three, u"Schmitz"_qs);
    VehicleValues truckValues;
    truckValues.plateNumber = u"CA 7100 TT"_qs;
    truckValues.make = u"Volvo"_qs;
    truckValues.model = u"FH"_qs;
    truckValues.axleCount = AxleCount::two;
    const Truck truck = runTask(trucks.createTruck(truckValues));
    account->invalidate(workersListProvider);

    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    EXPECT_EQ(window->findChild<QAction*>(u"work-order-truck-browse"_qs), nullptr) << "the wide section does not browse";
    EXPECT_EQ(visible(u"work-order-trailer-browse"_qs), nullptr);
    closeOpenSurfaces(window.get());
    window.reset();

    page = openPage(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    for (int step = 0; step < 2; ++step)
        click(named(u"mobile-work-order-continue"_qs));
    ASSERT_NE(named(u"work-order-truck-field"_qs), nullptr);
    const auto sheetRows = [&](const char* title) -> QListWidget* {
        QListWidget* rows = nullptr;
        eventually([&] {
            QWidget* sheet = visible(u"searchablePickerSheet"_qs);
            if (!sheet || sheet->findChild<QLabel*>(u"searchablePickerTitle"_qs)->text() != QString::fromUtf8(title))
                return false;
            rows = sheet->findChild<QListWidget*>(u"searchablePickerRows"_qs);
            return rows->isVisible() && rows->count() > 0;
        }, 5000);
        return rows;
    };
    const auto rowTexts = [](QListWidget* rows) {
        QStringList texts;
        for (int i = 0; i < rows->count(); ++i)
            if (!rows->item(i)->isHidden())
                texts.append(rows->item(i)->text());
        return texts;
    };
    const auto pickRow = [](QListWidget* rows, const QString& startsWith) {
        for (int i = 0; i < rows->count(); ++i)
            if (rows->item(i)->text().startsWith(startsWith)) {
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(i)).center());
                return true;
            }
        return false;
    };

    // Trucks: every vehicle with make and model; the pick fills the truck as the list would.
    auto* browseTruck = window->findChild<QAction*>(u"work-order-truck-browse"_qs);
    ASSERT_NE(browseTruck, nullptr);
    EXPECT_TRUE(browseTruck->isVisible());
    browseTruck->trigger();
    QListWidget* rows = sheetRows("Select truck");
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rowTexts(rows).contains(u"CA 7100 TT\nVolvo FH"_qs)) << rowTexts(rows).join(u'|').toStdString();
    EXPECT_TRUE(rowTexts(rows).contains(u"EH 7100 EE\nSchmitz"_qs));
    panelPictures(u"work-order-editor-truck-sheet"_qs, u"searchablePickerSheet"_qs);
    // The pictures built the form again; its new field opens its own sheet.
    closeOpenSurfaces(window.get());
    ASSERT_TRUE(eventually([&] { return visible(u"searchablePickerSheet"_qs) == nullptr; }));
    // The form built last stands alone (the earlier ones and their actions gone).
    ASSERT_TRUE(untilLaidOut(window.get()));
    ASSERT_TRUE(eventually([&] { return (browseTruck = window->findChild<QAction*>(u"work-order-truck-browse"_qs)) != nullptr; }));
    browseTruck->trigger();
    rows = sheetRows("Select truck");
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(pickRow(rows, u"CA 7100 TT"_qs));
    ASSERT_TRUE(eventually([&] { return account->read(editorTruckProvider) && account->read(editorTruckProvider)->id == truck.id; }));
    EXPECT_TRUE(eventually([&] { return visible(u"searchablePickerSheet"_qs) == nullptr; }));
    EXPECT_EQ(named<QLineEdit>(u"work-order-truck-field"_qs)->text(), u"CA 7100 TT"_qs);

    // Drivers: the worker with name and phone.
    auto* browseDriver = window->findChild<QAction*>(u"work-order-driver-browse"_qs);
    ASSERT_NE(browseDriver, nullptr);
    browseDriver->trigger();
    rows = sheetRows("Select driver");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rowTexts(rows), QStringList{u"Georgi Dimitrov\n+359 888 1"_qs});
    ASSERT_TRUE(pickRow(rows, u"Georgi"_qs));
    ASSERT_TRUE(eventually([&] { return account->read(editorDriverProvider).has_value(); }));
    EXPECT_EQ(account->read(editorDriverProvider)->id, driver.id);
    EXPECT_EQ(account->read(editorDriverNameProvider), u"Georgi Dimitrov"_qs);
    EXPECT_EQ(account->read(editorDriverPhoneProvider), u"+359 888 1"_qs);
    EXPECT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-driver-phone-field"_qs)->text() == u"+359 888 1"_qs; }));

    // Trailers: only trailers; the pick sets trailer and plate, and the axles follow the truck's pair.
    click(named(u"work-order-trailer-browse"_qs));
    rows = sheetRows("Select trailer");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rowTexts(rows), QStringList{u"EH 7100 EE\nSchmitz"_qs});
    ASSERT_TRUE(pickRow(rows, u"EH 7100 EE"_qs));
    ASSERT_TRUE(eventually([&] { return account->read(editorTrailerProvider).has_value(); }));
    EXPECT_EQ(account->read(editorTrailerProvider)->id, trailer.id);
    EXPECT_EQ(account->read(editorTrailerPlateProvider), u"EH 7100 EE"_qs);
    EXPECT_EQ(account->read(editorVehicleProfileProvider).axles, AxleCount::five) << "two and three axles";

    // Closed without a choice: nothing changes.
    browseDriver = window->findChild<QAction*>(u"work-order-driver-browse"_qs);
    account->set(editorDriverNameProvider, std::optional<QString>());
    account->set(editorDriverProvider, std::optional<Worker>());
    ASSERT_TRUE(eventually([&] { return (browseDriver = window->findChild<QAction*>(u"work-order-driver-browse"_qs)) && browseDriver->isVisible(); }));
    browseDriver->trigger();
    ASSERT_NE(sheetRows("Select driver"), nullptr);
    closeOpenSurfaces(window.get());
    EXPECT_TRUE(eventually([&] { return visible(u"searchablePickerSheet"_qs) == nullptr; }));
    EXPECT_EQ(account->read(editorDriverProvider), std::nullopt);
    EXPECT_EQ(account->read(editorDriverNameProvider), std::nullopt);
}

// The work-order controller's failures reach the open editor as "Error: " and the reason.
TEST_F(TripEditorScreenTest, TheTripControllersOutcomeReachesTheEditor)
{
    const Trip first = createSaved("W-9");
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    TripController& controller = account->read(tripControllerProvider);
    try {
        runTask(controller.updateTrip(valuesFor("Acme Logistics", "2026-12-22T08:00:00", "CB 1"), first.id, QString(),
            std::optional<Instant>(first.updatedAt)));
    } catch (...) {
    }
    EXPECT_TRUE(eventually([&] { return message() == u"Error: Trip number cannot be empty"_qs; })) << message().toStdString();

    runTask(controller.setActivityCompleted(first.id, 0, true));
    ASSERT_TRUE(std::holds_alternative<TripStateSuccess>(controller.state()));
}

// An imported document's stops reach the editor's stop cards: a placed stop at once, an address
// the place search cannot find with the message that asks to check it.
TEST_F(TripEditorScreenTest, ImportedStopsReachTheStopCards)
{
    PlacesFixture places;
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ImportedStop depot;
    depot.address = u"Sofia depot"_qs;
    depot.companyName = u"Acme"_qs;
    depot.activityType = u"loading"_qs;
    OcrAddressCandidate chosen;
    chosen.address = depot.address;
    chosen.lat = 42.7;
    chosen.lng = 23.3;
    chosen.placeId = u"book-1"_qs;
    depot.candidate = chosen;
    ImportedStop lost;
    lost.address = u"Nowhere street 5 !zero, 1234 Atlantis"_qs;
    lost.companyName = u"Ghost Ltd"_qs;
    lost.activityType = u"unloading"_qs;
    runTask(page->stopImport().apply({depot, lost}, {}, places.validator, {}));
    RouteDraftController& draft = account->read(routeDraftProvider);
    ASSERT_EQ(draft.rows().size(), 2);
    QStringList shown;
    const bool filled = eventually([&] {
        shown.clear();
        for (QWidget* field : window->findChildren<QWidget*>(u"activity-address-field"_qs))
            if (field->isVisibleTo(window.get()))
                if (auto* input = field->findChild<QLineEdit*>())
                    shown.append(input->text());
        return shown.size() == 2 && shown.contains(depot.address) && shown.contains(lost.address);
    }, 3000);
    ASSERT_TRUE(filled) << shown.join(u'|').toStdString() << " / " << page->editor().stopAddressTexts.join(u'|').toStdString();
    EXPECT_EQ(page->editor().stopCompanyNameTexts, (QStringList{u"Acme"_qs, u"Ghost Ltd"_qs}));
    EXPECT_TRUE(eventually([&] { return message().contains(lost.address.left(20)); }, 3000)) << message().toStdString();
}

// A forwarded order's trailer field offers the customer's saved trailers first; one of no fleet
// trailer is taken as its plate.
TEST_F(TripEditorScreenTest, TrailerFieldOffersTheCustomersSavedTrailersFirst)
{
    const Customer carrier = addCustomer("Carrier Saved Ltd", nullptr, {});
    CarrierAssetsRepository& assets = account->read(carrierAssetsRepositoryProvider);
    runTask(assets.recordTrailerUse(carrier.id, u"CB 7777 SV"_qs, std::nullopt, std::nullopt, std::nullopt, u"Tautliner"_qs));
    // A fleet trailer of the same letters, which would come first without the customer.
    storeTrailer(u"CB 1000 FL"_qs);
    ASSERT_NE(openForwardedFor(carrier), nullptr);
    auto* field = named<QLineEdit>(u"work-order-trailer-field"_qs);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, u"CB"_qs);
    QWidget* first = nullptr;
    ASSERT_TRUE(eventually([&] {
        first = nullptr;
        for (QWidget* row : window->findChildren<QWidget*>(u"trailerPickerOption"_qs))
            if (row->isVisible() && !first)
                first = row;
        return first != nullptr;
    }, 10000));
    auto* subtitle = first->findChild<QLabel*>(u"suggestionSubtitle"_qs);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(testing::toolTipText(subtitle), u"Customer saved"_qs);
    click(first);
    EXPECT_TRUE(eventually([&] { return account->read(editorTrailerPlateProvider) == u"CB 7777 SV"_qs; }));
    EXPECT_EQ(account->read(editorTrailerProvider), std::nullopt) << "no fleet trailer behind the saved plate";
}

// A forwarded order saved from the editor leaves its truck, trailer and driver among its carrier's
// saved ones, as the carrier's profile then lists them.
TEST_F(TripEditorScreenTest, SavingAForwardedOrderRemembersTheCarriersVehicles)
{
    const Customer carrier = addCustomer("Carrier History Ltd", nullptr, {});
    const Trip saved = createSaved("F-300");
    TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    account->set(editorIsForwarderProvider, true);
    account->set(editorCustomerProvider, std::optional<Customer>(carrier));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); })) << message().toStdString();

    CarrierAssetsRepository& assets = account->read(carrierAssetsRepositoryProvider);
    QStringList trucks;
    ASSERT_TRUE(waitUntil([&] {
        trucks.clear();
        for (const CustomerTruck& truck : runTask(assets.loadTrucks(carrier.id)))
            trucks << truck.plateNumber;
        return !trucks.isEmpty();
    })) << "no truck saved for the carrier";
    EXPECT_EQ(trucks, QStringList{u"CB 4321 KT"_qs});
    QStringList trailers;
    for (const CustomerTrailer& trailer : runTask(assets.loadTrailers(carrier.id)))
        trailers << trailer.plateNumber;
    EXPECT_EQ(trailers, QStringList{u"CB 0001 EE"_qs});
    QStringList drivers;
    for (const CustomerDriver& driver : runTask(assets.loadDrivers(carrier.id)))
        drivers << driver.name;
    EXPECT_EQ(drivers, QStringList{u"Stoyan Petrov"_qs});
}

// A forwarded order's driver field: the carrier's own saved drivers first, and a driver another
// carrier used less than a hundred others is found by typing part of the name (Cyrillic, other
// case); picked, only the name and phone are taken, as it is not this carrier's.
TEST_F(TripEditorScreenTest, DriverFieldFindsSavedDriversBeyondTheFirstPageByTyping)
{
    const Customer carrier = addCustomer("Carrier Own Ltd", nullptr, {});
    const Customer other = addCustomer("Carrier Other Ltd", nullptr, {});
    CarrierAssetsRepository& assets = account->read(carrierAssetsRepositoryProvider);
    const CustomerDriver own = runTask(assets.recordDriverUse(carrier.id, std::nullopt, u"Стоян Свой"_qs, u"+359 1"_qs));
    seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name, usage_count) "
              "select $1::uuid, $2::uuid, 'Helper ' || g, 10 + g from generate_series(1, 120) g"_qs,
        nlohmann::json::array({other.id.toStdString(), companyId.toStdString()}));
    runTask(assets.recordDriverUse(other.id, std::nullopt, u"Тодор Жеков"_qs, u"+359 2"_qs));
    ASSERT_NE(openForwardedFor(carrier), nullptr);

    const auto shownTitles = [&] {
        QStringList titles;
        for (QWidget* row : window->findChildren<QWidget*>(u"work-order-driver-option"_qs))
            if (row->isVisible())
                if (auto* title = row->findChild<QLabel*>(u"suggestionTitle"_qs))
                    titles << testing::toolTipText(title);
        return titles;
    };
    auto* field = named<QLineEdit>(u"work-order-driver-field"_qs);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->insert(u"о"_qs); // Cyrillic: keyClicks takes ASCII only
    QStringList titles;
    ASSERT_TRUE(eventually([&] { return !(titles = shownTitles()).isEmpty(); }, 10000));
    EXPECT_EQ(titles.front(), own.name) << "the carrier's own first";

    field->selectAll();
    field->insert(u"тодор ж"_qs);
    ASSERT_TRUE(eventually([&] { return shownTitles() == QStringList{u"Тодор Жеков"_qs}; }, 10000))
        << shownTitles().join(u'|').toStdString();
    QWidget* option = nullptr;
    for (QWidget* row : window->findChildren<QWidget*>(u"work-order-driver-option"_qs))
        if (row->isVisible())
            option = row;
    ASSERT_NE(option, nullptr);
    click(option);
    ASSERT_TRUE(eventually([&] { return account->read(editorDriverNameProvider) == u"Тодор Жеков"_qs; }));
    EXPECT_EQ(account->read(editorDriverPhoneProvider), u"+359 2"_qs);
    EXPECT_EQ(account->read(editorCustomerDriverProvider), std::nullopt) << "another carrier's saved driver";
    EXPECT_EQ(account->read(editorDriverProvider), std::nullopt);
}

// The narrow steps start from the loaded work order and follow changes made elsewhere: a typed
// party is shown as new, the vehicle step shows the stored plates and driver, and a phone set
// elsewhere reaches the step's phone field.
TEST_F(TripEditorScreenTest, NarrowStepsStartFromTheLoadedWorkOrder)
{
    const Trip saved = createSaved("E-400");
    TripEditorPage* page = openPage(QSize(599, 900), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-stepper"_qs) != nullptr; }));
    click(named(u"mobile-work-order-step-customer"_qs));
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-shipper-field"_qs) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-shipper-field"_qs)->text() == u"Acme Logistics"_qs; }));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-shipper-new-note"_qs) != nullptr; })) << "a typed party is new";
    EXPECT_EQ(named<QLabel>(u"work-order-shipper-new-note-text"_qs)->text(), u"New shipper will be created"_qs);

    click(named(u"mobile-work-order-step-vehicle"_qs));
    ASSERT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-truck-field"_qs) != nullptr; }));
    EXPECT_EQ(named<QLineEdit>(u"work-order-truck-field"_qs)->text(), u"CB 4321 KT"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-trailer-field"_qs)->text(), u"CB 0001 EE"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-driver-field"_qs)->text(), u"Stoyan Petrov"_qs);
    account->set(editorDriverPhoneProvider, std::optional<QString>(u"+359 2 999"_qs));
    EXPECT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-driver-phone-field"_qs)->text() == u"+359 2 999"_qs; }));
    account->set(editorTruckPlateProvider, std::optional<QString>(u"PB 1234 AB"_qs));
    EXPECT_TRUE(eventually([&] { return named<QLineEdit>(u"work-order-truck-field"_qs)->text() == u"PB 1234 AB"_qs; }));
    pictures(u"work-order-editor-narrow-vehicle-loaded"_qs);
}


// The route module's panels placed in the editor, on the real backend with the route calculated
// by the PTV fake: the rail beside the sections when wide, the compact map under the stop list
// when narrow, the route status, the routing provider, truck access and the pass-through places.
// The GPS area's answer to whether a truck has an active GPS link: only `linked` has one.
class OneLinkedTruck final : public WorkOrderArrivalGeofences {
public:
    QCoro::Task<ArrivalGeofenceSyncResult> syncArrivalGeofences(Trip) override { co_return ArrivalGeofenceSyncResult{}; }
    QCoro::Task<int> deactivateTripGeofences(QString) override { co_return 0; }
    QCoro::Task<void> releaseStopGeofences(QString, QList<TripActivity>) override { co_return; }
    QCoro::Task<bool> hasActiveTruckProviderLink(QString truckId) override { co_return truckId == linked; }
    QString linked;
};

class TripEditorArrivalLinkTest : public TripEditorScreenTest {
protected:
    void addModules(AppModules& modules) override
    {
        modules.implement(workOrderArrivalGeofencesPoint, [this](Ref&) {
            return std::shared_ptr<WorkOrderArrivalGeofences>(&links, [](WorkOrderArrivalGeofences*) {});
        });
    }
    OneLinkedTruck links;
};

// The arrival notifications' switches take input for a picked truck with an active GPS link,
// and ask for one for a truck without: the editor tells its panel what the GPS area answers.
TEST_F(TripEditorArrivalLinkTest, TheArrivalSwitchesTakeInputForATruckWithAGpsLink)
{
    TrucksRepository& trucks = account->read(trucksRepositoryProvider);
    VehicleValues values;
    values.plateNumber = u"CA 7100 TT"_qs;
    const Truck linked = runTask(trucks.createTruck(values));
    values.plateNumber = u"CA 7200 TT"_qs;
    const Truck unlinked = runTask(trucks.createTruck(values));
    links.linked = linked.id;

    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    for (const auto& [truck, hasLink] : {std::pair{linked, true}, std::pair{unlinked, false}}) {
        SCOPED_TRACE(truck.plateNumber.toStdString());
        account->set(editorTruckProvider, std::optional<Truck>(truck));
        // Told once the link is read: the switches, and the note under the arrival switch.
        const auto told = [&] {
            auto* arrival = window->findChild<QCheckBox*>(u"arrival-enabled"_qs);
            auto* eta = window->findChild<QCheckBox*>(u"eta-enabled"_qs);
            const auto* note = window->findChild<QLabel*>(u"arrival-enabled-subtitle"_qs);
            const QString noteText = note ? note->text() : QString();
            return arrival && eta && arrival->isEnabled() == hasLink && eta->isEnabled() == hasLink
                && noteText == (hasLink ? QString() : u"This Fleet truck needs an active GPS link before order arrival notifications can be enabled."_qs);
        };
        EXPECT_TRUE(eventually(told, 10000));
    }
}

class TripEditorRoutePanelsTest : public TripEditorScreenTest {
protected:
    void addModules(AppModules& modules) override
    {
        registerRoutingModule(modules);
        registerRoutingUiModule(modules);
    }
    std::vector<ProviderOverride> accountOverrides() override { return {ptvCompanyRoutingClient(ptvFake)}; }

    PtvRoutingFake ptvFake{tileServer};
};

// The tariff tables of a tenant that bills the edited work order's customer: a price that the
// tables cannot give fails, and the page's saves wait for it and are refused while it failed.
class FailingTariffLookup final : public TariffLookup {
public:
    std::optional<QString> tariffCompanyId() const override { return tenant; }
    QCoro::Task<std::optional<TariffImportConfig>> loadImportConfig() override
    {
        co_return std::optional<TariffImportConfig>(TariffImportConfig{tenant.value_or(QString()), customerId});
    }
    QCoro::Task<void> loadCatalogue() override
    {
        // Held while a test keeps the tables loading.
        if (holdCatalogue) {
            QTimer gate;
            gate.setSingleShot(true);
            gate.start(20000);
            const QPointer<QTimer> watched(&gate);
            releaseCatalogue = [watched] {
                if (watched)
                    watched->start(0);
            };
            co_await qCoro(gate).waitForTimeout();
        }
        co_return;
    }
    BaumitQuote quote(const TariffStopSummary&) override { return answer; }

    std::optional<QString> tenant;
    QString customerId;
    BaumitQuote answer{u"unmatched"_qs, std::nullopt, 0};
    bool holdCatalogue = false;
    std::function<void()> releaseCatalogue = [] {};
};

class TripEditorTariffPriceTest : public TripEditorScreenTest {
protected:
    std::vector<ProviderOverride> accountOverrides() override
    {
        return {tariffLookupProvider.overrideWith([this](Ref&) {
            return std::shared_ptr<TariffLookup>(&lookup, [](TariffLookup*) {});
        })};
    }

    // The editor on a saved work order of the customer that the tenant's tariffs bill; null when
    // it did not open.
    TripEditorPage* openTariffCustomerOrder(const char* number)
    {
        const Customer baumit = addCustomer("Baumit Bulgaria", "BG131000001", {});
        TripSaveValues values = valuesFor("Baumit Bulgaria", "2026-12-22T08:00:00", "CB 4321 KT");
        values.customerId = baumit.id;
        const Trip saved = runTask(repository->createTripWithNumber(values, QString::fromLatin1(number)));
        openedTripId = saved.id;
        TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
        if (!waitUntil([&] { return ready(page); }))
            return nullptr;
        // The paying party is the tenant's tariff customer.
        const TariffPricingInput party = account->read(tariffPricingControllerProvider).buildInput();
        if (!party.partyId)
            return nullptr;
        lookup.tenant = party.partyCompanyId;
        lookup.customerId = *party.partyId;
        return page;
    }

    FailingTariffLookup lookup;
    QString openedTripId;
};

TEST_F(TripEditorTariffPriceTest, ASaveWaitsForTheTariffPriceAndIsRefusedWhileItFailed)
{
    ASSERT_TRUE(openTariffCustomerOrder("T-100"));
    TariffPricingController& pricing = account->read(tariffPricingControllerProvider);
    type(u"work-order-truck-field"_qs, u"CB 7777 XX"_qs);

    // "Retry" of the price runs the tables; they give no rate, and every save stops with the message.
    pricing.refresh();
    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(eventually([&] {
        return message() == u"The Baumit price could not be updated. Retry or review the entered price before saving."_qs;
    }));
    EXPECT_EQ(pricing.state().status, BaumitWorkOrderPricingStatus::failed);
    EXPECT_TRUE(navigations.isEmpty()) << "the refused save stays in the editor";
    MessageHost::of(window.get())->dismissCurrent();

    // "Keep entered price" stands the price down: the save goes through.
    pricing.reset();
    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); }));
    repository->invalidateAll();
    EXPECT_EQ(runTask(repository->fetchTrip(openedTripId, true))->truckPlateNumber, u"CB 7777 XX"_qs);
}

// The price block under the stop cards follows the tariff price: nothing while idle, the final
// unloading place with the running lookup, the price written, and a failure (no rate, a currency
// other than EUR) with "Retry" and "Keep entered price"; keeping the price leaves it as entered.
TEST_F(TripEditorTariffPriceTest, ThePriceBlockShowsWhatTheTariffPriceIsDoing)
{
    TripEditorPage* page = openTariffCustomerOrder("T-101");
    ASSERT_NE(page, nullptr);
    TariffPricingController& pricing = account->read(tariffPricingControllerProvider);
    const TariffPricingInput party = pricing.buildInput();
    const QString block = u"work-order-baumit-price"_qs;
    const auto blockText = [&](const char* name) {
        auto* label = visible<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    };

    // The tariffs bill another customer: the block never shows and takes no room.
    lookup.customerId = u"00000000-0000-0000-0000-000000000001"_qs;
    pricing.refresh();
    // Time for the refresh to start a pricing: none may.
    QTest::qWait(100);
    EXPECT_EQ(pricing.state().status, BaumitWorkOrderPricingStatus::idle);
    QWidget* panel = window->findChild<QWidget*>(block);
    ASSERT_NE(panel, nullptr) << "the block sits in the stops section";
    EXPECT_FALSE(panel->isVisibleTo(window.get()));

    // The tables load: the final unloading place, the loading text and the progress bar.
    lookup.customerId = *party.partyId;
    lookup.holdCatalogue = true;
    pricing.refresh();
    ASSERT_TRUE(eventually([&] { return visible<QWidget>(u"work-order-baumit-progress"_qs) != nullptr; }));
    EXPECT_EQ(blockText("work-order-baumit-final-unloading"), u"Final unloading: "_qs + party.stops.lastUnloadingAddress.trimmed());
    EXPECT_EQ(blockText("work-order-baumit-updating"), u"Updating the Baumit price for the new unloading order…"_qs);
    EXPECT_EQ(visible<QWidget>(u"work-order-baumit-retry"_qs), nullptr);
    lookup.releaseCatalogue();

    // No rate for the place: the failure in the error colour with both buttons.
    ASSERT_TRUE(eventually([&] { return pricing.state().status == BaumitWorkOrderPricingStatus::failed; }));
    lookup.holdCatalogue = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(blockText("work-order-baumit-failed"),
        u"The Baumit price could not be updated. Retry or review the entered price before saving."_qs);
    EXPECT_EQ(visible<QWidget>(u"work-order-baumit-progress"_qs), nullptr);
    EXPECT_EQ(blockText("work-order-baumit-warning"),
        u"No tariff matches the unloading address. Review the address or enter the price."_qs);
    EXPECT_EQ(visible<QWidget>(u"work-order-baumit-breakdown"_qs), nullptr) << "no dated price, no breakdown";
    for (const char* name : {"work-order-baumit-failed", "work-order-baumit-warning"})
        EXPECT_EQ(visible<QLabel>(QString::fromLatin1(name))->palette().color(QPalette::WindowText), themeOf(page).scheme.error);
    panelPictures(u"work-order-editor-baumit-price-failed"_qs, block);

    // "Retry" once the tables hold the place: the price is written and the block says so.
    lookup.answer = BaumitQuote{u"matched"_qs, 15000, 3000, u"Varna"_qs, 13800, 1200};
    click(named(u"work-order-baumit-retry"_qs));
    ASSERT_TRUE(eventually([&] { return !blockText("work-order-baumit-updated").isEmpty(); }));
    EXPECT_EQ(blockText("work-order-baumit-updated"), u"Baumit billing price updated. Save the work order to keep the change."_qs);
    EXPECT_EQ(blockText("work-order-baumit-breakdown"),
        u"Tariff for Varna: transport 138.00 EUR + toll 12.00 EUR + extra stops 30.00 EUR = 180.00 EUR."_qs);
    EXPECT_EQ(visible<QWidget>(u"work-order-baumit-warning"_qs), nullptr);
    EXPECT_DOUBLE_EQ(account->read(editorPricingProvider).ratePrice, 180.0);
    EXPECT_EQ(visible<QWidget>(u"work-order-baumit-retry"_qs), nullptr);
    panelPictures(u"work-order-editor-baumit-price-updated"_qs, block);

    // No unloading stop left: the label stands with nothing after it while the price is not idle.
    RouteDraftController& draft = account->read(routeDraftProvider);
    for (int i = 0; i < draft.rows().size(); ++i) {
        if (draft.rows()[i].activity != ActivityType::unloading)
            continue;
        ActivityFormRow row = draft.rows()[i];
        row.activity = ActivityType::midpoint;
        draft.setRow(i, row);
    }
    ASSERT_TRUE(eventually([&] { return blockText("work-order-baumit-final-unloading") == u"Final unloading: "_qs; }));
    EXPECT_NE(pricing.state().status, BaumitWorkOrderPricingStatus::idle);

    // A currency other than EUR: the EUR message; "Keep entered price" hides the block and keeps the price.
    PricingConfiguration bgn = account->read(editorPricingProvider);
    bgn.currency = u"BGN"_qs;
    bgn.ratePrice = 250.0;
    account->set(editorPricingProvider, bgn);
    pricing.refresh();
    ASSERT_TRUE(eventually([&] { return pricing.state().currencyMismatch; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(blockText("work-order-baumit-failed"),
        u"Baumit tariffs are in EUR. Review the work-order currency and price before saving."_qs);
    click(named(u"work-order-baumit-keep-entered-price"_qs));
    ASSERT_TRUE(eventually([&] { return visible<QWidget>(block) == nullptr; }));
    EXPECT_EQ(pricing.state().status, BaumitWorkOrderPricingStatus::idle);
    EXPECT_DOUBLE_EQ(account->read(editorPricingProvider).ratePrice, 250.0);
    EXPECT_EQ(account->read(editorPricingProvider).currency, u"BGN"_qs);
}

ActivityFormRow routeStop(const char* id, ActivityType type, double lat, double lng)
{
    ActivityFormRow row;
    row.stopId = QString::fromLatin1(id);
    row.identity = u"row-"_qs + QString::fromLatin1(id);
    row.activity = type;
    row.address = QString::fromLatin1(id);
    row.location = LatLng{lat, lng};
    row.addressResolutionState = ActivityAddressResolutionState::resolved;
    row.timeZone = u"Europe/Sofia"_qs;
    return row;
}

// The route card's options are the routing area's: the mode cards and the countries field above
// the divider, the restrictions under it. A tapped card, countries applied in the country dialog
// and a tunnel code all land on the editor's routing vehicle; wide and narrow.
TEST_F(TripEditorRoutePanelsTest, TheRouteCardHoldsTheRoutingOptionWidgets)
{
    for (const int width : {1280, 599}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(openOnTheRouteStep(width));
        auto* section = static_cast<TripRouteOptionsSection*>(named(u"work-order-route-configuration"_qs));
        click(named(u"work-order-route-configuration-toggle"_qs));
        ASSERT_TRUE(eventually([&] { return !section->isAnimating(); }, 1000));
        QCoreApplication::processEvents();
        QWidget* cards = section->findChild<QWidget*>(u"routingModeCards"_qs);
        QWidget* avoid = section->findChild<QWidget*>(u"avoidCountriesField"_qs);
        QWidget* restrictions = section->findChild<QWidget*>(u"routeRestrictionsSection"_qs);
        QWidget* divider = section->findChild<QWidget*>(u"work-order-route-restrictions-divider"_qs);
        ASSERT_TRUE(cards && avoid && restrictions && divider);
        const auto top = [&](QWidget* w) { return w->mapTo(section, QPoint()).y(); };
        EXPECT_LT(top(cards), top(avoid));
        EXPECT_LT(top(avoid) + avoid->height(), top(divider));
        EXPECT_GE(top(restrictions) - top(divider), 24) << "the restrictions 24 px under the divider";

        QWidget* shortest = cards->findChild<QWidget*>(u"routing-mode-shortest"_qs);
        ASSERT_NE(shortest, nullptr);
        QTest::mouseClick(shortest, Qt::LeftButton, {}, shortest->rect().center());
        ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).routingMode == RoutingMode::shortest; }));

        click(avoid->findChild<QPushButton*>(u"country-exclusion-picker"_qs));
        auto* dialog = eventuallyShown<QDialog>(u"avoidCountriesDialog"_qs, 2000);
        ASSERT_NE(dialog, nullptr);
        for (const char* code : {"SRB", "AUT"})
            dialog->findChild<QFrame*>(u"country-option-"_qs + QString::fromLatin1(code))->findChild<QCheckBox*>()->setChecked(true);
        click(dialog->findChild<QPushButton*>(u"country-exclusion-apply"_qs));
        ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).excludeCountries.size() == 2; }, 2000));
        EXPECT_EQ(account->read(editorVehicleProfileProvider).excludeCountries, (QList<QString>{u"SRB"_qs, u"AUT"_qs}));
        EXPECT_TRUE(eventually([&] { return avoid->findChild<QPushButton*>(u"avoidCountriesChip-AUT"_qs) != nullptr; }));

        auto* tunnel = restrictions->findChild<QComboBox*>(u"routeRestrictionsTunnelCode"_qs);
        ASSERT_NE(tunnel, nullptr);
        tunnel->setCurrentIndex(2);
        emit tunnel->activated(2);
        ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).tunnelRestrictionCode == TunnelRestrictionCode::c; }));
        if (width == 1280)
            panelPictures(u"work-order-editor-route-options-routing"_qs, u"work-order-route-configuration"_qs, [&] {
                expandRouteConfiguration();
            });
        else
            pictures(u"work-order-editor-route-options-routing-narrow"_qs);
        window.reset();
    }
}

// The route configuration card reads the calculated legs from the stop rows: tolls by country in
// route order, the traffic delay's level, and a failed toll estimate even while collapsed.
TEST_F(TripEditorRoutePanelsTest, RouteConfigurationSumsTollsAndTraffic)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    RouteDraftController& draft = account->read(routeDraftProvider);
    ActivityFormRow first = draft.rows()[0];
    first.tollsByCountry = QMap<QString, double>{{u"RO"_qs, 20.0}, {u"BG"_qs, 12.5}};
    first.tollCostToNext = 32.5;
    first.timeToNext = 10'000;
    first.trafficDelayToNext = 2'000;
    draft.setRow(0, first);
    EXPECT_EQ(visible(u"work-order-route-tolls"_qs), nullptr) << "collapsed";
    EXPECT_EQ(visible(u"work-order-route-toll-unavailable"_qs), nullptr);
    click(named(u"work-order-route-configuration-toggle"_qs));
    ASSERT_TRUE(eventually([&] { return visible(u"work-order-route-tolls"_qs) != nullptr; }));
    QStringList chips;
    for (QLabel* chip : named(u"work-order-route-tolls"_qs)->findChildren<QLabel*>(u"work-order-route-toll-country"_qs))
        chips.append(chip->text());
    EXPECT_EQ(chips.size(), 2);
    EXPECT_EQ(named<QLabel>(u"work-order-route-traffic-level"_qs)->text(), u"Heavy traffic"_qs) << "20 % longer";
    EXPECT_EQ(named<QLabel>(u"work-order-route-traffic-delay"_qs)->text(), u"+33 min"_qs);
    panelPictures(u"work-order-editor-route-configuration"_qs, u"work-order-route-configuration"_qs,
        [&] {
            // Expanded on the form as it stands, also when the form was built again meanwhile; the
            // picture waits for the body's opening to end.
            eventually([&] {
                expandRouteConfiguration();
                return visible(u"work-order-route-tolls"_qs) != nullptr;
            }, 2000);
        });
    if (!visible(u"work-order-route-tolls"_qs))
        click(named(u"work-order-route-configuration-toggle"_qs));

    click(named(u"work-order-route-configuration-toggle"_qs));
    first.tollErrorToNext = u"toll_failed"_qs;
    draft.setRow(0, first);
    EXPECT_TRUE(eventually([&] { return visible(u"work-order-route-toll-unavailable"_qs) != nullptr; }))
        << "the failed estimate shows while collapsed";
    // The body closes over 220 ms.
    EXPECT_TRUE(eventually([&] { return visible(u"work-order-route-tolls"_qs) == nullptr; }, 1000));
}

// The route options in the route card change the editor's routing vehicle and show a change made
// elsewhere, wide and narrow; the body opens with its animation and holds the restrictions whole.
// (A choice in the country dialog is TheRouteCardHoldsTheRoutingOptionWidgets'.)
TEST_F(TripEditorRoutePanelsTest, RouteOptionsChangeTheRoutingVehicle)
{
    for (const int width : {1280, 599}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(openOnTheRouteStep(width));
        EXPECT_EQ(visible(u"routingModeCards"_qs), nullptr) << "collapsed, the options are not made";
        auto* section = static_cast<TripRouteOptionsSection*>(named(u"work-order-route-configuration"_qs));
        click(named(u"work-order-route-configuration-toggle"_qs));
        QWidget* body = window->findChild<QWidget*>(u"work-order-route-configuration-body"_qs);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(section->isAnimating());
        const int early = body->height();
        ASSERT_TRUE(eventually([&] { return !section->isAnimating(); }, 1000));
        QCoreApplication::processEvents();
        QWidget* restrictions = named(u"routeRestrictionsSection"_qs);
        ASSERT_NE(restrictions, nullptr);
        EXPECT_LT(early, body->height() / 2) << "opened from the top, not at once";
        EXPECT_GE(body->geometry().bottom(), restrictions->mapTo(body, QPoint(0, restrictions->height())).y() - 1)
            << "the open body holds the restrictions section whole";

        // Routing mode, both ways.
        const auto mode = [&](const char* name) { return named<RadioOptionCard>(u"routing-mode-"_qs + QString::fromLatin1(name)); };
        ASSERT_NE(mode("costEfficient"), nullptr);
        EXPECT_TRUE(mode("fastest")->isSelected());
        QTest::mouseClick(mode("costEfficient"), Qt::LeftButton, {}, mode("costEfficient")->rect().center());
        ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).routingMode == RoutingMode::costEfficient; }));
        EditorVehicleProfileNotifier(*account).setRoutingMode(RoutingMode::cheapest);
        EXPECT_TRUE(eventually([&] { return mode("cheapest")->isSelected() && !mode("costEfficient")->isSelected(); }))
            << "a change from elsewhere shows";

        // Countries to avoid: shown in their order, one removed by its chip, the rest cleared.
        QWidget* avoid = named(u"avoidCountriesField"_qs);
        ASSERT_NE(avoid, nullptr);
        EXPECT_EQ(visible(u"avoidCountriesClearAll"_qs), nullptr);
        EditorVehicleProfileNotifier(*account).setExcludedCountries({u"AUT"_qs, u"SRB"_qs});
        const auto chips = [&] {
            QStringList shown;
            for (auto* chip : avoid->findChildren<QPushButton*>()) {
                if (chip->objectName().startsWith(u"avoidCountriesChip-"_qs) && chip->isVisibleTo(window.get()))
                    shown.append(chip->text());
            }
            return shown;
        };
        EXPECT_TRUE(eventually([&] { return chips() == QStringList{u"Austria"_qs, u"Serbia"_qs}; })) << chips().join(u", "_qs).toStdString();
        click(named<QPushButton>(u"avoidCountriesChip-AUT"_qs));
        ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).excludeCountries == QList<QString>{u"SRB"_qs}; }));
        EXPECT_TRUE(eventually([&] { return chips() == QStringList{u"Serbia"_qs}; })) << chips().join(u", "_qs).toStdString();
        click(named<QPushButton>(u"avoidCountriesClearAll"_qs));
        ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).excludeCountries.isEmpty(); }));
        EXPECT_TRUE(eventually([&] { return visible(u"avoidCountriesClearAll"_qs) == nullptr; }));

        // Restrictions: a ticked badge is added to the approvals, the tunnel code both ways.
        for (const char* badge : {"frCritAir2", "deGreen"}) {
            const qsizetype before = account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals.size();
            click(named<QPushButton>(u"emission-approval-"_qs + QString::fromLatin1(badge)));
            ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals.size() == before + 1; }))
                << badge;
        }
        EXPECT_EQ(account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals,
            (QList<LowEmissionZoneApproval>{LowEmissionZoneApproval::frCritAir2, LowEmissionZoneApproval::deGreen}));
        auto* tunnel = named<QComboBox>(u"routeRestrictionsTunnelCode"_qs);
        ASSERT_NE(tunnel, nullptr);
        tunnel->setCurrentIndex(2);
        emit tunnel->activated(2);
        ASSERT_TRUE(eventually([&] { return account->read(editorVehicleProfileProvider).tunnelRestrictionCode == TunnelRestrictionCode::c; }));
        EditorVehicleProfileNotifier(*account).setTunnelRestrictionCode(TunnelRestrictionCode::e);
        EXPECT_TRUE(eventually([&] {
            auto* shown = visible<QComboBox>(u"routeRestrictionsTunnelCode"_qs);
            return shown && shown->currentIndex() == 4;
        })) << "a change from elsewhere shows";

        EditorVehicleProfileNotifier(*account).setExcludedCountries({u"DEU"_qs, u"SRB"_qs});
        const QString suffix = width == 599 ? u"-narrow"_qs : QString();
        panelPictures(u"work-order-editor-route-options"_qs + suffix, u"work-order-route-configuration"_qs, [&] {
            eventually([&] {
                expandRouteConfiguration();
                return visible(u"routingModeCards"_qs) != nullptr;
            }, 3000);
        });
        closeOpenSurfaces(window.get());
        window.reset();
    }
}

TEST_F(TripEditorRoutePanelsTest, TheRoutePanelsShowOnTheWideAndNarrowPage)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    // The rail stands where the plain map stood; the stops section holds the provider panel.
    QWidget* rail = named(u"work-order-route-map-section"_qs);
    ASSERT_NE(rail, nullptr);
    EXPECT_GE(rail->width(), 280);
    EXPECT_EQ(visible<TileMapWidget>(u"work-order-route-map"_qs), nullptr) << "no second, plain map";
    QWidget* route = named(u"work-order-section-route"_qs);
    ASSERT_NE(route, nullptr);
    for (const char* name : {"work-order-route-status", "work-order-routing-provider", "work-order-truck-access", "route-pass-through-places"})
        EXPECT_NE(route->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(named(u"work-order-routing-provider"_qs)->isVisible());

    // Two stops, the second reached through an approach point: the map draws them and truck
    // access tells of the approach.
    ActivityFormRow sofia = routeStop("Sofia", ActivityType::loading, 42.6977, 23.3219);
    const ActivityFormRow plovdiv = routeStop("Plovdiv", ActivityType::unloading, 42.1354, 24.7453);
    sofia.routeAccessToNext = {Json{{"waypoint_index", 1}, {"kind", "suggestedApproach"}, {"requested", Json::array({42.1354, 24.7453})},
        {"approach", Json::array({42.1381, 24.7453})}}};
    sofia.distanceToNext = 146'000;
    sofia.timeToNext = 5400;
    sofia.routePointsToNext = QList<QList<double>>{{42.6977, 23.3219}, {42.4, 24.0}, {42.1354, 24.7453}};
    account->read(routeDraftProvider).setRowsKeepingRoute({sofia, plovdiv});
    ASSERT_TRUE(eventually([&] { return visible<QWidget>(u"work-order-truck-access"_qs) != nullptr; }, 5000));
    ASSERT_TRUE(eventually([&] { return visible<QWidget>(u"work-order-route-map"_qs) != nullptr; }, 5000)) << "the rail's map, not its placeholder";
    pictures(u"work-order-editor-route-panels-wide"_qs);
    panelPictures(u"work-order-editor-route-panels-wide-section"_qs, u"work-order-section-route"_qs);

    // Narrow: the route step holds the compact map under the stop list.
    window->resize(599, 900);
    ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-stepper"_qs) != nullptr; }));
    click(named(u"mobile-work-order-step-route"_qs));
    ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-step-body-route"_qs) != nullptr; }));
    QWidget* compact = named(u"mobile-work-order-route-map-section"_qs);
    ASSERT_NE(compact, nullptr);
    QWidget* stops = compact->parentWidget()->findChild<QWidget*>(u"trip-stops-section"_qs, Qt::FindDirectChildrenOnly);
    ASSERT_NE(stops, nullptr);
    EXPECT_EQ(compact->mapTo(window.get(), QPoint()).y() - stops->mapTo(window.get(), QPoint(0, stops->height())).y(), 12)
        << "12 px under the stop list";
    ASSERT_TRUE(eventually([&] { return visible<QWidget>(u"mobile-work-order-route-map"_qs) != nullptr; }, 5000));
    EXPECT_EQ(named(u"mobile-work-order-route-map"_qs)->height(), 220);
    EXPECT_NE(visible<QWidget>(u"work-order-truck-access"_qs), nullptr);
    pictures(u"work-order-editor-route-panels-narrow"_qs);
    panelPictures(u"work-order-editor-route-panels-narrow-step"_qs, u"mobile-work-order-step-body-route"_qs);
}

// A stop moved just before Save: the route still waiting for its pause is asked for at once and the
// saved work order carries its estimate. A route service that fails holds the save back no longer:
// the work order is saved with the estimate left empty, and the user is told.
// The route settings saved with the work order from the editor: the user's choice of a leg and a
// routing mode go through the route's snapshot into the work order's stored route plan.
TEST_F(TripEditorRoutePanelsTest, TheRouteSettingsAreSavedWithTheWorkOrderFromTheEditor)
{
    const Trip saved = createSaved("E-400");
    const auto plan = [&] {
        return seed.value(u"select (plan -> 'configuration' ->> 'routingMode') || ' ' || updated_at::text from public.work_order_route_plans "
                          "where trip_id = $1::uuid"_qs,
                   nlohmann::json::array({saved.id.toStdString()}))
            .value_or(QString());
    };
    const auto saveFromTheEditor = [&](std::function<void()> change) {
        TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        if (change)
            change();
        click(named(u"work-order-save"_qs));
        ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); })) << "the save goes through: " << message().toStdString();
        closeOpenSurfaces(window.get());
        window.reset();
        navigations.clear();
    };
    ASSERT_TRUE(plan().isEmpty());
    saveFromTheEditor([&] {
        TruckVehicleProfile shortest = account->read(editorVehicleProfileProvider);
        shortest.routingMode = RoutingMode::shortest;
        account->set(editorVehicleProfileProvider, shortest);
        // The user's choice of the first leg's route, once it is calculated.
        RouteLegsController& legs = account->read(routeLegsProvider);
        ASSERT_TRUE(waitUntil([&] {
            return !legs.state().legs.isEmpty() && !legs.state().legs[0].alternatives.isEmpty() && !hasBusyRouteLeg(legs.state());
        }));
        legs.selectAlternative(0, 0);
        ASSERT_TRUE(waitUntil([&] { return !hasBusyRouteLeg(legs.state()); }));
    });
    const QString stored = plan();
    EXPECT_TRUE(stored.startsWith(u"shortest "_qs)) << stored.toStdString();
    EXPECT_EQ(account->read(routeLegsProvider).savedPlanFingerprint(),
        seed.value(u"select plan ->> 'fingerprint' from public.work_order_route_plans where trip_id = $1::uuid"_qs,
            nlohmann::json::array({saved.id.toStdString()})))
        << "the snapshot the memo built is the one stored";
}

TEST_F(TripEditorRoutePanelsTest, ASaveRightAfterAStopMovedCarriesTheRouteEstimate)
{
    // Each case moves the unloading elsewhere: a leg routed before is taken from the draft's cache.
    struct Case {
        const char* number;
        const char* place;
        LatLng position;
        double kilometres;
        bool routeFails;
    };
    for (const Case& c : {Case{"E-300", "Plovdiv", {42.1354, 24.7453}, 132, false}, Case{"E-301", "Burgas", {42.5048, 27.4626}, 342, true}}) {
        SCOPED_TRACE(c.number);
        const Trip saved = createSaved(c.number);
        TripEditorPage* page = openPage(QSize(1280, 900), {saved.id, false, false});
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        ASSERT_TRUE(saved.activities[0].routePointsToNext) << "stored with its line to Varna";
        if (c.routeFails)
            ptvFake.queue(QList<RoutingFakeFailure>(8, RoutingFakeFailure::unauthorized));
        const int asked = int(ptvFake.requestLog().size());

        // Varna is replaced and Save is clicked within the pause.
        RouteDraftController& draft = account->read(routeDraftProvider);
        ASSERT_TRUE(draft.applyStopLocation(1, QString::fromLatin1(c.place), u"BG"_qs, std::nullopt, c.position));
        ASSERT_TRUE(draft.hasPendingRecalculation());
        click(named(u"work-order-save"_qs));
        ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); })) << "the save goes through: " << message().toStdString();
        EXPECT_GT(ptvFake.requestLog().size(), asked) << "the route was asked for";

        // The messages of the save, in their order (the customer of the loaded order is created first).
        QStringList said;
        MessageHost* host = MessageHost::of(window.get());
        while (!host->currentText().isEmpty()) {
            said.append(host->currentText());
            host->dismissCurrent();
        }
        repository->invalidateAll();
        const std::optional<Trip> stored = runTask(repository->fetchTrip(saved.id, true));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->activities.size(), 2);
        EXPECT_EQ(stored->activities[1].address, QString::fromLatin1(c.place));
        if (c.routeFails) {
            EXPECT_EQ(stored->activities[0].distanceToNext, 0) << "no estimate of the old route is kept";
            EXPECT_EQ(stored->activities[0].timeToNext, 0);
            EXPECT_FALSE(stored->activities[0].routePointsToNext);
            EXPECT_TRUE(said.contains(u"Work order E-301 saved without a route estimate: the route could not be calculated."_qs)) << said.join(u" | "_qs).toStdString();
            EXPECT_FALSE(said.contains(u"Work order E-301 saved successfully"_qs));
        } else {
            // The fake drives the straight line (Varna lay about 380 km away).
            EXPECT_NEAR(stored->activities[0].distanceToNext / 1000.0, c.kilometres, 15);
            EXPECT_GT(stored->activities[0].timeToNext, 0);
            ASSERT_TRUE(stored->activities[0].routePointsToNext);
            ASSERT_FALSE(stored->activities[0].routePointsToNext->isEmpty());
            EXPECT_NEAR(stored->activities[0].routePointsToNext->last().value(0), c.position.latitude, 0.01) << "the line ends there";
            EXPECT_TRUE(said.contains(u"Work order E-300 saved successfully"_qs)) << said.join(u" | "_qs).toStdString();
        }
        closeOpenSurfaces(window.get());
        window.reset();
        navigations.clear();
    }
}

} // namespace
} // namespace quorvane::testing


namespace quorvane::testing {
namespace {

// The work order the scripted extraction reads from every document.
TripOcrData scriptedOrder()
{
    TripOcrData order;
    order.tripNumber = u"ORD-5521"_qs;
    order.supplierIssuerParty = TripOcrParty{.name = u"Danube Forwarding"_qs};
    order.paymentTerms = TripOcrPaymentTerms{.days = 60};
    order.vehicle = TripOcrVehicle{.plateNumber = u"CB 7788 PA"_qs};
    order.trailer = TripOcrTrailer{.plateNumber = u"CB 1122 EE"_qs};
    order.driver = TripOcrDriver{.name = u"Ivan Dimov"_qs, .phone = u"+359 888 12 34"_qs};
    order.pricing.totalAmount = 1450.5;
    order.pricing.currency = u"eur"_qs;
    order.orderMode = TripOcrOrderMode::carrier;
    const TripOcrActivity loading{.type = ActivityType::loading, .address = u"Sofia depot"_qs, .companyName = u"Danube"_qs};
    const TripOcrActivity unloading{.type = ActivityType::unloading, .address = u"Nowhere street 5 !zero, 1234 Atlantis"_qs};
    order.activities = {loading, unloading, TripOcrActivity{.type = ActivityType::custom, .parseFailed = true}};
    return order;
}

// Reads every document as scriptedOrder(), or holds the answer until released.
class ScriptedTripExtractor final : public TripDocumentExtractor {
public:
    QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) override
    {
        read.append(QString::fromUtf8(bytes) + u' ' + mimeType);
        co_await testing::passLatch(answers);
        TripOcrData order = scriptedOrder();
        if (alter)
            alter(order);
        TripExtractionResult answer = FakeTripDocumentExtractor::answer(std::move(order));
        ++answered;
        co_return answer;
    }
    QStringList read;
    // Readings answered: the caller resumes with the answer, up to its next wait, as it is given.
    int answered = 0;
    // Closed, it holds the answers until it opens.
    testing::Latch answers{true};
    // Changes the scripted order before it is answered.
    std::function<void(TripOcrData&)> alter;
};

class TripEditorImportTest : public TripEditorScreenTest {
protected:
    std::vector<ProviderOverride> accountOverrides() override
    {
        return {tripDocumentExtractorProvider.overrideWithValue(std::shared_ptr<TripDocumentExtractor>(extractor))};
    }
    void addAppOverrides(std::vector<ProviderOverride>& overrides) override
    {
        overrides.push_back(stopAddressValidatorProvider.overrideWith([this](Ref&) {
            return std::shared_ptr<StopAddressValidator>(&places.validator, [](StopAddressValidator*) {});
        }));
    }

    TripEditorPage* openImport(QSize size)
    {
        TripEditorPageParams params;
        params.importMode = true;
        TripEditorPage* page = openPage(size, params);
        page->setAttachmentChooser([this](QStringList, bool) -> QCoro::Task<QStringList> { co_return nextPick; });
        return page;
    }

    QString document(const char* name)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4 order");
        return path;
    }

    // "Import Work Order", then "Browse files" on the source sheet.
    void browseThroughSourceSheet()
    {
        auto* button = named<QPushButton>(u"tripDocumentsImportButton"_qs);
        ASSERT_NE(button, nullptr);
        testing::click(button);
        QPushButton* files = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            files = named<QPushButton>(u"tripDocumentsSourceFiles"_qs);
            return files && files->isVisible();
        }));
        testing::click(files);
    }

    PlacesFixture places;
    std::shared_ptr<ScriptedTripExtractor> extractor = std::make_shared<ScriptedTripExtractor>();
    QTemporaryDir files;
    QStringList nextPick;
};

// The import page without a document shows the documents card above the sections; a picked
// document is read and its values and stops fill the form.
TEST_F(TripEditorImportTest, APickedDocumentIsReadIntoTheForm)
{
    for (const QSize size : {QSize(1280, 900), QSize(599, 900)}) {
        SCOPED_TRACE(size.width());
        TripEditorPage* page = openImport(size);
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        ASSERT_NE(named(u"tripDocumentsImportButton"_qs), nullptr) << "the documents card on the import page";
        if (size.width() == 1280)
            pictures(u"work-order-editor-import"_qs);
        else
            pictures(u"work-order-editor-import-narrow"_qs);
        nextPick = {document("order.pdf")};
        browseThroughSourceSheet();
        ASSERT_TRUE(waitUntil([&] { return account->read(editorCustomerNameProvider) == u"Danube Forwarding"_qs && ready(page); }))
            << message().toStdString();
        EXPECT_EQ(page->editor().selectedFiles, nextPick) << "the document is the work order's attachment";
        EXPECT_FALSE(account->read(editorIsForwarderProvider));
        EXPECT_EQ(account->read(editorTruckPlateProvider), u"CB 7788 PA"_qs);
        EXPECT_EQ(account->read(editorTrailerPlateProvider), u"CB 1122 EE"_qs);
        EXPECT_EQ(account->read(editorDriverNameProvider), u"Ivan Dimov"_qs);
        EXPECT_EQ(account->read(editorDriverPhoneProvider), u"+3598881234"_qs);
        EXPECT_EQ(account->read(editorPaymentTermsProvider), u"custom"_qs);
        EXPECT_EQ(account->read(editorCustomPaymentTermsProvider), std::optional<qint64>(60));
        const PricingConfiguration pricing = account->read(editorPricingProvider);
        EXPECT_DOUBLE_EQ(pricing.ratePrice, 1450.5);
        EXPECT_EQ(pricing.currency, u"EUR"_qs);
        EXPECT_FALSE(account->read(editorSupplierOrderNumberProvider)) << "an own order keeps no supplier number";
        ASSERT_TRUE(eventually([&] { return page->editor().stopAddressTexts.size() == 2; }, 3000));
        EXPECT_EQ(page->editor().stopAddressTexts.value(0), u"Sofia depot"_qs);
        // The stops' own notes come first; the import's count follows them.
        QStringList said;
        EXPECT_TRUE(eventually([&] {
            const QString now = message();
            if (now == u"OCR data applied! 3 activities."_qs)
                return true;
            if (!now.isEmpty()) {
                said.append(now);
                MessageHost::of(window.get())->dismissCurrent();
            }
            return false;
        }, 3000)) << said.join(u'|').toStdString();
        window.reset();
        extractor->read.clear();
    }
}

// The editor opened with a document read beforehand (the chooser's import): the form starts from
// it, the read names become the company's stored customer, truck, trailer and driver (the truck's
// own profile with it), and the document is the one kept for the work order. A name
// that matches nothing (here the forwarded order's other plate) stays typed text.
TEST_F(TripEditorImportTest, AnOpenedImportIsMatchedToTheStoredRecords)
{
    const Customer danube = addCustomer("Danube Forwarding", nullptr, {});
    ASSERT_TRUE(customersListed(1));
    TrucksRepository& trucks = account->read(trucksRepositoryProvider);
    VehicleValues truckValues;
    truckValues.plateNumber = u"CB7788PA"_qs;
    truckValues.axleCount = AxleCount::two;
    truckValues.vehicleProfile = u"EUR_TRUCK_7_49T"_qs;
    const Truck truck = runTask(trucks.createTruck(truckValues));
    const Truck trailer = storeTrailer(u"CB 1122 EE"_qs, AxleCount::two);
    const Worker driver = runTask(account->read(workersRepositoryProvider).createWorker(u"Ivan Dimov"_qs, std::nullopt, std::nullopt, u"+359 1"_qs));

    for (const QSize size : {QSize(1280, 900), QSize(599, 900)}) {
        SCOPED_TRACE(size.width());
        TripEditorPageParams params;
        params.importMode = true;
        params.hasImportPayload = true;
        QueuedDocumentImport opened;
        opened.data = scriptedOrder();
        opened.documentBytes = QByteArray("%PDF-1.4 opened");
        opened.documentFileName = u"order-copy.pdf"_qs;
        params.importResult = opened;
        TripEditorPage* page = openPage(size, std::move(params));
        ASSERT_TRUE(waitUntil([&] { return ready(page) && account->read(editorCustomerProvider).has_value(); })) << message().toStdString();
        EXPECT_EQ(account->read(editorCustomerProvider)->id, danube.id);
        EXPECT_EQ(account->read(editorCustomerNameProvider), std::nullopt) << "a stored customer, no name to create";
        ASSERT_TRUE(account->read(editorTruckProvider).has_value());
        EXPECT_EQ(account->read(editorTruckProvider)->id, truck.id);
        EXPECT_EQ(account->read(editorTruckPlateProvider), u"CB7788PA"_qs) << "the fleet's plate, not the one read";
        const TruckVehicleProfile expected = vehicleProfileWithPreset(TruckVehicleProfile::standard(), u"EUR_TRUCK_7_49T"_qs, truck);
        ASSERT_NE(expected.weight, TruckVehicleProfile::standard().weight);
        EXPECT_EQ(account->read(editorVehicleProfileProvider).weight, expected.weight) << "the truck's own profile";
        ASSERT_TRUE(account->read(editorTrailerProvider).has_value());
        EXPECT_EQ(account->read(editorTrailerProvider)->id, trailer.id);
        ASSERT_TRUE(account->read(editorDriverProvider).has_value());
        EXPECT_EQ(account->read(editorDriverProvider)->id, driver.id);
        EXPECT_EQ(account->read(editorDriverPhoneProvider), u"+3598881234"_qs) << "the phone read wins over the driver's";
        ASSERT_TRUE(page->editor().pendingImport.has_value());
        EXPECT_EQ(page->editor().pendingImport->documentFileName, u"order-copy.pdf"_qs);
        EXPECT_EQ(named(u"tripDocumentsImportButton"_qs), nullptr) << "the document came with the page";
        if (size.width() == 1280)
            pictures(u"work-order-editor-opened-import"_qs);
        else
            pictures(u"work-order-editor-opened-import-narrow"_qs);
        window.reset();
    }

    // A forwarded order whose trailer plate is nobody's: the supplier is matched, the plate stays.
    EditorVehicleProfileNotifier(*account).resetVehicleProfile();
    TripEditorPageParams params;
    params.importMode = true;
    params.hasImportPayload = true;
    QueuedDocumentImport opened;
    opened.data = scriptedOrder();
    opened.data.orderMode = TripOcrOrderMode::forwarder;
    opened.data.trailer = TripOcrTrailer{.plateNumber = u"PB 0000 XX"_qs};
    params.importResult = opened;
    TripEditorPage* page = openPage(QSize(1280, 900), std::move(params));
    ASSERT_TRUE(waitUntil([&] { return ready(page) && account->read(editorSupplierProvider).has_value(); })) << message().toStdString();
    EXPECT_TRUE(account->read(editorIsForwarderProvider));
    EXPECT_EQ(account->read(editorSupplierProvider)->id, danube.id);
    EXPECT_EQ(account->read(editorSupplierNameProvider), std::nullopt);
    EXPECT_EQ(account->read(editorSupplierOrderNumberProvider), u"ORD-5521"_qs);
    EXPECT_FALSE(account->read(editorTrailerProvider).has_value());
    EXPECT_EQ(account->read(editorTrailerPlateProvider), u"PB 0000 XX"_qs);
}

// A document without an unloading stop leaves the import's issue open: the stops' banner names it
// and the save is refused with its code (when a stop becomes an unloading is the issues' own test).
TEST_F(TripEditorImportTest, AnImportWithoutAnUnloadingStopIsNotSaved)
{
    extractor->alter = [](TripOcrData& order) {
        order.activities.removeIf([](const TripOcrActivity& a) { return a.type == ActivityType::unloading; });
    };
    TripEditorPage* page = openImport(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    nextPick = {document("order.pdf")};
    browseThroughSourceSheet();
    ASSERT_TRUE(waitUntil([&] { return account->read(editorCustomerNameProvider) == u"Danube Forwarding"_qs && ready(page); }))
        << message().toStdString();
    // The stops' banner names what the document lacked.
    auto* banner = named<QLabel>(u"stop-plan-status-text"_qs);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(eventually([&] {
        return banner->isVisible()
            && banner->text().contains(u"OCR import is missing an unloading activity. Review before saving."_qs);
    }, 3000))
        << banner->text().toStdString();
    panelPictures(u"work-order-editor-import-issues"_qs, u"stop-plan-status-banner"_qs);
    const auto stored = [&] {
        return seed.value(u"select count(*)::text from public.trips where company_id = $1"_qs,
                   nlohmann::json::array({companyId.toStdString()}))
            .value_or(QString());
    };
    const QString before = stored();
    click(named(u"work-order-save"_qs));
    ASSERT_TRUE(waitUntil([&] { return message().startsWith(u"OCR import requires review before saving: "_qs); }))
        << message().toStdString();
    EXPECT_EQ(message(), u"OCR import requires review before saving: missing-unloading"_qs);
    EXPECT_EQ(stored(), before) << "nothing saved";
}

// A document taken out of the selection while its read values are matched against the company's
// records fills nothing: the application that was under way is dropped, and a document picked
// again afterwards fills the form as usual.
TEST_F(TripEditorImportTest, ADocumentRemovedWhileItsRecordsAreReadFillsNothing)
{
    TripEditorPage* page = openImport(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    nextPick = {document("order.pdf")};
    browseThroughSourceSheet();
    const QString reviewing = u"Reviewing the OCR result and preparing matches."_qs;
    // The matches wait for the backend's record lists; the file goes before they answer.
    ASSERT_TRUE(waitUntil([&] { return page->editor().loadingStageTitle == reviewing; })) << message().toStdString();
    page->editor().setSelectedFiles({});
    ASSERT_TRUE(waitUntil([&] { return !account->read(importInProgressProvider) && ready(page); })) << message().toStdString();
    EXPECT_EQ(account->read(editorCustomerNameProvider), std::nullopt) << "the removed document filled the form";
    EXPECT_EQ(account->read(editorTruckPlateProvider), std::nullopt);
    EXPECT_FALSE(page->editor().importApplied);
    EXPECT_FALSE(page->editor().pendingImport.has_value());

    nextPick = {document("again.pdf")};
    browseThroughSourceSheet();
    ASSERT_TRUE(waitUntil([&] { return account->read(editorCustomerNameProvider) == u"Danube Forwarding"_qs && ready(page); }))
        << message().toStdString();
    EXPECT_TRUE(page->editor().importApplied);
}

// With the installation's key the documents card reads through the hosted model (its fake): a
// photo of an English transport order and a Bulgarian PDF fill the form with the party the
// document's labels name as the issuer, the plates split apart and the driver.
class TripEditorHostedImportTest : public TripEditorImportTest {
protected:
    std::vector<ProviderOverride> accountOverrides() override { return {}; }
    GeminiEnvironment hosted;
};

TEST_F(TripEditorHostedImportTest, APhotoAndAPdfAreReadByTheHostedModelIntoTheForm)
{
    TripEditorPage* page = openImport(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    const QString photo = files.filePath(u"order.jpg"_qs);
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(photo, "JPG"));
    }
    nextPick = {photo};
    browseThroughSourceSheet();
    ASSERT_TRUE(waitUntil([&] { return account->read(editorCustomerNameProvider) == u"Alpha Logistik GmbH"_qs && ready(page); }))
        << message().toStdString();
    EXPECT_EQ(account->read(editorTruckPlateProvider), u"CA1234AB"_qs);
    EXPECT_EQ(account->read(editorTrailerPlateProvider), u"CB5678CD"_qs);
    EXPECT_EQ(account->read(editorDriverNameProvider), u"Georgi Ivanov"_qs);
    ASSERT_TRUE(eventually([&] { return page->editor().stopAddressTexts.size() == 2; }, 3000));
    EXPECT_EQ(page->editor().stopAddressTexts.value(0), u"Hafenstrasse 5, 58097 Hagen, Germany"_qs)
        << "the street the model wrote as the company is part of the address";
    ASSERT_EQ(hosted.model.requests().size(), 1);
    const Json sent = hosted.model.requests().first().json();
    EXPECT_EQ(sent["contents"][0]["parts"][1]["inline_data"]["mime_type"], "image/jpeg");
    EXPECT_EQ(sent["generationConfig"]["maxOutputTokens"], 16384);
    // The work order keeps the photo as a PDF, under the PDF name.
    ASSERT_TRUE(page->editor().pendingImport.has_value());
    EXPECT_EQ(page->editor().pendingImport->documentFileName, u"order.pdf"_qs);
    EXPECT_TRUE(page->editor().pendingImport->documentBytes.startsWith("%PDF"));
    window.reset();

    hosted.model.queueFixture(u"trip-bulgarian.json"_qs);
    page = openImport(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    const QString pdf = files.filePath(u"order.pdf"_qs);
    {
        QFile file(pdf);
        file.open(QIODevice::WriteOnly);
        file.write(writeTextPdf({{u"Transport order 2082715"_qs}}));
    }
    nextPick = {pdf};
    browseThroughSourceSheet();
    ASSERT_TRUE(waitUntil([&] { return account->read(editorCustomerNameProvider) == u"Алфа Транс ЕООД"_qs && ready(page); }))
        << message().toStdString();
    EXPECT_EQ(account->read(editorTruckPlateProvider), u"СА1234АВ"_qs);
    EXPECT_EQ(account->read(editorTrailerPlateProvider), u"CB5678CD"_qs);
    ASSERT_EQ(hosted.model.requests().size(), 2);
    EXPECT_NE(hosted.model.requests().last().json()["contents"][0]["parts"][0]["text"].get<std::string>().find(
                  "DOCUMENT TEXT REFERENCE (embedded PDF text"),
        std::string::npos)
        << "the PDF's own text goes with it";
}

// A file removed while its reading runs makes that reading void: nothing of it reaches the form.
TEST_F(TripEditorImportTest, AReadingOfARemovedFileIsDropped)
{
    TripEditorPage* page = openImport(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    extractor->answers.close();
    nextPick = {document("first.pdf")};
    browseThroughSourceSheet();
    ASSERT_TRUE(waitUntil([&] { return extractor->read.size() == 1; }));
    auto* remove = named<QToolButton>(u"tripDocumentsRemove"_qs);
    ASSERT_NE(remove, nullptr);
    testing::click(remove);
    ASSERT_TRUE(waitUntil([&] { return page->editor().selectedFiles.isEmpty(); }));
    extractor->answers.open();
    // The late extraction is answered and its reading has ended (the import button takes clicks
    // again): it must not have filled the form.
    ASSERT_TRUE(waitUntil([&] {
        const QPushButton* import = visible<QPushButton>(u"tripDocumentsImportButton"_qs);
        return extractor->answered == 1 && import && import->isEnabled();
    }));
    EXPECT_FALSE(account->read(editorCustomerNameProvider));
    EXPECT_FALSE(account->read(editorTruckPlateProvider));
    EXPECT_TRUE(page->editor().stopAddressTexts.isEmpty() || page->editor().stopAddressTexts.value(0).isEmpty());
}

// The order's numbers in the wide layout: the number alone in an own order; in a forwarded one the
// supplier's reference beside the carrier's, the supplier's number stored trimmed (also into the
// pricing) and never replaced while it is being typed.
TEST_F(TripEditorScreenTest, TheReferencesBlockFollowsTheForwarderMode)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    QWidget* own = named(u"work-order-section-customer"_qs);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->findChild<QLabel*>(u"work-order-number-block-label"_qs)->text(), u"Work Order Number"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-number-input"_qs)->placeholderText(), u"Generated on save if left blank"_qs);
    EXPECT_EQ(visible(u"supplier-order-number-input"_qs), nullptr) << "an own order has no supplier reference";

    named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return visible(u"supplier-order-number-input"_qs) != nullptr && ready(page); }));
    QWidget* basics = named(u"work-order-section-basics"_qs);
    ASSERT_NE(basics, nullptr);
    const auto label = [&](const char* name) { return labelIn(basics, name); };
    EXPECT_EQ(label("work-order-supplier-reference-label"), u"Supplier Reference"_qs);
    EXPECT_EQ(label("work-order-supplier-reference-description"), u"Incoming order number received from the supplier."_qs);
    EXPECT_EQ(label("work-order-carrier-reference-label"), u"Carrier Reference"_qs);
    EXPECT_EQ(label("work-order-carrier-reference-description"), u"Outgoing work order number shared with the carrier."_qs);
    auto* supplier = named<QLineEdit>(u"supplier-order-number-input"_qs);
    EXPECT_EQ(supplier->placeholderText(), u"Incoming order reference from supplier"_qs);
    EXPECT_TRUE(basics->isAncestorOf(named(u"work-order-number-input"_qs))) << "the carrier's reference is the number";
    // Side by side once the laid-out block has 700 px (the layout settles after the rebuild).
    EXPECT_TRUE(eventually([&] {
        EditorSplitLayout* split = splitIn(visible(u"work-order-section-basics"_qs));
        return split && split->isSideBySide() == (split->width() >= 700);
    }));

    type(u"supplier-order-number-input"_qs, u"  S-77 "_qs);
    EXPECT_EQ(account->read(editorSupplierOrderNumberProvider), u"S-77"_qs);
    EXPECT_EQ(EditorPricingNotifier(*account).state().supplierOrderNumber, u"S-77"_qs);
    EXPECT_EQ(supplier->text(), u"  S-77 "_qs) << "what is being typed stays as typed";
    account->set(editorSupplierOrderNumberProvider, std::optional<QString>(u"S-88"_qs));
    QCoreApplication::processEvents();
    EXPECT_EQ(supplier->text(), u"  S-77 "_qs) << "not replaced while it has the focus";
    named<QLineEdit>(u"work-order-number-input"_qs)->setFocus();
    ASSERT_TRUE(eventually([&] { return supplier->text() == u"S-88"; })) << supplier->text().toStdString();
    type(u"supplier-order-number-input"_qs, u"   "_qs);
    EXPECT_EQ(account->read(editorSupplierOrderNumberProvider), std::nullopt) << "blanks are no number";
    EXPECT_EQ(EditorPricingNotifier(*account).state().supplierOrderNumber, std::nullopt);
    type(u"supplier-order-number-input"_qs, u"S-77"_qs);
    panelPictures(u"work-order-editor-references"_qs, u"work-order-section-basics"_qs);

    AppStrings::setScope(window.get(), Language::bulgarian);
    // The language change schedules the form's rebuild at once: ready() waits for it.
    ASSERT_TRUE(eventually([&] { return ready(page) && visible(u"work-order-section-basics"_qs); }, 2000));
    basics = named(u"work-order-section-basics"_qs);
    EXPECT_EQ(label("work-order-supplier-reference-label"), u"Референция на доставчика"_qs);
    EXPECT_EQ(label("work-order-supplier-reference-description"), u"Входящият номер на поръчката, получен от доставчика."_qs);
    EXPECT_EQ(label("work-order-carrier-reference-label"), u"Референция на превозвача"_qs);
    EXPECT_EQ(label("work-order-carrier-reference-description"), u"Изходящият номер на заявката, споделен с превозвача."_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-number-input"_qs)->placeholderText(), u"Генерира се при запазване, ако е празно"_qs);
    EXPECT_EQ(named<QLineEdit>(u"supplier-order-number-input"_qs)->text(), u"S-77"_qs) << "the rebuilt block shows the form";
}

// The narrow Basics card: the caption names the shipper in a forwarded order, and the supplier's
// order number joins it.
TEST_F(TripEditorScreenTest, TheBasicsCardShowsTheNumberAndTheSuppliersOrder)
{
    TripEditorPage* page = openPage(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    ASSERT_TRUE(eventually([&] { return named(u"work-order-basics-card"_qs) != nullptr; }));
    const auto text = [&](const char* name) {
        auto* found = visible<QLabel>(QString::fromLatin1(name));
        return found ? found->text() : u"<missing>"_qs;
    };
    EXPECT_EQ(text("work-order-number-block-label"), u"Work Order Number"_qs);
    EXPECT_EQ(text("work-order-number-block-description"), u"Leave blank to generate the number automatically when you save."_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-number-input"_qs)->placeholderText(), u"Generated on save if left blank"_qs);
    EXPECT_EQ(visible(u"supplier-order-number-input"_qs), nullptr);

    named<QCheckBox>(u"work-order-forwarder-mode-toggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return visible(u"supplier-order-number-input"_qs) != nullptr; }));
    EXPECT_EQ(text("work-order-number-block-label"), u"Shipper Work Order Number"_qs);
    EXPECT_EQ(text("work-order-supplier-order-number-block-label"), u"Supplier Order Number"_qs);
    type(u"supplier-order-number-input"_qs, u"IN-5 "_qs);
    EXPECT_EQ(account->read(editorSupplierOrderNumberProvider), u"IN-5"_qs);
    pictures(u"work-order-editor-narrow-basics-forwarder"_qs);

    AppStrings::setScope(window.get(), Language::bulgarian);
    // The language change schedules the form's rebuild at once: ready() waits for it.
    ASSERT_TRUE(eventually([&] { return ready(page) && visible(u"work-order-basics-card"_qs); }, 2000));
    EXPECT_EQ(text("work-order-number-block-label"), u"Товародател Номер на заявката"_qs);
    EXPECT_EQ(text("work-order-number-block-description"), u"Оставете празно, за да се генерира номерът автоматично при запис."_qs);
    EXPECT_EQ(text("work-order-supplier-order-number-block-label"), u"Номер на поръчката на доставчика"_qs);
    EXPECT_EQ(named<QLineEdit>(u"work-order-number-input"_qs)->placeholderText(), u"Генерира се при запис, ако е празно"_qs);
    EXPECT_EQ(named<QLineEdit>(u"supplier-order-number-input"_qs)->placeholderText(), u"Входяща референция на поръчката от доставчика"_qs);
}

// Payment terms of an own order (one period) and of a forwarded one (the supplier's and the
// shipper's), wide and narrow: the drop-down's key follows the choice, a fixed period clears the
// custom days, and days set elsewhere reach the field.
TEST_F(TripEditorScreenTest, PaymentTermsOfOwnAndForwardedOrders)
{
    for (const int width : {1280, 599}) {
        SCOPED_TRACE(width);
        const QString suffix = width < 600 ? u"-narrow"_qs : QString();
        switchPartyFieldsForForwarderMode(*account, false);
        TripEditorPage* page = openPage(QSize(width, 900));
        ASSERT_TRUE(waitUntil([&] { return ready(page); }));
        if (width < 600) {
            click(named(u"mobile-work-order-step-pricing"_qs));
            ASSERT_TRUE(eventually([&] { return named(u"mobile-work-order-step-body-pricing"_qs) != nullptr; }));
        }
        QWidget* block = named(u"work-order-payment-terms"_qs);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->findChild<QLabel*>(u"work-order-payment-period-label"_qs)->text(), u"Payment period:"_qs);
        auto* period = named<QComboBox>(u"work-order-payment-period-30"_qs);
        ASSERT_NE(period, nullptr);
        EXPECT_EQ(period->placeholderText(), u"Payment Terms"_qs);
        const auto choose = [&](QComboBox* box, const char* choice) {
            box->setCurrentIndex(box->findData(QString::fromLatin1(choice)));
            emit box->activated(box->currentIndex());
            QCoreApplication::processEvents();
        };
        choose(period, "custom");
        ASSERT_TRUE(eventually([&] { return named<QComboBox>(u"work-order-payment-period-custom"_qs) != nullptr; }));
        auto* custom = named<QLineEdit>(u"work-order-custom-payment-days"_qs);
        ASSERT_NE(custom, nullptr) << "custom shows its days field";
        EXPECT_TRUE(custom->text().isEmpty());
        type(u"work-order-custom-payment-days"_qs, u"7x5"_qs);
        EXPECT_EQ(custom->text(), u"75"_qs) << "digits only";
        EXPECT_EQ(account->read(editorCustomPaymentTermsProvider), 75);
        QTest::keyClick(custom, Qt::Key_Backspace);
        QTest::keyClick(custom, Qt::Key_Backspace);
        EXPECT_EQ(account->read(editorCustomPaymentTermsProvider), std::nullopt);
        type(u"work-order-custom-payment-days"_qs, u"60"_qs);
        choose(named<QComboBox>(u"work-order-payment-period-custom"_qs), "45");
        EXPECT_EQ(account->read(editorPaymentTermsProvider), u"45"_qs);
        EXPECT_EQ(account->read(editorCustomPaymentTermsProvider), std::nullopt);
        EXPECT_TRUE(custom->text().isEmpty());
        EXPECT_EQ(visible(u"work-order-custom-payment-days"_qs), nullptr) << "hidden for a fixed period";
        panelPictures(u"work-order-editor-payment-terms"_qs + suffix, u"work-order-payment-terms"_qs);

        switchPartyFieldsForForwarderMode(*account, true);
        ASSERT_TRUE(eventually([&] { return named(u"work-order-payment-terms-shipper"_qs) != nullptr; }));
        EXPECT_EQ(account->read(editorSupplierPaymentTermsProvider), u"45"_qs) << "the ordering party's terms moved";
        block = named(u"work-order-payment-terms"_qs);
        const auto label = [&](const char* name) { return labelIn(block, name); };
        EXPECT_EQ(label("work-order-payment-terms-supplier-label"), u"Supplier"_qs);
        EXPECT_EQ(label("work-order-payment-terms-supplier-description"), u"Terms from the company giving you the order."_qs);
        EXPECT_EQ(label("work-order-payment-terms-shipper-label"), u"Shipper"_qs);
        EXPECT_EQ(label("work-order-payment-terms-shipper-description"), u"Terms you offer to the shipper."_qs);
        // Side by side once the laid-out block has 700 px, one under the other below.
        EditorSplitLayout* split = nullptr;
        EXPECT_TRUE(eventually([&] {
            split = splitIn(visible(u"work-order-payment-terms"_qs));
            return split && split->isSideBySide() == (split->width() >= 700);
        })) << (split ? std::to_string(split->width()) + (split->isSideBySide() ? " side" : " stacked") : std::string("none"));
        ASSERT_NE(split, nullptr);
        if (width < 600) {
            EXPECT_FALSE(split->isSideBySide());
        }
        ASSERT_NE(named<QComboBox>(u"Supplier payment terms-45"_qs), nullptr);
        auto* shipper = named<QComboBox>(u"Shipper payment terms-30"_qs);
        ASSERT_NE(shipper, nullptr);
        EXPECT_EQ(shipper->placeholderText(), u"Shipper payment terms"_qs);
        choose(shipper, "custom");
        type(u"work-order-client-custom-payment-days"_qs, u"60"_qs);
        EXPECT_EQ(account->read(editorClientPaymentTermsProvider), u"custom"_qs);
        EXPECT_EQ(account->read(editorCustomClientPaymentTermsProvider), 60);
        EXPECT_EQ(named<QLineEdit>(u"work-order-client-custom-payment-days"_qs)->placeholderText(), u"Shipper custom days"_qs);
        // Days set elsewhere (a load, an import) reach the supplier's field.
        account->set(editorSupplierPaymentTermsProvider, std::optional<QString>(u"custom"_qs));
        account->set(editorCustomSupplierPaymentTermsProvider, std::optional<qint64>(14));
        ASSERT_TRUE(eventually([&] {
            auto* field = visible<QLineEdit>(u"work-order-supplier-custom-payment-days"_qs);
            return field && field->text() == u"14";
        }));
        panelPictures(u"work-order-editor-payment-terms-forwarded"_qs + suffix, u"work-order-payment-terms"_qs);

        AppStrings::setScope(window.get(), Language::bulgarian);
        // The language change schedules the form's rebuild at once: ready() waits for it.
        ASSERT_TRUE(eventually([&] { return ready(page) && visible(u"work-order-payment-terms-shipper"_qs); }, 2000));
        block = named(u"work-order-payment-terms"_qs);
        EXPECT_EQ(label("work-order-payment-terms-shipper-description"), u"Условията, които предлагате на товародателя."_qs);
        EXPECT_EQ(label("work-order-payment-terms-supplier-description"), u"Условия от компанията, която ви е възложила заявката."_qs);
        EXPECT_NE(named<QComboBox>(u"Условия за плащане от товародателя-custom"_qs), nullptr);
        EXPECT_EQ(named<QLineEdit>(u"work-order-client-custom-payment-days"_qs)->placeholderText(), u"Персонализирани дни за товародателя"_qs);
        EXPECT_EQ(named<QLineEdit>(u"work-order-client-custom-payment-days"_qs)->text(), u"60"_qs);
        EXPECT_EQ(named<QLineEdit>(u"work-order-supplier-custom-payment-days"_qs)->text(), u"14"_qs);
        closeOpenSurfaces(window.get());
        window.reset();
    }
}

// The fleet's trailers and the drivers cannot be read from the backend: each picker shows why in
// place of its field, and the fields come back with the lists.
TEST_F(TripEditorScreenTest, VehiclePickersShowWhyTheirListsCannotBeRead)
{
    for (const char* path : {"/rest/v1/trucks", "/rest/v1/workers"})
        seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", path}, {"status", 503},
            {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    account->invalidate(fleetTrailersStreamProvider);
    account->invalidate(workersListProvider);
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    QLabel* trailers = nullptr;
    QLabel* drivers = nullptr;
    ASSERT_TRUE(eventually([&] {
        trailers = visible<QLabel>(u"work-order-trailer-list-error"_qs);
        drivers = visible<QLabel>(u"work-order-driver-list-error"_qs);
        return trailers && drivers;
    }, 20000));
    EXPECT_TRUE(trailers->text().startsWith(u"Error loading trailers: "_qs)) << trailers->text().toStdString();
    EXPECT_TRUE(trailers->text().contains(u"Service temporarily unavailable"_qs)) << trailers->text().toStdString();
    EXPECT_TRUE(drivers->text().startsWith(u"Error loading drivers: "_qs)) << drivers->text().toStdString();
    EXPECT_EQ(visible(u"work-order-trailer-field"_qs), nullptr);
    EXPECT_EQ(visible(u"work-order-driver-field"_qs), nullptr);
    EXPECT_EQ(drivers->palette().color(QPalette::WindowText), themeOf(drivers).scheme.error) << "the driver's error is in the error colour";
    EXPECT_NE(trailers->palette().color(QPalette::WindowText), themeOf(trailers).scheme.error) << "the optional trailer's is plain";
    panelPictures(u"work-order-editor-vehicle-lists-unread"_qs, u"work-order-section-vehicle"_qs);

    AppStrings::setScope(window.get(), Language::bulgarian);
    // The language change schedules the form's rebuild at once: ready() waits for it.
    ASSERT_TRUE(eventually([&] {
        trailers = visible<QLabel>(u"work-order-trailer-list-error"_qs);
        drivers = visible<QLabel>(u"work-order-driver-list-error"_qs);
        return ready(page) && trailers && drivers;
    }, 20000)) << "the rebuilt form reads the lists again";
    EXPECT_TRUE(trailers->text().startsWith(u"Грешка при зареждане на ремаркетата: "_qs)) << trailers->text().toStdString();
    EXPECT_TRUE(drivers->text().startsWith(u"Грешка при зареждане на шофьорите: "_qs)) << drivers->text().toStdString();

    seed.clearFaults();
    account->invalidate(fleetTrailersStreamProvider);
    account->invalidate(workersListProvider);
    EXPECT_TRUE(eventually([&] { return visible(u"work-order-trailer-field"_qs) && visible(u"work-order-driver-field"_qs); }, 20000));
    EXPECT_EQ(visible(u"work-order-trailer-list-error"_qs), nullptr);
    EXPECT_EQ(visible(u"work-order-driver-list-error"_qs), nullptr);
}

// The narrow pricing step's arrival-notifications card: closed at first with its description, it
// stays as the user left it across rebuilds of the form, and a failed check opens it.
TEST_F(TripEditorScreenTest, TheNarrowArrivalNotificationsCardOpensOnRequest)
{
    TripEditorPage* page = openPage(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    click(named(u"mobile-work-order-step-pricing"_qs));
    auto* card = named<EditorOptionalCard>(u"mobile-work-order-arrival-notifications"_qs);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isExpanded());
    EXPECT_EQ(card->findChild<QLabel*>(u"editor-optional-card-title"_qs)->text(), u"Arrival notifications"_qs);
    auto* description = card->findChild<QLabel*>(u"editor-optional-card-description"_qs);
    EXPECT_EQ(description->text(), u"Create one-time order geofences for loading, midpoint, and unloading arrivals."_qs);
    EXPECT_EQ(visible(u"arrival-notifications-panel"_qs), nullptr);

    QTest::mouseClick(card->findChild<QWidget*>(u"editor-optional-card-header"_qs), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return visible(u"arrival-notifications-panel"_qs) != nullptr; }));
    pictures(u"work-order-editor-narrow-arrival-notifications"_qs);
    ASSERT_TRUE(eventually([&] { return ready(page) && visible(u"arrival-notifications-panel"_qs) != nullptr; }, 2000))
        << "the rebuilt form keeps the card open";
    AppStrings::setScope(window.get(), Language::bulgarian);
    // The language change schedules the form's rebuild at once: ready() waits for it.
    ASSERT_TRUE(eventually([&] { return ready(page) && visible(u"arrival-notifications-panel"_qs) != nullptr; }, 2000));
    card = named<EditorOptionalCard>(u"mobile-work-order-arrival-notifications"_qs);
    EXPECT_EQ(card->findChild<QLabel*>(u"editor-optional-card-description"_qs)->text(),
        u"Създай еднократни geofence-и за пристигане на товарене, междинни точки и разтоварване."_qs);

    QTest::mouseClick(card->findChild<QWidget*>(u"editor-optional-card-header"_qs), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return visible(u"arrival-notifications-panel"_qs) == nullptr; }));
    account->set(expandedEditorSectionsProvider, QSet<QString>{QString::fromLatin1(kArrivalNotificationsSection)});
    EXPECT_TRUE(eventually([&] { return visible(u"arrival-notifications-panel"_qs) != nullptr; }, 2000))
        << "a failed check holds the card open";
}

// Collapsed cards tell their content's summary in place of the subtitle: the wide goods and
// arrival-notification sections, and the narrow route step's goods card (open at first).
TEST_F(TripEditorScreenTest, CollapsedCardsShowTheirSummary)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    QWidget* notifications = named(u"work-order-section-arrival-notifications"_qs);
    ASSERT_NE(notifications, nullptr);
    EXPECT_NE(visible(u"work-order-section-summary-arrival-notifications"_qs), nullptr) << "collapsed at first";
    EXPECT_EQ(visible(u"arrival-notifications-panel"_qs), nullptr);
    EXPECT_EQ(visible(u"work-order-section-summary-goods"_qs), nullptr) << "the goods start open, with the subtitle";
    click(named(u"work-order-section-toggle-goods"_qs));
    ASSERT_TRUE(eventually([&] { return visible(u"work-order-section-summary-goods"_qs) != nullptr; }));
    EXPECT_FALSE(named<QLabel>(u"work-order-section-summary-goods"_qs)->text().isEmpty());
    click(named(u"work-order-section-toggle-arrival-notifications"_qs));
    ASSERT_TRUE(eventually([&] { return visible(u"arrival-notifications-panel"_qs) != nullptr; }));
    EXPECT_EQ(visible(u"work-order-section-summary-arrival-notifications"_qs), nullptr);
    closeOpenSurfaces(window.get());
    window.reset();

    page = openPage(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    click(named(u"mobile-work-order-step-route"_qs));
    auto* goods = named<EditorOptionalCard>(u"mobile-work-order-goods"_qs);
    ASSERT_NE(goods, nullptr);
    EXPECT_TRUE(goods->isExpanded());
    EXPECT_EQ(labelIn(goods, "editor-optional-card-title"), u"Goods & Cargo"_qs);
    EXPECT_EQ(labelIn(goods, "editor-optional-card-description"), u"Add cargo details and assign to activities"_qs);
    QTest::mouseClick(goods->findChild<QWidget*>(u"editor-optional-card-header"_qs), Qt::LeftButton);
    EXPECT_FALSE(goods->isExpanded());
    EXPECT_EQ(visible(u"trip-goods-section"_qs), nullptr);
}

// A wide section that folds opens and closes from anywhere on its header, as from its chevron: its
// title, its icon, and the summary it shows while closed or the subtitle while open.
TEST_F(TripEditorScreenTest, AFoldingSectionTogglesFromItsHeader)
{
    TripEditorPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    const auto open = [&] { return visible(u"arrival-notifications-panel"_qs) != nullptr; };
    const auto summary = [&] { return named<QWidget>(u"work-order-section-summary-arrival-notifications"_qs); };
    const auto title = [&] { return named<QWidget>(u"work-order-section-title-arrival-notifications"_qs); };
    const struct {
        const char* name;
        std::function<QWidget*()> part;
        bool opens;
    } cases[] = {
        {"the title opens it", title, true},
        {"the title closes it", title, false},
        {"the summary opens it", summary, true},
        {"the subtitle closes it", [&]() -> QWidget* {
             QWidget* card = named<QWidget>(u"work-order-section-arrival-notifications"_qs);
             for (auto* label : card->findChildren<QLabel*>())
                 if (label->isVisible() && label->text() == u"Configure GPS arrival geofence notifications"_qs)
                     return label;
             return nullptr;
         },
            false},
    };
    ASSERT_FALSE(open()) << "closed at first";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* part = c.part();
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(part->isVisible());
        QTest::mouseClick(part, Qt::LeftButton, {}, part->rect().center());
        EXPECT_TRUE(eventually([&] { return open() == c.opens; }));
        EXPECT_EQ(named<QToolButton>(u"work-order-section-toggle-arrival-notifications"_qs)->isChecked(), c.opens) << "the chevron follows";
    }
}

// Notes, for as long as it lives, each scroll area whose sideways bar is shown (also a bar shown
// for a moment while a form is first laid out, which stays drawn where the display keeps it).
class EditorLayoutWatch : public QObject {
public:
    EditorLayoutWatch() { qApp->installEventFilter(this); }
    QStringList areas;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* bar = event->type() == QEvent::Show ? qobject_cast<QScrollBar*>(watched) : nullptr;
        if (bar && bar->orientation() == Qt::Horizontal) {
            QWidget* area = bar->parentWidget();
            while (area && !qobject_cast<QAbstractScrollArea*>(area))
                area = area->parentWidget();
            if (area && !areas.contains(area->objectName()))
                areas.append(area->objectName());
        }
        return false;
    }
};

// The editor at the window's least width, 1024 px (the page has no side navigation of its own), on
// a saved work order with its route while the suppliers still load: no scroll area of the page
// scrolls sideways, not even for a moment, and every route chip is whole or reachable by its
// row's bar, in each theme and language.
TEST_F(TripEditorRoutePanelsTest, AtTheLeastWindowWidthNothingScrollsSidewaysAndTheRouteChipsAreReachable)
{
    const Customer balkan = addCustomer("Balkan Cargo OOD", "BG204000001", {u"Petar Iliev"_qs});
    TripSaveValues v = valuesFor("Balkan Cargo OOD", "2026-12-22T08:00:00", "CB 4321 KT");
    v.customerId = balkan.id;
    v.contractorName = u"Petar Iliev"_qs;
    v.contractorPhone = u"+359 888 123 456"_qs;
    v.contractorEmail = u"petar@balkancargo.bg"_qs;
    v.trailerPlateNumber = u"CB 5678 EE"_qs;
    v.driverName = u"Georgi Kolev"_qs;
    v.stops[0].routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {42.9, 25.4}, {43.21, 27.91}};
    const Trip saved = runTask(repository->createTripWithNumber(v, u"202701-00001"_qs));
    // The server holds the next read of the customers until the faults are cleared: the suppliers
    // load for as long as the test looks, however slow the machine. One read is held at a time (a
    // held read keeps a worker of the server).
    const auto holdTheNextCustomerRead = [&] {
        seed.clearFaults();
        seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/rest/v1/rpc/search_customer_candidates"}, {"delay_ms", 60000}});
    };
    holdTheNextCustomerRead();
    const auto release = qScopeGuard([&] { seed.clearFaults(); });
    // The chips' own row scrolls sideways with its bar by design; no other area does.
    const QString chipRow = u"routeOptionChipsScroller"_qs;
    EditorLayoutWatch seen;
    TripEditorPage* page = openPage(QSize(1024, 768), {saved.id, false, false});
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    const auto loadingShown = [&] {
        const QList<PartyListLoadingField*> fields = window->findChildren<PartyListLoadingField*>();
        return std::any_of(fields.begin(), fields.end(), [&](QWidget* field) { return field->isVisibleTo(window.get()); });
    };
    bool first = true;
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        // Each later picture is of a form built again for its theme or language, which reads the
        // customers again: the form it replaces lets its held read go.
        if (!std::exchange(first, false))
            holdTheNextCustomerRead();
        eventually([&] { return formBuilt(); }, 20000);
        EXPECT_TRUE(eventually([&] { return loadingShown(); })) << "the suppliers still load";
        EXPECT_TRUE(eventually([&] { return visible(u"routeOptionChip-0-0"_qs) != nullptr; }, 20000)) << "the route's chips";
        EXPECT_TRUE(untilLaidOut(window.get()));

        auto* sections = visible<QScrollArea>(u"work-order-sections"_qs);
        ASSERT_NE(sections, nullptr);
        // What asks for more width than the pane has, named when it fails.
        const int shown = sections->viewport()->width();
        QStringList wider;
        for (QWidget* widget : sections->widget()->findChildren<QWidget*>()) {
            if (widget->isVisibleTo(sections->widget()) && widget->minimumSizeHint().width() > shown)
                wider.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() + u' '
                    + QString::number(widget->minimumSizeHint().width()));
        }
        EXPECT_LE(sections->widget()->minimumSizeHint().width(), shown) << wider.join(u", "_qs).toStdString();
        EXPECT_LE(sections->widget()->width(), shown) << wider.join(u", "_qs).toStdString();
        for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
            if (area->isVisibleTo(window.get()) && area->objectName() != chipRow) {
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << area->objectName().toStdString();
            }
        }

        // The options card shows with what it says, and holds its chips' row whole.
        QWidget* card = visible(u"routeOptionsPanel"_qs);
        ASSERT_NE(card, nullptr);
        auto* row = visible<QScrollArea>(chipRow);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(card->rect().contains(QRect(row->mapTo(card, QPoint()), row->size()))) << "a card " << card->height() << " px high";
        QScrollBar* bar = row->horizontalScrollBar();
        for (QPushButton* chip : row->widget()->findChildren<QPushButton*>()) {
            const int beyond = chip->geometry().right() + 1 - row->viewport()->width();
            if (beyond > 0) {
                EXPECT_TRUE(bar->isVisibleTo(card)) << chip->text().toStdString();
                EXPECT_GE(bar->maximum(), beyond) << chip->text().toStdString();
            }
        }
        window->grab().save(QDir(screenshotDir()).filePath(u"work-order-editor-1024-loading-"_qs + suffix + u".png"_qs));
    });
    seen.areas.removeAll(chipRow);
    EXPECT_TRUE(seen.areas.isEmpty()) << "sideways bars shown: " << seen.areas.join(u", "_qs).toStdString();
}

} // namespace

} // namespace quorvane::testing
