// The Assignments section on both fleet screens over the company's real vehicles: pairs and free
// vehicles on the wide screen, expandable tractor cards on the compact one, and where a tap goes.

#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/AssignmentVehicleCard.h"
#include "fleet/ui/ExpansionTile.h"
#include "fleet/ui/TapFrame.h"

#include <QPushButton>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

// Gathers plates in the order findChildren walks the tree. A null root gives an empty list, so a
// polling condition can pass the result of a failed findChild straight in and simply see size 0.
QStringList plates(const QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    for (const AssignmentVehicleCard* card : root->findChildren<AssignmentVehicleCard*>())
        out.append(card->vehicle().plateNumber);
    return out;
}

// A missing root, a missing label and a label without text all come back as an empty string. That
// suits polling, but it cannot prove a label is absent, so those checks compare findChild with
// nullptr instead.
QString labelText(const QWidget* root, const char* name)
{
    const auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
}

// The three vehicles stay default-constructed until a test calls seedFleet, so each test does that
// before it builds a screen or uses an id.
class TruckTrailerViewsTest : public FleetScreensTest {
protected:
    // Stores four vehicles that cover each case once: CB 1000 KX pulls TR 100 KX, while CB 2000 KX
    // and TR 200 KX stay free. The trailer has to be created before its tractor, because the
    // tractor's row needs the id that createTruck returns.
    void seedFleet()
    {
        VehicleValues cool = vehicle(u"TR 100 KX"_qs, u"trailer"_qs);
        cool.make = u"Krone"_qs;
        cool.model = u"Cool Liner"_qs;
        trailer = runTask(trucks().createTruck(cool));
        VehicleValues bare = vehicle(u"TR 200 KX"_qs, u"trailer"_qs);
        // With neither make nor model there is nothing to put on the make and model line, so this
        // trailer's card leaves the label out.
        bare.make.reset();
        bare.model.reset();
        runTask(trucks().createTruck(bare));
        VehicleValues pulling = vehicle(u"CB 1000 KX"_qs);
        pulling.trailerId = trailer.id;
        tractor = runTask(trucks().createTruck(pulling));
        // The driver's name goes straight into the row after creation. The tractor field was
        // filled before this update, so the name can be expected on screen but not in that copy.
        seed.exec(u"update public.trucks set worker_name = 'Ivan Petrov' where id = $1"_qs,
            nlohmann::json::array({tractor.id.toStdString()}));
        free = runTask(trucks().createTruck(vehicle(u"CB 2000 KX"_qs)));
        // Chosen before any screen exists, so the screens built later open on the Assignments
        // section.
        account().set(fleetSectionProvider, FleetSection::topology);
    }

    Truck trailer;
    Truck tractor;
    Truck free;
};

