/*
 * Reads and saves the invoice reminder settings through server procedures, lists recent reminder
 * runs and puts overlapping saves in order. The settings carry a revision that is sent back with
 * each save, so a save should start from the newest known answer. `InvoiceReminderSaves` sees to
 * that: it runs saves one at a time, remembers the last stored answer and uses it when the
 * caller's copy is older. Both procedures' answers go through the same parser.
 */
#include "settings/data/InvoiceReminderRepository.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/SignalWait.h"
#include "core/runtime/TextPair.h"

#include <QPointer>

namespace quorvane {

namespace {

// The revision as a number: the server counts it up by one with each save of a company's settings.
std::optional<qint64> revisionNumber(const InvoiceReminderSettings& settings)
{
    // The revision travels as text. "12" gives 12; a missing or non-numeric one gives none, which
    // `newest` treats as not comparable.
    if (!settings.revision)
        return std::nullopt;
    bool ok = false;
    const qint64 number = settings.revision->toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// The reminder procedures answer with fixed kinds: any other kind means a backend this version
// does not understand.
JsonReader reminderReader(const Json& object)
{
    // The handler always throws, so a value of the wrong kind stops the parse and does not turn
    // into a default. The key is built from pointer and length, which needs no terminating zero.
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
    // Absent fields get defaults: switches off, 4 days, language "en". Company, sender and
    // revision stay empty instead, and saving later refuses settings without a company.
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
    // Failure is the starting label, so a status not matched below also reads as failed and asks
    // the user to look.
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
    // Both ends are allowed: 1 and 365 pass, 0 and 366 are refused before any request is sent.
    if (overdueDays < 1 || overdueDays > 365)
        throw ArgumentError(QStringLiteral("overdueDays must be 1 to 365, not %1").arg(overdueDays));
    if (!from.companyId)
        throw StateError(QStringLiteral("Company is unavailable"));
    Json arguments = Json::object();
    arguments["p_enabled"] = enabled;
    arguments["p_days"] = overdueDays;
    arguments["p_attachments"] = includeAttachments;
    arguments["p_language"] = language.toStdString();
    // Settings that have no revision send an explicit null, so the procedure still receives the
    // argument.
    arguments["p_revision"] = from.revision ? Json(from.revision->toStdString()) : Json();
    arguments["p_company"] = from.companyId ? Json(from.companyId->toStdString()) : Json();
    const Json result = co_await m_client.rpc(QStringLiteral("save_invoice_reminder_settings"), std::move(arguments)).execute();
    // The procedure answers with the settings as stored, including the revision the next save has
    // to name.
    co_return parseInvoiceReminderSettings(result);
}

QCoro::Task<QList<InvoiceReminderAttempt>> InvoiceReminderRepository::fetchRecentAttempts()
{
    // Newest first, at most 20. The id breaks ties, so runs created at the same instant keep a
    // fixed order between reads.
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
        // A run without a creation time stays in the list with a default instant; a missing
        // `sent_at` stays empty.
        attempt.createdAt = run.instant("created_at").value_or(Instant());
        attempt.sentAt = run.instant("sent_at");
        attempts.append(attempt);
    }
    co_return attempts;
}

InvoiceReminderSaves::InvoiceReminderSaves(BackendClient& client, QObject* parent)
    : QObject(parent), m_repository(client)
{
}

InvoiceReminderSettings InvoiceReminderSaves::newest(const InvoiceReminderSettings& read) const
{
    // An answer for another company says nothing about this one, so the read settings win.
    if (!m_answered || m_answered->companyId != read.companyId)
        return read;
    const std::optional<qint64> answered = revisionNumber(*m_answered);
    const std::optional<qint64> seen = revisionNumber(read);
    // With 8 answered and 7 read the answer is used; with 8 or 9 read, the read one is. An answer
    // without a usable revision never wins, and a read without one loses to an answer that has it.
    return answered && (!seen || *answered > *seen) ? *m_answered : read;
}

QCoro::Task<InvoiceReminderSettings> InvoiceReminderSaves::save(InvoiceReminderSettings from, InvoiceReminderChange change)
{
    QPointer<InvoiceReminderSaves> self(this);
    // Turns start at 1 and `m_ended` at the last finished one. Turn 1 passes at once; turn 2 waits
    // while 0 + 1 < 2 and goes on when `m_ended` is 1. Each signal wakes all waiting saves, and
    // the loop lets only the next turn through.
    const quint64 turn = ++m_requested;
    // The save before this one ends first, stored or not.
    while (self && m_ended + 1 < turn) {
        auto ended = nextSignal(this, &InvoiceReminderSaves::saveEnded);
        co_await std::move(ended);
    }
    if (!self)
        throw StateError(QStringLiteral("Reminder settings are no longer available"));
    // Chosen after the wait, not on entry: the save before this one may have raised the revision,
    // and `from` would still hold the old number.
    const InvoiceReminderSettings base = newest(from);
    // Switching on takes the interface language of the moment; later saves keep the stored one.
    const QString language = base.enabled ? base.language : change.interfaceLanguage;
    std::exception_ptr failure;
    InvoiceReminderSettings stored;
    try {
        // Fields absent from the change come from `base`, so switching reminders on leaves days
        // and attachments as last stored.
        auto saving = m_repository.saveSettings(base, change.enabled.value_or(base.enabled),
            change.overdueDays.value_or(base.overdueDays), change.includeAttachments.value_or(base.includeAttachments), language);
        stored = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // After a refusal only a read again tells the stored revision.
        if (failure)
            m_answered.reset();
        else
            m_answered = stored;
        // Advanced after a failure as well, otherwise the later turns would wait forever. It is
        // set before the signal because the woken saves test it.
        m_ended = turn;
        emit saveEnded();
    }
    // From here only locals are used, as a listener to the signal may have destroyed this object.
    if (failure)
        std::rethrow_exception(failure);
    co_return stored;
}

} // namespace quorvane
