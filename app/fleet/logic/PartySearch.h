#pragma once

// Which customers the party search field of the work-order editor suggests for a text, and how
// each suggestion reads.

#include "domain/catalogue/CustomerRecords.h"

#include <QList>

namespace quorvane {

// At most this many suggestions, the first in list order.
inline constexpr int partySuggestionLimit = 20;

// The positions of the customers whose name or e-mail, or VAT or phone number, contains the text
// (trimmed, any letter case); every customer for an empty text; at most partySuggestionLimit.
QList<int> partySuggestions(const QList<Customer>& customers, const QString& text);

// The first character of the name in capitals, "?" for an empty name.
QString partyBadgeLetter(const Customer& customer);
// The VAT number when there is one, else the e-mail, else nothing.
QString partySubtitle(const Customer& customer);

} // namespace quorvane
