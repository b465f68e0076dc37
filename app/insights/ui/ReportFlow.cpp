/*
 * Runs the part of a report that does not depend on its kind. runReportFlow() awaits the caller's
 * `make` under a progress dialog, writes the PDF, opens it and ends with one message, or with none
 * once the account has changed. The account can close during a wait, so its container and a
 * lifetime ticket are taken at the start and compared before the result is used.
 */
#include "insights/ui/ReportFlow.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "insights/ui/ReportFiles.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair kNoViewer{"No application is set to open PDF files", "Няма приложение за отваряне на PDF файлове"};

} // namespace

QCoro::Task<std::optional<int>> pickReportKind(QWidget* context, TextPair title, TextPair notice, char16_t noticeIcon,
    QList<PickerOption> options)
{
    const Language language = context ? AppStrings::of(context).language() : Language::english;
    auto asking = showOptionPickerDialog(context, title.pick(language), notice.pick(language), noticeIcon,
        commonTexts::cancel.pick(language), std::move(options));
    // The option values must hold an int, since toInt() answers 0 for one that cannot be
    // converted.
    const std::optional<QVariant> picked = co_await std::move(asking);
    if (!picked)
        co_return std::nullopt;
    co_return picked->toInt();
}

// `account` is compared and never dereferenced, so it may point to a container that is gone.
// Without a session the ticket alone decides.
bool isSameReportAccount(const ReportFlowContext& flow, const ProviderContainer* account, const AsyncGuard::Ticket& lifetime)
{
    return lifetime.isValid() && (!flow.page.session || flow.page.session->container() == account);
}

// Thrown inside `make`, this lands in the catch of runReportFlow(), whose account check fails on
// the same lifetime and ends the flow without a message.
void ensureReportAccountOpen(const AsyncGuard::Ticket& lifetime)
{
    if (!lifetime.isValid())
        throw StateError(u"The account was closed"_s);
}

bool ReportFlowStart::holds(const ReportFlowContext& flow) const
{
    return screen && isSameReportAccount(flow, account, lifetime);
}

std::optional<ReportFlowStart> startReportFlow(QWidget* context, const ReportFlowContext& flow)
{
    ProviderContainer* account = flow.page.account;
    if (!account || !context)
        return std::nullopt;
    return ReportFlowStart{QPointer<QWidget>(context), account, account->lifetimeTicket()};
}

QCoro::Task<void> runReportFlow(QWidget* context, ReportFlowContext flow, ReportFlowTexts texts,
    std::function<QCoro::Task<MadeReport>(ProviderContainer& account)> make)
{
    // The widget can be destroyed while the flow waits; this pointer then turns null, which the
    // raw `context` would not.
    const QPointer<QWidget> screen(context);
    ProviderContainer* account = flow.page.account;
    if (!account)
        co_return;
    const AsyncGuard::Ticket lifetime = account->lifetimeTicket();
    const Language language = context ? AppStrings::of(context).language() : Language::english;
    // Used only after the account check below has passed, with no wait between that check and the
    // use.
    AppErrorReporter* reporter = &account->read(appErrorReporterProvider);
    std::shared_ptr<LoadingDialogHandle> progress = showLoadingDialog(context, texts.generating.pick(language));
    std::exception_ptr failure;
    QString path;
    try {
        auto making = make(*account);
        const MadeReport report = co_await std::move(making);
        if (isSameReportAccount(flow, account, lifetime)) {
            const QString folder = privateReportFolder(flow.tempRoot, language);
            path = writeReportFile(folder, report.fileName, report.pdf, language);
        }
    } catch (...) {
        // Kept for later because a catch block cannot contain co_await, and reporting the failure
        // has to be awaited.
        failure = std::current_exception();
    }
    // Stands before the failure branch, so an error caused by the account closing is not reported
    // either.
    if (!isSameReportAccount(flow, account, lifetime)) {
        // Another account is open now: what the earlier one made is neither written nor shown.
        closeLoadingDialogOf(progress);
        co_return;
    }
    if (failure) {
        auto reporting = reportAppError(*reporter, failure, texts.feature, texts.makeOperation, ErrorSeverity::error);
        co_await std::move(reporting);
        closeLoadingDialogOf(progress);
        showErrorSnackMessage(screen, texts.failed.pick(language) + failureText(failure));
        co_return;
    }
    closeLoadingDialogOf(progress);
    // Starts as a refusal, which remains when there is no opener or the path does not end in
    // lower-case ".pdf".
    SystemOpener::Result opened(false, QString(), kNoViewer);
    if (flow.page.opener && path.endsWith(u".pdf"_s))
        opened = flow.page.opener->openFile(path);
    if (!opened.success) {
        // The file stays where it was written; the refusal is said and reported, nothing is ready.
        const QString reason = opened.messageIn(language);
        auto reporting = reportAppError(*reporter, std::make_exception_ptr(StateError(reason)), texts.feature,
            texts.openOperation, ErrorSeverity::error);
        co_await std::move(reporting);
        showErrorSnackMessage(screen, commonTexts::errorOpeningDocument.pick(language) + reason);
        co_return;
    }
    showSnackMessage(screen, texts.ready.pick(language));
}

Language reportFlowLanguage(QWidget* context)
{
    return context ? AppStrings::of(context).language() : Language::english;
}

} // namespace quorvane
