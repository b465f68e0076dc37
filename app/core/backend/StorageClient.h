#pragma once

// The object storage (/storage/v1): upload, download, remove, list and signed URLs of one bucket.
// Error answers fail with StorageException.
//
//   const QString key = co_await client.storage().from("truck_documents")
//                           .upload(path, bytes, "application/pdf", StorageUpsert::replace);

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct StorageListOptions {
    int limit = 100;
    int offset = 0;
    QString sortColumn = QStringLiteral("name");
    bool ascending = true;
    QString search;
};

// One segment of an object path as it goes into a storage address: UTF-8, percent-encoded except
// the unreserved characters, the sub-delimiters, ":" and "@" (a blank, "%", "?", "#" and "/" are
// encoded).
QByteArray encodedStoragePathSegment(const QString& segment);

// Whether an upload replaces an existing object or fails with 409.
enum class StorageUpsert { keep, replace };

class StorageBucket {
public:
    StorageBucket(BackendClient& backend, QString bucket);

    // Returns the object's key, "bucket/path".
    // `cacheControlSeconds`: how long the object may be cached.
    QCoro::Task<QString> upload(QString path, QByteArray data,
        QString contentType = QStringLiteral("application/octet-stream"),
        StorageUpsert upsert = StorageUpsert::keep, int cacheControlSeconds = 3600);
    QCoro::Task<QByteArray> download(QString path) const;
    // The objects that were removed (an empty list when none existed).
    QCoro::Task<Json> remove(QStringList paths);
    QCoro::Task<Json> list(QString prefix = {}, StorageListOptions options = {}) const;
    // An address that reads the object without a session for `expiresInSeconds`.
    QCoro::Task<QUrl> createSignedUrl(QString path, int expiresInSeconds) const;
    // The address of an object in a public bucket; built locally.
    QUrl publicUrl(const QString& path) const;

    const QString& bucket() const { return m_bucket; }

private:
    QByteArray objectPath(const char* prefix, const QString& path) const;

    BackendClient& m_backend;
    QString m_bucket;
};

class StorageClient {
public:
    explicit StorageClient(BackendClient& backend) : m_backend(backend) {}
    StorageBucket from(const QString& bucket) { return StorageBucket(m_backend, bucket); }

private:
    BackendClient& m_backend;
};

} // namespace quorvane
