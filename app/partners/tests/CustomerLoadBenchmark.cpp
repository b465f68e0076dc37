// Loading 10,000 customers of one company through CustomersRepository (ten pages of 1,000 with
// their labels, every encrypted column decrypted and parsed) beside the same ten page reads over
// the bare REST client (no decryption, no parsing), against the local backend. The decryption
// cache is emptied before each cold run. Then the two searches typed over them: the customer
// list's (the list loaded, then filtered in memory) and the stop's saved places (50,000 of them,
// the company's ten most used holding the text) beside its statement over bare libpq as the same
// user. Prints the figures; run by hand:
//   build/app/partners/tests/partners_customer_load_benchmark

#include "core/backend/AuthClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "core/encryption/SearchTokenKey.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerListPages.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/tests/CustomerSeeding.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvane;

namespace {

// The exit code depends on this number: main returns 0 only if the last repository load and the
// last bare read both come to exactly 10,000 rows.
constexpr int kCustomers = 10000;
constexpr int kPage = 1000;
constexpr int kRounds = 5;

// The repository's page reads without decryption or parsing.
qsizetype bareRead(BackendClient& client, const QString& companyId)
{
    // Offsets run 0, 1000, 2000 and so on until a page comes back short. With 10,000 customers the
    // pages at 0 to 9000 are all full, so it takes one more read, at offset 10000 and empty, to
    // end the loop.
    qsizetype count = 0;
    for (int offset = 0;; offset += kPage) {
        RestQuery query = client.from(u"customers"_qs);
        // Names can repeat, so id is the second sort key. Without it, rows with equal names could
        // change places between two page reads and be counted twice or missed. The range includes
        // both ends, hence the minus one: the first page is rows 0 to 999.
        query.select(u"*,customer_label_assignments(label_id,customer_labels(*))"_qs)
            .eq(u"company_id"_qs, companyId)
            .eq(u"is_deleted"_qs, false)
            .order(u"name"_qs, RestOrder::desc().nullsLast())
            .order(u"id"_qs, RestOrder::desc().nullsLast())
            .range(offset, offset + kPage - 1);
        const Json rows = testing::runTask(query.execute());
        count += qsizetype(rows.size());
        if (qsizetype(rows.size()) < kPage)
            return count;
    }
}

// The paged search of a company of `count` customers: their tokens filled in, then the first page
// of the list and of three typed searches read cold through the repository, beside the same two
// statements (the candidates, then the rows by id) over bare libpq as the same user. Before the
// fill-in, the list search read every customer and filtered in the client (above).
bool benchPagedSearch(testing::AccountSeed& seed, BackendClient& client, EncryptionService& service,
    FieldEncryption& encryption, backend::PgConnection& bareDb, int count)
{
    // The count goes into the company's name and the account's name, so the runs for 10,000 and
    // 100,000 customers stay apart.
    const QString companyId = seed.createCompany(u"Customer Search Benchmark %1"_qs.arg(count));
    if (!testing::signInWithCompanyKey(seed, client, service, companyId, u"customersearch%1"_qs.arg(count)))
        return false;
    {
        // The connection is shared between calls, so each call points it at a member of its own
        // new company. The last argument, false, makes the setting last for the session and not
        // just the current transaction, so the timed statements further down still run under it.
        // The looked-up id is dereferenced unchecked, so the company must have a member by now.
        backend::PgParams p;
        bareDb.exec("SELECT set_config('request.jwt.claim.sub', " + p.add(*seed.value(
                        u"select user_id::text from public.company_members where company_id = $1 limit 1"_qs,
                        nlohmann::json::array({companyId.toStdString()}))) + ", false)", p);
    }
    const double seeding = testing::ms([&] { testing::seedEncryptedCustomers(encryption, client, companyId, count, kPage); });
    {
        // Thousands of rows have just been inserted. Fresh planner statistics keep the timed reads
        // from being planned on old row estimates. VACUUM can't run inside a transaction block, so
        // these statements must go out on their own.
        auto db = testing::accountBackend().superuser();
        db->exec("VACUUM (ANALYZE) public.customers");
    }
    CustomersRepository repository(client, encryption, testing::systemClock());
    CustomerSearchTokenBackfill backfill(repository);
    int filled = 0;
    // The fill-in goes through all the customers seeded above, so it gets a limit of 30 minutes.
    // The count it returns is only printed.
    const double filling = testing::ms([&] { filled = testing::runTask(backfill.run(), std::chrono::minutes(30)); });
    {
        // This has to follow the fill-in, so that the statistics cover the tokens it wrote.
        auto db = testing::accountBackend().superuser();
        db->exec("VACUUM (ANALYZE) app.customer_search_tokens");
    }
    std::printf("\n%d customers: seeded in %.0f ms; fill-in of the search tokens (CustomerSearchTokenBackfill) %.0f ms for %d\n",
        count, seeding, filling, filled);
    // The libpq side turns the typed text into tokens itself, so it needs the company's own token
    // key. Without one there is nothing to compare and the run counts as failed.
    const std::optional<QByteArray> key = companySearchTokenKey(service, companyId);
    if (!key)
        return false;
    SearchTokenHasher hasher(*key);
    // The VAT number follows the seeding's numbering, 100000000 plus the customer's number, so it
    // points at customer 4321, the same number as in the search by name. Both sizes of company
    // reach that number.
    const QList<std::pair<const char*, QString>> searches{{"the list (no text)", QString()},
        {"by name", u"Логистик 4321 "_qs}, {"by VAT number", u"BG100004321"_qs}, {"no match", u"Витоша"_qs},
        {"no match, two letters", u"ъщ"_qs}};
    for (const auto& [what, text] : searches) {
        std::vector<double> repo, bare;
        qsizetype shown = 0;
        for (int round = 0; round < kRounds; ++round) {
            // The cache is emptied outside the timed part, so the clearing itself doesn't count.
            // The repository is also built anew in each round, so nothing an earlier instance held
            // can shorten the read.
            service.cache().clear();
            CustomerSearch search;
            search.text = text;
            repo.push_back(testing::ms([&] {
                CustomersRepository own(client, encryption, testing::systemClock());
                // This page size is the customer list's own constant, not the 1,000 declared at
                // the top for seeding and bare reads.
                shown = testing::runTask(own.searchCustomers(search, std::nullopt, CustomerListPages::kPage)).customers.size();
            }));
            // The name text is a structured binding, which a lambda can't capture directly before
            // C++20, so it is copied into a capture of its own.
            bare.push_back(testing::ms([&, text = text] {
                backend::PgParams p;
                const QByteArray company = p.add(companyId);
                // Text that yields no query tokens leaves the SQL word NULL here instead of a
                // parameter. Otherwise the tokens become one array literal: 12 and 34 give
                // {12,34}.
                QByteArray tokens = "NULL";
                if (const auto query = customerQueryTokens(hasher, text.trimmed())) {
                    QStringList list;
                    for (const qint32 token : *query)
                        list << QString::number(token);
                    tokens = p.add(u'{' + list.join(u',') + u'}');
                }
                // One id more than a page is asked for, the usual way to learn whether another
                // page follows without counting all the matches.
                const backend::PgResult ids = bareDb.exec("SELECT id FROM public.search_customer_candidates(" + company
                        + "::uuid, " + tokens + "::integer[], NULL, false, NULL, NULL, "
                        + QByteArray::number(CustomerListPages::kPage + 1) + ")", p);
                QStringList idList;
                for (int row = 0; row < ids.rows(); ++row)
                    idList << ids.text(row, 0);
                // Parameters are numbered per statement, so the second one starts its own set.
                backend::PgParams q;
                // The labels come as one JSON array per customer, null where there are none. A
                // search with no match sends the empty array {}, which ANY matches with nothing,
                // so the statement still runs and is timed but returns no rows.
                bareDb.exec("SELECT c.*, (SELECT json_agg(json_build_object('label_id', a.label_id, 'customer_labels', to_json(l))) "
                            "FROM public.customer_label_assignments a JOIN public.customer_labels l ON l.id = a.label_id "
                            "WHERE a.customer_id = c.id) FROM public.customers c WHERE c.company_id = " + q.add(companyId)
                                + "::uuid AND NOT c.is_deleted AND c.id = ANY (" + q.add(u'{' + idList.join(u',') + u'}') + "::uuid[])",
                    q);
            }));
        }
        std::printf("first page, %-22s median %7.1f ms, libpq %7.1f ms  (%lld shown)\n", what, testing::median(repo), testing::median(bare),
            qlonglong(shown));
    }
    // False means that the sign-in or the token key failed. The timings are only printed and never
    // decide the result.
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    if (!bench.start(u"Customer Load Benchmark"_qs, u"customerload"_qs, u"Bench"_qs))
        return 1;
    const double seeding = testing::ms([&] { testing::seedEncryptedCustomers(bench.encryption, *bench.client, bench.companyId, kCustomers, kPage); });
    std::printf("seeded %d customers (6 encrypted columns each) in %.0f ms\n", kCustomers, seeding);

    CustomersRepository repository(*bench.client, bench.encryption, testing::systemClock());
    std::vector<double> bare, cold, warm;
    qsizetype loaded = 0, read = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The order within a round matters. The warm load finds a filled cache only because the
        // cold load just before it decrypted the same customers, and the cold one is cold only
        // because of the clear between it and the bare read.
        bare.push_back(testing::ms([&] { read = bareRead(*bench.client, bench.companyId); }));
        bench.service.cache().clear();
        cold.push_back(testing::ms([&] { loaded = testing::runTask(repository.loadCustomers()).size(); }));
        warm.push_back(testing::ms([&] { loaded = testing::runTask(repository.loadCustomers()).size(); }));
    }
    // The machine's load is printed beside the figures, so that a run on a busy machine can be
    // told apart.
    std::printf("load averages: %s\n", testing::loadAverages().constData());
    std::printf("rows: repository %lld, bare %lld\n", qlonglong(loaded), qlonglong(read));
    std::printf("bare REST read (10 pages, no decryption)  median %8.1f ms\n", testing::median(bare));
    std::printf("loadCustomers, decryption cache empty     median %8.1f ms\n", testing::median(cold));
    std::printf("loadCustomers, decryption cache warm      median %8.1f ms\n", testing::median(warm));

