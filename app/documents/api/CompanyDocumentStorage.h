#pragma once

#include "documents/api/DocumentLocation.h"
#include "documents/api/DocumentSession.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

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

    // Stores the bytes at "<company>/<path>" (the prefix is not doubled) and registers the upload;
    // returns the "storage://" reference.
    QCoro::Task<QString> uploadDocument(QString bucket, QByteArray bytes, StorageFileOptions options, QString path);
    // FormatError "Document is empty" when no bytes came.
    QCoro::Task<QByteArray> downloadDocument(QString reference);
    QCoro::Task<void> deleteDocument(QString reference);
    // An address that reads the object for 300 s.
    QCoro::Task<QUrl> createSignedUrl(QString reference);

    const QString& companyId() const { return m_companyId; }
    const DocumentSession& session() const { return m_session; }

private:
    DocumentLocation resolve(const QString& reference) const;
    void checkSession(std::uint64_t generation) const;
    QCoro::Task<void> authorize(DocumentLocation location, QString operation, std::uint64_t generation);

    BackendClient& m_client;
    DocumentSession& m_session;
    QString m_userId;
    QString m_companyId;
};

// Whether a signed address may be handed to the system's opener: https, or http only on the
// loopback backend the application is configured with.
bool isOpenableSignedUrl(const QUrl& url, const QUrl& backendUrl);

} // namespace quorvane
