#pragma once

#include "core/encryption/CompanyKeyLoader.h"
#include "core/models/CustomerRecords.h"

#include <QList>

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

private:
    BackendClient& m_client;
    CompanyKeyLoader m_loader;
};

} // namespace quorvane
