// The tachograph cards and their allowances, the RangeGPS telemetry sections, the "Vehicle
// Details" dialog over a stand-in for its three reads, and the vehicle browser card with its list,
// details, shared address flags and "Import to Fleet"; pictures of each.

#include "gps/ui/GpsTruckImportDialog.h"
#include "gps/ui/vehicle/GpsTachoDriverList.h"
#include "gps/ui/vehicle/GpsTachoViews.h"
#include "gps/ui/vehicle/GpsVehicleBrowser.h"
#include "gps/ui/vehicle/GpsVehicleTelemetry.h"
#include "gps/ui/vehicle/tests/GpsVehicleFixtures.h"

#include "core/ui/MessageHost.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// Answers each read once its gate opens.
class GatedReads final : public GpsVehicleDetailReads {
public:
    // Starting the promise keeps its future running, so each read that awaits it stays suspended
    // until open() finishes it.
    GatedReads() { m_gate.start(); }
    // The three answers and the failure flag are read after the gate opens, not when a read is
    // called. A test may therefore set them at any time before open().
    std::optional<GpsVehicle> fresh;
    std::optional<double> volts;
    std::optional<double> consumption;
    bool failConsumption = false;
    // Counted before the wait, so a test can tell which reads were begun while all of them are
    // still pending.
    int calls = 0;

    // Releases all waiting reads together, since they share one gate. It cannot be closed again,
    // so a read begun later passes straight through.
    void open() { m_gate.finish(); }

    // The parameters are unnamed and ignored: every vehicle gets the same answer, and only the
    // number of calls tells what the dialog asked for.
    QCoro::Task<std::optional<GpsVehicle>> freshVehicle(QString, GpsProvider, std::optional<QString>) override
    {
        ++calls;
        co_await m_gate.future();
        co_return fresh;
    }
    QCoro::Task<std::optional<double>> batteryVoltage(QString, std::optional<QString>) override
    {
        ++calls;
        co_await m_gate.future();
        co_return volts;
    }
    QCoro::Task<std::optional<double>> fuelConsumption30Days(QString, std::optional<QString>) override
    {
        ++calls;
        co_await m_gate.future();
        // Thrown after the wait, so the failure arrives at the caller's co_await just as a
        // provider's late error would, while the other two reads still answer.
        if (failConsumption)
            throw std::runtime_error("provider down");
        co_return consumption;
    }

private:
    QPromise<void> m_gate;
};

// The stretch takes the spare height below the view, which keeps the view from being pulled to the
// full height of the window. Use it once per window, because Qt refuses a second top-level layout
// on the same widget.
QWidget* hostIn(QWidget* window, QWidget* view)
{
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(view);
    layout->addStretch(1);
    window->show();
    QCoreApplication::processEvents();
    return view;
}

// The value as a person reads it: without the break chances and no-break spaces a long value gets.
QString readValue(const QLabel* value)
{
    // text() returns a copy, so the label itself stays as it is. A value laid out with a no-break
    // space between its digit groups then compares equal to an expected text typed with a plain
    // one.
    return value->text().remove(QChar(0x200B)).replace(QChar(0x00A0), u' ');
}

QString rowValue(QWidget* root, const QString& label)
{
    // Positions are compared below, so pending layout work has to be done first. This also gives
    // waiting coroutines a chance to go on, which is why tests can poll this function.
    QCoreApplication::processEvents();
    for (QLabel* l : root->findChildren<QLabel*>(u"gpsTelemetryLineLabel"_s)) {
        if (!l->isVisible() || l->text() != label)
            continue;
        const QList<QLabel*> siblings = l->parentWidget()->findChildren<QLabel*>(u"gpsTelemetryLineValue"_s);
        for (QLabel* value : siblings)
            if (value->isVisible() && value->geometry().center().y() == l->geometry().center().y())
                return readValue(value);
    }
    return u"<none>"_s;
}

