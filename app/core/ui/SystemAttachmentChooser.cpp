#include "core/ui/SystemAttachmentChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace quorvane {

AttachmentChooser systemAttachmentChooser()
{
    return [](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
        QStringList patterns;
        for (const QString& extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog->setNameFilter(patterns.join(u' '));
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!dialog || result != QDialog::Accepted)
            co_return QStringList();
        co_return dialog->selectedFiles();
    };
}

} // namespace quorvane
