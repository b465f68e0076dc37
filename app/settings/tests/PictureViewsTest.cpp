// The pictures of the settings screen against the real local backend: the avatar, signature and
// stamp of the personal section and the company logo, uploaded through the picture flow (the
// system's file chooser and framing dialog replaced by the test), shown once stored, with their
// messages; failures shown with their reason and a way back; the logo unchangeable for others than
// the owner; the navigation's avatar following the profile; pictures of the sections with their
// pictures in both themes and languages.

#include "core/shell/AppRouter.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/StillPicture.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationState.h"
#include "core/ui/SideNavigation.h"
#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/PictureViews.h"
#include "testing/AppComposition.h"
#include "testing/Latch.h"
#include "testing/PngBytes.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QBuffer>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace quorvane {
namespace {

using testing::SettingsScreenTest;

QByteArray pngOf(const QImage& image)
{
    return testing::pngBytes(image);
}

QImage samplePicture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, size.height() / 10.0));
    painter.drawEllipse(QRectF(size.width() * 0.15, size.height() * 0.15, size.width() * 0.7, size.height() * 0.7));
    painter.drawLine(QPointF(0, size.height() * 0.8), QPointF(size.width(), size.height() * 0.3));
    return image;
}

int croppedFileCount()
{
    return QDir::temp().entryList({u"cropped_image_*.jpg"_qs}, QDir::Files).size();
}

QImage solidPicture(QColor color)
{
    QImage image(QSize(120, 120), QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Stored as JPEG, a plain colour comes back close to what was sent.
bool near(QColor shown, QColor sent)
{
    return std::abs(shown.red() - sent.red()) < 24 && std::abs(shown.green() - sent.green()) < 24
        && std::abs(shown.blue() - sent.blue()) < 24;
}

QColor centreOf(QWidget* widget)
{
    return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() / 2);
}

class PictureViewsTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        PicturePicker picker;
        picker.chooseFile = [this](QWidget*) -> QCoro::Task<QString> {
            ++chosen;
            co_await testing::passLatch(choice);
            co_return nextFile;
        };
        picker.crop = [this](QWidget*, QByteArray image, bool square) -> QCoro::Task<std::optional<QByteArray>> {
            crops.append(square);
            if (framed)
                co_return *framed;
            co_return image;
        };
        appOverrides.push_back(picturePickerProvider.overrideWithValue(picker));
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString messageText() const { return messages ? messages->currentText() : QString(); }

    // The owner's screen on `section` in a window with a message host.
    SettingsScreen* openScreen(SettingsSection section)
    {
        ProviderContainer& container = openAccount(*client, userId);
        waitForData(container);
        window = testing::makeWindow(QSize(1100, 900));
        messages = new MessageHost(window.get(), testing::systemClock());
        return showSection(container, section, *window);
    }

    testing::TempDir files;
    QString nextFile;
    std::optional<QByteArray> framed;
    int chosen = 0;
    // While closed, the file dialog stays open.
    testing::Latch choice{true};
    QList<bool> crops;
    std::unique_ptr<QWidget> window;
    QPointer<MessageHost> messages;
};

