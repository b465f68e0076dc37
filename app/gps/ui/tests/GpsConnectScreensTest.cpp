// The GPS connect pages as the module builds them for a signed-in owner of the real local backend,
// with the providers' fakes behind the clients and the backend's functions: signing in with
// Remember, the field checks and the remembered logins, the error box for a rejected login and a
// provider failure, a secret store that refuses, the wizard over two providers with the Eurowag
// provisioning (and its deletion when the sign-in fails), the add-connection dialog, and the
// accounts dialog's enable/disable, disconnect and disconnect all.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/shell/RouteTable.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageContext.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "db/PgConnection.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "gps/GpsModule.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/providers/GpsServiceSettings.h"
#include "gps/ui/GpsAccountsDialog.h"
#include "gps/ui/GpsConnectScreens.h"
#include "gps/ui/GpsFleetMatchReview.h"
#include "gps/ui/GpsGeofencingEditors.h"
#include "gps/ui/GpsGeofencingIntegrations.h"
#include "gps/ui/GpsVehiclePicker.h"
#include "fleet/ui/TruckGpsLinkPanel.h"
#include "domain/fleet/FleetLiveLists.h"
#include "gps/tests/GpsProviderWorld.h"
#include "gps/tests/GpsScreenContainers.h"
#include "testing/FakeHttpServer.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/EurowagFake.h"
#include "testing/fakes/RangeGpsFake.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::HttpAnswer;

using ProviderWorld = testing::GpsProviderWorld;

// Returns a reference, so an Owner doesn't own the providers' fakes. Their request logs and queued
// answers belong to that world and not to one test, which is why a test that counts requests
// compares a count taken before a step with one taken after it.
ProviderWorld& world()
{
    return ProviderWorld::shared();
}

// A secure storage that refuses to keep GPS passwords (the session's own keys still work).
class RefusingSecureStore final : public SecureKeyValueStore {
public:
    // On by default, but Owner's constructor turns it off, so a test that wants the refusal sets
    // it again after it has built its Owner.
    bool refuse = true;
    // Reading is not refused, whatever the flag says: a value kept while writing worked can still
    // be read later.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto reading = m_values.read(std::move(key));
        co_return co_await std::move(reading);
    }
    // The refusal covers keys that start with the credential prefix and lets others through to the
    // memory store, so the session can be kept while a password can't. The throw happens inside
    // the coroutine, so the caller meets it where it awaits the task. The key has to be tested
    // before the next step moves it away.
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (refuse && key.startsWith(u"gps_v2_cred."_s))
            throw std::runtime_error("secure storage unavailable");
        auto writing = m_values.write(std::move(key), std::move(value));
        co_await std::move(writing);
    }
    // Removing works even while writes are refused, so credentials can still be deleted.
    QCoro::Task<bool> remove(QString key) override
    {
        auto removing = m_values.remove(std::move(key));
        co_return co_await std::move(removing);
    }

private:
    MemorySecureKeyValueStore m_values;
};

// An owner of a new company in the containers the application builds with the GPS module.
struct Owner {
    // The members are built from top to bottom and destroyed in reverse, and later ones use
    // earlier ones: the company comes from the seed, and the owner's id needs both the client and
    // the company. At the end the window goes first with the pages in it, then the account
    // container, then the app container, and last the client and stores they were built on. Keep
    // this order when adding a member.
    ProviderWorld& providers = world();
    testing::AccountSeed seed;
    QString company = seed.createCompany(u"GPS connect"_s);
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    // Signs the new member in on this very client, so the app container built on it below acts for
    // a signed-in owner. The id returned is also the one the account container is made for.
    QString ownerId = seed.signInMember(*client, company, u"gps-connect-owner"_s);
    testing::TestEncryption encryption;
    testing::MemoryPreferenceStore preferences;
    RefusingSecureStore secrets;
    AppModules modules;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    // A plain pointer that is not deleted here; the host is constructed on the window. It is still
    // readable after the account container has gone, which the test that ends an account during a
    // connect relies on.
    MessageHost* messages = nullptr;
    // Collects the locations the pages ask for, in order. No navigation really takes place, so a
    // page stays where it is after a successful connect. Tests compare the whole list, so a page
    // that navigates twice fails them; a test that had earlier visits clears the list first.
    QStringList visited;

    // The module has to be registered before the overrides are made, because they are built from
    // the registered modules. The app container must exist before the account container, which is
    // built on it, and the window before the message host.
    explicit Owner(Language language = Language::english)
    {
        secrets.refuse = false;
        registerGpsModule(modules);
        std::vector<ProviderOverride> overrides = testing::gpsScreenAppOverrides(modules, *client, encryption, preferences, secrets);
        // Sends the RangeGPS and AdvanceGPS clients to the hosts of the fakes. It is added to the
        // list before the container takes the list over; once the overrides have been moved,
        // adding one has no effect on the container.
        overrides.push_back(gpsServiceSettingsProvider.overrideWithValue(
            GpsServiceSettings{providers.range.host(), std::nullopt, providers.advance.host(), std::nullopt}));
        app = std::make_unique<ProviderContainer>(std::move(overrides), testing::systemClock());
        account = testing::gpsScreenAccount(*app, ownerId, company);
        testing::ensureFonts();
        window = testing::makeWindow(QSize(1100, 900), language);
        messages = new MessageHost(window.get(), testing::systemClock());
        window->show();
    }

    // Gives the tests the concrete registry, whose store, parked clients and stored accounts they
    // look into. The cast is to a reference, so another implementation behind the provider ends in
    // std::bad_cast and not in a null pointer.
    ScopedGpsAccountRegistry& registry()
    {
        return dynamic_cast<ScopedGpsAccountRegistry&>(account->read(gpsAccountRegistryProvider));
    }
    // Read from the account container at each call, so it must not be called once a test has reset
    // that container. The state it gives through data() can be null, as the test of failing
    // sign-ins allows for.
    GpsLiveController& controller() { return account->read(gpsLiveControllerProvider); }

    // The context holds plain pointers to the two containers and a lambda over this Owner, so it
    // may be used no longer than the Owner lives. The second argument of navigate is dropped: the
    // tests look at where a page goes, not how.
    PageContext pageContext()
    {
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        context.navigate = [this](const QString& to, bool) { visited.append(to); };
        return context;
    }

    // The RangeGPS sign-in page that "/gps" offers a company without accounts, in the window.
    QWidget* connectPage()
    {
        QWidget* built = makeGpsSignInScreen(pageContext(), GpsProvider::rangeGps, false);
        // The window becomes the page's owner and deletes it unless a test does so first. Giving a
        // widget a new parent hides it, so show() has to come after this. No layout places the
        // page, hence the explicit size. A page opened earlier stays in the window beneath the new
        // one until it is deleted.
        built->setParent(window.get());
        built->resize(window->size());
        built->show();
        return built;
    }

    // The module's page of `location`, in the window.
    QWidget* open(const QString& pattern, const QString& location, std::any extra = {}, QHash<QString, QString> parameters = {})
    {
        // The page is found by `pattern`, while `location` is what it is told it was opened at.
        // Path parameters are not worked out from the two: for "/gps/login/:provider" opened at
        // "/gps/login/Eurowag" the caller also has to pass provider = "Eurowag". `extra` carries
        // whatever the route expects, such as the wizard's QStringList of provider names.
        PageContext context = pageContext();
        RouterState state;
        state.location = RouteLocation::parse(location);
        state.extra = std::move(extra);
        state.pathParameters = std::move(parameters);
        const AppModules::Page* page = modules.page(pattern);
        EXPECT_NE(page, nullptr);
        QWidget* built = page->build(context, state);
        built->setParent(window.get());
        built->resize(window->size());
        built->show();
        return built;
    }
};

// Replaces what the field holds, as a user would: everything is selected first, so the typed keys
// overwrite it and a second attempt on the same form doesn't append. An empty `text` sends no keys
// and leaves the field as it was. A missing field ends this helper only; the calling test goes on
// with the failure recorded.
void type(QWidget* root, const QString& name, const QString& text)
{
    auto* field = root->findChild<QLineEdit*>(name);
    ASSERT_NE(field, nullptr) << name.toStdString();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// An error label that is absent and one that is hidden both give an empty string, so isEmpty()
// means that the user sees no error. The page itself has to be visible too, since a label in a
// hidden page doesn't count as visible.
QString shownError(QWidget* root)
{
    auto* error = root->findChild<QLabel*>(u"gpsSignInError"_s);
    return error && error->isVisible() ? error->text() : QString();
}

// Several labels share the one object name, and hidden ones are left out because a field without
// an error may still have its label. The texts come in the order of the widget tree, so comparing
// with a list also checks which field's message comes first.
QStringList fieldErrors(QWidget* root)
{
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>(u"gpsFieldError"_s))
        if (label->isVisible())
            out.append(label->text());
    return out;
}

// Null while a page has no form, which the entry page's test uses both ways: it waits for a form
// to appear and later checks that there is none. Tests look it up anew at each poll instead of
// keeping the pointer.
GpsSignInForm* formOf(QWidget* root)
{
    return root->findChild<GpsSignInForm*>(u"gpsSignInForm"_s);
}

