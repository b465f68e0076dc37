#pragma once

// The document scanner's texts shared by its screen and page editor.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/ScanEnums.h"

#include <QDateTime>
#include <QString>

namespace quorvane {

// The fixed message of a scan failure.
TextPair cmrCropErrorText(CmrCropErrorCode code);

// "CMR_yyyyMMdd_HHmm.pdf" of the given local time: the save dialog's suggestion.
QString cmrPdfFileName(const QDateTime& localTime);

namespace scanTexts {
inline constexpr TextPair pageReviewed{"Page reviewed", "Страницата е проверена"};
inline constexpr TextPair confirmPage{"Confirm this page", "Потвърждаване на страницата"};
inline constexpr TextPair documentPreview{"Document preview", "Преглед на документа"};
} // namespace scanTexts

} // namespace quorvane
