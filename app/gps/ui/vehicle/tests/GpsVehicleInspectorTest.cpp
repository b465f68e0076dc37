// The vehicle panel driven directly over seeded vehicles of the three providers: its header,
// minimized bar and their actions, the overview with linked, suggested and unassigned trucks and
// the copied coordinates, the active work order in both forms, the body at 501, 502 and 720 px,
// the ETA slot, the driver and telemetry sections with the alerts badge; pictures of each.

#include "gps/ui/vehicle/GpsVehicleInspector.h"
#include "gps/ui/vehicle/tests/GpsVehicleFixtures.h"

#include "core/ui/MessageHost.h"
#include "gps/eta/ui/EtaPredictionBlock.h"
#include "testing/TestSupport.h"
#include "core/util/SofiaTime.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// The panel alone in a window whose width sets the body's (the panel's side margins are 10 px
// each, the embedded ones 16 px).
struct InspectorHost {
    // The window starts 24 px wider than the body plus its margins need, so a body of 502 px in
    // the floating form opens in a window of 502 + 20 + 24 = 546 px. That is only a first guess:
    // setBodyWidth() then corrects it against the real viewport, which has a settled width only
    // after the window is shown and its events are processed.
    explicit InspectorHost(int bodyWidth, GpsVehicleInspectorInput input, Language language = Language::english)
    {
        ensureFonts();
        // Both side margins together, twice 16 px embedded or twice 10 px floating. It is read
        // here because the input is moved into the panel a few lines further down.
        const int margin = input.embedded ? 32 : 20;
        window = makeWindow(QSize(bodyWidth + margin + 24, 900), language);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the Qt parent and so owns the panel. The inspector pointer only observes
        // it and is valid as long as the window lives.
        inspector = new GpsVehicleInspector(window.get());
        inspector->setInput(std::move(input));
        layout->addWidget(inspector);
        window->show();
        QCoreApplication::processEvents();
        setBodyWidth(bodyWidth);
    }
    // Resizes the window until the panel's scroll viewport leaves the body `width` (the vertical
    // scroll bar takes its share once the content overflows).
    void setBodyWidth(int width)
    {
        // Found by object name, so the name here has to stay the same as the one the panel gives
        // its scroll area.
        auto* scroll = inspector->findChild<QScrollArea*>(u"gpsVehicleInspectorScroll"_s);
        // Taken from the panel's present input rather than from the constructor's, because a test
        // may have switched the panel between floating and embedded since.
        const int margin = inspector->input().embedded ? 32 : 20;
        // One correction may not be enough: a new width rewraps the text, which can bring the
        // vertical scroll bar in or out and change the viewport again. For a floating body of 502
        // px the viewport has to be 522; if it measures 507, the window grows by 15 and the next
        // round measures again. The loop ends at a difference of zero, or after four rounds at
        // whatever width was reached.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            const int delta = width + margin - scroll->viewport()->width();
            if (delta == 0)
                break;
            window->resize(window->width() + delta, window->height());
        }
        // Handling the resize can post further layout events, so a second pass follows the first
        // before the caller measures anything.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<QWidget> window;
    GpsVehicleInspector* inspector = nullptr;
};

// Sets the reference time along with the vehicle, so what the panel derives from the time does not
// depend on when the test runs. The other fields keep their defaults, and a test sets just those
// it is about.
GpsVehicleInspectorInput inputFor(GpsVehicle vehicle)
{
    GpsVehicleInspectorInput in;
    in.vehicle = std::move(vehicle);
    in.now = vehicleTestNow();
    return in;
}

// The trip needs at least three activities, since the next stop is taken from index 2. The numbers
// belong together: with two stops completed, the third one, at index 2, is next. Tests that look
// at other stages change the returned summary, as the one with four of four stops does.
ActiveWorkOrderSummary summaryOf(const Trip& trip)
{
    ActiveWorkOrderSummary summary;
    summary.trip = trip;
    summary.stage = GpsActiveOrderStage::headingToUnloading;
    summary.nextStop = trip.activities.at(2);
    summary.completedStops = 2;
    summary.totalStops = 4;
    summary.liveRouteStatus = GpsRoutePreviewStatus::followingPlannedRoute;
    summary.otherActiveOrders = 3;
    return summary;
}

// The blanks around the model are there on purpose: the overview test expects the title "Volvo ·
// FH 500", which holds only if the parts are trimmed before they are joined.
Truck volvo()
{
    Truck truck;
    truck.id = u"truck-1"_s;
    truck.plateNumber = u"CB1234AB"_s;
    truck.make = u"Volvo"_s;
    truck.model = u" FH 500 "_s;
    return truck;
}