TEST(GpsConnectPages, TheConnectPageSignsInWithRememberAndTheAccountGoesLive)
{
    Owner owner;
    QWidget* page = owner.connectPage();
    testing::saveThemedPictures(owner.window.get(), u"gps-connect-page"_s);

    // Nothing typed: the two field messages, nothing sent.
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    // Both fields are reported at one press, not just the first one that is empty.
    EXPECT_EQ(fieldErrors(page), (QStringList{u"Please enter your username"_s, u"Please enter your password"_s}));
    EXPECT_TRUE(owner.controller().data()->enabledAccounts.isEmpty());

    // The blanks around the name are deliberate input: the account is expected further down as
    // "fleet-range", so the form has to trim the username before it signs in.
    type(page, u"gps-username-rangeGps"_s, u"  fleet-range "_s);
    type(page, u"gps-password-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kPassword));
    // The mode is checked because text() returns the real password in either mode and would not
    // show whether it is masked on screen.
    EXPECT_EQ(page->findChild<QLineEdit*>(u"gps-password-rangeGps"_s)->echoMode(), QLineEdit::Password);
    type(page, u"gps-label-rangeGps"_s, u"Main fleet"_s);
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    // Read right after the press, before the wait below: the button shows the running sign-in at
    // once, not when the provider answers.
    EXPECT_EQ(testing::child<QPushButton>(page, "gps-connect-submit")->text(), u"Connecting..."_s);
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }, 20000));
    EXPECT_EQ(owner.visited, QStringList{u"/gps/dashboard"_s});
    const GpsLiveState* live = owner.controller().data();
    ASSERT_EQ(live->enabledAccounts.size(), 1);
    // A copy, not a reference: the second connect below changes the controller's state, and the id
    // kept here is compared with the one found afterwards.
    const GpsAccount connected = live->enabledAccounts[0];
    EXPECT_EQ(connected.username, u"fleet-range"_s);
    EXPECT_EQ(connected.label, u"Main fleet"_s);
    EXPECT_TRUE(owner.registry().hasClientForAccount(connected.id));
    // Remembered: stored with its password and signed in again by the next registry.
    EXPECT_EQ(testing::runTask(owner.registry().rememberedAccounts()).size(), 1);

    // A second page fills itself from the remembered login; connecting again reuses the account id.
    QWidget* again = owner.connectPage();
    // The stored login is filled in after the page is already shown, so the test has to wait for
    // it. Nothing is typed on this page; the press below signs in with the filled values.
    ASSERT_TRUE(testing::eventually([&] {
        return again->findChild<QLineEdit*>(u"gps-password-rangeGps"_s)->text() == QString::fromLatin1(testing::RangeGpsFake::kPassword);
    }));
    EXPECT_EQ(again->findChild<QLineEdit*>(u"gps-username-rangeGps"_s)->text(), u"fleet-range"_s);
    testing::click(testing::child<QPushButton>(again, "gps-connect-submit"));
    ASSERT_TRUE(testing::eventually([&] { return owner.visited.size() == 2; }, 20000));
    // Still one account after two connects: the same login at the same provider must not be added
    // a second time. The id check below would also fail if the old account had been replaced by a
    // new one.
    ASSERT_EQ(owner.controller().data()->enabledAccounts.size(), 1);
    EXPECT_EQ(owner.controller().data()->enabledAccounts[0].id, connected.id);

    // The page goes: its secrets go with it.
    QPointer<QLineEdit> secret = again->findChild<QLineEdit*>(u"gps-password-rangeGps"_s);
    // A QPointer turns null when its object is destroyed, so the check below proves that the
    // password field was really deleted with the page and not merely hidden.
    delete again;
    EXPECT_TRUE(secret.isNull());
}

// "/gps" first checks the saved connections; without an account it then offers the three
// providers' sign-in, whose connection leads to the dashboard once; with an account it goes to the
// dashboard by itself, once.
TEST(GpsEntryScreen, ChecksTheSavedConnectionsThenOffersTheSignInOrGoesToTheDashboard)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps"_s, u"/gps"_s);
    auto* checking = testing::child(page, "gpsEntryChecking");
    EXPECT_TRUE(checking->isVisible());
    EXPECT_EQ(testing::child<QLabel>(page, "gpsEntryCheckingText")->text(), u"Checking saved GPS connections…"_s);
    testing::saveThemedPictures(owner.window.get(), u"gps-entry-checking"_s);
    // The form is missing while the check runs, so its existence is tested before its visibility.
    // The same poll would otherwise call through a null pointer.
    ASSERT_TRUE(testing::eventually([&] { return formOf(page) && formOf(page)->isVisible(); }, 20000));
    EXPECT_FALSE(checking->isVisible());
    EXPECT_TRUE(owner.visited.isEmpty());
    for (const char* tile : {"gps-provider-rangeGps", "gps-provider-advanceGps", "gps-provider-eurowag"})
        EXPECT_NE(page->findChild<QPushButton*>(QString::fromLatin1(tile)), nullptr) << tile;

    type(page, u"gps-username-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kUser));
    type(page, u"gps-password-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kPassword));
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    // Waiting for the first visit alone would end too early to notice a second one. The test
    // therefore also waits until the form is idle and then handles the pending events, so that a
    // repeated navigation would already be in the list it compares.
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty() && !formOf(page)->busy(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.visited, QStringList{u"/gps/dashboard"_s});
    delete page;

    // The owner now has a connected account from the first half, so the same route takes its other
    // path. The list is emptied so that the one visit expected below can only come from this
    // second page.
    owner.visited.clear();
    page = owner.open(u"/gps"_s, u"/gps"_s);
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.visited, QStringList{u"/gps/dashboard"_s});
    // The form must not have been built at all, not just be hidden: the lookup finds hidden
    // widgets too.
    EXPECT_EQ(formOf(page), nullptr) << "an account's company is not offered the sign-in";
    delete page;
}

TEST(GpsConnectPages, RejectedAndFailingSignInsShowTheErrorBox)
{
    Owner owner;
    QWidget* page = owner.connectPage();
    struct Case {
        const char* name;
        QList<HttpAnswer> answers;
        const char* password;
    };
    // The first case queues no answer and lets the fake itself judge a wrong password; the second
    // types the right password but has a 503 queued. The user must read the same text in both, so
    // the box gives no hint which of the two happened.
    const QList<Case> cases{
        {"rejected login", {}, "wrong"},
        {"provider 5xx", {HttpAnswer::empty(503)},
            testing::RangeGpsFake::kPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before the press, since the request goes out during the sign-in. The list is
        // empty for the rejected login, which leaves that request to the fake's normal handling.
        owner.providers.range.queueDevices(c.answers);
        type(page, u"gps-username-rangeGps"_s, u"fleet-range"_s);
        type(page, u"gps-password-rangeGps"_s, QString::fromLatin1(c.password));
        testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
        // A failed sign-in visits nothing, so the end of the busy state is the one sign to wait
        // for here.
        ASSERT_TRUE(testing::eventually([&] { return !formOf(page)->busy(); }, 30000));
        EXPECT_EQ(shownError(page), u"Couldn't connect. Check your connection and sign-in details, then try again."_s);
        // The typed password never reaches the error.
        EXPECT_FALSE(shownError(page).contains(QString::fromLatin1(c.password)));
        EXPECT_TRUE(owner.visited.isEmpty());
        // The controller may not have any state yet when no account was connected; that counts as
        // having no enabled account.
        EXPECT_TRUE(owner.controller().data() == nullptr || owner.controller().data()->enabledAccounts.isEmpty());
    }
    testing::saveThemedPictures(owner.window.get(), u"gps-connect-page-error"_s);
}

TEST(GpsConnectPages, ARefusingSecretStoreStillConnectsAndOffersARetry)
{
    Owner owner;
    // Set after the Owner is built, because its constructor switches the refusal off. From here on
    // the sign-in works as usual and just the saving of the password fails, which must not cost
    // the user the connection.
    owner.secrets.refuse = true;
    QWidget* page = owner.connectPage();
    type(page, u"gps-username-rangeGps"_s, u"fleet-range"_s);
    type(page, u"gps-password-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kPassword));
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }, 20000));
    EXPECT_EQ(owner.messages->currentText(),
        u"Login succeeded for this session. Your password could not be saved securely. Retry Remember login when secure storage is available."_s);
    EXPECT_EQ(owner.controller().data()->enabledAccounts.size(), 1);
    // Retry once the storage works again.
    owner.secrets.refuse = false;
    // Looked up by type alone, as the button has no name used here; it is the first button inside
    // the message host, and its text is checked below to be sure it is the right one.
    auto* retry = owner.messages->findChild<QPushButton*>();
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), u"Retry"_s);
    testing::click(retry);
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == u"Login saved securely."_s; }));
    // The password was refused at first, so one remembered account here shows that the retry
    // really stored it and didn't merely change the message.
    EXPECT_EQ(testing::runTask(owner.registry().rememberedAccounts()).size(), 1);
}

// Signs `username` in at RangeGPS on a fresh connect page with Remember on.
void connectOnPage(Owner& owner, const char* username, const char* password)
{
    // The number of visits so far is kept so the helper also works on an Owner that already has
    // some: with one visit before, it waits for the second. The visit it causes stays in the list,
    // so callers that check visits clear it afterwards.
    const int before = int(owner.visited.size());
    QWidget* page = owner.connectPage();
    type(page, u"gps-username-rangeGps"_s, QString::fromLatin1(username));
    type(page, u"gps-password-rangeGps"_s, QString::fromLatin1(password));
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    ASSERT_TRUE(testing::eventually([&] { return owner.visited.size() > before; }, 20000));
    // Removes the page so that its form and dialogs are not in the window when the test opens
    // another one. If the connect fails, only this helper ends early; callers notice it by the
    // missing account.
    delete page;
}

