// Loading 10,000 customers of one company through CustomersRepository (ten pages of 1,000 with
// their labels, every encrypted column decrypted and parsed) beside the same ten page reads over
// the bare REST client (no decryption, no parsing), against the local backend. The decryption
// cache is emptied before each cold run. Prints the figures; run by hand:
//   build/app/partners/tests/partners_customer_load_benchmark

#include "core/backend/AuthClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/tests/CustomerSeeding.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvane;
using quorvane::testing::median;
using quorvane::testing::ms;
using quorvane::testing::runTask;

namespace {

constexpr int kCustomers = 10000;
constexpr int kPage = 1000;
constexpr int kRounds = 5;

// The repository's page reads without decryption or parsing.
qsizetype bareRead(BackendClient& client, const QString& companyId)
{
    qsizetype count = 0;
    for (int offset = 0;; offset += kPage) {
        RestQuery query = client.from(u"customers"_qs);
        query.select(u"*,customer_label_assignments(label_id,customer_labels(*))"_qs)
            .eq(u"company_id"_qs, companyId)
            .eq(u"is_deleted"_qs, false)
            .order(u"name"_qs, RestOrder::desc().nullsLast())
            .order(u"id"_qs, RestOrder::desc().nullsLast())
            .range(offset, offset + kPage - 1);
        const Json rows = runTask(query.execute());
        count += qsizetype(rows.size());
        if (qsizetype(rows.size()) < kPage)
            return count;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::AccountSeed seed;
    EncryptionService service;
    FieldEncryption encryption(service);
    auto client = testing::newBackendClient();
    const QString companyId = seed.createCompany(u"Customer Load Benchmark"_qs);
    if (!testing::signInWithCompanyKey(seed, *client, service, companyId, u"customerload"_qs)) {
        std::fprintf(stderr, "no company key\n");
        return 1;
    }
    const double seeding = ms([&] { testing::seedEncryptedCustomers(encryption, *client, companyId, kCustomers, kPage); });
    std::printf("seeded %d customers (6 encrypted columns each) in %.0f ms\n", kCustomers, seeding);

    CustomersRepository repository(*client, encryption, testing::systemClock());
    std::vector<double> bare, cold, warm;
    qsizetype loaded = 0, read = 0;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(ms([&] { read = bareRead(*client, companyId); }));
        service.cache().clear();
        cold.push_back(ms([&] { loaded = runTask(repository.loadCustomers()).size(); }));
        warm.push_back(ms([&] { loaded = runTask(repository.loadCustomers()).size(); }));
    }
    std::printf("rows: repository %lld, bare %lld\n", qlonglong(loaded), qlonglong(read));
    std::printf("bare REST read (10 pages, no decryption)  median %8.1f ms\n", median(bare));
    std::printf("loadCustomers, decryption cache empty     median %8.1f ms\n", median(cold));
    std::printf("loadCustomers, decryption cache warm      median %8.1f ms\n", median(warm));
    return loaded == kCustomers && read == kCustomers ? 0 : 1;
}