TEST_F(PictureViewsTest, AvatarSignatureAndStampAreUploadedShownAndAnnounced)
{
    SettingsScreen* screen = openScreen(SettingsSection::personal);
    auto* avatar = testing::child<PictureFrame>(screen, "avatarPicture");
    ASSERT_TRUE(testing::eventually([&] { return avatar->isVisible(); }));
    const int leftOver = croppedFileCount();

    nextFile = writeFile(u"face.png"_qs, pngOf(samplePicture(QSize(300, 300), Qt::darkGreen)));
    testing::click(avatar);
    ASSERT_TRUE(testing::eventually([&] { return messageText() == u"Avatar updated successfully"_qs; }, 10000)) << messageText().toStdString();
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::primary);
    EXPECT_EQ(crops, QList<bool>{true});
    const QString stored = seed.value(u"select avatar_url from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})).value_or(QString());
    EXPECT_TRUE(stored.contains(u"/avatars/"_qs + userId + u".jpg?v="_qs)) << stored.toStdString();
    // The framed copy is gone once stored.
    EXPECT_EQ(croppedFileCount(), leftOver);

    // The signature is wide: taken whole, not framed as a square.
    nextFile = writeFile(u"signature.png"_qs, pngOf(samplePicture(QSize(600, 200), Qt::darkBlue)));
    auto* signature = testing::child<PictureFrame>(screen, "signaturePicture");
    ASSERT_TRUE(testing::eventually([&] { return signature->isVisible(); }));
    testing::click(signature);
    ASSERT_TRUE(testing::eventually([&] { return messageText() == u"Signature updated successfully"_qs; }, 10000)) << messageText().toStdString();
    EXPECT_EQ(crops.size(), 1);
    nextFile = writeFile(u"stamp.png"_qs, pngOf(samplePicture(QSize(200, 200), Qt::darkRed)));
    auto* stamp = testing::child<PictureFrame>(screen, "stampPicture");
    ASSERT_TRUE(testing::eventually([&] { return stamp->isVisible(); }));
    testing::click(stamp);
    ASSERT_TRUE(testing::eventually([&] { return messageText() == u"Stamp updated successfully"_qs; }, 10000)) << messageText().toStdString();
    EXPECT_TRUE(testing::eventually([&] { return avatar->isShowingPicture() && signature->isShowingPicture() && stamp->isShowingPicture(); }));

    // Cancelling the choice says nothing and changes nothing.
    messages->dismissCurrent();
    nextFile.clear();
    testing::click(stamp);
    // Time for a message to show: none may.
    QTest::qWait(20);
    EXPECT_EQ(messageText(), QString());

    picture(*account, {{SettingsSection::personal, "personal-pictures", true}, {SettingsSection::personal, "personal-pictures", false}});
}

