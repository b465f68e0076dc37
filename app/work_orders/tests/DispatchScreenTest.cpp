// The dispatch board's screen on the real local backend: the page wide and narrow, its toolbar,
// search and states, drag and drop by press, hold, move and release, and pictures of the page in
// both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MessageHost.h"
#include "core/util/DateRangePresets.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"
#include "domain/fleet/FleetLiveLists.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardProviders.h"
#include "work_orders/lists/DispatchWindowProviders.h"
#include "work_orders/tests/WorkOrderListWindowFixture.h"
#include "work_orders/dispatch/ui/DispatchBoardBody.h"
#include "core/shell/AppPalette.h"
#include "core/util/SofiaTime.h"
#include "work_orders/dispatch/ui/DispatchBoardPanels.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"
#include "work_orders/dispatch/ui/DispatchCompactResourceCard.h"
#include "work_orders/dispatch/ui/DispatchDayCellView.h"
#include "work_orders/dispatch/ui/DispatchResourceGrid.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QScreen>
#include <QScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <functional>
#include <optional>

namespace quorvane::testing {
namespace {

class DispatchScreenTest : public testing::WorkOrderListWindowTest {
protected:
    void SetUp() override
    {
        ensureFonts();
        WorkOrderListPagesTest::SetUp();
        truck1 = insert("insert into public.trucks (company_id, plate_number) values ($1, 'CB 7001 AA') returning id::text");
        truck2 = insert("insert into public.trucks (company_id, plate_number) values ($1, 'CB 7002 BB') returning id::text");
        trailer = insert("insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'CB 0001 EE', 'trailer') "
                         "returning id::text");
        a = create("D-100", "2026-12-14T08:00:00", "2026-12-16T10:00:00", truck1, trailer);
        b = create("D-200", "2026-12-18T08:00:00", "2026-12-18T12:00:00", truck2);
        c = create("D-300", "2026-12-15T06:00:00", "2026-12-15T09:00:00", truck2);
        warned = create("D-400", "2026-12-18T10:00:00", "2026-12-18T16:00:00", truck2);
        openAccount();
        DispatchBoardViewController(*app).setFirstDay(QDate(2026, 12, 14));
        boardClock.setNow(*Instant::parseIso(u"2026-12-15T09:00:00Z"_qs));
    }

    QString insert(const char* sql)
    {
        return *seed.value(QString::fromLatin1(sql), nlohmann::json::array({companyId.toStdString()}));
    }

    // The id of a work order the list pages' seeding made (W-1 to W-4).
    QString seededTrip(const char* number)
    {
        return *seed.value(u"select id::text from public.trips where company_id = $1 and trip_number = $2"_qs,
            nlohmann::json::array({companyId.toStdString(), number}));
    }

    Trip create(const char* number, const char* loading, const char* unloading, QString truck,
        std::optional<QString> trailerId = std::nullopt)
    {
        TripSaveValues v = valuesFor("Acme Logistics", loading, "CB 9999 ZZ");
        v.stops[1].dateTime = Instant::fromLocalMicros(Instant::parseIso(QString::fromLatin1(unloading))->microsSinceEpoch());
        v.stops[0].address = u"Bul. Vitosha 1, 1000 Sofia, Bulgaria"_qs;
        v.stops[1].address = u"9000 Varna"_qs;
        v.truckId = truck;
        v.trailerId = trailerId;
        if (trailerId)
            v.trailerPlateNumber = u"CB 0001 EE"_qs;
        return runTask(repository->createTripWithNumber(v, QString::fromLatin1(number)));
    }

    PageContext pageContext()
    {
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        context.clock = &boardClock;
        context.navigate = [this](const QString& location, bool push) { navigations.append({location, push}); };
        return context;
    }

    DispatchPage* openPage(QSize size)
    {
        window = makeWindow(size);
        host = new MessageHost(window.get(), systemClock());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new DispatchPage(pageContext(), window.get());
        layout->addWidget(page);
        window->show();
        return page;
    }

    // The window's work orders and the fleet's trucks (the rows of idle trucks) have loaded.
    bool boardLoaded()
    {
        const DispatchWindowTrips& w = account->read(dispatchWindowTripsProvider);
        return w.trips && w.key.companyId && !w.loading && account->read(fleetTrucksStreamProvider).valueOrNull();
    }

    template<typename T = QWidget>
    T* named(const QString& name)
    {
        return window->findChild<T*>(name);
    }

    // Where a user would press or let go on `w`: the middle of the part of it that the window
    // shows, once it has been laid out there; none before. A board made again shows its new cards,
    // and moves what lies below them, a turn of the event loop later: a point taken from a
    // widget's own rectangle meanwhile can fall below the window's edge or on another widget,
    // where no user could point, and the drop goes nowhere.
    static std::optional<QPoint> shownPoint(QWidget* w)
    {
        if (!w || !w->isVisible())
            return std::nullopt;
        const QRect shown = w->visibleRegion().boundingRect();
        if (shown.isEmpty())
            return std::nullopt;
        QWidget* top = w->window();
        QWidget* hit = top->childAt(w->mapTo(top, shown.center()));
        if (hit != w && !w->isAncestorOf(hit))
            return std::nullopt;
        return shown.center();
    }

    template<typename T>
    struct Pointed {
        T* widget = nullptr;
        QPoint at;
    };

