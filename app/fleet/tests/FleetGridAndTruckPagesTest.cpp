// The fleet's card grid, maintenance alerts and truck page on the offscreen platform against the
// real local backend, driven by object name: a card per vehicle opening its page, cards made only
// for the rows in view; the alerts opened from both screens and pull to refresh; availability,
// defects and repairs on the truck page and the overview. The grid, the alerts and the pages are
// pictured in both themes and both languages.

#include "core/ui/CompactPageScaffold.h"
#include "core/ui/MessageHost.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/FleetMaintenanceAlertsDialog.h"
#include "fleet/ui/FleetVehicleGrid.h"
#include "testing/TestSupport.h"

#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

// The default full-service plan falls due every 25,000 km: 30,000 km is overdue, 24,800 km due.
Truck truckAt(TrucksRepository& trucks, const QString& plate, double km)
{
    VehicleValues values;
    values.plateNumber = plate;
    values.make = u"Volvo"_qs;
    values.model = u"FH"_qs;
    values.mileage = km;
    return runTask(trucks.createTruck(values));
}

TEST_F(FleetScreensTest, TheGridShowsACardPerVehicleAndOpensItsPage)
{
    const Truck fine = truckAt(trucks(), u"AA 1"_qs, 1000);
    truckAt(trucks(), u"KX 2"_qs, 30000);
    runTask(trucks().createTruck(vehicle(u"EE 5"_qs, u"trailer"_qs)));
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    account().set(fleetVehicleLayoutProvider, FleetVehicleLayout::grid);
    const auto card = [](QWidget* page, const char* plate) {
        return page->findChild<FleetVehicleCard*>(u"fleetVehicleCard_"_qs + QString::fromLatin1(plate));
    };
    const auto ready = [&](QWidget* page) {
        FleetVehicleCard* overdue = card(page, "KX 2");
        return page->findChildren<FleetVehicleCard*>().size() == 3 && overdue
            && overdue->findChild<QLabel*>(u"maintenance-alert"_qs) != nullptr;
    };
    picture(u"fleet-grid"_qs, [&] { return new FleetScreenHost(context()); }, ready);
    // In Bulgarian a card's lines are whole or cut with an ellipsis, never cut at the card's edge.
    {
        auto* bulgarian = show(new FleetScreenHost(context()), false, Language::bulgarian);
        ASSERT_TRUE(eventually([&] { return ready(bulgarian); }));
        EXPECT_TRUE(untilStill(window.get()));
        testing::expectLabelsWhole(card(bulgarian, "KX 2"));
    }

    auto* host = show(new FleetScreenHost(context()));
    ASSERT_TRUE(eventually([&] { return ready(host); }));
    FleetVehicleCard* overdue = card(host, "KX 2");
    EXPECT_TRUE(child<QLabel>(overdue, "fleetCardWarningLine")->text().startsWith(u"Full Service: Overdue by 5000 km"_qs))
        << child<QLabel>(overdue, "fleetCardWarningLine")->text().toStdString();
    EXPECT_EQ(child<QLabel>(overdue, "fleetCardMileage")->text(), u"30000 km"_qs);
    EXPECT_NE(card(host, "AA 1")->findChild<QLabel*>(u"maintenance-ok"_qs), nullptr);
    FleetVehicleCard* trailer = card(host, "EE 5");
    EXPECT_NE(trailer->findChild<QLabel*>(u"fleetCardNeedsData"_qs), nullptr);
    EXPECT_EQ(trailer->findChild<QToolButton*>(), nullptr) << "no driver button on a trailer";
    EXPECT_NE(overdue->findChild<QToolButton*>(), nullptr);
    EXPECT_EQ(card(host, "AA 1")->height(), 295);

    QTest::mouseClick(card(host, "AA 1"), Qt::LeftButton, {}, QPoint(40, 200));
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + fine.id);

    // The search narrows the cards as it narrows the table (letters no id holds); the switch goes
    // back to the table.
    account().set(fleetSearchQueryProvider, u"KX"_qs);
    EXPECT_TRUE(eventually([&] { return host->findChildren<FleetVehicleCard*>().size() == 1; }));
    QTest::mouseClick(child<QAbstractButton>(host, "fleetLayoutTable"), Qt::LeftButton);
    EXPECT_EQ(account().read(fleetVehicleLayoutProvider), FleetVehicleLayout::table);
    EXPECT_TRUE(eventually([&] { return host->findChild<GenericTable*>(u"truck_table"_qs)->isVisible(); }));
}

