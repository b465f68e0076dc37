// The onboarding, invitation, team and claim review screens. The states of the access gate and the
// create card run on scripted ports; the whole way a company comes to be and grows runs against
// the real local backend and the fake VIES service: a user creates a company from its VAT number,
// invites a colleague, the colleague joins with the code, is promoted and removed (and hears of
// it), and a platform administrator approves the claim. Pictures of every screen in both themes
// and both languages go to <build>/screenshots.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountRepository.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthErrorMapping.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ItemListView.h"
#include "core/ui/auth/BusyButton.h"
#include "core/util/PreferenceKeys.h"
#include "domain/catalogue/DomainErrors.h"
#include "partners/api/VatValidationAudit.h"
#include "partners/api/ViesClient.h"
#include "team/api/TeamProviders.h"
#include "team/data/MembershipWatch.h"
#include "team/ui/AcceptInvitationScreen.h"
#include "team/ui/CompanyVerificationView.h"
#include "team/ui/OnboardingScreen.h"
#include "team/ui/InviteMemberDialog.h"
#include "team/ui/TeamDialogs.h"
#include "team/ui/TeamManagementView.h"
#include "team/ui/TeamMemberDelegate.h"
#include "team/ui/TeamMemberListModel.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/ViesFake.h"
#include "core/runtime/SignalWait.h"
#include "testing/PngBytes.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

// The invitation code the flow's colleague joins with.
const QString kInviteCode = QStringLiteral("TQ7M4KX2");

// One look of the app, a theme together with a language. The screen tests draw their pictures in
// these variants and name the files by them.
struct Variant {
    bool dark;
    Language language;
    // Builds the end of a picture's name: dark and Bulgarian give "dark_bg", light and English
    // "light_en". Two variants with the same suffix would overwrite each other's pictures.
    QString suffix() const
    {
        return QString::fromLatin1(dark ? "dark" : "light") + QString::fromLatin1(language == Language::english ? "_en" : "_bg");
    }
};
// The order is relied on. Tests that need one plain look take index 0, light English, and compare
// English texts; the member actions test takes index 2 for its Bulgarian text. The flow test does
// its irreversible steps in the last entry, after the other pictures are taken.
const Variant kVariants[] = {{false, Language::english}, {true, Language::english}, {false, Language::bulgarian}, {true, Language::bulgarian}};

// Makes a hidden top-level window with theme and language set before any screen is put into it.
// The palette is set for the whole application, so the latest call decides it. The caller owns the
// window, and screens created with it as parent are deleted with it.
std::unique_ptr<QWidget> themedWindow(const Variant& v, QSize size = QSize(1024, 760))
{
    auto window = std::make_unique<QWidget>();
    const AppTheme theme = v.dark ? buildDarkTheme() : buildLightTheme();
    QApplication::setPalette(theme.qpalette());
    applyTheme(theme, window.get());
    window->setAutoFillBackground(true);
    AppStrings::setScope(window.get(), v.language);
    window->resize(size);
    return window;
}

// The order matters: the texts and colours are first refreshed from the window's scope, then the
// window must come to rest, and only then is it painted and grabbed. A widget that keeps moving,
// such as a spinner, never lets it come to rest. Failures are EXPECTs, so a test goes on without
// the picture.
void picture(QWidget* window, const QString& name)
{
    refreshFromScope(window);
    EXPECT_TRUE(testing::untilStill(window)) << name.toStdString();
    window->repaint();
    EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(name + QStringLiteral(".png")))) << name.toStdString();
}

// The row of the member in the team section's list; none when it is not listed.
QModelIndex memberRow(ItemListView* list, const QString& memberId)
{
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->index(row, 0).data(TeamMemberListModel::idRole).toString() == memberId)
            return list->model()->index(row, 0);
    // An invalid index stands for "not listed"; callers check isValid() while they wait for the
    // list to fill.
    return {};
}

// Holds a coroutine until released.
struct Hold {
    QTimer timer;
    // A repeating timer with an interval of 0 would keep firing and let later waits through
    // without a release. As a single shot it serves one release and can be used again for the
    // next.
    Hold() { timer.setSingleShot(true); }
    // Suspends until the timer's next timeout. The wait must have begun before that timeout fires,
    // since an earlier signal is not remembered; the tests therefore first make sure that the held
    // call has been reached.
    QCoro::Task<void> wait() { co_await nextSignal(&timer, &QTimer::timeout); }
    // The timeout comes from the event loop and not from within this call, so the held coroutine
    // goes on only once the test processes events again, as eventually() does.
    void release() { timer.start(0); }
};

// Runs the onboarding screen without a backend. The fixture's fields are both the script and the
// notebook: the fake ports read their answers from them at the moment of each call, so a test can
// change an answer between two presses, and write down what the screen asked for.
class OnboardingScreenTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureFonts(); }

    // Answers from the fixture's fields and notes what the screen asked for.
    struct FakeOnboarding : OnboardingPorts {
        explicit FakeOnboarding(OnboardingScreenTest& test) : t(test) {}
        QCoro::Task<bool> hasCompanyMembership() override
        {
            // The hold comes before the outcome, so that the checking state can be observed and
            // pictured first. checkFails and member are read only after the release.
            if (t.holdCheck)
                co_await t.hold.wait();
            if (t.checkFails)
                throw BackendException(u"503"_qs, u"Service temporarily unavailable"_qs);
            co_return t.member;
        }
        QCoro::Task<void> refreshAccount() override { co_return; }
        QCoro::Task<VatCheckResult> checkVat(QString country, QString number) override
        {
            // The call is noted before it can be held, so a test that sees the list grow knows
            // that the check is under way. Country and number are joined as "BG|123456789", which
            // shows how the screen split the input.
            t.viesCalls << country + u'|' + number;
            if (t.holdVies)
                co_await t.hold.wait();
            // Being busy is thrown and comes before the scripted result, so vies is not looked at
            // in that case.
            if (t.viesBusy)
                throw VatServiceBusyException();
            co_return t.vies;
        }
        QCoro::Task<QString> createCompanyFromVat(QString address, QString name, QString vat) override
        {
            t.created << QStringList{address, name, vat};
            // This fixed id is what recordVatEvidence must later receive, which shows that the
            // screen passes on the id of the company it has just created.
            co_return u"company-1"_qs;
        }
        void recordVatEvidence(VatCheckResult, QString id) override { t.evidence << id; }
        QCoro::Task<void> storeCompanyProfile(VatCheckResult verified, QString vat, QString name, QString address) override
        {
            // Noted before the scripted failure, so a test can check what was to be stored even
            // when storing fails.
            t.storedProfiles << QStringList{vat, name, address, verified.valid ? u"valid"_qs : u"refused"_qs};
            if (t.profileStoreFails)
                throw BackendException(u"42501"_qs, u"permission denied"_qs);
            co_return;
        }
        void navigate(QString location) override { t.navigations << location; }
        void signOut() override { ++t.signOuts; }
        OnboardingScreenTest& t;
    };

    // Each screen gets ports of its own, but all of them refer to this fixture, so notes from
    // several screens in one test add up in the same lists. The windows are locals of the tests
    // and go before the fixture does.
    std::unique_ptr<OnboardingPorts> ports() { return std::make_unique<FakeOnboarding>(*this); }

    // Shared by the membership check and the VAT check. One release lets through whatever is
    // waiting at that time, so a test holds only one of them at once.
    Hold hold;
    bool holdCheck = false;
    bool checkFails = false;
    bool member = false;
    bool viesBusy = false;
    bool holdVies = false;
    VatCheckResult vies;
    QStringList viesCalls;
    QList<QStringList> created;
    QStringList evidence;
    QList<QStringList> storedProfiles;
    bool profileStoreFails = false;
    QStringList navigations;
    int signOuts = 0;
};

