// One document's PDF on the real local backend: stored note and invoice PDFs opened through the
// account's document cache (the second open downloads nothing), the export of an invoice after
// the company-details check, and the stored invoice PDF of a mail.

#include "core/runtime/AppErrors.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/tests/AnsweringCompanyDetailsCheck.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/ExpectedWarnings.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using Tone = FinanceRowActionSurface::Tone;

// Drives the PDF actions through account storage and a document cache, with doubles at the edges:
// a renderer that keeps its requests and returns a sample PDF, and a screen that records messages,
// waiting dialogs and opened paths. A test stores bytes through the fixture, runs an action and
// checks what was opened, said and cached. Deleting the stored object partway tells a cached open
// from a download, and ending the session partway tells a late result from a current one. Tasks
// are run to their end by runTask; some are held in a variable first so that the session can end
// while they are under way.
class FakeInvoiceRenderer final : public InvoicePdfRenderer {
public:
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override
    {
        // Copied and not moved, because the invoice number is still read from request for the page
        // text.
        requests.append(request);
        co_return testing::samplePdf(1, u"Invoice "_qs + request.invoice.invoiceNumber);
    }
    QList<InvoicePdfRequest> requests;
};

// The screen as the actions see it: messages, the waiting dialog and the system's opener.
struct ScreenDouble {
    QList<std::pair<QString, Tone>> messages;
    QStringList opened;
    QStringList busy;
    int busyOpen = 0;
    // The callbacks capture this, so the ScreenDouble must outlive the surfaces it hands out. Each
    // call builds a new surface over the same records, which lets a test change the language and
    // go on counting messages and opened files.
    FinanceRowActionSurface surface(Language language = Language::english)
    {
        FinanceRowActionSurface s;
        s.language = language;
        s.showMessage = [this](QString text, Tone tone) { messages.append({text, tone}); };
        // The returned function closes the dialog. busy keeps the texts for good while busyOpen
        // goes up on show and down on close, so 0 after an action means that each dialog shown was
        // closed; one left open would give 1 and one closed twice -1.
        s.showBusy = [this](QString text) -> std::function<void()> {
            busy.append(text);
            ++busyOpen;
            return [this] { --busyOpen; };
        };
        s.openFile = [this](QString path) { opened.append(path); };
        return s;
    }
};

class DocumentPdfActionsTest : public ::testing::Test {
protected:
    // Uploads as the owner and returns the storage reference. The tests put that reference, not
    // the path passed in, into fileUrl.
    QString store(const QString& path, const QByteArray& bytes)
    {
        StorageFileOptions options;
        options.contentType = u"application/pdf"_qs;
        return runTask(owner.storage->uploadDocument(u"invoice_files"_qs, bytes, options, path));
    }

    // The order of these members matters: the company is created through seed, owner needs both,
    // and cache needs the owner's session and the folder. Destruction runs the other way, so the
    // cache goes before the session and folder it was built on. Each test gets its own set and
    // starts with a new cache folder.
    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Pdf Actions"_qs);
    testing::FinanceTestMember owner{seed, companyId, u"owner"_qs, testing::systemClock()};
    testing::TempDir cacheFolder;
    DocumentCache cache{owner.session, cacheFolder.path()};
};

TEST_F(DocumentPdfActionsTest, StoredPdfsOpenFromTheCacheTheSecondTime)
{
    const QByteArray pdf = testing::samplePdf(2, u"Credit note"_qs);
    CreditNote note;
    note.creditNoteNumber = u"CN-5"_qs;
    note.fileUrl = store(u"credit_notes/CN_5.pdf"_qs, pdf);

    ScreenDouble screen;
    ASSERT_TRUE(runTask(openCreditNotePdf(screen.surface(), *owner.storage, cache, note)));
    ASSERT_EQ(screen.opened.size(), 1);
    QFile first(screen.opened[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), pdf);
    EXPECT_EQ(screen.busyOpen, 0) << "the waiting dialog was closed";

    // The object goes from storage: the second open can only come from the cache.
    runTask(owner.storage->deleteDocument(*note.fileUrl));
    ASSERT_TRUE(runTask(openCreditNotePdf(screen.surface(), *owner.storage, cache, note)));
    // value(1) gives an empty string if nothing more was opened, so that failure shows as a
    // mismatch and not as an index out of range.
    EXPECT_EQ(screen.opened.value(1), screen.opened[0]);
    EXPECT_TRUE(screen.messages.isEmpty());

    // Not cached under the debit kind, and gone from storage: the error is shown, nothing opens.
    DebitNote debit;
    debit.debitNoteNumber = u"DN-1"_qs;
    debit.fileUrl = note.fileUrl;
    EXPECT_FALSE(runTask(openDebitNotePdf(screen.surface(Language::bulgarian), *owner.storage, cache, debit)));
    EXPECT_EQ(screen.opened.size(), 2);
    ASSERT_EQ(screen.messages.size(), 1);
    // Only the translated beginning is compared, since the rest is the text of the underlying
    // error.
    EXPECT_TRUE(screen.messages[0].first.startsWith(u"Грешка при отваряне на PDF: "_qs)) << screen.messages[0].first.toStdString();

    // No stored PDF: the warning, no dialog.
    debit.fileUrl.reset();
    // The earlier opens have already left their texts in busy, so the check is that the count
    // stays the same, not that it is zero.
    const int dialogs = screen.busy.size();
    EXPECT_FALSE(runTask(openDebitNotePdf(screen.surface(), *owner.storage, cache, debit)));
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"No PDF file available for this debit note."_qs, Tone::warning));
    EXPECT_EQ(screen.busy.size(), dialogs);
}

