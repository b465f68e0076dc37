#pragma once

// The work-order reader over the hosted model: the PDF's own text as a hint, one call of 16384
// tokens, one repeat of 32768 when the answer was cut off, and the answer repaired, read, its
// parties corrected and checked. Each extraction reads with a parser of its own, so extractions
// running at once never share their notes.

#include "core/runtime/AsyncGuard.h"
#include "extraction/DocumentPreparation.h"
#include "extraction/api/GeminiOcrClient.h"
#include "extraction/api/TripDocumentExtractor.h"

#include <optional>

namespace quorvane {

class GeminiTripDocumentExtractor final : public TripDocumentExtractor {
public:
    static constexpr int kFirstTokens = 16384;
    static constexpr int kRepeatTokens = 32768;

    // `clock` must outlive the extractor.
    GeminiTripDocumentExtractor(GeminiSettings settings, Clock& clock, RandomSource random = processRandom,
        PdfTextHintSettings hints = {});

    QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) override;
    QCoro::Task<TripExtractionResult> runExtraction(QByteArray bytes, QString mimeType, std::optional<QString> hint);

private:
    GeminiOcrClient m_client;
    PdfTextHintReader m_hints;
    // Ends with the extractor (its holder went): a reading touches the extractor after a wait only
    // while it lives, and fails otherwise.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
