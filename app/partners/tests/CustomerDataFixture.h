#pragma once

// The customer register's test fixture: a company and a member of it signed in against the real
// local backend with the company's key loaded, rows inserted through a client, a customer to save
// and the text of a call's failure.

#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/Json.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/catalogue/CustomerRecords.h"
#include "testing/RunTask.h"

#include <exception>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace quorvane::testing {

class CustomerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Register Transport"_qs);
        userId = signIn(*client, companyId);
        ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
    }

    QString signIn(BackendClient& c, const QString& company)
    {
        return seed.signInMember(c, company, u"register"_qs, u"Register"_qs);
    }

    Json insert(BackendClient& c, const QString& table, Json row)
    {
        return runTask(c.from(table).insert(std::move(row)).select(u"*"_qs).single().execute());
    }
    QString insertId(const QString& table, Json row)
    {
        return QString::fromStdString(insert(*client, table, std::move(row))["id"].get<std::string>());
    }

    Customer customer(const QString& name)
    {
        Customer c;
        c.id = u"temp"_qs;
        c.name = name;
        c.email = u"office@example.bg"_qs;
        c.vatNumber = u"BG123456789"_qs;
        c.eik = u"123456789"_qs;
        c.address = u"ул. Шипка 12, София"_qs;
        c.iban = u"BG80BNBG96611020345678"_qs;
        return c;
    }

    // A backend failure's text, or empty when the call succeeded.
    template<typename Call>
    std::string failure(Call&& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    QString userId;
};

} // namespace quorvane::testing