TEST_F(OnboardingScreenTest, GateStatesWithPictures)
{
    for (const Variant& v : kVariants) {
        auto window = themedWindow(v);
        // Both flags must be set before the screen exists, because it begins its check without
        // being asked.
        holdCheck = true;
        checkFails = true;
        // The code comes with spaces and in small letters, as from a copied link, and must stand
        // in the field as ABCD1234 once the choice is shown.
        auto* screen = new OnboardingScreen(ports(), u" abcd1234 "_qs, window.get());
        screen->resize(window->size());
        window->show();
        auto* stack = screen->findChild<QStackedWidget*>();
        ASSERT_TRUE(testing::eventually([&] { return stack->currentWidget()->objectName() == u"onboardingChecking"_qs; }));
        picture(window.get(), u"onboarding_checking_"_qs + v.suffix());

        hold.release();
        ASSERT_TRUE(testing::eventually([&] { return screen->gate().state() == CompanyAccessGate::State::failed; }));
        // The 503 that the fake throws must be shown as the service-unavailable text in the
        // variant's language, not as the backend's own message.
        EXPECT_EQ(testing::child<QLabel>(screen, "onboardingFailedMessage")->text(),
            authErrorDisplayText(AuthErrorCategory::serviceUnavailable, v.language));
        picture(window.get(), u"onboarding_failed_"_qs + v.suffix());
        auto* tryAgain = testing::child<QPushButton>(screen, "onboardingTryAgain");
        EXPECT_GE(tryAgain->height(), tryAgain->sizeHint().height()) << "the wrapped message leaves the button its height";

        // The answers are changed before the press, so the second check goes straight through.
        // member is still false, and a user without a company is offered the choice.
        holdCheck = false;
        checkFails = false;
        testing::click(testing::child<QPushButton>(screen, "onboardingTryAgain"));
        ASSERT_TRUE(testing::eventually([&] { return screen->gate().state() == CompanyAccessGate::State::choice; }));
        EXPECT_EQ(testing::child<QLineEdit>(screen, "onboardingInviteCode")->text(), u"ABCD1234"_qs);
        picture(window.get(), u"onboarding_choice_"_qs + v.suffix());
    }

    // A member goes on to the dashboard.
    member = true;
    auto window = themedWindow(kVariants[0]);
    auto* screen = new OnboardingScreen(ports(), std::nullopt, window.get());
    // The whole list is compared, so the screen may navigate only once, and nothing may have
    // navigated during the gate states above.
    ASSERT_TRUE(testing::eventually([&] { return navigations == QStringList{u"/dashboard"_qs}; }));
    // The gate stays in checking and never offers the choice, so a member does not see the join
    // and create cards on the way to the dashboard.
    EXPECT_EQ(screen->gate().state(), CompanyAccessGate::State::checking);
}

TEST_F(OnboardingScreenTest, JoinCardAndCreateCardRules)
{
    auto window = themedWindow(kVariants[0]);
    auto* screen = new OnboardingScreen(ports(), std::nullopt, window.get());
    screen->resize(window->size());
    window->show();
    ASSERT_TRUE(testing::eventually([&] { return screen->gate().state() == CompanyAccessGate::State::choice; }));

    // Side by side in a wide window, one above the other in a narrow one.
    auto* joinCard = testing::child<QWidget>(screen, "joinCard");
    auto* createCard = testing::child<QWidget>(screen, "createCard");
    ASSERT_TRUE(testing::eventually([&] { return joinCard->y() == createCard->y() && joinCard->x() < createCard->x(); }));
    window->resize(600, 760);
    // The screen is a plain child and the window has no layout to size it, so it has to be resized
    // by hand along with the window before the cards can be rearranged.
    screen->resize(window->size());
    ASSERT_TRUE(testing::eventually([&] { return createCard->y() > joinCard->y() && joinCard->x() == createCard->x(); }));

    // Join: an empty code opens the screen without a query; typing keeps letters and digits only.
    auto* code = testing::child<QLineEdit>(screen, "onboardingInviteCode");
    testing::click(testing::child<QPushButton>(screen, "onboardingJoin"));
    EXPECT_EQ(navigations.last(), u"/accept-invitation"_qs);
    code->setFocus();
    // The input is cleaned while it is typed: without the dash and the space "ab-cd 12345678" is
    // ABCD12345678 in capitals, and the limit of eight characters leaves ABCD1234.
    QTest::keyClicks(code, u"ab-cd 12345678"_qs);
    EXPECT_EQ(code->text(), u"ABCD1234"_qs);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(navigations.last(), u"/accept-invitation?code=ABCD1234"_qs);

    auto* vat = testing::child<QLineEdit>(screen, "onboardingVat");
    auto* banner = testing::child<QLabel>(screen, "onboardingBanner");
    vat->setFocus();
    // A country prefix alone has no number to check. The screen must refuse it by itself, which
    // the empty list of VIES calls proves.
    QTest::keyClicks(vat, u"BG"_qs);
    testing::click(testing::child<QPushButton>(screen, "onboardingCreate"));
    EXPECT_EQ(banner->text(), u"Enter a valid EU VAT number to continue."_qs);
    EXPECT_TRUE(viesCalls.isEmpty());

    // A refused number leaves the focus in the field, not on Sign Out.
    window->activateWindow();
    vat->clear();
    QTest::keyClicks(vat, u"BG000000000"_qs);
    vies.valid = false;
    testing::click(testing::child<QPushButton>(screen, "onboardingCreate"));
    ASSERT_TRUE(testing::eventually([&] { return !screen->isCreatingCompany() && !banner->text().isEmpty(); }));
    // Qt reports a focus widget only for the active window, which is why the window was activated
    // first.
    EXPECT_EQ(QApplication::focusWidget(), vat);
    // The refused number was also sent to VIES. Clearing the list lets the next check compare it
    // as a whole.
    viesCalls.clear();

    // VIES knows the name but not the address: the manual fields ask for it.
    vat->clear();
    // Typed with a small prefix, a space and dots, the number must reach VIES as country BG and
    // number 123456789.
    QTest::keyClicks(vat, u"bg 123.456.789"_qs);
    vies.valid = true;
    vies.companyName = u"Balkan Freight"_qs;
    vies.countryCode = u"BG"_qs;
    testing::click(testing::child<QPushButton>(screen, "onboardingCreate"));
    // A valid number alone is not enough to create the company, because an address is needed too.
    // The screen stops here, shows the fields and fills in the name it already has.
    ASSERT_TRUE(testing::eventually([&] { return screen->showsManualCompanyFields(); }));
    EXPECT_EQ(viesCalls, QStringList{u"BG|123456789"_qs});
    EXPECT_EQ(testing::child<QLineEdit>(screen, "onboardingCompanyName")->text(), u"Balkan Freight"_qs);
    EXPECT_TRUE(banner->text().startsWith(u"VAT number is valid."_qs));
    picture(window.get(), u"onboarding_manual_fields_light_en"_qs);

    // The typed address is used with the next press, which asks VIES again.
    testing::child<QLineEdit>(screen, "onboardingAddress")->setText(u"1 Vitosha Blvd, Sofia"_qs);
    testing::click(testing::child<QPushButton>(screen, "onboardingCreate"));
    ASSERT_TRUE(testing::eventually([&] { return navigations.last() == u"/dashboard"_qs; }));
    // One call for the press that opened the manual fields and one for this press, counted from
    // the clear above.
    EXPECT_EQ(viesCalls.size(), 2);
    ASSERT_EQ(created.size(), 1);
    // The fake notes address, name and number in that order. The address is the typed one, the
    // name came from VIES, and the number is the tidied form with its prefix.
    EXPECT_EQ(created[0], (QStringList{u"1 Vitosha Blvd, Sofia"_qs, u"Balkan Freight"_qs, u"BG123456789"_qs}));
    EXPECT_EQ(evidence, QStringList{u"company-1"_qs});
    // The profile is stored from what was verified, so Settings does not ask for the number again.
    ASSERT_EQ(storedProfiles.size(), 1);
    EXPECT_EQ(storedProfiles[0], (QStringList{u"BG123456789"_qs, u"Balkan Freight"_qs, u"1 Vitosha Blvd, Sofia"_qs, u"valid"_qs}));

    // A busy VIES: its own text; the manual fields stay hidden when they were.
    auto again = themedWindow(kVariants[0]);
    auto* second = new OnboardingScreen(ports(), std::nullopt, again.get());
    // This window is never shown. The state can be followed without it, and the company is created
    // by calling the screen's method, not by a click.
    ASSERT_TRUE(testing::eventually([&] { return second->gate().state() == CompanyAccessGate::State::choice; }));
    viesBusy = true;
    testing::child<QLineEdit>(second, "onboardingVat")->setText(u"BG123456789"_qs);
    second->validateAndCreateCompany();
    ASSERT_TRUE(testing::eventually([&] { return !second->isCreatingCompany(); }));
    EXPECT_TRUE(testing::child<QLabel>(second, "onboardingBanner")->text().startsWith(u"The VAT validation service is busy."_qs));
    EXPECT_FALSE(second->showsManualCompanyFields());
}