// The dialog of that kind and name once it is shown; a failure names it when none comes.
template<typename T>
T* shownDialog(const char* name)
{
    // A function that returns a value can't use ASSERT, so a dialog that doesn't come is reported
    // and returned as null. Callers have to check the pointer before they use it.
    T* found = testing::eventuallyShown<T>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The accounts dialog the page's menu opened, once it is shown.
GpsAccountsDialog* openAccountsDialog(QWidget* page)
{
    // The menu's entries are matched by object name and not by text, so the helper works in any
    // language. The action is triggered directly, without opening the menu.
    auto* more = page->findChild<QToolButton*>(u"gpsPageMore"_s);
    EXPECT_NE(more, nullptr);
    for (QAction* entry : more->menu()->actions())
        if (entry->objectName() == u"accounts"_s)
            entry->trigger();
    // The dialog is searched for again at each poll, since it may not exist yet right after the
    // entry was triggered. It is looked for below `page`, so a dialog belonging to another page is
    // not picked up.
    GpsAccountsDialog* dialog = nullptr;
    EXPECT_TRUE(testing::eventually([&] {
        dialog = page->findChild<GpsAccountsDialog*>(u"gpsAccountsDialog"_s);
        return dialog && dialog->isVisible();
    }));
    return dialog;
}

// Counts the requests for the device list, the request with which a RangeGPS sign-in begins. The
// count covers whatever the log holds, so it is useful as a difference: equal counts before and
// after a step mean that the step made no such request.
int rangeLogins(Owner& owner)
{
    int logins = 0;
    for (const QString& request : owner.providers.range.requestLog())
        if (request.contains(u"/devices"_s))
            ++logins;
    return logins;
}

TEST(GpsAccountsDialog, RowsSwitchAccountsOnceEachAndTheLastDisconnectLeadsToTheEntryPage)
{
    Owner owner;
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    // value(0) gives a default account when the list is empty, so a failed connect shows up as an
    // empty id in the check below and not as an access beyond the list.
    const QString id = owner.controller().data()->enabledAccounts.value(0).id;
    ASSERT_FALSE(id.isEmpty());
    owner.visited.clear();
    QWidget* page = owner.connectPage();
    GpsAccountsDialog* dialog = openAccountsDialog(page);
    ASSERT_NE(dialog, nullptr);
    auto* toggle = dialog->findChild<QPushButton*>(u"gps-toggle-"_s + id);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), u"Disable"_s);
    ASSERT_NE(dialog->findChild<QPushButton*>(u"gps-disconnect-"_s + id), nullptr);
    ASSERT_NE(dialog->findChild<QToolButton*>(u"gps-connections-more"_s), nullptr);
    testing::saveThemedPictures(dialog, u"gps-accounts-dialog"_s);

    // Off: the client is parked; on again: reused, no new sign-in at the provider.
    testing::click(toggle);
    // The button is disabled while the update runs and changes its text once the update succeeded.
    // Waiting for both avoids pressing it again too early, when the press would do nothing.
    ASSERT_TRUE(testing::eventually([&] { return toggle->isEnabled() && toggle->text() == u"Enable"_s; }, 20000));
    EXPECT_FALSE(owner.registry().hasClientForAccount(id));
    EXPECT_EQ(owner.controller().data()->disabledAccounts.size(), 1);
    testing::saveThemedPictures(dialog, u"gps-accounts-dialog-disabled"_s);
    // Taken while the account is off, just before it is switched on again, so the comparison below
    // covers exactly that one step.
    const int logins = rangeLogins(owner);
    testing::click(toggle);
    ASSERT_TRUE(testing::eventually([&] { return toggle->isEnabled() && toggle->text() == u"Disable"_s; }, 20000));
    EXPECT_TRUE(owner.registry().hasClientForAccount(id));
    EXPECT_EQ(rangeLogins(owner), logins); // the parked client's session, no new sign-in

    // A failed switch keeps the flag and shows the reconnect text; its reason stays out.
    testing::click(toggle);
    ASSERT_TRUE(testing::eventually([&] { return toggle->isEnabled() && toggle->text() == u"Enable"_s; }, 20000));
    // Both ways back have to be closed for the switch to fail. With the parked client still there
    // it would be reused, as shown above, and with the stored credentials still there a new
    // sign-in would be possible.
    owner.registry().forgetClient(id);
    testing::runTask(owner.registry().store().deleteCredentials(id));
    testing::click(toggle);
    auto* error = dialog->findChild<QLabel*>(u"gpsAccountError"_s);
    // The label is there before the failure but hidden, so the wait is for it to be visible. The
    // text of the button can't serve as the sign here, because a failure leaves it at "Enable".
    ASSERT_TRUE(testing::eventually([&] { return toggle->isEnabled() && error->isVisible(); }, 20000));
    EXPECT_EQ(error->text(), u"Could not update this GPS account. Reconnect it if its saved login is unavailable or expired."_s);
    EXPECT_EQ(toggle->text(), u"Enable"_s);
    testing::saveThemedPictures(dialog, u"gps-accounts-dialog-failed"_s);

    // Disconnect closes the dialog first; with no account left the page goes to "/gps".
    testing::click(dialog->findChild<QPushButton*>(u"gps-disconnect-"_s + id));
    // The account is disabled at this point, so this also covers removing one that has no live
    // client. Both lists have to be empty afterwards: an account left among the disabled ones
    // would still count as a connection.
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }, 20000));
    EXPECT_EQ(owner.visited, QStringList{u"/gps"_s});
    EXPECT_TRUE(owner.controller().data()->enabledAccounts.isEmpty());
    EXPECT_TRUE(owner.controller().data()->disabledAccounts.isEmpty());
}

TEST(GpsAccountsDialog, DisconnectAllTurnsTheAutomaticSignInOff)
{
    Owner owner;
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    owner.visited.clear();
    QWidget* page = owner.connectPage();
    GpsAccountsDialog* dialog = openAccountsDialog(page);
    ASSERT_NE(dialog, nullptr);
    // "Add GPS" closes the accounts dialog and opens the add-connection dialog, fields empty.
    const QPointer<GpsAccountsDialog> accounts(dialog);
    testing::click(testing::child<QPushButton>(dialog, "gps-accounts-add"));
    // The new dialog is waited for before the old one is examined. The old one may then be hidden
    // or already deleted, and the QPointer taken above makes both cases safe to ask about.
    auto* adding = shownDialog<QDialog>("gpsAddConnectionDialog");
    ASSERT_NE(adding, nullptr);
    EXPECT_TRUE(accounts.isNull() || !accounts->isVisible());
    // There is a remembered RangeGPS login at this point, and the connect page would fill it in.
    // This dialog is for adding another connection, so it must not.
    EXPECT_EQ(adding->findChild<QLineEdit*>(u"gps-username-rangeGps"_s)->text(), QString());
    const QPointer<QDialog> added(adding);
    testing::click(testing::child<QToolButton>(adding, "gpsAddConnectionClose"));
    ASSERT_TRUE(testing::eventually([&] { return added.isNull() || !added->isVisible(); }));
    // Closing the dialog without connecting must not send the user anywhere. It also leaves the
    // list empty for the visit checked after "Disconnect all".
    EXPECT_TRUE(owner.visited.isEmpty());
    // Opened again and assigned anew, because the earlier dialog closed when "Add GPS" was pressed
    // and its pointer may no longer be valid.
    dialog = openAccountsDialog(page);
    ASSERT_NE(dialog, nullptr);
    auto* more = dialog->findChild<QToolButton*>(u"gps-connections-more"_s);
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->menu()->actions().size(), 1);
    EXPECT_EQ(more->menu()->actions()[0]->text(), u"Disconnect all"_s);
    more->menu()->actions()[0]->trigger();
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }, 20000));
    EXPECT_EQ(owner.visited, QStringList{u"/gps"_s});
    EXPECT_FALSE(owner.registry().hasSignedInAccounts());
    // Disconnecting must outlast this session: without this flag the login that is still stored,
    // checked below, could be signed in again the next time the connections are restored.
    EXPECT_TRUE(testing::runTask(owner.registry().store().isAutoLoginDisabled()));
    // The stored account and password stay for the next connect.
    EXPECT_EQ(testing::runTask(owner.registry().storedAccounts()).size(), 1);
}

// Counts the company's Eurowag logins in the database itself, not in what the client believes. A
// query that gives no value becomes -1, so it can't be mistaken for the 0 that means the login was
// deleted.
int eurowagLogins(Owner& owner)
{
    return int(owner.seed.value(u"select count(*)::text from public.gps_geofence_accounts where company_id = $1 and provider = 'eurowag'"_s,
        Json::array({owner.company.toStdString()}))
                   .value_or(u"-1"_s)
                   .toInt());
}

// Takes the password as an argument so that one form can be tried with a wrong and then with the
// right one. The three fields are typed anew each time, replacing what was there.
void typeEurowag(QWidget* page, const QString& password)
{
    type(page, u"gps-username-eurowag"_s, QString::fromLatin1(testing::EurowagFake::kUser));
    type(page, u"gps-password-eurowag"_s, password);
    type(page, u"gps-customer-api-key"_s, QString::fromLatin1(testing::EurowagFake::kApiKey));
}

