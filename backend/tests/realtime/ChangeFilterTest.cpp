// The filter grammar of postgres_changes bindings and how a filter judges a record.
#include "realtime/ChangeFilter.h"

#include <gtest/gtest.h>

namespace quorvane::backend::realtime {
namespace {

// Each case parses its own filter text and judges the same record, and SCOPED_TRACE names the
// filter when a check fails. The ASSERT_TRUE on the parse ends the test before an empty result
// could be dereferenced.
TEST(ChangeFilterTest, matchesRecordsAsTextOrAsNumbers)
{
    // The label holds a comma so that the quoted in-list case can show a,b staying one value
    // instead of splitting into a and b. The null note and the array in tags are there for the
    // cases where even a present column does not match.
    const Json record = Json::parse(R"({"trip_id":"t-1","vehicle_type":"trailer","distance":120,"price":12.5,
        "active":true,"note":null,"label":"a,b","tags":["x"]})");
    struct Case
    {
        const char *filter;
        bool matches;
    };
    const Case cases[] = {
        {"trip_id=eq.t-1", true},
        {"trip_id=eq.t-2", false},
        {"vehicle_type=eq.trailer", true},
        {"vehicle_type=neq.trailer", false},
        {"distance=eq.120", true},
        {"distance=eq.120.0", true},   // numbers compare as numbers
        {"distance=gt.99", true},      // 120 > 99, not "120" < "99"
        {"distance=lt.99", false},
        {"distance=gte.120", true},
        {"distance=lte.119", false},
        {"price=eq.12.50", true},
        {"active=eq.true", true},
        {"note=eq.null", false},       // null matches nothing
        {"note=neq.x", false},
        {"missing=eq.x", false},
        {"tags=eq.x", false},          // arrays are not compared
        {"vehicle_type=in.(truck,trailer)", true},
        {"vehicle_type=in.(truck)", false},
        {R"(label=in.("a,b",c))", true},
        {"distance=in.(1,120)", true},
        {"trip_id=eq.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        QString error;
        const auto filter = ChangeFilter::parse(QString::fromUtf8(c.filter), &error);
        ASSERT_TRUE(filter) << error.toStdString();
        EXPECT_EQ(filter->matches(record), c.matches);
    }
}

TEST(ChangeFilterTest, valuesKeepEverythingAfterTheOperator)
{
    QString error;
    // The value contains both = and the dot, the characters that separate column, operator and
    // value. Splitting at the first of each gives note, eq and a=b.c; splitting at the last would
    // cut the value.
    const auto filter = ChangeFilter::parse(QStringLiteral("note=eq.a=b.c"), &error);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->column(), QStringLiteral("note"));
    EXPECT_EQ(filter->values(), QStringList{QStringLiteral("a=b.c")});
    EXPECT_TRUE(filter->matches(Json::parse(R"({"note":"a=b.c"})")));
}

TEST(ChangeFilterTest, refusesWhatItCannotApply)
{
    for (const char *text : {"", "status", "status=open", "=eq.x", "status=like.open", "status=in.open",
                             "status=in.(a", R"(status=in.("a))"}) {
        SCOPED_TRACE(text);
        // A fresh string in each round, so an error left by an earlier text cannot satisfy the
        // check that this refusal explains itself.
        QString error;
        EXPECT_FALSE(ChangeFilter::parse(QString::fromUtf8(text), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
} // namespace quorvane::backend::realtime
