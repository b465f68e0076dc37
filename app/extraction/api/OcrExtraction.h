#pragma once

// The one shape in which every document extraction ends: the extracted record with how the model
// call went, or why nothing was extracted. Extractions never throw to their callers.

#include "core/runtime/TextPair.h"
// moc cannot read the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace quorvane {

struct OcrDiagnostics {
    // Request attempts of the model call whose answer was read; 1 when none is known.
    int attempts = 1;
    // From the first attempt to the call's end, the waits between attempts included.
    std::optional<std::chrono::milliseconds> duration;
    // The model's finish reason of the answer read ("STOP", "MAX_TOKENS", ...).
    std::optional<QString> finishReason;
    // What the user should review, in the extraction's order (English, as the checks word them).
    QStringList warnings;
    // Answer keys whose values could not be read as dates ("issueDate", "dueDate").
    QStringList unreadableFields;
    // What the review shows beside the draft (the work orders its references point to); shown as
    // plain text.
    QStringList notes;

    friend bool operator==(const OcrDiagnostics&, const OcrDiagnostics&) = default;
};

template<typename T>
struct OcrExtractionResult {
    // Present exactly when `success` is true.
    std::optional<T> data;
    bool success = false;
    // Absent on success.
    std::optional<OcrFailureReason> reason;
    OcrDiagnostics diagnostics;

    static OcrExtractionResult failure(OcrFailureReason reason, OcrDiagnostics diagnostics = {})
    {
        return OcrExtractionResult{std::nullopt, false, reason, std::move(diagnostics)};
    }
    static OcrExtractionResult succeeded(T data, OcrDiagnostics diagnostics)
    {
        return OcrExtractionResult{std::move(data), true, std::nullopt, std::move(diagnostics)};
    }
};

// The three texts a failed extraction can show, each caller in its own words.
struct OcrFailureTexts {
    TextPair generic;
    TextPair unreadable;
    TextPair validation;
};

// The fixed texts of the two failures the user can act on.
namespace ocrFailureTexts {
inline constexpr TextPair quota{
    "The OCR service quota or rate limit has been reached. Please wait and try again, or use an API key with a higher "
    "quota.",
    "Лимитът или ограничението на OCR услугата е достигнато. Изчакайте и опитайте отново или използвайте API ключ с "
    "по-висок лимит."};
inline constexpr TextPair timeout{"The OCR service timed out while reading the document. Please try again.",
    "Времето за изчакване на OCR услугата изтече при четене на документа. Моля, опитайте отново."};
} // namespace ocrFailureTexts

// The message for a result without data: the fixed texts for quota and time-out, the caller's
// unreadable text for an answer that could not be read, its validation text for a refused one,
// its generic text for everything else (a successful result included).
QString describeOcrFailure(const OcrFailureTexts& texts, std::optional<OcrFailureReason> reason, Language language);

template<typename T>
QString describeOcrFailure(const OcrFailureTexts& texts, const OcrExtractionResult<T>& result, Language language)
{
    return describeOcrFailure(texts, result.success ? std::nullopt : result.reason, language);
}

} // namespace quorvane
