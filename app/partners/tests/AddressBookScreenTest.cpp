// The address book pages against the local backend, driven by object name: the layouts chosen
// by width, search, selection and the detail panel with its customers, the editor's checks,
// duplicate question, save and delete with their messages, the compact card list and map with
// their mode switch; pictures of the pages in both themes and languages.

#include "PartnersAccountTest.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/PreferenceStore.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TileMapWidget.h"
#include "partners/api/AddressProviders.h"
#include "partners/api/PlacesProviders.h"
#include "partners/ui/AddressBookScreen.h"
#include "partners/ui/AddressCardDelegate.h"
#include "partners/ui/AddressEditorDialog.h"
#include "partners/ui/AddressMapView.h"
#include "testing/FakeHttpServer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/UrlRecorder.h"
#include "testing/fakes/PlacesFake.h"

#include <QApplication>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::kTestPassword;
using testing::runTask;
using Json = nlohmann::json;

// Tests write rows straight into the database through `seed`, past the page's own providers. A
// page that is already open therefore shows such a change only after its list provider is
// invalidated.
class AddressBookScreenTest : public testing::PartnersAccountTest {
protected:
    void SetUp() override { signIn(u"Address Book Screens"_qs, u"book"_qs); }

    // Inserts an entry and returns its id. Each one starts with the same position in Sofia and a
    // deadline of 08:00; tests that need other coordinates, or none, update the row afterwards.
    // `extra` becomes the comment, which is an empty text and not null when left out.
    QString addEntry(const char* company, const char* address, const char* extra = "")
    {
        return *seed.value(QStringLiteral("insert into public.addresses (company_id, company_name, address, lat, lng, "
                                          "preferred_loading_time, preferred_loading_time_type, last_used_comment) "
                                          "values ($1, $2, $3, 42.697708, 23.321868, '08:00', 'deadline', $4) returning id"),
                           Json::array({companyId.toStdString(), company, address, extra}));
    }

    // A window of `width` with the page in it and a message host over it.
    AddressBookScreen* open(QWidget* window, int width)
    {
        // The size is set before the page is created and shown, because the page chooses its
        // layout by width.
        window->resize(width, 760);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page gets the recorder as its link opener, so a test can read the address that would
        // have been opened.
        auto* screen = new AddressBookScreen({account.get(), &opener, nullptr, nullptr}, window);
        layout->addWidget(screen);
        // `host` points at the message host of the window opened last. A test that opens several
        // windows must not use it once that window is gone.
        host = new MessageHost(window, testing::systemClock());
        window->setAutoFillBackground(true);
        window->show();
        // The page reloads its list after its first frame; let that start before anything waits.
        QCoreApplication::processEvents();
        return screen;
    }

    // A new entry's editor, opened from the wide page of a book that holds one entry, Acme Depot
    // at "Sofia, ul. Vitosha 1"; null when it did not open.
    AddressEditorDialog* openEditorBesideAcmeDepot(QWidget* window)
    {
        // The entry is written before the page opens, so the first load already brings it.
        addEntry("Acme Depot", "Sofia, ul. Vitosha 1");
        AddressBookScreen* screen = open(window, 1000);
        // Waiting for the row makes sure the book is loaded before the editor opens; the duplicate
        // tests rely on this entry being known.
        if (!eventually([&] { return rows(screen).size() == 1; }))
            return nullptr;
        click(child<QPushButton>(screen, "addressBookAdd"));
        AddressEditorDialog* editor = nullptr;
        // The assignment inside the condition keeps the dialog found by the last attempt, and the
        // visibility check holds back until it is really on screen.
        if (!eventually([&] { return (editor = window->findChild<AddressEditorDialog*>()) && editor->isVisible(); }))
            return nullptr;
        return editor;
    }

    // The shown list of that name: the pages are built again for a theme or a width.
    static ItemListView* shownList(QWidget* screen, const char* name)
    {
        // Lookup by name alone could return a hidden list left from an earlier build of the page,
        // so the visible one is picked out. The result is null while none is shown.
        for (ItemListView* list : screen->findChildren<ItemListView*>(QString::fromLatin1(name)))
            if (list->isVisible())
                return list;
        return nullptr;
    }

    // The company names of the shown rows, in their order.
    static QStringList rows(QWidget* screen)
    {
        // The result is empty both when nothing matches and when no list is shown yet. Waiting for
        // an empty result therefore makes sense only after rows have been seen.
        QStringList names;
        if (ItemListView* list = shownList(screen, "addressRows"))
            for (int row = 0; row < list->model()->rowCount(); ++row)
                names << list->model()->index(row, 0).data().toString();
        return names;
    }

    // As a member of the fixture the recorder outlives the windows, which are locals of the test
    // bodies and hold pages that point to it.
    testing::UrlRecorder opener;
    MessageHost* host = nullptr;
};

TEST(AddressBookLayout, WidthsChooseTheLayout)
{
    // Both sides of each boundary are checked: the list layout covers 600 up to and including 900,
    // and the detail panel joins it from 901.
    const std::pair<int, AddressBookLayout> cases[] = {{599, AddressBookLayout::compact},
                                                       {600, AddressBookLayout::list},
                                                       {900, AddressBookLayout::list},
                                                       {901, AddressBookLayout::masterDetail}};
    for (const auto& [width, layout] : cases)
        EXPECT_EQ(pageLayoutForWidth(width), layout) << width;
}

