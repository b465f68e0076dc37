// The customer register's reads and saves while their account ends, against the real local
// backend: each one's answer is held until the account's container (and the customers repository
// in it) is gone, then let go. The caller gets the answer or OwnerGoneError and nothing of the
// ended repository is read on the way (the sanitizer build tells).

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "partners/tests/CustomerDataFixture.h"
#include "testing/TestSupport.h"

#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::awaited;
using testing::CustomerDataTest;
using testing::runTask;

class CustomerAccountEndDataTest : public CustomerDataTest {
protected:
    // A member of the company signed in on a client whose answers a case holds, with the
    // company's key in an encryption of its own; the account's customers repository on it.
    void open()
    {
        account.reset();
        app.reset();
        held = std::make_unique<testing::HeldRequests>();
        own = testing::newBackendClient(held->http());
        signIn(*own, companyId);
        ASSERT_TRUE(testing::loadCompanyKey(*own, ownEncryption.service));
        app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*own), ownEncryption.override()}, testing::systemClock());
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{overrideCustomersRepository()});
    }

    QString endWhileWaiting(const testing::HeldRequest& request,
        const std::function<QCoro::Task<QString>(CustomersRepository&)>& call)
    {
        CustomersRepository& repository = account->read(customersRepositoryProvider);
        return held->endWhileHeld(request, [&] { return call(repository); }, [this] { account.reset(); });
    }

    testing::TestEncryption ownEncryption;
    std::unique_ptr<testing::HeldRequests> held;
    std::unique_ptr<BackendClient> own;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

// Each read or save waits for an answer the test holds until the account ended: the list, one
// customer and a save finish on what they took into their frame and answer; a search and a match,
// which would read their customers on through the ended repository, end with OwnerGoneError; a
// MOL and a vehicle use finish their writes through the client they took.
TEST_F(CustomerAccountEndDataTest, ACallWhoseAccountEndedWhileItWaitedAnswersOrEndsWithOwnerGone)
{
    const Customer stored = runTask(CustomersRepository(*client, encryption.fields, testing::systemClock())
                                        .createCustomer(customer(u"Held Trans"_qs)));
    CustomerSearch search;
    search.text = u"Held"_qs;
    const testing::HeldCallCase<CustomersRepository> cases[] = {
        {"the list", {"GET", u"/rest/v1/customers"_qs, u"order=name"_qs},
            [](CustomersRepository& r) { return awaited(r.loadCustomers()); }, u"answered"_qs},
        {"one customer", {"GET", u"/rest/v1/customers"_qs, u"id=eq."_qs},
            [&](CustomersRepository& r) { return awaited(r.getCustomer(stored.id)); }, u"answered"_qs},
        {"a save", {"POST", u"/rest/v1/customers"_qs},
            [&](CustomersRepository& r) { return awaited(r.createCustomer(customer(u"Saved Late"_qs))); },
            u"answered"_qs},
        {"a search", {{}, u"/rest/v1/rpc/search_customer_candidates"_qs},
            [&](CustomersRepository& r) { return awaited(r.searchCustomers(search, std::nullopt, 20)); },
            u"gone"_qs},
        {"a match", {{}, u"/rest/v1/rpc/match_customer_candidates"_qs},
            [](CustomersRepository& r) { return awaited(r.matchCandidates(CustomerMatchKeys{.names = {u"Held Trans"_qs}})); },
            u"gone"_qs},
        {"a MOL", {"GET", u"/rest/v1/customer_mols"_qs},
            [&](CustomersRepository& r) { return awaited(r.saveCustomerMol(stored.id, u"Иван Петров"_qs)); },
            u"answered"_qs},
        {"a vehicle use", {"GET", u"/rest/v1/customer_vehicles"_qs},
            [&](CustomersRepository& r) {
                CustomersRepository::VehicleUse use;
                use.companyId = companyId;
                use.customerId = stored.id;
                use.truckPlate = u"CA 1234 AB"_qs;
                use.usedAt = testing::systemClock().now();
                return awaited(r.recordVehicleUse(std::move(use)));
            },
            u"answered"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        EXPECT_EQ(endWhileWaiting(c.held, c.call), c.ended);
    }
    // What the ended account's writes did through their client stays written.
    const Json company = Json::array({companyId.toStdString()});
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customers where company_id = $1 and name = 'Saved Late'"_qs, company),
        u"1"_qs);
    EXPECT_EQ(seed.value(u"select current_mol from public.customers where id = $1"_qs, Json::array({stored.id.toStdString()})),
        u"Иван Петров"_qs);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_vehicles where customer_id = $1"_qs,
                  Json::array({stored.id.toStdString()})),
        u"1"_qs);
}

} // namespace
} // namespace quorvane
