#pragma once

// Many encrypted customers of one company written straight to the local backend, a page of rows
// per insert, for the benchmarks that need a full customer list.

#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "domain/customers/CustomerRows.h"
#include "testing/RunTask.h"

#include <QString>

namespace quorvane::testing {

// A member of `companyId` signed in on `client`, with the company key loaded into `service`;
// false when no key could be loaded.
inline bool signInWithCompanyKey(AccountSeed& seed, BackendClient& client, EncryptionService& service,
    const QString& companyId, const QString& emailTag)
{
    QString userId;
    return signInMemberWithCompanyKey(seed, client, service, companyId, emailTag, userId, QStringLiteral("Bench"));
}

// Customer i is "Транс Логистик i ЕООД" with VAT BG(100000000 + i) and EIK (100000000 + i).
inline void seedEncryptedCustomers(const FieldEncryption& encryption, BackendClient& client, const QString& companyId,
    int count, int page = 1000)
{
    const auto columns = customerEncryptedFieldSchema().topLevelFields();
    for (int start = 0; start < count; start += page) {
        Json rows = Json::array();
        for (int i = start; i < std::min(count, start + page); ++i) {
            Json row{{"company_id", companyId.toStdString()},
                {"name", QStringLiteral("Транс Логистик %1 ЕООД").arg(i).toStdString()},
                {"email", QStringLiteral("office%1@example.bg").arg(i).toStdString()},
                {"phone_number", QStringLiteral("+359 88 %1").arg(1000000 + i).toStdString()},
                {"vat_number", QStringLiteral("BG%1").arg(100000000 + i).toStdString()},
                {"eik", QString::number(100000000 + i).toStdString()},
                {"address", QStringLiteral("ул. Шипка %1, София").arg(i).toStdString()},
                {"iban", QStringLiteral("BG80BNBG9661102%1").arg(1000000 + i).toStdString()}};
            rows.push_back(encryption.encryptFieldsNow(std::move(row), columns));
        }
        runTask(client.from(QStringLiteral("customers")).insert(std::move(rows)).execute());
    }
}

} // namespace quorvane::testing
