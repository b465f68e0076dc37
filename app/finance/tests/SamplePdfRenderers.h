#pragma once

// Invoice and note PDFs rendered as small real PDFs (two pages for an invoice, one for a note),
// counting what was rendered, for the tests that make missing PDFs.

#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/NotePdfRenderer.h"
#include "testing/SamplePdf.h"

namespace quorvane::testing {

class SamplePdfRenderers final : public InvoicePdfRenderer, public NotePdfRenderer {
public:
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override
    {
        ++invoices;
        co_return samplePdf(2, QStringLiteral("Invoice ") + request.invoice.invoiceNumber);
    }
    QCoro::Task<QByteArray> render(NotePdfRequest request) override
    {
        ++notes;
        co_return samplePdf(1, QStringLiteral("Note ") + request.invoice.invoiceNumber);
    }
    int invoices = 0;
    int notes = 0;
};

} // namespace quorvane::testing
