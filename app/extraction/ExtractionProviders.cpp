#include "extraction/api/InvoiceDocumentExtractor.h"
#include "extraction/api/PdfTextHintSettings.h"
#include "extraction/api/TripDocumentExtractor.h"

namespace quorvane {

// Without the extraction module nothing is read and the imports are not offered; the module
// sets the readers when the installation has the model's key (ExtractionModule.h).
const Provider<std::shared_ptr<InvoiceDocumentExtractor>> invoiceDocumentExtractorProvider{"invoiceDocumentExtractor",
    ProviderScope::account, [](Ref&) { return std::shared_ptr<InvoiceDocumentExtractor>(); }};

const Provider<std::shared_ptr<TripDocumentExtractor>> tripDocumentExtractorProvider{"tripDocumentExtractor", ProviderScope::account,
    [](Ref&) { return std::shared_ptr<TripDocumentExtractor>(); }};

const Provider<PdfTextHintSettings> pdfTextHintSettingsProvider{"pdfTextHintSettings",
    [](Ref&) { return PdfTextHintSettings{}; }};

} // namespace quorvane
