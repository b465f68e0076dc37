// The import button against the real local backend: owners import card and vehicle-unit files of
// both generations and land on the saved import (the same one again for the same file), members
// and drivers see no button, and the files that cannot be imported say why.

#ifndef Q_MOC_RUN
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "tachograph/import/TachoImportController.h"
#include "tachograph/ui/TachoImportDetailPage.h"
#include "tachograph/ui/TachoScreen.h"
#include "tachograph/ui/TachoSyncButton.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/tacho/TachoDownloadBuilder.h"
#endif

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace tacho::testing;
using quorvane::testing::runTask;
using quorvane::testing::waitUntil;

const QList<Change> kDay = {{Act::availability, 0}, {Act::driving, 360}, {Act::work, 600}, {Act::rest, 1000}};

QByteArray cardDownload()
{
    return cardFile(CardHolder{}, cardActivityData({syntheticDay(QDate(2026, 12, 1), 4, 120), syntheticDay(QDate(2026, 12, 2), 5, 80)}, 200, 150));
}

class DddImportButtonTest : public ::testing::Test {
protected:
    void open(const QString& role)
    {
        // A second open replaces the first page and its containers, innermost first.
        window.reset();
        account.reset();
        app.reset();
        companyId = seed.createCompany(u"Tacho Screen Transport"_qs);
        const QString userId = seed.signInMember(*client, companyId, u"tachoscreen"_qs, u"Office"_qs, role);
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{overrideBackendClient(*client)}, clock);
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))});
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        host = new MessageHost(window.get(), clock);
        DddImportButton::Dependencies deps;
        deps.account = account.get();
        deps.chooser = [this](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
            askedExtensions = extensions;
            EXPECT_FALSE(multiple);
            co_return chosen;
        };
        deps.open = [this](const QString& location) { opened.append(location); };
        screen = new TachoScreen(std::move(deps), window.get());
        screen->resize(window->size());
        window->show();
    }

    DddImportButton* button() const { return screen->findChild<DddImportButton*>(QStringLiteral("dddImportButton")); }

    QString fileWith(const QByteArray& bytes, const QString& name)
    {
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void press(const QString& path)
    {
        chosen = path.isEmpty() ? QStringList() : QStringList{path};
        runTask(button()->runImport());
    }

    quorvane::testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = quorvane::testing::newBackendClient();
    quorvane::testing::ManualClock clock{*Instant::parseIso(u"2026-12-20T09:00:00Z"_qs)};
    quorvane::testing::TempDir dir;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    MessageHost* host = nullptr;
    TachoScreen* screen = nullptr;
    QString companyId;
    QStringList chosen;
    QStringList askedExtensions;
    QStringList opened;
};

TEST_F(DddImportButtonTest, ownersImportEachKindOfDownloadAndLandOnIt)
{
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    EXPECT_EQ(button()->text(), u"Import DDD File"_qs);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"card.ddd", cardDownload()},
        {"gen1.DDD", vuGen1Overview("YS2R4X20005399401", "CB1234AB") + vuGen1Activities({QDate(2026, 12, 1), 5000, kDay})},
        {"gen2.tgd", vuGen2Overview("WMA06XZZ7CP012345", "CB5678AB") + vuGen2Activities({QDate(2026, 12, 2), 7000, kDay})},
    };
    for (const Case& c : cases) {
        opened.clear();
        press(fileWith(c.bytes, QString::fromLatin1(c.name)));
        ASSERT_EQ(opened.size(), 1) << c.name << ": " << host->currentText().toStdString();
        EXPECT_TRUE(opened[0].startsWith(u"/tacho/detail/"_qs)) << c.name;
        const QString id = opened[0].mid(14);
        EXPECT_EQ(seed.value(u"SELECT file_name FROM public.tacho_imports WHERE id = $1::uuid"_qs, Json::array({id.toStdString()})),
            QString::fromLatin1(c.name));
        // The same file again opens the same import, writing nothing.
        press(fileWith(c.bytes, QString::fromLatin1(c.name)));
        EXPECT_EQ(opened.value(1), opened[0]) << c.name;
        EXPECT_TRUE(button()->isEnabled()) << c.name;
    }
    EXPECT_EQ(seed.value(u"SELECT count(*) FROM public.tacho_imports WHERE company_id = $1::uuid"_qs,
                  Json::array({companyId.toStdString()})), u"3"_qs);
    EXPECT_TRUE(askedExtensions.contains(u"ddd"_qs) && askedExtensions.contains(u"DDD"_qs) && askedExtensions.contains(u"c1b"_qs)
                && askedExtensions.contains(u"TGD"_qs));
    testing::saveThemedPictures(window.get(), u"tacho-import"_qs);
}