// While the number is checked the Create button shows its spinner alone: its icon, drawn in the
// enabled colour, showed through the circle. The icon comes back whenever the screen stays, and a
// created company leaves the screen with the button still busy.
TEST_F(OnboardingScreenTest, TheCreateButtonShowsItsSpinnerAloneWhileBusy)
{
    // The last three columns decide the outcome: a busy service throws, a missing street asks for
    // the manual fields, and only a valid number with a street creates the company. In the busy
    // row valid has no effect, because the fake throws before it returns a result.
    const struct {
        const char* name;
        bool valid;
        bool busy;
        std::optional<QString> street;
        bool screenLeaves;
    } cases[] = {
        {"a refused number", false, false, std::nullopt, false},
        {"a busy VIES", true, true, std::nullopt, false},
        {"a valid number without its address", true, false, std::nullopt, false},
        {"a company created", true, false, u"1 Vitosha Blvd"_qs, true},
    };
    for (const bool dark : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " (dark)" : " (light)"));
            auto window = themedWindow({dark, Language::english});
            auto* screen = new OnboardingScreen(ports(), std::nullopt, window.get());
            screen->resize(window->size());
            window->show();
            ASSERT_TRUE(testing::eventually([&] { return screen->gate().state() == CompanyAccessGate::State::choice; }));
            auto* create = testing::child<BusyButton>(screen, "onboardingCreate");
            // Kept to be compared by cacheKey after the check. An icon that is given back has the
            // same key, whereas a newly made one would not.
            const QIcon idle = create->icon();
            ASSERT_FALSE(idle.isNull());
            const QSize idleSize = create->size();
            // Starts from an empty result, so that nothing is carried over from the previous case,
            // above all the street.
            vies = {};
            vies.valid = c.valid;
            vies.companyName = u"Balkan Freight"_qs;
            vies.street = c.street;
            vies.countryCode = u"BG"_qs;
            viesBusy = c.busy;
            holdVies = true;
            // The list outlives the loop, and a "/dashboard" from an earlier pass would satisfy
            // the wait below at once. For the same reason the VIES calls are counted from their
            // present number.
            navigations.clear();
            const qsizetype asked = viesCalls.size();
            testing::child<QLineEdit>(screen, "onboardingVat")->setText(u"BG123456789"_qs);
            testing::click(create);
            // Once the call is noted, the check is held and the button must be in its busy state.
            // Looking earlier could catch the button before the press has taken effect.
            ASSERT_TRUE(testing::eventually([&] { return viesCalls.size() == asked + 1; }));

            EXPECT_TRUE(create->isBusy());
            EXPECT_TRUE(create->icon().isNull()) << "the icon shows under the spinner";
            EXPECT_EQ(create->size(), idleSize) << "the button changes its size while busy";
            // The card alone: the turning circle never lets the window settle for picture().
            if (c.screenLeaves) {
                // Only the case that creates a company is pictured, so each theme gives one file;
                // the other cases look the same at this moment.
                const QString name = u"onboarding_creating_"_qs + (dark ? u"dark"_qs : u"light"_qs) + u"_en.png"_qs;
                EXPECT_TRUE(testing::child<QWidget>(screen, "createCard")->grab().save(QDir(testing::screenshotDir()).filePath(name)));
            }

            // Turns holding off for later calls only. The check in progress has already passed
            // that test and waits for release().
            holdVies = false;
            hold.release();
            if (c.screenLeaves) {
                ASSERT_TRUE(testing::eventually([&] { return navigations.contains(u"/dashboard"_qs); }));
                // A button that is still busy as the screen leaves cannot start a second creation
                // of the same company.
                EXPECT_TRUE(create->isBusy());
                EXPECT_TRUE(create->icon().isNull());
            } else {
                ASSERT_TRUE(testing::eventually([&] { return !screen->isCreatingCompany(); }));
                EXPECT_FALSE(create->isBusy());
                EXPECT_TRUE(create->isEnabled());
                EXPECT_EQ(create->icon().cacheKey(), idle.cacheKey()) << "the icon is not given back";
            }
        }
    }
}

// --- The invitation form and the member actions as sheets ---------------------------------------

