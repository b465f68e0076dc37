#include "settings/data/InvoiceReminderRepository.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/TextPair.h"

namespace quorvane {

namespace {

template<typename T>
std::optional<T> field(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    try {
        return it->get<T>();
    } catch (const Json::exception&) {
        throw FormatError(QStringLiteral("Unexpected value of %1 in the reminder settings").arg(QLatin1String(key)));
    }
}

std::optional<QString> reminderText(const Json& object, const char* key)
{
    const std::optional<std::string> value = field<std::string>(object, key);
    return value ? std::optional(QString::fromStdString(*value)) : std::nullopt;
}

std::optional<Instant> instant(const Json& object, const char* key)
{
    const std::optional<QString> value = reminderText(object, key);
    return value ? Instant::parseIso(*value) : std::nullopt;
}

} // namespace

InvoiceReminderSettings parseInvoiceReminderSettings(const Json& object)
{
    if (!object.is_object())
        throw FormatError(QStringLiteral("Unexpected reminder settings"));
    InvoiceReminderSettings s;
    s.companyId = reminderText(object, "company_id");
    s.enabled = field<bool>(object, "enabled").value_or(false);
    s.overdueDays = field<int>(object, "overdue_days").value_or(4);
    s.includeAttachments = field<bool>(object, "include_attachments").value_or(false);
    s.language = reminderText(object, "language").value_or(QStringLiteral("en"));
    s.canEdit = field<bool>(object, "can_edit").value_or(false);
    s.workerReady = field<bool>(object, "worker_ready").value_or(false);
    s.gmailReady = field<bool>(object, "gmail_ready").value_or(false);
    s.senderEmail = reminderText(object, "sender_email");
    s.revision = reminderText(object, "revision");
    return s;
}

QString reminderAttemptStatusLabel(const QString& status, Language language)
{
    TextPair label{"Failed — review invoice and Gmail connection", "Неуспешно — проверете фактурата и връзката с Gmail"};
    if (status == u"sent")
        label = {"Sent", "Изпратено"};
    else if (status == u"processing")
        label = {"Preparing", "Подготвя се"};
    else if (status == u"retry")
        label = {"Waiting to retry preparation", "Изчаква повторна подготовка"};
    else if (status == u"delivery_unknown")
        label = {"Delivery uncertain — check Gmail", "Неясна доставка — проверете Gmail"};
    else if (status == u"skipped")
        label = {"Skipped: invoice or settings changed", "Пропуснато: фактурата или настройките са променени"};
    return label.pick(language);
}

QCoro::Task<InvoiceReminderSettings> InvoiceReminderRepository::fetchSettings()
{
    const Json result = co_await m_client.rpc(QStringLiteral("get_invoice_reminder_settings")).execute();
    co_return parseInvoiceReminderSettings(result);
}

QCoro::Task<InvoiceReminderSettings> InvoiceReminderRepository::saveSettings(InvoiceReminderSettings from, bool enabled,
    int overdueDays, bool includeAttachments, QString language)
{
    Json arguments = Json::object();
    arguments["p_enabled"] = enabled;
    arguments["p_days"] = overdueDays;
    arguments["p_attachments"] = includeAttachments;
    arguments["p_language"] = language.toStdString();
    arguments["p_revision"] = from.revision ? Json(from.revision->toStdString()) : Json();
    arguments["p_company"] = from.companyId ? Json(from.companyId->toStdString()) : Json();
    const Json result = co_await m_client.rpc(QStringLiteral("save_invoice_reminder_settings"), std::move(arguments)).execute();
    co_return parseInvoiceReminderSettings(result);
}

QCoro::Task<QList<InvoiceReminderAttempt>> InvoiceReminderRepository::fetchRecentAttempts()
{
    const Json rows = co_await m_client.from(QStringLiteral("invoice_reminder_runs"))
                          .select(QStringLiteral("id,invoice_number,status,error_code,created_at,sent_at"))
                          .order(QStringLiteral("created_at"), RestOrder::desc())
                          .limit(20)
                          .execute();
    QList<InvoiceReminderAttempt> attempts;
    for (const Json& row : rows) {
        InvoiceReminderAttempt attempt;
        attempt.invoiceNumber = reminderText(row, "invoice_number").value_or(QString());
        attempt.status = reminderText(row, "status").value_or(QString());
        attempt.createdAt = instant(row, "created_at").value_or(Instant());
        attempt.sentAt = instant(row, "sent_at");
        attempts.append(attempt);
    }
    co_return attempts;
}

} // namespace quorvane
