/*
 * Deletes trips or changes their status in bulk: ask, run behind a progress dialog, refresh the
 * lists, show the result. Both public actions prepare their texts, await confirmAction() and hand
 * runWithProgress() an operation that returns a BulkOperationResult. Failures of single trips are
 * meant to be counted in that result, while an exception that leaves the operation ends the run
 * with a message and no result dialog. Because the screen can vanish during a wait, the context is
 * tested again after each one before it is used.
 */
#include "work_orders/ui/BulkWorkOrderActions.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/repository/TripController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace bulkTexts {
constexpr TextPair remove{"Delete", "Изтрий"};
constexpr TextPair deleteTitle{"Delete Trips", "Изтрий курсове"};
constexpr TextPair deleting{"Deleting trips...", "Изтриване на курсове..."};
constexpr TextPair update{"Update", "Обнови"};
constexpr TextPair updateTitle{"Update Status", "Обнови статус"};
constexpr TextPair updating{"Updating trip status...", "Обновяване на статус на курс..."};
constexpr TextPair statusUpdate{"Status Update", "Обновяване на статус"};
constexpr TextPair operationFailed{"Operation failed", "Операцията е неуспешна"};
constexpr TextPair total{"Total: ", "Общо: "};
constexpr TextPair successful{"Successful: ", "Успешни: "};
constexpr TextPair failed{"Failed: ", "Неуспешни: "};
constexpr TextPair errors{"Errors:", "Грешки:"};
constexpr TextPair ok{"OK", "ОК"};
} // namespace bulkTexts

// English has its own wording; any other language gets the Bulgarian one.
QString deleteMessage(int count, Language language)
{
    return language == Language::english
        ? u"Are you sure you want to delete %1 trip(s)? This action cannot be undone."_s.arg(count)
        : u"Сигурни ли сте, че искате да изтриете %1 курс(а)? Това действие не може да бъде отменено."_s.arg(count);
}

} // namespace

// The account is kept by address, so it has to outlive this object and the operations started from
// it.
BulkWorkOrderActions::BulkWorkOrderActions(QWidget* context, ProviderContainer& account) : m_context(context), m_account(&account) {}

// The three texts have the same type and arrive here in another order than the dialog takes them,
// so a mix-up would compile unnoticed. A dialog that closes without an answer counts as a refusal.
QCoro::Task<bool> BulkWorkOrderActions::confirmAction(QString confirmLabel, QString message, QString title) const
{
    if (!m_context)
        co_return false;
    const std::optional<bool> answer = co_await showConfirmDialog(m_context, std::move(title), std::move(message), std::move(confirmLabel));
    co_return answer.value_or(false);
}

// The parameters are taken by value because the coroutine suspends: references to a caller's
// temporaries could dangle by the time it resumes. `onCompleted` may be empty and is not called
// when the operation throws.
QCoro::Task<void> BulkWorkOrderActions::runWithProgress(QString progressMessage,
    std::function<QCoro::Task<BulkOperationResult>()> operation, TextPair actionName,
    std::function<void(const BulkOperationResult&)> onCompleted) const
{
    if (!m_context)
        co_return;
    // Guarded, since the dialog can be deleted while the operation runs.
    QPointer<QDialog> progress = showBlockingProgressDialog(m_context, progressMessage);
    BulkOperationResult result;
    try {
        // `operation` lives in this coroutine's frame until the end, and it must. The task made by
        // the delete lambda reads its captured trips from the lambda object, not from a copy of
        // its own, so destroying the function during the wait would leave the task without them.
        QCoro::Task<BulkOperationResult> running = operation();
        result = co_await std::move(running);
    } catch (...) {
        // The text is taken inside the handler, where the exception is still the current one. The
        // selection and the caches are left alone on this path.
        const QString error = failureText(std::current_exception());
        if (progress)
            progress->close();
        if (m_context)
            if (MessageHost* host = MessageHost::of(m_context))
                host->showMessage(AppStrings::of(m_context)(bulkTexts::operationFailed) + u": "_s + error, MessageHost::Tone::error,
                    std::chrono::seconds(4));
        co_return;
    }
    if (!progress || !m_context)
        co_return;
    // Closed before the follow-up work, so that the progress and result dialogs do not overlap.
    progress->close();
    // Runs before the selection is cleared and the lists are invalidated, so the caller can adjust
    // the table state first.
    if (onCompleted)
        onCompleted(result);
    ProviderContainer& account = *m_account;
    // The selection is dropped after partial failures too: if 2 of 5 trips fail, those 2 do not
    // stay selected either.
    account.read(tripListSelectionProvider).clear();
    account.read(tripTableStateProvider).clearSelection();
    // Comes before the invalidation below, so that lists loading again are not served from the
    // pages cached before the change.
    account.read(tripsRepositoryProvider).clearPageCaches();
    // Each family is bound to its family type and passed on without a query, so the invalidation
    // is addressed to the family and not to one list query.
    const ProviderFamily<AsyncValue<WorkOrderListPage>, WorkOrderListQuery>& pages = workOrderListPageProvider;
    const ProviderFamily<AsyncValue<WorkOrderPageRecords>, WorkOrderListQuery>& records = workOrderListPageTripsProvider;
    const ProviderFamily<AsyncValue<QList<std::pair<QString, QStringList>>>, WorkOrderListQuery>& options =
        workOrderColumnFilterOptionsProvider;
    account.invalidate(pages);
    account.invalidate(records);
    account.invalidate(options);
    showResultDialog(m_context, result, actionName);
}