TEST_F(DocumentPdfActionsTest, AStoredPdfTileOpensThroughTheCacheAndFailsQuietlyAfterASessionChange)
{
    owner.storage->setCache(&cache);
    const QByteArray pdf = testing::samplePdf(1, u"Debit note"_qs);
    const QString path = store(u"debit_notes/DN_7.pdf"_qs, pdf);
    ScreenDouble screen;
    runTask(openStoredPdf(screen.surface(), *owner.storage, cache, path));
    EXPECT_EQ(screen.busy, QStringList{u"Preparing PDF..."_qs});
    EXPECT_EQ(screen.busyOpen, 0);
    ASSERT_EQ(screen.opened.size(), 1);
    QFile opened(screen.opened[0]);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), pdf);
    EXPECT_EQ(cache.readDocumentCache(path, u"finance-note"_qs), pdf) << "kept under the tile's kind";

    // Missing from storage: the floating error, in the screen's language.
    runTask(openStoredPdf(screen.surface(Language::bulgarian), *owner.storage, cache,
        u"storage://invoice_files/"_qs + companyId + u"/debit_notes/none.pdf"_qs));
    ASSERT_EQ(screen.messages.size(), 1);
    // An open that fails from a tile is reported with the floating tone, unlike the warning given
    // for a note that has no PDF at all.
    EXPECT_EQ(screen.messages[0].second, Tone::floating);
    EXPECT_TRUE(screen.messages[0].first.startsWith(u"Грешка при отваряне на PDF: "_qs)) << screen.messages[0].first.toStdString();
    EXPECT_EQ(screen.busyOpen, 0);

    // The screen went while it loaded: nothing opens, nothing is said.
    const QString other = store(u"debit_notes/DN_8.pdf"_qs, pdf);
    FinanceRowActionSurface gone = screen.surface();
    // The copy still writes to the records of screen, so anything opened or said for the closed
    // screen would show up there. mounted answers false from the start, which covers a check made
    // at any point of the load.
    gone.mounted = [] { return false; };
    runTask(openStoredPdf(gone, *owner.storage, cache, other));
    EXPECT_EQ(screen.opened.size(), 1);

    // Signed out while it loads: nothing opens and no message.
    const QString third = store(u"debit_notes/DN_9.pdf"_qs, pdf);
    // The task is kept in a variable so that the session can end between its start and its
    // completion. Passing it straight to runTask would finish the open while still signed in.
    auto opening = openStoredPdf(screen.surface(), *owner.storage, cache, third);
    owner.session.end();
    runTask(std::move(opening));
    EXPECT_EQ(screen.opened.size(), 1);
    // The one message is from the missing file above; neither the closed screen nor the sign-out
    // added another.
    EXPECT_EQ(screen.messages.size(), 1);
}

