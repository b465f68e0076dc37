#pragma once

// The company's overdue-invoice reminder settings and the scheduler's recent attempts, read and
// written through the backend's procedures (which decide who may edit and refuse a stale save).

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QObject>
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

// What one save of the settings changes; the values it leaves out stay as stored.
struct InvoiceReminderChange {
    std::optional<bool> enabled;
    std::optional<bool> includeAttachments;
    std::optional<int> overdueDays;
    // "en" or "bg": the language reminders go out in when this save switches them on.
    QString interfaceLanguage = QStringLiteral("en");
};

// The account's saves of the reminder settings, one at a time, each from the settings the one
// before it answered with: a save started from a read older than this client's own last save
// (the read again after it still on its way, a second change typed meanwhile) sends that save's
// revision and keeps its values, so it goes through; a change by anyone else since is still
// refused by the server.
class InvoiceReminderSaves : public QObject {
    Q_OBJECT
public:
    explicit InvoiceReminderSaves(BackendClient& client, QObject* parent = nullptr);

    // `read`, or the answer of this client's last save when that is of a later revision.
    InvoiceReminderSettings newest(const InvoiceReminderSettings& read) const;
    // Waits for the save before it, then stores `change` over newest(`from`); the stored settings
    // back. Fails as InvoiceReminderRepository::saveSettings does.
    QCoro::Task<InvoiceReminderSettings> save(InvoiceReminderSettings from, InvoiceReminderChange change);

signals:
    void saveEnded();

private:
    InvoiceReminderRepository m_repository;
    std::optional<InvoiceReminderSettings> m_answered;
    quint64 m_requested = 0;
    quint64 m_ended = 0;
};

} // namespace quorvane
