#include "finance/ui/notes/NoteEditorScreen.h"

#include "core/auth/EncryptionProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/PrintService.h"
#include "finance/notes/NotesRepository.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/notes/NoteTypeChooser.h"

#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

struct NoteScreenKeep {
    std::unique_ptr<OriginalInvoiceLookup> lookup;
    std::unique_ptr<PrintService> printer;
};

QCoro::Task<NotePdfPreferences> readNotePdfPreferences(InvoiceServicePreferences preferences)
{
    NotePdfPreferences loaded;
    if (preferences.invoiceLanguage)
        loaded.language = preferences.invoiceLanguage().value_or(u"en"_s);
    if (preferences.showAmountInWords)
        loaded.showAmountInWords = preferences.showAmountInWords().value_or(true);
    if (preferences.showPaymentTerms)
        loaded.showPaymentTerms = preferences.showPaymentTerms().value_or(true);
    if (preferences.numberingMode) {
        auto reading = preferences.numberingMode();
        loaded.numberingMode = co_await std::move(reading);
    }
    if (loaded.numberingMode == InvoiceNumberingMode::consecutive && preferences.lastUsedNumber) {
        auto reading = preferences.lastUsedNumber();
        loaded.lastUsedNumber = (co_await std::move(reading)).value_or(0);
    }
    co_return loaded;
}

template <typename Page>
QCoro::Task<void> showPage(QWidget* over, Page* page)
{
    auto showing = openNoteEditorDialog(over, page);
    co_await std::move(showing);
}

} // namespace

NoteEditorPageServices noteEditorPageServices(const PageContext& context, QWidget* over)
{
    ProviderContainer& account = *context.account;
    auto keep = std::make_shared<NoteScreenKeep>();
    keep->lookup = std::make_unique<OriginalInvoiceLookup>(account.read(invoiceRepositoryProvider),
        account.read(fieldEncryptionProvider));
    keep->printer = account.read(invoicePrintServiceProvider)(over ? over->window() : nullptr);

    NoteEditorPageServices s;
    s.clock = &account.clock();
    s.lookup = keep->lookup.get();
    s.pickDate = [clock = &account.clock()](QWidget* at, QDate initial, QDate first, QDate last) {
        return showSingleDateDialog(at, initial, QString(), *clock, first, last);
    };
    s.router = context.router;

    NotePdfAccountServices pdf;
    pdf.loadProfile = account.read(financeCompanyProfileProvider);
    pdf.preferences = [preferences = account.read(invoiceServicePreferencesProvider)] {
        return readNotePdfPreferences(preferences);
    };
    pdf.credits = &account.read(creditNotesRepositoryProvider);
    pdf.debits = &account.read(debitNotesRepositoryProvider);
    pdf.renderer = &account.read(notePdfRendererProvider);
    pdf.printService = keep->printer.get();
    ProviderContainer* container = &account;
    pdf.refreshCreditViews = [container] { refreshCreditNoteViews(*container); };
    pdf.refreshDebitViews = [container] { refreshDebitNoteViews(*container); };
    pdf.sessionGeneration = [container] { return quint64(container->read(documentSessionProvider).generation()); };
    SystemOpener* opener = context.opener;
    const QPointer<QWidget> at(over);
    pdf.openStoredPdf = [container, opener, at](QString fileUrl, QString) -> QCoro::Task<void> {
        // The document cache checks the copy against its generation and shows its own failures.
        if (!opener || !at)
            co_return;
        auto opening = openDocumentWithSystem(at, fileUrl, container->read(documentFileSourceProvider), *opener);
        co_await std::move(opening);
    };
    s.pdf = pdf;
    s.keepAlive = keep;
    return s;
}

