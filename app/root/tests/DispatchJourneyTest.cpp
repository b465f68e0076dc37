// A dispatcher's week on the dispatch board, through the real window, as a person does it: only
// clicks on what is shown, typed keys, and the mouse held on a card and dragged. Two trucks and two
// drivers, three work orders on different days; the board's window, toolbar, search and route
// labels; assignments dragged onto trucks and drivers, a conflict asked about, an order moved to
// another day; the view kept while the user is elsewhere; the cards, a truck's page and its costs;
// then the board in Bulgarian at 1024 px. Each step checks what the user sees and leaves a picture
// in <build>/screenshots/dispatch/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "root/MainWindow.h"
#include "work_orders/dispatch/ui/DispatchBoardPanels.h"
#include "work_orders/dispatch/ui/DispatchBookingCard.h"
#include "work_orders/dispatch/ui/DispatchDayCellView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::shown;

namespace {

using quorvane::testing::kSlow;

void walk(RealApp& app);

} // namespace

TEST(DispatchJourney, ADispatchersWeekOnTheBoardThroughTheRealWindow)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    // The dispatcher's full-HD screen: the board's week fits beside the navigation.
    RealApp app(QStringLiteral("dispatch"), 1920, 1000);
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectNoneRefusedOnTheWay();
    EXPECT_TRUE(outsideScopeReads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << outsideScopeReads.shown().join(u'\n').toStdString();
}

