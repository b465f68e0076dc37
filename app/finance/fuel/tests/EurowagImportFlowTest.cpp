// The whole import against the real local backend, with a package the test writes: a ZIP read
// under the progress dialog, the company's truck chosen in the review, one invoice saved with its
// attachment and document and the success message; a second import of the same package refused
// in the review; a package that cannot be read and an account switch ended by their messages.

#include "core/encryption/EncryptionService.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "finance/fuel/tests/EurowagFixtures.h"
#include "finance/fuel/ui/EurowagImportFlow.h"
#include "finance/fuel/ui/EurowagImportReviewDialog.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TextPdf.h"
#include "testing/ZipWriter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fx = fuelfixtures;
using testing::runTask;

// The cover sheet with the fuel invoice alone, fully payable.
QStringList fuelCover()
{
    QStringList lines = fx::coverSheet().mid(0, 11);
    lines << u"Общо плащане / Total payment 360,00 EUR"_s;
    return lines;
}

QByteArray packageZip()
{
    return testing::writeZip({{.name = u"statement/"_s},
        {.name = u"statement/cover_BG1234567890.pdf"_s, .data = testing::writeTextPdf({fuelCover()}), .deflate = true},
        {.name = u"statement/fuel_1000000001.pdf"_s, .data = testing::writeTextPdf({fx::fuelInvoice()}), .deflate = true}});
}

class EurowagImportFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        window->show();
        seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type, vehicle_identity_id) values "
                  "($1, 'CA 1234 BX', 'truck', gen_random_uuid()), ($1, 'CA1234BX', 'trailer', gen_random_uuid())"_s,
            nlohmann::json::array({companyId.toStdString()}));
    }
    QCoro::Task<void> start(const QStringList& paths)
    {
        PageContext context;
        context.account = member.account.get();
        return importEurowagPackage(context, QPointer<QWidget>(window.get()), paths);
    }
    EurowagImportReviewDialog* review()
    {
        return testing::eventuallyLastChild<EurowagImportReviewDialog>(window.get(), "eurowagImportReviewDialog",
            [](EurowagImportReviewDialog* dialog) { return dialog->isVisible(); }, 20000);
    }
    QString count(const QString& sql)
    {
        return seed.value(sql, nlohmann::json::array({companyId.toStdString()})).value_or(u"<none>"_s);
    }

    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Eurowag Flow"_s);
    testing::FinanceTestMember member{seed, companyId, u"owner"_s, testing::systemClock()};
    std::unique_ptr<QWidget> window = testing::makeWindow(QSize(1200, 900));
    MessageHost host{window.get(), testing::systemClock()};
    testing::TempDir folder;
};

TEST_F(EurowagImportFlowTest, AZipBecomesOneInvoiceAndASecondImportIsRefused)
{
    const QString zip = folder.write(u"March.ZIP"_s, packageZip());
    auto importing = start({zip});
    EurowagImportReviewDialog* dialog = review();
    ASSERT_NE(dialog, nullptr);
    auto* truck = dialog->findChild<QComboBox*>(u"eurowag-truck-CA1234BX"_s);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->currentText(), u"CA 1234 BX"_s) << "the one truck of the plate; the trailer is no choice";
    EXPECT_EQ(truck->count(), 3);
    auto* confirm = testing::child<QPushButton>(dialog, "eurowag-import-confirm");
    ASSERT_TRUE(confirm->isEnabled());
    testing::click(confirm);
    runTask(std::move(importing));
    EXPECT_EQ(host.currentText(), u"Eurowag costs imported as one invoice."_s);
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number = 'BG1234567890' "
                    "and payment_type = 'credit' and status = 'received' and file_url is not null"_s),
        u"1"_s);
    EXPECT_EQ(count(u"select count(*)::text from public.invoice_line_items l join public.invoices i on i.id = l.invoice_id "
                    "where i.company_id = $1 and l.vehicle_identity_id is not null and l.item_type = 'Fuel'"_s),
        u"2"_s)
        << "both fill-ups on the company's truck";
    EXPECT_EQ(count(u"select string_agg(file_name, ',') from public.invoice_custom_attachments where company_id = $1"_s),
        u"fuel_1000000001.pdf"_s);

    // The same package again: the review says it is imported and stays blocked.
    auto again = start({zip});
    EurowagImportReviewDialog* second = review();
    ASSERT_NE(second, nullptr);
    testing::click(testing::child<QPushButton>(second, "eurowag-import-confirm"));
    ASSERT_TRUE(testing::eventually([&] {
        auto* error = second->findChild<QLabel*>(u"eurowagReviewError"_s);
        return error && error->text().startsWith(u"This cover or one of its source documents is already imported."_s);
    }, 20000));
    EXPECT_FALSE(testing::child<QPushButton>(second, "eurowag-import-confirm")->isEnabled());
    testing::click(testing::child<QPushButton>(second, "eurowag-import-cancel"));
    runTask(std::move(again));
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"1"_s);
}

TEST_F(EurowagImportFlowTest, APackageThatCannotBeReadOrAnAccountSwitchEndsWithItsMessage)
{
    // Not a package: the reason behind the package prefix.
    const QString text = folder.write(u"notes.pdf"_s, testing::writeTextPdf({{u"Just a letter"_s}}));
    runTask(start({text}));
    EXPECT_EQ(host.currentTone(), MessageHost::Tone::error);
    EXPECT_TRUE(host.currentText().startsWith(u"The package could not be imported. Check the original files and their totals. "_s))
        << host.currentText().toStdString();
    EXPECT_EQ(window->findChild<EurowagImportReviewDialog*>(), nullptr);
    host.dismissCurrent();
    // A type the picker does not take.
    runTask(start({folder.write(u"scan.jpg"_s, "jpeg")}));
    EXPECT_EQ(host.currentText(),
        u"The package could not be imported. Check the original files and their totals. scan.jpg is not a supported format."_s);

    // The company key changes while the review is open: the save is stopped with the account
    // message and the flow ends without touching the other account.
    auto importing = start({folder.write(u"package.zip"_s, packageZip())});
    EurowagImportReviewDialog* dialog = review();
    ASSERT_NE(dialog, nullptr);
    member.encryption.service.clear();
    testing::click(testing::child<QPushButton>(dialog, "eurowag-import-confirm"));
    ASSERT_TRUE(testing::eventually([&] {
        auto* error = dialog->findChild<QLabel*>(u"eurowagReviewError"_s);
        return error && error->text() == u"The signed-in account changed. Close and reopen the Eurowag import."_s;
    }));
    testing::click(testing::child<QPushButton>(dialog, "eurowag-import-cancel"));
    runTask(std::move(importing));
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"0"_s);
}

} // namespace
} // namespace quorvane
