#pragma once

// The customer search over the encrypted columns of customers, through keyed search tokens
// (SearchTokenKey) kept beside each customer: the client stores the tokens of the texts the
// searches compare, a search sends the tokens of its own text, and the backend names, in the
// list's order, only the customers whose tokens hold them (and those without tokens). The client
// reads those and decides with the search's own rule.

#include "domain/catalogue/CustomerRecords.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

class SearchTokenHasher;

// Whether the customer's name, e-mail, phone, VAT number, responsible person, address, IBAN or id
// contains the trimmed query, case ignored; the EIK is not searched. A blank query matches every
// customer. The query is plain text, never a pattern.
bool customerMatchesSearch(const Customer& customer, const QString& query);

// Lower case with Bulgarian Cyrillic mapped to Latin by the look of the capitals (в→b, р→p, с→c),
// "eood"/"ood" turned into "ltd" anywhere, everything but ASCII letters, digits, "_" and white
// space blanked, white space collapsed. Both sides of a comparison use the same table, so two
// Cyrillic spellings stay comparable while a Cyrillic name and its phonetic Latin form may not.
QString transliterateCyrillic(QStringView text);

// The customer's tokens, sorted and distinct: the pieces of every text customerMatchesSearch
// compares (case folded), and of the Latin form of its name, and the tokens of the forms its
// matchers compare (appendCustomerMatchTokens).
std::vector<qint32> customerSearchTokens(const Customer& customer, SearchTokenHasher& hasher);
// What a typed text asks of a customer's tokens (its pieces, case folded), and what the Latin
// form of a name asks; none where the form is shorter than a piece (it narrows nothing).
std::optional<std::vector<qint32>> customerQueryTokens(SearchTokenHasher& hasher, QStringView text);
std::optional<std::vector<qint32>> customerLatinNameQueryTokens(SearchTokenHasher& hasher, QStringView latinForm);

// The two orders of the customer list: by name then id descending (the wide layouts), or by name
// compared code unit by code unit, equal names by id descending (the compact list).
enum class CustomerListOrder { nameDescending, nameAscending };

// Where the next page of a search starts: after the customer of this name and id.
struct CustomerPageCursor {
    QString name;
    QString id;
    bool operator==(const CustomerPageCursor&) const = default;
};

// A typed search of the company's customers that are not deleted. Blank text: every customer.
struct CustomerSearch {
    QString text;
    CustomerListOrder order = CustomerListOrder::nameDescending;
    // Decides for every customer read; none: customerMatchesSearch.
    std::function<bool(const Customer&)> matches;
    // A second form of the text that a customer's name may hold in its Latin form (the pickers'
    // search of names written in Cyrillic with Latin letters); empty when the search has none.
    QString latinNameForm;
};

struct CustomerPage {
    QList<Customer> customers;
    // Where the next page starts; none when no customer after the last one shown can match.
    std::optional<CustomerPageCursor> next;
};

} // namespace quorvane
