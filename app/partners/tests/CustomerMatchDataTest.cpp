// The register's matchers against the real local backend: each asks the backend for the customers
// that share one of its compared values (name key, tax identifier, e-mail) and decides over those
// with its own rule, finding what it found over the whole register; the backend's answer is a
// lookup by the keys, keeps customers without tokens in it, and checks the caller's company.

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/Clock.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerMatching.h"
#include "partners/api/EntityMatcher.h"
#include "partners/api/MatchingNormalForms.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"
#include "partners/tests/CustomerDataFixture.h"
#include "testing/TestSupport.h"
#include "work_orders/editor/WorkOrderSaveServices.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CustomerDataTest;
using testing::runTask;

class CustomerMatchDataTest : public CustomerDataTest {
protected:
    Customer save(const char* name, std::optional<QString> vat, std::optional<QString> eik, const char* email)
    {
        Customer c;
        c.id = u"temp"_qs;
        c.name = QString::fromUtf8(name);
        c.vatNumber = std::move(vat);
        c.eik = std::move(eik);
        c.email = QString::fromUtf8(email);
        return runTask(repository.createCustomer(c));
    }

    std::optional<QString> nameOf(const std::optional<Customer>& c) { return c ? std::optional(c->name) : std::nullopt; }

    CustomersRepository repository{*client, encryption.fields, testing::systemClock()};
};

std::optional<QString> text(const char* value)
{
    return value ? std::optional(QString::fromUtf8(value)) : std::nullopt;
}