TEST(TeamSheetsTest, InvitationFormSendsOnlyAUsableAddressTrimmedWithTheChosenRole)
{
    testing::ensureFonts();
    auto window = themedWindow(kVariants[0], QSize(420, 760));
    window->show();
    // The outer optional tells whether the sheet has answered at all. The inner one is the answer:
    // an address with a role, or nothing when the sheet was closed.
    std::optional<std::optional<std::pair<QString, QString>>> answer;
    // The task is started on the window and runs beside the test, which plays the user in the
    // meantime. The lambda refers to answer and window, so both must last until the sheet has
    // answered.
    startOwnedTask(window.get(), u"invite"_qs, [&]() -> QCoro::Task<void> { answer = co_await askInviteTeamMemberSheet(window.get()); });
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QLineEdit*>(u"inviteEmail"_qs) != nullptr; }));
    auto* email = window->findChild<QLineEdit*>(u"inviteEmail"_qs);
    auto* send = window->findChild<QPushButton*>(u"inviteSend"_qs);
    // An unusable address says why, until it is changed.
    const std::pair<QString, QString> unusables[] = {{QString(), u"Enter your email address."_qs},
        {u"   "_qs, u"Enter your email address."_qs}, {u"colleague.example.bg"_qs, u"Enter a valid email address."_qs}};
    for (const auto& [unusable, why] : unusables) {
        email->setText(unusable);
        testing::click(send);
        // The send's posted work is handled: nothing is answered.
        QTest::qWait(0);
        // The outer optional must still be empty: a press with an unusable address may neither
        // send nor close the sheet.
        EXPECT_FALSE(answer.has_value()) << unusable.toStdString();
        auto* error = window->findChild<QLabel*>(u"inviteEmailError"_qs);
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible()) << unusable.toStdString();
        EXPECT_EQ(error->text(), why);
    }
    // "ana" is no valid address either. The error disappears because the text changed, not because
    // it became right; the next check comes with the next press.
    email->setText(u"ana"_qs);
    EXPECT_FALSE(window->findChild<QLabel*>(u"inviteEmailError"_qs)->isVisible());
    testing::click(window->findChild<QPushButton*>(u"inviteRole_admin"_qs));
    EXPECT_EQ(window->findChild<QLabel*>(u"inviteRoleInfo"_qs)->text(), u"Admins can invite and manage team members"_qs);
    // Member is chosen last, after admin, so the answer below also proves that the later choice
    // replaces the earlier one.
    testing::click(window->findChild<QPushButton*>(u"inviteRole_member"_qs));
    EXPECT_EQ(window->findChild<QLabel*>(u"inviteRoleInfo"_qs)->text(), u"Members can view and edit company data"_qs);
    picture(window.get(), u"invite_member_sheet_light_en"_qs);
    email->setText(u"  ana@balkan.bg "_qs);
    testing::click(send);
    ASSERT_TRUE(testing::eventually([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::optional(std::pair{u"ana@balkan.bg"_qs, u"member"_qs}));

    // The close button answers nothing, whatever was typed.
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"inviteMemberSheet"_qs) == nullptr; }));
    // The first sheet had to be gone before this point, since both use the same object names and
    // findChild could otherwise return a widget of the old one.
    answer.reset();
    startOwnedTask(window.get(), u"invite"_qs, [&]() -> QCoro::Task<void> { answer = co_await askInviteTeamMemberSheet(window.get()); });
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"bottomSheetClose"_qs) != nullptr; }));
    window->findChild<QLineEdit*>(u"inviteEmail"_qs)->setText(u"ana@balkan.bg"_qs);
    testing::click(window->findChild<QWidget*>(u"bottomSheetClose"_qs));
    ASSERT_TRUE(testing::eventually([&] { return answer.has_value(); }));
    // The sheet has answered, and its answer is empty. An outer optional without a value would
    // mean that it is still open.
    EXPECT_EQ(*answer, std::nullopt);
}

// The wide layout's invitation dialog is wide enough for its form, and an empty address says so.
TEST(TeamSheetsTest, TheInvitationDialogIsWideAndNamesAMissingAddress)
{
    testing::ensureFonts();
    auto window = themedWindow(kVariants[0], QSize(900, 760));
    window->show();
    auto* dialog = new InviteMemberDialog(window.get());
    dialog->show();
    EXPECT_GE(dialog->width(), 440);
    // The dialog must refuse an empty address itself and stay open with the reason shown, or the
    // user would lose the form without learning why.
    testing::click(testing::child<QPushButton>(dialog, "inviteSend"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(testing::child<QLabel>(dialog, "inviteEmailError")->text(), u"Enter your email address."_qs);
    EXPECT_TRUE(testing::child<QLabel>(dialog, "inviteEmailError")->isVisible());
    // Deleted ahead of its parent. Qt then takes it off the window's list of children, so the
    // window does not delete it a second time.
    delete dialog;
}

TEST(TeamSheetsTest, MemberActionsFollowTheRole)
{
    auto window = themedWindow(kVariants[2], QSize(420, 760));
    window->show();
    struct Case {
        QString role;
        QStringList entries;
    };
    // What is offered depends on the member's present role: a member can be raised, an admin
    // lowered, and a driver only removed. The order counts, because the lists are compared as they
    // stand and the first entry is the one pressed.
    const Case cases[] = {
        {u"member"_qs, {u"memberActionPromote"_qs, u"memberActionRemove"_qs}},
        {u"admin"_qs, {u"memberActionDemote"_qs, u"memberActionRemove"_qs}},
        {u"driver"_qs, {u"memberActionRemove"_qs}},
    };
    for (const Case& c : cases) {
        // As with the invitation sheet, the outer optional means answered and the inner one holds
        // the choice or nothing.
        std::optional<std::optional<QString>> chosen;
        startOwnedTask(window.get(), u"actions"_qs, [&]() -> QCoro::Task<void> { chosen = co_await chooseMemberAction(window.get(), c.role); });
        ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"memberActionsSheet"_qs) != nullptr; }));
        auto* sheet = window->findChild<QWidget*>(u"memberActionsSheet"_qs);
        QStringList entries;
        // Collects all push buttons of the sheet, so one action too many fails the comparison just
        // as a missing one does.
        for (auto* button : sheet->findChildren<QPushButton*>())
            entries << button->objectName();
        EXPECT_EQ(entries, c.entries) << c.role.toStdString();
        if (c.role == u"member") {
            EXPECT_EQ(sheet->findChild<QPushButton*>(u"memberActionRemove"_qs)->text(), u"Премахни от екипа"_qs);
        }
        testing::click(sheet->findChild<QPushButton*>(c.entries.first()));
        ASSERT_TRUE(testing::eventually([&] { return chosen.has_value(); }));
        // The answer is the new role or the word remove: the first entry for a member gives
        // "admin", for an admin "member", and for a driver "remove".
        EXPECT_EQ(*chosen, c.role == u"member" ? u"admin"_qs : c.role == u"admin" ? u"member"_qs : u"remove"_qs);
        // The next pass looks for a sheet with the same name, so this one has to be gone first.
        ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"memberActionsSheet"_qs) == nullptr; }));
    }
}

// --- The way a company comes to be, against the real backend -----------------------------------

// A company is created even when its owner's profile cannot be stored: the screen goes on to the
// dashboard, and Settings asks for the number later.
TEST_F(OnboardingScreenTest, AProfileThatCannotBeStoredDoesNotHoldUpTheNewCompany)
{
    auto window = themedWindow(kVariants[0]);
    auto* screen = new OnboardingScreen(ports(), std::nullopt, window.get());
    ASSERT_TRUE(testing::eventually([&] { return screen->gate().state() == CompanyAccessGate::State::choice; }));
    vies.valid = true;
    vies.companyName = u"Balkan Freight"_qs;
    // With name and street both known the screen needs no manual fields, so one call goes the
    // whole way from the check to the creation and on to the profile that fails.
    vies.street = u"1 Vitosha Blvd"_qs;
    vies.countryCode = u"BG"_qs;
    profileStoreFails = true;
    testing::child<QLineEdit>(screen, "onboardingVat")->setText(u"BG123456789"_qs);
    screen->validateAndCreateCompany();
    ASSERT_TRUE(testing::eventually([&] { return navigations.contains(u"/dashboard"_qs); }));
    EXPECT_EQ(created.size(), 1);
    ASSERT_EQ(storedProfiles.size(), 1);
    // The attempt was made with the right number. The fake noted it before throwing, so the
    // failure is known to have happened and to have been passed over.
    EXPECT_EQ(storedProfiles[0][0], u"BG123456789"_qs);
}

