// The import button against the real local backend: owners import card and vehicle-unit files of
// both generations and land on the saved import (the same one again for the same file), members
// and drivers see no button, and the files that cannot be imported say why.

#ifndef Q_MOC_RUN
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/BackendHttpChain.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/shell/AppModules.h"
#include "people/api/PeopleExtensions.h"
#include "tachograph/TachographModule.h"
#include "tachograph/import/TachoImportController.h"
#include "tachograph/ui/ComplianceReviewCard.h"
#include "tachograph/ui/DriverHoursCard.h"
#include "tachograph/ui/TachoDataHealthCard.h"
#include "tachograph/import/TachoImportDetail.h"
#include "tachograph/ui/TachoDayTimeline.h"
#include "tachograph/ui/TachoImportDetailPage.h"
#include "tachograph/ui/TachoImportDetailView.h"
#include "tachograph/ui/TachoPageParts.h"
#include "tachograph/ui/TachoScreen.h"
#include "tachograph/ui/TachoSyncButton.h"
#include "core/runtime/AppErrors.h"
#include "core/spreadsheet/SpreadsheetReader.h"
#include "core/util/SofiaTime.h"
#include "testing/ManualClock.h"
#include "work_orders/api/WorkOrderTachoExtensions.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/tacho/TachoDownloadBuilder.h"
#include "testing/ExpectedWarnings.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QTimeZone>
#include <QFile>
#include <QProgressBar>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quorvane {
namespace {

using namespace tacho::testing;
using quorvane::testing::runTask;
using quorvane::testing::waitUntil;

// Each entry holds from its minute to the next one, the last to midnight: available 0 to 360,
// driving 360 to 600, work 600 to 1000, rest from 1000. The unit files built on this day therefore
// carry 240 minutes of driving, 06:00 to 10:00.
const QList<Change> kDay = {{Act::availability, 0}, {Act::driving, 360}, {Act::work, 600}, {Act::rest, 1000}};

QByteArray cardDownload()
{
    // Two days, 1 and 2 December 2026, with 120 km and 80 km. Several tests rest on exactly this:
    // the list row expects "01 Dec 2026 - 02 Dec 2026 • 2 days", and the exported card sheet
    // expects a header and two rows. The default CardHolder gives the name and the card number
    // that those tests look for.
    return cardFile(CardHolder{}, cardActivityData({syntheticDay(QDate(2026, 12, 1), 4, 120), syntheticDay(QDate(2026, 12, 2), 5, 80)}, 200, 150));
}

// A shown label of that name whose text holds `text`.
bool visibleLabel(QWidget* root, const QString& name, const QString& text)
{
    // Several labels may share an object name, so each one is tried until one fits. isVisible is
    // also false when a parent is hidden, so a label on a closed page does not count. The text is
    // matched as a part of the label's, which lets callers leave out the end of a line that
    // varies.
    for (QLabel* label : root->findChildren<QLabel*>(name)) {
        if (label->isVisible() && label->text().contains(text))
            return true;
    }
    return false;
}

// True as soon as one descendant of that name is on the screen; further ones that are hidden do
// not matter. No such widget at all gives false too, so a negative check does not tell "hidden"
// from "not built yet": wait for something that proves the page is ready before relying on false.
bool shown(QWidget* root, const QString& name)
{
    for (QWidget* widget : root->findChildren<QWidget*>(name))
        if (widget->isVisible())
            return true;
    return false;
}

// Leaves out buttons that are hidden or stand in a hidden parent, and keeps the order in which
// findChildren lists the rest. Tests index into the result (the first date chip is the newest
// day), so they rely on the buttons being made in the order in which they are shown.
QList<QPushButton*> visibleButtons(QWidget* root, const QString& name)
{
    // The list takes the name of the function above and hides it in this body.
    QList<QPushButton*> shown;
    for (QPushButton* button : root->findChildren<QPushButton*>(name)) {
        if (button->isVisible())
            shown.append(button);
    }
    return shown;
}

// A signed-in user with a tachograph screen over a local backend. The members are torn down in the
// reverse of their declaration: the window with its widgets goes first, then the account and
// application containers the widgets read, then the realtime keeper, and the client after the
// keeper that was started on it. Keep that order when a member is added.
class DddImportButtonTest : public ::testing::Test {
protected:
    // Realtime changes reach the signed-in user, as in the application.
    DddImportButtonTest() { keeper.start(*client); }

    // The usual start of a test. A test that must seed rows, set a fault or hold requests before
    // the screen's first read calls signIn and showScreen itself and does its preparation between
    // the two.
    void open(const QString& role)
    {
        signIn(role);
        showScreen();
    }

    // Makes a fresh company on each call, so a second role in one test starts without the imports
    // of the first. The role goes into the stored membership and is not handed to the containers:
    // the screen learns it from a read, and tests have to wait for that read.
    void signIn(const QString& role)
    {
        // A second open replaces the first page and its containers, innermost first.
        window.reset();
        // The account container is built on the application container, so it has to go before it;
        // both go after the window, whose widgets still read from them.
        account.reset();
        app.reset();
        companyId = seed.createCompany(u"Tacho Screen Transport"_qs);
        const QString userId = seed.signInMember(*client, companyId, u"tachoscreen"_qs, u"Office"_qs, role);
        // The same backend client serves each container made here, while the containers' time is
        // the fixture's manual clock.
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{overrideBackendClient(*client)}, clock);
        // The user and the company are given as plain values here, so the account's providers have
        // both from the start and need no profile read for them.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))});
    }

    // Builds a new window and screen over the account container that is already there. Calling it
    // again reopens the page with what that account has loaded so far, which the notification
    // tests use to open the same data with different arguments. The two ids stand for what a
    // notification points at; without them the screen opens plainly.
    void showScreen(std::optional<QString> findingId = std::nullopt, std::optional<QString> syncRunId = std::nullopt)
    {
        window.reset();
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        // The window owns both the message host and the screen. The two raw pointers are good
        // until the window is reset, and each call replaces them.
        host = new MessageHost(window.get(), clock);
        PageContext context;
        context.account = account.get();
        // Stands in for the file dialog: it records which file endings were asked for and answers
        // at once with `chosen`, so a test sets `chosen` before it starts an import. An empty list
        // is what a cancelled dialog gives.
        context.chooser = [this](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
            askedExtensions = extensions;
            EXPECT_FALSE(multiple);
            co_return chosen;
        };
        // The saved import opens over the list, so that Back returns to it.
        context.navigate = [this](const QString& location, bool push) {
            EXPECT_TRUE(push) << location.toStdString();
            opened.append(location);
        };
        // An export writes into the test's temporary folder, and the finished file's path is
        // recorded where the application would hand it to the system, so no spreadsheet program
        // starts.
        TachoExportTarget exportTarget;
        exportTarget.documentsFolder = [this] { return dir.path(); };
        exportTarget.openFile = [this](const QString& path) { openedFiles.append(path); };
        // This local hides the member `opened` from here on. The navigate callback above was
        // written before it and still appends to the member.
        TachoRouteArguments opened{std::move(findingId), std::move(syncRunId), u"1"_qs};
        screen = new TachoScreen(context, window.get(), std::move(opened), std::move(exportTarget), [this] { ++backs; });
        // The window has no layout, so resizing it leaves the screen as it was. That is why tests
        // that change the width resize the window and then the screen or the page.
        screen->resize(window->size());
        // Shown last, so that the children made above become visible with it. A page added to a
        // window that is already shown needs its own show call.
        window->show();
    }

    // Looked up on each call instead of kept, since showScreen replaces the screen and the button
    // with it.
    DddImportButton* button() const { return screen->findChild<DddImportButton*>(QStringLiteral("dddImportButton")); }

