#pragma once

#include <QString>

namespace quorvane {

// Where a company document is stored: one of the company document buckets and a path in it. A
// location only exists when both are acceptable, so a path built from outside text can never
// leave its bucket or its folder.
class DocumentLocation {
public:
    // FormatError "Unsupported document location" unless the bucket is a company document bucket
    // and the path is not empty and has no backslash, no control character and no empty, "." or
    // ".." segment.
    static DocumentLocation create(const QString& bucket, const QString& path);

    // The object name of storage calls: each segment percent-encoded the way storage addresses
    // encode it (blanks, "%", "?" and "#" encoded; "@", ":" and the sub-delimiters kept), joined
    // with "/". "reports/May 2024/a#1.pdf" gives "reports/May%202024/a%231.pdf".
    QString encodedPath() const;
    // "storage://<bucket>/" and the encoded path; parsing it gives this location back.
    QString toReference() const;

    const QString& bucket() const { return m_bucket; }
    const QString& path() const { return m_path; }
    bool operator==(const DocumentLocation&) const = default;

private:
    DocumentLocation(QString bucket, QString path) : m_bucket(std::move(bucket)), m_path(std::move(path)) {}
    QString m_bucket;
    QString m_path;
};

// The buckets of company documents (the public logo and avatar buckets are not among them).
bool isCompanyDocumentBucket(const QString& bucket);

// Reads a stored reference: "storage://bucket/path" (or "supabase://"), or the storage service's
// own public, signed or authenticated object address on `storageOrigin` (scheme, host, port of the
// backend). FormatError "Unsupported document location" for anything else (dot segments, encoded
// slashes or backslashes, ports, queries, user information, other schemes), "Unsupported
// document host" for an object address on another origin.
DocumentLocation parseDocumentReference(const QString& reference, const QString& storageOrigin);

} // namespace quorvane
