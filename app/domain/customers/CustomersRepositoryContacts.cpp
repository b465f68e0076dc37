// The contact persons and the MOLs of CustomersRepository, and the company a customer's records
// are written for (resolveCustomerCompanyId).

#include "domain/customers/CustomersRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "domain/customers/CustomerAccessScope.h"
#include "domain/customers/CustomerRows.h"
#include "domain/customers/CustomersRepositoryInternal.h"

namespace quorvane {

namespace {
const QString kContractors = QStringLiteral("customer_contractors");
const QString kMols = QStringLiteral("customer_mols");
} // namespace

// The query is built and started before the coroutine waits, so `m_client` is not touched
// afterwards, when the repository may be gone. Contacts without a `last_used_at` come after the
// dated ones, and those marked by deleteContractor are filtered out.
QCoro::Task<QList<CustomerContractor>> CustomersRepository::loadContractors(QString customerId)
{
    auto read = m_client.from(kContractors)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .eq(QStringLiteral("is_deleted"), false)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc().nullsLast())
                    .execute();
    const Json rows = co_await std::move(read);
    co_return records::listFromJson<CustomerContractor>(rows);
}

// Tries three sources in turn and stops at the first that gives a company. A given " c1 " returns
// "c1" without a backend read, while a blank one counts as not given. As a free function it takes
// the client by reference, which must outlive the waits.
QCoro::Task<QString> resolveCustomerCompanyId(BackendClient& client, std::optional<QString> companyId,
    QString customerId)
{
    if (companyId && !companyId->trimmed().isEmpty())
        co_return companyId->trimmed();
    auto read = client.from(customers_repository_detail::kCustomers)
                    .select(QStringLiteral("company_id"))
                    .eq(QStringLiteral("id"), customerId)
                    .maybeSingle()
                    .execute();
    const Json row = co_await std::move(read);
    // An unknown customer gives no object here, and a customer without a company gives empty text.
    // Both fall through to the signed-in user's company.
    if (row.is_object()) {
        if (const QString company = customers_repository_detail::customerText(row, "company_id"); !company.isEmpty())
            co_return company;
    }
    auto resolve = resolveCurrentCompanyId(client);
    const std::optional<QString> own = co_await std::move(resolve);
    // No company is reported as empty text, not as an error. saveContractor turns that into its
    // StateError.
    co_return own.value_or(QString());
}

// Both paths share one set of edited columns. A contact id that is not blank updates that row
// through updateRowWithRevision, and a missing or blank one inserts a new contact. The company is
// resolved first, since both paths need it.
QCoro::Task<CustomerContractor> CustomersRepository::saveContractor(std::optional<QString> companyId,
    std::optional<QString> contactId, QString name, QString customerId, std::optional<QString> email,
    std::optional<QString> phone)
{
    customerId = customerId.trimmed();
    if (customerId.isEmpty())
        throw ArgumentError(QStringLiteral("customerId: A customer is required for a contractor contact"));
    // Taken into the frame before the first wait. The code after it uses these locals and not the
    // members, because the repository may have ended by then.
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    auto resolve = resolveCustomerCompanyId(client, companyId, customerId);
    const QString company = co_await std::move(resolve);
    if (company.isEmpty())
        throw StateError(QStringLiteral("A company context is required to save a contractor contact"));
    // Read once and reused, so a new contact gets the same time in `last_used_at`, `created_at`
    // and `updated_at`.
    const std::string now = clock.now().toUtc().toIsoUtc().toStdString();
    // Holds just the columns an edit may change. Phone and email are set even when the caller gave
    // none, so an edit writes them too instead of skipping them.
    Json row;
    row["contractor_name"] = name.toStdString();
    row["phone_number"] = Json(phone);
    row["email"] = Json(email);
    row["last_used_at"] = now;
    row["updated_at"] = now;
    if (contactId && !contactId->trimmed().isEmpty()) {
        auto update = updateRowWithRevision(client, clock, contactId->trimmed(), kContractors, std::move(row),
            {{QStringLiteral("customer_id"), customerId}, {QStringLiteral("company_id"), company}});
        const Json stored = co_await std::move(update);
        co_return records::fromJson<CustomerContractor>(stored);
    }
    // A new contact also needs its customer and company. `is_deleted` is written explicitly
    // because loadContractors lists rows where it equals false.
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
    auto write = client.from(kContractors).insert(std::move(insert)).select().single().execute();
    const Json stored = co_await std::move(write);
    co_return records::fromJson<CustomerContractor>(stored);
}

