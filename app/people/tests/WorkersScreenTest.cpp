// The workers screens against the local backend, driven by object name: the three widths, search,
// add (checks, one create for a double click), edit (a blank name refused, rate input), delete
// (Cancel keeps, Delete clears the selection), the details panel's euro rates and truck row, the
// sheet's contacts and rates, the narrow groups and actions, the documents card's uploads and
// deletion, and the people hub; pictures of each in both themes and languages.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/tests/ui/StillPicture.h"
#include "core/ui/ItemListView.h"
#include "domain/fleet/FleetRepositories.h"
#include "people/api/PeopleProviders.h"
#include "people/tests/PeopleBackendTest.h"
#include "people/ui/DriverAppAccountCard.h"
#include "people/ui/PeopleHubScreen.h"
#include "people/ui/WorkerCardDelegate.h"
#include "people/ui/WorkerDetailsViews.h"
#include "people/ui/DeleteWorkerDialog.h"
#include "people/ui/WorkerDialogs.h"
#include "people/ui/WorkerDocumentUploadDialog.h"
#include "people/ui/WorkerDocumentsSection.h"
#include "people/ui/WorkerListModel.h"
#include "people/ui/WorkerSelectionPlaceholder.h"
#include "people/ui/WorkerContactActions.h"
#include "people/ui/WorkerViewPieces.h"
#include "people/ui/CompactWorkersLists.h"
#include "people/ui/WorkersScreen.h"

#include "core/backend/AuthClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/SystemAttachmentChooser.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "core/ui/SystemOpener.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include "domain/workers/WorkersRepository.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyChild;
using testing::eventuallyShown;
using testing::runTask;
using testing::visibleWidget;
using Json = nlohmann::json;

// Takes the place of the system's opener: it notes what it was asked to open and reports success,
// so no dialler or viewer starts. The lists only grow, and the tests read their sizes and entries.
class RecordingOpener final : public SystemOpener {
public:
    // One answer for whatever address is asked about; it comes from canOpen, which starts as true.
    bool canOpenUrl(const QUrl&) override { return canOpen; }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    // Only the path is kept. The file stays where the caller put it, so a test can open it and
    // compare its content.
    Result openFile(const QString& path) override
    {
        files.append(path);
        return {true, {}};
    }
    // The co_return makes this a coroutine, so the caller can await it; it finishes without
    // offering anything.
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
    bool canOpen = true;
    QList<QUrl> opened;
    QStringList files;
};

// Pure rules, checked without a window: each table holds the last width of one layout and the
// first of the next, so moving a limit by a single pixel fails here.
TEST(WorkersLayoutRules, WidthsPickTheLayouts)
{
    // Both 600 and 900 belong to the middle layout; narrow ends at 599 and wide begins at 901.
    const std::pair<int, WorkersLayout> workers[] = {{599, WorkersLayout::narrow}, {600, WorkersLayout::compact},
        {900, WorkersLayout::compact}, {901, WorkersLayout::wide}};
    for (const auto& [width, layout] : workers)
        EXPECT_EQ(workersLayoutFor(width), layout) << width;
    // The hub changes at the same widths as the workers screen but has its own layouts for them.
    const std::pair<int, PeopleHubLayout> hub[] = {{599, PeopleHubLayout::compact}, {600, PeopleHubLayout::stacked},
        {900, PeopleHubLayout::stacked}, {901, PeopleHubLayout::row}};
    for (const auto& [width, layout] : hub)
        EXPECT_EQ(peopleHubLayoutFor(width), layout) << width;
    EXPECT_EQ(peopleHubTileColumns(399), 1);
    EXPECT_EQ(peopleHubTileColumns(400), 2);
}

