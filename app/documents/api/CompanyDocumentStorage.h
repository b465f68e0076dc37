#pragma once

#include "core/backend/BackendHttp.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/DocumentSession.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class DocumentCache;

// Who the backend says the caller is for storage: the user, the company whose folder and rights
// apply, and whether uploads answer with storage references ("private") or public addresses
// ("public_compat").
struct DocumentStorageContext {
    QString userId;
    QString companyId;
    QString mode;
};

struct StorageFileOptions {
    int cacheControlSeconds = 3600;
    bool upsert = false;
    QString contentType = QStringLiteral("application/octet-stream");
};

// The company's documents in the storage buckets, always under "<company>/". Every operation
// asks the backend first whether the caller may act on the object (authorize_company_document;
// anything but true is "Document access denied") and checks after every wait that the account
// session is still the one it started in (else DocumentStorageSessionChanged).
class CompanyDocumentStorage {
public:
    CompanyDocumentStorage(BackendClient& client, DocumentSession& session, QString userId, QString companyId);

    // The cache that openDocumentFile reads and fills; without one every open downloads.
    void setCache(DocumentCache* cache) { m_cache = cache; }
    DocumentCache* cache() const { return m_cache; }

    // Asks the backend (get_document_storage_context) and makes its user and company the document
    // session. DocumentStorageSessionChanged when nobody is signed in, the answer names another
    // user or an unknown mode, or the session moved on while it was asked.
    QCoro::Task<DocumentStorageContext> loadStorageContext();

    // Stores the bytes at "<company>/<path>" (the prefix is not doubled) and registers the upload;
    // returns the "storage://" reference (in the company's "public_compat" mode the public address).
    // A refusal (400, 401, 403) right after the company's mode changed is tried once more.
    QCoro::Task<QString> uploadDocument(QString bucket, QByteArray bytes, StorageFileOptions options, QString path);
    // FormatError "Document is empty" when no bytes came.
    QCoro::Task<QByteArray> downloadDocument(QString reference);
    QCoro::Task<void> deleteDocument(QString reference);
    // An address that reads the object for 300 s.
    QCoro::Task<QUrl> createSignedUrl(QString reference);
    // A local copy of the document, from the cache when it holds a non-empty one (the read is
    // authorised every time), else downloaded and cached under `kind`.
    QCoro::Task<QString> openDocumentFile(QString reference, QString kind);

    const QString& companyId() const { return m_companyId; }
    const DocumentSession& session() const { return m_session; }

    // A stored reference as a location: parseDocumentReference against this backend's storage
    // origin, its answer or its refusal unchanged.
    DocumentLocation resolveLocation(const QString& reference) const;

private:
    BackendClient& m_client;
    DocumentSession& m_session;
    QString m_userId;
    QString m_companyId;
    DocumentCache* m_cache = nullptr;
};

// The document behind a document address as an HTTP answer (status 200, the bytes as body), for
// code written against a plain fetch; failures are thrown, never another status.
QCoro::Task<BackendResponse> fetchDocumentResponse(CompanyDocumentStorage& storage, QString url);

// The address handed out for a signed object: the storage service's base address with the path
// /storage/v1/object/sign/<bucket>/<path segments> and only the token of `signedUrl` as query.
// FormatError "Document signing failed" when the signed address carries no token of
// [A-Za-z0-9_.-].
QUrl signedDocumentUrl(const DocumentLocation& location, const QUrl& signedUrl, const QUrl& storageBase);

// Whether a signed address may be handed to the system's opener: https, or http only on the
// loopback backend the application is configured with.
bool isOpenableSignedUrl(const QUrl& url, const QUrl& backendUrl);

} // namespace quorvane
