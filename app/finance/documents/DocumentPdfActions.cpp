/*
 * Renders invoices to PDF files and opens stored PDFs of invoices and notes, reporting through
 * callbacks given by the screen. An invoice export loads the profile, checks the company details,
 * renders, writes the file and opens it. The stored routes look in the document cache before
 * downloading, or ask storage for a local file. Where a download is written to the cache, the
 * session generation is read before the wait and handed over with the write, which ties the bytes
 * to the session they were requested in. Actions with a waiting dialog catch a failure, close the
 * dialog and only then show the message.
 */
#include "finance/documents/DocumentPdfActions.h"

#include "core/backend/BackendHttp.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// Every task is named before it is awaited: GCC 12 destroys the temporaries of an awaited full
// expression twice.

namespace quorvane {

namespace {

using Tone = FinanceRowActionSurface::Tone;

// The waiting dialog of one action: closed once, and only while the screen is there.
class BusyDialog {
public:
    // Keeps a reference to the surface, which must outlive the dialog; here both live in the same
    // coroutine frame. A surface without showBusy gives a dialog that does nothing.
    BusyDialog(const FinanceRowActionSurface& surface, const QString& text) : m_surface(surface)
    {
        if (surface.showBusy)
            m_close = surface.showBusy(text);
    }
    ~BusyDialog() { close(); }
    void close()
    {
        if (m_close && m_surface.mounted())
            m_close();
        // Emptied even when the screen has gone and the callback was not run. This is what lets
        // callers close early and again after a failure, with the destructor still to come.
        m_close = {};
    }

private:
    const FinanceRowActionSurface& m_surface;
    std::function<void()> m_close;
};

// The type is tested before the callback, so a refused path never reaches it. A surface without
// openFile is no error: the action still counts as done.
void openChecked(const FinanceRowActionSurface& surface, const QString& path)
{
    if (!isOpenableExportFile(path))
        throw StateError(u"This file type is not opened directly"_qs);
    if (surface.openFile)
        surface.openFile(path);
}

QString errorTextOf(std::exception_ptr error)
{
    return failureText(error);
}

} // namespace

// Combines the invoice and profile with the service's fixed settings. The language is a parameter
// of its own; callers here pass the service's documentLanguage.
QCoro::Task<QByteArray> renderInvoicePdf(InvoicePdfService service, Invoice invoice, CompanyProfile profile, QString language)
{
    if (!service.renderer)
        throw StateError(u"Invoice PDFs cannot be rendered"_qs);
    InvoicePdfRequest request;
    request.invoice = std::move(invoice);
    request.profile = std::move(profile);
    request.language = language;
    request.paymentMethod = service.paymentMethod;
    request.showAmountInWords = service.showAmountInWords;
    request.showPaymentTerms = service.showPaymentTerms;
    // The request is a local of this coroutine, so it stays alive until the awaited rendering is
    // finished.
    auto rendering = service.renderer->render(request);
    co_return co_await std::move(rendering);
}

QCoro::Task<CompanyProfile> loadCompanyProfileForDocuments(CompanyProfile given,
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetchProfile)
{
    // The ids "temp" and "default" mean the given profile must be replaced by the stored one. A
    // profile with another id is returned as it is, without a fetch.
    if (given.id != u"temp"_qs && given.id != u"default"_qs)
        co_return given;
    if (!fetchProfile)
        throw StateError(u"Company profile repository is not configured."_qs);
    auto fetching = fetchProfile();
    const std::optional<CompanyProfile> stored = co_await std::move(fetching);
    if (!stored)
        throw StateError(financeSharedTexts::companyProfileNotFound.english());
    co_return *stored;
}

QString safeExportFileNumber(const QString& number)
{
    QString out = number;
    // Replaces one character for one, so "INV/7:2" becomes "INV_7_2". With both slashes gone, a
    // number cannot add a folder level to the export path.
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"/\\|?*").contains(c))
            c = u'_';
    return out;
}

QString invoiceExportPath(const QString& folder, const QString& number)
{
    return QDir(folder).filePath(u"Invoice_"_qs + safeExportFileNumber(number) + u".pdf"_qs);
}

bool isOpenableExportFile(const QString& path)
{
    // Judges by the ending alone, in any letter case: "Report.PDF" passes, "report.pdf.exe" does
    // not.
    const QString lower = path.toLower();
    return lower.endsWith(u".pdf"_qs) || lower.endsWith(u".xlsx"_qs);
}