// The order of the fields is the order of lifetimes. They are destroyed from the bottom up: first
// the account container, then the app container it was built on, and last the client that the app
// container was given.
struct Account {
    std::unique_ptr<BackendClient> client;
    QString id;
    QString email;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

// Runs the real repositories and screens against the local backend, with only the VIES server and
// the user's answers to dialogs faked. Each account has its own client and its own containers, so
// two people can be signed in at once and see each other's changes.
class TeamFlowTest : public ::testing::Test {
protected:
    // The fake answers through the server, so vies must be declared, and thereby constructed,
    // before viesFake; viesClient follows once the server's address is known.
    TeamFlowTest() : vies(testing::fakeTlsServerOptions()), viesFake(vies)
    {
        testing::ensureFonts();
        ViesSettings settings;
        settings.host = vies.baseUrl();
        // The client talks TLS to the fake server, whose certificate comes from the test's own
        // authority. Without this root the connection would be refused.
        settings.trustRootPem = testing::fakeCaPem();
        viesClient = std::make_unique<ViesClient>(settings, clock);
    }

    // A user of `email`: each test names its own, so that the claims and members the pictures
    // show read the same on every run.
    Account signUp(const QString& email)
    {
        // The containers stay null here. Screens need them, so open() must be called first, while
        // repositories work with the client alone.
        Account a;
        a.email = email;
        a.id = seed.createUser(a.email, kTestPassword);
        a.client = testing::newBackendClient();
        runTask(a.client->auth().signInWithPassword(a.email, kTestPassword));
        return a;
    }

    // Gives the account new containers, as a restart of the app would. Views built on the old ones
    // must be gone by then, because the containers are destroyed here.
    void open(Account& a)
    {
        // The account container was built on the app container and has to go first.
        a.account.reset();
        a.app.reset();
        std::vector<ProviderOverride> list;
        list.push_back(overrideBackendClient(*a.client));
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        a.app = std::make_unique<ProviderContainer>(std::move(list), testing::systemClock());
        // The company is looked up once, at this moment, and becomes part of the storage scope
        // key. Call open() after the membership exists; a later change does not reach the key.
        // Without a company the key is made with an empty string.
        const QString company = seed.value(u"select company_id::text from public.company_members where user_id = $1"_qs,
                                          Json::array({a.id.toStdString()}))
                                    .value_or(QString());
        a.account = std::make_unique<ProviderContainer>(*a.app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(a.id),
                storageScopeKeyProvider.overrideWithValue(storageScopeKey(company, a.id))});
    }

    // Says yes, invites the fixture's invitee as a member, keeps the code and the messages, and
    // answers the member actions sheet with `memberAction`, noting the role it was asked for.
    struct FakePrompts : TeamPrompts {
        explicit FakePrompts(TeamFlowTest& test) : test(test) {}
        QCoro::Task<bool> confirm(QWidget*, QString, QString, QString) override { co_return true; }
        QCoro::Task<std::optional<std::pair<QString, QString>>> askInvitation(QWidget*) override
        {
            // The invitee is read when the dialog would be shown, so a test has to set it before
            // it starts the invitation.
            co_return std::pair{test.invitee, u"member"_qs};
        }
        QCoro::Task<void> showInvitationSent(QWidget*, QString code, QString email) override
        {
            test.sentCode = code;
            test.sentTo = email;
            co_return;
        }
        void showMessage(QWidget*, QString text, bool) override { test.messages << text; }
        QCoro::Task<std::optional<QString>> chooseMemberAction(QWidget*, QString role) override
        {
            // Noting the role shows which actions the view would have offered. memberAction is
            // empty unless a test sets it, and that answers like a sheet closed without a choice.
            asked << role;
            co_return memberAction;
        }
        TeamFlowTest& test;
        QStringList asked;
        std::optional<QString> memberAction;
    };

    // Shared, so that a test can keep a handle of its own and read what was asked while the view
    // uses the same prompts.
    std::shared_ptr<FakePrompts> teamPrompts() { return std::make_shared<FakePrompts>(*this); }

    testing::AccountSeed seed;
    testing::ManualClock clock;
    testing::FakeHttpServer vies;
    testing::ViesFake viesFake;
    std::unique_ptr<ViesClient> viesClient;
    // One store for all accounts of a test; each open() passes its factory on, so the preferences
    // outlast the containers.
    testing::MemoryPreferenceStore preferences;
    QString invitee;
    QString sentCode;
    QString sentTo;
    QStringList messages;
};

// A members list that failed to load stays failed until the refresh control loads it again.
TEST_F(TeamFlowTest, TheRefreshControlLoadsAFailedListAgain)
{
    Account owner = signUp(u"refresh.owner@example.test"_qs);
    TeamRepository ownerTeam(*owner.client);
    runTask(ownerTeam.createCompanyFromVat(u"Sofia"_qs, u"Refresh Freight"_qs, u"BG175074752"_qs));
    // The own-membership and company look-ups read company_members too, in any order: a one-shot
    // fault could spring on them and leave the members list loaded.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/company_members"}, {"code", "42501"}, {"times", -1}});
    // The fault is already in force, so the very first load of the members fails and the view has
    // to show the error.
    open(owner);
    auto window = themedWindow(kVariants[0]);
    auto* team = new TeamManagementView(*owner.account, teamPrompts(), window.get());
    team->resize(window->size());
    window->show();
    ASSERT_TRUE(testing::eventually([&] { return team->findChild<QWidget*>(u"membersError"_qs) != nullptr; }, 10000));
    // The fault was set to stay until cleared. It must be gone before the press, or the refresh
    // would meet it again.
    seed.clearFaults();
    auto* refresh = testing::child<QToolButton>(team, "teamRefresh");
    EXPECT_EQ(refresh->toolTip(), u"Refresh"_qs);
    testing::click(refresh);
    ASSERT_TRUE(testing::eventually([&] { return testing::child(team, "membersList")->isVisible(); }, 10000));
    // The error has to be removed from the view and not merely covered by the list.
    EXPECT_EQ(team->findChild<QWidget*>(u"membersError"_qs), nullptr);
}

