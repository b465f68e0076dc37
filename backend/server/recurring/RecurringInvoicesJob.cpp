/*
 * Issues the due recurring invoices, fills their PDF templates and mails the results, in that
 * order, adding up one JSON report on the way. The database hands out the work: fill() and
 * deliver() each claim a batch under a fresh id, commit the claim, and pass the same id back when
 * they settle a run. Filling spreads a batch over several threads that share a row list, a
 * per-company counter and the report under one mutex, while delivery goes row by row on the
 * caller's connection. A failure in one row is logged and counted, and the remaining rows go on.
 */
#include "recurring/RecurringInvoicesJob.h"

#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgError.h"
#include "db/PgParams.h"
#include "core/SealingKey.h"
#include "recurring/TemplateFill.h"
#include "storage/StorageService.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace quorvane::backend::recurring {

namespace {

using Json = nlohmann::json;

// Text that is not an ISO date, empty text included, gives an invalid QDate rather than an
// exception.
QDate dateOf(const PgResult &r, int row, int column)
{
    return QDate::fromString(r.text(row, column), Qt::ISODate);
}

// Works per UTF-16 unit: anything but ASCII letters, digits, '_' and '-' becomes one underscore,
// so "INV 24/7" turns into "INV_24_7". Different numbers can therefore end up the same; where the
// result goes into a storage path, the run id is added to keep them apart.
QString pathSafe(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        out.append(kept ? c : QChar(u'_'));
    }
    return out.isEmpty() ? QStringLiteral("invoice") : out;
}

// Finds the object's current version in the database and reads the file stored under that version.
// No row, a file that cannot be opened and a file above the limit all give nullopt, so callers
// cannot tell these cases apart. A file of exactly `limit` bytes is still read.
std::optional<QByteArray> readObject(CallerTransaction &tx, storage::StorageService &storage, const QString &bucket,
                                     const QString &name, qsizetype limit)
{
    PgParams p;
    const PgResult r = tx.exec("select version from storage.objects where bucket_id = " + p.add(bucket) +
                                   " and name = " + p.add(name),
                               p);
    if (r.rows() == 0)
        return std::nullopt;
    QFile file(storage.files().pathOf(r.text(0, 0)));
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return std::nullopt;
    return file.readAll();
}

// A missing key and a value that is not a string both come back as empty text, which is why
// callers test for emptiness.
QString textOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Does no locking of its own; the fill threads share one report and must hold their mutex around
// the call.
void count(Json &report, const char *key, int n = 1)
{
    report[key] = report.value(key, 0) + n;
}

} // namespace

QString fillRecurringPlaceholders(QString text, const QString &number, const QDate &issueDate, const QDate &dueDate)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    // With number 17 and a due date of 5 March 2024, "No. {{number}}, due {{due_date}}" becomes
    // "No. 17, due 05.03.2024".
    text.replace(QStringLiteral("{{number}}"), number);
    text.replace(QStringLiteral("{{issue_date}}"), issueDate.toString(format));
    text.replace(QStringLiteral("{{due_date}}"), dueDate.toString(format));
    return text;
}

QString plainTextAsHtml(const QString &text)
{
    // Escaping has to come before the line breaks are replaced, or the inserted <br> tags would be
    // escaped too. Folding "\r\n" into "\n" first leaves no stray carriage return: "a<b\r\nc"
    // becomes "a&lt;b<br>\nc".
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    return QStringLiteral("<!DOCTYPE html><html><body><div>") + escaped + QStringLiteral("</div></body></html>");
}

bool isSingleEmailAddress(const QString &text)
{
    // The anchors and the excluded characters rule out a list of addresses or a display name with
    // angle brackets. The domain needs a dot with text on both sides, so "a@b" is refused.
    // Surrounding blanks are ignored here, so a caller must trim the text itself before using it
    // as an address.
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@,;<>]+@[^\\s@,;<>]+\\.[^\\s@,;<>]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