QCoro::Task<void> BulkWorkOrderActions::deleteTrips(QList<Trip> trips) const
{
    if (!m_context || trips.isEmpty())
        co_return;
    const AppStrings& strings = AppStrings::of(m_context);
    // All texts are fetched before the first wait; after it the context may be gone, and with it
    // the strings.
    const QString label = strings(bulkTexts::remove);
    const QString message = deleteMessage(int(trips.size()), strings.language());
    const QString title = strings(bulkTexts::deleteTitle);
    const QString progress = strings(bulkTexts::deleting);
    const bool confirmed = co_await confirmAction(label, message, title);
    if (!confirmed || !m_context)
        co_return;
    // Read only after the confirmation, so a refusal touches nothing in the account.
    TripsRepository* repository = &m_account->read(tripsRepositoryProvider);
    ProviderContainer* account = m_account;
    // Named first: a lambda made inside the awaited call would be destroyed twice by the compiler.
    std::function<QCoro::Task<BulkOperationResult>()> operation = [repository, trips]() -> QCoro::Task<BulkOperationResult> {
            BulkOperationResult result;
            result.total = int(trips.size());
            // The trips are deleted one after another, and a failure does not stop the rest. If
            // the second of three throws, the result has total 3, succeeded 2, failed 1, two IDs
            // and one error line.
            for (const Trip& trip : trips) {
                try {
                    co_await repository->deleteTrip(trip.id);
                    result.succeededIds.append(trip.id);
                    // Reached only when deleteTrip() did not throw, so the count always matches
                    // the number of IDs collected.
                    ++result.succeeded;
                } catch (...) {
                    // The trip number is put in front because the error text alone would not tell
                    // which trip it belongs to.
                    result.errors.append(u"Trip "_s + trip.tripNumber + u": "_s + failureText(std::current_exception()));
                    ++result.failed;
                }
            }
            co_return result;
        };
    std::function<void(const BulkOperationResult&)> completed = [account](const BulkOperationResult& result) {
            // When nothing was deleted, the table state and the totals are still valid and are
            // left as they are.
            if (result.succeededIds.isEmpty())
                return;
            // Only the trips that were really deleted leave the table state; a failed one still
            // exists and keeps its place.
            account->read(tripTableStateProvider).removeTripIds(QSet<QString>(result.succeededIds.cbegin(), result.succeededIds.cend()));
            const ProviderFamily<AsyncValue<WorkOrderListTotals>, WorkOrderListQuery>& totals = workOrderListTotalsProvider;
            account->invalidate(totals);
        };
    // The action name also titles the result dialog: "Delete" becomes "Delete Result".
    co_await runWithProgress(progress, std::move(operation), bulkTexts::remove, std::move(completed));
}

