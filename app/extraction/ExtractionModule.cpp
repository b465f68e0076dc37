#include "extraction/ExtractionModule.h"

#include "core/runtime/EnvironmentSettings.h"
#include "core/shell/AppModules.h"
#include "domain/catalogue/InvoiceCategoryNames.h"
#include "extraction/GeminiInvoiceDocumentExtractor.h"
#include "extraction/GeminiTripDocumentExtractor.h"
#include "extraction/api/FakeInvoiceDocumentExtractor.h"
#include "extraction/api/FakeTripDocumentExtractor.h"
#include "extraction/api/PdfTextHintSettings.h"

namespace quorvane {

namespace {

std::shared_ptr<InvoiceDocumentExtractor> makeInvoiceExtractor(Ref& ref)
{
    // Asked before the settings are read, so a local run needs no key.
    if (documentExtractionStandInAsked())
        return std::make_shared<FakeInvoiceDocumentExtractor>();
    GeminiSettings settings = GeminiSettings::fromEnvironment();
    // Without the installation's key nothing is read, and the imports are not offered.
    if (!settings.hasKey())
        return nullptr;
    const PdfTextHintSettings hints = ref.watch(pdfTextHintSettingsProvider);
    // The names of the user's own line categories, read at each extraction.
    GeminiInvoiceDocumentExtractor::CategoryLoader categories;
    // Without registered category names the loader stays an empty function and is handed on like
    // that.
    if (const std::shared_ptr<InvoiceCategoryNames> names = ref.read(invoiceCategoryNamesPoint)) {
        ProviderContainer* account = &ref.container();
        // The names are kept alive by the shared pointer, but the container is held by a bare
        // pointer: the extractor must not call the loader once its account's container is gone.
        categories = [names, account]() { return names->load(*account); };
    }
    return std::make_shared<GeminiInvoiceDocumentExtractor>(std::move(settings), ref.clock(), std::move(categories),
        processRandom, hints);
}

std::shared_ptr<TripDocumentExtractor> makeTripExtractor(Ref& ref)
{
    // Local runs without the hosted model read documents with the in-process stand-in.
    if (documentExtractionStandInAsked())
        return std::make_shared<FakeTripDocumentExtractor>();
    GeminiSettings settings = GeminiSettings::fromEnvironment();
    // A null reader is the same answer as the default provider's, so callers have one case to
    // handle for no extraction.
    if (!settings.hasKey())
        return nullptr;
    return std::make_shared<GeminiTripDocumentExtractor>(std::move(settings), ref.clock(), processRandom,
        ref.read(pdfTextHintSettingsProvider));
}

} // namespace

void registerExtractionModule(AppModules& modules)
{
    modules.overrideApp(invoiceDocumentExtractorProvider.overrideWith(makeInvoiceExtractor));
    modules.overrideApp(tripDocumentExtractorProvider.overrideWith(makeTripExtractor));
}

} // namespace quorvane
