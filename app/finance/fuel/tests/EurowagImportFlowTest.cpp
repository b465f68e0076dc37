// The whole import against the real local backend, with a package the test writes: a ZIP read
// under the progress dialog, the company's truck chosen in the review, one invoice saved with its
// attachment and document and the success message; a second import of the same package refused
// in the review; a package that cannot be read and an account switch ended by their messages.

#include "core/auth/AccountProviders.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/LocalPreferences.h"
#include "documents/api/AttachFilesDialog.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "finance/api/EurowagImport.h"
#include "finance/ui/FinanceImportEntry.h"
#include "finance/ui/ImportedInvoiceEditorDialog.h"
#include "finance/ui/InvoiceEditorPage.h"
#include "finance/ui/InvoicingPage.h"
#include "finance/ui/NewDocumentChooser.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "finance/fuel/tests/EurowagFixtures.h"
#include "finance/fuel/ui/EurowagImportFlow.h"
#include "finance/fuel/ui/EurowagImportReviewDialog.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TextPdf.h"
#include "testing/ZipWriter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QToolButton>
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
    // The first eleven lines run up to and including the fuel row, which is at index 10. Tests
    // that change this cover rely on the positions: the payment reference is at index 1 and the
    // total at index 11.
    QStringList lines = fx::coverSheet().mid(0, 11);
    // Equal to the one remaining row, 300.00 net + 60.00 VAT from the fuel invoice; the total of
    // the full cover sheet would no longer fit.
    lines << u"Общо плащане / Total payment 360,00 EUR"_s;
    return lines;
}

// The PDFs lie in a folder with its own entry in the archive, so reading it has to cope with a
// directory entry and with paths before the file names. Other tests here write their ZIPs flat.
QByteArray packageZip()
{
    return testing::writeZip({{.name = u"statement/"_s},
        {.name = u"statement/cover_BG1234567890.pdf"_s, .data = testing::writeTextPdf({fuelCover()}), .deflate = true},
        {.name = u"statement/fuel_1000000001.pdf"_s, .data = testing::writeTextPdf({fx::fuelInvoice()}), .deflate = true}});
}

// Every test gets its own company, and the queries filter by it, so invoices left in the database
// by another test do not change the counts. The members depend on each other in the order they are
// declared: the member needs the seed and the company, and the message host needs the window.
class EurowagImportFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        window->show();
        // Two vehicles whose plates are the same once the spaces are gone, one a truck and one a
        // trailer, so that the match has to look at the type as well as the plate.
        seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type, vehicle_identity_id) values "
                  "($1, 'CA 1234 BX', 'truck', gen_random_uuid()), ($1, 'CA1234BX', 'trailer', gen_random_uuid())"_s,
            nlohmann::json::array({companyId.toStdString()}));
    }
    // Starts the import and hands its task back without waiting. When the review is expected, a
    // test keeps the task, works the dialog and then passes the task to runTask, so that the flow
    // has ended before the database is checked. The paths are given, so the context needs no file
    // chooser.
    QCoro::Task<void> start(const QStringList& paths)
    {
        PageContext context;
        context.account = member.account.get();
        return importEurowagPackage(context, QPointer<QWidget>(window.get()), paths);
    }
    // Waits for the dialog to be visible, with a long limit because the package is read before it
    // opens. Callers check the result for null before they use it.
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
    // The extension is in capitals, so this also covers a ZIP whose name is not in lower case.
    const QString zip = folder.write(u"March.ZIP"_s, packageZip());
    auto importing = start({zip});
    EurowagImportReviewDialog* dialog = review();
    ASSERT_NE(dialog, nullptr);
    auto* truck = dialog->findChild<QComboBox*>(u"eurowag-truck-CA1234BX"_s);
    ASSERT_NE(truck, nullptr);
    // The invoice prints CA1234BX and the truck is stored as CA 1234 BX, so the preselection shows
    // that spaces do not matter.
    EXPECT_EQ(truck->currentText(), u"CA 1234 BX"_s) << "the one truck of the plate; the trailer is no choice";
    EXPECT_EQ(truck->count(), 3);
    auto* confirm = testing::child<QPushButton>(dialog, "eurowag-import-confirm");
    ASSERT_TRUE(confirm->isEnabled());
    testing::click(confirm);
    // Confirming closes the review, but the invoice, its attachment and its document are checked
    // only after the whole task has finished.
    runTask(std::move(importing));
    EXPECT_EQ(host.currentText(), u"Eurowag costs imported as one invoice."_s);
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number = 'BG1234567890' "
                    "and payment_type = 'credit' and status = 'received' and file_url is not null"_s),
        u"1"_s);
    // The fuel invoice without extra rows has two fill-ups, of 100 and 50 litres. Both must have
    // become lines of type Fuel that carry a vehicle identity.
    EXPECT_EQ(count(u"select count(*)::text from public.invoice_line_items l join public.invoices i on i.id = l.invoice_id "
                    "where i.company_id = $1 and l.vehicle_identity_id is not null and l.item_type = 'Fuel'"_s),
        u"2"_s)
        << "both fill-ups on the company's truck";
    // The cover is missing from this list because it is stored as the invoice's document, which
    // the file_url condition above checks.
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
    // The blocked review stays open, so it has to be cancelled; the task waits for the dialog and
    // runTask would not return.
    testing::click(testing::child<QPushButton>(second, "eurowag-import-cancel"));
    runTask(std::move(again));
    // Still the invoice of the first import, so the refused one added nothing.
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"1"_s);
}