TEST_F(CustomerMatchDataTest, EachMatcherFindsAmongTheLookedUpCustomersWhatItFoundInTheWholeRegister)
{
    save("Алфа Транс ЕООД", u"BG 201234567"_qs, std::nullopt, "office@alfa.bg");
    save("Alpha-Cargo Ltd", std::nullopt, u"201234568"_qs, "");
    save("Beta Logistics", u"DE811234567"_qs, std::nullopt, "Dispatch@Beta.de");
    save("beta   logistics", std::nullopt, std::nullopt, "other@beta.de");
    save("!!!", std::nullopt, std::nullopt, "");
    const Customer gone = save("Gamma Freight", u"BG301234567"_qs, std::nullopt, "");
    runTask(repository.deleteCustomer(gone.id));
    const Customer target = save("Delta Group", u"BG401234567"_qs, std::nullopt, "");
    const Customer alias = save("Delta Old Name", std::nullopt, std::nullopt, "");
    seed.exec(u"update public.customers set is_deleted = true, merged_into_customer_id = $2 where id = $1"_qs,
              Json::array({alias.id.toStdString(), target.id.toStdString()}));
    // Written by another writer without tokens: always among the candidates.
    seed.exec(u"insert into public.customers (company_id, name, email, vat_number) values ($1, 'Omega Trans', '', 'BG501234567')"_qs,
              Json::array({companyId.toStdString()}));
    // Many customers sharing nothing with the parties.
    for (int i = 0; i < 30; ++i)
        save(QStringLiteral("Filler %1").arg(i).toUtf8().constData(), QStringLiteral("BG9%1").arg(10000000 + i), std::nullopt, "");

    const QList<Customer> register_ = runTask(repository.loadCustomers());
    const QList<Customer> withMerged = runTask(repository.loadCustomers(true));

    const struct {
        const char* name;
        const char* vat;
        const char* eik;
        const char* email;
        const char* found; // by findBestCustomerMatch over the whole register
    } cases[] = {
        {"АЛФА ТРАНС ООД", nullptr, nullptr, nullptr, "Алфа Транс ЕООД"},  // legal form, case
        {"ALFA TRANS ltd", nullptr, nullptr, nullptr, nullptr},            // Cyrillic read by the look of its letters
        {"алфатранс", nullptr, nullptr, nullptr, "Алфа Транс ЕООД"},       // without blanks
        {nullptr, "bg201234567", nullptr, nullptr, "Алфа Транс ЕООД"},     // VAT with separators dropped
        {nullptr, nullptr, "201234567", nullptr, "Алфа Транс ЕООД"},       // EIK against the VAT number
        {nullptr, "BG201234568", nullptr, nullptr, "Alpha-Cargo Ltd"},     // VAT against the EIK
        {"Alpha Cargo", nullptr, nullptr, nullptr, "Alpha-Cargo Ltd"},     // punctuation is blank
        {nullptr, nullptr, nullptr, " DISPATCH@beta.DE ", "Beta Logistics"}, // e-mail, case ignored
        {"Beta Logistics", "DE000000000", nullptr, nullptr, "beta   logistics"}, // not the one of another VAT number
        {"beta logistics", nullptr, nullptr, "other@beta.de", "beta   logistics"},
        {"???", nullptr, nullptr, nullptr, "!!!"},                          // punctuation shares the empty key
        {"Gamma Freight", "BG301234567", nullptr, nullptr, nullptr},       // deleted
        {"Omega Trans", nullptr, nullptr, nullptr, "Omega Trans"},         // without tokens
        {nullptr, "BG 501 234 567", nullptr, nullptr, "Omega Trans"},
        {"Nobody", "BG999999999", nullptr, "x@placeholder.local", nullptr},
        {"", nullptr, nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : c.vat ? c.vat : c.eik ? c.eik : c.email ? c.email : "blank");
        const CustomerMatchQuery party{.name = text(c.name), .eik = text(c.eik), .vatNumber = text(c.vat), .email = text(c.email)};
        const QList<Customer> candidates = runTask(repository.matchCandidates(customerMatchKeys(party)));
        EXPECT_LE(candidates.size(), 3) << "looked up by the keys, not the register";
        EXPECT_EQ(nameOf(findBestCustomerMatch(party, register_)), text(c.found)) << "the rule over the register";
        EXPECT_EQ(nameOf(findBestCustomerMatch(party, candidates)), text(c.found));
        if (!c.name)
            continue;
        // The typed party of a work order and an imported one: the same company name only.
        const QString name = QString::fromUtf8(c.name);
        const QList<Customer> named = runTask(repository.matchCandidates(CustomerMatchKeys{.names = {name}}));
        const QList<Customer> typed = runTask(repository.matchCandidates(CustomerMatchKeys{.names = {name}, .looseNames = {name}}));
        EXPECT_EQ(nameOf(findCustomerMatch(typed, name)), nameOf(findCustomerMatch(register_, name)));
        const auto imported = [&](const QList<Customer>& list) -> std::optional<QString> {
            const std::optional<CompanyMatchResult> m = EntityMatcher::matchCustomer(name, list);
            return m && isExactCustomerNameMatch(name, *m) ? std::optional(m->customer.name) : std::nullopt;
        };
        EXPECT_EQ(imported(named), imported(register_));
    }

    // A work order's typed party also takes a loose match: a word prefix, or every word of the
    // shorter name with a digit or three words or more.
    const struct {
        const char* typed;
        const char* found;
        qsizetype candidates; // at most: those sharing a word, and the one without tokens
    } loose[] = {
        {"omega", "Omega Trans", 1},
        {"filler 12 extra", "Filler 12", 31},
        {"Logistics Beta", nullptr, 3},
        {"Delta Group Sofia", "Delta Group", 2},
        {"Sofia Delta Group", nullptr, 2},
        {"Group", nullptr, 2},
    };
    for (const auto& c : loose) {
        const QString name = QString::fromUtf8(c.typed);
        const QList<Customer> typed = runTask(repository.matchCandidates(CustomerMatchKeys{.names = {name}, .looseNames = {name}}));
        EXPECT_LE(typed.size(), c.candidates) << c.typed;
        EXPECT_EQ(nameOf(findCustomerMatch(register_, name)), text(c.found)) << c.typed << " (the rule over the register)";
        EXPECT_EQ(nameOf(findCustomerMatch(typed, name)), text(c.found)) << c.typed;
    }

    // The merged customers come only when asked for, as loadCustomers(true) gives them.
    const CustomerMatchKeys old{.names = {u"delta old name"_qs}};
    QStringList plain, merged, mergedInRegister;
    for (const Customer& c : runTask(repository.matchCandidates(old)))
        plain << c.name;
    for (const Customer& c : runTask(repository.matchCandidates(old, true)))
        merged << c.name;
    for (const Customer& c : withMerged)
        if (sameCompanyName(c.name, u"delta old name"_qs))
            mergedInRegister << c.name;
    EXPECT_EQ(plain, QStringList{u"Omega Trans"_qs}) << "only the customer without tokens";
    EXPECT_EQ(merged, (QStringList{u"Omega Trans"_qs, u"Delta Old Name"_qs}));
    EXPECT_EQ(mergedInRegister, QStringList{u"Delta Old Name"_qs});
}

