// The customers themselves: the list, one customer, create, update and soft delete, and the access
// scope they are read and written in. Their contact persons and MOLs are in
// CustomersRepositoryContacts.cpp, the remembered truck-trailer-driver combinations and the saved
// addresses in CustomersRepositoryVehicles.cpp.

#include "domain/customers/CustomersRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "domain/customers/CustomerAccessScope.h"
#include "domain/customers/CustomerRows.h"
#include "domain/customers/CustomersRepositoryInternal.h"

#include <QHash>

namespace quorvane {

namespace {
constexpr char kCustomerEncryptionNotReady[] = "Encryption is not initialized for customer access";

// The loader is the frame's own: it stays while the load waits, whatever becomes of the repository.
QCoro::Task<void> ensureCustomerEncryptionReady(BackendClient& client, FieldEncryption& encryption)
{
    CompanyKeyLoader loader(client, encryption.service());
    co_await ensureEncryptionReady(loader, QString::fromLatin1(kCustomerEncryptionNotReady));
}

// The embedded path must keep the member names that the label mapping in CustomerRows.cpp reads;
// without customer_label_assignments a customer would come back with no labels.
const QString kCustomerSelect = QStringLiteral("*,customer_label_assignments(label_id,customer_labels(*))");

// The eight columns that a create or update writes as the record holds them.
Json editableColumns(const Customer& customer)
{
    // The values are still plain text here; createCustomer and updateCustomer encrypt the finished
    // row before it is sent. Labels are not among the columns, so saving a customer leaves its
    // assignments alone.
    Json row;
    row["name"] = customer.name.toStdString();
    row["email"] = customer.email.toStdString();
    row["phone_number"] = Json(customer.phoneNumber);
    row["vat_number"] = Json(customer.vatNumber);
    row["eik"] = Json(customer.eik);
    row["responsible_person"] = Json(customer.responsiblePerson);
    row["address"] = Json(customer.address);
    row["iban"] = Json(customer.iban);
    return row;
}

} // namespace

Customer CustomersRepository::decryptCustomer(const FieldEncryption& encryption, Json row)
{
    // Decryption comes before the mapping, so the record holds readable text. The call is
    // synchronous, which is why the readers and savers make sure that the key is ready before they
    // get here.
    return records::fromJson<Customer>(encryption.decryptRecordFieldsNow(std::move(row), customerEncryptedFieldSchema()));
}

QCoro::Task<CustomerAccessScope> CustomersRepository::customerAccessContext()
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    // Captured before the wait for the key, so that an account switch during that wait is noticed.
    const CustomerAccessScope keyScope = CustomerAccessScope::capture(client, encryption.service());
    co_await ensureCustomerEncryptionReady(client, encryption);
    // The wait may itself have loaded the key, so a key that was absent at the capture and belongs
    // to the same user is accepted here.
    keyScope.verifyUnchanged(true);

    // A second capture takes the key that is now loaded as the baseline. The later plain
    // verifyUnchanged() calls compare with this one and not with the state before the key was
    // loaded.
    CustomerAccessScope scope = CustomerAccessScope::capture(client, encryption.service());
    // The profile is asked only when the key named no company. Without a signed-in user the scope
    // is returned without a company, so callers must allow for that: loadCustomers refuses it,
    // while the savers leave the company out of their row or filter.
    if (!scope.companyId() && scope.userId()) {
        scope.setCompanyId(co_await resolveCurrentCompanyId(client));
        // Checked before the company is tested, so that an account switch during the lookup is
        // reported as such and not as a missing company.
        scope.verifyUnchanged();
        if (!scope.companyId())
            throw StateError(QStringLiteral("Customer access requires a company"));
    }
    co_return scope;
}