TEST(GpsConnectionWizard, ConnectsRangeGpsThenEurowagAndGoesToTheDashboard)
{
    Owner owner;
    // The names are passed in the reverse of the expected order, so a wizard that merely followed
    // the list would offer Eurowag first and fail the checks below.
    QWidget* page = owner.open(u"/gps/multi-login"_s, u"/gps/multi-login"_s, QStringList{u"Eurowag"_s, u"RangeGPS"_s});
    // Declared order: RangeGPS first, and only the named providers.
    EXPECT_NE(page->findChild<QPushButton*>(u"gps-provider-rangeGps"_s), nullptr);
    EXPECT_EQ(page->findChild<QPushButton*>(u"gps-provider-advanceGps"_s), nullptr);
    // The way out to the tracking is not offered while nothing is connected; it appears after the
    // first success, as checked further down.
    EXPECT_EQ(page->findChild<QPushButton*>(u"gpsWizardOpenTracking"_s), nullptr);
    type(page, u"gps-username-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kUser));
    type(page, u"gps-password-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kPassword));
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    ASSERT_TRUE(testing::eventuallyChild<QLabel>(page, "gpsWizardConnected", [](QLabel*) { return true; }, 20000));
    EXPECT_EQ(page->findChild<QLabel*>(u"gpsWizardConnected"_s)->text(), u"Successfully connected to RangeGPS"_s);
    EXPECT_TRUE(owner.visited.isEmpty());
    // The form now offers Eurowag only: its key field, no remember switch.
    ASSERT_TRUE(testing::eventually([&] {
        auto* tile = page->findChild<QPushButton*>(u"gps-provider-eurowag"_s);
        return tile && tile->isVisible() && !page->findChild<QPushButton*>(u"gps-provider-rangeGps"_s);
    }));
    EXPECT_NE(page->findChild<QPushButton*>(u"gpsWizardOpenTracking"_s), nullptr);
    EXPECT_EQ(page->findChild<QCheckBox*>(u"gps-remember-eurowag"_s), nullptr);
    // The key is required.
    type(page, u"gps-username-eurowag"_s, QString::fromLatin1(testing::EurowagFake::kUser));
    type(page, u"gps-password-eurowag"_s, QString::fromLatin1(testing::EurowagFake::kPassword));
    // The username and password are filled in and the key is left empty, so the one message
    // expected below can only be about the key.
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    EXPECT_EQ(fieldErrors(page), QStringList{u"Please enter the Eurowag Customer API key"_s});
    testing::saveThemedPictures(owner.window.get(), u"gps-connection-wizard"_s);
    // The lines of the accounts connected so far follow the language, as the form beside them does.
    AppStrings::setScope(owner.window.get(), Language::bulgarian);
    EXPECT_EQ(testing::child<QLabel>(page, "gpsWizardConnected")->text(), u"Успешно свързване с RangeGPS"_s);
    EXPECT_EQ(testing::child<QPushButton>(page, "gpsWizardOpenTracking")->text(), u"Отвори GPS проследяването"_s);
    // The message that is already on screen is translated too, without another press on the
    // button.
    EXPECT_EQ(fieldErrors(page), QStringList{u"Въведете клиентския API ключ на Eurowag"_s});
    // Back to English, since the texts compared in the rest of the test are the English ones.
    AppStrings::setScope(owner.window.get(), Language::english);
    EXPECT_EQ(testing::child<QLabel>(page, "gpsWizardConnected")->text(), u"Successfully connected to RangeGPS"_s);

    // A sign-in that Eurowag refuses: the account the function made for it is deleted again.
    typeEurowag(page, u"guess"_s);
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    // The error text has to be waited for along with the idle form, because a form that has not
    // started yet is idle as well. The long limit leaves room for creating the login, the refused
    // sign-in and the deletion.
    ASSERT_TRUE(testing::eventually([&] { return !formOf(page)->busy() && !shownError(page).isEmpty(); }, 30000));
    EXPECT_EQ(eurowagLogins(owner), 0);
    EXPECT_TRUE(owner.visited.isEmpty());

    // The same form is used again after the refusal. This covers that a failed attempt leaves
    // neither the form nor the backend in a state that blocks the next one.
    typeEurowag(page, QString::fromLatin1(testing::EurowagFake::kPassword));
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }, 30000));
    EXPECT_EQ(owner.visited, QStringList{u"/gps/dashboard"_s});
    EXPECT_EQ(eurowagLogins(owner), 1);
    QList<GpsProvider> providers;
    for (const GpsAccount& account : owner.controller().data()->enabledAccounts)
        providers.append(account.provider);
    // The RangeGPS account connected in the first step has to survive the failed Eurowag attempt
    // in between. The order is part of the check: the account connected first stands first.
    EXPECT_EQ(providers, (QList<GpsProvider>{GpsProvider::rangeGps, GpsProvider::eurowag}));
}

TEST(GpsConnectionWizard, FewerThanTwoProvidersShowTheSingleSignIn)
{
    Owner owner;
    // One known name leads to that provider's own sign-in, while an empty list and an unknown name
    // both fall back to RangeGPS.
    const QList<std::pair<QStringList, const char*>> cases{{QStringList{u"Eurowag"_s}, "gps-username-eurowag"},
        {QStringList{}, "gps-username-rangeGps"}, {QStringList{u"Navigator"_s}, "gps-username-rangeGps"}};
    for (const auto& [labels, field] : cases) {
        QWidget* page = owner.open(u"/gps/multi-login"_s, u"/gps/multi-login"_s, labels);
        auto* shown = page->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(shown, nullptr) << field;
        EXPECT_TRUE(shown->isVisible());
        // One tile, so the user can't change to another provider on this page. With the wizard
        // above, two names gave more than one step; here there is nothing to choose between.
        EXPECT_EQ(page->findChildren<GpsProviderTiles*>().value(0)->findChildren<QPushButton*>().size(), 1);
        delete page;
    }
}

// "/gps/login/:provider" opens the sign-in of the provider whose display name the parameter is,
// letter for letter, else RangeGPS's, as a page with the way back.
TEST(GpsConnectPages, TheLoginRouteOpensTheProviderOfItsExactNameElseRangeGps)
{
    Owner owner;
    // The pair "Eurowag" and "eurowag" tests the exact comparison: the second differs in one
    // letter's case and must already fall back to RangeGPS, just like a name that is not known at
    // all.
    const std::pair<const char*, const char*> cases[] = {{"Eurowag", "gps-username-eurowag"},
        {"AdvanceGPS", "gps-username-advanceGps"}, {"eurowag", "gps-username-rangeGps"}, {"Navigator", "gps-username-rangeGps"}};
    for (const auto& [provider, field] : cases) {
        SCOPED_TRACE(provider);
        const QString name = QString::fromLatin1(provider);
        // The name is given twice, in the location and as the path parameter, because open() does
        // not take the one out of the other.
        QWidget* page = owner.open(u"/gps/login/:provider"_s, u"/gps/login/"_s + name, {}, {{u"provider"_s, name}});
        auto* shown = page->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(page->findChildren<GpsProviderTiles*>().value(0)->findChildren<QPushButton*>().size(), 1);
        EXPECT_NE(page->findChild<QWidget*>(u"gpsConnectBack"_s), nullptr);
        if (name == u"Eurowag"_s)
            testing::saveThemedPictures(owner.window.get(), u"gps-login-provider-page"_s);
        delete page;
    }
}

// The connect page signing in to RangeGPS, whose list of devices answers after two seconds.
QWidget* startHeldConnect(Owner& owner)
{
    // The held answer has to be queued before the press that causes the request. The helper then
    // returns at once with the sign-in still running, which gives the caller about two seconds to
    // act in the middle of it.
    owner.providers.range.queueDevices({HttpAnswer::empty(200).after(2s)});
    QWidget* page = owner.connectPage();
    type(page, u"gps-username-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kUser));
    type(page, u"gps-password-rangeGps"_s, QString::fromLatin1(testing::RangeGpsFake::kPassword));
    testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
    return page;
}

TEST(GpsConnectPages, LeavingDuringAConnectEndsItSilently)
{
    Owner owner;
    QWidget* page = startHeldConnect(owner);
    // Makes sure that the connect is really under way. If it had already ended, deleting the page
    // would prove nothing about leaving during a connect.
    ASSERT_TRUE(formOf(page)->busy());
    delete page;
    // Past the provider's answer (held 2 s) to the sign-in that outlived its page: nothing may be
    // visited or said.
    QTest::qWait(3000);
    EXPECT_TRUE(owner.visited.isEmpty());
    EXPECT_EQ(owner.messages->currentText(), QString());
}

// A sign-out while a connect waits for the provider: the form (still shown) reads nothing of the
// ended account once the answer comes, and neither goes on nor says anything.
TEST(GpsConnectPages, AnAccountEndedDuringAConnectEndsItSilently)
{
    Owner owner;
    QWidget* page = startHeldConnect(owner);
    ASSERT_TRUE(formOf(page)->busy());
    // Destroys the account container under the running sign-in. From here on the test may not use
    // owner.controller() or owner.registry(), which read from it; the visits and the messages do
    // not depend on it.
    owner.account.reset();
    // The wait ends (the form is no longer busy) with the account gone.
    EXPECT_TRUE(testing::eventually([&] { return !formOf(page)->busy(); }, 10000));
    // The form was left in place, so unlike in the test above its code does run on when the answer
    // comes. It has to notice by itself that the account has ended.
    EXPECT_TRUE(owner.visited.isEmpty());
    EXPECT_EQ(owner.messages->currentText(), QString());
    EXPECT_TRUE(page->isVisible()) << "the page outlives its account";
    delete page;
}

TEST(AddGpsConnectionDialog, StartsEmptyAndClosesWithTheConnectedAccount)
{
    Owner owner;
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    QWidget* page = owner.connectPage();
    // The outer optional tells whether the dialog's task has finished, the inner one is what the
    // task returned. An empty outer value means that the dialog is still open, and the test waits
    // on that one first and then checks the inner.
    std::optional<std::optional<GpsAccount>> result;
    // A coroutine lambda reaches its captures through the lambda object itself, so the lambda must
    // live as long as the coroutine runs. That is why it has a name here and is not called as a
    // temporary.
    auto show = [&]() -> QCoro::Task<void> {
        auto showing = showAddGpsConnectionDialog(page, *owner.account);
        result = co_await std::move(showing);
    };
    // The call runs up to its first wait and so opens the dialog; the task is kept and not
    // awaited, because the test has to operate the dialog in the meantime. It finishes while the
    // waits below run the event loop.
    auto running = show();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        dialog = page->findChild<QDialog*>(u"gpsAddConnectionDialog"_s);
        return dialog && dialog->isVisible();
    }));
    // Time for the remembered login to be filled in: here it may not be. All three providers are offered.
    QTest::qWait(300);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(u"gps-username-rangeGps"_s)->text(), QString());
    EXPECT_NE(dialog->findChild<QPushButton*>(u"gps-provider-eurowag"_s), nullptr);
    testing::saveThemedPictures(dialog, u"gps-add-connection-dialog"_s);
    // The header's close icon and line under the title follow a switch of theme: they were drawn
    // once, in the light theme's colours, and the icon all but vanished on the dark ground.
    testing::inEveryThemeAndLanguage(dialog, [&](const QString& suffix) {
        // Lets the widgets handle the change of theme before their colours are read.
        QCoreApplication::processEvents();
        const ColorScheme& scheme = themeOf(dialog).scheme;
        // Compares the colour actually drawn in the icon with the current scheme, so an icon that
        // is still the picture made for the previous theme fails here.
        EXPECT_EQ(testing::iconInk(testing::child<QToolButton>(dialog, "gpsAddConnectionClose")->icon()),
            scheme.onSurface.rgb())
            << qPrintable(suffix);
        EXPECT_TRUE(testing::child<QLabel>(dialog, "gpsAddConnectionText")->styleSheet().contains(scheme.onSurfaceVariant.name()))
            << qPrintable(suffix);
    });
    // The header follows the language, as the form below it does.
    AppStrings::setScope(dialog, Language::bulgarian);
    EXPECT_EQ(testing::child<QLabel>(dialog, "gpsAddConnectionTitle")->text(), u"Добавяне на GPS връзка"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Добавяне на GPS връзка"_s);
    AppStrings::setScope(dialog, Language::english);
    EXPECT_EQ(testing::child<QLabel>(dialog, "gpsAddConnectionTitle")->text(), u"Add a GPS connection"_s);
    // Another provider than the one already connected, so the result can't be confused with the
    // existing RangeGPS account.
    testing::click(dialog->findChild<QPushButton*>(u"gps-provider-advanceGps"_s));
    type(dialog, u"gps-username-advanceGps"_s, QString::fromLatin1(testing::AdvanceGpsFake::kUser));
    type(dialog, u"gps-password-advanceGps"_s, QString::fromLatin1(testing::AdvanceGpsFake::kPassword));
    testing::click(testing::child<QPushButton>(dialog, "gps-connect-submit"));
    // Checked directly after the press, while the sign-in runs. The close button and the Escape
    // key are two separate ways out of a dialog, so both are tried.
    EXPECT_FALSE(testing::child<QToolButton>(dialog, "gpsAddConnectionClose")->isEnabled());
    // Escape does not end a running sign-in.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // The result arrives when the dialog's task ends, after the account is connected. It has to
    // hold an account: an empty inner value would mean that the dialog closed without one.
    ASSERT_TRUE(testing::eventually([&] { return result.has_value(); }, 20000));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->provider, GpsProvider::advanceGps);
    // The existing connection stays.
    EXPECT_EQ(owner.controller().data()->enabledAccounts.size(), 2);
}

