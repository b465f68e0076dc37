#include "documents/api/AttachmentFiles.h"

#include "core/runtime/AppErrors.h"

#include <QRegularExpression>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <initializer_list>

namespace quorvane {

namespace {

QString extensionOf(const QString& fileNameOrExtension)
{
    const qsizetype dot = fileNameOrExtension.lastIndexOf(u'.');
    return (dot < 0 ? fileNameOrExtension : fileNameOrExtension.mid(dot + 1)).toLower();
}

// Whether a file's first bytes are those of the type its extension names. A file's name is the
// user's to give: a text file renamed "licence.pdf" is no PDF, and a stored PDF that no viewer
// opens is lost paper. Types without a fixed signature (txt, doc with its variants) pass.
bool contentMatchesExtension(const QByteArray& bytes, const QString& extension)
{
    const auto startsWith = [&bytes](std::initializer_list<unsigned char> signature) {
        if (bytes.size() < qsizetype(signature.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char byte : signature)
            if (static_cast<unsigned char>(bytes.at(i++)) != byte)
                return false;
        return true;
    };
    if (extension == u"pdf")
        // Readers take a header anywhere in the first kilobyte (some writers put a line before it).
        return bytes.left(1024).contains("%PDF-");
    if (extension == u"jpg" || extension == u"jpeg")
        return startsWith({0xFF, 0xD8, 0xFF});
    if (extension == u"png")
        return startsWith({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
    if (extension == u"gif")
        return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    if (extension == u"heic" || extension == u"heif") {
        if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp")
            return false;
        static const QList<QByteArray> brands{"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
        for (qsizetype offset = 8; offset < 64 && offset + 4 <= bytes.size(); offset += 4)
            if (brands.contains(bytes.mid(offset, 4)))
                return true;
        return false;
    }
    return true;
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
        // An empty file is its caller's to refuse, with its own message.
        const auto checked = [name = info.fileName(), extension, unsupportedText](QByteArray content) {
            if (!content.isEmpty() && !contentMatchesExtension(content, extension))
                throw ArgumentError(name + unsupportedText);
            return content;
        };
        if (!options.deferBytes) {
            file.content = checked(file.readBytes());
            file.readBytes = nullptr;
        } else {
            file.readBytes = [read = std::move(file.readBytes), checked] { return checked(read()); };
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

QString attachmentFailureText(const QString& failure, Language language)
{
    static constexpr TextPair whole[] = {
        {"Camera capture is only supported on mobile devices.", "Заснемането с камера се поддържа само на мобилни устройства."},
        {"No files were dropped.", "Не бяха пуснати файлове."},
    };
    for (const TextPair& text : whole)
        if (failure == QString::fromUtf8(text.en))
            return text.pick(language);
    // A file's name, then what is wrong with it.
    static constexpr TextPair endings[] = {
        {" is not a supported format.", " не е поддържан формат."},
        {" is not a supported file type.", " не е поддържан тип файл."},
        {" could not be read.", " не може да бъде прочетен."},
        {" exceeds the file size limit.", " надвишава ограничението за размер на файла."},
    };
    for (const TextPair& text : endings)
        if (failure.endsWith(QString::fromUtf8(text.en)))
            return failure.chopped(QString::fromUtf8(text.en).size()) + text.pick(language);
    static const QRegularExpression limit(QStringLiteral("^(.+) exceeds the (\\d+) MB limit\\.$"));
    if (const QRegularExpressionMatch m = limit.match(failure); m.hasMatch())
        return TextPair{"%1 exceeds the %2 MB limit.", "%1 надвишава ограничението от %2 MB."}.pick(language).arg(m.captured(1), m.captured(2));
    return failure;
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
