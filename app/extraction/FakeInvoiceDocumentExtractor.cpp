/*
 * Answers extraction requests in-process, without a model: each request is recorded, then the next
 * queued answer, the last one used or a fixed sample is returned. An optional hook can hold the
 * call open before it answers.
 */
#include "extraction/api/FakeInvoiceDocumentExtractor.h"

using namespace Qt::StringLiterals;

namespace quorvane {

InvoiceExtractionResult FakeInvoiceDocumentExtractor::sampleAnswer()
{
    Invoice invoice;
    invoice.invoiceNumber = u"FAKE-0001"_s;
    // Dereferenced without a check, since the text is a fixed ISO date.
    invoice.issueDate = *Instant::parseIso(u"2026-01-01"_s);
    invoice.dueDate = *Instant::parseIso(u"2026-01-31"_s);
    invoice.clientName = u"Sample Freight Ltd"_s;
    invoice.currency = u"EUR"_s;
    invoice.taxRate = 20;
    InvoiceLineItem line;
    line.description = u"Transport Sofia - Plovdiv"_s;
    line.quantity = 1;
    line.unitPrice = 500;
    invoice.items = {line};
    return InvoiceExtractionResult::succeeded(invoice, {});
}

InvoiceExtractionResult FakeInvoiceDocumentExtractor::failure(OcrFailureReason reason)
{
    return InvoiceExtractionResult::failure(reason);
}

QCoro::Task<InvoiceExtractionResult> FakeInvoiceDocumentExtractor::extract(InvoiceExtractionRequest request)
{
    m_requests.append(request);
    // The last queued answer repeats: with A and B queued, three calls give A, B, B. The sample
    // appears only while no answer has ever been taken.
    if (!m_answers.isEmpty())
        m_last = m_answers.takeFirst();
    InvoiceExtractionResult answer = m_last.value_or(sampleAnswer());
    // The answer is already chosen, so another call made during this wait cannot change it.
    if (m_inFlight) {
        auto waiting = m_inFlight(request);
        co_await std::move(waiting);
    }
    co_return answer;
}

} // namespace quorvane
