// The duplicate question of an imported invoice: each button's answer, closing without one, the
// number drawn as plain text, and its pictures in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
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

TEST(ImportDuplicateDialog, EachButtonAnswersItsChoice)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 600));
    window->show();
    const std::pair<const char*, std::optional<ImportDuplicateChoice>> buttons[] = {
        {"importDuplicateSkipButton", ImportDuplicateChoice::skip},
        {"importDuplicateOpenButton", ImportDuplicateChoice::openExisting},
        {"importDuplicateCorrectButton", ImportDuplicateChoice::correct},
        {nullptr, std::nullopt},
    };
    for (const auto& [name, expected] : buttons) {
        QCoro::Task<std::optional<ImportDuplicateChoice>> task = showImportDuplicateDialog(window.get(), u"<b>INV-7</b>"_s);
        ImportDuplicateDialog* dialog = testing::eventuallyShown<ImportDuplicateDialog>(u"importDuplicateDialog"_s);
        ASSERT_NE(dialog, nullptr);
        auto* title = child<QLabel>(dialog, "importDuplicateTitle");
        EXPECT_EQ(title->text(), u"Invoice number <b>INV-7</b> already exists. Please use a different number."_s);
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
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 600));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* dialog = new ImportDuplicateDialog(u"0000000042"_s, AppStrings::of(window.get()).language(), window.get());
        dialog->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(child<QPushButton>(dialog, "importDuplicateOpenButton")->text(),
            suffix.endsWith(u"bg"_s) ? u"Отвори съществуващата фактура"_s : u"Open existing invoice"_s);
        EXPECT_TRUE(dialog->grab().save(
            QDir(testing::screenshotDir()).filePath(u"import-duplicate-dialog-"_s + suffix + u".png"_s)));
        delete dialog;
    });
}

} // namespace
} // namespace quorvane
