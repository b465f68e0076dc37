/*
 * Reads recurring schedules, their runs and candidate source invoices from the backend, and
 * changes schedules through stored procedures. Rows arrive with some fields encrypted, so reads
 * prepare the encryption, fetch, decrypt the named fields and then build records. Saving runs the
 * longest path: encrypt the delivery texts, seal a copy for the server if mail is automatic,
 * upload the PDF template, call the procedure and decode its answer. The methods share one account
 * scope and check it around their waits, because the signed-in user can change while a request is
 * under way.
 */
#include "finance/api/RecurringInvoiceRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/BackendSeal.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "finance/api/FinanceEncryption.h"

#include <QDebug>
#include <QUuid>

#include <typeinfo>
#include <vector>

namespace quorvane {

namespace {

// The snapshot fields opened when the whole source invoice is rebuilt. A snapshot field that
// becomes encrypted has to be added here, or fetchSourceInvoice will hand on its envelope as if it
// were text.
const EncryptedColumns& snapshotEnvelopeFields()
{
    // Built on the first call and shared afterwards, so returning a reference is sound even for
    // coroutines that hold it across a wait.
    static const EncryptedColumns fields{"iban", "client_vat_number", "client_eik", "client_address",
        "client_phone_number", "client_email", "client_name", "notes"};
    return fields;
}

// The short list for schedule rows and invoice search, which need the client's name but none of
// the other encrypted client details.
const EncryptedColumns& clientNameField()
{
    static const EncryptedColumns fields{"client_name"};
    return fields;
}

// Fields opened in each entry of items_snapshot; the header's list does not reach into the lines.
const EncryptedColumns& lineEnvelopeFields()
{
    static const EncryptedColumns fields{"description", "notes"};
    return fields;
}

// Keeps "no value" apart from an empty text: nullopt becomes JSON null, while an empty string
// stays "".
Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Converts to UTC before formatting, so the text ends in Z whatever the local zone is: 12:15 at
// +02:00 is written as 10:15:00.000Z.
QString isoInstant(const Instant& instant)
{
    return instant.toDateTime().toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// The scope is built from the client once, here, and each method works against that one. It is
// what the later account checks compare with.
RecurringInvoiceRepository::RecurringInvoiceRepository(BackendClient& client, EncryptionService& encryption,
    FieldEncryption& fields, CompanyDocumentStorage& storage)
    : m_client(client), m_encryption(encryption), m_fields(fields), m_storage(storage), m_scope(client)
{
}

// Decrypts in two passes, since the e-mail fields sit on the row itself and the client name inside
// the nested snapshot. The row is taken by value so that the coroutine owns it while suspended;
// listSchedules starts many of these at once.
QCoro::Task<RecurringInvoiceSchedule> RecurringInvoiceRepository::decodeScheduleRow(Json row)
{
    Json decrypted = co_await m_fields.decryptNamedFields(m_scope, std::move(row), recurringInvoiceEmailFields());
    auto snapshot = decrypted.find("invoice_snapshot");
    // Without a snapshot object there is no client name to open, so the row is refused rather than
    // turned into a half-filled schedule.
    if (snapshot == decrypted.end() || !snapshot->is_object())
        throw FormatError(QStringLiteral("invoice_snapshot is not an object"));
    Json plainSnapshot = co_await m_fields.decryptNamedFields(m_scope, *snapshot, clientNameField());
    // The opened snapshot has to replace the stored one before the conversion, which reads the
    // whole row. Snapshot fields other than client_name stay as they were stored.
    decrypted["invoice_snapshot"] = std::move(plainSnapshot);
    co_return records::fromJson<RecurringInvoiceSchedule>(decrypted);
}

// Fetches all rows newest first and decodes them side by side. One row that cannot be decoded
// fails the whole list.
QCoro::Task<QList<RecurringInvoiceSchedule>> RecurringInvoiceRepository::listSchedules()
{
    co_await ensureInvoiceEncryptionReady(m_scope, m_encryption);
    // No company filter: the rows policy confines them to the caller's company.
    const Json rows = co_await m_client.from(QStringLiteral("recurring_invoices"))
                          .select()
                          .order(QStringLiteral("created_at"), RestOrder::desc())
                          .execute();
    std::vector<QCoro::Task<RecurringInvoiceSchedule>> decoding;
    // An answer that is not an array leaves the vector empty and gives an empty list, not an
    // error.
    if (rows.is_array()) {
        for (const Json& row : rows)
            decoding.push_back(decodeScheduleRow(row));
    }
    // Started together, collected in row order.
    QCoro::Task<std::vector<RecurringInvoiceSchedule>> awaiting = awaitEvery(std::move(decoding));
    std::vector<RecurringInvoiceSchedule> decoded = co_await std::move(awaiting);
    // Checked after the last wait: rows read for one account must not be shown once another has
    // signed in.
    m_scope.assertSameAccount();
    co_return QList<RecurringInvoiceSchedule>(std::make_move_iterator(decoded.begin()), std::make_move_iterator(decoded.end()));
}

// Returns at most the 50 latest runs, newest first. RecurringScheduleForm::loadExisting takes the
// front entry as the newest run, so the descending order must stay. None of the selected columns
// is decrypted, hence no encryption setup here.
QCoro::Task<QList<RecurringInvoiceRun>> RecurringInvoiceRepository::fetchRuns(QString scheduleId)
{
    m_scope.assertSameAccount();
    const Json rows = co_await m_client.from(QStringLiteral("recurring_invoice_runs"))
                          .select(QStringLiteral("id,invoice_id,invoice_number,occurrence_date,status,emailed_at,error_code"))
                          .eq(QStringLiteral("recurring_invoice_id"), scheduleId)
                          .order(QStringLiteral("occurrence_date"), RestOrder::desc())
                          .limit(50)
                          .execute();
    m_scope.assertSameAccount();
    co_return records::listFromJsonOrNone<RecurringInvoiceRun>(rows);
}

// Rebuilds the invoice from the copies stored on the schedule, not from the invoices table, so
// later edits to the original invoice do not show here.
QCoro::Task<Invoice> RecurringInvoiceRepository::fetchSourceInvoice(QString scheduleId)
{
    co_await ensureInvoiceEncryptionReady(m_scope, m_encryption);
    const Json row = co_await m_client.from(QStringLiteral("recurring_invoices"))
                         .select(QStringLiteral("invoice_snapshot,items_snapshot"))
                         .eq(QStringLiteral("id"), scheduleId)
                         .single()
                         .execute();
    const auto snapshot = row.find("invoice_snapshot");
    if (snapshot == row.end() || !snapshot->is_object())
        throw FormatError(QStringLiteral("invoice_snapshot is not an object"));
    const Json header = co_await m_fields.decryptNamedFields(m_scope, *snapshot, snapshotEnvelopeFields());
    QList<InvoiceLineItem> lines;
    const auto items = row.find("items_snapshot");
    // A missing or non-array items_snapshot gives an invoice without lines, but a single malformed
    // line stops the load, so no line is dropped silently from the total.
    if (items != row.end() && items->is_array()) {
        for (const Json& item : *items) {
            if (!item.is_object())
                throw FormatError(QStringLiteral("items_snapshot holds a line that is not an object"));
            // Lines are opened one at a time, which keeps them in their stored order.
            const Json plain = co_await m_fields.decryptNamedFields(m_scope, item, lineEnvelopeFields());
            lines.append(records::fromJson<InvoiceLineItem>(plain));
        }
    }
    m_scope.assertSameAccount();
    Invoice invoice = records::fromJson<Invoice>(header);
    // The lines come from their own column, so they are set after the header has been converted
    // and replace whatever items it produced.
    invoice.items = lines;
    co_return invoice;
}

// The order of steps matters. Everything that can fail without leaving a trace comes first, then
// the upload, then the procedure that refers to the uploaded file. Once the file exists, a failure
// has to decide whether to remove it.
QCoro::Task<RecurringInvoiceSchedule> RecurringInvoiceRepository::saveSchedule(RecurringScheduleSave input)
{
    co_await ensureInvoiceEncryptionReady(m_scope, m_encryption);
    if (!m_scope.capturedUserId())
        throw StateError(QStringLiteral("Account changed"));
    // Copied now, because the cleanup further down compares it with whoever is signed in by then.
    const QString userId = *m_scope.capturedUserId();
    // The company id serves twice: as the first folder of the template's path and as one of the
    // values the sealed copy is bound to.
    const Json company = co_await m_client.rpc(QStringLiteral("get_user_company_id")).execute();
    if (!company.is_string())
        throw FormatError(QStringLiteral("get_user_company_id did not answer a company id"));
    m_scope.assertSameAccount();
    const QString companyId = QString::fromStdString(company.get<std::string>());
    // A fresh UUID for each save gives companyId/userId/uuid.pdf. Saving an existing schedule
    // again therefore uploads a new file beside the old one and does not overwrite it.
    const QString objectName = userId + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf");

    // The encrypted fields and the sealed copy are both made from this one trimmed object, so the
    // two hold the same recipient, subject and body.
    const Json plainDelivery{{"recipient_email", input.recipientEmail.trimmed().toStdString()},
        {"email_subject", input.emailSubject.trimmed().toStdString()},
        {"email_body", input.emailBody.trimmed().toStdString()}};
    QCoro::Task<Json> encrypting = m_fields.encryptRecordFields(plainDelivery, recurringInvoiceEmailFields(), {}, &m_client);
    const Json envelopes = co_await std::move(encrypting);
    m_scope.assertSameAccount();
    // The server's job sends while no application runs; it cannot open the envelopes. Its sealed
    // copy is made before anything is stored, and stored with the schedule or not at all.
    std::optional<QString> sealedDelivery;
    // Without automatic mail no key is fetched, sealedDelivery stays empty and the plain procedure
    // is chosen below.
    if (input.autoEmail) {
        std::optional<QByteArray> key;
        try {
            QCoro::Task<QByteArray> fetching = fetchBackendSealingKey(m_client);
            key = co_await std::move(fetching);
        } catch (const StateError&) {
        }
        // A StateError from the fetch ends up here as a missing key and is replaced by the sealing
        // message. Other exceptions pass through unchanged. Either way nothing has been uploaded
        // yet.
        if (!key)
            throw StateError(QString::fromLatin1(kRecurringSealingUnavailable));
        m_scope.assertSameAccount();
        sealedDelivery = sealBoundForBackend(*key, plainDelivery, companyId, userId);
    }

    StorageFileOptions options;
    options.contentType = QStringLiteral("application/pdf");
    options.cacheControlSeconds = 3600;
    // With upsert off, an upload to a name already in use is not meant to replace the stored file.
    options.upsert = false;
    const QString reference = co_await m_storage.uploadDocument(QStringLiteral("recurring_invoice_templates"),
        input.templatePdf, options, companyId + u'/' + objectName);
    // The upload answers with a reference, but the procedure is given the path parsed out of it.
    // The full reference is kept for the deletion.
    const QString templatePath = parseDocumentReference(reference, m_client.config().url.toString()).path();

    // A failure before the procedure answered, or the procedure's own refusal, leaves a template
    // nobody will read: remove it. A lost answer may have saved, so the template stays then.
    const auto removeTemplate = [this, reference, userId]() -> QCoro::Task<void> {
        // The deletion would run as whoever is signed in now, so it is skipped once the scope is
        // disposed or the user differs from the one who uploaded.
        if (m_scope.isDisposed() || signedInUserId(m_client) != userId)
            co_return;
        // A failed deletion is logged and swallowed, so the caller still receives the error that
        // made the save fail. The log holds the exception's type, not its message.
        try {
            co_await m_storage.deleteDocument(reference);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Unused recurring template cleanup failed (" + QString::fromLatin1(typeid(error).name()) + QStringLiteral(").");
        }
    };

    Json saved;
    bool procedureCalled = false;
    // The exception is parked here so that the cleanup can be awaited after the handlers have
    // ended, and is then rethrown unchanged.
    std::exception_ptr failure;
    bool removeAfterFailure = false;
    try {
        // Inside the try on purpose: the template is already stored, so a change of account
        // noticed here must also reach the cleanup decision.
        m_scope.assertSameAccount();
        // Points into input, which the coroutine frame owns, so it stays valid while the arguments
        // are built. It is null without a source or when the source has no update time.
        const Instant* sourceUpdated = input.sourceInvoice && input.sourceInvoice->updatedAt ? &*input.sourceInvoice->updatedAt : nullptr;
        // Absent values are sent as JSON null, not left out. For a new schedule p_id and
        // p_expected_updated_at are both null; for an existing one they carry its id and the
        // update time it was loaded with.
        Json arguments{{"p_name", input.name.trimmed().toStdString()}, {"p_billing_day", input.billingDay},
            {"p_start_date", input.startDate.toString(Qt::ISODate).toStdString()},
            {"p_end_date", input.endDate ? Json(input.endDate->toString(Qt::ISODate).toStdString()) : Json(nullptr)},
            {"p_is_proforma", input.isProforma}, {"p_auto_email", input.autoEmail},
            {"p_language", input.language.toStdString()}, {"p_recipient_email", envelopes["recipient_email"]},
            {"p_email_subject", envelopes["email_subject"]}, {"p_email_body", envelopes["email_body"]},
            {"p_pdf_template_path", templatePath.toStdString()},
            {"p_numbering_mode", storedValue(input.numberingMode).toStdString()},
            {"p_minimum_number", input.minimumNumber},
            {"p_source_invoice_id", input.sourceInvoice ? textOrNull(input.sourceInvoice->id) : Json(nullptr)},
            {"p_source_updated_at", sourceUpdated ? Json(isoInstant(*sourceUpdated).toStdString()) : Json(nullptr)},
            {"p_id", input.existing ? Json(input.existing->id.toStdString()) : Json(nullptr)},
            {"p_expected_updated_at",
                input.existing ? Json(isoInstant(input.existing->updatedAt).toStdString()) : Json(nullptr)}};
        QString procedure = QStringLiteral("save_recurring_invoice");
        // The sealed variant takes the same arguments plus p_delivery_sealed, so the delivery copy
        // and the schedule travel in one call.
        if (sealedDelivery) {
            procedure = QStringLiteral("save_recurring_invoice_sealed");
            arguments["p_delivery_sealed"] = sealedDelivery->toStdString();
        }
        // Set before the call starts, so that an exception from the call itself already counts as
        // "may have saved".
        procedureCalled = true;
        QCoro::Task<Json> call = m_client.rpc(procedure, std::move(arguments)).execute();
        saved = co_await std::move(call);
    } catch (const BackendException&) {
        failure = std::current_exception();
        // Removed even though the procedure was called, because this exception is taken as the
        // backend's refusal.
        removeAfterFailure = true;
    } catch (...) {
        failure = std::current_exception();
        // If the account check throws, procedureCalled is still false and the template goes. If
        // the connection drops during the call it is true and the template stays, as a saved
        // schedule may point to it.
        removeAfterFailure = !procedureCalled;
    }
    // (A coroutine cannot wait inside a handler.)
    if (failure) {
        if (removeAfterFailure)
            co_await removeTemplate();
        std::rethrow_exception(failure);
    }
    // Outside the try on purpose: the schedule now exists and uses the template, so a failure to
    // decode the answer must not delete the file.
    RecurringInvoiceSchedule schedule = co_await decodeScheduleRow(saved);
    m_scope.assertSameAccount();
    co_return schedule;
}

// Settles a run by telling the procedure either that its mail did go out ("confirm_sent") or that
// it should be tried again ("retry"). The answer's content is not used, so callers have to fetch
// the runs again to see the new status.
QCoro::Task<void> RecurringInvoiceRepository::resolveRun(QString runId, bool confirmSent)
{
    m_scope.assertSameAccount();
    Json arguments{{"p_id", runId.toStdString()}, {"p_action", confirmSent ? "confirm_sent" : "retry"}};
    QCoro::Task<Json> call = m_client.rpc(QStringLiteral("resolve_recurring_invoice_run"), std::move(arguments)).execute();
    co_await std::move(call);
    m_scope.assertSameAccount();
}

// Switches a schedule on or off by id. The account is checked before the call so that the change
// is not sent for another user, and again after the wait.
QCoro::Task<void> RecurringInvoiceRepository::setActive(QString scheduleId, bool active)
{
    m_scope.assertSameAccount();
    Json arguments{{"p_id", scheduleId.toStdString()}, {"p_active", active}};
    QCoro::Task<Json> call = m_client.rpc(QStringLiteral("set_recurring_invoice_active"), std::move(arguments)).execute();
    co_await std::move(call);
    m_scope.assertSameAccount();
}

// Offers up to 30 invoices that are not cancelled, newest first, whose number contains the text:
// "12" is searched as %12%. Blank text puts no limit on the number.
QCoro::Task<QList<SourceInvoiceOption>> RecurringInvoiceRepository::searchSourceInvoices(QString text)
{
    co_await ensureInvoiceEncryptionReady(m_scope, m_encryption);
    // Only the number is searched: the client name is stored encrypted. The pattern is bound as
    // a value, and its like characters match themselves.
    const Json rows = co_await m_client.from(QStringLiteral("invoices"))
                          .select(QStringLiteral("id,invoice_number,client_name,payment_type"))
                          .neq(QStringLiteral("status"), QStringLiteral("cancelled"))
                          .ilike(QStringLiteral("invoice_number"), u'%' + likeLiteral(text.trimmed()) + u'%')
                          .order(QStringLiteral("created_at"), RestOrder::desc())
                          .limit(30)
                          .execute();
    QList<SourceInvoiceOption> options;
    if (rows.is_array()) {
        for (const Json& row : rows) {
            const Json plain = co_await m_fields.decryptNamedFields(m_scope, row, clientNameField());
            // Reads a required text from the opened row. A missing or null field throws, so one
            // incomplete invoice fails the whole search.
            const auto text = [&plain](const char* key) {
                const auto found = plain.find(key);
                if (found == plain.end() || !found->is_string())
                    throw FormatError(QStringLiteral("A source invoice lacks %1").arg(QLatin1String(key)));
                return QString::fromStdString(found->get<std::string>());
            };
            // A payment type this build does not know is an error too, since the option needs a
            // definite type.
            const std::optional<PaymentType> type = enumFromStored<PaymentType>(text("payment_type"));
            if (!type)
                throw ArgumentError(QStringLiteral("Unknown payment type: ") + text("payment_type"));
            options.append({text("id"), text("invoice_number"), text("client_name"), *type});
        }
    }
    m_scope.assertSameAccount();
    co_return options;
}

} // namespace quorvane
