#include "core/pdf/PdfProviders.h"

namespace quorvane {

const Provider<PdfResources> pdfResourcesProvider{"pdfResources", [](Ref&) { return std::make_unique<PdfResources>(); }};

} // namespace quorvane