    QString fileWith(const QByteArray& bytes, const QString& name)
    {
        // The name is used as given, so the letter case of the ending reaches the import. Writing
        // the same name again replaces the content, and the file is flushed and closed when this
        // returns, before the import reads it.
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // One whole import, from the answer of the file dialog to the end of the task. An empty path
    // plays a cancelled dialog. When it returns, the outcome is in `opened` or in the message
    // host. A test that has to step in halfway starts runImport itself.
    void press(const QString& path)
    {
        chosen = path.isEmpty() ? QStringList() : QStringList{path};
        runTask(button()->runImport());
    }

    // The page of import `id` over the window, in the window's language; null (a failure) when
    // its wide form does not show.
    TachoImportDetailPage* showImportPage(const QString& id)
    {
        // The page becomes a child of the window and is the caller's to delete before it shows the
        // next one. Its navigation does nothing, so a test of where a page leads builds its own
        // context instead.
        PageContext context;
        context.account = account.get();
        context.navigate = [](const QString&, bool) {};
        auto* page = new TachoImportDetailPage(context, id, window.get());
        page->resize(window->size());
        page->show();
        auto* view = page->findChild<TachoImportDetailView*>(u"tachoImportDetailView"_qs);
        EXPECT_NE(view, nullptr);
        // The form follows the width: 1199 px already gives the medium one, so callers resize the
        // window to 1280 before they come here. The form turns wide only after the import has
        // loaded, so this wait also covers the read.
        if (!view || !waitUntil([&] { return view->form() == TachoImportDetailView::Form::wide; }, 15000)) {
            ADD_FAILURE() << "the import page's wide form does not show";
            delete page;
            return nullptr;
        }
        return page;
    }

    quorvane::testing::AccountSeed seed;
    // The requests a test holds the answers of; none unless it says.
    std::function<bool(const BackendRequest&)> holds;
    // Sits between the client and the real HTTP chain and asks the test's predicate about each
    // request. `holds` is looked up at the time of the request, so a test may set, change or clear
    // it while it runs; an empty one holds nothing. The chain runs on the system clock, unlike the
    // containers.
    std::shared_ptr<quorvane::testing::HeldHttpClient> held = std::make_shared<quorvane::testing::HeldHttpClient>(
        buildBackendHttpClient(nullptr, quorvane::testing::systemClock()),
        [this](const BackendRequest& request) { return holds && holds(request); });
    std::unique_ptr<BackendClient> client = quorvane::testing::newBackendClient(held);
    // The containers' "now" is Sunday 20 December 2026, 09:00 UTC, and stands still. The seeded
    // dates and the expected remaining hours are worked out from it, while now() in the seeding
    // SQL is the database's own time.
    quorvane::testing::ManualClock clock{*Instant::parseIso(u"2026-12-20T09:00:00Z"_qs)};
    quorvane::testing::TempDir dir;
    RealtimeTokenKeeper keeper;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    // Owned by the window, as is the screen below; both dangle once the window is reset.
    MessageHost* host = nullptr;
    TachoScreen* screen = nullptr;
    QString companyId;
    QStringList chosen;
    QStringList askedExtensions;
    QStringList opened;
    QStringList openedFiles;
    int backs = 0;
};

TEST_F(DddImportButtonTest, ownersImportEachKindOfDownloadAndLandOnIt)
{
    open(u"owner"_qs);
    // The button stays hidden until the membership has been read and allows importing, so its
    // appearance also says that the role has arrived.
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    EXPECT_EQ(button()->text(), u"Import DDD File"_qs);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // A driver card, a first-generation and a second-generation vehicle unit. The names differ in
    // their endings and in letter case too, so a check of the ending that is too strict fails
    // here.
    const Case cases[] = {
        {"card.ddd", cardDownload()},
        {"gen1.DDD", vuGen1Overview("YS2R4X20005399401", "CB1234AB") + vuGen1Activities({QDate(2026, 12, 1), 5000, kDay})},
        {"gen2.tgd", vuGen2Overview("WMA06XZZ7CP012345", "CB5678AB") + vuGen2Activities({QDate(2026, 12, 2), 7000, kDay})},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that index 0 is this file's first import and index 1 its
        // repetition.
        opened.clear();
        press(fileWith(c.bytes, QString::fromLatin1(c.name)));
        ASSERT_EQ(opened.size(), 1) << c.name << ": " << host->currentText().toStdString();
        EXPECT_TRUE(opened[0].startsWith(u"/tacho/detail/"_qs)) << c.name;
        // "/tacho/detail/" is 14 characters long, so what follows is the import's id. The other
        // tests cut the id out of the location in the same way.
        const QString id = opened[0].mid(14);
        EXPECT_EQ(seed.value(u"SELECT file_name FROM public.tacho_imports WHERE id = $1::uuid"_qs, Json::array({id.toStdString()})),
            QString::fromLatin1(c.name));
        // The same file again opens the same import, writing nothing.
        press(fileWith(c.bytes, QString::fromLatin1(c.name)));
        // value(1) gives an empty string when the second import opened nothing, so the comparison
        // fails with a message where operator[] would stop the test program.
        EXPECT_EQ(opened.value(1), opened[0]) << c.name;
        EXPECT_TRUE(button()->isEnabled()) << c.name;
    }
    // Six imports were run for three files, so three rows show that the repeated ones stored
    // nothing.
    EXPECT_EQ(seed.value(u"SELECT count(*) FROM public.tacho_imports WHERE company_id = $1::uuid"_qs,
                  Json::array({companyId.toStdString()})), u"3"_qs);
    // Both letter cases have to be asked for, since a file dialog may match endings by case and
    // would then leave "gen1.DDD" out of its list.
    EXPECT_TRUE(askedExtensions.contains(u"ddd"_qs) && askedExtensions.contains(u"DDD"_qs) && askedExtensions.contains(u"c1b"_qs)
                && askedExtensions.contains(u"TGD"_qs));
    testing::saveThemedPictures(window.get(), u"tacho-import"_qs);
}

TEST_F(DddImportButtonTest, filesThatCannotBeImportedSayWhy)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Tachograph file not read:"));
    open(u"admin"_qs);
    // An admin gets the button as an owner does.
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The two files fail at different steps and so give different messages: 300 letters can be
    // read but not parsed, while a file of no bytes is refused as having no contents.
    const Case cases[] = {
        {"notes.ddd", QByteArray(300, 'x'),
            u"The DDD file could not be parsed. Make sure it is a valid digital tachograph driver-card file."_qs},
        {"empty.ddd", QByteArray(), u"Could not read file contents"_qs},
    };
    for (const Case& c : cases) {
        // Clears the previous case's message, so that the text and tone checked below belong to
        // this file.
        host->dismissCurrent();
        press(fileWith(c.bytes, QString::fromLatin1(c.name)));
        EXPECT_EQ(host->currentText(), c.message) << c.name;
        EXPECT_EQ(host->currentTone(), MessageHost::Tone::error) << c.name;
        EXPECT_TRUE(button()->isEnabled()) << c.name;
    }
    // The controller lives in the account container and keeps the last failure after its message
    // has been dismissed.
    EXPECT_TRUE(account->read(tachoImportControllerProvider).errorMessage().has_value());
    // Cancelling the dialog does nothing.
    host->dismissCurrent();
    // The empty path makes the chooser answer with no file. Neither a message nor an opened page
    // may follow; the last check covers the two failed files as well.
    press(QString());
    EXPECT_TRUE(host->currentText().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DddImportButtonTest, membersAndDriversSeeNoButton)
{
    // The cards read before the role is known; a driver's account may be refused then, which the
    // cards log (and show as not loaded).
    const quorvane::testing::ExpectedWarning refusedHours(QStringLiteral("Driver hours could not be loaded: Not a member of this company"), false);
    const quorvane::testing::ExpectedWarning refusedHealth(QStringLiteral("Tachograph sync health could not be loaded: Not a member of this company"), false);
    for (const QString& role : {u"member"_qs, u"driver"_qs}) {
        open(role);
        // The membership has loaded once the refresh of the page settled.
        ASSERT_TRUE(waitUntil([&] { return account->read(currentCompanyMemberProvider).hasValue(); }, 15000));
        // Gives the widgets a turn to react to the membership that has just arrived.
        QCoreApplication::processEvents();
        EXPECT_FALSE(button()->isVisible()) << role.toStdString();
        EXPECT_FALSE(screen->findChild<TachoSyncButton*>(u"tachoSyncButton"_qs)->isVisible()) << role.toStdString();
    }
}

TEST_F(DddImportButtonTest, ownersSyncAndSeeEachAccountsHealth)
{
    open(u"owner"_qs);
    auto* sync = screen->findChild<TachoSyncButton*>(u"tachoSyncButton"_qs);
    ASSERT_TRUE(waitUntil([&] { return sync->isVisible(); }, 15000));
    auto* health = screen->findChild<QLabel*>(u"tachoSyncHealth"_qs);
    // The text is empty until the health has been read, and the first one to appear is the advice
    // for a company without a provider.
    ASSERT_TRUE(waitUntil([&] { return !health->text().isEmpty(); }, 15000));
    EXPECT_EQ(health->text(), u"Connect a GPS provider and link its vehicles in Fleet. Supported tachograph information will be saved daily."_qs);
    // With no provider account there is nothing to fetch: the sync succeeds with 0 days and 0
    // calls, and the button can be used again.
    runTask(sync->runSync());
    EXPECT_EQ(host->currentText(), u"Tachograph sync completed: 0 days updated using 0 API calls."_qs);
    EXPECT_TRUE(sync->isEnabled());

    // A failed run written straight into the table. Its account id is random and matches no stored
    // account, so the line reads "Eurowag · SYNC ERROR" with no account label in between; a run of
    // a known account shows "Eurowag · Fleet North · …".
    seed.exec(u"INSERT INTO public.tacho_sync_runs (company_id, provider_account_id, provider, status, finished_at) "
              "VALUES ($1::uuid, gen_random_uuid(), 'eurowag', 'failed', now())"_qs, Json::array({companyId.toStdString()}));
    runTask(sync->runSync());
    // Compared by its beginning, since more may follow the status in the same label.
    ASSERT_TRUE(waitUntil([&] { return health->text().startsWith(u"Eurowag · SYNC ERROR"_qs); }, 15000)) << health->text().toStdString();
    testing::saveThemedPictures(window.get(), u"tacho-sync-health"_qs);
}

TEST_F(DddImportButtonTest, thePageFrameShowsTheEmptyCardTheErrorViewAndAMissingImportsPage)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Saved tachograph import could not be loaded:"));
    // The first read of the list fails: the error view, without the cause; Retry reads again.
    signIn(u"member"_qs);
    // Set between signIn and showScreen, so that the screen's first read meets the 503. It is
    // lifted before Retry is clicked, and the same screen then recovers without being rebuilt.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/tacho_imports_counts"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    showScreen();
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(screen, u"tachoImportsError"_qs, u"Error loading imports"_qs); }, 15000));
    // The backend's own wording must not reach the user; the general title stands alone.
    EXPECT_FALSE(visibleLabel(screen, u"tachoImportsError"_qs, u"Service temporarily unavailable"_qs));
    testing::saveThemedPictures(window.get(), u"tacho-screen-error"_qs);
    seed.clearFaults();
    screen->findChild<QPushButton*>(u"tachoImportsRetry"_qs)->click();

    // A company without imports: the empty card above the overview and the empty section.
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(screen, u"tachoImportsEmpty"_qs, u"No Saved Imports"_qs); }, 15000));
    EXPECT_TRUE(visibleLabel(screen, u"tachoImportsEmptyText"_qs, u"Only .ddd files are supported. Saved imports will appear here after upload."_qs));
    EXPECT_TRUE(visibleLabel(screen, u"tachoImportsNoMatch"_qs, u"No matching imports"_qs));
    EXPECT_EQ(screen->findChild<QLabel*>(u"tachoImportsCount"_qs)->text(), u"0 total"_qs);
    EXPECT_FALSE(shown(screen, u"tachoEmptyImportButton"_qs)) << "members import nothing";
    EXPECT_FALSE(shown(screen, u"tachoImportsIssueBanner"_qs));
    window->resize(1200, 800);
    screen->resize(window->size());
    testing::saveThemedPictures(window.get(), u"tacho-screen-empty"_qs);
    // The cards' headers, made once, follow a switch of theme: the refresh icons and the muted
    // notes kept the light theme's slates, dim on the dark cards.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Lets the updates posted by the switch of theme or language run before colours are read.
        QCoreApplication::processEvents();
        const AppPalette& p = AppPalette::of(screen);
        for (const QString& name : {u"driverHoursRefresh"_qs, u"tachoDataHealthRefresh"_qs, u"complianceRefresh"_qs}) {
            // An ASSERT inside this lambda leaves the lambda, not the test: the remaining themes
            // and languages and the steps after them still run.
            auto* refresh = screen->findChild<QToolButton*>(name);
            ASSERT_NE(refresh, nullptr) << qPrintable(name);
            EXPECT_EQ(testing::iconInk(refresh->icon()), p.neutral700.rgb()) << qPrintable(suffix) << ' ' << qPrintable(name);
        }
        const QList<QLabel*> labels = screen->findChildren<QLabel*>();
        // Found by the beginning of its text, in English or in Bulgarian, because this runs once
        // in each language.
        const auto subtitle = std::find_if(labels.cbegin(), labels.cend(), [](const QLabel* label) {
            return label->text().startsWith(u"Potential findings require human review"_qs)
                || label->text().startsWith(u"Потенциалните нарушения"_qs);
        });
        ASSERT_NE(subtitle, labels.cend()) << qPrintable(suffix);
        EXPECT_EQ((*subtitle)->palette().color(QPalette::WindowText), p.neutral600) << qPrintable(suffix);
        auto* note = screen->findChild<QLabel*>(u"gpsTachoSnapshotsNote"_qs);
        ASSERT_NE(note, nullptr);
        // A style may set a widget's palette only when the widget is polished, so this forces it
        // before the colour is read.
        note->ensurePolished();
        EXPECT_EQ(note->palette().color(QPalette::WindowText), p.neutral600) << qPrintable(suffix);
    });

    // An import that is not there (deleted, or another company's): the page's error view.
    bool left = false;
    PageContext context;
    context.account = account.get();
    // Assigned anew on each call, so `left` tells whether the latest navigation went to the list
    // by replacing the page (push false). The callback moves nothing: the page stays, and its
    // second way back can be tried after `left` is cleared.
    context.navigate = [&](const QString& location, bool push) { left = location == u"/tacho"_qs && !push; };
    // The id is well formed but belongs to no import, so the page has a read that finds nothing
    // and not a malformed request.
    auto* page = new TachoImportDetailPage(context, u"00000000-0000-4000-8000-000000000999"_qs, window.get());
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(waitUntil([&] { return shown(page, u"tachoDetailBackToList"_qs); }, 15000));
    EXPECT_EQ(page->findChild<QLabel*>(u"tachoDetailTitle"_qs)->text(), u"Tachograph Data"_qs);
    EXPECT_EQ(page->findChild<QLabel*>(u"tachoDetailErrorTitle"_qs)->text(), u"Error"_qs);
    EXPECT_EQ(page->findChild<QLabel*>(u"tachoDetailBody"_qs)->text(),
        u"The saved tachograph import could not be loaded. The data may have been deleted."_qs);
    EXPECT_TRUE(shown(page, u"tachoDetailRetry"_qs));
    EXPECT_FALSE(shown(page, u"tachoDetailPlaceholders"_qs));
    testing::saveThemedPictures(page, u"tacho-import-detail-error"_qs);
    page->findChild<QPushButton*>(u"tachoDetailBackToList"_qs)->click();
    EXPECT_TRUE(left);
    left = false;
    page->findChild<QToolButton*>(u"tachoDetailBack"_qs)->click();
    EXPECT_TRUE(left);

    struct Case {
        const char* message;
        const char* english;
        const char* bulgarian;
    };
    // The message is chosen by how the error starts, and the detail after it ("Truncated at 12.")
    // is dropped. An error that fits neither known beginning, such as "connection refused", gets
    // the general text.
    const Case cases[] = {
        {"Failed to parse DDD file. Truncated at 12.", "The DDD file could not be parsed. Make sure it is a valid digital tachograph driver-card file.",
            "DDD файлът не може да бъде обработен. Уверете се, че е валиден файл с данни от дигитален тахограф за карта на водач."},
        {"Failed to load saved import. Gone.", "The saved tachograph import could not be loaded. The data may have been deleted.",
            "Запазеният импорт от тахографа не може да бъде зареден. Възможно е данните да са изтрити."},
        {"connection refused", "An unexpected tachograph error occurred. Please try again.", "Възникна неочаквана грешка с тахографа. Опитайте отново."},
    };
    // The texts are plain char literals with Cyrillic in them, so they go through fromUtf8;
    // fromLatin1 would garble them.
    for (const Case& c : cases) {
        EXPECT_EQ(tachoErrorText(QString::fromUtf8(c.message), Language::english), QString::fromUtf8(c.english)) << c.message;
        EXPECT_EQ(tachoErrorText(QString::fromUtf8(c.message), Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.message;
    }
}

TEST_F(DddImportButtonTest, theListShowsSavedImportsAndTheirPagesDeleteThem)
{
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    // The empty card has to be there before the import, so that the row found later shows that the
    // open list followed the import without being reopened.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(u"tachoImportsEmpty"_qs) != nullptr; }, 15000));
    press(fileWith(cardDownload(), u"card.ddd"_qs));
    ASSERT_EQ(opened.size(), 1);
    const QString id = opened[0].mid(14);
    QPushButton* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each try, since the list may rebuild its rows when an answer arrives
        // and a pointer kept from before would dangle.
        row = screen->findChild<QPushButton*>(u"tachoImportRow"_qs);
        return row != nullptr;
    }, 15000));
    EXPECT_EQ(row->property("importId").toString(), id);
    EXPECT_EQ(row->findChild<QLabel*>(u"savedImportTitle"_qs)->text(), u"Ivan Petrov"_qs);
    EXPECT_EQ(row->findChild<QLabel*>(u"savedImportIdentifier"_qs)->text(), u"Card: 0000000123456700"_qs);
    EXPECT_EQ(row->findChild<QLabel*>(u"savedImportLinkText"_qs)->text(), u"No worker linked"_qs);
    // The card's period and totals, read with the other cards' in one request.
    EXPECT_TRUE(waitUntil([&] {
        // The totals come with a later read than the row itself, so both the row and its parts are
        // looked up again until they are filled. The message after the wait copes with a row that
        // is gone.
        row = screen->findChild<QPushButton*>(u"tachoImportRow"_qs);
        return row && row->findChild<QLabel*>(u"savedImportPeriod"_qs)->text() == u"01 Dec 2026 - 02 Dec 2026 • 2 days"_qs
            && !row->findChildren<QWidget*>(u"savedImportTotal"_qs).isEmpty();
    }, 15000)) << (row ? row->findChild<QLabel*>(u"savedImportPeriod"_qs)->text().toStdString() : std::string());
    testing::saveThemedPictures(window.get(), u"tacho-imports-list"_qs);

    bool left = false;
    PageContext context;
    context.account = account.get();
    // Leaving must replace the page (push false); a pushed list would keep the deleted import's
    // page behind it.
    context.navigate = [&](const QString& location, bool push) { left = location == u"/tacho"_qs && !push; };
    auto* page = new TachoImportDetailPage(context, id, window.get());
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(page, u"tachoIdentityChipText"_qs, u"0000000123456700"_qs); }, 15000));
    EXPECT_EQ(page->findChild<QLabel*>(u"tachoDetailTitle"_qs)->text(), u"Ivan Petrov"_qs);
    // The delete button is there before it may be used: it shows once the page knows that this
    // user may delete.
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QPushButton*>(u"tachoDetailDelete"_qs)->isVisible(); }, 15000));
    // The question is the standard confirm sheet; its confirm button goes on.
    page->findChild<QPushButton*>(u"tachoDetailDelete"_qs)->click();
    QPushButton* sure = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Searched from the window, not from the page, so the sheet is found wherever in the
        // window it is placed.
        sure = window->findChild<QPushButton*>(u"confirmSheetConfirm"_qs);
        return sure && sure->isVisible();
    }, 15000));
    EXPECT_FALSE(left) << "nothing is deleted before the answer";
    sure->click();
    // The page leaves after the deletion has gone through, so the row must already be missing from
    // the table when it is counted below.
    ASSERT_TRUE(waitUntil([&] { return left; }, 15000));
    EXPECT_EQ(seed.value(u"SELECT count(*) FROM public.tacho_imports WHERE id = $1::uuid"_qs, Json::array({id.toStdString()})), u"0"_qs);
    // The list behind the page has to drop the row by itself; nothing here refreshes it.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QPushButton*>(u"tachoImportRow"_qs) == nullptr; }, 15000));
}

