// The page "/gps/geofences" as the GPS module builds it for an owner of the real local backend,
// over the tile fake: a circle drafted on the map for two trucks and saved, the list's filter and
// search, a switch, the edit dialog's checks and save, a single delete and a bulk delete, and the
// draft's discard question.

#include "core/auth/AccountProviders.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppStrings.h"
#include "core/tests/backend/FakeKeyValueStores.h"
#include "core/shell/AppModules.h"
#include "core/shell/PageContext.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TileMapWidget.h"
#include "gps/geofences/GeofenceRepository.h"
#include "gps/geofences/ui/CreateGeofenceHereDialog.h"
#include "gps/geofences/ui/EditGeofenceDialog.h"
#include "gps/geofences/ui/GeofenceScreens.h"
#include "gps/geofences/ui/PolygonGeofenceEditor.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/SheetToggleHandle.h"
#include "gps/tests/GpsScreenContainers.h"
#include "gps/tests/GpsTestCompanies.h"
#include "testing/FakeHttpServer.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/fakes/TileFake.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// The owner of company A (trucks CA1234AB and CA5555AB) with the page open in a window.
struct Dispatcher {
    testing::GpsTestCompanies companies{u"GeofencePage"_s};
    testing::FakeHttpServer server;
    testing::TileFake tiles{server};
    testing::TestEncryption encryption;
    testing::MemoryPreferenceStore preferences;
    testing::FakeSecureStore secrets;
    AppModules modules;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    MessageHost* messages = nullptr;
    GeofenceManagementScreen* screen = nullptr;
    QStringList visited;
    // Held by every copy of the pages' navigation: what still holds one after the window went.
    std::shared_ptr<int> navigation = std::make_shared<int>(0);

    // A driver may read the company's geofences but not change them.
    explicit Dispatcher(bool asDriver = false, std::vector<ProviderOverride> accountOverrides = {})
    {
        registerGpsModule(modules);
        std::vector<ProviderOverride> overrides = testing::gpsScreenAppOverrides(modules,
            asDriver ? *companies.driver : *companies.owner, encryption, preferences, secrets);
        overrides.push_back(mapTileSettingsProvider.overrideWithValue(MapTileSettings{.host = tiles.host()}));
        app = std::make_unique<ProviderContainer>(std::move(overrides), testing::systemClock());
        account = testing::gpsScreenAccount(*app, asDriver ? companies.driverId : companies.ownerId, companies.companyA,
            std::move(accountOverrides));
        testing::ensureFonts();
        window = testing::makeWindow(QSize(1200, 820));
        messages = new MessageHost(window.get(), testing::systemClock());
        window->show();
        screen = qobject_cast<GeofenceManagementScreen*>(open(u"/gps/geofences"_s, u"/gps/geofences"_s));
        EXPECT_NE(screen, nullptr);
    }

    // The module's page of `pattern` at `location` in the window, over what was shown before.
    QWidget* open(const QString& pattern, const QString& location, QHash<QString, QString> parameters = {})
    {
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        context.navigate = [this, held = navigation](const QString& to, bool) { visited.append(to); };
        RouterState state;
        state.location = RouteLocation::parse(location);
        state.pathParameters = std::move(parameters);
        QWidget* built = modules.page(pattern)->build(context, state);
        built->setParent(window.get());
        built->resize(window->size());
        built->show();
        built->raise();
        return built;
    }
    QWidget* openPolygon(const QString& id)
    {
        return open(u"/gps/geofences/polygon/:id"_s, u"/gps/geofences/polygon/"_s + id, {{u"id"_s, id}});
    }

    GeofenceRepository repository() { return GeofenceRepository(*companies.owner); }
    QList<Geofence> stored() { return testing::runTask(repository().fetchGeofences(), 20s); }
    Geofence store(const QString& name, bool active)
    {
        Geofence geofence;
        geofence.name = name;
        geofence.type = GeofenceType::circle;
        geofence.coordinates = {{{u"lat"_s, 42.15}, {u"lng"_s, 24.75}}};
        geofence.radius = 1000;
        geofence.isActive = active;
        return testing::runTask(repository().createGeofence(geofence), 20s);
    }
    bool saysMessage(const QString& text)
    {
        const bool seen = testing::eventually([&] { return messages->currentText() == text; }, 10000);
        messages->dismissCurrent();
        return seen;
    }
};

