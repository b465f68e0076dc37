#pragma once

#include "domain/catalogue/AddressRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

// One work-order stop as the learning pass hands it to the address book.
struct StopAddress {
    QString address;
    QString companyName;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> preferredTime;     // "HH:mm"
    std::optional<QString> preferredTimeType; // a TimeType stored value
    std::optional<QString> slotEndTime;       // "HH:mm"
};

// The company's address book (table `addresses`) and the per-customer uses of its entries (table
// `address_customer_usages`). No company filter is sent: the backend confines every query to the
// caller's company. Backend failures pass to the caller unchanged.
class AddressRepository {
public:
    static constexpr int defaultListLimit = 100;

    AddressRepository(BackendClient& client, Clock& clock) : m_client(client), m_clock(clock) {}
    BackendClient& client() const { return m_client; }

    // `get_addresses_with_usage_count` with p_limit: at most `limit` entries in the procedure's
    // order (most used, then most recently used).
    QCoro::Task<QList<Address>> fetchAddressesWithUsage(int limit = defaultListLimit);
    // The address book's search: at most `limit` entries whose company name, address or last
    // comment contains `text` (whatever its case, taken literally), in the same order; the list
    // above for an empty text.
    QCoro::Task<QList<Address>> searchAddressBook(QString text, int limit = defaultListLimit);
    QCoro::Task<std::optional<Address>> getAddressById(QString id);
    // Inserts the entry with usage count 1 and all three times now; the company is the entry's,
    // else the signed-in user's. Returns the stored row.
    QCoro::Task<Address> createAddress(Address entry);
    // Writes the editable columns (null included) and updated_at; company, usage count, last use
    // and creation time stay. Returns the stored row.
    QCoro::Task<Address> updateAddress(Address entry);
    QCoro::Task<void> deleteAddress(QString id);
    // The signed-in user's company; none without a user.
    QCoro::Task<std::optional<QString>> currentCompanyId();

    // Entries whose company name contains `text` (case-insensitively, taken literally), most
    // used then most recently used first (equals by company name, address, id), at most 10.
    QCoro::Task<QList<Address>> searchByCompanyName(QString text);
    // Entries whose address contains `text` likewise, at most 20.
    QCoro::Task<QList<Address>> searchByAddressText(QString text);
    // Entries whose company name is exactly `name`, most recently used first.
    QCoro::Task<QList<Address>> findByCompanyName(QString name);

    // Adds the entry of one work-order stop, or refreshes the first entry with exactly the same
    // company name and address text: last use now, the position only when the stop has one, the
    // preferred times always (the latest work order's, or their absence).
    QCoro::Task<Address> upsertStopAddress(StopAddress stop);
    // Keeps one row per entry, customer, stop kind and work order: inserts it with count 1, or
    // moves its last use to now. Answers the row with the customer's name and the entry joined.
    QCoro::Task<AddressCustomerUsage> recordAddressCustomerUsage(QString activityType, QString addressId,
                                                                 QString customerId, QString tripId);
    // The uses of one entry with the customers' names, most used then most recently used first.
    QCoro::Task<QList<AddressCustomerUsage>> fetchCustomerUsages(QString addressId);
    // The uses of the company's addresses by one customer, in the same order.
    QCoro::Task<QList<AddressCustomerUsage>> fetchUsagesOfCustomer(QString customerId);

private:
    QCoro::Task<QList<AddressCustomerUsage>> fetchUsagesOf(QString column, QString value);
    QCoro::Task<QList<Address>> readList(class RestQuery query);
    QCoro::Task<QList<Address>> searchColumn(QString column, QString text, int limit);

    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each that waits more than once takes the client and the clock into its frame first.
    BackendClient& m_client;
    Clock& m_clock;
};

} // namespace quorvane
