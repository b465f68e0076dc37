#include "documents/api/AttachmentFiles.h"

#include "core/runtime/AppErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace quorvane {

namespace {

QString extensionOf(const QString& fileNameOrExtension)
{
    const qsizetype dot = fileNameOrExtension.lastIndexOf(u'.');
    return (dot < 0 ? fileNameOrExtension : fileNameOrExtension.mid(dot + 1)).toLower();
}

} // namespace

QString mimeTypeForFileName(const QString& fileNameOrExtension)
{
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("xml"), QStringLiteral("application/xml")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
    };
    return types.value(extensionOf(fileNameOrExtension), QStringLiteral("application/octet-stream"));
}

QString detectDocumentMimeType(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.startsWith("%PDF"))
        return QStringLiteral("application/pdf");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    static const QHash<QString, QString> byName{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
    };
    return byName.value(extensionOf(fileName), QStringLiteral("application/octet-stream"));
}

QString pdfTextHintMimeType(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return QStringLiteral("application/octet-stream");
    const QString detected = detectDocumentMimeType(bytes);
    return detected == u"application/octet-stream" ? QStringLiteral("application/pdf") : detected;
}

QString pdfFileNameFor(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot > 0 ? fileName.left(dot) : fileName) + QStringLiteral(".pdf");
}

QString storedObjectExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return QStringLiteral("bin");
    const QString extension = fileName.mid(dot + 1).toLower();
    if (extension.isEmpty())
        return QStringLiteral("bin");
    for (const QChar c : extension) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return QStringLiteral("bin");
    }
    return extension;
}

QString attachmentSizeLimitText(const QString& name, qint64 maxBytes)
{
    return name + QStringLiteral(" exceeds the ") + QString::number(maxBytes / (1024 * 1024)) + QStringLiteral(" MB limit.");
}

PickedAttachmentFile PickedAttachmentFile::deferred(const QString& path, const QString& name, qint64 maxBytes)
{
    PickedAttachmentFile file;
    file.name = name;
    file.path = path;
    file.readBytes = [path, name, maxBytes]() {
        if (QFileInfo(path).size() > maxBytes)
            throw ArgumentError(attachmentSizeLimitText(name, maxBytes));
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            throw StateError(name + QStringLiteral(" could not be read."));
        // One byte past the limit tells a file that grew after the size check.
        QByteArray content = source.read(maxBytes + 1);
        if (content.size() > maxBytes)
            throw ArgumentError(name + QStringLiteral(" exceeds the file size limit."));
        return content;
    };
    return file;
}

QList<PickedAttachmentFile> pickedFilesFromPaths(const QStringList& paths, const AttachmentPickOptions& options,
    const QString& unsupportedText)
{
    QList<PickedAttachmentFile> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString extension = info.fileName().contains(u'.') ? extensionOf(info.fileName()) : QString();
        if (!options.extensions.isEmpty() && !options.extensions.contains(extension))
            throw ArgumentError(info.fileName() + unsupportedText);
        if (info.size() > options.maxBytes)
            throw ArgumentError(attachmentSizeLimitText(info.fileName(), options.maxBytes));
        PickedAttachmentFile file = PickedAttachmentFile::deferred(path, info.fileName(), options.maxBytes);
        if (!options.deferBytes) {
            file.content = file.readBytes();
            file.readBytes = nullptr;
        }
        files.append(std::move(file));
    }
    return files;
}

QList<PickedAttachmentFile> droppedAttachmentFiles(const QList<QUrl>& urls, const AttachmentPickOptions& options)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile() && info.isReadable())
            paths.append(info.filePath());
    }
    if (paths.isEmpty())
        throw ArgumentError(QStringLiteral("No files were dropped."));
    return pickedFilesFromPaths(paths, options, QStringLiteral(" is not a supported format."));
}

QCoro::Task<QList<PickedAttachmentFile>> captureAttachmentPhoto()
{
    throw StateError(QStringLiteral("Camera capture is only supported on mobile devices."));
    co_return QList<PickedAttachmentFile>();
}

QCoro::Task<QList<PickedAttachmentFile>> chooseAttachmentPhotos(AttachmentChooser chooser, AttachmentPickOptions options)
{
    // The chooser offers pictures; what the caller takes is checked on each chosen photo.
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("heic"), QStringLiteral("heif")};
    const QStringList paths = co_await chooser(pictures, true);
    options.deferBytes = false;
    co_return pickedFilesFromPaths(paths, options, QStringLiteral(" is not a supported format."));
}

QCoro::Task<QList<PickedAttachmentFile>> pickFilesWithSizeLimit(AttachmentChooser chooser, bool allowMultiple,
    QStringList allowedExtensions, bool deferred, qint64 maxBytes)
{
    AttachmentPickOptions options;
    options.extensions = std::move(allowedExtensions);
    options.multiple = allowMultiple;
    options.deferBytes = deferred;
    options.maxBytes = maxBytes;
    const QStringList paths = co_await chooser(options.extensions, options.multiple);
    co_return pickedFilesFromPaths(paths, options, QStringLiteral(" is not a supported file type."));
}

QCoro::Task<QList<PickedAttachmentFile>> pickAttachmentFiles(AttachmentChooser chooser, AttachmentPickOptions options)
{
    QCoro::Task<QList<PickedAttachmentFile>> picking = pickFilesWithSizeLimit(std::move(chooser), options.multiple,
        std::move(options.extensions), options.deferBytes, options.maxBytes);
    co_return co_await picking;
}

} // namespace quorvane
