#pragma once

// Reading one invoice or credit note from a PDF or a scan into a draft the user reviews, and the
// completion step every imported invoice goes through: the check for an invoice already stored
// under the same number, the user's answer to it, and the editor in which the draft is saved.
// The run keeps the account and company it started with and ends when they change. The screen
// side (file dialog, progress, messages, the duplicate question, the editors) is a surface of
// hooks, so that every step is tested without a window.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "core/models/CompanyRecords.h"
#endif
#include "core/runtime/TextPair.h"
#include "finance/import/ImportJobTracker.h"
#include "extraction/api/InvoiceDocumentExtractor.h"
#include "extraction/api/InvoiceDraftChecks.h"
#include "extraction/api/WorkOrderReferences.h"
#include "finance/import/InvoiceOcrDocuments.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceRepository;
class ProviderContainer;

namespace invoiceImportTexts {
inline constexpr TextPair running{"Importing invoice...", "Импортиране на фактура..."};
inline constexpr TextPair preparing{"Preparing document", "Подготовка на документ"};
inline constexpr TextPair extractingDetail{"Reading invoice fields with OCR. This may take a minute.",
    "Четене на полетата на фактурата с OCR. Това може да отнеме минута."};
inline constexpr TextPair failed{"Error importing invoice: ", "Грешка при импортиране на фактура: "};
inline constexpr OcrFailureTexts ocrFailure{
    {"Could not extract invoice data. Please create the invoice manually.",
        "Данните за фактурата не могат да бъдат извлечени. Създайте фактурата ръчно."},
    {"Could not read enough invoice fields from this document. Please create the invoice manually.",
        "Не бяха прочетени достатъчно полета от документа. Създайте фактурата ръчно."},
    {"Invoice data could not be validated. Check the document and its currency.",
        "Данните на фактурата не могат да се потвърдят. Проверете документа и валутата му."}};
} // namespace invoiceImportTexts

namespace creditNoteImportTexts {
inline constexpr TextPair running{"Importing credit note...", "Импортиране на кредитно известие..."};
inline constexpr TextPair reading{"Reading %1 and preparing it for OCR.", "Четене на %1 и подготовка за OCR."};
inline constexpr TextPair extractingDetail{"Reading credit note fields with OCR. This may take a minute.",
    "Четене на полетата на кредитното известие с OCR. Това може да отнеме минута."};
inline constexpr TextPair imported{"Credit note imported. Review it before saving.",
    "Кредитното известие е импортирано. Прегледайте го преди запазване."};
inline constexpr TextPair importedWithWarnings{"Credit note imported. ", "Кредитното известие е импортирано. "};
inline constexpr TextPair opening{"Opening credit note...", "Отваряне на кредитно известие..."};
inline constexpr TextPair openingDetail{"Populating the imported fields for review.",
    "Попълване на импортираните полета за преглед."};
inline constexpr TextPair failed{"Error importing credit note: ", "Грешка при импортиране на кредитно известие: "};
inline constexpr OcrFailureTexts ocrFailure{
    {"Could not extract credit note data. Please create it manually.",
        "Данните за кредитното известие не могат да бъдат извлечени. Създайте го ръчно."},
    invoiceImportTexts::ocrFailure.unreadable, invoiceImportTexts::ocrFailure.validation};
} // namespace creditNoteImportTexts

enum class ImportDuplicateChoice { skip, openExisting, correct };

struct ImportCompletion {
    std::optional<Invoice> saved;
    bool skipped = false;
};

// What the import editor is opened with.
struct ImportedInvoiceReview {
    Invoice draft;
    PaymentType paymentType = PaymentType::debit;
    std::optional<QByteArray> document;
    QStringList notes;
    bool hasNotes = false;
    // The dates the reading could not read ("issueDate", "dueDate"): asked for first.
    QSet<QString> unreadableDateFields;
    // False once the user, company or key of the import changed: the editor must not save then.
    std::function<bool()> scopeCurrent;
    // Runs after the editor stored the invoice: the invoice the review closes with, or none to
    // keep the editor open (the hook said why). A failure closes the review without a result.
    std::function<QCoro::Task<std::optional<Invoice>>(Invoice saved)> finishSaved;
};

// The progress of a run: the run text (kept), the step text and its detail line.
struct InvoiceImportProgress {
    QString title;
    QString message;
    std::optional<QString> detail;
};

enum class ImportMessageTone { plain, warning, error };

