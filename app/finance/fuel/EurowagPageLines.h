#pragma once

// A PDF page's words laid out again as the lines a reader sees: top to bottom, left to right
// within a line, two blanks where the gap between two words is wide. Table rows then read as one
// line each, their cells in order, whatever order the PDF stores its text in.

#include "core/pdf/PdfText.h"

#include <QString>

namespace quorvane {

// Every line ends with a line feed; a page without words gives the empty text.
QString rebuildPageTextLines(const PdfPageText& page);

} // namespace quorvane