// The visible widget of that name (rebuilt parts linger hidden until they are deleted), waited for
// unless it is not `expected`.
template<typename T = QWidget>
T* shown(QWidget* root, const QString& name, bool expected = true)
{
    T* found = nullptr;
    const auto look = [&] {
        for (T* candidate : root->findChildren<T*>(name))
            if (candidate->isVisible())
                found = candidate;
        return found != nullptr;
    };
    if (!expected)
        return look() ? found : nullptr;
    testing::eventually(look, 10000);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

GeofenceListView* listOf(QWidget* root)
{
    return root->findChild<GeofenceListView*>(u"geofence-list"_s);
}

ItemListView* rowsOf(QWidget* root)
{
    return listOf(root)->findChild<ItemListView*>(u"geofence-management-list"_s);
}

MobileGeofenceWorkspace* narrowOf(QWidget* root)
{
    return shown<MobileGeofenceWorkspace>(root, u"gps-geofence-mobile-workspace"_s, false);
}

// The names of the rows shown, in their order.
QStringList rowNames(QWidget* root)
{
    QStringList names;
    ItemListView* view = rowsOf(root);
    if (!view->isVisible())
        return names;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        names.append(view->model()->index(row, 0).data().toString());
    return names;
}

// The row's areas: its switch and its "More" button.
constexpr int kActiveArea = 2;
constexpr int kMoreArea = 3;

void clickRow(QWidget* root, const QString& id, int area = ItemDelegate::body)
{
    GeofenceListView* list = listOf(root);
    // A change reads the list again: its rows are back once it is loaded.
    ASSERT_TRUE(testing::eventually([&] { return list->rowOf(id) >= 0 && rowsOf(root)->isVisible(); }, 20000)) << id.toStdString();
    const int row = list->rowOf(id);
    testing::click(rowsOf(root), rowsOf(root)->model()->index(row, 0), area);
}

// Opens the row's "More" menu and picks "edit" or "delete".
void pickFromMenu(QWidget* root, const QString& id, const char* action)
{
    clickRow(root, id, kMoreArea);
    QMenu* menu = listOf(root)->rowMenu();
    ASSERT_TRUE(testing::eventually([&] { return menu->isVisible(); }));
    QAction* chosen = menu->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(chosen, nullptr);
    menu->hide();
    chosen->trigger();
}

void confirm(QWidget* window)
{
    testing::click(shown<QPushButton>(window, u"confirmSheetConfirm"_s));
}

TEST(GeofencePage, ACircleIsDraftedForTwoTrucksSavedSwitchedEditedAndDeleted)
{
    Dispatcher d;
    QWidget* w = d.window.get();
    ASSERT_TRUE(testing::eventually([&] { return d.account->read(geofenceListProvider).hasValue(); }, 20000));
    QPushButton* create = shown<QPushButton>(w, u"geofence-workspace-create"_s);
    EXPECT_FALSE(create->isEnabled());
    EXPECT_EQ(shown<QLabel>(w, u"geofence-center"_s)->text(), u"Select a point on the map for the geofence center."_s);

    // A tap on the map places the centre; another moves it.
    TileMapWidget* map = d.screen->map();
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    ASSERT_TRUE(testing::eventually([&] { return d.screen->draft().center.has_value(); }));
    const webMercator::GeoPoint tapped = map->toGeo(QPointF(300, 260));
    d.screen->placeCenter(tapped.lat, tapped.lng);
    EXPECT_NEAR(d.screen->draft().center->first, tapped.lat, 1e-9);
    EXPECT_EQ(map->markers().size(), 1);
    EXPECT_EQ(map->markers().value(0).id, u"draft-geofence"_s);
    EXPECT_EQ(map->markers().value(0).radiusMeters, 2000);
    EXPECT_FALSE(create->isEnabled()) << "no truck yet";

    // Both trucks through "Select all trucks", the 500 m chip.
    ASSERT_TRUE(testing::eventually([&] { return shown<QPushButton>(w, u"geofence-select-trucks"_s)->isEnabled(); }, 10000));
    testing::click(shown<QPushButton>(w, u"geofence-select-trucks"_s));
    QWidget* picker = shown(w, u"geofence-truck-picker"_s);
    shown<QCheckBox>(picker, u"geofence-trucks-all"_s)->click();
    EXPECT_TRUE(shown<QCheckBox>(picker, u"geofence-truck-"_s + d.companies.truckA)->isChecked());
    testing::click(shown<QPushButton>(picker, u"geofence-trucks-save"_s));
    EXPECT_EQ(d.screen->draft().truckIds.size(), 2);
    EXPECT_EQ(shown<QPushButton>(w, u"geofence-select-trucks"_s)->text(), u"2 trucks selected"_s);
    testing::click(shown<QPushButton>(w, u"geofence-coverage-section"_s));
    testing::click(shown<QPushButton>(w, u"geofence-radius-500"_s));
    ASSERT_TRUE(testing::eventually([&] { return d.screen->draft().radius == 500; }));
    EXPECT_TRUE(create->isEnabled());
    testing::saveThemedPictures(w, u"geofence-page-draft"_s);

    testing::click(create);
    ASSERT_TRUE(d.saysMessage(u"Geofence saved successfully."_s));
    QList<Geofence> stored = d.stored();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].name.startsWith(u"GF multi "_s)) << stored[0].name.toStdString();
    EXPECT_EQ(stored[0].radius, 500);
    EXPECT_EQ(QSet<QString>(stored[0].assignedTruckIds.begin(), stored[0].assignedTruckIds.end()),
        (QSet<QString>{d.companies.truckA, d.companies.truckA2}));
    EXPECT_FALSE(d.screen->draft().center.has_value()) << "a fresh draft after the save";

    // The list on Manage: newest first, search and the status filter.
    d.store(u"Plovdiv yard"_s, false);
    testing::click(shown<QPushButton>(w, u"geofence-refresh"_s));
    testing::click(shown<QPushButton>(w, u"geofence-tab-manage"_s));
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w).size() == 2; }, 20000));
    EXPECT_EQ(rowNames(w).value(0), u"Plovdiv yard"_s);
    testing::click(shown<QPushButton>(w, u"geofence-status-inactive"_s));
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w) == QStringList{u"Plovdiv yard"_s}; }));
    testing::click(shown<QPushButton>(w, u"geofence-status-all"_s));
    QTest::keyClicks(shown<QLineEdit>(w, u"geofence-management-search"_s), u"gf MULTI"_s);
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w).size() == 1 && rowNames(w)[0].startsWith(u"GF multi"_s); }));
    shown<QLineEdit>(w, u"geofence-management-search"_s)->clear();
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w).size() == 2; }));
    testing::saveThemedPictures(w, u"geofence-page-manage"_s);

    // A switch is stored.
    clickRow(w, stored[0].id, kActiveArea);
    ASSERT_TRUE(testing::eventually([&] { return !d.stored().isEmpty() && [&] {
        for (const Geofence& g : d.stored())
            if (g.id == stored[0].id)
                return !g.isActive;
        return false;
    }(); }, 20000));

    // Edit: the name is required; then a new name and radius.
    pickFromMenu(w, stored[0].id, "edit");
    QWidget* dialog = shown(w, u"geofence-edit-dialog"_s);
    shown<QLineEdit>(dialog, u"geofence-edit-name"_s)->setText(u"   "_s);
    testing::click(shown<QPushButton>(dialog, u"geofence-edit-save"_s));
    EXPECT_EQ(shown<QLabel>(dialog, u"geofence-edit-error"_s)->text(), u"Geofence name is required"_s);
    shown<QLineEdit>(dialog, u"geofence-edit-name"_s)->setText(u"Sofia depot"_s);
    shown<QLineEdit>(dialog, u"geofence-edit-radius"_s)->setText(u"750"_s);
    testing::saveThemedPictures(dialog, u"geofence-edit-dialog"_s);
    testing::click(shown<QPushButton>(dialog, u"geofence-edit-save"_s));
    ASSERT_TRUE(d.saysMessage(u"Geofence saved successfully."_s));
    ASSERT_TRUE(testing::eventually([&] {
        const QList<Geofence> listed = listOf(w)->visibleGeofences();
        return std::any_of(listed.cbegin(), listed.cend(), [](const Geofence& g) { return g.name == u"Sofia depot"_s; });
    }, 20000));
    const QList<Geofence> edited = d.stored();
    const auto depot = std::find_if(edited.begin(), edited.end(), [&](const Geofence& g) { return g.id == stored[0].id; });
    ASSERT_NE(depot, edited.end());
    EXPECT_EQ(depot->radius, 750);

    // Delete one: a dismissed question deletes nothing; a yes deletes it.
    pickFromMenu(w, stored[0].id, "delete");
    testing::click(shown<QPushButton>(w, u"confirmSheetCancel"_s));
    // Time for a deletion the dismissed question would send: none may.
    QTest::qWait(200);
    EXPECT_EQ(d.stored().size(), 2);
    pickFromMenu(w, stored[0].id, "delete");
    confirm(w);
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w) == QStringList{u"Plovdiv yard"_s}; }, 20000));
    EXPECT_EQ(d.stored().size(), 1);
}

