#pragma once

// A work order the document extraction read, taken into the editor: the order mode, the ordering
// party's name (the customer of an own order, the supplier of a forwarded one), the number, the
// plates and driver, the cargo, the price and currency, the payment terms, and the stops for the
// route draft's import. Names stay as the document wrote them; the user picks the stored records.

#include "core/runtime/TextPair.h"
#include "partners/api/ImportedStopValidation.h"
#include "work_orders/import/ExtractedWorkOrder.h"

#include <QList>

namespace quorvane {

class ProviderContainer;

// The extracted stops, in the document's order; those without an address or not read are left out.
QList<ImportedStop> importedStopsFromExtraction(const ExtractedWorkOrder& order);
// Writes the extracted values into the editor's form; returns the number of extracted activities.
int fillEditorFromExtraction(ProviderContainer& container, const ExtractedWorkOrder& order);

// "OCR data applied! N activities."
QString extractionAppliedMessage(int activities, Language language);

} // namespace quorvane