// The screen a run belongs to, cut by what it is: the screen as shown, the files it picks and
// reads, the editors and questions it opens, the fuel-card packages an area imports, and the batch
// import's own. Each part of a run calls only its own; the screen (or a test's) is them all.

// The screen as the run shows itself on it.
class FinanceImportScreen {
public:
    virtual ~FinanceImportScreen() = default;
    virtual Language language() = 0;
    // False once the screen went: the run stops without showing anything.
    virtual bool mounted() = 0;
    // Shows the progress (the first call opens it) / closes it once.
    virtual void showProgress(const InvoiceImportProgress& progress) = 0;
    virtual void closeProgress() = 0;
    // The credit-note import's card over the invoicing screen; none removes it.
    virtual void setOverlay(std::optional<InvoiceImportProgress> card) = 0;
    virtual void showMessage(const QString& text, ImportMessageTone tone, int seconds) = 0;
};

// The files the user picks and how they are read.
class FinanceImportFiles {
public:
    virtual ~FinanceImportFiles() = default;
    // One file of the extensions; none when the user chose nothing.
    virtual QCoro::Task<std::optional<QString>> chooseFile(QStringList extensions, QString title, QString prompt) = 0;
    // Several files at once (the batch import).
    virtual QCoro::Task<QStringList> chooseFiles(QStringList extensions) = 0;
    // Throws when the file cannot be read.
    virtual QByteArray readFile(const QString& path) = 0;
    // Photos and scans re-encoded before they are kept with the draft; none: the original.
    virtual OcrImageOptimiser imageOptimiser() = 0;
};

// The question and the editors a run opens.
class FinanceImportEditors {
public:
    virtual ~FinanceImportEditors() = default;
    // "Invoice number <n> already exists...": none when dismissed.
    virtual QCoro::Task<std::optional<ImportDuplicateChoice>> askDuplicate(QString number) = 0;
    // The import editor: the saved invoice, or none when closed without saving.
    virtual QCoro::Task<std::optional<Invoice>> openInvoiceEditor(ImportedInvoiceReview review) = 0;
    // The credit-note editor with the imported note and the document stored with it.
    virtual QCoro::Task<std::optional<CreditNote>> openCreditNoteEditor(CreditNote note, QByteArray document) = 0;
};

// The fuel-card packages of the area that imports them.
class FinanceImportFuelPackages {
public:
    virtual ~FinanceImportFuelPackages() = default;
    // Whether an area imports fuel-card packages; without it ZIP files are not offered.
    virtual bool importsFuelPackages() = 0;
    virtual QCoro::Task<void> importFuelPackage(QStringList paths) = 0;
};

// The batch import's own: the progress's Cancel (the document under way is finished, the next one
// is not read), and what follows the storing of invoices.
class FinanceImportBatch {
public:
    virtual ~FinanceImportBatch() = default;
    virtual bool cancelled() = 0;
    virtual QCoro::Task<void> followStoredInvoices(QList<Invoice> stored) = 0;
};

// Every part at once: what a run is given.
class FinanceImportSurface : public FinanceImportScreen,
                             public FinanceImportFiles,
                             public FinanceImportEditors,
                             public FinanceImportFuelPackages,
                             public FinanceImportBatch {
};

// Read drafts linked to the company's work orders by the references they quote.
struct WorkOrderReferenceMatcher {
    // The company's work orders; none: drafts stay as read.
    std::function<QCoro::Task<QList<TripReference>>()> loadReferences;
    // One draft against the loaded work orders.
    std::function<InvoiceTripMatch(const Invoice& draft, const QList<TripReference>& workOrders)> match =
        matchInvoiceToTripReferences;
};
// The account's matcher over its work-order repository.
extern const Provider<WorkOrderReferenceMatcher> workOrderReferenceMatcherProvider;

// The draft linked to `workOrders`, or to the work orders the matcher loads when none are given.
// A failed load fails the call.
QCoro::Task<InvoiceTripMatch> matchExtractedInvoiceToTrips(const WorkOrderReferenceMatcher& matcher, Invoice draft,
    std::optional<QList<TripReference>> workOrders = std::nullopt);

// The text shown for one warning of the extraction or the work-order matching, in `language`:
// the known warnings in the user's words, the references of the matching notes kept, anything
// else as a general request to review.
QString localizeOcrWarning(Language language, const QString& warning);
QStringList localizeOcrWarnings(Language language, const QStringList& warnings);

