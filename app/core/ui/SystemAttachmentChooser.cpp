#include "core/ui/SystemAttachmentChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace quorvane {

AttachmentChooser systemAttachmentChooser(QString title)
{
    return [title](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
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
        if (!title.isEmpty())
            dialog->setWindowTitle(title);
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
