// The delivery entrance dialog on a real account: a town or a place without coordinates is not an
// entrance, typed coordinates are, and Cancel gives nothing.

#include "core/tests/ui/UiTestSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "partners/tests/PartnersAccountTest.h"
#include "work_orders/ui/DeliveryEntranceDialog.h"
#include "work_orders/ui/StopSuggestionFields.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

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
        EXPECT_TRUE(testing::eventually([&] { return (dialog = window.findChild<QDialog*>(u"deliveryEntranceDialog"_s)) != nullptr; }));
        return dialog;
    }

    std::optional<AddressSelection> result;
    bool done = false;
};

TEST_F(DeliveryEntranceDialogTest, OnlyAPreciseOneWithCoordinatesIsTaken)
{
    auto window = testing::makeWindow(QSize(720, 480));
    QDialog* dialog = open(*window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(testing::child<QLabel>(dialog, "deliveryEntranceTitle")->text(), u"Choose delivery address / truck entrance"_s);
    auto* field = testing::child<AddressSearchField>(dialog, "deliveryEntranceSearch");
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"delivery-entrance-dialog-%1.png"_s.arg(suffix)));
    });

    // A town, and a prediction never resolved to a position: the dialog stays.
    emit field->placeSelected(AddressSelection{u"Plovdiv"_s, u"town"_s, 42.1354, 24.7453, u"BG"_s, true});
    emit field->placeSelected(AddressSelection{u"Plovdiv, Gate 2"_s, u"p2"_s, std::nullopt, std::nullopt, u"BG"_s, false});
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_TRUE(dialog->isVisible());

    // Typed coordinates are a precise place.
    field->input()->setFocus();
    field->input()->setText(u"42.1360, 24.7460"_s);
    QTest::keyClick(field->input(), Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->lat, 42.1360);
    EXPECT_EQ(result->lng, 24.7460);
}

TEST_F(DeliveryEntranceDialogTest, CancelGivesNothing)
{
    auto window = testing::makeWindow(QSize(720, 480));
    QDialog* dialog = open(*window);
    ASSERT_NE(dialog, nullptr);
    testing::click(testing::child<QPushButton>(dialog, "deliveryEntranceCancel"));
    ASSERT_TRUE(testing::eventually([&] { return done; }));
    EXPECT_FALSE(result);
}

} // namespace
} // namespace quorvane