// Throws on failure and shows nothing itself; exportInvoicePdf turns the error into a message.
QCoro::Task<QString> writeAndOpenInvoicePdf(InvoicePdfService service, Invoice invoice, CompanyProfile profile,
    QString folder, std::function<void(QString)> openFile)
{
    if (folder.isEmpty())
        throw StateError(u"There is no private folder to write the PDF in"_qs);
    const QString path = invoiceExportPath(folder, invoice.invoiceNumber);
    auto rendering = renderInvoicePdf(service, invoice, profile, service.documentLanguage);
    const QByteArray bytes = co_await std::move(rendering);
    // QSaveFile writes to a temporary file and puts it in place on commit. A short write or failed
    // commit therefore leaves an earlier export of the same name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StateError(u"Could not write "_qs + path);
    // Only after the commit, when the complete file stands under its final name.
    if (openFile)
        openFile(path);
    co_return path;
}

// Answers the written path, or none when the export failed, the screen went or the details check
// said no. The last two end without a message.
QCoro::Task<std::optional<QString>> exportInvoicePdf(FinanceRowActionSurface surface, InvoiceExportContext context,
    Invoice invoice, bool compact)
{
    const Language language = surface.language;
    std::exception_ptr failure;
    std::optional<QString> path;
    // Declared outside the try so that it can be closed after a failure, and created late so that
    // it does not cover the details check.
    std::unique_ptr<BusyDialog> busy;
    try {
        auto loading = context.loadProfile();
        const std::optional<CompanyProfile> profile = co_await std::move(loading);
        if (!surface.mounted())
            co_return std::nullopt;
        if (!profile)
            throw StateError(financeSharedTexts::companyProfileNotFound.pick(language));
        const QList<DocumentCounterparty> counterparties{documentCounterparty(invoice)};
        auto checking = ensureCompanyDetailsComplete(profile, context.companyDetails, counterparties);
        // The screen is tested again because the check is awaited and the screen may have gone
        // meanwhile.
        if (!co_await std::move(checking) || !surface.mounted())
            co_return std::nullopt;
        busy = std::make_unique<BusyDialog>(surface, TextPair{"Generating PDF...", "Генериране на PDF..."}.pick(language));
        // Refers to this coroutine's own surface, which outlives the awaited write. A throw from
        // openChecked passes through writeAndOpenInvoicePdf into the catch below.
        const std::function<void(QString)> open = [&surface](QString file) { openChecked(surface, file); };
        auto writing = writeAndOpenInvoicePdf(context.pdf, invoice, *profile, context.folder, open);
        path = co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (busy)
        busy->close();
    if (failure) {
        // The compact form adds the error text and uses the error tone; the other shows a short
        // floating message without the cause.
        if (compact)
            showFinanceMessage(surface, TextPair{"Failed to export PDF: ", "Неуспешно експортиране на PDF: "}.pick(language)
                    + errorTextOf(failure), Tone::error);
        else
            showFinanceMessage(surface, TextPair{"Failed to export PDF", "Неуспешно експортиране на PDF"}.pick(language), Tone::floating);
        co_return std::nullopt;
    }
    showFinanceMessage(surface, TextPair{"PDF exported successfully", "PDF е експортиран успешно"}.pick(language),
        compact ? Tone::success : Tone::floating);
    co_return path;
}

// The errorTemplate should contain "{error}", which is replaced by the failure's text. The answer
// is true once the file was handed on for opening.
QCoro::Task<bool> openNotePdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage, DocumentCache& cache,
    QString reference, QString kind, TextPair errorTemplate)
{
    const std::uint64_t generation = cache.session().generation();
    BusyDialog busy(surface, QString());
    std::exception_ptr failure;
    try {
        if (const std::optional<QString> cached = cache.findDocumentCache(reference, kind)) {
            // Closed before opening. If openChecked then throws, the catch leads to a second
            // close, which does nothing.
            busy.close();
            openChecked(surface, *cached);
            co_return true;
        }
        auto fetching = fetchDocumentResponse(storage, reference);
        const BackendResponse response = co_await std::move(fetching);
        // The write returns the local path, which is what gets opened. A write refused for an
        // outdated generation throws, so the file is not opened either.
        const QString file = cache.writeDocumentCache(reference, response.body, generation, kind);
        busy.close();
        openChecked(surface, file);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    busy.close();
    showFinanceMessage(surface, errorTemplate.pick(surface.language).replace(u"{error}"_qs, errorTextOf(failure)), Tone::floating);
    co_return false;
}

namespace {

constexpr TextPair kErrorOpeningPdf{"Error opening PDF: {error}", "Грешка при отваряне на PDF: {error}"};

// Works for any note type with an optional fileUrl. A missing and an empty reference both give the
// warning and false, without touching cache or storage.
template <typename Note>
QCoro::Task<bool> openStoredNotePdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage, DocumentCache& cache,
    Note note, QString kind, TextPair missing)
{
    const QString reference = note.fileUrl.value_or(QString());
    if (reference.isEmpty()) {
        showFinanceMessage(surface, missing.pick(surface.language), Tone::warning);
        co_return false;
    }
    auto opening = openNotePdf(surface, storage, cache, reference, kind, kErrorOpeningPdf);
    co_return co_await std::move(opening);
}

} // namespace

QCoro::Task<bool> openCreditNotePdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage,
    DocumentCache& cache, CreditNote note)
{
    // The kind is part of the cache key, so it must stay the same wherever this document type is
    // cached or looked up.
    auto opening = openStoredNotePdf(surface, storage, cache, note, u"credit-note"_qs,
        TextPair{"No PDF file available for this credit note.", "Няма наличен PDF файл за това кредитно известие."});
    co_return co_await std::move(opening);
}

QCoro::Task<bool> openDebitNotePdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage,
    DocumentCache& cache, DebitNote note)
{
    auto opening = openStoredNotePdf(surface, storage, cache, note, u"debit-note"_qs,
        TextPair{"No PDF file available for this debit note.", "Няма наличен PDF файл за това дебитно известие."});
    co_return co_await std::move(opening);
}

QCoro::Task<bool> openInvoicePdfFromDialog(FinanceRowActionSurface surface, CompanyDocumentStorage& storage,
    DocumentCache& cache, Invoice invoice)
{
    const QString kind = u"invoice"_qs;
    const std::uint64_t generation = cache.session().generation();
    BusyDialog busy(surface, TextPair{"Preparing PDF...", "Подготовка на PDF..."}.pick(surface.language));
    std::exception_ptr failure;
    try {
        const QString reference = invoice.fileUrl.value_or(QString());
        // Thrown inside the try, so unlike a note's missing file it is shown through the "Error
        // opening PDF" text.
        if (reference.isEmpty())
            throw StateError(u"No PDF file available for this invoice."_qs);
        if (const std::optional<QString> cached = cache.findDocumentCache(reference, kind)) {
            busy.close();
            openChecked(surface, *cached);
            co_return true;
        }
        auto loading = loadStoredInvoicePdf(storage, &cache, reference);
        std::optional<QByteArray> bytes = co_await std::move(loading);
        // The plain fetch is the fallback for when the first loader has no bytes. Either way the
        // bytes go through the cache below, because opening needs a file path.
        if (!bytes) {
            auto fetching = fetchDocumentResponse(storage, reference);
            const BackendResponse response = co_await std::move(fetching);
            bytes = response.body;
        }
        const QString file = cache.writeDocumentCache(reference, *bytes, generation, kind);
        busy.close();
        openChecked(surface, file);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    busy.close();
    showFinanceMessage(surface, kErrorOpeningPdf.pick(surface.language).replace(u"{error}"_qs, errorTextOf(failure)), Tone::floating);
    co_return false;
}

// Storage supplies the local file here; the cache is used only for its session generation, so
// nothing is looked up or written in it.
QCoro::Task<void> openStoredPdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage, DocumentCache& cache,
    QString path, QString kind)
{
    const std::uint64_t generation = cache.session().generation();
    BusyDialog busy(surface, TextPair{"Preparing PDF...", "Подготовка на PDF..."}.pick(surface.language));
    std::exception_ptr failure;
    try {
        auto opening = storage.openDocumentFile(path, kind);
        const QString file = co_await std::move(opening);
        if (!surface.mounted()) {
            busy.close();
            co_return;
        }
        // A file that arrives after an account or company switch is dropped silently, as it
        // belongs to the earlier session.
        if (cache.session().generation() == generation) {
            busy.close();
            openChecked(surface, file);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    busy.close();
    // The same rule for errors: a failure from an earlier session, or for a screen that has gone,
    // is not shown.
    if (failure && surface.mounted() && cache.session().generation() == generation)
        showFinanceMessage(surface, kErrorOpeningPdf.pick(surface.language).replace(u"{error}"_qs, errorTextOf(failure)),
            Tone::floating);
}

// The row's id decides the route: a debit note first, then a credit note, otherwise an invoice.
// Notes open their stored PDF, while an invoice is rendered afresh; compact affects only the
// invoice route.
QCoro::Task<void> exportDocumentRowPdf(FinanceRowActionSurface surface, InvoiceExportContext context,
    CompanyDocumentStorage& storage, DocumentCache& cache, Invoice row, QHash<QString, DebitNote> debitNotes,
    QHash<QString, CreditNote> creditNotes, bool compact)
{
    const QString id = row.id.value_or(QString());
    if (const auto debit = debitNotes.constFind(id); debit != debitNotes.constEnd()) {
        auto opening = openDebitNotePdf(surface, storage, cache, *debit);
        co_await std::move(opening);
    } else if (const auto credit = creditNotes.constFind(id); credit != creditNotes.constEnd()) {
        auto opening = openCreditNotePdf(surface, storage, cache, *credit);
        co_await std::move(opening);
    } else {
        auto exporting = exportInvoicePdf(surface, context, row, compact);
        co_await std::move(exporting);
    }
}

// Gives the bytes only and writes no file. Without a profile it throws before the renderer is
// called.
QCoro::Task<QByteArray> renderInvoicePdfForEmail(InvoicePdfService service, Invoice invoice,
    std::optional<CompanyProfile> profile)
{
    if (!profile)
        throw StateError(financeSharedTexts::companyProfileNotFound.english());
    auto rendering = renderInvoicePdf(service, invoice, *profile, service.documentLanguage);
    co_return co_await std::move(rendering);
}

// An invoice without an id has nothing stored to read and comes back unchanged, as does one the
// repository no longer finds. A failed read throws to the caller.
QCoro::Task<Invoice> reloadInvoiceForEmail(InvoiceRepository& repository, Invoice invoice)
{
    if (!invoice.id || invoice.id->isEmpty())
        co_return invoice;
    auto reading = repository.fetchInvoiceWithLines(*invoice.id);
    const std::optional<Invoice> stored = co_await std::move(reading);
    co_return stored.value_or(invoice);
}

QCoro::Task<void> openInvoiceEditorPdf(DocumentCache& cache,
    std::function<QCoro::Task<std::optional<QByteArray>>(QString reference)> download,
    std::function<SystemOpener::Result(const QString& localPath)> open, QString reference,
    std::function<void(const QString& text)> message, Language language)
{
    const QString kind = u"invoice"_qs;
    // A sign-out or company switch meanwhile resets the cache, which then refuses the write.
    const std::uint64_t generation = cache.session().generation();
    const auto say = [&message](const QString& text) {
        if (message)
            message(text);
    };
    // Throws for a refused type, a missing opener and a failed opening alike, so the one catch
    // below reports them all.
    const auto openLocal = [&open](const QString& path) {
        if (!isOpenableExportFile(path))
            throw StateError(u"This file type is not opened directly"_qs);
        const SystemOpener::Result opened = open ? open(path) : SystemOpener::Result(false);
        if (!opened.success)
            throw StateError(u"Failed to open PDF: "_qs + opened.message);
    };
    std::exception_ptr failure;
    try {
        if (const std::optional<QString> cached = cache.findDocumentCache(reference, kind)) {
            openLocal(*cached);
            co_return;
        }
        std::optional<QByteArray> bytes;
        if (download) {
            auto downloading = download(reference);
            bytes = co_await std::move(downloading);
        }
        // Stops before the cache write: empty bytes stored under this reference could be found as
        // a hit the next time.
        if (!bytes || bytes->isEmpty()) {
            say(u"Could not download the PDF file - received null bytes"_qs);
            co_return;
        }
        // The write comes first because it yields the path to open; if it throws, nothing is
        // opened and the error is reported.
        openLocal(cache.writeDocumentCache(reference, *bytes, generation, kind));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    say(kErrorOpeningPdf.pick(language).replace(u"{error}"_qs, errorTextOf(failure)));
}

} // namespace quorvane