    // The widget of that name under `root` (the window by default) that a user can point at, and
    // the point, once there is one. A replaced one may linger hidden until it is deleted.
    template<typename T = QWidget>
    Pointed<T> pointable(const QString& name, QObject* root = nullptr)
    {
        Pointed<T> found;
        const QPointer<QObject> scope(root ? root : window.get());
        const bool shown = eventually([&] {
            if (!scope)
                return false;
            for (T* candidate : scope->template findChildren<T*>(name)) {
                if (const std::optional<QPoint> at = shownPoint(candidate)) {
                    found = {candidate, *at};
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(shown) << "nowhere to point at " << name.toStdString();
        return shown ? found : Pointed<T>{};
    }

    // Press the named card, hold it for `holdMs` on the board's clock, move onto the named cell and
    // release there, each where the window shows it once the step before has taken effect.
    void dragOnto(const QString& cardName, const QString& targetName, int holdMs)
    {
        const Pointed<DispatchBookingCard> card = pointable<DispatchBookingCard>(cardName);
        ASSERT_NE(card.widget, nullptr);
        QTest::mousePress(card.widget, Qt::LeftButton, Qt::NoModifier, card.at);
        boardClock.advance(std::chrono::milliseconds(holdMs));
        QCoreApplication::processEvents();
        const Pointed<DispatchDayCellView> target = pointable<DispatchDayCellView>(targetName);
        ASSERT_NE(target.widget, nullptr);
        QTest::mouseMove(target.widget, target.at);
        EXPECT_TRUE(target.widget->hovering()) << "the card is over a cell that takes it";
        QCoreApplication::processEvents();
        QTest::mouseRelease(target.widget, Qt::LeftButton, Qt::NoModifier, target.at);
        QCoreApplication::processEvents();
    }

    QString cellName(const QString& resource, const char* day)
    {
        return u"dispatch-cell-"_qs + resource + u'-' + QString::fromLatin1(day) + u"T00:00:00.000"_qs;
    }

    void pictures(const QString& name) { saveThemedPictures(window.get(), name); }

    ManualClock boardClock{Instant::fromUtcMicros(0)};
    MessageHost* host = nullptr;
    QList<std::pair<QString, bool>> navigations;
    QString truck1, truck2, trailer;
    Trip a, b, c, warned;
};

TEST_F(DispatchScreenTest, WidePageShowsTheBoardAndDropsAssign)
{
    DispatchPage* page = openPage(QSize(1400, 1000));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    ASSERT_TRUE(eventually([&] { return page->body()->grid()->mode() == u"grid"_qs; }));
    QCoreApplication::processEvents();

    // The keys the board's parts carry.
    EXPECT_NE(named(u"dispatch-resource-header"_qs), nullptr);
    EXPECT_NE(named(u"dispatch-day-header-2026-12-14T00:00:00.000"_qs), nullptr);
    EXPECT_TRUE(named(u"dispatch-day-header-2026-12-15T00:00:00.000"_qs)->property("today").toBool());
    EXPECT_FALSE(named(u"dispatch-day-header-2026-12-14T00:00:00.000"_qs)->property("today").toBool());
    // The day headers paint themselves opaque: the rows scroll under them.
    const AppPalette& palette = AppPalette::of(window.get());
    EXPECT_EQ(named(u"dispatch-day-header-2026-12-14T00:00:00.000"_qs)->grab().toImage().pixelColor(4, 4), palette.neutral100);
    EXPECT_EQ(named(u"dispatch-day-header-2026-12-15T00:00:00.000"_qs)->grab().toImage().pixelColor(4, 4),
        dispatchTodayHeaderColor(palette));
    auto* header = named<DispatchResourceHeaderCell>(u"dispatch-resource-"_qs + truck1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->accessibleName(), header->texts().first()) << "the painted row is named by its label";
    // The count chips are as wide as their texts' real widths: a rounded-down one wrapped and cut
    // "1 work order" to "1 work ord…".
    ASSERT_GE(header->texts().size(), 4);
    for (const int line : {2, 3}) {
        const QString label = header->texts()[line];
        const QFont bold = dispatchFont(header->font(), QFont::Bold);
        EXPECT_EQ(QFontMetrics(bold).elidedText(label, Qt::ElideRight, dispatchTextWidth(bold, label)), label);
        EXPECT_LE(QFontMetricsF(bold).horizontalAdvance(label), dispatchTextWidth(bold, label));
    }
    EXPECT_NE(named<QLineEdit>(u"dispatch-search"_qs), nullptr);
    EXPECT_EQ(named<QLabel>(u"dispatch-tile-work-orders-value"_qs)->text(), u"7"_qs) << "three typed-plate ones of the fixture";
    EXPECT_EQ(named<QLabel>(u"dispatch-tile-resources-value"_qs)->text(), u"2"_qs);
    EXPECT_EQ(named<QLabel>(u"dispatch-tile-warnings-value"_qs)->text(), u"2"_qs);
    EXPECT_TRUE(named(u"dispatch-tile-warnings"_qs)->property("warning").toBool());
    EXPECT_EQ(named<QLabel>(u"dispatch-unassigned-title"_qs)->text(), u"3 unassigned work orders"_qs);
    EXPECT_EQ(named(u"dispatch-empty-back"_qs), nullptr);

    // A's loading Monday, unloading Wednesday: full card, then a short one, then the chip.
    auto* monday = named<DispatchDayCellView>(cellName(truck1, "2026-12-14"));
    auto* tuesday = named<DispatchDayCellView>(cellName(truck1, "2026-12-15"));
    auto* wednesday = named<DispatchDayCellView>(cellName(truck1, "2026-12-16"));
    ASSERT_TRUE(monday && tuesday && wednesday);
    auto* first = monday->findChild<DispatchBookingCard*>();
    auto* second = tuesday->findChild<DispatchBookingCard*>();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->continues());
    EXPECT_TRUE(second->continues());
    EXPECT_TRUE(second->lastOccupiedDay());
    EXPECT_EQ(second->texts().last(), u"Last occupied day"_qs);
    EXPECT_EQ(first->texts()[3], u"1000 Sofia → 9000 Varna"_qs);
    EXPECT_EQ(wednesday->findChild<DispatchBookingCard*>(), nullptr);
    auto* chip = wednesday->findChild<DispatchUnloadingChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->texts()[1], u"Unload at 10:00"_qs);
    EXPECT_TRUE(tuesday->isToday());

    pictures(u"dispatch-board-wide"_qs);

    // A tap opens the work order (the pictures made the board again).
    ASSERT_TRUE(eventually([&] { return named(u"dispatch-card-"_qs + a.id) != nullptr; }));
    testing::click(named(u"dispatch-card-"_qs + a.id));
    ASSERT_FALSE(navigations.isEmpty());
    EXPECT_EQ(navigations.last().first, u"/transport/work-orders/edit-trip/"_qs + a.id);

    // D-400 and D-200 overlap on truck 2.
    ASSERT_TRUE(eventually([&] {
        return named<DispatchBookingCard>(u"dispatch-card-"_qs + warned.id) && named<DispatchBookingCard>(u"dispatch-card-"_qs + b.id)
            && named<DispatchDayCellView>(cellName(truck2, "2026-12-17")) && named<DispatchDayCellView>(cellName(truck1, "2026-12-18"));
    }));
    auto* warnedCard = named<DispatchBookingCard>(u"dispatch-card-"_qs + warned.id);
    EXPECT_EQ(warnedCard->texts().last(), u"Truck has overlapping bookings"_qs);

    // Over a cell of its own row the card is refused; over truck 1's free Friday it is taken.
    const Pointed<DispatchBookingCard> bCard = pointable<DispatchBookingCard>(u"dispatch-card-"_qs + b.id);
    ASSERT_NE(bCard.widget, nullptr);
    QTest::mousePress(bCard.widget, Qt::LeftButton, Qt::NoModifier, bCard.at);
    boardClock.advance(std::chrono::milliseconds(119));
    EXPECT_FALSE(bCard.widget->dragging()) << "not before 120 ms";
    boardClock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(bCard.widget->dragging());
    EXPECT_NE(named(u"dispatch-drag-image"_qs), nullptr);
    const Pointed<DispatchDayCellView> ownCell = pointable<DispatchDayCellView>(cellName(truck2, "2026-12-17"));
    const Pointed<DispatchDayCellView> friday = pointable<DispatchDayCellView>(cellName(truck1, "2026-12-18"));
    ASSERT_TRUE(ownCell.widget && friday.widget);
    QTest::mouseMove(ownCell.widget, ownCell.at);
    EXPECT_FALSE(ownCell.widget->hovering());
    QTest::mouseMove(friday.widget, friday.at);
    EXPECT_TRUE(friday.widget->hovering());
    QTest::mouseRelease(friday.widget, Qt::LeftButton, Qt::NoModifier, friday.at);
    // Nothing of truck 1 overlaps Friday 08:00 to 12:00: saved without asking.
    ASSERT_TRUE(eventually([&] { return host->currentText() == u"Assigned D-200 to CB 7001 AA"_qs; }, 15000));
    ASSERT_TRUE(waitUntil([&] {
        for (const DispatchResourceRow& row : account->read(dispatchBoardModelProvider).rows)
            if (row.resourceId == truck1)
                return row.bookingCount() == 2;
        return false;
    }));
    EXPECT_EQ(*seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_qs, nlohmann::json::array({b.id.toStdString()})),
        truck1);
    EXPECT_EQ(*seed.value(u"select trailer_id::text from public.trips where id = $1::uuid"_qs, nlohmann::json::array({b.id.toStdString()})),
        trailer) << "truck 1's one trailer";

    // D-400 (Friday 10:00 to 16:00) onto truck 1 overlaps D-200 there: the dialog asks first.
    const auto dragWarned = [&] {
        ASSERT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return named<DispatchBookingCard>(u"dispatch-card-"_qs + warned.id) != nullptr
                && named<DispatchDayCellView>(cellName(truck1, "2026-12-17")) != nullptr;
        }));
        dragOnto(u"dispatch-card-"_qs + warned.id, cellName(truck1, "2026-12-17"), 120);
    };
    host->dismissCurrent();
    dragWarned();
    QWidget* sheet = eventuallyLastChild<QWidget>(window.get(), "confirmSheet", [](QWidget* w) { return w->isVisible(); });
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shownText(sheet->findChild<QLabel*>(u"confirmSheetMessage"_qs)),
        u"D-400 overlaps another booking for CB 7001 AA. Assign it anyway?"_qs);
    testing::click(sheet->findChild<QPushButton*>(u"confirmSheetCancel"_qs));
    QCoreApplication::processEvents();
    EXPECT_EQ(host->currentText(), QString()) << "cancelled: no message, nothing written";
    EXPECT_EQ(*seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_qs,
                  nlohmann::json::array({warned.id.toStdString()})),
        truck2);
    EXPECT_TRUE(account->read(dispatchReassignInFlightProvider).isEmpty());

    dragWarned();
    sheet = eventuallyLastChild<QWidget>(window.get(), "confirmSheet", [](QWidget* w) { return w->isVisible(); });
    ASSERT_NE(sheet, nullptr);
    testing::click(sheet->findChild<QPushButton*>(u"confirmSheetConfirm"_qs));
    ASSERT_TRUE(eventually([&] { return host->currentText() == u"Assigned D-400 to CB 7001 AA"_qs; }, 15000));
}

