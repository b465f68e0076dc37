// The incomplete-company-details dialog on the offscreen platform: its texts by object name, each
// button's answer, and pictures in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/tests/DialogPictures.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "testing/RunTask.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Shows the dialog for two made-up documents and reads back its labels and answers. One test opens
// it anew for each button, since a click ends the dialog and settles its task; the other hands a
// builder and a check to the shared picture helper, which calls them with the window or dialog and
// the language. Both use this same list.
QList<IncompleteDocumentDetails> listed()
{
    using P = FinancialPdfCompanyParty;
    using F = FinancialPdfCompanyField;
    DocumentCounterparty first;
    first.documentNumber = u"0000000017"_s;
    DocumentCounterparty second;
    // The number contains tags on purpose: a label that guessed its format could show it in bold
    // instead of as written.
    second.documentNumber = u"CN-<b>5</b>"_s;
    return {{first, {{P::ownCompany, F::address}, {P::ownCompany, F::vatNumber}, {P::counterparty, F::taxIdentifier}}},
        {second, {{P::counterparty, F::name}, {P::counterparty, F::address}}}};
}

TEST(CompanyDetailsDialog, ListsTheDocumentsAndAnswersEachButton)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();

    // Cancel is expected to answer an unset choice, which keeps it apart from the two real ones.
    const std::pair<const char*, std::optional<CompanyDetailsDialogChoice>> buttons[] = {
        {"companyDetailsCancelButton", std::nullopt},
        {"companyDetailsEditButton", CompanyDetailsDialogChoice::edit},
        {"companyDetailsGenerateButton", CompanyDetailsDialogChoice::generate},
    };
    for (const auto& [name, expected] : buttons) {
        QCoro::Task<std::optional<CompanyDetailsDialogChoice>> task = showCompanyDetailsDialog(window.get(), listed());
        auto* dialog = testing::eventuallyShown<CompanyDetailsDialog>(u"companyDetailsDialog"_s);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Company details are incomplete"_s);
        const QList<QLabel*> documents = dialog->findChildren<QLabel*>(u"companyDetailsDocument"_s);
        // Fatal, because the entries are read by index right after: one label for each document,
        // in list order.
        ASSERT_EQ(documents.size(), 2);
        EXPECT_EQ(documents[0]->text(),
            u"0000000017\nYour company: Address, VAT number\nCustomer / supplier: VAT or registration number"_s);
        EXPECT_EQ(documents[1]->textFormat(), Qt::PlainText) << "numbers from data are never markup";
        // The click comes while the task is still pending; running the task afterwards collects
        // the answer.
        testing::click(child<QPushButton>(dialog, name));
        EXPECT_EQ(testing::runTask(std::move(task)), expected) << name;
    }
}

TEST(CompanyDetailsDialog, Pictures)
{
    testing::dialogPictures(QSize(900, 700), u"company-details-dialog"_s,
        [](QWidget* window, Language language) { return new CompanyDetailsDialog(listed(), language, window); },
        [](QWidget* dialog, Language language) {
            // Checked in the language handed in, so a picture with the wrong wording fails here as
            // well.
            EXPECT_EQ(child<QPushButton>(dialog, "companyDetailsGenerateButton")->text(),
                language == Language::bulgarian ? u"Генерирай въпреки това"_s : u"Generate anyway"_s);
        });
}

} // namespace
} // namespace quorvane
