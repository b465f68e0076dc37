#pragma once

// The reading of transport documents (work orders, transport and charter orders, delivery notes)
// from a PDF or a photo. The work-order imports reach it through TripDocumentExtractor only: the
// hosted model's reader when the installation has its key, the in-process stand-in in tests and
// local runs that ask for it; with neither there is none and the imports are not offered.

#include "core/runtime/ProviderContainer.h"
#include "extraction/api/OcrExtraction.h"
#include "extraction/api/TripOcrData.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

using TripExtractionResult = OcrExtractionResult<TripOcrData>;

class TripDocumentExtractor {
public:
    virtual ~TripDocumentExtractor() = default;
    // `mimeType` is "application/pdf", "image/jpeg" or "image/png", as the preparation gave it.
    // Never throws for a document it cannot read: the result says why.
    virtual QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) = 0;
};

// The account's reader; none (the default) hides the document imports.
extern const Provider<std::shared_ptr<TripDocumentExtractor>> tripDocumentExtractorProvider;

} // namespace quorvane
