#pragma once

#include "core/pdf/PdfResources.h"
#include "core/runtime/ProviderContainer.h"

namespace quorvane {

// The application's fonts and pictures for documents; its picture cache lives as long as the
// application (a picture of one company's profile is only its address, read by any account).
extern const Provider<PdfResources> pdfResourcesProvider;

} // namespace quorvane
