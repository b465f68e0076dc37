/*
 * Names the ways cropping a scanned document can fail, from unsupported input to saving the
 * result.
 */
#pragma once

// Document scanning.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

QUORVANE_ENUM(CmrCropErrorCode, unsupportedFormat, fileTooLarge, corruptImage, heicUnavailable,
              detectionUnavailable, processingFailed, outputTooLarge, saveFailed);

} // namespace quorvane
