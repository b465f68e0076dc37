#pragma once

// Which stored customer a party from a document or an invoice means, and whether their tax
// identifiers contradict. Pure computations over lists the caller has loaded.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/customers/CustomerMatchKeys.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct CustomerMatchQuery {
    std::optional<QString> name;
    std::optional<QString> eik;
    std::optional<QString> vatNumber;
    std::optional<QString> email;
};
// The best existing, non-deleted customer for a party: one whose tax identifiers do not
// contradict the party's and that shares a VAT number, EIK, real e-mail or company name with it.
std::optional<Customer> findBestCustomerMatch(const CustomerMatchQuery& party,
    const QList<Customer>& customers);

// What findBestCustomerMatch compares of a party: its name, VAT number, EIK and real e-mail. It
// answers over CustomersRepository::matchCandidates of these keys what it answers over the
// whole register.
CustomerMatchKeys customerMatchKeys(const CustomerMatchQuery& party);

// How filled-in a customer record is, 14 at most; pickers rank by it.
int customerCompletenessScore(const Customer& customer);
// The customer's VAT number or EIK contradicts the given ones.
bool customerConflictsWithTaxIds(const Customer& customer, const std::optional<QString>& eik,
    const std::optional<QString>& vatNumber);
// Both identifiers are EIK-shaped after normalisation and differ.
bool differentEikShapedIds(const std::optional<QString>& a, const std::optional<QString>& b);

} // namespace quorvane
