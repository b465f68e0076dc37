/*
 * Shows a floating message about crash reports that have not been announced, then marks those
 * reports as announced. The steps run in that order, so a return before the message is shown
 * leaves the reports pending for a later call. The button's action runs later, from the message,
 * and therefore carries what it needs with it.
 */
#include "core/ui/CrashReportNotice.h"

#include "core/runtime/CrashReportFolder.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"

#include <QPointer>
#include <QWidget>

namespace quorvane {

namespace {
namespace crashReportNoticeTexts {
constexpr TextPair notice{"Quorvane closed unexpectedly last time. A crash report was saved in its data folder.",
                          "Quorvane се затвори неочаквано последния път. Докладът за срива е запазен в папката с данните му."};
constexpr TextPair openFolder{"Open folder", "Отвори папката"};
constexpr TextPair openFailed{"Could not open the folder: ", "Папката не може да се отвори: "};
} // namespace crashReportNoticeTexts

constexpr std::chrono::seconds noticeTime{20};
} // namespace

void announceCrashReports(QWidget* context, const CrashReportFolder& folder, SystemOpener& opener)
{
    // Checked before the folder is read: without a host nothing is marked.
    MessageHost* host = MessageHost::of(context);
    if (!host)
        return;
    const QStringList reports = folder.unannouncedReports();
    if (reports.isEmpty())
        return;
    const AppStrings& strings = AppStrings::of(context);
    MessageExtras extras;
    extras.closeButton = true;
    extras.actionText = strings(crashReportNoticeTexts::openFolder);
    // The message can outlive the context widget, so the widget is held weakly and the path is
    // copied; opener is held by reference.
    extras.action = [screen = QPointer<QWidget>(context), path = folder.path(), &opener] {
        const SystemOpener::Result result = opener.openFile(path);
        if (!result.success && screen) {
            // Looked up again at the click, because the language may have changed since the
            // message appeared.
            const AppStrings& current = AppStrings::of(screen);
            showErrorSnackMessage(screen, current(crashReportNoticeTexts::openFailed) + result.messageIn(current.language()));
        }
    };
    host->showMessage(strings(crashReportNoticeTexts::notice), MessageHost::Tone::floating, noticeTime, std::move(extras));
    // Marks the same list that was read above, not whatever the folder holds by now.
    folder.markAnnounced(reports);
}

} // namespace quorvane
