/*
 * Runs the invoice editor's writes: Save, Generate PDF, and the e-mail that stores the form first.
 * A save or PDF run puts a surface over the shared screen state, hands it to the routine that does
 * the storing, and then follows up a stored invoice: reminders for credit payment, the pending
 * supplier document, the saved callback. E-mail goes through these same two paths before anything
 * is sent. The page may close during an await, so code that resumes checks it again before
 * touching it, while the shared state is kept alive by the coroutines' own copies.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanySessionScope.h"
#include "core/runtime/AppErrors.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/util/SofiaTime.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "domain/common/CompanyProfileReader.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/documents/InvoiceAttachmentFlows.h"
#include "finance/documents/InvoiceEmailRun.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoicePdfGeneration.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/DocumentEmailDialog.h"
#include "finance/ui/FullServiceReminderFollowUp.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "work_orders/api/TripAttachments.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {
namespace {

// The company profile of a PDF; throws when there is none.
QCoro::Task<CompanyProfile> readCompanyProfile(std::shared_ptr<ScreenState> state, Language language)
{
    // The provider yields a function, and calling it starts the read. A missing profile becomes an
    // exception here, so callers receive a plain CompanyProfile and need no empty case of their
    // own.
    const auto readProfile = state->account->read(financeCompanyProfileProvider);
    QCoro::Task<std::optional<CompanyProfile>> reading = readProfile();
    const std::optional<CompanyProfile> profile = co_await reading;
    if (!profile)
        throw StateError(financeSharedTexts::companyProfileNotFound.pick(language));
    co_return *profile;
}

// The stored PDF opened from the document cache.
QCoro::Task<void> openStoredEditorPdf(std::shared_ptr<ScreenState> state, QString fileUrl, Language language)
{
    // Without an opener the coroutine ends quietly before storage or cache is read, so nothing is
    // loaded that could not be shown.
    SystemOpener* opener = state->context.opener;
    if (!opener)
        co_return;
    // Both pointers are borrowed from the account's providers and not owned. The loading function
    // uses them while the opening is in progress, so they must stay valid until the await below
    // finishes.
    CompanyDocumentStorage* storage = &state->account->read(companyDocumentStorageProvider);
    DocumentCache* cache = &state->account->read(documentCacheProvider);
    QCoro::Task<void> opening = openInvoiceEditorPdf(*cache,
        [storage, cache](QString reference) { return loadStoredInvoicePdf(*storage, cache, std::move(reference)); },
        [opener](const QString& path) { return opener->openFile(path); }, std::move(fileUrl),
        [state](const QString& text) { state->message(text, true); }, language);
    co_await opening;
}

// The save and Generate PDF as the editor's screen runs them: the messages and questions over the
// page, the progress dialog while the write runs, in the session the run began in.
class EditorWriteSurface final : public InvoicePdfSurface {
public:
    struct Run {
        // Generate PDF announces a new customer of the register; the save does not.
        bool announceNewCustomer = false;
        // This flag alone does not open anything: opensStoredPdf also needs an opener in the
        // screen's context. The e-mail path leaves it false, so the PDF made there is stored
        // without being opened.
        bool openStoredPdf = false;
    };

    // The parameter is moved into m_state, and the language and scope are then read through
    // m_state. Members are initialised in the order they are declared, so m_state must stay
    // declared before m_language and m_scope.
    EditorWriteSurface(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, Run run)
        : m_state(std::move(state)), m_controller(&controller), m_run(run), m_language(m_state->language()),
          m_scope(captureScope(*m_state))
    {
        // The document is copied once, at the start, and only when the page's controller reports
        // one pending. The run keeps working with this copy even if the state's own document is
        // replaced or cleared meanwhile.
        if (m_state->page && m_state->page->controller().hasPendingOriginalDocument())
            m_pendingDocument = m_state->originalDocument;
    }

    Language language() const override { return m_language; }
    void showMessage(const QString& text, bool error) override { m_state->message(text, error); }
    bool mounted() const override { return !m_state->page.isNull(); }
    // Stricter than mounted(), which looks at the page alone: the session the run began in must
    // also still be current. A closed page is reported with the same exception as a changed
    // session, so a run has one way of being stopped.
    void checkStillActive() override
    {
        m_scope->ensureCurrent();
        if (!m_state->page)
            throw SessionScopeChangedError();
    }
    QCoro::Task<bool> confirmPriceDifference(QList<WorkOrderAmountMismatch> mismatches, QString currency) override
    {
        if (!m_state->page)
            co_return false;
        // The dialog deletes itself on closing, so only the awaited result code is used
        // afterwards, never the pointer. Anything but Accepted, such as closing the window, counts
        // as no.
        QDialog* dialog = buildWorkOrderPriceDifferenceDialog(m_state->page.data(), mismatches, currency);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QCoro::Task<int> waiting = openAndAwait(dialog);
        co_return (co_await waiting) == QDialog::Accepted;
    }
    QCoro::Task<std::optional<bool>> confirmAlreadyInvoiced(QList<TripInvoiceLink> links,
        QHash<QString, QString> numbers) override
    {
        // An empty result means no answer was given, which the caller can tell apart from an
        // answered true or false.
        if (!m_state->page)
            co_return std::nullopt;
        QCoro::Task<std::optional<bool>> asking =
            confirmAlreadyInvoicedWorkOrders(m_state->page.data(), std::move(links), std::move(numbers));
        co_return co_await asking;
    }
    QCoro::Task<std::optional<bool>> attachmentPaymentTermsEnabled() override
    {
        return readAttachmentPaymentTermsEnabled(m_state);
    }
    QCoro::Task<std::optional<Instant>> newestWorkOrderAttachment(QList<QString> ids) override
    {
        return newestWorkOrderAttachmentUpload(m_state->account->read(backendClientProvider), std::move(ids));
    }
    QCoro::Task<std::optional<PaymentTermStartChoice>> choosePaymentTermStart(QDate proposed) override
    {
        return askPaymentTermStart(m_state, proposed);
    }
    void showProgress(const QString& text) override
    {
        if (m_state->page)
            m_progress = showLoadingDialog(m_state->page.data(), text);
    }
    // Dropping the handle after closing leaves no reference to a finished dialog, so a later
    // showProgress starts with its own.
    void hideProgress() override
    {
        closeLoadingDialogOf(m_progress);
        m_progress.reset();
    }
    void putInLoadedLists(const Invoice& saved) override { upsertInvoiceInList(*m_state->account, saved); }
    QCoro::Task<void> refreshViews(Invoice saved) override { return refreshAfterInvoiceChange(*m_state->account, saved); }
    // The stored invoice is not passed on: registration works from the screen state, and the run
    // only decides whether a new customer is announced.
    QCoro::Task<void> registerCustomer(Invoice) override { return registerClient(m_state, m_run.announceNewCustomer); }
    QDate localDate(const Instant& instant) const override { return sofiaCalendarDay(instant); }
    std::optional<QByteArray> pendingSourceDocument() const override { return m_pendingDocument; }

    QCoro::Task<CompanyProfile> readProfile() override { return readCompanyProfile(m_state, m_language); }
    QCoro::Task<bool> confirmCompanyDetails(CompanyProfile profile) override
    {
        // The controller is held weakly and may be gone by now; the check then runs with an empty
        // counterparty.
        const DocumentCounterparty party = m_controller ? editorCounterparty(m_controller->fields()) : DocumentCounterparty{};
        // The function holds its own copies of the state and the scope instead of this surface, so
        // it can still be asked during the check's awaits. It turns false as soon as the page
        // closes or the session changes.
        return checkCompanyDetails(m_state, std::move(profile), party,
            [state = m_state, scope = m_scope] { return state->page && scope->isCurrent(); });
    }
    QString pdfLanguage() const override
    {
        return m_state->account->read(invoiceServicePreferencesProvider).invoiceLanguage().value_or(u"en"_s);
    }
    QString paymentMethod() const override
    {
        return m_state->account->read(invoiceServicePreferencesProvider).paymentMethod().value_or(u"none"_s);
    }
    void showFailure(const QString& text) override
    {
        // With no page the failure is dropped. With a page but no message host it falls back to
        // the plain message, which has no copy button; otherwise it stays for seven seconds with
        // an action that puts the same text on the clipboard.
        if (!m_state->page)
            return;
        MessageHost* host = MessageHost::of(m_state->page.data());
        if (!host) {
            m_state->message(text, true);
            return;
        }
        MessageExtras extras;
        extras.actionText = copyErrorText(m_language);
        extras.action = [text] { QGuiApplication::clipboard()->setText(text); };
        host->showMessage(text, MessageHost::Tone::error, std::chrono::seconds(7), std::move(extras));
    }
    bool opensStoredPdf() const override { return m_run.openStoredPdf && m_state->context.opener; }
    QCoro::Task<void> openPdf(QString fileUrl) override { return openStoredEditorPdf(m_state, std::move(fileUrl), m_language); }

private:
    std::shared_ptr<ScreenState> m_state;
    QPointer<InvoiceEditorController> m_controller;
    Run m_run;
    Language m_language;
    std::shared_ptr<CompanySessionScope> m_scope;
    std::optional<QByteArray> m_pendingDocument;
    std::shared_ptr<LoadingDialogHandle> m_progress;
};

QCoro::Task<std::optional<Invoice>> saveEditor(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    // An unset mayStore means there is no restriction. A refusal ends the save before the surface
    // is built or the repository is read, so nothing is written and neither callback is told.
    if (state->mayStore && !state->mayStore()) {
        state->message(TextPair{"The signed-in account changed. Close and reopen this dialog.",
            "Потребителският профил е променен. Затворете и отворете отново този прозорец."}
                           .pick(state->language()),
            true);
        co_return std::nullopt;
    }
    // Both run flags stay false: a save announces no new customer and opens no PDF. The surface
    // lives in this coroutine's frame and is passed by reference, so the save has to be awaited
    // here before the frame ends.
    EditorWriteSurface surface(state, controller, {});
    const bool hadDocument = surface.pendingSourceDocument().has_value();
    QCoro::Task<std::optional<Invoice>> saving = runInvoiceSave(controller, state->account->read(invoiceRepositoryProvider),
        state->account->read(invoiceServiceProvider), surface);
    std::optional<Invoice> saved = co_await saving;
    // The pending document is let go only when this run carried one and the stored invoice has a
    // file address. If the save fails or comes back without a file, the document stays in the
    // state for another attempt.
    if (saved && hadDocument && saved->fileUrl && !saved->fileUrl->isEmpty())
        state->originalDocument.reset();
    // Only credit invoices are followed up, and only while the page is there to ask over. This is
    // awaited before the saved callback, so the opener hears of the invoice after the reminders
    // are settled; a closed page skips the follow-up but not the callback.
    if (saved && saved->paymentType == PaymentType::credit && state->page) {
        QCoro::Task<void> resetting = followStoredInvoicesWithFullServiceReminders(*state->account, state->page.data(),
            {*saved}, [state](const QString& error) { state->message(error, true); });
        co_await resetting;
    }
    if (saved && state->saved)
        state->saved(*saved);
    co_return saved;
}

} // namespace

// The Save action: the save, then what the opener wants done once the user's save stored it.
QCoro::Task<std::optional<Invoice>> saveByTheUser(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    // The state's saved callback has already run inside saveEditor when savedBySave is called. A
    // save made for an e-mail calls saveEditor directly and so reaches only the first of the two.
    QCoro::Task<std::optional<Invoice>> saving = saveEditor(state, controller);
    std::optional<Invoice> saved = co_await std::move(saving);
    if (saved && state->savedBySave)
        state->savedBySave(*saved);
    co_return saved;
}

namespace {

// Generate PDF: the save's checks with the document's line checks, the company details, then the
// invoice stored as sent with its PDF and opened from the document cache.
QCoro::Task<std::optional<Invoice>> generateEditorPdf(
    std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, bool openAfter = true)
{
    // As in saveEditor, the surface must outlive the awaited run. Passing openAfter as false
    // changes only the opening; the PDF is still generated, stored and followed up in the same
    // way.
    EditorWriteSurface surface(state, controller, {.announceNewCustomer = true, .openStoredPdf = openAfter});
    QCoro::Task<std::optional<Invoice>> generating = runInvoicePdfGeneration(controller,
        state->account->read(invoiceRepositoryProvider), state->account->read(invoiceServiceProvider), surface);
    std::optional<Invoice> stored = co_await generating;
    if (stored && stored->paymentType == PaymentType::credit && state->page) {
        QCoro::Task<void> resetting = followStoredInvoicesWithFullServiceReminders(*state->account, state->page.data(),
            {*stored}, [state](const QString& error) { state->message(error, true); });
        co_await resetting;
    }
    // The stored PDF is the invoice's file now: the supplier's document is no longer on its way.
    if (stored && stored->fileUrl && !stored->fileUrl->isEmpty()) {
        // Unlike a save, this does not ask whether a document was pending: any stored file address
        // clears it.
        state->originalDocument.reset();
        // The attachments show the stored PDF of the saved invoice.
        if (state->page)
            state->page->attachmentsChanged();
    }
    if (stored && state->saved)
        state->saved(*stored);
    co_return stored;
}

} // namespace

QCoro::Task<void> generateAndOpenPdf(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    QCoro::Task<std::optional<Invoice>> generating = generateEditorPdf(state, controller);
    co_await generating;
}

// E-mail stores the form first, with a PDF made when none is stored, so what goes out is what
// is saved.
QCoro::Task<void> emailEditorInvoice(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    // The two functions offer a PDF run and a plain save, and the preparation picks between them.
    // They refer to the controller without owning it, so it must live until the preparation ends;
    // the state is copied into each.
    QCoro::Task<std::optional<Invoice>> preparing = prepareInvoiceForEmail(controller,
        state->account->read(invoiceRepositoryProvider),
        [state, &controller]() { return generateEditorPdf(state, controller, false); },
        [state, &controller]() { return saveEditor(state, controller); }, [state] { return !state->page.isNull(); },
        [state](const QString& text, bool error) { state->message(text, error); }, state->language());
    const std::optional<Invoice> saved = co_await preparing;
    // An empty result means the form was not stored, and then nothing is sent. The page is needed
    // too, because the e-mail surface is built over it.
    if (!saved || !state->page)
        co_return;
    QCoro::Task<bool> sending =
        emailInvoice(*state->account, documentEmailSurface(state->page.data(), *state->account), *saved);
    // Only a sent e-mail moves the form's starting point. After a cancelled one the earlier
    // snapshot stays, and the page is checked once more because it may have closed during sending.
    const bool sent = co_await sending;
    // What went out is where the form now starts.
    if (sent && state->page)
        state->page->controller().retakeSnapshot();
}

} // namespace quorvane::invoiceEditorScreenParts
