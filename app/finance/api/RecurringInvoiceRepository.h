#pragma once

// The one gateway of recurring invoices: schedules, their generated documents, saving with the
// template PDF, pausing, resolving, and the source-invoice search. Every call is fenced by the
// account it was made for ("Account changed"), and envelopes pass through field encryption.

#include "core/encryption/AccountScope.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;
class EncryptionService;
class FieldEncryption;

inline constexpr const char* kRecurringSealingUnavailable =
    "The schedule was not saved: the server cannot receive the sealed copy of the e-mail details that "
    "sending it automatically needs. Try again later, or save it without automatic e-mail.";

// What saveSchedule sends, from the schedule form.
struct RecurringScheduleSave {
    QString name;
    int billingDay = 1;
    QDate startDate;
    std::optional<QDate> endDate;
    bool isProforma = false;
    bool autoEmail = false;
    QString language = QStringLiteral("en");
    QString recipientEmail;
    QString emailSubject;
    QString emailBody;
    InvoiceNumberingMode numberingMode = InvoiceNumberingMode::monthly;
    qint64 minimumNumber = 0;
    // Only when the form picked a new source; else the stored snapshot stays.
    std::optional<Invoice> sourceInvoice;
    // The edited schedule; none for a new one.
    std::optional<RecurringInvoiceSchedule> existing;
    QByteArray templatePdf;
};

class RecurringInvoiceRepository {
public:
    RecurringInvoiceRepository(BackendClient& client, EncryptionService& encryption, FieldEncryption& fields,
        CompanyDocumentStorage& storage);

    // Set when the provider that built the repository drops it; every later check fails.
    void dispose() { m_scope.dispose(); }
    const AccountScope& scope() const { return m_scope; }

    QCoro::Task<QList<RecurringInvoiceSchedule>> listSchedules();
    QCoro::Task<QList<RecurringInvoiceRun>> fetchRuns(QString scheduleId);
    QCoro::Task<Invoice> fetchSourceInvoice(QString scheduleId);
    // Uploads the template and saves the schedule; with automatic e-mail, the delivery fields
    // sealed for the server's job are stored with it in one transaction. Without the server's
    // sealing key such a schedule is not saved (StateError kRecurringSealingUnavailable, before
    // anything is uploaded). A rejected save removes its template again.
    QCoro::Task<RecurringInvoiceSchedule> saveSchedule(RecurringScheduleSave input);
    QCoro::Task<void> resolveRun(QString runId, bool confirmSent);
    QCoro::Task<void> setActive(QString scheduleId, bool active);
    QCoro::Task<QList<SourceInvoiceOption>> searchSourceInvoices(QString text);

    // A decrypted schedule row as the record.
    QCoro::Task<RecurringInvoiceSchedule> decodeScheduleRow(Json row);

private:
    BackendClient& m_client;
    EncryptionService& m_encryption;
    FieldEncryption& m_fields;
    CompanyDocumentStorage& m_storage;
    AccountScope m_scope;
};

} // namespace quorvane
