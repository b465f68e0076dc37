// The search tokens of a work order hold every token of a query it matches in an encrypted field:
// the backend may leave out a row whose tokens lack one, and must never leave out a match.

#include "core/encryption/SearchTokenKey.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/api/TripTableRow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

bool within(const std::optional<std::vector<qint32>>& wanted, const std::vector<qint32>& held)
{
    return !wanted || std::includes(held.begin(), held.end(), wanted->begin(), wanted->end());
}

TEST(TripSearchTokensTest, ARowThatMatchesInAnEncryptedFieldHoldsTheQuerysTokens)
{
    SearchTokenHasher hasher(deriveSearchTokenKey(QByteArray(32, '\x05')));
    // Built the way the search builds them, from list rows; the second is forwarded, so its
    // supplier is searched; the third has no second party, so it shows the company's name.
    const std::vector<Json> stored{
        {{"id", "1"}, {"customer_name", "İSTANBUL Express"}, {"driver_name", "Мария ИВАНОВА"},
            {"truck_plate_number", "CB 1111 AA"}, {"trailer_plate_number", "св-2222-вв"},
            {"additional_comments", "Fragile 🚚 cargo, ΣΟΦΙΑ"}},
        {{"id", "2"}, {"customer_name", "Rila Transport"}, {"is_forwarder", true}, {"supplier_name", "Danube Freight"},
            {"truck_plate_number", "E 5555 MM"}},
        {{"id", "3"}, {"truck_plate_number", "PB 2222 BB"}},
    };
    const std::optional<QString> companyName = u"Lists Transport"_qs;
    const QStringList queries{u"stanbul"_qs, u"İstanbul"_qs, u"i̇stanbul"_qs, u"EXPRESS"_qs, u"мария ив"_qs, u"cb1111"_qs,
        u"CB-1111-A"_qs, u"cb 1111 aa"_qs, u"CB2222"_qs, u"2222-ВВ"_qs, u"🚚 car"_qs, u"σοφια"_qs, u"danube fr"_qs,
        u"rila"_qs, u"lists"_qs, u"transport"_qs, u"pb 22"_qs, u"e5"_qs, u"ex"_qs};
    int matches = 0;
    for (const Json& json : stored) {
        const TripTableRow shown = TripTableRow::fromListRow(companyName, json);
        const std::vector<qint32> held = tripRowSearchTokens(TripTableRow::fromListRow(std::nullopt, json), hasher);
        ASSERT_TRUE(std::is_sorted(held.begin(), held.end()));
        for (const QString& query : queries) {
            SCOPED_TRACE(json["id"].get<std::string>() + " / " + query.toStdString());
            if (!rowsMatchingSearchInEncryptedFields({shown}, query).front())
                continue;
            ++matches;
            const SearchQueryTokens wanted = searchQueryTokens(query, companyName, hasher);
            EXPECT_TRUE(within(wanted.text, held) || within(wanted.plate, held));
        }
    }
    EXPECT_GE(matches, 15) << "the table exercises matches, not only misses";
}

// Forms too short for a piece, and a text found in the company's name, narrow nothing.
TEST(TripSearchTokensTest, FormsThatCannotNarrowAskNothing)
{
    SearchTokenHasher hasher(deriveSearchTokenKey(QByteArray(32, '\x06')));
    const struct {
        QString query;
        bool text;
        bool plate;
    } cases[] = {
        {u"ab"_qs, false, false},
        {u"a-b-c"_qs, true, true},
        {u"a - b"_qs, true, false},
        {u"lists tr"_qs, false, true},
        {u"acme"_qs, true, true},
        {u"-.-"_qs, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const SearchQueryTokens tokens = searchQueryTokens(c.query, u"Lists Transport"_qs, hasher);
        EXPECT_EQ(tokens.text.has_value(), c.text);
        EXPECT_EQ(tokens.plate.has_value(), c.plate);
    }
    EXPECT_TRUE(searchQueryTokens(u"lists tr"_qs, std::nullopt, hasher).text) << "without a company name";
}

TEST(TripSearchTokensTest, ARowWhoseSourceDidNotDecryptGetsNoTokens)
{
    // An envelope left in place by the decryption (another key, a damaged one) is no text of the row.
    const std::string envelope = R"({"v":1,"iv":"AAAA","ct":"BBBB"})";
    const struct {
        Json row;
        bool decrypted;
    } cases[] = {
        {Json{{"customer_name", "Balkan Trans"}, {"driver_name", "Ivan"}, {"is_forwarder", true}}, true},
        {Json{{"customer_name", nullptr}, {"pricing_configuration", Json::object()}}, true},
        {Json{{"customer_name", "{not an envelope"}}, true},
        {Json{{"customer_name", "Balkan Trans"}, {"driver_name", envelope}}, false},
        {Json{{"trailer_plate_number", envelope}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchTokenSourcesDecrypted(c.row), c.decrypted) << c.row.dump();
}

} // namespace
} // namespace quorvane
