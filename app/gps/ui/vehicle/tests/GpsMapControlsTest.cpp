// The GPS maps' satellite and Street View buttons in both states and languages, and the map
// placeholder with its default and given texts.

#include "gps/ui/vehicle/GpsMapControls.h"
#include "gps/ui/vehicle/tests/GpsVehicleFixtures.h"

#include <QHBoxLayout>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

TEST(GpsMapControls, TheTogglesShowTheirStateAndThePlaceholderItsTexts)
{
    ensureFonts();
    auto window = makeWindow(QSize(420, 320));
    auto* column = new QVBoxLayout(window.get());
    auto* row = new QHBoxLayout();
    auto* satellite = new GpsSatelliteToggle(window.get());
    auto* streetView = new GpsStreetViewToggle(window.get());
    auto* armedView = new GpsStreetViewToggle(window.get());
    armedView->setObjectName(u"gps-street-view-toggle-armed"_s);
    auto* satelliteOn = new GpsSatelliteToggle(window.get());
    satelliteOn->setObjectName(u"gps-satellite-toggle-on"_s);
    for (QWidget* w : {static_cast<QWidget*>(satellite), static_cast<QWidget*>(satelliteOn), static_cast<QWidget*>(streetView),
             static_cast<QWidget*>(armedView)})
        row->addWidget(w);
    row->addStretch(1);
    column->addLayout(row);
    auto* placeholder = new GpsMapPlaceholder(std::nullopt, std::nullopt, window.get());
    column->addWidget(placeholder, 1);
    window->show();

    EXPECT_EQ(satellite->toolTip(), u"Satellite View"_s);
    satelliteOn->setSatelliteOn(true);
    EXPECT_EQ(satelliteOn->toolTip(), u"Map"_s);
    EXPECT_EQ(streetView->toolTip(), u"Open Street View in Google Maps"_s);
    // On screen a new state's colours come over 200 ms.
    QElapsedTimer fading;
    fading.start();
    armedView->setArmed(true);
    EXPECT_EQ(armedView->toolTip(), u"Cancel Street View"_s);
    EXPECT_FALSE(armedView->styleSheet().contains(u"#fbbc04"_s));
    ASSERT_TRUE(eventually([&] { return armedView->styleSheet().contains(u"#fbbc04"_s); }));
    EXPECT_GE(fading.elapsed(), 150);
    QSignalSpy tapped(satellite, &QToolButton::clicked);
    click(satellite);
    EXPECT_EQ(tapped.size(), 1);
    EXPECT_EQ(shownLabel(placeholder, "gpsMapPlaceholderTitle"), u"No vehicles available"_s);

    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(armedView->toolTip(), u"Затвори Street View"_s);
    EXPECT_EQ(satelliteOn->toolTip(), u"Карта"_s);
    EXPECT_EQ(shownLabel(placeholder, "gpsMapPlaceholderSubtitle"), u"Превозните средства от свързаните доставчици ще се покажат тук"_s);
    AppStrings::setScope(window.get(), Language::english);
    saveThemedPictures(window.get(), u"gps-map-controls"_s);
    // Square under the app's style sheet too: its padding and least sizes for tool buttons made
    // them wider than high, and taller than the map's floating row that holds them.
    for (QWidget* w : {static_cast<QWidget*>(satellite), static_cast<QWidget*>(armedView)})
        EXPECT_EQ(w->size(), QSize(40, 40)) << w->objectName().toStdString();

    GpsMapPlaceholder given(u"Map unavailable"_s, u"Open the web app to see the map"_s);
    EXPECT_EQ(given.findChild<QLabel*>(u"gpsMapPlaceholderTitle"_s)->text(), u"Map unavailable"_s);
}

} // namespace
} // namespace quorvane::testing