// E-mail alerts switched on in the edit dialog: the recipients' field and its Add button, under it
// at the dialog's width, both inside the grown window, and an address added with that button.
TEST(GeofencePage, TheEditDialogGrowsToShowTheRecipientsAndTheirAddButton)
{
    Geofence polygon;
    polygon.id = u"g-1"_s;
    polygon.name = u"Plovdiv terminal"_s;
    polygon.type = GeofenceType::polygon;
    polygon.coordinates = {{{u"lat"_s, 42.16}, {u"lng"_s, 24.70}}, {{u"lat"_s, 42.16}, {u"lng"_s, 24.76}}, {{u"lat"_s, 42.12}, {u"lng"_s, 24.76}}};
    testing::ensureFonts();
    std::unique_ptr<QWidget> window = testing::makeWindow(QSize(1024, 768));
    window->show();
    auto* dialog = new EditGeofenceDialog(polygon, true, u"user-1"_s, testing::systemClock(), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    testing::click(shown<QPushButton>(dialog, u"geofence-edit-email"_s));
    QPushButton* add = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (add = dialog->findChild<QPushButton*>(u"recipient-add"_s)) && add->isVisible(); }));
    auto* input = shown<QLineEdit>(dialog, u"recipient-input"_s);
    // Each whole inside the row that holds it (no part cut off) and inside the window.
    const auto whole = [dialog](const QWidget* part) {
        return QRect(QPoint(), part->parentWidget()->size()).contains(part->geometry())
            && dialog->rect().contains(QRect(part->mapTo(dialog, QPoint()), part->size()));
    };
    EXPECT_TRUE(testing::eventually([&] { return whole(input) && whole(add); }))
        << "Add at " << add->y() << "+" << add->height() << " in a row of " << add->parentWidget()->height() << ", the dialog "
        << dialog->height() << " high";
    input->setText(u"dispatch@balkan-cargo.bg"_s);
    testing::click(add);
    ASSERT_TRUE(testing::eventually([&] {
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [](const QLabel* l) { return l->isVisible() && l->text() == u"dispatch@balkan-cargo.bg"_s; });
    }));
    dialog->close();
}

TEST(GeofencePage, TheBulkDeleteCountsHiddenSelectionsAndDeletesThemAllAtOnce)
{
    Dispatcher d;
    QWidget* w = d.window.get();
    d.store(u"Active one"_s, true);
    d.store(u"Inactive one"_s, false);
    d.store(u"Inactive two"_s, false);
    testing::click(shown<QPushButton>(w, u"geofence-refresh"_s));
    testing::click(shown<QPushButton>(w, u"geofence-tab-manage"_s));
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w).size() == 3; }, 20000));
    EXPECT_EQ(shown<QPushButton>(w, u"geofence-workspace-create"_s, false), nullptr);

    testing::click(shown<QPushButton>(w, u"geofence-enter-selection"_s));
    testing::click(shown<QPushButton>(w, u"geofence-status-active"_s));
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w) == QStringList{u"Active one"_s}; }));
    testing::click(shown<QPushButton>(w, u"geofence-select-all-visible"_s));
    testing::click(shown<QPushButton>(w, u"geofence-status-inactive"_s));
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w).size() == 2; }));
    QTest::keyClicks(shown<QLineEdit>(w, u"geofence-management-search"_s), u"two"_s);
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w) == QStringList{u"Inactive two"_s}; }));
    testing::click(shown<QPushButton>(w, u"geofence-select-all-visible"_s));
    ASSERT_TRUE(testing::eventually([&] { return shown<QPushButton>(w, u"geofence-delete-selected"_s)->text() == u"Delete selected (2)"_s; }));
    EXPECT_EQ(shown<QPushButton>(w, u"geofence-select-all-visible"_s)->text(), u"Deselect All"_s);
    // The list's controls in the panel's width, in Bulgarian too: no button is narrower than its text.
    for (const Language language : {Language::english, Language::bulgarian}) {
        AppStrings::setScope(w, language);
        const QString inactive = language == Language::english ? u"Inactive"_s : u"Неактивен"_s;
        ASSERT_TRUE(testing::eventually([&] { return shown<QPushButton>(w, u"geofence-status-inactive"_s)->text() == inactive; }));
        QWidget* list = shown(w, u"geofence-list"_s);
        list->layout()->activate();
        for (const QPushButton* button : list->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            EXPECT_GE(button->width(), button->sizeHint().width()) << qPrintable(button->objectName()) << " "
                                                                   << qPrintable(button->text());
        }
    }
    AppStrings::setScope(w, Language::english);
    testing::saveThemedPictures(w, u"geofence-page-selection"_s);

    testing::click(shown<QPushButton>(w, u"geofence-delete-selected"_s));
    EXPECT_EQ(shown<QLabel>(w, u"confirmSheetMessage"_s)->text(),
        u"Are you sure you want to delete 2 geofence(s)? This action cannot be undone."_s);
    confirm(w);
    ASSERT_TRUE(testing::eventually([&] { return d.stored().size() == 1; }, 20000));
    EXPECT_EQ(d.stored()[0].name, u"Inactive one"_s);
    ASSERT_TRUE(testing::eventually([&] { return shown<QPushButton>(w, u"geofence-enter-selection"_s)->isVisible(); }));
}