// A sign-out while the file dialog is open: the picture chosen then is not stored, and the section
// (still shown) reads nothing of the ended account.
TEST_F(PictureViewsTest, APictureChosenAfterTheAccountEndedIsNotStored)
{
    SettingsScreen* screen = openScreen(SettingsSection::personal);
    auto* avatar = testing::child<PictureFrame>(screen, "avatarPicture");
    ASSERT_TRUE(testing::eventually([&] { return avatar->isVisible(); }));
    const std::optional<QString> before =
        seed.value(u"select avatar_url from public.profiles where id = $1"_qs, Json::array({userId.toStdString()}));
    choice.close();
    testing::click(avatar);
    ASSERT_TRUE(testing::eventually([&] { return chosen == 1; }));
    account.reset();
    nextFile = writeFile(u"late.png"_qs, pngOf(samplePicture(QSize(300, 300), Qt::darkGreen)));
    choice.open();
    // Time for an upload of the ended account to reach the backend: none may.
    QTest::qWait(300);
    EXPECT_EQ(seed.value(u"select avatar_url from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})), before);
    EXPECT_NE(messageText(), u"Uploading avatar..."_qs);
    EXPECT_TRUE(avatar->isVisible()) << "the section outlives its account";
}

TEST_F(PictureViewsTest, FailuresShowTheirReasonAndTheSectionComesBack)
{
    SettingsScreen* screen = openScreen(SettingsSection::personal);
    auto* stamp = testing::child<PictureFrame>(screen, "stampPicture");
    ASSERT_TRUE(testing::eventually([&] { return stamp->isVisible(); }));

    // Not a picture: refused before anything is sent.
    nextFile = writeFile(u"notes.png"_qs, "plain text, not a picture");
    testing::click(stamp);
    ASSERT_TRUE(testing::eventually([&] { return !messageText().isEmpty(); }));
    EXPECT_EQ(messageText(), u"Stamp upload failed\nInvalid image format"_qs);
    // The message offers the flow again and can be closed.
    auto* again = messages->findChild<QPushButton*>(u"snackMessageAction"_qs);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->text(), u"Try Again"_qs);
    EXPECT_TRUE(messages->findChild<QWidget*>(u"snackMessageClose"_qs)->isVisible());
    auto* stampSlot = testing::child(screen, "pictureSlot-stamp");
    auto* failure = stampSlot->findChild<QLabel*>(u"pictureFailure"_qs);
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());

    // A framed picture that is still too large after compression: the profile shows the error
    // with Retry, which brings the form back.
    QImage noise(2048, 2048, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = QRandomGenerator::global()->generate() | 0xff000000u;
    }
    framed = pngOf(noise);
    nextFile = writeFile(u"face.png"_qs, pngOf(samplePicture(QSize(100, 100), Qt::black)));
    messages->dismissCurrent();
    testing::click(testing::child(stampSlot, "pictureRetry"));
    ASSERT_TRUE(testing::eventually([&] { return messageText().startsWith(u"Stamp upload failed"_qs); }, 15000));
    EXPECT_EQ(messageText(), u"Stamp upload failed\nImage file is too large. Maximum size is 2MB."_qs);
    auto* retry = testing::child<QPushButton>(screen, "personalRetry");
    ASSERT_TRUE(testing::eventually([&] { return retry->isVisible(); }));
    EXPECT_TRUE(testing::child<QLabel>(screen, "personalStatus")->text().contains(u"Image file is too large"_qs));
    testing::click(retry);
    ASSERT_TRUE(testing::eventually([&] { return stamp->isVisible() && !retry->isVisible(); }));
    EXPECT_FALSE(seed.value(u"select stamp_url from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})).has_value());
    picture(*account, {{SettingsSection::personal, "personal-picture-failure", true}});
}

TEST_F(PictureViewsTest, OwnerUploadsTheCompanyLogoOthersCannot)
{
    seedCompanyData();
    SettingsScreen* screen = openScreen(SettingsSection::company);
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<PictureFrame*>(u"companyLogo"_qs) != nullptr; }));
    nextFile = writeFile(u"logo.png"_qs, pngOf(samplePicture(QSize(400, 400), QColor(0x1e, 0x63, 0xb8))));
    testing::click(screen->findChild<PictureFrame*>(u"companyLogo"_qs));
    ASSERT_TRUE(testing::eventually([&] { return messageText() == u"Company logo updated successfully"_qs; }, 10000)) << messageText().toStdString();
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::success);
    const QString logo = seed.value(u"select logo_url from public.company_profiles where id = $1"_qs, Json::array({userId.toStdString()})).value_or(QString());
    EXPECT_TRUE(logo.contains(u"/company-logos/"_qs + userId + u"/logo_"_qs)) << logo.toStdString();
    ASSERT_TRUE(testing::eventually([&] {
        auto* frame = screen->findChild<PictureFrame*>(u"companyLogo"_qs);
        return frame && frame->isShowingPicture();
    }));
    picture(*account, {{SettingsSection::company, "company-logo", true}, {SettingsSection::company, "company-logo", false}});

    // A member sees the logo but a click chooses nothing.
    ProviderContainer& memberContainer = openMemberAccount();
    auto memberWindow = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* memberScreen = showSection(memberContainer, SettingsSection::company, *memberWindow);
    ASSERT_TRUE(testing::eventually([&] { return memberScreen->findChild<PictureFrame*>(u"companyLogo"_qs) != nullptr; }));
    const int before = chosen;
    testing::click(memberScreen->findChild<PictureFrame*>(u"companyLogo"_qs));
    // Time for a chooser to open: none may.
    QTest::qWait(20);
    EXPECT_EQ(chosen, before);
}

