// The outbox on disk: mails carry sign-in links, so only the server's own user may read them.
#include "standin/StandinHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::backend::testing {
namespace {

mode_t modeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(OutboxFiles, mailsArePrivateToTheServersUser)
{
    StandinHooks hooks(BackendHarness::shared());
    hooks.relaxAuth();
    const QString email = QStringLiteral("outbox-mode@example.test");
    nlohmann::json body = {{"email", email.toStdString()}, {"password", "long enough 1"}};
    const TestResponse signedUp = hooks.client()->post("/auth/v1/signup", body);
    ASSERT_EQ(signedUp.status, 200) << signedUp.body.constData();
    ASSERT_FALSE(hooks.lastLink(email).isEmpty());

    const QString folder = QDir(hooks.backend().dataDir()).filePath(QStringLiteral("outbox"));
    EXPECT_EQ(modeOf(folder), 0700u);
    const QStringList mails = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    ASSERT_FALSE(mails.isEmpty());
    for (const QString &mail : mails)
        EXPECT_EQ(modeOf(QDir(folder).filePath(mail)), 0600u) << mail.toStdString();

    // The harness's own folder for this run: unique, and not listable by anyone else.
    const QString runFolder = hooks.backend().dataDir();
    EXPECT_EQ(modeOf(runFolder), 0711u);
    EXPECT_EQ(modeOf(QFileInfo(runFolder).path()), 0711u);
    EXPECT_TRUE(QFileInfo(runFolder).path().endsWith(QStringLiteral("-%1").arg(::geteuid())));
}

} // namespace
} // namespace quorvane::backend::testing
