// Writes pictures of the sign-in and registration screens and of the navigation shell, in both
// themes and both languages, to <build>/screenshots, so that a person can look at them.
#include "core/tests/ui/StillPicture.h"
#include "core/ui/AppFonts.h"
#include "core/ui/ConnectionBanner.h"
#include "core/ui/SideNavigation.h"
#include "core/ui/StartupStatusScreen.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/LoginPage.h"
#include "core/ui/auth/RegisterPage.h"
#include "core/ui/auth/ResetPasswordPage.h"

#include "AuthFakes.h"
#include "UiTestSupport.h"
#include "testing/ManualClock.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Returns a hidden window with an empty layout; the caller adds its page and then shows it. The
// theme and the language belong to the window, but the application palette is changed as well and
// stays that way until the next call.
std::unique_ptr<QWidget> themedWindow(QSize size, bool dark, Language language)
{
    auto window = std::make_unique<QWidget>();
    const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
    QApplication::setPalette(theme.qpalette());
    applyTheme(theme, window.get());
    window->setAutoFillBackground(true);
    // The pages are created without a parent, so they cannot learn the language from this window
    // while they are being built. They get it once they are inside, through refreshFromScope() in
    // save().
    AppStrings::setScope(window.get(), language);
    window->resize(size);
    // Without margins the page reaches the edges of the picture.
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return window;
}

// Builds names such as `sign-in-dark-bg.png`. Theme and language are part of the name, so the four
// variants of a screen do not overwrite each other. Any language other than English is named `bg`.
QString name(const char* screen, bool dark, Language language)
{
    return QStringLiteral("%1-%2-%3.png")
        .arg(QString::fromLatin1(screen), dark ? QStringLiteral("dark") : QStringLiteral("light"),
             language == Language::english ? QStringLiteral("en") : QStringLiteral("bg"));
}

// Takes the picture in a fixed order: apply theme and language, wait until nothing moves, repaint,
// grab. A window that does not settle is reported but still saved, so there is a picture to look
// at. The result is false when the file could not be written.
bool save(QWidget* window, const QString& file)
{
    refreshFromScope(window);
    EXPECT_TRUE(untilStill(window)) << file.toStdString(); // laid out and polished before the grab
    window->repaint();
    return window->grab().save(QDir(screenshotDir()).filePath(file));
}

// A probe that answers at once that the server is unavailable, so the banner can be pictured
// without any network.
class DownProbe : public ConnectionProbe {
public:
    explicit DownProbe(Clock& clock) : ConnectionProbe(clock) {}
    QCoro::Task<ConnectionProbeResult> check() override { co_return ConnectionProbeResult::serverUnavailable; }
};

} // namespace

TEST(Screenshots, ConnectionBannerOverThePage)
{
    ensureFonts();
    ManualClock clock;
    // One monitor serves both widths, so the second banner is built on a monitor that has already
    // been through a failure. It is disposed of after the loop, when both windows are gone.
    ConnectionMonitor monitor(std::make_shared<DownProbe>(clock), clock);
    for (const int width : {1024, 420}) {
        auto window = themedWindow(QSize(width, 400), false, Language::english);
        auto* page = new QLabel(QStringLiteral("page"));
        window->layout()->addWidget(page);
        // The banner is given the window and is not added to the layout here, where the page is
        // the only item.
        new ConnectionBanner(&monitor, clock, window.get());
        window->show();
        // Reports a failed request to the monitor. The status follows only when the probe has
        // answered, so the next line waits for it before the picture is taken.
        monitor.recordTransportFailure();
        ASSERT_TRUE(eventually([&] { return monitor.snapshot().status == AppConnectionStatus::serverUnavailable; }));
        EXPECT_TRUE(save(window.get(), QStringLiteral("connection-banner-%1.png").arg(width)));
    }
    monitor.dispose();
}

