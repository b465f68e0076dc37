#pragma once

// An in-process stand-in for the document extraction service: canned answers in order (the last
// one given repeats once the queue is empty; before any, a readable sample invoice), every request
// recorded, and a hook awaited while a request is in flight (a test switches the company there,
// or holds the answer back until it releases it).

#include "extraction/api/InvoiceDocumentExtractor.h"

#include <QList>

namespace quorvane {

class FakeInvoiceDocumentExtractor final : public InvoiceDocumentExtractor {
public:
    // A readable outgoing invoice "FAKE-0001" of one line, for the run command.
    static InvoiceExtractionResult sampleAnswer();
    static InvoiceExtractionResult failure(OcrFailureReason reason);

    void queue(InvoiceExtractionResult answer) { m_answers.append(std::move(answer)); }
    // Awaited before the answer is given.
    void setInFlight(std::function<QCoro::Task<void>(const InvoiceExtractionRequest&)> hook) { m_inFlight = std::move(hook); }
    const QList<InvoiceExtractionRequest>& requests() const { return m_requests; }

    QCoro::Task<InvoiceExtractionResult> extract(InvoiceExtractionRequest request) override;

private:
    QList<InvoiceExtractionResult> m_answers;
    std::optional<InvoiceExtractionResult> m_last;
    QList<InvoiceExtractionRequest> m_requests;
    std::function<QCoro::Task<void>(const InvoiceExtractionRequest&)> m_inFlight;
};

} // namespace quorvane
