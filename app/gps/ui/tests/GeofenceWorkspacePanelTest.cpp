// The geofence workspace card over contents the test gives: what each form of it shows, that a
// chosen tab waits for the owner, and its texts in both languages.

#include "core/tests/ui/UiTestSupport.h"
#include "gps/geofences/ui/GeofenceWorkspacePanel.h"
#include "testing/TestSupport.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Puts a workspace panel holding two placeholder labels into a shown window, then drives it
// through its buttons and setters. showPanel builds that setup from the options and language a
// test picks, and button finds the panel's push buttons by object name. The tests read the result
// back as widget visibility, signal counts and texts. The window owns the panel, so the raw
// pointers kept here are good only while the window member lives.
struct ShownPanel {
    std::unique_ptr<QWidget> window;
    GeofenceWorkspacePanel* panel = nullptr;
    QWidget* create = nullptr;
    QWidget* manage = nullptr;
};

ShownPanel showPanel(GeofenceWorkspacePanelOptions options, Language language = Language::english)
{
    // Sets the window alone; the three pointers stay null until the lines below fill them.
    ShownPanel shown{makeWindow(QSize(400, 600), language)};
    auto* column = new QVBoxLayout(shown.window.get());
    shown.create = new QLabel(u"create content"_s);
    shown.manage = new QLabel(u"manage content"_s);
    shown.panel = new GeofenceWorkspacePanel(shown.create, shown.manage, options, shown.window.get());
    column->addWidget(shown.panel);
    // isVisible() is false for any widget under a hidden window, so without this the visibility
    // checks would fail or pass for the wrong reason.
    shown.window->show();
    return shown;
}

QPushButton* button(const ShownPanel& shown, const char* name)
{
    return child<QPushButton>(shown.panel, name);
}

