// The vehicle form's technical section: what it shows for each kind and profile, and what a tap
// on a type card reports.

#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/TechnicalSpecificationsSection.h"

namespace quorvane {
namespace fleettest {
namespace {

int typeCards(QWidget* section)
{
    int shown = 0;
    for (QWidget* card : section->findChildren<QWidget*>(QRegularExpression(u"^vehicleTypeCard_"_qs)))
        shown += card->isVisible() ? 1 : 0;
    return shown;
}

TEST_F(FleetScreensTest, TheTechnicalSectionShowsWhatTheProfileAndKindCallFor)
{
    picture(u"vehicle-technical-specifications"_qs, [&] {
        auto* section = new TechnicalSpecificationsSection;
        section->setProfile(u"EUR_TRUCK_40T"_qs, false);
        section->setExpanded(true);
        return section;
    }, [](QWidget* page) { return typeCards(page) == 6; }, QSize(900, 760));

    auto* section = show(new TechnicalSpecificationsSection, false, Language::english, QSize(900, 900));
    section->setProfile(u"custom"_qs, false);
    EXPECT_FALSE(section->isExpanded());
    EXPECT_EQ(section->subtitle(), u"Using: Custom configuration"_qs);
    section->setExpanded(true);
    EXPECT_TRUE(section->subtitle().isEmpty()) << "the line is for the collapsed card";
    EXPECT_FALSE(child(section, "vehiclePresetNote")->isVisible());
    EXPECT_TRUE(child(section, "vehicleHeightField")->isVisible());
    EXPECT_TRUE(child(section, "vehicleTechnicalWeightField")->isVisible());
    EXPECT_EQ(child<QLineEdit>(section, "vehicleHeightField")->placeholderText(), u"Enter height"_qs);
    EXPECT_EQ(typeCards(section), 6);

    section->setProfile(u"EUR_VAN"_qs, false);
    EXPECT_FALSE(child(section, "vehicleTypeDescription")->isVisible()) << "vans have no description card";
    EXPECT_TRUE(child(section, "vehiclePresetNote")->isVisible());
    EXPECT_FALSE(child(section, "vehicleHeightField")->isVisible());

    section->setProfile(u"EUR_TRUCK_7_49T"_qs, false);
    EXPECT_TRUE(child(section, "vehicleTypeDescription")->isVisible());
    EXPECT_EQ(child<QLabel>(section, "vehicleTypeDescriptionTitle")->text(), u"7.5 Tonne Light Truck"_qs);
    EXPECT_TRUE(child<QLabel>(section, "vehicleTypePicture")->pixmap().isNull() == false) << "the icon stands in for the picture";

    section->setProfile(u"EUR_SEMI_TRAILER"_qs, true);
    EXPECT_EQ(child<QLabel>(section, "technicalTypeLabel")->text(), u"Trailer Type"_qs);
    EXPECT_EQ(typeCards(section), 7);
    EXPECT_FALSE(child(section, "vehicleEmissionField")->isVisible());
    EXPECT_TRUE(child(section, "vehicleAxlesField")->isVisible());
    EXPECT_EQ(child<QComboBox>(section, "vehicleAxlesField")->itemText(1), u"3 axles"_qs);

    QStringList chosen;
    QObject::connect(section, &TechnicalSpecificationsSection::profileChosen, section, [&](const QString& key) { chosen.append(key); });
    QTest::mouseClick(child<QWidget>(section, "vehicleTypeCard_EUR_SEMI_TRAILER"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(section, "vehicleTypeCard_EUR_FLATBED"), Qt::LeftButton);
    EXPECT_EQ(chosen, (QStringList{u"EUR_SEMI_TRAILER"_qs, u"EUR_FLATBED"_qs})) << "the selected card reports its tap too";

    section->setEmissionEditable(false);
    EXPECT_FALSE(child(section, "vehicleEmissionField")->isEnabled());

    auto* bulgarian = show(new TechnicalSpecificationsSection, false, Language::bulgarian);
    bulgarian->setProfile(u"EUR_TRUCK_GT_12T"_qs, false);
    EXPECT_EQ(bulgarian->subtitle(), u"Използва се: Няма избран профил"_qs);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