TEST(GpsTachoCards, ChipsAllowancesNotesAndScoresOfEachDriver)
{
    ensureFonts();
    auto window = makeWindow(QSize(560, 900));
    TachoCardOptions options;
    options.drivingMinutes = 75;
    options.workPeriodStart = vehicleTestNow().addSecs(-2 * 3600 - 50 * 60);   // 06:10 UTC = 09:10 Sofia
    // The drivers of two vehicles are joined into one list, so that a single picture covers cards
    // with different data. Order matters: the GPS driving minutes go to the first card.
    auto* list = new GpsTachoDriverList(rangeGpsTruck().telemetry->drivers + eurowagTruck().telemetry->drivers, options);
    hostIn(window.get(), list);
    EXPECT_EQ(list->cardCount(), 3);
    // Only the first card takes the GPS minutes: its work chip and its "Work today" row.
    const QList<QWidget*> works = allShown(list, "gps-tacho-activity-work");
    // Two of the three cards have a work chip. The first shows the 75 GPS minutes as "1:15", and
    // the second keeps its own "0:20", which shows that the option does not spill over.
    ASSERT_EQ(works.size(), 2);
    EXPECT_EQ(shownLabel(works.at(0), "gpsTachoActivityValue"), u"1:15"_s);
    EXPECT_EQ(shownLabel(works.at(1), "gpsTachoActivityValue"), u"0:20"_s);
    EXPECT_EQ(allShown(list, "gps-tacho-allowance-work-today").size(), 1);
    EXPECT_EQ(shownLabel(list, "gps-tacho-allowance-daily-driving-value"), u"4:30 / 9:00"_s);
    // The two times lie 13 and 15 hours after the start of the work period: 09:10 gives 22:10, and
    // 00:10 on the next day.
    EXPECT_EQ(shownLabel(list, "gps-tacho-allowance-shift-ends-value"), u"22:10 / 00:10 BG time"_s);
    EXPECT_EQ(shownLabel(list, "gps-tacho-allowance-ten-hour-extensions-value"), u"1/2"_s);
    // Earlier scores with a passing outage: the scores and the stale note, no status note.
    EXPECT_NE(shown(list, "gpsDriverBehaviorCard"), nullptr);
    EXPECT_EQ(shownLabel(list, "gpsDriverBehaviorRank"), u"Rank #4"_s);
    EXPECT_NE(shown(list, "gpsStaleProviderDataNote"), nullptr);
    EXPECT_EQ(shownLabel(list, "gpsFeatureStatusNoteText"), u"Driver Behavior is not included in this Eurowag plan."_s);
    saveThemedPictures(window.get(), u"gps-tacho-driver-cards"_s);

    // Two chips a row from 230 px of card width, one below.
    // The card's frame has 12 px inside each side, so 254 px of card leave the chips 230.
    for (const auto& [width, perRow] : {std::pair{254, 2}, std::pair{253, 1}}) {
        // The extra 18 px are a first guess at the margins of the window's layout, which depend on
        // the style. The loop below corrects the window by the difference that is left.
        auto narrow = makeWindow(QSize(width + 18, 600));
        TachoCardOptions plain;
        auto* card = new TachoDriverCard(TachoDriverCardModel::fromVehicleDriver(rangeGpsTruck().telemetry->drivers.first()), plain);
        hostIn(narrow.get(), card);
        // Up to three corrections bring the card to the exact width. The exact pixel matters,
        // since 254 and 253 lie on either side of the limit.
        for (int i = 0; i < 3 && card->width() != width; ++i) {
            narrow->resize(narrow->width() + width - card->width(), 600);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        // At any other width the comparison below would say nothing about the limit, so the test
        // stops here.
        ASSERT_EQ(card->width(), width);
        QWidget* drive = shown(card, "gps-tacho-activity-drive");
        QWidget* work = shown(card, "gps-tacho-activity-work");
        ASSERT_NE(drive, nullptr);
        ASSERT_NE(work, nullptr);
        // Chips on one line have the same top, and a wrapped chip lies lower. The comparison
        // therefore has to be true for two chips a row and false for one.
        EXPECT_EQ(drive->y() == work->y(), perRow == 2) << "card width " << card->width();
    }
}

TEST(GpsTachoCards, TheCompactTableKeysItsCellsAndPairsThem)
{
    auto window = makeWindow(QSize(420, 600), Language::bulgarian);
    // A copy of the first driver's times, so the shift start can be changed on it.
    GpsDriverRemainingTimes a = *rangeGpsTruck().telemetry->drivers.first().remainingTimes;
    a.shiftStartedAt = vehicleTestNow().addSecs(-3600);
    TachoCardOptions options;
    options.compact = true;
    options.flat = true;
    // Zero minutes are a reported value and not a missing one: the row for today's work still
    // appears and reads "0:00".
    options.drivingMinutes = 0;
    // 02:10 UTC is 05:10 in Sofia in summer, and 13 and 15 hours later give the expected 18:10 and
    // 20:10. The start of the work period therefore wins over the shift start set above, one hour
    // before the test's time, which would give other hours.
    options.workPeriodStart = Instant::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(2, 10), Qt::UTC));
    auto* panel = new TachoAllowancesPanel(a, options);
    hostIn(window.get(), panel);
    ASSERT_NE(shown(panel, "gps-tacho-allowance-compact-table"), nullptr);
    QWidget* shift = shown(panel, "gps-tacho-allowance-shift-ends");
    ASSERT_NE(shift, nullptr);
    // The compact cell splits its text, with the time zone note in a label of its own, so the
    // tooltip carries the full sentence.
    EXPECT_EQ(shift->toolTip(), u"Край на смяната: 18:10 / 20:10 БГ време"_s);
    EXPECT_EQ(shownLabel(panel, "gps-tacho-allowance-shift-ends-context"), u"БГ време"_s);
    EXPECT_EQ(shownLabel(panel, "gps-tacho-allowance-work-today-value"), u"0:00"_s);
    // daily, two-week, work today, shift ends, shift started, next break, 10 h, reduced: 4 lines of 2.
    QWidget* daily = shown(panel, "gps-tacho-allowance-daily-driving");
    QWidget* twoWeek = shown(panel, "gps-tacho-allowance-two-week-driving");
    QWidget* reduced = shown(panel, "gps-tacho-allowance-reduced-rests");
    // Equal tops and a smaller x put the two driving cells side by side on one line. The reduced
    // rests, last in the order, have to lie further down.
    EXPECT_EQ(daily->y(), twoWeek->y());
    EXPECT_LT(daily->x(), twoWeek->x());
    EXPECT_GT(reduced->y(), daily->y());
    saveThemedPictures(window.get(), u"gps-tacho-allowance-table"_s);
}