QCoro::Task<QList<Customer>> CustomersRepository::loadCustomers(bool includeMerged)
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    if (!scope.companyId())
        throw StateError(QStringLiteral("Customer access requires a company"));
    const QString companyId = *scope.companyId();
    QList<Customer> customers;
    // Maps a customer's id to its index in the list, so that a customer read twice is replaced in
    // place and not listed twice.
    QHash<QString, qsizetype> positions;
    std::optional<QString> lastId;
    for (qint64 offset = 0;; offset += kCustomerPageSize) {
        // Each page is checked before its request, after its answer and after its decryption, so a
        // list never mixes pages of two accounts; a change throws and the customers read so far
        // are discarded.
        scope.verifyUnchanged();
        RestQuery query = client.from(customers_repository_detail::kCustomers);
        query.select(kCustomerSelect).eq(QStringLiteral("company_id"), companyId);
        if (!includeMerged) {
            // The id breaks ties between equal names. Without it their order could differ from one
            // request to the next, and the offset pages would repeat or miss customers.
            query.eq(QStringLiteral("is_deleted"), false)
                .order(QStringLiteral("name"), RestOrder::desc().nullsLast())
                .order(QStringLiteral("id"), RestOrder::desc().nullsLast())
                .range(offset, offset + kCustomerPageSize - 1);
        } else {
            // Besides the customers not deleted, this takes deleted ones that were merged into
            // another; customers deleted without a merge stay out.
            query.anyOf({RestCondition::eq(QStringLiteral("is_deleted"), false),
                         RestCondition::notNull(QStringLiteral("merged_into_customer_id"))});
            // This variant pages by id and ignores the offset: each request asks for the ids after
            // the last one read, so rows added or removed earlier in the order do not shift the
            // next page.
            if (lastId)
                query.gt(QStringLiteral("id"), *lastId);
            query.order(QStringLiteral("id"), RestOrder::asc().nullsLast()).limit(kCustomerPageSize);
        }
        auto pageTask = query.execute();
        Json rows = co_await std::move(pageTask);
        scope.verifyUnchanged();
        if (!rows.is_array())
            break;
        const qint64 count = qint64(rows.size());
        for (Json& row : rows) {
            Customer customer = decryptCustomer(encryption, std::move(row));
            lastId = customer.id;
            // Offset pages can overlap when a customer is added during the read. With pages of two
            // over D, C, B, A, the first gives D and C; if E is then added in front, the second
            // gives C and B. The later copy of C replaces the first at its old place.
            if (const auto it = positions.constFind(customer.id); it != positions.cend()) {
                customers[*it] = std::move(customer);
            } else {
                positions.insert(customer.id, customers.size());
                customers.append(std::move(customer));
            }
        }
        scope.verifyUnchanged();
        // A short page is the last one. When the total is an exact multiple of the page size, one
        // more request returns an empty page and ends the loop.
        if (count < kCustomerPageSize)
            break;
    }
    co_return customers;
}

QCoro::Task<Customer> CustomersRepository::getCustomer(QString id)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    // The key must be ready before the row arrives, because decryptCustomer does not wait for it.
    co_await ensureCustomerEncryptionReady(client, encryption);
    auto read = client.from(customers_repository_detail::kCustomers)
                    .select(kCustomerSelect)
                    .eq(QStringLiteral("id"), id)
                    .eq(QStringLiteral("is_deleted"), false)
                    .single()
                    .execute();
    Json row = co_await std::move(read);
    co_return decryptCustomer(encryption, std::move(row));
}

QCoro::Task<std::optional<Customer>> CustomersRepository::findCustomerByVatNumber(QString vatNumber)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    co_await ensureCustomerEncryptionReady(client, encryption);
    // The VAT number is compared as given, without normalizeTaxIdentifier, so "BG 123456789" does
    // not find a customer stored with "BG123456789".
    auto read = client.from(customers_repository_detail::kCustomers)
                    .select(kCustomerSelect)
                    .eq(QStringLiteral("vat_number"), vatNumber)
                    .eq(QStringLiteral("is_deleted"), false)
                    .limit(1)
                    .execute();
    Json rows = co_await std::move(read);
    // No match is an ordinary result here and gives no value. When several customers share the
    // number, the limit leaves one of them, and no order is set to say which.
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    co_return decryptCustomer(encryption, std::move(rows[0]));
}