TEST_F(DddImportButtonTest, aProvidersDaysAreListedAndOpenedAsAnImportOfTheirOwn)
{
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(u"tachoImportsEmpty"_qs) != nullptr; }, 15000));
    // A sync stores a Eurowag driver's two days (totals only) as the server does.
    const QString subject = *seed.value(u"INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number) "
                                        "VALUES ($1::uuid, 'driver', 'Georgi Ivanov', 'BG00000501000001') RETURNING id::text"_qs,
        Json::array({companyId.toStdString()}));
    // Runs the server's own function instead of inserting rows, so the import that groups the two
    // days is made as a sync would make it. The days carry minutes per kind and no list of
    // activities.
    seed.value(u"SELECT app.store_tacho_provider_days($1::uuid, $2::uuid, 'eurowag', 'Georgi', 'Ivanov', "
               "'[{\"day\": \"2026-12-18\", \"driving\": 210, \"rest\": 600}, {\"day\": \"2026-12-19\", \"driving\": 300}]'::jsonb, "
               "now())::text"_qs,
        Json::array({companyId.toStdString(), subject.toStdString()}));
    QPushButton* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        row = screen->findChild<QPushButton*>(u"tachoImportRow"_qs);
        // The wait is for the period and not just for a row, since a row may show before its days
        // have been read.
        return row && row->findChild<QLabel*>(u"savedImportPeriod"_qs)->text() == u"18 Dec 2026 - 19 Dec 2026 • 2 days"_qs;
    }, 15000)) << "the list follows the sync's import";
    EXPECT_EQ(row->findChild<QLabel*>(u"savedImportTitle"_qs)->text(), u"Georgi Ivanov"_qs);
    EXPECT_EQ(row->findChild<QLabel*>(u"savedImportIdentifier"_qs)->text(), u"Card: BG00000501000001"_qs);

    PageContext context;
    context.account = account.get();
    auto* page = new TachoImportDetailPage(context, row->property("importId").toString(), window.get());
    page->resize(window->size());
    page->show();
    // The days have totals but no start and end times to draw, so the timeline shows its empty
    // form while the page itself loads normally.
    ASSERT_TRUE(waitUntil([&] { return shown(page, u"tachoTimelineEmpty"_qs); }, 15000)) << "totals without intervals";
    EXPECT_EQ(page->findChild<QLabel*>(u"tachoDetailTitle"_qs)->text(), u"Georgi Ivanov"_qs);
}

TEST_F(DddImportButtonTest, theImportPageShowsADayWithItsTimelineAndFollowsThePickedRange)
{
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    const QDate first(2026, 12, 1);
    QList<CardDay> days;
    // Sixteen days, 1 to 16 December, two more than the page shows as chips. The third argument is
    // the distance, 100 km on the first day and 115 km on the last.
    for (int i = 0; i < 16; ++i)
        days.append(syntheticDay(first.addDays(i), 4 + i % 3, 100 + i));
    press(fileWith(cardFile(CardHolder{}, cardActivityData(days, 2000, 0)), u"days.ddd"_qs));
    ASSERT_EQ(opened.size(), 1);
    const QString id = opened[0].mid(14);

    window->resize(1280, 860);
    PageContext context;
    context.account = account.get();
    bool back = false;
    context.navigate = [&](const QString& location, bool push) { back = location == u"/tacho"_qs && !push; };
    auto* page = new TachoImportDetailPage(context, id, window.get());
    page->resize(window->size());
    page->show();
    auto* view = page->findChild<TachoImportDetailView*>(u"tachoImportDetailView"_qs);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->form() == TachoImportDetailView::Form::wide; }, 15000));
    // The same controller the page uses, as both take it from the account container by the
    // import's id. Changes made through it below reach the page as a click would.
    auto& controller = account->read(tachoImportDetailControllerProvider(id));
    // Reads the day out of the controller's state. It gives an invalid date while nothing is
    // loaded or selected, which equals none of the expected days, so the waits below just go on.
    const auto selected = [&]() -> QDate {
        const auto* loaded = std::get_if<TachoStateLoaded>(&controller.state());
        return loaded && loaded->selectedDate ? tachoRecordDay(*loaded->selectedDate) : QDate();
    };
    // Opened on the newest day, with the first 14 of the range's days as chips.
    EXPECT_EQ(selected(), first.addDays(15));
    // The chips run from the newest day back: index 0 is 16 December and index 13 is 3 December.
    // The two oldest days have no chip.
    QList<QPushButton*> chips = visibleButtons(page, u"tachoDateChip"_qs);
    ASSERT_EQ(chips.size(), 14);
    EXPECT_TRUE(chips[0]->property("selected").toBool());
    EXPECT_TRUE(view->findChild<QWidget*>(u"tachoDetailLeftPanel"_qs)->isVisible());
    auto* bar = view->findChild<TimelineDayBar*>(u"tachoTimelineBar"_qs);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->activities().isEmpty());
    // The expected count comes from the bar itself, so the test does not depend on how many
    // activities the made-up day turns into.
    EXPECT_TRUE(visibleLabel(page, u"tachoSectionSubtitle"_qs, QString::number(bar->activities().size()) + u" activities recorded"_qs));
    EXPECT_TRUE(visibleLabel(page, u"tachoSummarySubtitle"_qs, u"16 Dec 2026"_qs));
    EXPECT_TRUE(visibleLabel(page, u"tachoSummarySubtitle"_qs, u"1 Dec 2026 – 16 Dec 2026"_qs));
    EXPECT_TRUE(shown(view, u"tachoActivityTable"_qs));
    testing::saveThemedPictures(page, u"tacho-import-day-wide"_qs);
    {
        // The left panel's cards fit its width beside its scroll bar: nothing is cut at its edge.
        auto* left = view->findChild<QScrollArea*>(u"tachoDetailLeftPanel"_qs);
        ASSERT_NE(left, nullptr);
        for (QWidget* card : left->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!card->isVisible())
                continue;
            // Maps the card's right edge into the viewport. A value above the viewport's width
            // means that the card is cut off or runs under the scroll bar.
            EXPECT_LE(card->mapTo(left->viewport(), QPoint(card->width(), 0)).x(), left->viewport()->width())
                << card->objectName().toStdString() << ' ' << card->metaObject()->className() << " needs "
                << card->minimumSizeHint().width();
        }
        EXPECT_EQ(view->findChild<QToolButton*>(u"tachoDayPrevious"_qs)->size(), QSize(36, 36));
    }

    // Previous day, then a chip.
    QToolButton* previous = nullptr;
    // The page holds more than one button of this name and not all of them are shown at once, so
    // the visible one is picked.
    for (QToolButton* b : page->findChildren<QToolButton*>(u"tachoDayPrevious"_qs))
        if (b->isVisible())
            previous = b;
    ASSERT_NE(previous, nullptr);
    previous->click();
    ASSERT_TRUE(waitUntil([&] { return selected() == first.addDays(14); }, 5000));
    chips = visibleButtons(page, u"tachoDateChip"_qs);
    ASSERT_EQ(chips.size(), 14);
    // Counted from the newest, chip 5 is 16 − 5 = 11 December, which is first.addDays(10).
    chips[5]->click();
    ASSERT_TRUE(waitUntil([&] { return selected() == first.addDays(10); }, 5000));
    // A day without a record keeps the day and shows nothing for it.
    controller.selectDate(first.addDays(30));
    // addDays(30) is 31 December, well past the last recorded day. The selection is still
    // accepted; the page must show an empty day and not fall back to a day with data.
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(page, u"tachoTimelineEmpty"_qs, u"No activity data for this day"_qs); }, 5000));
    EXPECT_TRUE(visibleLabel(page, u"tachoSectionSubtitle"_qs, u"0 activities recorded"_qs));
    // Back on 11 December, which lies outside the range picked next.
    controller.selectDate(first.addDays(10));

    // A picked range without the selected day moves the selection to the newest day inside it;
    // clearing it again keeps the day.
    controller.setPickedRange(TachoDayRange{first.addDays(2), first.addDays(5)});
    // The range is 3 to 6 December with both ends included, so 11 December falls out and the
    // newest day inside, 6 December, takes over. The same inclusive count gives the four chips
    // below.
    ASSERT_TRUE(waitUntil([&] { return selected() == first.addDays(5); }, 5000));
    EXPECT_EQ(visibleButtons(page, u"tachoDateChip"_qs).size(), 4);
    controller.setPickedRange(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return visibleButtons(page, u"tachoDateChip"_qs).size() == 14; }, 5000));
    // 6 December is still selected although all days are on offer again: clearing the range does
    // not jump back to the newest one.
    EXPECT_EQ(selected(), first.addDays(5));

    // Narrower windows: one column, padded 24 from 768 px and 16 below, cards below 640 px.
    window->resize(1199, 800);
    page->resize(window->size());
    // One pixel below the wide form, which begins at 1200.
    ASSERT_TRUE(waitUntil([&] { return view->form() == TachoImportDetailView::Form::medium; }, 5000));
    EXPECT_EQ(selected(), first.addDays(5)) << "a new form keeps the selection";
    EXPECT_TRUE(visibleButtons(page, u"tachoDateChip"_qs).size() == 14);
    window->resize(600, 800);
    page->resize(window->size());
    ASSERT_TRUE(waitUntil([&] { return view->form() == TachoImportDetailView::Form::narrow; }, 5000));
    // The cards and the table show the same activities; waiting for one to be there and the other
    // to be gone rules out a page that shows both.
    ASSERT_TRUE(waitUntil([&] { return shown(view, u"tachoActivityCards"_qs) && !shown(view, u"tachoActivityTable"_qs); }, 5000));
    testing::saveThemedPictures(page, u"tacho-import-day-narrow"_qs);
    // The back arrow follows a switch of theme: drawn once, it kept the light theme's near-black.
    testing::inEveryThemeAndLanguage(page, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_EQ(testing::iconInk(page->findChild<QToolButton*>(u"tachoDetailBack"_qs)->icon(), 22),
            AppPalette::of(page).neutral800.rgb())
            << qPrintable(suffix);
    });
    // The back arrow was drawn and measured but not clicked, and nothing else on the page may lead
    // to the list.
    EXPECT_FALSE(back);
}