// A member's stored picture fills their avatar once fetched; an address that cannot be read keeps
// the initial.
TEST_F(TeamFlowTest, AMembersStoredPictureShowsInTheirAvatar)
{
    Account owner = signUp(u"avatar.owner@example.test"_qs);
    TeamRepository ownerTeam(*owner.client);
    runTask(ownerTeam.createCompanyFromVat(u"Sofia"_qs, u"Avatar Freight"_qs, u"BG175074752"_qs));
    // A server of its own hands out the picture, so the test can choose between an address that is
    // served and one that is not.
    testing::FakeHttpServer pictures;
    QImage green(64, 64, QImage::Format_ARGB32);
    green.fill(QColor(20, 200, 60));
    testing::HttpAnswer answer;
    answer.headers = {{"Content-Type", "image/png"}};
    answer.body = testing::pngBytes(green);
    pictures.on("GET", u"/avatars/owner.png"_qs, answer);
    // Looks along the middle line of the first row, at most 80 pixels from its left edge, for the
    // picture's colour. The company has a single member, so the first row is the owner's.
    const auto avatarPixel = [&](TeamManagementView* team) {
        auto* list = testing::child<ItemListView>(team, "membersList");
        QImage shot = list->grab().toImage();
        // The avatar sits at the start of the first row, vertically centred on it.
        const QRect row = list->visualRect(list->model()->index(0, 0));
        for (int x = row.left(); x < row.left() + 80 && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, row.center().y());
            // Bounds around the fill colour (20, 200, 60): 200 is above 150, 20 below 80 and 60
            // below 110. The room on each side allows for scaling and smoothed edges.
            if (c.green() > 150 && c.red() < 80 && c.blue() < 110)
                return true;
        }
        return false;
    };

    const struct {
        const char* name;
        QString address;
        bool shown;
    } cases[] = {
        {"a stored picture", pictures.url(u"/avatars/owner.png"_qs).toString(), true},
        {"an address that is not there", pictures.url(u"/avatars/missing.png"_qs).toString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before open(), so that the new containers load the profile with this address and
        // nothing is left over from the previous case.
        seed.exec(u"update public.profiles set avatar_url = $1 where id = $2"_qs,
            Json::array({c.address.toStdString(), owner.id.toStdString()}));
        open(owner);
        auto window = themedWindow(kVariants[0]);
        auto* team = new TeamManagementView(*owner.account, teamPrompts(), window.get());
        team->resize(window->size());
        window->show();
        // The list is visible before the picture has been fetched. The check for the picture
        // therefore waits again and does not look only once.
        ASSERT_TRUE(testing::eventually([&] { return testing::child(team, "membersList")->isVisible(); }, 10000));
        if (c.shown) {
            EXPECT_TRUE(testing::eventually([&] { return avatarPixel(team); }, 10000));
        } else {
            // Time for the picture to arrive: none may.
            QTest::qWait(300);
            EXPECT_FALSE(avatarPixel(team));
        }
    }
}

