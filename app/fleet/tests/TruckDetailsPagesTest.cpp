// A truck's page over the company's real fleet: the wide page's summary, sections and section
// memory, the narrow page below 600 px, and the pages for a missing truck.

#include "core/tests/ui/StillPicture.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/logic/TruckDetailsTabs.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/tests/GpsLinkActionsStandIn.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/NextFullServiceCard.h"
#include "core/ui/MaterialIcons.h"
#include "fleet/ui/TruckDetailsSectionView.h"
#include "fleet/ui/TruckFactCards.h"
#include "fleet/ui/VehicleSummaryHeader.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace quorvane {
namespace fleettest {
namespace {

QString text(const QObject* root, const char* name)
{
    const auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
}

class TruckDetailsPagesTest : public FleetScreensTest {
protected:
    static TruckDetailsSectionView* sections(QWidget* page) { return page->findChild<TruckDetailsSectionView*>(); }
    static bool showsTruck(QWidget* page, const QString& plate)
    {
        auto* view = sections(page);
        return view && view->isVisible() && text(view, "vehicleSummaryPlate") == plate;
    }
};

TEST_F(TruckDetailsPagesTest, TheWidePageSummarisesTheTruckAndRemembersItsSectionPerTruck)
{
    const Truck truck = storedTruck(u"CB 8100 KX"_qs, 120000);
    const Truck other = storedTruck(u"CB 8200 KX"_qs, 1000);
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    seed.exec(u"update public.trucks set worker_name = 'Ivan Petrov' where id = $1"_qs, nlohmann::json::array({truck.id.toStdString()}));
    account().invalidate(fleetTrucksStreamProvider);

    // Each page reads the fleet's availability before its change feed has subscribed, and the feed
    // then has it read once more, for what changed in between. The picture waits for that reading
    // to be shown (no status line left), and for the plan's figure in the header's service tile.
    picture(u"truck-details-overview"_qs, [&] { return new TruckDetailsScreen(context(), truck.id); },
        [&](QWidget* page) {
            const AsyncValue<FleetOperationsSnapshot>& operations = account().read(fleetOperationsSnapshotProvider);
            const QList<QWidget*> status = page->findChildren<QWidget*>(u"fleetAvailabilityStatus"_qs);
            const auto* summary = page->findChild<VehicleSummaryHeader*>();
            return showsTruck(page, u"CB 8100 KX"_qs) && account().read(fleetChangesProvider) > 0 && operations.hasValue()
                && std::none_of(status.begin(), status.end(), [](const QWidget* line) { return line->isVisible(); })
                && summary && !summary->tile(3)->value().endsWith(u"—"_qs);
        },
        QSize(1100, 760));

    auto* page = show(new TruckDetailsScreen(context(), truck.id), false, Language::english, QSize(1100, 760));
    ASSERT_TRUE(eventually([&] { return showsTruck(page, u"CB 8100 KX"_qs); }));
    EXPECT_EQ(text(page, "truckDetailsTitle"), u"Fleet Management"_qs);
    EXPECT_EQ(text(page, "vehicleSummarySubtitle"), u"Volvo · FH · 2020 · Truck"_qs);
    auto* header = page->findChild<VehicleSummaryHeader*>();
    ASSERT_TRUE(eventually([&] { return header->tile(0)->value() == u"120,000 km"_qs; }));
    EXPECT_EQ(header->tile(0)->caption(), u"Stored odometer"_qs);
    EXPECT_EQ(header->tile(1)->value(), u"Ivan Petrov"_qs);
    EXPECT_EQ(header->tile(1)->caption(), u"—"_qs);
    EXPECT_EQ(header->columns(), 4);
    // The default plan falls due every 25,000 km: 120,000 km is past it.
    ASSERT_TRUE(eventually([&] { return header->tile(3)->value().startsWith(u"Next Full Service: "_qs) && header->tile(3)->value() != u"Next Full Service: —"_qs; }));
    EXPECT_EQ(header->tile(3)->caption(), u"1 Sept 2025"_qs) << "the plan was made on the test's day, 180 days before";
    auto* specifications = child<VehicleSpecificationsCard>(page, "vehicleSpecificationsCard");
    EXPECT_EQ(specifications->valueOf(u"Operator"_qs), u"Ivan Petrov"_qs);
    EXPECT_EQ(specifications->valueOf(u"Trailer"_qs), u"—"_qs);
    EXPECT_EQ(text(page, "truckGpsLinkBadge"), u"Unassigned"_qs);
    EXPECT_EQ(text(page, "truckGpsLinkValue"), u"No GPS vehicle is linked to this Fleet truck yet."_qs);
    // The card's actions are the GPS area's: without them it offers none.
    EXPECT_FALSE(child<QAbstractButton>(page, "truckGpsLinkAssign")->isVisibleTo(page));
    account().set(truckGpsLinkActionsPoint, std::shared_ptr<TruckGpsLinkActions>(std::make_shared<RecordedLinkActions>()));
    ASSERT_TRUE(eventually([&] { return child<QAbstractButton>(page, "truckGpsLinkAssign")->isVisibleTo(page); }));
    QTest::mouseClick(child<QAbstractButton>(page, "truckGpsLinkAssign"), Qt::LeftButton);
    EXPECT_EQ(messages->currentText(), u"No live GPS vehicles are available right now."_qs);
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::error);

