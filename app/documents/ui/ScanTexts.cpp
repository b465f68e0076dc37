/*
 * Turns a scan failure code into a fixed English and Bulgarian message, and a time into a
 * suggested PDF name. The message comes back as a pair, so the caller picks the language. Neither
 * function keeps state.
 */
#include "documents/ui/ScanTexts.h"

namespace quorvane {

TextPair cmrCropErrorText(CmrCropErrorCode code)
{
    switch (code) {
    case CmrCropErrorCode::unsupportedFormat:
        return {"This file format is not supported.", "Този файлов формат не се поддържа."};
    case CmrCropErrorCode::fileTooLarge:
        return {"This image is larger than the 50 MB limit.", "Изображението надвишава ограничението от 50 MB."};
    case CmrCropErrorCode::corruptImage:
        return {"The image could not be decoded.", "Изображението не може да бъде декодирано."};
    case CmrCropErrorCode::heicUnavailable:
        return {"HEIC/HEIF decoding is unavailable on this computer. Install the operating-system HEIF codec and try again.",
            "Декодирането на HEIC/HEIF не е налично на този компютър. Инсталирайте системния HEIF кодек и опитайте отново."};
    case CmrCropErrorCode::detectionUnavailable:
        return {"Automatic edge detection was unavailable. You can still position the corners manually.",
            "Автоматичното откриване на ръбове не е налично. Можете да позиционирате ъглите ръчно."};
    case CmrCropErrorCode::processingFailed:
        return {"The page could not be cropped.", "Страницата не може да бъде изрязана."};
    case CmrCropErrorCode::outputTooLarge:
        return {"The generated PDF is larger than the 50 MB attachment limit. Remove pages and try again.",
            "Създаденият PDF е по-голям от ограничението за прикачване от 50 MB. Премахнете страници и опитайте отново."};
    // Leaves the switch for the general message below, which a value outside the listed codes
    // would also get.
    case CmrCropErrorCode::saveFailed:
        break;
    }
    return {"The PDF could not be created or saved.", "PDF файлът не може да бъде създаден или записан."};
}

QString cmrPdfFileName(const QDateTime& localTime)
{
    // MM is the month and mm the minutes: 5 March 2024 at 09:07 gives CMR_20240305_0907.pdf. Two
    // times within one minute give the same name, and an invalid time gives CMR_.pdf.
    return QStringLiteral("CMR_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".pdf");
}

} // namespace quorvane
