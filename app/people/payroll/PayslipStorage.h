#pragma once

// Payslip PDFs in the payroll_files bucket, under "<company>/payrolls/<worker>/<uuid>_<file>",
// and their local export. Worker names reach a file name only through the sanitisers below.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;
class CompanyDocumentStorage;

// "payroll_" + the name trimmed, white-space runs as "_" and everything but ASCII letters,
// digits, "_" and "-" removed ("worker" when nothing is left) + "_" + start + "_" + end + ".pdf",
// the dates as yyyyMMdd.
QString payslipFileName(const QString& workerName, const QDate& periodStart, const QDate& periodEnd);
// The local export's name: like payslipFileName, but letters of any script are kept, and every
// other character except digits, "_" and "-" becomes "_" (so "/" and ".." never leave the folder).
QString payslipExportFileName(const QString& workerName, const QDate& periodStart, const QDate& periodEnd);

struct StoredPayslipPdf {
    QString fileName;
    QString storagePath;
    Instant generatedAt;
};

class PayslipStorage {
public:
    PayslipStorage(BackendClient& client, CompanyDocumentStorage& documents, const Clock& clock)
        : m_client(client), m_documents(documents), m_clock(clock)
    {
    }

    // The caller's company (get_user_company_id); StateError "No active company found for payroll
    // PDF storage" when it answers nothing.
    QCoro::Task<QString> payrollStorageCompanyId();
    // ArgumentError "Payroll PDF bytes are empty" for no bytes. Cached for a year, overwritable.
    QCoro::Task<StoredPayslipPdf> uploadPayslipPdf(std::optional<QString> companyId, QByteArray bytes, QDate periodEnd,
        QDate periodStart, QString workerId, QString workerName);
    // Nothing for an empty path.
    QCoro::Task<void> deletePayslipPdf(QString storagePath);

private:
    // The storage ends with its account (the account's document storage with it), also while an
    // upload waits for the company: it goes on to the documents only while `m_lifetime`'s ticket
    // holds (OwnerGoneError once it went).
    BackendClient& m_client;
    CompanyDocumentStorage& m_documents;
    const Clock& m_clock;
    AsyncGuard m_lifetime;
};

// Writes the bytes as `fileName` into `folder` (replacing a file of that name) and answers the
// file's path; ArgumentError "Invalid export file name" for a name that would leave the folder,
// StateError "Could not write the exported PDF" when the write fails.
QString writePayslipExport(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace quorvane
