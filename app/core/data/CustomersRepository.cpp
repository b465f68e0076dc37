#include "core/data/CustomersRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/data/CustomerAccessScope.h"
#include "core/data/CustomerRows.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

QCoro::Task<QList<Customer>> CustomersRepository::loadCustomers()
{
    const CustomerAccessScope keyScope = CustomerAccessScope::capture(m_client);
    co_await ensureCustomerEncryptionReady(m_loader);
    keyScope.verifyUnchanged(true);

    CustomerAccessScope scope = CustomerAccessScope::capture(m_client);
    if (!scope.companyId()) {
        scope.setCompanyId(co_await resolveCurrentCompanyId(m_client));
        scope.verifyUnchanged();
        if (!scope.companyId())
            throw StateError(QStringLiteral("Customer access requires a company"));
    }
    const QString companyId = *scope.companyId();
    QList<Customer> customers;
    for (qint64 offset = 0;; offset += kCustomerPageSize) {
        scope.verifyUnchanged();
        RestQuery query = m_client.from(QStringLiteral("customers"));
        query.select(QStringLiteral("*,customer_label_assignments(label_id,customer_labels(*))"))
            .eq(QStringLiteral("is_deleted"), false)
            .eq(QStringLiteral("company_id"), companyId)
            .order(QStringLiteral("name"), RestOrder::desc().nullsLast())
            .order(QStringLiteral("id"), RestOrder::desc().nullsLast())
            .range(offset, offset + kCustomerPageSize - 1);
        Json rows = co_await query.execute();
        scope.verifyUnchanged();
        if (!rows.is_array())
            break;
        const qint64 count = qint64(rows.size());
        for (Json& row : rows)
            customers.append(
                customerFromRow(FieldEncryption::decryptRecordFieldsNow(std::move(row), customerEncryptedFieldSchema())));
        if (count < kCustomerPageSize)
            break;
    }
    co_return customers;
}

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

} // namespace quorvane
