#pragma once

// What the model is asked for a transport document: the fixed instructions with the PDF's own
// text after them, and the response schema every answer follows. Nothing of the user's company
// goes into it.

#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane {

QString tripExtractionPrompt(const std::optional<QString>& pdfTextHint);
Json tripExtractionSchema();

} // namespace quorvane