// The import page writes its days, durations and distances the way its reader does: English
// "4 Dec 2026", "3h 25m", "103 km" and "1/12/2026 - 4/12/2026"; Bulgarian "04.12.2026",
// "3 ч 25 мин", "103 км" and "01.12.2026 - 04.12.2026".
TEST_F(DddImportButtonTest, theImportPageWritesDaysDurationsAndDistancesInItsReadersLanguage)
{
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    // Four days with 100, 101, 102 and 103 km. The page opens on the last one, so the day's
    // distance is 103 km and the range's is 406 km.
    QList<CardDay> days;
    for (int i = 0; i < 4; ++i)
        days.append(syntheticDay(QDate(2026, 12, 1).addDays(i), 4 + i, quint16(100 + i)));
    press(fileWith(cardFile(CardHolder{}, cardActivityData(days, 300, 0)), u"reader.ddd"_qs));
    ASSERT_EQ(opened.size(), 1) << host->currentText().toStdString();
    const QString id = opened[0].mid(14);
    window->resize(1280, 860);
    // What one language shows, with four spellings of dates: the day, the range in the summary
    // (with a long dash), the range on the chip (with a hyphen) and the short date on a day's
    // chip.
    struct Case {
        Language language;
        QString day;
        QString range;
        QString chip;
        QString dayDistance;
        QString rangeDistance;
        QString dateChip;
        QRegularExpression duration;
    };
    // The pattern for durations is anchored at both ends and takes hours with or without minutes,
    // or minutes alone: "3h 25m", "3h" and "25m" fit, while "3 ч 25 мин" fits only the Bulgarian
    // one.
    const Case cases[] = {
        {Language::english, u"4 Dec 2026"_qs, u"1 Dec 2026 – 4 Dec 2026"_qs, u"1/12/2026 - 4/12/2026"_qs, u"103 km"_qs, u"406 km"_qs,
            u"4/12"_qs, QRegularExpression(u"^(\\d+h( \\d+m)?|\\d+m)$"_qs)},
        {Language::bulgarian, u"04.12.2026"_qs, u"01.12.2026 – 04.12.2026"_qs, u"01.12.2026 - 04.12.2026"_qs, u"103 км"_qs,
            u"406 км"_qs, u"04.12"_qs, QRegularExpression(u"^(\\d+ ч( \\d+ мин)?|\\d+ мин)$"_qs)},
    };
    for (const Case& c : cases) {
        const bool bg = c.language == Language::bulgarian;
        // Set on the window before the page is made, so the page is built in this language from
        // the start.
        AppStrings::setScope(window.get(), c.language);
        TachoImportDetailPage* page = showImportPage(id);
        ASSERT_NE(page, nullptr);
        auto* view = page->findChild<TachoImportDetailView*>(u"tachoImportDetailView"_qs);
        EXPECT_TRUE(visibleLabel(page, u"tachoSummarySubtitle"_qs, c.day)) << c.day.toStdString();
        EXPECT_TRUE(visibleLabel(page, u"tachoSummarySubtitle"_qs, c.range)) << c.range.toStdString();
        auto* chip = page->findChild<QPushButton*>(u"tachoDetailRangeChip"_qs);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->text(), c.chip);
        EXPECT_TRUE(visibleLabel(page, u"tachoMetricValue"_qs, c.dayDistance)) << c.dayDistance.toStdString();
        EXPECT_TRUE(visibleLabel(page, u"tachoMetricValue"_qs, c.rangeDistance)) << c.rangeDistance.toStdString();
        const QList<QPushButton*> dateChips = visibleButtons(page, u"tachoDateChip"_qs);
        ASSERT_FALSE(dateChips.isEmpty());
        // A date chip has two lines with the date on the second, so the check includes the line
        // break. The first chip is the newest day, 4 December.
        EXPECT_TRUE(dateChips.first()->text().endsWith(u'\n' + c.dateChip)) << dateChips.first()->text().toStdString();
        // Every duration of the summaries and of the activity rows in the reader's own form.
        QStringList durations;
        // Gathers the activity rows' durations and those metric values that are not distances. A
        // distance is known by its unit, which looks alike in both languages but is written in
        // Latin letters in one and Cyrillic in the other.
        for (QLabel* label : page->findChildren<QLabel*>(u"tachoActivityDuration"_qs))
            durations << label->text();
        for (QLabel* label : page->findChildren<QLabel*>(u"tachoMetricValue"_qs))
            if (!label->text().contains(u"km"_qs) && !label->text().contains(u"км"_qs))
                durations << label->text();
        // Without a lower bound the loop below would also pass on a page that shows no durations.
        ASSERT_GE(durations.size(), 8);
        for (const QString& text : durations)
            EXPECT_TRUE(c.duration.match(text).hasMatch()) << text.toStdString() << (bg ? " bg" : " en");
        // The days in the picked range, counted with their noun's form (in the medium form's range card).
        window->resize(1100, 860);
        page->resize(window->size());
        ASSERT_TRUE(waitUntil([&] { return view->form() == TachoImportDetailView::Form::medium; }, 5000));
        auto& controller = account->read(tachoImportDetailControllerProvider(id));
        // Looks the section up on each call and gives an empty text while none is visible, so that
        // it can be polled while the page changes its form.
        const auto pickDaySection = [&] {
            for (QToolButton* section : page->findChildren<QToolButton*>(u"tachoPickDaySection"_qs))
                if (section->isVisible())
                    return section->text();
            return QString();
        };
        // Four days take the plural and one day the singular, in Bulgarian "дни" and "ден". The
        // range picked below starts and ends on the same day and counts as one.
        EXPECT_TRUE(waitUntil([&] { return pickDaySection().endsWith(bg ? u"4 дни в диапазона"_qs : u"4 days in range"_qs); }, 5000))
            << pickDaySection().toStdString();
        controller.setPickedRange(TachoDayRange{QDate(2026, 12, 2), QDate(2026, 12, 2)});
        EXPECT_TRUE(waitUntil([&] { return pickDaySection().endsWith(bg ? u"1 ден в диапазона"_qs : u"1 day in range"_qs); }, 5000))
            << pickDaySection().toStdString();
        // The picked range belongs to the controller, which outlives the page. Left in place, it
        // would narrow the page that the next language opens.
        controller.setPickedRange(std::nullopt);
        // The pictures last: they leave the page in English.
        testing::saveThemedPictures(page, bg ? u"tacho-import-reader-bg"_qs : u"tacho-import-reader-en"_qs);
        // The page has to go before the next one is made over the same window, and the window
        // returns to a wide size because showImportPage waits for the wide form.
        delete page;
        window->resize(1280, 860);
    }
    AppStrings::setScope(window.get(), Language::english);
}

// A damaged card download opens with what it kept and which part is damaged; hand-entered
// periods and a unit's driving without a card are marked in the day, in both languages.
TEST_F(DddImportButtonTest, aDamagedDownloadShowsWhatItKeptAndTheDayMarksManualAndNoCardPeriods)
{
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    QList<CardDay> days;
    for (int i = 0; i < 4; ++i)
        days.append(syntheticDay(QDate(2026, 12, 1).addDays(i), 4 + i, quint16(100 + i)));
    // A hand-entered period at minute 1400, 23:20, on 4 December. It is put on the newest day
    // because that is the day that survives the damage below and is then opened.
    days[3].changes.append(manualEntry(Act::work, 1400));
    QByteArray activity = cardActivityData(days, 300, 250);
    // Bytes 2 and 3 hold the newest day's place, high byte first, counted from byte 4 where the
    // days begin. With 0x00 and 0x5A the place is 90, and the byte changed below is 4 + 90 + 1 =
    // 95, the low byte of the length that leads back to the day before. The newest day stays
    // readable, but the way to the three older ones is broken.
    const qsizetype newest = (quint8(activity[2]) << 8) | quint8(activity[3]);
    activity[4 + newest + 1] = char(quint8(activity[4 + newest + 1]) + 4);  // the previous length no longer fits
    // The use runs from 3 December 06:00 to 4 December 18:00 and so covers the day that is kept,
    // which is why the opened day can name the vehicle.
    const QList<CardVehicle> vehicles = {{.odometerBegin = 1000, .odometerEnd = 1400,
        .firstUse = QDateTime(QDate(2026, 12, 3), QTime(6, 0), QTimeZone::utc()),
        .lastUse = QDateTime(QDate(2026, 12, 4), QTime(18, 0), QTimeZone::utc()), .nation = 0x0D, .registration = "M AB 123"}};
    // Minutes 600 to 604 are driving and 604 to 700 rest, both with the card out; work with the
    // card in stands on either side. The unit's day must mark the part without a card.
    const QList<Change> unitDay = {{Act::work, 0}, {.activity = Act::driving, .minute = 600, .cardOut = true},
        {.activity = Act::rest, .minute = 604, .cardOut = true}, {Act::work, 700}};
    struct Case {
        const char* name;
        QByteArray bytes;
        QString mark;
        QString markText;
        QString markTextBg;
        bool damaged;
    };
    // The first file must be saved as damaged and still open; the second is whole and must show no
    // notice. Each expects its own mark in the day.
    const Case cases[] = {
        {"damaged.ddd", cardFile(CardHolder{}, activity, cardVehiclesUsedData(vehicles, 3)), u"tachoManualEntryMark"_qs,
            u"Manual entry"_qs, u"Ръчно въвеждане"_qs, true},
        {"unit.ddd", vuGen2Overview("WMA06XZZ7CP012345", "CB5678AB") + vuGen2Activities({QDate(2026, 12, 2), 7000, unitDay}),
            u"tachoNoCardMark"_qs, u"No card"_qs, u"Без карта"_qs, false},
    };
    window->resize(1280, 860);
    for (const Case& c : cases) {
        opened.clear();
        press(fileWith(c.bytes, QString::fromLatin1(c.name)));
        ASSERT_EQ(opened.size(), 1) << c.name << ": " << host->currentText().toStdString();
        const QString id = opened[0].mid(14);
        EXPECT_EQ(seed.value(u"SELECT parse_status FROM public.tacho_imports WHERE id = $1::uuid"_qs, Json::array({id.toStdString()})),
            c.damaged ? u"damaged"_qs : u"parsed"_qs)
            << c.name;
        // Each file is imported once and its page is then opened anew in both languages.
        for (Language language : {Language::english, Language::bulgarian}) {
            const bool bg = language == Language::bulgarian;
            AppStrings::setScope(window.get(), language);
            TachoImportDetailPage* page = showImportPage(id);
            ASSERT_NE(page, nullptr) << c.name;
            if (c.damaged) {
                EXPECT_TRUE(shown(page, u"tachoDamagedNotice"_qs)) << c.name;
                // One of the four days is left. The text is compared up to the opening bracket, so
                // what stands inside it is not checked.
                EXPECT_TRUE(visibleLabel(page, u"tachoDamagedNoticeText"_qs,
                    bg ? u"Файлът е повреден в данните за дейността на водача. Запазени са само изцяло прочетените дни: 1 ("_qs
                       : u"This download is damaged in the driver activity data. Only the days read whole were kept: 1 ("_qs))
                    << c.name;
                EXPECT_TRUE(visibleLabel(page, u"tachoDayVehicles"_qs, bg ? u"Превозни средства: M AB 123"_qs : u"Vehicles: M AB 123"_qs));
            } else {
                EXPECT_FALSE(shown(page, u"tachoDamagedNotice"_qs)) << c.name;
            }
            // The mark belongs to the day's part of the page, which may be filled after the
            // notice, hence the wait.
            ASSERT_TRUE(waitUntil([&] { return visibleLabel(page, c.mark, bg ? c.markTextBg : c.markText); }, 5000))
                << c.name << (bg ? " bg" : " en");
            // The pictures are taken in the English pass, since taking them goes through the
            // languages by itself. The file name is cut at its first dot: "damaged.ddd" gives
            // "tacho-import-damaged".
            if (!bg)
                testing::saveThemedPictures(page, u"tacho-import-"_qs + QString::fromLatin1(c.name).section(u'.', 0, 0));
            delete page;
        }
        AppStrings::setScope(window.get(), Language::english);
    }
}

