#pragma once

// "Attach Files": the files for one or more stored invoices, chosen through the system's file
// chooser (pdf, doc, docx, txt and the common images, at most 10 MB each), with an optional label.

#include "core/shell/AttachmentChooser.h"
// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "finance/documents/BulkInvoiceActions.h"
#endif

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane {

class AttachFilesDialog : public QDialog {
    Q_OBJECT
public:
    // `subject` ends the explanation ("... attach to <subject>, ..."); `labelHint` is the label
    // field's placeholder.
    AttachFilesDialog(AttachmentChooser chooser, const QString& labelHint, const QString& subject, QWidget* parent);

    PickedInvoiceAttachments picked() const;
    // Runs the chooser; a non-empty choice replaces the list, a failure is shown in the dialog.
    QCoro::Task<void> chooseFiles();

private:
    void follow();
    AttachmentChooser m_chooser;
    QList<PickedAttachmentFile> m_files;
    QLineEdit* m_label = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_attach = nullptr;
};

// None when cancelled, dismissed or closed without files.
QCoro::Task<std::optional<PickedInvoiceAttachments>> showAttachFilesDialog(QWidget* context, AttachmentChooser chooser,
    QString labelHint, QString subject);

} // namespace quorvane
