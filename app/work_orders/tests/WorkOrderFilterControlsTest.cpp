// The filter sheet's small controls: the subtitle of a multi-value row, the date form and the
// picking rules of a From / To pair, and the controls offscreen with a stand-in date picker;
// pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "testing/RunTask.h"
#include "work_orders/lists/ui/DateRangeFilterFields.h"
#include "work_orders/lists/ui/WorkOrderFilterControls.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Covers the picking and text rules as plain function calls first, then the widgets that apply
// them. In the widget test the controls hand their outcome to lambdas that record it in locals,
// and the checks read those locals after each click or pick. The date picker is a coroutine that
// returns whatever the local answer holds when it runs, so answer has to be set before pick is
// called. The widgets report a choice and keep showing what they were built with.
TEST(WorkOrderFilterRules, SubtitlesDatesAndPicks)
{
    const QStringList five{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    const struct {
        int count;
        const char* text;
    } subtitles[] = {{0, "Any value"}, {1, "A"}, {3, "A, B, C"}, {4, "A, B, C +1"}, {5, "A, B, C +2"}};
    // The first count letters go in, so 3 still fits whole, while 5 names A, B and C and folds D
    // and E into +2.
    for (const auto& c : subtitles)
        EXPECT_EQ(valueFilterSubtitle(five.mid(0, c.count), Language::english), QString::fromUtf8(c.text)) << c.count;
    EXPECT_EQ(valueFilterSubtitle({}, Language::bulgarian), QString::fromUtf8("Всяка стойност"));
    // English puts the day first without padding, so 5 March is 5/3/2025; Bulgarian pads both
    // numbers to two digits and separates with dots.
    EXPECT_EQ(dateFilterText(QDate(2025, 3, 5), Language::english), u"5/3/2025"_s);
    EXPECT_EQ(dateFilterText(QDate(2026, 12, 20), Language::english), u"20/12/2026"_s);
    EXPECT_EQ(dateFilterText(QDate(2025, 3, 5), Language::bulgarian), u"05.03.2025"_s);

    const QDate march1(2026, 3, 1), march10(2026, 3, 10), march20(2026, 3, 20);
    const struct {
        const char* what;
        DateFilterRange range;
        QDate picked;
        // True when the picked day is the From bound, false when it is the To bound.
        bool start;
        DateFilterRange result;
    } picks[] = {
        {"a start after the end moves the end", {march1, march10}, march20, true, {march20, march20}},
        {"an end before the start moves the start", {march10, march20}, march1, false, {march1, march1}},
        {"an end without a start keeps it empty", {std::nullopt, std::nullopt}, march10, false, {std::nullopt, march10}},
        {"a start inside the range stays", {march1, march20}, march10, true, {march10, march20}},
    };
    // The bound just picked wins, and the other one moves only when the pair would be reversed. A
    // missing bound cannot conflict, so it is left open and not filled in.
    for (const auto& c : picks)
        EXPECT_EQ(applyPickedFilterDate(c.range, c.picked, c.start), c.result) << c.what;
    // 19 December 2028 is 730 days after 20 December 2026; two calendar years would be 731,
    // because 29 February 2028 lies between.
    const auto [first, last] = dateFilterPickerBounds(QDate(2026, 12, 20));
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2028, 12, 19));
}