QCoro::Task<std::optional<CreditNote>> openNewCreditNoteEditor(PageContext context, QWidget* over,
    std::optional<CreditNote> initial)
{
    if (!context.account)
        co_return std::nullopt;
    ProviderContainer* account = context.account;
    // Told by the page, which may outlive this wait by a turn of the loop.
    auto result = std::make_shared<std::optional<CreditNote>>();
    const InvoiceServicePreferences preferences = account->read(invoiceServicePreferencesProvider);
    NoteSaveHandler<CreditNote> handler = [account, preferences](CreditNote note) -> QCoro::Task<CreditNote> {
        auto reading = readNotePdfPreferences(preferences);
        const NotePdfPreferences prefs = co_await std::move(reading);
        auto storing = storeCreditNoteFromEditor(account->read(creditNotesRepositoryProvider), std::move(note),
            prefs.lastUsedNumber, prefs.numberingMode);
        CreditNote stored = co_await std::move(storing);
        refreshCreditNoteViews(*account);
        co_return stored;
    };
    if (initial)
        initial->id.reset();
    auto* page = new CreditNoteEditorPage({.note = std::move(initial)}, std::move(handler),
        [result](std::optional<CreditNote> note) { *result = std::move(note); }, noteEditorPageServices(context, over));
    const QPointer<QWidget> at(over);
    auto showing = showPage(over, page);
    co_await std::move(showing);
    // The message names the number the note was given when it was stored, in English always.
    if (*result && at)
        showSnackMessage(at, u"Credit Note "_s + (*result)->creditNoteNumber + u" created successfully"_s);
    co_return *result;
}

QCoro::Task<std::optional<DebitNote>> openNewDebitNoteEditor(PageContext context, QWidget* over,
    std::optional<DebitNote> initial)
{
    if (!context.account)
        co_return std::nullopt;
    ProviderContainer* account = context.account;
    // Told by the page, which may outlive this wait by a turn of the loop.
    auto result = std::make_shared<std::optional<DebitNote>>();
    const InvoiceServicePreferences preferences = account->read(invoiceServicePreferencesProvider);
    NoteSaveHandler<DebitNote> handler = [account, preferences](DebitNote note) -> QCoro::Task<DebitNote> {
        auto reading = readNotePdfPreferences(preferences);
        const NotePdfPreferences prefs = co_await std::move(reading);
        auto storing = storeDebitNoteFromEditor(account->read(debitNotesRepositoryProvider), std::move(note),
            prefs.lastUsedNumber, prefs.numberingMode);
        DebitNote stored = co_await std::move(storing);
        refreshDebitNoteViews(*account);
        co_return stored;
    };
    if (initial)
        initial->id.reset();
    auto* page = new DebitNoteEditorPage(std::move(initial), std::move(handler),
        [result](std::optional<DebitNote> note) { *result = std::move(note); }, noteEditorPageServices(context, over));
    const QPointer<QWidget> at(over);
    auto showing = showPage(over, page);
    co_await std::move(showing);
    if (*result && at)
        showSnackMessage(at, u"Debit Note "_s + (*result)->debitNoteNumber + u" created successfully"_s);
    co_return *result;
}