TEST_F(DocumentPdfActionsTest, InvoicePdfFromTheDialogAndForAMail)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Document download failed ("));
    const QByteArray pdf = testing::samplePdf(1, u"Invoice"_qs);
    Invoice invoice = owner.invoice(u"2024/17"_qs);
    invoice.fileUrl = store(u"invoices/Invoice_2024_17.pdf"_qs, pdf);

    EXPECT_EQ(runTask(loadStoredInvoicePdf(*owner.storage, &cache, *invoice.fileUrl)), pdf);
    EXPECT_EQ(cache.readDocumentCache(*invoice.fileUrl, u"invoice"_qs), pdf) << "kept for the next open";
    runTask(owner.storage->deleteDocument(*invoice.fileUrl));
    // The object was just deleted, so these bytes can only be the copy kept by the first load.
    EXPECT_EQ(runTask(loadStoredInvoicePdf(*owner.storage, &cache, *invoice.fileUrl)), pdf);
    // A missing object gives nullopt and no exception, so a caller has to test the result before
    // using the bytes.
    EXPECT_EQ(runTask(loadStoredInvoicePdf(*owner.storage, &cache, u"storage://invoice_files/"_qs + companyId
        + u"/invoices/missing.pdf"_qs)), std::nullopt);

    ScreenDouble screen;
    // The stored object is gone by now, so this open succeeds only because the dialog finds the
    // copy that loadStoredInvoicePdf kept. The two must go on using the same reference and kind.
    ASSERT_TRUE(runTask(openInvoicePdfFromDialog(screen.surface(), *owner.storage, cache, invoice)));
    EXPECT_EQ(screen.busy, QStringList{u"Preparing PDF..."_qs});
    ASSERT_EQ(screen.opened.size(), 1);
    EXPECT_TRUE(screen.opened[0].endsWith(u".pdf"_qs));

    // A changed session (another account signed in) keeps the download out of the cache.
    DocumentCache otherCache(owner.session, cacheFolder.path());
    Invoice other = invoice;
    other.fileUrl = store(u"invoices/other.pdf"_qs, pdf);
    // The read is under way (tasks start at once) when the session ends.
    auto loading = loadStoredInvoicePdf(*owner.storage, &otherCache, *other.fileUrl);
    owner.session.end();
    EXPECT_EQ(runTask(std::move(loading)), std::nullopt);
    EXPECT_FALSE(otherCache.findDocumentCache(*other.fileUrl, u"invoice"_qs));
}

// The editor's stored invoice PDF: downloaded and cached the first time, opened from the cache
// the second time without a download; a refusing opener, a download that brings nothing and a
// session that ended while it loaded each say what went wrong, and nothing else opens.
TEST_F(DocumentPdfActionsTest, TheEditorsInvoicePdfOpensFromTheCacheElseDownloadsAndSaysWhatFailed)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Document download failed ("));
    const QByteArray pdf = testing::samplePdf(1, u"Invoice"_qs);
    const QString reference = store(u"invoices/Invoice_2024_18.pdf"_qs, pdf);
    int downloads = 0;
    // Runs when the bytes have arrived but have not yet been handed to openInvoiceEditorPdf, the
    // moment at which a change of session is hardest to notice.
    std::function<void()> duringDownload;
    // A coroutine lambda reaches its captures through the closure and does not copy them into its
    // frame, so the closure must stay alive until the task has ended.
    const auto download = [&](QString wanted) -> QCoro::Task<std::optional<QByteArray>> {
        ++downloads;
        // No cache is passed, so that the cached copy checked below can only have been written by
        // openInvoiceEditorPdf itself.
        auto loading = loadStoredInvoicePdf(*owner.storage, nullptr, std::move(wanted));
        std::optional<QByteArray> bytes = co_await std::move(loading);
        if (duringDownload)
            duringDownload();
        co_return bytes;
    };
    QStringList opened;
    // Empty means that the opener accepts the file; any text makes it refuse with that text as the
    // reason.
    QString refusal;
    const auto open = [&](const QString& path) {
        opened.append(path);
        return refusal.isEmpty() ? SystemOpener::Result(true) : SystemOpener::Result(false, refusal);
    };
    QStringList messages;
    const auto say = [&](const QString& text) { messages.append(text); };
    const auto openIt = [&](const QString& wanted, Language language = Language::english) {
        runTask(openInvoiceEditorPdf(cache, download, open, wanted, say, language));
    };

    openIt(reference);
    EXPECT_EQ(downloads, 1);
    ASSERT_EQ(opened.size(), 1);
    // The opener is given the copy inside the cache folder, not a separate temporary file.
    EXPECT_TRUE(opened[0].startsWith(cacheFolder.path())) << opened[0].toStdString();
    QFile written(opened[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf);
    EXPECT_EQ(cache.readDocumentCache(reference, u"invoice"_qs), pdf) << "cached under the invoice kind";

    openIt(reference);
    EXPECT_EQ(downloads, 1) << "the second open is served by the cache";
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(messages.isEmpty());

    refusal = u"no PDF viewer"_qs;
    openIt(reference);
    openIt(reference, Language::bulgarian);
    // Only the beginning follows the language. The inner text and the opener's own reason are
    // passed on unchanged, so the Bulgarian message ends in English.
    EXPECT_EQ(messages, (QStringList{u"Error opening PDF: Failed to open PDF: no PDF viewer"_qs,
                            u"Грешка при отваряне на PDF: Failed to open PDF: no PDF viewer"_qs}));
    refusal.clear();
    messages.clear();
    // The opener notes the path before it refuses, so the refused attempts are in the list too and
    // must be cleared before checking that nothing opens.
    opened.clear();

    openIt(u"storage://invoice_files/"_qs + companyId + u"/invoices/missing.pdf"_qs);
    // This text stands alone, without the Error opening PDF beginning that the refused open and
    // the changed session carry.
    EXPECT_EQ(messages, QStringList{u"Could not download the PDF file - received null bytes"_qs});
    EXPECT_TRUE(opened.isEmpty());
    messages.clear();

    // Signed out while the bytes were on their way: the old session's file is neither kept nor opened.
    const QString late = store(u"invoices/Invoice_2024_19.pdf"_qs, pdf);
    // late is not in the cache yet, so the download runs and this hook with it. With the reference
    // used above the cache would answer and the session would never end.
    duringDownload = [&] { owner.session.end(); };
    openIt(late);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], u"Error opening PDF: Document cache session changed"_qs);
    // The same user and company are signed in again before the lookup, so that it is made under
    // the session the file would belong to. An empty answer then means the file was not kept, and
    // not just that nobody was signed in.
    owner.session.begin(owner.userId, companyId);
    EXPECT_FALSE(cache.findDocumentCache(late, u"invoice"_qs));
}