TEST_F(DddImportButtonTest, theOverviewSumsEachKindOverItsRangeAndExportsIt)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Tachograph range export failed:"));
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    // No import yet: no range, nothing to export.
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(screen, u"savedImportsNoRangeText"_qs, u"No date range available"_qs); }, 15000));
    EXPECT_TRUE(visibleLabel(screen, u"savedImportsRangeLine"_qs, u"No dated activity available yet"_qs));
    EXPECT_TRUE(visibleLabel(screen, u"tachoPeriodEmpty"_qs, u"No driver-card activity in this range."_qs));
    EXPECT_TRUE(visibleButtons(screen, u"savedImportsExport"_qs).isEmpty());

    press(fileWith(cardDownload(), u"card.ddd"_qs));
    // The unit's day is 3 December, one day after the card's last, so the shared range has to
    // stretch over both kinds: 1 to 3 December.
    press(fileWith(vuGen1Overview("YS2R4X20005399401", "CB1234AB") + vuGen1Activities({QDate(2026, 12, 3), 5000, kDay}), u"unit.ddd"_qs));
    ASSERT_EQ(opened.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(screen, u"savedImportsRangeLine"_qs, u"01 Dec 2026 - 03 Dec 2026"_qs); }, 15000));
    EXPECT_TRUE(visibleLabel(screen, u"tachoStatValue"_qs, u"1"_qs));
    ASSERT_EQ(visibleButtons(screen, u"savedImportsExport"_qs).size(), 1);
    EXPECT_TRUE(visibleButtons(screen, u"savedImportsExport"_qs)[0]->isEnabled());
    // The tail of the sentence is common to the empty texts of cards and units, so one check rules
    // out both.
    EXPECT_FALSE(visibleLabel(screen, u"tachoPeriodEmpty"_qs, u"activity in this range."_qs)) << "both kinds have days";
    // The list's kind chips count the whole list; a search narrows it and the badge says so.
    const auto chipText = [&](const char* name) { return screen->findChild<QPushButton*>(QString::fromLatin1(name))->text(); };
    // The range line follows the days read; the list of imports follows its own read of them.
    ASSERT_TRUE(waitUntil([&] { return chipText("tachoImportFilterAll") == u"All (2)"_qs; }, 15000)) << chipText("tachoImportFilterAll").toStdString();
    EXPECT_EQ(chipText("tachoImportFilterDrivers"), u"Drivers (1)"_qs);
    EXPECT_EQ(chipText("tachoImportFilterTrucks"), u"Trucks (1)"_qs);
    EXPECT_EQ(screen->findChild<QLabel*>(u"tachoImportsCount"_qs)->text(), u"2 total"_qs);
    // isHidden looks at the button's own state; it would not be fooled by a parent that happens to
    // be out of sight.
    EXPECT_TRUE(screen->findChild<QPushButton*>(u"tachoImportFilterClear"_qs)->isHidden());
    auto* search = screen->findChild<QLineEdit*>(u"tachoImportSearch"_qs);
    // The search matches the unit's import by its kind. The badge counts what is left, "1 of 2",
    // while the kind chips go on counting the whole list.
    search->setText(u"truck"_qs);
    ASSERT_TRUE(waitUntil([&] { return visibleButtons(screen, u"tachoImportRow"_qs).size() == 1; }, 5000));
    EXPECT_EQ(screen->findChild<QLabel*>(u"tachoImportsCount"_qs)->text(), u"1 of 2"_qs);
    EXPECT_EQ(chipText("tachoImportFilterClear"), u"Clear (1)"_qs);
    EXPECT_EQ(chipText("tachoImportFilterAll"), u"All (2)"_qs);
    search->setText(u"nothing like it"_qs);
    EXPECT_TRUE(waitUntil([&] { return visibleLabel(screen, u"tachoImportsNoMatch"_qs, u"No matching imports"_qs); }, 5000));
    // Clear must bring back both rows and empty the search field too; a text left standing there
    // would no longer match what the list shows.
    screen->findChild<QPushButton*>(u"tachoImportFilterClear"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleButtons(screen, u"tachoImportRow"_qs).size() == 2; }, 5000));
    EXPECT_TRUE(search->text().isEmpty());
    screen->findChild<QPushButton*>(u"tachoImportFilterDrivers"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleButtons(screen, u"tachoImportRow"_qs).size() == 1; }, 5000));
    EXPECT_TRUE(screen->findChild<QPushButton*>(u"tachoImportFilterDrivers"_qs)->isChecked());
    screen->findChild<QPushButton*>(u"tachoImportFilterAll"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleButtons(screen, u"tachoImportRow"_qs).size() == 2; }, 5000));

    window->resize(1200, 800);
    screen->resize(window->size());
    testing::saveThemedPictures(window.get(), u"tacho-imports-overview"_qs);
    // Each card of the screen shows its edge on the page in both themes.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The window has to be laid out and painted in the new theme before it is grabbed, or the
        // pixels belong to the previous one.
        testing::settleWindow(window.get());
        const QImage image = window->grab().toImage();
        for (const char* name : {"driverHoursCard", "tachoDataHealthCard", "gpsTachoSnapshotsCard", "complianceReviewCard"}) {
            auto* card = screen->findChild<QFrame*>(QString::fromLatin1(name));
            ASSERT_TRUE(card) << name;
            // A point on the card's left edge, 20 px down and so below a rounded corner. It is
            // compared with the page 2 px further left; a contrast of at least 1.4 means that the
            // edge can be told from the page.
            const QPoint edge = card->mapTo(window.get(), QPoint(0, 20));
            EXPECT_GE(testing::contrastRatio(image.pixelColor(edge), image.pixelColor(edge - QPoint(2, 0))), 1.4)
                << name << ' ' << suffix.toStdString();
        }
    });
    // Below 600 px the screen is narrow, and the badge shortens from "2 total" to "2".
    window->resize(560, 800);
    screen->resize(window->size());
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(u"tachoImportsCount"_qs)->text() == u"2"_qs; }, 5000))
        << "the narrow badge";
    testing::saveThemedPictures(window.get(), u"tacho-imports-overview-narrow"_qs);
    // The narrow page scrolls down only: in either language its cards fit its width.
    auto* page = screen->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(page);
    // English comes second, so that the messages of the export below are read in English again.
    for (const auto& [language, marked] : {std::pair{Language::bulgarian, u"Маркирай като прегледано"_qs}, std::pair{Language::english, u"Mark reviewed"_qs}}) {
        AppStrings::setScope(window.get(), language);
        // The cards are made again in the language, each in its own time.
        ASSERT_TRUE(waitUntil([&] {
            // Waits for two cards to have changed, since they are rebuilt separately. It needs at
            // least one finding with a button on the screen; this test seeds none, so it depends
            // on the imported downloads giving rise to one.
            const QList<QPushButton*> buttons = visibleButtons(screen, u"markFindingReviewed"_qs);
            return !buttons.isEmpty() && buttons.first()->text() == marked
                && visibleLabel(screen, u"savedImportsOverviewTitle"_qs, language == Language::english ? u"Saved imports"_qs : u"Преглед"_qs);
        }, 5000));
        QCoreApplication::processEvents();
        // What the content needs at the least is compared with the room there is. If a longer
        // Bulgarian text pushed it over, the page would have to scroll sideways.
        EXPECT_LE(page->widget()->minimumSizeHint().width(), page->viewport()->width()) << marked.toStdString();
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible()) << marked.toStdString();
    }
    window->resize(1200, 800);
    screen->resize(window->size());

    runTask(screen->exportRange());
    ASSERT_EQ(openedFiles.size(), 1) << host->currentText().toStdString();
    EXPECT_TRUE(QFileInfo(openedFiles[0]).fileName().startsWith(u"tachograph_range_export_"_qs));
    EXPECT_EQ(QFileInfo(openedFiles[0]).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(host->currentText(), u"Exported tachograph range to Excel"_qs);
    QFile saved(openedFiles[0]);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The written file is read back, so the checks below see what a spreadsheet program would find
    // and not what the export meant to write.
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(saved.readAll());
    ASSERT_EQ(sheets.size(), 3u);
    // Sheet 1 holds the drivers' days and sheet 2 the units'. Row 0 is the header, so row 1 is the
    // first day, and with the newest first that is 2 December.
    EXPECT_EQ(sheets[1].rowCount(), 3) << "a header and the card's two days";
    EXPECT_EQ(sheets[2].rowCount(), 2) << "a header and the unit's day";
    EXPECT_EQ(sheets[1].text(1, 1), u"Ivan Petrov"_qs);
    EXPECT_EQ(sheets[1].text(1, 3), u"02.12.2026"_qs) << "newest first";

    // A failing hand-over to the system says why; the file stays.
    window.reset();
    // Built by hand because showScreen's export target succeeds. The account is the same, so the
    // imports are there again and the export button appears once they have been read.
    window = std::make_unique<QWidget>();
    window->resize(900, 500);
    host = new MessageHost(window.get(), clock);
    PageContext context;
    context.account = account.get();
    TachoExportTarget failing;
    failing.documentsFolder = [this] { return dir.path(); };
    // Throws after the workbook has been made, so the message has to carry the system's reason and
    // not speak of a failure to write.
    failing.openFile = [](const QString&) { throw StateError(u"no application for xlsx"_qs); };
    screen = new TachoScreen(context, window.get(), TachoRouteArguments{}, std::move(failing));
    window->show();
    ASSERT_TRUE(waitUntil([&] { return visibleButtons(screen, u"savedImportsExport"_qs).size() == 1; }, 15000));
    runTask(screen->exportRange());
    EXPECT_EQ(host->currentText(), u"Failed to export Excel: no application for xlsx"_qs);
}

// A week of findings of one driver, as the server's check writes them: the first one critical,
// newest first. Answers the findings' ids, newest first.
QStringList seedFindings(quorvane::testing::AccountSeed& seed, const QString& companyId, int count)
{
    // Each call also makes a driver of its own for the given company, so the findings of two
    // companies do not share a subject.
    const Json company = Json::array({companyId.toStdString()});
    const QString subject = seed.value(u"INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, "
                                       "driver_card_number) VALUES ($1::uuid, 'driver', 'Maria Ivanova', 'C-REVIEW') "
                                       "RETURNING id::text"_qs,
        company).value_or(QString());
    QStringList ids;
    // Finding i covers 06:00 to 11:00 UTC on 7 December plus i days. The first is weekly driving,
    // 3420 minutes (57 h) against 3360 (56 h); the others are continuous driving of 271 + i
    // minutes against 270. The index is passed as text because the SQL joins it to " days" and "
    // minutes". created_at is moved on by a minute each, which fixes the order however fast the
    // inserts run.
    for (int i = 0; i < count; ++i) {
        const bool first = i == 0;
        // Prepending leaves the last one inserted at index 0. With a count of 7, ids[0] is i = 6
        // with 277 minutes and ids[6] is the critical one; with a count of 1 the single finding is
        // the critical one.
        ids.prepend(seed.value(u"INSERT INTO public.tacho_compliance_findings (company_id, subject_id, rule_code, severity, "
                               "title, period_start, period_end, measured_minutes, limit_minutes, created_at) VALUES "
                               "($1::uuid, $2::uuid, $3, $4, 'Seeded', '2026-12-07T06:00:00Z'::timestamptz + ($5 || ' days')::interval, "
                               "'2026-12-07T11:00:00Z'::timestamptz + ($5 || ' days')::interval, $6, $7, "
                               "now() + ($5 || ' minutes')::interval) RETURNING id::text"_qs,
            Json::array({companyId.toStdString(), subject.toStdString(),
                first ? "EU561_WEEKLY_DRIVING_56H" : "EU561_CONTINUOUS_DRIVING_4H30", first ? "critical" : "warning",
                std::to_string(i), first ? 3420 : 271 + i, first ? 3360 : 270})).value_or(QString()));
    }
    return ids;
}

// Takes hidden widgets too, so its size is the number of rows that exist, not of those in view.
QList<QWidget*> rowsNamed(QWidget* root, const QString& name)
{
    return root->findChildren<QWidget*>(name);
}

// Finds a finding's row by the id it carries, or null when the card does not list it. Rows are
// rebuilt when a read answers, so the result is good until events are processed again; take it
// anew after each wait.
QWidget* rowOf(QWidget* root, const QString& findingId)
{
    for (QWidget* row : rowsNamed(root, u"complianceFinding"_qs))
        if (row->property("findingId").toString() == findingId)
            return row;
    return nullptr;
}

TEST_F(DddImportButtonTest, anAccountEndedWhileTheOverviewSumsAreReadLeavesTheScreenAlone)
{
    // Holds the read of the overview's sums and lets the rest through. It has to be set before
    // open, which starts that read.
    holds = [](const BackendRequest& request) { return request.url.path() == u"/rest/v1/rpc/tacho_saved_days_summary"_qs; };
    open(u"owner"_qs);
    // Entry 0 is the first held request: the backend has answered it, but the answer is kept from
    // the client.
    ASSERT_TRUE(waitUntil([&] { return held->answered.contains(0); }, 15000));
    // A sign-out ends the account while the screen is still shown; then the sums arrive.
    account.reset();
    // The limit lies far above the number of requests made here, so whatever is held goes out at
    // once.
    held->releaseBelow(1 << 20);
    ASSERT_TRUE(waitUntil([&] { return held->inFlight == 0; }, 15000));
    // The test passes by surviving this: the late answer resumes code whose account is gone, and a
    // few turns of the event loop let it run to its end.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // Closed here, inside the test, so that trouble in taking down a screen without an account
    // shows up in this test.
    window.reset();
}

// A sign-out ends the account, and with it the import controller, while a download is being saved;
// then the save's answer comes. The import stops at the ended controller: the screen opens nothing
// and shows no failure.
TEST_F(DddImportButtonTest, anAccountEndedWhileADownloadIsSavedLeavesTheScreenAlone)
{
    holds = [](const BackendRequest& request) { return request.url.path() == u"/rest/v1/rpc/save_tacho_import"_qs; };
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    // Sets the chosen file and starts the task directly, because press would wait for an end that
    // cannot come while the save is held.
    chosen = QStringList{fileWith(cardDownload(), u"card.ddd"_qs)};
    QCoro::Task<void> importing = button()->runImport();
    // The save has reached the backend and been answered there, so the import is stored although
    // the client does not know it yet. That is why one row is counted at the end.
    ASSERT_TRUE(waitUntil([&] { return held->answered.contains(0); }, 15000));
    account.reset();
    held->releaseBelow(1 << 20);
    // Runs the import to its end after the account is gone. The task has to finish and not hang or
    // throw, or this line fails.
    runTask(std::move(importing));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(host->currentText().isEmpty()) << host->currentText().toStdString();
    EXPECT_EQ(seed.value(u"SELECT count(*) FROM public.tacho_imports WHERE company_id = $1::uuid"_qs,
                  Json::array({companyId.toStdString()})),
        u"1"_qs)
        << "the backend took the save";
    window.reset();
}