TEST(DispatchPanels, TileWidthsAndChipHeight)
{
    EXPECT_EQ(dispatchSummaryTileWidth(599), (599 - 8) / 2);
    EXPECT_EQ(dispatchSummaryTileSpacing(599), 8);
    EXPECT_EQ(dispatchSummaryTileWidth(600), 190);
    EXPECT_EQ(dispatchSummaryTileSpacing(600), 12);
    EXPECT_DOUBLE_EQ(dispatchUnloadingChipHeight(1.3), 62.4);
    EXPECT_DOUBLE_EQ(dispatchUnloadingChipHeight(0.8), 48);
    EXPECT_DOUBLE_EQ(dispatchUnloadingChipHeight(1.0), 48);
}

// A work order's number that does not fit its card's line breaks at its hyphen, not inside its
// digits ("202701-000" over "02"); one that fits stays whole, and an ellipsis still ends what does
// not fit its lines.
TEST(DispatchPanels, ANumberBreaksAtItsHyphen)
{
    ensureFonts();
    QFont heavy = dispatchFont(QFont(u"Inter"_qs), QFont::Black);
    heavy.setPixelSize(14);
    const QFontMetrics metrics(heavy);
    const QString number = u"202701-00002"_qs;
    // Room for more than the part before the hyphen, not for the whole.
    const int head = metrics.horizontalAdvance(u"202701-000"_qs) + 2;
    ASSERT_LT(head, metrics.horizontalAdvance(number));
    const struct {
        int width;
        int maxLines;
        QStringList lines;
    } cases[] = {
        {metrics.horizontalAdvance(number) + 2, 2, {number}},
        {head, 2, {u"202701-"_qs, u"00002"_qs}},
        {head, 1, {metrics.elidedText(number, Qt::ElideRight, head)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatchLayOutLines(number, heavy, c.width, c.maxLines), c.lines) << c.width << " " << c.maxLines;
    // A minus before a figure is not a hyphen inside a word.
    EXPECT_EQ(dispatchLayOutLines(u"Profit -2.35"_qs, heavy, metrics.horizontalAdvance(u"Profit -"_qs) + 2, 2),
        (QStringList{u"Profit"_qs, u"-2.35"_qs}));
}

// What the window shows, as its backing store holds it (what is left of earlier paints included).
QImage shownPixels(QWidget* window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return window->screen()->grabWindow(window->winId()).toImage();
}

// The window once its layout has settled: a board just loaded still lays itself out over a few
// passes (its scroll bars come and go), so it is taken when two grabs a moment apart agree.
QImage settledPixels(QWidget* window)
{
    QImage last = shownPixels(window);
    // Frames at least one event apart, until two in a row are the same.
    EXPECT_TRUE(waitUntil([&] {
        QImage now = shownPixels(window);
        const bool same = now == last;
        last = std::move(now);
        return same;
    })) << "the board never settled";
    return last;
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// A booked work order dragged onto another day of its own truck is refused (the day plays no part
// in an assignment): nothing is written, no message shows, and the board is drawn as it was, with
// no drag picture or shadow left behind.
TEST_F(DispatchScreenTest, ADragOntoAnotherDayOfItsOwnTruckLeavesTheBoardAsItWas)
{
    DispatchPage* page = openPage(QSize(1400, 1000));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    ASSERT_TRUE(eventually([&] { return page->body()->grid()->mode() == u"grid"_qs; }));
    ASSERT_TRUE(eventually([&] {
        return named<DispatchBookingCard>(u"dispatch-card-"_qs + b.id) && named<DispatchDayCellView>(cellName(truck2, "2026-12-16"));
    }));
    const QImage before = settledPixels(window.get());
    const Pointed<DispatchBookingCard> pressed = pointable<DispatchBookingCard>(u"dispatch-card-"_qs + b.id);
    ASSERT_NE(pressed.widget, nullptr);
    DispatchBookingCard* card = pressed.widget;
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, pressed.at);
    boardClock.advance(std::chrono::milliseconds(120));
    ASSERT_TRUE(card->dragging());
    const Pointed<DispatchDayCellView> otherDay = pointable<DispatchDayCellView>(cellName(truck2, "2026-12-16"));
    ASSERT_NE(otherDay.widget, nullptr);
    QTest::mouseMove(otherDay.widget, otherDay.at);
    EXPECT_FALSE(otherDay.widget->hovering()) << "its own truck's row does not take it";
    EXPECT_GT(differingPixels(shownPixels(window.get()), before), 0) << "the dragged picture shows while it is held";
    QTest::mouseRelease(otherDay.widget, Qt::LeftButton, Qt::NoModifier, otherDay.at);

    const QImage after = settledPixels(window.get());
    EXPECT_FALSE(card->dragging());
    EXPECT_EQ(named(u"dispatch-drag-image"_qs), nullptr);
    EXPECT_EQ(card->graphicsEffect(), nullptr) << "the card is drawn whole again";
    EXPECT_EQ(host->currentText(), QString());
    EXPECT_TRUE(account->read(dispatchReassignInFlightProvider).isEmpty());
    EXPECT_EQ(*seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_qs, nlohmann::json::array({b.id.toStdString()})),
        truck2);
    const int left = differingPixels(after, before);
    if (left > 0 && !qEnvironmentVariableIsEmpty("QUORVANE_BINARY_DIR")) {
        before.save(QDir(screenshotDir()).filePath(u"dispatch-own-row-drag-before.png"_qs));
        after.save(QDir(screenshotDir()).filePath(u"dispatch-own-row-drag-after.png"_qs));
    }
    EXPECT_EQ(left, 0) << "pixels drawn differently after the refused drop";
}

// The board's cards are made before they join it: in a Bulgarian window their tooltips are
// Bulgarian from the first, on the grid and in the unassigned strip alike.
TEST_F(DispatchScreenTest, TheCardsSpeakTheWindowsLanguageFromTheFirst)
{
    openPage(QSize(1400, 1000));
    AppStrings::setScope(window.get(), Language::bulgarian);
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    const QString w4 = seededTrip("W-4");
    ASSERT_TRUE(eventually([&] {
        return named<DispatchBookingCard>(u"dispatch-card-"_qs + w4) && named<DispatchBookingCard>(u"dispatch-card-"_qs + a.id);
    }));
    QCoreApplication::processEvents();
    for (const QString& id : {w4, a.id})
        EXPECT_EQ(named(u"dispatch-card-"_qs + id)->toolTip(), u"Задръжте и плъзнете за преназначаване"_qs) << id.toStdString();
}

// A day's unloading chip in a cell shows the whole of its time in either language, under the
// number: the Bulgarian "Разтоварване в 10:00" was cut to "Разтоварване в 1…".
TEST_F(DispatchScreenTest, TheUnloadingChipShowsItsWholeTime)
{
    openPage(QSize(1400, 1000));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    for (const Language language : {Language::english, Language::bulgarian}) {
        SCOPED_TRACE(language == Language::english ? "English" : "Bulgarian");
        AppStrings::setScope(window.get(), language);
        const QString unloadAt = language == Language::english ? u"Unload at "_qs : u"Разтоварване в "_qs;
        // Read on a turn of its own: the board is made again in the new language meanwhile.
        QStringList texts;
        QList<QStringList> lines;
        const bool whole = eventually([&] {
            if (!untilLaidOut(window.get()))
                return false;
            auto* chip = named<DispatchUnloadingChip>(u"dispatch-unloading-"_qs + a.id);
            if (!chip || !chip->isVisible())
                return false;
            texts = chip->texts();
            lines = chip->paintedLines();
            return texts.last().startsWith(unloadAt) && lines == QList<QStringList>{{a.tripNumber}, {texts.last()}};
        });
        EXPECT_TRUE(whole) << "painted " << lines.value(0).join(u'|').toStdString() << " / " << lines.value(1).join(u'|').toStdString()
                           << " of " << texts.join(u" / "_qs).toStdString();
    }
}

TEST_F(DispatchScreenTest, UnassignedCardsAssignAndCardsInFlightRest)
{
    openPage(QSize(1400, 1000));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    const QString w4 = seededTrip("W-4");
    ASSERT_TRUE(eventually([&] {
        return named(u"dispatch-unassigned"_qs) && named<DispatchBookingCard>(u"dispatch-card-"_qs + w4)
            && named<DispatchDayCellView>(cellName(truck2, "2026-12-17"));
    }));
    QCoreApplication::processEvents();

    // W-4 (Thursday) from the strip onto truck 2's free Thursday: no overlap, saved with the truck.
    // The server holds the save until the faults are cleared, so that it is under way for as long
    // as the test looks, however slow the machine; the guard lets a held worker go should the
    // test stop early.
    seed.fault({{"kind", "delay"}, {"method", "PATCH"}, {"path", "/rest/v1/trips"}, {"delay_ms", 60000}});
    const auto releaseSave = qScopeGuard([&] { seed.clearFaults(); });
    dragOnto(u"dispatch-card-"_qs + w4, cellName(truck2, "2026-12-17"), 120);
    // While it saves, its card is dimmed and takes no input.
    ASSERT_TRUE(eventually([&] { return account->read(dispatchReassignInFlightProvider).contains(w4); }));
    // The rule is spent once the save is held there.
    ASSERT_TRUE(waitUntil([&] { return seed.hooks().service().get("/_standin/faults").json()["faults"].empty(); }));
    QCoreApplication::processEvents();
    auto* resting = named<DispatchBookingCard>(u"dispatch-card-"_qs + w4);
    ASSERT_NE(resting, nullptr);
    EXPECT_TRUE(resting->inFlight());
    EXPECT_TRUE(resting->testAttribute(Qt::WA_TransparentForMouseEvents));
    const int taps = int(navigations.size());
    QTest::mouseClick(resting, Qt::LeftButton, Qt::NoModifier, resting->rect().center());
    EXPECT_EQ(navigations.size(), taps) << "no tap while it is reassigned";
    seed.clearFaults();
    ASSERT_TRUE(eventually([&] { return host->currentText() == u"Assigned W-4 to CB 7002 BB"_qs; }, 15000));
    EXPECT_FALSE(account->read(dispatchReassignInFlightProvider).contains(w4));
    EXPECT_EQ(*seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_qs, nlohmann::json::array({w4.toStdString()})),
        truck2);
    ASSERT_TRUE(waitUntil([&] {
        const DispatchBoardModel& model = account->read(dispatchBoardModelProvider);
        return model.unassignedCount == 2;
    }));

    // A failed reload keeps the board and says so; the retry loads again.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/trips_dispatch"}, {"status", 400}, {"code", "XX000"},
        {"message", "dispatch is down"}});
    refreshDispatchWindow(*account);
    ASSERT_TRUE(waitUntil([&] { return account->read(dispatchWindowTripsProvider).error != nullptr; }));
    ASSERT_TRUE(eventually([&] { return named<QLabel>(u"dispatch-error-text"_qs) != nullptr; }));
    EXPECT_EQ(named<QLabel>(u"dispatch-error-text"_qs)->text(), u"Showing the last loaded schedule because refresh failed."_qs);
    EXPECT_NE(named(u"dispatch-card-"_qs + w4), nullptr) << "the loaded board stays below the banner";
    seed.clearFaults();
    testing::click(named(u"dispatch-error-retry"_qs));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded() && !account->read(dispatchWindowTripsProvider).error; }));
    ASSERT_TRUE(eventually([&] { return named(u"dispatch-error-banner"_qs) == nullptr; }));
}