QCoro::Task<Customer> CustomersRepository::takeSavedCustomer(BackendClient& client, FieldEncryption& encryption,
    CustomerAccessScope scope, Json stored)
{
    scope.verifyUnchanged();
    // Decrypts a copy, because the stored row, with its columns still encrypted, is handed on
    // afterwards to rememberSearchTokens.
    Customer result = decryptCustomer(encryption, stored);
    scope.verifyUnchanged();
    auto remembering = rememberSearchTokens(client, encryption, scope, std::move(stored));
    co_await std::move(remembering);
    co_return result;
}

QCoro::Task<Customer> CustomersRepository::createCustomer(Customer customer)
{
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    FieldEncryption& encryption = m_encryption;
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    // A customer of another company is refused before anything is encrypted or sent.
    scope.ensureSameCompany(customer.companyId);
    Json row = editableColumns(customer);
    // Read from the clock once, so that both timestamps of a new customer are equal.
    const std::string now = clock.now().toUtc().toIsoUtc().toStdString();
    row["created_at"] = now;
    row["updated_at"] = now;
    row["is_deleted"] = false;
    // The company comes from the scope and not from the record, so a customer passed in without
    // one is still stored under the current company.
    if (scope.companyId())
        row["company_id"] = scope.companyId()->toStdString();
    auto encrypt = encryption.encryptRecordFields(std::move(row),
        customerEncryptedFieldSchema().topLevelFields(), {}, &client);
    Json encrypted = co_await std::move(encrypt);
    // Encryption may have waited. If the account or key changed meanwhile, this stops a row
    // encrypted for one account from being inserted under another.
    scope.verifyUnchanged();
    auto insert = client.from(customers_repository_detail::kCustomers)
                      .insert(std::move(encrypted))
                      .select(kCustomerSelect)
                      .single()
                      .execute();
    Json stored = co_await std::move(insert);
    auto taking = takeSavedCustomer(client, encryption, scope, std::move(stored));
    co_return co_await std::move(taking);
}

QCoro::Task<Customer> CustomersRepository::updateCustomer(Customer customer)
{
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    FieldEncryption& encryption = m_encryption;
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    scope.ensureSameCompany(customer.companyId);
    Json row = editableColumns(customer);
    row["updated_at"] = clock.now().toUtc().toIsoUtc().toStdString();
    // Taken from the record, so an update with the flag set also deletes the customer, and one
    // with it cleared restores it.
    row["is_deleted"] = customer.isDeleted;
    // An absent value is left out of the row and not sent as null, so the update keeps the stored
    // current_mol.
    if (customer.currentMol)
        row["current_mol"] = customer.currentMol->toStdString();
    auto encrypt = encryption.encryptRecordFields(std::move(row),
        customerEncryptedFieldSchema().topLevelFields(), {}, &client);
    Json encrypted = co_await std::move(encrypt);
    scope.verifyUnchanged();
    RestQuery query = client.from(customers_repository_detail::kCustomers);
    // The id and, when it is known, the company must both match, so an id from another company
    // selects no row to update.
    query.update(std::move(encrypted)).eq(QStringLiteral("id"), customer.id);
    if (scope.companyId())
        query.eq(QStringLiteral("company_id"), *scope.companyId());
    query.select(kCustomerSelect).single();
    auto write = query.execute();
    Json stored = co_await std::move(write);
    auto taking = takeSavedCustomer(client, encryption, scope, std::move(stored));
    co_return co_await std::move(taking);
}

QCoro::Task<void> CustomersRepository::deleteCustomer(QString id)
{
    // The row stays in the table and only its flag and timestamp change. Neither column is
    // encrypted, so no key is needed. Reads that filter on is_deleted stop returning the customer,
    // while loadCustomers with includeMerged still returns it if it was merged into another.
    auto write = m_client.from(customers_repository_detail::kCustomers)
                     .update(Json{{"is_deleted", true},
                                  {"updated_at", m_clock.now().toUtc().toIsoUtc().toStdString()}})
                     .eq(QStringLiteral("id"), id)
                     .execute();
    co_await std::move(write);
}

} // namespace quorvane