// Common ground for the screen tests: a company with one signed-in member, the provider containers
// over the local backend, and a window to put a screen in. Tests create workers through
// `repository`, open a screen with open(), act on widgets found by object name, and then check the
// screen, the shown message or the database through `seed`. Loading is asynchronous, so results
// are waited for with eventually() before they are used.
class WorkersScreenTest : public testing::PeopleBackendTest {
protected:
    // The order matters: the company exists before its member signs in, the sign-in provides the
    // user id for the session, and the containers open last because their overrides use all of
    // these.
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Workers Screens"_qs);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test's body, so no test
        // runs without the company key.
        ASSERT_TRUE(testing::signInMemberWithCompanyKey(seed, *client, encryption.service, companyId, u"workers-ui"_qs, userId));
        keeper.start(*client);
        session.begin(userId, companyId);
        std::vector<ProviderOverride> accountOverrides;
        // A factory instead of a ready value: the storage is made when the account first needs it,
        // from the fixture's own client, session and ids.
        accountOverrides.push_back(companyDocumentStorageProvider.overrideWith([this](Ref&) {
            return std::make_unique<CompanyDocumentStorage>(*client, session, userId, companyId);
        }));
        std::vector<ProviderOverride> appOverrides;
        // The flag is read only here, so setting it after SetUp changes nothing.
        if (withAttachDialogs)
            appOverrides.push_back(attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs()));
        openAccount(std::move(accountOverrides), std::move(appOverrides));
    }

    // The window goes before the containers because its widgets work with the account. The palette
    // belongs to the QApplication, which outlives the fixture, so it is set back to light for the
    // next test.
    void TearDown() override
    {
        // Tests that have already reset the account pass through here as well; resetting an empty
        // pointer does nothing.
        window.reset();
        // The account's document storage uses this fixture's session: the containers go first.
        account.reset();
        app.reset();
        QApplication::setPalette(buildLightTheme().qpalette());
    }

    // Built anew for each screen. The account is passed as a plain pointer taken at this moment,
    // so a screen must be opened after SetUp; the two sign-out tests below end the account while
    // their screen is still shown.
    PageContext context()
    {
        PageContext c;
        c.account = account.get();
        c.opener = &opener;
        // With no system chooser set, the lambda hands back chosenFiles as it stands when files
        // are asked for, so a test can change the list while the screen is open. The filters and
        // the flag are ignored.
        c.chooser = systemChooser ? systemChooser : AttachmentChooser([this](QStringList, bool) -> QCoro::Task<QStringList> {
            co_return chosenFiles;
        });
        // Only pushed locations are recorded; a navigation without push leaves no trace in
        // `pushed`.
        c.navigate = [this](const QString& location, bool push) {
            if (push)
                pushed.append(location);
        };
        return c;
    }

    // Puts a screen of the given type into a new window and shows it. The window owns the screen,
    // so the returned pointer is good until the next open() or TearDown.
    template<typename Screen>
    Screen* open(QSize size)
    {
        window = testing::makeWindow(size);
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the screen gets the window's full width, so the window size given by a
        // test is the width that picks the layout.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new Screen(context(), window.get());
        layout->addWidget(screen);
        // Not kept in a variable: the window owns it, and message() finds it again through
        // MessageHost::of.
        new MessageHost(window.get(), testing::systemClock());
        window->setAutoFillBackground(true);
        window->show();
        return screen;
    }

    // Creates the row through the repository, with the encryption that the screen reads it back
    // with, and returns once it is stored. An optional left out means the worker has no such
    // value, which is not the same as an empty text.
    Worker addWorker(const char* name, std::optional<QString> job = {}, std::optional<QString> email = {},
        std::optional<QString> phone = {})
    {
        return runTask(repository.createWorker(QString::fromUtf8(name), job, email, phone));
    }

    // Empty both when nothing is shown and when the window has no host, so the tests compare with
    // the exact text they expect.
    QString message() const
    {
        MessageHost* host = MessageHost::of(window.get());
        return host ? host->currentText() : QString();
    }

    // The shown list of that name: the layouts are built again for a theme or language.
    ItemListView* shownList(const char* listName) const
    {
        // Goes through all lists of that name, since findChild alone could return a hidden one.
        for (ItemListView* list : window->findChildren<ItemListView*>(QString::fromLatin1(listName)))
            if (list->isVisible())
                return list;
        return nullptr;
    }

    // The names of the shown list's workers (or its group heads' letters), in its order.
    QStringList rowNames(const char* listName = "workerRows",
                         WorkerListModel::Kind kind = WorkerListModel::Kind::worker) const
    {
        // Stays empty when no list is shown, so callers can poll it while a layout is being
        // rebuilt.
        QStringList names;
        if (ItemListView* list = shownList(listName))
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                // Worker rows and group heads share one model. With Anna, Boris and ivan in the
                // narrow list, the worker kind gives three names and the groupHead kind gives A, B
                // and I.
                if (index.data(WorkerListModel::kindRole).toInt() == int(kind))
                    names << index.data().toString();
            }
        return names;
    }

    // Finds a worker by id, because its row number changes with sorting and searching. A null list
    // or an unknown id gives an invalid index, and a found index holds only until the model
    // changes, so look it up shortly before use.
    static QModelIndex rowOf(ItemListView* list, const QString& workerId)
    {
        for (int row = 0; list && row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data(WorkerListModel::idRole).toString() == workerId)
                return list->model()->index(row, 0);
        return {};
    }

    // Light and dark, English and Bulgarian: `ready` tells when the rebuilt screen shows its data.
    void pictures(const QString& name, QWidget* target, const std::function<bool(Language)>& ready)
    {
        // The suffix names the theme and language, and its ending tells `ready` which texts to
        // expect. The checks are EXPECTs, so one bad combination doesn't stop the other pictures.
        testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            QCoreApplication::processEvents();
            // Checked once the old views are gone and the layouts that the last change asked for
            // have run, as the picture draws them.
            EXPECT_TRUE(eventually([&] {
                // processEvents doesn't reliably carry out deleteLater, so the deletions are sent
                // by hand; otherwise a findChild inside `ready` could return a widget of the
                // layout just replaced.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                return ready(suffix.endsWith(u"en") ? Language::english : Language::bulgarian);
            })) << name.toStdString();
            EXPECT_TRUE(testing::savePicture(target, name + u'-' + suffix + u".png"_qs));
        });
        // The screens rebuild once more for the light English look; the old views go first.
        QCoreApplication::processEvents();
        // The test goes on in light English after the pictures, so the screen has to show its data
        // again before the caller's next step.
        EXPECT_TRUE(eventually([&] { return ready(Language::english); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Initialised while the fixture is constructed, before SetUp runs, so the base class must
    // already hold the client and the encryption by then.
    WorkersRepository repository{*client, encryption.fields};
    RealtimeTokenKeeper keeper;
    // The document storage is built on this session, which begins in SetUp and has to outlive the
    // account container.
    DocumentSession session;
    RecordingOpener opener;
    // What the file chooser returns; the test fills it before it asks a dialog to choose.
    QStringList chosenFiles;
    // The application's own file dialog in place of the listed files.
    AttachmentChooser systemChooser;
    // Set before SetUp: files are chosen through the documents area's "Attach Files" dialog.
    bool withAttachDialogs = false;
    QStringList pushed;
    // Declared last, so it is destroyed before the fixture's other members even where TearDown did
    // not reset it.
    std::unique_ptr<QWidget> window;
};

// One long path over a single backend state, so the steps depend on each other: Ivan is selected
// early, and the edit and delete steps act on that selection. The list goes from three rows to
// four with the add and back to three with the delete.
TEST_F(WorkersScreenTest, WideLayoutSearchAddEditDeleteAndPictures)
{
    const Worker ivan = addWorker("Ivan Petrov", u"Driver"_qs, u"ivan@transport.example"_qs, u"+359 88 123 4567"_qs);
    // Sets only the rate per kilometre, so the panel has one rate to format and the others to show
    // as not set.
    runTask(repository.updateWorker(ivan.id, ivan.name, std::nullopt, std::nullopt, std::nullopt, 12.5, std::nullopt,
        std::nullopt));
    addWorker("Maria Georgieva");
    addWorker("Stoyan", u"Mechanic"_qs);

    auto* screen = open<WorkersScreen>(QSize(1280, 820));
    // The list arrives from the backend after the window is shown; the total and the layout are
    // checked only once its three rows are there.
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 3; }, 15000));
    EXPECT_EQ(screen->currentLayout(), WorkersLayout::wide);
    EXPECT_EQ(child<QLabel>(screen, "workersTotal")->text(), u"3 total"_qs);
    // The detail card's placeholder is shown once the card's layout has run.
    EXPECT_TRUE(eventually([&] { return child<QWidget>(screen, "workerSelectionPlaceholder")->isVisible(); }));

    // The search is shared text, written as typed; the pane counts what matches.
    QTest::keyClicks(child<QLineEdit>(screen, "workerSearchField"), u"MECH "_qs);
    EXPECT_EQ(account->read(workerSearchQueryProvider), u"MECH "_qs);
    ASSERT_TRUE(eventually([&] { return rowNames() == QStringList{u"Stoyan"_qs}; }));
    EXPECT_EQ(child<QLabel>(screen, "workersTotal")->text(), u"1 total"_qs);
    // Cleared through the provider instead of the field, which shows that the list follows the
    // shared text wherever it was changed.
    account->set(workerSearchQueryProvider, QString());
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 3; }));

    // Selecting shows the panel with euro rates and the drop-off label.
    click(shownList("workerRows"), rowOf(shownList("workerRows"), ivan.id));
    ASSERT_TRUE(eventually([&] { return screen->findChild<WorkerDetailsPanel*>() != nullptr; }));
    auto* panel = screen->findChild<WorkerDetailsPanel*>();
    EXPECT_EQ(child<QLabel>(panel, "workerDetailName")->text(), u"Ivan Petrov"_qs);
    // 12.5 is shown with two decimals and its unit. The panel keeps a row for an unset rate,
    // whereas the sheet in the narrow test leaves it out.
    EXPECT_EQ(child<DetailInfoRow>(panel, "rateRowPerKm")->value(), u"€12.50/km"_qs);
    EXPECT_EQ(child<DetailInfoRow>(panel, "rateRowPerDropoff")->value(), u"Not set"_qs);
    // The truck row may not exist or may not have its final text yet, so the wait looks for the
    // row and its value together.
    ASSERT_TRUE(eventually([&] {
        auto* row = panel->findChild<DetailInfoRow*>(u"workerTruckRow"_qs);
        return row && row->value() == u"Not assigned"_qs;
    }));
    pictures(u"workers-wide"_qs, window.get(), [&](Language language) {
        // Looked up on each try, since a change of theme or language builds the views again and
        // the earlier `panel` pointer no longer counts.
        auto* shown = screen->findChild<WorkerDetailsPanel*>();
        auto* rate = shown ? shown->findChild<DetailInfoRow*>(u"rateRowPerKm"_qs) : nullptr;
        // The driver app card has loaded the company's setting and the user's role, which lets the
        // owner change it. The panel's texts that wrap, and its scrolled body, are as tall as their
        // width needs: what was just built is laid out first at a narrower width.
        auto* driverApp = shown ? shown->findChild<QWidget*>(u"driverAppOffNote"_qs) : nullptr;
        auto* setting = shown ? shown->findChild<QCheckBox*>(u"driverAppSwitch"_qs) : nullptr;
        auto* scroll = shown ? shown->findChild<QScrollArea*>() : nullptr;
        const QWidget* body = scroll ? scroll->widget() : nullptr;
        const QList<QLabel*> texts = shown ? shown->findChildren<QLabel*>() : QList<QLabel*>();
        // The body must be as tall as the larger of the viewport and its own need: in a 700 pixel
        // viewport, content needing 900 must be 900 high, and content needing 500 stays at 700.
        // `scroll` is dereferenced only after `body` has been tested, and `body` is null whenever
        // `scroll` is.
        return rate && rate->isVisible() && driverApp && driverApp->isVisible() && setting && setting->isEnabled()
            && rate->value() == (language == Language::english ? u"€12.50/km"_qs : u"€12.50/км"_qs) && body
            && body->height() == std::max(scroll->viewport()->height(), body->heightForWidth(body->width()))
            && std::all_of(texts.begin(), texts.end(), [](const QLabel* text) {
                   // Hidden labels and labels on one line pass at once; only wrapped text has a
                   // height that depends on its width.
                   return !text->isVisible() || !text->wordWrap() || text->height() == text->heightForWidth(text->width());
               });
    });

    // Add: the checks first, then one create however often Add is pressed.
    click(child<QPushButton>(screen, "workersAddButton"));
    WorkerFormDialog* form = eventuallyShown<WorkerFormDialog>();
    ASSERT_NE(form, nullptr);
    // Pressed with every field empty, so the missing name is reported and the form stays open for
    // the next steps.
    click(child<QPushButton>(form, "workerFormAdd"));
    EXPECT_EQ(child<QLabel>(form, "workerNameFieldError")->text(), u"Please enter a name"_qs);
    // The blanks around the name must not be stored: the count below looks for exactly 'Georgi
    // Ivanov'.
    QTest::keyClicks(child<QLineEdit>(form, "workerNameField"), u"  Georgi Ivanov "_qs);
    QTest::keyClicks(child<QLineEdit>(form, "workerPhoneField"), u"+359 (88) abc 765-4321"_qs);
    // Only the letters a, b and c are refused. The blanks on either side of them stay, which is
    // why two stand together in the result.
    EXPECT_EQ(child<QLineEdit>(form, "workerPhoneField")->text(), u"+359 (88)  765-4321"_qs) << "letters dropped";
    QTest::keyClicks(child<QLineEdit>(form, "workerEmailField"), u"georgi@mail.e"_qs);
    click(child<QPushButton>(form, "workerFormAdd"));
    EXPECT_EQ(child<QLabel>(form, "workerEmailFieldError")->text(), u"Please enter a valid email address"_qs);
    QTest::keyClicks(child<QLineEdit>(form, "workerEmailField"), u"xample"_qs);
    form->grab().save(QDir(testing::screenshotDir()).filePath(u"worker-add-light-en.png"_qs));
    click(child<QPushButton>(form, "workerFormAdd"));
    // Checked straight after the click, while the create is still under way, so that the following
    // save() really is a second press during the first.
    EXPECT_TRUE(form->isSubmitting());
    form->save();
    ASSERT_TRUE(eventually([&] { return !visibleWidget<WorkerFormDialog>(); }, 15000));
    ASSERT_TRUE(eventually([&] { return message() == u"Worker saved successfully"_qs; }));
    // Counted in the table, because the message and the closed dialog would look the same after
    // two creates.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.workers where company_id = $1 and name = 'Georgi Ivanov'"_qs,
                  Json::array({companyId.toStdString()})),
        u"1"_qs);
    // The dialog can close before the list has reloaded, so the fourth row gets a wait of its own.
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 4; }, 15000));

    // Edit: a name of blanks is refused; rates take four decimals at most and a comma.
    click(child<QPushButton>(screen, "workerEditButton"));
    EditWorkerDialog* edit = eventuallyShown<EditWorkerDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(child<QLineEdit>(edit, "workerPerKmField")->text(), u"12.50"_qs);
    child<QLineEdit>(edit, "workerNameField")->setText(u"   "_qs);
    // save() is called directly, so the refusal is shown to come from saving itself and not only
    // from the button.
    edit->save();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(child<QLabel>(edit, "workerNameFieldError")->text(), u"Please enter a name"_qs);
    child<QLineEdit>(edit, "workerNameField")->setText(u"Ivan P. Petrov"_qs);
    auto* perDay = child<QLineEdit>(edit, "workerPerDayField");
    // Key by key: the minus is refused, "1,2345" is taken with its four decimals, and the 6 would
    // be a fifth and is dropped.
    QTest::keyClicks(perDay, u"-1,23456"_qs);
    EXPECT_EQ(perDay->text(), u"1,2345"_qs) << "no sign, no fifth decimal";
    edit->grab().save(QDir(testing::screenshotDir()).filePath(u"worker-edit-light-en.png"_qs));
    edit->save();
    ASSERT_TRUE(eventually([&] { return !visibleWidget<EditWorkerDialog>(); }, 15000));
    // The comma of "1,2345" reaches the database as the point of 1.2345, and the rate shown as
    // 12.50 is still 12.5. Joining with || gives null if one part is null, so a lost rate would
    // fail the comparison too.
    ASSERT_TRUE(eventually([&] {
        return seed.value(u"select name || '|' || per_day_rate::text || '|' || per_km_rate::text from public.workers where id = $1"_qs,
                   Json::array({ivan.id.toStdString()}))
            == u"Ivan P. Petrov|1.2345|12.5"_qs;
    }, 15000));
    // The open panel must take the new name from the reloaded list while the worker stays
    // selected.
    ASSERT_TRUE(eventually([&] {
        auto* shown = screen->findChild<WorkerDetailsPanel*>();
        return shown && shown->worker().name == u"Ivan P. Petrov"_qs;
    }, 15000));

    // Delete: Cancel keeps the worker; Delete removes it and clears the selection.
    click(child<QPushButton>(screen->findChild<WorkerDetailsPanel*>(), "workerDeleteButton"));
    DeleteWorkerDialog* question = eventuallyShown<DeleteWorkerDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(child<QLabel>(question, "deleteWorkerMessage")->text(), u"Are you sure you want to delete Ivan P. Petrov?"_qs);
    click(child<QPushButton>(question, "deleteWorkerCancel"));
    ASSERT_TRUE(eventually([&] { return !visibleWidget<DeleteWorkerDialog>(); }));
    // Cancelling must leave the selection as it was, because the second press acts on the same
    // worker.
    EXPECT_EQ(screen->selectedWorkerId(), ivan.id);
    click(child<QPushButton>(screen->findChild<WorkerDetailsPanel*>(), "workerDeleteButton"));
    question = eventuallyShown<DeleteWorkerDialog>();
    ASSERT_NE(question, nullptr);
    click(child<QPushButton>(question, "deleteWorkerConfirm"));
    ASSERT_TRUE(eventually([&] { return message() == u"Worker deleted successfully"_qs; }, 15000));
    EXPECT_FALSE(screen->selectedWorkerId());
    // Maria, Stoyan and Georgi remain, and with nobody selected the placeholder is back in place
    // of the panel.
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 3 && screen->findChild<WorkerSelectionPlaceholder*>(); }, 15000));
}