// Asks the database for the provider's vehicle id of the truck's active link. An empty string
// stands for no active link, so a link that was switched off and one that was never made look the
// same here.
QString activeLinkVehicle(Owner& owner, const QString& truckId)
{
    return owner.seed
        .value(u"select provider_vehicle_id from public.gps_truck_provider_links where truck_id = $1 and is_active"_s,
            Json::array({truckId.toStdString()}))
        .value_or(QString());
}

TEST(TruckGpsLinkPanel, AssignsALiveVehicleThroughThePickerAndClearsTheLink)
{
    Owner owner;
    const QString truckId = *owner.seed.value(
        u"insert into public.trucks (company_id, plate_number) values ($1, 'PB 4410 KT') returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    // The fake's two vehicles are already in the live state once the connect page has moved on.
    // The picker's row counts below build on this number.
    ASSERT_EQ(owner.controller().data()->vehicles.size(), 2);
    // The null pointer stands in the router's place, as the later test that passes a real one
    // shows. Nothing in this test navigates.
    TruckGpsLinkPanel panel(owner.account.get(), nullptr, false, owner.window.get());
    FleetVehicleRow row;
    row.truck.id = truckId;
    row.truck.plateNumber = u"PB 4410 KT"_s;
    panel.setRow(&row);
    panel.show();

    // Runs until the picker waits for a choice. The task is held in a local and not awaited here,
    // since the test itself has to make that choice before it can finish.
    QCoro::Task<void> assigning = panel.assign();
    GpsVehiclePickerDialog* picker = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        picker = panel.findChild<GpsVehiclePickerDialog*>(u"gpsVehiclePickerDialog"_s);
        return picker && picker->isVisible();
    }));
    auto* list = testing::child<QTreeWidget>(picker, "gpsVehiclePickerList");
    ASSERT_EQ(list->topLevelItemCount(), 3); // the account's heading and its two vehicles
    EXPECT_EQ(list->topLevelItem(0)->text(0), u"RangeGPS • RangeGPS"_s);
    testing::saveThemedPictures(picker, u"gps-vehicle-picker"_s);
    // The search narrows by registration, letter case aside; the provider's name keeps them all.
    testing::child<QLineEdit>(picker, "gpsVehiclePickerSearch")->setText(u"rangegps"_s);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    // Lower case and surrounding blanks on purpose: both have to be ignored. One vehicle matches,
    // so the list shrinks from three rows to two, the account's heading and that vehicle.
    testing::child<QLineEdit>(picker, "gpsVehiclePickerSearch")->setText(u" ca1234 "_s);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), u"CA1234AB\nCA1234AB"_s);
    // Row 0 is the heading, so the vehicle is row 1. The signal is sent directly, which spares the
    // test from finding the row's place on screen.
    emit list->itemClicked(list->topLevelItem(1), 0);

    ASSERT_TRUE(testing::eventually([&] { return activeLinkVehicle(owner, truckId) == u"1001"_s; }, 20000));
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == u"GPS assignment saved for PB 4410 KT"_s; }));

    // No fleet list feeds this panel, so the test itself marks the row as having a saved link and
    // hands it over again. Changing the local row alone is not a way to tell the panel; setRow()
    // is.
    row.linkSource = FleetGpsLinkSource::persisted;
    panel.setRow(&row);
    // isVisibleTo() asks whether the button would show if the panel did, so the answer doesn't
    // depend on the widgets around the panel.
    ASSERT_TRUE(testing::child<QPushButton>(&panel, "truckGpsLinkClear")->isVisibleTo(&panel));
    testing::click(testing::child<QPushButton>(&panel, "truckGpsLinkClear"));
    ASSERT_TRUE(testing::eventually([&] { return activeLinkVehicle(owner, truckId).isEmpty(); }, 20000));
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == u"GPS link cleared."_s; }));
}

// Older data holds two active links of one truck (made before one active link per truck was
// kept): "Clear link" switches off the older one only, and "GPS link cleared." comes once the
// links are read again. "Open in GPS" goes to the dashboard with the vehicle's key.
TEST(TruckGpsLinkPanel, ClearLinkSwitchesOffTheOldestActiveLinkOnceReadAgainAndOpenPassesTheVehicleKey)
{
    Owner owner;
    const QString truckId = *owner.seed.value(
        u"insert into public.trucks (company_id, plate_number) values ($1, 'PB 4411 KT') returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    // A login row of its own for the two links, since connecting RangeGPS on the page doesn't by
    // itself provide the account id they have to refer to.
    const QString login = *owner.seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username) "
                                            u"values ($1, 'range_gps', 'Range', 'older-data') returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    const auto database = testing::accountBackend().superuser();
    // With this unique index in place the second active link could not be inserted. It is created
    // again further down, because the tests that expect a second active link to be refused depend
    // on it.
    database->execScript("drop index public.gps_truck_provider_links_active_truck_key");
    const auto linkAt = [&](const char* vehicle, const char* created) {
        return *owner.seed.value(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, "
                                 u"provider_vehicle_id, created_at) values ($1, $2, $3, $4, $5::timestamptz) returning id::text"_s,
            Json::array({owner.company.toStdString(), truckId.toStdString(), login.toStdString(), vehicle, created}));
    };
    // The newer link is inserted first. Taking the row that was inserted first would therefore
    // switch off the wrong one; the choice has to go by the creation time.
    const QString newer = linkAt("1002", "2026-06-01T10:00:00Z");
    const QString older = linkAt("1001", "2024-01-01T10:00:00Z");
    TruckGpsLinkPanel panel(owner.account.get(), nullptr, false, owner.window.get());
    FleetVehicleRow row;
    row.truck.id = truckId;
    row.truck.plateNumber = u"PB 4411 KT"_s;
    row.linkSource = FleetGpsLinkSource::persisted;
    panel.setRow(&row);
    panel.show();
    // The links have to be loaded before clear() is called, since this test is about the choice
    // between links that are already known.
    ASSERT_TRUE(testing::eventually([&] { return owner.account->read(truckProviderLinksProvider).hasValue(); }, 20000));

    // Waits until the whole task has ended, so the database, the message and the reread links can
    // be checked below without further polling.
    testing::runTask(panel.clear(), 20s);
    const auto active = [&](const QString& id) {
        return owner.seed.value(u"select is_active::text from public.gps_truck_provider_links where id = $1"_s,
            Json::array({id.toStdString()}));
    };
    EXPECT_EQ(active(older), u"false"_s);
    EXPECT_EQ(active(newer), u"true"_s);
    EXPECT_EQ(owner.messages->currentText(), u"GPS link cleared."_s);
    // Said once the links were read again: they show the change already.
    const QList<GpsTruckProviderLink>* links = owner.account->read(truckProviderLinksProvider).valueOrNull();
    // A provider that is still loading again would give null here. Having a value at this moment
    // is what shows that the message did not come before the reading was done.
    ASSERT_NE(links, nullptr) << "the links are read again before the message";
    const auto shown = std::ranges::find(*links, older, &GpsTruckProviderLink::id);
    ASSERT_NE(shown, links->end());
    EXPECT_FALSE(shown->isActive);
    // A unique index can't be created over rows that already break it. Switching the truck's links
    // off first lets the index come back even if the clearing above failed and left two of them
    // active.
    owner.seed.exec(u"update public.gps_truck_provider_links set is_active = false where truck_id = $1"_s,
        Json::array({truckId.toStdString()}));
    database->execScript("create unique index if not exists gps_truck_provider_links_active_truck_key "
                         "on public.gps_truck_provider_links (truck_id) where is_active");

    // "Open in GPS" of a live vehicle goes to the dashboard with the vehicle's key.
    testing::FakeRouterAuth routerAuth;
    routerAuth.user = owner.ownerId;
    RouteDefinition dashboard;
    dashboard.path = u"/gps/dashboard"_s;
    dashboard.name = u"gpsDashboard"_s;
    // The router is given the one route this test needs. The table and the auth fake are declared
    // before the router, so they also outlive it.
    const RouteTable routes{std::vector<RouteDefinition>{dashboard}};
    AppRouter router(routes, routerAuth);
    // A second panel, because the router is passed at construction and the first panel was made
    // without one.
    TruckGpsLinkPanel opening(owner.account.get(), &router, false, owner.window.get());
    const GpsVehicle live = owner.controller().data()->vehicles[0];
    row.gpsVehicle = live;
    opening.setRow(&row);
    opening.show();
    auto* open = testing::child<QPushButton>(&opening, "truckGpsLinkOpen");
    ASSERT_TRUE(testing::eventually([&] { return open->isVisible(); })) << "Open in GPS is offered for a live vehicle";
    testing::click(open);
    EXPECT_EQ(router.currentLocation(), u"/gps/dashboard"_s);
    // any_cast on a pointer gives null when the value has another type, so a wrong kind of extra
    // fails the check below and does not throw.
    const QString* key = std::any_cast<QString>(&router.current().state.extra);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*key, gpsVehicleKey(live));
}