    // The maintenance section: its card, with the target passed.
    auto* tabs = child<FleetSectionTabBar>(page, "truckSection");
    QStringList labels;
    for (int i = 0; tabs->button(i); ++i)
        labels.append(tabs->button(i)->text());
    EXPECT_EQ(labels, (QStringList{u"Overview"_qs, u"Maintenance"_qs, u"3D model"_qs, u"Documents"_qs}));
    QTest::mouseClick(tabs->button(1), Qt::LeftButton);
    EXPECT_EQ(account().read(truckDetailsTabProvider(truck.id)), TruckDetailsTab::history);
    ASSERT_TRUE(eventually([&] { return !text(page, "nextFullServiceKilometres").isEmpty(); }));
    EXPECT_TRUE(text(page, "nextFullServiceKilometres").endsWith(u" km overdue"_qs));
    EXPECT_TRUE(tabs->button(1)->isChecked());
    QTest::mouseClick(tabs->button(1), Qt::LeftButton);
    EXPECT_EQ(sections(page)->shownSection(), TruckDetailsTab::history) << "tapping the selected tab keeps it";
    // A page reads the truck before its plan: the card and the header's tile say "not configured"
    // until then, and the card's figures of a state it left stay hidden until they are deleted.
    // The history below and its categories load on their own.
    picture(u"truck-details-maintenance"_qs, [&] { return new TruckDetailsScreen(context(), truck.id); },
        [](QWidget* p) {
            const auto shown = [p](const char* name) {
                const QList<QWidget*> found = p->findChildren<QWidget*>(QString::fromLatin1(name));
                return std::any_of(found.begin(), found.end(), [](const QWidget* w) { return w->isVisible(); });
            };
            const auto* summary = p->findChild<VehicleSummaryHeader*>();
            const auto* categories = p->findChild<FleetSectionTabBar*>(u"maintenanceHistoryChip"_qs);
            return shown("nextFullServiceKilometres") && shown("maintenanceHistoryEmpty") && summary
                && !summary->tile(3)->value().endsWith(u"—"_qs) && categories && categories->button(1)
                && categories->button(1)->isVisible();
        },
        QSize(1100, 760));
    // Made before it joins the dark window, the card's icon takes the dark theme's colour.
    {
        auto* dark = show(new TruckDetailsScreen(context(), truck.id), true);
        ASSERT_TRUE(eventually([&] { return dark->findChild<NextFullServiceCard*>() != nullptr; }));
        auto* mark = dark->findChild<NextFullServiceCard*>()->findChild<MaterialIconLabel*>();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(testing::iconInk(QIcon(mark->grab()), 22), themeOf(dark).scheme.primary.rgb());
    }

    // Each truck starts with its own remembered section; a section query is for its visit only.
    auto* second = show(new TruckDetailsScreen(context(), other.id));
    ASSERT_TRUE(eventually([&] { return showsTruck(second, u"CB 8200 KX"_qs); }));
    EXPECT_EQ(sections(second)->shownSection(), TruckDetailsTab::overview);
    auto* visit = show(new TruckDetailsScreen(context(), other.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] { return showsTruck(visit, u"CB 8200 KX"_qs); }));
    EXPECT_EQ(sections(visit)->shownSection(), TruckDetailsTab::documents);
    EXPECT_EQ(account().read(truckDetailsTabProvider(other.id)), TruckDetailsTab::overview);
    // Within that visit a tab changes the visit's own section; the truck's remembered one stays.
    QTest::mouseClick(child<FleetSectionTabBar>(visit, "truckSection")->button(1), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return sections(visit)->shownSection() == TruckDetailsTab::history; }));
    EXPECT_EQ(account().read(truckDetailsTabProvider(other.id)), TruckDetailsTab::overview);
    auto* again = show(new TruckDetailsScreen(context(), truck.id, u"Documents"_qs));
    ASSERT_TRUE(eventually([&] { return showsTruck(again, u"CB 8100 KX"_qs); }));
    EXPECT_EQ(sections(again)->shownSection(), TruckDetailsTab::overview) << "the section's name is matched exactly";
    auto* back = show(new TruckDetailsScreen(context(), truck.id));
    ASSERT_TRUE(eventually([&] { return showsTruck(back, u"CB 8100 KX"_qs); }));
    EXPECT_EQ(sections(back)->shownSection(), TruckDetailsTab::history);

    // A truck deleted while its page is open leaves the page saying so.
    seed.exec(u"delete from public.trucks where id = $1"_qs, nlohmann::json::array({truck.id.toStdString()}));
    account().invalidate(fleetTrucksStreamProvider);
    ASSERT_TRUE(eventually([&] { return child<QStackedWidget>(back, "truckDetailsBody")->currentWidget()->objectName() == u"truckDetailsMissing"_qs; }));
    EXPECT_EQ(text(back, "truckDetailsMissingTitle"), u"Truck not found"_qs);
    EXPECT_EQ(text(back, "truckDetailsMissingText"), u"The truck you are looking for could not be found."_qs);
    QTest::mouseClick(child<QAbstractButton>(back, "truckDetailsMissingButton"), Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet"_qs);
}

