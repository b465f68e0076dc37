// The personal section's Gmail card against the real local backend and the fake Google service:
// connecting through the sign-in with its progress dialog and messages, disconnecting after the
// question, a failed connect shown on the card, and pictures of its states.

#include "core/ui/MessageHost.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/GmailConnectionCard.h"
#include "settings/api/GmailConnectionController.h"
#include "settings/api/GmailProviders.h"
#include "testing/TestSupport.h"
#include "testing/fakes/GoogleOAuthFake.h"

namespace quorvane {
namespace {

using testing::GoogleOAuthFake;
using testing::SettingsScreenTest;

class GmailCardTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        // Made once for each test, because every call picks another random callback port; all
        // connects of a test then come back on the same one.
        const GmailOAuthSettings settings = testing::fakeGmailSettings(server);
        appOverrides.push_back(gmailOAuthSettingsProvider.overrideWithValue(settings));
        appOverrides.push_back(gmailBrowserOpenerProvider.overrideWithValue(testing::browserFollower(network)));
    }

    // Waits for the account's data before it builds the window, so the section is shown on loaded
    // data. The window belongs to the fixture and outlives the returned screen, which a test may
    // delete earlier.
    SettingsScreen* openPersonal(QSize size)
    {
        ProviderContainer& container = openAccount(*client, userId);
        waitForData(container);
        window = testing::makeWindow(size);
        messages = new MessageHost(window.get(), testing::systemClock());
        return showSection(container, SettingsSection::personal, *window);
    }

    // A missing label gives an empty string, not a crash, so a poll that runs before the card
    // exists simply tries again.
    QString status(QWidget* screen) const
    {
        auto* label = screen->findChild<QLabel*>(u"gmailStatus"_qs);
        return label ? label->text() : QString();
    }

    // Declared before the fake that refers to it. Members go in reverse order, so the window and
    // its widgets are destroyed while the network manager, the fake and this server still stand.
    testing::FakeHttpServer server;
    GoogleOAuthFake google{server};
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::unique_ptr<QWidget> window;
    QPointer<MessageHost> messages;
};

TEST_F(GmailCardTest, ConnectAndDisconnectWithTheirMessages)
{
    SettingsScreen* screen = openPersonal(QSize(1100, 900));
    ASSERT_TRUE(testing::eventually([&] { return status(screen) == u"Gmail not connected"_qs; }));
    picture(*account, {{SettingsSection::personal, "personal-gmail-not-connected", true}});

    testing::click(testing::child(screen, "gmailConnect"));
    // The longer wait covers the consent page, the redirect to the loopback port, the token
    // exchange and the store.
    ASSERT_TRUE(testing::eventually([&] { return status(screen) == u"Gmail connected"_qs; }, 10000)) << status(screen).toStdString();
    EXPECT_EQ(testing::child<QLabel>(screen, "gmailEmail")->text(), u"dispatch.sofia@gmail.com"_qs);
    EXPECT_EQ(messages->currentText(), u"Successfully connected to Gmail: dispatch.sofia@gmail.com"_qs);
    EXPECT_EQ(window->findChild<QDialog*>(u"gmailConnectingDialog"_qs), nullptr);
    // Asks the database itself, since a card that only displayed the address would pass the checks
    // above.
    EXPECT_EQ(seed.value(u"select email from public.gmail_connections where user_id = $1"_qs, Json::array({userId.toStdString()})),
        u"dispatch.sofia@gmail.com"_qs);
    picture(*account, {{SettingsSection::personal, "personal-gmail-connected", true},
                          {SettingsSection::personal, "personal-gmail-connected", false}});

    // Clears the connect message, so that the text checked at the end can only come from the
    // disconnect.
    messages->dismissCurrent();
    // Disconnect asks first; declining keeps the connection.
    testing::click(testing::child(screen, "gmailDisconnect"));
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheetCancel"_qs) != nullptr; }));
    testing::click(window->findChild<QWidget*>(u"confirmSheetCancel"_qs));
    // The cancel's posted work is handled: still connected.
    QTest::qWait(0);
    EXPECT_EQ(status(screen), u"Gmail connected"_qs);
    testing::click(testing::child(screen, "gmailDisconnect"));
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheetConfirm"_qs) != nullptr; }));
    testing::click(window->findChild<QWidget*>(u"confirmSheetConfirm"_qs));
    ASSERT_TRUE(testing::eventually([&] { return status(screen) == u"Gmail not connected"_qs; }, 10000));
    EXPECT_EQ(messages->currentText(), u"Gmail disconnected successfully"_qs);
    // One access token and one refresh token. The declined question must have added nothing to the
    // list, or the count would be higher.
    EXPECT_EQ(google.revokedTokens().size(), 2);
}