TEST_F(EurowagImportFlowTest, APackageThatCannotBeReadOrAnAccountSwitchEndsWithItsMessage)
{
    // Not a package: the reason behind the package prefix.
    const QString text = folder.write(u"notes.pdf"_s, testing::writeTextPdf({{u"Just a letter"_s}}));
    // Can be run straight to its end, since an unreadable package fails before a review opens that
    // someone would have to answer.
    runTask(start({text}));
    EXPECT_EQ(host.currentTone(), MessageHost::Tone::error);
    EXPECT_TRUE(host.currentText().startsWith(u"The package could not be imported. Check the original files and their totals. "_s))
        << host.currentText().toStdString();
    EXPECT_EQ(window->findChild<EurowagImportReviewDialog*>(), nullptr);
    // Removes the first message, so that the next check cannot read the old text.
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
    // Cleared only after the review has opened: the package was read with the key in place, and it
    // is the save that meets the change.
    member.encryption.service.clear();
    testing::click(testing::child<QPushButton>(dialog, "eurowag-import-confirm"));
    // The message appears inside the review, which remains open, so the test cancels it to let the
    // task end.
    ASSERT_TRUE(testing::eventually([&] {
        auto* error = dialog->findChild<QLabel*>(u"eurowagReviewError"_s);
        return error && error->text() == u"The signed-in account changed. Close and reopen the Eurowag import."_s;
    }));
    testing::click(testing::child<QPushButton>(dialog, "eurowag-import-cancel"));
    runTask(std::move(importing));
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"0"_s);
}