TEST_F(CustomerMatchDataTest, TheBackendLooksUpTheKeysKeepsCustomersWithoutTokensAndChecksTheCompany)
{
    const Customer alfa = save("Alfa Trans", u"BG201234567"_qs, std::nullopt, "");
    save("Beta", std::nullopt, std::nullopt, "");
    const CustomerMatchKeys keys{.names = {u"ALFA trans"_qs}};
    const auto names = [&](const CustomerMatchKeys& k) {
        QStringList out;
        for (const Customer& c : runTask(repository.matchCandidates(k)))
            out << c.name;
        return out;
    };
    EXPECT_EQ(names(keys), QStringList{u"Alfa Trans"_qs});
    EXPECT_EQ(names(CustomerMatchKeys{}), QStringList{}) << "no keys name nobody";

    // A change by a writer that sends no tokens leaves the customer among every match's candidates
    // until the fill-in gives it tokens again; an EIK is a compared value too.
    runTask(client->from(u"customers"_qs).update(Json{{"name", "Alfa Trans Sofia"}}).eq(u"id"_qs, alfa.id).execute());
    EXPECT_EQ(names(CustomerMatchKeys{.names = {u"beta"_qs}}), (QStringList{u"Beta"_qs, u"Alfa Trans Sofia"_qs}));
    CustomerSearchTokenBackfill backfill(repository);
    EXPECT_EQ(runTask(backfill.run()), 1);
    EXPECT_EQ(names(CustomerMatchKeys{.names = {u"beta"_qs}}), QStringList{u"Beta"_qs});
    EXPECT_EQ(names(CustomerMatchKeys{.names = {u"Alfa Trans Sofia"_qs}}), QStringList{u"Alfa Trans Sofia"_qs});
    Customer withEik = runTask(repository.getCustomer(alfa.id));
    withEik.eik = u"999888777"_qs;
    runTask(repository.updateCustomer(withEik));
    EXPECT_EQ(names(CustomerMatchKeys{.taxIdentifiers = {u"BG999888777"_qs}}), QStringList{u"Alfa Trans Sofia"_qs});

    // Before the fill-in every customer is a candidate: past a page of them they are read as the
    // list reads them, in its order.
    seed.exec(u"insert into public.customers (company_id, name, email) "
              "select $1, 'Customer ' || lpad(g::text, 4, '0'), '' from generate_series(1, 1100) g"_qs,
              Json::array({companyId.toStdString()}));
    const QStringList many = names(CustomerMatchKeys{.names = {u"beta"_qs}});
    EXPECT_EQ(many.size(), 1101);
    EXPECT_EQ(many.first(), u"Customer 1100"_qs);
    EXPECT_TRUE(many.contains(u"Beta"_qs));
    EXPECT_FALSE(many.contains(u"Alfa Trans Sofia"_qs));

    // Another company's member, and a caller naming another company, get none.
    const QString other = seed.createCompany(u"Other Register"_qs);
    auto outsider = testing::newBackendClient();
    signIn(*outsider, other);
    const Json args{{"p_company_id", companyId.toStdString()}, {"p_keys", Json::array({1, 2, 3})}};
    EXPECT_TRUE(runTask(outsider->rpc(u"match_customer_candidates"_qs, args).execute()).empty());
    seed.exec(u"insert into public.customers (company_id, name, email) values ($1, 'Foreign', '')"_qs, Json::array({other.toStdString()}));
    const Json foreign{{"p_company_id", other.toStdString()}, {"p_keys", Json::array({1})}};
    EXPECT_TRUE(runTask(client->rpc(u"match_customer_candidates"_qs, foreign).execute()).empty());
}

} // namespace
} // namespace quorvane
