#pragma once

// Bundled finance documents packed for mail: each document's files in one ZIP folder of its own,
// documents grouped in input order into numbered ZIPs that each stay under the encoded size of one
// message, with each message's subject and HTML body (English, as the recipients' mail is).

#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/RelatedDocuments.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One prepared document: its row, its combined PDF and the files that travel as originals.
struct DocumentBundle {
    Invoice document;
    std::optional<InMemoryFile> combinedPdf;
    int documentCount = 0;
    QList<InMemoryFile> originals;
    bool pdfRegenerated = false;
    bool includesDocumentPdf = false;
};

struct PackagedDocument {
    Invoice document;
    bool includesDocumentPdf = false;
};

struct EmailZipPackage {
    QList<PackagedDocument> documents;
    InMemoryFile attachment;
    QString subject;
    QString htmlBody;
    int packageNumber = 1;
    int packageCount = 1;
    qint64 estimatedEncodedBytes = 0;
};

struct OversizedEmailDocument {
    PackagedDocument document;
    qint64 estimatedEncodedBytes = 0;
};

struct EmailZipPackagingResult {
    QList<EmailZipPackage> packages;
    QList<OversizedEmailDocument> oversized;
};

inline constexpr qint64 kEmailZipMaxEncodedBytes = 23'068'672; // 22 MiB

struct InvoiceEmailZipJob {
    QList<DocumentBundle> documents;
    QString senderName;
    qint64 maxEncodedBytes = kEmailZipMaxEncodedBytes;
};

// A name that is a valid Windows file name: with `basenameOnly` only the last path piece; control
// characters and < > : " / \ | ? * and runs of white space as "_"; no leading dots, no trailing
// dots or blanks; "document" when nothing is left; device names (con, nul, com1, ...) prefixed.
QString safeZipEntryName(const QString& name, bool basenameOnly = true);
// The first of name, name_2, name_3, ... (counter before the last dot when asked and the dot is
// not the first character) whose lower case is not in `usedNames`; recorded there.
QString uniqueZipEntryName(const QString& name, QSet<QString>& usedNames, bool beforeExtension = true);

// "<currency> <amount>" of the row's payable total.
QString formatDocumentAmount(const Invoice& row);
QString buildBulkEmailBody(int packageNumber, const QString& senderName, bool includesOwnPdfs,
    const QList<PackagedDocument>& documents, int packageCount);

// The grouping on copied values. StateError for an empty file or a document without files.
EmailZipPackagingResult runInvoiceEmailZipWorker(InvoiceEmailZipJob job);
// The same on the worker "invoice-email-zip".
QCoro::Task<EmailZipPackagingResult> buildInvoiceEmailZips(QString senderName, QList<DocumentBundle> documents,
    qint64 maxEncodedBytes = kEmailZipMaxEncodedBytes);

// A ZIP in memory: regular files (mode 644), Deflate level 6, UTF-8 names. An added entry keeps
// its compressed bytes, so a package is rebuilt from entries without compressing them again.
class ZipArchiveWriter {
public:
    struct Entry {
        QString name;
        QByteArray compressed;
        quint32 crc = 0;
        qint64 size = 0;
    };
    static Entry compress(const QString& name, const QByteArray& bytes);
    void add(Entry entry) { m_entries.append(std::move(entry)); }
    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QByteArray toBytes() const;

private:
    QList<Entry> m_entries;
};

} // namespace quorvane
