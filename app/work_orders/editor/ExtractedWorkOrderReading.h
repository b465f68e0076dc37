#pragma once

// A work order the document extraction read, taken into the editor: the order mode, the ordering
// party's name (the customer of an own order, the supplier of a forwarded one), the number, the
// plates and driver, the cargo, the price and currency, the payment terms, and the stops for the
// route draft's import. The ordering party, the truck, the trailer and the driver become the
// company's stored records where the import's matching finds one; else they stay as written.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#include "partners/api/ImportedStopValidation.h"
#include "work_orders/import/ExtractedWorkOrder.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The extracted stops, in the document's order; those without an address or not read are left out.
QList<ImportedStop> importedStopsFromExtraction(const ExtractedWorkOrder& order);
// Writes the extracted values into the editor's form; returns the number of extracted activities.
int fillEditorFromExtraction(ProviderContainer& container, const ExtractedWorkOrder& order);

// The company's records an extraction's names are matched against.
struct ExtractionRecordLists {
    QList<Customer> customers;
    QList<Truck> trucks;
    QList<Truck> trailers;
    QList<Worker> drivers;
};
// Read afresh through the account's repositories; a list that cannot be read is empty (the names
// then stay typed text, as without a match).
QCoro::Task<ExtractionRecordLists> loadExtractionRecordLists(ProviderContainer& account);
// After fillEditorFromExtraction: the ordering party (the customer of an own order, the supplier
// of a forwarded one), the truck, the trailer and the driver the extraction names, as the stored
// records the import's resolvers find among `lists`; what matches nothing is left as filled.
void applyExtractionMatches(ProviderContainer& container, const ExtractedWorkOrder& order, const ExtractionRecordLists& lists);

// "OCR data applied! N activities."
QString extractionAppliedMessage(int activities, Language language);

} // namespace quorvane
