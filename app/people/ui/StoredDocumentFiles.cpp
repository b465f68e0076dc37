/*
 * Downloads a stored document, writes its bytes to a newly named file in the cache folder and
 * returns that path.
 */
#include "people/ui/StoredDocumentFiles.h"

#include "core/runtime/AppErrors.h"
#include "documents/api/AttachmentFiles.h"
#include "documents/api/CompanyDocumentStorage.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace quorvane {

StoredDocumentFiles::StoredDocumentFiles(CompanyDocumentStorage& storage) : m_storage(storage)
{
}

QCoro::Task<QString> StoredDocumentFiles::openDocumentFile(QString storedAddress, QString fallbackFileName)
{
    const QByteArray bytes = co_await m_storage.downloadDocument(storedAddress);
    // No stored text in the path: a generated name with the stored object's plain extension.
    const QString objectName = storedAddress.section(u'?', 0, 0).section(u'/', -1);
    // The query is cut off before the last path segment is taken, so "a/scan.pdf?x=1" gives
    // "scan.pdf". An object name without a dot leaves the extension to the fallback file name.
    const QString extension = storedObjectExtension(objectName.contains(u'.') ? objectName : fallbackFileName);
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/documents"));
    if (!folder.mkpath(QStringLiteral(".")))
        throw StateError(QStringLiteral("The document could not be saved for opening."));
    const QString path = folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension);
    QFile file(path);
    // A short write fails just like a failed open, so a path is returned only when the file took
    // every byte.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw StateError(QStringLiteral("The document could not be saved for opening."));
    co_return path;
}

} // namespace quorvane