// The limits hold a pointer to this object's own m_stopping, so the job has to outlive any fill
// that uses them.
RecurringInvoicesJob::RecurringInvoicesJob(ServerServices &services, std::shared_ptr<storage::StorageService> storage,
                                           std::shared_ptr<const SealingKey> key, Settings settings)
    : m_services(services), m_storage(std::move(storage)), m_key(std::move(key)), m_settings(std::move(settings))
{
    // Every fill watches this job's stop.
    m_settings.limits.stop = &m_stopping;
}

nlohmann::json RecurringInvoicesJob::run(PgConnection &connection)
{
    // All counters start at zero, so a run without work still reports each key.
    Json report = {{"issued", 0},  {"skipped", 0},          {"issue_failed", 0},   {"filled", 0},
                   {"fill_failed", 0}, {"emailed", 0}, {"delivery_unknown", 0}, {"delivery_failed", 0}};
    issue(connection, report);
    // Claimed a batch at a time until one comes back short (or the server stops).
    for (int round = 0; round < 1000 && !m_stopping.load() && fill(connection, report) == m_settings.batch; ++round) {
    }
    // Delivery comes after filling, so that PDFs stored in this run can go out in it as well. The
    // stop flag is tested before deliver() is called, because the call itself claims rows. The
    // round limit bounds the loop: with a batch of 100, at most 100,000 rows.
    for (int round = 0; round < 1000 && !m_stopping.load() && deliver(connection, report) == m_settings.batch; ++round) {
    }
    return report;
}

void RecurringInvoicesJob::issue(PgConnection &connection, Json &report)
{
    // Batches until one comes back short: a server that was off for months catches up in one run.
    for (int round = 0; round < 1000; ++round) {
        // Each round commits in its own transaction, so batches already issued stay issued if a
        // later round throws.
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        PgParams p;
        const PgResult r = tx.execAndCommit("select app.issue_due_recurring_invoices(" + p.add(QString::number(m_settings.batch)) +
                                                "::integer)::text",
                                            p);
        const Json batch = Json::parse(r.bytes(0, 0).toStdString());
        // With a batch of 100, a result of 60 issued, 10 skipped and 30 failed is full and made
        // progress, so another round follows. 100 failed alone, or 40 rows in total, ends the
        // loop.
        const int issued = batch.value("issued", 0), skipped = batch.value("skipped", 0), failed = batch.value("failed", 0);
        count(report, "issued", issued);
        count(report, "skipped", skipped);
        count(report, "issue_failed", failed);
        // A batch of failures only would come back the same each round.
        if (issued + skipped == 0 || issued + skipped + failed < m_settings.batch)
            return;
    }
}

