/*
 * Pins down how partner records are matched to typed or imported text: names by a similarity
 * score, plates by their letters and digits, customers by name or by identifiers. The score from
 * nameSimilarity lies under the driver results and the looser step of customer matching, while
 * plates have their own rules with other scores. Customers are looked up by two routes that differ
 * in what they accept: matchCustomer works from a name alone, findBestCustomerMatch weighs a name,
 * an EIK, a VAT number and an e-mail and then ranks the candidates. Tests build their records in
 * memory, so a case depends on nothing but the fields it sets.
 */
#include "partners/api/EntityMatcher.h"

#include "core/models/RecordJson.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {
// Literals here hold Cyrillic as well as Latin letters, so their bytes must be decoded as UTF-8;
// read as Latin-1, the script and look-alike cases would compare garbage.
QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

Worker worker(const char* id, const char* name)
{
    Worker w;
    w.id = utf8(id);
    w.name = utf8(name);
    return w;
}

Truck truck(const char* id, const char* plate)
{
    Truck t;
    t.id = utf8(id);
    t.plateNumber = utf8(plate);
    return t;
}

// Sets the id and the name only. A test adds each further field itself, so that field alone
// explains a changed score, rank or conflict.
Customer namedCustomer(const char* id, const char* name)
{
    Customer c;
    c.id = utf8(id);
    c.name = utf8(name);
    return c;
}
} // namespace

TEST(EntityMatcher, NameSimilarity)
{
    // Where neither containment nor token overlap applies, the score is one minus the edits
    // divided by the longer length: "kitten" to "sitting" takes 3 edits over 7 characters, so 1 -
    // 3/7, about 0.571. A difference in script halves whatever the other rules gave, so a score of
    // 0 stays 0.
    const struct {
        const char* a;
        const char* b;
        double score;
    } cases[] = {
        {"alpha beta", "alpha beta", 0.9},       // identical texts score 0.9, not 1
        {"alpha beta", "alpha beta gamma", 0.9}, // containment
        {"beta alpha", "alpha beta", 0.8},       // every token found
        {"alpha beta gamma delta", "alpha zeta", 1.0 - 13.0 / 22.0}, // 1 of 4 tokens: edits
        {"ivan", "иван", 0.0},                   // Latin against Cyrillic halves 0
        {"petrov", "петров", 0.0},
        {"ivan 2", "иван 2", 0.4},               // tokens "2" overlap: 0.8, halved
        {"kitten", "sitting", 1.0 - 3.0 / 7.0},
        {"", "alpha", 0.0},
    };
    // Some scores are quotients such as 13/22 that a double can't hold exactly, hence the small
    // tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR(nameSimilarity(utf8(c.a), utf8(c.b)), c.score, 1e-9) << c.a << " / " << c.b;
    // Digits carry no script, so "ivan 1" counts as Latin. A text that mixes both scripts, or has
    // no letters at all, isn't treated as different from a Cyrillic one, and its score wouldn't be
    // halved.
    EXPECT_TRUE(inDifferentScripts(utf8("ivan 1"), utf8("иван")));
    EXPECT_FALSE(inDifferentScripts(utf8("ivan иван"), utf8("иван")));
    EXPECT_FALSE(inDifferentScripts(utf8("123"), utf8("иван")));
}

TEST(EntityMatcher, MatchDriver)
{
    const QList<Worker> drivers{worker("w1", "Georgi Georgiev"), worker("w2", "Alpha Beta Gamma")};
    // The comma and the capitals don't get in the way: the query is contained in "Alpha Beta
    // Gamma", which gives the containment score of 0.9.
    const auto contained = EntityMatcher::matchDriver(utf8("alpha, BETA"), drivers);
    ASSERT_TRUE(contained);
    EXPECT_EQ(contained->driver.id, utf8("w2"));
    EXPECT_DOUBLE_EQ(contained->score, 0.9);
    // A Cyrillic query finds neither of the Latin names, and an empty query or an empty list of
    // drivers gives no result instead of a weak one.
    EXPECT_FALSE(EntityMatcher::matchDriver(utf8("Иван Петров"), drivers));
    EXPECT_FALSE(EntityMatcher::matchDriver(utf8(""), drivers));
    EXPECT_FALSE(EntityMatcher::matchDriver(utf8("Georgi"), {}));
}