TEST(GeofencePage, ClosingThePanelAsksBeforeADraftIsLostAndTheManageTabTakesNoTaps)
{
    Dispatcher d;
    QWidget* w = d.window.get();
    ASSERT_TRUE(testing::eventually([&] { return d.account->read(geofenceListProvider).hasValue(); }, 20000));
    // A default draft closes without a question.
    testing::click(shown<QPushButton>(w, u"geofence-workspace-close"_s));
    ASSERT_TRUE(testing::eventually([&] { return !shown(w, u"geofence-workspace"_s, false); }));
    testing::click(shown<QPushButton>(w, u"geofence-panel-toggle"_s));
    d.screen->placeCenter(42.5, 25.1);
    testing::click(shown<QPushButton>(w, u"geofence-workspace-cancel"_s));
    ASSERT_NE(shown(w, u"confirmSheet"_s), nullptr);
    testing::saveThemedPictures(w, u"geofence-page-discard"_s);
    EXPECT_EQ(shown<QPushButton>(w, u"confirmSheetCancel"_s)->text(), u"Keep editing"_s);
    testing::click(shown<QPushButton>(w, u"confirmSheetCancel"_s));
    // Time for the page to discard the draft: it must keep it.
    QTest::qWait(100);
    EXPECT_TRUE(d.screen->draft().center.has_value()) << "kept editing";
    // The Manage tab takes no taps, and closing from it discards without asking.
    testing::click(shown<QPushButton>(w, u"geofence-tab-manage"_s));
    d.screen->placeCenter(41.0, 24.0);
    EXPECT_NEAR(d.screen->draft().center->first, 42.5, 1e-9);
    testing::click(shown<QPushButton>(w, u"geofence-workspace-close"_s));
    ASSERT_TRUE(testing::eventually([&] { return !d.screen->draft().center.has_value(); }));
}

TEST(GeofencePage, TheNarrowWorkspaceKeepsItsDraftInTheAccountAndSavesANamedCircle)
{
    Dispatcher d;
    QWidget* w = d.window.get();
    d.window->resize(480, 820);
    d.screen->resize(480, 820);
    ASSERT_TRUE(testing::eventually([&] { return narrowOf(w) != nullptr; }));
    MobileGeofenceWorkspace* narrow = narrowOf(w);
    ASSERT_TRUE(testing::eventually([&] { return d.account->read(geofenceListProvider).hasValue(); }, 20000));
    // Cancel at the defaults asks nothing.
    testing::click(shown<QPushButton>(narrow, u"gps-geofence-mobile-cancel"_s));
    // Time for a question to rise: none may.
    QTest::qWait(100);
    EXPECT_EQ(shown(w, u"confirmSheet"_s, false), nullptr);

    ASSERT_TRUE(testing::eventually([&] { return shown<QPushButton>(narrow, u"gps-geofence-mobile-trucks"_s)->isEnabled(); }, 10000));
    testing::click(shown<QPushButton>(narrow, u"gps-geofence-mobile-trucks"_s));
    QWidget* picker = shown(w, u"geofence-truck-picker"_s);
    EXPECT_EQ(shown(picker, u"geofence-trucks-all"_s, false), nullptr) << "no select-all row here";
    shown<QCheckBox>(picker, u"geofence-truck-"_s + d.companies.truckA2)->click();
    testing::click(shown<QPushButton>(picker, u"geofence-trucks-save"_s));
    narrow->placeCenter(42.123456, 24.654321);
    EXPECT_EQ(shown<QLabel>(narrow, u"gps-geofence-mobile-hint"_s)->text(), u"Selected center: 42.1235, 24.6543"_s);
    QTest::keyClicks(shown<QLineEdit>(narrow, u"gps-geofence-mobile-name"_s), u"  Plovdiv hub "_s);
    const MobileGeofenceDraft stored = d.account->read(mobileGeofenceDraftProvider);
    EXPECT_TRUE(stored.hasDraft);
    EXPECT_EQ(stored.name, u"  Plovdiv hub "_s);
    EXPECT_EQ(stored.circle.truckIds, QList<QString>{d.companies.truckA2});

    // The sheet's handle opens it and closes it.
    auto* toggle = shown<SheetToggleHandle>(narrow, u"gps-geofence-sheet-toggle"_s);
    EXPECT_FALSE(narrow->isSheetExpanded());
    testing::click(toggle);
    EXPECT_TRUE(narrow->isSheetExpanded());
    EXPECT_EQ(toggle->shownHint(), u"Swipe down or tap to collapse"_s);
    // The pictures change the language and the theme four times: the title keeps its size.
    const auto titleSize = [&] { return QFontInfo(shown<QLabel>(narrow, u"gps-geofence-mobile-title"_s)->font()).pixelSize(); };
    const int titlePixels = titleSize();
    testing::saveThemedPictures(w, u"geofence-narrow-create"_s);
    EXPECT_EQ(titleSize(), titlePixels);
    testing::click(toggle);
    EXPECT_FALSE(narrow->isSheetExpanded());

    // Wider and narrower again: a new workspace with the same draft; the wide one kept its own.
    d.window->resize(1200, 820);
    d.screen->resize(1200, 820);
    ASSERT_TRUE(testing::eventually([&] { return narrowOf(w) == nullptr; }));
    EXPECT_FALSE(d.screen->draft().center.has_value());
    d.window->resize(480, 820);
    d.screen->resize(480, 820);
    ASSERT_TRUE(testing::eventually([&] { return narrowOf(w) != nullptr; }));
    narrow = narrowOf(w);
    EXPECT_EQ(narrow->draft().truckIds, QList<QString>{d.companies.truckA2});
    EXPECT_EQ(shown<QLineEdit>(narrow, u"gps-geofence-mobile-name"_s)->text(), u"  Plovdiv hub "_s);
    // Another account's container starts with no draft.
    ProviderContainer other(*d.app, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(d.companies.memberId)});
    EXPECT_FALSE(other.read(mobileGeofenceDraftProvider).hasDraft);

    // The switcher leaves for the dashboard's history; "Geofences" stays.
    testing::click(shown<QPushButton>(narrow, u"gps-workspace-geofences"_s));
    testing::click(shown<QPushButton>(narrow, u"gps-workspace-history"_s));
    EXPECT_EQ(d.visited, QStringList{u"/gps/dashboard?view=history"_s});

    testing::click(shown<QPushButton>(narrow, u"gps-geofence-mobile-create"_s));
    ASSERT_TRUE(d.saysMessage(u"Geofence saved successfully."_s));
    const QList<Geofence> saved = d.stored();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].name, u"Plovdiv hub"_s);
    EXPECT_EQ(saved[0].radius, 2000);
    EXPECT_FALSE(d.account->read(mobileGeofenceDraftProvider).hasDraft);
    EXPECT_TRUE(shown<QLineEdit>(narrow, u"gps-geofence-mobile-name"_s)->text().isEmpty());

    // After a change Cancel asks before the draft goes.
    narrow->placeCenter(42.5, 25.0);
    testing::click(shown<QPushButton>(narrow, u"gps-geofence-mobile-cancel"_s));
    confirm(w);
    ASSERT_TRUE(testing::eventually([&] { return !narrow->draft().center.has_value(); }));
    EXPECT_FALSE(d.account->read(mobileGeofenceDraftProvider).hasDraft);
}

// A right click on the map offers a circle at that point: a name is required, one preset radius is
// chosen, and the created geofence is stored and listed; a tap outside the card or Cancel stores
// nothing. Both layouts offer it.
TEST(GeofencePage, ARightClickOnTheMapCreatesANamedCircleOfAPresetRadiusOrNothing)
{
    Dispatcher d;
    QWidget* w = d.window.get();
    ASSERT_TRUE(testing::eventually([&] { return d.account->read(geofenceListProvider).hasValue(); }, 20000));
    const auto rightClick = [](TileMapWidget* map) { QTest::mouseClick(map, Qt::RightButton, {}, map->rect().center()); };
    const auto card = [&] { return shown<CreateGeofenceHereDialog>(w, u"geofence-create-here-dialog"_s, false); };

    rightClick(d.screen->map());
    ASSERT_TRUE(testing::eventually([&] { return card() != nullptr; }));
    CreateGeofenceHereDialog* dialog = card();
    EXPECT_EQ(dialog->accessibleName(), u"Create geofence dialog"_s);
    EXPECT_EQ(dialog->preset(), RadiusPreset::km5);
    const QString point = shown<QLabel>(dialog, u"geofence-create-here-point"_s)->text();
    const QRegularExpressionMatch parts = QRegularExpression(u"^(-?\\d+\\.\\d{5}), (-?\\d+\\.\\d{5})$"_s).match(point);
    ASSERT_TRUE(parts.hasMatch()) << point.toStdString();
    QLineEdit* name = shown<QLineEdit>(dialog, u"geofence-create-here-name"_s);
    QTest::keyClicks(name, u"   "_s);
    testing::click(shown<QPushButton>(dialog, u"geofence-create-here-create"_s));
    EXPECT_EQ(shown<QLabel>(dialog, u"geofence-create-here-name-error"_s)->text(), u"Please enter a name"_s);
    EXPECT_FALSE(dialog->busy());
    testing::click(shown<QPushButton>(dialog, u"geofence-create-here-radius-25"_s));
    testing::click(shown<QPushButton>(dialog, u"geofence-create-here-radius-25"_s));
    EXPECT_EQ(dialog->preset(), RadiusPreset::km25) << "the chosen chip pressed again stays chosen";
    name->clear();
    QTest::keyClicks(name, u"  Sofia depot "_s);
    EXPECT_EQ(shown<QLabel>(dialog, u"geofence-create-here-name-error"_s, false), nullptr) << "typing takes the message away";
    testing::saveThemedPictures(w, u"geofence-create-here"_s);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return card() == nullptr; }));
    ASSERT_TRUE(testing::eventually([&] {
        const QList<Geofence> listed = listOf(w)->visibleGeofences();
        return std::any_of(listed.cbegin(), listed.cend(), [](const Geofence& g) { return g.name == u"Sofia depot"_s; });
    }, 20000));
    QList<Geofence> stored = d.stored();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].type, GeofenceType::circle);
    EXPECT_EQ(stored[0].radius, 25000);
    EXPECT_TRUE(stored[0].isActive);
    ASSERT_EQ(stored[0].coordinates.size(), 1);
    EXPECT_NEAR(stored[0].coordinates[0].value(u"lat"_s), parts.captured(1).toDouble(), 1e-5);
    EXPECT_NEAR(stored[0].coordinates[0].value(u"lng"_s), parts.captured(2).toDouble(), 1e-5);
    ASSERT_TRUE(stored[0].alertSettings.has_value());
    EXPECT_TRUE(stored[0].alertSettings->pushNotification);
    EXPECT_FALSE(stored[0].alertSettings->emailNotification);
    EXPECT_TRUE(stored[0].assignedTruckIds.isEmpty());

    // A tap outside the card, then Cancel in the narrow layout: nothing more is stored.
    rightClick(d.screen->map());
    ASSERT_TRUE(testing::eventually([&] { return card() != nullptr; }));
    QWidget* barrier = shown(w, u"geofence-create-here-barrier"_s);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(testing::eventually([&] { return card() == nullptr; }));
    d.window->resize(480, 820);
    d.screen->resize(480, 820);
    ASSERT_TRUE(testing::eventually([&] { return narrowOf(w) != nullptr; }));
    rightClick(narrowOf(w)->map());
    ASSERT_TRUE(testing::eventually([&] { return card() != nullptr; }));
    testing::click(shown<QPushButton>(card(), u"geofence-create-here-cancel"_s));
    ASSERT_TRUE(testing::eventually([&] { return card() == nullptr; }));
    EXPECT_EQ(d.stored().size(), 1);
}

