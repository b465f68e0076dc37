// One rebuild of the GPS dashboard with 2,000 live vehicles (two accounts, every vehicle reported
// twice by plate), 1,000 fleet trucks (500 of them linked) and 50 folders: one vehicle per plate,
// the dashboard filters, the vehicle-to-truck map, the sticky panel order, the folder sections; then the map repainting the 2,000 markers, against the 16 ms frame.
// Beside them a bare loop that hashes the same vehicles into 50 buckets, and a bare QPainter that
// draws 2,000 circles with labels. Run by hand:
//   build/app/gps/dashboard/tests/gps_dashboard_benchmark

#include "core/runtime/Clock.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/TileMapWidget.h"
#include "core/ui/WebMercator.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/GpsDashboardVehicles.h"
#include "gps/dashboard/LiveFleetMapView.h"
#include "gps/folders/GpsVehicleOrdering.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "testing/BenchTiming.h"
#include "testing/WaitUntil.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kVehicles = 2000;
constexpr int kFolders = 50;
constexpr int kRounds = 30;

QList<GpsVehicle> liveVehicles()
{
    QList<GpsVehicle> vehicles;
    for (int i = 0; i < kVehicles; ++i) {
        GpsVehicle v;
        v.id = QString::number(10000 + i % (kVehicles / 2));
        v.accountId = i < kVehicles / 2 ? QStringLiteral("acc-a") : QStringLiteral("acc-b");
        v.provider = GpsProvider::rangeGps;
        v.plate = QStringLiteral("CA %1 AB").arg(i % (kVehicles / 2), 4, 10, QLatin1Char('0'));
        v.name = QStringLiteral("Truck %1").arg(i);
        v.position = LatLng{42.0 + (i % 100) * 0.01, 23.0 + (i / 100) * 0.02};
        v.speed = double(i % 90);
        v.ignition = i % 3 != 0;
        v.lastReportAt = Instant::fromUtcMicros(qint64(1735689600 + i) * 1000000);
        vehicles.append(v);
    }
    return vehicles;
}

QList<GpsFolderWithVehicles> folders(const QList<GpsVehicle>& vehicles)
{
    QList<GpsFolderWithVehicles> groups;
    for (int f = 0; f < kFolders; ++f) {
        GpsFolderWithVehicles group;
        group.folder.id = QStringLiteral("folder-%1").arg(f);
        group.folder.name = QStringLiteral("Folder %1").arg(f);
        groups.append(group);
    }
    // Three vehicles of four in a folder, by key or (every tenth) by bare id.
    for (int i = 0; i < vehicles.size(); ++i)
        if (i % 4 != 3)
            groups[i % kFolders].vehicleKeys.append(i % 10 == 0 ? vehicles[i].id : gpsVehicleKey(vehicles[i]));
    return groups;
}

// 1,000 trucks of the vehicles' plates; the first 500 linked to their vehicle of account A.
QList<Truck> fleetTrucks()
{
    QList<Truck> trucks;
    for (int i = 0; i < kVehicles / 2; ++i) {
        Truck truck;
        truck.id = QStringLiteral("truck-%1").arg(i);
        truck.plateNumber = QStringLiteral("CA%1AB").arg(i, 4, 10, QLatin1Char('0'));
        truck.vehicleType = QStringLiteral("truck");
        trucks.append(truck);
    }
    return trucks;
}

QList<GpsTruckProviderLink> truckLinks(const QList<Truck>& trucks)
{
    QList<GpsTruckProviderLink> links;
    for (int i = 0; i < trucks.size() / 2; ++i) {
        GpsTruckProviderLink link;
        link.id = QStringLiteral("link-%1").arg(i);
        link.truckId = trucks[i].id;
        link.accountId = QStringLiteral("login-a");
        link.vehicleId = QString::number(10000 + i);
        link.isActive = true;
        links.append(link);
    }
    return links;
}

void report(const char* what, const std::vector<double>& times)
{
    std::printf("%-58s median %7.2f ms   p90 %7.2f ms\n", what, testing::median(times), testing::percentile(times, 0.9));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<GpsVehicle> vehicles = liveVehicles();
    const QList<GpsFolderWithVehicles> groups = folders(vehicles);
    const QList<Truck> trucks = fleetTrucks();
    const QList<GpsTruckProviderLink> links = truckLinks(trucks);
    const FleetGpsLinkResolver resolver({{QStringLiteral("acc-a"), QStringLiteral("login-a")}, {QStringLiteral("acc-b"), QStringLiteral("login-b")}});

    std::vector<double> bare;
    std::vector<double> rebuild;
    size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(testing::ms([&] {
            QHash<QString, int> buckets;
            for (const GpsVehicle& v : vehicles)
                buckets[v.plate] += int(qHash(gpsVehicleKey(v)) % kFolders);
            sink += size_t(buckets.size());
        }));
        rebuild.push_back(testing::ms([&] {
            const QList<GpsVehicle> shown =
                filterVehiclesByDashboardTrucks(dedupeVehiclesByPlate(vehicles, {}, gpsVehicleKey(vehicles[5])), trucks, {});
            const QHash<QString, QString> vehicleTrucks = resolver.buildVehicleTruckMap(links, trucks, vehicles);
            sink += size_t(vehicleTrucks.size());
            GpsVehicleOrdering ordering;
            ordering.assignStickyVehicleOrder(shown);
            const GpsFolderPanelSections sections = buildGpsFolderSections(shown, groups, QString(), ordering);
            sink += size_t(sections.folders.size() + sections.unassigned.size() + shown.size());
        }));
    }

    // The map of every vehicle (no tile server answers: the map draws its background and markers).
    MapTileSource tiles(nullptr, SystemClock::instance(), MapTileSettings{QUrl(QStringLiteral("http://127.0.0.1:9")), "bench", {}, 0, 19});
    LiveFleetMap::Dependencies deps;
    deps.tiles = &tiles;
    deps.clock = &SystemClock::instance();
    LiveFleetMapView view(deps);
    view.resize(1280, 800);
    view.show();
    QList<GpsVehicle> many = vehicles;
    for (int i = 0; i < many.size(); ++i)
        many[i].id = QString::number(i);
    view.setVehicles(many, std::nullopt);
    // The live map prepares a large fleet on its worker: the markers arrive a little later.
    testing::waitUntil([&] { return view.map()->markers().size() >= many.size() / 2; }, 20000);
    view.map()->setCamera(webMercator::GeoPoint{42.5, 23.2}, 9);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paint;
    std::vector<double> barePaint;
    for (int round = 0; round < kRounds; ++round) {
        paint.push_back(testing::ms([&] { view.map()->render(&frame); }));
        barePaint.push_back(testing::ms([&] {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(frame.rect(), Qt::lightGray);
            for (const MapMarker& marker : view.map()->markers()) {
                const QPointF at = view.map()->toScreen(marker.position);
                painter.setBrush(marker.color);
                painter.drawEllipse(at, 17, 17);
                painter.drawText(at + QPointF(-20, 30), marker.label);
            }
        }));
    }

    std::printf("%d live vehicles (%d plates), %d folders, %d rounds\n", kVehicles, kVehicles / 2, kFolders, kRounds);
    report("bare loop: hash every vehicle into a bucket", bare);
    report("rebuild: dedupe, filters, vehicle-truck map, order, sections", rebuild);
    report("bare QPainter: 2,000 circles with labels", barePaint);
    report("map repaint of 2,000 vehicle markers", paint);
    std::printf("rebuild + repaint (median): %.2f ms of the 16 ms frame\n", testing::median(rebuild) + testing::median(paint));
    return sink == 0 ? 1 : 0;
}
