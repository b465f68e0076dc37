/*
 * Reads and writes a company's customers and what is remembered for them: contact persons, MOLs,
 * saved addresses and vehicle combinations. Customer rows are encrypted before a create or update
 * and decrypted after a read, so the keys are made ready first. Loading, creating and updating
 * customers and saving a MOL hold a CustomerAccessScope and check it again between steps, because
 * other code may run while a coroutine is suspended. Contact and vehicle saves settle their
 * company through resolveCustomerCompanyId instead. Deleting a customer or contact sets a flag and
 * keeps the row.
 */
#include "core/data/CustomersRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/data/CustomerAccessScope.h"
#include "core/data/CustomerRows.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"

#include <QHash>

namespace quorvane {

namespace {
const QString kCustomers = QStringLiteral("customers");
const QString kContractors = QStringLiteral("customer_contractors");
const QString kMols = QStringLiteral("customer_mols");
const QString kVehicles = QStringLiteral("customer_vehicles");
// Nests the label assignments and their labels in the customer row. Reads and writes that return a
// customer use this same selection, so decryptCustomer gets one shape of row from them all.
const QString kCustomerSelect = QStringLiteral("*,customer_label_assignments(label_id,customer_labels(*))");

// The eight columns that a create or update writes as the record holds them.
Json editableColumns(const Customer& customer)
{
    // Company, timestamps, deletion flag and current MOL are left to the callers, because create
    // and update treat them differently.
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

// A missing column, a null and a value that is not text all come back as an empty string, so
// callers need a single isEmpty() test.
QString customerText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

// Decrypts at once, without waiting for keys. A caller must therefore have awaited
// ensureCustomerEncryptionReady before, directly or through customerAccessContext.
Customer CustomersRepository::decryptCustomer(Json row) const
{
    return customerFromRow(m_encryption.decryptRecordFieldsNow(std::move(row), customerEncryptedFieldSchema()));
}

// Makes the keys ready and returns the scope that the caller checks its later steps against. Two
// scopes are captured: the first spans the wait for the keys and is checked right after it, the
// second is taken once the keys are there and is the one handed out.
QCoro::Task<CustomerAccessScope> CustomersRepository::customerAccessContext()
{
    const CustomerAccessScope keyScope = CustomerAccessScope::capture(m_client, m_encryption.service());
    co_await ensureCustomerEncryptionReady(m_loader);
    keyScope.verifyUnchanged(true);

    CustomerAccessScope scope = CustomerAccessScope::capture(m_client, m_encryption.service());
    // A signed-in user whose scope has no company yet gets it looked up, and fails without one. A
    // scope with neither user nor company is returned as it is, so callers must still expect an
    // empty company id.
    if (!scope.companyId() && scope.userId()) {
        scope.setCompanyId(co_await resolveCurrentCompanyId(m_client));
        scope.verifyUnchanged();
        if (!scope.companyId())
            throw StateError(QStringLiteral("Customer access requires a company"));
    }
    co_return scope;
}

// Reads page by page until a page comes back short. Without merged customers the pages are counted
// by offset in name order; with them each page starts after the last id seen, and the list comes
// in id order. The scope is checked around each read, so one list does not mix pages read under
// different scopes.
QCoro::Task<QList<Customer>> CustomersRepository::loadCustomers(bool includeMerged)
{
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    if (!scope.companyId())
        throw StateError(QStringLiteral("Customer access requires a company"));
    const QString companyId = *scope.companyId();
    QList<Customer> customers;
    // Index in the list by customer id. Rows can shift between two offset reads and turn up twice;
    // the later copy then replaces the earlier one in its place instead of being added again.
    QHash<QString, qsizetype> positions;
    std::optional<QString> lastId;
    for (qint64 offset = 0;; offset += kCustomerPageSize) {
        scope.verifyUnchanged();
        RestQuery query = m_client.from(kCustomers);
        query.select(kCustomerSelect).eq(QStringLiteral("company_id"), companyId);
        if (!includeMerged) {
            // The id breaks ties between equal names, which keeps the order the same from page to
            // page. The range includes both ends, hence the minus one: with a page size of 100,
            // offsets 0 and 100 ask for rows 0 to 99 and 100 to 199.
            query.eq(QStringLiteral("is_deleted"), false)
                .order(QStringLiteral("name"), RestOrder::desc().nullsLast())
                .order(QStringLiteral("id"), RestOrder::desc().nullsLast())
                .range(offset, offset + kCustomerPageSize - 1);
        } else {
            // Live customers, plus deleted ones that were merged into another. A customer that was
            // deleted without a merge stays out.
            query.anyOf({RestCondition::eq(QStringLiteral("is_deleted"), false),
                         RestCondition::notNull(QStringLiteral("merged_into_customer_id"))});
            // The first page has no lower bound. Later ones continue strictly after the last id,
            // which works because the rows are ordered by ascending id; the loop's offset plays no
            // part here.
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
            Customer customer = decryptCustomer(std::move(row));
            // The id is copied here and into the index before the customer is moved into the list.
            lastId = customer.id;
            if (const auto it = positions.constFind(customer.id); it != positions.cend()) {
                customers[*it] = std::move(customer);
            } else {
                positions.insert(customer.id, customers.size());
                customers.append(std::move(customer));
            }
        }
        scope.verifyUnchanged();
        // A short page is the last one. When the total is an exact multiple of the page size, one
        // more read is made and finds nothing: 200 rows at 100 a page take three reads.
        if (count < kCustomerPageSize)
            break;
    }
    co_return customers;
}

// A customer id takes precedence over a company id, and an empty id counts as none. Results come
// by usage count. Without search text the last use decides between equal counts, and the list is
// cut at 20 unless it belongs to one customer; with text it is cut at 10 in either case.
QCoro::Task<QList<CustomerSavedAddress>> CustomersRepository::searchSavedAddresses(std::optional<QString> customerId,
                                                                                 QString text,
                                                                                 std::optional<QString> companyId)
{
    RestQuery query = m_client.from(QStringLiteral("customer_saved_addresses"));
    query.select();
    const bool forCustomer = customerId && !customerId->isEmpty();
    if (forCustomer)
        query.eq(QStringLiteral("customer_id"), *customerId);
    else if (companyId && !companyId->isEmpty())
        query.eq(QStringLiteral("company_id"), *companyId);
    query.order(QStringLiteral("usage_count"), RestOrder::desc());
    if (!text.isEmpty()) {
        // The percent signs on both sides let the text match anywhere in the address, whatever its
        // letter case.
        query.ilike(QStringLiteral("address"), u'%' + likeLiteral(text) + u'%').limit(10);
    } else {
        query.order(QStringLiteral("last_used_at"), RestOrder::desc());
        if (!forCustomer)
            query.limit(20);
    }
    const Json rows = co_await query.execute();
    QList<CustomerSavedAddress> out;
    if (rows.is_array()) {
        for (const Json& row : rows)
            out.append(records::fromJson<CustomerSavedAddress>(row));
    }
    co_return out;
}

// Asks for a single live customer. The keys are awaited before the read because decryptCustomer
// cannot wait for them afterwards.
QCoro::Task<Customer> CustomersRepository::getCustomer(QString id)
{
    co_await ensureCustomerEncryptionReady(m_loader);
    auto read = m_client.from(kCustomers)
                    .select(kCustomerSelect)
                    .eq(QStringLiteral("id"), id)
                    .eq(QStringLiteral("is_deleted"), false)
                    .single()
                    .execute();
    Json row = co_await std::move(read);
    co_return decryptCustomer(std::move(row));
}

// Returns nothing when no live customer has the number. The limit of one lets several customers
// share a number without making the answer anything but a single row.
QCoro::Task<std::optional<Customer>> CustomersRepository::findCustomerByVatNumber(QString vatNumber)
{
    co_await ensureCustomerEncryptionReady(m_loader);
    auto read = m_client.from(kCustomers)
                    .select(kCustomerSelect)
                    .eq(QStringLiteral("vat_number"), vatNumber)
                    .eq(QStringLiteral("is_deleted"), false)
                    .limit(1)
                    .execute();
    Json rows = co_await std::move(read);
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    co_return decryptCustomer(std::move(rows[0]));
}

// Checks the company, encrypts, inserts, and returns the customer decrypted from the stored row
// rather than the argument, so values set by the database reach the caller. The scope is checked
// after each wait and once more before the result is handed out.
QCoro::Task<Customer> CustomersRepository::createCustomer(Customer customer)
{
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    scope.ensureSameCompany(customer.companyId);
    Json row = editableColumns(customer);
    // One reading of the clock serves both stamps, so a new customer has equal creation and update
    // times.
    const std::string now = m_clock.now().toUtc().toIsoUtc().toStdString();
    row["created_at"] = now;
    row["updated_at"] = now;
    row["is_deleted"] = false;
    if (scope.companyId())
        row["company_id"] = scope.companyId()->toStdString();
    auto encrypt = m_encryption.encryptRecordFields(std::move(row),
        customerEncryptedFieldSchema().topLevelFields(), {}, &m_client);
    Json encrypted = co_await std::move(encrypt);
    // Encryption was awaited, so the scope is checked before the row is sent: a row prepared under
    // one scope must not be written under another.
    scope.verifyUnchanged();
    auto insert = m_client.from(kCustomers).insert(std::move(encrypted)).select(kCustomerSelect).single().execute();
    Json stored = co_await std::move(insert);
    scope.verifyUnchanged();
    Customer result = decryptCustomer(std::move(stored));
    scope.verifyUnchanged();
    co_return result;
}

// Follows the same steps as createCustomer, with three differences: created_at is left alone, the
// deletion flag comes from the record, so an update can also set or lift it, and the row is found
// by its id.
QCoro::Task<Customer> CustomersRepository::updateCustomer(Customer customer)
{
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    scope.ensureSameCompany(customer.companyId);
    Json row = editableColumns(customer);
    row["updated_at"] = m_clock.now().toUtc().toIsoUtc().toStdString();
    row["is_deleted"] = customer.isDeleted;
    // A record without a current MOL leaves the column out, which keeps the stored value instead
    // of clearing it.
    if (customer.currentMol)
        row["current_mol"] = customer.currentMol->toStdString();
    auto encrypt = m_encryption.encryptRecordFields(std::move(row),
        customerEncryptedFieldSchema().topLevelFields(), {}, &m_client);
    Json encrypted = co_await std::move(encrypt);
    scope.verifyUnchanged();
    RestQuery query = m_client.from(kCustomers);
    query.update(std::move(encrypted)).eq(QStringLiteral("id"), customer.id);
    // With a known company the update must match it as well as the id, so a customer id of another
    // company matches no row.
    if (scope.companyId())
        query.eq(QStringLiteral("company_id"), *scope.companyId());
    query.select(kCustomerSelect).single();
    auto write = query.execute();
    Json stored = co_await std::move(write);
    scope.verifyUnchanged();
    Customer result = decryptCustomer(std::move(stored));
    scope.verifyUnchanged();
    co_return result;
}

// The row stays in the table with its flag set. Reads that ask for live customers then pass over
// it, while loadCustomers can still list it if it was merged.
QCoro::Task<void> CustomersRepository::deleteCustomer(QString id)
{
    auto write = m_client.from(kCustomers)
                     .update(Json{{"is_deleted", true},
                                  {"updated_at", m_clock.now().toUtc().toIsoUtc().toStdString()}})
                     .eq(QStringLiteral("id"), id)
                     .execute();
    co_await std::move(write);
}

// --- contact persons and MOLs -------------------------------------------------------------------

QCoro::Task<QList<CustomerContractor>> CustomersRepository::loadContractors(QString customerId)
{
    auto read = m_client.from(kContractors)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .eq(QStringLiteral("is_deleted"), false)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc().nullsLast())
                    .execute();
    const Json rows = co_await std::move(read);
    QList<CustomerContractor> contacts;
    for (const Json& row : rows)
        contacts.append(customerContractorFromRow(row));
    co_return contacts;
}

// Tries three sources in turn: the given id, the company on the customer's row, the current user's
// company. A given id is trimmed, so " c1 " becomes "c1" and a blank one moves on to the next
// source. An empty result means that none had a company; saveContractor and recordVehicleUse
// refuse to write then.
QCoro::Task<QString> resolveCustomerCompanyId(BackendClient& client, std::optional<QString> companyId,
    QString customerId)
{
    if (companyId && !companyId->trimmed().isEmpty())
        co_return companyId->trimmed();
    auto read = client.from(kCustomers)
                    .select(QStringLiteral("company_id"))
                    .eq(QStringLiteral("id"), customerId)
                    .maybeSingle()
                    .execute();
    const Json row = co_await std::move(read);
    if (row.is_object()) {
        if (const QString company = customerText(row, "company_id"); !company.isEmpty())
            co_return company;
    }
    auto resolve = resolveCurrentCompanyId(client);
    const std::optional<QString> own = co_await std::move(resolve);
    co_return own.value_or(QString());
}

// A contact id decides between the two writes: with one the existing contact is updated, with none
// or a blank one a new contact is inserted. Both set the last use to now, which moves the contact
// to the front of loadContractors.
QCoro::Task<CustomerContractor> CustomersRepository::saveContractor(std::optional<QString> companyId,
    std::optional<QString> contactId, QString name, QString customerId, std::optional<QString> email,
    std::optional<QString> phone)
{
    // Trimmed before the check, so an id of spaces is refused and the later queries use the same
    // clean id.
    customerId = customerId.trimmed();
    if (customerId.isEmpty())
        throw ArgumentError(QStringLiteral("customerId: A customer is required for a contractor contact"));
    auto resolve = resolveCustomerCompanyId(m_client, companyId, customerId);
    const QString company = co_await std::move(resolve);
    if (company.isEmpty())
        throw StateError(QStringLiteral("A company context is required to save a contractor contact"));
    const std::string now = m_clock.now().toUtc().toIsoUtc().toStdString();
    Json row;
    row["contractor_name"] = name.toStdString();
    row["phone_number"] = Json(phone);
    row["email"] = Json(email);
    row["last_used_at"] = now;
    row["updated_at"] = now;
    if (contactId && !contactId->trimmed().isEmpty()) {
        auto update = updateRowWithRevision(m_client, m_clock, contactId->trimmed(), kContractors, std::move(row),
            {{QStringLiteral("customer_id"), customerId}, {QStringLiteral("company_id"), company}});
        const Json stored = co_await std::move(update);
        co_return customerContractorFromRow(stored);
    }
    // Takes over the values prepared above and adds what an update leaves alone: the owner ids,
    // the deletion flag and the creation time.
    Json insert;
    insert["customer_id"] = customerId.toStdString();
    insert["company_id"] = company.toStdString();
    insert["contractor_name"] = row["contractor_name"];
    insert["phone_number"] = row["phone_number"];
    insert["email"] = row["email"];
    insert["is_deleted"] = false;
    insert["last_used_at"] = now;
    insert["created_at"] = now;
    insert["updated_at"] = now;
    auto write = m_client.from(kContractors).insert(std::move(insert)).select().single().execute();
    const Json stored = co_await std::move(write);
    co_return customerContractorFromRow(stored);
}

// Sets the flag that loadContractors filters on; the row itself remains.
QCoro::Task<void> CustomersRepository::deleteContractor(QString contactId)
{
    auto write = m_client.from(kContractors)
                     .update(Json{{"is_deleted", true},
                                  {"updated_at", m_clock.now().toUtc().toIsoUtc().toStdString()}})
                     .eq(QStringLiteral("id"), contactId)
                     .execute();
    co_await std::move(write);
}

QCoro::Task<QList<CustomerMol>> CustomersRepository::loadMols(QString customerId)
{
    auto read = m_client.from(kMols)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc().nullsLast())
                    .execute();
    const Json rows = co_await std::move(read);
    QList<CustomerMol> mols;
    for (const Json& row : rows)
        mols.append(customerMolFromRow(row));
    co_return mols;
}

// Works in three steps: confirm that the customer is live and belongs to the scope's company,
// remember the MOL or refresh its stamps, then make it the customer's current one. The customer is
// pointed at the MOL last, once its row is stored.
QCoro::Task<CustomerMol> CustomersRepository::saveCustomerMol(QString customerId, QString mol)
{
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    scope.verifyUnchanged();
    RestQuery owner = m_client.from(kCustomers);
    owner.select(QStringLiteral("company_id")).eq(QStringLiteral("id"), customerId).eq(QStringLiteral("is_deleted"), false);
    if (scope.companyId())
        owner.eq(QStringLiteral("company_id"), *scope.companyId());
    owner.single();
    auto ownerTask = owner.execute();
    const Json customerRow = co_await std::move(ownerTask);
    const QString ownerCompany = customerText(customerRow, "company_id");
    // An empty company text is passed as no company, not as an id that happens to be empty.
    scope.ensureSameCompany(ownerCompany.isEmpty() ? std::nullopt : std::optional<QString>(ownerCompany));

    auto existingTask = m_client.from(kMols)
                            .select()
                            .eq(QStringLiteral("customer_id"), customerId)
                            .eq(QStringLiteral("mol"), mol)
                            .execute();
    const Json existing = co_await std::move(existingTask);
    scope.verifyUnchanged();
    const std::string now = m_clock.now().toUtc().toIsoUtc().toStdString();
    Json stored;
    // The MOL is looked up by exact text, so a different spelling becomes a row of its own.
    if (!existing.is_array() || existing.empty()) {
        auto insert = m_client.from(kMols)
                          .insert(Json{{"customer_id", customerId.toStdString()}, {"mol", mol.toStdString()},
                                       {"last_used_at", now}, {"created_at", now}, {"updated_at", now}})
                          .select()
                          .single()
                          .execute();
        stored = co_await std::move(insert);
    } else {
        // A known MOL gets new stamps and keeps its creation time. If several rows match, the
        // first one returned is refreshed.
        auto update = m_client.from(kMols)
                          .update(Json{{"last_used_at", now}, {"updated_at", now}})
                          .eq(QStringLiteral("id"), customerText(existing[0], "id"))
                          .eq(QStringLiteral("customer_id"), customerId)
                          .select()
                          .single()
                          .execute();
        stored = co_await std::move(update);
    }
    scope.verifyUnchanged();

    RestQuery current = m_client.from(kCustomers);
    current.update(Json{{"current_mol", mol.toStdString()}})
        .eq(QStringLiteral("id"), customerId)
        .eq(QStringLiteral("is_deleted"), false);
    if (scope.companyId())
        current.eq(QStringLiteral("company_id"), *scope.companyId());
    current.select(QStringLiteral("id")).single();
    auto currentTask = current.execute();
    co_await std::move(currentTask);
    scope.verifyUnchanged();
    co_return customerMolFromRow(stored);
}

// --- remembered combinations ----------------------------------------------------------------------

QCoro::Task<QList<CustomerVehicle>> CustomersRepository::loadCustomerVehicles(QString customerId)
{
    // Most used combinations first; the last use decides between equal counts.
    auto read = m_client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .order(QStringLiteral("usage_count"), RestOrder::desc())
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    QList<CustomerVehicle> vehicles;
    for (const Json& row : rows)
        vehicles.append(records::fromJson<CustomerVehicle>(row));
    co_return vehicles;
}

// Goes by last use alone, so a combination used once today comes before one used fifty times last
// month. Without any history the result is empty.
QCoro::Task<std::optional<CustomerVehicle>> CustomersRepository::latestCustomerVehicle(QString customerId)
{
    auto read = m_client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .limit(1)
                    .execute();
    const Json rows = co_await std::move(read);
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    co_return records::fromJson<CustomerVehicle>(rows[0]);
}

namespace {
// An absent value becomes an explicit JSON null, which clears the column in an update; leaving the
// key out would keep the old value.
Json textOrNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

// The row's last use as UTC; a row without one counts as never used.
Instant lastUseOf(const Json& row)
{
    // A stamp that cannot be parsed is treated like a missing one: both give the start of 1970, so
    // a use from today counts as newer.
    const auto parsed = Instant::parseIso(customerText(row, "last_used_at"));
    return parsed ? parsed->toUtc() : Instant::fromUtcMicros(0);
}
} // namespace

// Adds one use to the customer's row for this truck and trailer, or inserts the row on first use.
// Uses may arrive out of order: one at least as recent as the row replaces its details, an older
// one raises the count and leaves the details as they were.
QCoro::Task<CustomerVehicle> CustomersRepository::recordVehicleUse(VehicleUse use)
{
    const QString customerId = use.customerId.trimmed();
    const QString truckPlate = use.truckPlate.trimmed();
    if (customerId.isEmpty() || normalizePlateNumber(truckPlate).isEmpty())
        throw std::invalid_argument("A customer and truck plate are required to save carrier history");
    auto resolve = resolveCustomerCompanyId(m_client, use.companyId, customerId);
    const QString company = co_await std::move(resolve);
    if (company.isEmpty())
        throw StateError(QStringLiteral("A company context is required to save carrier vehicle history"));
    const std::optional<QString> trailerPlate = trimToNull(use.trailerPlate);
    auto read = m_client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .eq(QStringLiteral("company_id"), company)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    // Plates are compared in normalized form here, which is why the query fetches all of the
    // customer's rows for the company. No trailer gives the same key as a row without one, so
    // truck A alone and truck A with trailer B are two combinations.
    const QString truckKey = normalizePlateNumber(truckPlate);
    const QString trailerKey = normalizePlateNumber(trailerPlate.value_or(QString()));
    // Points into rows, which stays unchanged and alive until the coroutine ends, so the pointer
    // remains valid across the awaited write.
    const Json* existing = nullptr;
    if (rows.is_array()) {
        for (const Json& row : rows) {
            if (normalizePlateNumber(customerText(row, "truck_plate_number")) == truckKey
                && normalizePlateNumber(customerText(row, "trailer_plate_number")) == trailerKey) {
                // The rows are sorted by last use, so among several matches the most recent one is
                // updated.
                existing = &row;
                break;
            }
        }
    }
    const Instant usedAt = use.usedAt.toUtc();
    const std::string stamp = usedAt.toIsoUtc().toStdString();
    const std::optional<QString> truckId = trimToNull(use.truckId);
    const std::optional<QString> trailerId = trimToNull(use.trailerId);
    const std::optional<QString> driverId = trimToNull(use.driverId);
    const std::optional<QString> driverName = trimToNull(use.driverName);
    const std::optional<QString> driverPhone = trimToNull(use.driverPhone);
    const std::optional<QString> truckIdentity = trimToNull(use.truckVehicleIdentityId);
    const std::optional<QString> trailerIdentity = trimToNull(use.trailerVehicleIdentityId);
    // A first use takes its stamps from the time of use, not from the clock, so later uses can be
    // ordered against it.
    if (!existing) {
        Json insert;
        insert["customer_id"] = customerId.toStdString();
        insert["company_id"] = company.toStdString();
        insert["truck_id"] = textOrNull(truckId);
        insert["truck_plate_number"] = truckPlate.toStdString();
        insert["trailer_id"] = textOrNull(trailerId);
        insert["trailer_plate_number"] = textOrNull(trailerPlate);
        insert["driver_id"] = textOrNull(driverId);
        insert["driver_name"] = textOrNull(driverName);
        insert["driver_phone"] = textOrNull(driverPhone);
        insert["truck_vehicle_identity_id"] = textOrNull(truckIdentity);
        insert["trailer_vehicle_identity_id"] = textOrNull(trailerIdentity);
        insert["usage_count"] = 1;
        insert["last_used_at"] = stamp;
        insert["created_at"] = stamp;
        insert["updated_at"] = stamp;
        auto write = m_client.from(kVehicles).insert(insert).select().single().execute();
        const Json stored = co_await std::move(write);
        co_return records::fromJson<CustomerVehicle>(stored);
    }
    const Json& row = *existing;
    const Instant rowLastUse = lastUseOf(row);
    // Equal times count as newer. Against a row last used at 10:00, a use at 10:00 or 11:00
    // replaces the details and one at 09:00 does not.
    const bool newer = !(usedAt < rowLastUse);
    // A newer use wins even where it has no value: a use without a driver clears the driver stored
    // before. An older use writes back what the row holds.
    const auto pick = [&](const char* column, const std::optional<QString>& given) {
        return newer ? textOrNull(given) : row.value(column, Json());
    };
    // The truck plate is not among the updated columns, so the row keeps the spelling it was first
    // saved with.
    Json update;
    update["company_id"] = company.toStdString();
    update["truck_id"] = pick("truck_id", truckId);
    update["trailer_id"] = pick("trailer_id", trailerId);
    update["trailer_plate_number"] = pick("trailer_plate_number", trailerPlate);
    update["driver_id"] = pick("driver_id", driverId);
    update["driver_name"] = pick("driver_name", driverName);
    update["driver_phone"] = pick("driver_phone", driverPhone);
    // Unlike the picked columns, a missing truck identity does not clear the stored one: the row
    // was matched by plate, so the known identity still applies.
    update["truck_vehicle_identity_id"] =
        newer && truckIdentity ? textOrNull(truckIdentity) : row.value("truck_vehicle_identity_id", Json());
    // An older use keeps the stored identity. A newer one without a trailer clears it, since there
    // is nothing left to identify; with a trailer the given identity is taken, or the stored one
    // if none is given.
    if (!newer)
        update["trailer_vehicle_identity_id"] = row.value("trailer_vehicle_identity_id", Json());
    else if (!trailerPlate)
        update["trailer_vehicle_identity_id"] = Json();
    else
        update["trailer_vehicle_identity_id"] =
            trailerIdentity ? textOrNull(trailerIdentity) : row.value("trailer_vehicle_identity_id", Json());
    // A count that is missing or not a number starts from zero: 4 becomes 5, null becomes 1. Older
    // uses are counted too.
    const Json count = row.value("usage_count", Json(0));
    update["usage_count"] = (count.is_number() ? count.get<qint64>() : 0) + 1;
    // The last use never moves back. For a row at 10:00 a use at 09:00 writes 10:00 again, and the
    // update time below stays as well, falling back to the last use if the row has none.
    update["last_used_at"] = newer ? stamp : rowLastUse.toIsoUtc().toStdString();
    update["updated_at"] = newer ? Json(stamp) : row.value("updated_at", Json(rowLastUse.toIsoUtc().toStdString()));
    auto write = m_client.from(kVehicles).update(update).eq(QStringLiteral("id"), customerText(row, "id")).select().single().execute();
    const Json stored = co_await std::move(write);
    co_return records::fromJson<CustomerVehicle>(stored);
}

// Searches the combinations of the current user's company across its customers and returns the one
// used last. A plate that normalizes to nothing, a user without a company and an unknown plate all
// give an empty result, not an error.
QCoro::Task<std::optional<CustomerVehicle>> CustomersRepository::findVehicleByPlate(QString truckPlate)
{
    const QString key = normalizePlateNumber(truckPlate.trimmed());
    if (key.isEmpty())
        co_return std::nullopt;
    auto resolve = resolveCurrentCompanyId(m_client);
    const std::optional<QString> company = co_await std::move(resolve);
    if (!company || company->isEmpty())
        co_return std::nullopt;
    auto read = m_client.from(kVehicles)
                    .select()
                    .eq(QStringLiteral("company_id"), *company)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    if (rows.is_array()) {
        // The query sorts by last use but leaves the plate out, because stored spellings may
        // differ; the first row with the same normalized plate is therefore the latest.
        for (const Json& row : rows) {
            if (normalizePlateNumber(customerText(row, "truck_plate_number")) == key)
                co_return records::fromJson<CustomerVehicle>(row);
        }
    }
    co_return std::nullopt;
}

} // namespace quorvane