// While the rows' reads are held, each card of the screen shows a thin running bar in their place;
// once the answers come, the bars go.
TEST_F(DddImportButtonTest, cardsShowAThinRunningBarWhileTheirReadsAreHeld)
{
    signIn(u"owner"_qs);
    // Set after signIn, so that the requests of signing in pass, and before showScreen, so that
    // the cards' first reads are caught.
    holds = [](const BackendRequest& request) { return request.url.path().startsWith(u"/rest/v1/"_qs); };
    showScreen();
    // A progress bar whose minimum and maximum are both 0 is Qt's running bar without a known end.
    // A card that is not there gives an empty list, so the check for "gone" below counts only
    // because each card was first seen with a bar.
    const auto runningBars = [&](const QString& card) {
        QList<QProgressBar*> running;
        if (QWidget* found = screen->findChild<QWidget*>(card))
            for (QProgressBar* bar : found->findChildren<QProgressBar*>())
                if (bar->isVisible() && bar->minimum() == 0 && bar->maximum() == 0)
                    running.append(bar);
        return running;
    };
    const QStringList cards{u"driverHoursCard"_qs, u"tachoDataHealthCard"_qs, u"complianceReviewCard"_qs, u"gpsTachoSnapshotsCard"_qs};
    for (const QString& card : cards) {
        SCOPED_TRACE(card.toStdString());
        ASSERT_TRUE(waitUntil([&] { return !runningBars(card).isEmpty(); }, 15000));
        for (QProgressBar* bar : runningBars(card)) {
            EXPECT_LE(bar->height(), 4);
            EXPECT_FALSE(bar->isTextVisible());
        }
    }
    // The hold is lifted before the release; otherwise the reads that follow the first answers
    // would be held in turn and their bars would keep running.
    holds = {};
    held->releaseBelow(1 << 20);
    for (const QString& card : cards) {
        SCOPED_TRACE(card.toStdString());
        EXPECT_TRUE(waitUntil([&] { return runningBars(card).isEmpty(); }, 15000));
    }
    window.reset();
}

TEST_F(DddImportButtonTest, ownersReviewFindingsAndDecideTheirEvidence)
{
    signIn(u"owner"_qs);
    // Seeded between signIn and showScreen, so that the card's first read already has all seven.
    const QStringList ids = seedFindings(seed, companyId, 7);
    showScreen();
    auto* card = screen->findChild<ComplianceReviewCard*>(u"complianceReviewCard"_qs);
    ASSERT_TRUE(card);
    // Wide: up to 10 findings; the narrow page's compact card: 5 and a line for the rest.
    ASSERT_TRUE(waitUntil([&] { return rowsNamed(card, u"complianceFinding"_qs).size() == 7; }, 15000));
    EXPECT_FALSE(card->findChild<QLabel*>(u"complianceMore"_qs));
    window->resize(560, 500);
    screen->resize(window->size());
    // Checked without a wait: the card changes to its compact form during the resize itself. Seven
    // findings less the five shown leave the two in the line below.
    ASSERT_EQ(rowsNamed(card, u"complianceFinding"_qs).size(), 5);
    EXPECT_EQ(card->findChild<QLabel*>(u"complianceMore"_qs)->text(),
        u"2 more finding(s) available in the retained review history."_qs);
    window->resize(900, 500);
    screen->resize(window->size());
    // The evidence is read after the findings, and its empty text shows that the second read is
    // done as well.
    ASSERT_TRUE(waitUntil([&] { return card->findChild<QLabel*>(u"exceptionEvidenceNone"_qs) != nullptr; }, 15000));
    // ids[0] is the finding with i = 6: 271 + 6 = 277 minutes, which is 4h 37m, against a limit of
    // 270, 4h 30m.
    QWidget* newest = rowOf(card, ids[0]);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->findChild<QLabel*>(u"complianceFindingTitle"_qs)->text(),
        u"Maria Ivanova • Continuous driving exceeded 4h 30m"_qs);
    EXPECT_EQ(newest->findChild<QLabel*>(u"complianceFindingExplanation"_qs)->text(),
        u"Recorded value 4h 37m exceeds 4h 30m."_qs);
    EXPECT_EQ(newest->findChild<QLabel*>(u"complianceFindingStatus"_qs)->text(), u"Potential"_qs);
    testing::saveThemedPictures(window.get(), u"tacho-compliance-review"_qs);

    // Mark reviewed: the badge turns, the buttons go. The pictures rebuilt the rows, and a read
    // the channel's join started may rebuild them again while they are laid out: the row is taken
    // after that, not before.
    QCoreApplication::processEvents(); // lays the new rows out
    newest = rowOf(card, ids[0]);
    ASSERT_TRUE(newest);
    testing::click(newest->findChild<QPushButton*>(u"markFindingReviewed"_qs));
    // The message says that the save was answered; the card's own state may follow later, so it is
    // waited for separately below.
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Tachograph finding marked reviewed."_qs; }, 15000))
        << host->currentText().toStdString();
    // A reload the findings table's realtime echo started may answer just after the save's own;
    // the card settles on the stored state.
    ASSERT_TRUE(waitUntil([&] {
        // The row is looked up on each try, because a reload replaces the rows and the earlier
        // pointer is gone with them.
        newest = rowOf(card, ids[0]);
        return newest && newest->findChild<QLabel*>(u"complianceFindingStatus"_qs)->text() == u"Reviewed"_qs;
    }, 15000));
    EXPECT_EQ(newest->findChild<QLabel*>(u"complianceFindingStatus"_qs)->text(), u"Reviewed"_qs);
    EXPECT_FALSE(newest->findChild<QPushButton*>(u"markFindingReviewed"_qs));
    EXPECT_EQ(seed.value(u"SELECT status FROM public.tacho_compliance_findings WHERE id = $1::uuid"_qs,
                  Json::array({ids[0].toStdString()})),
        u"reviewed"_qs);

    // Document an exception: a blank note keeps the dialog open; the saved one is pending.
    host->dismissCurrent();
    // Lets the rows rebuilt after the save be laid out, so that the click below meets a button in
    // its final place.
    QCoreApplication::processEvents();
    testing::click(rowOf(card, ids[1])->findChild<QPushButton*>(u"documentFindingException"_qs));
    // Shown as the click returns: the dialog runs no loop of its own inside the card's handler.
    DocumentExceptionDialog* dialog = testing::visibleWidget<DocumentExceptionDialog>();
    ASSERT_NE(dialog, nullptr) << "the click came back only once the dialog had closed";
    auto* save = dialog->findChild<QPushButton*>(u"exceptionSave"_qs);
    // Three spaces must count as no note: after Save the dialog is still open and has no entry to
    // give.
    dialog->findChild<QPlainTextEdit*>(u"exceptionNote"_qs)->setPlainText(u"   "_qs);
    testing::click(save);
    EXPECT_TRUE(dialog->isVisible() && !dialog->entry()) << "a blank note keeps the dialog open";
    auto* type = dialog->findChild<QComboBox*>(u"exceptionType"_qs);
    // The choice is made by the stored key and not by its label, so it does not depend on the
    // language or the order of the list. The evidence's title later shows the key with spaces in
    // place of the underscores.
    type->setCurrentIndex(type->findData(u"ferry_train_interruption"_qs));
    // The spaces around the note must be gone from what is saved, as the evidence's text below
    // shows.
    dialog->findChild<QPlainTextEdit*>(u"exceptionNote"_qs)->setPlainText(u"  On the ferry from Varna  "_qs);
    testing::click(save);
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Exception evidence saved for review."_qs; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return !rowsNamed(card, u"exceptionEvidence"_qs).isEmpty(); }, 15000));
    QWidget* evidence = rowsNamed(card, u"exceptionEvidence"_qs).first();
    EXPECT_EQ(evidence->findChild<QLabel*>(u"exceptionEvidenceTitle"_qs)->text(), u"Maria Ivanova • ferry train interruption"_qs);
    EXPECT_EQ(evidence->findChild<QLabel*>(u"exceptionEvidenceNote"_qs)->text(), u"On the ferry from Varna"_qs);
    EXPECT_EQ(evidence->findChild<QLabel*>(u"exceptionEvidenceStatus"_qs)->text(), u"PENDING"_qs);
    // Documenting an exception also marks its finding as reviewed; Mark reviewed was not pressed
    // on this one.
    EXPECT_EQ(rowOf(card, ids[1])->findChild<QLabel*>(u"complianceFindingStatus"_qs)->text(), u"Reviewed"_qs);
    testing::saveThemedPictures(window.get(), u"tacho-compliance-evidence"_qs);

    host->dismissCurrent();
    QCoreApplication::processEvents();
    // Taken anew, since the pictures above go through the themes and languages and rebuild the
    // rows.
    evidence = rowsNamed(card, u"exceptionEvidence"_qs).first();
    testing::click(evidence->findChild<QPushButton*>(u"acceptEvidence"_qs));
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Exception evidence accepted."_qs; }, 15000));
    evidence = rowsNamed(card, u"exceptionEvidence"_qs).first();
    EXPECT_EQ(evidence->findChild<QLabel*>(u"exceptionEvidenceStatus"_qs)->text(), u"ACCEPTED"_qs);
    EXPECT_FALSE(evidence->findChild<QPushButton*>(u"acceptEvidence"_qs));

    // The window closed under an open exception dialog: the wait ends, and nothing is saved.
    const auto evidenceCount = [&] {
        // Reads the count from the table, so it still works after the window and its cards are
        // gone.
        return seed.value(u"SELECT count(*)::text FROM public.tacho_exception_evidence WHERE company_id = $1::uuid"_qs,
            Json::array({companyId.toStdString()})).value_or(QString());
    };
    const QString before = evidenceCount();
    testing::click(rowOf(card, ids[2])->findChild<QPushButton*>(u"documentFindingException"_qs));
    dialog = testing::visibleWidget<DocumentExceptionDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPlainTextEdit*>(u"exceptionNote"_qs)->setPlainText(u"Never sent"_qs);
    // Takes the screen, the card and the open dialog away while the click's task still waits for
    // the dialog's answer. `card` and `dialog` must not be used after this line. The two rounds of
    // events let the waiting task end.
    window.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::visibleWidget<DocumentExceptionDialog>(), nullptr);
    EXPECT_EQ(evidenceCount(), before);
}

// A sign-out while the exception dialog is open: once it is saved, the card (still shown) saves
// nothing and reads nothing of the ended account.
TEST_F(DddImportButtonTest, anExceptionDocumentedAfterTheAccountEndedIsNotSaved)
{
    signIn(u"owner"_qs);
    const QStringList ids = seedFindings(seed, companyId, 1);
    // The card's reads of the findings are counted, none held: the first read's and the one its
    // channel's join starts.
    held->releaseBelow(std::numeric_limits<int>::max());
    holds = [](const BackendRequest& request) {
        return request.method == "GET" && request.url.path() == u"/rest/v1/tacho_compliance_findings"_qs;
    };
    showScreen();
    ComplianceReviewCard* card = nullptr;
    // True once the channel that carries the findings' changes has joined. Joining starts one more
    // read of the findings, which the wait below takes into account.
    const auto findingsChannelJoined = [&] {
        const QList<RealtimeChannel*> channels = client->realtime().channels();
        return std::any_of(channels.begin(), channels.end(), [](const RealtimeChannel* channel) {
            return channel->topic().contains(u"tacho-findings:"_qs) && channel->state() == RealtimeChannel::State::joined;
        });
    };
    // The findings and then their evidence read, the channel joined and the read its join started
    // answered: the rows are built for the last time, and no build of them is due when the account
    // ends.
    ASSERT_TRUE(waitUntil([&] {
        // All parts have to hold at the same time. Two answered reads are the first one and the
        // one after the join, and nothing in flight means that no answer is left that could
        // rebuild the row under the open dialog.
        card = screen->findChild<ComplianceReviewCard*>(u"complianceReviewCard"_qs);
        return card && rowOf(card, ids[0]) && card->findChild<QLabel*>(u"exceptionEvidenceNone"_qs)
            && findingsChannelJoined() && held->answered.size() >= 2 && held->inFlight == 0;
    }, 15000));
    EXPECT_TRUE(testing::untilStill(card));
    // A span in which nothing is asked for: the dialog stays open, and an evidence sent after the
    // account ended would reach the backend meanwhile.
    const auto settle = [] {
        // Thirty turns of 10 ms, about a third of a second in which events keep running. Nothing
        // can be waited for here, since what is to be shown is that nothing happens.
        for (int turn = 0; turn < 30; ++turn) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    };
    testing::click(rowOf(card, ids[0])->findChild<QPushButton*>(u"documentFindingException"_qs));
    DocumentExceptionDialog* dialog = testing::visibleWidget<DocumentExceptionDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPlainTextEdit*>(u"exceptionNote"_qs)->setPlainText(u"On the ferry from Varna"_qs);
    settle();
    // The dialog has lasted through the pause, so what follows is down to the account's end and
    // not to a rebuild that closed it early.
    ASSERT_EQ(testing::visibleWidget<DocumentExceptionDialog>(), dialog);
    account.reset();
    // The note is valid, so the dialog accepts it and closes; it is the card that must find the
    // account ended and stop before sending.
    testing::click(dialog->findChild<QPushButton*>(u"exceptionSave"_qs));
    // Time for evidence that was sent to reach the backend.
    settle();
    EXPECT_EQ(seed.value(u"SELECT count(*)::text FROM public.tacho_exception_evidence WHERE company_id = $1::uuid"_qs,
                  Json::array({companyId.toStdString()})),
        u"0"_qs);
    window.reset();
}

