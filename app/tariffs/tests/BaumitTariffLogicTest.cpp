// The Baumit tariff without the backend: the catalogue document and what invalidates it, the
// version in force and the price on a day, amounts for editing, the matching of unloading
// addresses (whole words, approximate names, regions, surcharges) and the workbook review.

#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "tariffs/logic/BaumitImportReview.h"
#include "tariffs/logic/BaumitMatcher.h"
#include "tariffs/logic/BaumitTariffs.h"
#include "tariffs/tests/TariffTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

// Feeds hand-written catalogue documents and workbook rows to the tariff logic and checks the
// result or the failure code. The JSON helpers nest: version goes into destination, destination
// into document, and parseBaumitTariffCatalogue turns the whole into the catalogue that the
// matcher and the import review start from. This tenant is on each document and destination unless
// a case overrides it.
const QString kTenant = u"11111111-1111-1111-1111-111111111111"_qs;

// Amounts are passed as JSON so that nullptr can stand for an unknown price. Each version gets the
// same id "v", and a destination with two of them still parses, so versions are told apart by
// their day.
Json version(const char* validFrom, Json base, Json toll, qint64 revision = 1)
{
    return Json{{"id", "v"}, {"valid_from", validFrom}, {"base_cents", base}, {"toll_cents", toll},
        {"revision", revision}, {"updated_at", "2026-01-02T10:00:00Z"}, {"modified_by", nullptr}};
}

// With the defaults a destination has no versions: valid in the catalogue, but without a price on
// any day.
Json destination(const char* id, const char* plant, const char* name, Json versions = Json::array(), qint64 revision = 1)
{
    return Json{{"id", id}, {"company_id", kTenant.toStdString()}, {"plant", plant}, {"name", name},
        {"revision", revision}, {"versions", std::move(versions)}};
}

Json document(Json destinations)
{
    return Json{{"company_id", kTenant.toStdString()}, {"destinations", std::move(destinations)}};
}

using testing::tariffFailureOf;

