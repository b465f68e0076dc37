#pragma once

// The number of the company's customers that are not deleted, as the invoice figures show it.

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;

// An exact count of the rows of `customers` not marked deleted; the backend's row-level security
// keeps it to the signed-in user's company.
QCoro::Task<qint64> countActiveCustomers(CustomersRepository& customers);

} // namespace quorvane
