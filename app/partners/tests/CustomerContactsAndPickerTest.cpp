// Contact matching with its normal forms, restoring a work order's supplier contact over a fake
// editor, and the customer picker's ranking.

#include "partners/api/ContactMatching.h"
#include "partners/api/SupplierContactRestore.h"
#include "partners/api/TransportDashboardScope.h"
#include "partners/customers/CustomerLabelColors.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/customers/CustomerPickerRanking.h"
#include "testing/RunTask.h"

#include <QObject>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

std::optional<QString> optionalText(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

CustomerContractor contact(const char* id, const char* name, const char* phone, const char* email,
    std::optional<Instant> lastUsed = std::nullopt)
{
    CustomerContractor c;
    c.id = QString::fromUtf8(id);
    c.customerId = u"customer"_qs;
    c.contractorName = QString::fromUtf8(name);
    c.phoneNumber = optionalText(phone);
    c.email = optionalText(email);
    c.lastUsedAt = lastUsed;
    return c;
}

TEST(ContactNormalForms, Table)
{
    EXPECT_EQ(normalizeContactEmail(u"  Ivan@Acme.BG "_qs), u"ivan@acme.bg"_qs);
    EXPECT_EQ(normalizeContactEmail(u"   "_qs), std::nullopt);
    EXPECT_EQ(normalizeContactEmail(std::nullopt), std::nullopt);
    EXPECT_EQ(normalizeContactPhone(u"0035988123456"_qs), u"35988123456"_qs);
    EXPECT_EQ(normalizeContactPhone(u"+359 88 123-456"_qs), u"35988123456"_qs);
    EXPECT_EQ(normalizeContactPhone(u"n/a"_qs), std::nullopt);
    EXPECT_EQ(normalizeContactName(u"  Иван   Петров-Иванов "_qs), u"иван петров иванов"_qs);
    EXPECT_EQ(normalizeContactName(u"Ivan, O'Neil"_qs), u"ivan o neil"_qs);
    EXPECT_EQ(normalizeContactName(u"  "_qs), std::nullopt);
    // Punctuation only leaves nothing to compare.
    EXPECT_EQ(normalizeContactName(u"--"_qs), std::nullopt);
}

TEST(ContactMatching, ScoresAndTies)
{
    const auto older = Instant::parseIso(u"2026-01-01T10:00:00Z"_qs);
    const auto newer = Instant::parseIso(u"2026-06-01T10:00:00Z"_qs);
    const QList<CustomerContractor> contacts{
        contact("mail", "Maria Georgieva", "+359 88 111 2222", "maria@acme.bg", older),
        contact("phone", "Stoyan", "00359 88 333 4444", nullptr, older),
        contact("name-old", "Petar Dimitrov", nullptr, nullptr, older),
        contact("name-new", "Petar Dimitrov", nullptr, nullptr, newer),
        contact("undated", "Elena Koleva", nullptr, nullptr),
        contact("dated", "Elena Koleva", nullptr, nullptr, older),
        contact("loose", "Aleksandar Ivanov", nullptr, "alex@acme.bg", older),
    };
    struct Case {
        const char* email;
        const char* name;
        const char* phone;
        const char* expected; // nullptr: nothing found
    };
    const Case cases[] = {
        {" MARIA@acme.bg ", nullptr, nullptr, "mail"},
        {nullptr, nullptr, "+359883334444", "phone"}, // 00 and + forms of one number
        {nullptr, "petar  dimitrov", nullptr, "name-new"}, // equal scores: most recently used
        {nullptr, "Elena Koleva", nullptr, "dated"}, // a contact with no date loses
        {nullptr, "Aleksandar Ivanow", nullptr, "loose"}, // 1 - 1/17 is above 0.9
        {nullptr, "Aleksandar Ivanoff", nullptr, nullptr}, // 1 - 2/18 is below
        {"other@acme.bg", "Aleksandar Ivanow", nullptr, nullptr}, // a contradicting e-mail blocks the loose name
        {nullptr, "Stoyo", nullptr, nullptr}, // short names never match loosely
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto found = findBestMatchingContact(optionalText(c.email), optionalText(c.name), optionalText(c.phone), contacts);
        EXPECT_EQ(found ? found->id.toStdString() : std::string("-"), c.expected ? c.expected : "-")
            << (c.email ? c.email : "") << "|" << (c.name ? c.name : "") << "|" << (c.phone ? c.phone : "");
    }

    // E-mail 100, phone 80, exact name 60 add up, and a deleted contact never counts.
    CustomerContractor full = contact("full", "Maria Georgieva", "+359 88 111 2222", "maria@acme.bg");
    CustomerContractor mailOnly = contact("mailOnly", "Other", nullptr, "maria@acme.bg", newer);
    CustomerContractor deleted = full;
    deleted.id = u"deleted"_qs;
    deleted.isDeleted = true;
    deleted.lastUsedAt = newer;
    const auto best = findBestMatchingContact(optionalText("maria@acme.bg"), optionalText("Maria Georgieva"), optionalText("0035988 1112222"),
        {mailOnly, deleted, full});
    ASSERT_TRUE(best);
    EXPECT_EQ(best->id, u"full"_qs);
}

TEST(ContactMatching, LooseNameRule)
{
    // Eleven letters with one different: 1 - 1/11 is about 0.91.
    EXPECT_TRUE(contactNameLooselyMatches(std::nullopt, u"ivan petrov"_qs, std::nullopt,
        contact("a", "Ivan Petrow", nullptr, nullptr)));
    EXPECT_FALSE(contactNameLooselyMatches(std::nullopt, u"ivan"_qs, std::nullopt, contact("a", "Ivam", nullptr, nullptr)));
    EXPECT_FALSE(contactNameLooselyMatches(std::nullopt, u"ivan petrov"_qs, u"359881"_qs,
        contact("a", "Ivan Petrow", "359882", nullptr)));
    EXPECT_FALSE(contactNameLooselyMatches(std::nullopt, u"ivan petrov"_qs, std::nullopt, contact("a", "", nullptr, nullptr)));
}

// The editor side of a restore: what it holds and what it was told.
class FakeSupplierEditor : public SupplierContactEditor {
public:
    QObject* lifetimeObject() override { return &lifetime; }
    bool isCurrentLoad(int token) const override { return token == currentToken; }
    std::optional<QString> selectedSupplierId() const override { return supplierId; }
    std::optional<QString> chosenSupplierContactId() const override { return chosenId; }
    void applySupplierContact(const CustomerContractor& contact, int, const StoredSupplierContact&) override
    {
        chosenId = contact.id;
        applied << contact.id;
    }
    void clearSupplierContact() override
    {
        chosenId.reset();
        ++cleared;
    }
    void setSupplierContactsLoadFailed(bool failed) override { loadFailed = failed; }

    QObject lifetime;
    int currentToken = 1;
    std::optional<QString> supplierId = u"customer"_qs;
    std::optional<QString> chosenId;
    QStringList applied;
    int cleared = 0;
    bool loadFailed = true;
};

// A load that lets the test change the editor while it "runs".
ContractorLoader loader(QList<CustomerContractor> contacts, std::function<void()> during = {}, bool fail = false)
{
    return [contacts, during, fail](QString) -> QCoro::Task<QList<CustomerContractor>> {
        if (during)
            during();
        if (fail)
            throw std::runtime_error("offline");
        co_return contacts;
    };
}

TEST(SupplierContactRestore, ByFields)
{
    const QList<CustomerContractor> contacts{contact("c1", "Maria Georgieva", nullptr, "maria@acme.bg")};
    const StoredSupplierContact stored{u"maria@acme.bg"_qs, std::nullopt, std::nullopt};
    {
        FakeSupplierEditor editor;
        runTask(restoreSupplierContactByFields(editor, loader(contacts), 1, stored, u"customer"_qs));
        EXPECT_EQ(editor.applied, QStringList{u"c1"_qs});
        EXPECT_FALSE(editor.loadFailed);
    }
    {
        // Another supplier, a newer load, or a contact chosen meanwhile: nothing is applied.
        const std::function<void(FakeSupplierEditor&)> changes[] = {
            [](FakeSupplierEditor& e) { e.supplierId = u"other"_qs; },
            [](FakeSupplierEditor& e) { e.currentToken = 2; },
            [](FakeSupplierEditor& e) { e.chosenId = u"picked"_qs; },
        };
        for (const auto& change : changes) {
            FakeSupplierEditor editor;
            runTask(restoreSupplierContactByFields(editor, loader(contacts, [&] { change(editor); }), 1, stored,
                u"customer"_qs));
            EXPECT_TRUE(editor.applied.isEmpty());
        }
    }
    {
        FakeSupplierEditor editor;
        runTask(restoreSupplierContactByFields(editor, loader({}, {}, true), 1, stored, u"customer"_qs));
        EXPECT_TRUE(editor.loadFailed);
    }
}

TEST(SupplierContactRestore, ById)
{
    const QList<CustomerContractor> contacts{contact("c1", "Maria", nullptr, nullptr)};
    {
        FakeSupplierEditor editor;
        editor.chosenId = u"c1"_qs;
        runTask(restoreSupplierContactById(editor, loader(contacts), u"c1"_qs, u"customer"_qs, 1, {}));
        EXPECT_EQ(editor.applied, QStringList{u"c1"_qs});
    }
    {
        // The stored contact was deleted since: the choice is cleared.
        FakeSupplierEditor editor;
        editor.chosenId = u"gone"_qs;
        runTask(restoreSupplierContactById(editor, loader(contacts), u"gone"_qs, u"customer"_qs, 1, {}));
        EXPECT_EQ(editor.cleared, 1);
        EXPECT_FALSE(editor.chosenId);
    }
    {
        // The user chose another contact while the list loaded; failures are ignored.
        FakeSupplierEditor editor;
        editor.chosenId = u"c1"_qs;
        runTask(restoreSupplierContactById(editor, loader(contacts, [&] { editor.chosenId = u"c2"_qs; }), u"c1"_qs,
            u"customer"_qs, 1, {}));
        EXPECT_TRUE(editor.applied.isEmpty());
        EXPECT_EQ(editor.cleared, 0);
        runTask(restoreSupplierContactById(editor, loader({}, {}, true), u"c2"_qs, u"customer"_qs, 1, {}));
        EXPECT_EQ(editor.chosenId, u"c2"_qs);
    }
}

Customer customer(const char* name, const char* email = "", const char* phone = nullptr, const char* vat = nullptr)
{
    Customer c;
    c.id = QString::fromUtf8(name);
    c.name = QString::fromUtf8(name);
    c.email = QString::fromUtf8(email);
    c.phoneNumber = optionalText(phone);
    c.vatNumber = optionalText(vat);
    return c;
}

QStringList names(const QList<Customer>& customers)
{
    QStringList out;
    for (const Customer& c : customers)
        out << c.name;
    return out;
}

TEST(CustomerPickerRanking, OrderAndFilter)
{
    QList<Customer> all{
        customer("Beta Cargo"),
        customer("alpha Trans", "office@alpha.bg", "+359 88 1"),
        customer("Acme Logistics OOD"),
        customer("Zeta", "dispatch@acme-partner.eu"),
        customer("Gamma", "x1@placeholder.local"),
        customer("Gamma"),
    };
    all[4].id = u"placeholder"_qs;
    struct Case {
        const char* query;
        QStringList expected;
    };
    const Case cases[] = {
        // Empty: everyone, the most complete first, equal ones by lower-cased name.
        {"", {u"alpha Trans"_qs, u"Zeta"_qs, u"Acme Logistics OOD"_qs, u"Beta Cargo"_qs, u"Gamma"_qs, u"Gamma"_qs}},
        // Another legal form still finds the stored customer as an exact normalised match.
        {"ACME LOGISTICS LTD", {u"Acme Logistics OOD"_qs}},
        // The e-mail alone offers a customer whose name does not contain the text.
        {"acme", {u"Acme Logistics OOD"_qs, u"Zeta"_qs}},
        {"nothing like it", {}},
    };
    const CustomerPickerIndex index(all);
    for (const Case& c : cases)
        EXPECT_EQ(names(index.rank(QString::fromUtf8(c.query))), c.expected) << c.query;
    // Of two equal names, the one with a placeholder e-mail ranks below the one without any.
    const QList<Customer> gammas = index.rank(u"gamma"_qs);
    ASSERT_EQ(gammas.size(), 2);
    EXPECT_EQ(gammas.last().id, u"placeholder"_qs);

    // Exact name, then prefix, then a word inside, then the e-mail alone; the typed text trimmed.
    const CustomerPickerIndex acmes({customer("X", "acme@x.bg", "+1", "BG1"), customer("The Acme"),
        customer("Acme Group"), customer("Acme")});
    EXPECT_EQ(names(acmes.rank(u"  Acme "_qs)), (QStringList{u"Acme"_qs, u"Acme Group"_qs, u"The Acme"_qs, u"X"_qs}));
    EXPECT_EQ(CustomerPickerIndex({customer("Any")}).rank(u"   "_qs).size(), 1);
}

TEST(CustomerLabelColors, ParseAndStore)
{
    const std::pair<const char*, quint32> cases[] = {
        {"#22c55e", 0xFF22C55E}, {"22c55e", 0xFF22C55E}, {"#8022c55e", 0x8022C55E}, {"8022C55E", 0x8022C55E},
        {"#abc", 0x00000ABC}, {"#zzzzzz", customerLabelPalette.back()}, {"", customerLabelPalette.back()}};
    for (const auto& [text, argb] : cases)
        EXPECT_EQ(parseLabelColor(QString::fromUtf8(text)), argb) << text;
    EXPECT_EQ(labelColorText(0xFFFF0000), u"#ff0000"_qs);
    for (quint32 argb : customerLabelPalette)
        EXPECT_EQ(parseLabelColor(labelColorText(argb)), argb);
}

TEST(TransportDashboardScope, PeriodAndCustomers)
{
    const QTimeZone sofia("Europe/Sofia");
    const auto at = [](const char* iso) { return Instant::parseIso(QString::fromLatin1(iso)).value(); };
    DashboardFilters filters;
    // 2026-11-15 10:00 Sofia time; 30 days back crosses the end of summer time on 25 October.
    TransportDashboardScope scope = buildTransportDashboardScope(filters, {}, std::nullopt, at("2026-11-15T08:00:00Z"), sofia);
    EXPECT_EQ(scope.rangeStart, at("2026-10-15T21:00:00Z")); // 16 October 00:00 at UTC+3
    EXPECT_EQ(scope.rangeEnd, at("2026-11-15T22:00:00Z"));   // 16 November 00:00 at UTC+2
    EXPECT_TRUE(scope.customerIds.isEmpty());

    // 1 to 31 March at midnight: the whole of 31 March belongs to the period.
    filters.dateRange = DateTimeRange{at("2026-02-28T22:00:00Z"), at("2026-03-30T21:00:00Z")};
    scope = buildTransportDashboardScope(filters, {}, std::nullopt, at("2026-11-15T08:00:00Z"), sofia);
    EXPECT_EQ(scope.rangeStart, at("2026-02-28T22:00:00Z"));
    EXPECT_EQ(scope.rangeEnd, at("2026-03-31T21:00:00Z"));
    // An end with a time of day is the end itself.
    filters.dateRange = DateTimeRange{at("2026-02-28T22:00:00Z"), at("2026-03-10T12:30:00Z")};
    EXPECT_EQ(exclusiveRangeEnd(*filters.dateRange, sofia), at("2026-03-10T12:30:00Z"));

    Customer a;
    a.id = u"a"_qs;
    a.name = u"Acme Logistics OOD"_qs;
    Customer b = a;
    b.id = u"b"_qs;
    b.name = u"ACME LOGISTICS LTD"_qs;
    Customer c = a;
    c.id = u"c"_qs;
    c.name = u"Other"_qs;
    const QList<Customer> list{a, b, c};
    EXPECT_EQ(expandDashboardCustomerSelection(list, {u"a"_qs}), (QSet<QString>{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(expandDashboardCustomerSelection(list, {u"gone"_qs}), QSet<QString>());
    EXPECT_EQ(expandDashboardCustomerSelection(std::nullopt, {u"gone"_qs}), QSet<QString>{u"gone"_qs});
    EXPECT_EQ(expandDashboardCustomerSelection(list, {}), QSet<QString>());
}

} // namespace
} // namespace quorvane
