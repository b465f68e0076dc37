// The customer search against the real local backend: the pages of a typed search in both of the
// list's orders, found by plain and encrypted columns through the tokens each save keeps; the
// fill-in of older customers' tokens and what drops them; the company every procedure checks.

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/runtime/Clock.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"
#include "partners/tests/CustomerDataFixture.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CustomerDataTest;
using testing::runTask;
using testing::waitUntil;

class CustomerSearchDataTest : public CustomerDataTest {
protected:
    Customer save(const char* name, const char* phone, const char* address, const char* person)
    {
        Customer c = customer(QString::fromUtf8(name));
        c.phoneNumber = QString::fromUtf8(phone);
        c.address = QString::fromUtf8(address);
        c.responsiblePerson = QString::fromUtf8(person);
        c.vatNumber = u"BG"_qs + QString::fromUtf8(phone).right(9);
        return runTask(repository.createCustomer(c));
    }

    // Every page of the search, `limit` at a time, as names.
    QStringList walk(const QString& text, CustomerListOrder order, int limit)
    {
        CustomerSearch search;
        search.text = text;
        search.order = order;
        QStringList names;
        std::optional<CustomerPageCursor> after;
        for (int guard = 0; guard < 20; ++guard) {
            const CustomerPage page = runTask(repository.searchCustomers(search, after, limit));
            EXPECT_LE(page.customers.size(), limit);
            for (const Customer& c : page.customers)
                names << c.name;
            if (!page.next)
                return names;
            after = page.next;
        }
        ADD_FAILURE() << "the pages never ended";
        return names;
    }

    qint64 tokenRows()
    {
        return seed.value(u"select count(*) from app.customer_search_tokens where company_id = $1"_qs,
                          Json::array({companyId.toStdString()}))->toLongLong();
    }

    // How many customers the backend names for a text, before the client decides.
    qsizetype candidates(const QString& text)
    {
        const std::optional<QByteArray> key = companySearchTokenKey(encryption.service, companyId);
        SearchTokenHasher hasher(*key);
        const std::optional<std::vector<qint32>> tokens = customerQueryTokens(hasher, text);
        Json list = Json::array();
        for (const qint32 t : *tokens)
            list.push_back(t);
        const Json rows = runTask(client->rpc(u"search_customer_candidates"_qs,
            Json{{"p_company_id", companyId.toStdString()}, {"p_tokens", list}, {"p_limit", 1000}}).execute());
        return qsizetype(rows.size());
    }

    CustomersRepository repository{*client, encryption.fields, testing::systemClock()};
};