// A sign-out while the disconnect question is open: once it is answered the card (still shown)
// disconnects nothing and reads nothing of the ended account.
TEST_F(GmailCardTest, ADisconnectAnsweredAfterTheAccountEndedKeepsTheConnection)
{
    SettingsScreen* screen = openPersonal(QSize(1100, 900));
    ASSERT_TRUE(testing::eventually([&] { return status(screen) == u"Gmail not connected"_qs; }));
    testing::click(testing::child(screen, "gmailConnect"));
    ASSERT_TRUE(testing::eventually([&] { return status(screen) == u"Gmail connected"_qs; }, 10000)) << status(screen).toStdString();
    // The count before the question opens; the check at the end compares with it, so it holds
    // whatever the connect itself revoked.
    const qsizetype revoked = google.revokedTokens().size();
    messages->dismissCurrent();
    testing::click(testing::child(screen, "gmailDisconnect"));
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheetConfirm"_qs) != nullptr; }));
    // Ends the account while the sheet is still open, so the confirming click below reaches a card
    // whose account is gone.
    account.reset();
    testing::click(window->findChild<QWidget*>(u"confirmSheetConfirm"_qs));
    // Time for a disconnect of the ended account to reach the backend: none may.
    QTest::qWait(300);
    EXPECT_EQ(seed.value(u"select email from public.gmail_connections where user_id = $1"_qs, Json::array({userId.toStdString()})),
        u"dispatch.sofia@gmail.com"_qs);
    EXPECT_EQ(google.revokedTokens().size(), revoked);
    EXPECT_EQ(status(screen), u"Gmail connected"_qs) << "the card outlives its account";
}

TEST_F(GmailCardTest, AFailedConnectIsShownOnTheCard)
{
    google.queueConsent({GoogleOAuthFake::Consent::wrongState});
    SettingsScreen* screen = openPersonal(QSize(420, 900));
    ASSERT_TRUE(testing::eventually([&] { return status(screen) == u"Gmail not connected"_qs; }));
    testing::click(testing::child(screen, "gmailConnect"));
    ASSERT_TRUE(testing::eventually([&] { return status(screen).startsWith(u"Connection error: "_qs); }, 10000));
    EXPECT_TRUE(status(screen).contains(u"OAuth state mismatch"_qs)) << status(screen).toStdString();
    EXPECT_TRUE(messages->currentText().startsWith(u"Failed to connect to Gmail: "_qs));
    // Some failure texts already begin with this prefix, as describeConnectError adds it to errors
    // it has no special text for. The message must not carry it twice.
    EXPECT_FALSE(messages->currentText().contains(u"Failed to connect to Gmail: Failed"_qs));
    // The button has to come back after a failure, or the user could not try again.
    EXPECT_TRUE(testing::child<QPushButton>(screen, "gmailConnect")->isEnabled());
    picture(*account, {{SettingsSection::personal, "personal-gmail-error", false}, {SettingsSection::personal, "personal-gmail-error", true}});
}

TEST_F(GmailCardTest, LeavingTheScreenDuringAConnectShowsNoMessageWhenItEnds)
{
    // The user refuses in the browser, after the screen was left.
    google.queueConsent({GoogleOAuthFake::Consent::deny});
    QPointer<SettingsScreen> screen = openPersonal(QSize(1100, 900));
    ASSERT_TRUE(testing::eventually([&] { return status(screen) == u"Gmail not connected"_qs; }));
    testing::click(testing::child(screen, "gmailConnect"));
    // The connect is still running here, and whatever it does on ending must not touch the deleted
    // screen.
    delete screen.data();

    // The controller is read from the account, not from the screen, so it is still there to show
    // how the connect ended.
    const GmailConnectionController& controller = account->read(gmailConnectionControllerProvider);
    ASSERT_TRUE(testing::eventually([&] { return controller.state().error.has_value(); }, 10000)) << "the connect ended";
    // Time for a message or dialog to follow the failed connect: none may.
    QTest::qWait(100);
    EXPECT_TRUE(messages->currentText().isEmpty()) << messages->currentText().toStdString();
    EXPECT_EQ(window->findChild<QDialog*>(u"gmailConnectingDialog"_qs), nullptr);
}

} // namespace
} // namespace quorvane