// The wide header's account chip; the narrow page's menu: "GPS accounts" only while the live state holds accounts, opening the
// accounts dialog; "Logout" disconnects them all and goes to the connect page.
TEST(GeofencePage, TheNarrowMenuListsGpsAccountsOnlyWithAccountsAndLogoutGoesToTheConnectPage)
{
    const auto menuOf = [](Dispatcher& d) {
        d.window->resize(480, 820);
        d.screen->resize(480, 820);
        EXPECT_TRUE(testing::eventually([&] { return narrowOf(d.window.get()) != nullptr; }));
        auto* menu = narrowOf(d.window.get())->findChild<QMenu*>(u"gps-geofence-mobile-menu-items"_s);
        emit menu->aboutToShow();
        QStringList names;
        for (QAction* action : menu->actions())
            names.append(action->objectName());
        return std::pair{menu, names};
    };
    {
        Dispatcher d;
        const auto [menu, names] = menuOf(d);
        EXPECT_EQ(names, (QStringList{u"integrations"_s, u"refresh"_s, u"logout"_s}));
        menu->findChild<QAction*>(u"logout"_s)->trigger();
        ASSERT_TRUE(testing::eventually([&] { return d.visited.contains(u"/gps"_s); }, 10000));
    }
    GpsLiveState live;
    GpsAccount account;
    account.id = u"range-1"_s;
    account.provider = GpsProvider::rangeGps;
    account.username = u"fleet"_s;
    account.label = u"Main fleet"_s;
    account.isEnabled = true;
    live.enabledAccounts = {account};
    Dispatcher d(false, {gpsLiveStateProvider.overrideWithValue(live)});
    // The wide header shows the account as its chip.
    auto* chip = shown<GpsAccountChip>(d.window.get(), u"gps-account-chip-range-1"_s);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->toolTip(), u"RangeGPS\nfleet"_s);
    EXPECT_EQ(chip->text(), u"Main fleet"_s);
    testing::saveThemedPictures(d.window.get(), u"geofence-page-account-chip"_s);
    const auto [menu, names] = menuOf(d);
    EXPECT_EQ(names, (QStringList{u"integrations"_s, u"refresh"_s, u"accounts"_s, u"logout"_s}));
    EXPECT_EQ(menu->findChild<QAction*>(u"accounts"_s)->text(), u"GPS accounts"_s);
    menu->findChild<QAction*>(u"accounts"_s)->trigger();
    EXPECT_NE(shown<QDialog>(d.window.get(), u"gpsAccountsDialog"_s), nullptr);

    // The window going with the dialog open ends the menu's wait: its frame lets go of the page's
    // navigation and reads nothing of the destroyed dialog.
    d.window.reset();
    d.screen = nullptr;
    EXPECT_TRUE(testing::eventually([&] { return d.navigation.use_count() == 1; }));
}

// One stored geofence, listed on the manage tab of the page.
Geofence showOneOnTheManageTab(Dispatcher& d)
{
    QWidget* w = d.window.get();
    const Geofence stored = d.store(u"Ruse gate"_s, true);
    testing::click(shown<QPushButton>(w, u"geofence-refresh"_s));
    testing::click(shown<QPushButton>(w, u"geofence-tab-manage"_s));
    EXPECT_TRUE(testing::eventually([&] { return rowNames(w) == QStringList{u"Ruse gate"_s}; }, 20000));
    return stored;
}

// The window going while the delete question is open ends the question's wait, deletes nothing
// and touches nothing of the destroyed page.
TEST(GeofencePage, AWindowClosedUnderTheDeleteQuestionDeletesNothing)
{
    Dispatcher d;
    QWidget* w = d.window.get();
    const Geofence stored = showOneOnTheManageTab(d);
    ASSERT_FALSE(::testing::Test::HasFailure());
    pickFromMenu(w, stored.id, "delete");
    ASSERT_NE(shown(w, u"confirmSheet"_s), nullptr);
    d.window.reset();
    d.screen = nullptr;
    // Time for a deletion of the closed page to reach the backend: none may.
    QTest::qWait(200);
    EXPECT_EQ(d.stored().size(), 1);
}

// A sign-out while a delete question is open: once it is answered the page (still shown) deletes
// nothing and reads nothing of the ended account.
TEST(GeofencePage, ADeleteAnsweredAfterTheAccountEndedDeletesNothing)
{
    struct Case {
        const char* what;
        std::function<void(QWidget*, const Geofence&)> ask;
    };
    const std::vector<Case> cases = {
        {"one from its menu", [](QWidget* w, const Geofence& stored) { pickFromMenu(w, stored.id, "delete"); }},
        {"the selected ones",
            [](QWidget* w, const Geofence&) {
                testing::click(shown<QPushButton>(w, u"geofence-enter-selection"_s));
                EXPECT_TRUE(testing::eventually([&] { return shown<QPushButton>(w, u"geofence-select-all-visible"_s, false); }));
                testing::click(shown<QPushButton>(w, u"geofence-select-all-visible"_s));
                EXPECT_TRUE(testing::eventually(
                    [&] { return shown<QPushButton>(w, u"geofence-delete-selected"_s)->text() == u"Delete selected (1)"_s; }));
                testing::click(shown<QPushButton>(w, u"geofence-delete-selected"_s));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatcher d;
        QWidget* w = d.window.get();
        const Geofence stored = showOneOnTheManageTab(d);
        ASSERT_FALSE(::testing::Test::HasFailure());
        c.ask(w, stored);
        QPushButton* yes = shown<QPushButton>(w, u"confirmSheetConfirm"_s);
        ASSERT_NE(yes, nullptr);
        d.account.reset();
        testing::click(yes);
        EXPECT_TRUE(testing::eventually([&] { return shown(w, u"confirmSheet"_s, false) == nullptr; }));
        // Time for a write of the ended account to reach the backend: none may.
        QTest::qWait(300);
        EXPECT_EQ(d.stored().size(), 1);
        EXPECT_TRUE(d.screen->isVisible()) << "the page outlives its account";
    }
}

TEST(GeofencePage, ARefusedSwitchOrDeleteSaysSoAndTheListIsReadAgain)
{
    Dispatcher d(true);
    QWidget* w = d.window.get();
    Geofence geofence;
    geofence.name = u"Owners fence"_s;
    geofence.type = GeofenceType::circle;
    geofence.coordinates = {{{u"lat"_s, 42.0}, {u"lng"_s, 23.0}}};
    geofence.radius = 800;
    geofence.isActive = true;
    const Geofence stored = testing::runTask(GeofenceRepository(*d.companies.owner).createGeofence(geofence), 20s);
    testing::click(shown<QPushButton>(w, u"geofence-refresh"_s));
    testing::click(shown<QPushButton>(w, u"geofence-tab-manage"_s));
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w) == QStringList{u"Owners fence"_s}; }, 20000));

    clickRow(w, stored.id, kActiveArea);
    ASSERT_TRUE(testing::eventually([&] { return d.messages->currentText().startsWith(u"Error: "_s); }, 20000))
        << d.messages->currentText().toStdString();
    d.messages->dismissCurrent();
    ASSERT_TRUE(testing::eventually([&] { return d.account->read(geofenceListProvider).hasValue(); }, 20000));
    EXPECT_TRUE(d.account->read(geofenceListProvider).value().value(0).isActive) << "the list shows what is stored";
    const auto stillThere = testing::runTask(GeofenceRepository(*d.companies.owner).fetchGeofenceById(stored.id), 20s);
    ASSERT_TRUE(stillThere.has_value());
    EXPECT_TRUE(stillThere->isActive);

    // Row security deletes nothing for a driver: the page says so instead of dropping the row.
    pickFromMenu(w, stored.id, "delete");
    confirm(w);
    ASSERT_TRUE(testing::eventually([&] { return d.messages->currentText().startsWith(u"Error: "_s); }, 20000))
        << d.messages->currentText().toStdString();
    ASSERT_TRUE(testing::eventually([&] { return rowNames(w) == QStringList{u"Owners fence"_s}; }, 20000));
    EXPECT_TRUE(testing::runTask(GeofenceRepository(*d.companies.owner).fetchGeofenceById(stored.id), 20s).has_value());
}