// The invoice list's "Import Eurowag", in its wide add menu and its compact Create sheet: the
// attach-files dialog with the package's own texts, its chooser, the review and the saved invoice.
TEST_F(EurowagImportFlowTest, TheInvoiceListImportsAPackageWideAndCompact)
{
    // Declared before the member that uses its factory, so it is destroyed after it.
    testing::MemoryPreferenceStore preferences;
    // A second member of the same company, because the page finds the package import and the
    // attach dialog through these overrides, which the fixture's member does not have.
    testing::FinanceTestMember lister(seed, companyId, u"owner"_s, testing::systemClock(), {},
        {localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory())),
            eurowagPackageImportPoint.overrideWithValue(makeEurowagPackageImport()),
            attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs())});
    // The page is built only once the company of the profile is known.
    ASSERT_TRUE(testing::eventually([&] { return lister.account->read(profileCompanyIdProvider).has_value(); }));
    QStringList chosen;
    PageContext context;
    context.account = lister.account.get();
    // Reads `chosen` by reference at the moment it is asked, so one chooser serves both rounds
    // with different files. It also checks the extensions and the multiple choice that the dialog
    // asks for.
    context.chooser = [&chosen](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
        EXPECT_EQ(extensions, (QStringList{u"zip"_s, u"pdf"_s}));
        EXPECT_TRUE(multiple);
        co_return chosen;
    };
    InvoicingPage page(context, window.get());
    page.resize(1200, 800);
    page.show();

    // The steps that the wide and the compact way have in common, from the attach dialog to the
    // success message. An ASSERT in here leaves the lambda and not the test, so the invoice
    // numbers are checked again after each call.
    const auto chooseAndConfirm = [&](const QString& zip) {
        chosen = {zip};
        auto* attach = testing::eventuallyLastChild<QDialog>(window.get(), "workOrderAttachDialog",
            [](QDialog* dialog) { return dialog->isVisible(); });
        ASSERT_NE(attach, nullptr);
        EXPECT_EQ(testing::child<QLabel>(attach, "workOrderAttachTitle")->text(), u"Import Eurowag"_s);
        EXPECT_EQ(testing::child<QLabel>(attach, "workOrderAttachExplanation")->text(),
            u"Choose or drop one Eurowag ZIP, or the cover sheet and its PDFs. All costs will be saved in one invoice entry."_s);
        EXPECT_FALSE(testing::child<QWidget>(attach, "workOrderAttachLabel")->isVisibleTo(attach)) << "no label to ask";
        testing::click(testing::child<QPushButton>(attach, "workOrderAttachChoose"));
        EurowagImportReviewDialog* dialog = review();
        ASSERT_NE(dialog, nullptr);
        testing::click(testing::child<QPushButton>(dialog, "eurowag-import-confirm"));
        // The page started this import, so the test has no task to wait for and takes the success
        // message as the sign that it has ended.
        ASSERT_TRUE(testing::eventually([&] { return host.currentText() == u"Eurowag costs imported as one invoice."_s; }, 20000));
        // Needed for the second round: with the old message still showing, the wait above would
        // succeed before anything was saved.
        host.dismissCurrent();
    };

    // Wide: the add menu.
    QAction* entry = nullptr;
    // The page may own more than one menu of this name, so the one that holds the Eurowag action
    // is searched for.
    for (QMenu* menu : page.findChildren<QMenu*>(u"invoiceAddMenu"_s))
        if (QAction* eurowag = menu->findChild<QAction*>(u"addMenu_eurowag"_s))
            entry = eurowag;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    chooseAndConfirm(folder.write(u"wide.zip"_s, packageZip()));
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"1"_s);

    // Compact: the Create sheet's tile, for the next month's package.
    page.resize(420, 800);
    // Page and window are both narrowed, as the sheet opens in the window and not in the page.
    window->resize(420, 800);
    ASSERT_TRUE(testing::eventuallyChild<QToolButton>(&page, "invoiceCompactCreateButton",
        [](QToolButton* button) { return button->isVisible(); }));
    testing::click(page.findChild<QToolButton*>(u"invoiceCompactCreateButton"_s));
    ASSERT_TRUE(testing::eventuallyChild<QWidget>(window.get(), "newDocument_eurowag", [](QWidget* tile) { return tile->isVisible(); }));
    testing::click(window->findChild<QWidget*>(u"newDocument_eurowag"_s));
    QStringList april = fuelCover();
    // Another payment reference makes it another package; it becomes the invoice number, which the
    // last query of this test looks for.
    april[1] = u"PAYMENT REFERENCE: BG1234567899"_s;
    chooseAndConfirm(folder.write(u"compact.zip"_s,
        testing::writeZip({{.name = u"cover.pdf"_s, .data = testing::writeTextPdf({april}), .deflate = true},
            {.name = u"fuel_1000000001.pdf"_s, .data = testing::writeTextPdf({fx::fuelInvoice()}), .deflate = true}})));
    EXPECT_EQ(count(u"select string_agg(invoice_number, ',' order by invoice_number) from public.invoices where company_id = $1"_s),
        u"BG1234567890,BG1234567899"_s);
    // Closes what is still open while the page and its account exist; both are destroyed when the
    // test returns.
    testing::closeOpenSurfaces(window.get());
}