// One panel goes through its forms by repeated setInput() calls with the same input, so a field
// set in an earlier step still holds in the later ones. The signal spies also live through the
// whole test, and their counts are totals rather than counts per step.
TEST(GpsVehicleInspector, HeaderMinimizedBarAndEmbeddedFormCallTheirActions)
{
    GpsVehicleInspectorInput in = inputFor(rangeGpsTruck());
    // The input is copied into the host, which leaves the local one free to be changed and handed
    // over again.
    InspectorHost host(480, in);
    GpsVehicleInspector* panel = host.inspector;
    QSignalSpy closed(panel, &GpsVehicleInspector::closeRequested);
    QSignalSpy planned(panel, &GpsVehicleInspector::planRouteRequested);
    QSignalSpy shared(panel, &GpsVehicleInspector::shareLocationRequested);
    QSignalSpy details(panel, &GpsVehicleInspector::detailsRequested);
    QSignalSpy geofence(panel, &GpsVehicleInspector::createGeofenceRequested);
    QSignalSpy toggled(panel, &GpsVehicleInspector::toggleMinimizedRequested);

    // The full header gives the speed without a unit, while the minimized bar further down spells
    // out "km/h" for the same vehicle.
    EXPECT_EQ(shownLabel(panel, "gpsInspectorStatusText"), u"Driving · 65"_s);
    EXPECT_EQ(shownLabel(panel, "gpsInspectorProviderBadgeText"), u"RangeGPS"_s);
    // Floating over the map: a rounded card with its soft shadow.
    ASSERT_TRUE(panel->frameShadow()->isEnabled());
    // The last number is the alpha: 46 of 255 makes the black about 18 percent opaque.
    EXPECT_EQ(panel->frameShadow()->color(), QColor(0, 0, 0, 46));
    EXPECT_EQ(panel->frameShadow()->offset(), QPointF(0, 14));
    EXPECT_EQ(panel->frameShadow()->blurRadius(), 24);
    EXPECT_TRUE(panel->styleSheet().contains(u"border-radius: 6px"_s));
    click(shown(panel, "gps-inspector-plan-route"));
    click(shown(panel, "gps-inspector-share-location"));
    auto* more = shown<QPushButton>(panel, "gps-inspector-more");
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->menu(), nullptr);
    // The menu's actions are triggered directly. Opening the menu through the button would hold
    // the test until the popup was dismissed.
    const QList<QAction*> entries = more->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0)->text(), u"Details"_s);
    EXPECT_EQ(entries.at(1)->text(), u"Create Geofence"_s);
    entries.at(0)->trigger();
    entries.at(1)->trigger();
    // The button only emits a request. The panel stays in its full form, so the close button can
    // still be clicked next, and it changes form only when an input with minimized set arrives.
    click(shown(panel, "gps-minimize-vehicle-inspector"));
    click(shown(panel, "gps-close-vehicle-inspector"));
    EXPECT_EQ(planned.size(), 1);
    EXPECT_EQ(shared.size(), 1);
    EXPECT_EQ(details.size(), 1);
    EXPECT_EQ(geofence.size(), 1);
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_EQ(closed.size(), 1);
    saveThemedPictures(host.window.get(), u"gps-vehicle-inspector-rangegps-480"_s);
    // The header's buttons keep their size under the app's style sheet, whose tool buttons are larger.
    for (const char* name : {"gps-minimize-vehicle-inspector", "gps-close-vehicle-inspector"})
        EXPECT_EQ(shown(panel, name)->size(), QSize(32, 32)) << name;

    // Minimized: the bar is all there is; Expand and the popup keep the same entries.
    in.minimized = true;
    // An open route planner shows on the bar as the "highlighted" property of its plan button,
    // checked below.
    in.routePlannerOpen = true;
    panel->setInput(in);
    ASSERT_NE(shown(panel, "gps-minimized-vehicle-inspector"), nullptr);
    EXPECT_EQ(shown(panel, "gps-vehicle-overview"), nullptr);
    EXPECT_EQ(shownLabel(panel, "gpsMinimizedStatusText"), u"Driving · 65 km/h"_s);
    EXPECT_TRUE(shown(panel, "gps-minimized-plan-route")->property("highlighted").toBool());
    const QList<QAction*> popup = shown<QToolButton>(panel, "gps-minimized-more")->menu()->actions();
    ASSERT_EQ(popup.size(), 2);
    EXPECT_EQ(popup.at(0)->text(), u"Details"_s);
    // Expand emits the same signal as Collapse did, which brings the total to two. Whoever listens
    // has to know the present state, because the signal does not say which way to go.
    click(shown(panel, "gps-expand-vehicle-inspector"));
    EXPECT_EQ(toggled.size(), 2);
    saveThemedPictures(host.window.get(), u"gps-vehicle-inspector-minimized"_s);
    for (const char* name : {"gps-minimized-plan-route", "gps-minimized-share-location", "gps-minimized-more", "gps-minimized-close",
             "gps-expand-vehicle-inspector"})
        EXPECT_EQ(shown(panel, name)->size(), QSize(34, 38)) << name;

    // Without the toggle action the floating header has no Collapse.
    in.minimized = false;
    in.offersToggleMinimized = false;
    panel->setInput(in);
    EXPECT_EQ(shown(panel, "gps-minimize-vehicle-inspector"), nullptr);

    // Embedded: never minimized, no Collapse, the status tile instead of the badge.
    in.embedded = true;
    // Minimized and the toggle offer are both switched on to show that the embedded form overrides
    // them: the checks below find neither the bar nor the Collapse button.
    in.minimized = true;
    in.offersToggleMinimized = true;
    in.vehicle = advanceGpsTruck();
    panel->setInput(in);
    // The shadow and the border go over 200 ms.
    EXPECT_TRUE(panel->frameShadow()->isEnabled());
    // The timer starts just after setInput() has begun the fade. The lower bound of 150 ms leaves
    // room for that delay and for coarse timers, yet still fails if the shadow is switched off at
    // once instead of fading.
    QElapsedTimer fading;
    fading.start();
    ASSERT_TRUE(eventually([&] { return !panel->frameShadow()->isEnabled(); }));
    EXPECT_GE(fading.elapsed(), 150);
    EXPECT_TRUE(panel->styleSheet().contains(u"border: none"_s));
    EXPECT_EQ(shown(panel, "gps-minimized-vehicle-inspector"), nullptr);
    EXPECT_NE(shown(panel, "gps-inspector-header-embedded"), nullptr);
    EXPECT_EQ(shown(panel, "gps-minimize-vehicle-inspector"), nullptr);
    EXPECT_EQ(shownLabel(panel, "gpsVehicleStatusTileLabel"), u"Parked"_s);
    EXPECT_EQ(shownLabel(panel, "gpsVehicleStatusTileSpeed"), u"0"_s);
    saveThemedPictures(host.window.get(), u"gps-vehicle-inspector-embedded-advancegps"_s);
}

