/*
 * Asks for a reason in a modal dialog and hands it back through a coroutine. The caller waits
 * until the dialog closes and gets the text only if acceptedReason approved it; any other way of
 * closing gives nullopt. The buttons' handlers and the waiting coroutine share one result object.
 */
#include "people/ui/DriverReasonDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/data/DriverAttention.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace driverReasonDialogTexts {
constexpr TextPair requiredReason{"Required reason", "Задължителна причина"};
} // namespace driverReasonDialogTexts
} // namespace

QCoro::Task<std::optional<QString>> showRequiredReasonDialog(QWidget* context, RequiredReasonDialogSetup setup)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    // The dialog deletes itself on closing and can also go down with its parent window, so it is
    // held through a QPointer while the coroutine waits.
    QPointer<QDialog> dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(setup.objectName);
    dialog->setWindowTitle(setup.title);
    dialog->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = plainTextLabel(setup.title, dialog);
    title->setObjectName(QStringLiteral("reasonDialogTitle"));
    setHeadingLook(title);
    layout->addWidget(title);
    layout->addWidget(plainTextLabel(strings(driverReasonDialogTexts::requiredReason), dialog));
    auto* field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("reasonField"));
    field->setPlaceholderText(setup.hint);
    // Heights follow the font: with a line spacing of 18, three lines give 3 * 18 + 12 = 66
    // pixels.
    const int line = QFontMetrics(field->font()).lineSpacing();
    field->setMinimumHeight(line * setup.minLines + 12);
    field->setMaximumHeight(line * setup.maxLines + 12);
    layout->addWidget(field);
    const int maxLength = setup.maxLength;
    // Typing and pasting are both cut to the limit: with a limit of 5, "abcdefg" becomes "abcde".
    // The blocker keeps setPlainText from triggering this handler again, and the cursor is moved
    // because setPlainText puts it back at the start.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxLength] {
        const QString text = field->toPlainText();
        if (text.size() > maxLength) {
            const QSignalBlocker block(field);
            field->setPlainText(text.left(maxLength));
            field->moveCursor(QTextCursor::End);
        }
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = variantButton(QStringLiteral("reasonCancel"), strings(commonTexts::cancel), "text", dialog);
    auto* accept = variantButton(QStringLiteral("reasonAccept"), strings(setup.accept), "filled", dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    // Shared, because the accept handler writes it and the coroutine reads it after the dialog may
    // already be gone. It starts empty, which is what a cancelled dialog returns.
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, [dialog, field, result] {
        // Too short: the press does nothing and the dialog stays as it is.
        if (auto reason = acceptedReason(field->toPlainText())) {
            *result = std::move(reason);
            // The reason is stored before this call, since closing the dialog ends the wait below
            // and the result is read right after.
            dialog->accept();
        }
    });
    field->setFocus();
    co_await openAndAwait(dialog);
    co_return *result;
}

} // namespace quorvane
