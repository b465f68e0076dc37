#include "settings/data/InvoiceReminderRepository.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/TextPair.h"

namespace quorvane {

namespace {

// The reminder procedures answer with fixed kinds: any other kind means a backend this version
// does not understand.
JsonReader reminderReader(const Json& object)
{
    return JsonReader(object, [](const JsonReader::WrongKind& wrong) {
        throw FormatError(QStringLiteral("Unexpected value of %1 in the reminder settings")
                              .arg(QString::fromUtf8(wrong.key.data(), qsizetype(wrong.key.size()))));
    });
}

} // namespace

InvoiceReminderSettings parseInvoiceReminderSettings(const Json& object)
{
    if (!object.is_object())
        throw FormatError(QStringLiteral("Unexpected reminder settings"));
    const JsonReader settings = reminderReader(object);
    InvoiceReminderSettings s;
    s.companyId = settings.text("company_id");
    s.enabled = settings.flagOr("enabled", false);
    s.overdueDays = int(settings.integer("overdue_days", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(4));
    s.includeAttachments = settings.flagOr("include_attachments", false);
    s.language = settings.textOr("language", QStringLiteral("en"));
    s.canEdit = settings.flagOr("can_edit", false);
    s.workerReady = settings.flagOr("worker_ready", false);
    s.gmailReady = settings.flagOr("gmail_ready", false);
    s.senderEmail = settings.text("sender_email");
    s.revision = settings.text("revision");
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
    if (overdueDays < 1 || overdueDays > 365)
        throw ArgumentError(QStringLiteral("overdueDays must be 1 to 365, not %1").arg(overdueDays));
    if (!from.companyId)
        throw StateError(QStringLiteral("Company is unavailable"));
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
                          .order(QStringLiteral("id"), RestOrder::asc().nullsLast())
                          .limit(20)
                          .execute();
    QList<InvoiceReminderAttempt> attempts;
    for (const Json& row : rows) {
        const JsonReader run = reminderReader(row);
        InvoiceReminderAttempt attempt;
        attempt.invoiceNumber = run.textOr("invoice_number");
        attempt.status = run.textOr("status");
        attempt.createdAt = run.instant("created_at").value_or(Instant());
        attempt.sentAt = run.instant("sent_at");
        attempts.append(attempt);
    }
    co_return attempts;
}

} // namespace quorvane