// Each document has one fault, and the test compares the exact code. A document of the wrong
// company and a bad amount have codes of their own; the other faults share
// invalid-baumit-tariff-catalogue.
TEST(BaumitCatalogueTest, DocumentsThatFailTheWholeCatalogue)
{
    struct Case {
        const char* what;
        Json document;
        const char* failure;
    };
    // The company is checked even with no destinations to read, so an empty list does not hide a
    // wrong tenant.
    Json otherCompany = document(Json::array());
    otherCompany["company_id"] = "22222222-2222-2222-2222-222222222222";
    // Here the document itself belongs to the right company and only the destination inside it
    // does not, which gives the other code.
    Json foreignDestination = destination("a", "yambol", "Sofia");
    foreignDestination["company_id"] = "22222222-2222-2222-2222-222222222222";
    // In the repeated id case the plants and names differ, so the id alone is at fault. Sofia and
    // София clash because names are compared across scripts.
    const Case cases[] = {
        {"another company, even empty", otherCompany, "invalid-baumit-tariff-company"},
        {"a destination of another company", document(Json::array({foreignDestination})), "invalid-baumit-tariff-catalogue"},
        {"Sofia and София under one plant",
            document(Json::array({destination("a", "yambol", "Sofia"), destination("b", "yambol", "София")})),
            "invalid-baumit-tariff-catalogue"},
        {"a repeated id", document(Json::array({destination("a", "yambol", "Sofia"), destination("a", "elinPelin", "Ruse")})),
            "invalid-baumit-tariff-catalogue"},
        {"a blank name", document(Json::array({destination("a", "yambol", "  ")})), "invalid-baumit-tariff-catalogue"},
        {"revision 0", document(Json::array({destination("a", "yambol", "Sofia", Json::array(), 0)})),
            "invalid-baumit-tariff-catalogue"},
        {"two versions of one day",
            document(Json::array({destination("a", "yambol", "Sofia",
                Json::array({version("2026-01-01", 100, 1), version("2026-01-01", 200, 2)}))})),
            "invalid-baumit-tariff-catalogue"},
        {"a negative base", document(Json::array({destination("a", "yambol", "Sofia", Json::array({version("2026-01-01", -1, 0)}))})),
            "invalid-baumit-tariff"},
        {"an unknown plant", document(Json::array({destination("a", "ruse", "Sofia")})), "invalid-baumit-tariff-catalogue"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tariffFailureOf([&] { parseBaumitTariffCatalogue(c.document, kTenant); }), QString::fromUtf8(c.failure)) << c.what;

    // Accepted: the same name under both plants, two qualified Mirovos and a bare one.
    const BaumitTariffCatalogue accepted = parseBaumitTariffCatalogue(
        document(Json::array({destination("a", "yambol", "Sofia"), destination("b", "elinPelin", "София"),
            destination("c", "yambol", "Mirovo (Sofia)"), destination("d", "yambol", "Mirovo (Plovdiv)"),
            destination("e", "yambol", "Mirovo")})),
        kTenant);
    // All five survive: a plant is part of a destination's identity, and so is the region in
    // brackets, which lets a bare Mirovo stand beside the two qualified ones.
    EXPECT_EQ(accepted.destinations.size(), 5);
}

TEST(BaumitCatalogueTest, VersionInForcePricesAndEditTexts)
{
    // The versions are given oldest first, so the newest-first order checked below comes from the
    // parser. The second has no toll.
    const BaumitTariffCatalogue catalogue = parseBaumitTariffCatalogue(
        document(Json::array({destination("a", "yambol", "Sofia",
            Json::array({version("2026-01-01", 10000, 1200), version("2026-03-01", 15000, nullptr, 2)}))})),
        kTenant);
    const BaumitDestination& sofia = catalogue.destinations.first();
    ASSERT_EQ(sofia.versions.size(), 2);
    EXPECT_EQ(sofia.versions.first().validFrom, QDate(2026, 3, 1)); // newest first

    // A version holds from its own day until the next one starts, so 28 February still has 10000
    // and 1 March already 15000. Before the first version there is none.
    EXPECT_EQ(sofia.versionOn(QDate(2025, 12, 31)), std::nullopt);
    EXPECT_EQ(sofia.versionOn(QDate(2026, 1, 1))->baseCents, 10000);
    EXPECT_EQ(sofia.versionOn(QDate(2026, 2, 28))->baseCents, 10000);
    EXPECT_EQ(sofia.versionOn(QDate(2026, 3, 1))->baseCents, 15000);

    const BaumitDestinationPrice january = sofia.priceOn(QDate(2026, 1, 15));
    // 10000 base and 1200 toll.
    EXPECT_EQ(january.totalCents, 11200);
    const BaumitDestinationPrice march = sofia.priceOn(QDate(2026, 3, 15));
    EXPECT_EQ(march.baseCents, 15000);
    EXPECT_EQ(march.tollCents, std::nullopt);
    // A missing toll leaves the total unknown: it is not counted as zero, which would pass off
    // 15000 as the full price.
    EXPECT_EQ(march.totalCents, std::nullopt);
    // Without a day no version can be chosen, but the destination's name is still filled in for
    // display.
    const BaumitDestinationPrice undated = sofia.priceOn(std::nullopt);
    EXPECT_EQ(undated.name, u"Sofia"_qs);
    EXPECT_EQ(undated.baseCents, std::nullopt);

    // Amounts keep two decimals and no thousands separator. Zero and unknown must stay distinct: 0
    // gives "0.00", while no value gives an empty text.
    const std::pair<std::optional<qint64>, const char*> texts[] = {
        {1790, "17.90"}, {5, "0.05"}, {120000, "1200.00"}, {0, "0.00"}, {std::nullopt, ""}};
    for (const auto& [cents, text] : texts)
        EXPECT_EQ(formatCentsForEdit(cents), QString::fromUtf8(text));
}

// Gives the matching tests a matcher built through the real parser, so the destinations of a test
// must form a valid catalogue.
class BaumitMatcherTest : public ::testing::Test {
protected:
    BaumitDestinationMatcher matcherOf(Json destinations)
    {
        return buildBaumitMatcher(parseBaumitTariffCatalogue(document(std::move(destinations)), kTenant));
    }
    // 15000 and 1200 give the total of 16200 expected wherever a case matches.
    static Json priced() { return Json::array({version("2026-01-01", 15000, 1200)}); }

    // Lies after the start of the priced versions on 1 January and before Sliven's on 1 June.
    const QDate day{2026, 2, 1};
};

TEST_F(BaumitMatcherTest, StatusesAndSurcharges)
{
    // Plovdiv and Plovdivtsi share their first seven letters, which puts the lead rule to work.
    // For "plovdivtis" the longer key scores 0.9, while the shorter is three edits away in ten
    // letters and scores 0.7, so the lead of 0.2 is enough.
    const BaumitDestinationMatcher matcher = matcherOf(Json::array({
        destination("kazanlak", "yambol", "Казанлък", priced()),
        destination("mirovo", "yambol", "Mirovo", priced()),
        destination("ruse", "elinPelin", "Ruse", priced()),
        destination("toll-less", "yambol", "Gabrovo", Json::array({version("2026-01-01", 15000, nullptr)})),
        destination("sliven", "yambol", "Sliven", Json::array({version("2026-06-01", 15000, 1200)})),
        destination("plovdiv", "yambol", "Plovdiv", priced()),
        destination("plovdivtsi", "yambol", "Plovdivtsi", priced()),
    }));
    struct Case {
        const char* address;
        std::optional<BaumitPlant> plant;
        int stops;
        BaumitQuoteStatus status;
        std::optional<qint64> total;
        std::optional<qint64> extra;
    };
    // The surcharge depends on the stop count alone, not on the match: each stop after the first
    // adds 1790, so three stops give 3580 and an order of unknown origin with two stops still gets
    // 1790. No stops give no surcharge at all. It is kept apart from the total, which stays 16200
    // with three stops. "Горно Мирово" holds the whole word Mirovo and matches; "Mirovoto" only
    // begins with it and does not.
    const Case cases[] = {
        {"ул. Роза 5, гр. Kazanluk, обл. Стара Загора", BaumitPlant::yambol, 1, BaumitQuoteStatus::matched, 16200, 0},
        {"с. Горно Мирово", BaumitPlant::yambol, 3, BaumitQuoteStatus::matched, 16200, 3580},
        {"Mirovoto", BaumitPlant::yambol, 1, BaumitQuoteStatus::unmatched, std::nullopt, 0},
        // Only under Elin Pelin: a Yambol load does not find it.
        {"Ruse", BaumitPlant::yambol, 1, BaumitQuoteStatus::unmatched, std::nullopt, 0},
        {"Ruse", std::nullopt, 2, BaumitQuoteStatus::unknownOrigin, std::nullopt, 1790},
        {"Ruse", BaumitPlant::elinPelin, 0, BaumitQuoteStatus::missingStops, std::nullopt, std::nullopt},
        {"Gabrovo", BaumitPlant::yambol, 1, BaumitQuoteStatus::missingRate, std::nullopt, 0},
        // Before the first version.
        {"Sliven", BaumitPlant::yambol, 1, BaumitQuoteStatus::missingRate, std::nullopt, 0},
        // Two adjacent letters swapped in a 10-letter key (0.9), nothing else within 0.1.
        {"Plovdivtis", BaumitPlant::yambol, 1, BaumitQuoteStatus::matched, 16200, 0},
        {"", BaumitPlant::yambol, 1, BaumitQuoteStatus::unmatched, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const BaumitDestinationQuote quote = quoteBaumitDestination(matcher, QString::fromUtf8(c.address), day, c.plant, c.stops);
        EXPECT_EQ(quote.status, c.status) << c.address;
        // A quote without a price and a price without a total both count as no total here, so the
        // status check above is what tells an unmatched address from a missing rate.
        EXPECT_EQ(quote.price ? quote.price->totalCents : std::nullopt, c.total) << c.address;
        EXPECT_EQ(quote.extraStopsCents, c.extra) << c.address;
    }
    // Without a date nothing is ever matched.
    EXPECT_EQ(quoteBaumitDestination(matcher, u"Mirovo"_qs, std::nullopt, BaumitPlant::yambol, 1).status,
        BaumitQuoteStatus::missingRate);
}

TEST_F(BaumitMatcherTest, ApproximateNamesNeedFiveLettersAndALead)
{
    // Kableshkovo and Kableshkovi each differ from "Kableshkovu" by one letter in eleven. Both
    // score 10/11, about 0.91 and well over the threshold, so only the missing lead keeps the
    // quote from picking one of them.
    const BaumitDestinationMatcher matcher = matcherOf(Json::array({
        destination("bela", "yambol", "Бела", priced()),
        destination("shumen", "yambol", "Shumen", priced()),
        destination("kableshkovo", "yambol", "Kableshkovo", priced()),
        destination("kableshkova", "yambol", "Kableshkovi", priced()),
    }));
    // A 4-letter key is never matched approximately.
    EXPECT_EQ(quoteBaumitDestination(matcher, u"Bwla"_qs, day, BaumitPlant::yambol, 1).status, BaumitQuoteStatus::unmatched);
    // A 6-letter key with one wrong letter scores 5/6, below 0.85.
    EXPECT_EQ(quoteBaumitDestination(matcher, u"Shumel"_qs, day, BaumitPlant::yambol, 1).status, BaumitQuoteStatus::unmatched);
    // Two close keys score within 0.1 of each other.
    EXPECT_EQ(quoteBaumitDestination(matcher, u"Kableshkovu"_qs, day, BaumitPlant::yambol, 1).status,
        BaumitQuoteStatus::ambiguous);
    // Two edits are enough only if letters may be inserted between a swapped pair: "ca" becomes
    // "ac", then "abc". The simpler variant that never edits a swapped pair again would give 3.
    EXPECT_EQ(damerauLevenshtein(u"ca"_qs, u"abc"_qs), 2);
    // An adjacent swap counts as one edit, not two, which is what gives Plovdivtis its 0.9 and not
    // 0.8.
    EXPECT_EQ(damerauLevenshtein(u"plovdivtsi"_qs, u"plovdivtis"_qs), 1);
}

TEST_F(BaumitMatcherTest, RegionsDecideBetweenNamesakes)
{
    // The place name is the same in both, so only the region in brackets can separate them. The
    // address may give it after "обл." or, as further down, in brackets of its own.
    const BaumitDestinationMatcher twoMogilas = matcherOf(Json::array({
        destination("mogila-sz", "yambol", "Mogila (Stara Zagora)", priced()),
        destination("mogila-sh", "yambol", "Mogila (Shumen)", priced()),
    }));
    const BaumitDestinationQuote qualified =
        quoteBaumitDestination(twoMogilas, u"с. Могила, обл. Стара Загора"_qs, day, BaumitPlant::yambol, 1);
    EXPECT_EQ(qualified.status, BaumitQuoteStatus::matched);
    EXPECT_EQ(qualified.price->name, u"Mogila (Stara Zagora)"_qs);
    EXPECT_EQ(quoteBaumitDestination(twoMogilas, u"с. Могила"_qs, day, BaumitPlant::yambol, 1).status,
        BaumitQuoteStatus::ambiguous);

    // A single candidate is not taken when the address names another region: Shumen against Stara
    // Zagora is left ambiguous for someone to decide, neither matched nor dropped as unmatched.
    const BaumitDestinationMatcher oneMogila = matcherOf(Json::array({destination("mogila-sz", "yambol", "Mogila (Stara Zagora)", priced())}));
    EXPECT_EQ(quoteBaumitDestination(oneMogila, u"Могила (Шумен)"_qs, day, BaumitPlant::yambol, 1).status,
        BaumitQuoteStatus::ambiguous);
    EXPECT_EQ(quoteBaumitDestination(oneMogila, u"Могила (Стара Загора)"_qs, day, BaumitPlant::yambol, 1).status,
        BaumitQuoteStatus::matched);
}

// Makes one workbook row as read, before names are trimmed or checked. Plant and sheet name are
// separate arguments, so a row for Elin Pelin gets its own sheet name only when the caller passes
// it.
BaumitTariffWorkbookRow workbookRow(BaumitPlant plant, const QString& name, std::optional<qint64> base,
    std::optional<qint64> toll, const char* sheet = "Yambol")
{
    return BaumitTariffWorkbookRow{QString::fromUtf8(sheet), 2, plant, name, base, toll};
}

TEST(BaumitImportReviewTest, ActionsAndRowObjects)
{
    // The import day below is 1 May. Sofia already has a version on that very day, while Ruse's
    // dates from 1 January; this difference decides between a correction and a new version.
    const BaumitTariffCatalogue catalogue = parseBaumitTariffCatalogue(
        document(Json::array({
            destination("same", "yambol", "Sofia", Json::array({version("2026-05-01", 100, 10)}), 4),
            destination("earlier", "yambol", "Ruse", Json::array({version("2026-01-01", 300, 30)}), 2),
        })),
        kTenant);
    BaumitTariffWorkbook workbook;
    workbook.rows = {
        workbookRow(BaumitPlant::yambol, u"София"_qs, 100, 10),
        workbookRow(BaumitPlant::elinPelin, u"Sofia"_qs, std::nullopt, std::nullopt, "Elin Pelin"),
        workbookRow(BaumitPlant::yambol, u"Ruse"_qs, 350, std::nullopt),
        workbookRow(BaumitPlant::yambol, u"  New Place "_qs, 1, 2),
    };
    const BaumitTariffImportReview review = buildBaumitImportReview(catalogue, u"user-1"_qs, QDate(2026, 5, 1), workbook);
    ASSERT_EQ(review.rows.size(), 4);
    // София finds the stored Sofia, and 100 and 10 equal the amounts already in force from that
    // day, so nothing changes.
    EXPECT_EQ(review.rows[0].action, BaumitTariffImportAction::unchanged);
    // Sofia exists only under Yambol, so the same name for Elin Pelin is a new destination. It is
    // accepted without any amounts.
    EXPECT_EQ(review.rows[1].action, BaumitTariffImportAction::newDestination);
    EXPECT_EQ(review.rows[1].source.baseCents, std::nullopt);
    EXPECT_EQ(review.rows[2].action, BaumitTariffImportAction::newVersion);
    // The current amounts are those in force on the import day, taken here from the January
    // version, and let the review show 300 turning into 350.
    EXPECT_EQ(review.rows[2].currentBaseCents, 300);
    EXPECT_EQ(review.rows[2].currentTollCents, 30);
    // The row has no toll where 30 is in force, so importing it would take a known amount away.
    EXPECT_TRUE(review.rows[2].clearsPrice());

    // An existing destination keeps its stored name; a new one sends the trimmed workbook name.
    EXPECT_EQ(records::toJson(review.rows[0].parameter())["name"], "Sofia");
    EXPECT_EQ(records::toJson(review.rows[0].parameter())["expected_revision"], 4);
    const Json fresh = records::toJson(review.rows[3].parameter());
    // A new destination has no id and no revision to compare with; for an existing one the
    // revision goes along as expected_revision.
    EXPECT_TRUE(fresh["destination_id"].is_null());
    EXPECT_TRUE(fresh["expected_revision"].is_null());
    EXPECT_EQ(fresh["name"], "New Place");
    EXPECT_EQ(fresh["replace_existing"], false);

    // Same day, different base: 150 instead of 100 overwrites the version of 1 May, and only this
    // action sets replace_existing.
    workbook.rows = {workbookRow(BaumitPlant::yambol, u"Sofia"_qs, 150, 10)};
    const BaumitTariffImportReview correction = buildBaumitImportReview(catalogue, u"user-1"_qs, QDate(2026, 5, 1), workbook);
    EXPECT_EQ(correction.rows[0].action, BaumitTariffImportAction::correction);
    EXPECT_EQ(records::toJson(correction.rows[0].parameter())["replace_existing"], true);
}

// Each row of import_baumit_tariffs' p_rows whole, in its key order: an existing destination's id,
// stored name and revision, a new one's trimmed workbook name with neither; the plant by its
// member name, each amount or null, and a correction the one row that replaces.
TEST(BaumitImportReviewTest, ParameterRowsWholeForEachAction)
{
    const BaumitTariffCatalogue catalogue = parseBaumitTariffCatalogue(
        document(Json::array({
            destination("same", "yambol", "Sofia", Json::array({version("2026-05-01", 100, 10)}), 4),
            destination("earlier", "elinPelin", "Ruse", Json::array({version("2026-01-01", 300, 30)}), 2),
        })),
        kTenant);
    BaumitTariffWorkbook workbook;
    workbook.rows = {
        workbookRow(BaumitPlant::yambol, u"Sofia"_qs, 100, 10),
        workbookRow(BaumitPlant::elinPelin, u"Ruse"_qs, 350, std::nullopt, "Elin Pelin"),
        workbookRow(BaumitPlant::yambol, u"  New Place "_qs, std::nullopt, 2),
    };
    const BaumitTariffImportReview review = buildBaumitImportReview(catalogue, u"user-1"_qs, QDate(2026, 5, 1), workbook);
    // The workbook is reused while the first review is still to be read, so a review must keep its
    // own rows and not point into the workbook.
    workbook.rows = {workbookRow(BaumitPlant::yambol, u"Sofia"_qs, 150, std::nullopt)};
    const BaumitTariffImportReview correction = buildBaumitImportReview(catalogue, u"user-1"_qs, QDate(2026, 5, 1), workbook);
    ASSERT_EQ(review.rows.size(), 3);
    ASSERT_EQ(correction.rows.size(), 1);
    // The row member is a reference into review and correction, so both have to stay alive and
    // unchanged until the loop is done.
    const struct {
        const BaumitTariffImportRow& row;
        const char* json;
    } rows[] = {
        {review.rows[0], R"({"destination_id":"same","plant":"yambol","name":"Sofia","base_cents":100,"toll_cents":10,)"
                         R"("expected_revision":4,"replace_existing":false})"},
        {review.rows[1], R"({"destination_id":"earlier","plant":"elinPelin","name":"Ruse","base_cents":350,"toll_cents":null,)"
                         R"("expected_revision":2,"replace_existing":false})"},
        {review.rows[2], R"({"destination_id":null,"plant":"yambol","name":"New Place","base_cents":null,"toll_cents":2,)"
                         R"("expected_revision":null,"replace_existing":false})"},
        {correction.rows[0], R"({"destination_id":"same","plant":"yambol","name":"Sofia","base_cents":150,"toll_cents":null,)"
                             R"("expected_revision":4,"replace_existing":true})"},
    };
    for (const auto& item : rows) {
        // Prints the expected JSON with a failure, which tells which of the four rows broke.
        SCOPED_TRACE(item.json);
        // Comparing the dumped text of the whole object also catches a key that was added or left
        // out, which lookups of single keys would miss. Parsing the expected text first removes
        // differences in spacing.
        EXPECT_EQ(records::toJson(item.row.parameter()).dump(), Json::parse(item.json).dump());
    }
}

// Each refused case has one fault, mostly just past a limit, and the last case sits on the limits
// themselves: 120 characters and 31 December 2100 pass, 121 characters and 1 January 2101 do not.
// The accepted case also has Sofia under both plants while the sheet name stays the same, so
// repeats are judged by plant.
TEST(BaumitImportReviewTest, RefusedWorkbooksRowsAndDates)
{
    // With an empty catalogue no stored destination can influence the result, so a refusal comes
    // from the rows or the date.
    const BaumitTariffCatalogue empty;
    const QDate day(2026, 5, 1);
    struct Case {
        const char* what;
        QList<BaumitTariffWorkbookRow> rows;
        QDate day;
        const char* failure;
    };
    // 2147483648 is one more than the largest signed 32-bit integer, 2147483647. The expected
    // "(none)" is what tariffFailureOf gives when nothing is thrown.
    const Case cases[] = {
        {"no rows", {}, day, "invalid-baumit-workbook"},
        {"Sofia and София on one sheet",
            {workbookRow(BaumitPlant::yambol, u"Sofia"_qs, 1, 1), workbookRow(BaumitPlant::yambol, u"София"_qs, 1, 1)}, day,
            "invalid-baumit-import-row"},
        {"121 characters", {workbookRow(BaumitPlant::yambol, QString(121, u'a'), 1, 1)}, day, "invalid-baumit-import-row"},
        {"no letter", {workbookRow(BaumitPlant::yambol, u"123"_qs, 1, 1)}, day, "invalid-baumit-import-row"},
        {"over the range", {workbookRow(BaumitPlant::yambol, u"Ruse"_qs, 2147483648LL, 1)}, day, "invalid-baumit-import-row"},
        {"after 2100", {workbookRow(BaumitPlant::yambol, u"Ruse"_qs, 1, 1)}, QDate(2101, 1, 1), "invalid-baumit-tariff-date"},
        {"accepted: 120 characters and two sheets",
            {workbookRow(BaumitPlant::yambol, QString(120, u'a'), 1, 1), workbookRow(BaumitPlant::yambol, u"Sofia"_qs, 1, 1),
                workbookRow(BaumitPlant::elinPelin, u"София"_qs, 1, 1)},
            QDate(2100, 12, 31), "(none)"},
    };
    for (const Case& c : cases) {
        // A new workbook for each case keeps rows from one case out of the next.
        BaumitTariffWorkbook workbook;
        workbook.rows = c.rows;
        EXPECT_EQ(tariffFailureOf([&] { buildBaumitImportReview(empty, u"u"_qs, c.day, workbook); }), QString::fromUtf8(c.failure))
            << c.what;
    }
    // The row itself is valid, so the single formula issue alone makes the workbook unfit for
    // review.
    BaumitTariffWorkbook withIssue;
    withIssue.rows = {workbookRow(BaumitPlant::yambol, u"Ruse"_qs, 1, 1)};
    withIssue.issues = {BaumitTariffWorkbookIssue{BaumitTariffImportIssueType::formula, u"Yambol"_qs, 3}};
    EXPECT_FALSE(isReviewableWorkbook(withIssue));
}

} // namespace
} // namespace quorvane
