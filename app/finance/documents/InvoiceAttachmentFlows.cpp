/*
 * Runs the three user actions on an invoice's own files: adding a batch, deleting one and opening
 * one. Each action is a coroutine that shows its progress and outcome through the surface it is
 * given and works with services read from the account container. Adding has two stages, the upload
 * and then the invoice follow-up, and only a failure in the first makes the result false. Adding
 * and deleting invalidate the invoice's list member once they have worked on the stored rows, so
 * the list is loaded again. Code that touches the screen after an await checks first that it is
 * still mounted.
 */
#include "finance/documents/InvoiceAttachmentFlows.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceProviders.h"
#include "finance/documents/InvoiceAttachmentUpload.h"
#include "finance/documents/RelatedDocuments.h"

#include <QDebug>

#include <typeinfo>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using Tone = FinanceRowActionSurface::Tone;

// The list is keyed by invoice id, so invalidating the member of one invoice leaves the lists of
// the others alone. The empty key of an unsaved invoice is answered before the backend client is
// touched.
const FutureProviderFamily<QList<InvoiceCustomAttachment>, QString> invoiceCustomAttachmentsProvider{
    "invoiceCustomAttachments", ProviderScope::account,
    [](Ref ref, const QString& invoiceId) -> QCoro::Task<QList<InvoiceCustomAttachment>> {
        if (invoiceId.isEmpty())
            co_return QList<InvoiceCustomAttachment>{};
        BackendClient& client = ref.watch(backendClientProvider);
        co_return co_await loadInvoiceCustomAttachments(client, invoiceId);
    }};

// False means that no upload was completed: nothing to add, a question left unanswered, a closed
// screen or a failed upload. Once the upload has succeeded the result is true, whatever the
// follow-up does.
QCoro::Task<bool> addInvoiceAttachments(ProviderContainer& container, InvoiceAttachmentSurface surface,
    QString invoiceId, PickedInvoiceAttachments picked)
{
    const Language language = surface.screen.language;
    if (invoiceId.isEmpty() || picked.files.isEmpty())
        co_return false;
    // The question comes before the upload, so backing out of it leaves nothing stored that would
    // have to be removed again.
    auto asking = surface.choosePaymentTermOverride();
    const std::optional<PaymentTermStartChoice> terms = co_await std::move(asking);
    if (!terms || !surface.screen.mounted())
        co_return false;

    const qsizetype count = picked.files.size();
    // One file gets a fixed text, and any other count is filled into %1: three files read
    // "Uploading 3 files...".
    FinanceBusyStep waiting(surface.screen, count == 1
            ? TextPair{"Uploading file...", "Качване на файл..."}.pick(language)
            : (language == Language::english ? u"Uploading %1 files..."_s : u"Качване на %1 файла..."_s).arg(count));
    InvoiceCustomAttachmentService& attachments = container.read(invoiceCustomAttachmentServiceProvider);
    try {
        // A throw here means the batch was refused as a whole, so the handler reports it and
        // leaves before the follow-up; the cached list is not invalidated on that path.
        auto uploading = uploadInvoiceCustomAttachments(attachments, picked.files, invoiceId, picked.label);
        co_await std::move(uploading);
    } catch (...) {
        const QString error = failureText(std::current_exception());
        // The busy step is closed before the message on every path, so the two do not overlap.
        waiting.close();
        showFinanceMessage(surface.screen,
            TextPair{"Error uploading file: ", "Грешка при качване на файл: "}.pick(language) + error, Tone::error);
        co_return false;
    }

    // These two outlive the try block on purpose: a follow-up that fails halfway can leave both a
    // changed invoice and an error, and each is reported below.
    std::optional<Invoice> updated;
    std::optional<QString> followUpError;
    try {
        // With keepExisting the dates stay as they are, and neither the read of the invoice nor
        // the refresh is run.
        if (terms->choice != InvoiceAttachmentPaymentTermOverrideChoice::keepExisting) {
            auto reading = container.read(invoiceRepositoryProvider).fetchInvoiceWithLines(invoiceId);
            // The stored invoice is read afresh, because the new term start is applied to a whole
            // record and the caller handed in only an id.
            const std::optional<Invoice> stored = co_await std::move(reading);
            if (!stored)
                throw StateError(u"Invoice not found"_s);
            auto restarting = applyAttachmentPaymentTermStart(container, *terms, *stored);
            updated = co_await std::move(restarting);
            auto refreshing = refreshAfterInvoiceChange(container, updated);
            co_await std::move(refreshing);
        }
        auto marking = markIncomingInvoiceReceivedAfterAttachment(container, invoiceId);
        // Runs whatever the terms choice was. A returned invoice is the later state and replaces
        // the one from the terms step; no invoice leaves that one in place. If this step throws,
        // the new dates from the first step are still in `updated`.
        if (std::optional<Invoice> received = co_await std::move(marking))
            updated = std::move(received);
    } catch (...) {
        // Kept as text rather than rethrown, since the files are stored by now and the flow must
        // still refresh the list and return true.
        followUpError = failureText(std::current_exception());
    }
    // Screen and callback are checked again here because the editor may have closed during the
    // awaits above.
    if (updated && surface.invoiceChanged && surface.screen.mounted())
        surface.invoiceChanged(*updated);
    // Needed on the failed follow-up path too: the new rows exist either way, and the cached list
    // does not hold them.
    container.invalidate(invoiceCustomAttachmentsProvider(invoiceId));
    waiting.close();
    if (followUpError) {
        showFinanceMessage(surface.screen,
            TextPair{"Attachment uploaded, but invoice follow-up updates failed: ",
                "Файлът е качен, но последващите актуализации на фактурата не успяха: "}
                    .pick(language)
                + *followUpError,
            Tone::warning);
    } else if (count == 1) {
        showFinanceMessage(surface.screen, TextPair{"File attached successfully", "Файлът е прикачен успешно"}.pick(language),
            Tone::success);
    } else {
        showFinanceMessage(surface.screen,
            language == Language::english ? u"%1 files attached successfully"_s.arg(count)
                                          : u"Успешно прикачени файлове: %1"_s.arg(count),
            Tone::success);
    }
    co_return true;
}