// A linked truck without make or model has the section's name as its title: in Bulgarian that
// takes three lines in the row, and shows on all three rather than cut at its top and foot.
TEST(GpsVehicleInspector, ALinkedTrucksTitleKeepsToItsRowInBulgarian)
{
    ensureFonts();
    GpsVehicleInspectorInput in = inputFor(rangeGpsTruck());
    // A truck with neither make nor model is still a linked truck, so the row appears with the
    // general title in place of a name.
    in.fleetLink = FleetTruckMatch{Truck{}, FleetGpsLinkSource::persisted};
    in.offersOpenTruck = true;
    InspectorHost host(502, in, Language::bulgarian);
    QLabel* title = nullptr;
    // Labels with this name may also exist hidden, and a hidden one has no meaningful size to
    // measure, so only a visible label is taken.
    for (QLabel* label : host.inspector->findChildren<QLabel*>(u"gpsLinkedFleetTruckTitle"_s))
        if (label->isVisible())
            title = label;
    ASSERT_NE(title, nullptr);
    // Measures the height the wrapped text needs at the label's actual width. The 1000 px are
    // merely ample height for the calculation, so the result can be compared with the height the
    // row really gave the label.
    const QRect needed = title->fontMetrics().boundingRect(QRect(0, 0, title->width(), 1000), Qt::TextWordWrap, title->text());
    EXPECT_LE(needed.height(), title->height()) << title->text().toStdString() << " in " << title->width() << " px";
}

