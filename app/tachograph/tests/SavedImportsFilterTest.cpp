// The saved imports list's search and kind filter, and its grid by width.

#include "tachograph/live/SavedImportsFilter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TachoImportRecord import(const char* id, const char* card, std::optional<QString> first = std::nullopt, std::optional<QString> worker = std::nullopt)
{
    TachoImportRecord record;
    record.id = QString::fromLatin1(id);
    record.fileName = QString::fromLatin1(id) + u".ddd"_qs;
    record.driverCardNumber = QString::fromLatin1(card);
    record.driverFirstName = first;
    record.workerId = worker;
    return record;
}

QStringList ids(const QList<TachoImportRecord>& records)
{
    QStringList out;
    for (const TachoImportRecord& record : records)
        out << record.id;
    return out;
}

TEST(SavedImportsFilterTest, SearchAndKindKeepTheListOrder)
{
    const QList<TachoImportRecord> all = {import("a", "C1", u"Ivan"_qs, u"w1"_qs), import("b", "VU_CB1234AB"), import("c", "C2", u"Petar"_qs),
                                          import("d", "vu_lower")};
    const QHash<QString, QString> workers{{u"w1"_qs, u"Georgi Dimitrov"_qs}};
    const struct {
        TachoImportFilter filter;
        const char* search;
        QStringList kept;
    } cases[] = {
        {TachoImportFilter::all, "", {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {TachoImportFilter::all, "   ", {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {TachoImportFilter::drivers, "", {u"a"_qs, u"c"_qs, u"d"_qs}},
        {TachoImportFilter::trucks, "", {u"b"_qs}},
        {TachoImportFilter::all, "TRUCK", {u"b"_qs}},
        {TachoImportFilter::all, " cb1234 ", {u"b"_qs}},
        {TachoImportFilter::all, "georgi", {u"a"_qs}},
        {TachoImportFilter::trucks, "petar", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(filterSavedImports(all, c.filter, QString::fromLatin1(c.search), workers)), c.kept) << c.search;
    EXPECT_EQ(tachoImportSearchText(all[0]), u"a.ddd c1 ivan ivan driver"_qs);
}

TEST(SavedImportsFilterTest, TheGridFollowsTheWidth)
{
    const struct {
        double width;
        int columns;
        double cardWidth;
        int height;
    } cases[] = {{1232, 3, 400, 312}, {340, 1, 340, 328}, {850, 2, 417, 312}, {864, 2, 424, 280}, {0, 1, 0, 328}};
    for (const auto& c : cases) {
        const SavedImportsGrid grid = savedImportsGrid(c.width);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(grid.cardWidth, c.cardWidth) << c.width;
        EXPECT_EQ(grid.cardHeight, c.height) << c.width;
    }
    EXPECT_EQ(savedImportsGrid(1300).columns, 3);
    EXPECT_NEAR(savedImportsGrid(1300).cardWidth, 422.67, 0.01);
    EXPECT_EQ(savedImportsGrid(1300).cardHeight, 280);
}

} // namespace
} // namespace quorvane
