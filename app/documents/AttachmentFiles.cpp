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

QCoro::Task<QList<PickedAttachmentFile>> pickAttachmentFiles(AttachmentChooser chooser, AttachmentPickOptions options)
{
    const QStringList paths = co_await chooser(options.extensions, options.multiple);
    QList<PickedAttachmentFile> files;
    const qint64 limitMb = options.maxBytes / (1024 * 1024);
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.size() > options.maxBytes)
            throw ArgumentError(info.fileName() + QStringLiteral(" exceeds the ") + QString::number(limitMb)
                + QStringLiteral(" MB limit."));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StateError(info.fileName() + QStringLiteral(" could not be read."));
        // Read one byte past the limit so a file that grew after the size check is still refused.
        QByteArray content = file.read(options.maxBytes + 1);
        if (content.size() > options.maxBytes)
            throw ArgumentError(info.fileName() + QStringLiteral(" exceeds the ") + QString::number(limitMb)
                + QStringLiteral(" MB limit."));
        files.append({info.fileName(), std::move(content)});
    }
    co_return files;
}

} // namespace quorvane