TEST(GpsTelemetrySections, RangeGpsOnlyWithItsLinesAndAlertChips)
{
    auto window = makeWindow(QSize(420, 1100));
    auto* other = new GpsTelemetrySections(eurowagTruck(), vehicleTestNow());
    auto* sections = new GpsTelemetrySections(rangeGpsTruck(), vehicleTestNow(), 30, std::nullopt);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(other);
    layout->addWidget(sections);
    window->show();
    QCoreApplication::processEvents();
    // The sections of another provider's vehicle ask for no height, so a caller can put them in a
    // layout without checking the provider first.
    EXPECT_EQ(other->sizeHint().height(), 0);
    EXPECT_EQ(rowValue(sections, u"Fuel Level"_s), u"1 234.6 L"_s);
    EXPECT_EQ(rowValue(sections, u"Total Burned"_s), u"123 457 L"_s);
    EXPECT_EQ(rowValue(sections, u"Odometer"_s), u"1 234 568 km"_s);
    EXPECT_EQ(rowValue(sections, u"Temp 1"_s), u"-18°C"_s);
    EXPECT_EQ(rowValue(sections, u"Temp 2"_s), u"22°C"_s);
    EXPECT_EQ(rowValue(sections, u"Last Update"_s), u"5 min ago"_s);
    EXPECT_EQ(rowValue(sections, u"CAN Speed"_s), u"64 km/h"_s);
    QStringList chips;
    for (QLabel* chip : allShown<QLabel>(sections, "gpsTelemetryAlertText"))
        chips.append(chip->text());
    // Comparing whole lists checks the texts, their number and their order at once, so an
    // additional alert would fail here too.
    EXPECT_EQ(chips, (QStringList{u"Check engine"_s, u"Handbrake"_s}));
    EXPECT_NE(shown(sections, "gps-telemetry-driver-section"), nullptr);
    saveThemedPictures(window.get(), u"gps-telemetry-sections"_s);
}

TEST(VehicleTelemetryDialog, LoadsFreshVehicleBatteryAndConsumptionOnceAndShowsThem)
{
    ensureFonts();
    auto window = makeWindow(QSize(900, 900));
    window->show();
    ManualClock clock(vehicleTestNow());
    auto reads = std::make_shared<GatedReads>();
    // The fresh vehicle differs in name and speed, so the checks can tell it from the vehicle the
    // dialog was opened with.
    GpsVehicle fresh = rangeGpsTruck();
    fresh.name = u"CB 1234 AB (fresh)"_s;
    fresh.speed = 0.1;
    reads->fresh = fresh;
    reads->volts = 11.49;
    reads->consumption = 31.26;
    VehicleTelemetryDialog dialog(rangeGpsTruck(), reads, clock, window.get());
    dialog.show();
    QCoreApplication::processEvents();
    // Showing the dialog begins all three reads at once. The gate is still closed, so the values
    // below come from the vehicle passed in, and the two rows that need a read say "Loading...".
    EXPECT_EQ(reads->calls, 3);
    EXPECT_EQ(rowValue(&dialog, u"Battery"_s), u"Loading..."_s);
    EXPECT_EQ(rowValue(&dialog, u"Avg. Consumption"_s), u"Loading..."_s);
    EXPECT_EQ(rowValue(&dialog, u"Location"_s), u"bul. Tsarigradsko shose 115"_s);
    EXPECT_EQ(rowValue(&dialog, u"Total Burned"_s), u"15.3K L"_s);
    EXPECT_EQ(rowValue(&dialog, u"Odometer"_s), u"1.0M km"_s);
    // 999.6 kg reads 1.0K once rounded.
    EXPECT_EQ(rowValue(&dialog, u"Weight"_s), u"1.0K kg"_s);
    EXPECT_EQ(rowValue(&dialog, u"OBD Errors (Type 3)"_s), u"P0401"_s);
    EXPECT_EQ(rowValue(&dialog, u"Last Update"_s), u"5 min ago"_s);
    EXPECT_EQ(shown(&dialog, "gpsTelemetryDialogDot")->property("dotColor").toString(), u"#4caf50"_s);

    reads->open();
    // Both rows are waited for, because each read finishes on its own and one may still be loading
    // when the other is done.
    ASSERT_TRUE(eventually([&] { return rowValue(&dialog, u"Battery"_s) != u"Loading..."_s && rowValue(&dialog, u"Avg. Consumption"_s) != u"Loading..."_s; }));
    EXPECT_EQ(dialog.shownVehicle().name, u"CB 1234 AB (fresh)"_s);
    EXPECT_EQ(shownLabel(&dialog, "gpsTelemetryDialogName"), u"CB 1234 AB (fresh)"_s);
    // The dot follows the fresh vehicle: its speed of 0.1 turns the green of the driving one to
    // orange.
    EXPECT_EQ(shown(&dialog, "gpsTelemetryDialogDot")->property("dotColor").toString(), u"#ff9800"_s);
    // Both numbers are rounded to one decimal: 11.49 becomes 11.5 and 31.26 becomes 31.3.
    EXPECT_EQ(rowValue(&dialog, u"Battery"_s), u"11.5 V"_s);
    EXPECT_EQ(rowValue(&dialog, u"Avg. Consumption"_s), u"31.3 L/100km"_s);
    for (QLabel* value : dialog.findChildren<QLabel*>(u"gpsTelemetryLineValue"_s)) {
        if (value->isVisible() && value->text() == u"11.5 V"_s) {
            // A voltage this low is painted red, and the colour is checked on the value's label
            // itself.
            EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(0xF4, 0x43, 0x36));
        }
    }
    // The report was five minutes old, so an hour more makes it 65 minutes, shown as "1h ago". The
    // row follows the injected clock, and the check after it shows that the passing hour started
    // no new reads.
    clock.advance(std::chrono::minutes(60));
    saveThemedPictures(&dialog, u"gps-vehicle-details-dialog"_s);
    EXPECT_EQ(rowValue(&dialog, u"Last Update"_s), u"1h ago"_s);
    EXPECT_EQ(reads->calls, 3);
}