TEST_F(FleetScreensTest, TheGridMakesCardsOnlyForTheRowsInView)
{
    QList<Truck> many;
    for (int i = 0; i < 500; ++i) {
        Truck truck;
        truck.id = QString::number(i);
        truck.plateNumber = u"KX %1"_qs.arg(i);
        truck.vehicleType = u"trailer"_qs;
        many.append(truck);
    }
    auto* grid = show(new FleetVehicleGrid(nullptr, nullptr), false, Language::english, QSize(860, 700));
    grid->setVehicles(many, FleetListInputs{}, testing::systemClock());
    ASSERT_TRUE(eventually([&] { return grid->cardCount() > 0; }));
    EXPECT_EQ(grid->vehicleCount(), 500);
    EXPECT_LE(grid->cardCount(), 15) << "three columns, the rows in view and one more";
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_NE(grid->findChild<FleetVehicleCard*>(u"fleetVehicleCard_KX 499"_qs), nullptr);
    EXPECT_LE(grid->cardCount(), 15);
    EXPECT_EQ(grid->widget()->minimumHeight(), 167 * 295 + 166 * 12) << "the canvas is as tall as every row";
}

TEST_F(FleetScreensTest, MaintenanceAlertsOpenFromBothScreensAndPullToRefreshReadsAgain)
{
    truckAt(trucks(), u"AA 1"_qs, 1000);
    const Truck overdue = truckAt(trucks(), u"BB 2"_qs, 30000);
    const Truck due = truckAt(trucks(), u"CC 3"_qs, 24800);
    const auto listed = [](QWidget* root) {
        return root && root->findChild<QWidget*>(u"fleetAlertTruck_BB_2"_qs) && root->findChild<QWidget*>(u"fleetAlertTruck_CC_3"_qs);
    };
    // The change feed has the service rows read once more after it subscribed, which shows the
    // busy bar meanwhile: the pictures wait until that reading is done.
    const auto readAgain = [&] {
        return account().read(fleetChangesProvider) > 0 && account().read(fleetMaintenanceOverviewProvider).hasValue();
    };

    // The wide screen's dialog, pictured on its own.
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto* screen = show(new FleetManagementScreen(context()), dark, language);
            QTest::mouseClick(child<QAbstractButton>(screen, "fleetMaintenanceAlerts"), Qt::LeftButton);
            QDialog* dialog = nullptr;
            ASSERT_TRUE(eventually([&] {
                dialog = window->findChild<QDialog*>(u"fleetAlertsDialog"_qs);
                return listed(dialog) && readAgain();
            }));
            EXPECT_TRUE(untilStill(dialog));
            EXPECT_TRUE(dialog->grab().save(QDir(screenshotDir()).filePath(QStringLiteral("fleet-alerts-dialog-%1-%2.png")
                                                                                .arg(dark ? u"dark"_qs : u"light"_qs,
                                                                                    language == Language::english ? u"en"_qs : u"bg"_qs))));
            dialog->reject();
        }
    }
    auto* screen = show(new FleetManagementScreen(context()));
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetMaintenanceAlerts"), Qt::LeftButton);
    QPointer<QDialog> dialog;
    ASSERT_TRUE(eventually([&] {
        dialog = window->findChild<QDialog*>(u"fleetAlertsDialog"_qs);
        return listed(dialog);
    }));
    EXPECT_EQ(dialog->width(), 440);
    EXPECT_EQ(dialog->findChild<QWidget*>(u"fleetAlertTruck_AA_1"_qs), nullptr) << "a truck with nothing due is not an entry";
    QTest::mouseClick(dialog->findChild<QWidget*>(u"fleetAlertTruck_BB_2"_qs), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return dialog.isNull() || !dialog->isVisible(); }));
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + overdue.id + u"?section=history"_qs);

    // The narrow screen: the badge counts the trucks that need attention; the page fills the window.
    const auto badge = [](QWidget* page) {
        auto* label = page->findChild<QLabel*>(u"fleetCompactAlertsBadge"_qs);
        return label && label->isVisible() && label->text() == u"2";
    };
    picture(u"fleet-alerts-page"_qs,
        [&] {
            auto* host = new FleetScreenHost(context());
            return host;
        },
        [&](QWidget* page) {
            auto* host = qobject_cast<FleetScreenHost*>(page);
            if (!host || !qobject_cast<CompactFleetScreen*>(host->current()) || !badge(host))
                return false;
            if (!window->findChild<QDialog*>(u"fleetAlertsPage"_qs))
                child<QAbstractButton>(host, "fleetCompactAlerts")->click();
            return listed(window->findChild<QDialog*>(u"fleetAlertsPage"_qs)) && readAgain();
        },
        QSize(420, 760));
    auto* host = show(new FleetScreenHost(context()), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return qobject_cast<CompactFleetScreen*>(host->current()) && badge(host); }));
    auto* compact = qobject_cast<CompactFleetScreen*>(host->current());
    QTest::mouseClick(child<QAbstractButton>(compact, "fleetCompactAlerts"), Qt::LeftButton);
    QPointer<QDialog> page;
    ASSERT_TRUE(eventually([&] {
        page = window->findChild<QDialog*>(u"fleetAlertsPage"_qs);
        return listed(page);
    }));
    EXPECT_EQ(page->size(), window->size());
    QTest::mouseClick(page->findChild<QWidget*>(u"fleetAlertTruck_CC_3"_qs), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return page.isNull() || !page->isVisible(); }));
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + due.id);

    // Pull to refresh reads the vehicles and the maintenance rows again, but not on the overview.
    int reads = 0;
    const auto counting = account().listen(fleetMaintenanceRowsProvider, [&] { ++reads; });
    account().set(fleetSectionProvider, FleetSection::overview);
    runTask(compact->pullToRefresh());
    EXPECT_EQ(reads, 0);
    account().set(fleetSectionProvider, FleetSection::vehicles);
    QSignalSpy finished(compact->scaffold(), &CompactPageScaffold::refreshFinished);
    ASSERT_TRUE(compact->scaffold()->triggerRefresh());
    ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
    EXPECT_GE(reads, 1);
    EXPECT_FALSE(account().read(fleetTrucksStreamProvider).isLoading()) << "it ends with the next vehicle list";
}