TEST_F(AddressBookScreenTest, SearchSelectEditAndDeleteInTheWideLayout)
{
    const QString acme = addEntry("Acme Depot", "Sofia, Iskar 1", "Ramp 3");
    addEntry("Beta Port", "Varna, Port 2");
    const QString customer = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Globex') returning id"_qs,
                                         Json::array({companyId.toStdString()}));
    // Two loadings and one unloading for the same customer, each under a new random trip id. The
    // detail panel should group them into one customer with "Loading (2x)" and "Unloading (1x)".
    for (const char* type : {"loading", "loading", "unloading"})
        seed.exec(u"insert into public.address_customer_usages (address_id, customer_id, activity_type, trip_id) "
                  "values ($1, $2, $3, gen_random_uuid()::text)"_qs,
                  Json::array({acme.toStdString(), customer.toStdString(), type}));

    auto window = testing::makeWindow(QSize(1200, 760));
    AddressBookScreen* screen = open(window.get(), 1200);
    ASSERT_TRUE(eventually([&] { return rows(screen).size() == 2; }));
    EXPECT_EQ(screen->currentLayout(), AddressBookLayout::masterDetail);
    EXPECT_EQ(child<QLabel>(screen, "addressListCount")->text(), u"2 total"_qs);
    // The rows are there at once; the placeholder beside them shows on the next turn.
    EXPECT_TRUE(testing::eventuallyChild(screen, "addressDetailPlaceholder", [](QWidget* shown) { return shown->isVisible(); }));

    // A comment-only match, then no match keeps the panels with no rows.
    auto* search = child<QLineEdit>(screen, "addressSearchField");
    // The reload after the first frame can pass through a loading state. Typing starts only once
    // the provider has its value and both rows are shown.
    ASSERT_TRUE(eventually([&] { return account->read(addressListProvider).hasValue() && rows(screen).size() == 2; }));
    QTest::keyClicks(search, u"ramp"_qs);
    ASSERT_TRUE(eventually([&] { return rows(screen).size() == 1; }));
    // Key clicks add to what is already in the field, so the query is now "rampzzz", which matches
    // nothing.
    QTest::keyClicks(search, u"zzz"_qs);
    ASSERT_TRUE(eventually([&] { return rows(screen).isEmpty(); }));
    EXPECT_EQ(child<QLabel>(screen, "addressListCount")->text(), u"0 total"_qs);
    search->clear();
    ASSERT_TRUE(eventually([&] { return rows(screen).size() == 2; }));

    // An entry past the list's 100 most used is found by the backend's search, and goes with it.
    seed.exec(u"insert into public.addresses (company_id, company_name, address, last_used_at) "
              "select $1, 'Filler ' || i, 'Lane ' || i, now() - i * interval '1 minute' from generate_series(1, 100) i"_qs,
        Json::array({companyId.toStdString()}));
    // The fillers were last used 1 to 100 minutes ago. Moving Beta Port back by a year puts it
    // behind all of them, so it falls off a list that holds 100 of the 102 entries.
    seed.exec(u"update public.addresses set last_used_at = now() - interval '1 year' where company_id = $1 and company_name = 'Beta Port'"_qs,
        Json::array({companyId.toStdString()}));
    // The rows changed behind the provider's back; without this the page would go on showing the
    // two entries it had loaded.
    account->invalidate(addressListProvider);
    ASSERT_TRUE(eventually([&] { return rows(screen).size() == 100 && !rows(screen).contains(u"Beta Port"_qs); }));
    QTest::keyClicks(search, u"beta"_qs);
    // The whole list is compared, so the fillers must be gone as well as Beta Port being found.
    ASSERT_TRUE(eventually([&] { return rows(screen) == QStringList{u"Beta Port"_qs}; }));
    search->clear();
    ASSERT_TRUE(eventually([&] { return rows(screen).size() == 100; }));
    // The fillers are removed and Beta Port is made recent again, so the steps below start from
    // the two original entries.
    seed.exec(u"delete from public.addresses where company_id = $1 and company_name like 'Filler %'"_qs,
        Json::array({companyId.toStdString()}));
    seed.exec(u"update public.addresses set last_used_at = now() where company_id = $1 and company_name = 'Beta Port'"_qs,
        Json::array({companyId.toStdString()}));
    account->invalidate(addressListProvider);
    ASSERT_TRUE(eventually([&] { return rows(screen).size() == 2; }));

    // Selecting a row shows its details with the customer's uses grouped.
    const int first = rows(screen).indexOf(u"Acme Depot"_qs);
    // `indexOf` gives -1 for a missing name; stopping here keeps the click below from using an
    // invalid index.
    ASSERT_GE(first, 0);
    click(shownList(screen, "addressRows"), shownList(screen, "addressRows")->model()->index(first, 0));
    ASSERT_TRUE(eventually([&] { return screen->findChild<QWidget*>(u"addressDetailPanel"_qs) != nullptr; }));
    // The panel and its customer usages are waited for separately, since the panel can be there
    // before the usages have loaded.
    ASSERT_TRUE(eventually([&] { return screen->findChild<QLabel*>(u"loadingChip"_qs) != nullptr; }));
    EXPECT_EQ(child<QLabel>(screen, "loadingChip")->text(), u"Loading (2x)"_qs);
    EXPECT_EQ(child<QLabel>(screen, "unloadingChip")->text(), u"Unloading (1x)"_qs);
    EXPECT_EQ(child<QLabel>(screen, "customerUsageName")->text(), u"Globex"_qs);
    EXPECT_EQ(child<QLabel>(screen, "detailTimeChip")->text(), u"Preferred: Before 08:00"_qs);
    // The label is looked up inside the location card, so the check covers the coordinates shown
    // there and not a label of the same name elsewhere on the page.
    EXPECT_EQ(child<QLabel>(screen->findChild<QWidget*>(u"locationCard"_qs), "detailCoordinates")->text(),
              u"42.697708, 23.321868"_qs);

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, window.get());
            AppStrings::setScope(window.get(), language);
            QCoreApplication::processEvents();
            // A theme change builds the pages again, so the chip is looked up anew on each
            // attempt; a pointer kept from before the change could refer to a deleted label.
            ASSERT_TRUE(eventually([&] {
                auto* chip = screen->findChild<QLabel*>(u"loadingChip"_qs);
                return account->read(addressListProvider).hasValue() && chip && chip->isVisible();
            }));
            EXPECT_TRUE(testing::saveThemedPicture(window.get(), u"address-book-wide"_qs, dark, language));
        }
    }
    // The palette belongs to the whole application and would otherwise stay dark for later tests.
    // The window goes back to English because the texts compared below are English.
    QApplication::setPalette(buildLightTheme().qpalette());
    applyTheme(buildLightTheme(), window.get());
    AppStrings::setScope(window.get(), Language::english);

    // Edit the selected entry: the panel shows what was stored.
    click(child<QPushButton>(screen, "detailEdit"));
    AddressEditorDialog* editor = nullptr;
    ASSERT_TRUE(eventually([&] { return (editor = window->findChild<AddressEditorDialog*>()) && editor->isVisible(); }));
    EXPECT_EQ(editor->windowTitle(), u"Edit Address"_qs) << "its own text, not the customer form's of the same name";
    auto* company = child<QLineEdit>(editor, "addressEditorCompany");
    // Typing adds to the field's text, so the old name has to go first; otherwise the entry would
    // be saved as "Acme DepotAcme Central".
    company->clear();
    QTest::keyClicks(company, u"Acme Central"_qs);
    click(child<QPushButton>(editor, "addressEditorSave"));
    ASSERT_TRUE(eventually([&] { return host->currentText() == u"Address saved successfully"_qs; }));
    // The selection is checked without a further wait: by the time the success message shows, it
    // must already hold the saved entry. The panel's label may follow later, so that one is waited
    // for.
    ASSERT_TRUE(screen->selection());
    EXPECT_EQ(screen->selection()->companyName, u"Acme Central"_qs);
    ASSERT_TRUE(eventually([&] {
        auto* name = screen->findChild<QLabel*>(u"detailCompanyName"_qs);
        return name && name->isVisible() && name->text() == u"Acme Central"_qs;
    }));
    host->dismissCurrent();

    // Delete it through the confirmation: the selection is cleared and the list reloads.
    click(child<QPushButton>(screen, "detailDelete"));
    QPushButton* confirm = nullptr;
    // The confirmation is looked up from the window and not from the page, as it is shown over the
    // page.
    ASSERT_TRUE(eventually([&] { return (confirm = window->findChild<QPushButton*>(u"confirmSheetConfirm"_qs)); }));
    EXPECT_TRUE(window->findChild<QLabel*>(u"confirmSheetMessage"_qs)->text().startsWith(
        u"Are you sure you want to delete \"Acme Central\"?"_qs));
    click(confirm);
    ASSERT_TRUE(eventually([&] { return host->currentText() == u"Address deleted successfully"_qs; }));
    // The selection must be empty as soon as the message is shown, while the list may still be
    // reloading and gets its own wait.
    EXPECT_FALSE(screen->selection());
    ASSERT_TRUE(eventually([&] { return rows(screen).size() == 1; }));
}

