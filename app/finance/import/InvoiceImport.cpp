/*
 * Turns a picked PDF or picture into an invoice or credit note draft: the bytes are prepared, read
 * by the account's extractor, matched to work orders, compared with stored invoices, then passed
 * to an editor or, in a batch, stored directly when nothing needs a decision. An invoice that was
 * read enters the job tracker before it is matched, so a later failure or cancel leaves a job that
 * the overview functions can list, complete or skip. The invoice runs recheck the captured company
 * session and the mounted screen between waits. Credit notes take a shorter path without jobs or
 * matching.
 */
#include "finance/import/InvoiceImport.h"
#include "core/runtime/FailureText.h"
#include "core/shell/CommonTexts.h"
#include "finance/import/InvoiceDocumentService.h"
#include "finance/logic/FinanceSharedTexts.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/NoteProviders.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/notes/NotesRepository.h"
#include "finance/import/ScanImageOptimiser.h"
#include "documents/api/AttachmentFiles.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace quorvane {

// The loader captures a plain pointer to the trips repository, and copies of the matcher share
// that pointer. A copy may therefore be used only while the account's repository lives.
const Provider<WorkOrderReferenceMatcher> workOrderReferenceMatcherProvider{"workOrderReferenceMatcher", ProviderScope::account, [](Ref& ref) {
    TripsRepository* trips = &ref.read(tripsRepositoryProvider);
    WorkOrderReferenceMatcher matcher;
    matcher.loadReferences = [trips]() { return trips->loadTripReferences(); };
    return matcher;
}};

// An absent work-order list means "load them now", while an empty list means "there are none" and
// is matched as it stands. The single import passes nothing and loads for its draft; the batch
// passes the list it loaded once, so no document triggers another load.
QCoro::Task<InvoiceTripMatch> matchExtractedInvoiceToTrips(const WorkOrderReferenceMatcher& given, Invoice draft,
    std::optional<QList<TripReference>> workOrders)
{
    // The caller's matcher may go while the work orders load.
    const WorkOrderReferenceMatcher matcher = given;
    if (!workOrders && matcher.loadReferences) {
        auto loading = matcher.loadReferences();
        workOrders = co_await std::move(loading);
    }
    // Without a list and without a loader the draft is still matched, against an empty list, so
    // callers get a result in either case.
    co_return matcher.match(draft, workOrders.value_or(QList<TripReference>()));
}

namespace {

// The extraction's warnings as the user reads them: whole warnings, then warnings that end with
// the text they concern.
struct KnownOcrWarning {
    // The extraction's own English text, compared byte for byte with the trimmed warning. It is a
    // lookup key and must keep the extractor's wording even when the shown text is reworded.
    const char* warning;
    TextPair shown;
};

// Some English texts differ from their key, for instance where the shown sentence asks the user to
// select the customer or supplier. English warnings therefore go through this table too and are
// not passed on as they came.
constexpr KnownOcrWarning kWholeOcrWarnings[] = {
    {"The invoice parties could not be verified. Review the original document.",
        {"The invoice parties could not be verified. Select the customer or supplier from the original document.",
            "Страните по фактурата не могат да бъдат потвърдени. Изберете клиента или доставчика от оригиналния документ."}},
    {"The invoice parties do not match the selected invoice direction.",
        {"The document parties do not match the selected invoice type. Review the original before saving.",
            "Страните по документа не съответстват на избрания вид фактура. Проверете оригинала преди запазване."}},
    {"The invoice issue date could not be read.",
        {"The issue date could not be read. Choose it from the original document.",
            "Датата на издаване не може да бъде разчетена. Изберете я от оригиналния документ."}},
    {"The invoice due date could not be read.",
        {"The due date could not be read. Choose it from the original document.",
            "Датата на падежа не може да бъде разчетена. Изберете я от оригиналния документ."}},
    {"No client/customer name was extracted.",
        {"No client/customer name was extracted.", "Не е извлечено име на клиент/получател."}},
    {"No invoice line items were extracted.",
        {"No invoice line items were extracted.", "Не са извлечени позиции от фактурата."}},
    {"Due date is before the issue date.",
        {"Due date is before the issue date.", "Датата на падежа е преди датата на издаване."}},
    {"BGN invoices are no longer accepted by OCR import.",
        {"BGN invoices are no longer accepted by OCR import.", "Фактури в BGN вече не се приемат при OCR импорт."}},
    {"Currency is not a standard 3-letter ISO code.",
        {"Currency is not a standard 3-letter ISO code.", "Валутата не е стандартен 3-буквен ISO код."}},
    {"Extracted IBAN format looks unusual.",
        {"Extracted IBAN format looks unusual.", "Форматът на извлечения IBAN изглежда необичаен."}},
    {"Invoice subtotal is zero or negative.",
        {"Invoice subtotal is zero or negative.", "Междинната сума на фактурата е нула или отрицателна."}},
    {"One invoice line has no description.",
        {"One invoice line has no description.", "В една от позициите на фактурата липсва описание."}},
};

// Keys and shown texts both end in a colon and a space, because the rest of the warning is
// appended straight after them. An entry without that ending would run into the quoted line text.
constexpr KnownOcrWarning kPrefixOcrWarnings[] = {
    {"OCR could not safely assign this no-price context to one paid line; review it manually: ",
        {"OCR could not safely assign this no-price context to one paid line; review it manually: ",
            "OCR не успя безопасно да отнесе този текст без цена към платена позиция; прегледайте го ръчно: "}},
    {"OCR found conflicting truck attribution in one charge; review the vehicle manually: ",
        {"OCR found conflicting truck attribution in one charge; review the vehicle manually: ",
            "OCR откри различни камиони в една такса; прегледайте превозното средство ръчно: "}},
    {"OCR normalized a localized quantity or price to match the printed invoice subtotal; review the line item: ",
        {"OCR normalized a localized quantity or price to match the printed invoice subtotal; review the line item: ",
            "OCR нормализира локализирано количество или цена спрямо отпечатаната междинна сума; прегледайте позицията: "}},
    {"OCR found no-price source text without a safe paid line; review it manually: ",
        {"OCR found no-price source text without a safe paid line; review it manually: ",
            "OCR откри текст без цена без безопасна платена позиция; прегледайте го ръчно: "}},
};

// Stands in for a warning that no table or pattern knows. The unknown text itself is not shown, so
// a new extractor warning needs an entry above before users can read its details.
constexpr TextPair kOtherOcrWarning{"OCR found information that should be reviewed. Check the extracted data.",
    "OCR откри информация, която трябва да бъде прегледана. Проверете извлечените данни."};

// The label between a matching note's fixed start and end; none when the warning is not one.
std::optional<QString> noteLabel(const QString& warning, const QString& start, const QString& end)
{
    // The size check stops the start and end from sharing characters. The start that closes with a
    // quote has 40 characters and its end, a quote and a full stop, has 2; a warning of 41
    // characters can satisfy both tests with one quote, and is refused because 41 is less than 42.
    if (!warning.startsWith(start) || !warning.endsWith(end) || warning.size() < start.size() + end.size())
        return std::nullopt;
    return warning.mid(start.size(), warning.size() - start.size() - end.size());
}

} // namespace

