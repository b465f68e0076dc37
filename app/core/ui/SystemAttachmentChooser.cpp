#include "core/ui/SystemAttachmentChooser.h"

#include "core/shell/AttachmentChooserPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace quorvane {

AttachmentChooser systemAttachmentChooser(QString title)
{
    return [title](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
        // The caller's prompt, read before the first wait: it holds only while the call starts.
        const AttachmentChooserPrompt prompt = AttachmentChooserPrompt::current();
        QStringList patterns;
        for (const QString& extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        // A dialog that has just been closed (the one that asked for the files) can still be the
        // active window while it waits for its deletion, and would take the chooser down with it.
        QWidget* parent = QApplication::activeWindow();
        if (parent && !parent->isVisible())
            parent = nullptr;
        // Deleted by hand once its files are read: with delete-on-close it could be gone before
        // this coroutine resumes, and the choice would read as nothing chosen.
        QPointer<QFileDialog> dialog = new QFileDialog(parent);
        dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog->setNameFilter(patterns.join(u' '));
        if (!prompt.title.isEmpty())
            dialog->setWindowTitle(prompt.title);
        else if (!title.isEmpty())
            dialog->setWindowTitle(title);
        // The system's file dialogs have no line of their own for it.
        if (!prompt.message.isEmpty())
            dialog->setAccessibleDescription(prompt.message);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!dialog)
            co_return QStringList();
        const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        dialog->deleteLater();
        co_return chosen;
    };
}

} // namespace quorvane
