#pragma once

// The invoice reader over the hosted model: the PDF's own text as a hint, the account's line
// categories, one call of 8192 tokens, the first page as an image when a PDF request fails, one
// repeat of 32768 tokens when the answer was cut off, and the answer read into a draft to review.
// One extraction at a time: the model client's last error is shared.

#include "core/runtime/AsyncGuard.h"
#include "extraction/api/GeminiOcrClient.h"
#include "extraction/DocumentPreparation.h"
#include "extraction/api/InvoiceDocumentExtractor.h"

#include <functional>

namespace quorvane {

class GeminiInvoiceDocumentExtractor final : public InvoiceDocumentExtractor {
public:
    // The names of the user's own categories; may fail (the built-in ones are used then).
    using CategoryLoader = std::function<QCoro::Task<QList<QString>>()>;

    // `clock` must outlive the extractor.
    GeminiInvoiceDocumentExtractor(GeminiSettings settings, Clock& clock, CategoryLoader categories,
        RandomSource random = processRandom, PdfTextHintSettings hints = {});
    ~GeminiInvoiceDocumentExtractor() override;

    QCoro::Task<InvoiceExtractionResult> extract(InvoiceExtractionRequest request) override;

private:
    QCoro::Task<QList<QString>> loadCategories();
    QCoro::Task<InvoiceExtractionResult> runExtraction(InvoiceExtractionRequest request, std::optional<QString> hint);

    GeminiOcrClient m_client;
    Clock& m_clock;
    CategoryLoader m_categories;
    PdfTextHintReader m_hints;
    // Ends with the extractor (its holder went): a reading touches the extractor after a wait only
    // while it lives, and fails otherwise.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