namespace {

const QString kFirstTruck = QStringLiteral("CA 1001 AB");
const QString kSecondTruck = QStringLiteral("CA 2002 BB");
const QString kFirstDriver = QStringLiteral("Petar Ivanov");
const QString kSecondDriver = QStringLiteral("Georgi Kolev");

// The board's days are the company's (Sofia's, as the walks' clock keeps).
QDate today()
{
    return sofiaCalendarDay(Instant::nowUtc());
}

QString dayMonth(QDate day, QLocale::Language language = QLocale::English)
{
    return QLocale(language).toString(day, QStringLiteral("dd MMM"));
}

// The three work orders of the week, by the numbers their saves gave them.
struct Week {
    QString sofia;
    QString varna;
    QString plovdiv;
};

// The shown cards of the work order `number` on the board, left to right.
QList<DispatchBookingCard*> cardsOf(const RealApp& app, const QString& number)
{
    QList<DispatchBookingCard*> cards;
    for (DispatchBookingCard* card : app.window().findChildren<DispatchBookingCard*>())
        if (card->isVisible() && card->booking().trip.tripNumber == number)
            cards.append(card);
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
    return cards;
}

// The shown head cell of the board's row named `label`; null when none shows.
DispatchResourceHeaderCell* rowNamed(const RealApp& app, const QString& label)
{
    for (auto* cell : app.window().findChildren<DispatchResourceHeaderCell*>())
        if (cell->isVisible() && cell->accessibleName() == label)
            return cell;
    return nullptr;
}

// The labels of the board's rows, top to bottom.
QStringList rowLabels(const RealApp& app)
{
    QList<DispatchResourceHeaderCell*> cells;
    for (auto* cell : app.window().findChildren<DispatchResourceHeaderCell*>())
        if (cell->isVisible())
            cells.append(cell);
    std::sort(cells.begin(), cells.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    QStringList labels;
    for (auto* cell : cells)
        labels.append(cell->accessibleName());
    return labels;
}

// The day cell of the row `label` on `day`: the cell of that day level with the row's head.
DispatchDayCellView* dayOfRow(const RealApp& app, const QString& label, QDate day)
{
    DispatchResourceHeaderCell* head = rowNamed(app, label);
    if (!head)
        return nullptr;
    const int rowY = head->mapToGlobal(head->rect().center()).y();
    for (auto* cell : app.window().findChildren<DispatchDayCellView*>()) {
        const QRect box(cell->mapToGlobal(QPoint()), cell->size());
        if (cell->isVisible() && cell->cell().day == day && box.top() <= rowY && rowY <= box.bottom())
            return cell;
    }
    return nullptr;
}

// Whether the card sits in the board's row `label` (its day cells), not among the unassigned.
bool inRow(const RealApp& app, QWidget* card, const QString& label)
{
    DispatchResourceHeaderCell* head = rowNamed(app, label);
    if (!head || !card)
        return false;
    QWidget* cell = card->parentWidget();
    while (cell && !qobject_cast<DispatchDayCellView*>(cell))
        cell = cell->parentWidget();
    if (!cell)
        return false;
    const int rowY = head->mapToGlobal(head->rect().center()).y();
    const QRect box(cell->mapToGlobal(QPoint()), cell->size());
    return box.top() <= rowY && rowY <= box.bottom();
}

// Whether the work order `number` shows a card on `day` of the row `label`.
bool bookedOn(const RealApp& app, const QString& number, const QString& label, QDate day)
{
    for (DispatchBookingCard* card : cardsOf(app, number)) {
        QWidget* cell = card->parentWidget();
        while (cell && !qobject_cast<DispatchDayCellView*>(cell))
            cell = cell->parentWidget();
        if (cell && static_cast<DispatchDayCellView*>(cell)->cell().day == day && inRow(app, card, label))
            return true;
    }
    return false;
}

// The figure a summary tile shows above its caption `label` (the hub's cards and the grid's
// corner show some of the captions too, without a figure).
QString tileFigure(const RealApp& app, const QString& label)
{
    static const QRegularExpression figure(QStringLiteral("^\\d+$"));
    const QStringList texts = app.visibleTexts();
    for (qsizetype at = 1; at < texts.size(); ++at)
        if (texts[at] == label && figure.match(texts[at - 1]).hasMatch())
            return texts[at - 1];
    return {};
}

void expectTiles(const RealApp& app, const QStringList& labels, const QStringList& figures)
{
    for (qsizetype i = 0; i < labels.size(); ++i)
        ASSERT_TRUE(QTest::qWaitFor([&] { return tileFigure(app, labels[i]) == figures[i]; }, kSlow))
            << labels[i].toStdString() << " reads " << tileFigure(app, labels[i]).toStdString() << " where " << figures[i].toStdString()
            << " is due\n" << shown(app).toStdString();
}

// The board's grid of rows and days brought into sight with the wheel, as the user scrolls the
// hub down to it; nothing when no grid shows.
void seeTheGrid(RealApp& app)
{
    for (QWidget* w : app.window().findChildren<QWidget*>())
        if (w->isVisible() && w->objectName() == QLatin1String("dispatch-grid-box")) {
            app.scrollIntoView(w);
            return;
        }
}

// The board of the transport hub, its work orders loaded.
void theBoard(RealApp& app)
{
    app.click(QStringLiteral("Transport"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Dispatch Board"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.scrollIntoView(app.find(QStringLiteral("Plan truck and driver work by day.")));
    seeTheGrid(app);
}

// `day` picked on the month calendar that shows: a click on the day it has selected puts the keys
// in its grid, the arrow keys go from there to `day`, and Enter takes it.
void keysToDay(RealApp& app, QDate day)
{
    const QPointer<QCalendarWidget> grid = quorvane::testing::shownCalendar(app);
    ASSERT_NE(grid, nullptr) << shown(app).toStdString();
    auto* days = grid->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    app.click(days->viewport(), days->visualRect(days->currentIndex()).center());
    const qint64 steps = grid->selectedDate().daysTo(day);
    for (qint64 i = 0; i < std::abs(steps); ++i)
        app.press(steps > 0 ? Qt::Key_Right : Qt::Key_Left);
    app.press(Qt::Key_Return);
}

// The appointment of the stop `activity` (its button shows `button`): a date without a time on
// `day`, reached from the day the calendar shows with the arrow keys and taken with Enter.
void stopOn(RealApp& app, const QString& activity, const QString& button, QDate day)
{
    app.clickNear(activity, button);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type"))) << shown(app).toStdString();
    app.click(QStringLiteral("Date only"));
    keysToDay(app, day);
    const QString long_ = QLocale(QLocale::English).toString(day, QStringLiteral("MMM d, yyyy"));
    ASSERT_TRUE(app.waitFor(long_)) << long_.toStdString() << " not on " << shown(app).toStdString();
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type"))) << shown(app).toStdString();
}

// How the editor's stop button shows a date without a time.
QString stopButton(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

struct Order {
    QString supplier;
    QString truck;
    QString driver;
    quorvane::testing::StopChoice loading;
    quorvane::testing::StopChoice unloading;
    QDate loadingDay;
    QDate unloadingDay;
    QString shot;
};

// A work order from Transport, Work Orders, Add: its supplier typed, its truck and driver picked
// when it has them, both stops picked from the address search, each on its day; saved under the
// `number` its save gave it.
void workOrder(RealApp& app, const Order& order, const QStringList& before, QString& number)
{
    if (before.isEmpty()) {
        quorvane::testing::beginTheFirstWorkOrder(app);
    } else {
        app.click(QStringLiteral("Transport"));
        app.click(QStringLiteral("Work Orders"));
        ASSERT_TRUE(app.waitFor(before.last(), kSlow)) << shown(app).toStdString();
        app.click(QStringLiteral("Add"));
        app.click(QStringLiteral("Create New Work Order"));
        ASSERT_TRUE(app.waitFor(QStringLiteral("Add Work Order"), kSlow)) << shown(app).toStdString();
    }
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Search or type new Supplier name"), order.supplier);
    if (!order.truck.isEmpty()) {
        app.fill(QStringLiteral("Truck plate number"), order.truck.left(7));
        app.clickItem(order.truck);
    }
    if (!order.driver.isEmpty()) {
        app.fill(QStringLiteral("Driver name (optional)"), order.driver.left(5));
        app.clickItem(order.driver);
    }
    quorvane::testing::stopsAddressed(app, order.loading, order.unloading);
    stopOn(app, QStringLiteral("Activity 1"), QStringLiteral("Set date and time"), order.loadingDay);
    // The unloading takes the loading's day until it is given its own.
    stopOn(app, QStringLiteral("Activity 2"), stopButton(order.loadingDay), order.unloadingDay);
    app.screenshot(order.shot);
    number = quorvane::testing::createTheWorkOrder(app, before);
    ASSERT_FALSE(number.isEmpty()) << shown(app).toStdString();
}

// 1. The fleet's two trucks, the two drivers, and the week's three work orders: Sofia to Plovdiv
// today on the first truck with the first driver; Varna to Berlin loading tomorrow and unloading
// two days later on the second truck with the second driver; Plovdiv to Sofia the day after
// tomorrow, with neither truck nor driver yet.
void theWeeksWork(RealApp& app, Week& week)
{
    using quorvane::testing::addTruck;
    using quorvane::testing::addWorker;
    addTruck(app, kFirstTruck);
    addTruck(app, kSecondTruck);
    app.click(QStringLiteral("Dashboard"));
    addWorker(app, {kFirstDriver, QStringLiteral("Driver"), QStringLiteral("+359 887 100 200")}, QStringLiteral("Total workers: 1"));
    addWorker(app, {kSecondDriver, QStringLiteral("Driver"), QStringLiteral("+359 887 300 400")}, QStringLiteral("Total workers: 2"));
    const quorvane::testing::StopChoice sofia{QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")};
    const quorvane::testing::StopChoice plovdiv{QStringLiteral("Plovdiv"), QStringLiteral("Plovdiv, Bulgaria")};
    workOrder(app, {QStringLiteral("Balkan Cargo OOD"), kFirstTruck, kFirstDriver, sofia, plovdiv, today(), today(),
        QStringLiteral("order-sofia")}, {}, week.sofia);
    workOrder(app, {QStringLiteral("Danube Freight AD"), kSecondTruck, kSecondDriver,
        {QStringLiteral("Port Varna"), QStringLiteral("Port Varna, Varna, Bulgaria")},
        {QStringLiteral("Lagerstrasse"), QStringLiteral("Lagerstrasse 5, Berlin, Germany")}, today().addDays(1), today().addDays(3),
        QStringLiteral("order-varna")}, {week.sofia}, week.varna);
    workOrder(app, {QStringLiteral("Rila Logistics EOOD"), {}, {}, plovdiv, sofia, today().addDays(2), today().addDays(2),
        QStringLiteral("order-plovdiv")}, {week.sofia, week.varna}, week.plovdiv);
}

// 2. The board's week from today: its seven days, the toolbar, the cards with their route labels;
// the search narrows the rows and the unassigned orders, and its clear button brings all back.
void theBoardsWeek(RealApp& app, const Week& week)
{
    theBoard(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 unassigned work order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cardsOf(app, week.varna).isEmpty(); }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("board-week"));
    expectTiles(app, {QStringLiteral("Work Orders"), QStringLiteral("Resources"), QStringLiteral("Warnings"), QStringLiteral("Unassigned")},
        {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")});
    // The window: today and the six days after it, each headed by its weekday and date.
    const QString range = dayMonth(today()) + QStringLiteral(" - ") + dayMonth(today().addDays(6));
    EXPECT_TRUE(app.shows(range)) << range.toStdString() << " not on " << shown(app).toStdString();
    for (int i = 0; i < 7; ++i) {
        const QDate day = today().addDays(i);
        for (const QString& part : {QLocale(QLocale::English).toString(day, QStringLiteral("dddd")), dayMonth(day)})
            EXPECT_TRUE(app.visibleTexts().contains(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    }
    for (const QString& part : {QStringLiteral("Trucks"), QStringLiteral("Drivers"), QStringLiteral("Previous"), QStringLiteral("Next"),
             QStringLiteral("Today"), QStringLiteral("7 days"), QStringLiteral("Show completed"),
             QStringLiteral("Drag an order onto a resource row to assign it."), QStringLiteral("Review work orders")})
        EXPECT_TRUE(app.visibleTexts().contains(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    // The rows: the fleet's trucks by plate.
    EXPECT_EQ(rowLabels(app), (QStringList{kFirstTruck, kSecondTruck}));
    for (const auto& [truck, chips] : {std::pair{kFirstTruck, QStringList{QStringLiteral("1 work order"), QStringLiteral("1 booked day")}},
             std::pair{kSecondTruck, QStringList{QStringLiteral("1 work order"), QStringLiteral("2 booked days")}}}) {
        DispatchResourceHeaderCell* head = rowNamed(app, truck);
        ASSERT_NE(head, nullptr) << truck.toStdString();
        for (const QString& chip : chips)
            EXPECT_TRUE(head->texts().contains(chip)) << truck.toStdString() << ": " << head->texts().join(u'|').toStdString();
    }

    // The cards: Sofia's full card today; Varna's full card tomorrow, its short card the day
    // after, and its unloading on the third day; Plovdiv's among the unassigned.
    const QList<DispatchBookingCard*> sofia = cardsOf(app, week.sofia);
    ASSERT_EQ(sofia.size(), 1);
    const QStringList sofiaCard = sofia.first()->texts();
    ASSERT_GE(sofiaCard.size(), 4) << sofiaCard.join(u'|').toStdString();
    EXPECT_TRUE(sofiaCard[1].endsWith(dayMonth(today()))) << sofiaCard.join(u'|').toStdString();
    EXPECT_EQ(sofiaCard[2], QStringLiteral("Balkan Cargo OOD")) << sofiaCard.join(u'|').toStdString();
    EXPECT_TRUE(sofiaCard[3].contains(QStringLiteral("Sofia")) && sofiaCard[3].contains(QStringLiteral(" → "))
        && sofiaCard[3].contains(QStringLiteral("Plovdiv"))) << sofiaCard.join(u'|').toStdString();
    EXPECT_TRUE(bookedOn(app, week.sofia, kFirstTruck, today()));
    const QList<DispatchBookingCard*> varna = cardsOf(app, week.varna);
    ASSERT_EQ(varna.size(), 2) << shown(app).toStdString();
    const QStringList varnaCard = varna[0]->texts();
    ASSERT_GE(varnaCard.size(), 4) << varnaCard.join(u'|').toStdString();
    EXPECT_TRUE(varnaCard[1].endsWith(dayMonth(today().addDays(1)) + QStringLiteral(" - ") + dayMonth(today().addDays(3))))
        << varnaCard.join(u'|').toStdString();
    EXPECT_EQ(varnaCard[2], QStringLiteral("Danube Freight AD"));
    EXPECT_TRUE(varnaCard[3].contains(QStringLiteral("Varna")) && varnaCard[3].contains(QStringLiteral("Berlin")))
        << varnaCard.join(u'|').toStdString();
    EXPECT_EQ(varna[1]->texts(), (QStringList{week.varna, QStringLiteral("Last occupied day")}));
    EXPECT_TRUE(bookedOn(app, week.varna, kSecondTruck, today().addDays(1)));
    EXPECT_TRUE(bookedOn(app, week.varna, kSecondTruck, today().addDays(2)));
    DispatchDayCellView* unloadingDay = dayOfRow(app, kSecondTruck, today().addDays(3));
    ASSERT_NE(unloadingDay, nullptr);
    QList<QStringList> chips;
    for (auto* chip : unloadingDay->findChildren<DispatchUnloadingChip*>())
        chips.append(chip->texts());
    ASSERT_EQ(chips.size(), 1) << "no unloading on the third day";
    EXPECT_EQ(chips.first().first(), week.varna);
    // Booked for its day alone: the chip names the stop, with no made-up time.
    EXPECT_EQ(chips.first().last(), QStringLiteral("Unloading")) << chips.first().join(u'|').toStdString();
    const QList<DispatchBookingCard*> plovdiv = cardsOf(app, week.plovdiv);
    ASSERT_EQ(plovdiv.size(), 1);
    EXPECT_EQ(plovdiv.first()->toolTip(), QStringLiteral("Long press and drag to reassign"));
    EXPECT_FALSE(inRow(app, plovdiv.first(), kFirstTruck) || inRow(app, plovdiv.first(), kSecondTruck));

    // The search: a plate keeps its truck's row alone; a town keeps the rows and the unassigned
    // orders whose route passes it; a word of nothing clears the board.
    QWidget* search = app.field(QStringLiteral("Search truck, driver, work order or customer"));
    ASSERT_NE(search, nullptr) << shown(app).toStdString();
    const auto searchFor = [&](const QString& text) {
        app.click(search);
        app.press(Qt::Key_A, Qt::ControlModifier);
        app.type(text);
    };
    searchFor(QStringLiteral("2002"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app) == QStringList{kSecondTruck}; }, kSlow)) << rowLabels(app).join(u'|').toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("1 unassigned work order"), kSlow)) << shown(app).toStdString();
    expectTiles(app, {QStringLiteral("Work Orders"), QStringLiteral("Resources"), QStringLiteral("Unassigned")},
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")});
    seeTheGrid(app);
    app.screenshot(QStringLiteral("search-plate"));
    searchFor(QStringLiteral("plovdiv"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app) == QStringList{kFirstTruck}; }, kSlow)) << rowLabels(app).join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 unassigned work order"), kSlow)) << shown(app).toStdString();
    expectTiles(app, {QStringLiteral("Work Orders"), QStringLiteral("Resources")}, {QStringLiteral("2"), QStringLiteral("1")});
    seeTheGrid(app);
    app.screenshot(QStringLiteral("search-town"));
    searchFor(QStringLiteral("Ruse"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No matching resources or work orders. Try another search."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(rowLabels(app).isEmpty()) << rowLabels(app).join(u'|').toStdString();
    app.screenshot(QStringLiteral("search-nothing"));
    app.click(QStringLiteral("Clear Search"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app) == QStringList{kFirstTruck, kSecondTruck}; }, kSlow))
        << rowLabels(app).join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 unassigned work order"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(qobject_cast<QLineEdit*>(search)->text().isEmpty());
}

// Drags the card `card` onto `target` as a hand does: pressed, held a moment, moved there, let go.
void dragOnto(RealApp& app, QWidget* card, QWidget* target)
{
    app.scrollIntoView(card);
    app.scrollIntoView(target);
    app.drag(card, card->rect().center(), target, target->rect().center(), 400);
}

// The work order `number` opened with a click on its card: ends in its editor.
void openFromItsCard(RealApp& app, const QString& number)
{
    DispatchBookingCard* card = cardsOf(app, number).value(0);
    ASSERT_NE(card, nullptr) << shown(app).toStdString();
    app.click(card);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Work Order"), kSlow)) << shown(app).toStdString();
}

// 3. The unassigned Plovdiv order dragged onto the second truck, which is on the road to Berlin
// then: the board asks, and the dispatcher cancels; dragged there again and assigned anyway, both
// orders show the truck booked twice; onto the first truck's free day instead, where it goes. Opened from its card, the order shows the truck; its day moved in the editor, the board
// shows it there. Grouped by driver, it is dragged onto the first driver.
void theAssignments(RealApp& app, const Week& week)
{
    DispatchBookingCard* card = cardsOf(app, week.plovdiv).value(0);
    ASSERT_NE(card, nullptr) << shown(app).toStdString();
    DispatchDayCellView* busy = dayOfRow(app, kSecondTruck, today().addDays(2));
    ASSERT_NE(busy, nullptr);
    dragOnto(app, card, busy);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Potential scheduling conflict"), kSlow)) << shown(app).toStdString();
    const QString asked = week.plovdiv + QStringLiteral(" overlaps another booking for ") + kSecondTruck + QStringLiteral(". Assign it anyway?");
    EXPECT_TRUE(app.shows(asked)) << asked.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_TRUE(app.find(QStringLiteral("Assign anyway")) != nullptr) << shown(app).toStdString();
    app.screenshot(QStringLiteral("conflict"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Potential scheduling conflict"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_TRUE(app.shows(QStringLiteral("1 unassigned work order"))) << "cancelled, the order stays unassigned: " << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Assigned ")));

    // Assigned anyway: both of the truck's orders that day are marked as booked twice.
    card = cardsOf(app, week.plovdiv).value(0);
    busy = dayOfRow(app, kSecondTruck, today().addDays(2));
    ASSERT_TRUE(card && busy);
    dragOnto(app, card, busy);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Potential scheduling conflict"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Assign anyway"));
    const QString doubled = QStringLiteral("Assigned %1 to %2").arg(week.plovdiv, kSecondTruck);
    ASSERT_TRUE(app.waitFor(doubled, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bookedOn(app, week.plovdiv, kSecondTruck, today().addDays(2)); }, kSlow))
        << shown(app).toStdString();
    expectTiles(app, {QStringLiteral("Warnings"), QStringLiteral("Unassigned")}, {QStringLiteral("2"), QStringLiteral("0")});
    EXPECT_TRUE(rowNamed(app, kSecondTruck)->texts().contains(QStringLiteral("2 warnings")))
        << rowNamed(app, kSecondTruck)->texts().join(u'|').toStdString();
    for (const QString& number : {week.plovdiv, week.varna}) {
        const QStringList lines = cardsOf(app, number).value(0)->texts();
        EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("Truck has overlapping bookings")) << lines.join(u'|').toStdString();
    }
    seeTheGrid(app);
    app.screenshot(QStringLiteral("double-booked"));
    ASSERT_TRUE(app.waitUntilGone(doubled, kSlow));

    // Onto the first truck's free day instead: the warnings go.
    card = cardsOf(app, week.plovdiv).value(0);
    DispatchDayCellView* free = dayOfRow(app, kFirstTruck, today().addDays(2));
    ASSERT_TRUE(card && free);
    dragOnto(app, card, free);
    const QString assigned = QStringLiteral("Assigned %1 to %2").arg(week.plovdiv, kFirstTruck);
    ASSERT_TRUE(app.waitFor(assigned, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bookedOn(app, week.plovdiv, kFirstTruck, today().addDays(2)); }, kSlow))
        << shown(app).toStdString();
    seeTheGrid(app);
    app.screenshot(QStringLiteral("assigned-truck"));
    expectTiles(app, {QStringLiteral("Warnings"), QStringLiteral("Unassigned")}, {QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_TRUE(app.waitUntilGone(assigned, kSlow));

    // The order from its card: the editor names the truck it was given.
    openFromItsCard(app, week.plovdiv);
    quorvane::testing::expectFieldText(app, QStringLiteral("Truck plate number"), kFirstTruck);
    app.screenshot(QStringLiteral("order-on-the-truck"));
    // Moved two days on: the loading and the unloading.
    const QDate later = today().addDays(4);
    stopOn(app, QStringLiteral("Activity 1"), stopButton(today().addDays(2)), later);
    // The unloading moves with its loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.findNear(QStringLiteral("Activity 2"), stopButton(later)) != nullptr; }, kSlow))
        << shown(app).toStdString();
    app.click(QStringLiteral("Save Changes"));
    const auto savedOrAsked = [&] { return app.find(QStringLiteral("No assigned goods")) || !app.find(QStringLiteral("Edit Work Order")); };
    ASSERT_TRUE(QTest::qWaitFor(savedOrAsked, kSlow)) << shown(app).toStdString();
    if (app.find(QStringLiteral("No assigned goods")))
        app.click(QStringLiteral("Continue"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Work Order"), kSlow)) << shown(app).toStdString();
    theBoard(app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bookedOn(app, week.plovdiv, kFirstTruck, later); }, kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(bookedOn(app, week.plovdiv, kFirstTruck, today().addDays(2)));
    app.screenshot(QStringLiteral("moved-day"));

    // By driver: the drivers' rows, and the order without a driver among the unassigned.
    app.click(QStringLiteral("Drivers"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app) == QStringList{kSecondDriver, kFirstDriver}; }, kSlow))
        << rowLabels(app).join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 unassigned work order"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(rowNamed(app, kFirstDriver)->texts().contains(QStringLiteral("Driver from active work orders")))
        << rowNamed(app, kFirstDriver)->texts().join(u'|').toStdString();
    seeTheGrid(app);
    app.screenshot(QStringLiteral("by-driver"));
    card = cardsOf(app, week.plovdiv).value(0);
    DispatchDayCellView* driversDay = dayOfRow(app, kFirstDriver, later);
    ASSERT_TRUE(card && driversDay);
    dragOnto(app, card, driversDay);
    const QString toTheDriver = QStringLiteral("Assigned %1 to %2").arg(week.plovdiv, kFirstDriver);
    ASSERT_TRUE(app.waitFor(toTheDriver, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bookedOn(app, week.plovdiv, kFirstDriver, later); }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("1 unassigned work order"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(rowNamed(app, kFirstDriver)->texts().contains(QStringLiteral("2 work orders")))
        << rowNamed(app, kFirstDriver)->texts().join(u'|').toStdString();
    seeTheGrid(app);
    app.screenshot(QStringLiteral("assigned-driver"));
    ASSERT_TRUE(app.waitUntilGone(toTheDriver, kSlow));
    // Opened again, the order names its driver too; left as it is.
    openFromItsCard(app, week.plovdiv);
    quorvane::testing::expectFieldText(app, QStringLiteral("Driver name (optional)"), kFirstDriver);
    quorvane::testing::expectFieldText(app, QStringLiteral("Truck plate number"), kFirstTruck);
    app.screenshot(QStringLiteral("order-with-the-driver"));
    quorvane::testing::cancelWithoutSaving(app, QStringLiteral("Edit Work Order"));
    theBoard(app);
}

// 4. Two weeks, the completed orders shown and a search, kept while the dispatcher is on the
// work-order list and back; the next window and today again.
void theViewKept(RealApp& app, const Week& week)
{
    QList<QWidget*> boxes = app.findAll(QStringLiteral("7 days"));
    boxes.removeIf([](const QWidget* w) { return !qobject_cast<const QComboBox*>(w); });
    ASSERT_EQ(boxes.size(), 1) << shown(app).toStdString();
    app.click(boxes.first());
    app.clickItem(QStringLiteral("14 days"));
    const QString fortnight = dayMonth(today()) + QStringLiteral(" - ") + dayMonth(today().addDays(13));
    ASSERT_TRUE(app.waitFor(fortnight, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Show completed"));
    QWidget* search = app.field(QStringLiteral("Search truck, driver, work order or customer"));
    ASSERT_NE(search, nullptr);
    app.click(search);
    app.type(QStringLiteral("Petar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app) == QStringList{kFirstDriver}; }, kSlow)) << rowLabels(app).join(u'|').toStdString();
    seeTheGrid(app);
    app.screenshot(QStringLiteral("view-set"));

    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(week.varna, kSlow)) << shown(app).toStdString();
    theBoard(app);
    ASSERT_TRUE(app.waitFor(fortnight, kSlow)) << "the window is kept: " << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app) == QStringList{kFirstDriver}; }, kSlow)) << rowLabels(app).join(u'|').toStdString();
    const auto checked = [&](const QString& text) {
        auto* button = qobject_cast<QAbstractButton*>(app.find(text));
        return button && button->isChecked();
    };
    EXPECT_TRUE(checked(QStringLiteral("Drivers")));
    EXPECT_FALSE(checked(QStringLiteral("Trucks")));
    EXPECT_TRUE(checked(QStringLiteral("Show completed")));
    EXPECT_TRUE(app.visibleTexts().contains(QStringLiteral("14 days"))) << shown(app).toStdString();
    search = app.field(QStringLiteral("Search truck, driver, work order or customer"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(search)->text(), QStringLiteral("Petar"));
    // Its clear button at the field's end, as when the search was typed.
    QWidget* clear = app.find(QStringLiteral("Clear Search"));
    ASSERT_NE(clear, nullptr) << shown(app).toStdString();
    const int gap = search->mapToGlobal(QPoint(search->width(), 0)).x() - clear->mapToGlobal(QPoint(clear->width(), 0)).x();
    EXPECT_TRUE(gap >= 0 && gap <= 8) << "the clear button ends " << gap << " px before the field's end";
    seeTheGrid(app);
    app.screenshot(QStringLiteral("view-kept"));

    // The next fortnight has no work for him; today's brings it back.
    app.click(QStringLiteral("Next"));
    const QString after = dayMonth(today().addDays(14)) + QStringLiteral(" - ") + dayMonth(today().addDays(27));
    ASSERT_TRUE(app.waitFor(after, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No matching resources or work orders. Try another search."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("next-window"));
    // The toolbar's Today (the hub's traffic bans say "Today" too).
    quorvane::testing::clickButton(app, QStringLiteral("Today"));
    ASSERT_TRUE(app.waitFor(fortnight, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app) == QStringList{kFirstDriver}; }, kSlow)) << rowLabels(app).join(u'|').toStdString();
    app.click(QStringLiteral("Clear Search"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(app).size() == 2; }, kSlow)) << rowLabels(app).join(u'|').toStdString();
}

// 5. The first truck's page from the fleet, and its costs: the breakdown of the vehicle cost
// analysis with the work order of today.
void theTrucksPageAndCosts(RealApp& app, const Week& week)
{
    quorvane::testing::openTruck(app, kFirstTruck);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Vehicle specifications"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    // The wide page opens on its overview, the first of its tabs.
    for (const QString& tab : {QStringLiteral("Overview"), QStringLiteral("Maintenance"), QStringLiteral("3D model"), QStringLiteral("Documents")})
        EXPECT_TRUE(app.visibleTexts().contains(tab)) << tab.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Availability and repairs"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("truck-page"));
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Overview"));
    app.click(QStringLiteral("Vehicle cost analysis"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Costs by vehicle"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("costs"));
    // The truck's plate opens its breakdown: today's order is its one in the last 30 days, with its
    // saved estimate lines; the estimates' total is theirs.
    app.clickItem(kFirstTruck);
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("vehicleCostDialog");
    }, kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Recorded costs"), QStringLiteral("Allocated fixed costs"), QStringLiteral("Saved trip estimates"),
             QStringLiteral("Trip count: 1"), week.sofia, QStringLiteral("Source records"), QStringLiteral("Finance"), QStringLiteral("Close")})
        EXPECT_TRUE(app.visibleTexts().contains(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    const QString planned = quorvane::testing::shownStartingWith(app, QStringLiteral("Planned distance: "));
    EXPECT_TRUE(planned.endsWith(QStringLiteral(" km"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("saved cost components available"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("cost-breakdown"));
    app.click(week.sofia);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work-order value"), kSlow)) << shown(app).toStdString();
    using quorvane::testing::shownAfter;
    EXPECT_EQ(shownAfter(app, QStringLiteral("Saved route toll")), shownAfter(app, QStringLiteral("Saved trip estimates"))) << shown(app).toStdString();
    EXPECT_EQ(shownAfter(app, QStringLiteral("Saved fuel amount")), QStringLiteral("Unavailable")) << shown(app).toStdString();
    app.screenshot(QStringLiteral("cost-breakdown-order"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, kSlow)) << shown(app).toStdString();
}

// The lines the shown cards of the board write, each card's joined.
QStringList cardTexts(const RealApp& app)
{
    QStringList lines;
    for (DispatchBookingCard* card : app.window().findChildren<DispatchBookingCard*>())
        if (card->isVisible())
            lines.append(card->texts().join(u'|'));
    return lines;
}

// 6. In Bulgarian at the window's least width: the board as it was left, its cards in Bulgarian,
// and the costs of the first truck as the narrow analysis shows them.
void inBulgarian(RealApp& app, const Week& week)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.click(QStringLiteral("Транспорт"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Диспечерско табло"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cardsOf(app, week.varna).isEmpty(); }, kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Планирайте работата на камиони и шофьори по дни.")));
    seeTheGrid(app);
    EXPECT_TRUE(app.visibleTexts().contains(QStringLiteral("14 дни"))) << shown(app).toStdString();
    auto* byDriver = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Шофьори")));
    EXPECT_TRUE(byDriver && byDriver->isChecked()) << "the grouping is kept across the language";
    expectTiles(app, {QStringLiteral("Заявки"), QStringLiteral("Ресурси"), QStringLiteral("Неназначени")},
        {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("0")});
    app.screenshot(QStringLiteral("board-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    const QString range = dayMonth(today(), QLocale::Bulgarian) + QStringLiteral(" - ") + dayMonth(today().addDays(13), QLocale::Bulgarian);
    ASSERT_TRUE(app.find(range) != nullptr) << range.toStdString() << " not on " << shown(app).toStdString();
    // What the cards write: Bulgarian, but for the work orders' own data.
    const QStringList lines = cardTexts(app);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral("Последен зает ден")); }))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral("Активна  ")); }))
        << lines.join(u'\n').toStdString();
    // The unloading's day lies right of what this width shows: the window starts on the Varna
    // order's second day instead, picked from the range button's calendar. Its card there is the
    // full one, its first in the window.
    app.click(range);
    keysToDay(app, today().addDays(2));
    const QString moved = dayMonth(today().addDays(2), QLocale::Bulgarian) + QStringLiteral(" - ")
        + dayMonth(today().addDays(15), QLocale::Bulgarian);
    ASSERT_TRUE(app.waitFor(moved, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bookedOn(app, week.varna, kSecondDriver, today().addDays(2)); }, kSlow)) << shown(app).toStdString();
    ASSERT_EQ(cardsOf(app, week.varna).size(), 1);
    EXPECT_GE(cardsOf(app, week.varna).first()->texts().size(), 4) << cardsOf(app, week.varna).first()->texts().join(u'|').toStdString();
    seeTheGrid(app);
    DispatchDayCellView* unloadingDay = dayOfRow(app, kSecondDriver, today().addDays(3));
    ASSERT_NE(unloadingDay, nullptr);
    app.waitForAnswers();
    app.screenshot(QStringLiteral("board-moved-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    auto* chip = unloadingDay->findChild<DispatchUnloadingChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->texts().last(), QStringLiteral("Разтоварване")) << chip->texts().join(u'|').toStdString();
    for (const QString& line : lines)
        for (const QString& english : {QStringLiteral("Active"), QStringLiteral("Draft"), QStringLiteral("Continues"), QStringLiteral("Last occupied day"),
                 QStringLiteral("Unknown"), QStringLiteral(" Jan"), QStringLiteral(" Feb")})
            EXPECT_FALSE(line.contains(english)) << line.toStdString();

    // The costs at this width: a tile per vehicle, the first truck's opened on its breakdown.
    app.click(QStringLiteral("Автопарк"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Управление на автопарка"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Преглед"));
    app.click(QStringLiteral("Анализ на разходите по МПС"));
    ASSERT_TRUE(app.waitFor(kFirstTruck, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.click(kFirstTruck);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Брой курсове: 1"), kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Брой курсове: 1")));
    EXPECT_TRUE(app.shows(QStringLiteral("Планирано разстояние: "))) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("cost-breakdown-bg"));
    // The planned distance and the cost per kilometre keep "km" as they are laid down, in both
    // languages.
    quorvane::testing::expectBulgarianOnlyBeside(app, {QRegularExpression(QStringLiteral("^\"Планирано разстояние: \\d+\\.\\d km\"")),
        QRegularExpression(QStringLiteral("^\"Записан разход на km: "))});
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    Week week;
    theWeeksWork(app, week);
    theBoardsWeek(app, week);
    theAssignments(app, week);
    theViewKept(app, week);
    theTrucksPageAndCosts(app, week);
    inBulgarian(app, week);
}

} // namespace