TEST_F(TruckDetailsPagesTest, TheWidePageSharesItsVehiclesAndTellsAFailedVehicleAction)
{
    const Truck truck = storedTruck(u"CB 8300 KX"_qs, 5000);
    TrucksNotifier& shared = account().read(trucksNotifierProvider);
    auto* page = show(new TruckDetailsScreen(context(), truck.id), false, Language::english, QSize(1100, 760));
    ASSERT_TRUE(eventually([&] { return showsTruck(page, u"CB 8300 KX"_qs); }));
    ASSERT_TRUE(eventually([&] {
        return std::any_of(shared.trucks().cbegin(), shared.trucks().cend(), [&](const Truck& t) { return t.id == truck.id; });
    })) << "the delivered list is the app-wide one";
    int changes = 0;
    QObject::connect(&shared, &TrucksNotifier::stateChanged, page, [&] { ++changes; });
    account().invalidate(fleetTrucksStreamProvider);
    ASSERT_TRUE(eventually([&] { return account().read(fleetTrucksStreamProvider).hasValue(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0) << "an equal list is not published again";

    // A deletion that fails on the page's vehicle actions: "Error: " and its text, on the error colour.
    TruckActionsController& actions = account().read(truckActionsControllerProvider);
    const TruckState failed = runTask(actions.deleteTruck(u"00000000-0000-0000-0000-000000000000"_qs));
    ASSERT_EQ(failed.kind, TruckState::Kind::error);
    EXPECT_EQ(messages->currentText(), u"Error: "_qs + failed.message);
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::error);
}

TEST_F(TruckDetailsPagesTest, BelowSixHundredPixelsTheNarrowPageShowsTheTruckOrWhyItCannot)
{
    const Truck truck = storedTruck(u"CB 8300 KX"_qs, 54321);
    const auto narrow = [](QWidget* page) { return page->findChild<QWidget*>(u"mobileTruckDetailsPage"_qs); };
    picture(u"truck-details-mobile"_qs, [&] { return new TruckDetailsScreen(context(), truck.id); },
        [&](QWidget* page) { return narrow(page) && text(page, "mobileTruckPlate") == u"CB 8300 KX"_qs; }, QSize(420, 760));

    {
        // At a phone's width the tabs keep their height and their whole labels; the row scrolls.
        auto* phone = show(new TruckDetailsScreen(context(), truck.id), false, Language::bulgarian, QSize(420, 760));
        ASSERT_TRUE(eventually([&] { return narrow(phone) && text(phone, "mobileTruckPlate") == u"CB 8300 KX"_qs; }));
        ASSERT_TRUE(testing::untilLaidOut(window.get()));
        auto* bar = child<FleetSectionTabBar>(phone, "mobileTruckSection");
        EXPECT_GE(bar->height(), 46);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(bar->button(i)->width(), bar->button(i)->sizeHint().width()) << bar->button(i)->text().toStdString();
        }
        EXPECT_FALSE(bar->horizontalScrollBar()->isVisible());
        // The row does not fit: arrows at its ends say so and bring each hidden tab into view
        // whole, without choosing it.
        auto* back = child<QToolButton>(bar, "mobileTruckSectionBack");
        auto* forward = child<QToolButton>(bar, "mobileTruckSectionForward");
        const auto wholeInView = [&](int i) {
            return bar->viewport()->rect().contains(bar->button(i)->geometry().translated(bar->widget()->pos()));
        };
        ASSERT_TRUE(back->isVisible() && forward->isVisible());
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(forward->isEnabled());
        EXPECT_FALSE(wholeInView(3));
        EXPECT_FALSE(bar->viewport()->geometry().intersects(forward->geometry())) << "the arrow covers no tab";
        for (int i = 0; i < 4 && forward->isEnabled(); ++i)
            QTest::mouseClick(forward, Qt::LeftButton);
        EXPECT_TRUE(wholeInView(3));
        EXPECT_FALSE(forward->isEnabled());
        EXPECT_TRUE(back->isEnabled());
        EXPECT_TRUE(bar->button(0)->isChecked()) << "scrolling chooses no tab";
        for (int i = 0; i < 4 && back->isEnabled(); ++i)
            QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_TRUE(wholeInView(0));
        EXPECT_FALSE(back->isEnabled());
        QTest::mouseClick(bar->button(3), Qt::LeftButton);
        QTRY_VERIFY(bar->button(3)->isChecked());
        QTRY_VERIFY(bar->viewport()->rect().contains(bar->button(3)->geometry().translated(bar->widget()->pos())));
        QTest::mouseClick(bar->button(0), Qt::LeftButton);
    }
    auto* page = show(new TruckDetailsScreen(context(), truck.id), false, Language::bulgarian, QSize(599, 760));
    ASSERT_TRUE(eventually([&] { return narrow(page) && text(page, "mobileTruckPlate") == u"CB 8300 KX"_qs; }));
    EXPECT_EQ(text(page, "mobileTruckSubtitle"), u"Volvo · FH · 2020"_qs);
    // At a phone's width nothing of the page is wider than the window.
    window->resize(420, 760);
    ASSERT_TRUE(testing::untilLaidOut(window.get()));
    for (const QScrollArea* area : page->findChildren<QScrollArea*>()) {
        if (area->isVisible()) {
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << area->objectName().toStdString();
        }
    }
    window->resize(599, 760);
    ASSERT_TRUE(testing::untilLaidOut(window.get()));
    EXPECT_EQ(text(page, "mobileTruckLine"), u"54\u00a0321 km   ·   Неназначени"_qs);
    EXPECT_EQ(text(page, "truckGpsLinkAssign").isEmpty(), true);
    EXPECT_EQ(child<QAbstractButton>(page, "truckGpsLinkAssign")->text(), u"Свържи GPS превозно средство"_qs);
    auto* tabs = child<FleetSectionTabBar>(page, "mobileTruckSection");
    EXPECT_FALSE(child<QToolButton>(tabs, "mobileTruckSectionForward")->isVisible()) << "a row that fits has no arrows";
    QTest::mouseClick(tabs->button(3), Qt::LeftButton);
    EXPECT_EQ(account().read(mobileTruckDetailsTabProvider(truck.id)), MobileTruckDetailsTab::documents);
    EXPECT_EQ(account().read(truckDetailsTabProvider(truck.id)), TruckDetailsTab::overview) << "the wide page keeps its own";
    EXPECT_TRUE(eventually([&] { return page->findChild<TruckDocumentsTab*>() != nullptr; }));
    // A section made after the page joined the window writes its texts in the window's language.
    const auto repairHistoryTitle = [&] {
        QAbstractButton* header = nullptr;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>(u"repairHistoryHeader"_qs))
            if (b->isVisible())
                header = b;
        return header ? header->text() : QString();
    };
    QTest::mouseClick(tabs->button(1), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return repairHistoryTitle() == QString::fromUtf8("История на ремонтите"); })) << repairHistoryTitle().toStdString();

    window->resize(600, 760);
    EXPECT_TRUE(eventually([&] { return showsTruck(page, u"CB 8300 KX"_qs); })) << "600 px is wide";
    QTest::mouseClick(child<FleetSectionTabBar>(page, "truckSection")->button(1), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return repairHistoryTitle() == QString::fromUtf8("История на ремонтите"); })) << repairHistoryTitle().toStdString();

    const auto missing = [](QWidget* p) { return p->findChild<QWidget*>(u"truckDetailsMissingPage"_qs); };
    const QString unknown = u"00000000-0000-4000-8000-000000000000"_qs;
    picture(u"truck-details-missing"_qs, [&] { return new TruckDetailsScreen(context(), unknown); },
        [&](QWidget* p) { return missing(p) && missing(p)->isVisible(); }, QSize(420, 760));
    auto* gone = show(new TruckDetailsScreen(context(), unknown), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return missing(gone) && missing(gone)->isVisible(); }));
    EXPECT_EQ(text(gone, "truckMissingTitle"), u"Truck not found"_qs);
    auto* returnButton = child<QAbstractButton>(gone, "truckMissingReturn");
    // The page swapped in at the width line is laid out on a later turn of the loop.
    ASSERT_TRUE(eventually([&] { return returnButton->height() > 0; }));
    QTest::mouseClick(returnButton, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet"_qs);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