TEST(VehicleTelemetryDialog, WithoutAccountOrReadsBatteryAndConsumptionReadDashAtOnceAndFailuresStaySilent)
{
    auto window = makeWindow(QSize(900, 900), Language::bulgarian);
    window->show();
    ManualClock clock(vehicleTestNow());
    GpsVehicle noAccount = advanceGpsTruck();
    // Without an account there is nothing to ask for the battery and the consumption, so those two
    // reads are not begun and their rows show a dash instead of "Loading...".
    noAccount.accountId.reset();
    noAccount.lastReportAt.reset();
    auto reads = std::make_shared<GatedReads>();
    VehicleTelemetryDialog dialog(noAccount, reads, clock, window.get());
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(reads->calls, 1);   // only the fresh vehicle is looked for
    EXPECT_EQ(rowValue(&dialog, u"Батерия"_s), u"-"_s);
    EXPECT_EQ(rowValue(&dialog, u"Ср. разход"_s), u"-"_s);
    EXPECT_EQ(rowValue(&dialog, u"Последна актуализация"_s), u"-"_s);
    // The blank address is shown as it came. The inspector treats the same vehicle differently and
    // leaves its address line out.
    EXPECT_EQ(rowValue(&dialog, u"Местоположение"_s), u"   "_s);
    EXPECT_EQ(rowValue(&dialog, u"Запалване"_s), u"ИЗКЛ"_s);
    EXPECT_EQ(shown(&dialog, "gps-vehicle-details-driver"), nullptr);
    EXPECT_EQ(shown(&dialog, "gps-vehicle-details-diagnostics"), nullptr);
    saveThemedPictures(&dialog, u"gps-vehicle-details-dialog-advancegps"_s);

    // The reads may be null: the dialog then works from the given vehicle alone, and the rows that
    // need a read show a dash from the start.
    VehicleTelemetryDialog none(advanceGpsTruck(), nullptr, clock, window.get());
    none.show();
    EXPECT_EQ(rowValue(&none, u"Батерия"_s), u"-"_s);

    // One failing read must not take the others down. The consumption throws and ends as a dash
    // with no message, while the battery read beside it still delivers 12.2 V.
    auto failing = std::make_shared<GatedReads>();
    failing->failConsumption = true;
    failing->volts = 12.2;
    VehicleTelemetryDialog failed(advanceGpsTruck(), failing, clock, window.get());
    failed.show();
    failing->open();
    ASSERT_TRUE(eventually([&] { return rowValue(&failed, u"Батерия"_s) == u"12.2 V"_s && rowValue(&failed, u"Ср. разход"_s) == u"-"_s; }));
    EXPECT_EQ(rowValue(&failed, u"Ср. разход"_s), u"-"_s);
    EXPECT_EQ(rowValue(&failed, u"Батерия"_s), u"12.2 V"_s);
    // The fresh read answered with no vehicle, so the dialog keeps the one it was opened with.
    EXPECT_EQ(failed.shownVehicle().name, advanceGpsTruck().name);
}

// A vehicle whose provider sends values without a break chance: a run-together address, a list of
// codes, a long account label, and numbers too large for their column.
GpsVehicle vehicleWithLongValues()
{
    GpsVehicle v = rangeGpsTruck();
    v.address = u"ul.Tsarigradsko-shose-115,Mladost-1,Sofia-1784,Bulgaria|Sofia|BG"_s;
    v.obdError3 = u"P0401,P0420,P0171,P0300,P0455,P0128,P0442"_s;
    v.accountLabel = u"RangeGPS-main-account-Sofia-depot-2026"_s;
    v.telemetry->fuelLevelLitres = 123456789.5;
    // Larger than a 32-bit integer can hold, so the formatting has to work with the full double to
    // give "9 876 543 210".
    v.telemetry->odometerKm = 9876543210.0;
    return v;
}

