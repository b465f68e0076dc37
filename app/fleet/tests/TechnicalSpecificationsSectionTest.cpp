// The vehicle form's technical section: what it shows for each kind and profile, and what a tap
// on a type card reports; the truck and trailer type choosers on their own.

#include "core/tests/ui/StillPicture.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/TechnicalSpecificationsSection.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleTypeChooser.h"
#include "fleet/ui/VehicleTypeChoosers.h"

namespace quorvane {
namespace fleettest {
namespace {

// Reads the visible widgets of the technical section and its type choosers by object name and
// follows a tapped card to whoever listens. The first test moves one section through several
// profiles, so each step also shows that the fields of the profile before are gone. The second
// lays out each chooser alone at a known width, then checks it inside the vehicle form, first for
// a stored trailer and then for a new vehicle whose category changes. The two helpers here double
// as wait conditions, since layout and replaced widgets settle only after events have run.
int typeCards(QWidget* section)
{
    int shown = 0;
    for (QWidget* card : section->findChildren<QWidget*>(QRegularExpression(u"^vehicleTypeCard_"_qs)))
        shown += card->isVisible() ? 1 : 0;
    return shown;
}

// The shown chooser is as high as its row of cards, so none is cut off.
bool chooserFitsItsCards(QWidget* page)
{
    // Only the first visible chooser that has cards is measured.
    for (VehicleTypeChooser* chooser : page->findChildren<VehicleTypeChooser*>()) {
        // Before the first layout both heights could be zero and so equal; asking for a height
        // above zero keeps that from passing.
        if (chooser->isVisible() && !chooser->items().isEmpty())
            return chooser->items().first()->height() > 0 && chooser->height() == chooser->items().first()->height();
    }
    // Without a visible chooser the answer is false, so a caller waiting on this keeps waiting
    // until one appears.
    return false;
}

TEST_F(FleetScreensTest, TheTechnicalSectionShowsWhatTheProfileAndKindCallFor)
{
    picture(u"vehicle-technical-specifications"_qs, [&] {
        auto* section = new TechnicalSpecificationsSection;
        section->setProfile(u"EUR_TRUCK_40T"_qs, false);
        section->setExpanded(true);
        return section;
    }, [](QWidget* page) { return typeCards(page) == 6 && chooserFitsItsCards(page); }, QSize(900, 760));

    auto* section = show(new TechnicalSpecificationsSection, false, Language::english, QSize(900, 900));
    // The second argument is true only for the trailer profile further down, and there the label
    // changes to "Trailer Type".
    section->setProfile(u"custom"_qs, false);
    EXPECT_FALSE(section->isExpanded());
    // Read before the section is expanded, because expanding empties the subtitle.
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
    // The reverse of the custom profile above: a preset shows its note and hides the height field.
    EXPECT_FALSE(child(section, "vehicleHeightField")->isVisible());

    section->setProfile(u"EUR_TRUCK_7_49T"_qs, false);
    EXPECT_TRUE(child(section, "vehicleTypeDescription")->isVisible());
    EXPECT_EQ(child<QLabel>(section, "vehicleTypeDescriptionTitle")->text(), u"7.5 Tonne Light Truck"_qs);
    EXPECT_TRUE(child<QLabel>(section, "vehicleTypePicture")->pixmap().isNull() == false) << "the icon stands in for the picture";

    section->setProfile(u"EUR_SEMI_TRAILER"_qs, true);
    EXPECT_EQ(child<QLabel>(section, "technicalTypeLabel")->text(), u"Trailer Type"_qs);
    // Six trailer profiles and the custom one; the trucks have five and the custom one.
    EXPECT_EQ(typeCards(section), 7);
    EXPECT_FALSE(child(section, "vehicleEmissionField")->isVisible());
    EXPECT_TRUE(child(section, "vehicleAxlesField")->isVisible());
    EXPECT_EQ(child<QComboBox>(section, "vehicleAxlesField")->itemText(1), u"3 axles"_qs);

    QStringList chosen;
    QObject::connect(section, &TechnicalSpecificationsSection::profileChosen, section, [&](const QString& key) { chosen.append(key); });
    // This card is already selected by the profile set above, so the first entry in the list comes
    // from a tap that changes nothing.
    QTest::mouseClick(child<QWidget>(section, "vehicleTypeCard_EUR_SEMI_TRAILER"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(section, "vehicleTypeCard_EUR_FLATBED"), Qt::LeftButton);
    EXPECT_EQ(chosen, (QStringList{u"EUR_SEMI_TRAILER"_qs, u"EUR_FLATBED"_qs})) << "the selected card reports its tap too";

    auto* bulgarian = show(new TechnicalSpecificationsSection, false, Language::bulgarian);
    // This key is not among the truck chooser's cards, and the collapsed line then says that no
    // profile is selected.
    bulgarian->setProfile(u"EUR_TRUCK_GT_12T"_qs, false);
    EXPECT_EQ(bulgarian->subtitle(), u"Използва се: Няма избран профил"_qs);
}

TEST_F(FleetScreensTest, TheTypeChoosersLayTheirCardsInOneRowAndReportEveryTap)
{
    struct Case {
        const char* kind;
        // A factory, so that each chooser is built only in its own round and then handed to that
        // round's holder through the layout.
        std::function<VehicleTypeChooser*()> make;
        QStringList keys;
    };
    // Each chooser starts with a profile of the other kind, which has no card in it, so no card
    // may be marked as selected.
    const Case cases[] = {
        {"trailer", [] { return new TrailerTypeChooser(u"EUR_TRUCK_40T"_qs); },
            {u"EUR_SEMI_TRAILER"_qs, u"EUR_CURTAINSIDER"_qs, u"EUR_BOX_TRAILER"_qs, u"EUR_REFRIGERATED"_qs,
                u"EUR_TANKER_TRAILER"_qs, u"EUR_FLATBED"_qs, u"custom"_qs}},
        {"truck", [] { return new TruckTypeChooser(u"EUR_BOX_TRAILER"_qs); },
            {u"EUR_TRUCK_7_49T"_qs, u"EUR_TRUCK_11_99T"_qs, u"EUR_TRUCK_40T"_qs, u"EUR_CAR"_qs, u"EUR_VAN"_qs, u"custom"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* holder = show(new QWidget, false, Language::english, QSize(860, 400));
        auto* column = new QVBoxLayout(holder);
        // Without margins the chooser gets all 860 of the holder's width, which the wait below
        // relies on.
        column->setContentsMargins(0, 0, 0, 0);
        VehicleTypeChooser* chooser = c.make();
        column->addWidget(chooser);
        // The stretch takes the height left over from 400; otherwise the chooser could be pulled
        // higher than its cards.
        column->addStretch(1);
        ASSERT_TRUE(eventually([&] { return chooser->width() == 860 && chooserFitsItsCards(holder); }));
        const QList<QWidget*> cards = chooser->items();
        QStringList keys;
        for (QWidget* card : cards)
            keys.append(card->property("profile").toString());
        EXPECT_EQ(keys, c.keys) << "the kind's profiles in their order";
        // The first card is the measure for the whole row. Widths may differ by one pixel from
        // rounding, but the height is checked exactly: a first width of 135 gives 135 / 1.4 =
        // 96.4, cut to 96 for every card.
        const int width = cards.first()->width();
        for (int i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i]->y(), 0) << "one row";
            EXPECT_NEAR(cards[i]->width(), width, 1);
            EXPECT_EQ(cards[i]->height(), int(width / 1.4));
            if (i > 0) {
                // QRect::right() is the last pixel inside the card, hence the further 1: a card at
                // 0 with width 135 ends at 134, and a next one at 145 gives 145 - 134 - 1 = 10.
                EXPECT_NEAR(cards[i]->x() - cards[i - 1]->geometry().right() - 1, 10, 1);
            }
            EXPECT_FALSE(cards[i]->property("selectedCard").toBool()) << "the other kind's profile selects none";
        }

        QStringList chosen;
        // Connected before setSelected, so a selection made from code that reported itself would
        // appear as an extra entry in the list.
        QObject::connect(chooser, &VehicleTypeChooser::profileChosen, chooser, [&](const QString& key) { chosen.append(key); });
        chooser->setSelected(c.keys[1]);
        // Compares widget pointers, so cards built anew would fail even if they looked the same.
        // The checks and clicks below use the old pointers and depend on this.
        EXPECT_EQ(chooser->items(), cards) << "a selection restyles the cards it has";
        EXPECT_TRUE(cards[1]->property("selectedCard").toBool());
        EXPECT_TRUE(cards[1]->findChild<QLabel*>(u"vehicleTypeCardName"_qs)->font().bold());
        EXPECT_FALSE(cards[0]->findChild<QLabel*>(u"vehicleTypeCardName"_qs)->font().bold());
        QTest::mouseClick(cards[1], Qt::LeftButton);
        QTest::mouseClick(cards.last(), Qt::LeftButton);
        EXPECT_EQ(chosen, (QStringList{c.keys[1], c.keys.last()})) << "the selected card reports its tap too";
        // The last card was tapped after this one, yet the chooser alone keeps its selection: a
        // tap only reports.
        EXPECT_EQ(chooser->selected(), c.keys[1]) << "the form decides what is selected";
    }

    // The wide form of a stored trailer shows the trailer chooser with the trailer's profile selected.
    VehicleValues stored = vehicle(u"PB 6100 AA"_qs, u"trailer"_qs);
    stored.vehicleProfile = u"EUR_REFRIGERATED"_qs;
    const QString id = runTask(trucks().createTruck(stored)).id;
    // The chooser may not exist yet while the form is loading, so a null one counts as not ready.
    // The same condition serves the picture and the waits below.
    const auto trailerChooserShown = [](QWidget* page) {
        auto* chooser = page->findChild<TrailerTypeChooser*>();
        return chooser && chooser->isVisible() && chooser->selected() == u"EUR_REFRIGERATED"_qs && chooserFitsItsCards(page);
    };
    picture(u"vehicle-form-trailer-type"_qs, [&] {
        auto* form = new TruckFormScreen(context(), editing(id));
        form->findChild<TechnicalSpecificationsSection*>()->setExpanded(true);
        return form;
    }, trailerChooserShown, QSize(1100, 1100));
    auto* form = show(new TruckFormScreen(context(), editing(id)), false, Language::english, QSize(1100, 1100));
    auto* technical = form->findChild<TechnicalSpecificationsSection*>();
    technical->setExpanded(true);
    ASSERT_TRUE(eventually([&] { return trailerChooserShown(form); }));
    EXPECT_EQ(form->findChild<TruckTypeChooser*>(), nullptr) << "one chooser, of the vehicle's kind";
    {
        // Bulgarian's longest name ("Персонализиран") is whole on its card.
        AppStrings::setScope(form->window(), Language::bulgarian);
        // The language change alters the names and may move the cards, so the widths below are
        // measured only after the layout has settled again.
        ASSERT_TRUE(eventually([&] { return trailerChooserShown(form); }));
        ASSERT_TRUE(testing::untilLaidOut(form->window()));
        for (const QLabel* name : form->findChild<TrailerTypeChooser*>()->findChildren<QLabel*>(u"vehicleTypeCardName"_qs)) {
            // A name of several words can break between them, but a single word cannot, so each
            // word has to fit the label's width by itself.
            for (const QString& word : name->text().split(u' ', Qt::SkipEmptyParts))
                EXPECT_LE(name->fontMetrics().horizontalAdvance(word), name->contentsRect().width()) << word.toStdString();
        }
        AppStrings::setScope(form->window(), Language::english);
    }
    // Here the tap goes all the way round: the form takes the reported key into its state and the
    // chooser then shows it as selected, unlike the chooser on its own above.
    QTest::mouseClick(child<QWidget>(form->findChild<TrailerTypeChooser*>(), "vehicleTypeCard_EUR_TANKER_TRAILER"), Qt::LeftButton);
    EXPECT_EQ(form->state().profileKey, u"EUR_TANKER_TRAILER"_qs);
    EXPECT_EQ(form->findChild<TrailerTypeChooser*>()->selected(), u"EUR_TANKER_TRAILER"_qs);

    // On a new vehicle the category decides the chooser: one of the kind at a time.
    auto* fresh = show(new TruckFormScreen(context(), VehicleFormOptions{}), false, Language::english, QSize(1100, 1100));
    fresh->findChild<TechnicalSpecificationsSection*>()->setExpanded(true);
    auto* category = child<QComboBox>(fresh, "vehicleCategoryField");
    // Switches the category and returns the one chooser left, or null when it is missing or
    // hidden. The checks inside are EXPECT because ASSERT returns without a value, which a lambda
    // with a result does not allow.
    const auto chooserOf = [&](const QString& kind) -> VehicleTypeChooser* {
        category->setCurrentIndex(category->findData(kind));
        // The replaced chooser goes with the deferred deletions.
        EXPECT_TRUE(eventually([&] { return !fresh->findChild<TruckTypeChooser*>() || !fresh->findChild<TrailerTypeChooser*>(); }))
            << kind.toStdString();
        auto* truckChooser = fresh->findChild<TruckTypeChooser*>();
        auto* trailerChooser = fresh->findChild<TrailerTypeChooser*>();
        EXPECT_TRUE(!truckChooser || !trailerChooser) << kind.toStdString();
        // The two chooser classes are siblings, so one branch is cast to the shared base to give
        // the expression a type.
        VehicleTypeChooser* shown = truckChooser ? static_cast<VehicleTypeChooser*>(truckChooser) : trailerChooser;
        return shown && shown->isVisible() ? shown : nullptr;
    };
    // qobject_cast gives null for a null pointer as well as for the other kind, so a hidden or
    // missing chooser fails here too. Trailer, truck and trailer again covers the replacement in
    // both directions.
    EXPECT_NE(qobject_cast<TrailerTypeChooser*>(chooserOf(u"trailer"_qs)), nullptr);
    EXPECT_NE(qobject_cast<TruckTypeChooser*>(chooserOf(u"truck"_qs)), nullptr);
    EXPECT_TRUE(eventually([&] { return chooserFitsItsCards(fresh); })) << "the new chooser is laid out for its width";
    EXPECT_NE(qobject_cast<TrailerTypeChooser*>(chooserOf(u"trailer"_qs)), nullptr);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
