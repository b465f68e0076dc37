#include "finance/ui/InvoiceEditorScreen.h"

#include "core/shell/CommonTexts.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/FullServiceReminderFollowUp.h"
#include "finance/ui/ReportingFileOpener.h"
#include "finance/documents/InvoiceEmailRun.h"
#include "finance/ui/DocumentEmailDialog.h"

#include "domain/home/HomeDashboardProviders.h"

#include "core/util/SofiaTime.h"
#include "core/shell/ShellProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanySessionScope.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/enums/StartupEnums.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "finance/api/CustomerCountProvider.h"
#include "finance/editor/InvoiceCustomerRegistration.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/FailureText.h"
#include "core/models/DateTimeRange.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/MessageHost.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/documents/InvoiceAttachmentFlows.h"
#include "finance/editor/TripInvoiceDraftBuilder.h"
#include "finance/ui/InvoiceAttachmentPick.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "finance/api/ExchangeRateService.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/InvoiceService.h"
#include "finance/api/PrintService.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/editor/InvoiceTemplatesController.h"
#include "finance/editor/InvoiceSaveFlow.h"
#include "finance/editor/InvoicePdfGeneration.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/pdf/InvoicePrinting.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "finance/ui/CompanyDetailsBanner.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "finance/ui/InvoiceCategoryWidgets.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/InvoiceTemplateDialogs.h"
#include "finance/ui/InvoicePaymentsPanel.h"
#include "finance/ui/InvoicePreviewPane.h"
#include "finance/ui/SystemPrintService.h"
#include "finance/pdf/InvoicePdfProviders.h"
#include "finance/preview/InvoicePreview.h"
#include "finance/preview/PreviewProviders.h"
#include "partners/api/InvoiceVatLookup.h"
#include "work_orders/api/InvoiceWorkOrders.h"
#include "work_orders/api/TripAttachments.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QTimeZone>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

namespace screenTexts {
constexpr TextPair voidText{
    "Void this payment? Its amount will return to the outstanding balance. The entry will remain in the history.",
    "Да анулираме ли това плащане? Сумата ще се върне към остатъка. Записът ще остане в историята."};
constexpr TextPair saveBeforePrinting{"Save the invoice before printing.", "Запазете фактурата преди печат."};
constexpr TextPair noPrintOption{"Select at least one print option", "Изберете поне една опция за печат"};
constexpr TextPair printFailed{"Error printing invoice: ", "Грешка при печат на фактурата: "};
constexpr TextPair validatingVat{"Validating VAT number...", "Проверка на ДДС номер..."};
} // namespace screenTexts

// What the services share: the page they serve (set once it is built) and the account.
struct ScreenState {
    ProviderContainer* account = nullptr;
    PageContext context;
    QPointer<InvoiceEditorPage> page;
    std::optional<QByteArray> originalDocument;
    QList<Trip> knownWorkOrders;
    Clock* clock = nullptr;
    // The added files of the saved invoice: the page is drawn again when they change.
    QString attachmentsInvoiceId;
    std::unique_ptr<ProviderSubscription> attachmentsWatch;
    // The linked work orders' file lists kept while the page shows them.
    struct WorkOrderFilesWatch {
        std::shared_ptr<ProviderSubscription> keep;
        QPointer<TripCustomAttachmentsNotifier> connected;
    };
    QHash<QString, WorkOrderFilesWatch> workOrderFileWatches;
    std::function<bool()> mayStore;
    std::function<void(const Invoice&)> saved;
    std::function<void(const Invoice&)> savedBySave;

    Language language() const
    {
        return page ? AppStrings::of(page.data()).language() : Language::english;
    }
    void message(const QString& text, bool error) const
    {
        if (!page)
            return;
        if (error)
            showErrorSnackMessage(page.data(), text);
        else
            showSnackMessage(page.data(), text);
    }
};

// The client block as the VAT look-up sees it: messages and the progress dialog over the page,
// the stored-customer question, and the answers written through the editor's controller.
class EditorVatLookup final : public InvoiceVatLookupEditor {
public:
    EditorVatLookup(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, QWidget* context)
        : m_state(std::move(state)), m_controller(&controller), m_context(context)
    {
    }
    ~EditorVatLookup() override { closeProgress(); }

    QObject* lifetimeObject() override { return m_context.data(); }
    void showMessage(const TextPair& text, const QString& detail) override
    {
        const QString english = text.pick(Language::english);
        const bool error = english == commonTexts::busy.pick(Language::english)
            || english == commonTexts::errorValidatingVatNumber.pick(Language::english)
            || english == vatLookupTexts::invalidFormat.pick(Language::english);
        m_state->message(text.pick(m_state->language()) + detail, error);
    }
    void showProgress() override
    {
        if (m_context)
            m_progress = showLoadingDialog(m_context.data(), screenTexts::validatingVat.pick(m_state->language()));
    }
    void closeProgress() override
    {
        closeLoadingDialogOf(m_progress);
        m_progress.reset();
    }
    QString clientVatText() const override
    {
        return m_controller ? m_controller->fields().clientVatNumber.text() : QString();
    }
    QCoro::Task<std::optional<bool>> askUseStoredCustomer(const Customer& customer) override
    {
        if (!m_context)
            co_return std::nullopt;
        QCoro::Task<std::optional<bool>> asking = showExistingCustomerDialog(m_context.data(), customer);
        co_return co_await asking;
    }
    void applyStoredCustomer(const Customer& customer) override
    {
        if (m_controller)
            m_controller->applyStoredCustomer(customer, clientVatText());
    }
    std::optional<QString> requesterVat() const override
    {
        const std::shared_ptr<FinanceDocumentsExtensions> settings = m_state->account->read(financeDocumentsExtensionsPoint);
        const std::optional<CompanyProfile> profile = settings ? settings->loadedCompanyProfile(*m_state->account) : std::nullopt;
        if (profile && profile->isValid && !profile->vatNumber.trimmed().isEmpty())
            return profile->vatNumber;
        return std::nullopt;
    }
    void applyVatResult(const VatLookupResult& result) override
    {
        if (m_controller)
            m_controller->applyViesResult(result.address, result.companyName, result.eik, clientVatText().trimmed());
    }

private:
    std::shared_ptr<ScreenState> m_state;
    QPointer<InvoiceEditorController> m_controller;
    QPointer<QWidget> m_context;
    std::shared_ptr<LoadingDialogHandle> m_progress;
};

// Who was signed in and which company key was held when an action began.
std::shared_ptr<CompanySessionScope> captureScope(const ScreenState& state)
{
    return std::make_shared<CompanySessionScope>(CompanySessionScope::capture(
        state.account->read(backendClientProvider), state.account->read(encryptionServiceProvider)));
}

// The client party as the form shows it now.
DocumentCounterparty editorCounterparty(const InvoiceEditorFields& fields)
{
    const QString typed = fields.invoiceNumber.text().trimmed();
    DocumentCounterparty party;
    party.documentNumber = !typed.isEmpty() ? std::optional(typed) : fields.savedInvoiceNumber;
    party.clientName = fields.clientName.text();
    party.clientAddress = fields.clientAddress.text();
    party.clientVatNumber = fields.clientVatNumber.text();
    party.clientEik = fields.clientEik.text();
    return party;
}

// The editor's incomplete-details question: asked over the page, the company settings opened
// through the router when the editor has one.
class EditorCompanyDetailsCheck final : public CompanyDetailsCheckSurface {
public:
    explicit EditorCompanyDetailsCheck(std::shared_ptr<ScreenState> state)
        : m_state(std::move(state)), m_language(m_state->language())
    {
    }