// In a 1,000-px window the dialog (at most 400 px wide) never scrolls sideways: a long value wraps
// within its row, shown whole, and wraps only between the numbers it holds, never inside one.
TEST(VehicleTelemetryDialog, LongValuesWrapWithinTheDialogAndKeepTheirNumbersWhole)
{
    ensureFonts();
    for (Language language : {Language::english, Language::bulgarian}) {
        SCOPED_TRACE(language == Language::english ? "en" : "bg");
        auto window = makeWindow(QSize(1000, 900), language);
        window->show();
        ManualClock clock(vehicleTestNow());
        const GpsVehicle vehicle = vehicleWithLongValues();
        VehicleTelemetryDialog dialog(vehicle, nullptr, clock, window.get());
        dialog.show();
        auto* body = shown<QScrollArea>(&dialog, "gpsTelemetryDialogBody");
        ASSERT_NE(body, nullptr);
        // The checks below measure geometry, so the body has to be laid out first. A vertical
        // range above zero shows that its content has been built and is taller than the view.
        ASSERT_TRUE(eventually([&] { return body->widget() && body->widget()->isVisible() && body->verticalScrollBar()->maximum() > 0; }));
        // Delivers the layout requests still queued, so that wrapped rows have their final height
        // before they are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_FALSE(body->horizontalScrollBar()->isVisible());
        // Compares the least width the content can take with the view. This catches a value that
        // cannot wrap even where the scroll bar itself would stay hidden.
        EXPECT_LE(body->widget()->minimumSizeHint().width(), body->viewport()->width());

        QStringList values;
        for (QLabel* value : allShown<QLabel>(&dialog, "gpsTelemetryLineValue")) {
            const QString text = readValue(value);
            values << text;
            // Shown whole: inside its box, and as high as its wrapped lines need.
            QWidget* box = value->parentWidget();
            // Both rectangles are in the coordinates of the value's parent, so the right edges can
            // be compared directly.
            EXPECT_LE(value->geometry().right(), box->contentsRect().right()) << text.toStdString();
            // heightForWidth() gives the height the wrapped text needs at its present width. A
            // lower label would cut off its last lines.
            EXPECT_GE(value->height(), value->heightForWidth(value->width())) << text.toStdString();
            // No break chance between two digits of a number or its groups.
            const QString raw = value->text();
            // Runs from the second character to the last but one, so both neighbours exist. A
            // plain space or a zero-width space between two digits counts as a break chance: "123
            // 456" with a plain space fails, while the same number with a no-break space passes. A
            // break chance after the comma in "P0401,P0420" is fine, since its neighbours are not
            // both digits.
            for (qsizetype i = 1; i + 1 < raw.size(); ++i)
                if ((raw.at(i) == QChar(0x200B) || raw.at(i) == u' ') && raw.at(i - 1).isDigit() && raw.at(i + 1).isDigit())
                    ADD_FAILURE() << "a break chance inside a number: " << text.toStdString();
        }
        const QString litres = language == Language::english ? u" L"_s : u" л"_s;
        const QString km = language == Language::english ? u" km"_s : u" км"_s;
        // After the break chances are taken out, the values have to equal what the provider sent,
        // so the wrapping may add invisible characters but change nothing else.
        for (const QString& expected : {*vehicle.address, *vehicle.obdError3, *vehicle.accountLabel, u"123 456 789.5"_s + litres,
                 u"9 876 543 210"_s + km})
            EXPECT_TRUE(values.contains(expected)) << expected.toStdString() << " in " << values.join(u" | "_s).toStdString();
        if (language == Language::english)
            saveThemedPictures(&dialog, u"gps-vehicle-details-dialog-long-values"_s);
    }
}

// Sets the flag only after the awaited dialog call has completed, which lets a test see that
// moment from outside. The parent, the clock and the flag are not copied, so they have to outlive
// the task.
QCoro::Task<void> showThenMark(QWidget* parent, Clock& clock, bool* done)
{
    co_await showVehicleTelemetryDialog(parent, eurowagTruck(), nullptr, clock);
    *done = true;
}

// The fleet has "PB7777KK"; the first creation is refused, the next succeeds.
QCoro::Task<void> importThenMark(QWidget* parent, QList<VehicleValues>* created, int* attempts, bool* result, bool* done)
{
    // Both lambdas are coroutines held in this function's frame, which stays alive while the
    // import is awaited. That matters for createTruck, because a lambda coroutine reads its
    // captures from the lambda object and not from a copy in its own frame.
    auto plateExists = [](QString plate) -> QCoro::Task<bool> { co_return plate == u"PB7777KK"_s; };
    auto createTruck = [created, attempts](VehicleValues values) -> QCoro::Task<Truck> {
        // The counter is raised after the comparison: the first call sees 0 and throws, the second
        // sees 1 and goes on. It counts refused attempts too, whereas the list of created trucks
        // grows only on success.
        if ((*attempts)++ == 0)
            throw std::runtime_error("A truck with plate number PB1AB already exists");
        created->append(values);
        co_return Truck{};
    };
    *result = co_await importGpsVehicleToFleet(parent, advanceGpsTruck(), plateExists, createTruck);
    *done = true;
}