// The narrow screen's alerts page is a dialog laid into the window over the whole page: it fills
// it to its corners, which are not the rounded ones of a floating dialog with the page under it
// showing through, in both themes (the pictures are the "fleet-alerts-page" ones above).
TEST_F(FleetScreensTest, TheAlertsPageLaidIntoTheWindowShowsNothingOfThePageUnderItInItsCorners)
{
    truckAt(trucks(), u"BB 2"_qs, 30000);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto* host = show(new FleetScreenHost(context()), dark, Language::english, QSize(420, 760));
        ASSERT_TRUE(eventually([&] { return qobject_cast<CompactFleetScreen*>(host->current()) != nullptr; }));
        // The page under it in a colour of its own, so that what shows through is seen.
        const QColor under(0xff, 0x00, 0x00);
        host->setStyleSheet(u"* { background: %1; }"_qs.arg(under.name()));
        QTest::mouseClick(child<QAbstractButton>(host->current(), "fleetCompactAlerts"), Qt::LeftButton);
        QPointer<QDialog> page;
        ASSERT_TRUE(eventually([&] {
            page = window->findChild<QDialog*>(u"fleetAlertsPage"_qs);
            return page && page->isVisible() && page->findChild<QWidget*>(u"fleetAlertTruck_BB_2"_qs);
        }));
        ASSERT_EQ(page->geometry(), window->rect());
        const QImage shown = window->grab().toImage();
        const QColor surface = (dark ? buildDarkTheme() : buildLightTheme()).scheme.surface;
        const int w = shown.width() - 1;
        const int h = shown.height() - 1;
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // The top corners are the page's title bar, the bottom ones the alerts card's frame.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(2, 2), QPoint(w, 0), QPoint(w - 2, 2), QPoint(0, h), QPoint(2, h - 2),
                 QPoint(w, h), QPoint(w - 2, h - 2)}) {
            const QColor at = shown.pixelColor(corner);
            EXPECT_GT(distance(at, under), 60) << "(" << corner.x() << ", " << corner.y() << ") shows the page under it";
            if (corner.y() < 10) {
                EXPECT_LE(distance(at, surface), 6) << "(" << corner.x() << ", " << corner.y() << ") shows " << at.name().toStdString()
                                                    << " on the page's " << surface.name().toStdString();
            }
        }
        page->reject();
        ASSERT_TRUE(eventually([&] { return page.isNull() || !page->isVisible(); }));
    }
}