TEST(Screenshots, SignInRegistrationAndShellInBothThemesAndLanguages)
{
    ensureFonts();
    for (const bool dark : {false, true}) {
        for (const Language language : {Language::english, Language::bulgarian}) {
            // Shared by all the pictures of one theme and language. It is declared ahead of the
            // windows, so it outlives the pages that use its context; the inner braces destroy
            // each window before the next is made.
            AuthScreensFixture f;
            {
                auto window = themedWindow(QSize(1024, 768), dark, language);
                window->layout()->addWidget(new LoginPage(f.context(), std::nullopt));
                window->show();
                EXPECT_TRUE(save(window.get(), name("sign-in", dark, language)));
            }
            {
                auto window = themedWindow(QSize(1024, 768), dark, language);
                window->layout()->addWidget(new RegisterPage(f.context(), QStringLiteral("inv-7x")));
                window->show();
                EXPECT_TRUE(save(window.get(), name("registration", dark, language)));
            }
            {
                auto window = themedWindow(QSize(1024, 768), dark, language);
                auto* status = new StartupStatusScreen;
                window->layout()->addWidget(status);
                status->setState(StartupStatusScreen::State::failed);
                window->show();
                EXPECT_TRUE(save(window.get(), name("startup-failed", dark, language)));
            }
            for (const int width : {1024, 480}) {
                f.navigation.setAccount(true, QStringLiteral("Ana Petrova"));
                f.navigation.setVersionLabel(QStringLiteral("v0.1.0"));
                // The signed-in user is set before the router is told to go to the page, so that
                // the user is already there when the route is handled.
                f.routerAuth.user = QStringLiteral("u1");
                f.router.go(QStringLiteral("/finance"));
                auto window = themedWindow(QSize(width, 768), dark, language);
                auto* page = new QLabel(QStringLiteral("/finance"));
                page->setAlignment(Qt::AlignCenter);
                window->layout()->addWidget(new NavigationShell(f.router, f.navigation, page));
                window->show();
                // The 600 only picks the file name: 480 gives `shell-narrow`, 1024 gives
                // `shell-wide`. Which layout is drawn is up to the shell.
                EXPECT_TRUE(save(window.get(), name(width < 600 ? "shell-narrow" : "shell-wide", dark, language)));
            }
        }
    }
}

TEST(Screenshots, ResetViewsAndErrorPanelsInBothThemesAndLanguages)
{
    ensureFonts();
    for (const bool dark : {false, true}) {
        for (const Language language : {Language::english, Language::bulgarian}) {
            {
                // The error blocks have a fixture each, since the error set on the fake sign-in
                // service would otherwise carry over into the next page.
                AuthScreensFixture f;
                auto window = themedWindow(QSize(1024, 768), dark, language);
                auto* page = new LoginPage(f.context(), std::nullopt);
                window->layout()->addWidget(page);
                window->show();
                page->findChild<QLineEdit*>(QStringLiteral("loginEmail"))->setText(QStringLiteral("ana@firm.bg"));
                page->findChild<QLineEdit*>(QStringLiteral("loginPassword"))->setText(QStringLiteral("secret1"));
                page->submit();
                // Set after submit(), in the order a real answer would come, so the page shows the
                // error as the outcome of this attempt.
                f.auth.set(AuthView::Kind::error,
                           QStringLiteral("The service is temporarily unavailable. Your login details were not checked. "
                                          "Please try again."));
                EXPECT_TRUE(save(window.get(), name("sign-in-error", dark, language)));
            }
            {
                AuthScreensFixture f;
                auto window = themedWindow(QSize(1024, 768), dark, language);
                auto* page = new RegisterPage(f.context(), std::nullopt);
                window->layout()->addWidget(page);
                window->show();
                // Submitted with the fields untouched, unlike the sign-in above, so the picture
                // also has whatever the page shows for an empty form.
                page->submit();
                f.auth.set(AuthView::Kind::error, QStringLiteral("We could not create the account. Please try again."));
                EXPECT_TRUE(save(window.get(), name("registration-error", dark, language)));
            }
            // From here on a single page is led through its views: request, link sent, new
            // password, success, invalid link. Each picture depends on the steps before it, so
            // they cannot be reordered.
            AuthScreensFixture f;
            auto window = themedWindow(QSize(1024, 768), dark, language);
            auto* page = new ResetPasswordPage(f.context());
            window->layout()->addWidget(page);
            window->show();
            EXPECT_TRUE(save(window.get(), name("reset-request", dark, language)));
            page->findChild<QLineEdit*>(QStringLiteral("resetEmail"))->setText(QStringLiteral("anastasia@firm.bg"));
            page->findChild<QPushButton*>(QStringLiteral("resetSendLink"))->click();
            // The click only starts the work, so the new view has to be waited for. A failed
            // ASSERT ends the whole test, since the steps after it would act on the wrong view.
            ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::linkSent; }));
            EXPECT_TRUE(save(window.get(), name("reset-link-sent", dark, language)));
            f.intent.set(AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"));
            EXPECT_TRUE(save(window.get(), name("reset-new-password", dark, language)));
            page->findChild<QLineEdit*>(QStringLiteral("resetNewPassword"))->setText(QStringLiteral("secret1"));
            // The same value as in the field above, so that the confirmation matches and the
            // update can go through.
            page->findChild<QLineEdit*>(QStringLiteral("resetConfirmPassword"))->setText(QStringLiteral("secret1"));
            page->findChild<QPushButton*>(QStringLiteral("resetUpdatePassword"))->click();
            ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::success; }));
            EXPECT_TRUE(save(window.get(), name("reset-success", dark, language)));
            f.intent.set(AuthRecoveryIntentStatus::failed, std::nullopt);
            // No waiting here: the page must change its view while the intent is being set, even
            // though it was already showing success.
            ASSERT_EQ(page->currentView(), ResetPasswordPage::View::invalidLink);
            EXPECT_TRUE(save(window.get(), name("reset-invalid-link", dark, language)));
        }
    }
}
