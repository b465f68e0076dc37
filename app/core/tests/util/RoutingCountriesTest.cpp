/*
 * Checks the table of routing countries and the conversions between two-letter and three-letter
 * codes. The table test guards size, uniqueness and order; the other two cover how input is
 * trimmed, upper-cased and looked up, and what happens to codes the table does not hold.
 */
#include "core/util/RoutingCountries.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

TEST(RoutingCountries, OneTableOfFortySevenUniqueRows)
{
    const auto& table = routingCountries();
    ASSERT_EQ(table.size(), 47);
    // Sets drop duplicates, so 47 entries in each at the end prove that no code occurs twice.
    QSet<QString> iso2, iso3;
    for (qsizetype i = 0; i < table.size(); ++i) {
        iso2.insert(table[i].iso2);
        iso3.insert(table[i].iso3);
        EXPECT_EQ(table[i].iso2.size(), 2);
        EXPECT_EQ(table[i].iso3.size(), 3);
        // The first row has no predecessor. Strictly rising names also rule out two rows with the
        // same name.
        if (i > 0) {
            EXPECT_LT(table[i - 1].name, table[i].name);
        }
    }
    EXPECT_EQ(iso2.size(), 47);
    EXPECT_EQ(iso3.size(), 47);
    for (const QString& absent : {u"ARM"_s, u"AZE"_s, u"GEO"_s})
        EXPECT_FALSE(iso3.contains(absent));
    EXPECT_EQ(table.first().name, u"Albania"_s);
    EXPECT_EQ(table.last().iso3, u"VAT"_s);
}

TEST(RoutingCountries, CodeConversions)
{
    // An unknown code comes back unchanged from the three-letter conversion. The two-letter one
    // gives nullopt unless the text is itself two letters: "ARM" is not in the table, so it has no
    // short form.
    const struct {
        QString input;
        QString iso3;
        std::optional<QString> iso2;
    } cases[] = {
        {u"de"_s, u"DEU"_s, u"DE"_s},
        {u"  DEU "_s, u"DEU"_s, u"DE"_s},
        {u"DEU"_s, u"DEU"_s, u"DE"_s},
        {u"bg"_s, u"BGR"_s, u"BG"_s},
        {u"BGR"_s, u"BGR"_s, u"BG"_s},
        {u"xk"_s, u"XKX"_s, u"XK"_s},
        {u"XX"_s, u"XX"_s, u"XX"_s},
        {u"ZZ"_s, u"ZZ"_s, u"ZZ"_s},   // any two capitals pass as alpha-2
        {u"ABCD"_s, u"ABCD"_s, std::nullopt},
        {u"ARM"_s, u"ARM"_s, std::nullopt},
        {u"B1"_s, u"B1"_s, std::nullopt},
        {u""_s, u""_s, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toIso3CountryCode(c.input), c.iso3) << c.input.toStdString();
        EXPECT_EQ(toIso2CountryCode(c.input), c.iso2) << c.input.toStdString();
    }
}

TEST(RoutingCountries, NormalizedCodes)
{
    // Known codes end up in the two-letter form, whichever form came in. "usa" has no row to
    // shorten it, so it is only upper-cased.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{" bgr ", "BG"}, {"de", "DE"}, {"XKX", "XK"}, {"usa", "USA"}, {"", ""}, {"gb", "GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(quorvane::normalizeCountryCode(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}