TEST_F(TruckTrailerViewsTest, TheWideSectionPairsTrucksWithTrailersAndOpensTheEditForm)
{
    seedFleet();
    // Waits for both halves of the section: the pair with its two cards and the one free trailer.
    // Checking the pair alone could let the test go on before the free column is filled.
    const auto ready = [](QWidget* page) {
        const auto* pair = page->findChild<QWidget*>(u"assignmentPair"_qs);
        return pair && plates(pair).size() == 2 && plates(page->findChild<QWidget*>(u"assignmentUnassignedTrailers"_qs)).size() == 1;
    };
    picture(u"fleet-assignments"_qs, [&] { return new FleetManagementScreen(context()); }, ready);

    auto* screen = show(new FleetManagementScreen(context()));
    ASSERT_TRUE(eventually([&] { return ready(screen); }));
    auto* view = child<QWidget>(screen, "truckTrailerPairsView");
    EXPECT_EQ(labelText(view, "assignmentPairsHeading"), u"Connected truck-trailer pairs"_qs);
    EXPECT_EQ(labelText(view, "assignmentUnassignedHeading"), u"Unassigned vehicles"_qs);
    auto* pair = child<QWidget>(view, "assignmentPair");
    // The order matters here: the truck comes first and its trailer second, and the cards[0] and
    // cards[1] checks below rely on it.
    EXPECT_EQ(plates(pair), (QStringList{u"CB 1000 KX"_qs, u"TR 100 KX"_qs}));
    const QList<AssignmentVehicleCard*> cards = pair->findChildren<AssignmentVehicleCard*>();
    EXPECT_EQ(labelText(cards[0], "assignmentCardDriver"), u"Ivan Petrov"_qs);
    EXPECT_EQ(labelText(cards[0], "assignmentCardMakeModel"), u"Volvo FH"_qs);
    EXPECT_EQ(labelText(cards[1], "assignmentCardMakeModel"), u"Krone Cool Liner"_qs);
    EXPECT_EQ(cards[1]->findChild<QLabel*>(u"assignmentCardDriver"_qs), nullptr) << "trailers have no driver line";

    auto* freeTrucks = child<QWidget>(view, "assignmentUnassignedTrucks");
    EXPECT_EQ(plates(freeTrucks), QStringList{u"CB 2000 KX"_qs});
    EXPECT_EQ(labelText(freeTrucks, "assignmentColumnTitle"), u"Trucks"_qs);
    auto* freeTrailers = child<QWidget>(view, "assignmentUnassignedTrailers");
    EXPECT_EQ(plates(freeTrailers), QStringList{u"TR 200 KX"_qs});
    EXPECT_FALSE(freeTrailers->findChild<AssignmentVehicleCard*>()->isFull());
    EXPECT_EQ(freeTrailers->findChild<AssignmentVehicleCard*>()->findChild<QLabel*>(u"assignmentCardMakeModel"_qs), nullptr);

    // A tap on a card goes to the vehicle's edit form.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/edit/"_qs + trailer.id);

    // The section shows what the search leaves: the trailer taken away leaves its truck free, and
    // nothing left gives the empty state.
    QTest::keyClicks(child<QLineEdit>(screen, "fleetSearchField"), u"volvo"_qs);
    // "volvo" keeps the two trucks and drops the Krone trailer and the one without a make. CB 1000
    // KX still names its trailer, but with that trailer not listed no pair forms, so it moves to
    // the free trucks. The earlier pair and cards pointers must not be used from here on.
    ASSERT_TRUE(eventually([&] { return view->findChild<QWidget*>(u"assignmentPair"_qs) == nullptr; }));
    EXPECT_EQ(plates(view->findChild<QWidget*>(u"assignmentUnassignedTrucks"_qs)), (QStringList{u"CB 1000 KX"_qs, u"CB 2000 KX"_qs}));
    EXPECT_EQ(labelText(view->findChild<QWidget*>(u"assignmentUnassignedTrailers"_qs), "assignmentColumnNone"),
        u"No unassigned trailers"_qs);
    // No seeded vehicle matches this query, so the pairing gets an empty list. The label lookup
    // returns an empty string until the title appears, which is what the next wait polls for.
    account().set(fleetSearchQueryProvider, u"zzqq"_qs);
    ASSERT_TRUE(eventually([&] { return !labelText(view, "assignmentEmptyTitle").isEmpty(); }));
    EXPECT_EQ(labelText(view, "assignmentEmptyTitle"), u"No vehicles in fleet"_qs);
    EXPECT_EQ(labelText(view, "assignmentEmptyText"), u"Add trucks and trailers to manage assignments"_qs);
}