TEST(EntityMatcher, MatchTruckIsExactOrNear)
{
    // An empty score means that no truck may be returned. A near plate gets a fixed 0.85, and only
    // a single letter may differ; the digits have to agree, so 1234 against 1235 is refused
    // although it's one edit as well.
    const struct {
        const char* query;
        const char* fleet;
        std::optional<double> score;
    } cases[] = {
        {"ca 1234 ab", "CA1234AB", 1.0},
        {"СА1234АВ", "CA 1234 AB", 1.0},   // look-alikes on the query side
        {"CA1234AB", "CA1234AH", 0.85},    // one letter changed
        {"CA1234AB", "CA1234A", 0.85},     // one letter dropped
        {"CA1234AB", "C1234AB", 0.85},
        {"CA1234AB", "CB1234AH", std::nullopt}, // two letter edits
        {"CA1234AB", "CA1235AB", std::nullopt}, // other digits
        {"1234AB", "1234AB", std::nullopt},     // no leading letters: no parts at all
        {"CA12", "CA12", std::nullopt},         // shorter than five
        {"CA1234AB", "not a plate", std::nullopt},
    };
    for (const auto& c : cases) {
        // The fleet holds one truck, so a row tests the plate rule alone, without any choice
        // between candidates.
        const auto match = EntityMatcher::matchTruck(utf8(c.query), {truck("t1", c.fleet)});
        // This has to stop the test on a mismatch: once both sides agree, a found match guarantees
        // that the expected score can be dereferenced below.
        ASSERT_EQ(match.has_value(), c.score.has_value()) << c.query << " / " << c.fleet;
        if (match) {
            EXPECT_DOUBLE_EQ(match->score, *c.score) << c.query << " / " << c.fleet;
        }
    }
    // The near plate comes first in the list and still loses to the exact one, so the result
    // follows the score and not the position. Dashes are ignored just as spaces are.
    const auto best = EntityMatcher::matchTruck(utf8("CA1234AB"),
        {truck("near", "CA1234AH"), truck("exact", "CA-1234-AB")});
    ASSERT_TRUE(best);
    EXPECT_EQ(best->truck.id, utf8("exact"));
}

TEST(EntityMatcher, MatchTrailer)
{
    const QList<VehicleRef> trailers{{utf8("r1"), utf8("CA1234AH"), utf8("trailer")}};
    // Trailers are scored by edit distance over the length, 1 - 1/8 = 0.875, where the truck
    // matcher gives the same pair of plates 0.85. The two scales aren't interchangeable.
    const auto near = EntityMatcher::matchTrailer(utf8("CA1234AB"), trailers);
    ASSERT_TRUE(near);
    EXPECT_DOUBLE_EQ(near->score, 0.875); // one edit in eight characters
    // The query is typed in lower-case Cyrillic look-alikes with spaces; it's still the same plate
    // as CA1234AH.
    const auto exact = EntityMatcher::matchTrailer(utf8("са 1234 ан"), trailers);
    ASSERT_TRUE(exact);
    EXPECT_DOUBLE_EQ(exact->score, 1.0);
    EXPECT_FALSE(EntityMatcher::matchTrailer(utf8("PB9876XK"), trailers));
    EXPECT_FALSE(EntityMatcher::matchTrailer(utf8(""), trailers));

    const VehicleRef ref{utf8("t9"), utf8("CB5678EH"), std::nullopt};
    // The whole text is compared, so the key names matter, and a missing type must be written as
    // null, not left out.
    EXPECT_EQ(records::toJson(ref).dump(), R"({"id":"t9","plate_number":"CB5678EH","type":null})");
    EXPECT_EQ(records::fromJson<VehicleRef>(Json::parse(R"({"id":"a","plate_number":"X1","type":"trailer"})")),
        (VehicleRef{utf8("a"), utf8("X1"), utf8("trailer")}));
}

