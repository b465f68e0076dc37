#pragma once

// What the document extraction read from a work order, taken into the editor: the order mode,
// the parties' names, the plates and driver, the price and currency, the payment terms, and the
// stops for the route draft's import. Names stay as the document wrote them; the user picks the
// stored records. Unknown or malformed members are skipped, so a partial reading fills what it
// has.

#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "partners/api/ImportedStopValidation.h"

#include <QList>

namespace quorvane {

class ProviderContainer;

// The extracted stops, in the document's order; those without an address are left out.
QList<ImportedStop> importedStopsFromExtraction(const Json& data);
// Writes the extracted values into the editor's form; returns the number of extracted activities.
int fillEditorFromExtraction(ProviderContainer& container, const Json& data);

// "OCR data applied! N activities."
QString extractionAppliedMessage(int activities, Language language);

} // namespace quorvane
