/*
 * Marks an incoming invoice as received, or starts its payment term, and then brings its stored
 * PDF and the views that depend on it up to date. markReceivedAndRefresh stores the change first,
 * lets regeneratePdfAfterChange renew the file and refreshes last. In strict mode a PDF failure
 * reaches the caller; otherwise the updated invoice is returned without a new file. After its
 * waits the code checks that the service still exists before it touches members again, and the
 * caller's activeCheck can stop the work by throwing.
 */
#include "finance/api/WorkOrderAttachmentFinanceService.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "finance/api/FinanceProviders.h"

namespace quorvane {

namespace {

// The caller may pass no check at all; calling an empty std::function would throw.
void check(const std::function<void()>& activeCheck)
{
    if (activeCheck)
        activeCheck();
}

} // namespace

WorkOrderAttachmentFinanceService::WorkOrderAttachmentFinanceService(ProviderContainer& container,
    InvoiceRepository& invoices, std::shared_ptr<FinanceNoteSource> debitNotes,
    std::shared_ptr<FinanceNoteSource> creditNotes)
    : m_container(container), m_invoices(invoices), m_debitNotes(std::move(debitNotes)),
      m_creditNotes(std::move(creditNotes))
{
}

// Returns nothing when there is nothing to do: an invoice that is neither an open incoming one nor
// given a term start is left alone. A sent credit invoice is updated even without a date.
QCoro::Task<std::optional<Invoice>> WorkOrderAttachmentFinanceService::markReceivedAndRefresh(Invoice invoice,
    std::optional<QDate> paymentTermStart, bool strict, std::function<void()> activeCheck)
{
    const bool openIncoming = invoice.paymentType == PaymentType::credit
        && (invoice.status == InvoiceStatus::draft || invoice.status == InvoiceStatus::sent);
    if (!openIncoming && !paymentTermStart)
        co_return std::nullopt;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const Invoice updated = co_await m_invoices.updateStatus(invoice, paymentTermStart, openIncoming);
    throwIfOwnerGone(alive);
    // The new status is already stored here, so a check that throws stops the PDF and the refresh
    // but does not undo the update.
    check(activeCheck);
    // Only a payment term start counts as a change for the PDF; marking as received alone keeps
    // the existing file.
    Invoice result = co_await regeneratePdfAfterChange(invoice, strict, paymentTermStart.has_value(), updated, activeCheck);
    throwIfOwnerGone(alive);
    co_await refreshAfterInvoiceChange(m_container, result);
    co_return result;
}

QCoro::Task<Invoice> WorkOrderAttachmentFinanceService::regeneratePdfAfterChange(Invoice original, bool strict,
    bool changed, Invoice updated, std::function<void()> activeCheck)
{
    // An invoice that had no file before the change has no PDF to renew.
    if (!changed || original.fileUrl.value_or(QString()).trimmed().isEmpty())
        co_return updated;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    InvoiceService& service = m_container.read(invoiceServiceProvider);
    const InvoiceServicePreferences& preferences = m_container.read(invoiceServicePreferencesProvider);
    const std::optional<QString> language = preferences.invoiceLanguage();
    const std::optional<QString> method = preferences.paymentMethod();
    std::exception_ptr failure;
    try {
        // The lenient way leaves rendering and saving to the service in one call; the strict way
        // does each step here, with checks in between.
        if (!strict) {
            co_return co_await service.saveWithPdf(updated, language.value_or(u"en"_qs), method.value_or(u"none"_qs));
        }
        const auto fetchProfile = m_container.read(financeCompanyProfileProvider);
        std::optional<CompanyProfile> profile;
        if (fetchProfile)
            profile = co_await fetchProfile();
        // Comes before anything that uses members, since the service may have gone while the
        // profile was loading.
        throwIfOwnerGone(alive);
        if (!profile)
            throw StateError(u"Company profile unavailable for PDF refresh"_qs);
        check(activeCheck);
        const QByteArray pdf = co_await service.renderPdf(updated, *profile, language.value_or(u"en"_qs),
            method.value_or(u"none"_qs));
        throwIfOwnerGone(alive);
        check(activeCheck);
        Invoice refreshed = co_await m_invoices.refreshPdfReference(updated, pdf);
        check(activeCheck);
        co_return refreshed;
    } catch (...) {
        failure = std::current_exception();
    }
    // In strict mode the caller gets the original exception, including one thrown by activeCheck.
    // Otherwise the failure is dropped, as the invoice itself is already updated.
    if (strict)
        std::rethrow_exception(failure);
    co_return updated;
}

} // namespace quorvane