// A reload that lands while a card is held (another user's change, the periodic reload, the
// refresh key) waits for the release, whether it lands during the hold before the drag begins or
// during the drag: the board is not made again under the pointer, the drop assigns, and the board
// shows the reload afterwards.
class DispatchReloadWhileHeldTest : public DispatchScreenTest {
protected:
    // W-4 pressed in the unassigned strip, the reload `reloadAtMs` into the 120 ms hold (at 120 the
    // drag has begun), then dropped on truck 2's free Thursday.
    void dropAfterAReloadAt(int reloadAtMs)
    {
        openPage(QSize(1400, 1000));
        ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
        const QString w4 = seededTrip("W-4");
        ASSERT_TRUE(eventually([&] {
            return named<DispatchBookingCard>(u"dispatch-card-"_qs + w4) && named<DispatchDayCellView>(cellName(truck2, "2026-12-17"));
        }));
        QCoreApplication::processEvents();
        const Pointed<DispatchBookingCard> pressed = pointable<DispatchBookingCard>(u"dispatch-card-"_qs + w4);
        ASSERT_NE(pressed.widget, nullptr);
        QPointer<DispatchBookingCard> card = pressed.widget;
        QPointer<DispatchDayCellView> target = named<DispatchDayCellView>(cellName(truck2, "2026-12-17"));
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, pressed.at);
        boardClock.advance(std::chrono::milliseconds(reloadAtMs));
        ASSERT_EQ(card->dragging(), reloadAtMs >= 120);