// Tries the whole texts, then the prefixes, then the two label patterns, and falls back to the
// general sentence. The result is therefore a readable text for whatever comes in, an empty
// warning included.
QString localizeOcrWarning(Language language, const QString& warning)
{
    // Whole texts are compared for equality, so surrounding blanks must go first. Trimming also
    // takes the last space of a warning that consists of a prefix alone; it then no longer matches
    // that prefix and gets the general sentence.
    const QString trimmed = warning.trimmed();
    for (const KnownOcrWarning& known : kWholeOcrWarnings) {
        if (trimmed == QString::fromUtf8(known.warning))
            return known.shown.pick(language);
    }
    for (const KnownOcrWarning& known : kPrefixOcrWarnings) {
        const QString prefix = QString::fromUtf8(known.warning);
        // The part after the prefix comes from the document and is kept untranslated, so the user
        // can find the line in the original.
        if (trimmed.startsWith(prefix))
            return known.shown.pick(language) + trimmed.mid(prefix.size());
    }
    const bool english = language == Language::english;
    // These two patterns carry the label in the middle of the sentence, which a prefix entry
    // cannot express. The batch import also sends the matcher's notes through here, not only the
    // extractor's warnings.
    if (const std::optional<QString> label =
            noteLabel(trimmed, u"Possible work-order reference found in \""_s, u"\"."_s)) {
        return english ? u"Possible work-order reference found in \""_s + *label + u"\"."_s
                       : u"Открита е възможна препратка към заявка в „"_s + *label + u"“."_s;
    }
    if (const std::optional<QString> label = noteLabel(trimmed, u"Work-order reference in \""_s,
            u"\" is ambiguous or unmatched and was not auto-linked."_s)) {
        return english
            ? u"Work-order reference in \""_s + *label + u"\" is ambiguous or unmatched and was not auto-linked."_s
            : u"Препратката към заявка в „"_s + *label + u"“ е нееднозначна или несъответстваща и не е свързана автоматично."_s;
    }
    return kOtherOcrWarning.pick(language);
}

// Gives one text for each warning, in the same order. Duplicates stay, so two different unknown
// warnings appear as the same general sentence twice.
QStringList localizeOcrWarnings(Language language, const QStringList& warnings)
{
    QStringList shown;
    shown.reserve(warnings.size());
    for (const QString& warning : warnings)
        shown.append(localizeOcrWarning(language, warning));
    return shown;
}

