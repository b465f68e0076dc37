#pragma once

// The order of the customer picker's suggestions: exact and prefix matches of the normalised
// company name first, then of the plain name, then the e-mail; among equals the more complete
// record, then the name.

#include "domain/catalogue/CustomerRecords.h"

#include <QList>
#include <QString>

#include <vector>

namespace quorvane {

// The compared forms of a customer list, made once when the list loads, so that each keystroke
// only compares and sorts.
class CustomerPickerIndex {
public:
    explicit CustomerPickerIndex(QList<Customer> customers = {});
    ~CustomerPickerIndex();
    CustomerPickerIndex(CustomerPickerIndex&&) noexcept;
    CustomerPickerIndex& operator=(CustomerPickerIndex&&) noexcept;

    const QList<Customer>& customers() const { return m_customers; }
    // The offered customers, best first; equal scores by lower-cased name.
    QList<Customer> rank(const QString& query) const;

private:
    struct Entry;
    QList<Customer> m_customers;
    std::vector<Entry> m_entries;
};

} // namespace quorvane