TEST(WorkOrderFilterControlsTest, ControlsReportWhatWasChosen)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(480, 420));
    auto* layout = new QVBoxLayout(window.get());
    QList<TripInvoiceFilter> chosen;
    auto* chips = new InvoiceStatusFilterChips(TripInvoiceFilter::invoiced, [&](TripInvoiceFilter f) { chosen.append(f); }, window.get());
    // Both rows share these counters, so a clear click that also counted as a tap on its row would
    // show up as a second tap.
    int taps = 0, clears = 0;
    auto* empty = new ValueFilterRow(u"Supplier"_s, {}, [&] { ++taps; }, [&] { ++clears; }, window.get());
    auto* filled = new ValueFilterRow(u"Truck"_s, {u"CB1234AB"_s, u"PB0001AA"_s, u"CA7777CC"_s, u"E1111EE"_s}, [&] { ++taps; },
        [&] { ++clears; }, window.get());
    // Stays empty until a date callback runs, which is how the cancelled pick is told from one
    // that reported a range.
    std::optional<DateFilterRange> changed;
    QList<std::tuple<QDate, QDate, QDate>> asked;
    QList<bool> askedForStart;
    std::optional<QDate> answer;
    // Records its arguments before answering, so even a cancelled pick leaves an entry in asked.
    DateRangeFilterFields::Picker picker = [&](bool start, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
        asked.append({initial, first, last});
        askedForStart.append(start);
        co_return answer;
    };
    // Today is a fixed day handed in as a function, which keeps the picker's bounds and the start
    // day of an empty pair independent of when the test runs.
    auto* dates = new DateRangeFilterFields({QDate(2026, 3, 1), QDate(2026, 3, 10)}, [&](DateFilterRange r) { changed = r; }, picker,
        [] { return QDate(2026, 12, 20); }, window.get());
    auto* noDates = new DateRangeFilterFields({}, [&](DateFilterRange r) { changed = r; }, picker, [] { return QDate(2026, 12, 20); },
        window.get());
    // A braced list in a range loop needs one element type, hence the casts to the common base.
    for (QWidget* w : {static_cast<QWidget*>(chips), static_cast<QWidget*>(empty), static_cast<QWidget*>(filled),
             static_cast<QWidget*>(dates), static_cast<QWidget*>(noDates)})
        layout->addWidget(w);
    layout->addStretch();
    window->show();

    EXPECT_TRUE(child<QPushButton>(chips, "invoiceFilterInvoiced")->isChecked());
    // This chip is already the chosen one; the click must be reported all the same.
    testing::click(child<QPushButton>(chips, "invoiceFilterInvoiced"));
    testing::click(child<QPushButton>(chips, "invoiceFilterUninvoiced"));
    EXPECT_EQ(chosen, (QList<TripInvoiceFilter>{TripInvoiceFilter::invoiced, TripInvoiceFilter::uninvoiced})) << "also the selected one";
    EXPECT_TRUE(child<QPushButton>(chips, "invoiceFilterInvoiced")->isChecked()) << "the sheet decides what is shown";

    EXPECT_TRUE(empty->findChild<QLabel*>(u"valueFilterChevron"_s));
    EXPECT_FALSE(empty->findChild<QToolButton*>(u"valueFilterClear"_s));
    EXPECT_EQ(child<QLabel>(filled, "valueFilterSubtitle")->text(), u"CB1234AB, PB0001AA, CA7777CC +1"_s);
    EXPECT_EQ(child<QToolButton>(filled, "valueFilterClear")->toolTip(), u"Clear All"_s);
    testing::click(child<QToolButton>(filled, "valueFilterClear"));
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(taps, 1);

    // From and To each hold a label with this same name, so the field has to be found first and
    // the label inside it.
    EXPECT_EQ(child<QLabel>(child<QWidget>(dates, "dateFilterFrom"), "dateFilterText")->text(), u"1/3/2026"_s);
    {
        // A Bulgarian window writes the bounds the Bulgarian way.
        auto bulgarian = testing::makeWindow(QSize(600, 400), Language::bulgarian);
        auto* fields = new DateRangeFilterFields({QDate(2026, 3, 1), QDate(2026, 3, 10)}, [](DateFilterRange) {}, picker,
            [] { return QDate(2026, 12, 20); }, bulgarian.get());
        EXPECT_EQ(child<QLabel>(child<QWidget>(fields, "dateFilterFrom"), "dateFilterText")->text(), u"01.03.2026"_s);
        EXPECT_EQ(child<QLabel>(child<QWidget>(fields, "dateFilterTo"), "dateFilterText")->text(), u"10.03.2026"_s);
    }
    EXPECT_EQ(child<QLabel>(child<QWidget>(noDates, "dateFilterTo"), "dateFilterText")->text(), u"To"_s);
    EXPECT_FALSE(child<QWidget>(noDates, "dateFilterTo")->findChild<QToolButton*>(u"dateFilterClear"_s)) << "nothing to clear";
    // Cancelled: nothing changes. Picked after the end: both bounds move to it.
    answer.reset();
    testing::runTask(dates->pick(true));
    EXPECT_FALSE(changed);
    // Stops the test here if the picker was not asked, since the next line reads the first entry.
    ASSERT_EQ(asked.size(), 1);
    // The picker opens on the bound's present day, 1 March, followed by the earliest and latest
    // day it may offer.
    EXPECT_EQ(asked[0], std::make_tuple(QDate(2026, 3, 1), QDate(2020, 1, 1), QDate(2028, 12, 19)));
    answer = QDate(2026, 3, 20);
    testing::runTask(dates->pick(true));
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, (DateFilterRange{QDate(2026, 3, 20), QDate(2026, 3, 20)}));
    testing::runTask(noDates->pick(false));
    EXPECT_EQ(std::get<0>(asked.last()), QDate(2026, 12, 20)) << "an empty bound starts on today";
    EXPECT_EQ(askedForStart, (QList<bool>{true, true, false})) << "the picker knows which bound it picks";
    testing::click(child<QToolButton>(child<QWidget>(dates, "dateFilterTo"), "dateFilterClear"));
    // From is still 1 March, not the 20 March picked above: that pick was reported through the
    // callback, and the fields kept the range they were built with.
    EXPECT_EQ(*changed, (DateFilterRange{QDate(2026, 3, 1), std::nullopt}));
    testing::saveThemedPictures(window.get(), u"work-order-filter-controls"_s);
    // The date fields' icons follow a switch of theme: set once, they kept the light theme's colours.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        // Read anew in each round, because the expected colours belong to the theme that was just
        // switched to.
        const ColorScheme& scheme = themeOf(dates).scheme;
        QWidget* from = child<QWidget>(dates, "dateFilterFrom");
        EXPECT_EQ(testing::iconInk(QIcon(child<QLabel>(from, "dateFilterIcon")->pixmap()), 16), scheme.primary.rgb())
            << qPrintable(suffix);
        EXPECT_EQ(testing::iconInk(child<QToolButton>(from, "dateFilterClear")->icon(), 16), scheme.onSurfaceVariant.rgb())
            << qPrintable(suffix);
    });
}

} // namespace
} // namespace quorvane