// The own company whose documents are read: none without a profile or when it cannot be read
// (logged, never raised).
QCoro::Task<std::optional<CompanyProfile>> loadImportCompanyHints(ProviderContainer& account);

// The whole import of one invoice of `direction`; never throws.
QCoro::Task<void> importInvoiceFromDocument(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> surface,
    PaymentType direction);
QCoro::Task<ImportCompletion> completeImportedInvoice(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> surface,
    InvoiceImportJob job);
QCoro::Task<std::optional<Invoice>> openImportedInvoiceEditor(std::shared_ptr<FinanceImportSurface> surface, Invoice draft,
    CompanySessionScope scope, QStringList warnings, std::optional<QByteArray> document, QStringList notes,
    QStringList unreadableFields = {});

// The lists after an imported invoice was saved: the combined list reloaded (awaited), the live
// lists and counts dropped, every finance view refreshed.
QCoro::Task<void> refreshAfterInvoiceImport(ProviderContainer& account, std::optional<Invoice> saved = std::nullopt);

// The pending imports as the overview shows them.
struct ImportOverviewRow {
    enum class State { pending, saved, skipped, failed };
    InvoiceImportJob job;
    State state = State::pending;
    std::optional<Invoice> saved;
    // Why a document could not be read (failed rows only).
    QString error;
    // Shown under the row: the review notes of a pending one, the extraction's and matching's
    // of a saved one, the extraction's own words of a failed one.
    QStringList notes;
};

struct ImportOverview {
    CompanySessionScope scope;
    QList<ImportOverviewRow> rows;
    QSet<quint64> busy;
    // Closes the overview dialog.
    std::function<void()> close = [] {};
    // The rows changed (busy set or a row's state).
    std::function<void()> changed = [] {};
};

// The overview of the user's pending imports, started with a fresh scope.
ImportOverview importOverviewOf(ProviderContainer& account);

namespace bulkImportTexts {
inline constexpr TextPair title{"Bulk Import Invoices", "Групов импорт на фактури"};
inline constexpr TextPair preparingDetail{"Validating %1 and preparing its storage copy.",
    "Проверка на %1 и подготовка на копие за съхранение."};
inline constexpr TextPair extractingDetail{"Reading invoice fields from %1.", "Четене на полетата на фактурата от %1."};
inline constexpr TextPair matching{"Matching work orders %1/%2", "Съпоставяне на заявки %1/%2"};
inline constexpr TextPair matchingDetail{"Checking %1 for work-order references.",
    "Проверка на %1 за препратки към заявки."};
inline constexpr TextPair saving{"Saving invoice %1/%2", "Запазване на фактура %1/%2"};
inline constexpr TextPair savingDetail{"Saving %1 and attaching its document.", "Запазване на %1 и прикачване на документа."};
inline constexpr TextPair accountChanged{"The signed-in account changed. Reopen invoice import.",
    "Влезлият акаунт се промени. Отворете импорта на фактури отново."};
inline constexpr OcrFailureTexts ocrFailure{
    {"Could not extract data from this document.", "Не можа да се извлече информация от този документ."},
    invoiceImportTexts::ocrFailure.unreadable, invoiceImportTexts::ocrFailure.validation};
} // namespace bulkImportTexts

// Many supplier documents read at once into incoming invoices. While reviews are pending their
// rows are answered and no file is chosen. Otherwise each picked PDF or photo is read in turn: a
// clean one (no check issue, no invoice with its number, a supplier name) is stored with its
// document at once, any other read one is kept as a pending job, one that cannot be read is a
// failed row. A selection with a ZIP goes whole to the fuel-card import. The rows, one per
// document read, in the order picked; none when nothing was picked, the run stopped or failed
// (said on the surface).
QCoro::Task<std::optional<QList<ImportOverviewRow>>> bulkImportInvoices(ProviderContainer& account,
    std::shared_ptr<FinanceImportSurface> surface);
// The Skip action of row `index`: its job is dropped and the row skipped while the overview's
// scope is current; otherwise the overview closes.
void skipOverviewRow(ProviderContainer& account, ImportOverview& overview, int index);
// The Correct details action of row `index`.
QCoro::Task<void> completeOverviewRow(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> surface,
    ImportOverview& overview, int index);

// The OCR import of a received credit note; never throws.
QCoro::Task<void> importCreditNote(ProviderContainer& account, std::shared_ptr<FinanceImportSurface> surface);

} // namespace quorvane