void holdOn(TileMapWidget* map, QPointF at)
{
    QTest::mousePress(map, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    // Held as long as a long press lasts: the time is the gesture.
    QTest::qWait(TileMapWidget::kLongPressMs + 200);
    QTest::mouseRelease(map, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

TEST(GeofencePage, ThePolygonEditorKeepsThreeVerticesAndSavesOnlyTheVertices)
{
    Dispatcher d;
    Geofence drawn;
    drawn.name = u"Ruse port"_s;
    drawn.type = GeofenceType::polygon;
    drawn.coordinates = {{{u"lat"_s, 43.80}, {u"lng"_s, 25.90}}, {{u"lat"_s, 43.86}, {u"lng"_s, 25.90}},
        {{u"lat"_s, 43.86}, {u"lng"_s, 26.00}}, {{u"lat"_s, 43.80}, {u"lng"_s, 26.00}}};
    drawn.isActive = true;
    drawn.assignedTruckIds = {d.companies.truckA};
    drawn.alertSettings = GeofenceAlertSettings{.alertOnEnter = true, .alertOnExit = false, .pushNotification = false};
    const Geofence polygon = testing::runTask(d.repository().createGeofence(drawn), 20s);

    QWidget* page = d.openPolygon(polygon.id);
    auto* editor = page->findChild<PolygonGeofenceEditor*>(u"polygon-geofence-editor"_s);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return editor->vertices().size() == 4; }, 20000));
    EXPECT_EQ(shown<QLabel>(editor, u"polygon-title"_s)->text(), u"Ruse port"_s);
    EXPECT_TRUE(shown<QLabel>(editor, u"polygon-status"_s)->text().endsWith(u"Polygon (4 vertices)"_s));
    TileMapWidget* map = editor->findChild<TileMapWidget*>(u"polygon-map"_s);
    ASSERT_EQ(map->markers().size(), 4);
    ASSERT_EQ(map->areas().size(), 1);

    // A long press removes a vertex while more than three are left.
    holdOn(map, map->toScreen(map->markers()[1].position));
    ASSERT_EQ(editor->vertices().size(), 3);
    EXPECT_EQ(editor->vertices()[1].lat, 43.86);
    EXPECT_EQ(editor->vertices()[1].lng, 26.00);
    holdOn(map, map->toScreen(map->markers()[0].position));
    EXPECT_EQ(editor->vertices().size(), 3);
    EXPECT_TRUE(d.saysMessage(u"A polygon needs at least 3 vertices"_s));
    // A tap adds one at the end.
    const QPointF free = map->toScreen(map->markers()[2].position) + QPointF(0, 120);
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, free.toPoint());
    ASSERT_EQ(editor->vertices().size(), 4);
    testing::saveThemedPictures(d.window.get(), u"geofence-polygon-editor"_s);

    testing::click(shown<QPushButton>(editor, u"polygon-save"_s));
    ASSERT_TRUE(d.saysMessage(u"Polygon saved successfully"_s));
    EXPECT_EQ(d.visited, QStringList{u"/gps/geofences"_s});
    const std::optional<Geofence> saved = testing::runTask(d.repository().fetchGeofenceById(polygon.id), 20s);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->coordinates.size(), 4);
    EXPECT_EQ(saved->coordinates[0], polygon.coordinates[0]);
    EXPECT_NEAR(saved->coordinates[3].value(u"lat"_s), editor->vertices()[3].lat, 1e-9);
    EXPECT_EQ(saved->name, polygon.name);
    EXPECT_EQ(saved->assignedTruckIds, polygon.assignedTruckIds);
    EXPECT_EQ(saved->alertSettings, polygon.alertSettings);
    EXPECT_EQ(saved->isActive, true);

    // Clear All asks first; with fewer than three vertices nothing is written.
    testing::click(shown<QPushButton>(editor, u"polygon-clear"_s));
    confirm(d.window.get());
    ASSERT_TRUE(testing::eventually([&] { return editor->vertices().isEmpty(); }));
    // With nothing to fit, the fit button's icon fades with the disabled button in either theme.
    testing::inEveryThemeAndLanguage(d.window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        auto* fit = shown<QPushButton>(editor, u"fit_vertices"_s);
        EXPECT_FALSE(fit->isEnabled());
        EXPECT_LE(testing::disabledIconOffOnSurface(fit, 20), 9) << qPrintable(suffix);
    });
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, free.toPoint());
    testing::click(shown<QPushButton>(editor, u"polygon-save"_s));
    EXPECT_TRUE(d.saysMessage(u"A polygon needs at least 3 vertices"_s));
    EXPECT_EQ(testing::runTask(d.repository().fetchGeofenceById(polygon.id), 20s)->coordinates.size(), 4);

    // A circle and an unknown id get no map.
    const Geofence circle = d.store(u"Circle"_s, true);
    QWidget* refused = d.openPolygon(circle.id);
    EXPECT_TRUE(testing::eventually([&] {
        return shown<QLabel>(refused, u"polygon-error"_s)->text() == u"This editor is only for polygon geofences"_s;
    }, 20000));
    EXPECT_FALSE(shown(refused, u"polygon-vertex-map"_s, false));
    QWidget* missing = d.openPolygon(u"00000000-0000-4000-8000-000000000000"_s);
    EXPECT_TRUE(testing::eventually([&] { return shown<QLabel>(missing, u"polygon-error"_s)->text() == u"Geofence not found"_s; }, 20000));
}