QCoro::Task<void> BulkWorkOrderActions::updateStatus(QList<Trip> trips, QString status) const
{
    if (!m_context || trips.isEmpty())
        co_return;
    const AppStrings& strings = AppStrings::of(m_context);
    const QString label = strings(bulkTexts::update);
    // The last argument picks Bulgarian; any other language gets false.
    const QString message = bulkStatusConfirmationMessage(status, int(trips.size()), strings.language() == Language::bulgarian);
    const QString title = strings(bulkTexts::updateTitle);
    const QString progress = strings(bulkTexts::updating);
    const bool confirmed = co_await confirmAction(label, message, title);
    if (!confirmed || !m_context)
        co_return;
    TripsRepository* repository = &m_account->read(tripsRepositoryProvider);
    // Not a coroutine itself: it passes on the task of updateWorkOrderStatuses(), while the
    // captured trips and status stay in the function object that runWithProgress() keeps.
    std::function<QCoro::Task<BulkOperationResult>()> operation = [repository, trips, status]() {
        return updateWorkOrderStatuses(*repository, trips, status);
    };
    // No completion callback: the trips remain, so there is nothing to take out of the table
    // state.
    co_await runWithProgress(progress, std::move(operation), bulkTexts::statusUpdate);
}

// Returns as soon as the dialog is open; the dialog deletes itself when it closes, so nobody has
// to keep it.
void BulkWorkOrderActions::showResultDialog(QWidget* context, const BulkOperationResult& result, TextPair actionName)
{
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(u"bulkResultDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString action = strings(actionName);
    dialog->setWindowTitle(strings.language() == Language::english ? action + u" Result"_s : u"Резултат от "_s + action);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    const BulkOutcome outcome = bulkOutcome(result);
    // A mixed outcome gets the warning mark, the remaining case after full success and full
    // failure.
    const QIcon mark = outcome == BulkOutcome::allSucceeded ? materialIconOf(materialIcon::checkCircle, theme.scheme.secondary, 24)
        : outcome == BulkOutcome::allFailed                ? materialIconOf(materialIcon::errorOutline, theme.scheme.error, 24)
                                                           : materialIconOf(materialIcon::warning, QColor(0xFF9800), 24);
    icon->setPixmap(mark.pixmap(24, 24));
    heading->addWidget(icon);
    heading->addSpacing(8);
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    title->setObjectName(u"bulkResultTitle"_s);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    // Captures the locals by reference, which holds because it is called only within this
    // function.
    const auto line = [&](const QString& name, const QString& text, const QColor& color) {
        auto* label = new QLabel(text, dialog);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        // The total passes a default QColor, which is invalid, and so keeps the normal text
        // colour.
        if (color.isValid())
            label->setStyleSheet(u"color: %1;"_s.arg(color.name()));
        column->addWidget(label);
    };
    line(u"bulkResultTotal"_s, strings(bulkTexts::total) + QString::number(result.total), {});
    line(u"bulkResultSuccessful"_s, strings(bulkTexts::successful) + QString::number(result.succeeded), theme.scheme.secondary);
    // A count of zero failures is left out, whereas total and successful are shown even at 0.
    if (result.failed > 0)
        line(u"bulkResultFailed"_s, strings(bulkTexts::failed) + QString::number(result.failed), theme.scheme.error);
    if (!result.errors.isEmpty()) {
        column->addSpacing(16);
        auto* errorsHeading = new QLabel(strings(bulkTexts::errors), dialog);
        QFont bold = errorsHeading->font();
        bold.setBold(true);
        errorsHeading->setFont(bold);
        column->addWidget(errorsHeading);
        column->addSpacing(8);
        auto* list = new QListWidget(dialog);
        list->setObjectName(u"bulkResultErrors"_s);
        // The fixed height keeps the dialog small however many errors there are; the list scrolls
        // instead.
        list->setFixedHeight(150);
        for (const QString& error : result.errors)
            list->addItem(u"- "_s + error);
        list->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
        column->addWidget(list);
    }
    auto* okButton = variantButton(u"bulkResultOk"_s, strings(bulkTexts::ok), "filled", dialog);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(okButton, 0, Qt::AlignRight);
    dialog->open();
}

} // namespace quorvane
