// The trailer field of the vehicle forms on the real local backend: it offers "No trailer" and the
// company's live trailers, reports a chosen trailer, "No trailer", a cleared field and a typed
// plate as (trailer id, plate), and is inert while disabled. Both forms keep the reported trailer
// id and save it; the wide form with its list open is pictured in both themes and languages.

#include "fleet/tests/FleetScreensFixture.h"

#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/StepPage.h"
#include "core/ui/SuggestionOverlay.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleEditorStepper.h"

#include <QAction>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

struct Reported {
    std::optional<QString> trailerId;
    std::optional<QString> plate;
    friend bool operator==(const Reported&, const Reported&) = default;
};

// Clicks the shown list row named `name` whose title is `title`.
bool clickTrailerRow(QWidget* window, const QString& name, const QString& title)
{
    for (QWidget* row : window->findChildren<QWidget*>(name)) {
        auto* label = row->findChild<QLabel*>(u"suggestionTitle"_qs);
        if (row->isVisible() && label && testing::toolTipText(label) == title) {
            QTest::mouseClick(row, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

QString trailerOf(testing::AccountSeed& seed, const QString& truckId)
{
    return seed.value(u"select coalesce(trailer_id::text, '') from public.trucks where id = $1"_qs,
        nlohmann::json::array({truckId.toStdString()})).value_or(u"?"_qs);
}

TEST_F(FleetScreensTest, TheTrailerFieldReportsFleetTrailersNoTrailerAndTypedPlates)
{
    const QString first = runTask(trucks().createTruck(vehicle(u"PB 1000 AA"_qs, u"trailer"_qs))).id;
    const QString second = runTask(trucks().createTruck(vehicle(u"PB 2000 BB"_qs, u"trailer"_qs))).id;
    QList<Reported> reports;
    auto* field = show(new TrailerPickerField(&account(), std::nullopt,
        [&](const std::optional<QString>& id, const std::optional<QString>& plate) { reports.append({id, plate}); }));
    QLineEdit* input = child<QLineEdit>(field, "trailerPickerInput");
    ASSERT_TRUE(eventually([&] { return field->offered().size() == 3; })) << "no trailer and the two trailers";
    EXPECT_EQ(input->placeholderText(), u"Enter a plate number or search"_qs);
    input->setFocus();
    ASSERT_TRUE(eventually([&] { return field->isSuggestionListShown(); }));

    const auto type = [&](const QString& text) {
        input->selectAll();
        if (text.isEmpty())
            input->del();
        else
            input->insert(text);
    };
    const struct {
        const char* what;
        std::function<void()> act;
        std::optional<Reported> reported; // none: nothing reported
        QString shown;
    } cases[] = {
        {"a trailer chosen from the list", [&] { ASSERT_TRUE(clickTrailerRow(window.get(), u"trailerPickerOption"_qs, u"PB 2000 BB"_qs)); },
            Reported{second, u"PB 2000 BB"_qs}, u"PB 2000 BB"_qs},
        {"no trailer chosen", [&] {
             input->setFocus();
             type(QString());
             ASSERT_TRUE(eventually([&] { return field->isSuggestionListShown(); }));
             reports.clear();
             ASSERT_TRUE(clickTrailerRow(window.get(), u"trailerPickerNone"_qs, u"No trailer"_qs));
         },
            Reported{}, u"No trailer"_qs},
        {"a fleet trailer's plate typed in other letters", [&] { type(u"pb1000aa"_qs); }, Reported{first, u"PB 1000 AA"_qs},
            u"pb1000aa"_qs},
        {"a plate of no fleet trailer", [&] { type(u"CA 1234 XX"_qs); }, Reported{std::nullopt, u"CA 1234 XX"_qs},
            u"CA 1234 XX"_qs},
        {"the no-trailer text typed", [&] { type(u"No trailer"_qs); }, std::nullopt, u"No trailer"_qs},
        {"the Bulgarian no-trailer text typed", [&] { type(u"Няма ремарке"_qs); }, std::nullopt, u"Няма ремарке"_qs},
        {"the clear button", [&] {
             type(u"CA 1234 XX"_qs);
             reports.clear();
             const QAction* clear = input->findChild<QAction*>(u"_q_qlineeditclearaction"_qs);
             for (QToolButton* button : input->findChildren<QToolButton*>()) {
                 if (button->defaultAction() == clear)
                     QTest::mouseClick(button, Qt::LeftButton);
             }
         },
            Reported{}, QString()},
        {"the text emptied", [&] {
             type(u"CA 1234 XX"_qs);
             reports.clear();
             type(QString());
         },
            Reported{}, QString()},
    };
    for (const auto& c : cases) {
        reports.clear();
        c.act();
        if (c.reported) {
            ASSERT_EQ(reports.size(), 1) << c.what;
            EXPECT_EQ(reports.first(), *c.reported) << c.what;
        } else {
            EXPECT_TRUE(reports.isEmpty()) << c.what;
        }
        EXPECT_EQ(input->text(), c.shown) << c.what;
    }

    // The field follows its live list: a trailer added and read again is offered. A disabled field
    // reports nothing and offers nothing.
    runTask(trucks().createTruck(vehicle(u"PB 3000 CC"_qs, u"trailer"_qs)));
    account().invalidate(fleetTrailersStreamProvider);
    ASSERT_TRUE(eventually([&] { return field->offered().size() == 4; }));
    reports.clear();
    field->setEnabled(false);
    EXPECT_FALSE(input->isEnabled());
    EXPECT_FALSE(field->isSuggestionListShown());
    field->choose(field->offered().last());
    EXPECT_TRUE(reports.isEmpty());
}

// The wide form's operator field fills its choices before it knows its language; its "no
// operator" entry still speaks the form's language.
TEST_F(FleetScreensTest, TheOperatorFieldsEmptyChoiceSpeaksTheFormsLanguage)
{
    for (Language language : {Language::english, Language::bulgarian}) {
        const QString expected = language == Language::english ? u"Unassigned"_qs : u"Неназначени"_qs;
        auto* wide = show(new TruckFormScreen(context(), VehicleFormOptions{}), false, language);
        EXPECT_EQ(child<QComboBox>(wide, "vehicleOperatorField")->itemText(0), expected);
    }
}

TEST_F(FleetScreensTest, BothVehicleFormsKeepTheTrailerTheFieldReports)
{
    const QString first = runTask(trucks().createTruck(vehicle(u"PB 1000 AA"_qs, u"trailer"_qs))).id;
    const QString second = runTask(trucks().createTruck(vehicle(u"PB 2000 BB"_qs, u"trailer"_qs))).id;
    VehicleValues attached = vehicle(u"CB 1000 KX"_qs);
    attached.make = u"DAF"_qs;
    attached.trailerId = first;
    const QString truck = runTask(trucks().createTruck(attached)).id;

    // A new truck's empty field offers every entry.
    const auto listOpen = [](QWidget* page) {
        auto* field = page->findChild<TrailerPickerField*>();
        if (!field || field->offered().size() != 3)
            return false;
        field->input()->setFocus();
        return field->isSuggestionListShown();
    };
    picture(u"vehicle-form-trailer-picker"_qs, [&] { return new TruckFormScreen(context(), VehicleFormOptions{}); }, listOpen);

    // The wide form: the stored trailer is shown; another one chosen is saved, a typed plate of no
    // fleet trailer leaves the truck without one.
    auto* form = show(new TruckFormScreen(context(), editing(truck)));
    auto* input = child<QLineEdit>(form, "trailerPickerInput");
    ASSERT_TRUE(eventually([&] { return input->text() == u"PB 1000 AA"_qs; }));
    input->setFocus();
    input->selectAll();
    input->del();
    ASSERT_TRUE(eventually([&] { return listOpen(form); }));
    EXPECT_TRUE(clickTrailerRow(window.get(), u"trailerPickerOption"_qs, u"PB 2000 BB"_qs));
    EXPECT_EQ(form->state().trailerId, second);
    runTask(form->save());
    EXPECT_EQ(trailerOf(seed, truck), second);

    form = show(new TruckFormScreen(context(), editing(truck)));
    input = child<QLineEdit>(form, "trailerPickerInput");
    ASSERT_TRUE(eventually([&] { return input->text() == u"PB 2000 BB"_qs; }));
    input->selectAll();
    input->insert(u"CA 9999 XX"_qs);
    EXPECT_EQ(form->state().trailerId, std::nullopt);
    runTask(form->save());
    EXPECT_EQ(trailerOf(seed, truck), QString());

    // A trailer's form has no trailer field to use.
    form = show(new TruckFormScreen(context(), editing(first)));
    ASSERT_TRUE(eventually([&] { return form->state().plate == u"PB 1000 AA"_qs; }));
    EXPECT_FALSE(child(form, "trailerPickerField")->isEnabled());

    // The narrow form: once the make is chosen the field shows the truck's trailer; emptied it is
    // none, and the trailer chosen there is saved.
    runTask(trucks().updateTruck(truck, attached));
    ASSERT_EQ(trailerOf(seed, truck), first);
    auto* page = show(new VehicleFormPage(context(), editing(truck)), false, Language::english, QSize(420, 760));
    VehicleEditorStepper* stepper = nullptr;
    ASSERT_TRUE(eventually([&] {
        stepper = qobject_cast<VehicleEditorStepper*>(page->current());
        return stepper && stepper->state().plate == u"CB 1000 KX"_qs && stepper->page() && stepper->page()->isVisible();
    }));
    QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 1 && stepper->findChild<QLineEdit*>(u"vehicleMakeField"_qs); }));
    emit child<QLineEdit>(stepper, "vehicleMakeField")->completer()->activated(u"DAF"_qs);
    TrailerPickerField* field = nullptr;
    ASSERT_TRUE(eventually([&] {
        field = stepper->findChild<TrailerPickerField*>();
        return field && field->isVisible() && field->input()->text() == u"PB 1000 AA"_qs;
    }));
    field->input()->setFocus();
    field->input()->selectAll();
    field->input()->del();
    EXPECT_EQ(stepper->state().trailerId, std::nullopt) << "an emptied field is no trailer";
    ASSERT_TRUE(eventually([&] { return field->isSuggestionListShown(); }));
    EXPECT_TRUE(clickTrailerRow(window.get(), u"trailerPickerOption"_qs, u"PB 2000 BB"_qs));
    EXPECT_EQ(stepper->state().trailerId, second);
    QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 2; }));
    QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return trailerOf(seed, truck) == second; }));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
