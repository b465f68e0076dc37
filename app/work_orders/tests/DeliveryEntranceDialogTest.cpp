// The delivery entrance and pass-through place dialogs on a real account: a town or a place
// without coordinates is not an entrance, typed coordinates are, Cancel gives nothing; the
// pass-through picker offers the legs only beyond two stops and adds only a place with a position.

#include "core/tests/ui/UiTestSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "partners/tests/PartnersAccountTest.h"
#include "work_orders/ui/DeliveryEntranceDialog.h"
#include "work_orders/ui/PassThroughPlaceDialog.h"
#include "work_orders/ui/AddressSearchField.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives both dialogs through their widgets while a coroutine owned by the window waits for the
// answer. The test body finds the open dialog by object name, emits placeSelected or types into
// the search field, and polls until the coroutine has written its outcome. For the entrance dialog
// that outcome lands in the fixture's members, and the flag has to be awaited before the selection
// is read. The pass-through test keeps the same pair as locals, because it opens a new window for
// each case.
class DeliveryEntranceDialogTest : public testing::PartnersAccountTest {
protected:
    void SetUp() override { signIn(u"Entrance Transport"_s, u"entrance"_s); }

    // Opens the dialog and returns it; the answer lands in `result` once it closes.
    QDialog* open(QWidget& window)
    {
        window.show();
        startOwnedTask(&window, u"entrance"_s, [this, context = &window]() -> QCoro::Task<void> {
            auto choose = chooseDeliveryEntrance(context, *account);
            result = co_await choose;
            done = true;
        });
        QDialog* dialog = nullptr;
        // A fatal ASSERT needs a function returning void, so a dialog that never appears is
        // recorded here and null is returned; callers check for null before they touch a child
        // widget.
        EXPECT_TRUE(testing::eventually([&] { return (dialog = window.findChild<QDialog*>(u"deliveryEntranceDialog"_s)) != nullptr; }));
        return dialog;
    }

    // Empty both before the dialog closes and after Cancel, so only `done` tells the two apart.
    std::optional<AddressSelection> result;
    bool done = false;
};

TEST_F(DeliveryEntranceDialogTest, OnlyAPreciseOneWithCoordinatesIsTaken)
{
    auto window = testing::makeWindow(QSize(720, 480));
    QDialog* dialog = open(*window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(testing::child<QLabel>(dialog, "deliveryEntranceTitle")->text(), u"Choose delivery address / truck entrance"_s);
    // The language changes while the dialog is already open, so the Bulgarian texts below show
    // that its labels are translated again in place and not just when it is built.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(testing::child<QLabel>(dialog, "deliveryEntranceTitle")->text(), u"Изберете адрес за доставка / вход за камион"_s);
    EXPECT_EQ(testing::child<QPushButton>(dialog, "deliveryEntranceCancel")->text(), u"Отказ"_s);
    AppStrings::setScope(window.get(), Language::english);
    auto* field = testing::child<AddressSearchField>(dialog, "deliveryEntranceSearch");
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Pending events are handled before the grab, so that the picture shows the theme and
        // language just set.
        QCoreApplication::processEvents();
        dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"delivery-entrance-dialog-%1.png"_s.arg(suffix)));
    });

    // A town, and a prediction never resolved to a position: the dialog stays.
    emit field->placeSelected(AddressSelection{u"Plovdiv"_s, u"town"_s, 42.1354, 24.7453, u"BG"_s, true});
    // The town above has coordinates and is still refused; this gate is refused for having none.
    // Each selection misses a different condition.
    emit field->placeSelected(AddressSelection{u"Plovdiv, Gate 2"_s, u"p2"_s, std::nullopt, std::nullopt, u"BG"_s, false});
    // Gives a wrongly accepted place the chance to close the dialog; without this the two checks
    // below could pass just because the coroutine had not resumed yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_TRUE(dialog->isVisible());

    // Typed coordinates are a precise place.
    field->input()->setFocus();
    field->input()->setText(u"42.1360, 24.7460"_s);
    QTest::keyClick(field->input(), Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return done; }));
    ASSERT_TRUE(result);
    // Exact comparison works because the typed text and the literal denote the same decimal number
    // and so the same double, as long as nothing rounds it on the way.
    EXPECT_EQ(result->lat, 42.1360);
    EXPECT_EQ(result->lng, 24.7460);
}