        refreshDispatchWindow(*account);
        ASSERT_TRUE(account->read(dispatchWindowTripsProvider).loading);
        ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
        QCoreApplication::processEvents();
        ASSERT_FALSE(card.isNull()) << "the held card stays under the pointer";
        boardClock.advance(std::chrono::milliseconds(std::max(0, 120 - reloadAtMs)));
        ASSERT_TRUE(card->dragging());
        ASSERT_FALSE(target.isNull());

        const Pointed<DispatchDayCellView> over = pointable<DispatchDayCellView>(cellName(truck2, "2026-12-17"));
        ASSERT_NE(over.widget, nullptr);
        QTest::mouseMove(over.widget, over.at);
        QTest::mouseRelease(over.widget, Qt::LeftButton, Qt::NoModifier, over.at);
        ASSERT_TRUE(eventually([&] { return host->currentText() == u"Assigned W-4 to CB 7002 BB"_qs; }, 15000));
        EXPECT_EQ(*seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_qs,
                      nlohmann::json::array({w4.toStdString()})),
            truck2);
        ASSERT_TRUE(waitUntil([&] { return account->read(dispatchBoardModelProvider).unassignedCount == 2; }));
        EXPECT_TRUE(eventually([&] { return named<DispatchBookingCard>(u"dispatch-card-"_qs + w4) != card.data(); }))
            << "the held reload is shown once the card is let go";
    }
};

TEST_F(DispatchReloadWhileHeldTest, AReloadDuringADragWaitsForTheDrop)
{
    dropAfterAReloadAt(120);
}

TEST_F(DispatchReloadWhileHeldTest, AReloadDuringTheHoldWaitsForTheDrop)
{
    dropAfterAReloadAt(60);
}

