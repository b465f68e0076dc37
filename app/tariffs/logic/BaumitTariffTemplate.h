#pragma once

// The empty tariff workbook users download, fill and import again: a sheet per plant with the
// three columns the import reads, and a sheet of instructions.

#include "core/spreadsheet/SpreadsheetWorkbook.h"

#include <QStringList>

namespace quorvane {

// Sheet and header names in Bulgarian when `bulgarian`, else in English; `instructionLines` one a
// row of the instructions sheet. The caller turns it into bytes.
SpreadsheetWorkbook buildBaumitTariffTemplate(bool bulgarian, const QStringList& instructionLines);

} // namespace quorvane