// Claims one batch, then fills it on this thread and up to fillWorkers - 1 helpers. The return
// value counts claimed rows, whether or not they could be filled, because run() compares it with
// the batch size to see whether more may be waiting.
int RecurringInvoicesJob::fill(PgConnection &connection, Json &report)
{
    const QString claim = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::vector<ClaimedFill> rows;
    {
        // The claim is committed and this block closed before any filling starts, since
        // `connection` is used again by this thread's own fills.
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        PgParams p;
        const PgResult claimed = tx.execAndCommit("select run_id, company_id, invoice_number, issue_date, due_date, template_path "
                                                  "from app.claim_recurring_fills(" + p.add(claim, PgOid::Uuid) + ", " +
                                                      p.add(QString::number(m_settings.batch)) + "::integer)",
                                                  p);
        for (int row = 0; row < claimed.rows(); ++row)
            rows.push_back({claimed.text(row, 0), claimed.text(row, 1), claimed.text(row, 2), dateOf(claimed, row, 3),
                            dateOf(claimed, row, 4), claimed.text(row, 5)});
    }

    // Rows are taken in their order, each by the first free thread, skipping the rows of a
    // company whose share of threads is busy.
    std::mutex mutex;
    // Wakes threads that found rows left but the companies of all those rows at their limit.
    std::condition_variable changed;
    // std::vector<bool> packs its flags together, so even flags of different rows must not be
    // written at the same time; access goes through the mutex.
    std::vector<bool> taken(rows.size(), false);
    std::map<QString, int> busy;
    size_t done = 0;
    // Hands out the index of the next row to fill, or nullopt once all rows are taken. With one
    // thread per company and rows A, A, B, the first thread gets row 0, the second passes over row
    // 1 and gets row 2, and a third waits until A or B is finished. Each wake-up scans from the
    // start again, which keeps the earliest eligible row first.
    const auto next = [&]() -> std::optional<size_t> {
        std::unique_lock lock(mutex);
        for (;;) {
            bool left = false;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (taken[i])
                    continue;
                left = true;
                // Raising the setting to at least 1 matters: with a limit of 0 no row would ever
                // be eligible and the threads would wait forever. A company not seen before starts
                // at 0 in the map.
                if (busy[rows[i].company] < std::max(1, m_settings.fillsPerCompany)) {
                    taken[i] = true;
                    ++busy[rows[i].company];
                    return i;
                }
            }
            if (!left)
                return std::nullopt;
            // Reached when the rows left all belong to companies with a fill under way on another
            // thread. The wait releases the mutex, so that thread can lower its counter and
            // notify.
            changed.wait(lock);
        }
    };
    const auto work = [&](PgConnection &db) {
        while (const std::optional<size_t> index = next()) {
            // The slow part runs outside the lock; the mutex is taken afterwards to give back the
            // company's slot and update the report.
            const FillEnd end = fillOne(db, rows[*index], claim);
            std::lock_guard lock(mutex);
            --busy[rows[*index].company];
            ++done;
            // An interrupted fill adds to neither counter, as its run is handed back rather than
            // settled.
            if (end == FillEnd::filled)
                count(report, "filled");
            else if (end == FillEnd::failed)
                count(report, "fill_failed");
            // All waiters are woken, not one: after the last row has been taken, each of them must
            // wake to see that nothing is left and finish.
            changed.notify_all();
        }
    };
    // The calling thread counts as one of these, hence the helper loop starts at 1. Four workers
    // and two rows make one helper; an empty batch makes none, and work() returns at once.
    const int threads = static_cast<int>(std::min<size_t>(std::max(1, m_settings.fillWorkers), rows.size()));
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) {
        // Captures the locals of fill() by reference, which holds because the helpers are joined
        // before it returns. An exception that left a thread's function would end the whole
        // process, so it is caught inside.
        helpers.emplace_back([&] {
            try {
                // A helper opens its own connection because each fill runs a transaction, and the
                // transactions of several threads cannot share one session.
                PgConnection own(m_services.appConnInfo());
                work(own);
            } catch (const std::exception &error) {
                // The other threads take the rows that are left.
                qWarning().noquote() << "recurring: a fill thread has no database:" << error.what();
            }
        });
    }
    // This thread takes rows as well, so the batch is worked through even if no helper gets a
    // connection.
    work(connection);
    for (std::thread &helper : helpers)
        helper.join();
    return static_cast<int>(rows.size());
}

