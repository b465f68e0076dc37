#pragma once

#include "core/shell/AttachmentChooser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The content type of a file name or bare extension ("invoice.PDF", "pdf"); unknown types are
// "application/octet-stream".
QString mimeTypeForFileName(const QString& fileNameOrExtension);

// The extension a stored object gets: the lower-cased text after the file name's last ".", kept
// only when it is made of a-z and 0-9, else "bin".
QString storedObjectExtension(const QString& fileName);

struct PickedAttachmentFile {
    QString name;
    QByteArray content;
};

struct AttachmentPickOptions {
    QStringList extensions{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("txt"),
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif")};
    bool multiple = true;
    qint64 maxBytes = 10 * 1024 * 1024;
};

// Lets the user choose files and reads them. A file larger than the limit fails the whole choice
// with ArgumentError "<name> exceeds the 10 MB limit."; an unreadable file fails with its name.
QCoro::Task<QList<PickedAttachmentFile>> pickAttachmentFiles(AttachmentChooser chooser,
    AttachmentPickOptions options = {});

} // namespace quorvane