// The single incoming-invoice import with a ZIP first and the bulk import with a ZIP among its
// files hand the package to the import.
TEST_F(EurowagImportFlowTest, TheDocumentImportsHandAZipToThePackageImport)
{
    testing::FinanceTestMember importer(seed, companyId, u"owner"_s, testing::systemClock(), {},
        {eurowagPackageImportPoint.overrideWithValue(makeEurowagPackageImport()),
            attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs())});
    QStringList chosen;
    PageContext context;
    context.account = importer.account.get();
    // Serves the single and the bulk import, so it ignores whether several files may be chosen and
    // only requires that a ZIP is among the accepted types.
    context.chooser = [&chosen](QStringList extensions, bool) -> QCoro::Task<QStringList> {
        EXPECT_TRUE(extensions.contains(u"zip"_s));
        co_return chosen;
    };
    // Only answers the review. The caller holds the task of its import and waits for it
    // afterwards, which keeps the two imports strictly one after the other.
    const auto reviewAndConfirm = [&] {
        EurowagImportReviewDialog* dialog = review();
        ASSERT_NE(dialog, nullptr);
        testing::click(testing::child<QPushButton>(dialog, "eurowag-import-confirm"));
    };
    chosen = {folder.write(u"single.zip"_s, packageZip())};
    auto single = importInvoiceFromDocument(context, window.get(), PaymentType::credit);
    reviewAndConfirm();
    runTask(std::move(single));
    EXPECT_EQ(host.currentText(), u"Eurowag costs imported as one invoice."_s);
    host.dismissCurrent();

    QStringList may = fuelCover();
    // With the reference of the first package the bulk import would be refused as already
    // imported.
    may[1] = u"PAYMENT REFERENCE: BG1234567891"_s;
    chosen = {folder.write(u"bulk.zip"_s,
        testing::writeZip({{.name = u"cover.pdf"_s, .data = testing::writeTextPdf({may}), .deflate = true},
            {.name = u"fuel_1000000001.pdf"_s, .data = testing::writeTextPdf({fx::fuelInvoice()}), .deflate = true}}))};
    auto bulk = bulkImportInvoices(context, window.get());
    reviewAndConfirm();
    runTask(std::move(bulk));
    // One invoice from each way in; the sort order makes the joined text independent of the order
    // of the rows.
    EXPECT_EQ(count(u"select string_agg(invoice_number, ',' order by invoice_number) from public.invoices where company_id = $1"_s),
        u"BG1234567890,BG1234567891"_s);
}

// A package that needs review is finished in the invoice editor: saved there, then its
// attachment, document and the flow's message follow.
TEST_F(EurowagImportFlowTest, APackageThatNeedsReviewIsFinishedInTheInvoiceEditor)
{
    QStringList cover = fuelCover();
    // Index 11 is the place of the total, so the new row goes between the fuel row and the total.
    cover.insert(11, u"1000000008 BG Other 120,00 120,00 120,00 EUR"_s);
    // 360.00 for the fuel and 120.00 for the added document.
    cover.last() = u"Общо плащане / Total payment 480,00 EUR"_s;
    // The added document has no template title like those of the fixtures, but its number and its
    // gross of 100.00 + 20.00 agree with its cover row. The package is therefore still readable
    // and goes to review instead of failing.
    const QByteArray zip = testing::writeZip({{.name = u"cover.pdf"_s, .data = testing::writeTextPdf({cover}), .deflate = true},
        {.name = u"fuel_1000000001.pdf"_s, .data = testing::writeTextPdf({fx::fuelInvoice()}), .deflate = true},
        {.name = u"other_1000000008.pdf"_s,
            .data = testing::writeTextPdf({{u"Some older layout 1000000008"_s, u"Date of Issue 02.03.2024"_s,
                u"Total Sum 100,00 20,00 120,00 EUR"_s}}),
            .deflate = true}});
    auto importing = start({folder.write(u"review.zip"_s, zip)});
    EurowagImportReviewDialog* dialog = review();
    ASSERT_NE(dialog, nullptr);
    auto* confirm = testing::child<QPushButton>(dialog, "eurowag-import-confirm");
    // The changed text shows that confirming leads on to the editor and does not save at once.
    EXPECT_EQ(confirm->text(), u"Review editable draft"_s);
    // The object name ends with the plate, so a choice for costs without a plate has nothing after
    // the dash. It is checked only if the dialog offers one.
    if (auto* noPlate = dialog->findChild<QComboBox*>(u"eurowag-truck-"_s)) {
        EXPECT_EQ(noPlate->currentData().toString(), u"shared"_s) << "the empty key is shared costs";
    }
    testing::click(confirm);
    auto* editor = testing::eventuallyLastChild<ImportedInvoiceEditorDialog>(window.get(), "importedInvoiceEditorDialog",
        [](ImportedInvoiceEditorDialog* d) { return d->isVisible(); }, 20000);
    ASSERT_NE(editor, nullptr);
    // Confirming only opened the editor; the invoice is stored by the editor's own save button
    // below.
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"0"_s) << "nothing stored yet";
    // The button is enabled only when the editor is ready, so a click before that would do
    // nothing.
    ASSERT_TRUE(testing::eventuallyChild<QWidget>(editor, "invoiceSaveButton", [](QWidget* b) { return b->isEnabled(); }, 20000));
    testing::click(editor->findChild<QWidget*>(u"invoiceSaveButton"_s));
    // The message comes after the attachments and the document, which follow the editor's save, so
    // the wait is longer than for the dialogs.
    ASSERT_TRUE(testing::eventually([&] { return host.currentText() == u"Eurowag costs imported as one invoice."_s; }, 30000))
        << host.currentText().toStdString();
    runTask(std::move(importing));
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number = 'BG1234567890' "
                    "and file_url is not null"_s),
        u"1"_s);
    // Both source PDFs are attached, including the one without a known layout; the cover is again
    // the invoice's document.
    EXPECT_EQ(count(u"select string_agg(file_name, ',' order by file_name) from public.invoice_custom_attachments where company_id = $1"_s),
        u"fuel_1000000001.pdf,other_1000000008.pdf"_s);
}