TEST_F(CustomerSearchDataTest, ASearchFindsCustomersByTheirPlainAndEncryptedColumnsPageByPageInBothOrders)
{
    save("Бета Логистик", "+359888100001", "ул. Шипка 12, София", "Иван Петров");
    save("Alpha Trans", "+359888100002", "Vitosha Blvd 5, Sofia", "Maria Ivanova");
    save("alpha cargo", "+359888100003", "Ruse, Industrial 4", "Petar Georgiev");
    save("Gamma", "+359888100004", "Plovdiv, Maritsa 9", "Elena Dimova");
    const Customer deleted = save("Alpha Deleted", "+359888100005", "Sofia", "Nobody");
    runTask(repository.deleteCustomer(deleted.id));
    // Another company's customer holding the same texts never comes.
    const QString other = seed.createCompany(u"Other Register"_qs);
    seed.exec(u"insert into public.customers (company_id, name, email, address) values ($1, 'Alpha Foreign', '', 'Sofia')"_qs,
              Json::array({other.toStdString()}));
    EXPECT_EQ(tokenRows(), 5) << "each save keeps the customer's tokens";

    const QStringList listed = [&] {
        QStringList names;
        for (const Customer& c : runTask(repository.loadCustomers()))
            names << c.name;
        return names;
    }();
    EXPECT_EQ(walk(QString(), CustomerListOrder::nameDescending, 2), listed) << "the wide list's order, as it loaded";
    QStringList compact;
    for (const Customer& c : sortCustomersByName(runTask(repository.loadCustomers())))
        compact << c.name;
    EXPECT_EQ(walk(QString(), CustomerListOrder::nameAscending, 3), compact) << "the compact list's order";

    const struct {
        const char* text;
        QStringList found; // in the compact order
    } cases[] = {
        {"ALPHA", {u"Alpha Trans"_qs, u"alpha cargo"_qs}},
        {"bg888100004", {u"Gamma"_qs}},           // VAT number, plain
        {"шипка", {u"Бета Логистик"_qs}},          // address, encrypted, case ignored
        {"МАРИЯ", {}},
        {"maria iv", {u"Alpha Trans"_qs}},        // responsible person, encrypted
        {"100003", {u"alpha cargo"_qs}},          // phone, encrypted
        {"bnbg9661", {u"Alpha Trans"_qs, u"Gamma"_qs, u"alpha cargo"_qs, u"Бета Логистик"_qs}}, // IBAN
        {"  sofia ", {u"Alpha Trans"_qs}},        // trimmed; the deleted and the foreign one never
        {"no such text", {}},
        {"a", {u"Alpha Trans"_qs, u"Gamma"_qs, u"alpha cargo"_qs, u"Бета Логистик"_qs}}, // shorter than a piece
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(walk(text, CustomerListOrder::nameAscending, 1), c.found) << c.text;
        QStringList wide = c.found;
        std::reverse(wide.begin(), wide.end());
        const QStringList byRule = [&] {
            QStringList names;
            for (const QString& name : listed)
                for (const Customer& x : runTask(repository.loadCustomers()))
                    if (x.name == name && customerMatchesSearch(x, text))
                        names << name;
            return names;
        }();
        EXPECT_EQ(walk(text, CustomerListOrder::nameDescending, 2), byRule) << c.text << " (the list's own rule)";
    }
    EXPECT_EQ(candidates(u"no such text"_qs), 0) << "the tokens answer on the backend";
    EXPECT_EQ(candidates(u"шипка"_qs), 1);
}

// A text shorter than a piece narrows nothing: a page ends after about 1,200 candidates, even
// empty, and the next goes on, so that a rare short text answers at once and is still found.
TEST_F(CustomerSearchDataTest, APageOfATextTheTokensCannotNarrowEndsOnItsReadLimitAndTheNextGoesOn)
{
    seed.exec(u"insert into public.customers (company_id, name, email) "
              "select $1, 'Customer ' || lpad(g::text, 4, '0'), '' from generate_series(1, 1500) g"_qs,
              Json::array({companyId.toStdString()}));
    save("Zq Cargo", "+359888300001", "Pleven", "Ana Zlateva");
    CustomerSearch search;
    search.text = u"zq"_qs;
    search.order = CustomerListOrder::nameAscending;
    const CustomerPage first = runTask(repository.searchCustomers(search, std::nullopt, 10));
    EXPECT_TRUE(first.customers.isEmpty());
    ASSERT_TRUE(first.next) << "the page ended on its read limit, not at the end";
    EXPECT_EQ(walk(u"zq"_qs, CustomerListOrder::nameAscending, 10), QStringList{u"Zq Cargo"_qs});
}

