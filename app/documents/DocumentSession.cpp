/*
 * Tracks which user and company the document cache belongs to, and derives the names of its
 * folders and files. Ending a session raises a generation number, so work that noted the number
 * earlier is refused by checkDocumentCacheSession(), even when the same account has come back
 * since. Folder names join the hashed ids and the generation, which keeps two sessions of one
 * account apart within a run.
 */
#include "documents/api/DocumentSession.h"

#include "core/runtime/AppErrors.h"

#include <QCryptographicHash>
#include <QUrl>

namespace quorvane {

void DocumentSession::begin(const QString& userId, const QString& companyId)
{
    if (isCurrent(userId, companyId))
        return;
    // Also true after an explicit end(), so such a begin() sweeps too; a direct switch of account
    // cleans just the ended folder.
    const bool first = !m_current;
    if (!first)
        end();
    m_current.emplace(userId, companyId);
    // The first session of a run sweeps folders of earlier runs and accounts; it runs after the
    // new key is set, so the new session's own folder is spared.
    if (first && m_cleanup)
        m_cleanup(std::nullopt);
}

void DocumentSession::end()
{
    // Ending no session changes nothing: the generation moves only when an account's session ends.
    if (!m_current)
        return;
    // Taken before the reset and the increment, as it is built from both: at generation 3 the
    // cleanup gets the folder ending in "-3", and the next session uses "-4".
    const std::optional<QString> ended = folderName();
    m_current.reset();
    ++m_generation;
    if (ended && m_cleanup)
        m_cleanup(ended);
}

std::optional<QString> DocumentSession::key() const
{
    if (!m_current)
        return std::nullopt;
    return documentCacheSessionKey(m_current->first, m_current->second);
}

std::optional<QString> DocumentSession::folderName() const
{
    const std::optional<QString> k = key();
    if (!k)
        return std::nullopt;
    return *k + u'-' + QString::number(m_generation);
}

void DocumentSession::checkDocumentCacheSession(std::uint64_t generation) const
{
    if (!m_current || generation != m_generation)
        throw DocumentCacheSessionChanged();
}

QString documentCacheSessionKey(const QString& userId, const QString& companyId)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((userId + u':' + companyId).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString documentCacheFileName(const QString& reference, const QString& kind)
{
    const QUrl url(reference);
    if (!url.isValid())
        throw FormatError(QStringLiteral("Invalid document reference"));
    const QString path = url.path(QUrl::FullyDecoded);
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    // The last path segment, reduced to plain ASCII: "Invoice №5.pdf" becomes "Invoice__5.pdf". A
    // path without segments gives "download".
    QString name = segments.isEmpty() ? QStringLiteral("download") : segments.last();
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (!kept)
            c = u'_';
    }
    // Cuts from the front, so the extension survives.
    if (name.size() > 100)
        name = name.right(100);
    // Hashes the whole reference, not the name, so equal file names from different folders do not
    // collide.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(reference.toUtf8(), QCryptographicHash::Sha256).toHex());
    return (kind.isEmpty() ? QString() : kind + u'_') + digest + u'_' + name;
}

} // namespace quorvane
