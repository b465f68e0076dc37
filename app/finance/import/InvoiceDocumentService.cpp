/*
 * Builds the account's invoice document service from stored preferences and returns it at once,
 * while an owned task loads the company profile and hands it over later. Until then, readers get
 * the placeholder filled in by the constructor. Picture conversion needs neither and runs on the
 * serialized background runner.
 */
#include "finance/import/InvoiceDocumentService.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/SerializedBackground.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceService.h"
#include "extraction/api/OcrDocuments.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace quorvane {

InvoiceDocumentService::InvoiceDocumentService(Instant madeAt, QString paymentMethod, bool showAmountInWords,
    bool showPaymentTerms)
    : m_paymentMethod(std::move(paymentMethod))
    , m_showAmountInWords(showAmountInWords)
    , m_showPaymentTerms(showPaymentTerms)
{
    // isValid is true here as well, so that flag does not tell the placeholder from a loaded
    // profile.
    m_placeholder.id = u"default"_s;
    m_placeholder.vatNumber = u"N/A"_s;
    m_placeholder.companyName = u"Your Company"_s;
    m_placeholder.countryCode = u"XX"_s;
    m_placeholder.isValid = true;
    m_placeholder.updatedAt = madeAt;
}

QCoro::Task<QByteArray> InvoiceDocumentService::convertImageToPdf(QByteArray image, Language language) const
{
    // The qualified name picks the free function; unqualified, it would find this member. The
    // lambda takes the bytes as its argument and copies the language, so the background work never
    // touches the service.
    auto converting = runSerializedInBackground(
        [language](QByteArray bytes) { return quorvane::convertImageToPdf(bytes, language); }, std::move(image));
    co_return co_await std::move(converting);
}

const Provider<std::shared_ptr<InvoiceDocumentService>> invoiceDocumentServiceProvider{"invoiceDocumentService",
    ProviderScope::account, [](Ref& ref) {
        // Scoped by the storage scope key: another user or company has its own preferences.
        ref.watch(storageScopeKeyProvider);
        const InvoiceServicePreferences& preferences = ref.read(invoiceServicePreferencesProvider);
        QString method = preferences.paymentMethod().value_or(u"none"_s);
        // An absent or unknown value becomes "none": a stored "card" gives "none", while "cash"
        // stays.
        if (method != u"cash"_s && method != u"bank_transfer"_s)
            method = u"none"_s;
        // Flags that were never stored count as on.
        auto service = std::make_shared<InvoiceDocumentService>(ref.clock().now(), std::move(method),
            preferences.showAmountInWords().value_or(true), preferences.showPaymentTerms().value_or(true));
        if (auto fetch = ref.read(financeCompanyProfileProvider)) {
            // Held weakly so that a load still running does not keep a replaced service alive.
            std::weak_ptr<InvoiceDocumentService> weak = service;
            startOwnedTask(ref.ticket(), u"invoiceDocumentProfile"_s, [fetch, weak]() -> QCoro::Task<void> {
                std::optional<CompanyProfile> profile;
                try {
                    auto loading = fetch();
                    profile = co_await std::move(loading);
                } catch (const std::exception& error) {
                    // The placeholder stays; the imports need only the conversion.
                    qDebug().noquote() << u"Company profile for invoice documents unavailable: "_s + QString::fromUtf8(error.what());
                    co_return;
                }
                // A service already gone drops the result; an empty profile leaves the placeholder
                // in use.
                if (const std::shared_ptr<InvoiceDocumentService> held = weak.lock())
                    held->setLoadedProfile(std::move(profile));
            });
        }
        return service;
    }};

} // namespace quorvane