// Takes one claimed row from template to stored PDF within a single transaction. A bad template or
// a stop is settled through that transaction at once; other exceptions end in the outer handler,
// which logs them and records nothing in the database.
RecurringInvoicesJob::FillEnd RecurringInvoicesJob::fillOne(PgConnection &connection, const ClaimedFill &row,
                                                             const QString &claim)
{
    const QString &run = row.run;
    try {
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        const std::optional<QByteArray> templateBytes =
            readObject(tx, *m_storage, QStringLiteral("recurring_invoice_templates"), row.templatePath,
                       m_settings.limits.maxBytes);
        QByteArray pdf;
        try {
            // The stop is tested before the template, so that a stopping server gives the run back
            // instead of marking it as failed for a missing template.
            if (m_stopping.load())
                throw FillInterrupted("the server is stopping");
            // Thrown here so that a missing template takes the same path as one that cannot be
            // filled: the run is failed for good as 'template_invalid'.
            if (!templateBytes)
                throw TemplateInvalid("the template is missing or too large");
            pdf = fillRecurringTemplate(*templateBytes, {row.number, row.issueDate, row.dueDate}, m_settings.limits);
        } catch (const TemplateInvalid &error) {
            qWarning().noquote() << "recurring: the template of run" << run << "cannot be filled:" << error.what();
            PgParams p;
            tx.execAndCommit("select app.fail_recurring_run(" + p.add(run, PgOid::Uuid) + ", 'template_invalid')", p);
            return FillEnd::failed;
        } catch (const FillInterrupted &) {
            // Given back as it was: the next start fills it.
            PgParams p;
            tx.execAndCommit("select app.release_recurring_fill(" + p.add(run, PgOid::Uuid) + ", " + p.add(claim, PgOid::Uuid) + ")",
                             p);
            return FillEnd::interrupted;
        }

        // Company "c1", number "24/7" and run "r9" give "c1/invoices/24_7_r9.pdf".
        const QString path = row.company + QStringLiteral("/invoices/") + pathSafe(row.number) + u'_' + run + QStringLiteral(".pdf");
        const QString fileUrl = QStringLiteral("storage://invoice_files/") + path;
        PgParams p;
        // The run is given its path before the file is in place. Both belong to the same
        // transaction, which is committed further down with the object, so other sessions do not
        // see the path earlier.
        const PgResult finished = tx.exec("select app.finish_recurring_fill(" + p.add(run, PgOid::Uuid) + ", " +
                                              p.add(claim, PgOid::Uuid) + ", " + p.add(path) + ", " + p.add(fileUrl) + ")",
                                          p);
        const QString status = finished.rows() > 0 ? finished.text(0, 0) : QString();
        // No row, or a status other than these two, means that this PDF is not wanted. What the
        // function did is committed, nothing is stored, and the row counts as failed.
        if (status != QLatin1String("pending") && status != QLatin1String("completed")) {
            tx.commit();
            return FillEnd::failed;
        }
        const std::optional<QString> staged = m_storage->files().stage(pdf);
        if (!staged)
            throw std::runtime_error("the filled PDF could not be staged");
        const QString version = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage::StorageService::Written written;
        // Until the object row is written, the staged file belongs to this method, which discards
        // it on failure. After that, commitObject() receives the file together with the
        // transaction.
        try {
            const QByteArray md5 = QCryptographicHash::hash(pdf, QCryptographicHash::Md5).toHex();
            written = storage::StorageService::writeObjectRow(
                tx, {QStringLiteral("invoice_files"), path}, version,
                storage::StorageService::objectMetadata(md5, pdf.size(), QStringLiteral("application/pdf"),
                                                        QStringLiteral("max-age=3600")),
                storage::StorageService::WriteMode::Insert);
        } catch (...) {
            m_storage->files().discard(*staged);
            throw;
        }
        m_storage->commitObject(tx, *staged, version, written);
        return FillEnd::filled;
    } catch (const std::exception &error) {
        // Left claimed: a later run takes it up again once the claim is old.
        qWarning().noquote() << "recurring: run" << run << "was not filled:" << error.what();
        return FillEnd::failed;
    }
}

