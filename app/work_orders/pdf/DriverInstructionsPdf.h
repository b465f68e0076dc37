#pragma once

// The driver instructions as an A4 PDF: a header with the company and the work-order number and
// a footer with the generation time and "Page n of N" on every page, the vehicle box, one card
// per stop with its goods, the goods without a stop and the additional instructions.

#include "work_orders/pdf/DriverInstructionsDocument.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PdfResources;
struct PdfFont;

// With the regular font already loaded (it serves for bold text too).
QByteArray renderDriverInstructionsPdfWith(const DriverInstructionsDocument& document, const PdfFont& font);
QCoro::Task<QByteArray> renderDriverInstructionsPdf(PdfResources& resources, DriverInstructionsDocument document);

} // namespace quorvane
