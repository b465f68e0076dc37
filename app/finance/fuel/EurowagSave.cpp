#include "finance/fuel/EurowagSave.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "domain/catalogue/DomainErrors.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/documents/InvoiceAttachmentUpload.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

bool hasDocument(const Invoice& invoice)
{
    return invoice.fileUrl && !invoice.fileUrl->isEmpty();
}

QString jsonText(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

EurowagSaveService::EurowagSaveService(BackendClient& client, const EncryptionService& encryption,
    InvoiceRepository& invoices, InvoicePaymentRepository& payments, InvoiceCustomAttachmentService& attachments)
    : m_client(client), m_encryption(encryption), m_invoices(invoices), m_payments(payments), m_attachments(attachments)
{
}

QCoro::Task<Invoice> EurowagSaveService::createEurowagInvoice(Invoice invoice)
{
    auto creating = m_invoices.createInvoice(std::move(invoice));
    co_return co_await std::move(creating);
}

QCoro::Task<void> EurowagSaveService::uploadEurowagAttachments(QString invoiceId, QList<NamedFileBytes> files)
{
    auto uploading = uploadInvoiceCustomAttachments(m_attachments, std::move(files), std::move(invoiceId), u"Eurowag"_s);
    co_await std::move(uploading);
}

QString EurowagSaveService::eurowagAccountKey() const
{
    return signedInUserId(m_client).value_or(QString()) + u':' + m_encryption.companyId().value_or(QString()) + u':'
        + QString::number(m_encryption.keyEpoch());
}

std::function<void()> EurowagSaveService::accountCheck(QString account) const
{
    return [this, alive = m_lifetime.ticket(), account] {
        throwIfOwnerGone(alive);
        if (eurowagAccountKey() != account)
            throw EurowagAccountChanged();
    };
}

QString EurowagSaveService::importKey(const QString& accountKey, const EurowagImportDraft& draft) const
{
    return accountKey + u':' + draft.fingerprint();
}

QCoro::Task<Invoice> EurowagSaveService::saveEurowagImport(EurowagImportDraft draft, EurowagAssignments assignments)
{
    if (m_saving)
        throw StateError(u"Eurowag import is already being saved."_s);
    const Invoice composed = composeEurowagInvoice(draft, assignments);
    const QString account = eurowagAccountKey();
    const QString key = importKey(account, draft);
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::function<void()> check = accountCheck(account);
    m_saving = true;
    try {
        if (!m_pending.contains(key)) {
            auto finding = findImportedEurowagInvoice(draft);
            const std::optional<Invoice> found = co_await std::move(finding);
            check();
            Invoice stored;
            if (!found) {
                try {
                    auto creating = createEurowagInvoice(composed);
                    stored = co_await std::move(creating);
                } catch (const DuplicateInvoiceNumberException&) {
                    throw EurowagDuplicateImport();
                } catch (const BackendException& error) {
                    if (error.code() == u"23505"_s)
                        throw EurowagDuplicateImport();
                    throw;
                }
                check();
            } else {
                if (!draft.isImportOf(found->notes))
                    throw EurowagDuplicateImport();
                auto asking = missingEurowagAttachments(found->id.value_or(QString()), eurowagSupportingFiles(draft));
                const QList<NamedFileBytes> missing = co_await std::move(asking);
                check();
                // Nothing left to do: the import is complete.
                if (missing.isEmpty() && draft.providerSettlementCents() == 0 && hasDocument(*found))
                    throw EurowagDuplicateImport();
                stored = *found;
            }
            m_pending.insert(key, stored);
        }
        check();
        auto completing = completeStored(key, account, draft);
        const Invoice verified = co_await std::move(completing);
        throwIfOwnerGone(alive);
        m_pending.remove(key);
        m_saving = false;
        co_return verified;
    } catch (...) {
        if (alive)
            m_saving = false;
        throw;
    }
}

QCoro::Task<Invoice> EurowagSaveService::completeStored(QString key, QString account, EurowagImportDraft draft)
{
    const Invoice pending = m_pending.value(key);
    auto completing = completeImport(pending, std::move(draft), accountCheck(account), false);
    const Invoice verified = co_await std::move(completing);
    m_pending.insert(key, verified);
    co_return verified;
}

QCoro::Task<Invoice> EurowagSaveService::finishEurowagDraft(Invoice saved, EurowagImportDraft draft)
{
    auto completing = completeImport(std::move(saved), std::move(draft), accountCheck(eurowagAccountKey()), true);
    co_return co_await std::move(completing);
}

QCoro::Task<Invoice> EurowagSaveService::completeImport(Invoice stored, EurowagImportDraft draft,
    std::function<void()> check, bool idRequired)
{
    try {
        check();
        if (draft.hasProviderSettlement()) {
            auto recording = recordEurowagProviderReconciliation(stored, draft);
            co_await std::move(recording);
            check();
        }
        if (idRequired && (!stored.id || stored.id->isEmpty()))
            throw StateError(u"The saved invoice has no id."_s);
        const QString id = stored.id.value_or(QString());
        auto asking = missingEurowagAttachments(id, eurowagSupportingFiles(draft));
        const QList<NamedFileBytes> missing = co_await std::move(asking);
        check();
        if (!missing.isEmpty()) {
            auto uploading = uploadEurowagAttachments(id, missing);
            co_await std::move(uploading);
        }
        check();
        auto verifying = verifyStoredEurowagImport(stored, draft);
        const Invoice verified = co_await std::move(verifying);
        check();
        co_return verified;
    } catch (const EurowagAccountChanged&) {
        throw;
    } catch (const OwnerGoneError&) {
        throw;
    } catch (const EurowagSettlementUnchecked&) {
        throw;
    } catch (...) {
        throw EurowagAttachmentsIncomplete(stored);
    }
}

QCoro::Task<std::optional<Invoice>> EurowagSaveService::findImportedEurowagInvoice(EurowagImportDraft draft)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<QString> company = m_encryption.companyId();
    if (!company || !signedInUserId(m_client))
        throw EurowagAccountChanged();
    auto selecting = m_client.from(u"invoices"_s)
                         .select(u"id"_s)
                         .eq(u"company_id"_s, *company)
                         .eq(u"payment_type"_s, u"credit"_s)
                         .eq(u"invoice_number"_s, draft.coverReference)
                         .limit(100)
                         .execute();
    const Json rows = co_await std::move(selecting);
    throwIfOwnerGone(alive);
    const QString supplier = QString::fromLatin1(kEurowagSupplierName).toLower();
    if (!rows.is_array())
        co_return std::nullopt;
    for (const Json& row : rows) {
        const QString id = row.is_object() && row.contains("id") ? jsonText(row["id"]) : QString();
        if (id.isEmpty())
            continue;
        auto reading = m_invoices.fetchInvoiceWithLines(id);
        const std::optional<Invoice> invoice = co_await std::move(reading);
        throwIfOwnerGone(alive);
        if (!invoice)
            continue;
        if (invoice->clientVatNumber == draft.supplierTaxId || invoice->clientName.trimmed().toLower() == supplier)
            co_return invoice;
    }
    co_return std::nullopt;
}

