#pragma once

// A work order the document extraction read, taken into the editor: its stops for the route
// draft's import and the message that ends the import (the values: TripImportController.h).

#include "core/runtime/TextPair.h"
#include "partners/api/ImportedStopValidation.h"
#include "extraction/api/TripOcrData.h"

#include <QList>

namespace quorvane {

// The extracted stops, in the document's order; those without an address are left out. A stop the
// reading could not parse comes with its placeholder address, to be resolved like the others.
QList<ImportedStop> importedStopsFromExtraction(const TripOcrData& order);
// "OCR data applied! N activities."
QString extractionAppliedMessage(int activities, Language language);

} // namespace quorvane
