#include "core/runtime/CrashReportFolder.h"
#include "core/ui/CrashReportNotice.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"

#include "UiTestSupport.h"
#include "testing/ManualClock.h"
#include "testing/TempDir.h"

#include <QPushButton>
#include <QToolButton>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Keeps what it is asked to open; answers `failure` when one is set.
class FolderOpener final : public SystemOpener {
public:
    QStringList opened;
    std::optional<TextPair> failure;
    bool canOpenUrl(const QUrl&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
    Result openFile(const QString& localPath) override
    {
        opened << localPath;
        return failure ? Result(false, {}, failure) : Result(true);
    }
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
};

// A window with its message host, and a report in the crash folder as a crash leaves it.
struct NoticeFixture {
    explicit NoticeFixture(Language language) : window(makeWindow(QSize(1024, 768), language))
    {
        host = new MessageHost(window.get(), clock);
        page = new QWidget(window.get());
        window->show();
        temp.write(QStringLiteral("crash-reports/crash-20261229-101500-4242.new"),
                   "Quorvane crash report\nVersion: 0.1.0\nSignal: SIGSEGV (invalid memory access)\nStack:\n"
                   "#0 0x0000000000001000 pc\n");
    }
    QString folder() const { return temp.filePath(QStringLiteral("crash-reports")); }
    QPushButton* button() const { return host->findChild<QPushButton*>(QStringLiteral("snackMessageAction")); }

    ManualClock clock;
    TempDir temp;
    std::unique_ptr<QWidget> window;
    MessageHost* host;
    QWidget* page;
    FolderOpener opener;
};

} // namespace

// The start after a crash says so once, in the window's language, with a button that asks the
// system opener for the reports' folder; the start after it says nothing of the same report.
TEST(CrashReportNotice, TheStartAfterACrashSaysSoOnceAndOpensTheFolder)
{
    const struct {
        Language language;
        const char* notice;
        const char* button;
    } cases[] = {
        {Language::english, "Quorvane closed unexpectedly last time. A crash report was saved in its data folder.",
         "Open folder"},
        {Language::bulgarian,
         "Quorvane се затвори неочаквано последния път. Докладът за срива е запазен в папката с данните му.",
         "Отвори папката"},
    };
    for (const auto& language : cases) {
        SCOPED_TRACE(language.button);
        NoticeFixture f(language.language);
        announceCrashReports(f.page, CrashReportFolder(f.folder()), f.opener);
        EXPECT_EQ(f.host->currentText(), QString::fromUtf8(language.notice));
        ASSERT_NE(f.button(), nullptr);
        EXPECT_TRUE(f.button()->isVisible());
        EXPECT_EQ(f.button()->text(), QString::fromUtf8(language.button));
        EXPECT_TRUE(f.host->findChild<QToolButton*>(QStringLiteral("snackMessageClose"))->isVisible());
        // The report the user sends is the final one, written before the notice.
        EXPECT_TRUE(f.temp.exists(QStringLiteral("crash-reports/crash-20261229-101500-4242.txt")));

        f.button()->click();
        EXPECT_EQ(f.opener.opened, QStringList{f.folder()});
        EXPECT_TRUE(f.host->currentText().isEmpty());

        // The next start: the same folder, nothing new in it.
        announceCrashReports(f.page, CrashReportFolder(f.folder()), f.opener);
        EXPECT_TRUE(f.host->currentText().isEmpty());
        EXPECT_EQ(f.host->queuedCount(), 0);
        EXPECT_TRUE(f.temp.exists(QStringLiteral("crash-reports/crash-20261229-101500-4242.txt")));
    }
}

// A folder the system does not open is said, with the opener's reason.
TEST(CrashReportNotice, AFolderThatDoesNotOpenIsSaid)
{
    NoticeFixture f(Language::english);
    f.opener.failure = TextPair{"no application opens this file", "няма приложение, което да отваря този файл"};
    announceCrashReports(f.page, CrashReportFolder(f.folder()), f.opener);
    ASSERT_NE(f.button(), nullptr);
    f.button()->click();
    EXPECT_EQ(f.host->currentText(), QStringLiteral("Could not open the folder: no application opens this file"));
    EXPECT_EQ(f.host->currentTone(), MessageHost::Tone::error);
}
