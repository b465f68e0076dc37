#pragma once

// The limits of a document sent to the hosted model and the user's texts of its refusals.

#include "core/runtime/TextPair.h"

#include <QtGlobal>

namespace quorvane {

inline constexpr qint64 kOcrDocumentMaxBytes = 20 * 1024 * 1024;

namespace ocrDocumentTexts {
inline constexpr TextPair empty{"The selected file is empty.", "Избраният файл е празен."};
inline constexpr TextPair tooLarge{"The selected file is too large for OCR. Please use a file under 20 MB.",
    "Избраният файл е твърде голям за OCR. Използвайте файл под 20 MB."};
// "%1" is the file's detected MIME type.
inline constexpr TextPair unsupported{"Unsupported OCR file type (%1). Please use PDF, JPG, or PNG.",
    "Неподдържан тип файл за OCR (%1). Използвайте PDF, JPG или PNG."};
// The converter's own refusal of a picture that does not decode.
inline constexpr TextPair unreadablePicture{"Failed to decode image", "Изображението не може да бъде декодирано"};
} // namespace ocrDocumentTexts

} // namespace quorvane
