#pragma once

// The company's overdue-invoice reminder settings and the scheduler's recent attempts, read and
// written through the backend's procedures (which decide who may edit and refuse a stale save).

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct InvoiceReminderSettings {
    std::optional<QString> companyId;
    bool enabled = false;
    int overdueDays = 4;
    bool includeAttachments = false;
    QString language = QStringLiteral("en");
    bool canEdit = false;
    bool workerReady = false;
    bool gmailReady = false;
    std::optional<QString> senderEmail;
    std::optional<QString> revision;
    bool operator==(const InvoiceReminderSettings&) const = default;
};

struct InvoiceReminderAttempt {
    QString invoiceNumber;
    QString status;
    Instant createdAt;
    std::optional<Instant> sentAt;
};

// Missing keys take their defaults; a value of another type fails.
InvoiceReminderSettings parseInvoiceReminderSettings(const Json& object);
// "Sent", "Preparing", … and "Failed — review invoice and Gmail connection" for any other status.
QString reminderAttemptStatusLabel(const QString& status, Language language);

class InvoiceReminderRepository {
public:
    explicit InvoiceReminderRepository(BackendClient& client) : m_client(client) {}

    QCoro::Task<InvoiceReminderSettings> fetchSettings();
    // Saves from `from` (its revision and company) the given values; the stored settings back.
    // Days outside 1 to 365 fail with ArgumentError and settings without a company with
    // StateError, before anything is sent.
    QCoro::Task<InvoiceReminderSettings> saveSettings(InvoiceReminderSettings from, bool enabled, int overdueDays,
        bool includeAttachments, QString language);
    // The 20 most recent attempts, newest first.
    QCoro::Task<QList<InvoiceReminderAttempt>> fetchRecentAttempts();

private:
    BackendClient& m_client;
};

} // namespace quorvane