TEST_F(AddressBookScreenTest, EditorChecksFieldsAsksAboutDuplicatesAndSavesOnce)
{
    auto window = testing::makeWindow(QSize(1000, 760));
    AddressEditorDialog* editor = openEditorBesideAcmeDepot(window.get());
    ASSERT_NE(editor, nullptr);
    int asked = 0;
    bool answer = false;
    // The editor's question dialog is replaced by this coroutine. It reads `answer` by reference
    // at the moment it is asked, so changing the variable before the next save changes the reply.
    editor->setDuplicateQuestion([&](QWidget*, Address duplicate, bool editing) -> QCoro::Task<bool> {
        ++asked;
        // These are EXPECT checks because a fatal assertion returns with a plain `return`, which a
        // coroutine does not allow.
        EXPECT_EQ(duplicate.companyName, u"Acme Depot"_qs);
        EXPECT_FALSE(editing);
        co_return answer;
    });
    // Both fields are still empty, so the save must stop at the field checks and never reach the
    // duplicate question.
    click(child<QPushButton>(editor, "addressEditorSave"));
    // The save's posted work is handled: the editor stays and asks nothing.
    QTest::qWait(0);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(asked, 0);

    // The typed address differs from the saved one in case and punctuation, but both reduce to the
    // key "sofiaulvitosha1".
    QTest::keyClicks(child<QLineEdit>(editor, "addressEditorAddress"), u"sofia ul vitosha 1"_qs);
    // Three spaces are enough to pass the check for a filled field, yet count as no company in the
    // duplicate test. The address alone then matches Acme Depot.
    QTest::keyClicks(child<QLineEdit>(editor, "addressEditorCompany"), u"   "_qs);
    click(child<QPushButton>(editor, "addressEditorSave"));
    ASSERT_TRUE(eventually([&] { return asked == 1; }));
    EXPECT_TRUE(editor->isVisible()) << "answered no: nothing stored";
    // After a refusal the button has to work again, or the second save below could not start.
    EXPECT_TRUE(child<QPushButton>(editor, "addressEditorSave")->isEnabled());

    // The kind and times are set directly here; the way through the chooser and the pickers has
    // its own test.
    editor->setPreferredTime(ActivityTimeType::slot, QTime(7, 5), QTime(16, 0));
    EXPECT_EQ(child<QLabel>(editor, "addressEditorTimeLabel")->text(), u"07:05 - 16:00"_qs);
    answer = true;
    click(child<QPushButton>(editor, "addressEditorSave"));
    // There is no wait between the click and this check, so a second click cannot start another
    // save of the same entry.
    EXPECT_FALSE(child<QPushButton>(editor, "addressEditorSave")->isEnabled()) << "disabled while saving";
    ASSERT_TRUE(eventually([&] { return host->currentText() == u"Address saved successfully"_qs; }));
    // The row is looked up by its name of three spaces, which also shows that the company is
    // stored as typed and not trimmed.
    const Json stored = seed.rows(u"select company_name, preferred_loading_time, preferred_loading_slot_end_time, "
                                  "preferred_loading_time_type, last_used_comment from public.addresses "
                                  "where company_id = $1 and company_name = '   '"_qs,
                                  Json::array({companyId.toStdString()}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["preferred_loading_time"], "07:05:00");
    EXPECT_EQ(stored[0]["preferred_loading_slot_end_time"], "16:00:00");
    EXPECT_EQ(stored[0]["preferred_loading_time_type"], "slot");
    EXPECT_TRUE(stored[0]["last_used_comment"].is_null()) << "an empty comment is stored as nothing";
}

// The account ends (a sign-out) while the editor asks about a duplicate; answered to save anyway
// afterwards, the editor stores nothing and reads nothing of the ended account (nor starts the
// place search its typing left pending); it stays open with its save button back on.
TEST_F(AddressBookScreenTest, AnEntrySavedAfterTheAccountEndedIsNotStored)
{
    auto window = testing::makeWindow(QSize(1000, 760));
    AddressEditorDialog* editor = openEditorBesideAcmeDepot(window.get());
    ASSERT_NE(editor, nullptr);
    bool asked = false;
    // Ending the account inside the question catches the save halfway: the duplicate has been
    // found but nothing is written yet. From here on the test must not use `account`, which is
    // null.
    editor->setDuplicateQuestion([&](QWidget*, Address, bool) -> QCoro::Task<bool> {
        asked = true;
        account.reset();
        // Answered on a later turn of the loop, once the account's end has gone through.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        // Agreeing to save anyway takes away the ordinary reason for storing nothing, so only the
        // ended account can hold the save back.
        co_return true;
    });
    QTest::keyClicks(child<QLineEdit>(editor, "addressEditorAddress"), u"sofia ul vitosha 1"_qs);
    // The company differs from the saved name only in case, which still counts as the same company
    // and brings up the question.
    QTest::keyClicks(child<QLineEdit>(editor, "addressEditorCompany"), u"acme depot"_qs);
    click(child<QPushButton>(editor, "addressEditorSave"));
    // The question having been asked is not enough: the button coming back on shows that the save
    // has run to its end after the answer.
    ASSERT_TRUE(eventually([&] { return asked && child<QPushButton>(editor, "addressEditorSave")->isEnabled(); }));
    EXPECT_TRUE(editor->isVisible());
    // Time for a second address to be stored: none may.
    QTest::qWait(300);
    // The one expected row is Acme Depot itself. It is counted through `seed`, which does not
    // depend on the account that ended.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.addresses where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"1"_qs);
    // The editor's task ends with the editor.
    editor->reject();
    // Events posted by the closing are handled here, while the window and the fixture still exist.
    QCoreApplication::processEvents();
}

// The loading time takes only what the user chose: a kind from the chooser asks its time (a slot
// its start and end), shows nothing chosen while a picker is open, and a cancelled picker changes
// nothing; the clear button removes kind and times.
TEST_F(AddressBookScreenTest, EditorStoresOnlyTheLoadingTimesTheUserChose)
{
    auto window = testing::makeWindow(QSize(1000, 760));
    // The editor is opened without the page around it, and `std::nullopt` in place of an entry
    // makes it a new one.
    auto* editor = new AddressEditorDialog(*account, std::nullopt, window.get());
    window->show();
    editor->show();
    // A field's message goes once the field is changed; the other stays.
    click(child<QPushButton>(editor, "addressEditorSave"));
    EXPECT_TRUE(child<QLabel>(editor, "addressEditorCompanyError")->isVisible());
    EXPECT_TRUE(child<QLabel>(editor, "addressEditorAddressError")->isVisible());
    QTest::keyClicks(child<QLineEdit>(editor, "addressEditorCompany"), u"Acme"_qs);
    EXPECT_FALSE(child<QLabel>(editor, "addressEditorCompanyError")->isVisible());
    EXPECT_TRUE(child<QLabel>(editor, "addressEditorAddressError")->isVisible());

    const auto label = [&] { return child<QLabel>(editor, "addressEditorTimeLabel")->text(); };
    // Choosers that were closed earlier may still be children of the editor under the same name,
    // so the visible one is searched for.
    const auto visibleChooser = [&]() -> QDialog* {
        for (QDialog* d : editor->findChildren<QDialog*>(u"time-type-chooser"_qs))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    // The box opens the time type chooser with the current type selected; Select takes `type`.
    std::optional<ActivityTimeType> preselected;
    // A failed ASSERT in here leaves just this lambda, not the test. The caller's own check for
    // the picker that should follow is what stops the test then.
    const auto choose = [&](ActivityTimeType type) {
        click(child<QToolButton>(editor, "addressEditorTimePick"));
        QDialog* chooser = nullptr;
        ASSERT_TRUE(eventually([&] { return (chooser = visibleChooser()) != nullptr; }));
        preselected.reset();
        // The checked button is read before another is clicked, so `preselected` holds what the
        // chooser opened with. Button names end in the stored value of the kind, as in
        // "time-type-slot".
        for (ActivityTimeType each : {ActivityTimeType::fixed, ActivityTimeType::slot, ActivityTimeType::none, ActivityTimeType::deadline})
            if (child<QRadioButton>(chooser, ("time-type-" + storedValue(each).toStdString()).c_str())->isChecked())
                preselected = each;
        child<QRadioButton>(chooser, ("time-type-" + storedValue(type).toStdString()).c_str())->click();
        click(child<QPushButton>(chooser, "time-type-select"));
    };
    const auto visiblePicker = [&]() -> QDialog* {
        for (QDialog* d : editor->findChildren<QDialog*>(u"timeOfDayDialog"_qs))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    QDialog* shownPicker = nullptr;
    // Remembers the visible picker in `shownPicker`. `help` and `answer` use that pointer, so this
    // has to succeed before either of them is called.
    const auto picker = [&] { return eventually([&] { return (shownPicker = visiblePicker()) != nullptr; }); };
    const auto help = [&] {
        auto* text = shownPicker->findChild<QLabel*>(u"timeOfDayHelp"_qs);
        return text ? text->text() : QString();
    };
    // Returns the time the picker opened with, read before it is changed. A given time is entered
    // and confirmed; an empty one cancels. One call can thus check the preset and answer the
    // picker.
    const auto answer = [&](std::optional<QTime> time) {
        auto* field = child<QTimeEdit>(shownPicker, "timeOfDayField");
        const QTime shown = field->time();
        if (time) {
            field->setTime(*time);
            click(child<QPushButton>(shownPicker, "timeOfDayOk"));
        } else {
            click(child<QPushButton>(shownPicker, "timeOfDayCancel"));
        }
        return shown;
    };
    // Waits until no picker is left open. Between the start and the end of a slot `picker` is used
    // instead, because the second picker follows the first.
    const auto settled = [&] { return eventually([&] { return visiblePicker() == nullptr; }); };

    choose(ActivityTimeType::fixed);
    ASSERT_TRUE(picker());
    EXPECT_EQ(label(), u"Select time (optional)"_qs) << "nothing chosen while the picker is open";
    EXPECT_EQ(help(), QString());
    // With no time chosen before, the picker opens on 08:00.
    EXPECT_EQ(answer(std::nullopt), QTime(8, 0));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(editor->timeType()) << "a cancelled picker changes nothing";
    EXPECT_EQ(label(), u"Select time (optional)"_qs);
    EXPECT_FALSE(child<QToolButton>(editor, "addressEditorTimeClear")->isVisible());

    choose(ActivityTimeType::fixed);
    ASSERT_TRUE(picker());
    answer(QTime(9, 30));
    ASSERT_TRUE(settled());
    EXPECT_EQ(label(), u"09:30"_qs);

    // A slot asks its start, then its end; a cancelled end keeps the fixed time.
    choose(ActivityTimeType::slot);
    EXPECT_EQ(preselected, ActivityTimeType::fixed) << "the chooser opens on the current type";
    ASSERT_TRUE(picker());
    EXPECT_EQ(help(), u"Select start time"_qs);
    EXPECT_EQ(answer(QTime(6, 0)), QTime(9, 30)) << "the start opens on the current time";
    ASSERT_TRUE(picker());
    EXPECT_EQ(help(), u"Select end time"_qs);
    EXPECT_EQ(label(), u"09:30"_qs);
    // The end opens on 17:00 when none was chosen before. Cancelling it also discards the 06:00
    // already confirmed as start, so the entry keeps its fixed 09:30.
    EXPECT_EQ(answer(std::nullopt), QTime(17, 0));
    ASSERT_TRUE(settled());
    EXPECT_EQ(editor->timeType(), ActivityTimeType::fixed);
    EXPECT_EQ(label(), u"09:30"_qs);
    // The same slot again, this time with both pickers confirmed; kind, start and end take effect
    // together after the second.
    choose(ActivityTimeType::slot);
    ASSERT_TRUE(picker());
    answer(QTime(6, 0));
    ASSERT_TRUE(picker());
    answer(QTime(14, 0));
    ASSERT_TRUE(settled());
    EXPECT_EQ(label(), u"06:00 - 14:00"_qs);

    // A tap on the box opens the chooser too; cancelling it changes nothing and asks no time.
    {
        // The label is sent just a release of the left button, with no button still held, as Qt
        // reports the end of a click.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(child<QLabel>(editor, "addressEditorTimeLabel"), &release);
        QDialog* chooser = nullptr;
        ASSERT_TRUE(eventually([&] { return (chooser = visibleChooser()) != nullptr; }));
        EXPECT_TRUE(child<QRadioButton>(chooser, "time-type-slot")->isChecked());
        click(child<QPushButton>(chooser, "time-type-cancel"));
        ASSERT_TRUE(eventually([&] { return visibleChooser() == nullptr; }));
        // Cancelling the chooser must not lead on to a time picker, and the slot from before stays
        // as it was.
        EXPECT_EQ(visiblePicker(), nullptr);
        EXPECT_EQ(label(), u"06:00 - 14:00"_qs);
    }

    choose(ActivityTimeType::deadline);
    ASSERT_TRUE(picker());
    // The deadline's picker starts from the slot's start of 06:00, as that is the current time;
    // the slot's end no longer shows in the label.
    EXPECT_EQ(answer(QTime(15, 0)), QTime(6, 0));
    ASSERT_TRUE(settled());
    EXPECT_EQ(label(), u"Before 15:00"_qs);

    choose(ActivityTimeType::none);
    // This kind needs no time, so the label changes at once and no picker is waited for.
    EXPECT_EQ(label(), u"No specific time"_qs);
    ASSERT_TRUE(child<QToolButton>(editor, "addressEditorTimeClear")->isVisible());
    click(child<QToolButton>(editor, "addressEditorTimeClear"));
    // Clearing leaves no kind at all, which is not the same as the kind `none` and its label "No
    // specific time".
    EXPECT_FALSE(editor->timeType());
    EXPECT_EQ(label(), u"Select time (optional)"_qs);
    // Deleting the dialog also takes it out of its parent's children, so the window does not
    // delete it a second time.
    delete editor;
}

TEST_F(AddressBookScreenTest, EditorPlaceSearchSuggestsChoosesAndDropsStaleAnswers)
{
    auto window = testing::makeWindow(QSize(1000, 760));
    AddressBookScreen* screen = open(window.get(), 1000);
    ASSERT_TRUE(eventually([&] { return account->read(addressListProvider).hasValue(); }));
    click(child<QPushButton>(screen, "addressBookAdd"));
    AddressEditorDialog* editor = nullptr;
    ASSERT_TRUE(eventually([&] { return (editor = window->findChild<AddressEditorDialog*>()) && editor->isVisible(); }));
    auto* address = child<QLineEdit>(editor, "addressEditorAddress");
    auto* list = child<QListWidget>(editor, "addressSuggestions");
    const QString autocomplete = QString::fromLatin1(testing::PlacesFake::kAutocompletePath);

    // One character asks nothing; quick typing asks once, for the final text, in English.
    QTest::keyClicks(address, u"b"_qs);
    // The counter also goes up for a search that sends no request. That gives the test a point at
    // which it can say that one character asked nothing.
    ASSERT_TRUE(eventually([&] { return editor->searchesFinished() == 1; }));
    EXPECT_TRUE(places.requestsTo("GET", autocomplete).isEmpty());
    // The field already holds "b", so the full text becomes "bul. vitosha". A single request for
    // these eleven further characters shows that typing is gathered before a search starts.
    QTest::keyClicks(address, u"ul. vitosha"_qs);
    ASSERT_TRUE(eventually([&] { return list->isVisible() && list->count() == 1; }));
    ASSERT_EQ(places.requestsTo("GET", autocomplete).size(), 1);
    EXPECT_EQ(places.requestsTo("GET", autocomplete)[0].queryValue(u"input"_qs), u"bul. vitosha"_qs);
    EXPECT_EQ(places.requestsTo("GET", autocomplete)[0].queryValue(u"language"_qs), u"en"_qs);

    // Choosing it fills the text and the verified position.
    runTask(editor->selectSuggestion(0));
    EXPECT_EQ(address->text(), u"bul. Vitosha 1, Sofia, Bulgaria"_qs);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(child(editor, "addressEditorVerified")->isVisible());
    // One typed character drops it again.
    QTest::keyClicks(address, u"x"_qs);
    EXPECT_FALSE(child(editor, "addressEditorVerified")->isVisible());
    // The count adds up as one for "b", two for "bul. vitosha" and three for the text with the
    // added "x". Choosing the suggestion must not have started a search of its own.
    ASSERT_TRUE(eventually([&] { return editor->searchesFinished() == 3; })) << "the search for the changed text";

    // A slow first search overtaken by a newer one: its late answer is dropped.
    placesFake.setStallDelay(std::chrono::milliseconds(400));
    // The stalled answer is queued for the next request, so it meets the search for Sofia, and the
    // one for Berlin is answered normally.
    placesFake.queue({testing::PlacesFake::Scenario::stalled});
    const int before = editor->searchesFinished();
    // Both tasks are started in this order without waiting for the first, so the second overtakes
    // it while its answer is held back for 400 ms.
    auto overtaken = editor->searchPlaces(u"Sofia"_qs);
    auto newer = editor->searchPlaces(u"Berlin"_qs);
    // Waiting for both searches to finish matters: only after the late answer has arrived can the
    // list show that it was dropped.
    ASSERT_TRUE(eventually([&] { return editor->searchesFinished() == before + 2; }));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), u"Lagerstrasse 5, Berlin, Germany"_qs);
    editor->reject();
}

TEST_F(AddressBookScreenTest, CompactPageListsCardsByUseAndShowsNoResults)
{
    addEntry("Beta", "Varna 2");
    const QString alpha = addEntry("Alpha", "Sofia 1");
    // With 5 uses Alpha is the more used entry and belongs at the top of the cards, although it
    // was added after Beta.
    seed.exec(u"update public.addresses set usage_count = 5 where id = $1"_qs, Json::array({alpha.toStdString()}));
    seed.exec(u"insert into public.customers (company_id, name) values ($1, 'C')"_qs, Json::array({companyId.toStdString()}));

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto window = testing::makeWindow(QSize(420, 760), language);
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, window.get());
            AddressBookScreen* screen = open(window.get(), 420);
            ASSERT_TRUE(eventually([&] { return screen->currentLayout() == AddressBookLayout::compact; }));
            // Counts the cards of the shown list that are not hidden; without a shown list the
            // count is 0, so the wait below simply goes on.
            const auto visibleCards = [&] {
                int n = 0;
                if (ItemListView* list = shownList(window.get(), "addressCardList"))
                    for (int row = 0; row < list->model()->rowCount(); ++row)
                        n += list->isRowHidden(row) ? 0 : 1;
                return n;
            };
            // The cards that show an Open in Maps button.
            const auto mapsButtons = [&] {
                // The delegate paints the button and there is no widget to look for. An empty
                // rectangle for its area means the card has none.
                QList<QModelIndex> found;
                if (ItemListView* list = shownList(window.get(), "addressCardList"))
                    for (int row = 0; row < list->model()->rowCount(); ++row)
                        if (!list->areaRect(list->model()->index(row, 0), AddressCardDelegate::maps).isEmpty())
                            found << list->model()->index(row, 0);
                return found;
            };
            // The first frame's reload passes through loading; wait for the cards after it.
            ASSERT_TRUE(eventually([&] {
                auto* list = window->findChild<QWidget*>(u"addressCardList"_qs);
                return list && list->isVisible() && visibleCards() == 2
                    && account->read(addressListProvider).hasValue();
            }));
            refreshFromScope(window.get());
            // The picture is taken once the window has stopped changing, so it does not catch a
            // half-finished layout.
            EXPECT_TRUE(testing::untilStill(window.get()));
            EXPECT_TRUE(testing::saveThemedPicture(window.get(), u"address-book-compact"_qs, dark, language));
            // The search and the map link are checked once, in light English; the other three
            // rounds end with their picture.
            if (dark || language != Language::english)
                continue;
            auto* search = child<QLineEdit>(screen, "addressSearchField");
            QTest::keyClicks(search, u"nothing like it"_qs);
            ASSERT_TRUE(eventually([&] {
                auto* view = screen->findChild<QWidget*>(u"noSearchResultsView"_qs);
                return view && view->isVisible();
            }));
            // Open in Maps from a card uses the coordinates.
            search->clear();
            ASSERT_TRUE(eventually([&] { return mapsButtons().size() == 2; }));
            // The button is an area of the card, so the click names the row and the area. Both
            // entries carry the coordinates from `addEntry`, so either card would give the same
            // link.
            click(shownList(window.get(), "addressCardList"), mapsButtons().first(), AddressCardDelegate::maps);
            // `value(0)` yields an empty URL when nothing was opened, which fails the comparison
            // instead of reading past the end of the list.
            EXPECT_EQ(opener.opened.value(0).toString(), u"geo:42.697708,23.321868?q=42.697708,23.321868"_qs);
        }
    }
    // Puts back the light palette, since the last round left the application on the dark one.
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST_F(AddressBookScreenTest, CompactMapShowsPlacedEntriesKeepsItsCameraAndOpensDetails)
{
    const QString sofia = addEntry("Sofia Depot", "Sofia 1");
    const QString varna = addEntry("Varna Port", "Varna 2");
    // The two placed entries get round numbers with an easy mean: (44 + 42) / 2 = 43 for the
    // latitude and (27.5 + 23.5) / 2 = 25.5 for the longitude.
    seed.exec(u"update public.addresses set lat = 44, lng = 27.5 where id = $1"_qs, Json::array({varna.toStdString()}));
    seed.exec(u"update public.addresses set lat = 42, lng = 23.5 where id = $1"_qs, Json::array({sofia.toStdString()}));
    const QString unplaced = addEntry("Nowhere Ltd", "Unknown road");
    seed.exec(u"update public.addresses set lat = null, lng = null where id = $1"_qs, Json::array({unplaced.toStdString()}));
    // A latitude without a longitude is not a position, so this entry must be left off the map
    // just like the one with neither.
    const QString latOnly = addEntry("Half Placed", "Half road");
    seed.exec(u"update public.addresses set lng = null where id = $1"_qs, Json::array({latOnly.toStdString()}));

    auto window = testing::makeWindow(QSize(420, 760));
    AddressBookScreen* screen = open(window.get(), 420);
    ASSERT_TRUE(eventually([&] {
        auto* list = window->findChild<QWidget*>(u"addressCardList"_qs);
        return list && list->isVisible() && account->read(addressListProvider).hasValue();
    }));
    // From 360 px on: the two buttons, no overflow menu.
    EXPECT_TRUE(child(screen, "addressModeList")->isVisible());
    EXPECT_FALSE(child(screen, "addressModeMenu")->isVisible());
    click(child(screen, "addressModeMap"));
    auto* view = child<AddressMapView>(screen, "addressMapView");
    ASSERT_TRUE(view->isVisible() && view->showsMap());
    TileMapWidget* map = view->map();
    // Only the entries with both coordinates, centred on their mean at zoom 6.
    ASSERT_EQ(map->markers().size(), 2);
    EXPECT_NEAR(map->center().lat, 43, 1e-9);
    EXPECT_NEAR(map->center().lng, 25.5, 1e-9);
    EXPECT_DOUBLE_EQ(map->zoom(), 6);
    // Tiles come from the tile setting's server, named as the application.
    ASSERT_TRUE(tilesFake.tilesServed() > 0 || eventually([&] { return tilesFake.tilesServed() > 0; }));

    // A marker opens the details sheet of its entry.
    const QPointF at = map->toScreen({44, 27.5});
    // A press and a release at the same point make a tap. The event's held buttons include the
    // left one on the press and none on the release, as in real input.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, map->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map, &event);
    }
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"addressDetailsSheet"_qs) != nullptr; }));
    auto* sheet = window->findChild<AppBottomSheet*>(u"addressDetailsSheet"_qs);
    EXPECT_FALSE(sheet->findChildren<QLabel*>().isEmpty());
    // The address is looked for in all labels of the sheet, so the check does not depend on which
    // label holds it, and it tells Varna's sheet from Sofia's.
    bool namesVarna = false;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        namesVarna = namesVarna || label->text().contains(u"Varna 2"_qs);
    EXPECT_TRUE(namesVarna);
    sheet->dismiss();

    // The user's camera stays while the search changes the markers.
    map->setCamera({43.5, 26}, 8);
    auto* search = child<QLineEdit>(screen, "addressSearchField");
    QTest::keyClicks(search, u"varna"_qs);
    ASSERT_TRUE(eventually([&] { return map->markers().size() == 1; }));
    EXPECT_NEAR(map->center().lng, 26, 1e-9);
    EXPECT_DOUBLE_EQ(map->zoom(), 8);
    // Shown entries without coordinates: the no-coordinates view; no match: the no-results view.
    search->clear();
    // "Half" finds the entry that has a latitude only: there is a match, but nothing to place on
    // the map.
    QTest::keyClicks(search, u"Half"_qs);
    ASSERT_TRUE(eventually([&] {
        auto* none = screen->findChild<QWidget*>(u"noMappedAddressesView"_qs);
        return none && none->isVisible();
    }));
    // The text grows to "Half and nothing", which matches no entry, so the view changes from no
    // coordinates to no results.
    QTest::keyClicks(search, u" and nothing"_qs);
    ASSERT_TRUE(eventually([&] {
        auto* none = screen->findChild<QWidget*>(u"noSearchResultsView"_qs);
        return none && none->isVisible();
    }));
    search->clear();
    // Leaving map mode and coming back places the camera anew.
    click(child(screen, "addressModeList"));
    ASSERT_TRUE(eventually([&] { return !view->isVisible(); }));
    click(child(screen, "addressModeMap"));
    ASSERT_TRUE(eventually([&] { return view->isVisible(); }));
    // The camera is back at the mean of the two placed entries and zoom 6, not at the position set
    // by hand before.
    EXPECT_NEAR(map->center().lat, 43, 1e-9);
    EXPECT_DOUBLE_EQ(map->zoom(), 6);

    // Below 360 px the mode is a label and the overflow menu chooses it.
    window->resize(359, 760);
    ASSERT_TRUE(eventually([&] { return child(screen, "addressModeMenu")->isVisible(); }));
    EXPECT_FALSE(child(screen, "addressModeList")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "addressModeLabel")->text(), u"Map"_qs);
    auto* menu = child<QMenu>(screen, "addressModeMenuList");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(1)->font().bold()) << "the current mode stands out";
    // The action is triggered directly, without opening the menu. Action 0 is the list and action
    // 1 the map, which is why the bold one above is at index 1.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(child<QLabel>(screen, "addressModeLabel")->text(), u"List"_qs);
    EXPECT_FALSE(view->isVisible());
    window->resize(360, 760);
    ASSERT_TRUE(eventually([&] { return child(screen, "addressModeList")->isVisible(); }));
    EXPECT_FALSE(child(screen, "addressModeMenu")->isVisible());
    EXPECT_FALSE(child(screen, "addressModeLabel")->isVisible());
}

