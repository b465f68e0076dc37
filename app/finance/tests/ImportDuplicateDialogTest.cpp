// The duplicate question of an imported invoice: each button's answer, closing without one, the
// number drawn as plain text, and its pictures in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/tests/DialogPictures.h"
#include "finance/ui/ImportDuplicateDialog.h"
#include "testing/RunTask.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Each case starts the question as a task, finds the dialog it put up, answers it, and then runs
// the task to its end to read the choice. The picture test builds the dialog directly, with no
// task around it, and checks one translated button label while the pictures are taken.
TEST(ImportDuplicateDialog, EachButtonAnswersItsChoice)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 600));
    window->show();
    // The null name stands for closing without a button. Its answer is an empty optional, so a
    // caller can tell closing from an explicit skip.
    const std::pair<const char*, std::optional<ImportDuplicateChoice>> buttons[] = {
        {"importDuplicateSkipButton", ImportDuplicateChoice::skip},
        {"importDuplicateOpenButton", ImportDuplicateChoice::openExisting},
        {"importDuplicateCorrectButton", ImportDuplicateChoice::correct},
        {nullptr, std::nullopt},
    };
    for (const auto& [name, expected] : buttons) {
        // The task is kept, not run to its end yet: it can finish once the dialog is answered, so
        // running it here would wait on an answer that comes further down.
        QCoro::Task<std::optional<ImportDuplicateChoice>> task = showImportDuplicateDialog(window.get(), u"<b>INV-7</b>"_s);
        ImportDuplicateDialog* dialog = testing::eventuallyShown<ImportDuplicateDialog>(u"importDuplicateDialog"_s);
        ASSERT_NE(dialog, nullptr);
        auto* title = child<QLabel>(dialog, "importDuplicateTitle");
        EXPECT_EQ(title->text(), u"Invoice number <b>INV-7</b> already exists. Please use a different number."_s);
        // The text check above cannot prove this, since a QLabel returns the string it was given
        // in either format.
        EXPECT_EQ(title->textFormat(), Qt::PlainText) << "a number read from a document is never markup";
        if (name)
            testing::click(child<QPushButton>(dialog, name));
        else
            dialog->reject();
        EXPECT_EQ(testing::runTask(std::move(task)), expected) << (name ? name : "closed");
    }
}

TEST(ImportDuplicateDialog, Pictures)
{
    testing::dialogPictures(QSize(900, 600), u"import-duplicate-dialog"_s,
        [](QWidget* window, Language language) { return new ImportDuplicateDialog(u"0000000042"_s, language, window); },
        [](QWidget* dialog, Language language) {
            EXPECT_EQ(child<QPushButton>(dialog, "importDuplicateOpenButton")->text(),
                language == Language::bulgarian ? u"Отвори съществуващата фактура"_s : u"Open existing invoice"_s);
        });
}

} // namespace
} // namespace quorvane