TEST(VehicleTelemetryDialog, ShowCompletesWhenTheDialogCloses)
{
    auto window = makeWindow(QSize(900, 900));
    window->show();
    ManualClock clock(vehicleTestNow());
    bool done = false;
    auto showing = showThenMark(window.get(), clock, &done);
    VehicleTelemetryDialog* dialog = nullptr;
    // The predicate also stores what it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<VehicleTelemetryDialog*>()) != nullptr && dialog->isVisible(); }));
    EXPECT_EQ(rowValue(dialog, u"Provider"_s), u"Eurowag"_s);
    click(shown(dialog, "gpsTelemetryDialogClose"));
    ASSERT_TRUE(eventually([&] { return done; }));
    // Finishes with the task while the window and the clock it refers to still exist.
    QCoro::waitFor(std::move(showing));
}

TEST(GpsVehicleBrowserCard, ListsSelectsSharesAddressFlagsAndImportsTheVehicle)
{
    ensureFonts();
    auto window = makeWindow(QSize(480, 1000));
    auto* messages = new MessageHost(window.get(), systemClock());
    ManualClock clock(vehicleTestNow());
    QList<GpsVehicle> imported;
    // Read at the time of each import, so the test can let the first one be cancelled and the
    // second succeed without building another card.
    bool answer = false;
    auto* card = new GpsVehicleBrowserCard(
        [&](GpsVehicle vehicle) -> QCoro::Task<bool> {
            imported.append(vehicle);
            co_return answer;
        },
        clock);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(card);
    window->show();
    EXPECT_EQ(shownLabel(card, "gpsVehicleBrowserCount"), u"0 vehicles"_s);
    EXPECT_EQ(shownLabel(card, "gpsVehicleBrowserTitle"), u"Vehicle Details"_s);

    // The same provider id under another account is a vehicle of its own: the list keeps both and
    // counts four.
    GpsVehicle sameIdOtherAccount = rangeGpsTruck();
    sameIdOtherAccount.accountId = u"acc-other"_s;
    sameIdOtherAccount.name = u"Short name"_s;
    card->setVehicles({rangeGpsTruck(), advanceGpsTruck(), eurowagTruck(), sameIdOtherAccount});
    EXPECT_EQ(shownLabel(card, "gpsVehicleBrowserCount"), u"4 vehicles"_s);
    // The title is read whole beside the count, in Bulgarian too ("средство" ran under the count).
    for (const Language language : {Language::bulgarian, Language::english}) {
        // English comes last in the loop, because the checks after it compare English texts.
        // Events are processed twice so that the new texts are set and then laid out before the
        // title is measured.
        AppStrings::setScope(window.get(), language);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto* title = shown<QLabel>(card, "gpsVehicleBrowserTitle");
        auto* count = shown<QLabel>(card, "gpsVehicleBrowserCount");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(count, nullptr);
        expectTextWhole(title);
        EXPECT_LE(title->geometry().right(), count->geometry().left()) << "under the count";
    }
    EXPECT_EQ(allShown(card, "gpsVehicleHeader").size(), 4);
    EXPECT_EQ(shownLabel(card, "gpsRangeGpsMetricsLine"), u"Fuel 46% • Temp 85°C • CAN Speed 64 km/h"_s);
    // The list holds two RangeGPS vehicles and two of other providers, so the metrics line appears
    // twice.
    EXPECT_EQ(allShown(card, "gpsRangeGpsMetricsLine").size(), 2);
    EXPECT_EQ(shownLabel(card, "gpsInfoEngineTemp"), u"Engine Temp: 85.0C"_s);
    EXPECT_EQ(shownLabel(card, "gpsVehicleStatusBadgeText"), u"DRIVING"_s);
    saveThemedPictures(window.get(), u"gps-vehicle-browser-list"_s);
    // The copy button keeps its small size beside the coordinates under the app's style sheet,
    // whose tool buttons are larger.
    EXPECT_EQ(shown(shown(card, "gps-vehicle-list-card-ag-3"), "gpsInfoCopyCoordinates")->size(), QSize(22, 22));

    // Both vehicles with the provider id rg-17 share one address flag.
    QTest::mouseClick(shown(card, "gpsAddressRow"), Qt::LeftButton);
    // The flag is kept by provider id alone, without the account, so one click changes both
    // vehicles with this id.
    EXPECT_TRUE(card->addressExpanded(u"rg-17"_s));
    EXPECT_EQ(allShown(card, "gpsAddressRow").size(), 4);

    QSignalSpy selected(card, &GpsVehicleBrowserCard::vehicleSelected);
    QSignalSpy back(card, &GpsVehicleBrowserCard::backRequested);
    // The click goes near the card's corner to reach the card itself. Its address row and its copy
    // button react to clicks in their own way.
    QTest::mouseClick(shown(card, "gps-vehicle-list-card-ag-3"), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().first().value<GpsVehicle>().id, u"ag-3"_s);

    Trip trip = activeTrip();
    card->showVehicle(rangeGpsTruck());
    card->setActiveWorkOrder(trip);
    EXPECT_EQ(shownLabel(card, "gpsVehicleBrowserTitle"), rangeGpsTruck().name);
    EXPECT_EQ(shownLabel(card, "gpsVehicleAccountLabel"), u"Main RangeGPS"_s);
    EXPECT_NE(shown(card, "gpsTelemetrySections"), nullptr);
    EXPECT_EQ(shownLabel(card, "gpsBrowserOrderProgressText"), u"2/4"_s);
    EXPECT_EQ(shownLabel(card, "gpsBrowserOrderNext"), u"Next: Unloading"_s);
    EXPECT_EQ(shownLabel(card, "gpsBrowserOrderCustomer"), u"Customer: ACME Logistics"_s);
    // The flag set in the list holds in the details.
    EXPECT_TRUE(shown(card, "gpsAddressRow")->styleSheet().contains(u"background"_s));
    click(shown(card, "gpsInfoCopyCoordinates"));
    EXPECT_EQ(QApplication::clipboard()->text(), u"42.697708, 23.321867"_s);
    saveThemedPictures(window.get(), u"gps-vehicle-browser-details"_s);
    EXPECT_EQ(shown(card, "gpsInfoCopyCoordinates")->size(), QSize(26, 26));

    // Cancelled: no message, still on the details.
    click(shown(card, "gpsVehicleBrowserImport"));
    ASSERT_TRUE(eventually([&] { return imported.size() == 1; }));
    // The import function has been called, but the card's code after it may still be due. Checking
    // for no message makes sense only once that code has had its turn.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages->currentText().isEmpty());
    EXPECT_NE(shown(card, "gpsVehicleBrowserBackLink"), nullptr);
    // From now on the import reports success, and the same button has to end in the message.
    answer = true;
    click(shown(card, "gpsVehicleBrowserImport"));
    ASSERT_TRUE(eventually([&] { return messages->currentText() == u"CB1234AB imported to Fleet"_s; }));
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::success);

    QTest::mouseClick(shown(card, "gpsVehicleBrowserBackLink"), Qt::LeftButton);
    // The second control is still there after the first was clicked: the card only asks to go back
    // and leaves the change of view to its owner.
    click(shown(card, "gpsVehicleBrowserBack"));
    EXPECT_EQ(back.size(), 2);
}