// The steps build on one another: the company of step 1 invites in step 2, its code is used in
// step 3, the new member is promoted and removed in step 4, and the claim from step 1 is approved
// in step 5. The results are checked in the database as well as on the screens.
TEST_F(TeamFlowTest, CreateInviteJoinPromoteRemoveAndApprove)
{
    // 1. A new user creates a company from its VAT number (VIES answers valid with details).
    Account owner = signUp(u"owner@example.test"_qs);
    AccountRepository ownerAccounts(*owner.client, nullptr);
    TeamRepository ownerTeam(*owner.client);
    // Shared because the evidence is written by a background task, which keeps its own reference
    // and does not depend on the screen that started it.
    auto audit = std::make_shared<BackendVatValidationAudit>(*owner.client);
    QStringList ownerNavigations;
    // The owner's own client and repositories, the VIES fake and the audit trail.
    struct OwnerOnboarding : OnboardingPorts {
        OwnerOnboarding(AccountRepository& accounts, TeamRepository& team, ViesClient& vies, Account& owner,
            std::shared_ptr<BackendVatValidationAudit> audit, QStringList& navigations)
            : accounts(accounts), team(team), vies(vies), owner(owner), audit(std::move(audit)), navigations(navigations)
        {
        }
        QCoro::Task<bool> hasCompanyMembership() override { return accounts.hasCompanyMembership(); }
        QCoro::Task<void> refreshAccount() override { co_return; }
        QCoro::Task<VatCheckResult> checkVat(QString country, QString number) override { return vies.checkVatNumberVies(country, number); }
        QCoro::Task<QString> createCompanyFromVat(QString address, QString name, QString vat) override
        {
            return team.createCompanyFromVat(address, name, vat);
        }
        void recordVatEvidence(VatCheckResult result, QString companyId) override
        {
            // Nobody waits for this task. It is tied to the owner's client, and the lambda holds
            // copies of the audit, the result and the id, so it can finish after the onboarding
            // screen is gone. The test polls for its effect further down.
            startOwnedTask(AsyncGuard::ticketFor(owner.client.get()), u"evidence"_qs,
                [audit = audit, result, companyId] { return recordVatValidationEvent(audit, result, companyId); });
        }
        // Storing the profile is left out of this flow; the tests with scripted ports cover it.
        QCoro::Task<void> storeCompanyProfile(VatCheckResult, QString, QString, QString) override { co_return; }
        void navigate(QString location) override { navigations << location; }
        void signOut() override {}
        AccountRepository& accounts;
        TeamRepository& team;
        ViesClient& vies;
        Account& owner;
        std::shared_ptr<BackendVatValidationAudit> audit;
        QStringList& navigations;
    };
    {
        auto window = themedWindow(kVariants[0]);
        auto* screen = new OnboardingScreen(
            std::make_unique<OwnerOnboarding>(ownerAccounts, ownerTeam, *viesClient, owner, audit, ownerNavigations), std::nullopt,
            window.get());
        ASSERT_TRUE(testing::eventually([&] { return screen->gate().state() == CompanyAccessGate::State::choice; }, 20000));
        // The number is typed in groups with spaces, and the approval at the end of the test must
        // find it as BG175074752.
        testing::child<QLineEdit>(screen, "onboardingVat")->setText(u"BG 175 074 752"_qs);
        screen->validateAndCreateCompany();
        ASSERT_TRUE(testing::eventually([&] { return ownerNavigations.contains(u"/dashboard"_qs); }, 20000));
    }
    const QString companyId = *seed.value(u"select company_id::text from public.company_members where user_id = $1 and role = 'owner'"_qs,
        Json::array({owner.id.toStdString()}));
    EXPECT_EQ(seed.value(u"select verification_status from public.companies where id = $1"_qs, Json::array({companyId.toStdString()})),
        u"pending_vat_verification"_qs);
    // The evidence is written beside the creation, so reaching the dashboard does not mean that it
    // is there yet. Hence a repeated query and not a single one.
    EXPECT_TRUE(testing::eventually([&] {
        return seed.value(u"select count(*)::text from public.audit_events where company_id = $1"_qs, Json::array({companyId.toStdString()}))
            != u"0"_qs;
    }, 10000));

    // 2. The owner invites a colleague by e-mail as a member.
    invitee = u"colleague@example.test"_qs;
    // Opened only now, after the company exists, so the storage scope key contains its id.
    open(owner);
    auto teamWindow = themedWindow(kVariants[0]);
    auto* team = new TeamManagementView(*owner.account, teamPrompts(), teamWindow.get());
    team->resize(teamWindow->size());
    teamWindow->show();
    ASSERT_TRUE(testing::eventually([&] { return team->findChild<QPushButton*>(u"inviteTeamMember"_qs)->isVisible(); }, 10000));
    // Runs the whole invitation through the prompts: the fake gives the invitee's address and the
    // member role, and then receives the code and the address that the view reports as sent.
    team->startInvitation();
    ASSERT_TRUE(testing::eventually([&] { return !sentCode.isEmpty(); }, 10000));
    EXPECT_EQ(sentTo, invitee);
    ASSERT_TRUE(testing::eventually([&] { return team->findChild<QWidget*>(u"invitationsList"_qs) != nullptr; }, 10000));
    // The code the server drew gives way to one of the test's own: the invitation screen shows it.
    seed.exec(u"update public.company_invitations set invite_code = $1 where invite_code = $2"_qs,
        Json::array({kInviteCode.toStdString(), sentCode.toStdString()}));
    // Has to follow the change in the database, since the accept screens below are opened with
    // sentCode.
    sentCode = kInviteCode;

    // 3. The colleague registers with that address and joins with the code.
    Account colleague = signUp(invitee);
    RealtimeTokenKeeper keeper;
    // Started on the colleague's client before the watch, whose subscription uses the same
    // client's realtime connection.
    keeper.start(*colleague.client);
    MembershipWatch watch(colleague.client->realtime(), colleague.id);
    QSignalSpy membership(&watch, &MembershipWatch::membershipChanged);
    // Changes made before the subscription stands would go unheard, so joining has to wait for it.
    // The spy is connected even earlier and cannot miss the first signal.
    ASSERT_TRUE(testing::eventually([&] { return watch.isSubscribed(); }, 10000));
    QStringList colleagueNavigations;
    CompanyMembershipRepository colleagueMemberships(*colleague.client);
    TeamRepository colleagueTeam(*colleague.client);
    // Each press of Accept, held until the test lets it go on to the backend.
    struct HeldAccepts {
        Hold hold;
        int count = 0;
    } accepts;
    // The colleague, signed in, through their own repositories.
    struct ColleagueJoin : AcceptInvitationPorts {
        ColleagueJoin(CompanyMembershipRepository& memberships, TeamRepository& team, HeldAccepts& accepts, QStringList& messages,
            QStringList& navigations)
            : memberships(memberships), team(team), accepts(accepts), messages(messages), navigations(navigations)
        {
        }
        bool signedIn() override { return true; }
        QCoro::Task<std::optional<CompanyInvitation>> findInvitation(QString code) override
        {
            return memberships.findPendingInvitationByCode(code);
        }
        QCoro::Task<AcceptInvitationResult> acceptInvitation(QString code) override
        {
            // Counted before the hold: once the count has gone up, the press has reached the port
            // and nothing has been sent to the backend yet.
            ++accepts.count;
            co_await accepts.hold.wait();
            const AcceptInvitationResult result = co_await team.acceptInvitation(code);
            co_return result;
        }
        void afterJoin() override {}
        void showMessage(QString text) override { messages << text; }
        void navigate(QString location) override { navigations << location; }
        // The system's time, because the invitation's expiry was set by the running database and
        // has to be compared with the same present.
        Instant now() override { return testing::systemClock().now(); }
        CompanyMembershipRepository& memberships;
        TeamRepository& team;
        HeldAccepts& accepts;
        QStringList& messages;
        QStringList& navigations;
    };
    // Presses Accept and waits until the press is held: the button shows its spinner alone, its
    // icon (drawn in the enabled colour) no longer showing through; then lets the press go on.
    const auto pressAcceptHeld = [&](AcceptInvitationScreen* screen, BusyButton* accept) {
        const int before = accepts.count;
        testing::click(accept);
        // An ASSERT that fails in a lambda leaves only the lambda. The test itself goes on, and
        // the waits after the call would then fail in turn.
        ASSERT_TRUE(testing::eventually([&] { return accepts.count == before + 1; }));
        EXPECT_TRUE(screen->isAccepting());
        EXPECT_TRUE(accept->isBusy());
        EXPECT_TRUE(accept->icon().isNull()) << "the icon shows under the spinner";
        accepts.hold.release();
    };
    // All four variants show the same pending invitation. The two English ones are refused through
    // a fault, light Bulgarian is only pictured, and dark Bulgarian joins; that comes last because
    // the code is used up by it.
    for (const Variant& v : kVariants) {
        auto window = themedWindow(v, QSize(520, 760));
        auto* screen = new AcceptInvitationScreen(
            std::make_unique<ColleagueJoin>(colleagueMemberships, colleagueTeam, accepts, messages, colleagueNavigations),
            sentCode.toLower(), window.get());
        screen->resize(window->size());
        window->show();
        ASSERT_TRUE(testing::eventually([&] { return screen->invitation().has_value(); }, 10000));
        // The colleague is no member yet, but the screen must already be able to name the company
        // that invites them.
        EXPECT_TRUE(screen->invitation()->companyName.has_value());
        EXPECT_EQ(testing::child<QLabel>(screen, "invitationCodeLabel")->text(),
            v.language == Language::english ? u"Invitation Code"_qs : u"Код за покана"_qs);
        EXPECT_EQ(testing::child<QLineEdit>(screen, "invitationCode")->actions().size(), 1) << "the key icon in front";
        picture(window.get(), u"accept_invitation_"_qs + v.suffix());
        auto* accept = testing::child<BusyButton>(screen, "acceptInvitation");
        const QIcon idle = accept->icon();
        ASSERT_FALSE(idle.isNull());
        if (v.language == Language::english) {
            // Refused by the backend: the button is pressable again, with its icon back.
            seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/accept_invitation"}, {"code", "42501"}});
            pressAcceptHeld(screen, accept);
            ASSERT_TRUE(testing::eventually([&] { return !screen->isAccepting(); }, 10000));
            // Taken away so that the accept in the last variant reaches the procedure itself.
            seed.clearFaults();
            EXPECT_TRUE(screen->errorMessage().value_or(QString()).startsWith(u"Failed to accept invitation: "_qs));
            EXPECT_FALSE(accept->isBusy());
            EXPECT_EQ(accept->icon().cacheKey(), idle.cacheKey()) << "the icon is not given back";
        }
        if (v.dark && v.language == Language::bulgarian) {
            // Joined: the screen leaves with the button still busy.
            pressAcceptHeld(screen, accept);
            ASSERT_TRUE(testing::eventually([&] { return colleagueNavigations.contains(u"/dashboard"_qs); }, 10000));
            // Message and role name are both in the language of the variant that joined.
            EXPECT_TRUE(messages.last().startsWith(u"Успешно се присъединихте към компанията като Член"_qs));
            EXPECT_TRUE(accept->isBusy());
            EXPECT_TRUE(accept->icon().isNull());
        }
    }
    EXPECT_EQ(seed.value(u"select company_id::text from public.company_members where user_id = $1"_qs, Json::array({colleague.id.toStdString()})),
        companyId);
    // The watch must report the joining by itself, without the colleague asking again.
    ASSERT_TRUE(testing::eventually([&] { return membership.count() >= 1; }, 10000));
    // The days they joined are the test's, not today: the members' rows show them.
    seed.exec(u"update public.company_members set joined_at = case when role = 'owner' then $2::timestamptz else $3::timestamptz end "
              "where company_id = $1"_qs,
        Json::array({companyId.toStdString(), "2025-03-03T09:00:00Z", "2025-03-04T09:00:00Z"}));
    // The two times are the ones just written to the database, picked by role. As a condition to
    // wait for, this tells freshly loaded members from those read before the update. Both sides
    // are turned into UTC so that only the moment counts.
    const auto joinedOnTheTestsDay = [](const CompanyMember& m) {
        return m.joinedAt.toUtc() == testing::utc(m.role == u"owner" ? "2025-03-03T09:00:00Z" : "2025-03-04T09:00:00Z").toUtc();
    };

    // 4. Both see the same company; the owner promotes and then removes the colleague.
    team->refreshTeamData();
    ASSERT_TRUE(testing::eventually([&] {
        const auto& members = owner.account->read(teamMembersProvider);
        return members.hasValue() && members.value().size() == 2
            && std::all_of(members.value().begin(), members.value().end(), joinedOnTheTestsDay);
    }, 10000));
    for (const Variant& v : kVariants) {
        auto window = themedWindow(v);
        auto* view = new TeamManagementView(*owner.account, teamPrompts(), window.get());
        view->resize(window->size());
        window->show();
        // The empty list of invitations shows that the accepted one no longer counts as pending.
        // Waiting for it also makes sure that the picture shows loaded data.
        ASSERT_TRUE(testing::eventually([&] { return view->findChild<QWidget*>(u"invitationsEmpty"_qs) != nullptr; }, 10000));
        picture(window.get(), u"team_members_"_qs + v.suffix());
    }
    // A copy, because the provider's list is replaced when the team changes, while the colleague's
    // entry is needed until the removal.
    const QList<CompanyMember> members = owner.account->read(teamMembersProvider).value();
    const CompanyMember joined = *std::find_if(members.begin(), members.end(), [&](const CompanyMember& m) { return m.userId == colleague.id; });
    // The compact form: cards, and the member's actions in a sheet (here answered "admin").
    const std::shared_ptr<FakePrompts> compactPrompts = teamPrompts();
    compactPrompts->memberAction = u"admin"_qs;
    // Refers to a field of the prompts, which compactPrompts keeps alive to the end of the test,
    // and so shows later questions too.
    const QStringList& asked = compactPrompts->asked;
    // View and window are declared outside the loop so that the last pair survives it and can be
    // clicked. Assigning a new window in the next pass destroys the previous one together with its
    // view.
    TeamManagementCompactView* compact = nullptr;
    std::unique_ptr<QWidget> compactWindow;
    for (const Variant& v : kVariants) {
        compactWindow = themedWindow(v, QSize(420, 760));
        compact = new TeamManagementCompactView(*owner.account, compactPrompts, compactWindow.get());
        compact->resize(compactWindow->size());
        compactWindow->show();
        ItemListView* list = compact->memberList();
        ASSERT_TRUE(testing::eventually([&] {
            return list->isVisible() && list->model()->rowCount() == 2 && memberRow(list, joined.id).isValid();
        }, 10000));
        int moreButtons = 0;
        // Counts the rows with an area for further actions. Of the two rows only the colleague's
        // may have one, since the owner can neither be changed nor act on their own membership.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            moreButtons += list->areaRect(list->model()->index(row, 0), TeamMemberDelegate::more).isEmpty() ? 0 : 1;
        EXPECT_EQ(moreButtons, 1);
        picture(compactWindow.get(), u"team_members_compact_"_qs + v.suffix());
    }
    testing::click(compact->memberList(), memberRow(compact->memberList(), joined.id));
    ASSERT_TRUE(testing::eventually([&] { return !asked.isEmpty(); }));
    // The prompts were asked once, with the role the colleague had before the promotion.
    EXPECT_EQ(asked, QStringList{u"member"_qs});
    ASSERT_TRUE(testing::eventually([&] {
        return seed.value(u"select role from public.company_members where user_id = $1"_qs, Json::array({colleague.id.toStdString()}))
            == u"admin"_qs;
    }, 10000));
    team->confirmAndRemoveMember(joined);
    // Joining, the promotion and the removal each have to be heard, which makes at least three
    // signals. The last one carries false: the colleague no longer belongs to a company.
    ASSERT_TRUE(testing::eventually([&] { return membership.count() >= 3 && !membership.last().at(0).toBool(); }, 10000));
    // Asked again through the colleague's own client, so the result does not rest on the signal
    // alone. The temporary repository lives until the end of the full expression and thus for the
    // whole task.
    EXPECT_FALSE(runTask(AccountRepository(*colleague.client, nullptr).hasCompanyMembership()));
    EXPECT_TRUE(messages.contains(u"Removed User from team"_qs) || std::any_of(messages.begin(), messages.end(), [](const QString& m) {
        return m.startsWith(u"Removed "_qs) && m.endsWith(u" from team"_qs);
    }));

    // 5. A platform administrator approves the company's VAT claim.
    Account reviewer = signUp(u"reviewer@example.test"_qs);
    // Written before open(), so the reviewer's containers find the right in place when they first
    // ask for it.
    seed.exec(u"insert into public.platform_admins (user_id) values ($1)"_qs, Json::array({reviewer.id.toStdString()}));
    open(reviewer);
    CompanyVerificationView::Prompts prompts;
    // The approval is confirmed without a dialog. The reason for a rejection is answered with
    // nothing, as if the question had been closed, and this flow does not reject a claim.
    prompts.confirmApproval = [](QWidget*, const CompanyVerificationClaim&) -> QCoro::Task<bool> { co_return true; };
    prompts.askRejectionReason = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    prompts.showMessage = [&](QWidget*, QString text, bool) { messages << text; };
    std::optional<CompanyVerificationClaim> claim;
    // The claims' times are the test's, an hour apart in the order the companies came.
    seed.exec(u"update public.companies c set created_at = $1::timestamptz + n.rank * interval '1 hour' "
              "from (select id, row_number() over (order by created_at, id) as rank from public.companies) n where n.id = c.id"_qs,
        Json::array({"2025-03-05T08:00:00Z"}));
    for (const Variant& v : kVariants) {
        auto window = themedWindow(v);
        auto* view = new CompanyVerificationView(*reviewer.account, prompts, window.get());
        view->resize(window->size());
        window->show();
        // Both the data and a card must be there: the provider can have its value before the view
        // has built the cards from it.
        ASSERT_TRUE(testing::eventually([&] { return reviewer.account->read(pendingCompanyClaimsProvider).hasValue()
                                                  && view->findChild<QWidget*>(u"claimCard"_qs) != nullptr; }, 10000));
        picture(window.get(), u"company_verification_"_qs + v.suffix());
        // Approved only in the last variant, since the claim leaves the pending list with it and
        // the earlier pictures need it.
        if (v.dark && v.language == Language::bulgarian) {
            // Searched by company id, as claims of other companies may be pending too. The claim
            // is copied out because the list is loaded anew after the approval.
            for (const auto& c : reviewer.account->read(pendingCompanyClaimsProvider).value())
                if (c.companyId == companyId)
                    claim = c;
            ASSERT_TRUE(claim);
            view->confirmAndApproveClaim(*claim);
            ASSERT_TRUE(testing::eventually([&] { return messages.last() == u"Компанията е одобрена"_qs; }, 10000));
        }
    }
    // One text covers the status and the number. In SQL, joining with a null gives null, so a
    // vat_number left unset by the approval would fail the comparison as well.
    EXPECT_EQ(seed.value(u"select verification_status || ' ' || vat_number from public.companies where id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"verified BG175074752"_qs);

    // A user who is not a platform administrator sees only the notice.
    open(colleague);
    auto window = themedWindow(kVariants[0]);
    auto* notice = new CompanyVerificationView(*colleague.account, prompts, window.get());
    ASSERT_TRUE(testing::eventually([&] {
        auto* message = notice->findChild<QLabel*>(u"verificationMessage"_qs);
        return message && message->text() == u"Only platform admins can review company claims."_qs;
    }, 10000));
}

} // namespace
} // namespace quorvane
