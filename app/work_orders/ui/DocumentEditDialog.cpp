/*
 * Lets the user rename an attached document and change its type, then hands both values to the
 * update function given at construction. The constructor builds the form and fills it from the
 * attachment; a click on save runs the update as an asynchronous task. One flag, m_saving, ties
 * the methods together: it blocks a second save, disables the inputs and refuses dismissal until
 * the task ends. Success accepts the dialog, and a failure puts its text in the error label and
 * makes the form usable again.
 */
#include "work_orders/ui/DocumentEditDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/ui/DialogCancelSaveRow.h"
#include "work_orders/ui/DialogTitleLook.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {


DocumentEditDialog::DocumentEditDialog(TripCustomAttachment attachment, Update update, Language language, QWidget* parent)
    : QDialog(parent)
    , m_attachment(std::move(attachment))
    , m_update(std::move(update))
    , m_language(language)
{
    setObjectName(u"document-edit-dialog"_qs);
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(commonTexts::editDocument.pick(language), this);
    title->setObjectName(u"document-edit-title"_qs);
    title->setTextFormat(Qt::PlainText);
    setDialogTitleLook(title);
    layout->addWidget(title);

    const auto [name, type] = documentEditStart(m_attachment);
    auto* nameLabel = new QLabel(commonTexts::documentName.pick(language), this);
    nameLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(nameLabel);
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(u"document-edit-name"_qs);
    layout->addWidget(m_name);
    auto* typeLabel = new QLabel(commonTexts::documentType.pick(language), this);
    typeLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(typeLabel);
    m_type = new QComboBox(this);
    m_type->setObjectName(u"document-edit-type"_qs);
    for (const QString& key : tripDocumentTypeKeys()) {
        // The type "other" takes the app's common wording; the remaining keys go through the
        // document type labels.
        const QString text = key == u"other"_qs ? commonTexts::other.pick(language)
                                                : tripDocumentTypeLabel(language, defaultTripDocumentTypeLabel(key), key);
        // The key travels as the item's data and is what a save reads back, so the stored value
        // does not depend on the display language.
        m_type->addItem(text, key);
    }
    // indexOf gives -1 for a type that is not in the list, which max turns into 0, so the first
    // entry is selected rather than none.
    m_type->setCurrentIndex(std::max(0, int(tripDocumentTypeKeys().indexOf(type))));
    layout->addWidget(m_type);
    m_error = new QLabel(this);
    m_error->setObjectName(u"document-edit-error"_qs);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    const CancelSaveButtons actions = addCancelSaveRow(this, layout, u"document-edit"_qs);
    m_cancel = actions.cancel;
    m_cancel->setText(commonTexts::cancel.pick(language));
    m_save = actions.save;
    m_save->setText(commonTexts::saveChanges.pick(language));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &DocumentEditDialog::saveAttachmentEdit);
    // Has to come last, because refresh dereferences the inputs, both buttons and the error label.
    refresh();
}

// Derives the state of the controls from m_saving and the error text, so callers change those
// first and then call this.
void DocumentEditDialog::refresh()
{
    m_name->setEnabled(!m_saving);
    m_type->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? u"\u2026"_qs : commonTexts::saveChanges.pick(m_language));
    m_error->setVisible(!m_error->text().isEmpty());
    m_error->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.error)));
}

void DocumentEditDialog::saveAttachmentEdit()
{
    if (m_saving || !m_update)
        return;
    m_saving = true;
    // Emptied before refresh, which then hides the message of the previous attempt while the new
    // one runs.
    m_error->clear();
    refresh();
    const QString typed = m_name->text().trimmed();
    // A blank name falls back to the file name: "   " typed for a file "scan.pdf" saves
    // "scan.pdf".
    const QString label = typed.isEmpty() ? m_attachment.fileName.trimmed() : typed;
    const QString key = m_type->currentData().toString();
    const auto ticket = m_guard.ticket();
    startOwnedTask(this, u"documentEditSave"_qs, [this, ticket, label, key]() -> QCoro::Task<void> {
        // The exception is kept instead of handled in the catch block, so that both outcomes pass
        // the ticket check before a member is touched again.
        std::exception_ptr failure;
        try {
            QCoro::Task<void> updating = m_update(m_attachment.id, label, key);
            co_await std::move(updating);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!ticket)
            co_return;
        // Cleared before either ending, since refresh would otherwise leave the form disabled
        // after a failure.
        m_saving = false;
        if (!failure) {
            accept();
            co_return;
        }
        m_error->setText(attachmentTexts::saveFailed.pick(m_language) + failureText(failure));
        refresh();
    });
}

// The Cancel button, Escape and the window's close all arrive here, as QDialog routes them through
// this virtual function.
void DocumentEditDialog::reject()
{
    // No dismissal while the save runs.
    if (!m_saving)
        QDialog::reject();
}

} // namespace quorvane
