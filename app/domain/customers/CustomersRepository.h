#pragma once

#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenFill.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/customers/CustomerAccessScope.h"
#include "domain/customers/CustomerMatchKeys.h"
#include "domain/customers/CustomerRows.h"
#include "domain/customers/CustomerSearch.h"

#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The company's customers: the list, one customer, create, update and soft delete, their contact
// persons and MOL history, and the truck-trailer-driver combinations remembered per customer. Six
// columns (iban, eik, address, phone_number, email, responsible_person) are encrypted with the
// company key; every write runs in a CustomerAccessScope verified after each backend call.
class CustomersRepository {
public:
    CustomersRepository(BackendClient& client, FieldEncryption& encryption, Clock& clock)
        : m_client(client), m_clock(clock), m_encryption(encryption)
    {
    }
    BackendClient& client() const { return m_client; }
    // Valid while the repository lives: one who goes on to it after a wait checks this first.
    AsyncGuard::Ticket lifetime() const { return m_lifetime.ticket(); }

    static constexpr qint64 kCustomerPageSize = 1000;

    // The company's customers that are not deleted, with their labels, by name then id (both
    // descending, nulls last), decrypted, read in pages of 1,000 until a page comes back short.
    // With `includeMerged`, also the deleted ones that were merged into another customer, by id
    // ascending, read by keyset. The account and the key are checked before and after every page
    // (CustomerAccessScope); StateError "Encryption is not initialized for customer access"
    // without a key, "Customer access requires a company" when the company is unknown.
    QCoro::Task<QList<Customer>> loadCustomers(bool includeMerged = false);

    // The key loaded, then a scope that knows the company (see loadCustomers for its failures).
    QCoro::Task<CustomerAccessScope> customerAccessContext();

    // --- the search ------------------------------------------------------------------------------
    // A page of the search: up to `limit` customers that are not deleted and that the search's
    // rule accepts, in its order after `after` (none: from the first). The backend names the
    // candidates by their search tokens (customers without tokens always come); each is read,
    // decrypted and decided here. A page reads at most about 1,200 candidates: one that ends
    // short with a next cursor may be followed by more. Failures as loadCustomers.
    QCoro::Task<CustomerPage> searchCustomers(CustomerSearch search, std::optional<CustomerPageCursor> after, int limit);
    // The customers of `ids` that are not deleted, as the backend gives them (another company's,
    // deleted and unknown ids are left out); with `withMerged`, also the deleted ones that were
    // merged into another customer.
    QCoro::Task<QList<Customer>> customersByIds(QList<QString> ids, bool withMerged = false);

    // --- the matchers --------------------------------------------------------------------------
    // The customers a match over the whole register must look at: those whose compared forms
    // (CustomerMatchKeys) share one of `keys`, and those without tokens, by name then id
    // descending as loadCustomers lists them; with `withMerged` also the deleted ones that were
    // merged into another customer (as loadCustomers(true)). Any matcher whose rule needs one of
    // those forms to be equal gives over these the answer it gives over the whole register. No
    // keys: none. Failures as searchCustomers.
    QCoro::Task<QList<Customer>> matchCandidates(CustomerMatchKeys keys, bool withMerged = false);

    // One page of the fill-in of the tokens of customers that have none (written before the
    // search kept tokens, or by a write that sent none): up to `limit` of them in id order after
    // `afterId`, read (`read` 0: none left). Its store makes their tokens on the runs' worker
    // threads and keeps those of each customer that still holds the texts read.
    QCoro::Task<SearchTokenFillRead> readSearchTokenFill(SearchTokenFillRuns& runs, QString afterId, int limit);
    // How many of the company's customers that are not deleted have no tokens.
    QCoro::Task<qint64> countCustomersWithoutSearchTokens();

    // One customer that is not deleted; the backend's error when there is none.
    QCoro::Task<Customer> getCustomer(QString id);
    // The first customer that is not deleted with exactly this VAT number (case-sensitive).
    QCoro::Task<std::optional<Customer>> findCustomerByVatNumber(QString vatNumber);
    // Writes the eight editable columns (and the scope's company); StateError "Customer belongs
    // to another company" when the record names another company. Returns the stored customer.
    QCoro::Task<Customer> createCustomer(Customer customer);
    // The last writer wins; a null current MOL leaves the stored one.
    QCoro::Task<Customer> updateCustomer(Customer customer);
    // Soft delete: the row, its contacts and history stay.
    QCoro::Task<void> deleteCustomer(QString id);

    // --- contact persons and MOLs ------------------------------------------------------------
    QCoro::Task<QList<CustomerContractor>> loadContractors(QString customerId);
    // Creates a contact, or updates `contactId` under its current revision (RevisionConflictError
    // when it changed meanwhile). The company is the given one, else the customer's, else the
    // signed-in user's.
    QCoro::Task<CustomerContractor> saveContractor(std::optional<QString> companyId, std::optional<QString> contactId,
        QString name, QString customerId, std::optional<QString> email, std::optional<QString> phone);
    QCoro::Task<void> deleteContractor(QString contactId);
    QCoro::Task<QList<CustomerMol>> loadMols(QString customerId);
    // Records that the MOL was used for the customer and makes it the customer's current MOL.
    QCoro::Task<CustomerMol> saveCustomerMol(QString customerId, QString mol);

