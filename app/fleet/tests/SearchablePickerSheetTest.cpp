// The searchable picker sheet: the rows a search leaves (label or second line, any letter case,
// list order kept), a failed list's message whatever is typed, and the position a tapped row
// reports. Pictured in both themes and languages.

#include "core/shell/CommonTexts.h"
#include "fleet/tests/FleetScreensFixture.h"

#include "fleet/ui/SearchablePickerSheet.h"

#include <QListWidget>
#include <QSignalSpy>

namespace quorvane {
namespace fleettest {
namespace {

// Both tests work on this one list: the first calls the matching function directly, the second
// takes a sheet from loading through entries, a search and a tap to an error. Answers are
// positions in this list, so its order is part of the expectations: Georgi Kolev is 2. Maria
// Ilieva has an empty second line, which gives a row of one line.
const QList<PickerEntry> kDrivers{{u"Ivan Petrov"_qs, u"CB 1000 KX"_qs}, {u"Maria Ilieva"_qs, QString()},
    {u"Georgi Kolev"_qs, u"PB 3000 AA"_qs}};

QStringList rowTexts(SearchablePickerSheet* sheet)
{
    // Read from the list widget itself, so a row the search drops is missing here and the later
    // ones move up.
    QStringList texts;
    auto* rows = sheet->findChild<QListWidget*>(u"searchablePickerRows"_qs);
    for (int i = 0; i < rows->count(); ++i)
        texts.append(rows->item(i)->text());
    return texts;
}

TEST(SearchablePickerTest, ASearchMatchesLabelOrSecondLineInAnyCase)
{
    // "aa" finds position 2 through its plate alone, "ie" only the end of Ilieva, and the empty
    // search keeps every position.
    const struct {
        const char* search;
        QList<int> matches;
    } cases[] = {{"", {0, 1, 2}}, {"iv", {0}}, {"IV", {0}}, {"ie", {1}}, {"aa", {2}}, {"kx", {0}}, {"e", {0, 1, 2}}, {"zz", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(searchablePickerMatches(kDrivers, QString::fromUtf8(c.search)), c.matches) << c.search;
}

TEST_F(FleetScreensTest, ThePickerSheetFiltersReportsTheTappedRowAndShowsFailures)
{
    auto* sheet = show(new SearchablePickerSheet(commonTexts::selectDriver), false, Language::english, QSize(420, 520));
    EXPECT_TRUE(child(sheet, "searchablePickerLoading")->isVisible());
    EXPECT_EQ(child<QLabel>(sheet, "searchablePickerTitle")->text(), u"Select driver"_qs);
    sheet->setEntries(kDrivers);
    EXPECT_EQ(rowTexts(sheet), (QStringList{u"Ivan Petrov\nCB 1000 KX"_qs, u"Maria Ilieva"_qs, u"Georgi Kolev\nPB 3000 AA"_qs}));
    EXPECT_FALSE(child(sheet, "searchablePickerSearch")->hasFocus());
    QTest::keyClicks(child<QLineEdit>(sheet, "searchablePickerSearch"), u"PB"_qs);
    EXPECT_EQ(rowTexts(sheet), QStringList{u"Georgi Kolev\nPB 3000 AA"_qs});
    QSignalSpy picked(sheet, &SearchablePickerSheet::selected);
    auto* rows = child<QListWidget>(sheet, "searchablePickerRows");
    // After the search Georgi Kolev is row 0 of the widget but position 2 of the entries, so a
    // sheet reporting the widget's row would give 0.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().toInt(), 2) << "the position in the given list";
    // setText replaces the "PB" typed before; more key clicks would add to it.
    child<QLineEdit>(sheet, "searchablePickerSearch")->setText(u"nobody"_qs);
    EXPECT_TRUE(rowTexts(sheet).isEmpty());
    EXPECT_TRUE(rows->isVisible()) << "no match is an empty list, not a message";

    // "nobody" is still in the search field here, so the message has to show in spite of a search
    // without matches.
    sheet->showError(u"offline"_qs);
    EXPECT_EQ(child<QLabel>(sheet, "searchablePickerError")->text(), u"Error loading: offline"_qs);
    EXPECT_FALSE(rows->isVisible());

    picture(u"searchable-picker-sheet"_qs, [] {
        auto* shown = new SearchablePickerSheet(commonTexts::selectDriver);
        shown->setEntries(kDrivers);
        return shown;
    }, [](QWidget*) { return true; }, QSize(420, 520));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