// The picks and drops of a package: a PDF in capitals, a folder alone, a file above 50 MiB and
// one that grows after its length was read.
TEST_F(EurowagImportFlowTest, ThePackagePickerKeepsItsTypesAndLimit)
{
    // Taken from the import itself, so the cases below test the types and the limit that the flow
    // really uses.
    const AttachmentPickOptions pick = eurowagPickOptions();
    // Turns an outcome into one text, either name:size for each file or the message of the error,
    // so that accepted and refused drops fit in the same table. The sizes come from bytes(), so an
    // error while reading is caught here too.
    const auto droppedOrFailure = [&](const QList<QUrl>& urls) {
        try {
            QStringList names;
            for (const PickedAttachmentFile& file : droppedAttachmentFiles(urls, pick))
                names.append(file.name + u':' + QString::number(file.bytes().size()));
            return names.join(u',');
        } catch (const AppError& error) {
            return error.message();
        }
    };
    const QString capitals = folder.write(u"COVER.PDF"_s, "%PDF-1.4");
    QFile big(folder.filePath(u"big.pdf"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the length without writing content, which is enough for a check by size.
    ASSERT_TRUE(big.resize(60LL * 1024 * 1024));
    big.close();
    // A PDF that would be accepted on its own. The drop of its folder still counts as no files, so
    // folders are not searched.
    folder.write(u"sub/inner.pdf"_s, "%PDF");
    const struct {
        const char* name;
        QList<QUrl> urls;
        QString outcome;
    } cases[] = {
        {"a PDF in capitals", {QUrl::fromLocalFile(capitals)}, u"COVER.PDF:8"_s},
        {"a folder alone", {QUrl::fromLocalFile(folder.filePath(u"sub"_s))}, u"No files were dropped."_s},
        {"60 MB", {QUrl::fromLocalFile(big.fileName())}, u"big.pdf exceeds the 50 MB limit."_s},
        {"a photo", {QUrl::fromLocalFile(folder.write(u"p.jpg"_s, "x"))}, u"p.jpg is not a supported format."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(droppedOrFailure(c.urls), c.outcome) << c.name;

    // Read when the package is read: a file that grew past the limit meanwhile is refused.
    const QString growing = folder.write(u"growing.pdf"_s, "%PDF-1.4");
    const QList<PickedAttachmentFile> files = droppedAttachmentFiles({QUrl::fromLocalFile(growing)}, pick);
    ASSERT_EQ(files.size(), 1);
    // Confirms that the drop has not loaded the content yet; otherwise the growth below would go
    // unnoticed and the test would prove nothing.
    ASSERT_TRUE(files[0].isDeferred());
    QFile grown(growing);
    ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(grown.resize(pick.maxBytes + 1));
    grown.close();
    try {
        (void)files[0].bytes();
        // Reached only when bytes() returns without an error, so a file that is accepted after all
        // fails the test.
        ADD_FAILURE() << "refused";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"growing.pdf exceeds the"_s)) << error.message().toStdString();
    }
}

} // namespace
} // namespace quorvane
