/*
 * Builds the preview services of each pane and supplies the preferences and company profile that
 * go with them. The invoice and debit-note generators take the loader with their own pane key; it
 * fetches the profile and may record it in the account's PreviewCompanyProfileState.
 * documentEditorCompanyProfile reads that record back and accepts it only when its epoch equals
 * the document session's current generation. That generation is what ties a recorded profile to
 * the session it was loaded in.
 */
#include "finance/preview/PreviewProviders.h"

#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceService.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/NotePdf.h"
#include "finance/pdf/InvoicePdfProviders.h"

#include <atomic>

namespace quorvane {

// The counter is incremented before it is returned, so keys run 1, 2, 3; being atomic, it gives
// two threads different keys.
PreviewPaneKey nextPreviewPaneKey()
{
    static std::atomic<PreviewPaneKey> next{0};
    return ++next;
}

const ProviderFamily<PreviewCompanyProfileLoader, PreviewPaneKey> previewCompanyProfileSourceProvider{
    "previewCompanyProfileSource", ProviderScope::account,
    [](Ref& ref, const PreviewPaneKey&) {
        // The callbacks below run after this factory has returned, so they capture pointers to the
        // container and session and a copy of the fetch function instead of ref.
        ProviderContainer* account = &ref.container();
        auto fetch = ref.watch(financeCompanyProfileProvider);
        DocumentSession* session = &ref.watch(documentSessionProvider);
        auto loader = std::make_unique<PreviewCompanyProfileLoader>(
            [fetch]() -> QCoro::Task<std::optional<CompanyProfile>> {
                if (!fetch)
                    co_return std::nullopt;
                auto reading = fetch();
                co_return co_await std::move(reading);
            },
            [session] { return session->generation(); },
            [account, session](const std::optional<CompanyProfile>& profile) {
                // Only a state somebody reads is kept up to date.
                if (account->exists(previewCompanyProfileStateProvider))
                    account->read(previewCompanyProfileStateProvider).publish(profile, session->generation());
            });
        PreviewCompanyProfileLoader* raw = loader.get();
        // Disposal clears the alive flag that a running fetch shares and tests before it
        // publishes, so a late result does not reach the account or session pointers. The raw
        // pointer is taken because ownership leaves with the return.
        ref.onDispose([raw] { raw->dispose(); });
        return loader;
    },
    Retention::disposeImmediately()};

const ProviderFamily<InvoicePreviewPdfGenerator, PreviewPaneKey> invoicePreviewPdfGeneratorProvider{
    "invoicePreviewPdfGenerator", ProviderScope::account,
    [](Ref& ref, const PreviewPaneKey& pane) {
        // The generator keeps this loader by reference, so the loader must live at least as long
        // as the generator.
        PreviewCompanyProfileLoader& profiles = ref.watch(previewCompanyProfileSourceProvider(pane));
        InvoicePdfBuilder* builder = &ref.watch(invoicePdfBuilderProvider);
        Clock* clock = &ref.clock();
        return std::make_unique<InvoicePreviewPdfGenerator>(profiles,
            [builder](Invoice invoice, CompanyProfile profile, InvoicePdfOptions options) {
                return builder->buildInBackground(std::move(invoice), std::move(profile), std::move(options));
            },
            [clock] { return clock->now().toDateTime(); });
    },
    Retention::disposeImmediately()};

const ProviderFamily<DebitNotePreviewService, PreviewPaneKey> debitNotePreviewGeneratorProvider{
    "debitNotePreviewGenerator", ProviderScope::account,
    [](Ref& ref, const PreviewPaneKey& pane) {
        PreviewCompanyProfileLoader& profiles = ref.watch(previewCompanyProfileSourceProvider(pane));
        NotePdfRenderer* renderer = &ref.watch(notePdfRendererProvider);
        return std::make_unique<DebitNotePreviewService>(profiles,
            [renderer](DebitNote note, CompanyProfile profile, QString language, bool words,
                bool terms) -> QCoro::Task<QByteArray> {
                // words and terms are both bool and go in by position, so a swapped pair would
                // still compile.
                DebitNotePdfRenderInput input{std::move(note), std::move(profile), std::move(language), words, terms};
                auto rendering = renderDebitNotePdfBytes(*renderer, std::move(input));
                co_return co_await std::move(rendering);
            });
    },
    Retention::disposeImmediately()};

InvoicePreviewPreferences invoicePreviewPreferencesOf(const InvoiceServicePreferences& stored)
{
    InvoicePreviewPreferences preferences;
    if (const std::optional<QString> language = stored.invoiceLanguage())
        preferences.language = *language;
    if (const std::optional<QString> method = stored.paymentMethod())
        preferences.paymentMethod = *method;
    // value_or replaces only an absent value, so a stored false stays false.
    preferences.showAmountInWords = stored.showAmountInWords().value_or(true);
    preferences.showPaymentTerms = stored.showPaymentTerms().value_or(true);
    return preferences;
}

std::optional<CompanyProfile> documentEditorCompanyProfile(ProviderContainer& account)
{
    // Read first, even when there is no record yet: the loader's publish callback records a
    // profile only once this state exists.
    const PreviewCompanyProfileState& state = account.read(previewCompanyProfileStateProvider);
    const std::uint64_t generation = account.read(documentSessionProvider).generation();
    // A record without a profile counts too: if this session's load found none, none is returned
    // and the settings are not asked. A record with epoch 7 at generation 8 is passed over, and
    // the settings answer instead.
    if (state.current() && state.current()->scopeEpoch == generation)
        return state.current()->profile;
    const std::shared_ptr<FinanceDocumentsExtensions> settings = account.read(financeDocumentsExtensionsPoint);
    return settings ? settings->loadedCompanyProfile(account) : std::nullopt;
}

void watchInvoicePreviewPreferences(ProviderContainer& account, QObject* context, std::function<void()> changed)
{
    account.read(invoiceServicePreferencesProvider).watchPdfPreferences(context, std::move(changed));
}

} // namespace quorvane
