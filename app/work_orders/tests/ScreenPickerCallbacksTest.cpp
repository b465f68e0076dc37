// The small answers other screens hand their buttons to: the scan file's name, and the dialogs of deleting a work-order card and of a stop's note driven by
// object name.

#include "core/runtime/BackgroundTask.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"
#include "work_orders/ui/ScreenPickerCallbacks.h"
#include "work_orders/ui/StopNoteDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// A card's deletion goes on only on Delete; the message names the card's work order.
TEST(ScreenPickerCallbacksTest, CardDeleteAsksAndOnlyDeleteSaysYes)
{
    auto window = makeWindow(QSize(420, 700));
    window->show();
    for (const bool confirm : {false, true}) {
        auto answer = std::make_shared<std::optional<bool>>();
        startOwnedTask(window.get(), u"cardDelete"_qs, [&window, answer]() -> QCoro::Task<void> {
            auto asking = confirmWorkOrderCardDelete(window.get(), u"W-17"_qs);
            *answer = co_await std::move(asking);
        });
        ASSERT_NE(eventuallyShown(u"confirmSheetConfirm"_qs, 20000), nullptr);
        EXPECT_EQ(visibleWidget<QLabel>(u"confirmSheetMessage"_qs)->text(),
                  u"Are you sure you want to delete work order W-17? This action cannot be undone."_qs);
        visibleWidget<QPushButton>(confirm ? u"confirmSheetConfirm"_qs : u"confirmSheetCancel"_qs)->click();
        ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
        EXPECT_EQ(**answer, confirm);
    }
    closeOpenSurfaces(window.get());
}

// Adding a note opens the stop note dialog empty under the stop's address; Save hands on the
// trimmed text, Cancel nothing.
TEST(ScreenPickerCallbacksTest, AddedStopNoteStartsEmptyAndSavesTrimmed)
{
    auto window = makeWindow(QSize(420, 700));
    window->show();
    QStringList changes;
    for (const char* button : {"stop-note-cancel", "stop-note-save"}) {
        addStopNote(window.get(), u"Acme Depot, Sofia"_qs, [&changes](const QString& note) { changes.append(note); });
        ASSERT_NE(eventuallyShown<QPlainTextEdit>(u"stop-note-input"_qs, 20000), nullptr);
        EXPECT_TRUE(visibleWidget<QPlainTextEdit>(u"stop-note-input"_qs)->toPlainText().isEmpty());
        EXPECT_EQ(visibleWidget<QLabel>(u"stop-note-context"_qs)->text(), u"Acme Depot, Sofia"_qs);
        visibleWidget<QPlainTextEdit>(u"stop-note-input"_qs)->setPlainText(u"  Ramp 2 \n"_qs);
        visibleWidget<QPushButton>(QString::fromLatin1(button))->click();
        ASSERT_TRUE(waitUntil([] { return visibleWidget<QPlainTextEdit>(u"stop-note-input"_qs) == nullptr; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QStringList{u"Ramp 2"_qs}) << "nothing after Cancel";
    closeOpenSurfaces(window.get());
}

} // namespace
} // namespace quorvane::testing