TEST_F(DocumentPdfActionsTest, ExportWritesTheSafeNameAfterTheCompanyDetailsCheck)
{
    auto renderer = std::make_shared<FakeInvoiceRenderer>();
    testing::TempDir exports;
    CompanyProfile profile;
    profile.id = u"p1"_qs;
    profile.companyName = u"Quorvane Transport"_qs;
    profile.address = u"ul. Vitosha 12, Sofia"_qs;
    profile.vatNumber = u"BG123456789"_qs;
    // nullopt stands for a dialog closed without a choice. The test keeps its own pointer to the
    // check that the context uses, so it can change the answer and count the dialogs between
    // exports.
    auto details = std::make_shared<testing::AnsweringCompanyDetailsCheck>(std::nullopt);
    InvoiceExportContext context;
    context.loadProfile = [&]() -> QCoro::Task<std::optional<CompanyProfile>> {
        const CompanyProfile copy = profile; // GCC 12 moves from a captured name in co_return
        co_return copy;
    };
    context.companyDetails = details;
    context.pdf.renderer = renderer;
    context.pdf.paymentMethod = u"bank"_qs;
    context.pdf.documentLanguage = u"bg"_qs;
    context.folder = exports.path();

    Invoice invoice = testing::sampleInvoice(u"2024/17"_qs);
    invoice.clientAddress = u"BG"_qs; // no address: the dialog is asked

    ScreenDouble screen;
    // A cancelled export and a failed one both return nullopt; only the message list tells them
    // apart.
    EXPECT_EQ(runTask(exportInvoicePdf(screen.surface(), context, invoice)), std::nullopt);
    EXPECT_EQ(details->dialogs, 1);
    EXPECT_TRUE(renderer->requests.isEmpty()) << "cancelled: nothing rendered";
    EXPECT_TRUE(screen.messages.isEmpty()) << "and nothing said";

    details->answer = CompanyDetailsDialogChoice::generate;
    const auto path = runTask(exportInvoicePdf(screen.surface(), context, invoice));
    ASSERT_TRUE(path);
    // The slash in 2024/17 would otherwise split the name into a folder and a file, so it becomes
    // an underscore before the Invoice_ beginning and the suffix are added.
    EXPECT_EQ(QFileInfo(*path).fileName(), u"Invoice_2024_17.pdf"_qs);
    EXPECT_EQ(screen.opened, QStringList{*path});
    EXPECT_EQ(screen.busy.last(), u"Generating PDF..."_qs);
    EXPECT_EQ(screen.busyOpen, 0);
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"PDF exported successfully"_qs, Tone::floating));
    // One request after two exports: the cancelled one never reached the renderer.
    ASSERT_EQ(renderer->requests.size(), 1);
    EXPECT_EQ(renderer->requests[0].language, u"bg"_qs) << "an export prints in the chosen document language";
    EXPECT_EQ(renderer->requests[0].paymentMethod, u"bank"_qs);
    EXPECT_TRUE(QFile(*path).size() > 0);

    // Without a profile: the compact list names the error, the wide one does not.
    context.loadProfile = []() -> QCoro::Task<std::optional<CompanyProfile>> { co_return std::nullopt; };
    EXPECT_FALSE(runTask(exportInvoicePdf(screen.surface(), context, invoice)));
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Failed to export PDF"_qs, Tone::floating));
    // The last argument asks for the compact list's form, which adds the reason and uses the error
    // tone. Left out, as in the call before, it gives the short text with the floating tone.
    EXPECT_FALSE(runTask(exportInvoicePdf(screen.surface(Language::bulgarian), context, invoice, true)));
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Неуспешно експортиране на PDF: Фирменият профил не е намерен. "
                                                     "Моля, първо настройте профила си."_qs, Tone::error));

    // The mail's PDF follows the language preference.
    runTask(renderInvoicePdfForEmail(context.pdf, invoice, profile));
    EXPECT_EQ(renderer->requests.last().language, u"bg"_qs);
    // No surface is passed here to show a message on, so a missing profile reaches the caller as a
    // StateError, where the export reports it on screen and returns nullopt.
    EXPECT_THROW(runTask(renderInvoicePdfForEmail(context.pdf, invoice, std::nullopt)), StateError);

    // Each replaced character becomes one underscore and neighbours are not merged, so the > and :
    // in a row give two. A tab is replaced as well, while Cyrillic letters, hyphens and dots stay.
    // In ../x only the slash goes, which leaves .._x, a single name and no longer a path.
    const std::pair<QString, QString> names[] = {
        {u"2024/17"_qs, u"2024_17"_qs}, {u"A<B>:C\"D\\E|F?G*H"_qs, u"A_B__C_D_E_F_G_H"_qs},
        {u"Ф-1\t2"_qs, u"Ф-1_2"_qs}, {u"../x"_qs, u".._x"_qs},
    };
    for (const auto& [number, safe] : names)
        EXPECT_EQ(safeExportFileNumber(number), safe) << number.toStdString();
    // The last suffix decides and its case is ignored: a.PDF passes, while a.pdf.sh counts as sh
    // and is refused.
    EXPECT_TRUE(isOpenableExportFile(u"/tmp/a.PDF"_qs));
    EXPECT_TRUE(isOpenableExportFile(u"/tmp/a.xlsx"_qs));
    EXPECT_FALSE(isOpenableExportFile(u"/tmp/a.desktop"_qs));
    EXPECT_FALSE(isOpenableExportFile(u"/tmp/a.pdf.sh"_qs));
}