// A polygon of 500 vertices takes no 501st: the tap is refused at once with the reason, and the
// polygon still saves.
TEST(GeofencePage, ThePolygonEditorStopsAtFiveHundredVertices)
{
    Dispatcher d;
    Geofence drawn;
    drawn.name = u"Many corners"_s;
    drawn.type = GeofenceType::polygon;
    for (int i = 0; i < 500; ++i) {
        const double angle = 2 * std::numbers::pi * i / 500;
        drawn.coordinates.append({{u"lat"_s, 43.8 + 0.05 * std::sin(angle)}, {u"lng"_s, 25.9 + 0.05 * std::cos(angle)}});
    }
    drawn.isActive = true;
    drawn.assignedTruckIds = {d.companies.truckA};
    const Geofence polygon = testing::runTask(d.repository().createGeofence(drawn), 20s);

    QWidget* page = d.openPolygon(polygon.id);
    auto* editor = page->findChild<PolygonGeofenceEditor*>(u"polygon-geofence-editor"_s);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return editor->vertices().size() == 500; }, 20000));
    TileMapWidget* map = editor->findChild<TileMapWidget*>(u"polygon-map"_s);
    const QPointF centre = map->toScreen({43.8, 25.9});
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(d.saysMessage(u"A polygon has at most 500 vertices"_s));
    EXPECT_EQ(editor->vertices().size(), 500);
    AppStrings::setScope(d.window.get(), Language::bulgarian);
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(d.saysMessage(u"Полигонът може да има най-много 500 върха"_s));
    AppStrings::setScope(d.window.get(), Language::english);

    testing::click(shown<QPushButton>(editor, u"polygon-save"_s));
    ASSERT_TRUE(d.saysMessage(u"Polygon saved successfully"_s));
    EXPECT_EQ(testing::runTask(d.repository().fetchGeofenceById(polygon.id), 20s)->coordinates.size(), 500);
}

// Below 600 px the page shows the narrow editor: the vertex count alone, a hint card until the
// first tap, and round buttons to fit, undo and clear; crossing 600 px makes the other editor anew
// from the stored geofence.
TEST(GeofencePage, TheNarrowPolygonEditorUndoesClearsAndShowsItsHintAgain)
{
    Dispatcher d;
    Geofence drawn;
    drawn.name = u"Varna port"_s;
    drawn.type = GeofenceType::polygon;
    drawn.coordinates = {{{u"lat"_s, 43.20}, {u"lng"_s, 27.90}}, {{u"lat"_s, 43.24}, {u"lng"_s, 27.90}},
        {{u"lat"_s, 43.24}, {u"lng"_s, 27.96}}};
    drawn.isActive = true;
    const Geofence polygon = testing::runTask(d.repository().createGeofence(drawn), 20s);
    d.window->resize(480, 820);
    QWidget* page = d.openPolygon(polygon.id);
    auto* editor = page->findChild<PolygonGeofenceEditor*>(u"mobile-polygon-geofence-editor"_s);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return editor->vertices().size() == 3; }, 20000));
    EXPECT_EQ(shown<QLabel>(editor, u"polygon-status"_s)->text(), u"✓ 3"_s);
    EXPECT_EQ(shown<QPushButton>(editor, u"polygon-save"_s)->text(), u"Save"_s);
    EXPECT_FALSE(shown(editor, u"polygon-clear"_s, false)) << "the narrow bar has no Clear All";
    EXPECT_FALSE(shown(editor, u"polygon-legend"_s, false));
    EXPECT_TRUE(shown(editor, u"polygon-hint-card"_s));
    testing::saveThemedPictures(d.window.get(), u"geofence-polygon-editor-narrow"_s);

    // A tap adds a vertex and hides the hint; undo takes the last ones off, and the hint comes back
    // when none is left.
    TileMapWidget* map = editor->findChild<TileMapWidget*>(u"polygon-map"_s);
    const QPointF free = map->toScreen(map->markers()[1].position) + QPointF(0, 120);
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, free.toPoint());
    ASSERT_EQ(editor->vertices().size(), 4);
    EXPECT_FALSE(shown(editor, u"polygon-hint-card"_s, false));
    auto* undo = shown<QPushButton>(editor, u"polygon-tool-undo"_s);
    for (int i = 0; i < 3; ++i)
        testing::click(undo);
    EXPECT_EQ(editor->vertices().size(), 1);
    EXPECT_EQ(shown<QLabel>(editor, u"polygon-status"_s)->text(), u"⚠ 1"_s);
    EXPECT_FALSE(shown(editor, u"polygon-hint-card"_s, false));
    testing::click(undo);
    EXPECT_TRUE(editor->vertices().isEmpty());
    EXPECT_TRUE(shown(editor, u"polygon-hint-card"_s));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(shown<QPushButton>(editor, u"polygon-tool-clear"_s)->isEnabled());
    // The hint's close button puts it away; Clear All asks first and brings it back.
    testing::click(shown<QPushButton>(editor, u"polygon-hint-close"_s));
    EXPECT_FALSE(shown(editor, u"polygon-hint-card"_s, false));
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, free.toPoint());
    testing::click(shown<QPushButton>(editor, u"polygon-tool-clear"_s));
    confirm(d.window.get());
    ASSERT_TRUE(testing::eventually([&] { return editor->vertices().isEmpty(); }));
    EXPECT_TRUE(shown(editor, u"polygon-hint-card"_s));
    testing::click(shown<QPushButton>(editor, u"polygon-save"_s));
    EXPECT_TRUE(d.saysMessage(u"A polygon needs at least 3 vertices"_s));

    // Wider than 600 px: the wide editor with the stored vertices, not the unsaved ones.
    page->resize(1200, 820);
    auto* wide = page->findChild<PolygonGeofenceEditor*>(u"polygon-geofence-editor"_s);
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return wide->vertices().size() == 3; }, 20000));
    EXPECT_EQ(testing::runTask(d.repository().fetchGeofenceById(polygon.id), 20s)->coordinates.size(), 3);
}

} // namespace
} // namespace quorvane
