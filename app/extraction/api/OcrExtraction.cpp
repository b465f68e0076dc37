/*
 * Picks the one text shown for a failed extraction: quota and time-out have fixed wording, the
 * rest comes from the caller's texts.
 */
#include "extraction/api/OcrExtraction.h"

namespace quorvane {

QString describeOcrFailure(const OcrFailureTexts& texts, std::optional<OcrFailureReason> reason, Language language)
{
    if (!reason)
        return texts.generic.pick(language);
    switch (*reason) {
    case OcrFailureReason::quotaExceeded:
        return ocrFailureTexts::quota.pick(language);
    case OcrFailureReason::timeout:
        return ocrFailureTexts::timeout.pick(language);
    case OcrFailureReason::jsonParseFailed:
        return texts.unreadable.pick(language);
    case OcrFailureReason::validationFailed:
        return texts.validation.pick(language);
    // Reasons without a text of their own end here, so each value gets an answer.
    default:
        return texts.generic.pick(language);
    }
}

} // namespace quorvane