QCoro::Task<bool> deleteInvoiceAttachment(ProviderContainer& container, FinanceRowActionSurface surface,
    QString invoiceId, QString attachmentId)
{
    const Language language = surface.language;
    FinanceBusyStep waiting(surface, TextPair{"Deleting attachment...", "Изтриване на прикачения файл..."}.pick(language));
    // The error is carried out of the handler so that success and failure share the same
    // invalidation and closing of the busy step below.
    std::exception_ptr failure;
    try {
        // Takes the list as it stands in the container without waiting for it. A list that holds
        // no value yet ends in the same "Attachment not found" as an unknown id.
        const AsyncValue<QList<InvoiceCustomAttachment>>& listed =
            container.read(invoiceCustomAttachmentsProvider(invoiceId));
        // A copy, because the file reference is needed after the awaits, when the cached list may
        // have been replaced.
        std::optional<InvoiceCustomAttachment> found;
        if (listed.hasValue()) {
            for (const InvoiceCustomAttachment& attachment : listed.value())
                if (attachment.id == attachmentId)
                    found = attachment;
        }
        if (!found)
            throw StateError(u"Attachment not found"_s);
        BackendClient& client = container.read(backendClientProvider);
        // The row first: when the server refuses it, the file it points to must stay.
        auto removing = client.from(u"invoice_custom_attachments"_s)
                            .remove()
                            .eq(u"id"_s, attachmentId)
                            .eq(u"invoice_id"_s, invoiceId)
                            .select(u"id"_s)
                            .execute();
        // The request selects the id of what it removed, so an empty array means that no row
        // matched both the attachment and this invoice. Without this check the file would be
        // deleted although its row was not.
        const Json removed = co_await std::move(removing);
        if (!removed.is_array() || removed.empty())
            throw StateError(u"Attachment not found"_s);
        try {
            auto deleting = container.read(companyDocumentStorageProvider).deleteDocument(found->fileUrl);
            co_await std::move(deleting);
        } catch (const std::exception& error) {
            qWarning().noquote() << u"Document deletion failed (%1)."_s.arg(QString::fromLatin1(typeid(error).name()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Invalidated after a failure as well: "not found" may mean that the cached list is out of
    // date.
    container.invalidate(invoiceCustomAttachmentsProvider(invoiceId));
    waiting.close();
    if (failure) {
        showFinanceMessage(surface,
            TextPair{"Error deleting attachment: ", "Грешка при изтриване на прикачения файл: "}.pick(language)
                + failureText(failure),
            Tone::error);
        co_return false;
    }
    showFinanceMessage(surface, TextPair{"Attachment deleted", "Прикаченият файл е изтрит"}.pick(language), Tone::warning);
    co_return true;
}

QCoro::Task<void> openInvoiceAttachment(ProviderContainer& container, FinanceRowActionSurface surface, QString fileUrl,
    std::optional<QString> bucket, std::optional<QString> path)
{
    // Bucket and path count only as a pair with both parts filled in. A bucket with an empty path,
    // for example, falls back to `fileUrl`.
    const QString reference = bucket && path && !bucket->isEmpty() && !path->isEmpty()
        ? DocumentLocation::create(*bucket, *path).toReference()
        : fileUrl;
    CompanyDocumentStorage& storage = container.read(companyDocumentStorageProvider);
    // Remembered before the await. If the session's generation has moved on by the time the file
    // is there, the file belongs to an earlier session and is not opened.
    const std::uint64_t generation = storage.session().generation();
    // Captures by reference are fine here, since the parameters and locals live in the coroutine
    // frame for as long as the lambda is used.
    const auto current = [&] { return surface.mounted() && storage.session().generation() == generation; };
    std::exception_ptr failure;
    try {
        auto opening = storage.openDocumentFile(reference, u"invoice-attachment"_s);
        const QString file = co_await std::move(opening);
        if (current() && surface.openFile)
            surface.openFile(file);
    } catch (...) {
        failure = std::current_exception();
    }
    // An error is dropped silently under the same condition as the file, so a message about one
    // account's document does not show up under another.
    if (failure && current())
        showFinanceMessage(surface,
            TextPair{"Error opening document: ", "Грешка при отваряне на документ: "}.pick(surface.language)
                + failureText(failure),
            Tone::error);
}

} // namespace quorvane