    // --- remembered combinations ---------------------------------------------------------------
    // The customer's truck-trailer-driver combinations, most used first, then latest use.
    QCoro::Task<QList<CustomerVehicle>> loadCustomerVehicles(QString customerId);
    // The combination used last; none without any.
    QCoro::Task<std::optional<CustomerVehicle>> latestCustomerVehicle(QString customerId);

    // One use of a truck, trailer and driver together for a carrier customer.
    struct VehicleUse {
        std::optional<QString> companyId;
        QString customerId;
        QString truckPlate;
        std::optional<QString> truckId;
        std::optional<QString> trailerPlate;
        std::optional<QString> trailerId;
        std::optional<QString> driverId;
        std::optional<QString> driverName;
        std::optional<QString> driverPhone;
        std::optional<QString> truckVehicleIdentityId;
        std::optional<QString> trailerVehicleIdentityId;
        Instant usedAt;
    };
    // Counts the use on the customer's row for the same truck and trailer plate keys (no trailer
    // matches only rows without one), or inserts one; the newer use decides the details, an older
    // one only counts. The backend keeps one row per customer and plate keys, so a racing first
    // use fails rather than leaving two rows. std::invalid_argument without customer or truck
    // plate; StateError without a company.
    QCoro::Task<CustomerVehicle> recordVehicleUse(VehicleUse use);
    // The company's combination used last with this truck plate key; none for a blank plate or
    // without a company.
    QCoro::Task<std::optional<CustomerVehicle>> findVehicleByPlate(QString truckPlate);

    // The places a customer's work orders stopped at (table `customer_saved_addresses`, kept by
    // the backend): with a customer, those whose address contains `text` (most used first, at
    // most 10), or all of them (most used, then most recently used) for an empty text; without a
    // customer, the company's in the same way (at most 10, or 20 for an empty text). The text is
    // matched literally and without regard to case.
    QCoro::Task<QList<CustomerSavedAddress>> searchSavedAddresses(std::optional<QString> customerId, QString text,
                                                                  std::optional<QString> companyId);

private:
    static Customer decryptCustomer(const FieldEncryption& encryption, Json row);
    // Stores the tokens of the customers read as `rows` (their stored columns, envelopes
    // encrypted), each only while its searched columns still hold those texts. Answers how many
    // got tokens; none without the company's key.
    static QCoro::Task<int> storeSearchTokens(BackendClient& client, FieldEncryption& encryption,
        const CustomerAccessScope& scope, const Json& rows);
    // The same of a page of the fill-in, the tokens made on the runs' worker threads.
    static QCoro::Task<int> storeSearchTokensOnWorkers(BackendClient& client, FieldEncryption& encryption,
        SearchTokenFillRuns& runs, CustomerAccessScope scope, Json sources);
    // Sends rows made by customerSearchTokenRows.
    static QCoro::Task<int> storeSearchTokenRows(BackendClient& client, CustomerAccessScope scope, Json made);
    // The same after a save, whose failure leaves the customer without tokens (its search reads
    // it until the fill-in gives it some) rather than failing the save.
    static QCoro::Task<void> rememberSearchTokens(BackendClient& client, FieldEncryption& encryption,
        const CustomerAccessScope& scope, Json storedRow);
    // A created or updated row as the caller gets it: decrypted while the account is the same one,
    // then its tokens remembered.
    static QCoro::Task<Customer> takeSavedCustomer(BackendClient& client, FieldEncryption& encryption,
        CustomerAccessScope scope, Json stored);

    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each takes the client, the clock and the encryption into its frame before it first waits
    // (a key loader of its own too), and calls the repository's other reads after a
    // wait only while `m_lifetime`'s ticket holds (OwnerGoneError once it went).
    BackendClient& m_client;
    Clock& m_clock;
    FieldEncryption& m_encryption;
    AsyncGuard m_lifetime;
};

// The rows the backend keeps the customers' tokens from (set_customer_search_tokens), made of
// customers read as their sources (get_customer_search_token_sources) or stored rows: each one's
// id, the stored texts of its searched columns (or their digest, when the row read gives one) and
// the tokens of their plaintexts. Reads only its arguments, so it runs on any thread.
Json customerSearchTokenRows(const FieldEncryption& encryption, const QByteArray& tokenKey, const Json& rows);

// The given company when not blank, else the customer's, else the signed-in user's; empty when
// there is none.
QCoro::Task<QString> resolveCustomerCompanyId(BackendClient& client, std::optional<QString> companyId,
    QString customerId);

} // namespace quorvane
