#pragma once

// The checks of the customer form and the search filter of the customer list; pure rules.

#include "core/models/CustomerRecords.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// Each check runs on the text as typed; none means the field passes. Phone, IBAN and VAT number
// are optional (an empty field passes); name and e-mail are required.
std::optional<TextPair> customerNameError(const QString& text);
std::optional<TextPair> customerEmailError(const QString& text);
std::optional<TextPair> customerPhoneError(const QString& text);
std::optional<TextPair> customerIbanError(const QString& text);
std::optional<TextPair> customerVatError(const QString& text);

// What the VAT and IBAN fields keep of typed text: Latin letters and digits, upper-cased.
QString customerUpperAlnum(const QString& text);

// Whether the customer's name, VAT number, EIK, e-mail or phone contains the query (case ignored;
// an empty query matches everything). The query is plain text, never a pattern.
bool customerMatchesSearch(const Customer& customer, const QString& query);
QList<Customer> filterCustomers(const QList<Customer>& customers, const QString& query);

} // namespace quorvane