namespace {

// Display times passed to showMessage. The list shown before the editor opens can run to several
// lines and gets the longest time.
constexpr int kMessageSeconds = 4;
constexpr int kWarningSeconds = 8;
constexpr int kCreditNoteMessageSeconds = 5;

// The tracker is read at each use: a switch of user or company replaces it.
InvoiceImportJob trackJob(ProviderContainer& account, InvoiceImportJob job, std::optional<quint64> replaced = std::nullopt)
{
    // The first call for a document passes no id; later calls pass the id of the job they
    // supersede. Callers must go on with the returned job, since its id is the one used for the
    // next replacement and for dismissal.
    return account.read(importJobTrackerProvider).track(std::move(job), replaced);
}

CompanySessionScope captureScope(ProviderContainer& account)
{
    // Ties a run to the backend client and encryption service of the moment. It has to be captured
    // before the run's first wait, or a switch during that wait would become the run's own
    // starting point.
    return CompanySessionScope::capture(account.read(backendClientProvider), account.read(encryptionServiceProvider));
}

bool mounted(FinanceImportScreen& screen)
{
    return screen.mounted();
}

// The direction's extensions: a supplier's fuel-card package comes as a ZIP.
QStringList importExtensions(PaymentType direction, FinanceImportFuelPackages& fuel)
{
    QStringList extensions{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s};
    // Only incoming invoices (credit) can bring a package, and only where the surface offers that
    // import. An outgoing invoice is limited to PDF and pictures.
    if (direction == PaymentType::credit && fuel.importsFuelPackages())
        extensions.append(u"zip"_s);
    return extensions;
}

QString fileNameOf(const QString& path)
{
    // Both separators are searched because a path may use either. For C:\scans\a.pdf the slash
    // search gives -1 and the backslash search 8, so the name starts at 9: a.pdf. A path with no
    // separator is already the name.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The user's choice of direction overrides what the extraction or the matcher put into the
// invoice. Debit gives an invoice marked sent, credit one marked received; status and payment type
// are set together so they cannot disagree.
Invoice asDraftOf(Invoice invoice, PaymentType direction)
{
    invoice.status = direction == PaymentType::debit ? InvoiceStatus::sent : InvoiceStatus::received;
    invoice.paymentType = direction;
    return invoice;
}

// The account's extractor reads the original bytes, told which company is the own one.
QCoro::Task<InvoiceExtractionResult> extractDocument(ProviderContainer& account, const PreparedOcrDocument& prepared,
    const std::optional<CompanyProfile>& hints, std::optional<PaymentType> direction)
{
    // The shared pointer is held in the coroutine so the extractor stays alive during the wait,
    // even if the provider lets go of it meanwhile.
    const std::shared_ptr<InvoiceDocumentExtractor> extractor = account.read(invoiceDocumentExtractorProvider);
    if (!extractor)
        throw StateError(u"Document extraction is not available."_s);
    InvoiceExtractionRequest request{prepared.originalBytes, prepared.mimeType};
    // Without a company profile the three identity fields keep their defaults and the extraction
    // still runs.
    if (hints) {
        request.companyName = hints->companyName;
        request.eik = hints->eik;
        request.vatNumber = hints->vatNumber;
    }
    // May be empty: the credit note import leaves the direction open, while both invoice imports
    // state it.
    request.direction = direction;
    auto extracting = extractor->extract(std::move(request));
    co_return co_await std::move(extracting);
}

// The job of a document just read: its draft in the run's direction, the stored bytes and what
// the extraction said of it.
InvoiceImportJob jobOfExtraction(const QString& fileName, const InvoiceExtractionResult& result,
    const PreparedOcrDocument& prepared, PaymentType direction, const CompanySessionScope& scope)
{
    InvoiceImportJob job;
    job.fileName = fileName;
    // Dereferences the extracted data without a test, so callers must have handled a result
    // without data before building a job.
    job.draft = asDraftOf(*result.data, direction);
    // The job keeps the prepared bytes, while the extractor was given the original ones. Whatever
    // is done to the prepared bytes affects what is stored, not what was read.
    job.document = prepared.preparedBytes;
    job.warnings = result.diagnostics.warnings;
    job.scope = scope;
    job.notes = result.diagnostics.notes;
    job.unreadableFields = result.diagnostics.unreadableFields;
    return job;
}

// The draft matched to the account's work orders, read for this draft.
QCoro::Task<InvoiceTripMatch> matchToWorkOrders(ProviderContainer& account, Invoice draft, const CompanySessionScope& scope)
{
    auto matching = matchExtractedInvoiceToTrips(account.read(workOrderReferenceMatcherProvider), std::move(draft));
    InvoiceTripMatch match = co_await std::move(matching);
    // Loading the work orders takes time, so a match finished after a switch of account or company
    // is thrown away here as a session error before the caller can use it.
    scope.ensureCurrent();
    co_return match;
}

// A failure of the matching or duplicate step keeps the job of the extraction; a changed
// session passes on and ends the run.
class MatchingFailed : public std::exception {
public:
    explicit MatchingFailed(QString text) : m_text(std::move(text).toUtf8()) {}
    const char* what() const noexcept override { return m_text.constData(); }

private:
    QByteArray m_text;
};

// Closes the run's progress dialog once, when it was opened: every way out of a run calls it, and
// the full-service follow-up of the stored invoices comes only after it.
struct ProgressCloser {
    // Both members refer to locals of the running import, so the closer must not outlive that run.
    // The flag has to be set right after showProgress, or an opened dialog would stay open.
    FinanceImportScreen& screen;
    bool& open;
    void operator()() const
    {
        // Clearing the flag makes repeated calls harmless. An import closes the dialog before the
        // editor opens; if the editor then throws, the handler calls this again and nothing
        // happens.
        if (open)
            screen.closeProgress();
        open = false;
    }
};

} // namespace

// The hints are optional help for the extraction, so failures end here as a log line and an empty
// result. A session change is swallowed the same way, which is why the invoice runs call
// ensureCurrent themselves before using the hints.
QCoro::Task<std::optional<CompanyProfile>> loadImportCompanyHints(ProviderContainer& account)
{
    try {
        const auto& fetch = account.read(financeCompanyProfileProvider);
        if (!fetch)
            co_return std::nullopt;
        auto fetching = fetch();
        std::optional<CompanyProfile> profile = co_await std::move(fetching);
        co_return profile;
    } catch (...) {
        qWarning().noquote() << u"Invoice import company hints unavailable: "_s + failureText(std::current_exception());
    }
    co_return std::nullopt;
}

// Shows the warnings, packs draft, document and notes into one review and waits for the editor.
// The surface is taken as a shared pointer by value, which keeps it alive during that wait even
// when the screen goes.
QCoro::Task<std::optional<Invoice>> openImportedInvoiceEditor(std::shared_ptr<FinanceImportSurface> owned, Invoice draft,
    CompanySessionScope scope, QStringList warnings, std::optional<QByteArray> document, QStringList notes,
    QStringList unreadableFields)
{
    FinanceImportScreen& screen = *owned;
    FinanceImportEditors& editors = *owned;
    if (!warnings.isEmpty()) {
        screen.showMessage(financeSharedTexts::missingFields.pick(screen.language()) + u"\n"_s + warnings.join(u'\n'),
            ImportMessageTone::warning, kWarningSeconds);
    }
    ImportedInvoiceReview review;
    // Read before the draft is moved on the next line; afterwards the moved-from draft must not be
    // relied on. The same order applies to hasNotes and the notes below.
    review.paymentType = draft.paymentType;
    review.draft = std::move(draft);
    review.document = std::move(document);
    review.hasNotes = !notes.isEmpty();
    review.notes = std::move(notes);
    // The scope is copied into the function, so the editor can ask about the session later without
    // depending on this coroutine's locals.
    review.scopeCurrent = [scope] { return scope.isCurrent(); };
    // The list becomes a set, so a field named twice counts once and order is lost.
    review.unreadableDateFields = QSet<QString>(unreadableFields.begin(), unreadableFields.end());
    auto opening = editors.openInvoiceEditor(std::move(review));
    co_return co_await std::move(opening);
}

// The result has three outcomes: a saved invoice, skipped, or neither. Neither covers a closed
// question, a vanished screen, a look at the existing invoice and an editor left without saving;
// callers then leave the job in the tracker.
QCoro::Task<ImportCompletion> completeImportedInvoice(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> owned,
    InvoiceImportJob job)
{
    FinanceImportScreen& screen = *owned;
    FinanceImportEditors& editors = *owned;
    job.scope.ensureCurrent();
    InvoiceRepository& invoices = account.read(invoiceRepositoryProvider);
    // The lookup is repeated here and job.existing is not used, because a job may have waited in
    // the overview while an invoice with the same data was stored.
    auto checking = invoices.findExistingInvoiceForImport(job.draft);
    const std::optional<Invoice> existing = co_await std::move(checking);
    job.scope.ensureCurrent();
    if (!mounted(screen))
        co_return ImportCompletion{};
    if (existing) {
        auto asking = editors.askDuplicate(existing->invoiceNumber);
        const std::optional<ImportDuplicateChoice> choice = co_await std::move(asking);
        // A dismissed question counts as undecided, not as skip: the completion stays empty and
        // the document can be taken up again later.
        if (!choice || !mounted(screen))
            co_return ImportCompletion{};
        job.scope.ensureCurrent();
        if (*choice == ImportDuplicateChoice::skip)
            co_return ImportCompletion{std::nullopt, true};
        // The stored invoice opens without this job's warnings, notes or document, which belong to
        // the new draft. What the editor returns is dropped, so callers do not treat the job as
        // saved.
        if (*choice == ImportDuplicateChoice::openExisting) {
            job.scope.ensureCurrent();
            auto opening = openImportedInvoiceEditor(owned, *existing, job.scope, {}, std::nullopt, {});
            co_await std::move(opening);
            co_return ImportCompletion{};
        }
    }
    if (!mounted(screen))
        co_return ImportCompletion{};
    // Reached when there is no duplicate or the user chose to go on despite one. Empty bytes are
    // passed as no document, so the editor does not receive an empty file.
    auto opening = openImportedInvoiceEditor(owned, job.draft, job.scope, job.warnings,
        job.document.isEmpty() ? std::nullopt : std::optional<QByteArray>(job.document), job.notes, job.unreadableFields);
    std::optional<Invoice> saved = co_await std::move(opening);
    co_return ImportCompletion{std::move(saved), false};
}

// The single import and the overview pass the invoice just stored; the batch passes none and
// refreshes once for all it stored.
QCoro::Task<void> refreshAfterInvoiceImport(ProviderContainer& account, std::optional<Invoice> saved)
{
    auto refreshing = refreshAfterInvoiceChange(account, std::move(saved), std::nullopt, true);
    co_await std::move(refreshing);
}

// Runs one document from file choice to editor. Failures before the draft is tracked leave nothing
// behind; from then on an early return or an error leaves the job in the tracker. Errors are
// reported on the screen here and do not reach the caller.
QCoro::Task<void> importInvoiceFromDocument(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> owned,
    PaymentType direction)
{
    FinanceImportScreen& screen = *owned;
    FinanceImportFiles& files = *owned;
    FinanceImportFuelPackages& fuel = *owned;
    const Language language = screen.language();
    bool progressOpen = false;
    const ProgressCloser closeProgressDialogOnce{screen, progressOpen};
    try {
        const CompanySessionScope scope = captureScope(account);
        auto choosing = files.chooseFile(importExtensions(direction, fuel),
            financeSharedTexts::importInvoice.pick(language), financeSharedTexts::importFromPdfOrScan.pick(language));
        const std::optional<QString> path = co_await std::move(choosing);
        // Checked before the path, so a switch of account while the file dialog was open ends the
        // run even when no file was chosen.
        scope.ensureCurrent();
        if (!path || path->isEmpty() || !mounted(screen))
            co_return;
        // A package never enters the extraction below. It is recognised by its name in any letter
        // case, and the progress dialog is not yet open, so this way out has nothing to close.
        if (path->endsWith(u".zip"_s, Qt::CaseInsensitive)) {
            if (direction == PaymentType::credit && fuel.importsFuelPackages()) {
                auto importing = fuel.importFuelPackage(QStringList{*path});
                co_await std::move(importing);
            }
            co_return;
        }
        const QString fileName = fileNameOf(*path);
        InvoiceImportProgress progress{invoiceImportTexts::running.pick(language),
            invoiceImportTexts::preparing.pick(language), commonTexts::preparingDetail.pick(language).arg(fileName)};
        screen.showProgress(progress);
        progressOpen = true;

        auto hinting = loadImportCompanyHints(account);
        const std::optional<CompanyProfile> hints = co_await std::move(hinting);
        scope.ensureCurrent();
        if (!mounted(screen)) {
            closeProgressDialogOnce();
            co_return;
        }
        // Runs on the name alone, before the file is read. Its return value is not used, so a
        // refusal can reach this run only as an exception, which the outer handler reports.
        checkOcrFileType(fileName, language);
        const PreparedOcrDocument prepared =
            prepareInvoiceDocument(files.readFile(*path), fileName, files.imageOptimiser(), language);
        scope.ensureCurrent();
        if (!mounted(screen)) {
            closeProgressDialogOnce();
            co_return;
        }
        progress.message = commonTexts::extractingData.pick(language);
        progress.detail = invoiceImportTexts::extractingDetail.pick(language);
        screen.showProgress(progress);

        auto extracting = extractDocument(account, prepared, hints, direction);
        const InvoiceExtractionResult result = co_await std::move(extracting);
        scope.ensureCurrent();
        // Without data there is no draft to keep, so nothing is tracked and the user gets the
        // failure text only.
        if (!result.data) {
            if (mounted(screen)) {
                screen.showMessage(describeOcrFailure(invoiceImportTexts::ocrFailure, result, language),
                    ImportMessageTone::error, kMessageSeconds);
            }
            closeProgressDialogOnce();
            co_return;
        }

        // Tracked before the matching starts, so the draft and its bytes survive a failing
        // work-order load or duplicate lookup.
        InvoiceImportJob job = trackJob(account, jobOfExtraction(fileName, result, prepared, direction, scope));
        if (!mounted(screen)) {
            closeProgressDialogOnce();
            co_return;
        }

        try {
            auto matching = matchToWorkOrders(account, job.draft, scope);
            const InvoiceTripMatch match = co_await std::move(matching);
            // A screen closed during the wait ends the run quietly; the job tracked above remains.
            if (!mounted(screen)) {
                closeProgressDialogOnce();
                co_return;
            }
            // The matcher returns its own copy of the invoice, so direction and status are set
            // again before the duplicate lookup sees it.
            Invoice draft = asDraftOf(match.invoice, direction);
            auto checking = account.read(invoiceRepositoryProvider).findExistingInvoiceForImport(draft);
            std::optional<Invoice> existing = co_await std::move(checking);
            scope.ensureCurrent();
            // The user reads the draft's own problems first, then the extraction's warnings, then
            // the matcher's notes.
            QStringList warnings = validateInvoiceDraft(draft, language);
            warnings += result.diagnostics.warnings;
            warnings += match.notes;
            InvoiceImportJob checked = job;
            checked.draft = std::move(draft);
            checked.warnings = std::move(warnings);
            checked.existing = std::move(existing);
            // The checked job replaces the first one by id; tracking it without that id would
            // register the same document a second time.
            job = trackJob(account, std::move(checked), job.id);
        } catch (const SessionScopeChangedError&) {
            // Must precede the general handler, which would otherwise report a changed session as
            // a failed match. Rethrown, it reaches the outer handler.
            throw;
        } catch (...) {
            const QString text = failureText(std::current_exception());
            qWarning().noquote() << u"Invoice import matching/check failed; original draft retained: "_s + text;
            if (mounted(screen))
                screen.showMessage(text, ImportMessageTone::error, kMessageSeconds);
            closeProgressDialogOnce();
            co_return;
        }
        if (!mounted(screen)) {
            closeProgressDialogOnce();
            co_return;
        }

        // The duplicate question and the editor come next, so the progress dialog has to be gone
        // before they open.
        closeProgressDialogOnce();
        auto completing = completeImportedInvoice(account, owned, job);
        const ImportCompletion completion = co_await std::move(completing);
        scope.ensureCurrent();
        // Only a stored or skipped document leaves the tracker. After a cancelled editor neither
        // holds, and the job stays available for the overview.
        if (completion.saved || completion.skipped)
            account.read(importJobTrackerProvider).dismiss(job);
        if (completion.saved && mounted(screen)) {
            auto refreshing = refreshAfterInvoiceImport(account, completion.saved);
            co_await std::move(refreshing);
        }
    } catch (...) {
        // This handler also receives session changes. The text is taken first, while the exception
        // is current, and the dialog is closed last; that call does nothing if it was closed
        // already.
        const QString text = failureText(std::current_exception());
        qWarning().noquote() << u"Invoice import failed: "_s + text;
        if (mounted(screen))
            screen.showMessage(invoiceImportTexts::failed.pick(language) + text, ImportMessageTone::error, kMessageSeconds);
        closeProgressDialogOnce();
    }
}

// Builds the overview from the tracked jobs of the current user and company only, so jobs of
// another company of the same user do not appear. The captured scope later tells the row functions
// whether the overview is still valid.
ImportOverview importOverviewOf(ProviderContainer& account)
{
    ImportOverview overview;
    overview.scope = captureScope(account);
    const ImportJobTracker& tracker = account.read(importJobTrackerProvider);
    for (const InvoiceImportJob& job : tracker.pending(overview.scope.userId(), overview.scope.companyId()))
        overview.rows.append(ImportOverviewRow{job, ImportOverviewRow::State::pending, std::nullopt, QString(), job.warnings});
    return overview;
}

namespace {

// A read draft made an incoming invoice of the company: no id, no stored file, received.
Invoice asIncomingInvoice(Invoice invoice)
{
    // Without an id the draft counts as a new invoice, not as a change to a stored one. The batch
    // applies this both to the extracted draft and to the matcher's result, as either could carry
    // such values.
    invoice.id.reset();
    invoice.fileUrl.reset();
    invoice.status = InvoiceStatus::received;
    invoice.paymentType = PaymentType::credit;
    return invoice;
}

} // namespace

// An empty optional means there is no overview to show: nothing picked, a package handed over, the
// screen gone or the batch failed. A list, possibly empty, is to be shown; it holds either the
// earlier pending jobs or the outcome of this batch.
QCoro::Task<std::optional<QList<ImportOverviewRow>>> bulkImportInvoices(ProviderContainer& account,
    std::shared_ptr<FinanceImportSurface> owned)
{
    FinanceImportScreen& screen = *owned;
    FinanceImportFiles& files = *owned;
    FinanceImportFuelPackages& fuel = *owned;
    FinanceImportBatch& batch = *owned;
    using Rows = std::optional<QList<ImportOverviewRow>>;
    const Language language = screen.language();
    bool progressOpen = false;
    const ProgressCloser closeProgressDialogOnce{screen, progressOpen};
    try {
        const CompanySessionScope scope = captureScope(account);
        // Documents read earlier are reviewed before new ones are read.
        if (ImportOverview pending = importOverviewOf(account); !pending.rows.isEmpty())
            co_return Rows(std::move(pending.rows));
        QStringList extensions{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s};
        if (fuel.importsFuelPackages())
            extensions.append(u"zip"_s);
        auto choosing = files.chooseFiles(extensions);
        const QStringList paths = co_await std::move(choosing);
        if (paths.isEmpty() || !mounted(screen))
            co_return Rows();
        scope.ensureCurrent();
        // One ZIP anywhere in the selection diverts all of it. Picking a.pdf, b.zip and c.jpg
        // hands all three paths to the package import and none to the extraction.
        const auto zip = std::find_if(paths.begin(), paths.end(),
            [](const QString& path) { return path.endsWith(u".zip"_s, Qt::CaseInsensitive); });
        if (zip != paths.end()) {
            // The package is read from all the picked files: a ZIP goes alone, as the package reader says.
            if (fuel.importsFuelPackages()) {
                auto importing = fuel.importFuelPackage(paths);
                co_await std::move(importing);
            }
            co_return Rows();
        }
        const int count = int(paths.size());
        const QString title = bulkImportTexts::title.pick(language);
        // arg fills the lowest-numbered marker first, so in the message texts the index marker
        // must be numbered below the count marker. For the second of five files the message gets
        // 2, then 5. The lambda refers to locals and is usable only within this run.
        const auto step = [&](const TextPair& message, const TextPair& detail, int index, const QString& fileName) {
            screen.showProgress(InvoiceImportProgress{title,
                message.pick(language).arg(index).arg(count), detail.pick(language).arg(fileName)});
        };
        screen.showProgress(InvoiceImportProgress{title, commonTexts::readingFiles.pick(language),
            commonTexts::processing.pick(language).arg(count)});
        progressOpen = true;
        // The company's hints and work orders are read once, side by side, for the whole batch.
        const WorkOrderReferenceMatcher matcher = account.read(workOrderReferenceMatcherProvider);
        const std::shared_ptr<InvoiceDocumentService> documents = account.read(invoiceDocumentServiceProvider);
        auto hinting = loadImportCompanyHints(account);
        // Stays empty when the matcher has no loader. The batch then passes an empty list to each
        // match, which counts as given and starts no loading.
        std::optional<QCoro::Task<QList<TripReference>>> referencing;
        if (matcher.loadReferences)
            referencing.emplace(matcher.loadReferences());
        const std::optional<CompanyProfile> hints = co_await std::move(hinting);
        QList<TripReference> workOrders;
        // A failed load leaves through the outer handler and ends the batch before a file is read,
        // unlike the hints, whose failure is tolerated.
        if (referencing)
            workOrders = co_await std::move(*referencing);
        scope.ensureCurrent();
        if (!mounted(screen)) {
            closeProgressDialogOnce();
            co_return Rows();
        }

        QList<ImportOverviewRow> rows;
        QList<Invoice> stored;
        for (const QString& path : paths) {
            // Cancelling is noticed between documents only. The current one is finished with its
            // row, and the rows gathered so far are still returned.
            if (batch.cancelled())
                break;
            scope.ensureCurrent();
            // Each document that lets the loop go on appends exactly one row, so the row count
            // plus one is the position: with two rows done, the third file shows 3.
            const int index = int(rows.size()) + 1;
            const QString fileName = fileNameOf(path);
            ImportOverviewRow row;
            row.job.fileName = fileName;
            // Decides how a failure is recorded: while it is empty nothing was read and the row
            // fails; once set, the draft is kept as pending.
            std::optional<InvoiceImportJob> job;
            QStringList warnings;
            try {
                step(commonTexts::preparing, bulkImportTexts::preparingDetail, index, fileName);
                checkOcrFileType(fileName, language);
                PreparedOcrDocument prepared =
                    prepareInvoiceDocument(files.readFile(path), fileName, files.imageOptimiser(), language);
                // A picture is stored as a one-page PDF beside the invoice it became; the bytes
                // decide, whatever the name says.
                if (detectDocumentMimeType(prepared.preparedBytes, fileName) != u"application/pdf"_s) {
                    // Only the stored bytes are converted. The extraction below still receives the
                    // original picture, which extractDocument takes from originalBytes.
                    auto converting = documents->convertImageToPdf(prepared.preparedBytes, language);
                    prepared.preparedBytes = co_await std::move(converting);
                }
                scope.ensureCurrent();
                if (!mounted(screen)) {
                    closeProgressDialogOnce();
                    co_return Rows();
                }
                step(commonTexts::extracting, bulkImportTexts::extractingDetail, index, fileName);
                auto extracting = extractDocument(account, prepared, hints, PaymentType::credit);
                const InvoiceExtractionResult result = co_await std::move(extracting);
                scope.ensureCurrent();
                warnings = localizeOcrWarnings(language, result.diagnostics.warnings);
                if (!result.data) {
                    row.state = ImportOverviewRow::State::failed;
                    row.error = describeOcrFailure(bulkImportTexts::ocrFailure, result, language);
                    row.notes = result.diagnostics.warnings;
                    rows.append(std::move(row));
                    // The row was appended just above, so the loop's own append at the end must be
                    // bypassed, or the file would be listed twice.
                    continue;
                }
                InvoiceImportJob first = jobOfExtraction(fileName, result, prepared, PaymentType::credit, scope);
                first.draft = asIncomingInvoice(std::move(first.draft));
                first.warnings = warnings;
                first.unreadableFields = result.diagnostics.unreadableFields;
                // Tracked before matching and saving, so the handler below has a job to keep when
                // one of those steps throws.
                job = trackJob(account, std::move(first));
                if (!mounted(screen)) {
                    closeProgressDialogOnce();
                    co_return Rows();
                }

                step(bulkImportTexts::matching, bulkImportTexts::matchingDetail, index, fileName);
                auto matching = matchExtractedInvoiceToTrips(matcher, job->draft, workOrders);
                const InvoiceTripMatch match = co_await std::move(matching);
                scope.ensureCurrent();
                Invoice draft = asIncomingInvoice(match.invoice);
                // Trimmed before validation, duplicate lookup and saving, so all three see the
                // same number: " 1024 " is looked up and stored as "1024".
                draft.invoiceNumber = draft.invoiceNumber.trimmed();
                const QStringList issues = validateInvoiceDraft(draft, language);
                auto checking = account.read(invoiceRepositoryProvider).findExistingInvoiceForImport(draft);
                std::optional<Invoice> existing = co_await std::move(checking);
                scope.ensureCurrent();
                const QStringList matchNotes = localizeOcrWarnings(language, match.notes);
                InvoiceImportJob checked = *job;
                checked.draft = draft;
                checked.warnings = issues + warnings + matchNotes;
                checked.existing = existing;
                job = trackJob(account, std::move(checked), job->id);
                if (!mounted(screen)) {
                    closeProgressDialogOnce();
                    co_return Rows();
                }
                row.job = *job;
                row.notes = job->warnings;
                // Storing without a question needs all four: no validation issue, no duplicate, no
                // unreadable field and a client name. An unreadable due date alone holds the
                // document back. Extraction warnings do not; an invoice with only those is stored
                // and its row shows them.
                if (issues.isEmpty() && !existing && job->unreadableFields.isEmpty()
                    && !result.data->clientName.trimmed().isEmpty()) {
                    step(bulkImportTexts::saving, bulkImportTexts::savingDetail, index, fileName);
                    auto saving = account.read(invoiceRepositoryProvider).createInvoice(draft,
                        job->document.isEmpty() ? std::nullopt : std::optional<QByteArray>(job->document));
                    Invoice saved = co_await std::move(saving);
                    scope.ensureCurrent();
                    // Dismissed only after createInvoice has returned. Dropping the job earlier
                    // would lose the draft and its bytes if the save failed.
                    account.read(importJobTrackerProvider).dismiss(*job);
                    row.state = ImportOverviewRow::State::saved;
                    // Copied here because the invoice is moved into the stored list two lines on.
                    row.saved = saved;
                    row.notes = warnings + matchNotes;
                    stored.append(std::move(saved));
                }
            } catch (const SessionScopeChangedError&) {
                // A changed session must end the whole batch; the general handler would turn it
                // into one failed row and go on with the next file under the wrong account.
                throw;
            } catch (...) {
                // Other failures concern one document only: they become that row's outcome and the
                // loop continues with the next file.
                const QString text = failureText(std::current_exception());
                if (job) {
                    // What was read is kept for review, with the reason it was not stored.
                    InvoiceImportJob kept = *job;
                    // The reason goes behind the existing warnings, and the job is tracked again
                    // under its old id, so it also shows when the overview is rebuilt later from
                    // the tracker.
                    kept.warnings.append(text);
                    row.job = trackJob(account, std::move(kept), job->id);
                    row.state = ImportOverviewRow::State::pending;
                    row.saved.reset();
                    row.notes = row.job.warnings;
                } else {
                    row.state = ImportOverviewRow::State::failed;
                    row.error = text;
                    row.notes = warnings;
                }
            }
            rows.append(std::move(row));
        }
        scope.ensureCurrent();
        if (!mounted(screen)) {
            closeProgressDialogOnce();
            co_return Rows();
        }
        // Closed before the refresh and the follow-up, which may show something of their own on
        // the screen.
        closeProgressDialogOnce();
        // One refresh covers the batch, and a batch that stored nothing skips both the refresh and
        // the follow-up.
        if (!stored.isEmpty()) {
            auto refreshing = refreshAfterInvoiceImport(account);
            co_await std::move(refreshing);
            scope.ensureCurrent();
            if (mounted(screen)) {
                auto following = batch.followStoredInvoices(stored);
                co_await std::move(following);
            }
        }
        // The screen may have gone during the refresh or the follow-up; the rows are then dropped,
        // while stored invoices and tracked jobs remain.
        if (!mounted(screen))
            co_return Rows();
        scope.ensureCurrent();
        co_return Rows(std::move(rows));
    } catch (const SessionScopeChangedError&) {
        // Handled apart from other failures so the user reads that the account changed and not a
        // technical text. Jobs tracked before the change are not dismissed here.
        qWarning().noquote() << u"Bulk invoice import ended: the signed-in account changed"_s;
        closeProgressDialogOnce();
        if (mounted(screen))
            screen.showMessage(bulkImportTexts::accountChanged.pick(language), ImportMessageTone::error, kMessageSeconds);
    } catch (...) {
        const QString text = failureText(std::current_exception());
        qWarning().noquote() << u"Bulk invoice import failed: "_s + text;
        closeProgressDialogOnce();
        if (mounted(screen))
            screen.showMessage(text, ImportMessageTone::error, kMessageSeconds);
    }
    co_return Rows();
}

// Gives up one pending document. An overview from an earlier session is closed without touching
// the tracker, since its jobs belong to another user or company.
void skipOverviewRow(ProviderContainer& account, ImportOverview& overview, int index)
{
    if (!overview.scope.isCurrent()) {
        overview.close();
        return;
    }
    // The range tests must come first, because at() requires a valid index. A row whose completion
    // is running is busy and cannot be skipped under its open editor.
    if (index < 0 || index >= overview.rows.size() || overview.rows.at(index).state != ImportOverviewRow::State::pending
        || overview.busy.contains(overview.rows.at(index).job.id))
        return;
    ImportOverviewRow& row = overview.rows[index];
    account.read(importJobTrackerProvider).dismiss(row.job);
    row.state = ImportOverviewRow::State::skipped;
    row.notes.clear();
    overview.changed();
}

// Takes one pending row through the duplicate question and the editor. The overview and the
// account are held by reference across the waits, so the caller must keep both alive until the
// task has finished.
QCoro::Task<void> completeOverviewRow(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> owned,
    ImportOverview& overview, int index)
{
    FinanceImportScreen& screen = *owned;
    if (!overview.scope.isCurrent()) {
        overview.close();
        co_return;
    }
    if (index < 0 || index >= overview.rows.size() || overview.rows.at(index).state != ImportOverviewRow::State::pending)
        co_return;
    // Copied, because the rows may change during the waits and a reference into the list could
    // then dangle.
    const InvoiceImportJob job = overview.rows.at(index).job;
    // Keeps a second click from opening another editor for the same document while the first is
    // still open.
    if (overview.busy.contains(job.id))
        co_return;
    overview.busy.insert(job.id);
    overview.changed();
    // The overview may have been closed with the screen; the row is found again by its job.
    const auto rowOf = [&overview, id = job.id]() -> ImportOverviewRow* {
        for (ImportOverviewRow& row : overview.rows) {
            if (row.job.id == id)
                return &row;
        }
        return nullptr;
    };
    try {
        auto completing = completeImportedInvoice(account, owned, job);
        const ImportCompletion completion = co_await std::move(completing);
        overview.scope.ensureCurrent();
        if (!mounted(screen)) {
            overview.busy.remove(job.id);
            co_return;
        }
        ImportJobTracker& tracker = account.read(importJobTrackerProvider);
        // The job leaves the tracker whether or not its row is still there. With neither saved nor
        // skipped, both branches are passed over and the row stays pending for another try.
        if (completion.saved) {
            tracker.dismiss(job.id);
            if (ImportOverviewRow* row = rowOf()) {
                row->state = ImportOverviewRow::State::saved;
                row->saved = completion.saved;
                row->notes.clear();
            }
            auto refreshing = refreshAfterInvoiceImport(account, completion.saved);
            // Awaited before the busy mark is removed, so the row stays locked until the refresh
            // is done. A failing refresh is reported below, but the row keeps its saved state.
            co_await std::move(refreshing);
        } else if (completion.skipped) {
            tracker.dismiss(job.id);
            if (ImportOverviewRow* row = rowOf()) {
                row->state = ImportOverviewRow::State::skipped;
                row->notes.clear();
            }
        }
    } catch (...) {
        // The row is not changed here: after an error in the question or the editor it is still
        // pending and can be started again.
        if (mounted(screen))
            screen.showMessage(failureText(std::current_exception()), ImportMessageTone::error, kMessageSeconds);
    }
    if (mounted(screen)) {
        overview.busy.remove(job.id);
        overview.changed();
    }
}

// Reads one credit note and opens it in its editor. Progress appears as an overlay, which must be
// cleared on each way out, or it would stay over the screen.
QCoro::Task<void> importCreditNote(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> owned)
{
    FinanceImportScreen& screen = *owned;
    FinanceImportFiles& files = *owned;
    FinanceImportEditors& editors = *owned;
    const Language language = screen.language();
    try {
        auto hinting = loadImportCompanyHints(account);
        const std::optional<CompanyProfile> hints = co_await std::move(hinting);
        auto choosing = files.chooseFile({u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s},
            financeSharedTexts::importCreditNote.pick(language), financeSharedTexts::pickPrompt.pick(language));
        const std::optional<QString> path = co_await std::move(choosing);
        // A cancelled choice, an empty path or a closed screen skips the whole block and ends at
        // the overlay reset below.
        if (path && !path->isEmpty() && mounted(screen)) {
            const QString fileName = fileNameOf(*path);
            screen.setOverlay(InvoiceImportProgress{creditNoteImportTexts::running.pick(language),
                creditNoteImportTexts::reading.pick(language).arg(fileName), std::nullopt});
            checkOcrFileType(fileName, language);
            const PreparedOcrDocument prepared =
                prepareInvoiceDocument(files.readFile(*path), fileName, files.imageOptimiser(), language);
            screen.setOverlay(InvoiceImportProgress{commonTexts::extractingData.pick(language),
                creditNoteImportTexts::extractingDetail.pick(language), std::nullopt});
            // No direction is given, so the extraction is not told whether the document is
            // incoming or outgoing.
            auto extracting = extractDocument(account, prepared, hints, std::nullopt);
            const InvoiceExtractionResult result = co_await std::move(extracting);
            if (!result.data) {
                screen.setOverlay(std::nullopt);
                if (mounted(screen)) {
                    screen.showMessage(describeOcrFailure(creditNoteImportTexts::ocrFailure, result, language),
                        ImportMessageTone::error, kCreditNoteMessageSeconds);
                }
                co_return;
            }
            const QString number = result.data->invoiceNumber.trimmed();
            bool taken = false;
            // A document without a number is not looked up; it counts as free and reaches the note
            // with an empty number.
            if (!number.isEmpty()) {
                try {
                    auto checking = account.read(creditNotesRepositoryProvider).isNumberTaken(number);
                    taken = co_await std::move(checking);
                } catch (...) {
                    // A failed check counts as a free number: the save refuses a taken one.
                    taken = false;
                }
            }
            // The purchase order number wins as the original invoice's number. Otherwise a taken
            // number is read as that of the original: if CN-15 is taken and there is no purchase
            // order, the original is CN-15. A free number without a purchase order leaves it
            // unset.
            std::optional<QString> originalNumber;
            const QString purchaseOrder = result.data->purchaseOrderNumber.value_or(QString()).trimmed();
            if (!purchaseOrder.isEmpty())
                originalNumber = purchaseOrder;
            else if (taken)
                originalNumber = number;
            // A taken number is not reused: in the CN-15 example the note starts with an empty
            // number for the user to fill in, while a free CN-15 is kept as the note's own.
            const CreditNote note =
                creditNoteFromImportedInvoice(taken ? QString() : number, *result.data, originalNumber);
            if (mounted(screen)) {
                const QStringList& warnings = result.diagnostics.warnings;
                screen.showMessage(warnings.isEmpty()
                        ? creditNoteImportTexts::imported.pick(language)
                        : creditNoteImportTexts::importedWithWarnings.pick(language) + warnings.join(u'\n'),
                    ImportMessageTone::warning, kCreditNoteMessageSeconds);
                screen.setOverlay(InvoiceImportProgress{creditNoteImportTexts::opening.pick(language),
                    creditNoteImportTexts::openingDetail.pick(language), std::nullopt});
                auto opening = editors.openCreditNoteEditor(note, prepared.preparedBytes);
                // The opening overlay stays until this wait ends, then the common reset below
                // removes it.
                co_await std::move(opening);
            }
        }
        screen.setOverlay(std::nullopt);
    } catch (...) {
        // Cleared first and without asking whether the screen is mounted; only the message depends
        // on that.
        screen.setOverlay(std::nullopt);
        if (mounted(screen)) {
            screen.showMessage(creditNoteImportTexts::failed.pick(language) + failureText(std::current_exception()),
                ImportMessageTone::error, kCreditNoteMessageSeconds);
        }
    }
}

} // namespace quorvane