TEST(EntityMatcher, MatchCustomerPrefersTheExactCompanyName)
{
    Customer nika = namedCustomer("c1", "Ника ЕООД");
    Customer nikaTrans = namedCustomer("c2", "Nika Trans");
    // "Ника ЕООД" and "NIKA Ltd" differ in script, case and legal form, yet count as the same
    // company with a similarity of 1.0. "Nika Trans" is listed first and shares the word, but
    // doesn't win.
    const auto exact = EntityMatcher::matchCustomer(utf8("NIKA Ltd"), {nikaTrans, nika});
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->customer.id, utf8("c1"));
    EXPECT_DOUBLE_EQ(exact->similarity, 1.0);
    EXPECT_TRUE(isExactCustomerNameMatch(utf8("NIKA Ltd"), *exact));
    EXPECT_EQ(exact->toString(),
        utf8("CompanyMatchResult(name: Ника ЕООД, similarity: 100%, source: CompanyMatchSource.customer)"));

    // Deleted customers are left out of the exact step, but the name step still finds them.
    Customer deleted = namedCustomer("c3", "Orbit Logistics");
    deleted.isDeleted = true;
    // The name is identical, yet the result is 0.9 and not 1.0, because the name step scores
    // identical texts that way. That is also why the match isn't reported as exact below.
    const auto fuzzy = EntityMatcher::matchCustomer(utf8("Orbit Logistics"), {deleted});
    ASSERT_TRUE(fuzzy);
    EXPECT_EQ(fuzzy->customer.id, utf8("c3"));
    EXPECT_DOUBLE_EQ(fuzzy->similarity, 0.9);
    EXPECT_FALSE(isExactCustomerNameMatch(utf8("Orbit Logistics"), *fuzzy));

    EXPECT_FALSE(EntityMatcher::matchCustomer(utf8("Zeta Freight"), {nika, nikaTrans}));
    EXPECT_FALSE(EntityMatcher::matchCustomer(utf8(""), {nika}));
}

// A name that is only alike is taken from a similarity of 0.6 on: the name step itself finds
// candidates from 0.5, and those below 0.6 stay unmatched.
TEST(EntityMatcher, MatchCustomerTakesAFuzzyNameFromItsAcceptance)
{
    // The typed name replaces a few letters, so the similarity is one minus those over the length.
    // Four of 11 leave about 0.636 and are accepted, four of 9 leave about 0.556 and are not, and
    // four of 10 land on 0.6, which shows that the limit itself is included.
    const struct {
        const char* stored;
        const char* typed;
        double similarity;
        bool matched;
    } cases[] = {
        {"Kalinovtrax", "Kalinovpqzw", 1.0 - 4.0 / 11.0, true},
        {"Kalinovtra", "Kalinovpqz", 0.7, true},
        {"Kalintrax", "Kalinpqzw", 1.0 - 4.0 / 9.0, false},
        {"Kalintraxy", "Kalinpqzwy", 0.6, true},
    };
    for (const auto& c : cases) {
        const Customer stored = namedCustomer("c1", c.stored);
        const auto name = EntityMatcher::fuzzyMatchCustomer(utf8(c.typed), {stored});
        // The name step has to find a candidate in the refused row too; otherwise that row
        // wouldn't show that matchCustomer is what turns it down.
        ASSERT_TRUE(name) << c.typed;
        EXPECT_NEAR(name->score, c.similarity, 1e-9) << c.typed;
        EXPECT_EQ(EntityMatcher::matchCustomer(utf8(c.typed), {stored}).has_value(), c.matched) << c.typed;
    }
}

TEST(EntityMatcher, FuzzyMatchBreaksTiesByCompletenessThenName)
{
    Customer bare = namedCustomer("c1", "Alpha Cargo");
    Customer full = namedCustomer("c2", "Alpha Cargo");
    full.phoneNumber = utf8("+359 888");
    Customer b = namedCustomer("c3", "beta");
    Customer a = namedCustomer("c4", "Beta");
    // Both names score the same, so the phone number decides: the fuller record wins although it's
    // second in the list.
    EXPECT_EQ(EntityMatcher::fuzzyMatchCustomer(utf8("alpha cargo"), {bare, full})->customer.id, utf8("c2"));
    // The names differ in case only and both records are equally complete, so nothing separates
    // them and the earlier entry must be kept.
    const auto byName = EntityMatcher::fuzzyMatchCustomer(utf8("Beta"), {b, a});
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->customer.id, utf8("c3")); // "beta" and "beta" tie: the first stays
}

