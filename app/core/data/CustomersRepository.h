#pragma once

#include "core/encryption/CompanyKeyLoader.h"
#include "core/models/AddressRecords.h"
#include "core/models/CustomerRecords.h"

#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The company's customers as the shared list reads them. The customer screens add their own
// operations on the same repository.
class CustomersRepository {
public:
    explicit CustomersRepository(BackendClient& client) : m_client(client), m_loader(client) {}
    BackendClient& client() const { return m_client; }

    static constexpr qint64 kCustomerPageSize = 1000;

    // The company's customers that are not deleted, with their labels, by name then id (both
    // descending, nulls last), decrypted, read in pages of 1,000 until a page comes back short.
    // The account and the key are checked before and after every page (CustomerAccessScope);
    // StateError "Encryption is not initialized for customer access" without a key, "Customer
    // access requires a company" when the company is unknown.
    QCoro::Task<QList<Customer>> loadCustomers();

    // The places a customer's work orders stopped at (table `customer_saved_addresses`, kept by
    // the backend): with a customer, those whose address contains `text` (most used first, at
    // most 10), or all of them (most used, then most recently used) for an empty text; without a
    // customer, the company's in the same way (at most 10, or 20 for an empty text). The text is
    // matched literally and without regard to case.
    QCoro::Task<QList<CustomerSavedAddress>> searchSavedAddresses(std::optional<QString> customerId, QString text,
                                                                  std::optional<QString> companyId);

private:
    BackendClient& m_client;
    CompanyKeyLoader m_loader;
};

} // namespace quorvane