    bool mounted() override { return !m_state->page.isNull(); }
    quint64 sessionGeneration() override { return quint64(m_state->account->read(documentSessionProvider).generation()); }
    QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails> documents) override
    {
        return ask(m_state, std::move(documents));
    }
    QCoro::Task<bool> openCompanySettings() override
    {
        if (!m_state->context.router)
            return finishedWith(false);
        m_state->context.router->push(u"/settings/company"_s);
        return finishedWith(true);
    }
    void showMessage(QString message) override { m_state->message(message, true); }
    Language language() override { return m_language; }

private:
    static QCoro::Task<std::optional<CompanyDetailsDialogChoice>> ask(std::shared_ptr<ScreenState> state,
        QList<IncompleteDocumentDetails> documents)
    {
        if (!state->page)
            co_return std::nullopt;
        QCoro::Task<std::optional<CompanyDetailsDialogChoice>> asking =
            showCompanyDetailsDialog(state->page.data(), std::move(documents));
        co_return co_await asking;
    }
    static QCoro::Task<bool> finishedWith(bool opened) { co_return opened; }

    std::shared_ptr<ScreenState> m_state;
    Language m_language;
};

// The editor as the attachment actions see it: its messages, waiting dialog and the opener.
FinanceRowActionSurface attachmentSurface(std::shared_ptr<ScreenState> state)
{
    FinanceRowActionSurface surface;
    surface.language = state->language();
    surface.mounted = [state] { return !state->page.isNull(); };
    surface.showMessage = [state](QString text, FinanceRowActionSurface::Tone tone) {
        state->message(text, tone == FinanceRowActionSurface::Tone::error);
    };
    surface.showBusy = [state](QString text) -> std::function<void()> {
        if (!state->page)
            return [] {};
        auto handle = std::make_shared<std::shared_ptr<LoadingDialogHandle>>(showLoadingDialog(state->page.data(), text));
        return [handle] { closeLoadingDialogOf(*handle); };
    };
    // A refusal of the system's opener is said on the page.
    surface.openFile = reportingFileOpener(state->context.opener, state->language(),
        [state](const QString& text) { state->message(text, true); });
    return surface;
}

// True when the PDF may be made: nothing missing, or the user chose to generate anyway.
QCoro::Task<bool> checkCompanyDetails(std::shared_ptr<ScreenState> state, std::optional<CompanyProfile> profile,
    DocumentCounterparty party, std::function<bool()> stillValid)
{
    QCoro::Task<bool> checking =
        ensureCompanyDetailsComplete(std::move(profile), std::make_shared<EditorCompanyDetailsCheck>(state), {std::move(party)},
            std::move(stillValid));
    co_return co_await checking;
}

CompanyDetailsBanner* makeCompanyDetailsBanner(ProviderContainer& account, InvoiceEditorController& controller, QWidget* parent)
{
    const InvoiceEditorFields* fields = &controller.fields();
    auto* banner = new CompanyDetailsBanner([&account] { return documentEditorCompanyProfile(account); },
        [fields] { return editorCounterparty(*fields); }, parent);
    QObject::connect(&controller, &InvoiceEditorController::previewRequested, banner, &CompanyDetailsBanner::refresh);
    QObject::connect(&controller, &InvoiceEditorController::stateChanged, banner, &CompanyDetailsBanner::refresh);
    return banner;
}

// The line settings, waited for; the defaults where the account has none.
QCoro::Task<WorkOrderLineOptions> readWorkOrderLineOptions(std::shared_ptr<ScreenState> state)
{
    const InvoiceServicePreferences& preferences = state->account->read(invoiceServicePreferencesProvider);
    QCoro::Task<WorkOrderLineOptions> reading = preferences.workOrderLineOptions();
    co_return co_await reading;
}

struct EditorCompanyDefaults {
    QString currency;
    std::optional<double> taxRate;
    QString countryCode;
};

// The company's currency (its stand-in when it cannot be read) and, for a new invoice, the stored
// default tax rate, with the company's country for when none is stored.
QCoro::Task<EditorCompanyDefaults> readCompanyDefaults(std::shared_ptr<ScreenState> state, bool newInvoice)
{
    EditorCompanyDefaults defaults;
    // The account may end while these are read (its reads then fail): nothing more is read of it.
    const AsyncGuard::Ticket accountAlive = state->account->lifetimeTicket();
    try {
        QCoro::Task<QString> readingCurrency = readFuture(*state->account, companyCurrencyProvider);
        defaults.currency = co_await readingCurrency;
    } catch (const std::exception& e) {
        qDebug() << "The company currency could not be read:" << e.what();
    }
    if (!newInvoice || !accountAlive)
        co_return defaults;
    QCoro::Task<std::optional<double>> readingRate =
        state->account->read(invoiceServicePreferencesProvider).defaultTaxRate();
    defaults.taxRate = co_await readingRate;
    if (defaults.taxRate || !accountAlive)
        co_return defaults;
    try {
        const auto readProfile = state->account->read(financeCompanyProfileProvider);
        QCoro::Task<std::optional<CompanyProfile>> readingProfile = readProfile();
        const std::optional<CompanyProfile> profile = co_await readingProfile;
        if (profile)
            defaults.countryCode = profile->countryCode;
    } catch (const std::exception& e) {
        // Without the profile the rate is the common 20 %.
        qDebug() << "The company profile could not be read for the tax rate:" << e.what();
    }
    co_return defaults;
}

QCoro::Task<void> prepareEditor(std::shared_ptr<ScreenState> state)
{
    if (!state->page)
        co_return;
    QPointer<InvoiceEditorPage> page = state->page;
    QCoro::Task<WorkOrderLineOptions> readingOptions = readWorkOrderLineOptions(state);
    const WorkOrderLineOptions options = co_await readingOptions;
    if (!page)
        co_return;
    // The company's currency and tax rate come before any line is made in that currency.
    QCoro::Task<EditorCompanyDefaults> readingDefaults = readCompanyDefaults(state, !page->controller().savedInvoice());
    const EditorCompanyDefaults defaults = co_await readingDefaults;
    if (!page)
        co_return;
    page->controller().applyCompanyDefaults(defaults.currency, defaults.taxRate, defaults.countryCode);
    // A new invoice opened from work orders starts with their lines, client and payment term.
    if (!page->controller().savedInvoice()) {
        page->controller().applyDefaultQuantityType(options.quantityType);
        page->controller().addLinesFromWorkOrders(state->knownWorkOrders, options);
        co_return;
    }
    InvoiceLinkedWorkOrdersEditor editor;
    editor.invoice = page->controller().savedInvoice();
    editor.knownWorkOrders = state->knownWorkOrders;
    editor.editor = page.data();
    editor.setLoadingLinkedWorkOrders = [page](bool loading) {
        if (page)
            page->controller().setLoadingLinkedWorkOrders(loading);
    };
    // A stored link without a line of its own gets one; the baseline is taken afterwards, so
    // that line is where the invoice starts.
    editor.addLinesFromWorkOrders = [page, options](const QList<Trip>& workOrders, bool) {
        if (page)
            page->controller().addLinesFromWorkOrders(workOrders, options);
    };
    TripsRepository* trips = &state->account->read(tripsRepositoryProvider);
    QCoro::Task<void> loading = loadInvoiceLinkedWorkOrders(std::move(editor),
        [trips](QString id) -> QCoro::Task<std::optional<Trip>> {
            QCoro::Task<std::optional<Trip>> reading = fetchTripFrom(*trips, std::move(id));
            co_return co_await reading;
        });
    co_await loading;
}