// Claims one batch of waiting runs and sends them one after another. For each run it opens the
// sealed copies, checks sender, recipient and PDF, sends the mail and records the outcome; a check
// that fails records its own error code and moves on to the next row.
int RecurringInvoicesJob::deliver(PgConnection &connection, Json &report)
{
    const QString claim = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Declared outside the block so that the rows outlive the claiming transaction.
    PgResult claimed;
    {
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        PgParams p;
        claimed = tx.execAndCommit("select run_id, company_id, sender_user_id, invoice_number, issue_date, due_date, "
                                   "pdf_path, delivery_seal, sender_seal from app.claim_recurring_deliveries(" +
                                       p.add(claim, PgOid::Uuid) + ", " + p.add(QString::number(m_settings.batch)) +
                                       "::integer)",
                                   p);
    }
    // Records one run's outcome in a transaction of its own, so it stands whatever happens to
    // later rows. An empty code is stored as NULL.
    const auto finish = [&](const QString &run, const char *outcome, const QString &code) {
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        PgParams p;
        tx.execAndCommit("select app.finish_recurring_delivery(" + p.add(run, PgOid::Uuid) + ", " + p.add(claim, PgOid::Uuid) +
                             ", " + p.add(QByteArray(outcome)) + ", " +
                             (code.isEmpty() ? p.addNull() : p.add(code)) + ")",
                         p);
    };
    for (int row = 0; row < claimed.rows(); ++row) {
        const QString run = claimed.text(row, 0);
        const QString company = claimed.text(row, 1);
        const QString sender = claimed.text(row, 2);
        const QString number = claimed.text(row, 3);
        const QDate issueDate = dateOf(claimed, row, 4);
        const QDate dueDate = dateOf(claimed, row, 5);
        try {
            // The rows the copies came from, and the address of the sender's own connection.
            PgResult stored;
            {
                CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
                PgParams p;
                // The seals are left-joined, so a run without them still yields its row, with both
                // flags false. The address is NULL unless the sender has a connected account for
                // the run's own company.
                stored = tx.execAndCommit(
                    "select r.recurring_invoice_id, coalesce(d.legacy_unbound, false), coalesce(g.legacy_unbound, false), "
                    "(select c.email from public.gmail_connections c where c.user_id = " + p.add(sender, PgOid::Uuid) +
                        " and c.company_id = r.company_id and c.is_connected) "
                    "from public.recurring_invoice_runs r "
                    "left join public.recurring_invoice_delivery_seals d on d.recurring_invoice_id = r.recurring_invoice_id "
                    "and d.company_id = r.company_id "
                    "left join public.gmail_sender_seals g on g.user_id = " + p.add(sender, PgOid::Uuid) +
                        " and g.company_id = r.company_id where r.id = " + p.add(run, PgOid::Uuid) +
                        " and r.company_id = " + p.add(company, PgOid::Uuid),
                    p);
            }
            // Without a stored row both texts are empty, and the empty address then ends the
            // delivery as "sender_unavailable" before `schedule` is used.
            const QString schedule = stored.rows() > 0 ? stored.text(0, 0) : QString();
            const QString connectedAddress = stored.rows() > 0 && !stored.isNull(0, 3) ? stored.text(0, 3).trimmed() : QString();
            // Opened in memory only for this send; nothing of them is logged.
            bool deliveryUnbound = false, senderUnbound = false;
            // The stored legacy flag goes in, and deliveryUnbound comes back to decide whether the
            // seal is written anew below. The sender's seal is handled the same way.
            const std::optional<Json> delivery = openBoundSeal(m_key.get(), claimed.bytes(row, 7), company, sender,
                                                           stored.rows() > 0 && stored.toBool(0, 1), &deliveryUnbound);
            const std::optional<Json> senderTokens = openBoundSeal(m_key.get(), claimed.bytes(row, 8), company, sender,
                                                               stored.rows() > 0 && stored.toBool(0, 2), &senderUnbound);
            // Sent only from the connected account's own address, whatever the copy names.
            const QString sealedAddress = senderTokens ? textOf(*senderTokens, "email").trimmed() : QString();
            // The first two tests must stay in front, since the later ones read through
            // senderTokens. A sealed address that differs from the connected one in more than
            // letter case is refused; a seal that names no address passes, and the connected
            // address is used.
            if (!delivery || !senderTokens || textOf(*senderTokens, "access_token").isEmpty() || connectedAddress.isEmpty()
                || (!sealedAddress.isEmpty() && sealedAddress.compare(connectedAddress, Qt::CaseInsensitive) != 0)) {
                finish(run, "failed", QStringLiteral("sender_unavailable"));
                count(report, "delivery_failed");
                continue;
            }
            // Seals found unbound are sealed again for this company and sender, both in one
            // transaction. The legacy_unbound condition leaves alone a row whose flag has been
            // cleared since it was read.
            if (deliveryUnbound || senderUnbound) {
                CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
                PgParams p;
                if (deliveryUnbound)
                    tx.exec("update public.recurring_invoice_delivery_seals set sealed = " +
                                p.add(sealBound(*m_key, *delivery, company, sender)) + ", updated_at = now() "
                                "where recurring_invoice_id = " + p.add(schedule, PgOid::Uuid) + " and legacy_unbound",
                            p);
                // A separate list, because the placeholders of a statement have to match the
                // parameters sent with it.
                PgParams q;
                if (senderUnbound)
                    tx.exec("update public.gmail_sender_seals set sealed = " + q.add(sealBound(*m_key, *senderTokens, company, sender)) +
                                ", updated_at = now() where user_id = " + q.add(sender, PgOid::Uuid) +
                                " and company_id = " + q.add(company, PgOid::Uuid) + " and legacy_unbound",
                            q);
                tx.commit();
            }
            const QString recipient = textOf(*delivery, "recipient_email").trimmed();
            if (!isSingleEmailAddress(recipient)) {
                finish(run, "failed", QStringLiteral("recipient_invalid"));
                count(report, "delivery_failed");
                continue;
            }
            std::optional<QByteArray> pdf;
            {
                // The file is read completely and the transaction committed before the mail goes
                // out, so none stays open during the network call.
                CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
                pdf = readObject(tx, *m_storage, QStringLiteral("invoice_files"), claimed.text(row, 6), 64 * 1024 * 1024);
                tx.commit();
            }
            // Also covers a PDF that cannot be opened or is larger than the 64 MiB passed above.
            if (!pdf) {
                finish(run, "failed", QStringLiteral("pdf_missing"));
                count(report, "delivery_failed");
                continue;
            }
            // The address comes from the connection, not from the seal. A missing or unreadable
            // expires_at gives an invalid QDateTime.
            GmailTokens tokens{connectedAddress, textOf(*senderTokens, "access_token"), textOf(*senderTokens, "refresh_token"),
                               QDateTime::fromString(textOf(*senderTokens, "expires_at"), Qt::ISODateWithMs)};
            OutgoingMail mail;
            mail.from = tokens.email;
            mail.to = recipient;
            mail.subject = fillRecurringPlaceholders(textOf(*delivery, "email_subject"), number, issueDate, dueDate);
            // Placeholders are filled in before the conversion to HTML, so the invoice number is
            // escaped along with the rest of the body.
            mail.htmlBody = plainTextAsHtml(fillRecurringPlaceholders(textOf(*delivery, "email_body"), number, issueDate, dueDate));
            mail.attachmentName = pathSafe(number) + QStringLiteral(".pdf");
            mail.attachment = *pdf;
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_services.clock().nowMs(), Qt::UTC);
            const DeliveryOutcome outcome = sendThroughGmail(m_settings.google, tokens, mail, now);
            // Refreshed tokens are saved before the outcome is looked at, because they replace the
            // stored ones even when the mail itself was not sent.
            if (outcome.refreshed && m_key) {
                // These keys and the date format must match what is read from senderTokens above,
                // since a later delivery opens this same seal.
                const Json refreshed = {{"email", outcome.refreshed->email.toStdString()},
                                        {"access_token", outcome.refreshed->accessToken.toStdString()},
                                        {"refresh_token", outcome.refreshed->refreshToken.toStdString()},
                                        {"expires_at", outcome.refreshed->expiresAt.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
                CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
                PgParams p;
                tx.execAndCommit("update public.gmail_sender_seals set sealed = " +
                                     p.add(sealBound(*m_key, refreshed, company, sender)) +
                                     ", updated_at = now() where user_id = " + p.add(sender, PgOid::Uuid) +
                                     " and company_id = " + p.add(company, PgOid::Uuid),
                                 p);
            }
            switch (outcome.kind) {
            case DeliveryOutcome::Kind::sent:
                finish(run, "sent", {});
                count(report, "emailed");
                break;
            // Kept apart from a failure, with its own outcome and counter: the mail may or may not
            // have gone out.
            case DeliveryOutcome::Kind::unknown:
                finish(run, "unknown", {});
                count(report, "delivery_unknown");
                break;
            case DeliveryOutcome::Kind::failed:
                finish(run, "failed", outcome.errorCode);
                count(report, "delivery_failed");
                break;
            }
        } catch (const std::exception &error) {
            // Logs and counts without recording an outcome for the run, then the loop goes on with
            // the next row.
            qWarning().noquote() << "recurring: the delivery of run" << run << "failed:" << error.what();
            count(report, "delivery_failed");
        }
    }
    // Counts claimed rows, not mails sent, so that run() can recognise a short batch.
    return claimed.rows();
}

} // namespace quorvane::backend::recurring