// The link-source pill holds its whole text in Bulgarian too ("Предложение" showed as "Предложени").
TEST(GpsVehicleInspector, TheLinkSourcePillShowsItsWholeTextInBothLanguages)
{
    ensureFonts();
    for (const Language language : {Language::english, Language::bulgarian}) {
        // Two languages by two link sources make four hosts, since the pill's text depends on
        // both.
        for (const FleetGpsLinkSource source : {FleetGpsLinkSource::persisted, FleetGpsLinkSource::autoMatched}) {
            GpsVehicleInspectorInput in = inputFor(rangeGpsTruck());
            in.fleetLink = FleetTruckMatch{volvo(), source};
            InspectorHost host(502, in, language);
            QWidget* pill = shown(host.inspector, "gpsLinkSourcePill");
            ASSERT_NE(pill, nullptr);
            EXPECT_LE(pill->width(), 92);
            expectTextWhole(pill->findChild<QLabel*>(u"gpsPanelBadgeText"_s));
            // The linked truck's row keeps to the inspector, its model and fuel read whole.
            auto* scroll = host.inspector->findChild<QScrollArea*>(u"gpsVehicleInspectorScroll"_s);
            // Content no wider than the viewport means that the row does not push the body into
            // scrolling sideways.
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
            expectTextWhole(shown<QLabel>(host.inspector, "gpsLinkedFleetTruckTitle"));
            expectTextWhole(shown<QLabel>(host.inspector, "gpsCompactMetricFuel-value"));
            // The picture's name carries neither the language nor the source, so just one of the
            // four combinations saves it.
            if (language == Language::bulgarian && source == FleetGpsLinkSource::autoMatched)
                saveThemedPictures(host.window.get(), u"gps-vehicle-overview-suggested"_s);
        }
    }
}

// The note of a vehicle with no Fleet truck is read whole at the inspector's narrow widths, in
// Bulgarian too (it lost "автопарка." at the right edge).
TEST(GpsVehicleInspector, TheNoFleetTruckNoteShowsItsWholeTextInBothLanguages)
{
    ensureFonts();
    for (const Language language : {Language::english, Language::bulgarian}) {
        // The widths fall in different forms of the body: 440 and 480 are stacked, while 502 is
        // the first width of the table.
        for (const int width : {440, 480, 502}) {
            InspectorHost host(width, inputFor(rangeGpsTruck()), language);
            auto* note = shown<QLabel>(host.inspector, "gpsNoFleetTruckNote");
            ASSERT_NE(note, nullptr);
            SCOPED_TRACE("at " + std::to_string(width));
            expectTextWhole(note);
            // A label can show all of its text and still stand partly outside the window. Its
            // right edge is therefore mapped into window coordinates and compared with the
            // window's width.
            EXPECT_LE(note->mapTo(host.window.get(), QPoint(note->width(), 0)).x(), host.window->width()) << "past the window";
        }
    }
}

