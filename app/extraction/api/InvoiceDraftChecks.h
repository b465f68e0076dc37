#pragma once

// What a draft read from a document still lacks before it can be saved, in the user's language:
// the import flows add these texts to the job's review notes.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/runtime/TextPair.h"

#include <QStringList>

namespace quorvane {

// The number, the client name and each line's description are tested as stored (a blank is not
// empty); each line is checked for its description, then for a quantity above zero.
QStringList validateInvoiceDraft(const Invoice& invoice, Language language);

} // namespace quorvane
