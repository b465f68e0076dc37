#pragma once

// The fixture of the fleet screen tests: a company on the real local backend with a signed-in
// owner, the account's container with the catalogue fake, and helpers that show a screen in a
// window of a theme and language and picture it in all four.


#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/EncryptionService.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/AppFonts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/CompactFleetScreen.h"
#include "fleet/ui/FleetManagementScreen.h"
#include "fleet/ui/FleetSavedViewsMenu.h"
#include "fleet/ui/TruckAssignmentPanel.h"
#include "fleet/ui/TruckDetailsScreen.h"
#include "fleet/ui/TruckDocumentDialog.h"
#include "fleet/ui/TruckDocumentPreview.h"
#include "fleet/ui/TruckDocumentsPanel.h"
#include "fleet/ui/TruckDocumentsTab.h"
#include "fleet/ui/VehicleFormPage.h"
#include "testing/AppComposition.h"
#include "testing/FixedClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/RouterAuthStub.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/fakes/VehicleReferenceFake.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QMenu>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvane {

// A picture of one colour in `format` ("PNG", "JPG"), as a photo or scan the user picks: a real
// one, since its preview is decoded.
inline QByteArray encodedPicture(const char* format, QSize size = QSize(8, 8))
{
    QByteArray bytes;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
namespace fleettest {

using testing::child;
using testing::eventuallyShown;
using testing::kTestPassword;
using testing::runTask;
using testing::untilStill;
using testing::waitUntil;

// The limit is a safety net; it stretches by the time factor the sanitized build sets for its
// tests, which run several times slower (a realtime change reached the narrow screen some 11 s
// after its write there).
inline bool eventually(const std::function<bool()>& predicate)
{
    static const int factor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_TEST_TIME_FACTOR"));
    return QTest::qWaitFor(predicate, 10000 * factor);
}

inline QString screenshotDir()
{
    const QString dir = QDir(qEnvironmentVariable("QUORVANE_BINARY_DIR", QDir::currentPath())).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

class RecordingOpener final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    Result openFile(const QString& localPath) override
    {
        openedFiles.append(localPath);
        return {fileOpens, fileOpens ? QString() : QStringLiteral("No application")};
    }
    QCoro::Task<> offerToSave(QWidget*, const QString& localPath) override
    {
        offeredFiles.append(localPath);
        co_return;
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QWidget*, QString title, QString suggestedName) override
    {
        saveDialogs.append(title + u'|' + suggestedName);
        co_return savePath;
    }
    QList<QUrl> opened;
    QStringList offeredFiles;
    // What the save dialog answers (none: cancelled), and each dialog's "title|suggested name".
    std::optional<QString> savePath;
    QStringList saveDialogs;
    QStringList openedFiles;
    // What openFile answers: false as when no application takes the file's type.
    bool fileOpens = true;
};

class FleetScreensTest : public ::testing::Test {
protected:
    // Defined in FleetScreensFixture.cpp, compiled once for the target.
    FleetScreensTest();
    ~FleetScreensTest() override;
    void SetUp() override;
    void TearDown() override;

    ProviderContainer& account() { return *session->container(); }
    TrucksRepository& trucks() { return account().read(trucksRepositoryProvider); }
    PageContext context()
    {
        PageContext c;
        c.account = session->container();
        c.session = session.get();
        c.router = &router;
        return c;
    }

    // For pictures that show dates: the account's today is `at`, and the company's service
    // plans, which count their due days from when they were made, were made then too.
    void fixTheDay(Instant at)
    {
        clock.fix(at);
        seed.exec(u"update public.maintenance_schedules set created_at = $2::timestamptz where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString(), at.toIsoUtc().toStdString()}));
    }

    static VehicleFormOptions editing(const QString& id)
    {
        VehicleFormOptions options;
        options.truckId = id;
        return options;
    }

    VehicleValues vehicle(const QString& plate, const QString& type = u"truck"_qs)
    {
        VehicleValues values;
        values.plateNumber = plate;
        values.vehicleType = type;
        values.make = u"Volvo"_qs;
        values.model = u"FH"_qs;
        values.year = 2020;
        return values;
    }

    // A stored vehicle() of `plate` with `km` on its odometer.
    Truck storedTruck(const QString& plate, double km)
    {
        VehicleValues values = vehicle(plate);
        values.mileage = km;
        return runTask(trucks().createTruck(values));
    }

    // A column of a stored truck, its value as text, and why it is that value when that is not plain.
    struct StoredColumn {
        const char* column;
        const char* value;
        const char* why = "";
    };
    // The one truck that `where` picks (its $1 bound to `bound`) holds each column's value.
    void expectStoredTruck(const char* where, const QString& bound, std::initializer_list<StoredColumn> columns)
    {
        QStringList names;
        for (const StoredColumn& c : columns)
            names.append(QString::fromLatin1(c.column));
        const auto row = seed.rows(u"select "_qs + names.join(u", "_qs) + u" from public.trucks where "_qs + QString::fromLatin1(where),
            nlohmann::json::array({bound.toStdString()}));
        ASSERT_EQ(row.size(), 1u) << where;
        for (const StoredColumn& c : columns)
            EXPECT_EQ(row[0][c.column].get<std::string>(), c.value) << c.column << ' ' << c.why;
    }

    // Shows `page` alone in a fresh window of the theme and language.
    template<typename W>
    W* show(W* page, bool dark = false, Language language = Language::english, QSize size = QSize(1100, 720))
    {
        window = std::make_unique<QWidget>();
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        QApplication::setPalette(theme.qpalette());
        applyTheme(theme, window.get());
        AppStrings::setScope(window.get(), language);
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        messages = new MessageHost(window.get(), testing::systemClock());
        window->show();
        refreshFromScope(window.get());
        return page;
    }

    // One picture per theme and language of the screen `make` builds, after `ready` holds.
    // `check` looks at each of them as it is taken.
    void picture(const QString& name, const std::function<QWidget*()>& make, const std::function<bool(QWidget*)>& ready,
        QSize size = QSize(1100, 720), const std::function<void(QWidget*)>& check = {})
    {
        for (bool dark : {false, true}) {
            for (Language language : {Language::english, Language::bulgarian}) {
                QWidget* page = show(make(), dark, language, size);
                EXPECT_TRUE(eventually([&] { return ready(page); })) << name.toStdString();
                EXPECT_TRUE(untilStill(window.get()));
                if (check)
                    check(page);
                const QString file = QStringLiteral("%1-%2-%3.png")
                                         .arg(name, dark ? u"dark"_qs : u"light"_qs, language == Language::english ? u"en"_qs : u"bg"_qs);
                EXPECT_TRUE(window->grab().save(QDir(screenshotDir()).filePath(file)));
            }
        }
    }

    // The account's clock: the system's, until a test whose pictures show a date fixes it.
    testing::FixableClock clock;
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    testing::FakeHttpServer referenceServer;
    testing::VehicleReferenceFake referenceData{referenceServer};
    // Holds nothing until a test names the request whose answers it holds (an account ended while
    // a screen waits for the backend).
    testing::HeldRequests heldAnswers;
    // Every request the screens send, counted by path with its address.
    std::shared_ptr<testing::CountingHttpClient> requests = std::make_shared<testing::CountingHttpClient>(heldAnswers.http());
    std::unique_ptr<BackendClient> client = testing::newBackendClient(requests);
    RealtimeTokenKeeper keeper;
    testing::MemoryPreferenceStore preferences;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    QStringList chosenFiles;
    // The application's own file dialog in place of the listed files.
    AttachmentChooser systemChooser;
    // Set before SetUp: files are chosen through the documents area's "Attach Files" dialog.
    bool withAttachDialogs = false;
    testing::RouterAuthStub auth{QStringLiteral("u1")};
    AppRouter router{quorvane::testing::appRouteTable(), auth};
    std::unique_ptr<ProviderContainer> application;
    std::unique_ptr<AccountSession> session;
    std::unique_ptr<QWidget> window;
    QPointer<MessageHost> messages; // a child of the window
    QString companyId;
    QString userId;
};

// What a read of another company's figures answers: the refusal, or "read" when it was not refused.
template<typename T>
std::string refusedForAnotherCompany(QCoro::Task<T> read)
{
    try {
        runTask(std::move(read));
    } catch (const StateError& error) {
        return error.what();
    }
    return "read";
}

inline int shownRows(QWidget* page, const char* table)
{
    auto* view = page->findChild<QTableView*>(QString::fromLatin1(table) + u"View"_qs);
    return view ? view->model()->rowCount() : -1;
}

// The documents the panel on a page lists; -1 without one.
inline int documentRows(QWidget* page)
{
    auto* panel = page->findChild<TruckDocumentsPanel*>();
    return panel ? int(panel->shownIds().size()) : -1;
}

} // namespace fleettest
} // namespace quorvane
