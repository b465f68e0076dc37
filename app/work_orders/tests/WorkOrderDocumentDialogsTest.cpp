// The questions around work-order documents, by object name on the offscreen platform: the
// unassigned-goods dialog (when it is asked, each way out) and the driver-instructions sheet,
// with pictures in both themes and languages written to <build>/screenshots.

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/RunTask.h"
#include "work_orders/ui/DriverInstructionsSheet.h"
#include "work_orders/ui/UnassignedGoodsDialog.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Only the id is filled in, because whether a line counts as assigned is decided by finding its id
// among a stop's assigned ids.
Goods goodsLine(const char* id)
{
    Goods g;
    g.id = QString::fromLatin1(id);
    return g;
}

// The ids are taken as given and not matched against any goods, so a test can build a stop that
// points at a line that does not exist.
TripActivity stopWith(QList<QString> ids)
{
    TripActivity s;
    s.assignedGoodsIds = ids;
    return s;
}

// Answers the next dialog of that name by clicking `button` (or pressing Escape when none).
void answerDialog(const char* button)
{
    // Queue the answer before starting the task that asks: the zero timer fires only once an event
    // loop turns, which happens inside `runTask` while the dialog waits. It fires once, so each
    // expected dialog needs its own call. The pointer is captured as it is, which holds because
    // callers pass string literals or null.
    QTimer::singleShot(0, [button] {
        // `topLevelWidgets()` returns a copy of the list, so a click that closes the dialog does
        // not upset the loop.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"unassigned-goods-dialog" && w->isVisible()) {
                if (button)
                    w->findChild<QPushButton*>(QString::fromLatin1(button))->click();
                else
                    QTest::keyClick(w, Qt::Key_Escape);
            }
        }
    });
}

TEST(UnassignedGoodsDialogTest, AskedOnlyWhenNoGoodsSitOnAStop)
{
    testing::ensureFonts();
    QWidget screen;
    screen.show();
    const QList<Goods> goods{goodsLine("a"), goodsLine("b")};
    // No answer is queued for these four calls, so true has to come without the question: no goods
    // known, an empty list, "b" on a stop, and "a" named only in the last argument with no stops
    // at all.
    EXPECT_TRUE(testing::runTask(confirmGoodsAssignment(&screen, Language::english, {}, std::nullopt)));
    EXPECT_TRUE(testing::runTask(confirmGoodsAssignment(&screen, Language::english, {}, QList<Goods>())));
    EXPECT_TRUE(testing::runTask(confirmGoodsAssignment(&screen, Language::english, {stopWith({u"b"_qs})}, goods)))
        << "one assigned line among unassigned ones is enough";
    EXPECT_TRUE(testing::runTask(confirmGoodsAssignment(&screen, Language::english, {}, goods, {u"a"_qs})));

    // A stop with ids is not enough by itself: "gone" matches neither "a" nor "b", so these goods
    // still count as unassigned and the question is asked.
    const QList<TripActivity> ghosts{stopWith({u"gone"_qs})};
    answerDialog("unassigned-goods-continue");
    EXPECT_TRUE(testing::runTask(confirmGoodsAssignment(&screen, Language::english, ghosts, goods)));
    answerDialog("unassigned-goods-back");
    EXPECT_FALSE(testing::runTask(confirmGoodsAssignment(&screen, Language::english, ghosts, goods)));
    answerDialog(nullptr);
    EXPECT_FALSE(testing::runTask(confirmGoodsAssignment(&screen, Language::english, ghosts, goods))) << "Escape is no";
    // The same goods and stops led to a question above; with a null screen the result is false
    // with no answer queued.
    EXPECT_FALSE(testing::runTask(confirmGoodsAssignment(nullptr, Language::english, ghosts, goods))) << "the screen is gone";

    // Here stops and goods come out of the trip itself; "a" is on a stop, so the answer is true
    // without a dialog.
    Trip trip;
    trip.goods = goods;
    trip.activities = {stopWith({u"a"_qs})};
    EXPECT_TRUE(testing::runTask(confirmUnassignedGoods(&screen, Language::bulgarian, trip)));
}

TEST(UnassignedGoodsDialogTest, Screenshots)
{
    testing::ensureFonts();
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            // Built directly instead of through `confirmGoodsAssignment`, so `show()` returns at
            // once and the picture can be taken without anyone answering.
            UnassignedGoodsDialog dialog(language);
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, &dialog);
            dialog.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog.findChild<QLabel*>(u"unassigned-goods-title"_qs)->text(),
                language == Language::english ? u"No assigned goods"_qs : u"Няма разпределени стоки"_qs);
            EXPECT_TRUE(testing::saveThemedPicture(&dialog, u"unassigned-goods-dialog"_qs, dark, language));
        }
    }
    // The palette belongs to the whole application and the loop ends on dark, so later tests in
    // this process would otherwise start with the dark one.
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST(DriverInstructionsSheetTest, EachEntryGivesItsChoiceAndPictures)
{
    testing::ensureFonts();
    QWidget window;
    window.resize(720, 640);
    window.show();
    // The click is queued before the sheet opens, as in `answerDialog`, but the button is looked
    // up below `window`, because the sheet lives inside it and is no top-level widget.
    const auto choose = [&](const char* name) {
        QTimer::singleShot(0, [&window, name] { window.findChild<QPushButton*>(QString::fromLatin1(name))->click(); });
        return testing::runTask(chooseDriverInstructionsAction(&window, Language::english));
    };
    EXPECT_EQ(choose("driver-copy-bulgarian"), DriverInstructionsAction::copyBulgarian);
    EXPECT_EQ(choose("driver-copy-both"), DriverInstructionsAction::copyBoth);
    EXPECT_EQ(choose("driver-share-pdfs"), DriverInstructionsAction::sharePdfs);

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            // A fresh host for each pass keeps the lookup by name below from finding a button of
            // an earlier sheet.
            QWidget host;
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, &host);
            host.resize(720, 520);
            host.show();
            AppBottomSheet::Options options;
            options.title = workOrderSharedTexts::copyInstructionsToDriver.pick(language);
            options.maxHeightFactor = 0.85;
            auto* sheet = new AppBottomSheet(&host, newDriverInstructionsChoices(language), options);
            sheet->show();
            QCoreApplication::processEvents();
            EXPECT_NE(host.findChild<QPushButton*>(u"driver-copy-english"_qs), nullptr);
            // The host is pictured, not the sheet alone, so the image shows the sheet in place
            // over its window.
            EXPECT_TRUE(testing::saveThemedPicture(&host, u"driver-instructions-sheet"_qs, dark, language));
            sheet->dismiss();
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane
