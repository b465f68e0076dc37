#pragma once

#include "domain/catalogue/CustomerRecords.h"

#include <QStringView>

namespace quorvane {

// Whether a customer answers a search typed in a picker: every customer for an empty query;
// otherwise its name or e-mail contains the query (case ignored), or the normalised form of its
// name contains the normalised query, so that a Latin query finds a name written in Cyrillic.
bool customerMatchesQuery(const Customer& customer, QStringView query);

} // namespace quorvane