TEST(GpsVehicleInspector, OverviewShowsTheLinkedSuggestedOrMissingTruckAndCopiesTheCoordinates)
{
    GpsVehicleInspectorInput in = inputFor(rangeGpsTruck());
    in.fleetLink = FleetTruckMatch{volvo(), FleetGpsLinkSource::persisted};
    in.offersOpenTruck = true;
    InspectorHost host(502, in);
    GpsVehicleInspector* panel = host.inspector;
    // The copy button's confirmation is read from this message host. The window owns it as parent.
    auto* messages = new MessageHost(host.window.get(), systemClock());
    QSignalSpy opened(panel, &GpsVehicleInspector::openTruckRequested);
    QSignalSpy assigned(panel, &GpsVehicleInspector::assignTruckRequested);
    QSignalSpy created(panel, &GpsVehicleInspector::createTruck40TRequested);

    ASSERT_NE(shown(panel, "gps-linked-fleet-overview-row"), nullptr);
    EXPECT_EQ(shownLabel(panel, "gpsLinkedFleetTruckTitle"), u"Volvo · FH 500"_s);
    EXPECT_EQ(shownLabel(panel, "gpsCompactMetricFuel-value"), u"1 234.6 L"_s);
    EXPECT_EQ(shownLabel(panel, "gpsCompactMetricIgnition-value"), u"ON"_s);
    EXPECT_EQ(shownLabel(panel, "gpsCompactAddressText"), u"bul. Tsarigradsko shose 115|Sofia|BG"_s);
    EXPECT_NE(shown(panel, "gpsLinkSourcePill"), nullptr);
    EXPECT_LE(shown(panel, "gpsLinkSourcePill")->width(), 92);
    QTest::mouseClick(shown(panel, "gps-linked-fleet-truck-link"), Qt::LeftButton);
    click(shown(panel, "gps-change-fleet-assignment"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(assigned.size(), 1);
    // Both numbers are copied latitude first with six decimals, and the confirmation has to appear
    // along with the clipboard text.
    click(shown(panel, "gps-copy-current-coordinates"));
    EXPECT_EQ(QApplication::clipboard()->text(), u"42.697708, 23.321867"_s);
    EXPECT_EQ(messages->currentText(), u"Copied to clipboard"_s);
    saveThemedPictures(host.window.get(), u"gps-vehicle-overview-linked"_s);
    for (const char* name : {"gps-change-fleet-assignment", "gps-copy-current-coordinates"})
        EXPECT_EQ(shown(panel, name)->size(), QSize(28, 28)) << name;

    // A suggested truck with only a model, narrower than 460: no pill, muted title without Open.
    Truck modelOnly;
    modelOnly.model = u"Actros"_s;
    // With a model but no make, the title is the model alone, without the separating dot.
    in.fleetLink = FleetTruckMatch{modelOnly, FleetGpsLinkSource::autoMatched};
    in.offersOpenTruck = false;
    panel->setInput(in);
    // The width is changed after the input because the pill depends on it: the same kind of match
    // shows one at 502 px and none at 440.
    host.setBodyWidth(440);
    EXPECT_EQ(shownLabel(panel, "gpsLinkedFleetTruckTitle"), u"Actros"_s);
    EXPECT_EQ(shown(panel, "gpsLinkSourcePill"), nullptr);
    EXPECT_EQ(shown(panel, "gps-linked-fleet-truck-link"), nullptr);
    in.fleetLink = FleetTruckMatch{Truck{}, FleetGpsLinkSource::persisted};
    panel->setInput(in);
    EXPECT_EQ(shownLabel(panel, "gpsLinkedFleetTruckTitle"), u"Linked Fleet truck"_s);

    // No truck (a persisted link whose truck is gone): the badge, assign and, when offered, 40T.
    in.vehicle = advanceGpsTruck();
    // The link exists but holds no truck, which differs from the empty Truck{} above. An empty
    // truck still gets the linked row, while a missing one leads to the note and the assign
    // button, with the badge telling that a link is stored.
    in.fleetLink = FleetTruckMatch{std::nullopt, FleetGpsLinkSource::persisted};
    in.offersCreateTruck40T = true;
    panel->setInput(in);
    EXPECT_EQ(shown(panel, "gps-linked-fleet-overview-row"), nullptr);
    EXPECT_EQ(shownLabel(panel, "gpsPanelBadgeText"), u"Persisted link"_s);
    EXPECT_EQ(shownLabel(panel, "gpsNoFleetTruckNote"), u"No Fleet truck is linked to this GPS vehicle yet."_s);
    EXPECT_EQ(shownLabel(panel, "gpsPanelInfoChipValue"), u"220.0 L"_s);
    // An address of blanks leaves only the coordinates line.
    EXPECT_EQ(shown(panel, "gpsOverviewAddress"), nullptr);
    EXPECT_EQ(shownLabel(panel, "gpsOverviewCoordinates"), u"Coordinates: 42.135400, 24.745300"_s);
    // Assigning and changing share one signal: the earlier click on the change button and this one
    // add up to two.
    click(shown(panel, "gps-assign-fleet-truck"));
    click(shown(panel, "gps-create-fleet-truck-40t"));
    EXPECT_EQ(assigned.size(), 2);
    EXPECT_EQ(created.size(), 1);
    QTest::mouseClick(shown(panel, "gps-copy-current-coordinates"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), u"42.135400, 24.745300"_s);
    saveThemedPictures(host.window.get(), u"gps-vehicle-overview-unassigned"_s);

    // Without any link the badge changes from "Persisted link" to "Unassigned", although the rest
    // of the section still offers to assign a truck.
    in.fleetLink.reset();
    in.offersCreateTruck40T = false;
    // The two missing values read differently: unknown fuel becomes a dash, whereas an unknown
    // ignition reads "OFF". The fuel chip comes first, as the checks by position below rely on.
    in.vehicle.fuel.reset();
    in.vehicle.ignition.reset();
    panel->setInput(in);
    EXPECT_EQ(shownLabel(panel, "gpsPanelBadgeText"), u"Unassigned"_s);
    EXPECT_EQ(shown(panel, "gps-create-fleet-truck-40t"), nullptr);
    const QList<QLabel*> chips = allShown<QLabel>(panel, "gpsPanelInfoChipValue");
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0)->text(), u"-"_s);
    EXPECT_EQ(chips.at(1)->text(), u"OFF"_s);
}

