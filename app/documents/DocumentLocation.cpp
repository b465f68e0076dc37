/*
 * Turns document references into a checked bucket and path, and back into text.
 * parseDocumentReference accepts storage:, supabase: and the backend's own http or https object
 * URLs, and hands the decoded parts to DocumentLocation::create, which applies the bucket list and
 * path rules. Anything that does not fit ends in a FormatError.
 */
#include "documents/api/DocumentLocation.h"

#include "core/backend/StorageClient.h"
#include "core/runtime/AppErrors.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace quorvane {

namespace {

[[noreturn]] void unsupported()
{
    throw FormatError(QStringLiteral("Unsupported document location"));
}

// Filling in the default port makes equal origins compare equal: an https URL without a port and
// one with :443 both end in ":443".
QString origin(const QUrl& url)
{
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port);
}

} // namespace

// The comparison is exact and case-sensitive; a bucket missing from this list cannot be used in
// any location.
bool isCompanyDocumentBucket(const QString& bucket)
{
    static const QStringList buckets{QStringLiteral("invoice_files"), QStringLiteral("invoices"),
        QStringLiteral("truck_documents"), QStringLiteral("worker-documents"), QStringLiteral("work_order_documents"),
        QStringLiteral("cmr_photos"), QStringLiteral("driver_documents"), QStringLiteral("driver_recovery_documents"),
        QStringLiteral("payroll_files"), QStringLiteral("recurring_invoice_templates"), QStringLiteral("tacho-files"),
        QStringLiteral("invoice_custom_attachments"), QStringLiteral("trip_custom_attachments")};
    return buckets.contains(bucket);
}

DocumentLocation DocumentLocation::create(const QString& bucket, const QString& path)
{
    if (!isCompanyDocumentBucket(bucket) || path.isEmpty() || path.contains(u'\\'))
        unsupported();
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            unsupported();
    }
    // Splitting keeps empty parts, so "/a", "a//b" and "a/" are refused along with "." and ".."
    // segments.
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            unsupported();
    }
    return DocumentLocation(bucket, path);
}

// Each segment is encoded on its own so that the slashes between them stay separators.
QString DocumentLocation::encodedPath() const
{
    QStringList segments;
    for (const QString& segment : m_path.split(u'/'))
        segments.append(QString::fromLatin1(encodedStoragePathSegment(segment)));
    return segments.join(u'/');
}

QString DocumentLocation::toReference() const
{
    return QStringLiteral("storage://") + m_bucket + u'/' + encodedPath();
}

DocumentLocation parseDocumentReference(const QString& reference, const QString& storageOrigin)
{
    // These patterns run on the raw text because QUrl may resolve or decode such segments before
    // they could be seen: "a/%2E%2e/b" is refused here.
    static const QRegularExpression dotSegment(QStringLiteral("(^|/)(\\.|%2e){1,2}(/|$)"),
        QRegularExpression::CaseInsensitiveOption);
    // An encoded slash would become a real separator after decoding, making "a%2Fb" two segments
    // instead of one.
    static const QRegularExpression encodedSeparator(QStringLiteral("%2f|%5c|\\\\"), QRegularExpression::CaseInsensitiveOption);
    const QString head = reference.section(u'?', 0, 0).section(u'#', 0, 0);
    if (dotSegment.match(head).hasMatch() || encodedSeparator.match(head).hasMatch())
        unsupported();
    const QUrl url(reference, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty() || !url.fragment().isEmpty())
        unsupported();
    const QString scheme = url.scheme().toLower();
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (scheme == u"storage" || scheme == u"supabase") {
        if (url.hasQuery() || url.port() != -1 || url.host().isEmpty())
            unsupported();
        // An empty last segment (a trailing slash) is refused by the location itself.
        QString path = url.path(QUrl::FullyDecoded);
        if (path.startsWith(u'/'))
            path.remove(0, 1);
        // The bucket stands in the host position, and host names ignore case, so it is lowered
        // before the list is consulted.
        return DocumentLocation::create(url.host().toLower(), path);
    }
    if (scheme == u"http" || scheme == u"https") {
        if (origin(url) != origin(QUrl(storageOrigin)))
            throw FormatError(QStringLiteral("Unsupported document host"));
        static const QStringList modes{QStringLiteral("public"), QStringLiteral("sign"), QStringLiteral("authenticated")};
        // Six segments are the minimum: storage, v1, object, the mode, the bucket and at least one
        // path part. A query, such as a signing token, is allowed but does not enter the location.
        if (segments.size() < 6 || segments[0] != u"storage" || segments[1] != u"v1" || segments[2] != u"object"
            || !modes.contains(segments[3]))
            unsupported();
        return DocumentLocation::create(segments[4], segments.mid(5).join(u'/'));
    }
    unsupported();
}

} // namespace quorvane
