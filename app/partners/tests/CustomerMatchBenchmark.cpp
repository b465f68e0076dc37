// The register's matchers at 10,000 and 100,000 customers of one company, against the local
// backend, with the customers' search tokens filled in: a party matched as an invoice's client is
// (name, VAT number, EIK, e-mail) and the transport dashboard's chosen customers with their
// namesakes, each read cold the old way (every customer, then the rule in the client), through
// the lookup (CustomersRepository::matchCandidates, customersByIds), and beside the lookup's
// statements over bare libpq as the same user. Prints the figures; run by hand:
//   build/app/partners/tests/partners_customer_match_benchmark

#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "core/encryption/SearchTokenKey.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerMatching.h"
#include "partners/api/TransportDashboardScope.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"
#include "partners/tests/CustomerSeeding.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace quorvane;

namespace {

constexpr int kRounds = 5;

// Items are joined without quoting or escaping, so they must not hold commas, braces, quotes or
// spaces. Token numbers and ids meet this. An empty list gives {}, a valid empty array.
QByteArray arrayLiteral(const QStringList& items)
{
    return (u'{' + items.join(u',') + u'}').toUtf8();
}

// The lookup's two statements over libpq: the candidates of `tokens`, then their rows with labels.
qsizetype bareLookup(backend::PgConnection& db, const QString& companyId, const std::vector<qint32>& tokens,
    const QStringList& extraIds)
{
    QStringList list;
    for (const qint32 token : tokens)
        list << QString::number(token);
    backend::PgParams p;
    const QByteArray company = p.add(companyId);
    const backend::PgResult ids = db.exec("SELECT id FROM public.match_customer_candidates(" + company + "::uuid, "
            + p.add(QString::fromUtf8(arrayLiteral(list))) + "::integer[], true)", p);
    // An id may be both in extraIds and among the candidates. That does no harm, since ANY returns
    // a row once however often its id is listed.
    QStringList idList = extraIds;
    for (int row = 0; row < ids.rows(); ++row)
        idList << ids.text(row, 0);
    backend::PgParams q;
    // There is no condition on is_deleted, so deleted customers among the ids are counted too.
    const backend::PgResult rows = db.exec("SELECT c.*, (SELECT json_agg(json_build_object('label_id', a.label_id, 'customer_labels', to_json(l))) "
                "FROM public.customer_label_assignments a JOIN public.customer_labels l ON l.id = a.label_id "
                "WHERE a.customer_id = c.id) FROM public.customers c WHERE c.company_id = " + q.add(companyId)
                    + "::uuid AND c.id = ANY (" + q.add(QString::fromUtf8(arrayLiteral(idList))) + "::uuid[])",
        q);
    return rows.rows();
}

bool benchMatches(int count)
{
    testing::BenchCompany bench;
    if (!bench.start(u"Customer Match Benchmark %1"_qs.arg(count), u"customermatch%1"_qs.arg(count), u"Bench"_qs))
        return false;
    const double seeding = testing::ms([&] { testing::seedEncryptedCustomers(bench.encryption, *bench.client, bench.companyId, count); });
    CustomersRepository repository(*bench.client, bench.encryption, testing::systemClock());
    CustomerSearchTokenBackfill backfill(repository);
    int filled = 0;
    const double filling = testing::ms([&] { filled = testing::runTask(backfill.run(), std::chrono::minutes(30)); });
    {
        // Seeding and fill-in have just written in bulk, so the statistics are refreshed before
        // anything is timed.
        auto db = testing::accountBackend().superuser();
        db->exec("VACUUM (ANALYZE) public.customers");
        db->exec("VACUUM (ANALYZE) app.customer_search_tokens");
        db->exec("VACUUM (ANALYZE) app.customer_search_token_gaps");
    }
    std::printf("\n%d customers: seeded in %.0f ms; tokens filled in %.0f ms for %d; load averages %s\n", count, seeding,
        filling, filled, testing::loadAverages().constData());
    const std::optional<QByteArray> key = companySearchTokenKey(bench.service, bench.companyId);
    if (!key)
        return false;
    SearchTokenHasher hasher(*key);
    // This picks a customer past the middle of the register: 5,321 of 10,000, or 50,321 of
    // 100,000. It and n + 7, used for the dashboard, must both be among the seeded customers,
    // because their ids are looked up by name and dereferenced.
    const int n = count / 2 + 321;
    // The party is written differently from the stored customer: the name ends in ООД where the
    // register, as queried below, has ЕООД, and the VAT number has a space after BG. Comparing the
    // names as plain text would therefore not find it.
    const CustomerMatchQuery party{.name = u"Транс Логистик %1 ООД"_qs.arg(n), .eik = QString::number(100000000 + n),
        .vatNumber = u"BG %1"_qs.arg(100000000 + n), .email = u"office%1@example.bg"_qs.arg(n)};
    // A round of the old way loads and decrypts every customer, so above 10,000 it gets three
    // rounds instead of five, still enough for a median.
    const int oldRounds = count > 10000 ? 3 : kRounds;

    // The invoice's client.
    std::optional<Customer> before, after;
    const std::vector<double> whole = bench.coldTimes(oldRounds, [&] {
        CustomersRepository own(*bench.client, bench.encryption, testing::systemClock());
        // The same rule picks the winner on both sides. Only the customers handed to it differ,
        // all of them here and the looked-up candidates below, so a different result means that
        // the lookup missed someone.
        before = findBestCustomerMatch(party, testing::runTask(own.loadCustomers(true), std::chrono::minutes(5)));
    });
    const std::vector<double> looked = bench.coldTimes(kRounds, [&] {
        CustomersRepository own(*bench.client, bench.encryption, testing::systemClock());
        after = findBestCustomerMatch(party, testing::runTask(own.matchCandidates(customerMatchKeys(party), true)));
    });
    // The tokens are worked out before the clock starts, so the libpq figure holds the two
    // statements and the building of their parameters, but no hashing.
    const std::vector<qint32> partyTokens = customerMatchQueryTokens(customerMatchKeys(party), hasher);
    qsizetype bareRows = 0;
    // The bare statements leave encrypted columns as they are and don't touch the decryption
    // cache, so there is nothing to reset between rounds and the last step is empty.
    const std::vector<double> bare = testing::timesOf(kRounds, [&] { bareRows = bareLookup(bench.bare(), bench.companyId, partyTokens, {}); }, [] {});
    std::printf("invoice client match: every customer + rule %8.1f ms, lookup %6.1f ms, libpq %6.1f ms  (%s / %s, %lld rows)\n",
        testing::median(whole), testing::median(looked), testing::median(bare), before ? qPrintable(before->name) : "none",
        after ? qPrintable(after->name) : "none", qlonglong(bareRows));

    // The transport dashboard's two chosen customers and their namesakes.
    const QList<Customer> some = testing::runTask(repository.customersByIds(
        {*bench.seed.value(u"select id::text from public.customers where company_id = $1 and name = $2"_qs,
             nlohmann::json::array({bench.companyId.toStdString(), u"Транс Логистик %1 ЕООД"_qs.arg(n).toStdString()})),
         *bench.seed.value(u"select id::text from public.customers where company_id = $1 and name = $2"_qs,
             nlohmann::json::array({bench.companyId.toStdString(), u"Транс Логистик %1 ЕООД"_qs.arg(n + 7).toStdString()}))}));
    QSet<QString> chosen;
    QStringList chosenIds;
    // Only the names are filled in, so the candidates are looked up by name alone, without VAT
    // number, EIK or e-mail.
    CustomerMatchKeys names;
    for (const Customer& c : some) {
        chosen.insert(c.id);
        chosenIds << c.id;
        names.names << c.name;
    }
    QSet<QString> wholeScope, lookedScope;
    const std::vector<double> dashWhole = bench.coldTimes(oldRounds, [&] {
        CustomersRepository own(*bench.client, bench.encryption, testing::systemClock());
        wholeScope = expandDashboardCustomerSelection(testing::runTask(own.loadCustomers(), std::chrono::minutes(5)), chosen);
    });
    const std::vector<double> dashLooked = bench.coldTimes(kRounds, [&] {
        CustomersRepository own(*bench.client, bench.encryption, testing::systemClock());
        // The chosen customers are read by id, so they are present whatever the name lookup
        // returns. One that comes back from both reads is in the list twice, but the scope is a
        // set and holds it once.
        QList<Customer> read = testing::runTask(own.customersByIds(chosenIds));
        read.append(testing::runTask(own.matchCandidates(names)));
        lookedScope = expandDashboardCustomerSelection(read, chosen);
    });
    const std::vector<qint32> nameTokens = customerMatchQueryTokens(names, hasher);
    // The chosen ids go in as extra ids, so the second statement reads the chosen customers and
    // their namesakes together. This overwrites bareRows, whose earlier value is already printed.
    const std::vector<double> dashBare =
        testing::timesOf(kRounds, [&] { bareRows = bareLookup(bench.bare(), bench.companyId, nameTokens, chosenIds); }, [] {});
    std::printf("dashboard's chosen customers: every customer %8.1f ms, by ids and names %6.1f ms, libpq %6.1f ms  (%lld / %lld in scope)\n",
        testing::median(dashWhole), testing::median(dashLooked), testing::median(dashBare), qlonglong(wholeScope.size()),
        qlonglong(lookedScope.size()));
    // The benchmark doubles as a check: it passes only if both ways found a client, it is the same
    // one, and both scopes hold the same ids. The first two tests must come first, as they guard
    // the dereferences after them.
    return before && after && before->id == after->id && wholeScope == lookedScope;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With an argument, only that many customers.
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    // atoi gives 0 for text that isn't a number, so such an argument runs both sizes, as no
    // argument does. The 100,000 run starts only if the 10,000 run passed.
    const bool ok = only > 0 ? benchMatches(only) : benchMatches(10000) && benchMatches(100000);
    return ok ? 0 : 1;
}