TEST(GpsVehicleInspector, TheBodyFollowsItsWidthAndTheDockAndHostsTheEta)
{
    GpsVehicleInspectorInput in = inputFor(rangeGpsTruck());
    in.activeOrder = summaryOf(activeTrip());
    in.showEta = true;
    in.etaLoading = true;
    InspectorHost host(501, in);
    GpsVehicleInspector* panel = host.inspector;
    EXPECT_EQ(panel->bodyLayout(), GpsInspectorBodyLayout::stacked);
    EXPECT_EQ(shown(panel, "gps-driver-telemetry-table"), nullptr);
    EXPECT_NE(shown(panel, "gps-active-order-summary"), nullptr);
    EXPECT_EQ(shown(panel, "gps-command-order-header"), nullptr);
    EXPECT_NE(shown(panel, "gps-telemetry-summary"), nullptr);

    // The same panel crosses the limit by a resize of one pixel, with no new input, so the choice
    // of layout has to follow the width by itself.
    host.setBodyWidth(502);
    EXPECT_EQ(panel->bodyLayout(), GpsInspectorBodyLayout::table);
    EXPECT_NE(shown(panel, "gps-driver-telemetry-table"), nullptr);
    EXPECT_NE(shown(panel, "gps-telemetry-desktop-list"), nullptr);
    EXPECT_NE(shown(panel, "gps-command-order-header"), nullptr);

    // The rule on its own, without widgets: undocked, the body is still a table at 900 px, and
    // docked it turns into two columns exactly between 719 and 720.
    EXPECT_EQ(gpsInspectorBodyLayout(900, false), GpsInspectorBodyLayout::table);
    EXPECT_EQ(gpsInspectorBodyLayout(719, true), GpsInspectorBodyLayout::table);
    EXPECT_EQ(gpsInspectorBodyLayout(720, true), GpsInspectorBodyLayout::twoColumns);

    // Docked at 720: order and ETA left, driver right, no telemetry.
    in.dockedBottom = true;
    // A second host gets its own copy of the input, so the first panel stays undocked and is used
    // again for the ETA checks.
    InspectorHost docked(720, in);
    EXPECT_EQ(docked.inspector->bodyLayout(), GpsInspectorBodyLayout::twoColumns);
    EXPECT_NE(shown(docked.inspector, "gps-inspector-two-column-body"), nullptr);
    EXPECT_EQ(shown(docked.inspector, "gps-telemetry-summary"), nullptr);
    EXPECT_NE(shown(docked.inspector, "gps-driver-summary"), nullptr);
    EXPECT_NE(shown(docked.inspector, "gps-active-order-summary"), nullptr);
    saveThemedPictures(docked.window.get(), u"gps-vehicle-inspector-docked-720"_s);

    // The ETA slot: hidden without show ETA, else the placeholder or the card.
    in.dockedBottom = false;
    in.showEta = false;
    panel->setInput(in);
    // findChildren() also returns hidden widgets, so a count of zero means that no block exists
    // right after the input, not merely that none is visible.
    EXPECT_EQ(panel->findChildren<EtaPredictionBlock*>().size() + 0, 0);
    in.showEta = true;
    EtaPrediction prediction;
    // Index 2 is the same activity summaryOf() names as the next stop. The arrival lies three
    // hours after the input's time and the expiry ten minutes after it, so the prediction is still
    // current when the card is built.
    prediction.targetActivityIndex = 2;
    prediction.predictedArrivalAt = vehicleTestNow().addSecs(3 * 3600);
    prediction.status = GpsEtaPredictionStatus::onTime;
    prediction.expiresAt = vehicleTestNow().addSecs(600);
    in.etaPrediction = prediction;
    panel->setInput(in);
    QCoreApplication::processEvents();
    int shownBlocks = 0;
    for (EtaPredictionBlock* block : panel->findChildren<EtaPredictionBlock*>())
        shownBlocks += block->isVisible() ? 1 : 0;
    EXPECT_EQ(shownBlocks, 1);
    saveThemedPictures(host.window.get(), u"gps-vehicle-inspector-rangegps-502-eta"_s);
}