// A new invoice made from work orders is billed to the first one's customer, chosen as if picked
// from the suggestions (its VAT number, address, e-mail and MOL with it), while the form is as the
// preparation left it. A customer that cannot be read leaves the name the work order gave.
QCoro::Task<void> applyWorkOrderCustomer(std::shared_ptr<ScreenState> state)
{
    if (state->knownWorkOrders.isEmpty())
        co_return;
    const QString customerId = state->knownWorkOrders.first().customerId.value_or(QString()).trimmed();
    if (customerId.isEmpty())
        co_return;
    std::optional<Customer> customer;
    try {
        QCoro::Task<Customer> reading = state->account->read(customersRepositoryProvider).getCustomer(customerId);
        customer = co_await reading;
    } catch (const std::exception& e) {
        qDebug() << "The work order's customer could not be read:" << e.what();
        co_return;
    }
    InvoiceEditorPage* page = state->page.data();
    if (!page || page->controller().isSaved() || page->controller().hasUnsavedChanges())
        co_return;
    page->controller().selectCustomer(*customer);
    page->controller().retakeSnapshot();
}

// A new invoice takes the user's auto-load template into its notes while the form is untouched and
// the notes are blank; the use is counted. Failures leave the notes as they are.
QCoro::Task<void> applyDefaultTemplate(std::shared_ptr<ScreenState> state)
{
    std::optional<InvoiceTemplate> chosen;
    try {
        QCoro::Task<std::optional<InvoiceTemplate>> reading = readFuture(*state->account, defaultInvoiceTemplateProvider);
        chosen = co_await reading;
    } catch (const std::exception& e) {
        qDebug() << "The auto-load template could not be read:" << e.what();
        co_return;
    }
    InvoiceEditorPage* page = state->page.data();
    if (!chosen || !page || page->controller().isSaved() || page->controller().hasUnsavedChanges()
        || !page->fields().notes.text().trimmed().isEmpty())
        co_return;
    page->fields().notes.setText(chosen->content);
    // The template is where the new invoice starts: leaving it untouched asks nothing.
    page->controller().retakeSnapshot();
    page->controller().schedulePreviewRefresh();
    QCoro::Task<void> counting = state->account->read(invoiceTemplatesControllerProvider).recordUse(chosen->id);
    co_await counting;
}

// The company profile of a PDF; throws when there is none.
QCoro::Task<CompanyProfile> readCompanyProfile(std::shared_ptr<ScreenState> state, Language language)
{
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
    SystemOpener* opener = state->context.opener;
    if (!opener)
        co_return;
    CompanyDocumentStorage* storage = &state->account->read(companyDocumentStorageProvider);
    DocumentCache* cache = &state->account->read(documentCacheProvider);
    QCoro::Task<void> opening = openInvoiceEditorPdf(*cache,
        [storage, cache](QString reference) { return loadStoredInvoicePdf(*storage, cache, std::move(reference)); },
        [opener](const QString& path) { return opener->openFile(path); }, std::move(fileUrl),
        [state](const QString& text) { state->message(text, true); }, language);
    co_await opening;
}

// A registration's failure: logged, and reported while the account lives.
QCoro::Task<void> reportRegistrationFailure(
    std::shared_ptr<ScreenState> state, AsyncGuard::Ticket alive, std::exception_ptr failure)
{
    qWarning().noquote() << u"Invoice customer registration failed: "_s + failureText(failure);
    if (!alive)
        co_return;
    QCoro::Task<void> reporting = reportAppError(state->account->read(appErrorReporterProvider), failure,
        u"finance_customer"_s, u"sync_invoice_customer"_s, ErrorSeverity::warning);
    co_await reporting;
}

// The registration as the editor's screen sees it, in the session it began in.
class EditorRegistrationSurface final : public CustomerRegistrationSurface {
public:
    EditorRegistrationSurface(std::shared_ptr<ScreenState> state, bool announce)
        : m_state(std::move(state)), m_language(m_state->language()), m_scope(captureScope(*m_state)),
          m_alive(m_state->account->lifetimeTicket()), m_announce(announce)
    {
    }

    Language language() const override { return m_language; }
    void checkStillActive() override { m_scope->ensureCurrent(); }
    bool mounted() const override { return !m_state->page.isNull(); }
    void customersChanged() override
    {
        // The account may end (sign-out) while the registration's request is on its way.
        if (!m_alive)
            return;
        m_state->account->invalidate(customersListProvider);
        m_state->account->invalidate(customerCountProvider);
    }
    bool announcesNewCustomer() const override { return m_announce; }
    void showMessage(const QString& text) override { m_state->message(text, false); }
    QCoro::Task<void> report(std::exception_ptr failure) override
    {
        return reportRegistrationFailure(m_state, m_alive, failure);
    }

private:
    std::shared_ptr<ScreenState> m_state;
    Language m_language;
    std::shared_ptr<CompanySessionScope> m_scope;
    AsyncGuard::Ticket m_alive;
    bool m_announce;
};

// The client made a customer of the register after a save; failures are reported, not shown.
QCoro::Task<void> registerClient(std::shared_ptr<ScreenState> state, bool notify)
{
    if (!state->page)
        co_return;
    EditorRegistrationSurface surface(state, notify);
    QCoro::Task<void> registering = registerInvoiceCustomer(state->page->controller(),
        state->account->read(customersRepositoryProvider), surface);
    co_await registering;
}

