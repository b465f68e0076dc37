#include "extraction/api/InvoiceDocumentExtractor.h"
#include "extraction/api/PdfTextHintSettings.h"
#include "extraction/api/TripOcrExtractor.h"

namespace quorvane {

// Without the extraction module nothing is read and the imports are not offered; the module
// sets the readers when the installation has the model's key (ExtractionModule.h).
const Provider<std::shared_ptr<InvoiceDocumentExtractor>> invoiceDocumentExtractorProvider{"invoiceDocumentExtractor",
    ProviderScope::account, [](Ref&) { return std::shared_ptr<InvoiceDocumentExtractor>(); }};

const Provider<std::shared_ptr<TripOcrExtractor>> tripOcrExtractorProvider{"tripOcrExtractor", ProviderScope::account,
    [](Ref&) { return std::shared_ptr<TripOcrExtractor>(); }};

const Provider<PdfTextHintSettings> pdfTextHintSettingsProvider{"pdfTextHintSettings",
    [](Ref&) { return PdfTextHintSettings{}; }};

} // namespace quorvane