TEST(GpsVehicleInspector, TheActiveWorkOrderInItsCompactAndWideForms)
{
    GpsVehicleInspectorInput in = inputFor(eurowagTruck());
    InspectorHost host(480, in);
    GpsVehicleInspector* panel = host.inspector;
    QSignalSpy edited(panel, &GpsVehicleInspector::editWorkOrderRequested);
    EXPECT_EQ(shownLabel(panel, "gpsNoActiveWorkOrder"), u"No active work order linked to this truck."_s);

    Trip trip = activeTrip();
    // A customer name holding a JSON object instead of readable text must not reach the screen, so
    // the customer line is left out. The wide form below, given the fixture's plain name, shows
    // "ACME Logistics".
    trip.customerName = uR"({"v":"v1","iv":"AAAA","ct":"BBBB","tag":"CCCC"})"_s;
    in.activeOrder = summaryOf(trip);
    panel->setInput(in);
    EXPECT_EQ(shownLabel(panel, "gpsActiveOrderTripNumber"), u"WO-2026-0042"_s);
    EXPECT_EQ(shown(panel, "gpsActiveOrderCustomer"), nullptr);
    EXPECT_EQ(shownLabel(panel, "gpsNextStopTitle"), u"Metro Cash & Carry"_s);
    EXPECT_EQ(shownLabel(panel, "gpsNextStopLocation"), u"Pinned location: 42.69000, 23.32000"_s);
    EXPECT_EQ(shownLabel(panel, "gpsActiveOrderOthers"), u"+3 other active order(s)"_s);
    // A click on the next stop asks for the work order to be edited.
    QTest::mouseClick(shown(panel, "gps-active-order-next-stop"), Qt::LeftButton);
    EXPECT_EQ(edited.size(), 1);
    saveThemedPictures(host.window.get(), u"gps-vehicle-inspector-eurowag-order"_s);
    // The basis badge keeps to its 220 px and still shows all of its text, either basis, in
    // both languages: the Bulgarian "completed stops" is a pixel wider than one line of it.
    for (const bool inferred : {false, true}) {
        in.activeOrder->inferred = inferred;
        panel->setInput(in);
        // The badge is measured again after each switch of theme and language, once the events
        // have let the new text take its place. A failed ASSERT inside the lambda leaves just this
        // round and not the whole test.
        inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
            SCOPED_TRACE(suffix.toStdString() + (inferred ? " inferred" : " completed stops"));
            QCoreApplication::processEvents();
            QWidget* basis = shown(panel, "gpsActiveOrderBasis");
            ASSERT_NE(basis, nullptr);
            EXPECT_LE(basis->width(), 220);
            expectTextWhole(shown<QLabel>(basis, "gpsPanelBadgeText"));
        });
    }
    // Puts the basis back before the input is copied into the wide host.
    in.activeOrder->inferred = false;
    panel->setInput(in);

    // Wide, every stop done: "Heading to Completed", "-" as next stop, a full bar.
    InspectorHost wide(560, in);
    ActiveWorkOrderSummary done = summaryOf(activeTrip());
    done.nextStop.reset();
    done.stage = GpsActiveOrderStage::completed;
    done.completedStops = 4;
    done.otherActiveOrders = 0;
    in.activeOrder = done;
    wide.inspector->setInput(in);
    EXPECT_EQ(shownLabel(wide.inspector, "gps-command-order-progress-stage"), u"Heading to Completed"_s);
    EXPECT_EQ(shownLabel(wide.inspector, "gps-command-order-progress-value"), u"4/4"_s);
    EXPECT_EQ(shownLabel(wide.inspector, "gpsNextStopTitle"), u"-"_s);
    EXPECT_EQ(shownLabel(wide.inspector, "gpsActiveOrderCustomer"), u"ACME Logistics"_s);
    EXPECT_EQ(shownLabel(wide.inspector, "gpsCommandOrderAddress"), u"Varna, Port West"_s);
    // A full bar stands at 1000, so four of four stops give 1000.
    EXPECT_EQ(shown<QProgressBar>(wide.inspector, "gps-command-order-progress-bar")->value(), 1000);
    // An order without stops must not divide by zero: it reads "0/0" with the bar at 0, even
    // though its stage is still completed.
    done.totalStops = 0;
    done.completedStops = 0;
    in.activeOrder = done;
    wide.inspector->setInput(in);
    EXPECT_EQ(shownLabel(wide.inspector, "gps-command-order-progress-value"), u"0/0"_s);
    EXPECT_EQ(shown<QProgressBar>(wide.inspector, "gps-command-order-progress-bar")->value(), 0);
    saveThemedPictures(wide.window.get(), u"gps-vehicle-inspector-eurowag-560"_s);
}

