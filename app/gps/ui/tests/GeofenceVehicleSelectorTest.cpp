// The geofence vehicle selector over vehicles the test gives: the search by name, ticks only for
// vehicles linked to a fleet truck, the hint under the others, the empty box, and taps that ask
// the owner instead of ticking.

#include "core/tests/ui/UiTestSupport.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/ui/GeofenceVehicleSelector.h"
#include "testing/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

GpsVehicle vehicle(const char* id, const char* name)
{
    GpsVehicle v;
    v.id = QString::fromLatin1(id);
    v.name = QString::fromUtf8(name);
    v.plate = v.name;
    v.provider = GpsProvider::rangeGps;
    v.accountId = u"acc"_s;
    return v;
}

QStringList listedKeys(GeofenceVehicleSelector& selector)
{
    // New rows show once the event loop has run.
    QCoreApplication::processEvents();
    QStringList keys;
    for (QWidget* row : selector.findChildren<QWidget*>(u"geofence-target-row"_s))
        if (row->isVisibleTo(&selector))
            keys.append(row->property("vehicleKey").toString());
    return keys;
}

QCheckBox* tickOf(GeofenceVehicleSelector& selector, const GpsVehicle& v)
{
    for (QCheckBox* tick : selector.findChildren<QCheckBox*>(u"geofence-target-"_s + gpsVehicleKey(v)))
        if (tick->isVisibleTo(&selector))
            return tick;
    return nullptr;
}

TEST(GeofenceVehicleSelector, OnlyLinkedVehiclesTickAndTheOwnerDecidesTheTicks)
{
    auto window = makeWindow(QSize(420, 520));
    auto* column = new QVBoxLayout(window.get());
    auto* selector = new GeofenceVehicleSelector(window.get());
    column->addWidget(selector);
    column->addStretch(1);
    window->show();
    const GpsVehicle linked = vehicle("1", "CA1111AA Volvo");
    const GpsVehicle unlinked = vehicle("2", "CB2222BB Actros of the long-distance fleet that does not fit");
    const GpsVehicle ticked = vehicle("3", "PB3333CC");
    QList<GpsVehicle> toggled;
    QObject::connect(selector, &GeofenceVehicleSelector::toggled, [&toggled](const GpsVehicle& v) { toggled.append(v); });
    // The third is ticked but no longer linked: it stays ticked and cannot be unticked.
    selector->setVehicles({linked, unlinked, ticked}, {gpsVehicleKey(ticked)}, {{gpsVehicleKey(linked), true}, {gpsVehicleKey(ticked), false}});
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(selector, "geofence-vehicle-heading")->text(), u"Select vehicles"_s);
    EXPECT_EQ(child<QLineEdit>(selector, "geofence-vehicle-search")->placeholderText(), u"Search"_s);
    EXPECT_EQ(listedKeys(*selector), (QStringList{gpsVehicleKey(linked), gpsVehicleKey(unlinked), gpsVehicleKey(ticked)}));
    EXPECT_TRUE(tickOf(*selector, linked)->isEnabled());
    EXPECT_FALSE(tickOf(*selector, unlinked)->isEnabled()) << "no entry counts as not linked";
    EXPECT_FALSE(tickOf(*selector, ticked)->isEnabled());
    EXPECT_TRUE(tickOf(*selector, ticked)->isChecked());
    QStringList hints;
    for (QLabel* hint : selector->findChildren<QLabel*>(u"geofence-target-hint"_s))
        if (hint->isVisibleTo(selector))
            hints.append(hint->text());
    EXPECT_EQ(hints, QStringList(2, u"Link this vehicle to a Fleet truck first"_s));
    EXPECT_LE(child<QScrollArea>(selector, "geofence-vehicle-list")->height(), GeofenceVehicleSelector::kMaxListHeight);
    saveThemedPictures(window.get(), u"gps-geofence-vehicle-selector"_s);

    // A tap asks the owner; the tick is the owner's to give.
    tickOf(*selector, linked)->click();
    EXPECT_FALSE(tickOf(*selector, linked)->isChecked());
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0].id, u"1"_s);
    tickOf(*selector, unlinked)->click();
    EXPECT_EQ(toggled.size(), 1) << "a vehicle without a truck cannot be ticked";

    // The search: names, letter case aside; nothing found says so.
    struct Case {
        const char* query;
        QStringList keys;
    };
    for (const Case& c : {Case{"volvo", {gpsVehicleKey(linked)}}, Case{"PB33", {gpsVehicleKey(ticked)}}, Case{"zzz", {}},
             Case{"", {gpsVehicleKey(linked), gpsVehicleKey(unlinked), gpsVehicleKey(ticked)}}}) {
        child<QLineEdit>(selector, "geofence-vehicle-search")->setText(QString::fromLatin1(c.query));
        EXPECT_EQ(listedKeys(*selector), c.keys) << c.query;
        bool emptyShown = false;
        for (QLabel* empty : selector->findChildren<QLabel*>(u"geofence-vehicle-empty"_s))
            emptyShown = emptyShown || (empty->isVisibleTo(selector) && empty->text() == u"No vehicles found"_s);
        EXPECT_EQ(emptyShown, c.keys.isEmpty()) << c.query;
    }
    child<QLineEdit>(selector, "geofence-vehicle-search")->setText(u"zzz"_s);
    saveThemedPictures(window.get(), u"gps-geofence-vehicle-selector-empty"_s);
}

} // namespace
} // namespace quorvane::testing