TEST_F(DddImportButtonTest, theReviewCardFollowsTheFindingsTableLive)
{
    signIn(u"owner"_qs);
    seedFindings(seed, companyId, 1);
    showScreen();
    auto* card = screen->findChild<ComplianceReviewCard*>(u"complianceReviewCard"_qs);
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return rowsNamed(card, u"complianceFinding"_qs).size() == 1; }, 15000));
    // The server's check writes a finding of another subject: the card shows it without a refresh.
    const auto serverFinding = [&](const char* day) {
        // Selects from the subjects, so it writes one finding for each subject of the company.
        // seedFindings made a single driver there, and each call therefore adds exactly one row:
        // 610 minutes of daily driving against 600.
        seed.exec(u"INSERT INTO public.tacho_compliance_findings (company_id, subject_id, rule_code, severity, title, period_start, "
                  "period_end, measured_minutes, limit_minutes) SELECT company_id, id, 'EU561_DAILY_DRIVING_10H', 'critical', "
                  "'Seeded', $2::timestamptz, $2::timestamptz + interval '12 hours', 610, 600 FROM public.tacho_subjects "
                  "WHERE company_id = $1::uuid"_qs,
            Json::array({companyId.toStdString(), day}));
    };
    serverFinding("2026-12-15T06:00:00Z");
    ASSERT_TRUE(waitUntil([&] { return rowsNamed(card, u"complianceFinding"_qs).size() == 2; }, 15000));
    // Another company's finding is not listed here; a later one of this company is, after it.
    const QString other = seed.createCompany(u"Other Transport"_qs);
    // The other company's finding is written before the next one of this company. By the time the
    // later one shows, a wrongly delivered foreign one would have had its turn too.
    seedFindings(seed, other, 1);
    serverFinding("2026-12-16T06:00:00Z");
    // The wait takes three or more and the exact count is checked after it, so a surplus row fails
    // at once with a clear number and does not run into the time limit.
    ASSERT_TRUE(waitUntil([&] { return rowsNamed(card, u"complianceFinding"_qs).size() >= 3; }, 15000))
        << rowsNamed(card, u"complianceFinding"_qs).size() << " rows, in the table: "
        << seed.value(u"SELECT count(*) FROM public.tacho_compliance_findings WHERE company_id = $1::uuid"_qs,
               Json::array({companyId.toStdString()})).value_or(QString()).toStdString();
    EXPECT_EQ(rowsNamed(card, u"complianceFinding"_qs).size(), 3);
}

TEST_F(DddImportButtonTest, membersReadFindingsWithoutButtonsAndANotificationRevealsItsFinding)
{
    signIn(u"member"_qs);
    const QStringList ids = seedFindings(seed, companyId, 1);
    struct Case {
        const char* name;
        std::optional<QString> findingId;
        bool highlighted;
        const char* listed; // the list's object name to find
    };
    // A finding that is opened from a notification is taken out of the list and shown on its own.
    // As it is the company's only one, the list says that there is none. An id that is not found
    // leaves the list whole and adds a note that it is gone.
    const Case cases[] = {
        {"its finding", ids[0], true, "complianceNone"},
        {"a finding that is not there", u"00000000-0000-4000-8000-000000000000"_qs, false, "complianceFinding"},
        {"no finding", std::nullopt, false, "complianceFinding"},
    };
    for (const Case& c : cases) {
        // The account stays the same over the three cases, so just the opening argument differs.
        showScreen(c.findingId);
        auto* card = screen->findChild<ComplianceReviewCard*>(u"complianceReviewCard"_qs);
        ASSERT_TRUE(waitUntil([&] { return card->findChild<QWidget*>(QString::fromLatin1(c.listed)) != nullptr; }, 15000))
            << c.name;
        if (c.highlighted) {
            ASSERT_TRUE(waitUntil([&] { return card->findChild<QWidget*>(u"notification-finding-"_qs + ids[0]) != nullptr; }, 15000));
        } else if (c.findingId) {
            ASSERT_TRUE(waitUntil([&] { return card->findChild<QLabel*>(u"complianceOpenedGone"_qs) != nullptr; }, 15000))
                << c.name;
        }
        // Reading is open to members, deciding is not: the row is there but has neither of its two
        // buttons.
        EXPECT_TRUE(card->findChildren<QPushButton*>(u"markFindingReviewed"_qs).isEmpty()) << c.name << ": a member";
        EXPECT_TRUE(card->findChildren<QPushButton*>(u"documentFindingException"_qs).isEmpty()) << c.name;
        if (c.highlighted)
            testing::saveThemedPictures(window.get(), u"tacho-compliance-notification"_qs);
    }
}

// Where a widget stands in the page's scrolled view, from the view's top.
int topInView(TachoScreen* screen, QWidget* widget)
{
    // Takes the first scroll area found, which is the page's own. The mapped position already
    // includes the scrolling: 0 is the top of the view, and a widget scrolled out above it gives a
    // negative value.
    auto* scroll = screen->findChild<QScrollArea*>();
    return widget->mapTo(scroll->viewport(), QPoint(0, 0)).y();
}

TEST_F(DddImportButtonTest, aSyncNotificationShowsItsRunInTheDataHealthCardInView)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("The notification's tachograph sync run could not be loaded:"));
    signIn(u"owner"_qs);
    // Findings and the empty imports section make the page taller than its window.
    const QStringList findings = seedFindings(seed, companyId, 7);
    const QString accountId = *seed.value(u"INSERT INTO public.gps_geofence_accounts (company_id, provider, label, username) "
                                          "VALUES ($1::uuid, 'eurowag', 'Fleet North', 'ops') RETURNING id::text"_qs,
        Json::array({companyId.toStdString()}));
    // Writes a run that began at 07:55 UTC. An empty finish or error becomes null in the SQL, and
    // for the finish that happens before the cast, since an empty text is no timestamp.
    const auto run = [&](const char* status, const char* finished, const char* error) {
        return *seed.value(u"INSERT INTO public.tacho_sync_runs (company_id, provider_account_id, provider, status, started_at, "
                           "finished_at, error_message) VALUES ($1::uuid, $2::uuid, 'eurowag', $3, '2026-12-20T07:55:00Z', "
                           "nullif($4, '')::timestamptz, nullif($5, '')) RETURNING id::text"_qs,
            Json::array({companyId.toStdString(), accountId.toStdString(), status, finished, error}));
    };
    const QString failed = run("failed", "2026-12-20T08:00:00Z", "duplicate key value violates unique constraint \"tacho_pk\"");
    const QString partial = run("partial", "", "  Eurowag refused one vehicle  ");
    // A run that exists but belongs to another company. The user must get the same answer as for a
    // run that does not exist.
    const QString foreign = [&] {
        const QString other = seed.createCompany(u"Other Sync Transport"_qs);
        return *seed.value(u"INSERT INTO public.tacho_sync_runs (company_id, status) VALUES ($1::uuid, 'success') RETURNING id::text"_qs,
            Json::array({other.toStdString()}));
    }();
    // Builds the expected time the way the card shows it, in Sofia's wall time with English month
    // names. Sofia is two hours ahead of UTC in December, so 08:00 UTC reads "20 Dec 2026 10:00".
    const auto local = [](const char* at) {
        return QLocale(QLocale::English).toString(sofiaWallDateTime(*Instant::parseIso(QString::fromLatin1(at))),
            u"dd MMM yyyy HH:mm"_qs);
    };
    struct Case {
        const char* name;
        QString runId;
        QStringList lines; // empty: the run is not there
    };
    // The failed run shows its finish and a general text in place of the database's error. The
    // unfinished one shows its start, and its provider's message without the spaces around it.
    // "run-7" is not even a valid id, which must read as "gone" and not as a failed load.
    const Case cases[] = {
        {"a failed run with a database's wording", failed,
            {u"Eurowag · Fleet North · SYNC ERROR"_qs, local("2026-12-20T08:00:00Z"), u"Some tachograph sources could not be refreshed."_qs}},
        {"a partial run not finished", partial,
            {u"Eurowag · Fleet North · Tachograph sync partially completed"_qs, local("2026-12-20T07:55:00Z"),
                u"Eurowag refused one vehicle"_qs}},
        {"another company's run", foreign, {}},
        {"an id that is none", u"run-7"_qs, {}},
    };
    for (const Case& c : cases) {
        showScreen(std::nullopt, c.runId);
        auto* health = screen->findChild<TachoDataHealthCard*>(u"tachoDataHealthCard"_qs);
        ASSERT_TRUE(health);
        if (c.lines.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return visibleLabel(health, u"tachoSelectedSyncGone"_qs,
                                             u"This notification is no longer available or you do not have access to it."_qs); }, 15000))
                << c.name;
            // A run that is gone has no box and no lines, so the checks below do not apply to it.
            continue;
        }
        QWidget* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = health->findChild<QWidget*>(u"notification-sync-"_qs + c.runId)) != nullptr; }, 15000))
            << c.name;
        QStringList lines;
        for (QLabel* label : box->findChildren<QLabel*>(u"tachoSelectedSyncLine"_qs))
            lines << label->text();
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(box->findChild<QLabel*>(u"tachoSelectedSyncTitle"_qs)->text(), u"Selected synchronization"_qs);
        // The card is brought to 5 % below the top of the view, and kept there while the cards
        // above it load.
        EXPECT_TRUE(waitUntil([&] { return std::abs(topInView(screen, health) - 500 / 20) <= 20; }, 15000))
            << c.name << ": the card stands at " << topInView(screen, health);
        // The position alone could be right on a page that did not have to scroll. The seeded
        // findings make the page long enough that the bar must have moved.
        EXPECT_GT(screen->findChild<QScrollArea*>()->verticalScrollBar()->value(), 0) << c.name << ": the page scrolled to it";
        if (c.runId == failed)
            testing::saveThemedPictures(window.get(), u"tacho-sync-notification"_qs);
    }

    // A read that fails offers another; the retry shows the run.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/tacho_sync_runs"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    showScreen(std::nullopt, failed);
    auto* health = screen->findChild<TachoDataHealthCard*>(u"tachoDataHealthCard"_qs);
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(health, u"tachoSelectedSyncFailed"_qs,
                                     u"Could not open this notification. Please try again."_qs); }, 15000));
    seed.clearFaults();
    testing::click(health->findChild<QToolButton*>(u"tachoSelectedSyncRetry"_qs));
    EXPECT_TRUE(waitUntil([&] { return health->findChild<QWidget*>(u"notification-sync-"_qs + failed) != nullptr; }, 15000));

    // With a finding too, the compliance card is the one brought into view.
    const QString finding = findings.value(6);
    showScreen(finding, failed);
    auto* review = screen->findChild<ComplianceReviewCard*>(u"complianceReviewCard"_qs);
    // Both notices are asked for, so this waits for the finding's box before the position is
    // measured; the card may still move while its rows arrive.
    ASSERT_TRUE(waitUntil([&] { return review->findChild<QWidget*>(u"notification-finding-"_qs + finding) != nullptr; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return std::abs(topInView(screen, review) - 500 / 20) <= 20; }, 15000))
        << "the compliance card stands at " << topInView(screen, review);
}

TEST_F(DddImportButtonTest, theNarrowPageHasAWayBackAndTheCompactActions)
{
    signIn(u"owner"_qs);
    showScreen();
    auto* sync = screen->findChild<TachoSyncButton*>(u"tachoSyncButton"_qs);
    ASSERT_TRUE(waitUntil([&] { return sync->isVisible() && button()->isVisible(); }, 15000));
    EXPECT_FALSE(shown(screen, u"tachoBack"_qs)) << "the wide page is a first page of the navigation";
    EXPECT_EQ(sync->text(), u"Sync now"_qs);
    EXPECT_EQ(button()->text(), u"Import DDD File"_qs);
    // 600 px is still wide; 599 is narrow.
    for (const auto& [width, narrow] : {std::pair{600, false}, std::pair{599, true}}) {
        window->resize(width, 700);
        screen->resize(window->size());
        EXPECT_EQ(shown(screen, u"tachoBack"_qs), narrow) << width;
        EXPECT_EQ(sync->text().isEmpty(), narrow) << width;
    }
    // The loop ends at 599 px, so the sync button now has no text and its tooltip is what names
    // the action, while the import button keeps a short text.
    EXPECT_EQ(sync->toolTip(), u"Sync tachograph APIs"_qs);
    EXPECT_EQ(button()->text(), u"Import"_qs);
    testing::saveThemedPictures(window.get(), u"tacho-screen-narrow"_qs);
    // The fixture hands the screen a callback that counts; one click must call it once.
    testing::click(screen->findChild<QToolButton*>(u"tachoBack"_qs));
    EXPECT_EQ(backs, 1);
}

