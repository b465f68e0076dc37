#include "extraction/api/FakeInvoiceDocumentExtractor.h"
#include "extraction/api/InvoiceDocumentExtractor.h"
#include "extraction/GeminiInvoiceDocumentExtractor.h"
#include "extraction/GeminiTripDocumentExtractor.h"

#include "core/runtime/EnvironmentSettings.h"

namespace quorvane {

const Provider<std::shared_ptr<InvoiceDocumentExtractor>> invoiceDocumentExtractorProvider{"invoiceDocumentExtractor",
    ProviderScope::account, [](Ref& ref) {
        // Local runs that ask for it read documents with the in-process stand-in.
        if (documentExtractionStandInAsked())
            return std::shared_ptr<InvoiceDocumentExtractor>(std::make_shared<FakeInvoiceDocumentExtractor>());
        GeminiSettings settings = GeminiSettings::fromEnvironment();
        // Without the installation's key nothing is read, and the imports are not offered.
        if (!settings.hasKey())
            return std::shared_ptr<InvoiceDocumentExtractor>();
        ProviderContainer* account = &ref.container();
        const std::shared_ptr<InvoiceCategoryNames> names = ref.read(invoiceCategoryNamesPoint);
        GeminiInvoiceDocumentExtractor::CategoryLoader categories;
        if (names) {
            categories = [names, account]() { return names->load(*account); };
        }
        return std::shared_ptr<InvoiceDocumentExtractor>(
            std::make_shared<GeminiInvoiceDocumentExtractor>(std::move(settings), ref.clock(), std::move(categories)));
    }};

const Provider<std::shared_ptr<TripOcrExtractor>> tripOcrExtractorProvider{"tripOcrExtractor", ProviderScope::account,
    [](Ref& ref) {
        GeminiSettings settings = GeminiSettings::fromEnvironment();
        if (!settings.hasKey())
            return std::shared_ptr<TripOcrExtractor>();
        return std::shared_ptr<TripOcrExtractor>(
            std::make_shared<GeminiTripDocumentExtractor>(std::move(settings), ref.clock()));
    }};

} // namespace quorvane