// Sets a flag and the update time and keeps the row. loadContractors then no longer returns the
// contact.
QCoro::Task<void> CustomersRepository::deleteContractor(QString contactId)
{
    auto write = m_client.from(kContractors)
                     .update(Json{{"is_deleted", true},
                                  {"updated_at", m_clock.now().toUtc().toIsoUtc().toStdString()}})
                     .eq(QStringLiteral("id"), contactId)
                     .execute();
    co_await std::move(write);
}

// The history has no deleted flag to filter on, unlike the contacts. The MOL used last comes
// first, and rows without a time of use come last.
QCoro::Task<QList<CustomerMol>> CustomersRepository::loadMols(QString customerId)
{
    auto read = m_client.from(kMols)
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .order(QStringLiteral("last_used_at"), RestOrder::desc().nullsLast())
                    .execute();
    const Json rows = co_await std::move(read);
    co_return records::listFromJson<CustomerMol>(rows);
}

// Works in three steps: confirm the customer and its company, insert or refresh the history row,
// then write `current_mol`. The history comes first, so a failure before the last step leaves the
// MOL recorded and the customer's current one as it was. The scope is checked after the waits so
// that a changed account stops the remaining steps.
QCoro::Task<CustomerMol> CustomersRepository::saveCustomerMol(QString customerId, QString mol)
{
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    scope.verifyUnchanged();
    // Reads the customer before anything is written. A deleted customer, or one outside the
    // scope's company when that is known, does not match, and `single()` expects exactly one row.
    RestQuery owner = client.from(customers_repository_detail::kCustomers);
    owner.select(QStringLiteral("company_id")).eq(QStringLiteral("id"), customerId).eq(QStringLiteral("is_deleted"), false);
    if (scope.companyId())
        owner.eq(QStringLiteral("company_id"), *scope.companyId());
    owner.single();
    auto ownerTask = owner.execute();
    const Json customerRow = co_await std::move(ownerTask);
    const QString ownerCompany = customers_repository_detail::customerText(customerRow, "company_id");
    // Empty text is passed as no company, so that ensureSameCompany does not compare against an
    // empty id.
    scope.ensureSameCompany(ownerCompany.isEmpty() ? std::nullopt : std::optional<QString>(ownerCompany));

    // The MOL is looked up as given, without trimming, so "A. B." and "A. B. " are looked up as
    // two different entries.
    auto existingTask = client.from(kMols)
                            .select()
                            .eq(QStringLiteral("customer_id"), customerId)
                            .eq(QStringLiteral("mol"), mol)
                            .execute();
    const Json existing = co_await std::move(existingTask);
    scope.verifyUnchanged();
    const std::string now = clock.now().toUtc().toIsoUtc().toStdString();
    Json stored;
    // A first use inserts a row. A repeated use refreshes the times of the first row found and
    // leaves its `created_at` alone.
    if (!existing.is_array() || existing.empty()) {
        auto insert = client.from(kMols)
                          .insert(Json{{"customer_id", customerId.toStdString()}, {"mol", mol.toStdString()},
                                       {"last_used_at", now}, {"created_at", now}, {"updated_at", now}})
                          .select()
                          .single()
                          .execute();
        stored = co_await std::move(insert);
    } else {
        auto update = client.from(kMols)
                          .update(Json{{"last_used_at", now}, {"updated_at", now}})
                          .eq(QStringLiteral("id"), customers_repository_detail::customerText(existing[0], "id"))
                          .eq(QStringLiteral("customer_id"), customerId)
                          .select()
                          .single()
                          .execute();
        stored = co_await std::move(update);
    }
    scope.verifyUnchanged();

    RestQuery current = client.from(customers_repository_detail::kCustomers);
    // The conditions of the first read are repeated, because the customer may have been deleted
    // since then. Selecting the id gives `single()` a row to expect, so an update that matched
    // nothing does not pass as a success.
    current.update(Json{{"current_mol", mol.toStdString()}})
        .eq(QStringLiteral("id"), customerId)
        .eq(QStringLiteral("is_deleted"), false);
    if (scope.companyId())
        current.eq(QStringLiteral("company_id"), *scope.companyId());
    current.select(QStringLiteral("id")).single();
    auto currentTask = current.execute();
    co_await std::move(currentTask);
    scope.verifyUnchanged();
    // The caller gets the history row, not the customer whose current MOL was changed.
    co_return records::fromJson<CustomerMol>(stored);
}

} // namespace quorvane
