// Bundled documents prepared for a bulk mail over fake sources: groups of three in input order,
// the progress, each document's own failure message, notes without related files, and the abort
// that ends the run after its group.

#include "finance/tests/FakeEmailSources.h"
#include "finance/api/FinanceDocuments.h"
#include "core/runtime/Clock.h"
#include "finance/documents/DocumentBundleRun.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Runs bundleAll against sources that answer from memory and compares the outcomes, file names,
// page counts and progress titles with fixed expectations. bundledRow derives an invoice's id, PDF
// path and single trip id from its number, so "6" leads to trip "t-6" and a failure can be aimed
// at one document. BundleSources turns the lists a test fills into the callbacks of a
// BundleContext. Those callbacks point back into the BundleSources object, so it must outlive the
// run, and its lists must be filled before bundleAll starts.
Invoice bundledRow(const QString& number)
{
    Invoice invoice;
    invoice.id = u"id-"_qs + number;
    invoice.invoiceNumber = number;
    invoice.fileUrl = u"storage://invoice_files/c1/"_qs + number + u".pdf"_qs;
    invoice.tripIds = {u"t-"_qs + number};
    return invoice;
}

struct BundleSources {
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    // Takes resources in its constructor, so it has to stay declared after it: members are
    // initialised in declaration order.
    DocumentBundler bundler{resources};
    QStringList gone;        // numbers whose re-read finds nothing
    QStringList withoutPdf;  // numbers without a stored PDF
    QStringList failing;     // file names whose download fails
    // Negative switches the abort off. With 4, the check passes up to the fourth reload and throws
    // from the fifth on.
    int abortAfterReloads = -1;
    int reloads = 0;

    BundleContext context()
    {
        BundleContext c;
        c.bundler = &bundler;
        // The count goes up before the lookup, so a document that is gone counts as well. The row
        // comes by value, so changing it leaves the test's own list alone.
        c.reloadDocument = [this](Invoice r, bool) -> QCoro::Task<std::optional<ReloadedDocument>> {
            ++reloads;
            if (gone.contains(r.invoiceNumber))
                co_return std::nullopt;
            // loadDocumentPdf below answers whatever it is asked, so the missing fileUrl alone has
            // to make this document fail.
            if (withoutPdf.contains(r.invoiceNumber))
                r.fileUrl.reset();
            co_return ReloadedDocument{r, false};
        };
        // Two pages here against five for a work order: the page count of a bundle tells which
        // files went in (7 both, 2 the document alone, 5 the work order alone).
        c.loadDocumentPdf = [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return testing::samplePdf(2); };
        c.abortCheck = [this] {
            if (abortAfterReloads >= 0 && reloads > abortAfterReloads)
                throw BulkEmailAbortedError();
        };
        auto related = std::make_shared<testing::FakeEmailSources>();
        c.related = related;
        related->trip = [](QString id) -> QCoro::Task<std::optional<Trip>> {
            Trip trip;
            trip.id = id;
            // Drops the "t-" that bundledRow put in front: trip "t-6" gets number "6", which later
            // shows up as Work_Order_6.pdf.
            trip.tripNumber = id.mid(2);
            trip.pdfUrl = u"storage://work_order_documents/c1/"_qs + id + u".pdf"_qs;
            co_return trip;
        };
        related->tripAttachments = [](QString id) -> QCoro::Task<QList<TripCustomAttachment>> {
            TripCustomAttachment a;
            a.id = u"a-"_qs + id;
            a.fileUrl = u"storage://work_order_documents/c1/terms.docx"_qs;
            a.fileName = u"terms.docx"_qs;
            a.fileType = u"docx"_qs;
            co_return QList<TripCustomAttachment>{a};
        };
        related->file = [this](QString reference) -> QCoro::Task<QByteArray> {
            // Matches part of the reference, so "t-6.pdf" hits the work order's path of document 6
            // and no other one in the run.
            if (std::any_of(failing.begin(), failing.end(), [&](const QString& f) { return reference.contains(f); }))
                throw std::runtime_error("network");
            if (reference.endsWith(u".docx"_qs))
                co_return QByteArray("PK docx");
            co_return testing::samplePdf(5, u"Work order"_qs);
        };
        return c;
    }
};

