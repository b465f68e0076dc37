// The fill-in of the customers' search tokens, as the customer list starts it
// (CustomerSearchTokenBackfill), over a company of 10,000 and one of 100,000 customers, each of
// their encrypted columns a real envelope of its own. Each round starts with no tokens
// kept and the decryption cache empty. Beside it, the floor of the fill-in's reads: every page of
// the customers without tokens read over bare libpq as the same user. Prints the figures; run by
// hand:
//   build/app/partners/tests/partners_customer_token_fill_benchmark [10000 | 100000 ...]
// QUORVANE_BENCH_ROUNDS sets the rounds at each size (2 unless set).

#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenFill.h"
#include "core/tests/auth/BenchAccounts.h"
#include "core/tests/auth/TokenFillRounds.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"
#include "partners/tests/CustomerSeeding.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

using namespace quorvane;

namespace {

// Every page of the customers without tokens, as the fill-in reads them, over libpq; answers how
// many were read.
qsizetype bareReads(backend::PgConnection& db, const QString& companyId)
{
    qsizetype read = 0;
    QString after;
    for (;;) {
        backend::PgParams p;
        const QByteArray company = p.add(companyId);
        const QByteArray from = after.isEmpty() ? QByteArray("NULL") : p.add(after);
        const backend::PgResult page = db.exec("SELECT * FROM public.get_customer_search_token_sources(" + company
                + "::uuid, " + from + "::uuid, 1000)", p);
        if (page.rows() == 0)
            return read;
        read += page.rows();
        after = page.text(page.rows() - 1, 0);
        if (page.rows() < 1000)
            return read;
    }
}

bool benchAt(int count, int rounds)
{
    testing::BenchCompany bench;
    if (!bench.start(u"Customer Token Fill %1"_qs.arg(count), u"customerfill%1"_qs.arg(count), u"Fill"_qs))
        return false;
    const double seeding = testing::ms([&] { testing::seedEncryptedCustomers(bench.encryption, *bench.client, bench.companyId, count); });
    {
        auto db = testing::accountBackend().superuser();
        db->exec("VACUUM (ANALYZE) public.customers");
    }
    std::printf("\n%d customers: seeded in %.0f ms\n", count, seeding);
    const auto forgetTokens = [&] {
        auto db = testing::accountBackend().superuser();
        backend::PgParams p;
        db->exec("DELETE FROM app.customer_search_tokens WHERE company_id = " + p.add(bench.companyId) + "::uuid", p);
        db->exec("VACUUM (ANALYZE) app.customer_search_tokens");
        db->exec("VACUUM (ANALYZE) app.customer_search_token_gaps");
    };
    const testing::TokenFillRounds figures = testing::timeTokenFill(bench, rounds, forgetTokens,
        [&] { return bareReads(bench.bare(), bench.companyId); },
        [&](const std::function<void(SearchTokenFillRuns&)>& watch) {
            CustomersRepository repository(*bench.client, bench.encryption, testing::systemClock());
            CustomerSearchTokenBackfill backfill(repository);
            watch(backfill.runs());
            return testing::runTask(backfill.run(), std::chrono::minutes(30));
        });
    testing::printTokenFill("CustomerSearchTokenBackfill", "customers", figures);
    return figures.filled == count;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return testing::runTokenFillSizes(argc, argv, benchAt);
}