// The company's one truck `plate` in the fleet list, RangeGPS connected, and the review opened
// from the connect page's menu; the truck's id.
QString openReviewWithTruck(Owner& owner, const char* plate, GpsFleetMatchReviewDialog*& dialog)
{
    // Returns the truck's id and hands the dialog back through the reference, which is null when
    // no dialog came; callers check it. The plate decides what the review will propose: the fake's
    // vehicle has CA1234AB, so that plate gives an exact match and CA1234AC a fuzzy one.
    const QString truckId = *owner.seed.value(
        u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, $2, 'truck') returning id::text"_s,
        Json::array({owner.company.toStdString(), std::string(plate)}));
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    Truck fleetTruck;
    fleetTruck.id = truckId;
    fleetTruck.plateNumber = QString::fromLatin1(plate);
    fleetTruck.vehicleType = u"truck"_s;
    // Puts the truck straight into the fleet list's provider, so the review doesn't depend on when
    // the stream delivers the new row. It has to be there before the review is opened, and its id
    // is the real row's, because the link is saved on the backend.
    owner.account->set(fleetTrucksStreamProvider, AsyncValue<QList<Truck>>::data({fleetTruck}));
    QWidget* page = owner.connectPage();
    for (QAction* entry : page->findChild<QToolButton*>(u"gpsPageMore"_s)->menu()->actions())
        if (entry->objectName() == u"review"_s)
            entry->trigger();
    dialog = shownDialog<GpsFleetMatchReviewDialog>("gpsFleetMatchReviewDialog");
    return truckId;
}

TEST(GpsFleetMatchReview, ConfirmingLinksTheProposedTruckOnTheBackend)
{
    Owner owner;
    GpsFleetMatchReviewDialog* dialog = nullptr;
    const QString truckId = openReviewWithTruck(owner, "CA1234AB", dialog);
    ASSERT_NE(dialog, nullptr);
    // The exact plate match only: the dashboard passes exact and fuzzy suggestions.
    ASSERT_EQ(dialog->pending().size(), 1);
    EXPECT_EQ(dialog->pending()[0].fleetPlate, u"CA1234AB"_s);
    // The dialog is deleted once it closes.
    const QPointer<GpsFleetMatchReviewDialog> shown(dialog);
    testing::click(testing::child<QPushButton>(dialog, "gpsReviewConfirm"));
    // The dialog may be hidden or already deleted when the poll looks, so the QPointer is tested
    // before it is used.
    ASSERT_TRUE(testing::eventually([&] { return !shown || !shown->isVisible(); }, 20000));
    EXPECT_EQ(activeLinkVehicle(owner, truckId), u"1001"_s);
}

// Another member links the same truck between the review's read of the links and its write: the
// database refuses the second active link, and the review says so in the user's words, not the
// database's; the row stays for another try.
TEST(GpsFleetMatchReview, ALinkRacingAnotherSaveIsRefusedInTheUsersWords)
{
    Owner owner;
    GpsFleetMatchReviewDialog* dialog = nullptr;
    const QString truckId = openReviewWithTruck(owner, "CA1234AB", dialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->pending().size(), 1);
    // The racing save happens inside the review's own insert, for this truck only.
    const QString racer = u"race_link_"_s + QString(truckId).remove(u'-');
    const auto database = testing::accountBackend().superuser();
    // The trigger's own insert fires the trigger again, at depth 2, and the test for depth 1 ends
    // it there. The racing row is in place before the review's row is stored, so the review's
    // insert meets the index that allows one active link per truck. The condition on the truck
    // leaves other inserts alone.
    database->execScript(u"create function public.%1() returns trigger language plpgsql as $f$ begin "
                         u"if pg_trigger_depth() = 1 and new.truck_id = '%2' then "
                         u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, "
                         u"provider_vehicle_id) values (new.company_id, new.truck_id, new.provider_account_id, 'racer'); "
                         u"end if; return new; end $f$; "
                         u"create trigger %1 before insert on public.gps_truck_provider_links for each row "
                         u"execute function public.%1();"_s.arg(racer, truckId)
                             .toUtf8());
    const QPointer<GpsFleetMatchReviewDialog> shown(dialog);
    // Clears any message left from connecting, so that a text found below can only come from the
    // confirmation.
    owner.messages->dismissCurrent();
    testing::click(testing::child<QPushButton>(dialog, "gpsReviewConfirm"));
    ASSERT_TRUE(testing::eventually([&] { return shown && !shown->busy() && !owner.messages->currentText().isEmpty(); }, 20000));
    // The trigger is dropped before the function, since PostgreSQL refuses to drop a function that
    // a trigger still uses.
    database->execScript(u"drop trigger %1 on public.gps_truck_provider_links; drop function public.%1();"_s.arg(racer).toUtf8());
    EXPECT_EQ(owner.messages->currentText(), u"GPS Fleet review failed: This truck or GPS vehicle already has an active link."_s);
    EXPECT_EQ(shown->pending().size(), 1);
    // The failed statement is undone as a whole, and the racing row was inserted inside it, so
    // that one is gone too and the truck is left without a link.
    EXPECT_TRUE(activeLinkVehicle(owner, truckId).isEmpty());
}

// A column's name can't be passed as a query parameter, so it is put into the text with arg(); the
// callers here pass fixed names. The company's id goes in as a parameter. An empty string comes
// back when the login doesn't exist, which the test uses to see that it was deleted.
QString loginColumn(Owner& owner, const char* column)
{
    return owner.seed
        .value(u"select %1::text from public.gps_geofence_accounts where company_id = $1 and provider = 'range_gps'"_s.arg(
                   QString::fromLatin1(column)),
            Json::array({owner.company.toStdString()}))
        .value_or(QString());
}