TEST_F(CustomerSearchDataTest, OlderCustomersGetTheirTokensFromTheFillInAndAChangeDropsThem)
{
    const Customer first = save("Delta Freight", "+359888200001", "Varna, Port 1", "Stoyan Kolev");
    save("Epsilon", "+359888200002", "Burgas, Sea 2", "Nina Koleva");
    // As written before the search kept tokens.
    seed.exec(u"delete from app.customer_search_tokens where company_id = $1"_qs, Json::array({companyId.toStdString()}));
    EXPECT_EQ(runTask(repository.countCustomersWithoutSearchTokens()), 2);
    EXPECT_EQ(walk(u"port 1"_qs, CustomerListOrder::nameAscending, 10), QStringList{u"Delta Freight"_qs})
        << "a customer without tokens is still read and decided";

    CustomerSearchTokenBackfill backfill(repository);
    QList<SearchTokenFillProgress> seen;
    QObject::connect(&backfill.runs(), &SearchTokenFillRuns::progressChanged, [&] {
        if (const auto p = backfill.runs().progressUnderWay())
            seen << *p;
    });
    EXPECT_EQ(runTask(backfill.run()), 2);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().done, 2);
    EXPECT_EQ(seen.last().total, 2);
    EXPECT_EQ(runTask(repository.countCustomersWithoutSearchTokens()), 0);
    EXPECT_EQ(candidates(u"port 1"_qs), 1) << "the filled tokens narrow";
    EXPECT_EQ(runTask(backfill.run()), 0) << "a company is filled once";

    // A change by a writer that sends no tokens drops them; one of an unsearched column keeps them.
    runTask(client->from(u"customers"_qs).update(Json{{"current_mol", "Someone"}}).eq(u"id"_qs, first.id).execute());
    EXPECT_EQ(runTask(repository.countCustomersWithoutSearchTokens()), 0);
    runTask(client->from(u"customers"_qs).update(Json{{"name", "Delta Freight Ltd"}}).eq(u"id"_qs, first.id).execute());
    EXPECT_EQ(runTask(repository.countCustomersWithoutSearchTokens()), 1);
    EXPECT_EQ(walk(u"freight ltd"_qs, CustomerListOrder::nameAscending, 10), QStringList{u"Delta Freight Ltd"_qs});
    // A store made from the texts before the change is refused; an update through the repository keeps new ones.
    const Json stale = Json::array({Json{{"id", first.id.toStdString()}, {"tokens", Json::array({1, 2})},
        {"source", Json{{"name", "Delta Freight"}, {"email", ""}, {"phone_number", nullptr}, {"vat_number", nullptr},
                        {"responsible_person", nullptr}, {"address", nullptr}, {"iban", nullptr}}}}});
    EXPECT_EQ(runTask(client->rpc(u"set_customer_search_tokens"_qs,
                  Json{{"p_company_id", companyId.toStdString()}, {"p_rows", stale}}).execute()).get<int>(), 0);
    const Json sources = runTask(client->rpc(u"get_customer_search_token_sources"_qs,
        Json{{"p_company_id", companyId.toStdString()}}).execute());
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_TRUE(sources[0]["source_key"].is_string());
    Customer renamed = runTask(repository.getCustomer(first.id));
    renamed.name = u"Delta Freight OOD"_qs;
    runTask(repository.updateCustomer(renamed));
    EXPECT_EQ(runTask(repository.countCustomersWithoutSearchTokens()), 0);
    EXPECT_EQ(candidates(u"freight ood"_qs), 1);
    // So is one keyed by the digest read before the change: the new tokens stay.
    const Json staleKey = Json::array({Json{{"id", first.id.toStdString()}, {"tokens", Json::array({1, 2})},
        {"source_key", sources[0]["source_key"]}}});
    EXPECT_EQ(runTask(client->rpc(u"set_customer_search_tokens"_qs,
                  Json{{"p_company_id", companyId.toStdString()}, {"p_rows", staleKey}}).execute()).get<int>(), 0);
    EXPECT_EQ(candidates(u"freight ood"_qs), 1);

    // Every procedure answers for the caller's own company only.
    const QString other = seed.createCompany(u"Other Register"_qs);
    const Json args{{"p_company_id", other.toStdString()}};
    EXPECT_NE(failure([&] {
        runTask(client->rpc(u"set_customer_search_tokens"_qs, Json{{"p_company_id", other.toStdString()}, {"p_rows", stale}}).execute());
    }).find("Not a member of this company"), std::string::npos);
    EXPECT_TRUE(runTask(client->rpc(u"count_customers_without_search_tokens"_qs, args).execute()).is_null());
    EXPECT_TRUE(runTask(client->rpc(u"get_customer_search_token_sources"_qs, args).execute()).empty());
    EXPECT_TRUE(runTask(client->rpc(u"search_customer_candidates"_qs, Json{{"p_company_id", other.toStdString()}, {"p_tokens", nullptr}}).execute()).empty());
}