TEST_F(FleetScreensTest, TheTruckPageAndTheOverviewShowAvailabilityDefectsAndRepairs)
{
    const Truck broken = runTask(trucks().createTruck(vehicle(u"CB 7001 AB"_qs)));
    // A vehicle whose availability was never moved: it is available.
    const Truck fresh = runTask(trucks().createTruck(vehicle(u"CB 7002 AB"_qs)));
    const nlohmann::json ids = nlohmann::json::array({companyId.toStdString(), broken.id.toStdString()});
    seed.exec(u"insert into public.fleet_vehicle_states (company_id, truck_id, state, reason) values ($1, $2, 'out_of_service', 'Gearbox')"_qs, ids);
    // A driver reported the defect with a photo of the truck's documents and one that is gone since.
    TruckDocumentValues photoValues;
    photoValues.title = u"Leak photo"_qs;
    const TruckDocument photo = runTask(account().read(truckDocumentEditorProvider)
            .create(broken.id, photoValues, PickedDocumentFile{u"leak.jpg"_qs, QByteArray("\xff\xd8\xff leak")}));
    seed.exec(u"insert into public.fleet_defects (company_id, truck_id, summary, severity, document_ids, source_report_id) "
              "values ($1, $2, 'Oil leak', 'critical', array[$3::uuid, gen_random_uuid()], gen_random_uuid())"_qs,
        nlohmann::json::array({companyId.toStdString(), broken.id.toStdString(), photo.id.toStdString()}));
    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description, requires_approval, estimated_cost) "
              "values ($1, $2, 'Gearbox overhaul', true, 1250)"_qs, ids);
    seed.exec(u"insert into public.fleet_inspections (company_id, truck_id, passed, note, document_ids, performed_at) "
              "values ($1, $2, false, 'Brakes worn', array[$3::uuid], timestamptz '2025-03-05 08:30:00+00')"_qs,
        nlohmann::json::array({companyId.toStdString(), broken.id.toStdString(), photo.id.toStdString()}));
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    // The reads of active documents: the company's (none: the lines read only their truck's) and
    // the truck's (not the writes).
    const auto documentReads = [&](bool ofTheTruck) {
        int reads = 0;
        for (const QUrl& url : requests->urls) {
            const QString query = url.query();
            reads += url.path().endsWith(u"/truck_documents"_qs) && query.contains(u"is_active=eq.true"_qs)
                    && query.contains(u"truck_id=eq."_qs + broken.id) == ofTheTruck
                ? 1
                : 0;
        }
        return reads;
    };
    const auto evidenceLines = [](QWidget* page) {
        int lines = 0;
        for (QWidget* line : page->findChildren<QWidget*>(u"fleetPhotosAndDocuments"_qs))
            lines += line->isVisible() && line->findChild<QPushButton*>() ? 1 : 0;
        return lines;
    };
    requests->urls.clear();

    picture(u"truck-availability"_qs, [&] { return new TruckDetailsScreen(context(), broken.id); },
        [&](QWidget* page) { return evidenceLines(page) == 2; });
    auto* page = show(new TruckDetailsScreen(context(), broken.id));
    ASSERT_TRUE(eventually([&] { return evidenceLines(page) == 2; })) << "the inspection's line and the defect's";
    EXPECT_EQ(documentReads(true), 1) << "the truck's two lines share one read";
    EXPECT_EQ(documentReads(false), 0) << "no line reads the company's documents";
    EXPECT_EQ(child<QLabel>(page, "truckAvailabilityState")->text(), u"⚙ Out of service"_qs);
    EXPECT_EQ(child<QLabel>(page, "truckAvailabilityDefect")->text(), u"Critical · blocks dispatch · Oil leak\nReported by driver"_qs);
    EXPECT_EQ(child<QLabel>(page, "truckAvailabilityRepair")->text(), u"Planned · Gearbox overhaul"_qs);
    EXPECT_TRUE(child<QLabel>(page, "truckAvailabilityInspection")->text().startsWith(u"Safety inspection: Failed · repair required"_qs));
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"Awaiting budget approval"_qs));
    EXPECT_TRUE(texts.contains(u"Estimated Cost: €1250.00"_qs));
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"fleetEvidenceDocument_"_qs + photo.id) != nullptr; }));
    EXPECT_EQ(child<QPushButton>(page, ("fleetEvidenceDocument_" + photo.id.toStdString()).c_str())->text(), u"Leak photo"_qs);
    EXPECT_TRUE(page->findChild<QLabel*>(u"fleetEvidenceUnavailable"_qs) != nullptr) << "the second document cannot be found";
    // The evidence opens as the company's file in the document cache, with the system's
    // application; when none takes it, the one message shows.
    const auto openEvidence = [&] {
        QTest::mouseClick(child<QPushButton>(page, ("fleetEvidenceDocument_" + photo.id.toStdString()).c_str()), Qt::LeftButton);
    };
    openEvidence();
    ASSERT_TRUE(eventually([&] { return opener->openedFiles.size() == 1; }));
    EXPECT_TRUE(opener->opened.isEmpty()) << "no address leaves the application";
    QFile cached(opener->openedFiles[0]);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), QByteArray("\xff\xd8\xff leak"));
    EXPECT_TRUE(opener->openedFiles[0].startsWith(account().read(documentCacheProvider).cacheRoot() + u'/'))
        << "the owner-only document cache, not a shared folder";
    opener->fileOpens = false;
    openEvidence();
    ASSERT_TRUE(eventually([&] { return messages->currentText() == u"Could not open this record or action. Please try again."_qs; }));
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::error);
    EXPECT_EQ(opener->openedFiles.size(), 2);
    opener->fileOpens = true;

    // A document saved through the editor is read again, once, and both lines show it.
    photoValues.title = u"Leak photo, left side"_qs;
    runTask(account().read(truckDocumentEditorProvider).update(photo, photoValues, std::nullopt));
    const auto renamed = [&] {
        int shown = 0;
        for (QPushButton* button : page->findChildren<QPushButton*>(u"fleetEvidenceDocument_"_qs + photo.id))
            shown += button->isVisible() && button->text() == u"Leak photo, left side"_qs ? 1 : 0;
        return shown;
    };
    EXPECT_TRUE(eventually([&] { return renamed() == 2; })) << renamed();
    EXPECT_EQ(documentReads(true), 2);
    EXPECT_EQ(documentReads(false), 0);

    account().set(fleetSectionProvider, FleetSection::overview);
    picture(u"fleet-overview"_qs, [&] { return new FleetManagementScreen(context()); },
        [](QWidget* screen) { return screen->findChild<QLabel*>(u"fleetNeedsAttention"_qs) != nullptr; });
    auto* screen = show(new FleetManagementScreen(context()));
    ASSERT_TRUE(eventually([&] { return screen->findChild<QLabel*>(u"fleetNeedsAttention"_qs) != nullptr; }));
    EXPECT_EQ(child<QLabel>(screen, "fleetAvailabilityCounts")->text(),
        u"Available: 1   ·   In workshop: 0   ·   Out of service: 1   ·   Unavailable: 0   ·   Open defects: 1   ·   "
         "Repair jobs: 1   ·   No recorded inspection: 1"_qs);
    const auto tiles = [&] {
        int shown = 0;
        for (QPushButton* tile : screen->findChildren<QPushButton*>(u"fleetAttentionItem"_qs))
            shown += tile->isVisible() ? 1 : 0; // replaced ones wait for their deferred deletion
        return shown;
    };
    EXPECT_TRUE(eventually([&] { return tiles() == 3; })) << tiles();

    auto* freshPage = show(new TruckDetailsScreen(context(), fresh.id));
    ASSERT_TRUE(eventually([&] { return freshPage->findChild<QLabel*>(u"truckAvailabilityState"_qs) != nullptr; }));
    EXPECT_EQ(child<QLabel>(freshPage, "truckAvailabilityState")->text(), u"✔ Available"_qs);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
