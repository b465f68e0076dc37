#pragma once

// Reading one Eurowag package: one ZIP of PDFs, or the cover sheet picked with its PDFs, admitted
// within the import's limits, every PDF's text layer laid out as lines, the cover sheet read and
// every other document parsed by its template and reconciled with its cover row, into one draft.
// Nothing is written anywhere: entries are expanded into memory and their names are display names.

#include "finance/fuel/EurowagDocumentParser.h"
#include "finance/fuel/EurowagRecords.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The PDFs admitted so far by one intake.
struct EurowagAdmission {
    QList<NamedFileBytes> admitted;
    QSet<QString> seenNames;     // lower-cased
    QSet<QByteArray> seenDigests; // SHA-256, hexadecimal
    qint64 totalBytes = 0;
};

// "Unsafe document path in package." for an empty or absolute path, a NUL, a ":", or a "." or
// ".." segment (backslashes read as slashes).
void checkPackagePath(const QString& path);
// Checks one PDF's path, name, size, signature, the intake's limits and duplicates, and admits it
// under its last path segment.
void admitPackagePdf(EurowagAdmission& admission, const QString& path, const QByteArray& bytes);
bool isZipFileName(const NamedFileBytes& file);

// The admitted PDFs of the chosen files, in admission order.
QList<NamedFileBytes> readEurowagFiles(const QList<NamedFileBytes>& files);

struct EurowagPdfText {
    QString text; // every page's lines followed by a form feed
    int pageCount = 0;
};
EurowagPdfText extractPdfText(const NamedFileBytes& file);

// The cover sheet among the texts, read and reconciled with every other document.
EurowagImportDraft parseEurowagCover(const QList<EurowagSourceText>& texts, const QList<NamedFileBytes>& documents);

// The whole reading; every failure is an EurowagImportError.
EurowagImportDraft readEurowagImport(const QList<NamedFileBytes>& files);
// The same on a worker thread with its own copy of the files, so that the caller's window stays
// live; the failure is thrown again on the caller's thread.
QCoro::Task<EurowagImportDraft> readEurowagImportInBackground(QList<NamedFileBytes> files);

} // namespace quorvane