TEST(DocumentBundleRun, GroupsOfThreeKeepTheOrderAndEachFailureIsItsOwn)
{
    BundleSources sources;
    // The three failures are of different kinds and fall in two groups: 2 in the first, 4 and 6 in
    // the second. Their neighbours must still come out as bundles.
    sources.gone = {u"2"_qs};
    sources.withoutPdf = {u"4"_qs};
    sources.failing = {u"t-6.pdf"_qs};
    QList<Invoice> documents;
    for (int i = 1; i <= 7; ++i)
        documents.append(bundledRow(QString::number(i)));
    QList<BulkEmailProgressUpdate> updates;
    const BulkEmailContentOptions options{true, true, true};
    const auto outcomes = runTask(bundleAll(sources.context(), documents, options, Language::english,
        [&](BulkEmailProgressUpdate u) { updates.append(u); }));
    ASSERT_EQ(outcomes.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(outcomes[i].documentNumber, QString::number(i + 1));

    const auto& first = std::get<DocumentBundle>(outcomes[0].result);
    ASSERT_TRUE(first.combinedPdf);
    EXPECT_EQ(first.combinedPdf->fileName, u"Invoice_1_documents.pdf"_qs);
    EXPECT_EQ(pdfPageCount(first.combinedPdf->bytes), 7) << "2 invoice pages, then 5 of the work order";
    // A docx cannot be merged into a PDF, so it stays a file of its own, with the document number
    // put before its name. It still counts in documentCount: invoice PDF, work order PDF and
    // terms.docx make 3.
    ASSERT_EQ(first.originals.size(), 1);
    EXPECT_EQ(first.originals[0].fileName, u"1_terms.docx"_qs);
    EXPECT_EQ(first.documentCount, 3);

    EXPECT_EQ(std::get<QString>(outcomes[1].result),
        u"The document could not be reloaded. It may have been removed or access has changed. This document was not sent."_qs);
    EXPECT_EQ(std::get<QString>(outcomes[3].result), u"Could not prepare the document PDF. This document was not sent."_qs);
    EXPECT_EQ(std::get<QString>(outcomes[5].result),
        u"Could not download these files: Work_Order_6.pdf. This document was not sent."_qs);
    EXPECT_TRUE(std::holds_alternative<DocumentBundle>(outcomes[6].result));

    // Several updates may carry the same title, so repeats in a row are folded into one before
    // comparing. Within a group the first number moves on and the last stays.
    QStringList titles;
    for (const auto& u : updates)
        if (titles.isEmpty() || titles.last() != u.title)
            titles.append(u.title);
    EXPECT_EQ(titles, (QStringList{u"Preparing documents 1-3 of 7"_qs, u"Preparing documents 2-3 of 7"_qs,
                          u"Preparing documents 3-3 of 7"_qs, u"Preparing documents 4-6 of 7"_qs,
                          u"Preparing documents 5-6 of 7"_qs, u"Preparing documents 6-6 of 7"_qs,
                          u"Preparing documents 7-7 of 7"_qs}));
    // Failed documents count as completed too: three of the seven failed here and the total is
    // still reached.
    EXPECT_EQ(updates.last().completed, 7);
    EXPECT_EQ(updates.last().detail, u"Combining documents at original quality (3 at a time)."_qs);
}

TEST(DocumentBundleRun, NotesTravelAloneAndNothingSelectedIsNoMatch)
{
    BundleSources sources;
    Invoice note = bundledRow(u"CN-1"_qs);
    // The id's prefix is what makes the row a note. It keeps its trip id, so the two pages show
    // that related files are left out on purpose and not for want of a trip.
    note.id = u"credit-note:n1"_qs;
    const auto noteOutcome = runTask(bundleAll(sources.context(), {note}, {true, true, true}, Language::bulgarian, {}));
    const auto& bundle = std::get<DocumentBundle>(noteOutcome[0].result);
    EXPECT_EQ(bundle.combinedPdf->fileName, u"CreditNote_CN-1_documents.pdf"_qs);
    EXPECT_EQ(pdfPageCount(bundle.combinedPdf->bytes), 2) << "a note gets no related files";

    const auto none = runTask(bundleAll(sources.context(), {bundledRow(u"1"_qs)}, {false, false, false}, Language::bulgarian, {}));
    EXPECT_EQ(std::get<QString>(none[0].result),
        u"Няма файлове от избраните типове за този документ. За него не е изпратено нищо."_qs);

    // Only the work order's PDF, no invoice PDF: that PDF is the bundle under the bundle's name.
    const auto related = runTask(bundleAll(sources.context(), {bundledRow(u"9"_qs)}, {false, true, false}, Language::english, {}));
    const auto& relatedBundle = std::get<DocumentBundle>(related[0].result);
    EXPECT_EQ(relatedBundle.combinedPdf->fileName, u"Invoice_9_documents.pdf"_qs);
    EXPECT_EQ(pdfPageCount(relatedBundle.combinedPdf->bytes), 5);
    // A combined PDF exists and bears the invoice's name, yet this flag has to say that the
    // invoice itself is not in it.
    EXPECT_FALSE(relatedBundle.includesDocumentPdf);
}

TEST(DocumentBundleRun, AnAbortEndsTheRunAfterItsGroup)
{
    BundleSources sources;
    sources.abortAfterReloads = 4;
    QList<Invoice> documents;
    for (int i = 1; i <= 7; ++i)
        documents.append(bundledRow(QString::number(i)));
    // Unlike a failed download, which becomes one document's message, the abort leaves bundleAll
    // as an exception and no outcomes come back.
    EXPECT_THROW(runTask(bundleAll(sources.context(), documents, {true, false, false}, Language::english, {})),
        BulkEmailAbortedError);
    // The fifth reload belongs to the group 4-6, whose other reloads may already have begun, so up
    // to 6 is allowed. A seventh would mean that the last group started.
    EXPECT_LE(sources.reloads, 6) << "the third group never starts";
}

} // namespace
} // namespace quorvane