QCoro::Task<QList<NamedFileBytes>> EurowagSaveService::missingEurowagAttachments(QString invoiceId,
    QList<NamedFileBytes> files)
{
    auto selecting = m_client.from(u"invoice_custom_attachments"_s)
                         .select(u"file_name,file_size"_s)
                         .eq(u"invoice_id"_s, invoiceId)
                         .execute();
    const Json rows = co_await std::move(selecting);
    QList<std::pair<QString, qint64>> stored;
    if (rows.is_array())
        for (const Json& row : rows) {
            if (!row.is_object() || !row.contains("file_size") || !row["file_size"].is_number())
                continue;
            stored.append({jsonText(row.value("file_name", Json())), row["file_size"].get<qint64>()});
        }
    QList<NamedFileBytes> missing;
    for (const NamedFileBytes& file : files) {
        const std::pair<QString, qint64> wanted{file.name, qint64(file.bytes().size())};
        if (!stored.contains(wanted))
            missing.append(file);
    }
    co_return missing;
}

QCoro::Task<Invoice> EurowagSaveService::verifyStoredEurowagImport(Invoice invoice, EurowagImportDraft draft)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString id = invoice.id.value_or(QString());
    if (hasDocument(invoice)) {
        auto rereading = m_invoices.fetchInvoiceWithLines(id);
        const std::optional<Invoice> reread = co_await std::move(rereading);
        co_return reread.value_or(invoice);
    }
    auto rereading = m_invoices.fetchInvoiceWithLines(id);
    const std::optional<Invoice> reread = co_await std::move(rereading);
    if (!reread || !draft.isImportOf(reread->notes))
        throw StateError(u"The imported invoice changed during attachment upload."_s);
    if (hasDocument(*reread))
        co_return *reread;
    const std::optional<NamedFileBytes> cover = eurowagCoverFile(draft);
    if (!cover)
        co_return *reread;
    throwIfOwnerGone(alive);
    // Stored only when the invoice was not changed since it was read.
    auto storing = m_invoices.refreshPdfReference(*reread, cover->bytes());
    co_return co_await std::move(storing);
}

QCoro::Task<void> EurowagSaveService::recordEurowagProviderReconciliation(Invoice invoice, EurowagImportDraft draft)
{
    if (!invoice.id)
        co_return;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    std::optional<Invoice> stored;
    try {
        auto rereading = rereadEurowagInvoice(*invoice.id);
        stored = co_await std::move(rereading);
    } catch (const OwnerGoneError&) {
        throw;
    } catch (...) {
        // Unread, the invoice may have been changed: no entry, and the save is not complete.
        throw EurowagSettlementUnchecked(invoice);
    }
    if (!stored || !canRecordProviderReconciliation(*stored, draft))
        co_return;
    throwIfOwnerGone(alive);
    auto recording = m_payments.recordPayment(draft.providerSettlementCents(), u"EUR"_s, *invoice.id,
        InvoicePaymentMethod::other, eurowagReconciliationNote(draft), draft.issueDate,
        eurowagReconciliationReference(draft), eurowagReconciliationRequestId(*invoice.id, draft.coverReference));
    co_await std::move(recording);
}

QCoro::Task<std::optional<Invoice>> EurowagSaveService::rereadEurowagInvoice(QString invoiceId)
{
    auto rereading = m_invoices.fetchInvoiceWithLines(std::move(invoiceId));
    co_return co_await std::move(rereading);
}

const Provider<EurowagSaveService> eurowagSaveServiceProvider{"eurowagSaveService", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<EurowagSaveService>(ref.watch(backendClientProvider), ref.watch(encryptionServiceProvider),
        ref.watch(invoiceRepositoryProvider), ref.watch(invoicePaymentRepositoryProvider),
        ref.watch(invoiceCustomAttachmentServiceProvider));
}};

} // namespace quorvane
