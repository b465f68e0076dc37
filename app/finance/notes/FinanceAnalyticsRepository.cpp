#include "finance/notes/FinanceAnalyticsRepository.h"

#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NotesRepository.h"

namespace quorvane {

FinanceAnalyticsDocument analyticsDocumentOfInvoice(const Invoice& invoice)
{
    FinanceAnalyticsDocument doc;
    doc.id = invoice.id.value_or(QString());
    doc.number = invoice.invoiceNumber;
    doc.issueDate = invoice.issueDate;
    doc.dueDate = invoice.dueDate;
    doc.clientName = invoice.clientName;
    doc.paymentType = invoice.paymentType;
    doc.status = enumName(invoice.status);
    doc.subtotal = invoice.subtotal();
    doc.tax = invoice.taxAmount();
    doc.total = invoice.payableTotal();
    doc.taxRate = invoice.taxRate;
    doc.currency = invoice.currency;
    if (invoice.exchangeRates) {
        Json rates = Json::object();
        for (auto it = invoice.exchangeRates->begin(); it != invoice.exchangeRates->end(); ++it)
            rates[it.key().toStdString()] = it.value();
        doc.exchangeRates = rates;
    }
    doc.kind = FinancialDocumentType::invoice;
    doc.items = invoice.items;
    QList<QString> trips;
    const auto add = [&trips](const std::optional<QString>& id) {
        const QString trimmed = id.value_or(QString()).trimmed();
        if (!trimmed.isEmpty() && !trips.contains(trimmed))
            trips.append(trimmed);
    };
    for (const QString& trip : invoice.tripIds)
        add(trip);
    for (const InvoiceLineItem& line : invoice.items)
        add(line.tripId);
    doc.linkedTripIds = trips;
    doc.document = invoice;
    doc.sourcePaymentType = invoice.paymentType;
    return doc;
}

InvoicePaymentTypeIndex mergeInvoicePaymentTypes(const std::optional<FinanceDocumentIndex>& index,
    const QList<Invoice>& invoices)
{
    InvoicePaymentTypeIndex merged = index ? index->paymentTypesByNumber : InvoicePaymentTypeIndex();
    for (const Invoice& invoice : invoices) {
        const QString key = normaliseFinanceSearchText(invoice.invoiceNumber);
        if (!key.isEmpty())
            merged[key].insert(invoice.paymentType);
    }
    return merged;
}

QList<FinanceAnalyticsDocument> buildAnalyticsDocuments(const std::optional<FinanceDocumentIndex>& index,
    const QList<Invoice>& invoices, const QList<DebitNote>& debitNotes, const QList<CreditNote>& creditNotes)
{
    const InvoicePaymentTypeIndex directions = mergeInvoicePaymentTypes(index, invoices);
    QList<FinanceAnalyticsDocument> documents;
    documents.reserve(invoices.size() + debitNotes.size() + creditNotes.size());
    for (const Invoice& invoice : invoices) {
        if (!invoice.excludeFromAnalytics && !invoice.isProforma)
            documents.append(analyticsDocumentOfInvoice(invoice));
    }
    for (const DebitNote& note : debitNotes)
        documents.append(analyticsDocumentOf(note, directions));
    for (const CreditNote& note : creditNotes)
        documents.append(analyticsDocumentOf(note, directions));
    return documents;
}

FinanceAnalyticsRepository::FinanceAnalyticsRepository(InvoiceRepository& invoices, DebitNotesRepository& debitNotes,
    CreditNotesRepository& creditNotes, const FieldEncryption& fields, FinanceDocumentIndexLoad readIndex)
    : m_invoices(invoices), m_debitNotes(debitNotes), m_creditNotes(creditNotes), m_fields(fields),
      m_readIndex(std::move(readIndex))
{
}

QCoro::Task<QList<FinanceAnalyticsDocument>> FinanceAnalyticsRepository::collectDocuments(
    std::optional<FinanceDocumentIndex> index, FinanceDocumentIndexLoad loadingIndex, std::optional<FinanceRowFilter> filter)
{
    // All four start before any is awaited, so that they run side by side.
    auto invoices = filter ? fetchInvoicesFiltered(m_invoices, m_fields, *filter) : m_invoices.getInvoices();
    auto debits = filter ? m_debitNotes.fetchFiltered(*filter) : m_debitNotes.getDebitNotes();
    auto credits = filter ? m_creditNotes.fetchFiltered(*filter) : m_creditNotes.getCreditNotes();
    std::optional<QCoro::Task<FinanceDocumentIndex>> indexLoad;
    if (!index && loadingIndex)
        indexLoad.emplace(loadingIndex());
    else if (!index && filter && m_readIndex)
        indexLoad.emplace(m_readIndex());
    // Every load is awaited even after one failed, so that none is left running unowned.
    std::exception_ptr failure;
    QList<Invoice> loadedInvoices;
    QList<DebitNote> loadedDebits;
    QList<CreditNote> loadedCredits;
    try {
        loadedInvoices = co_await std::move(invoices);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        loadedDebits = co_await std::move(debits);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        loadedCredits = co_await std::move(credits);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        if (indexLoad)
            index = co_await std::move(*indexLoad);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return buildAnalyticsDocuments(index, loadedInvoices, loadedDebits, loadedCredits);
}

FinanceRowFilter dueSoonFilter(const Instant& now)
{
    FinanceRowFilter filter;
    filter.dueBy = now.addSecs(2592000);
    return filter;
}

} // namespace quorvane