TEST(EntityMatcher, CompletenessScore)
{
    Customer c = namedCustomer("c1", "Nika");
    // A name by itself earns nothing; the points come from the contact, tax and address fields.
    EXPECT_EQ(customerCompletenessScore(c), 0);
    c.email = utf8("office@nika.bg");
    c.phoneNumber = utf8("1");
    c.responsiblePerson = utf8("Ivan");
    c.vatNumber = utf8("BG123456789");
    c.eik = utf8("123456789");
    c.address = utf8("Sofia");
    c.iban = utf8("BG00");
    EXPECT_EQ(customerCompletenessScore(c), 14);
    // Three of the seven fields lose their credit here: a placeholder e-mail earns none and costs
    // 3, a phone number of spaces counts as empty, and the IBAN is gone. The other four still give
    // 7, and 7 - 3 = 4.
    c.email = utf8("c1@placeholder.local");
    c.phoneNumber = utf8("   ");
    c.iban.reset();
    EXPECT_EQ(customerCompletenessScore(c), 4); // 2+2+2+1 minus 3 for the placeholder
}

TEST(EntityMatcher, TaxConflicts)
{
    Customer c = namedCustomer("c1", "Nika");
    c.vatNumber = utf8("BG123456789");
    // The customer holds only a VAT number, so an EIK in a row has to be checked against that
    // number's digits. Case and spaces are ignored, and a row without identifiers can't conflict.
    const struct {
        const char* eik;
        const char* vat;
        bool conflict;
    } withVat[] = {
        {nullptr, "bg 123 456 789", false},
        {nullptr, "BG999999999", true},  // VAT numbers differ
        {"123456789", nullptr, false},   // the EIK equals the VAT number's digits
        {"999999999", nullptr, true},    // EIK-shaped ids differ across the two
        {"ABC", nullptr, false},         // not EIK-shaped: nothing to contradict
        {nullptr, nullptr, false},
    };
    // A null pointer becomes an absent value, not an empty string, so "not given" reaches the
    // function as such.
    const auto opt = [](const char* s) { return s ? std::optional<QString>(utf8(s)) : std::nullopt; };
    for (const auto& t : withVat)
        EXPECT_EQ(customerConflictsWithTaxIds(c, opt(t.eik), opt(t.vat)), t.conflict)
            << (t.eik ? t.eik : "-") << " " << (t.vat ? t.vat : "-");

    Customer e = namedCustomer("c2", "Orbit");
    e.eik = utf8("123456789");
    // With only an EIK on record, a BG number is compared by its digits: 999999999 against
    // 123456789 is a conflict. The DE number has the same digits but isn't read as an EIK, so it
    // contradicts nothing.
    EXPECT_TRUE(customerConflictsWithTaxIds(e, std::nullopt, utf8("BG999999999")));
    EXPECT_FALSE(customerConflictsWithTaxIds(e, std::nullopt, utf8("DE999999999")));
    EXPECT_TRUE(customerConflictsWithTaxIds(e, utf8("987654321"), std::nullopt));

    // The BG prefix and the spaces are dropped before comparing, and both sides must be present
    // for a difference to count.
    EXPECT_TRUE(differentEikShapedIds(utf8("BG123456789"), utf8("999999999")));
    EXPECT_FALSE(differentEikShapedIds(utf8("BG123456789"), utf8("123 456 789")));
    EXPECT_FALSE(differentEikShapedIds(utf8("123456789"), std::nullopt));
}

