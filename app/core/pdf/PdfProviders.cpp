/*
 * Builds PdfResources from the default settings and the clock its container supplies.
 */
#include "core/pdf/PdfProviders.h"

namespace quorvane {

const Provider<PdfResources> pdfResourcesProvider{"pdfResources", [](Ref& ref) {
    return std::make_unique<PdfResources>(PdfResourceSettings::defaults(), ref.clock());
}};

} // namespace quorvane