QCoro::Task<std::optional<CreditNote>> openCreditNoteEditor(PageContext context, QWidget* over, CreditNote note,
    std::optional<QByteArray> sourceDocument)
{
    if (!context.account)
        co_return std::nullopt;
    ProviderContainer* account = context.account;
    const QPointer<QWidget> at(over);
    if (note.id) {
        auto reading = account->read(creditNotesRepositoryProvider).getById(*note.id);
        if (std::optional<CreditNote> fresh = co_await std::move(reading))
            note = std::move(*fresh);
    }
    if (!at)
        co_return std::nullopt;
    const bool imported = sourceDocument.has_value() && !note.id;
    const InvoiceServicePreferences preferences = account->read(invoiceServicePreferencesProvider);
    NoteSaveHandler<CreditNote> handler = [account, preferences, sourceDocument](CreditNote edited) -> QCoro::Task<CreditNote> {
        CreditNotesRepository& repository = account->read(creditNotesRepositoryProvider);
        CreditNote stored;
        if (!edited.id) {
            auto reading = readNotePdfPreferences(preferences);
            const NotePdfPreferences prefs = co_await std::move(reading);
            auto preparing = prepareCreditNoteNumber(repository, std::move(edited));
            CreditNote prepared = co_await std::move(preparing);
            auto creating = repository.createCreditNote(std::move(prepared), prefs.lastUsedNumber, sourceDocument,
                prefs.numberingMode);
            stored = co_await std::move(creating);
        } else {
            // A stored PDF is never replaced by the source document.
            const bool hasPdf = !edited.fileUrl.value_or(QString()).trimmed().isEmpty();
            auto saving = repository.saveCreditNote(std::move(edited), hasPdf ? std::nullopt : sourceDocument);
            stored = co_await std::move(saving);
        }
        refreshCreditNoteViews(*account);
        co_return stored;
    };
    // Told by the page, which may outlive this wait by a turn of the loop.
    auto result = std::make_shared<std::optional<CreditNote>>();
    auto* page = new CreditNoteEditorPage(
        {.note = std::move(note), .importedAndUnsaved = imported, .sourcePdf = std::move(sourceDocument)},
        std::move(handler), [result](std::optional<CreditNote> saved) { *result = std::move(saved); },
        noteEditorPageServices(context, at));
    auto showing = showPage(at.data(), page);
    co_await std::move(showing);
    co_return *result;
}

QCoro::Task<std::optional<DebitNote>> openDebitNoteEditor(PageContext context, QWidget* over, DebitNote note)
{
    if (!context.account)
        co_return std::nullopt;
    ProviderContainer* account = context.account;
    const QPointer<QWidget> at(over);
    if (note.id) {
        auto reading = account->read(debitNotesRepositoryProvider).getById(*note.id);
        if (std::optional<DebitNote> fresh = co_await std::move(reading))
            note = std::move(*fresh);
    }
    if (!at)
        co_return std::nullopt;
    NoteSaveHandler<DebitNote> handler = [account](DebitNote edited) -> QCoro::Task<DebitNote> {
        auto storing = storeDebitNoteFromEditor(account->read(debitNotesRepositoryProvider), std::move(edited));
        DebitNote stored = co_await std::move(storing);
        refreshDebitNoteViews(*account);
        co_return stored;
    };
    // Told by the page, which may outlive this wait by a turn of the loop.
    auto result = std::make_shared<std::optional<DebitNote>>();
    auto* page = new DebitNoteEditorPage(std::move(note), std::move(handler),
        [result](std::optional<DebitNote> saved) { *result = std::move(saved); }, noteEditorPageServices(context, at));
    auto showing = showPage(at.data(), page);
    co_await std::move(showing);
    co_return *result;
}

QCoro::Task<void> openNoteRow(PageContext context, QWidget* over, Invoice row)
{
    // The row's id is the note's id behind its kind's prefix.
    const QString rowId = row.id.value_or(QString());
    const qsizetype colon = rowId.indexOf(u':');
    const QString id = colon >= 0 ? rowId.mid(colon + 1) : rowId;
    if (documentKind(row) == FinanceDocumentTableType::debitNote) {
        DebitNote note;
        note.id = id;
        note.debitNoteNumber = row.invoiceNumber;
        auto opening = openDebitNoteEditor(context, over, std::move(note));
        co_await std::move(opening);
    } else {
        CreditNote note;
        note.id = id;
        note.creditNoteNumber = row.invoiceNumber;
        auto opening = openCreditNoteEditor(context, over, std::move(note));
        co_await std::move(opening);
    }
}

QCoro::Task<void> showNewNoteDialog(PageContext context, QWidget* over)
{
    auto asking = showNoteTypeChooser(over);
    const std::optional<NoteTypeChoice> choice = co_await std::move(asking);
    if (!choice)
        co_return;
    if (choice->type == NoteType::debit) {
        auto opening = openNewDebitNoteEditor(context, over);
        co_await std::move(opening);
    } else {
        auto opening = openNewCreditNoteEditor(context, over);
        co_await std::move(opening);
    }
}

} // namespace quorvane