TEST(EntityMatcher, FindBestCustomerMatch)
{
    Customer byVat = namedCustomer("vat", "Nika");
    byVat.vatNumber = utf8("BG123456789");
    Customer byEmail = namedCustomer("mail", "Other");
    byEmail.email = utf8(" Office@Nika.bg ");
    Customer placeholder = namedCustomer("ph", "Ghost");
    placeholder.email = utf8("ph@placeholder.local");
    Customer wrongVat = namedCustomer("wrong", "Nika ЕООД");
    wrongVat.vatNumber = utf8("BG999999999");
    // The customer wanted by VAT number stands last, so taking the first plausible entry would
    // fail these checks. The query's fields are name, EIK, VAT number and e-mail, in that order.
    const QList<Customer> all{byEmail, placeholder, wrongVat, byVat};

    // A crossed identifier: the party's EIK is the customer's VAT digits.
    EXPECT_EQ(findBestCustomerMatch({{}, utf8("123456789"), {}, {}}, all)->id, utf8("vat"));
    // The e-mail is compared trimmed and case-blind, and credited in the rank.
    EXPECT_EQ(findBestCustomerMatch({{}, {}, {}, utf8("office@nika.bg")}, all)->id, utf8("mail"));
    EXPECT_EQ(findBestCustomerMatch({utf8("Nika Ltd"), {}, {}, utf8("office@nika.bg")}, all)->id,
        utf8("mail"));
    // A placeholder e-mail alone is never compared.
    EXPECT_FALSE(findBestCustomerMatch({{}, {}, {}, utf8("ph@placeholder.local")}, all));
    // A customer whose VAT number differs is never a candidate, even with the same name.
    EXPECT_FALSE(findBestCustomerMatch({utf8("Nika ltd"), {}, utf8("BG111111111"), {}}, {wrongVat}));
    // Spaces and a lone dash hold no usable value, so this query is as good as empty and must not
    // pick anyone.
    EXPECT_FALSE(findBestCustomerMatch({utf8("  "), {}, utf8(" - "), utf8(" ")}, all));

    // Only the id and the deleted flag differ from a customer that would match by VAT number, so
    // the flag alone shuts it out. matchCustomer differs here, as its name step still returns
    // deleted customers.
    Customer deleted = byVat;
    deleted.id = utf8("gone");
    deleted.isDeleted = true;
    EXPECT_FALSE(findBestCustomerMatch({{}, {}, utf8("BG123456789"), {}}, {deleted}));
}

TEST(EntityMatcher, FindBestCustomerMatchOrder)
{
    Customer older = namedCustomer("a", "Nika");
    older.vatNumber = utf8("BG123456789");
    older.updatedAt = Instant::parseIso(utf8("2026-01-01T00:00:00Z"));
    // The copies keep the same VAT number, so they match the party equally well and only the later
    // tie-breakers can separate them.
    Customer newer = older;
    newer.id = utf8("b");
    newer.updatedAt = Instant::parseIso(utf8("2026-06-01T00:00:00Z"));
    Customer complete = older;
    complete.id = utf8("c");
    complete.phoneNumber = utf8("+359");
    const CustomerMatchQuery party{{}, {}, utf8("BG123456789"), {}};

    // The complete record carries the January date and still beats the June one: completeness is
    // weighed before recency.
    EXPECT_EQ(findBestCustomerMatch(party, {older, complete, newer})->id, utf8("c"));
    EXPECT_EQ(findBestCustomerMatch(party, {older, newer})->id, utf8("b"));
    Customer created = older;
    created.id = utf8("d");
    // Without an update time the creation time stands in, and March beats January.
    created.updatedAt.reset();
    created.createdAt = Instant::parseIso(utf8("2026-03-01T00:00:00Z"));
    EXPECT_EQ(findBestCustomerMatch(party, {older, created})->id, utf8("d"));
    // Same instant: lower-cased names, then ids.
    Customer sameTimeB = older;
    // The id "z" sorts after "a", so only the name can make this one win: "alpha" comes before
    // "nika".
    sameTimeB.id = utf8("z");
    sameTimeB.name = utf8("alpha");
    EXPECT_EQ(findBestCustomerMatch(party, {older, sameTimeB})->id, utf8("z"));
    Customer sameName = older;
    sameName.id = utf8("0");
    EXPECT_EQ(findBestCustomerMatch(party, {older, sameName})->id, utf8("0"));
    // A VAT match outranks an e-mail match.
    Customer mail = namedCustomer("m", "Mail Only");
    // The e-mail customer is listed first and fits its own identifier fully, so only the higher
    // weight of the VAT number can put the other one ahead.
    mail.email = utf8("x@y.bg");
    EXPECT_EQ(findBestCustomerMatch({{}, {}, utf8("BG123456789"), utf8("x@y.bg")}, {mail, older})->id,
        utf8("a"));
}
