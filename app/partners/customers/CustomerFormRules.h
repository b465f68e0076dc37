#pragma once

// The checks of the customer form and the search filter of the customer list; pure rules.

#include "core/format/TextFieldValue.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/customers/CustomerSearch.h"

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

// The form's fields that filter what is typed: the phone keeps digits, white space, "+", "-" and
// parentheses (at most 20); the IBAN (at most 34) and the VAT number (at most 15) keep Latin
// letters and digits, upper-cased. Characters are dropped first, so pasted text loses its blanks
// and punctuation before it is counted; an edit that would pass the limit is cut to it, or
// refused when the field was already full. The cursor stays after what it followed.
enum class CustomerFieldInput { phone, iban, vat };
int customerFieldMaxLength(CustomerFieldInput field);
TextFieldValue formatCustomerFieldInput(CustomerFieldInput field, const TextFieldValue& oldValue,
                                        const TextFieldValue& newValue);

// customerMatchesSearch (CustomerSearch.h) decides which customers the list shows.
// The customers that match, in their order; the list itself for a blank query.
QList<Customer> filterCustomersBySearch(const QList<Customer>& customers, const QString& query);

// The compact list's order: by name compared code unit by code unit (upper-case Latin before
// lower-case, Latin before Cyrillic, a prefix before the longer name), equal names keeping their
// order.
QList<Customer> sortCustomersByName(QList<Customer> customers);

} // namespace quorvane
