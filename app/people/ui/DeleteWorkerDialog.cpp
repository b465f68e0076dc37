/*
 * Asks whether a worker should be deleted and carries the deletion out while the question is still
 * on screen. confirmDeleteWorker opens the dialog and waits for its result code. The confirm
 * button starts remove(), which runs the account's mutation controller and closes the dialog with
 * 1 if the controller's state then says deleted, else with 0. Cancel closes with 0 and never
 * reaches the controller.
 */
#include "people/ui/DeleteWorkerDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerDialogFrame.h"
#include "people/ui/WorkerDialogsParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

DeleteWorkerDialog::DeleteWorkerDialog(ProviderContainer& account, Worker worker, QWidget* parent)
    : QDialog(parent), m_account(account), m_worker(std::move(worker))
{
    QVBoxLayout* layout = workerDialogColumn(this, QStringLiteral("deleteWorkerDialog"), workerDialogsTexts::deleteTitle, parent);
    const AppStrings& strings = AppStrings::of(parent);
    auto* message = new QLabel(strings(commonTexts::deleteQuestion) + m_worker.name + u'?', this);
    message->setObjectName(QStringLiteral("deleteWorkerMessage"));
    // Keeps a name that contains markup characters from being rendered as rich text.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancelButton = variantButton(QStringLiteral("deleteWorkerCancel"), strings(commonTexts::cancel), "text", this);
    auto* confirm = variantButton(QStringLiteral("deleteWorkerConfirm"), strings(commonTexts::deleteText), "filled", this);
    const AppTheme& theme = themeOf(parent);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                               .arg(cssColor(theme.scheme.error), cssColor(theme.scheme.onError)));
    footer->addWidget(cancelButton);
    footer->addWidget(confirm);
    layout->addLayout(footer);
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(0); });
    connect(confirm, &QPushButton::clicked, this, &DeleteWorkerDialog::remove);
}

void DeleteWorkerDialog::remove()
{
    QPointer<DeleteWorkerDialog> self(this);
    WorkerMutationController* controller = &m_account.read(workerMutationProvider);
    const QString id = m_worker.id;
    // The task is owned by the controller, not the dialog, so the dialog may be gone when the
    // deletion ends. That is why the dialog is held by QPointer and the id is copied. A dialog
    // already dismissed is hidden and does not get a second result.
    startOwnedTask(controller, QStringLiteral("workerDelete"), [self, controller, id]() -> QCoro::Task<void> {
        co_await controller->deleteWorker(id);
        // Only a deletion that happened says yes, so a swiped card never vanishes for a failure.
        if (self && self->isVisible())
            self->done(controller->state().isDeleted ? 1 : 0);
    });
}

QCoro::Task<bool> confirmDeleteWorker(QWidget* context, ProviderContainer& account, Worker worker)
{
    auto* dialog = new DeleteWorkerDialog(account, std::move(worker), context);
    // The dialog deletes itself on closing, so after the wait only the integer result may be used,
    // not the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(dialog);
    // Escape rejects a QDialog with 0, just as Cancel does here, so it also reads as false.
    co_return result == 1;
}

} // namespace quorvane
