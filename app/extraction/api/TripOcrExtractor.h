#pragma once

// The reading of transport documents (work orders, transport and charter orders, delivery notes)
// from a PDF or a photo by the hosted model. The work-order imports reach it through
// TripOcrExtractor only; with no key for the model there is none.

#include "core/runtime/ProviderContainer.h"
#include "extraction/api/OcrExtraction.h"
#include "extraction/api/TripOcrData.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

using TripExtractionResult = OcrExtractionResult<TripOcrData>;

class TripOcrExtractor {
public:
    virtual ~TripOcrExtractor() = default;
    // `mimeType` is "application/pdf", "image/jpeg" or "image/png", as the preparation gave it.
    // Never throws for a document it cannot read: the result says why.
    virtual QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) = 0;
};

// The model's reader when the installation has its key; none otherwise.
extern const Provider<std::shared_ptr<TripOcrExtractor>> tripOcrExtractorProvider;

} // namespace quorvane
