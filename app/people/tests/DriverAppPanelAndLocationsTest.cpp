// The work order's driver panel and the driver locations against seeded driver-app rows on the
// local backend, driven by object name: the panel with its stop unlocks, arrival areas and
// contacts, and the locations dialog with its map over the fake tile server, its cards and
// selection; pictures of each in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/TileMapWidget.h"
#include "people/DriverAppProviders.h"
#include "people/data/WorkOrderDriverStatus.h"
#include "people/tests/DriverAppScreensFixture.h"
#include "people/ui/DriverLocationsDialog.h"
#include "people/ui/DriverLocationsViews.h"
#include "people/ui/WorkOrderDriverPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <utility>
#include <vector>

namespace quorvane {
namespace {

using testing::DriverAppScreensTest;
using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyShown;
using testing::runTask;
using testing::visibleWidget;

// Drives the driver panel and the locations dialog as a dispatcher would, finding widgets by
// object name, clicking them and waiting until the screen shows the backend's answer. An action
// runs from the widget to the backend and back into refreshed texts, and saved contacts are also
// read from the tables. Loading is asynchronous, so a check that depends on it waits with
// eventually(). Both tests end by making the backend fail on purpose to reach the retry button.
// Each step starts from the state the previous one left, so they cannot be reordered.
TEST_F(DriverAppScreensTest, DriverPanelStopsUnlockArrivalAreaAndContacts)
{
    auto* panel = place(new WorkOrderDriverPanel(context(), rows.tripId, window.get()));
    // The title appears only once the status has loaded, so waiting for it makes the direct
    // comparisons below valid.
    ASSERT_TRUE(eventually([&] { return !texts(panel, "driverPanelTitle").isEmpty(); }));
    EXPECT_EQ(texts(panel, "driverPanelTitle"), QStringList{u"Driver app · Ivan Driverov"_qs});
    EXPECT_EQ(texts(panel, "driverPanelVersion"), QStringList{u"V2"_qs});
    EXPECT_TRUE(texts(panel, "driverPanelSync").first().startsWith(u"Last driver sync: "_qs));
    EXPECT_EQ(texts(panel, "driverPanelRoute"), QStringList{u"Route fetched · acknowledgement pending"_qs});
    // Only the confirmed stop 2 has a status line. Stops 1 and 3 are still locked, and they are
    // the ones that offer an arrival area and an unlock button.
    EXPECT_EQ(texts(panel, "driverPanelStopLine"), QStringList{u"Stop 2 · Stop confirmed by the server"_qs});
    EXPECT_EQ(texts(panel, "driverPanelUnlockCount"), QStringList{u"2 stop unlock requests"_qs});
    QStringList areas;
    for (QPushButton* b : buttons(panel, "driverArrivalAreaButton"))
        areas.append(b->text());
    EXPECT_EQ(areas, (QStringList{u"Stop 1 · Arrival area (metres): 2000"_qs, u"Stop 3 · Arrival area (metres): 750"_qs}));
    QStringList unlocks;
    for (QPushButton* b : buttons(panel, "driverUnlockStopButton"))
        unlocks.append(b->text());
    EXPECT_EQ(unlocks, (QStringList{u"Unlock stop 1"_qs, u"Unlock stop 3"_qs}));
    // The ready check asks only for some title, not for its English text, because the pictures are
    // taken in both languages.
    pictures(u"driver-panel"_qs, window.get(), [&] { return !texts(panel, "driverPanelTitle").isEmpty(); });

    // Unlocking stop 1 with a reason.
    click(buttons(panel, "driverUnlockStopButton").first());
    QDialog* unlock = eventuallyShown<QDialog>(u"unlockStopDialog"_qs);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(child<QLabel>(unlock, "reasonDialogTitle")->text(), u"Unlock stop 1"_qs);
    // Four letters after trimming, which the backend refuses as well. The dialog must stay open so
    // that the reason can be corrected in place.
    child<QPlainTextEdit>(unlock, "reasonField")->setPlainText(u" Gate "_qs);
    click(child<QPushButton>(unlock, "reasonAccept"));
    // Lets pending events run first; otherwise a dialog about to close could still count as
    // visible.
    QCoreApplication::processEvents();
    EXPECT_TRUE(unlock->isVisible());
    child<QPlainTextEdit>(unlock, "reasonField")->setPlainText(u"Gate code given by phone"_qs);
    click(child<QPushButton>(unlock, "reasonAccept"));
    ASSERT_TRUE(eventually([&] { return message() == u"Stop 1 unlocked."_qs; }));
    // The count goes from two to one because unlocking also answers the driver's request for that
    // stop. The panel has to reload to show it.
    ASSERT_TRUE(eventually([&] { return texts(panel, "driverPanelUnlockCount") == QStringList{u"1 stop unlock request"_qs}; }));
    EXPECT_EQ(texts(panel, "driverPanelStopLine"),
        (QStringList{u"Stop 1 · Arrival confirmed by the server"_qs, u"Stop 2 · Stop confirmed by the server"_qs}));

    // The arrival area of stop 3: 50 to 5,000 m.
    ASSERT_EQ(buttons(panel, "driverArrivalAreaButton").size(), 1);
    // Looks the button up again on each call, since a reload of the panel may have replaced it.
    const auto openArea = [&] { click(buttons(panel, "driverArrivalAreaButton").first()); };
    // The pictures open the dialog for themselves, so it is opened once more below for the actual
    // test.
    dialogPictures(u"driver-panel-arrival-area"_qs, window.get(), "arrivalAreaDialog", openArea);
    openArea();
    QDialog* area = eventuallyShown<QDialog>(u"arrivalAreaDialog"_qs);
    ASSERT_NE(area, nullptr);
    auto* field = child<QLineEdit>(area, "arrivalAreaField");
    auto* save = child<QPushButton>(area, "arrivalAreaSave");
    EXPECT_EQ(field->text(), u"750"_qs);
    // The field applies the backend's limits before anything is sent: 49 and 5001 disable saving,
    // 50 and 5000 allow it. Empty text and text with a letter are no number and disable it too.
    for (const auto& [text, enabled] : std::vector<std::pair<QString, bool>>{{u"49"_qs, false}, {u"5001"_qs, false},
             {u""_qs, false}, {u"12a"_qs, false}, {u"50"_qs, true}, {u"5000"_qs, true}}) {
        field->setText(text);
        EXPECT_EQ(save->isEnabled(), enabled) << text.toStdString();
    }
    field->setText(u"1200"_qs);
    click(save);
    // The button carries the radius in its text, so the new 1200 shows that the panel has read the
    // saved value back.
    ASSERT_TRUE(eventually([&] {
        const auto list = buttons(panel, "driverArrivalAreaButton");
        return list.size() == 1 && list.first()->text() == u"Stop 3 · Arrival area (metres): 1200"_qs;
    }));

    // Contacts: switching the stop drops what was typed for the previous one.
    const auto openContacts = [&] { click(buttons(panel, "driverContactsButton").first()); };
    // Used twice, once for the pictures and once for the real save. It types a number for the
    // first stop, moves to index 2, which is stop 3, and expects an empty field there. The picker
    // offers all three stops, including those without an arrival area button.
    const auto typeContacts = [](QDialog* contacts) {
        child<QLineEdit>(contacts, "dispatchPhoneField")->setText(u" +359 2 987 654 "_qs);
        auto* picker = child<QComboBox>(contacts, "contactStopPicker");
        EXPECT_EQ(picker->count(), 3);
        child<QLineEdit>(contacts, "stopPhoneField")->setText(u"+359 888 1"_qs);
        picker->setCurrentIndex(2);
        EXPECT_EQ(child<QLineEdit>(contacts, "stopPhoneField")->text(), QString());
        child<QLineEdit>(contacts, "stopPhoneField")->setText(u"+40 721 000 000"_qs);
    };
    // The fields are filled in for the pictures and the dialog is then dismissed. The missing row
    // afterwards proves that the contacts found later come from the save button.
    dialogPictures(u"driver-panel-contacts"_qs, window.get(), "driverContactsDialog", openContacts, typeContacts);
    EXPECT_FALSE(stored(u"select dispatch_phone from public.driver_trip_contacts where trip_id = $1"_qs, rows.tripId).has_value())
        << "a cancelled dialog saves nothing";
    openContacts();
    QDialog* contacts = eventuallyShown<QDialog>(u"driverContactsDialog"_qs);
    ASSERT_NE(contacts, nullptr);
    typeContacts(contacts);
    click(child<QPushButton>(contacts, "driverContactsSave"));
    ASSERT_TRUE(eventually([&] { return visibleWidget<QDialog>(u"driverContactsDialog"_qs) == nullptr; }));
    ASSERT_TRUE(eventually([&] { return stored(u"select dispatch_phone from public.driver_trip_contacts where trip_id = $1"_qs,
                                    rows.tripId).has_value(); }));
    // The dispatch phone lost its spaces, and the map holds stop-c alone: the number typed for the
    // first stop before switching was never saved.
    const DriverContacts saved = runTask(loadDriverContacts(*client, rows.tripId));
    EXPECT_EQ(saved.dispatchPhone, u"+359 2 987 654"_qs);
    EXPECT_EQ(saved.stopPhones, (QMap<QString, QString>{{u"stop-c"_qs, u"+40 721 000 000"_qs}}));

    // A failed load of the status offers a retry.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/driver_assignments"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 10}});
    // The fault is in place before the reload is forced. It covers ten requests, which leaves room
    // for repeated reads, and the wait is longer than usual for the same reason.
    account->invalidate(workOrderDriverStatusProvider(rows.tripId));
    ASSERT_TRUE(eventually([&] { return buttons(panel, "driverPanelRetry").size() == 1; }, 20000));
    // Unused faults must go before the click, or the retry itself could fail.
    seed.clearFaults();
    click(buttons(panel, "driverPanelRetry").first());
    ASSERT_TRUE(eventually([&] { return !texts(panel, "driverPanelTitle").isEmpty(); }));
}

TEST_F(DriverAppScreensTest, LocationsDialogMapCardsAndSelection)
{
    // Adds a worker to the company and returns the new id. These workers have no account, which
    // decides who is still listed near the end of the test.
    const auto worker = [&](const char* name) {
        return *seed.value(u"insert into public.workers (company_id, name) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), name}));
    };
    const QString stale = worker("Stale Georgiev");
    const QString off = worker("Off Dimitrov");
    const QString waiting = worker("Waiting Kolev");
    // Ivan is the only one linked to an account, so he stays on the list after all location rows
    // are deleted.
    seed.exec(u"update public.workers set user_id = $2 where id = $1"_qs,
        nlohmann::json::array({rows.workerId.toStdString(),
            seed.createUser(testing::uniqueEmail(u"phone"_qs), testing::kTestPassword).toStdString()}));
    // One row for each status. Ivan's fix is a minute old; the second is two hours old, with no
    // accuracy or receipt time; the third has a good position but sharing is off; the fourth is
    // shared but its latitude of 91 lies beyond the limit of 90, so it counts as no position.
    seed.exec(u"insert into public.driver_locations (worker_id, company_id, enabled, latitude, longitude, accuracy_meters, "
              "captured_at, received_at) values "
              "($1, $5, true, 42.69770, 23.32190, 8.4, now() - interval '1 minute', now()), "
              "($2, $5, true, 42.14540, 24.74560, null, now() - interval '2 hours', null), "
              "($3, $5, false, 43.2, 27.9, 5, now(), now()), "
              "($4, $5, true, 91, 23, 5, now(), now())"_qs,
        nlohmann::json::array({rows.workerId.toStdString(), stale.toStdString(), off.toStdString(), waiting.toStdString(),
            companyId.toStdString()}));
    auto* button = place(new DriverLocationsButton(context(), window.get()));
    EXPECT_EQ(button->toolTip(), u"Driver locations"_qs);
    click(button);
    DriverLocationsDialog* dialog = eventuallyShown<DriverLocationsDialog>(u"driverLocationsDialog"_qs);
    ASSERT_NE(dialog, nullptr);
    const auto cards = [&] { return frames(dialog, "driverLocationCard"); };
    ASSERT_TRUE(eventually([&] { return cards().size() == 4; }));
    TileMapWidget* map = dialog->view()->map();
    EXPECT_TRUE(map->isVisible());
    // Four cards but two markers: the driver with sharing off and the one with the impossible
    // latitude are not drawn.
    EXPECT_EQ(map->markers().size(), 2);
    // The cards follow the workers' names (Ivan, Off, Stale, Waiting), not their status. The
    // clicks by index below rely on this order.
    EXPECT_EQ(texts(dialog, "driverLocationStatus"),
        (QStringList{u"Recent phone location"_qs, u"Sharing is off"_qs, u"Stale location — the phone has not supplied a recent fix"_qs,
            u"Sharing enabled — waiting for a phone location"_qs}));
    EXPECT_EQ(texts(dialog, "driverLocationCoordinates"), (QStringList{u"42.69770, 23.32190"_qs, u"42.14540, 24.74560"_qs}));
    // The 8.4 metres are shown as 8. The two unlocated rows also hold an accuracy of 5, which is
    // not shown without a position.
    EXPECT_EQ(texts(dialog, "driverLocationAccuracy"), QStringList{u"Estimated accuracy: 8 m"_qs});
    EXPECT_EQ(texts(dialog, "driverLocationReceived").size(), 1);
    EXPECT_GT(map->zoom(), 6) << "the camera fits both drivers";

    MapTileSource& tiles = app->read(mapTileSourceProvider);
    // A picture waits until no tile is loading or queued and at least one is cached, so the map is
    // not caught half drawn.
    pictures(u"driver-locations"_qs, dialog, [&] {
        return cards().size() == 4 && tiles.runningCount() == 0 && tiles.waitingCount() == 0 && tiles.cachedCount() > 0;
    });
    EXPECT_GT(tilesFake.tilesServed(), 0);

    // A card without a position does not react; a located one selects its driver at zoom 13.
    ASSERT_TRUE(eventually([&] { return cards().size() == 4; }));
    // Index 3 is the waiting driver, who has no place on the map to move to.
    click(cards()[3]);
    EXPECT_TRUE(dialog->view()->selectedWorkerId().isEmpty());
    ASSERT_TRUE(eventually([&] { return cards().size() == 4; }));
    // Index 2 is the stale driver. An old position can still be selected, and the map centres on
    // its latitude of 42.1454.
    click(cards()[2]);
    ASSERT_TRUE(eventually([&] { return dialog->view()->selectedWorkerId() == stale; }));
    EXPECT_EQ(map->zoom(), 13);
    EXPECT_NEAR(map->center().lat, 42.1454, 1e-6);
    // The cards are fetched again because the selection may rebuild them; the card and the map
    // marker must agree on the driver.
    ASSERT_TRUE(eventually([&] { return cards().size() == 4 && cards()[2]->property("selected").toBool(); }));
    EXPECT_EQ(map->selectedMarkerId(), stale);

    // No located driver: no map; an empty list: its text.
    seed.exec(u"delete from public.driver_locations where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    click(child<QToolButton>(dialog, "driverLocationsRefresh"));
    // Only Ivan remains, kept by his linked account. With no position left to draw, the map is
    // hidden, but the empty text must not appear while a card is shown.
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));
    EXPECT_FALSE(map->isVisible());
    EXPECT_TRUE(texts(dialog, "driverLocationsEmpty").isEmpty());
    // Removing the account link takes away the last reason to list anybody, and the empty text
    // appears.
    seed.exec(u"update public.workers set user_id = null where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    click(child<QToolButton>(dialog, "driverLocationsRefresh"));
    ASSERT_TRUE(eventually([&] { return texts(dialog, "driverLocationsEmpty") == QStringList{u"No driver has enabled location sharing yet."_qs}; }));

    // The locations come from a procedure called with POST, so the fault names that path. It fails
    // a single request, the one made by the next refresh.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/get_driver_live_locations"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    click(child<QToolButton>(dialog, "driverLocationsRefresh"));
    ASSERT_TRUE(eventually([&] { return child<QPushButton>(dialog, "driverLocationsRetry")->isVisible(); }));
    EXPECT_EQ(child<QPushButton>(dialog, "driverLocationsRetry")->text(), u"Location data unavailable. Retry"_qs);
}

} // namespace
} // namespace quorvane