// The dashboard hands the card its vehicles at every live refresh: the list keeps the place it was
// scrolled to while the vehicles move, and a vehicle's details start at their top.
TEST(GpsVehicleBrowserCard, AListScrolledDownStaysThereWhenItsVehiclesMove)
{
    ensureFonts();
    auto window = makeWindow(QSize(480, 500));
    ManualClock clock(vehicleTestNow());
    // An empty function stands for having no import at all, which the last checks of this test
    // rely on.
    auto* card = new GpsVehicleBrowserCard({}, clock);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(card);
    window->show();
    QList<GpsVehicle> vehicles;
    for (int i = 0; i < 12; ++i) {
        GpsVehicle vehicle = rangeGpsTruck();
        vehicle.id = u"rg-"_s + QString::number(i);
        vehicle.name = u"Truck "_s + QString::number(i);
        vehicles.append(vehicle);
    }
    card->setVehicles(vehicles);
    // Looked up again at each use, because new vehicles may replace the scroll area and a stored
    // pointer would then refer to a deleted one.
    const auto bar = [&] { return shown<QScrollArea>(card, "gpsVehicleBrowserBody")->verticalScrollBar(); };
    // The range has to exceed 400 before the value is set, since a scroll bar limits its value to
    // its range.
    ASSERT_TRUE(eventually([&] { return bar()->maximum() > 400; }));
    bar()->setValue(400);
    // A small move of each vehicle makes the data differ, so the list cannot treat the next call
    // as unchanged.
    for (GpsVehicle& vehicle : vehicles)
        vehicle.position.latitude += 0.01;
    card->setVehicles(vehicles);
    // The rebuilt list has its range back only after its layout, and the kept position can be
    // restored only then. Both are therefore waited for.
    ASSERT_TRUE(eventually([&] { return bar()->maximum() > 400; }));
    EXPECT_TRUE(eventually([&] { return bar()->value() == 400; })) << bar()->value();
    // The same vehicles again build nothing.
    QScrollArea* body = shown<QScrollArea>(card, "gpsVehicleBrowserBody");
    card->setVehicles(vehicles);
    EXPECT_EQ(shown<QScrollArea>(card, "gpsVehicleBrowserBody"), body);
    card->showVehicle(vehicles[5]);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->value(), 0);
    // With nothing to import to, "Import to Fleet" is off and its icon fades with its label.
    auto* import = card->findChild<QPushButton*>(u"gpsVehicleBrowserImport"_s);
    ASSERT_NE(import, nullptr);
    EXPECT_FALSE(import->isEnabled());
    EXPECT_LE(testing::disabledIconOffOnSurface(import), 9);
}

