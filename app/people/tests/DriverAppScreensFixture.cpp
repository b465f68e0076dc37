// The members of the driver-app screens' test fixture (DriverAppScreensFixture.h).

#include "people/tests/DriverAppScreensFixture.h"

#include "core/auth/AccountProviders.h"
#include "core/encryption/EncryptionService.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MessageHost.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/WorkOrdersModule.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace quorvane::testing {

// Creates and signs in to a company on the backend, seeds its driver-app rows, opens an account
// with overridden providers and builds an empty window for the screen under test. The order
// matters: the later steps use the company and user ids obtained first. The lookup helpers then
// find visible widgets by object name, and the picture helpers save them in each theme and
// language. TearDown removes leftover dialogs and the window and restores the light palette.
void DriverAppScreensTest::SetUp()
{
    testing::ensureFonts();
    companyId = seed.createCompany(u"Screens Transport"_qs);
    userId = signIn(*client, companyId);
    // A fatal failure in SetUp makes the test framework skip the test body, so no screen runs
    // without the company key.
    ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
    session.begin(userId, companyId);
    keeper.start(*client);
    rows = testing::DriverAppSeed::create(seed, companyId, u"202612-00077"_qs);
    MapTileSettings tiles;
    // Points the maps at the local fake, so no tile is asked of a real server.
    tiles.host = tilesFake.host();
    std::vector<ProviderOverride> accountOverrides;
    accountOverrides.push_back(profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId)));
    // Captures the fixture itself, so the session and ids are the ones SetUp filled in above.
    accountOverrides.push_back(companyDocumentStorageProvider.overrideWith([this](Ref&) {
        return std::make_unique<CompanyDocumentStorage>(*client, session, userId, companyId);
    }));
    // The scans are reviewed in the work orders' document frame.
    AppModules workOrders;
    registerWorkOrdersModule(workOrders);
    std::vector<ProviderOverride> appOverrides = workOrders.appOverrides();
    appOverrides.push_back(mapTileSettingsProvider.overrideWithValue(tiles));
    openAccount(std::move(accountOverrides), std::move(appOverrides));
    window = testing::makeWindow(QSize(1100, 800));
    // Built with the window as parent, the layout becomes the window's own, which place() relies
    // on when it adds a screen.
    auto* layout = new QVBoxLayout(window.get());
    layout->setAlignment(Qt::AlignTop);
    // message() looks this host up through the window; without it the text would read as empty.
    new MessageHost(window.get(), testing::systemClock());
    window->setAutoFillBackground(true);
}

void DriverAppScreensTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window.get() && qobject_cast<QDialog*>(w))
            delete w;
    window.reset();
    // The palette belongs to the whole application, so a dark theme left by one test would
    // otherwise carry over to the next.
    QApplication::setPalette(buildLightTheme().qpalette());
}

PageContext DriverAppScreensTest::context()
{
    PageContext c;
    c.account = account.get();
    // Only pushed locations are recorded; a navigation without push leaves no trace in `pushed`.
    c.navigate = [this](const QString& location, bool push) {
        if (push)
            pushed.append(location);
    };
    return c;
}

QString DriverAppScreensTest::message() const
{
    MessageHost* host = MessageHost::of(window.get());
    return host ? host->currentText() : QString();
}

// isVisible() also needs the parents to be shown, so the screen must have been placed in the
// window first.
QStringList DriverAppScreensTest::texts(QWidget* root, const char* name)
{
    QStringList found;
    for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisible())
            found.append(label->text());
    return found;
}

QList<QFrame*> DriverAppScreensTest::frames(QWidget* root, const char* name)
{
    QList<QFrame*> found;
    for (QFrame* frame : root->findChildren<QFrame*>(QString::fromLatin1(name)))
        if (frame->isVisible())
            found.append(frame);
    return found;
}

QList<QPushButton*> DriverAppScreensTest::buttons(QWidget* root, const char* name)
{
    QList<QPushButton*> found;
    for (QPushButton* button : root->findChildren<QPushButton*>(QString::fromLatin1(name)))
        if (button->isVisible())
            found.append(button);
    return found;
}

void DriverAppScreensTest::pictures(const QString& name, QWidget* target, const std::function<bool()>& ready)
{
    testing::inEveryThemeAndLanguage(target, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(eventually(ready)) << name.toStdString();
        // processEvents() alone doesn't carry out deleteLater() here, so widgets replaced by the
        // rebuild could still be in the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(target->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventually(ready));
}

void DriverAppScreensTest::dialogPictures(const QString& name, QWidget* scope, const char* dialogName,
    const std::function<void()>& open, const std::function<void(QDialog*)>& prepare)
{
    // The scope rebuilds for each new theme and language: a dialog opens from what stays.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    testing::inEveryThemeAndLanguage(scope, [&](const QString& suffix) {
        settle();
        open();
        QDialog* dialog = eventuallyShown<QDialog>(QString::fromLatin1(dialogName));
        // Leaves only this lambda, so the other themes and languages still get their turn.
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        if (prepare)
            prepare(dialog);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
        dialog->reject();
        // Waits until the dialog is gone, or the next round could find this one by its name and
        // not the new one.
        ASSERT_TRUE(eventually([&] { return visibleWidget<QDialog>(QString::fromLatin1(dialogName)) == nullptr; })) << name.toStdString();
    });
    settle();
}

} // namespace quorvane::testing