// The company's switch for the payment-term question; none (and said) when it could not be read.
QCoro::Task<std::optional<bool>> readAttachmentPaymentTermsEnabled(std::shared_ptr<ScreenState> state)
{
    const std::shared_ptr<FinanceDocumentsExtensions> settings = state->account->read(financeDocumentsExtensionsPoint);
    try {
        if (!settings)
            co_return false;
        QCoro::Task<bool> reading = settings->attachmentPaymentTermsEnabled(*state->account);
        co_return co_await reading;
    } catch (...) {
        state->message(financeSharedTexts::termSettingsFailed.pick(state->language()), true);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<PaymentTermStartChoice>> askPaymentTermStart(std::shared_ptr<ScreenState> state, QDate proposed)
{
    if (!state->page)
        co_return std::nullopt;
    Clock& clock = *state->clock;
    const QDate today = companyCalendarDay(clock.now());
    QCoro::Task<std::optional<PaymentTermStartChoice>> asking =
        choosePaymentTermStart(state->page.data(), proposed, today, clock);
    co_return co_await asking;
}

// The save and Generate PDF as the editor's screen runs them: the messages and questions over the
// page, the progress dialog while the write runs, in the session the run began in.
class EditorWriteSurface final : public InvoicePdfSurface {
public:
    struct Run {
        // Generate PDF announces a new customer of the register; the save does not.
        bool announceNewCustomer = false;
        bool openStoredPdf = false;
    };

    EditorWriteSurface(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, Run run)
        : m_state(std::move(state)), m_controller(&controller), m_run(run), m_language(m_state->language()),
          m_scope(captureScope(*m_state))
    {
        if (m_state->page && m_state->page->controller().hasPendingOriginalDocument())
            m_pendingDocument = m_state->originalDocument;
    }

    Language language() const override { return m_language; }
    void showMessage(const QString& text, bool error) override { m_state->message(text, error); }
    bool mounted() const override { return !m_state->page.isNull(); }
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
        QDialog* dialog = buildWorkOrderPriceDifferenceDialog(m_state->page.data(), mismatches, currency);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QCoro::Task<int> waiting = openAndAwait(dialog);
        co_return (co_await waiting) == QDialog::Accepted;
    }
    QCoro::Task<std::optional<bool>> confirmAlreadyInvoiced(QList<TripInvoiceLink> links,
        QHash<QString, QString> numbers) override
    {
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
    void hideProgress() override
    {
        closeLoadingDialogOf(m_progress);
        m_progress.reset();
    }
    void putInLoadedLists(const Invoice& saved) override { upsertInvoiceInList(*m_state->account, saved); }
    QCoro::Task<void> refreshViews(Invoice saved) override { return refreshAfterInvoiceChange(*m_state->account, saved); }
    QCoro::Task<void> registerCustomer(Invoice) override { return registerClient(m_state, m_run.announceNewCustomer); }
    QDate localDate(const Instant& instant) const override { return companyCalendarDay(instant); }
    std::optional<QByteArray> pendingSourceDocument() const override { return m_pendingDocument; }

    QCoro::Task<CompanyProfile> readProfile() override { return readCompanyProfile(m_state, m_language); }
    QCoro::Task<bool> confirmCompanyDetails(CompanyProfile profile) override
    {
        const DocumentCounterparty party = m_controller ? editorCounterparty(m_controller->fields()) : DocumentCounterparty{};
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

// The files the user picked for the saved invoice, stored with the chosen payment-term start.
QCoro::Task<void> addEditorAttachments(std::shared_ptr<ScreenState> state, QString invoiceId, QPointer<QWidget> context)
{
    if (!context || !state->context.chooser)
        co_return;
    const Language language = state->language();
    QCoro::Task<std::optional<PickedInvoiceAttachments>> picking = pickInvoiceAttachments(*state->account, context.data(),
        state->context.chooser,
        TextPair{"e.g., Contract, Receipt, Agreement", "напр. Договор, Касова бележка, Споразумение"}.pick(language),
        TextPair{"this invoice", "тази фактура"}.pick(language));
    std::optional<PickedInvoiceAttachments> picked = co_await picking;
    // Without a label a tile shows its file's name, so several files stay apart.
    if (!picked || !state->page)
        co_return;
    InvoiceAttachmentSurface surface;
    surface.screen = attachmentSurface(state);
    surface.choosePaymentTermOverride = [state]() -> QCoro::Task<std::optional<PaymentTermStartChoice>> {
        QCoro::Task<std::optional<bool>> reading = readAttachmentPaymentTermsEnabled(state);
        const std::optional<bool> asks = co_await reading;
        if (!asks)
            co_return std::nullopt;
        if (!*asks)
            co_return PaymentTermStartChoice{};
        QCoro::Task<std::optional<PaymentTermStartChoice>> asking = askPaymentTermStart(state, QDate());
        co_return co_await asking;
    };
    surface.invoiceChanged = [state](const Invoice& invoice) {
        if (state->page)
            state->page->controller().setSavedInvoice(invoice, false);
    };
    QCoro::Task<bool> adding = addInvoiceAttachments(*state->account, std::move(surface), invoiceId, std::move(*picked));
    co_await adding;
}

// The customer the period import looks for: the linked one as stored, else the typed client.
QCoro::Task<std::optional<Customer>> resolveClientCustomer(std::shared_ptr<ScreenState> state)
{
    if (!state->page)
        co_return std::nullopt;
    const std::optional<QString> linked = state->page->controller().customerLink().linkedCustomerId;
    if (linked && !linked->isEmpty()) {
        try {
            QCoro::Task<Customer> reading = state->account->read(customersRepositoryProvider).getCustomer(*linked);
            Customer customer = co_await reading;
            co_return customer;
        } catch (const std::exception& error) {
            qDebug() << "The linked customer could not be read:" << error.what();
        }
        if (!state->page)
            co_return std::nullopt;
    }
    const QString name = state->page->fields().clientName.text().trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    Customer typed;
    typed.id = linked.value_or(QString());
    typed.name = name;
    typed.email = state->page->fields().clientEmail.text().trimmed();
    co_return typed;
}

QCoro::Task<void> importWorkOrdersForPeriod(std::shared_ptr<ScreenState> state, QPointer<QWidget> context)
{
    const Language language = state->language();
    QCoro::Task<std::optional<Customer>> resolving = resolveClientCustomer(state);
    const std::optional<Customer> customer = co_await resolving;
    if (!state->page || !context)
        co_return;
    if (!customer) {
        state->message(TextPair{"Select or enter a client company first.", "Първо изберете или въведете фирма клиент."}.pick(
                           language),
            false);
        co_return;
    }
    const QDate today = sofiaCalendarDay(state->clock->now());
    const QDate monthStart(today.year(), today.month(), 1);
    DateTimeRange initial;
    initial.start = Instant::fromDateTime(monthStart.startOfDay());
    initial.end = Instant::fromDateTime(monthStart.addMonths(1).addDays(-1).startOfDay());
    CustomDateRangeOptions bounds;
    bounds.helpText = TextPair{"Select work-order period", "Изберете период на заявките"}.pick(language);
    bounds.firstDate = QDate(today.year() - 5, 1, 1);
    bounds.lastDate = QDate(today.year() + 2, 12, 31);
    QCoro::Task<std::optional<DateTimeRange>> picking =
        showCustomDateRangeDialog(context.data(), initial, *state->clock, std::move(bounds));
    const std::optional<DateTimeRange> period = co_await picking;
    if (!period || !state->page)
        co_return;
    const QDate first = sofiaCalendarDay(period->start);
    const QDate last = sofiaCalendarDay(period->end);
    auto waiting = std::make_shared<std::shared_ptr<LoadingDialogHandle>>(showLoadingDialog(state->page.data(),
        TextPair{"Loading matching work orders...", "Зареждане на съвпадащи заявки..."}.pick(language)));
    QList<Trip> matching;
    std::exception_ptr failure;
    try {
        // Only the work orders whose first stop can fall in the period leave the database: a
        // month is spared before it for a first stop ahead of the first loading, two days after
        // it for the zones of the stop times; the exact rule decides on what comes. Created or
        // changed at any time: a work order entered late still belongs to its period.
        const Instant createdBefore = state->clock->now().addMicros(std::int64_t(2) * 24 * 3600 * 1000000);
        const Instant anyChange = Instant::fromUtcMicros(0);
        const QString customerId = customer->id;
        const QString customerName = customer->name;
        const TripPageFilter keep = [customerId, customerName, first, last](QList<Trip> trips) {
            return clientWorkOrdersForPeriod(trips, customerId, customerName, first, last);
        };
        QCoro::Task<QList<Trip>> reading = fetchTripsFirstStopWithinFrom(state->account->read(tripsRepositoryProvider),
            createdBefore, anyChange, first.addDays(-31), last.addDays(2), {}, keep);
        QList<Trip> found = co_await reading;
        // Pages come in id order: the rule's own order (first loading) again over all of them.
        matching = clientWorkOrdersForPeriod(found, customerId, customerName, first, last);
    } catch (...) {
        failure = std::current_exception();
    }
    closeLoadingDialogOf(*waiting);
    if (!state->page)
        co_return;
    if (failure) {
        state->message(TextPair{"Failed to load matching work orders: ", "Съвпадащите заявки не могат да бъдат заредени: "}
                           .pick(language)
                + failureText(failure),
            true);
        co_return;
    }
    if (matching.isEmpty()) {
        state->message(TextPair{"No matching work orders found for this company.",
                           "За тази фирма не са намерени съвпадащи заявки."}
                           .pick(language),
            false);
        co_return;
    }
    QCoro::Task<int> adding = state->page->addLinesFromWorkOrders(matching);
    const int added = co_await adding;
    if (!state->page)
        co_return;
    state->message(language == Language::english ? u"Imported %1 matching work orders."_s.arg(added)
                                                 : u"Импортирани съвпадащи заявки: %1."_s.arg(added),
        false);
}

QCoro::Task<std::optional<Invoice>> saveEditor(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    if (state->mayStore && !state->mayStore()) {
        state->message(TextPair{"The signed-in account changed. Close and reopen this dialog.",
            "Потребителският профил е променен. Затворете и отворете отново този прозорец."}
                           .pick(state->language()),
            true);
        co_return std::nullopt;
    }
    EditorWriteSurface surface(state, controller, {});
    const bool hadDocument = surface.pendingSourceDocument().has_value();
    QCoro::Task<std::optional<Invoice>> saving = runInvoiceSave(controller, state->account->read(invoiceRepositoryProvider),
        state->account->read(invoiceServiceProvider), surface);
    std::optional<Invoice> saved = co_await saving;
    if (saved && hadDocument && saved->fileUrl && !saved->fileUrl->isEmpty())
        state->originalDocument.reset();
    if (saved && saved->paymentType == PaymentType::credit && state->page) {
        QCoro::Task<void> resetting = followStoredInvoicesWithFullServiceReminders(*state->account, state->page.data(),
            {*saved}, [state](const QString& error) { state->message(error, true); });
        co_await resetting;
    }
    if (saved && state->saved)
        state->saved(*saved);
    co_return saved;
}

// The Save action: the save, then what the opener wants done once the user's save stored it.
QCoro::Task<std::optional<Invoice>> saveByTheUser(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    QCoro::Task<std::optional<Invoice>> saving = saveEditor(state, controller);
    std::optional<Invoice> saved = co_await std::move(saving);
    if (saved && state->savedBySave)
        state->savedBySave(*saved);
    co_return saved;
}

// Generate PDF: the save's checks with the document's line checks, the company details, then the
// invoice stored as sent with its PDF and opened from the document cache.
QCoro::Task<std::optional<Invoice>> generateEditorPdf(
    std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, bool openAfter = true)
{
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
        state->originalDocument.reset();
        // The attachments show the stored PDF of the saved invoice.
        if (state->page)
            state->page->attachmentsChanged();
    }
    if (stored && state->saved)
        state->saved(*stored);
    co_return stored;
}

// Print: the form as it stands now of an invoice saved at least once (Print itself does not save),
// each chosen copy rendered and handed to the printing in turn, the original first.
QCoro::Task<void> printEditorInvoice(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    const Language language = state->language();
    if (!controller.isSaved()) {
        state->message(screenTexts::saveBeforePrinting.pick(language), true);
        co_return;
    }
    // The printout needs a name where the form has none; the field shows what is printed.
    if (controller.fields().clientName.text().trimmed().isEmpty())
        controller.fields().clientName.setText(u"Client Name"_s);
    if (controller.fields().lineItems.isEmpty())
        controller.fields().addLine(controller.fields().defaultQuantityType);
    if (!state->page)
        co_return;
    QCoro::Task<std::optional<PrintCopiesSelection>> choosing = showPrintCopiesDialog(state->page.data());
    const std::optional<PrintCopiesSelection> copies = co_await choosing;
    if (!copies || !state->page)
        co_return;
    if (!copies->original && !copies->copy) {
        state->message(screenTexts::noPrintOption.pick(language), true);
        co_return;
    }
    std::shared_ptr<LoadingDialogHandle> progress;
    try {
        const InvoiceServicePreferences& preferences = state->account->read(invoiceServicePreferencesProvider);
        const QString pdfLanguage = preferences.invoiceLanguage().value_or(u"en"_s);
        const QString method = preferences.paymentMethod().value_or(u"none"_s);
        QCoro::Task<Invoice> composing = composeInvoiceFromEditor(controller, state->account->read(invoiceServiceProvider));
        Invoice invoice = co_await composing;
        invoice.isCopy = false;
        const auto readProfile = state->account->read(financeCompanyProfileProvider);
        QCoro::Task<std::optional<CompanyProfile>> reading = readProfile();
        const std::optional<CompanyProfile> profile = co_await reading;
        if (!state->page)
            co_return;
        if (!profile)
            throw StateError(financeSharedTexts::companyProfileNotFound.pick(language));
        QCoro::Task<bool> checking = checkCompanyDetails(state, profile, documentCounterparty(invoice),
            [page = state->page] { return !page.isNull(); });
        if (!(co_await checking) || !state->page)
            co_return;
        progress = showLoadingDialog(state->page.data(), financeSharedTexts::preparingPrint.pick(language));
        std::shared_ptr<InvoicePdfRenderer> renderer = state->account->read(invoicePdfRendererProvider);
        if (!renderer)
            throw StateError(u"No invoice PDF layout is installed"_s);
        std::unique_ptr<PrintService> printing = state->account->read(invoicePrintServiceProvider)(state->page->window());
        QCoro::Task<void> printed = printInvoiceCopies(*printing, *renderer, InvoicePdfRequest{invoice, *profile, pdfLanguage, method},
            copies->original, copies->copy);
        co_await printed;
    } catch (...) {
        state->message(screenTexts::printFailed.pick(language) + failureText(std::current_exception()), true);
    }
    closeLoadingDialogOf(progress);
}

// The status may have changed with the payment: the invoice is read again.
QCoro::Task<void> rereadAfterPayment(std::shared_ptr<ScreenState> state)
{
    if (!state->page || !state->page->controller().isSaved())
        co_return;
    const QString id = *state->page->controller().savedInvoice()->id;
    InvoiceRepository& repository = state->account->read(invoiceRepositoryProvider);
    repository.invalidateCache();
    QCoro::Task<std::optional<Invoice>> reading = repository.fetchInvoiceWithLines(id);
    const std::optional<Invoice> fresh = co_await reading;
    if (!fresh)
        throw StateError(u"Saved invoice was not found after payment update"_s);
    if (!state->page)
        co_return;
    state->page->fields().status = fresh->status;
    state->page->controller().setSavedInvoice(*fresh, state->page->controller().hasPendingOriginalDocument());
    invalidateFinanceViews(*state->account);
}

QCoro::Task<bool> confirmVoidPayment(QWidget* context, Language language)
{
    QCoro::Task<std::optional<bool>> asking = showConfirmDialog(context, financeSharedTexts::voidPayment.pick(language),
        screenTexts::voidText.pick(language), financeSharedTexts::voidPayment.pick(language));
    co_return (co_await asking).value_or(false);
}

// The payments section of the saved invoice over the account's payments.
class EditorPaymentsSource final : public InvoicePaymentsSource {
public:
    explicit EditorPaymentsSource(std::shared_ptr<ScreenState> state)
        : m_state(std::move(state)), m_payments(m_state->account->read(invoicePaymentRepositoryProvider)),
          m_clock(m_state->context.clock ? *m_state->context.clock : m_state->account->clock())
    {
    }

    QCoro::Task<InvoicePaymentSummary> fetchSummary(QString invoiceId) override
    {
        return m_payments.fetchSummary(std::move(invoiceId));
    }
    QCoro::Task<void> recordPayment(qint64 cents, QString currency, QString invoiceId, InvoicePaymentMethod method,
        QString note, QDate paidOn, QString reference, QString requestId) override
    {
        return m_payments.recordPayment(cents, std::move(currency), std::move(invoiceId), method, std::move(note), paidOn,
            std::move(reference), std::move(requestId));
    }
    QCoro::Task<void> voidPayment(QString paymentId) override { return m_payments.voidPayment(std::move(paymentId)); }
    QCoro::Task<bool> confirmVoid(QWidget* context) override { return confirmVoidPayment(context, m_state->language()); }
    void showMessage(const TextPair& text) override { m_state->message(text.pick(m_state->language()), false); }
    QCoro::Task<void> paymentsChanged() override { return rereadAfterPayment(m_state); }
    QDate today() override { return companyCalendarDay(m_clock.now()); }
    QString newRequestId() override { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

private:
    std::shared_ptr<ScreenState> m_state;
    InvoicePaymentRepository& m_payments;
    Clock& m_clock;
};

// The form as the live preview reads it.
class EditorPreviewForm final : public InvoicePreviewForm {
public:
    explicit EditorPreviewForm(InvoiceEditorFields& fields) : m_fields(fields) {}
    QString invoiceNumberText() const override { return m_fields.invoiceNumber.text(); }
    std::optional<QString> storedInvoiceNumber() const override { return m_fields.savedInvoiceNumber; }
    Instant issueDate() const override { return m_fields.issueDate; }
    Instant dueDate() const override { return m_fields.dueDate; }
    QString clientName() const override { return m_fields.clientName.text(); }
    QString clientMol() const override { return m_fields.mol.text(); }
    QString clientEmail() const override { return m_fields.clientEmail.text(); }
    QString clientAddress() const override { return m_fields.clientAddress.text(); }
    QString clientVatNumber() const override { return m_fields.clientVatNumber.text(); }
    QString clientEik() const override { return m_fields.clientEik.text(); }
    QString clientPhoneNumber() const override { return m_fields.clientPhoneNumber.text(); }
    QString iban() const override { return m_fields.iban.text(); }
    QString notes() const override { return m_fields.notes.text(); }
    QList<LineItemDraft> lineDrafts() const override { return m_fields.lineItems; }
    InvoiceStatus status() const override { return m_fields.status; }
    PaymentType paymentType() const override { return m_fields.paymentType; }
    QString paymentTerms() const override { return m_fields.paymentTerms.text(); }
    QString purchaseOrderNumber() const override { return m_fields.purchaseOrderNumber.text(); }
    QString taxRateText() const override { return m_fields.taxRate.text(); }
    QString taxAmountText() const override { return m_fields.taxAmount.text(); }
    QString totalAmountText() const override { return m_fields.totalAmount.text(); }
    std::optional<double> sourceTotalAmount() const override { return m_fields.sourceTotalAmount; }
    QString currency() const override { return m_fields.selectedCurrency; }
    bool isProforma() const override { return m_fields.isProforma; }
    bool isCopy() const override { return m_fields.isCopy; }
    bool showAmountInWords() const override { return m_fields.showAmountInWords; }
    bool showPaymentTerms() const override { return m_fields.showPaymentTerms; }
    std::optional<QString> itemTypeForPaymentType(const std::optional<QString>& itemType) const override
    {
        if (!itemType)
            return std::nullopt;
        return quorvane::itemTypeForPaymentType(*itemType, m_fields.paymentType);
    }

private:
    InvoiceEditorFields& m_fields;
};

// What one preview pane renders with; it goes with the pane. The pane's profile source and
// generator are the account's, kept while the pane listens.
class EditorPreview : public QObject {
public:
    EditorPreview(ProviderContainer& account, InvoiceEditorController& controller, QObject* parent)
        : QObject(parent), m_form(controller.fields()), m_account(account), m_key(nextPreviewPaneKey()),
          m_generator(account.listen(invoicePreviewPdfGeneratorProvider(m_key))),
          m_model([&account, key = m_key](InvoicePreviewRequest request) {
              return account.read(invoicePreviewPdfGeneratorProvider(key)).generate(std::move(request));
          }, this)
    {
        connect(&controller, &InvoiceEditorController::previewRequested, this,
            [this] { m_model.schedulePreviewIfChanged(request()); });
        // A changed language, payment method or display switch renders again without a form change.
        watchInvoicePreviewPreferences(account, this, [this] { m_model.schedulePreviewIfChanged(request()); });
        m_model.schedulePreviewIfChanged(request());
    }
    ~EditorPreview() override { m_model.dispose(); }

    InvoicePreviewPaneModel& model() { return m_model; }
    InvoicePreviewRequest request() const
    {
        return buildInvoicePreviewRequest(m_form,
            invoicePreviewPreferencesOf(m_account.read(invoiceServicePreferencesProvider)));
    }

private:
    EditorPreviewForm m_form;
    ProviderContainer& m_account;
    PreviewPaneKey m_key;
    std::unique_ptr<ProviderSubscription> m_generator;
    InvoicePreviewPaneModel m_model;
};

QCoro::Task<void> generateAndOpenPdf(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    QCoro::Task<std::optional<Invoice>> generating = generateEditorPdf(state, controller);
    co_await generating;
}

// E-mail stores the form first, with a PDF made when none is stored, so what goes out is what
// is saved.
QCoro::Task<void> emailEditorInvoice(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    QCoro::Task<std::optional<Invoice>> preparing = prepareInvoiceForEmail(controller,
        state->account->read(invoiceRepositoryProvider),
        [state, &controller]() { return generateEditorPdf(state, controller, false); },
        [state, &controller]() { return saveEditor(state, controller); }, [state] { return !state->page.isNull(); },
        [state](const QString& text, bool error) { state->message(text, error); }, state->language());
    const std::optional<Invoice> saved = co_await preparing;
    if (!saved || !state->page)
        co_return;
    QCoro::Task<bool> sending =
        emailInvoice(*state->account, documentEmailSurface(state->page.data(), *state->account), *saved);
    const bool sent = co_await sending;
    // What went out is where the form now starts.
    if (sent && state->page)
        state->page->controller().retakeSnapshot();
}

QCoro::Task<void> lookupEditorVatNumber(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QPointer<QWidget> context)
{
    EditorVatLookup editor(state, controller, context.data());
    QCoro::Task<void> looking = lookupInvoiceVatNumber(*state->account, editor);
    co_await looking;
}

QCoro::Task<std::optional<double>> convertForEditor(std::shared_ptr<ScreenState> state, QString from, QString to, double amount)
{
    try {
        QCoro::Task<double> converting =
            state->account->read(exchangeRateServiceProvider).convert(std::move(from), std::move(to), amount);
        co_return co_await converting;
    } catch (...) {
        co_return std::nullopt;
    }
}

QWidget* makeEditorPreview(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, QWidget* parent)
{
    auto* binding = new EditorPreview(*state->account, controller, parent);
    CompanyDetailsBanner* banner = makeCompanyDetailsBanner(*state->account, controller, parent);
    // A render follows the profile load the banner reads.
    QObject::connect(&binding->model(), &PreviewPaneModel::changed, banner, &CompanyDetailsBanner::refresh);
    auto* pane = new InvoicePreviewPane(binding->model(), [binding, editor = QPointer<InvoiceEditorController>(&controller)] {
        binding->model().refreshNow(binding->request());
        // The waiting quiet period ends now; the request it then makes equals this one.
        if (editor)
            editor->flushPreview();
    }, parent);
    binding->setParent(pane);
    pane->setBanner(banner);
    banner->refresh();
    return pane;
}

QCoro::Task<QList<TripInvoiceLink>> readWorkOrderInvoiceLinks(
    std::shared_ptr<ScreenState> state, std::optional<QString> excluded, QList<QString> ids)
{
    QCoro::Task<QList<TripInvoiceLink>> reading =
        state->account->read(invoiceRepositoryProvider).fetchTripInvoiceLinks(std::move(excluded), std::move(ids));
    co_return co_await reading;
}

QCoro::Task<QList<Trip>> searchEditorWorkOrders(std::shared_ptr<ScreenState> state, QString query)
{
    QCoro::Task<QList<Trip>> reading = readFuture(*state->account, workOrderPickerSearchProvider(query));
    co_return co_await reading;
}

QList<InvoiceCustomAttachment> readAddedAttachments(const std::shared_ptr<ScreenState>& state, const QString& invoiceId)
{
    ProviderContainer& account = *state->account;
    if (state->attachmentsInvoiceId != invoiceId || !state->attachmentsWatch) {
        state->attachmentsInvoiceId = invoiceId;
        // The state holds this subscription: its callback must not hold the state, or neither is
        // ever freed.
        state->attachmentsWatch = account.listen(invoiceCustomAttachmentsProvider(invoiceId),
            [weak = std::weak_ptr<ScreenState>(state)] {
                if (const std::shared_ptr<ScreenState> held = weak.lock(); held && held->page)
                    held->page->attachmentsChanged();
            });
    }
    const AsyncValue<QList<InvoiceCustomAttachment>>& listed = account.read(invoiceCustomAttachmentsProvider(invoiceId));
    return listed.hasValue() ? listed.value() : QList<InvoiceCustomAttachment>{};
}

WorkOrderAttachmentsRead readWorkOrderAttachments(const std::shared_ptr<ScreenState>& state, const QString& tripId)
{
    ProviderContainer& account = *state->account;
    TripCustomAttachmentsNotifier& list = account.read(tripCustomAttachmentsProvider(tripId));
    ScreenState::WorkOrderFilesWatch& watch = state->workOrderFileWatches[tripId];
    if (!watch.keep)
        watch.keep = account.listen(tripCustomAttachmentsProvider(tripId));
    // A list read again after an invalidation is a new one: it is followed too.
    if (watch.connected != &list && state->page) {
        watch.connected = &list;
        QObject::connect(&list, &TripCustomAttachmentsNotifier::stateChanged, state->page.data(), [state] {
            if (state->page)
                state->page->attachmentsChanged();
        });
    }
    WorkOrderAttachmentsRead read;
    if (list.state().hasValue())
        read.files = list.state().value();
    else if (list.state().hasError())
        read.error = failureText(list.state().error());
    else
        read.loading = true;
    return read;
}

QCoro::Task<bool> confirmAttachmentDeletion(std::shared_ptr<ScreenState> state, QPointer<QWidget> context, QString title)
{
    const Language language = state->language();
    QCoro::Task<std::optional<bool>> asking = showConfirmDialog(context.data(),
        TextPair{"Delete attachment", "Изтриване на прикачения файл"}.pick(language),
        TextPair{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "}.pick(language) + u"\""_s
            + title + u"\"?"_s,
        TextPair{"Delete", "Изтрий"}.pick(language));
    co_return (co_await asking).value_or(false);
}

QCoro::Task<void> deleteEditorAttachment(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QString attachmentId)
{
    if (!controller.isSaved())
        co_return;
    const QString invoiceId = *controller.savedInvoice()->id;
    QCoro::Task<bool> deleting =
        deleteInvoiceAttachment(*state->account, attachmentSurface(state), invoiceId, std::move(attachmentId));
    co_await deleting;
}

QCoro::Task<void> addAttachmentsToSaved(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QPointer<QWidget> context)
{
    if (!controller.isSaved() || controller.isPreparing() || controller.hasPreparationError())
        co_return;
    QCoro::Task<void> adding = addEditorAttachments(state, *controller.savedInvoice()->id, context);
    co_await adding;
}

// The editor's services over the signed-in account.
class AccountInvoiceEditorServices final : public InvoiceEditorPageServices {
public:
    AccountInvoiceEditorServices(std::shared_ptr<ScreenState> state, std::function<void()> leave)
        : m_state(std::move(state)), m_leave(std::move(leave))
    {
    }

    Clock& clock() override { return *m_state->clock; }
    QCoro::Task<void> prepare() override { return prepareEditor(m_state); }
    QString describeFailure(std::exception_ptr failure, Language language) override
    {
        return describeLinkedWorkOrdersError(failure, language);
    }
    QCoro::Task<std::optional<Invoice>> save(InvoiceEditorController& controller) override
    {
        return saveByTheUser(m_state, controller);
    }
    QCoro::Task<void> printInvoice(InvoiceEditorController& controller) override
    {
        return printEditorInvoice(m_state, controller);
    }
    QCoro::Task<void> generatePdf(InvoiceEditorController& controller) override
    {
        return generateAndOpenPdf(m_state, controller);
    }
    QCoro::Task<void> emailInvoice(InvoiceEditorController& controller) override
    {
        return emailEditorInvoice(m_state, controller);
    }
    QCoro::Task<void> lookupVatNumber(InvoiceEditorController& controller, QWidget* context) override
    {
        return lookupEditorVatNumber(m_state, controller, context);
    }
    std::optional<InvoiceClientTextField> makeClientNameField(const QString& text, std::function<void(const QString&)> typed,
        std::function<void(const Customer&)> chosen, QWidget* parent) override
    {
        const std::shared_ptr<InvoiceClientFields> fields = m_state->account->read(invoiceClientFieldsPoint);
        if (!fields)
            return std::nullopt;
        return fields->clientNameField(*m_state->account, text, std::move(typed), std::move(chosen), parent);
    }
    std::optional<InvoiceClientTextField> makeMolField(const QString& text, std::optional<QString> customerId,
        std::function<void(const QString&)> typed, QWidget* parent) override
    {
        const std::shared_ptr<InvoiceClientFields> fields = m_state->account->read(invoiceClientFieldsPoint);
        if (!fields)
            return std::nullopt;
        return fields->molField(*m_state->account, text, std::move(customerId), std::move(typed), parent);
    }
    QWidget* makeCategoryField(std::optional<QString> current, PaymentType paymentType,
        std::function<void(const QString&)> picked, QWidget* parent) override
    {
        auto* field = new InvoiceCategoryPicker(*m_state->account, std::move(current), paymentType, parent);
        QObject::connect(field, &InvoiceCategoryPicker::picked, field, std::move(picked));
        QObject::connect(field, &InvoiceCategoryPicker::editRequested, field, [state = m_state] {
            if (state->page)
                openInvoiceCategoriesDialog(state->page.data(), *state->account);
        });
        return field;
    }
    QWidget* makeTemplateButtons(InvoiceEditorText& notes, std::function<void()> loaded, QWidget* parent) override
    {
        return makeInvoiceTemplateButtons(*m_state->account, notes, std::move(loaded), parent);
    }
    QCoro::Task<std::optional<double>> convert(QString from, QString to, double amount) override
    {
        return convertForEditor(m_state, std::move(from), std::move(to), amount);
    }
    QWidget* makePreview(InvoiceEditorController& controller, QWidget* parent) override
    {
        return makeEditorPreview(m_state, controller, parent);
    }
    QWidget* makeCompanyDetailsBanner(InvoiceEditorController& controller, QWidget* parent) override
    {
        return quorvane::makeCompanyDetailsBanner(*m_state->account, controller, parent);
    }
    QWidget* makePaymentsPanel(const Invoice& invoice, QWidget* parent) override
    {
        return new InvoicePaymentsPanel(invoice, std::make_shared<EditorPaymentsSource>(m_state), parent);
    }
    WorkOrderAttachmentsRead workOrderAttachments(const QString& tripId) override
    {
        return readWorkOrderAttachments(m_state, tripId);
    }
    QList<InvoiceCustomAttachment> addedAttachments(const QString& invoiceId) override
    {
        return readAddedAttachments(m_state, invoiceId);
    }
    void openAttachment(const QString& fileUrl, const std::optional<QString>& bucket,
        const std::optional<QString>& path) override
    {
        if (!m_state->page)
            return;
        startOwnedTask(m_state->page.data(), u"invoiceOpenAttachment"_s, [state = m_state, fileUrl, bucket, path] {
            return openInvoiceAttachment(*state->account, attachmentSurface(state), fileUrl, bucket, path);
        });
    }
    QCoro::Task<bool> confirmDeleteAttachment(QWidget* context, QString title) override
    {
        return confirmAttachmentDeletion(m_state, context, std::move(title));
    }
    QCoro::Task<void> deleteAttachment(InvoiceEditorController& controller, QString attachmentId) override
    {
        return deleteEditorAttachment(m_state, controller, std::move(attachmentId));
    }
    QCoro::Task<void> addAttachments(InvoiceEditorController& controller, QWidget* context) override
    {
        return addAttachmentsToSaved(m_state, controller, context);
    }
    QCoro::Task<QList<TripInvoiceLink>> fetchWorkOrderInvoiceLinks(std::optional<QString> excludedInvoiceId,
        QList<QString> tripIds) override
    {
        return readWorkOrderInvoiceLinks(m_state, std::move(excludedInvoiceId), std::move(tripIds));
    }
    QCoro::Task<QList<Trip>> searchWorkOrders(QString query) override
    {
        return searchEditorWorkOrders(m_state, std::move(query));
    }
    QCoro::Task<void> importWorkOrdersForPeriod(QWidget* context) override
    {
        return quorvane::importWorkOrdersForPeriod(m_state, context);
    }
    QCoro::Task<WorkOrderLineOptions> workOrderLineOptions() override { return readWorkOrderLineOptions(m_state); }
    void navigate(const QString& route) override
    {
        if (m_state->context.navigate)
            m_state->context.navigate(route, false);
    }
    void leave() override
    {
        if (m_leave)
            m_leave();
        else if (m_state->context.router && m_state->context.router->canPop())
            m_state->context.router->pop();
        else if (m_state->context.navigate)
            m_state->context.navigate(u"/finance/invoicing"_s, false);
    }
    AppRouter* router() override { return m_state->context.router; }
    NavigationGuardRegistry* navigationGuards() override
    {
        return m_state->context.app ? &m_state->context.app->read(navigationGuardRegistryProvider) : nullptr;
    }
    DocumentNumberSuggestions* numberSuggestions() override
    {
        return m_state->account ? &m_state->account->read(documentNumberSuggestionsProvider) : nullptr;
    }

private:
    std::shared_ptr<ScreenState> m_state;
    // Close in the place of going back; none: back, or the invoicing list.
    std::function<void()> m_leave;
};

std::shared_ptr<ScreenState> screenStateFor(const PageContext& context, const InvoiceEditorRouteInputs& inputs)
{
    auto state = std::make_shared<ScreenState>();
    state->account = context.account;
    state->context = context;
    state->originalDocument = inputs.originalDocument;
    state->knownWorkOrders = inputs.workOrders;
    if (const std::shared_ptr<InvoiceEditorDialogHost> dialog = inputs.dialog)
        state->mayStore = [dialog] { return dialog->mayStore(); };
    if (const std::shared_ptr<InvoiceEditorSaveListener> listener = inputs.listener) {
        state->saved = [listener](const Invoice& invoice) { listener->saved(invoice); };
        state->savedBySave = [listener](const Invoice& invoice) { listener->savedBySave(invoice); };
    }
    state->clock = context.clock ? context.clock : &context.account->clock();
    return state;
}

InvoiceEditorPageParams pageParamsFor(ProviderContainer& account, const InvoiceEditorRouteInputs& inputs)
{
    InvoiceEditorPageParams params;
    const InvoiceServicePreferences& preferences = account.read(invoiceServicePreferencesProvider);
    params.showAmountInWords = preferences.showAmountInWords().value_or(true);
    params.showPaymentTerms = preferences.showPaymentTerms().value_or(true);
    params.invoice = inputs.invoice;
    params.paymentType = inputs.paymentType.value_or(inputs.invoice ? inputs.invoice->paymentType : PaymentType::debit);
    params.hasOriginalDocument = inputs.originalDocument.has_value();
    params.unreadableDateFields = inputs.unreadableDateFields;
    return params;
}

// Once the preparation of a new invoice has ended, its notes may take the auto-load template and
// its client the first work order's customer.
void applyNewInvoiceDefaultsOnceReady(std::shared_ptr<ScreenState> state)
{
    auto templateTried = std::make_shared<bool>(false);
    QObject::connect(&state->page->controller(), &InvoiceEditorController::stateChanged, state->page.data(),
        [state, templateTried] {
            if (*templateTried || !state->page)
                return;
            const InvoiceEditorController& controller = state->page->controller();
            if (controller.isPreparing() || controller.hasPreparationError())
                return;
            *templateTried = true;
            if (!controller.isSaved()) {
                startOwnedTask(state->page.data(), u"defaultInvoiceTemplate"_s, [state] { return applyDefaultTemplate(state); });
                startOwnedTask(state->page.data(), u"workOrderCustomer"_s, [state] { return applyWorkOrderCustomer(state); });
            }
        });
}

} // namespace

InvoiceEditorPage* createInvoiceEditorPage(const PageContext& context, InvoiceEditorRouteInputs inputs, QWidget* parent)
{
    if (!context.account)
        return nullptr;
    if (inputs.invoice && inputs.invoice->id)
        rememberRecentRecord(*context.account, HomeRecordType::invoice, inputs.invoice->id);
    std::shared_ptr<ScreenState> state = screenStateFor(context, inputs);
    std::function<void()> leave;
    if (const std::shared_ptr<InvoiceEditorDialogHost> dialog = inputs.dialog)
        leave = [dialog] { dialog->leave(); };
    auto* page = new InvoiceEditorPage(pageParamsFor(*context.account, inputs),
        std::make_unique<AccountInvoiceEditorServices>(state, std::move(leave)), parent);
    state->page = page;
    applyNewInvoiceDefaultsOnceReady(state);
    // An imported invoice under review links the work orders it was matched to as they are.
    if (inputs.invoice) {
        for (const Trip& trip : inputs.workOrders)
            page->controller().linkWorkOrder(trip);
    }
    return page;
}

const Provider<std::function<std::unique_ptr<PrintService>(QWidget*)>> invoicePrintServiceProvider{"invoicePrintService",
    [](Ref&) {
        return std::make_unique<std::function<std::unique_ptr<PrintService>(QWidget*)>>(
            [](QWidget* window) -> std::unique_ptr<PrintService> { return std::make_unique<SystemPrintService>(window); });
    }};

namespace {

// Back to the page below with the invoice saved, once the save has finished with the editor, and
// only while the editor is still the page shown.
class BackAfterSave final : public InvoiceEditorSaveListener {
public:
    BackAfterSave(AppRouter* router, std::shared_ptr<QString> editorKey) : m_router(router), m_editorKey(std::move(editorKey)) {}
    void saved(const Invoice&) override {}
    void savedBySave(const Invoice&) override
    {
        QTimer::singleShot(0, m_router, [router = m_router, editorKey = m_editorKey] {
            if (router && router->canPop() && router->current().state.pageKey == *editorKey)
                router->pop();
        });
    }

private:
    QPointer<AppRouter> m_router;
    std::shared_ptr<QString> m_editorKey;
};

} // namespace

void openInvoiceEditor(const PageContext& context, std::optional<Invoice> invoice, std::optional<PaymentType> paymentType,
    QList<Trip> workOrders, std::optional<QByteArray> originalDocument, InvoiceEditorReturn afterSave)
{
    if (!context.router)
        return;
    InvoiceEditorRouteInputs inputs{std::move(invoice), paymentType, std::move(workOrders), std::move(originalDocument)};
    auto editorKey = std::make_shared<QString>();
    if (afterSave == InvoiceEditorReturn::afterSave) {
        // Back to the page below with the invoice saved, once the save has finished with the
        // editor, and only while the editor is still the page shown.
        inputs.listener = std::make_shared<BackAfterSave>(context.router, editorKey);
    }
    context.router->push(QString::fromLatin1(invoiceEditorRoute), std::move(inputs));
    *editorKey = context.router->current().state.pageKey;
}

} // namespace quorvane