// A press let go before its hold ends is a tap: it opens the work order, and the reload held
// meanwhile is shown at once, so the board is never left behind by a press.
TEST_F(DispatchReloadWhileHeldTest, AReloadDuringATapIsShownOnceTheCardIsLetGo)
{
    openPage(QSize(1400, 1000));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    const QString w4 = seededTrip("W-4");
    const Pointed<DispatchBookingCard> pressed = pointable<DispatchBookingCard>(u"dispatch-card-"_qs + w4);
    ASSERT_NE(pressed.widget, nullptr);
    QPointer<DispatchBookingCard> card = pressed.widget;
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, pressed.at);
    boardClock.advance(std::chrono::milliseconds(60));

    refreshDispatchWindow(*account);
    ASSERT_TRUE(account->read(dispatchWindowTripsProvider).loading);
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    QCoreApplication::processEvents();
    ASSERT_FALSE(card.isNull()) << "the pressed card stays under the pointer";
    const qsizetype taps = navigations.size();
    QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, pressed.at);
    ASSERT_EQ(navigations.size(), taps + 1);
    EXPECT_EQ(navigations.last().first, u"/transport/work-orders/edit-trip/"_qs + w4);
    EXPECT_TRUE(eventually([&] { return card.isNull() && named<DispatchBookingCard>(u"dispatch-card-"_qs + w4) != nullptr; }))
        << "the held reload is shown once the card is let go";
}

TEST_F(DispatchScreenTest, ToolbarSearchAndStates)
{
    DispatchPage* page = openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    QCoreApplication::processEvents();
    ProviderContainer& views = *app;
    // The grid builds itself again for each window, grouping and search: looked at on the turn
    // after each.
    auto* grid = named(u"dispatch-resource-grid"_qs);
    ASSERT_NE(grid, nullptr);
    testing::CardFrameProbe probe({grid});
    const auto drawnWhole = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return probe.faults.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << probe.faults.join(u'\n').toStdString();
    };

    testing::click(named(u"dispatch-next"_qs));
    EXPECT_EQ(views.read(dispatchBoardViewProvider).firstDay, QDate(2026, 12, 21));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    testing::click(named(u"dispatch-previous"_qs));
    EXPECT_EQ(views.read(dispatchBoardViewProvider).firstDay, QDate(2026, 12, 14));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* days = named<QComboBox>(u"dispatch-days"_qs);
    ASSERT_NE(days, nullptr);
    days->activated(2);
    EXPECT_EQ(views.read(dispatchBoardViewProvider).days, 14);
    ASSERT_TRUE(waitUntil([&] { return boardLoaded() && account->read(dispatchWindowTripsProvider).key.end == localMidnight(QDate(2026, 12, 28)); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_NE(named(u"dispatch-day-header-2026-12-27T00:00:00.000"_qs), nullptr);
    EXPECT_EQ(named<QPushButton>(u"dispatch-range-button"_qs)->text(), u"14 Dec - 27 Dec"_qs);
    // The date-range button stands in the toolbar's line as tall as the buttons beside it.
    QWidget* range = named(u"dispatch-range-button"_qs);
    QWidget* previous = named(u"dispatch-previous"_qs);
    EXPECT_EQ(range->geometry().top(), previous->geometry().top());
    EXPECT_EQ(range->height(), previous->height());
    // The chosen grouping shows on its ground: the two segments do not look alike.
    const auto ground = [&](const char* name) {
        QWidget* segment = named(QString::fromLatin1(name));
        return segment->grab().toImage().pixelColor(6, segment->height() / 2);
    };
    EXPECT_NE(ground("dispatch-group-trucks"), ground("dispatch-group-drivers"));
    EXPECT_TRUE(drawnWhole());
    EXPECT_TRUE(probe.seen.contains(u"dispatch-resource-grid"_qs, u"dispatch-grid-box"_qs));

    // The date-range button opens the day picker on the first day; a chosen day starts the window.
    testing::click(named(u"dispatch-range-button"_qs));
    auto* picker = eventuallyLastChild<MonthCalendarPicker>(window.get(), "monthCalendarPicker", [](QWidget* w) { return w->isVisible(); });
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedDay(), QDate(2026, 12, 14));
    picker->setSelectedDay(QDate(2026, 12, 7));
    testing::click(window->findChildren<QPushButton*>(u"singleDateSave"_qs).last());
    ASSERT_TRUE(eventually([&] { return views.read(dispatchBoardViewProvider).firstDay == QDate(2026, 12, 7); }));
    DispatchBoardViewController(views).setFirstDay(QDate(2026, 12, 14));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded() && account->read(dispatchWindowTripsProvider).key.start == localMidnight(QDate(2026, 12, 14)); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    testing::click(named(u"dispatch-group-drivers"_qs));
    EXPECT_EQ(views.read(dispatchBoardViewProvider).groupMode, DispatchBoardGroupMode::driver);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(named<QLabel>(u"dispatch-tile-resources-value"_qs)->text(), u"0"_qs);
    EXPECT_TRUE(drawnWhole());
    testing::click(named(u"dispatch-group-trucks"_qs));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(drawnWhole());

    // The search field: typing narrows, the clear button comes and goes with the text.
    auto* search = named<QLineEdit>(u"dispatch-search"_qs);
    auto* clear = named<QToolButton>(u"dispatch-search-clear"_qs);
    EXPECT_TRUE(clear->isHidden());
    search->setFocus();
    QTest::keyClicks(search, u"z"_qs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(clear->isHidden());
    QTest::keyClick(search, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_TRUE(clear->isHidden());
    EXPECT_EQ(views.read(dispatchBoardViewProvider).search, QString());
    QTest::keyClicks(search, u"zzz"_qs);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_NE(named<QLabel>(u"dispatch-no-match"_qs), nullptr);
    EXPECT_EQ(named<QLabel>(u"dispatch-no-match"_qs)->text(), u"No matching resources or work orders. Try another search."_qs);
    EXPECT_EQ(named<QLineEdit>(u"dispatch-search"_qs), search) << "the field survives the board's rebuilds";
    EXPECT_EQ(search->text(), u"zzz"_qs);
    testing::click(clear);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(named(u"dispatch-no-match"_qs), nullptr);
    QTest::keyClicks(search, u"danube"_qs);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->body()->grid()->isVisible()) << "matches only among the unassigned: the strip, no grid";
    EXPECT_NE(named(u"dispatch-unassigned"_qs), nullptr);
    testing::click(clear);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // Show completed brings in W-2; Today goes to the board clock's day.
    const int before = named<QLabel>(u"dispatch-tile-work-orders-value"_qs)->text().toInt();
    testing::click(named(u"dispatch-show-completed"_qs));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(named<QLabel>(u"dispatch-tile-work-orders-value"_qs)->text().toInt(), before + 1);
    testing::click(named(u"dispatch-today"_qs));
    EXPECT_EQ(views.read(dispatchBoardViewProvider).firstDay, sofiaCalendarDay(app->clock().now()));

    // An empty window: the empty state with both buttons on the page, without "Back to
    // transport" where the hub embeds the board.
    DispatchBoardViewController(views).setFirstDay(QDate(2027, 6, 1));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded() && account->read(dispatchWindowTripsProvider).key.start == localMidnight(QDate(2027, 6, 1)); }));
    ASSERT_TRUE(eventually([&] { return named(u"dispatch-empty"_qs) != nullptr; }));
    EXPECT_NE(named(u"dispatch-empty-back"_qs), nullptr);
    pictures(u"dispatch-board-empty"_qs);
    testing::click(named(u"dispatch-empty-back"_qs));
    EXPECT_EQ(navigations.last(), (std::pair<QString, bool>{u"/transport"_qs, false}));
    auto* embedded = new DispatchBoardBody(pageContext(), false, window.get());
    embedded->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_NE(embedded->findChild<QWidget*>(u"dispatch-empty"_qs), nullptr);
    EXPECT_EQ(embedded->findChild<QWidget*>(u"dispatch-empty-back"_qs), nullptr);
    delete embedded;
}