TEST(GeofencingIntegrations, ImportsAConnectedLoginLinksATruckAndSwitchesAndDeletes)
{
    Owner owner;
    const QString truckId = *owner.seed.value(
        u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'CA7000KT', 'truck') returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    Truck fleetTruck;
    fleetTruck.id = truckId;
    fleetTruck.plateNumber = u"CA7000KT"_s;
    owner.account->set(fleetTrucksStreamProvider, AsyncValue<QList<Truck>>::data({fleetTruck}));
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    // The id of the account on the client's side, which names the import button. The login that
    // the import creates on the backend has an id of its own, read further down as loginId.
    const QString localId = owner.controller().data()->enabledAccounts.value(0).id;
    QWidget* page = owner.connectPage();
    auto* more = page->findChild<QToolButton*>(u"gpsPageMore"_s);
    for (QAction* entry : more->menu()->actions())
        if (entry->objectName() == u"integrations"_s)
            entry->trigger();
    auto* dialog = shownDialog<GeofencingIntegrationsDialog>("geofencingIntegrationsDialog");
    ASSERT_NE(dialog, nullptr);
    // More than one label carries this name, so the loop looks for one with the right text instead
    // of taking the first.
    ASSERT_TRUE(testing::eventually([&] {
        for (QLabel* state : dialog->findChildren<QLabel*>(u"geofencingListState"_s))
            if (state->text() == u"No backend accounts configured yet."_s)
                return true;
        return false;
    }, 20000));
    // Nothing to link a truck to yet.
    EXPECT_FALSE(testing::child<QPushButton>(dialog, "geofencingLinkTruck")->isEnabled());

    // Import: the stored password goes to the backend; the button then reads "Sync".
    const QString syncName = u"geofencing-sync-"_s + localId;
    auto* import = dialog->findChild<QPushButton*>(syncName);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), u"Import RangeGPS"_s);
    testing::click(import);
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == u"Imported RangeGPS for geofencing."_s; }, 20000));
    // The button is looked up again by name, because the list may be rebuilt after the import and
    // `import` may then point to a widget that no longer exists.
    ASSERT_TRUE(testing::eventually([&] {
        auto* again = dialog->findChild<QPushButton*>(syncName);
        return again && again->text() == u"Sync RangeGPS"_s;
    }, 20000));
    EXPECT_EQ(loginColumn(owner, "username"), u"fleet-range"_s);
    const QString loginId = loginColumn(owner, "id");
    testing::saveThemedPictures(dialog, u"gps-geofencing-integrations"_s);

    // Edit without a password: the label changes, the stored secret stays.
    testing::click(testing::child<QPushButton>(dialog->findChild<QFrame*>(u"geofencing-account-"_s + loginId), "geofencingAccountEdit"));
    // Held in a QPointer because a successful save closes the dialog and may delete it; the wait
    // after saving accepts either.
    const QPointer<GeofenceAccountEditorDialog> editor = shownDialog<GeofenceAccountEditorDialog>("geofenceAccountEditorDialog");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(testing::child<QLineEdit>(editor, "geofenceAccountPassword")->text(), QString());
    EXPECT_EQ(testing::child<QLabel>(editor, "geofenceAccountPasswordCaption")->text(), u"Password (optional, only for update)"_s);
    // An existing login can't be moved to another provider; the choice is open only for a new one,
    // as the editor's own test uses it.
    EXPECT_FALSE(testing::child<QComboBox>(editor, "geofenceAccountProvider")->isEnabled());
    testing::saveThemedPictures(editor, u"gps-geofence-account-editor"_s);
    type(editor, u"geofenceAccountLabel"_s, u"Range main"_s);
    testing::click(testing::child<QPushButton>(editor, "geofenceAccountSave"));
    // The database is checked first and the closing of the editor after it: the dialog may close
    // only when the change has been saved.
    ASSERT_TRUE(testing::eventually([&] { return loginColumn(owner, "label") == u"Range main"_s; }, 20000));
    ASSERT_TRUE(testing::eventually([&] { return !editor || !editor->isVisible(); }));

    // Link the truck to a vehicle from the function's list.
    ASSERT_TRUE(testing::eventually([&] {
        auto* link = dialog->findChild<QPushButton*>(u"geofencingLinkTruck"_s);
        return link && link->isEnabled();
    }, 20000));
    testing::click(dialog->findChild<QPushButton*>(u"geofencingLinkTruck"_s));
    const QPointer<TruckGpsLinkEditorDialog> linkEditor = shownDialog<TruckGpsLinkEditorDialog>("truckGpsLinkEditorDialog");
    ASSERT_NE(linkEditor, nullptr);
    auto* truckBox = testing::child<QComboBox>(linkEditor, "truckLinkTruck");
    // Chosen by the id stored with the entry, so the test doesn't depend on the order of the
    // trucks.
    truckBox->setCurrentIndex(truckBox->findData(truckId));
    auto* loginBox = testing::child<QComboBox>(linkEditor, "truckLinkAccount");
    // Two entries for one login, so the login is at index 1. Its text below also shows that the
    // label edited above has reached this list.
    ASSERT_EQ(loginBox->count(), 2);
    EXPECT_EQ(loginBox->itemText(1), u"Range main (RangeGPS)"_s);
    loginBox->setCurrentIndex(1);
    auto* vehicleBox = testing::child<QComboBox>(linkEditor, "truckLinkVehicle");
    // The vehicles are fetched after a login is chosen, so the box fills later. More than one
    // entry means that there is a vehicle to choose.
    ASSERT_TRUE(testing::eventually([&] { return vehicleBox->count() > 1; }, 20000));
    testing::saveThemedPictures(linkEditor, u"gps-truck-link-editor"_s);
    vehicleBox->setCurrentIndex(vehicleBox->findData(u"1001"_s));
    testing::click(testing::child<QPushButton>(linkEditor, "truckLinkSave"));
    ASSERT_TRUE(testing::eventually([&] { return activeLinkVehicle(owner, truckId) == u"1001"_s; }, 20000));
    ASSERT_TRUE(testing::eventually([&] { return !linkEditor || !linkEditor->isVisible(); }));

    // A second active link of the same truck is refused in the user's words.
    testing::click(dialog->findChild<QPushButton*>(u"geofencingLinkTruck"_s));
    auto* second = shownDialog<TruckGpsLinkEditorDialog>("truckGpsLinkEditorDialog");
    ASSERT_NE(second, nullptr);
    auto* secondTruck = testing::child<QComboBox>(second, "truckLinkTruck");
    secondTruck->setCurrentIndex(secondTruck->findData(truckId));
    testing::child<QComboBox>(second, "truckLinkAccount")->setCurrentIndex(1);
    auto* secondVehicle = testing::child<QComboBox>(second, "truckLinkVehicle");
    // Index 2 is used next, so there have to be at least three entries. Which vehicle it is
    // doesn't matter: the truck already has an active link, and that alone must cause the refusal.
    ASSERT_TRUE(testing::eventually([&] { return secondVehicle->count() > 2; }, 20000));
    secondVehicle->setCurrentIndex(2);
    // Without this a message left over from the steps before could end the wait below and be taken
    // for the refusal.
    owner.messages->dismissCurrent();
    testing::click(testing::child<QPushButton>(second, "truckLinkSave"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.messages->currentText().isEmpty(); }, 20000));
    EXPECT_EQ(owner.messages->currentText(), u"Error: This truck or GPS vehicle already has an active link."_s);
    // After a refusal the editor stays open with what the user chose, so the test has to close it
    // itself.
    EXPECT_TRUE(second->isVisible());
    second->reject();

    // Deleting a link switches it off; the card stays.
    testing::child<QTabWidget>(dialog, "geofencingTabs")->setCurrentIndex(1);
    QFrame* linkCard = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        // The link's own id is not known to the test, so its card is found by the start of its
        // name. Only a visible card counts, which leaves out any on a tab that is not shown.
        for (QFrame* frame : dialog->findChildren<QFrame*>())
            if (frame->objectName().startsWith(u"geofencing-link-"_s) && frame->isVisible())
                linkCard = frame;
        return linkCard != nullptr;
    }, 20000));
    testing::click(testing::child<QPushButton>(linkCard, "geofencingLinkDelete"));
    ASSERT_TRUE(testing::eventually([&] { return activeLinkVehicle(owner, truckId).isEmpty(); }, 20000));
    ASSERT_TRUE(testing::eventually([&] {
        // The list is read again after the deletion, so the boxes are searched anew at each poll.
        // An unchecked box that is still visible shows that the link was kept and switched off.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>(u"geofencingLinkActive"_s))
            if (box->isVisible() && !box->isChecked())
                return true;
        return false;
    }, 20000));
    testing::saveThemedPictures(dialog, u"gps-geofencing-truck-links"_s);
    testing::child<QTabWidget>(dialog, "geofencingTabs")->setCurrentIndex(0);

    // The login's switch, then its deletion.
    // The login's card sums it up: its provider and username, and whether it is polled.
    const auto badgeOfShownCard = [&] {
        // While the list is being rebuilt there may be two cards of the same name, the old one
        // hidden. The badge is read from the visible one, and an empty text makes the caller poll
        // again.
        for (QFrame* card : dialog->findChildren<QFrame*>(u"geofencing-account-"_s + loginId))
            if (card->isVisible())
                return testing::child<QLabel>(card, "gpsSummaryBadge")->text();
        return QString();
    };
    ASSERT_TRUE(testing::eventually([&] { return badgeOfShownCard() == u"Active"_s; }, 20000));
    auto* accountCard = dialog->findChild<QFrame*>(u"geofencing-account-"_s + loginId);
    ASSERT_NE(accountCard, nullptr);
    EXPECT_EQ(testing::child<QLabel>(accountCard, "gpsSummaryTitle")->text(), u"Range main"_s);
    EXPECT_EQ(testing::child<QLabel>(accountCard, "gpsSummaryDescription")->text(), u"RangeGPS"_s);
    EXPECT_EQ(testing::child<QLabel>(accountCard, "gpsSummaryDetail")->text(), u"fleet-range"_s);
    // Changing the box is what saves the new state; there is no separate button to press. The
    // database is checked before the badge, which follows once the list shows the saved value.
    testing::child<QCheckBox>(accountCard, "geofencingAccountActive")->setChecked(false);
    ASSERT_TRUE(testing::eventually([&] { return loginColumn(owner, "is_active") == u"false"_s; }, 20000));
    ASSERT_TRUE(testing::eventually([&] { return badgeOfShownCard() == u"Disabled"_s; }, 20000));
    testing::saveThemedPictures(dialog, u"gps-geofencing-integrations-disabled"_s);
    ASSERT_TRUE(testing::eventually([&] {
        auto* card = dialog->findChild<QFrame*>(u"geofencing-account-"_s + loginId);
        return card && card->isVisible();
    }, 20000));
    // The card is looked up again and `accountCard` is not reused, because switching the login off
    // may have replaced the card it pointed to.
    testing::click(testing::child<QPushButton>(dialog->findChild<QFrame*>(u"geofencing-account-"_s + loginId), "geofencingAccountDelete"));
    ASSERT_TRUE(testing::eventually([&] { return loginColumn(owner, "id").isEmpty(); }, 20000));
}

TEST(GeofencingIntegrations, TheLoginEditorRequiresWhatEachProviderNeeds)
{
    Owner owner;
    // std::nullopt opens the editor for a new login. The password is then required, and its
    // caption lacks the "optional" note seen when editing.
    GeofenceAccountEditorDialog editor(*owner.account, std::nullopt, owner.window.get());
    editor.show();
    auto* provider = testing::child<QComboBox>(&editor, "geofenceAccountProvider");
    provider->setCurrentIndex(0); // RangeGPS
    type(&editor, u"geofenceAccountLabel"_s, u"Range"_s);
    type(&editor, u"geofenceAccountUsername"_s, u"someone"_s);
    editor.save();
    // Exactly one message: the label and the username are filled in, so it belongs to the
    // password.
    EXPECT_EQ(fieldErrors(&editor), QStringList{u"Required"_s});
    EXPECT_EQ(testing::child<QLabel>(&editor, "geofenceAccountPasswordCaption")->text(), u"Password"_s);
    // Eurowag: no username or password to type; the username field keeps what was typed.
    provider->setCurrentIndex(2);
    EXPECT_EQ(testing::child<QLineEdit>(&editor, "geofenceAccountUsername")->text(), u"someone"_s);
    EXPECT_FALSE(testing::child<QLineEdit>(&editor, "geofenceAccountPassword")->isEnabled());
    // An emptied field shows the other half of the rule: a typed username is kept, an empty one is
    // filled with "eurowag". Selecting the index that is already current sends no change signal,
    // so the test has to leave Eurowag and come back.
    testing::child<QLineEdit>(&editor, "geofenceAccountUsername")->clear();
    provider->setCurrentIndex(1);
    provider->setCurrentIndex(2);
    EXPECT_EQ(testing::child<QLineEdit>(&editor, "geofenceAccountUsername")->text(), u"eurowag"_s);
    editor.save();
    // Neither the password, which is still empty, nor anything else is demanded for Eurowag,
    // though the same empty password was refused for RangeGPS above.
    EXPECT_TRUE(fieldErrors(&editor).isEmpty());
}

