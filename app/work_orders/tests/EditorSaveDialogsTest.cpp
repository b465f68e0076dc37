// The editor's two save dialogs on the offscreen platform, driven by object name: the incomplete-
// activities question ("Save anyway" true, Cancel and closing false) and the progress note of the
// save with PDF; pictures in both themes and languages go to <build>/screenshots.

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/editor/ui/IncompleteActivitiesDialog.h"
#include "work_orders/ui/WorkOrderPdfScreenHooks.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Each row is a zero-based activity index and three flags for missing fields. The middle flag is
// the date and time; the first and third together give "Тип дейност, Адрес" in the listing test.
// Index 2 is shown to the user as activity 3.
const QList<IncompleteActivity> kIncomplete{{0, false, true, false}, {2, true, false, true}};

// The question opens from a task, so the dialog is polled for until it exists and is visible. A
// timeout only records a failure and may return null, which is why the caller has to check before
// using it.
IncompleteActivitiesDialog* openDialog(QWidget* host)
{
    IncompleteActivitiesDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = testing::childOfType<IncompleteActivitiesDialog>(host)) && dialog->isVisible(); }));
    return dialog;
}

// Each way out of the question must resume the waiting save with a definite answer, and only the
// save button may give true.
TEST(IncompleteActivitiesDialogTest, OnlySaveAnywayGoesOn)
{
    testing::ensureFonts();
    struct Case {
        const char* what;
        std::function<void(IncompleteActivitiesDialog*)> answer;
        bool saves;
    };
    // The buttons are found by object name, so the cases hold in any language. Escape stands for
    // closing the dialog without choosing.
    const Case cases[] = {
        {"Save anyway", [](auto* d) { d->template findChild<QPushButton*>(u"incomplete-activities-save"_qs)->click(); }, true},
        {"Cancel", [](auto* d) { d->template findChild<QPushButton*>(u"incomplete-activities-cancel"_qs)->click(); }, false},
        {"closed", [](auto* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        // A new window per case, so the search for the dialog can't find the one answered in the
        // case before.
        auto host = testing::makeWindow(QSize(800, 600));
        host->show();
        // Empty until the question returns, which keeps "not answered yet" apart from the answer
        // false.
        std::optional<bool> answer;
        // Run as a task because the question suspends until it is answered, and the test itself
        // has to go on to press the button. The wait for the answer further down also keeps the
        // captured locals alive until the task has written to them.
        startOwnedTask(host.get(), u"ask"_qs, [&]() -> QCoro::Task<void> {
            answer = co_await askSaveWithIncompleteActivities(host.get(), kIncomplete);
        });
        IncompleteActivitiesDialog* dialog = openDialog(host.get());
        ASSERT_NE(dialog, nullptr) << c.what;
        c.answer(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); })) << c.what;
        EXPECT_EQ(*answer, c.saves) << c.what;
    }
}

TEST(IncompleteActivitiesDialogTest, ListsEachStopWithItsMissingFields)
{
    testing::ensureFonts();
    IncompleteActivitiesDialog dialog(kIncomplete);
    // The language is scoped to this dialog, so no application-wide setting has to be restored
    // afterwards.
    AppStrings::setScope(&dialog, Language::bulgarian);
    dialog.show();
    QCoreApplication::processEvents();
    QStringList texts;
    for (QLabel* label : dialog.findChild<QWidget*>(u"incomplete-activity-2"_qs)->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{u"Дейност 3"_qs, u"Липсват: Тип дейност, Адрес"_qs}));
    EXPECT_EQ(dialog.findChild<QLabel*>(u"incomplete-activities-title"_qs)->text(), u"Непълни дейности"_qs);
    EXPECT_EQ(dialog.findChild<QPushButton*>(u"incomplete-activities-save"_qs)->text(), u"Запази въпреки това"_qs);
    // The same open dialog changes language: its texts must follow without it being built again.
    // Events are processed before reading, so pending updates have arrived.
    AppStrings::setScope(&dialog, Language::english);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.findChild<QWidget*>(u"incomplete-activity-0"_qs)->findChildren<QLabel*>().value(1)->text(),
        u"Missing: Date & Time"_qs);
    EXPECT_EQ(dialog.findChild<QLabel*>(u"incomplete-activities-question"_qs)->text(),
        u"Do you want to save anyway? Incomplete activities will be ignored."_qs);
}

// Besides taking the pictures, this checks that the progress note can't be dismissed by the user
// and carries the right text in both languages.
TEST(EditorSaveDialogsTest, Screenshots)
{
    testing::ensureFonts();
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            // The palette belongs to the whole application, so it outlives each round and is put
            // back to light at the end.
            QApplication::setPalette(theme.qpalette());
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? u"dark"_qs : u"light"_qs,
                language == Language::english ? u"en"_qs : u"bg"_qs);
            IncompleteActivitiesDialog dialog(kIncomplete);
            applyTheme(theme, &dialog);
            AppStrings::setScope(&dialog, language);
            dialog.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog.grab().save(QDir(testing::screenshotDir()).filePath(u"incomplete-activities-dialog-"_qs + suffix + u".png"_qs)));

            auto host = testing::makeWindow(QSize(640, 480), language);
            applyTheme(theme, host.get());
            host->show();
            QDialog* saving = showSavingWithPdfDialog(host.get());
            QCoreApplication::processEvents();
            EXPECT_TRUE(saving->isVisible());
            // Escape would normally close a dialog; this one has to stay until the code that
            // showed it closes it, as the close() at the end of the round does.
            QTest::keyClick(saving, Qt::Key_Escape);
            EXPECT_TRUE(saving->isVisible()) << "the user cannot close it";
            const QString text = language == Language::english ? u"Saving work order and generating PDF..."_qs
                                                               : u"Запазване на заявката и генериране на PDF..."_qs;
            // The label is looked up by its text among all labels of the dialog, so the check
            // doesn't depend on their order or number.
            bool found = false;
            for (QLabel* label : saving->findChildren<QLabel*>())
                found = found || label->text() == text;
            EXPECT_TRUE(found) << suffix.toStdString();
            EXPECT_TRUE(saving->grab().save(QDir(testing::screenshotDir()).filePath(u"saving-with-pdf-dialog-"_qs + suffix + u".png"_qs)));
            saving->close();
        }
    }
    // Reached even when a check above failed, since EXPECT doesn't leave the test, so later tests
    // in this process start from the light palette.
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane
