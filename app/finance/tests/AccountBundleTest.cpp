// The bundle run's sources in a signed-in account on the real local backend: a document without
// a stored PDF gets one made and stored for the bundle, a stored one comes through the document
// cache, and another company's row is a document that could not be reloaded.

#include "finance/tests/FakeEmailSources.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "core/runtime/Clock.h"
#include "documents/api/DocumentCache.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/NoteProviders.h"
#include "finance/documents/DocumentBundleRun.h"
#include "finance/notes/NotesRepository.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/tests/SamplePdfRenderers.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

using testing::SamplePdfRenderers;

// One run takes three documents with different fates, and a second run repeats the first of them.
// The renderers count their calls, which is how the test tells a PDF that was made from one that
// was read back.
TEST(AccountBundle, MissingPdfsAreMadeAndStoredStoredOnesComeFromTheCache)
{
    testing::AccountSeed seed;
    auto renderers = std::make_shared<SamplePdfRenderers>();
    CompanyProfile profile;
    profile.id = u"p"_qs;
    profile.companyName = u"Bundle Transport"_qs;
    testing::FinanceTestMember owner(seed, seed.createCompany(u"Bundle Transport"_qs), u"owner"_qs, testing::systemClock(),
        {invoicePdfRendererProvider.overrideWithValue(std::shared_ptr<InvoicePdfRenderer>(renderers)),
            notePdfRendererProvider.overrideWith([renderers](Ref&) {
                // The same object serves as both renderers, so its two counters cover the whole
                // run. The empty deleter leaves ownership with `renderers`, as a second owning
                // pointer would delete the object twice, and the lambda's copy keeps it alive as
                // long as the override.
                return std::shared_ptr<NotePdfRenderer>(renderers.get(), [](NotePdfRenderer*) {});
            })});
    // Built on the same seed as the owner but in another company, so its invoice is a real stored
    // row that the owner's account has to fail to load.
    testing::FinanceTestMember stranger(seed, seed.createCompany(u"Elsewhere"_qs), u"owner"_qs, testing::systemClock());
    testing::TempDir cacheFolder;
    DocumentCache cache(owner.session, cacheFolder.path());
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    DocumentBundler bundler(resources);
    BundleRunSettings settings;
    settings.profile = profile;
    const BundleContext context = accountBundleContext(*owner.account, bundler, *owner.storage, &cache,
        std::make_shared<testing::FakeEmailSources>(), settings);

    const Invoice invoice = owner.invoice(u"B-1"_qs);
    // Without this precondition the later check for a stored file would prove nothing.
    ASSERT_FALSE(invoice.fileUrl);
    CreditNote note;
    note.creditNoteNumber = u"CN-9"_qs;
    note.issueDate = invoice.issueDate;
    note.clientName = u"Acme"_qs;
    note.currency = u"EUR"_qs;
    note.status = DocumentStatus::received;
    // Replaced by the stored note, whose id the query further down dereferences.
    note = runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(note));
    const Invoice theirs = stranger.invoice(u"T-1"_qs);

    const auto outcomes = runTask(bundleAll(context, {invoice, creditNoteAsInvoiceView(note), theirs},
        {true, false, false}, Language::english, {}));
    // The failed third document still yields an outcome, and results keep the order of the input.
    // Each one holds either a bundle or a message; std::get throws when it is the other kind,
    // which fails the test.
    ASSERT_EQ(outcomes.size(), 3);
    const auto& invoiceBundle = std::get<DocumentBundle>(outcomes[0].result);
    EXPECT_TRUE(invoiceBundle.pdfRegenerated);
    EXPECT_TRUE(invoiceBundle.document.fileUrl.has_value()) << "the made PDF is stored with the invoice";
    EXPECT_EQ(pdfPageCount(invoiceBundle.combinedPdf->bytes), 2);
    const auto& noteBundle = std::get<DocumentBundle>(outcomes[1].result);
    EXPECT_TRUE(noteBundle.pdfRegenerated);
    EXPECT_EQ(noteBundle.combinedPdf->fileName, u"CreditNote_CN-9_documents.pdf"_qs);
    // Asks the table itself, so the check does not rest on what the returned bundle claims. The
    // cast to text makes the boolean comparable with "true".
    EXPECT_EQ(seed.value(u"select (file_url is not null)::text from public.credit_notes where id = $1"_qs,
                  nlohmann::json::array({note.id->toStdString()})),
        u"true"_qs);
    EXPECT_EQ(std::get<QString>(outcomes[2].result),
        u"The document could not be reloaded. It may have been removed or access has changed. This document was not sent."_qs);
    // A count of 2 would mean that the stranger's invoice had been rendered as well.
    EXPECT_EQ(renderers->invoices, 1);
    EXPECT_EQ(renderers->notes, 1);

    // A second run makes nothing: the PDFs are stored, and read through the cache.
    const auto again = runTask(bundleAll(context, {invoiceBundle.document}, {true, false, false}, Language::english, {}));
    EXPECT_FALSE(std::get<DocumentBundle>(again[0].result).pdfRegenerated);
    // The counter runs on from the first run, so 1 means that nothing was added. The second run is
    // given the bundle's document, since the original `invoice` still has no file URL.
    EXPECT_EQ(renderers->invoices, 1);
    EXPECT_TRUE(cache.findDocumentCache(*invoiceBundle.document.fileUrl, u"invoice"_qs));
}

} // namespace
} // namespace quorvane
