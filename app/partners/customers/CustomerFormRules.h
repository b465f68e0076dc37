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

// Whether the customer's name, e-mail, phone, VAT number, responsible person, address, IBAN or id
// contains the trimmed query, case ignored; the EIK is not searched. A blank query matches every
// customer. The query is plain text, never a pattern.
bool customerMatchesSearch(const Customer& customer, const QString& query);
// The customers that match, in their order; the list itself for a blank query.
QList<Customer> filterCustomersBySearch(const QList<Customer>& customers, const QString& query);

// The compact list's order: by name compared code unit by code unit (upper-case Latin before
// lower-case, Latin before Cyrillic, a prefix before the longer name), equal names keeping their
// order.
QList<Customer> sortCustomersByName(QList<Customer> customers);

} // namespace quorvane