TEST_F(DeliveryEntranceDialogTest, CancelGivesNothing)
{
    auto window = testing::makeWindow(QSize(720, 480));
    QDialog* dialog = open(*window);
    ASSERT_NE(dialog, nullptr);
    testing::click(testing::child<QPushButton>(dialog, "deliveryEntranceCancel"));
    // The result is empty from the start, so without this wait the check below would pass even if
    // Cancel did nothing.
    ASSERT_TRUE(testing::eventually([&] { return done; }));
    EXPECT_FALSE(result);
}

// Fills in the address alone and leaves the other fields at their defaults; the text is read as
// Latin-1.
ActivityFormRow row(const char* address)
{
    ActivityFormRow r;
    r.address = QString::fromLatin1(address);
    return r;
}

TEST_F(DeliveryEntranceDialogTest, PassThroughPickerLegsAndPlace)
{
    struct Case {
        QList<ActivityFormRow> rows;
        bool legChoice;
        // The index chosen in the leg list, unused when there is no list; `leg` is the index
        // expected back.
        int pick;
        int leg;
    };
    // Two stops make one leg, so there is no list and leg 0 comes back. Three stops make Sofia →
    // Plovdiv (0) and Plovdiv → Burgas (1); picking 1 shows that the choice is returned and not
    // the default.
    const QList<Case> cases{{{row("Sofia"), row("Plovdiv")}, false, 0, 0}, {{row("Sofia"), row("Plovdiv"), row("Burgas")}, true, 1, 1}};
    for (const Case& c : cases) {
        auto window = testing::makeWindow(QSize(720, 480));
        window->show();
        std::optional<std::pair<int, AddressSelection>> chosen;
        bool closed = false;
        startOwnedTask(window.get(), u"passThrough"_s, [&, context = window.get(), rows = c.rows]() -> QCoro::Task<void> {
            auto choose = choosePassThroughPlace(context, *account, rows);
            chosen = co_await choose;
            closed = true;
        });
        QDialog* dialog = nullptr;
        ASSERT_TRUE(testing::eventually([&] { return (dialog = window->findChild<QDialog*>(u"passThroughPlaceDialog"_s)) != nullptr; }));
        // Looked up with plain findChild, since null is the right answer for two stops.
        auto* legs = dialog->findChild<QComboBox*>(u"passThroughLeg"_s);
        ASSERT_EQ(legs != nullptr, c.legChoice);
        if (legs) {
            EXPECT_EQ(legs->itemText(1), u"Plovdiv → Burgas"_s);
            legs->setCurrentIndex(c.pick);
            AppStrings::setScope(window.get(), Language::bulgarian);
            EXPECT_EQ(testing::child<QLabel>(dialog, "passThroughText")->text().left(20), u"Изберете граничен пу"_s)
                << "the open dialog follows its window's language";
            EXPECT_EQ(testing::child<QPushButton>(dialog, "passThroughCancel")->text(), u"Отказ"_s);
            AppStrings::setScope(window.get(), Language::english);
            testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
                QCoreApplication::processEvents();
                dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"pass-through-place-dialog-%1.png"_s.arg(suffix)));
            });
        }
        auto* add = testing::child<QPushButton>(dialog, "passThroughAdd");
        auto* field = testing::child<AddressSearchField>(dialog, "passThroughSearch");
        EXPECT_FALSE(add->isEnabled());
        emit field->placeSelected(AddressSelection{u"Kapitan Andreevo"_s, u"ka"_s, std::nullopt, std::nullopt, u"BG"_s, false});
        EXPECT_FALSE(add->isEnabled()) << "no position, nothing to add";
        emit field->placeSelected(AddressSelection{u"Kapitan Andreevo"_s, u"ka"_s, 41.72, 26.32, u"BG"_s, false});
        // No events are processed between the signal and this check, so the button has to be
        // enabled within the emit itself.
        EXPECT_TRUE(add->isEnabled());
        testing::click(add);
        ASSERT_TRUE(testing::eventually([&] { return closed; }));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->first, c.leg);
        EXPECT_EQ(chosen->second.description, u"Kapitan Andreevo"_s);
    }
}

} // namespace
} // namespace quorvane