TEST(GeofenceWorkspacePanel, EachFormShowsItsPartsAndTheFooterOnlyOnCreate)
{
    struct Case {
        const char* name;
        GeofenceWorkspacePanelOptions options;
        // Whether a drop shadow is expected: the floating form has one, both embedded forms have
        // none.
        bool shadow;
    };
    const Case cases[] = {
        {"floating with header and footer", {}, true},
        {"embedded in a sheet", {.embedded = true, .showHeader = false, .showFooter = false}, false},
        {"embedded with its footer", {.embedded = true, .showHeader = false, .showFooter = true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownPanel shown = showPanel(c.options);
        EXPECT_EQ(shown.panel->objectName(), u"geofence-workspace"_s);
        // The expected value is read from the same options the panel was built with, so a new row
        // needs no extra expectation for the header or footer.
        EXPECT_EQ(button(shown, "geofence-workspace-close")->isVisible(), c.options.showHeader);
        const auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(shown.panel->graphicsEffect());
        EXPECT_EQ(shadow != nullptr, c.shadow);
        if (shadow) {
            EXPECT_EQ(shadow->offset(), QPointF(0, 3));
        }
        EXPECT_TRUE(child(shown.panel, "geofence-workspace-tabs")->isVisible());
        EXPECT_TRUE(shown.create->isVisible());
        EXPECT_FALSE(shown.manage->isVisible());
        EXPECT_EQ(button(shown, "geofence-workspace-create")->isVisible(), c.options.showFooter);
        // Plays the owner's part: setTab switches at once, and the two contents swap so that one
        // of them shows.
        shown.panel->setTab(GeofenceWorkspaceTab::manage);
        EXPECT_TRUE(shown.manage->isVisible());
        EXPECT_FALSE(shown.create->isVisible());
        // On the Manage tab the footer is hidden even when the panel has one.
        EXPECT_FALSE(button(shown, "geofence-workspace-cancel")->isVisible());
        EXPECT_FALSE(button(shown, "geofence-workspace-create")->isVisible());
    }
}

TEST(GeofenceWorkspacePanel, ButtonsAskTheOwnerAndTheTabWaitsForItsAnswer)
{
    ShownPanel shown = showPanel({});
    // The spies have to exist before the first click, since a QSignalSpy records only what is
    // emitted after it is made.
    QSignalSpy chosen(shown.panel, &GeofenceWorkspacePanel::tabChosen);
    QSignalSpy closing(shown.panel, &GeofenceWorkspacePanel::closeRequested);
    QSignalSpy cancelling(shown.panel, &GeofenceWorkspacePanel::cancelRequested);
    QSignalSpy creating(shown.panel, &GeofenceWorkspacePanel::createRequested);

    click(button(shown, "geofence-tab-manage"));
    ASSERT_EQ(chosen.size(), 1);
    // First argument of the first emission, unpacked from its QVariant.
    EXPECT_EQ(chosen.at(0).at(0).value<GeofenceWorkspaceTab>(), GeofenceWorkspaceTab::manage);
    // Nobody here answers tabChosen with setTab, so tab, checked buttons and content all stay on
    // Create after the click on Manage.
    EXPECT_EQ(shown.panel->tab(), GeofenceWorkspaceTab::create);
    EXPECT_FALSE(button(shown, "geofence-tab-manage")->isChecked());
    EXPECT_TRUE(button(shown, "geofence-tab-create")->isChecked());
    EXPECT_TRUE(shown.create->isVisible());

    // "Create Geofence" follows what the owner allows.
    QPushButton* create = button(shown, "geofence-workspace-create");
    // A new panel starts with creation not allowed, until the owner calls setCanCreate(true).
    EXPECT_FALSE(create->isEnabled());
    // Disabled, its icon fades with its label (from onSurface): the faded onPrimary was lost on
    // the disabled button's ground in either theme.
    inEveryThemeAndLanguage(shown.window.get(), [&](const QString& suffix) {
        // Lets pending events run first, so the icon is measured after the change of theme or
        // language has settled.
        QCoreApplication::processEvents();
        EXPECT_LE(disabledIconOffOnSurface(create), 9) << qPrintable(suffix);
    });
    // The same click is made twice: disabled it emits nothing, and after setCanCreate(true) it
    // emits once, so the count goes from 0 to 1.
    click(create);
    EXPECT_EQ(creating.size(), 0);
    shown.panel->setCanCreate(true);
    click(create);
    EXPECT_EQ(creating.size(), 1);
    click(button(shown, "geofence-workspace-cancel"));
    click(button(shown, "geofence-workspace-close"));
    // Both counts are read after both clicks, which also catches crossed signals: if Close emitted
    // cancelRequested, the counts would be 2 and 0 instead of 1 and 1.
    EXPECT_EQ(cancelling.size(), 1);
    EXPECT_EQ(closing.size(), 1);
}

TEST(GeofenceWorkspacePanel, TextsOfBothLanguages)
{
    struct Case {
        Language language;
        const char* title;
        const char* close;
        const char* create;
        const char* manage;
        const char* cancel;
        const char* createGeofence;
    };
    const Case cases[] = {
        {Language::english, "Geofences", "Close", "Create", "Manage", "Cancel", "Create Geofence"},
        {Language::bulgarian, "Геозони", "Затвори", "Създай", "Управление", "Отказ", "Създай геозона"},
    };
    for (const Case& c : cases) {
        // A new panel per language, so this covers the texts a panel starts with, not a switch
        // while it is open.
        ShownPanel shown = showPanel({}, c.language);
        EXPECT_EQ(child<QLabel>(shown.panel, "geofence-workspace-title")->text(), QString::fromUtf8(c.title));
        // The close button's wording is checked in its tooltip, unlike the other buttons, which
        // carry it as text.
        EXPECT_EQ(button(shown, "geofence-workspace-close")->toolTip(), QString::fromUtf8(c.close));
        EXPECT_EQ(button(shown, "geofence-tab-create")->text(), QString::fromUtf8(c.create));
        EXPECT_EQ(button(shown, "geofence-tab-manage")->text(), QString::fromUtf8(c.manage));
        EXPECT_EQ(button(shown, "geofence-workspace-cancel")->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(button(shown, "geofence-workspace-create")->text(), QString::fromUtf8(c.createGeofence));
    }
}

} // namespace
} // namespace quorvane::testing