    // The customer list's search: the list read, then filtered in memory, as the screen does.
    std::vector<double> listSearch;
    qsizetype shown = 0;
    for (int round = 0; round < kRounds; ++round) {
        bench.service.cache().clear();
        listSearch.push_back(testing::ms([&] {
            CustomersRepository own(*bench.client, bench.encryption, testing::systemClock());
            shown = filterCustomersBySearch(testing::runTask(own.loadCustomers()), u"логистик 99"_qs).size();
        }));
    }
    std::printf("customer list search, cold (load + filter)  median %8.1f ms  (%lld shown)\n", testing::median(listSearch),
        qlonglong(shown));

    // Five saved places for each customer, as the work orders' stops leave them.
    {
        auto db = testing::accountBackend().superuser();
        backend::PgParams p;
        const QByteArray company = p.add(bench.companyId);
        // In this mode PostgreSQL skips ordinary triggers and foreign key checks, which would
        // otherwise run for each of the 50,000 rows. Setting it takes elevated rights, hence the
        // superuser connection.
        db->exec("SET session_replication_role = replica");
        // The row number n makes each address distinct and spreads the usage counts over 1 to 40:
        // row 43210 gets 1 + 43210 % 40 = 11. Each count is shared by many rows, so the order by
        // usage leaves ties.
        db->exec(R"(INSERT INTO public.customer_saved_addresses (customer_id, company_id, address, usage_count, last_used_at)
SELECT c.id, c.company_id, 'ул. Шипка ' || (row_number() OVER ()) || ', София ' || k, 1 + (row_number() OVER ()) % 40,
  now() - (row_number() OVER ()) * interval '1 minute'
FROM public.customers AS c, generate_series(1, 5) AS k WHERE c.company_id = )" + company + "::uuid", p);
        db->exec("SET session_replication_role = origin");
        db->exec("VACUUM (ANALYZE) public.customer_saved_addresses");
    }
    backend::PgConnection& bareDb = bench.bare();
    // "Шипка 1" fits every number that begins with 1, which is 1 + 10 + 100 + 1,000 + 10,000 =
    // 11,111 of the 50,000 places. The comma in "Шипка 43210," closes the number, so just one
    // place fits.
    const QList<std::pair<const char*, QString>> places{{"a street many places share", u"Шипка 1"_qs}, {"one place", u"Шипка 43210,"_qs},
        {"no place", u"Витоша"_qs}};
    for (const auto& [what, text] : places) {
        std::vector<double> repo, bareTimes;
        qsizetype found = 0;
        for (int round = 0; round < kRounds; ++round) {
            repo.push_back(testing::ms([&, text = text] {
                CustomersRepository own(*bench.client, bench.encryption, testing::systemClock());
                found = testing::runTask(own.searchSavedAddresses(std::nullopt, text, bench.companyId)).size();
            }));
            bareTimes.push_back(testing::ms([&, text = text] {
                backend::PgParams p;
                // ILIKE ignores case and finds the text anywhere in the address. It would read %
                // and _ as wildcards, but the three texts hold neither.
                bareDb.exec("SELECT * FROM public.customer_saved_addresses WHERE company_id = " + p.add(bench.companyId)
                                + "::uuid AND address ILIKE " + p.add(u'%' + text + u'%') + " ORDER BY usage_count DESC LIMIT 10",
                    p);
            }));
        }
        std::printf("saved places search, %-28s median %8.1f ms, libpq %8.1f ms  (%lld found)\n", what, testing::median(repo),
            testing::median(bareTimes), qlonglong(found));
    }
    // These runs come last because they sign the client in to another company and change the user
    // of the bare connection, after which reads of the first company would no longer run as its
    // member. If the smaller size fails, the larger one is not started.
    const bool searched = benchPagedSearch(bench.seed, *bench.client, bench.service, bench.encryption, bareDb, 10000)
        && benchPagedSearch(bench.seed, *bench.client, bench.service, bench.encryption, bareDb, 100000);
    return loaded == kCustomers && read == kCustomers && searched ? 0 : 1;
}