TEST(GpsVehicleInspector, DriverAndTelemetrySectionsSayWhatTheProviderReported)
{
    GpsVehicle bare = rangeGpsTruck();
    // Without telemetry the fuel row and the alerts badge are left out, but the row for today
    // stays and shows a dash.
    bare.telemetry.reset();
    GpsVehicleInspectorInput in = inputFor(bare);
    InspectorHost host(480, in, Language::bulgarian);
    GpsVehicleInspector* panel = host.inspector;
    EXPECT_EQ(shownLabel(panel, "gpsDriverSectionNote"), u"Няма отчетен шофьор от RangeGPS."_s);
    EXPECT_EQ(shown(panel, "gps-telemetry-fuel"), nullptr);
    EXPECT_EQ(shown(panel, "gps-active-alerts-tooltip"), nullptr);
    ASSERT_NE(shown(panel, "gps-telemetry-today"), nullptr);
    EXPECT_EQ(shownLabel(shown(panel, "gps-telemetry-today"), "gpsTelemetryRowValue"), u"-"_s);

    // Drivers without tachograph data: the first non-blank name and the no-activity line.
    GpsVehicle named = advanceGpsTruck();
    GpsVehicleTelemetry telemetry;
    GpsDriverTachoState blank = GpsDriverTachoState::empty();
    blank.driverName = u"  "_s;
    GpsDriverTachoState padded = GpsDriverTachoState::empty();
    padded.driverName = u"  Petar  "_s;
    // The blank name comes first on purpose: taking simply the first driver would show nothing.
    // The second name also has blanks around it, and the label must read "Petar" without them.
    telemetry.drivers = {blank, padded};
    // The country is present but its code is empty, which has to hide the row just as a missing
    // country would.
    telemetry.country = GpsVehicleCountry{QString()};
    named.telemetry = telemetry;
    in.vehicle = named;
    // Whole kilometres are shown, so 1234.4 reads "1 234".
    in.distanceTodayKm = 1234.4;
    panel->setInput(in);
    EXPECT_EQ(shownLabel(panel, "gpsDriverNameLabel"), u"Petar"_s);
    EXPECT_EQ(shownLabel(panel, "gpsDriverSectionNote"), u"Няма отчетена тахографска активност от AdvanceGPS."_s);
    EXPECT_EQ(shownLabel(shown(panel, "gps-telemetry-today"), "gpsTelemetryRowValue"), u"1 234 км"_s);
    EXPECT_EQ(shown(panel, "gps-telemetry-country"), nullptr);

    // RangeGPS with telemetry: fuel, percent, odometer, country and the alerts badge.
    in.vehicle = rangeGpsTruck();
    // 75 minutes are one hour and 15, which the work chip shows as "1:15".
    in.drivingMinutes = 75;
    panel->setInput(in);
    EXPECT_EQ(shownLabel(shown(panel, "gps-telemetry-fuel"), "gpsTelemetryRowValue"), u"1 234.6 л"_s);
    EXPECT_EQ(shownLabel(shown(panel, "gps-telemetry-fuel-percent"), "gpsTelemetryRowValue"), u"46%"_s);
    EXPECT_EQ(shownLabel(shown(panel, "gps-telemetry-odometer"), "gpsTelemetryRowValue"), u"1 234 568 км"_s);
    EXPECT_EQ(shownLabel(shown(panel, "gps-telemetry-country"), "gpsTelemetryRowValue"), u"BG"_s);
    QWidget* alerts = shown(panel, "gps-active-alerts-tooltip");
    ASSERT_NE(alerts, nullptr);
    EXPECT_EQ(shownLabel(alerts, "gpsPanelBadgeText"), u"Сигнали (2)"_s);
    EXPECT_TRUE(alerts->toolTip().contains(u"Проверка на двигателя"_s));
    EXPECT_TRUE(alerts->toolTip().contains(u"Ръчна спирачка"_s));
    // Compares the positions of the two texts, so the engine warning has to stand before the
    // handbrake. The two checks above make sure that both were found; otherwise a position of -1
    // could pass here.
    EXPECT_LT(alerts->toolTip().indexOf(u"Проверка на двигателя"_s), alerts->toolTip().indexOf(u"Ръчна спирачка"_s));
    // The work chip of the tachograph card takes the GPS driving minutes.
    EXPECT_EQ(shownLabel(shown(panel, "gps-tacho-activity-work"), "gpsTachoActivityValue"), u"1:15"_s);
    saveThemedPictures(host.window.get(), u"gps-vehicle-inspector-rangegps-sections"_s);
}

} // namespace
} // namespace quorvane::testing