// One vehicle's "Import to Fleet": the proposed plate is found in the fleet and blocks the import,
// a blank plate is refused, a refused creation shows its text, and a created truck closes it.
TEST(GpsVehicleBrowserCard, ImportToFleetChecksThePlateAndCreatesTheTruckFromTheForm)
{
    ensureFonts();
    auto window = makeWindow(QSize(900, 700));
    window->show();
    QList<VehicleValues> created;
    int attempts = 0;
    bool done = false;
    bool result = false;
    // The task writes through the pointers given here, so these locals have to stay in scope until
    // the task has ended, at the foot of the test.
    auto importing = importThenMark(window.get(), &created, &attempts, &result, &done);
    GpsTruckImportDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<GpsTruckImportDialog*>()) != nullptr && dialog->isVisible(); }));
    auto* plate = shown<QLineEdit>(dialog, "gpsTruckImportPlate");
    auto* run = shown<QPushButton>(dialog, "gpsTruckImportRun");
    auto* mark = shown<QLabel>(dialog, "gpsTruckImportPlateMark");
    EXPECT_EQ(plate->text(), u"PB7777KK"_s);
    EXPECT_EQ(shown<QLabel>(dialog, "gpsTruckImportAccount")->text(), u"GPS Account: Advance"_s);
    // The plate is checked by a coroutine, so its result can arrive after the dialog is visible
    // and has to be waited for.
    ASSERT_TRUE(eventually([&] { return mark->property("plateState").toString() == u"exists"_s; }));
    EXPECT_EQ(shown<QLabel>(dialog, "gpsTruckImportPlateNote")->text(), u"This plate number already exists in Fleet"_s);
    EXPECT_FALSE(run->isEnabled());
    saveThemedPictures(dialog, u"gps-truck-import-dialog-duplicate"_s);
    // The truck icon beside the plate follows a switch of theme (it kept the light theme's grey).
    inEveryThemeAndLanguage(dialog, [&](const QString& suffix) {
        // Lets the dialog take over the new theme before the icon's colour is compared with the
        // one of that theme.
        QCoreApplication::processEvents();
        auto* plateIcon = dialog->findChild<QLabel*>(u"gpsTruckImportPlateIcon"_s);
        ASSERT_NE(plateIcon, nullptr);
        EXPECT_EQ(iconInk(QIcon(plateIcon->pixmap())),
            themeOf(dialog).scheme.onSurfaceVariant.rgb())
            << qPrintable(suffix);
    });

    plate->setText(u"   "_s);
    // A blank plate is neither found nor free, so the mark is cleared. The button stays enabled,
    // and the refusal comes with the click: a note appears, and the attempts remain at 0 because
    // no creation was begun.
    ASSERT_TRUE(eventually([&] { return mark->property("plateState").toString().isEmpty(); }));
    ASSERT_TRUE(run->isEnabled());
    click(run);
    EXPECT_EQ(shown<QLabel>(dialog, "gpsTruckImportPlateNote")->text(), u"Plate number is required"_s);
    EXPECT_EQ(attempts, 0);

    // The blanks around the plate are dropped and those inside are kept, so the truck is created
    // with "PB 1 AB".
    plate->setText(u" PB 1 AB "_s);
    ASSERT_TRUE(eventually([&] { return mark->property("plateState").toString() == u"free"_s; }));
    shown<QLineEdit>(dialog, "gpsTruckImportMake")->setText(u"Volvo"_s);
    shown<QLineEdit>(dialog, "gpsTruckImportOdometer")->setText(u"120345"_s);
    click(run);
    // The first creation throws, and the text of that exception is what the dialog shows. The flag
    // checked below proves that the dialog is still waiting and did not end with the failure.
    ASSERT_TRUE(eventually([&] { return shown<QLabel>(dialog, "gpsTruckImportError")->isVisible(); }));
    EXPECT_EQ(shown<QLabel>(dialog, "gpsTruckImportError")->text(), u"A truck with plate number PB1AB already exists"_s);
    EXPECT_FALSE(done);
    // The error makes room for itself: the vehicle's card above keeps its height and its lines.
    QCoreApplication::processEvents();
    QWidget* card = shown(dialog, "gpsTruckImportVehicle");
    ASSERT_NE(card, nullptr);
    // A height below the size hint would mean that the error line had squeezed the card.
    EXPECT_GE(card->height(), card->sizeHint().height());
    expectTextWhole(shown<QLabel>(dialog, "gpsTruckImportAccount"));
    saveThemedPictures(dialog, u"gps-truck-import-dialog-error"_s);
    // The button comes back after the refused attempt, and a click before that would have no
    // effect.
    ASSERT_TRUE(eventually([&] { return run->isEnabled(); }));
    // The form is not filled in again, so the second attempt also shows that the entries survived
    // the refusal.
    click(run);
    ASSERT_TRUE(eventually([&] { return done; }));
    EXPECT_TRUE(result);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].plateNumber, u"PB 1 AB"_s);
    EXPECT_EQ(created[0].make, u"Volvo"_s);
    // The odometer was typed as text and has to arrive as the number 120345.
    EXPECT_EQ(created[0].mileage, 120345.0);
    // The test did not enter a profile, so this value comes from the import itself.
    EXPECT_EQ(created[0].vehicleProfile, u"EUR_TRUCK_40T"_s);
    QCoro::waitFor(std::move(importing));
}

} // namespace
} // namespace quorvane::testing