TEST_F(DispatchScreenTest, NarrowPageShowsResourceCards)
{
    openPage(QSize(560, 900));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    ASSERT_TRUE(eventually([&] { return named(u"dispatch-compact-"_qs + truck1) != nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(named(u"dispatch-new"_qs)->isVisible(), false);
    EXPECT_EQ(named(u"dispatch-new-icon"_qs)->isVisible(), true);
    auto* truckCard = named<DispatchCompactResourceCard>(u"dispatch-compact-"_qs + truck1);
    EXPECT_EQ(truckCard->findChild<QLabel*>(u"dispatch-compact-subtitle"_qs)->text(), u"Trailer CB 0001 EE • 1 work order"_qs);
    truckCard->setExpanded(true);
    auto* other = named<DispatchCompactResourceCard>(u"dispatch-compact-"_qs + truck2);
    other->setExpanded(true);
    QCoreApplication::processEvents();
    pictures(u"dispatch-board-narrow"_qs);

    // Held for 500 ms in the narrow layout, then dropped on truck 1's card (the pictures made the
    // cards again).
    ASSERT_TRUE(eventually([&] { return named(u"dispatch-compact-"_qs + truck2) != nullptr; }));
    truckCard = named<DispatchCompactResourceCard>(u"dispatch-compact-"_qs + truck1);
    other = named<DispatchCompactResourceCard>(u"dispatch-compact-"_qs + truck2);
    other->setExpanded(true);
    // Opened, the card's work orders reach below the window's edge: scrolled to, as a user does.
    auto* scroll = named<QScrollArea>(u"dispatch-page-scroll"_qs);
    auto* booking = other->findChild<DispatchBookingCard*>(u"dispatch-card-"_qs + b.id);
    ASSERT_NE(booking, nullptr);
    ASSERT_TRUE(eventually([&] {
        scroll->ensureWidgetVisible(booking);
        return booking->visibleRegion().boundingRect() == booking->rect();
    }));
    const Pointed<DispatchBookingCard> pressed = pointable<DispatchBookingCard>(u"dispatch-card-"_qs + b.id, other);
    ASSERT_NE(pressed.widget, nullptr);
    DispatchBookingCard* card = pressed.widget;
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, pressed.at);
    boardClock.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(card->dragging());
    boardClock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(card->dragging());
    const Pointed<QWidget> header = pointable(u"dispatch-compact-header"_qs, truckCard);
    ASSERT_NE(header.widget, nullptr);
    QTest::mouseMove(header.widget, header.at);
    EXPECT_TRUE(truckCard->hovering());
    QTest::mouseRelease(header.widget, Qt::LeftButton, Qt::NoModifier, header.at);
    ASSERT_TRUE(eventually([&] { return host->currentText() == u"Assigned D-200 to CB 7001 AA"_qs; }, 15000));
}

// The board narrowed below 600 px, then shown for 14 days, a period on (none of its work orders
// there) and back, as a user does at that width: the grid builds its list of resource cards, or its
// empty state, again each time, and the board its header and toolbar; on the turn after each they
// are drawn whole, at their height, never the board with neither grid nor list, nor without its
// header and toolbar.
TEST_F(DispatchScreenTest, TheNarrowBoardShowsItsCardsOnTheTurnTheyAreBuilt)
{
    openPage(QSize(1280, 900));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    // The loaded board drawn whole first: its grid and its toolbar.
    ASSERT_TRUE(eventually([&] {
        QWidget* toolbar = named(u"dispatch-toolbar"_qs);
        return named(u"dispatch-grid-box"_qs) != nullptr && toolbar && toolbar->isVisible();
    }));
    auto* grid = named<DispatchResourceGrid>(u"dispatch-resource-grid"_qs);
    ASSERT_NE(grid, nullptr);
    auto* body = named(u"dispatch-board-body"_qs);
    testing::CardFrameProbe probe({grid, body});
    const QString cards = u"dispatch-compact-"_qs + truck1;
    const QString empty = u"dispatch-empty"_qs;
    const struct {
        const char* step;
        std::function<void()> act;
        QDate first, last;
        const QString& shown;
    } steps[] = {
        {"narrowed", [&] { window->resize(560, 900); }, QDate(2026, 12, 14), QDate(2026, 12, 20), cards},
        {"14 days", [&] { named<QComboBox>(u"dispatch-days"_qs)->activated(2); }, QDate(2026, 12, 14), QDate(2026, 12, 27), cards},
        {"next period", [&] { testing::click(named(u"dispatch-next"_qs)); }, QDate(2026, 12, 28), QDate(2027, 1, 10), empty},
        {"previous period", [&] { testing::click(named(u"dispatch-previous"_qs)); }, QDate(2026, 12, 14), QDate(2026, 12, 27), cards},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        probe.seen.clear();
        probe.faults.clear();
        step.act();
        ASSERT_TRUE(waitUntil([&] {
            const DispatchWindowTrips& trips = account->read(dispatchWindowTripsProvider);
            return boardLoaded() && trips.key.start == localMidnight(step.first) && trips.key.end == localMidnight(step.last.addDays(1));
        }));
        ASSERT_TRUE(eventually([&] {
            return probe.seen.contains(grid->objectName(), step.shown) && probe.seen.contains(body->objectName(), u"dispatch-toolbar"_qs);
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_TRUE(probe.faults.isEmpty()) << probe.faults.join(u'\n').toStdString();
    }
}

// The wide board, taller than its page, made again for another grouping or search: the first frame
// drawn after each rebuild shows the body at the height the page's scroll area settles it at, never
// at the height of what it held before.
// Rows that fit under the grid's cap show whole: the box's border and the horizontal scroll bar
// under the rows take room of their own, and the rows do not scroll. One truck's row (searched
// for), in a week wider than the window and in three days that fit it.
TEST_F(DispatchScreenTest, RowsUnderTheCapShowWholeAboveTheScrollBar)
{
    openPage(QSize(1280, 1000));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    DispatchBoardViewController(*app).setSearch(u"CB 7001"_qs);
    const struct {
        int days;
        bool wider;
    } cases[] = {{7, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        DispatchBoardViewController(*app).setDays(c.days);
        const DispatchBoardModel& model = account->read(dispatchBoardModelProvider);
        ASSERT_EQ(model.rows.size(), 1);
        const double row = dispatchRowHeight(model.rows.first(), 1.0);
        const int whole = kDispatchHeaderHeight + int(std::ceil(row)) + kDispatchBottomSpace;
        ASSERT_EQ(int(std::ceil(dispatchGridHeight({row}, window->screen()->size().height()))), whole) << "under the cap";
        // The grid of this window, as it settles: the box of the one before may linger hidden.
        const auto shown = [&](const QString& name) -> QWidget* {
            for (QWidget* w : window->findChildren<QWidget*>(name))
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QWidget* viewport = nullptr;
        QScrollBar* horizontal = nullptr;
        QScrollBar* vertical = nullptr;
        const bool whole_ = eventually([&] {
            viewport = shown(u"dispatch-grid-viewport"_qs);
            QWidget* header = shown(u"dispatch-header-row"_qs);
            horizontal = qobject_cast<QScrollBar*>(shown(u"dispatch-grid-horizontal"_qs));
            vertical = qobject_cast<QScrollBar*>(shown(u"dispatch-grid-vertical"_qs));
            return viewport && header && horizontal && vertical && header->width() == dispatchGridContentWidth(c.days)
                && viewport->height() >= whole && vertical->maximum() == 0;
        });
        ASSERT_TRUE(viewport && horizontal && vertical);
        EXPECT_TRUE(whole_) << "the row shows " << viewport->height() - kDispatchHeaderHeight << " of " << whole - kDispatchHeaderHeight
                            << " px and scrolls by " << vertical->maximum();
        EXPECT_EQ(horizontal->maximum() > 0, c.wider);
        EXPECT_LE(viewport->mapTo(window.get(), QPoint(0, viewport->height())).y(), horizontal->mapTo(window.get(), QPoint()).y());
    }
}

// A search kept from an earlier visit: the page that opens with it shows the field's clear button
// at the field's end, as typing does, not where the field's first, narrower size put it. The
// first visit loads the window's work orders; the next finds them loaded, in either layout.
TEST_F(DispatchScreenTest, AKeptSearchShowsItsClearButtonAtTheFieldsEnd)
{
    DispatchBoardViewController(*app).setSearch(u"Acme"_qs);
    for (const QSize size : {QSize(1400, 1000), QSize(1400, 1000), QSize(520, 900)}) {
        SCOPED_TRACE(size.width());
        openPage(size);
        ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
        const auto atTheEnd = [&] {
            auto* input = named<QLineEdit>(u"dispatch-search"_qs);
            auto* clear = named<QToolButton>(u"dispatch-search-clear"_qs);
            if (!input || !clear || !untilLaidOut(window.get()))
                return ::testing::AssertionFailure() << "no field";
            const int gap = input->width() - clear->geometry().right();
            if (clear->isVisible() && gap >= 0 && gap <= 8)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the clear button ends " << gap << " px before the field's " << input->width();
        };
        EXPECT_TRUE(eventually([&] { return bool(atTheEnd()); })) << atTheEnd().message();
    }
}

TEST_F(DispatchScreenTest, TheWideBoardsFirstFrameAfterARebuildHasItsNewHeight)
{
    DispatchPage* page = openPage(QSize(1280, 560));
    ASSERT_TRUE(waitUntil([&] { return boardLoaded(); }));
    ASSERT_TRUE(eventually([&] { return named(u"dispatch-grid-box"_qs) != nullptr; }));
    ASSERT_TRUE(untilLaidOut(window.get()));
    DispatchBoardBody* body = page->body();
    // The body's height as each frame after a rebuild (a toolbar made again) draws it.
    struct Frames : QObject {
        QPointer<QWidget> before;
        QList<int> heights;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* board = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::Paint && board->findChild<QWidget*>(u"dispatch-toolbar"_qs) != before)
                heights.append(board->height());
            return false;
        }
    } frames;
    body->installEventFilter(&frames);
    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"by drivers", [&] { testing::click(named(u"dispatch-group-drivers"_qs)); }},
        {"by trucks", [&] { testing::click(named(u"dispatch-group-trucks"_qs)); }},
        {"searched", [&] { QTest::keyClicks(named<QLineEdit>(u"dispatch-search"_qs), u"danube"_qs); }},
        {"search cleared", [&] { testing::click(named(u"dispatch-search-clear"_qs)); }},
    };
    QSet<int> settled;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        frames.heights.clear();
        frames.before = body->findChild<QWidget*>(u"dispatch-toolbar"_qs);
        step.act();
        ASSERT_TRUE(eventually([&] { return !frames.heights.isEmpty(); }));
        ASSERT_TRUE(untilLaidOut(window.get()));
        EXPECT_EQ(frames.heights.first(), body->height()) << "the first frame after the rebuild";
        settled.insert(body->height());
    }
    EXPECT_GT(settled.size(), 1) << "the rebuilds change the body's height";
}

} // namespace
} // namespace quorvane::testing
