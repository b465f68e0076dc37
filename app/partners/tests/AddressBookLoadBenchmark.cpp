// The address book's reads at a company's size: 50,000 entries of 500 company names, each used on
// three work orders of 1,000 customers, and 50,000 saved places of those customers. The list of
// the most used (the book's first page and the company-name field's empty list) and the searches
// a user starts (the book's own, company name, address text, a company's entries; a stop's saved places), each
// through its repository, cold (its own repository), beside the same statement over bare libpq as
// the same user under row-level security; and the driver picker's page of the company's 20,000
// remembered carrier drivers. Prints the figures; run by hand:
//   build/app/partners/tests/partners_address_book_benchmark

#include "core/backend/BackendClient.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/AddressRepository.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

using namespace quorvane;

namespace {

// At 500 names this makes 100 entries per name; the 500 is written out in the seeding statement
// and in the printed line, so the three belong together.
constexpr int kAddresses = 50000;
constexpr int kCustomers = 1000;
// With an odd number of rounds the median is a time actually measured.
constexpr int kRounds = 5;

// Entry i is "ул. Шипка i, София" of "Транс i % 500 ООД", last used i minutes ago, on work orders
// W-i, W-i+1 and W-i+2 of customer i % 1,000.
void seed(backend::PgConnection& db, const QString& companyId)
{
    // add returns the placeholder to write into the SQL, and the one company parameter serves all
    // four statements. Their order matters: the usages are selected from the addresses and
    // customers already inserted, and the saved places from the customers.
    backend::PgParams p;
    const QByteArray company = p.add(companyId);
    db.exec("INSERT INTO public.customers (company_id, name, email) SELECT " + company
                + "::uuid, 'Клиент ' || i, '' FROM generate_series(1, " + QByteArray::number(kCustomers) + ") AS i",
        p);
    // Entry 1042, for example, belongs to "Транс 42 ООД", as 1042 % 500 = 42. All entries are
    // inserted with a usage count of 1, and their distinct last-use times tell them apart.
    db.exec("INSERT INTO public.addresses (company_id, company_name, address, lat, lng, usage_count, last_used_at) "
            "SELECT " + company + "::uuid, 'Транс ' || (i % 500) || ' ООД', 'ул. Шипка ' || i || ', София', 42.7, 23.3, 1, "
            "now() - i * interval '1 minute' FROM generate_series(1, " + QByteArray::number(kAddresses) + ") AS i",
        p);
    // Numbering the addresses by latest use gives back i, since entry 1 is the newest. Customers
    // are numbered from 0 by id to match the remainder, so entry 1042 goes to the customer at
    // position 42 with W-1042, W-1043 and W-1044. The cross join with generate_series(0, 2) makes
    // 150,000 rows in all.
    db.exec("INSERT INTO public.address_customer_usages (address_id, customer_id, activity_type, trip_id, last_used_at) "
            "SELECT a.id, c.id, 'loading', 'W-' || (n + k), a.last_used_at "
            "FROM (SELECT id, last_used_at, row_number() OVER (ORDER BY last_used_at DESC) AS n FROM public.addresses "
            "      WHERE company_id = " + company + "::uuid) AS a "
            "JOIN (SELECT id, row_number() OVER (ORDER BY id) - 1 AS m FROM public.customers WHERE company_id = " + company
            + "::uuid) AS c ON c.m = a.n % " + QByteArray::number(kCustomers) + ", generate_series(0, 2) AS k",
        p);
    // 1,000 customers times 50 gives the 50,000 saved places. The usage count runs from 1 to 40:
    // row 39 gets 40 and row 40 gets 1 again. The row numbers have no ORDER BY, so which customer
    // gets which number is not fixed.
    db.exec("INSERT INTO public.customer_saved_addresses (customer_id, company_id, address, usage_count, last_used_at) "
            "SELECT c.id, c.company_id, 'ул. Шипка ' || (row_number() OVER ()) || ', София', 1 + (row_number() OVER ()) % 40, "
            "now() - (row_number() OVER ()) * interval '1 minute' "
            "FROM public.customers AS c, generate_series(1, 50) AS k WHERE c.company_id = " + company + "::uuid",
        p);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first because Qt's event handling needs an application object.
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    bench.join(u"Address Book Benchmark"_qs, u"addressbook"_qs, u"Book"_qs);
    const double seeding = bench.seedRows({"customers", "addresses", "address_customer_usages", "customer_saved_addresses"},
        [&](backend::PgConnection& db) { seed(db, bench.companyId); });
    // The 500 names and 3 uses are literals that repeat the numbers in seed and must be changed
    // along with them.
    std::printf("seeded %d entries of 500 names, 3 uses each by %d customers: %.0f ms\n", kAddresses, kCustomers, seeding);
    backend::PgConnection& bare = bench.bare();
    std::printf("load averages at the start: %s\n\n", testing::loadAverages().constData());

    // Shared by all the measurements: each work function stores its row count here and timed
    // prints it afterwards, so a work function that did not set it would show the count of the one
    // before.
    qsizetype found = 0;
    // Runs the work kRounds times and prints the median with the row count of the last round.
    const auto timed = [&](const char* title, const std::function<void()>& work) {
        const double figure = testing::median(testing::timesOf(kRounds, work));
        std::printf("%-82s median %8.1f ms  (%lld rows)\n", title, figure, qlonglong(found));
    };
    // Only counts the rows of the result and builds no Address objects, so the gap to the
    // repository's figure includes the conversion on the client.
    const auto bareRows = [&](const QByteArray& sql, const backend::PgParams& params) { found = bare.exec(sql, params).rows(); };
    // Returns a new repository on each call, so no round profits from what an earlier one may have
    // kept. As a temporary it lives to the end of the full expression, which is long enough for
    // runTask to finish the task that uses it.
    const auto repository = [&] { return AddressRepository(*bench.client, testing::systemClock()); };

    for (const int limit : {AddressRepository::defaultListLimit, 50}) {
        const QByteArray title = "the " + QByteArray::number(limit) + " most used";
        // The joined title is a temporary that lives until timed returns, so the pointer from
        // constData stays valid while it is printed.
        timed((title + ": fetchAddressesWithUsage").constData(),
            [&] { found = testing::runTask(repository().fetchAddressesWithUsage(limit)).size(); });
        timed((title + ": the same statement over libpq").constData(), [&] {
            backend::PgParams p;
            bareRows("SELECT * FROM public.get_addresses_with_usage_count(" + p.add(QString::number(limit)) + "::integer)", p);
        });
    }
    // The book's search field: the first 100 entries holding the text, in the list's order.
    for (const auto& [title, text] : {std::pair{"the book searched, a text many hold", u"транс 42"_qs},
             std::pair{"the book searched, one entry", u"Шипка 43210,"_qs}, std::pair{"the book searched, none holds it", u"Витоша"_qs}}) {
        // text is a structured binding, so it is copied into a capture of its own instead of being
        // left to the default capture.
        timed((QByteArray(title) + ": searchAddressBook").constData(),
            [&, text = text] { found = testing::runTask(repository().searchAddressBook(text)).size(); });
        timed((QByteArray(title) + ": the same statement over libpq").constData(), [&, text = text] {
            backend::PgParams p;
            bareRows("SELECT * FROM public.search_addresses_with_usage_count(" + p.add(text) + ", "
                    + p.add(QString::number(AddressRepository::defaultListLimit)) + "::integer)",
                p);
        });
    }
    // Times one search through the repository and then as a plain ILIKE statement. The limit goes
    // only into the plain statement, and call brings its own copy of the text, so both must agree
    // with the repository's search or the two figures measure different things.
    const auto searched = [&](const char* title, const char* column, const QString& text, int limit,
                              const std::function<qsizetype()>& call) {
        timed((QByteArray(title) + ": AddressRepository").constData(), [&] { found = call(); });
        timed((QByteArray(title) + ": the same statement over libpq").constData(), [&] {
            backend::PgParams p;
            // A column name cannot be a bound parameter, so it is joined into the SQL and has to
            // be a literal from this function; the text is bound.
            bareRows(QByteArray("SELECT * FROM public.addresses WHERE ") + column + " ILIKE " + p.add(u'%' + text + u'%')
                         + " ORDER BY usage_count DESC, last_used_at DESC LIMIT " + QByteArray::number(limit),
                p);
        });
    };
    // The pattern matches "Транс 42" and "Транс 420" to "Транс 429", which is 11 names or 1,100
    // entries, of which 10 are returned.
    searched("company name, many entries hold it", "company_name", u"Транс 42"_qs, 10,
        [&] { return testing::runTask(repository().searchByCompanyName(u"Транс 42"_qs)).size(); });
    searched("company name, none holds it", "company_name", u"Витоша"_qs, 10,
        [&] { return testing::runTask(repository().searchByCompanyName(u"Витоша"_qs)).size(); });
    // Only entry 43210 holds this text, so the limit of 20 does not cut anything off.
    searched("address text, one entry", "address", u"Шипка 43210,"_qs, 20,
        [&] { return testing::runTask(repository().searchByAddressText(u"Шипка 43210,"_qs)).size(); });
    // With no match there is no early stop at the limit; this shows the cost of finding that
    // nothing fits.
    searched("address text, none holds it", "address", u"Витоша"_qs, 20,
        [&] { return testing::runTask(repository().searchByAddressText(u"Витоша"_qs)).size(); });
    // The full name is compared for equality here, so "Транс 420 ООД" is left out and the 100
    // entries of one name remain.
    timed("a company's entries (findByCompanyName)",
        [&] { found = testing::runTask(repository().findByCompanyName(u"Транс 42 ООД"_qs)).size(); });
    timed("a company's entries: the same statement over libpq", [&] {
        backend::PgParams p;
        bareRows("SELECT * FROM public.addresses WHERE company_name = " + p.add(u"Транс 42 ООД"_qs) + " ORDER BY last_used_at DESC", p);
    });

    // A stop's saved places: the company's (a text many hold, one that none holds, none typed) and
    // one customer's without a text (all of its 50).
    const QString oneCustomer = bare.exec("SELECT id::text FROM public.customers ORDER BY id LIMIT 1").text(0, 0);
    // sql is the end of the statement after WHERE. Its $1 is the customer when one is set and the
    // company otherwise; $2 is the pattern and may appear only in the cases that have a text.
    // "Шипка 1" is in the addresses numbered 1, 10 to 19, 100 to 199 and so on up to 19999, which
    // makes 11,111 of the 50,000.
    const struct {
        const char* title;
        std::optional<QString> customerId;
        QString text;
        QByteArray sql;
    } places[] = {
        {"saved places of the company, a text many hold", std::nullopt, u"Шипка 1"_qs,
            "company_id = $1::uuid AND address ILIKE $2 ORDER BY usage_count DESC LIMIT 10"},
        {"saved places of the company, a text none holds", std::nullopt, u"Витоша"_qs,
            "company_id = $1::uuid AND address ILIKE $2 ORDER BY usage_count DESC LIMIT 10"},
        {"saved places of the company, nothing typed", std::nullopt, QString(),
            "company_id = $1::uuid ORDER BY usage_count DESC, last_used_at DESC LIMIT 20"},
        {"saved places of one customer, nothing typed", oneCustomer, QString(),
            "customer_id = $1::uuid ORDER BY usage_count DESC, last_used_at DESC"},
    };
    for (const auto& place : places) {
        timed((QByteArray(place.title) + ": searchSavedAddresses").constData(), [&] {
            // Built inside the measured work, so each round starts with a new repository and its
            // construction counts towards the time.
            CustomersRepository customers(*bench.client, bench.encryption, testing::systemClock());
            found = testing::runTask(customers.searchSavedAddresses(place.customerId, place.text, bench.companyId)).size();
        });
        timed((QByteArray(place.title) + ": the same statement over libpq").constData(), [&] {
            backend::PgParams p;
            // The order of the two calls fixes the numbering: the id has to become $1 and the
            // pattern $2, as the sql of each case expects. Without a text no second parameter is
            // added, matching the statements that have no $2.
            p.add(place.customerId.value_or(bench.companyId));
            if (!place.text.isEmpty())
                p.add(u'%' + place.text + u'%');
            bareRows("SELECT * FROM public.customer_saved_addresses WHERE " + place.sql, p);
        });
    }

    // The work-order editor's driver picker: one page of 100 of the company's 20,000 remembered
    // carrier drivers (20 for each of the 1,000 customers) holding the typed text. Beside the
    // search, as the user over libpq: the same function, and the statement the search ran before
    // under the tables' row-level security (its customer check on every row, no index for the text).
    bench.seedRows({"customer_drivers"}, [&](backend::PgConnection& db) {
        backend::PgParams p;
        // Usage counts run from 1 to 7 and peak at drivers 6, 13 and 20 of each customer. Driver 6
        // is the most recent of these, and 1,000 customers have one with the same time, so the
        // first page without a text consists of such drivers and is ordered by id alone. No phone
        // is set, which leaves the name as the only thing that can match.
        db.exec("INSERT INTO public.customer_drivers (customer_id, company_id, name, usage_count, last_used_at) "
                "SELECT c.id, c.company_id, 'Шофьор ' || k || ' ' || c.name, 1 + k % 7, now() - k * interval '1 hour' "
                "FROM public.customers AS c, generate_series(1, 20) AS k WHERE c.company_id = " + p.add(bench.companyId) + "::uuid",
            p);
    });
    // A default QString stands for nothing typed.
    struct PickerPage {
        const char* title;
        QString text;
    };
    // Each page three ways: through the repository, its function over libpq, and the statement
    // the search ran before, over libpq.
    const auto timePages = [&](const std::vector<PickerPage>& pickerPages, const char* call, const QByteArray& function,
                               const std::function<qsizetype(CarrierAssetsRepository&, const QString&)>& search,
                               const std::function<QByteArray(backend::PgParams&, const QString&)>& before) {
        // The page size of 100 is written out in the function call below, in the search callbacks
        // and in the earlier statements; all of them have to change together for the three figures
        // to stay comparable.
        for (const PickerPage& page : pickerPages) {
            timed((QByteArray(page.title) + ": " + call).constData(), [&] {
                CarrierAssetsRepository assets(*bench.client, testing::systemClock());
                // The callback receives the repository by reference and must finish its task
                // before returning, because assets ends with the round.
                found = search(assets, page.text);
            });
            timed("  the same function over libpq", [&] {
                backend::PgParams p;
                bareRows("SELECT * FROM public." + function + "(" + p.add(page.text) + ", 100)", p);
            });
            timed("  before: its statement under row-level security over libpq", [&] {
                backend::PgParams p;
                // before adds its parameters to p while it builds the SQL. bareRows takes p by
                // reference, so it sees them whichever argument is evaluated first.
                bareRows(before(p, page.text), p);
            });
        }
    };
    // The texts differ in how much they match: "ш" is in all 20,000 names, "шофьор 7" in 1,000
    // (one per customer), and "клиент 42" in 220, being 20 drivers each of customers 42 and 420 to
    // 429. The list is kept in a variable because the query plans at the end use it again.
    const std::vector<PickerPage> pages{
        {"the driver picker's first page, nothing typed", QString()},
        {"the driver picker's page, one letter", u"ш"_qs},
        {"the driver picker's page, a text many hold", u"шофьор 7"_qs},
        {"the driver picker's page, a customer's name", u"клиент 42"_qs},
        {"the driver picker's page, a text none holds", u"няма такъв"_qs},
    };
    timePages(pages, "searchCompanyDrivers", "search_company_customer_drivers",
        [](CarrierAssetsRepository& assets, const QString& text) { return testing::runTask(assets.searchCompanyDrivers(text, 100)).size(); },
        [&](backend::PgParams& p, const QString& text) -> QByteArray {
            const QByteArray company = p.add(bench.companyId);
            // Brings the typed text to the same form as the name in the SQL, with single spaces
            // and lower case: "  Клиент   42 " becomes "%клиент 42%". With nothing typed the
            // pattern is "%%", which matches every name.
            const QByteArray pattern = p.add(u'%' + text.simplified().toLower() + u'%');
            return "SELECT * FROM public.customer_drivers d WHERE d.company_id = " + company
                + "::uuid AND (btrim(regexp_replace(lower(d.name), '\\s+', ' ', 'g')) LIKE " + pattern
                + " OR lower(coalesce(d.phone, '')) LIKE " + pattern + ") ORDER BY d.usage_count DESC, d.last_used_at DESC, d.id LIMIT 100";
        });

    // The truck picker's page of the company's 20,000 remembered carrier trucks (20 for each
    // customer, four makes), the same three ways.
    bench.seedRows({"customer_trucks"}, [&](backend::PgConnection& db) {
        backend::PgParams p;
        // Plates run from "CB 00001 AB" to "CB 20000 AB". SQL arrays count from 1, hence 1 + k %
        // 4; each make falls on 5 of a customer's 20 trucks, so "scania" matches 5,000 of them.
        db.exec("INSERT INTO public.customer_trucks (customer_id, company_id, plate_number, make, model, usage_count, last_used_at) "
                "SELECT c.id, c.company_id, 'CB ' || lpad((row_number() OVER ())::text, 5, '0') || ' AB', "
                "(ARRAY['Volvo', 'DAF', 'MAN', 'Scania'])[1 + k % 4], 'Series ' || k, 1 + k % 7, now() - k * interval '1 hour' "
                "FROM public.customers AS c, generate_series(1, 20) AS k WHERE c.company_id = " + p.add(bench.companyId) + "::uuid",
            p);
    });
    // These pages are not needed again, so they are passed as a temporary.
    timePages(
        {
            {"the truck picker's first page, nothing typed", QString()},
            {"the truck picker's page, a plate typed in Cyrillic", u"св 1234"_qs},
            {"the truck picker's page, a make a quarter hold", u"scania"_qs},
            {"the truck picker's page, a text none holds", u"няма"_qs},
        },
        "searchCompanyTrucks", "search_company_customer_trucks",
        [](CarrierAssetsRepository& assets, const QString& text) { return testing::runTask(assets.searchCompanyTrucks(text, 100)).size(); },
        [&](backend::PgParams& p, const QString& text) -> QByteArray {
            const QByteArray company = p.add(bench.companyId);
            // The text is bound as typed and used three times through the one placeholder. Unlike
            // in the driver statement, the SQL does the normalising: the plate and the text both
            // go through app.plate_key, make and model through lower.
            const QByteArray typed = p.add(text);
            return "SELECT * FROM public.customer_trucks t WHERE t.company_id = " + company
                + "::uuid AND (app.plate_key(t.plate_number) LIKE app.contains_pattern(app.plate_key(" + typed
                + ")) OR lower(coalesce(t.make, '')) LIKE app.contains_pattern(lower(" + typed
                + ")) OR lower(coalesce(t.model, '')) LIKE app.contains_pattern(lower(" + typed
                + "))) ORDER BY t.usage_count DESC, t.last_used_at DESC, t.id LIMIT 100";
        });
    {
        // How the search's statement runs for each text, as the function's owner runs it.
        const std::unique_ptr<backend::PgConnection> owner = testing::accountBackend().superuser();
        // This connection is a superuser's, and PostgreSQL does not apply row-level security to
        // superusers, so the statement carries its own company and customer checks.
        for (const auto& page : pages) {
            backend::PgParams p;
            const QByteArray company = p.add(bench.companyId);
            QByteArray text;
            // With nothing typed, neither the condition nor its parameter is added, which keeps
            // the placeholders and the parameter list in step.
            if (!page.text.isEmpty()) {
                const QByteArray pattern = p.add(u'%' + page.text.simplified().toLower() + u'%');
                text = " AND (app.collapsed_lower_name(d.name) LIKE " + pattern + " OR lower(coalesce(d.phone, '')) LIKE " + pattern + ")";
            }
            // EXPLAIN ANALYZE really runs the statement and reports the actual times and row
            // counts; it comes after the measurements and is not part of them.
            const auto plan = owner->exec("EXPLAIN ANALYZE SELECT d.* FROM public.customer_drivers d WHERE d.company_id = " + company
                    + "::uuid AND EXISTS (SELECT 1 FROM public.customers c WHERE c.id = d.customer_id AND c.company_id = " + company
                    + "::uuid)" + text + " ORDER BY d.usage_count DESC, d.last_used_at DESC, d.id LIMIT 100", p);
            std::printf("\nthe plan of %s:\n", page.title);
            // PostgreSQL returns the plan as one row per line, in a single column.
            for (int row = 0; row < plan.rows(); ++row)
                std::printf("  %s\n", plan.text(row, 0).toUtf8().constData());
        }
    }
    // Set against the averages at the start, this shows whether the machine's load changed during
    // the run, which would make the figures harder to compare.
    std::printf("\nload averages at the end: %s\n", testing::loadAverages().constData());
    return 0;
}
