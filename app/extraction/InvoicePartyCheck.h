#pragma once

// Which side of an invoice the user's own company stands on, and the other party written into
// the draft's client fields. The model's own client block is never taken on trust: the user is
// found by tax identifier (or, without identifiers, by name), must stand on the side the chosen
// direction expects, and every doubtful case empties the client fields with one warning.

#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvane {

// Upper-cased A-Z and 0-9 only, a "BG" before 9 to 13 digits dropped: a Bulgarian VAT number and
// its EIK give one entry.
QSet<QString> taxIdentifierSet(const QString& first, const QString& second);
// Lower case, Cyrillic written in Latin, trailing legal forms dropped, joined without blanks
// (ТРАНС ЛОГИСТИК ЕООД and Trans Logistik EOOD both give translogistik).
QString partyNameKey(const QString& name);
// Rewrites the reply's client fields in place; at most one warning.
QStringList verifyInvoiceParties(Json& reply, const QString& userCompany, PaymentType direction, const QString& userEik,
    const QString& userVatNumber);

} // namespace quorvane
