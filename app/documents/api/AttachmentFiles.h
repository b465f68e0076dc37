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

// The content type of a document for extraction: PDF, JPEG and PNG by their first bytes, else by
// the name's extension (pdf, jpg, jpeg, png, tif, tiff); "application/octet-stream" otherwise.
QString detectDocumentMimeType(const QByteArray& bytes, const QString& fileName = {});

// Whether to try a file's PDF text layer: "application/pdf" for every file of 4 bytes or more that
// is not a JPEG or PNG by its bytes; "application/octet-stream" for shorter files.
QString pdfTextHintMimeType(const QByteArray& bytes);

// The name of a file converted to PDF: its extension (after a "." past the first character)
// replaced by ".pdf"; scan.jpeg gives scan.pdf, .hidden gives .hidden.pdf.
QString pdfFileNameFor(const QString& fileName);

// The extension a stored object gets: the lower-cased text after the file name's last ".", kept
// only when it is made of a-z and 0-9, else "bin".
QString storedObjectExtension(const QString& fileName);

struct PickedAttachmentFile {
    QString name;
    QByteArray content;
};
// A picked, dropped or unpacked file with its name and bytes: the one vocabulary of file imports.
using NamedFileBytes = PickedAttachmentFile;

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