// Two weeks of one driver up to the test's "now" (Sunday 20 December 2026, 09:00 UTC): 4 h of
// driving from 06:00 each day, and today's driving under way since 06:00.
// Answers the id of the worker the timeline is linked to.
QString seedTwoWeeksOfDriving(quorvane::testing::AccountSeed& seed, const QString& companyId)
{
    const QString workerId = seed.value(u"INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Georgi Dimitrov') "
                                        "RETURNING id::text"_qs,
        Json::array({companyId.toStdString()})).value_or(QString());
    // Fourteen records, 7 to 20 December with both ends included, each with rest to 06:00, driving
    // to 10:00 and rest to midnight. The last day differs: its driving ends at 09:20, 200 minutes
    // in all, which lies 20 minutes past the test's "now". This lets the tests tell hours counted
    // up to now (3 h) from the recorded day total (3 h 20 min).
    seed.exec(u"WITH subject AS (INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number, "
              "worker_id) VALUES ($1::uuid, 'driver', 'Georgi Dimitrov', 'C-HOURS', $2::uuid) RETURNING id) "
              "INSERT INTO public.tacho_daily_records (company_id, subject_id, record_date, total_driving_minutes, activities, "
              "source_type, source_priority, coverage_status) "
              "SELECT $1::uuid, subject.id, day::date, CASE WHEN day::date = '2026-12-20' THEN 200 ELSE 240 END, "
              "jsonb_build_array("
              " jsonb_build_object('type', 'rest', 'startTime', to_char(day, 'YYYY-MM-DD\"T\"00:00:00\"Z\"'), "
              "   'endTime', to_char(day, 'YYYY-MM-DD\"T\"06:00:00\"Z\"'), 'isDriverSlot', true, 'cardInserted', true), "
              " jsonb_build_object('type', 'driving', 'startTime', to_char(day, 'YYYY-MM-DD\"T\"06:00:00\"Z\"'), "
              "   'endTime', CASE WHEN day::date = '2026-12-20' THEN '2026-12-20T09:20:00Z' "
              "                   ELSE to_char(day, 'YYYY-MM-DD\"T\"10:00:00\"Z\"') END, 'isDriverSlot', true, 'cardInserted', true), "
              " jsonb_build_object('type', 'rest', 'startTime', to_char(day, 'YYYY-MM-DD\"T\"10:00:00\"Z\"'), "
              "   'endTime', to_char(day + interval '1 day', 'YYYY-MM-DD\"T\"00:00:00\"Z\"'), 'isDriverSlot', true, "
              "   'cardInserted', true)), 'ddd', 100, 'complete' "
              "FROM subject, generate_series('2026-12-07'::timestamp, '2026-12-20'::timestamp, interval '1 day') AS day"_qs,
        Json::array({companyId.toStdString(), workerId.toStdString()}));
    return workerId;
}

TEST(DriverHoursCardLayout, columnsFollowTheWidth)
{
    // Each limit is tried from both sides: two columns begin at exactly 640 px and three at
    // exactly 1200.
    const std::pair<int, int> cases[] = {{639, 1}, {640, 2}, {1199, 2}, {1200, 3}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(driverHoursColumns(width), columns) << width;
}

TEST_F(DddImportButtonTest, driverHoursShowWhatIsLeftForEachDriver)
{
    signIn(u"member"_qs);
    const QString workerId = seedTwoWeeksOfDriving(seed, companyId);
    showScreen();
    auto* card = screen->findChild<DriverHoursCard*>(u"driverHoursCard"_qs);
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return card->findChild<QWidget*>(u"driverHoursTile"_qs) != nullptr; }, 15000));
    QWidget* tile = card->findChild<QWidget*>(u"driverHoursTile"_qs);
    EXPECT_EQ(tile->findChild<QLabel*>(u"driverHoursName"_qs)->text(), u"Georgi Dimitrov"_qs);
    EXPECT_EQ(tile->findChild<QLabel*>(u"driverHoursStatus"_qs)->text(), u"AVAILABLE"_qs);
    QStringList figures;
    for (QLabel* figure : tile->findChildren<QLabel*>(u"driverHoursFigure"_qs))
        figures << figure->text();
    // 3 h driven since 06:00 today; the week from Monday: six days of 4 h and today's 3 h.
    EXPECT_EQ(figures, QStringList({u"1h 30m"_qs, u"7h 0m"_qs, u"29h 0m"_qs}));
    EXPECT_EQ(tile->findChild<QLabel*>(u"driverHoursDetail"_qs)->text(), u"DDD file • Drive"_qs);
    testing::saveThemedPictures(window.get(), u"tacho-driver-hours"_qs);

    // The work orders' driver choice reads the same hours through the module's extension.
    AppModules modules;
    registerTachographModule(modules);
    // A container of its own with the module's registrations, made to fetch the extensions. The
    // data comes from the account container that is passed to each call, so the hours are those of
    // the seeded company.
    ProviderContainer registered(modules.appOverrides(), clock);
    const std::shared_ptr<PeopleTachoExtensions> people = registered.read(peopleTachoExtensionsPoint);
    const std::shared_ptr<WorkOrderTachoExtensions> tacho = registered.read(workOrderTachoExtensionsPoint);
    ASSERT_TRUE(tacho);
    const QList<DriverDrivingStatus> statuses = runTask(tacho->driverDrivingStatuses(*account));
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].status, TachoAvailabilityStatus::available);
    // The same figures as on the tile, here in minutes: 1h 30m is 90, and 29 h is 1740.
    EXPECT_EQ(statuses[0].minutesUntilBreak, 90);
    EXPECT_EQ(statuses[0].weeklyMinutesLeft, 29 * 60);
    EXPECT_EQ(statuses[0].workerId, workerId);

    // A work order's detail shows what the driver's tachograph recorded on its days.
    const std::shared_ptr<WorkOrderTachoExtensions> workOrders = registered.read(workOrderTachoExtensionsPoint);
    ASSERT_TRUE(workOrders);
    // A stop at 08:00 on the given day. With an end for its slot it lasts until 02:00 on that
    // later day, which adds the later day to those the order touches.
    const auto stopAt = [](QDate day, std::optional<QDate> slotEnd = std::nullopt) {
        TripActivity activity;
        activity.dateTime = Instant::fromDateTime(QDateTime(day, QTime(8, 0)));
        if (slotEnd)
            activity.slotEndTime = Instant::fromDateTime(QDateTime(*slotEnd, QTime(2, 0)));
        return activity;
    };
    Trip partly;
    partly.driverId = workerId;
    // The stops touch 19, 20 and 21 December, the last one through the slot's end. Records exist
    // up to the 20th, which gives "2/3 day(s) covered".
    partly.activities = {stopAt(QDate(2026, 12, 19)), stopAt(QDate(2026, 12, 20), QDate(2026, 12, 21))};
    std::unique_ptr<QWidget> tachoCard(workOrders->workOrderTachoCard(*account, partly, nullptr));
    tachoCard->resize(520, 160);
    tachoCard->show();
    QLabel* coverage = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        coverage = tachoCard->findChild<QLabel*>(u"workOrderTachoCoverage"_qs);
        return coverage != nullptr;
    }, 15000));
    EXPECT_EQ(coverage->text(), u"2/3 day(s) covered • DDD file"_qs);
    EXPECT_FALSE(coverage->property("complete").toBool());
    QStringList shownFigures;
    for (QLabel* figure : tachoCard->findChildren<QLabel*>(u"workOrderTachoFigure"_qs))
        shownFigures << figure->text();
    // The driving is the sum of the recorded day totals, 240 + 200 = 440 minutes or 7h 20m. The
    // work order thus takes the whole record of the 20th, unlike the remaining hours above, which
    // stop at 09:00. A figure that the records do not hold is a dash and not zero.
    EXPECT_EQ(shownFigures, QStringList({u"7h 20m"_qs, u"0h 0m"_qs, u"—"_qs}));
    EXPECT_EQ(tachoCard->findChild<QLabel*>(u"workOrderTachoNote"_qs)->text(),
        u"19 Dec–21 Dec 2026 daily totals. They may include other jobs performed by this driver on those dates."_qs);
    {
        // Pictured on a page of its own, as the work order's detail holds it.
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(560, 200);
        auto* pageLayout = new QVBoxLayout(&page);
        pageLayout->addWidget(tachoCard.get());
        page.show();
        testing::saveThemedPictures(&page, u"tacho-work-order-card"_qs);
        // The layout made the page the card's parent. The card has to be taken out of the layout
        // and given no parent before the page goes out of scope, or the page would delete it and
        // the unique_ptr would delete it a second time.
        pageLayout->removeWidget(tachoCard.get());
        tachoCard->setParent(nullptr);
    }
    Trip covered = partly;
    // Both days have a record, so the coverage is complete; the property changes with it and not
    // just the text.
    covered.activities = {stopAt(QDate(2026, 12, 18)), stopAt(QDate(2026, 12, 19))};
    tachoCard.reset(workOrders->workOrderTachoCard(*account, covered, nullptr));
    tachoCard->show();
    ASSERT_TRUE(waitUntil([&] { return tachoCard->findChild<QLabel*>(u"workOrderTachoCoverage"_qs) != nullptr; }, 15000));
    EXPECT_TRUE(tachoCard->findChild<QLabel*>(u"workOrderTachoCoverage"_qs)->property("complete").toBool());
    Trip unlinked = partly;
    // A driver id that no tachograph subject is linked to: the card stays and says that there is
    // nothing.
    unlinked.driverId = u"00000000-0000-0000-0000-000000000000"_qs;
    tachoCard.reset(workOrders->workOrderTachoCard(*account, unlinked, nullptr));
    tachoCard->show();
    ASSERT_TRUE(waitUntil([&] { return tachoCard->findChild<QLabel*>(u"workOrderTachoNone"_qs) != nullptr; }, 15000));
    Trip driverless = partly;
    // Without a driver there is nobody to look up, so the card is hidden at once and no wait is
    // needed.
    driverless.driverId.reset();
    tachoCard.reset(workOrders->workOrderTachoCard(*account, driverless, nullptr));
    EXPECT_TRUE(tachoCard->isHidden()) << "no driver: no space taken";
    tachoCard.reset();

    // The worker's details show the same hours in their card, which opens the tachograph screen.
    ASSERT_TRUE(people);
    PageContext context;
    context.account = account.get();
    QStringList navigated;
    context.navigate = [&](const QString& location, bool) { navigated.append(location); };
    const struct {
        const char* name;
        QString workerId;
        const char* shows;
    } cards[] = {{"the linked worker", workerId, "workerDriverHoursValue"}, {"another worker", u"x"_qs, "workerDriverHoursNone"}};
    for (const auto& c : cards) {
        std::unique_ptr<QWidget> workerCard(people->workerDriverHoursCard(context, c.workerId, nullptr));
        workerCard->resize(600, 160);
        workerCard->show();
        ASSERT_TRUE(waitUntil([&] { return workerCard->findChild<QLabel*>(QString::fromLatin1(c.shows)) != nullptr; }, 15000))
            << c.name;
        if (c.workerId == workerId) {
            QStringList values;
            for (QLabel* value : workerCard->findChildren<QLabel*>(u"workerDriverHoursValue"_qs))
                values << value->text();
            // Driven today, left until the break and left in the week: 3 h, 1h 30m and 29 h, in
            // agreement with the tile of the tachograph screen.
            EXPECT_EQ(values, QStringList({u"3h 0m"_qs, u"1h 30m"_qs, u"29h 0m"_qs}));
            EXPECT_EQ(workerCard->findChild<QLabel*>(u"workerDriverHoursSource"_qs)->text(), u"DDD file"_qs);
            // Each value stands right under its caption, however far apart the pairs are.
            QCoreApplication::processEvents();
            QList<QLabel*> shownValues = workerCard->findChildren<QLabel*>(u"workerDriverHoursValue"_qs);
            // The source is a fourth value under a name of its own and stands last, so appending
            // it makes the list match the four captions by index.
            shownValues << workerCard->findChild<QLabel*>(u"workerDriverHoursSource"_qs);
            const QList<QLabel*> captions = workerCard->findChildren<QLabel*>(u"workerDriverHoursCaption"_qs);
            ASSERT_EQ(captions.size(), shownValues.size());
            for (qsizetype i = 0; i < captions.size(); ++i) {
                // The same left edge and at most 8 px between the caption's bottom and the value's
                // top: a pair that is stretched apart by spare height fails here.
                EXPECT_EQ(shownValues[i]->x(), captions[i]->x()) << qPrintable(captions[i]->text());
                EXPECT_LE(shownValues[i]->y() - captions[i]->geometry().bottom(), 8) << qPrintable(captions[i]->text());
            }
            // Its rows follow the language they are read in, as a page left open does.
            AppStrings::setScope(workerCard.get(), Language::bulgarian);
            // Read straight after the switch, so the card has to change its texts in place when
            // the language changes.
            EXPECT_EQ(workerCard->findChild<QLabel*>(u"workerDriverHoursTitle"_qs)->text(), u"Часове на шофьора"_qs);
            EXPECT_EQ(workerCard->findChild<QLabel*>(u"workerDriverHoursValue"_qs)->text(), u"3 ч 0 мин"_qs);
            testing::saveThemedPictures(workerCard.get(), u"tacho-worker-driver-hours"_qs);
            QCoreApplication::processEvents();
            // The click goes to the card itself and not to a button inside it, and it must lead to
            // the tachograph screen exactly once.
            testing::click(workerCard.get());
            EXPECT_EQ(navigated, QStringList({u"/tacho"_qs}));
        }
    }
}

} // namespace
} // namespace quorvane
