#pragma once

#include "storage/ObjectFileStore.h"
#include "http/HttpResponse.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvane::backend {
struct Caller;
class CallerTransaction;
class RequestContext;
class ServerServices;
} // namespace quorvane::backend

namespace quorvane::backend::storage {

// The object API of /storage/v1: upload, download (authenticated, public, signed), signed URLs,
// removal and listing. Every read and write of an object row runs as the caller, so the policies
// on storage.objects decide; only public and signed reads, whose right was checked here, run as
// service_role. Thread-safe.
class StorageService
{
public:
    // One per server process, shared by the object routes, the resumable uploads and the hooks.
    static std::shared_ptr<StorageService> of(ServerServices &services);

    explicit StorageService(ServerServices &services);

    ObjectFileStore &files() { return m_files; }

    // A bucket whose objects must pass a check of their bytes before they are stored (a module's
    // own file format, say): the check answers why it refuses, empty when it takes them.
    using ContentCheck = std::function<QString(const QByteArray &bytes)>;
    void setContentCheck(const QString &bucket, ContentCheck check);
    bool hasContentCheck(const QString &bucket) const;
    // Throws 400 InvalidRequest with the check's reason.
    void runContentCheck(const QString &bucket, const QByteArray &bytes) const;

    // POST (insert, or upsert with x-upsert: true) and PUT (replace an existing object).
    HttpResponse upload(RequestContext &ctx, bool replace);
    HttpResponse download(RequestContext &ctx);
    HttpResponse downloadPublic(RequestContext &ctx);
    HttpResponse sign(RequestContext &ctx);
    HttpResponse downloadSigned(RequestContext &ctx);
    HttpResponse remove(RequestContext &ctx);
    HttpResponse list(RequestContext &ctx);
    // The object's bytes for a read whose right the caller of this function checked (tx runs as
    // service_role); 404 when there is none, 400 InvalidKey for a name that is not one.
    HttpResponse serveChecked(CallerTransaction &tx, const QString &bucket, const QString &name,
                              const QByteArray &ifNoneMatch);

    // --- shared with the resumable uploads ---

    struct Target
    {
        QString bucket;
        QString name;
    };
    // "<bucket>/<percent-encoded name>"; throws 400 InvalidKey.
    static Target parseTarget(const QByteArray &tail);
    static Target checkedTarget(const QString &bucket, const QString &name);

    // The caller of a storage request, in the storage error shape when the token is bad.
    static const Caller &requireCaller(RequestContext &ctx);
    // Throws the policy's 403 for a signed-out caller: no one signed out writes an object.
    static void refuseSignedOutWrite(const Caller &caller);

    struct Bucket
    {
        bool isPublic = false;
        std::optional<qint64> sizeLimit;
        QStringList allowedTypes;
    };
    // Throws 404 when the bucket does not exist.
    static Bucket loadBucket(CallerTransaction &tx, const QString &bucket);
    // Throws 413 or 415 when the bucket refuses the size or the type.
    static void checkContent(const Bucket &bucket, qint64 size, const QString &contentType);

    static QString normalizedContentType(const QByteArray &header);
    static QString normalizedCacheControl(const QByteArray &header);

    enum class WriteMode { Insert, Upsert, Replace };
    struct Written
    {
        QString id;
        std::optional<QString> replacedVersion;
    };
    // Writes the object row as the caller in tx; maps duplicates (409), policy refusals (403)
    // and a missing object to replace (404) to storage errors.
    static Written writeObjectRow(CallerTransaction &tx, const Target &target, const QString &version,
                                  const QByteArray &metadata, WriteMode mode);
    // The metadata kept with an object (size, type, cache control, ETag, time).
    static QByteArray objectMetadata(const QByteArray &md5Hex, qint64 size, const QString &contentType,
                                     const QString &cacheControl);

    // Moves the staged bytes into place, commits tx and removes the replaced file; on failure
    // nothing is left behind.
    void commitObject(CallerTransaction &tx, const QString &stagedPath, const QString &version,
                      const Written &written);

private:
    HttpResponse serveObject(CallerTransaction &tx, const Target &target, const QByteArray &ifNoneMatch);

    ServerServices &m_services;
    ObjectFileStore m_files;
    mutable std::mutex m_checksMutex;
    std::map<QString, ContentCheck> m_checks;
};

} // namespace quorvane::backend::storage