TEST(CompanyProfileForDocuments, PlaceholdersAreReplacedByTheStoredProfile)
{
    CompanyProfile stored;
    stored.id = u"real"_qs;
    stored.companyName = u"Stored"_qs;
    int fetches = 0;
    const auto fetch = [&]() -> QCoro::Task<std::optional<CompanyProfile>> {
        ++fetches;
        // A copy: GCC 12 moves from a captured name in co_return.
        const CompanyProfile copy = stored;
        co_return copy;
    };
    const auto none = []() -> QCoro::Task<std::optional<CompanyProfile>> { co_return std::nullopt; };
    CompanyProfile given;
    given.id = u"mine"_qs;
    // A profile with an id of its own comes back unchanged, and the count below shows that the
    // repository was not asked.
    EXPECT_EQ(runTask(loadCompanyProfileForDocuments(given, fetch)), given);
    EXPECT_EQ(fetches, 0);
    // Either of these ids marks a profile that was never stored. The whole profile is then
    // replaced by the fetched one, not just its id.
    for (const QString& placeholder : {u"temp"_qs, u"default"_qs}) {
        given.id = placeholder;
        EXPECT_EQ(runTask(loadCompanyProfileForDocuments(given, fetch)), stored);
        // Returns the message of the StateError, or an empty string if nothing was thrown, so a
        // missing exception fails the comparison. An exception of another type is not caught here.
        const auto failure = [&](std::function<QCoro::Task<std::optional<CompanyProfile>>()> f) {
            try {
                runTask(loadCompanyProfileForDocuments(given, f));
            } catch (const StateError& error) {
                return error.message();
            }
            return QString();
        };
        // An empty function has to be noticed before it is called; calling it would throw
        // std::bad_function_call instead of the StateError expected here.
        EXPECT_EQ(failure({}), u"Company profile repository is not configured."_qs);
        // Here the fetch works but finds no profile, which gets its own message so that the user
        // is sent to set one up.
        EXPECT_EQ(failure(none), u"Company profile not found. Please set up your profile first."_qs);
    }
}

} // namespace
} // namespace quorvane
