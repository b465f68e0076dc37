/*
 * Derives a file name, extension, short name and type from document addresses, and decides which
 * extensions and links may be handed on for opening. documentFileName() feeds naturally into
 * documentExtension(), whose lower-case result is what documentFileTypeOf() expects.
 */
#include "core/format/DocumentFileNames.h"

#include <QSet>
#include <QUrl>

namespace quorvane {

QString documentFileName(const QString& address)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text.
    QString name = address.mid(address.lastIndexOf(u'/') + 1);
    if (const auto query = name.indexOf(u'?'); query >= 0)
        name.truncate(query);
    return name;
}

QString documentExtension(const QString& fileName)
{
    return fileName.mid(fileName.lastIndexOf(u'.') + 1).toLower();
}

QString shortDocumentName(const QString& fileName)
{
    if (fileName.size() <= 30)
        return fileName;
    // Keeps 15 characters from the start and 10 from the end, so a usual extension stays visible;
    // with the dots the result is 28 long.
    return fileName.left(15) + QStringLiteral("...") + fileName.right(10);
}

DocumentFileType documentFileTypeOf(const QString& extension)
{
    // These comparisons are case-sensitive: "PDF" would fall through to other.
    if (extension == u"pdf")
        return DocumentFileType::pdf;
    if (extension == u"doc" || extension == u"docx")
        return DocumentFileType::word;
    if (extension == u"jpg" || extension == u"jpeg" || extension == u"png" || extension == u"gif")
        return DocumentFileType::image;
    if (extension == u"xls" || extension == u"xlsx")
        return DocumentFileType::spreadsheet;
    return DocumentFileType::other;
}

bool isSafeToOpenWithSystem(const QString& extension)
{
    // Opened by viewers, never run. SVG and HTML are left out: a browser runs their scripts.
    static const QSet<QString> safe{
        QStringLiteral("pdf"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("webp"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("doc"),
        QStringLiteral("docx"), QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp"),
        QStringLiteral("rtf"),  QStringLiteral("txt"),  QStringLiteral("csv"),
    };
    // Lowers the case itself, so callers may pass "PDF". An extension not listed gives false.
    return safe.contains(extension.toLower());
}

bool isAllowedExternalLink(const QString& link)
{
    // Strict mode makes a malformed address invalid instead of repairing it. "example.com/a" is
    // also refused, as it has no scheme.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace quorvane