// The navigation's 32 px avatar: the person icon until a picture is stored, then the picture,
// following each new upload made in the personal section; a click on the header opens the personal
// settings above the page and never starts an upload; without the account's view the plain icon.
TEST_F(PictureViewsTest, NavigationAvatarFollowsTheProfilePicture)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    testing::FakeRouterAuth auth;
    auth.user = userId;
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    quorvane::testing::AppNavigationState navigation;
    navigation.setAccount(true, u"Olga Petrova"_qs);
    navigation.setAvatarView([&container](int size, QWidget* parent) -> QWidget* { return newProfileAvatar(container, size, parent); });
    const auto newShell = [&](QWidget& host) {
        auto* layout = host.layout() ? host.layout() : new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new SettingsScreen(context(container), SettingsSection::personal, std::nullopt, std::nullopt, std::nullopt);
        auto* shell = new NavigationShell(router, navigation, screen);
        layout->addWidget(shell);
        host.show();
        return shell;
    };
    window = testing::makeWindow(QSize(1200, 900));
    messages = new MessageHost(window.get(), testing::systemClock());
    NavigationShell* shell = newShell(*window);
    auto* navAvatar = testing::child<PictureFrame>(shell, "sideNavAvatar");
    EXPECT_EQ(navAvatar->size(), QSize(32, 32));
    ASSERT_TRUE(testing::eventually([&] { return navAvatar->isVisible(); }));
    EXPECT_FALSE(navAvatar->isShowingPicture());
    auto* sectionAvatar = testing::child<PictureFrame>(shell->page(), "avatarPicture");

    for (const QColor color : {QColor(0x1b, 0x7a, 0x3a), QColor(0xb8, 0x2a, 0x1e)}) {
        nextFile = writeFile(u"face.png"_qs, pngOf(solidPicture(color)));
        ASSERT_TRUE(testing::eventually([&] { return sectionAvatar->isVisible(); }));
        testing::click(sectionAvatar);
        ASSERT_TRUE(testing::eventually([&] { return messageText() == u"Avatar updated successfully"_qs; }, 10000))
            << messageText().toStdString();
        ASSERT_TRUE(testing::eventually([&] { return navAvatar->isShowingPicture() && near(centreOf(navAvatar), color); }))
            << centreOf(navAvatar).name().toStdString();
        messages->dismissCurrent();
    }

    const int choices = chosen;
    testing::click(testing::child<QPushButton>(shell, "sideNavProfile"));
    EXPECT_EQ(router.currentLocation(), u"/settings/personal"_qs);
    EXPECT_TRUE(router.canPop());
    // Time for another choice to be asked: none may.
    QTest::qWait(20);
    EXPECT_EQ(chosen, choices);

    // The screen sets its texts when built: one anew for each theme and language.
    auto host = testing::makeWindow(QSize(1200, 800));
    QPointer<NavigationShell> pictured;
    testing::inEveryThemeAndLanguage(host.get(), [&](const QString& suffix) {
        delete pictured;
        pictured = newShell(*host);
        refreshFromScope(host.get());
        auto* avatar = testing::child<PictureFrame>(pictured, "sideNavAvatar");
        ASSERT_TRUE(testing::eventually([&] { return avatar->isShowingPicture(); }));
        EXPECT_TRUE(testing::untilStill(host.get()));
        const QString file = u"navigation-avatar-"_qs + suffix + u".png"_qs;
        EXPECT_TRUE(host->grab().save(QDir(testing::screenshotDir()).filePath(file))) << file.toStdString();
    });

    navigation.setAvatarView({});
    QWidget* plain = shell->findChild<QWidget*>(u"sideNavAvatar"_qs);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(qobject_cast<PictureFrame*>(plain), nullptr);
}

// The system's file chooser hands back the file chosen in it, and nothing when it is cancelled.
TEST(SystemPicturePicker, GivesTheFileChosenAndNothingWhenCancelled)
{
    const testing::TempDir folder;
    const QString picture = folder.write(u"stamp.png"_qs, pngOf(solidPicture(Qt::red)));
    QWidget window;
    window.resize(800, 600);
    window.show();
    const PicturePicker picker = systemPicturePicker();
    for (const bool accepted : {true, false}) {
        QTimer::singleShot(0, &window, [&] {
            QFileDialog* chooser = nullptr;
            ASSERT_TRUE(testing::eventually([&] { return (chooser = window.findChild<QFileDialog*>()) && chooser->isVisible(); }));
            chooser->selectFile(picture);
            if (accepted)
                static_cast<QDialog*>(chooser)->accept();
            else
                chooser->reject();
        });
        EXPECT_EQ(testing::runTask(picker.chooseFile(&window)), accepted ? picture : QString()) << accepted;
    }
}

} // namespace
} // namespace quorvane