TEST(GpsConnectPages, AEurowagSignInThatFailsDeletesTheProvisionedAccountAndShowsTheErrorBox)
{
    Owner owner;
    // With a single name the route shows the plain sign-in for Eurowag and no wizard, so the error
    // box is that form's own.
    QWidget* page = owner.open(u"/gps/multi-login"_s, u"/gps/multi-login"_s, QStringList{u"Eurowag"_s});
    struct Case {
        const char* name;
        QList<HttpAnswer> answers;
    };
    // Two ways for the provider to fail after the login was made on the backend: a plain error,
    // and an answer that comes after four seconds, by which time the form has given up. Both have
    // to end with the login removed again.
    const QList<Case> cases{
        {"Eurowag 5xx", {HttpAnswer::empty(503)}},
        {"Eurowag answers too late", {HttpAnswer::json(Json::object(), 200).after(std::chrono::seconds(4))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.providers.eurowag.queue(u"auth/login"_s, c.answers);
        typeEurowag(page, QString::fromLatin1(testing::EurowagFake::kPassword));
        testing::click(testing::child<QPushButton>(page, "gps-connect-submit"));
        ASSERT_TRUE(testing::eventually([&] { return !formOf(page)->busy(); }, 30000));
        EXPECT_EQ(shownError(page), u"Couldn't connect. Check your connection and sign-in details, then try again."_s);
        // Checked as soon as the form is idle, so the deletion has to be finished before the form
        // reports the failure, not at some later time.
        EXPECT_EQ(eurowagLogins(owner), 0);
        EXPECT_TRUE(owner.visited.isEmpty());
        // The sign-in reached Eurowag: the function had made the account, and it is gone again.
        EXPECT_FALSE(owner.providers.eurowag.requestLog().isEmpty());
        // The fake gives its late answer only after the answer's own delay, to a request the form
        // has given up on: the next case starts once it went (or its connection closed), with no
        // answer on its way.
        EXPECT_TRUE(testing::eventually([&] { return owner.providers.server.heldAnswers() == 0; }, 20000))
            << "the late answer never went";
    }
}

TEST(GpsFleetMatchReview, CreatingMakesA40TruckOfTheVehiclesPlateAndLinksIt)
{
    Owner owner;
    // A similar plate only: the matcher proposes it as a fuzzy match.
    GpsFleetMatchReviewDialog* dialog = nullptr;
    // One letter away from the plate of the fake's vehicle, CA1234AB, which is close enough to be
    // proposed but not equal. The truck serves as the wrong suggestion that the user overrides.
    const QString similar = openReviewWithTruck(owner, "CA1234AC", dialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->pending().size(), 1);
    EXPECT_EQ(dialog->pending()[0].type, GpsFleetMatchSuggestionType::fuzzy);
    auto* row = dialog->findChild<QFrame*>(u"gps-review-row-"_s + dialog->pending()[0].groupId);
    ASSERT_NE(row, nullptr);
    testing::child<QRadioButton>(row, "gpsReviewCreateMode")->setChecked(true);
    // The choice has to move the row to the list of trucks to create before the button for
    // creating is pressed.
    ASSERT_TRUE(testing::eventually([&] { return dialog->createList().size() == 1; }));
    const QPointer<GpsFleetMatchReviewDialog> shown(dialog);
    testing::click(testing::child<QPushButton>(dialog, "gpsReviewCreate"));
    ASSERT_TRUE(testing::eventually([&] { return !shown || !shown->isVisible(); }, 20000));
    const std::optional<QString> made = owner.seed.value(
        u"select id::text from public.trucks where company_id = $1 and plate_number = 'CA1234AB'"_s,
        Json::array({owner.company.toStdString()}));
    // Ends the test when no truck was made, since the lines below take the id out of the optional.
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(owner.seed.value(u"select vehicle_profile from public.trucks where id = $1"_s, Json::array({made->toStdString()})),
        u"EUR_TRUCK_40T"_s);
    EXPECT_EQ(activeLinkVehicle(owner, *made), u"1001"_s);
    // Choosing to create a truck has to replace the suggestion. The similar truck must not be
    // linked as well.
    EXPECT_TRUE(activeLinkVehicle(owner, similar).isEmpty());
}

// The connect page's menu shares a chosen live vehicle: a location link is created for its backend
// GPS link, its public state shows the position at once, and stopping it from the dialog's list
// of live links ends the page.
TEST(ShareTrackingDialog, TheMenuSharesAChosenVehicleThroughItsBackendLinkAndStopsIt)
{
    Owner owner;
    const QString truckId = *owner.seed.value(
        u"insert into public.trucks (company_id, plate_number) values ($1, 'CA1234AB') returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    const QString login = *owner.seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username) "
                                            u"values ($1, 'range_gps', 'Range', $2) returning id::text"_s,
        Json::array({owner.company.toStdString(), testing::RangeGpsFake::kUser}));
    // The vehicle that is shared has to be linked to a truck on the backend, so this row is made
    // before the page is used. Its vehicle id, 1001, is the one the fake gives for the plate
    // CA1234AB.
    owner.seed.exec(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, provider_vehicle_id) "
                    u"values ($1, $2, $3, '1001')"_s,
        Json::array({owner.company.toStdString(), truckId.toStdString(), login.toStdString()}));
    connectOnPage(owner, testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    QWidget* page = owner.connectPage();
    for (QAction* entry : page->findChild<QToolButton*>(u"gpsPageMore"_s)->menu()->actions())
        if (entry->objectName() == u"share"_s)
            entry->trigger();
    auto* picker = shownDialog<GpsVehiclePickerDialog>("gpsVehiclePickerDialog");
    ASSERT_NE(picker, nullptr);
    testing::child<QLineEdit>(picker, "gpsVehiclePickerSearch")->setText(u"CA1234"_s);
    auto* list = testing::child<QTreeWidget>(picker, "gpsVehiclePickerList");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    emit list->itemClicked(list->topLevelItem(1), 0);
    auto* dialog = shownDialog<QDialog>("shareTrackingDialog");
    ASSERT_NE(dialog, nullptr);
    auto* create = testing::child<QPushButton>(dialog, "shareCreate");
    // The button is enabled a while after the dialog appears, so a press right away could be lost.
    ASSERT_TRUE(testing::eventually([&] { return create->isEnabled(); }, 20000));
    testing::click(create);
    QLabel* url = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        url = dialog->findChild<QLabel*>(u"shareLinkUrl"_s);
        return url && url->isVisible();
    }, 20000));
    // The link names its token and the language it was made in.
    const QString token = url->text().section(u"token="_s, 1).section(u'&', 0, 0);
    // The token is cut out of the address above: from "track?token=abc&lang=en" the part after
    // "token=" is "abc&lang=en", and up to the "&" it is "abc". Building the whole address again
    // from it checks that nothing else has been added.
    EXPECT_EQ(url->text(), testing::accountBackend().baseUrl() + u"/track?token="_s + token + u"&lang=en"_s);
    // Asks the public address through a network manager of its own, without the owner's session,
    // as someone who was sent the link would. Waiting runs the event loop, which the reply needs
    // in order to finish. The parser is told not to throw, so an empty or broken body simply
    // contains no "position". No answer gives status 0.
    const auto stateOf = [&] {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(testing::accountBackend().baseUrl() + u"/track/v1/state?token="_s + token)));
        testing::eventually([&] { return reply->isFinished(); }, 20000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const Json body = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return std::pair(status, body);
    };
    ASSERT_TRUE(testing::eventually([&] { return stateOf().second.contains("position"); }, 20000)) << "published at once";
    const QString id = *owner.seed.value(u"select id::text from public.shared_tracking_sessions where share_token = $1"_s,
        Json::array({token.toStdString()}));
    // Reads three columns in one value, joined by "|", so one comparison covers the truck, the
    // kind of expiry and the preset the dialog uses when nothing is changed.
    EXPECT_EQ(*owner.seed.value(u"select concat_ws('|', truck_id::text, expiration_type, sharing_preset) from public.shared_tracking_sessions "
                                u"where id = $1"_s,
                  Json::array({id.toStdString()})),
        truckId + u"|duration|location"_s);
    QPushButton* stop = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        // Reset at the start of each poll, so that a button found in an earlier round, which may
        // be gone since, is not returned.
        stop = nullptr;
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>(u"share-stop-"_s + id))
            if (candidate->isVisible())
                stop = candidate;
        return stop != nullptr;
    }, 20000));
    testing::click(stop);
    // Stopping has to reach the public side: the same address that gave the position now answers
    // 404 to a visitor.
    ASSERT_TRUE(testing::eventually([&] { return stateOf().first == 404; }, 20000));
    ASSERT_TRUE(testing::eventually([&] { return testing::child<QPushButton>(dialog, "shareCreate")->isVisible(); }))
        << "the form is back";
    dialog->reject();
    delete page;
}

} // namespace
} // namespace quorvane