// Starts narrow and widens to compact in the same window, so the second half also checks that a
// running screen changes its layout with the same three workers.
TEST_F(WorkersScreenTest, NarrowAndCompactLayoutsWithSheetAndActions)
{
    // The lower-case first letter is deliberate input: the grouping must put this name under "I".
    Worker ivan = addWorker("ivan Petrov", u"Driver"_qs, std::nullopt, u"+359 88 123 4567"_qs);
    // Here the rate per drop-off is set as well. The update leaves the phone given at creation in
    // place, as the call button's number further down shows.
    ivan = runTask(repository.updateWorker(ivan.id, ivan.name, std::nullopt, std::nullopt, std::nullopt, 12.5, 30.0,
        std::nullopt));
    addWorker("Anna");
    // An empty job title, beside Anna who has none at all; both have to appear in the list.
    addWorker("Boris", u""_qs);

    auto* screen = open<WorkersScreen>(QSize(480, 820));
    EXPECT_EQ(screen->currentLayout(), WorkersLayout::narrow);
    ASSERT_TRUE(eventually([&] { return rowNames("workerCards").size() == 3; }, 15000));
    // The heads are read from the same model as the cards, in list order, so this checks the
    // sorting as well as the letters.
    const QStringList keys = rowNames("workerCards", WorkerListModel::Kind::groupHead);
    EXPECT_EQ(keys, (QStringList{u"A"_qs, u"B"_qs, u"I"_qs})) << "a lower-case name under its upper-case letter";

    // The filter menu only says what was chosen.
    auto* menu = child<QMenu>(screen, "workersFilterEntries");
    // The action is triggered directly, so the menu need not be opened on screen.
    menu->findChild<QAction*>(u"filter_active"_qs)->trigger();
    EXPECT_EQ(message(), u"Filter: filter_active"_qs);

    // A search that matches nobody offers to clear it; closing the bar clears it as well.
    click(child<QToolButton>(screen, "workersSearchToggle"));
    ASSERT_TRUE(screen->searchVisible());
    QTest::keyClicks(child<QLineEdit>(screen, "workerSearchField"), u"zzz"_qs);
    // The label is looked up until it is visible, since the list filters after the typing.
    ASSERT_TRUE(eventuallyChild<QLabel>(screen, "workersNoResults", [](QLabel* found) { return found->isVisible(); }));
    click(child<QPushButton>(screen, "workersClearSearch"));
    ASSERT_TRUE(eventually([&] { return rowNames("workerCards").size() == 3; }));
    // A new search is typed first so that closing the bar has something to clear.
    QTest::keyClicks(child<QLineEdit>(screen, "workerSearchField"), u"anna"_qs);
    click(child<QToolButton>(screen, "workersSearchToggle"));
    // Read from the shared text itself, since the search field's bar is closed by now.
    EXPECT_TRUE(account->read(workerSearchQueryProvider).isEmpty());
    pictures(u"workers-narrow"_qs, window.get(), [&](Language language) {
        auto* title = screen->findChild<QLabel*>(u"workersTitle"_qs);
        return title && title->text() == (language == Language::english ? u"Workers"_qs : u"Служители"_qs)
            && rowNames("workerCards").size() == 3;
    });

    // The card's call button dials; the sheet shows euro rates and the drop-off label.
    ItemListView* cards = shownList("workerCards");
    // The index is used for three area lookups in a row, with nothing in between that changes the
    // model.
    const QModelIndex ivanCard = rowOf(cards, ivan.id);
    ASSERT_TRUE(ivanCard.isValid());
    // Ivan was given a phone but no e-mail, so the card has a call area and an empty rectangle
    // where the e-mail action would be.
    EXPECT_TRUE(cards->areaRect(ivanCard, WorkerCardDelegate::email).isEmpty()) << "the e-mail action is not enabled";
    click(cards, ivanCard, WorkerCardDelegate::call);
    // Asserted before the entry is read, since opened[0] on an empty list would end the whole run.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].scheme(), u"tel"_qs);
    // The number reaches the opener as it was entered, with its blanks.
    EXPECT_EQ(opener.opened[0].path(), u"+359 88 123 4567"_qs);
    click(cards, ivanCard, WorkerCardDelegate::name);
    WorkerDetailsSheet* sheet = eventuallyShown<WorkerDetailsSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(child<DetailInfoRow>(sheet, "rateRowPerKm")->value(), u"€12.50/km"_qs);
    EXPECT_EQ(child<DetailInfoRow>(sheet, "rateRowPerDropoff")->value(), u"€30.00/dropoff"_qs);
    // Unset rates have no row here; the wide panel shows "Not set" for them instead.
    EXPECT_EQ(sheet->findChild<DetailInfoRow*>(u"rateRowPerDay"_qs), nullptr) << "only set rates";
    // The sheet keeps the e-mail button but disables it when the worker has no address.
    EXPECT_FALSE(child<QuickActionButton>(sheet, "workerQuickEmail")->isEnabled());
    EXPECT_EQ(child<DetailInfoRow>(sheet, "workerTruckRow")->value(), u"Not assigned"_qs);
    // A name that fits beside the avatar stands on one line: the column beside the avatar is as wide
    // as the sheet leaves it, not as narrow as the status badge under the name.
    auto* sheetName = child<QLabel>(sheet, "workerSheetName");
    // The width settles once the sheet's layout has run, so it is waited for. The name fits on one
    // line when the label is at least as wide as its text in the label's own font.
    EXPECT_TRUE(eventually([&] { return sheetName->width() >= sheetName->fontMetrics().horizontalAdvance(sheetName->text()); }))
        << sheetName->width() << " px for " << sheetName->text().toStdString();
    window->grab().save(QDir(testing::screenshotDir()).filePath(u"worker-sheet-light-en.png"_qs));
    click(child<QPushButton>(window.get(), "workerSheetEdit"));
    EditWorkerDialog* edit = eventuallyShown<EditWorkerDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(child<QLineEdit>(edit, "workerPerDropoffField")->text(), u"30.00"_qs);
    // Closed without saving, so no dialog is left over when the delete question is awaited below.
    edit->reject();

    // The compact list: a swipe whose question is cancelled brings the card back.
    window->resize(760, 820);
    ASSERT_TRUE(eventually([&] { return screen->currentLayout() == WorkersLayout::compact && rowNames("compactWorkerCards").size() == 3; }));
    auto* list = child<CompactWorkersList>(screen, "compactWorkersList");
    // swipeToDelete doesn't finish until its question is answered, so it runs as a task owned by
    // the list while the test goes on to press Cancel. The id is copied into the lambda.
    startOwnedTask(list, u"swipe"_qs, [list, id = ivan.id] { return list->swipeToDelete(id); });
    DeleteWorkerDialog* question = eventuallyShown<DeleteWorkerDialog>();
    ASSERT_NE(question, nullptr);
    click(child<QPushButton>(question, "deleteWorkerCancel"));
    ASSERT_TRUE(eventually([&] { return !visibleWidget<DeleteWorkerDialog>(); }));
    EXPECT_EQ(rowNames("compactWorkerCards").size(), 3);
    pictures(u"workers-compact"_qs, window.get(), [&](Language) { return rowNames("compactWorkerCards").size() == 3; });
}

// Follows a worker's documents from none, through a refused file, to three stored and then one
// deleted. Files are told apart by content as well as by name, so the sample files carry content
// that suits their endings.
TEST_F(WorkersScreenTest, DocumentsUploadedGroupedAndDeleted)
{
    const Worker ivan = addWorker("Ivan Petrov", u"Driver"_qs);
    QTemporaryDir dir;
    // Three accepted kinds, one with its ending in capitals. The length of 14 is the eight leading
    // bytes of the PNG sample plus the six of " paper".
    const std::pair<const char*, QByteArray> papers[] = {{"licence.pdf", QByteArray("%PDF-1.4 paper")},
        {"medical.PNG", QByteArray("\x89PNG\r\n\x1a\n paper", 14)}, {"adr.txt", QByteArray("paper")}};
    for (const auto& [name, content] : papers) {
        // The file is local to the loop body, so its destructor closes it and writes it out at the
        // end of each round, before an upload reads it.
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        chosenFiles << file.fileName();
    }
    // A directory of its own, because the name licence.pdf is already taken by the accepted sample
    // in the first one.
    QTemporaryDir renamed;
    QFile text(renamed.filePath(u"licence.pdf"_qs));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Driving licence of Ivan Petrov, category C+E\n");
    // Closed by hand: `text` lives until the test ends, and its bytes might otherwise still be
    // buffered when the upload reads the file.
    text.close();
    auto* screen = open<WorkersScreen>(QSize(1280, 900));
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 1; }, 15000));
    ASSERT_NE(shownList("workerRows"), nullptr);
    click(shownList("workerRows"), shownList("workerRows")->model()->index(0, 0));
    WorkerDetailsPanel* panel = nullptr;
    ASSERT_TRUE(eventually([&] { return (panel = screen->findChild<WorkerDetailsPanel*>()) != nullptr; }));
    auto* documents = child<WorkerDocumentsSection>(panel, "workerDocumentsSection");
    // The empty note shows that the section has finished loading, so the cards counted later come
    // from this test's uploads.
    ASSERT_TRUE(eventually([&] {
        auto* empty = documents->findChild<QLabel*>(u"documentsEmpty"_qs);
        return empty && empty->isVisible();
    }));

    // A text file named as a PDF is refused by its content, and nothing is stored.
    const QStringList papersChosen = chosenFiles;
    chosenFiles = {text.fileName()};
    click(child<QPushButton>(documents, "documentUploadButton"));
    WorkerDocumentUploadDialog* upload = eventuallyShown<WorkerDocumentUploadDialog>();
    ASSERT_NE(upload, nullptr);
    upload->choose();
    // Waits for the refusal first; counting rows sooner could give 0 only because the upload had
    // not run yet.
    ASSERT_TRUE(eventually([&] { return message() == u"Error uploading document: licence.pdf is not a supported file type."_qs; }, 5000))
        << message().toStdString();
    EXPECT_EQ(seed.value(u"select count(*)::text from public.worker_documents where worker_id = $1"_qs, Json::array({ivan.id.toStdString()})),
        u"0"_qs);
    chosenFiles = papersChosen;
    // Clears the error, so message() returns the text of the next step and not this one.
    MessageHost::of(window.get())->dismissCurrent();

    // A custom type needs its name; then three files become three documents.
    click(child<QPushButton>(documents, "documentUploadButton"));
    upload = eventuallyShown<WorkerDocumentUploadDialog>();
    ASSERT_NE(upload, nullptr);
    // The name field belongs to the custom type, so it becomes visible only after this choice.
    upload->setType(WorkerDocumentType::custom);
    // The name's hint is not cut: the field holds it with room for its padding.
    QLineEdit* customName = child<QLineEdit>(upload, "documentCustomName");
    ASSERT_TRUE(eventually([&] { return customName->isVisible(); }, 5000));
    {
        QStyleOptionFrame option;
        option.initFrom(customName);
        // initFrom fills in only what is common to all widgets; the frame width has to be set
        // apart, or the style would work out the contents rectangle without it.
        option.lineWidth = customName->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, customName);
        const int room = customName->style()->subElementRect(QStyle::SE_LineEditContents, &option, customName).width() - 4;
        const QString hint = u"e.g., Insurance Certificate"_qs;
        // elidedText returns the text unchanged only when it fits, so equality means that the
        // whole hint can be read.
        EXPECT_EQ(customName->fontMetrics().elidedText(hint, Qt::ElideRight, room), hint) << room;
    }
    // Without a name the choice is refused and the dialog stays open, so the name can be typed and
    // the same dialog used again.
    upload->choose();
    EXPECT_TRUE(upload->isVisible());
    EXPECT_EQ(message(), u"Please enter a custom document name"_qs);
    QTest::keyClicks(child<QLineEdit>(upload, "documentCustomName"), u"ADR Certificate"_qs);
    // Ten days ahead counts as expiring soon, so all three documents fall under that chip and none
    // under the valid one.
    upload->setExpiryDate(QDate::currentDate().addDays(10));
    upload->grab().save(QDir(testing::screenshotDir()).filePath(u"worker-document-upload-light-en.png"_qs));
    upload->choose();
    // Each chosen file gets its own card, and the wait is longer because three files are stored.
    ASSERT_TRUE(eventually([&] { return documents->findChildren<QWidget*>(u"workerDocumentCard"_qs).size() == 3; }, 20000));
    ASSERT_TRUE(eventually([&] { return message() == u"3 documents uploaded successfully"_qs; }, 5000)) << message().toStdString();
    EXPECT_EQ(child<QLabel>(documents, "documentsExpiringChip")->text(), u"EXPIRING SOON 3"_qs);
    EXPECT_EQ(child<QLabel>(documents, "documentsValidChip")->text(), u"VALID 0"_qs);
    EXPECT_EQ(child<QLabel>(documents, "workerDocumentTitle")->text(), u"ADR Certificate"_qs);
    // The one custom name typed in the dialog must be written to each of the three rows.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.worker_documents where worker_id = $1 and custom_type_name = 'ADR Certificate'"_qs,
                  Json::array({ivan.id.toStdString()})),
        u"3"_qs);
    pictures(u"worker-details-documents"_qs, window.get(), [&](Language language) {
        auto* shown = window->findChild<WorkerDocumentsSection*>();
        auto* chip = shown ? shown->findChild<QLabel*>(u"documentsExpiringChip"_qs) : nullptr;
        return chip && chip->isVisible()
            && chip->text() == (language == Language::english ? u"EXPIRING SOON 3"_qs : u"ИЗТИЧА СКОРО 3"_qs);
    });

    // Deleting says so only once it has happened.
    ASSERT_TRUE(eventually([&] {
        // Set back to null on each try, so that a section found in an earlier try can't satisfy
        // this one. The search is needed because taking the pictures has built the views again and
        // the old pointer can't be used.
        documents = nullptr;
        for (auto* shown : window->findChildren<WorkerDocumentsSection*>())
            if (shown->isVisible() && shown->findChildren<QWidget*>(u"workerDocumentCard"_qs).size() == 3
                && child<QLabel>(shown, "documentsValidChip")->text() == u"VALID 0"_qs)
                documents = shown;
        return documents != nullptr;
    }));
    // Takes the first card; the three share their type name and expiry date, so it makes no
    // difference which one goes.
    click(documents->findChildren<QWidget*>(u"workerDocumentCard"_qs)[0]->findChild<QToolButton*>(u"workerDocumentDelete"_qs));
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(eventually([&] {
        confirm = window->findChild<QPushButton*>(u"confirmSheetConfirm"_qs);
        return confirm && confirm->isVisible();
    }));
    // The question is open but unanswered, so the success message must not be there yet.
    EXPECT_NE(message(), u"Document deleted"_qs);
    click(confirm);
    ASSERT_TRUE(eventually([&] { return message() == u"Document deleted"_qs; }, 15000)) << message().toStdString();
    // The section drops the card by itself; two of the three remain.
    ASSERT_TRUE(eventually([&] { return documents->findChildren<QWidget*>(u"workerDocumentCard"_qs).size() == 2; }, 15000));
}

// The company has no data of its own here, so both statistics blocks end up in their empty state,
// and that is what tells the test that the hub has loaded.
TEST_F(WorkersScreenTest, PeopleHubCardsStatisticsAndPictures)
{
    auto* hub = open<PeopleHubScreen>(QSize(1200, 760));
    EXPECT_EQ(hub->currentLayout(), PeopleHubLayout::row);
    ASSERT_TRUE(eventually([&] {
        return hub->findChildren<QLabel*>(u"hubBlockEmpty"_qs).size() == 2;
    }, 15000));
    click(child<QWidget>(hub, "hubCardWorkers"));
    // Compared as a whole list, so a second navigation from one click would fail as well.
    EXPECT_EQ(pushed, QStringList{u"/people/workers"_qs});
    pictures(u"people-hub"_qs, window.get(), [&](Language language) {
        auto* heading = hub->findChild<QLabel*>(u"peopleHubHeading"_qs);
        return heading && heading->isVisible()
            && heading->text() == (language == Language::english ? u"People Management"_qs : u"Управление на персонала"_qs)
            && hub->findChildren<QLabel*>(u"hubBlockEmpty"_qs).size() == 2;
    });
    // 390 is below 600, so the hub turns compact; at a width under 400 its tiles also go down to
    // one column.
    window->resize(390, 760);
    ASSERT_TRUE(eventually([&] { return hub->currentLayout() == PeopleHubLayout::compact; }));
    // The blocks may be built again for the new layout, so their empty state is awaited a second
    // time before the pictures.
    ASSERT_TRUE(eventually([&] { return hub->findChildren<QLabel*>(u"hubBlockEmpty"_qs).size() == 2; }, 15000));
    pictures(u"people-hub-compact"_qs, window.get(), [&](Language) {
        return hub->findChildren<QLabel*>(u"hubBlockEmpty"_qs).size() == 2;
    });
}

// Checks the address rule alone, without a card or a backend.
TEST(DriverAppAccountRules, InvitationAddressCheck)
{
    // An empty second text means the address is accepted. Blanks alone count as empty, outer
    // blanks and capitals are allowed, and "ivan@example" fails for want of a dot in its domain.
    const std::pair<const char*, const char*> cases[] = {{"", "Please enter email"}, {"   ", "Please enter email"},
        {"  Ivan.Driver@Example.COM ", ""}, {"ivan@example", "Please enter a valid email address"},
        {"iv an@example.com", "Please enter a valid email address"}, {"@example.com", "Please enter a valid email address"}};
    for (const auto& [text, message] : cases) {
        const auto error = driverInviteEmailError(QString::fromUtf8(text));
        // The rule returns nothing for a good address; that is turned into an empty string so both
        // outcomes compare with the table.
        EXPECT_EQ(error ? std::string(error->en) : std::string(), message) << text;
    }
}

// Starts with the driver app off for the company, switches it on through the card, then sends an
// invitation, checking the stored values after each step.
TEST_F(WorkersScreenTest, DriverAppCardSwitchesOnAndInvites)
{
    const Worker ivan = addWorker("Ivan Petrov", u"Driver"_qs, u"Ivan.Petrov@Example.com"_qs);
    auto* screen = open<WorkersScreen>(QSize(1280, 1100));
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 1; }, 15000));
    ASSERT_NE(shownList("workerRows"), nullptr);
    click(shownList("workerRows"), shownList("workerRows")->model()->index(0, 0));
    DriverAppAccountCard* card = nullptr;
    // The switch becomes enabled only after the company's setting and the user's role have loaded;
    // a click before that would do nothing.
    ASSERT_TRUE(eventually([&] {
        card = screen->findChild<DriverAppAccountCard*>();
        return card && child<QCheckBox>(card, "driverAppSwitch")->isVisible()
            && child<QCheckBox>(card, "driverAppSwitch")->isEnabled();
    }, 15000));
    EXPECT_TRUE(child<QLabel>(card, "driverAppOffNote")->isVisible());
    EXPECT_FALSE(child<QPushButton>(card, "driverInviteButton")->isVisible());

    // The owner switches the app on; the invitation controls appear with the worker's address.
    child<QCheckBox>(card, "driverAppSwitch")->click();
    ASSERT_TRUE(eventuallyChild<QPushButton>(card, "driverInviteButton", [](QPushButton* found) { return found->isVisible(); }, 15000)) << message().toStdString() << child<QCheckBox>(card, "driverAppSwitch")->isChecked();
    // The controls appearing could be a matter of the screen alone, so the company's row is read
    // as well.
    EXPECT_EQ(seed.value(u"select driver_app_enabled::text from public.companies where id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"true"_qs);
    // The field starts with the worker's own address, capitals included; it is put into lower case
    // only when the invitation is sent.
    EXPECT_EQ(child<QLineEdit>(card, "driverEmailField")->text(), u"Ivan.Petrov@Example.com"_qs);
    child<QLineEdit>(card, "driverEmailField")->setText(u"ivan@example"_qs);
    click(child<QPushButton>(card, "driverInviteButton"));
    EXPECT_EQ(child<QLabel>(card, "driverEmailError")->text(), u"Please enter a valid email address"_qs);
    // Entered with blanks and capitals so that the checks below can tell the cleaned address from
    // the typed one.
    child<QLineEdit>(card, "driverEmailField")->setText(u" Ivan.Petrov@Example.com "_qs);
    click(child<QPushButton>(card, "driverInviteButton"));
    ASSERT_TRUE(eventually([&] { return message() == u"The driver invitation email was sent."_qs; }, 15000));
    EXPECT_EQ(child<QLabel>(card, "driverAppStatus")->text(), u"Invitation sent"_qs);
    // Only the beginning is compared, because the date after it depends on the day the test runs.
    EXPECT_TRUE(child<QLabel>(card, "driverAppStatusDetail")->text().startsWith(u"Sent to ivan.petrov@example.com · available until "_qs));
    EXPECT_EQ(child<QPushButton>(card, "driverInviteButton")->text(), u"Resend invitation"_qs);
    // The address the driver signs in with has a column of its own and is stored trimmed and in
    // lower case.
    EXPECT_EQ(seed.value(u"select driver_account_email from public.workers where id = $1"_qs, Json::array({ivan.id.toStdString()})),
        u"ivan.petrov@example.com"_qs);
    window->grab().save(QDir(testing::screenshotDir()).filePath(u"worker-driver-app-light-en.png"_qs));
}


// A licence.pdf with `content` in `dir`: its path, or none when it could not be written.
QString writtenFile(const QTemporaryDir& dir, const char* content)
{
    QFile file(dir.filePath(u"licence.pdf"_qs));
    // A short way out with an empty path, which the callers assert against. On success the
    // destructor closes the file on return, so the path leads to complete content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0)
        return {};
    return file.fileName();
}

// A sign-out while the upload dialog is open: once its files are chosen, the card (still shown)
// stores nothing and reads nothing of the ended account.
TEST_F(WorkersScreenTest, DocumentsChosenAfterTheAccountEndedAreNotUploaded)
{
    const Worker ivan = addWorker("Ivan Petrov", u"Driver"_qs);
    QTemporaryDir dir;
    const QString licence = writtenFile(dir, "paper");
    ASSERT_FALSE(licence.isEmpty());
    chosenFiles << licence;
    auto* screen = open<WorkersScreen>(QSize(1280, 900));
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 1; }, 15000));
    click(shownList("workerRows"), shownList("workerRows")->model()->index(0, 0));
    WorkerDocumentsSection* documents = nullptr;
    ASSERT_TRUE(eventually([&] {
        documents = screen->findChild<WorkerDocumentsSection*>(u"workerDocumentsSection"_qs);
        // The section itself may not exist yet, so it is tested before its label is looked up.
        auto* empty = documents ? documents->findChild<QLabel*>(u"documentsEmpty"_qs) : nullptr;
        return empty && empty->isVisible();
    }));
    click(child<QPushButton>(documents, "documentUploadButton"));
    WorkerDocumentUploadDialog* upload = eventuallyShown<WorkerDocumentUploadDialog>();
    ASSERT_NE(upload, nullptr);
    // The screen settled: no build of it is due when the account ends.
    ASSERT_TRUE(testing::untilStill(window.get()));
    // Ends the account's providers while the window, the card and the dialog stay alive, as a
    // sign-out under an open dialog would.
    account.reset();
    upload->choose();
    // Time for a file that was sent to reach the backend: none may.
    QTest::qWait(300);
    // Read through the seeding connection, which doesn't depend on the account that has just
    // ended.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.worker_documents where worker_id = $1"_qs, Json::array({ivan.id.toStdString()})),
        u"0"_qs);
}

// A sign-out while the question to remove a driver's app access is open: once it is confirmed,
// the card (still shown) removes nothing and reads nothing of the ended account.
TEST_F(WorkersScreenTest, AnAccessRemovalConfirmedAfterTheAccountEndedRemovesNothing)
{
    const Worker ivan = addWorker("Ivan Petrov", u"Driver"_qs, u"Ivan.Petrov@Example.com"_qs);
    // The starting state is written straight to the database before the screen opens: the app is
    // on for the company and the worker is linked to a user, which is what makes the removal
    // button appear.
    seed.exec(u"update public.companies set driver_app_enabled = true where id = $1"_qs, Json::array({companyId.toStdString()}));
    const QString driver = seed.createUser(u"ivan.driver@example.com"_qs, u"Driver-pass-1"_qs);
    seed.exec(u"update public.workers set user_id = $2::uuid where id = $1"_qs, Json::array({ivan.id.toStdString(), driver.toStdString()}));
    auto* screen = open<WorkersScreen>(QSize(1280, 1100));
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 1; }, 15000));
    click(shownList("workerRows"), shownList("workerRows")->model()->index(0, 0));
    DriverAppAccountCard* card = nullptr;
    ASSERT_TRUE(eventually([&] {
        card = screen->findChild<DriverAppAccountCard*>();
        return card && child<QPushButton>(card, "driverRemoveAccessButton")->isVisible();
    }, 15000));
    click(child<QPushButton>(card, "driverRemoveAccessButton"));
    QPushButton* confirm = nullptr;
    // The confirm button is created with the sheet, so the lookup and the visibility test are
    // repeated together until both succeed.
    ASSERT_TRUE(eventually([&] { return (confirm = window->findChild<QPushButton*>(u"confirmSheetConfirm"_qs)) && confirm->isVisible(); }));
    // The screen settled: no build of it is due when the account ends.
    ASSERT_TRUE(testing::untilStill(window.get()));
    account.reset();
    // The sheet's question was asked while the account was alive; the answer arrives after it has
    // gone.
    click(confirm);
    // Time for a removal that was sent to reach the backend: none may.
    QTest::qWait(300);
    // The link to the driver's user must be the very id set above, not merely some value.
    EXPECT_EQ(seed.value(u"select user_id::text from public.workers where id = $1"_qs, Json::array({ivan.id.toStdString()})), driver);
}


// The same fixture with the documents area's real "Attach Files" dialogs put into the
// application's container.
class WorkersAttachDialogTest : public WorkersScreenTest {
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, which reads the flag while it builds the overrides.
        withAttachDialogs = true;
        WorkersScreenTest::SetUp();
    }
};

// The way a user uploads: the upload dialog, the "Attach Files" dialog naming the worker, then the
// system's own file dialog, whose chosen file becomes a stored document that the card lists.
TEST_F(WorkersAttachDialogTest, ADocumentChosenInTheFileDialogIsStoredAndListed)
{
    // Must be set before open(), because context() picks the chooser when the screen is made.
    systemChooser = systemAttachmentChooser();
    const Worker ivan = addWorker("Ivan Petrov", u"Driver"_qs);
    QTemporaryDir dir;
    const QString licence = writtenFile(dir, "%PDF-1.4 paper");
    ASSERT_FALSE(licence.isEmpty());
    auto* screen = open<WorkersScreen>(QSize(1280, 900));
    ASSERT_TRUE(eventually([&] { return rowNames().size() == 1; }, 15000));
    click(shownList("workerRows"), shownList("workerRows")->model()->index(0, 0));
    WorkerDetailsPanel* panel = nullptr;
    ASSERT_TRUE(eventually([&] { return (panel = screen->findChild<WorkerDetailsPanel*>()) != nullptr; }));
    auto* documents = child<WorkerDocumentsSection>(panel, "workerDocumentsSection");
    click(child<QPushButton>(documents, "documentUploadButton"));
    WorkerDocumentUploadDialog* upload = eventuallyShown<WorkerDocumentUploadDialog>();
    ASSERT_NE(upload, nullptr);
    // 200 days ahead, unlike the ten days in the test above that count as expiring soon.
    upload->setExpiryDate(QDate::currentDate().addDays(200));
    click(child<QPushButton>(upload, "documentChooseFiles"));
    QDialog* attach = eventuallyShown<QDialog>(u"workOrderAttachDialog"_qs);
    ASSERT_NE(attach, nullptr);
    EXPECT_TRUE(child<QLabel>(attach, "workOrderAttachExplanation")->text().contains(u"Ivan Petrov"_qs));
    click(child<QPushButton>(attach, "workOrderAttachChoose"));
    // The system chooser's dialog is a Qt widget here, so it can be found and filled in like the
    // others.
    QFileDialog* files = eventuallyShown<QFileDialog>();
    ASSERT_NE(files, nullptr);
    files->selectFile(licence);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs and takes the selected file.
    static_cast<QDialog*>(files)->accept();
    // One file gives the message in the singular; three gave "3 documents uploaded successfully".
    ASSERT_TRUE(eventually([&] { return message() == u"Document uploaded successfully"_qs; }, 15000)) << message().toStdString();
    EXPECT_EQ(seed.value(u"select count(*)::text from public.worker_documents where worker_id = $1"_qs,
                  Json::array({ivan.id.toStdString()})),
        u"1"_qs);
    WorkerDocumentsSection* listed = nullptr;
    ASSERT_TRUE(eventually([&] {
        // Searches the whole window, because the card may have been rebuilt since the upload and
        // `documents` may no longer be the one shown.
        for (auto* shown : window->findChildren<WorkerDocumentsSection*>())
            if (shown->isVisible() && shown->findChildren<QWidget*>(u"workerDocumentCard"_qs).size() == 1)
                listed = shown;
        return listed != nullptr;
    }, 15000));

    // The document opens from its card: "Open document", and a tap on the card.
    auto* open = listed->findChild<QToolButton*>(u"documentTileOpen"_qs);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip(), u"Open document"_qs);
    click(open);
    ASSERT_TRUE(eventually([&] { return opener.files.size() == 1; }, 15000));
    QFile local(opener.files[0]);
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    // The bytes handed to the opener equal those chosen at the start, so storing the file and
    // fetching it back changed nothing.
    EXPECT_EQ(local.readAll(), QByteArray("%PDF-1.4 paper"));
    // The local copy keeps its ending, by which the system can pick a program for it.
    EXPECT_TRUE(opener.files[0].endsWith(u".pdf"_qs));
    auto* tile = listed->findChild<DocumentTile*>();
    ASSERT_NE(tile, nullptr);
    // Sent to the tile itself, near its left edge at half height, to show that the card opens the
    // document without the button.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
    ASSERT_TRUE(eventually([&] { return opener.files.size() == 2; }, 15000));
}

// The screen reads the list afresh once its first frame is drawn, even while another view keeps
// the list alive; so does the narrow screen when the window narrows to it. Searching, widening
// again and a screen closed before its first frame read nothing.
TEST_F(WorkersScreenTest, TheListIsReadAfreshWhenTheScreenStarts)
{
    addWorker("Ivan Petrov");
    // Counts the listener's calls that find the stream loading. The first load isn't among them,
    // as the 0 expected below shows.
    int loads = 0;
    const auto keep = account->listen(workersStreamProvider, [&] {
        if (account->read(workersStreamProvider).isLoading())
            ++loads;
    });
    ASSERT_TRUE(eventually([&] { return account->read(workersStreamProvider).hasValue(); }, 15000));
    const auto settled = [&] {
        return eventually([&] { return account->read(workersStreamProvider).hasValue(); }, 15000);
    };

    {
        // Built and destroyed without ever being shown, so it has no first frame.
        WorkersScreen closed(context());
    }
    // Gives a read that was wrongly queued by the closed screen the chance to run before the count
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 0) << "a screen closed before its first frame";

    auto* screen = open<WorkersScreen>(QSize(1280, 900));
    ASSERT_TRUE(eventually([&] { return loads == 1; }));
    ASSERT_TRUE(settled());
    // "Iv" still matches the worker; only the filter changes, not the source of the list.
    account->set(workerSearchQueryProvider, u"Iv"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1) << "a search reads nothing";

    // 500 falls in the narrow range, so the narrow screen is built and starts with a read of its
    // own.
    window->resize(500, 900);
    ASSERT_TRUE(eventually([&] { return screen->currentLayout() == WorkersLayout::narrow; }));
    ASSERT_TRUE(eventually([&] { return loads == 2; })) << "the narrow screen starts";
    ASSERT_TRUE(settled());
    window->resize(1280, 900);
    ASSERT_TRUE(eventually([&] { return screen->currentLayout() == WorkersLayout::wide; }));
    // Lets the wide layout's events run first; a count taken at once could miss a read that comes
    // a moment later.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 2) << "widening starts nothing";
}

// A dialog's messages go once their field is changed, and the dialog grows to show them with all
// its fields, without a scroll bar over them.
TEST_F(WorkersScreenTest, TheWorkerFormsMessagesGoWhenFixedAndFitTheDialog)
{
    // The form needs no workers screen around it, so this test uses a bare window as its parent.
    window = testing::makeWindow(QSize(1280, 900));
    window->show();
    auto* form = new WorkerFormDialog(*account, std::nullopt, std::nullopt, window.get());
    form->show();
    QTest::keyClicks(child<QLineEdit>(form, "workerPhoneField"), u"12"_qs);
    // The name is left empty and the address has no domain, which gives two messages from one
    // press.
    QTest::keyClicks(child<QLineEdit>(form, "workerEmailField"), u"georgi@"_qs);
    click(child<QPushButton>(form, "workerFormAdd"));
    // Both must appear together: the check goes on past the first field that fails.
    for (const char* name : {"workerNameFieldError", "workerEmailFieldError"})
        EXPECT_TRUE(child<QLabel>(form, name)->isVisible()) << name;
    // Lets the dialog take its new size before the scroll bar is measured.
    QCoreApplication::processEvents();
    auto* scroll = form->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // A maximum of 0 means there is nothing to scroll: the content fits into the view.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "every field and message is in view";
    QTest::keyClicks(child<QLineEdit>(form, "workerNameField"), u"Georgi"_qs);
    EXPECT_FALSE(child<QLabel>(form, "workerNameFieldError")->isVisible()) << "the fixed field's message goes";
    EXPECT_TRUE(child<QLabel>(form, "workerEmailFieldError")->isVisible()) << "the other stays until its field changes";
    // Deleted while the account it was given still exists; the window would otherwise delete it as
    // its child in TearDown.
    delete form;
}

} // namespace
} // namespace quorvane