// A fill-in over several pages stores them while it reads the next: every customer gets its
// tokens once, and the progress counts the pages in order up to all of them.
TEST_F(CustomerSearchDataTest, AFillInOverSeveralPagesGivesEveryCustomerItsTokensAndCountsThePagesInOrder)
{
    const int count = 2 * CustomerSearchTokenBackfill::kPage + 7;
    // Each customer's number is written in letters past "f" (0 is "g", 9 is "p"): a customer's id
    // is searched too, and a number's digits are pieces its id may hold, which would name that
    // customer as well ("Customer 0997" with "999" in its id is a candidate for "customer 0999").
    seed.exec(u"insert into public.customers (company_id, name, email) "
              "select $1, 'Customer ' || translate(lpad(g::text, 4, '0'), '0123456789', 'ghijklmnop'), '' "
              "from generate_series(1, $2) g"_qs,
        Json::array({companyId.toStdString(), count}));
    CustomerSearchTokenBackfill backfill(repository);
    QList<qsizetype> done;
    QObject::connect(&backfill.runs(), &SearchTokenFillRuns::progressChanged, [&] {
        if (const auto p = backfill.runs().progressUnderWay()) {
            done << p->done;
            EXPECT_EQ(p->total, count);
        }
    });
    EXPECT_EQ(runTask(backfill.run()), count);
    EXPECT_EQ(done, (QList<qsizetype>{0, CustomerSearchTokenBackfill::kPage, 2 * CustomerSearchTokenBackfill::kPage, count}));
    EXPECT_EQ(runTask(repository.countCustomersWithoutSearchTokens()), 0);
    EXPECT_EQ(tokenRows(), count);
    EXPECT_EQ(candidates(u"customer gppp"_qs), 1) << "customer 0999 alone";
}

// A customer saved while the fill-in stores the page it read keeps the tokens of what it holds
// now: the store of the older texts is refused, the save's own is kept.
TEST_F(CustomerSearchDataTest, ACustomerChangedWhileTheFillInStoresItsPageKeepsTheTokensOfItsNewTexts)
{
    const Customer changed = save("Delta Freight", "+359888200001", "Varna, Port 1", "Stoyan Kolev");
    save("Epsilon", "+359888200002", "Burgas, Sea 2", "Nina Koleva");
    save("Zeta Cargo", "+359888200003", "Ruse, Quay 3", "Iva Zlateva");
    seed.exec(u"delete from app.customer_search_tokens where company_id = $1"_qs, Json::array({companyId.toStdString()}));
    // The fill-in's store waits on the backend until the change is saved.
    seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/rest/v1/rpc/set_customer_search_tokens"}, {"delay_ms", 1500},
        {"times", 1}});
    CustomerSearchTokenBackfill backfill(repository);
    QCoro::Task<int> filling = backfill.run();
    ASSERT_TRUE(waitUntil([&] { return seed.hooks().service().get("/_standin/faults").json()["faults"].empty(); }));
    Customer renamed = runTask(repository.getCustomer(changed.id));
    renamed.name = u"Delta Haulage"_qs;
    runTask(repository.updateCustomer(renamed));

    EXPECT_EQ(runTask(std::move(filling)), 2) << "the store of the texts read before the change is refused";
    EXPECT_EQ(runTask(repository.countCustomersWithoutSearchTokens()), 0);
    EXPECT_EQ(candidates(u"haulage"_qs), 1);
    EXPECT_EQ(candidates(u"freight"_qs), 0) << "no tokens of the older name";
    EXPECT_EQ(walk(u"haulage"_qs, CustomerListOrder::nameAscending, 10), QStringList{u"Delta Haulage"_qs});

    // The gaps the matchers read follow the stores and the drops.
    const auto gaps = [&] {
        return seed.value(u"select count(*) from app.customer_search_token_gaps where company_id = $1"_qs,
                   Json::array({companyId.toStdString()}))->toLongLong();
    };
    EXPECT_EQ(gaps(), 0) << "stored tokens close the gaps";
    runTask(client->from(u"customers"_qs).update(Json{{"name", "Delta Haulage Ltd"}}).eq(u"id"_qs, changed.id).execute());
    EXPECT_EQ(gaps(), 1) << "dropped tokens open the customer's gap again";
}

} // namespace
} // namespace quorvane