TEST_F(TruckTrailerViewsTest, TheCompactSectionExpandsATractorToItsTrailerAndOpensTheirPages)
{
    seedFleet();
    const auto tiles = [](QWidget* page) { return page->findChildren<ExpansionTile*>(u"tractorTile"_qs); };
    // Finds a tile by the id in its truckId property, not by position. It returns null while the
    // list has not loaded, and callers must check for that.
    const auto tileOf = [&](QWidget* page, const Truck& truck) -> ExpansionTile* {
        for (ExpansionTile* tile : tiles(page)) {
            if (tile->property("truckId").toString() == truck.id)
                return tile;
        }
        return nullptr;
    };
    // The pictures show the tractor opened to its trailer.
    picture(u"fleet-compact-assignments"_qs, [&] { return new CompactFleetScreen(context()); },
        [&](QWidget* page) {
            // This condition also acts: it opens the tile as soon as it exists, and reports ready
            // only then.
            ExpansionTile* tile = tileOf(page, tractor);
            if (tile)
                tile->setExpanded(true);
            return tile != nullptr;
        },
        QSize(420, 760));
    {
        // Built before it joins the dark window, the page draws its icons in the dark theme's
        // colours: they kept the light theme's dark ink on the dark ground.
        auto* page = show(new CompactFleetScreen(context()), true, Language::bulgarian, QSize(420, 760));
        const AppTheme& theme = themeOf(page);
        // Without this check the ink comparisons below could pass against a light theme and prove
        // nothing.
        ASSERT_TRUE(theme.isDark());
        EXPECT_EQ(testing::iconInk(child<QToolButton>(page, "fleetCompactSection2")->icon(), 22), theme.scheme.onSurface.rgb());
        EXPECT_EQ(testing::iconInk(child<QToolButton>(page, "fleetCompactAlerts")->icon(), 18), theme.scheme.onSurface.rgb());
        // The add button is compared with onPrimary, unlike the two tool buttons, whose icons take
        // onSurface.
        EXPECT_EQ(testing::iconInk(child<QPushButton>(page, "fleetCompactAdd")->icon(), 18), theme.scheme.onPrimary.rgb());
    }

    auto* screen = show(new CompactFleetScreen(context()), false, Language::bulgarian, QSize(420, 760));
    // Two tiles for four vehicles: each truck gets one, while trailers appear inside a tile or in
    // the unassigned list.
    ASSERT_TRUE(eventually([&] { return tiles(screen).size() == 2; }));
    ExpansionTile* pulling = tileOf(screen, tractor);
    ExpansionTile* alone = tileOf(screen, free);
    ASSERT_TRUE(pulling && alone);
    EXPECT_EQ(pulling->subtitle(), u"Ремарке TR 100 KX"_qs);
    EXPECT_EQ(alone->subtitle(), u"Няма назначено ремарке"_qs);
    EXPECT_FALSE(pulling->isExpanded());
    EXPECT_FALSE(pulling->body()->isVisible());

    QTest::mouseClick(child<QWidget>(pulling, "tractorTileHeader"), Qt::LeftButton);
    ASSERT_TRUE(pulling->isExpanded());
    EXPECT_TRUE(pulling->body()->isVisible());
    EXPECT_EQ(labelText(child<QWidget>(pulling, "tractorOpenDetails"), "tapRowTitle"), u"Отвори данните на влекача"_qs);
    auto* trailerRow = child<QWidget>(pulling, "tractorTrailerRow");
    EXPECT_EQ(labelText(trailerRow, "tapRowTitle"), u"TR 100 KX"_qs);
    EXPECT_EQ(labelText(trailerRow, "tapRowSubtitle"), u"Krone Cool Liner"_qs);
    // This tile was never opened, but findChild also finds hidden widgets, so null means that no
    // trailer row was built, not that it is merely out of sight.
    EXPECT_EQ(alone->body()->findChild<QWidget*>(u"tractorTrailerRow"_qs), nullptr);

    EXPECT_EQ(labelText(screen, "tractorUnassignedHeading"), u"Неназначени ремаркета"_qs);
    const QList<TapRow*> freeTrailers = screen->findChildren<TapRow*>(u"tractorUnassignedTrailer"_qs);
    // Stops the test before freeTrailers[0] is read from an empty list.
    ASSERT_EQ(freeTrailers.size(), 1);
    EXPECT_EQ(labelText(freeTrailers[0], "tapRowTitle"), u"TR 200 KX"_qs);

    // Trucks and trailers open the truck page, pushed over the list.
    QTest::mouseClick(trailerRow, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + trailer.id);
    // Uses the same tile after the first tap has already navigated, so the list page and its
    // widgets have to outlive that navigation.
    QTest::mouseClick(child<QWidget>(pulling, "tractorOpenDetails"), Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + tractor.id);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
