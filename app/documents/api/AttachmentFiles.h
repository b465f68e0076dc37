#pragma once

#include "core/runtime/TextPair.h"
#include "core/shell/AttachmentChooser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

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

// A chosen file: its content read at once, or, when `readBytes` is set, read by calling it (each
// call reads the file again, checked against its limit before and after reading).
struct PickedAttachmentFile {
    QString name;
    QByteArray content;
    std::function<QByteArray()> readBytes;
    // Where a file chosen on this machine lies; empty for content given as bytes.
    QString path;

    bool isDeferred() const { return bool(readBytes); }
    // The content: the bytes read at once, else what readBytes gives now.
    QByteArray bytes() const { return readBytes ? readBytes() : content; }

    // A file read only when its content is asked for. ArgumentError "<name> exceeds the <n> MB
    // limit." when the file is larger than `maxBytes`, "<name> exceeds the file size limit." when
    // more than that came while reading (it grew), StateError "<name> could not be read.".
    static PickedAttachmentFile deferred(const QString& path, const QString& name, qint64 maxBytes);
};
// A picked, dropped or unpacked file with its name and bytes: the one vocabulary of file imports.
using NamedFileBytes = PickedAttachmentFile;

// "<name> exceeds the <n> MB limit.", n the limit in whole MiB.
QString attachmentSizeLimitText(const QString& name, qint64 maxBytes);
// A failure of choosing, dropping or capturing files (the English text this file's functions fail
// with) as the reader's language says it; a text of another source stays as it is.
QString attachmentFailureText(const QString& failure, Language language);

struct AttachmentPickOptions {
    QStringList extensions{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("txt"),
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif")};
    bool multiple = true;
    qint64 maxBytes = 10 * 1024 * 1024;
    // Hand the files out unread: their content is read when an importer asks for it.
    bool deferBytes = false;
};

// Lets the user choose files and reads them (or, with deferBytes, hands them out unread). A file
// larger than the limit fails the whole choice with ArgumentError "<name> exceeds the 10 MB
// limit.", one of a type not offered with "<name> is not a supported file type." (the chooser's
// filter is only a wish to the system dialog), and so does one whose content is not of the type
// its name says (a PDF, JPEG, PNG, GIF or HEIC/HEIF by its first bytes; checked as it is read);
// an unreadable file fails with its name. A cancelled chooser gives no files.
QCoro::Task<QList<PickedAttachmentFile>> pickAttachmentFiles(AttachmentChooser chooser,
    AttachmentPickOptions options = {});

// The system chooser with a size limit per file, which pickAttachmentFiles hands its options to:
// the files of the offered types, each within `maxBytes`, read at once unless `deferred`.
QCoro::Task<QList<PickedAttachmentFile>> pickFilesWithSizeLimit(AttachmentChooser chooser, bool allowMultiple,
    QStringList allowedExtensions, bool deferred, qint64 maxBytes);

// The paths checked as picked files: the type (`unsupportedText` after the name when it is not
// offered), the limit, then read unless deferred.
QList<PickedAttachmentFile> pickedFilesFromPaths(const QStringList& paths, const AttachmentPickOptions& options,
    const QString& unsupportedText);

// The camera as a source of attached files: this desktop has none, so it always fails with
// StateError "Camera capture is only supported on mobile devices.".
QCoro::Task<QList<PickedAttachmentFile>> captureAttachmentPhoto();

// Photos through the chooser's picture filter (several at once), read at once: a photo of a type
// the caller does not take fails with "<name> is not a supported format.", one above the limit
// with "<name> exceeds the <n> MB limit." (or "... exceeds the file size limit." when it grew).
// A cancelled chooser gives no files.
QCoro::Task<QList<PickedAttachmentFile>> chooseAttachmentPhotos(AttachmentChooser chooser,
    AttachmentPickOptions options);

// Files dropped from the desktop: only regular files (folders and other addresses are left out),
// then as pickedFilesFromPaths with " is not a supported format.". ArgumentError "No files were
// dropped." when no file is left.
QList<PickedAttachmentFile> droppedAttachmentFiles(const QList<QUrl>& urls, const AttachmentPickOptions& options);

} // namespace quorvane