TEST_F(DddImportButtonTest, filesThatCannotBeImportedSayWhy)
{
    open(u"admin"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"notes.ddd", QByteArray(300, 'x'),
            u"Failed to parse DDD file. Please ensure the file is a valid digital tachograph driver card file."_qs},
        {"empty.ddd", QByteArray(), u"Could not read file contents"_qs},
    };
    for (const Case& c : cases) {
        host->dismissCurrent();
        press(fileWith(c.bytes, QString::fromLatin1(c.name)));
        EXPECT_EQ(host->currentText(), c.message) << c.name;
        EXPECT_EQ(host->currentTone(), MessageHost::Tone::error) << c.name;
        EXPECT_TRUE(button()->isEnabled()) << c.name;
    }
    EXPECT_TRUE(account->read(tachoImportControllerProvider).errorMessage().has_value());
    // Cancelling the dialog does nothing.
    host->dismissCurrent();
    press(QString());
    EXPECT_TRUE(host->currentText().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DddImportButtonTest, membersAndDriversSeeNoButton)
{
    for (const QString& role : {u"member"_qs, u"driver"_qs}) {
        open(role);
        // The membership has loaded once the refresh of the page settled.
        ASSERT_TRUE(waitUntil([&] { return account->read(currentCompanyMemberProvider).hasValue(); }, 15000));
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
    ASSERT_TRUE(waitUntil([&] { return !health->text().isEmpty(); }, 15000));
    EXPECT_EQ(health->text(), u"Connect a GPS provider and link its vehicles in Fleet. Supported tachograph information will be saved daily."_qs);
    runTask(sync->runSync());
    EXPECT_EQ(host->currentText(), u"Tachograph sync completed: 0 days updated using 0 API calls."_qs);
    EXPECT_TRUE(sync->isEnabled());

    seed.exec(u"INSERT INTO public.tacho_sync_runs (company_id, provider_account_id, provider, status, finished_at) "
              "VALUES ($1::uuid, gen_random_uuid(), 'eurowag', 'failed', now())"_qs, Json::array({companyId.toStdString()}));
    runTask(sync->runSync());
    ASSERT_TRUE(waitUntil([&] { return health->text().startsWith(u"Eurowag · SYNC ERROR"_qs); }, 15000)) << health->text().toStdString();
    testing::saveThemedPictures(window.get(), u"tacho-sync-health"_qs);
}

TEST_F(DddImportButtonTest, theListShowsSavedImportsAndTheirPagesDeleteThem)
{
    open(u"owner"_qs);
    ASSERT_TRUE(waitUntil([&] { return button()->isVisible(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(u"tachoImportsEmpty"_qs) != nullptr; }, 15000));
    press(fileWith(cardDownload(), u"card.ddd"_qs));
    ASSERT_EQ(opened.size(), 1);
    const QString id = opened[0].mid(14);
    QPushButton* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        row = screen->findChild<QPushButton*>(u"tachoImportRow"_qs);
        return row != nullptr;
    }, 15000));
    EXPECT_EQ(row->property("importId").toString(), id);
    EXPECT_TRUE(row->text().startsWith(u"Ivan Petrov"_qs)) << row->text().toStdString();
    testing::saveThemedPictures(window.get(), u"tacho-imports-list"_qs);

    bool left = false;
    TachoImportDetailPage::Dependencies deps;
    deps.account = account.get();
    deps.importId = id;
    deps.confirm = [](QWidget*, QString, QString, QString) -> QCoro::Task<std::optional<bool>> { co_return true; };
    deps.back = [&] { left = true; };
    auto* page = new TachoImportDetailPage(std::move(deps), window.get());
    page->resize(window->size());
    page->show();
    auto* body = page->findChild<QLabel*>(u"tachoDetailBody"_qs);
    ASSERT_TRUE(waitUntil([&] { return body->text().contains(u"0000000123456700"_qs); }, 15000)) << body->text().toStdString();
    EXPECT_TRUE(body->text().contains(u"2026-12-01 - 2026-12-02"_qs)) << body->text().toStdString();
    EXPECT_EQ(page->findChild<QLabel*>(u"tachoDetailTitle"_qs)->text(), u"Ivan Petrov"_qs);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QPushButton*>(u"tachoDetailDelete"_qs)->isVisible(); }, 15000));
    testing::saveThemedPictures(page, u"tacho-import-detail"_qs);
    runTask(page->deleteImport());
    EXPECT_TRUE(left);
    EXPECT_EQ(seed.value(u"SELECT count(*) FROM public.tacho_imports WHERE id = $1::uuid"_qs, Json::array({id.toStdString()})), u"0"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QPushButton*>(u"tachoImportRow"_qs) == nullptr; }, 15000));
}

} // namespace
} // namespace quorvane
