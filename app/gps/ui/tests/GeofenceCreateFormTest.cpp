// The dashboard's geofence create form over values the test gives: the vehicle count texts in both
// languages, the Gmail line and its colour, the coverage chips, and the lines of what is missing.

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ThemeAccess.h"
#include "gps/geofences/ui/GeofenceCreateForm.h"
#include "testing/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Searches the whole tree below the form and also finds hidden labels, so a null result means that
// the label does not exist, not merely that it is out of sight.
QLabel* lineOf(QWidget* form, const char* name)
{
    return form->findChild<QLabel*>(QString::fromLatin1(name));
}

TEST(GeofenceCreateForm, CountsTextsOfBothLanguages)
{
    struct Case {
        int selected;
        int matched;
        const char* english;
        const char* bulgarian;
    };
    // The matched count appears only when it differs from the selected one: 2 of 2 leaves it out,
    // 3 with 2 matched adds it. English keeps "vehicles" even for one.
    const Case cases[] = {
        {0, 0, "0 vehicles selected", "Избрани превозни средства: 0"},
        {2, 2, "2 vehicles selected", "Избрани превозни средства: 2"},
        {3, 2, "3 vehicles selected (2 matched)", "Избрани превозни средства: 3 (2 свързани)"},
        {1, 0, "1 vehicles selected (0 matched)", "Избрани превозни средства: 1 (0 свързани)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geofenceVehicleCountText(c.selected, c.matched, Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(geofenceVehicleCountText(c.selected, c.matched, Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
}

// What each set of values shows, and in which colour; a tap on a chip asks for its radius unless
// it is the chosen one.
TEST(GeofenceCreateForm, ShowsTheGmailStateCoverageAndWhatIsMissing)
{
    auto window = makeWindow(QSize(420, 720));
    auto* column = new QVBoxLayout(window.get());
    window->show();
    const AppTheme& theme = themeOf(window.get());
    // Colours are checked by looking for their CSS text in a label's style sheet, so the test
    // follows the theme instead of fixed values.
    const QString error = cssColor(theme.scheme.error);
    const QString primary = cssColor(theme.scheme.primary);

    struct GmailCase {
        bool loading;
        bool connected;
        std::optional<QString> address;
        const char* line;
        bool inError;
    };
    // While the connection is being checked the line is already in the error colour, and a
    // connection without a known address drops the "as:" part.
    const GmailCase gmail[] = {
        {true, false, std::nullopt, "Checking Gmail connection...", true},
        {false, false, std::nullopt, "Connect Gmail before enabling geofence email alerts", true},
        {false, true, u"ops@acme.bg"_s, "Gmail connected as: ops@acme.bg", false},
        {false, true, std::nullopt, "Gmail connected", false},
    };
    for (const GmailCase& c : gmail) {
        GeofenceCreateFormValues values;
        values.email = true;
        values.gmailLoading = c.loading;
        values.gmailConnected = c.connected;
        values.gmailAddress = c.address;
        // Each case gets its own form on the stack. It is a child of the window but is destroyed
        // first, which takes it out of the window's children, so it is not deleted twice.
        GeofenceCreateForm form(values, window.get());
        QLabel* status = lineOf(&form, "geofence-gmail-status");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), QString::fromLatin1(c.line));
        EXPECT_TRUE(status->styleSheet().contains(c.inError ? error : primary)) << c.line;
        // The recipients are there in all four cases, connected to Gmail or not, because e-mail is
        // on.
        EXPECT_NE(form.findChild<QWidget*>(u"geofence-recipients"_s), nullptr);
    }
    {
        // Default values: e-mail off, coverage closed, a radius of 2000 m, no vehicles and no pin.
        // Zero selected equals zero matched, so the count line is left out while the hint asks for
        // both a vehicle and a pin.
        GeofenceCreateForm off(GeofenceCreateFormValues{}, window.get());
        EXPECT_EQ(lineOf(&off, "geofence-gmail-status"), nullptr) << "nothing of Gmail while e-mail is off";
        EXPECT_EQ(off.findChild<QPushButton*>(u"geofence-radius-2000"_s), nullptr) << "coverage starts closed";
        EXPECT_EQ(off.findChild<QPushButton*>(u"geofence-coverage-section"_s)->text(), u"Coverage · 2.0 km"_s);
        EXPECT_EQ(lineOf(&off, "geofence-vehicle-count"), nullptr) << "as many matched as selected";
        EXPECT_EQ(lineOf(&off, "geofence-ready-hint")->text(), u"Select at least one linked vehicle and place a pin on the map."_s);
        EXPECT_EQ(off.findChild<QPushButton*>(u"geofence-remove-pin"_s), nullptr);
    }

    // Three vehicles on two trucks with a pin: the count in red, no readiness hint; 1500 m selects no chip.
    GeofenceCreateFormValues values;
    values.selectedVehicles = 3;
    values.matchedVehicles = 2;
    values.centre = QPair<double, double>(42.698765, 23.321234);
    values.radius = 1500;
    values.coverageOpen = true;
    values.errorText = u"  "_s;
    // Owned by the window through its parent, unlike the stack forms above.
    auto* form = new GeofenceCreateForm(values, window.get());
    column->addWidget(form);
    column->addStretch(1);
    QLabel* count = lineOf(form, "geofence-vehicle-count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), u"3 vehicles selected (2 matched)"_s);
    EXPECT_TRUE(count->styleSheet().contains(error));
    // Two matched vehicles and a centre are enough to drop the hint, although the third vehicle
    // has no match.
    EXPECT_EQ(lineOf(form, "geofence-ready-hint"), nullptr);
    EXPECT_EQ(lineOf(form, "gps-geofence-form-error"), nullptr) << "a blank error shows nothing";
    // The centre is rounded to five decimals: 42.698765 becomes 42.69877 and 23.321234 becomes
    // 23.32123.
    EXPECT_EQ(lineOf(form, "gps-geofence-centre")->text(), u"Selected center: 42.69877, 23.32123"_s);
    EXPECT_EQ(form->findChild<QPushButton*>(u"geofence-coverage-section"_s)->text(), u"Coverage · 1.5 km"_s);
    // The chips are dereferenced without a check, which relies on coverageOpen having created
    // them. 1500 lies between two presets and must not check the nearest one.
    for (int preset : {500, 1000, 2000, 5000})
        EXPECT_FALSE(form->findChild<QPushButton*>(u"geofence-radius-"_s + QString::number(preset))->isChecked()) << preset;
    EXPECT_TRUE(lineOf(form, "geofence-coverage-note")->text().startsWith(u"2 km is recommended for reliable arrival detection."_s));
    // The spies must exist before the clicks, as they record only signals sent after their
    // creation.
    QSignalSpy radius(form, &GeofenceCreateForm::radiusChosen);
    QSignalSpy remove(form, &GeofenceCreateForm::removePinRequested);
    form->findChild<QPushButton*>(u"geofence-radius-5000"_s)->click();
    form->findChild<QPushButton*>(u"geofence-remove-pin"_s)->click();
    // Stops the test here if no signal came, since the next line reads the first recorded one.
    ASSERT_EQ(radius.size(), 1);
    EXPECT_EQ(radius[0][0].toDouble(), 5000);
    EXPECT_EQ(remove.size(), 1);

    GeofenceCreateFormValues chosen;
    // The radius stays at its default of 2000, so the 2 km chip is the chosen one.
    chosen.coverageOpen = true;
    GeofenceCreateForm chips(chosen, window.get());
    QSignalSpy again(&chips, &GeofenceCreateForm::radiusChosen);
    QPushButton* two = chips.findChild<QPushButton*>(u"geofence-radius-2000"_s);
    EXPECT_TRUE(two->isChecked());
    // A click on an ordinary checkable button would uncheck it; here the chip must stay checked
    // and send nothing.
    two->click();
    EXPECT_TRUE(two->isChecked());
    EXPECT_EQ(again.size(), 0) << "the chosen chip again changes nothing";
}

// The recipient field is labelled in the window's language; its Add button stands beside it from
// 600 px of width on, right-aligned below it in a narrower space.
TEST(GeofenceCreateForm, TheRecipientRowPutsAddBesideTheFieldOnlyWhenThereIsRoom)
{
    for (Language language : {Language::english, Language::bulgarian}) {
        // 420 px is below the 600 px mark, so the row starts in its stacked form.
        auto window = makeWindow(QSize(420, 600), language);
        auto* column = new QVBoxLayout(window.get());
        GeofenceCreateFormValues values;
        values.email = true;
        auto* form = new GeofenceCreateForm(values, window.get());
        column->addWidget(form);
        column->addStretch(1);
        window->show();
        QWidget* row = form->findChild<QWidget*>(u"geofence-email-recipients-input-row"_s);
        ASSERT_NE(row, nullptr);
        auto* input = row->findChild<QLineEdit*>(u"recipient-input"_s);
        auto* add = row->findChild<QPushButton*>(u"recipient-add"_s);
        EXPECT_EQ(input->accessibleName(), language == Language::english ? u"Recipient Email"_s : u"Имейл на получател"_s);
        // The positions settle only once layout events have run, so they are polled rather than
        // read once.
        ASSERT_TRUE(eventually([&] { return add->y() > input->y(); }));
        EXPECT_EQ(add->geometry().right(), input->geometry().right()) << "right-aligned below the field";
        // The same field and button are measured again after the resize, so the row must rearrange
        // itself without being rebuilt.
        window->resize(760, 600);
        ASSERT_TRUE(eventually([&] { return add->y() == input->y(); }));
        // QRect::right() is the last pixel inside the rectangle, one less than x plus width, hence
        // the extra 1. A field at 0 with a width of 100 has its right at 99, and a button at 112
        // gives 112 - 99 - 1 = 12.
        EXPECT_EQ(add->x() - input->geometry().right() - 1, 12);
    }
}

} // namespace
} // namespace quorvane::testing
