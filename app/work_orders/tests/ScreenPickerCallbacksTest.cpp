// The small answers other screens hand their buttons to: the From/To bounds after a pick, the
// tachograph picker's opening day, saved-address times, the scan file's name, and the dialogs of
// the date fields and of deleting a work-order card driven by object name.

#include "core/runtime/BackgroundTask.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"
#include "work_orders/ui/ScreenPickerCallbacks.h"
#include "work_orders/ui/StopNoteDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

TEST(ScreenPickerCallbacksTest, FromToBoundsAfterAPick)
{
    const QDate d10(2026, 12, 10);
    const QDate d20(2026, 12, 20);
    const QDate d25(2026, 12, 25);
    const QDate d5(2026, 12, 5);
    struct Case {
        const char* name;
        bool isFrom;
        QDate picked;
        std::optional<QDate> from, to;
        std::optional<QDate> expectedFrom, expectedTo;
    };
    const QList<Case> cases{
        {"From inside the range", true, d10, d5, d20, d10, d20},
        {"From after To moves To", true, d25, d10, d20, d25, d25},
        {"To before From moves From", false, d5, d10, d20, d5, d5},
        {"To with no From", false, d20, std::nullopt, std::nullopt, std::nullopt, d20},
        {"From with no To", true, d25, std::nullopt, std::nullopt, d25, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto [from, to] = fromToAfterPick(c.isFrom, c.picked, c.from, c.to);
        EXPECT_EQ(from, c.expectedFrom) << c.name;
        EXPECT_EQ(to, c.expectedTo) << c.name;
    }
}

TEST(ScreenPickerCallbacksTest, TachographDayTimesAndScanNames)
{
    const QDate today(2026, 12, 20);
    EXPECT_EQ(tachographPickerInitialDate(QDate(2027, 1, 5), today), today);
    EXPECT_EQ(tachographPickerInitialDate(QDate(2014, 6, 1), today), QDate(2015, 1, 1));
    EXPECT_EQ(tachographPickerInitialDate(QDate(2026, 3, 3), today), QDate(2026, 3, 3));

    EXPECT_EQ(formatAppointmentTime(u"07:30:00"_qs), u"07:30"_qs);
    EXPECT_EQ(formatAppointmentTime(u"17:05"_qs), u"17:05"_qs);
    EXPECT_EQ(formatAppointmentTime(u"7:5"_qs), u"07:05"_qs);
    // Not a time: shown as stored.
    EXPECT_EQ(formatAppointmentTime(u"7"_qs), u"7"_qs);
    EXPECT_EQ(formatAppointmentTime(u"aa:bb"_qs), u"aa:bb"_qs);
    EXPECT_EQ(formatAppointmentTime(u"25:00"_qs), u"25:00"_qs);
    EXPECT_EQ(shortAppointmentTime(u"07:30:00"_qs), u"07:30"_qs);
    EXPECT_EQ(shortAppointmentTime(u"7"_qs), u"7"_qs);

    EXPECT_EQ(scanPdfSavePath(u"/tmp/report.PDF"_qs), u"/tmp/report.PDF"_qs);
    EXPECT_EQ(scanPdfSavePath(u"/tmp/report"_qs), u"/tmp/report.pdf"_qs);
    EXPECT_EQ(scanPdfSavePath(u"/tmp/report.pdf.txt"_qs), u"/tmp/report.pdf.txt.pdf"_qs);
}

template<typename T = QWidget>
T* visible(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == name && widget->isVisible())
            if (T* typed = qobject_cast<T*>(widget))
                return typed;
    return nullptr;
}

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
        ASSERT_TRUE(waitUntil([] { return visible(u"confirmSheetConfirm"_qs) != nullptr; }));
        EXPECT_EQ(visible<QLabel>(u"confirmSheetMessage"_qs)->text(),
                  u"Are you sure you want to delete work order W-17? This action cannot be undone."_qs);
        visible<QPushButton>(confirm ? u"confirmSheetConfirm"_qs : u"confirmSheetCancel"_qs)->click();
        ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
        EXPECT_EQ(**answer, confirm);
    }
    closeOpenSurfaces(window.get());
}

// The To field opens on its own day; Save reports both ends, Cancel reports nothing.
TEST(ScreenPickerCallbacksTest, FromToPickerReportsBothEnds)
{
    auto window = makeWindow(QSize(420, 700));
    window->show();
    ManualClock clock(Instant::fromDateTime(QDateTime(QDate(2026, 12, 20), QTime(9, 0))));
    QList<std::pair<std::optional<QDate>, std::optional<QDate>>> reported;
    for (const char* button : {"singleDateCancel", "singleDateSave"}) {
        auto ended = std::make_shared<bool>(false);
        startOwnedTask(window.get(), u"fromTo"_qs, [&, ended]() -> QCoro::Task<void> {
            auto picking = pickFromToDate(window.get(), clock, false, QDate(2026, 12, 1), QDate(2026, 12, 15),
                [&reported](std::optional<QDate> from, std::optional<QDate> to) { reported.append({from, to}); });
            co_await std::move(picking);
            *ended = true;
        });
        ASSERT_TRUE(waitUntil([&] { return visible(QString::fromLatin1(button)) != nullptr; }));
        visible<QPushButton>(QString::fromLatin1(button))->click();
        ASSERT_TRUE(waitUntil([&] { return *ended; }));
    }
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].first, QDate(2026, 12, 1));
    EXPECT_EQ(reported[0].second, QDate(2026, 12, 15));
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
        ASSERT_TRUE(waitUntil([] { return visible<QPlainTextEdit>(u"stop-note-input"_qs) != nullptr; }));
        EXPECT_TRUE(visible<QPlainTextEdit>(u"stop-note-input"_qs)->toPlainText().isEmpty());
        EXPECT_EQ(visible<QLabel>(u"stop-note-context"_qs)->text(), u"Acme Depot, Sofia"_qs);
        visible<QPlainTextEdit>(u"stop-note-input"_qs)->setPlainText(u"  Ramp 2 \n"_qs);
        visible<QPushButton>(QString::fromLatin1(button))->click();
        ASSERT_TRUE(waitUntil([] { return visible<QPlainTextEdit>(u"stop-note-input"_qs) == nullptr; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QStringList{u"Ramp 2"_qs}) << "nothing after Cancel";
    closeOpenSurfaces(window.get());
}

} // namespace
} // namespace quorvane::testing