TEST_F(AddressBookScreenTest, CompactMapPicturesInBothThemesAndLanguages)
{
    const QString sofia = addEntry("Sofia Depot", "Sofia 1");
    const QString varna = addEntry("Varna Port", "Varna 2");
    seed.exec(u"update public.addresses set lat = 43.2, lng = 27.91 where id = $1"_qs, Json::array({varna.toStdString()}));
    const QString plovdiv = addEntry("Plovdiv Hall", "Plovdiv 3");
    seed.exec(u"update public.addresses set lat = 42.15, lng = 24.75 where id = $1"_qs, Json::array({plovdiv.toStdString()}));
    // The tile source is read from `app`, not from `account` or a window, so every window of the
    // loops draws from the same source and its cache.
    MapTileSource& tiles = app->read(mapTileSourceProvider);
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            for (int width : {420, 340}) {
                // Keeps the narrow width where dark and Bulgarian are both true or both false.
                // With the four wide pictures that makes six in all.
                if (width == 340 && dark != (language == Language::bulgarian))
                    continue; // the narrow form twice: light English and dark Bulgarian
                auto window = testing::makeWindow(QSize(width, 760), language);
                const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
                QApplication::setPalette(theme.qpalette());
                applyTheme(theme, window.get());
                AddressBookScreen* screen = open(window.get(), width);
                ASSERT_TRUE(eventually([&] {
                    auto* list = window->findChild<QWidget*>(u"addressCardList"_qs);
                    return list && list->isVisible() && account->read(addressListProvider).hasValue();
                }));
                auto* compact = window->findChild<CompactAddressBookScreen*>();
                ASSERT_NE(compact, nullptr);
                // The mode is set on the page itself because the mode buttons are hidden in the
                // narrow form; this way works for both widths.
                compact->setMapMode(true);
                refreshFromScope(window.get());
                // No tile may be running or waiting, or the picture would have gaps. The check for
                // cached tiles keeps the first round from passing before a tile has been asked
                // for.
                ASSERT_TRUE(eventually([&] {
                    return child(screen, "addressMapView")->isVisible() && tiles.runningCount() == 0
                        && tiles.waitingCount() == 0 && tiles.cachedCount() > 0;
                }));
                // The posted layouts are done before the picture.
                EXPECT_TRUE(testing::untilStill(window.get()));
                // The names come out as "address-book-map-narrow-light-en.png" or
                // "address-book-map-dark-bg.png", so no round overwrites another's picture.
                const QString file = QStringLiteral("address-book-map-%1%2-%3.png")
                                         .arg(width < CompactAddressBookScreen::kNarrowBelow ? u"narrow-"_qs : QString(),
                                              dark ? u"dark"_qs : u"light"_qs,
                                              language == Language::english ? u"en"_qs : u"bg"_qs);
                EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(file)));
            }
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST_F(AddressBookScreenTest, EditorPicturesInBothThemesAndLanguages)
{
    testing::ensureFonts();
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto window = testing::makeWindow(QSize(1000, 760), language);
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, window.get());
            AddressBookScreen* screen = open(window.get(), 1000);
            click(child<QPushButton>(screen, "addressBookAdd"));
            AddressEditorDialog* editor = nullptr;
            ASSERT_TRUE(eventually([&] { return (editor = window->findChild<AddressEditorDialog*>()) && editor->isVisible(); }));
            // Stillness is awaited for the editor itself, as it is the dialog and not the window
            // behind it that goes into the picture.
            EXPECT_TRUE(testing::untilStill(editor));
            EXPECT_TRUE(testing::saveThemedPicture(editor, u"address-editor"_qs, dark, language));
            // The dialog is closed before its window goes out of scope at the end of the round.
            editor->reject();
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane
