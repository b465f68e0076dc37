#include "finance/ui/AttachmentPaymentTermQuestion.h"

#include "core/util/SofiaTime.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "documents/api/UploadHelpers.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceEditorDialogs.h"

namespace quorvane {

namespace {

QDate today(const Clock& clock) { return sofiaCalendarDay(clock.now()); }
} // namespace

QCoro::Task<std::optional<PaymentTermStartChoice>> askAttachmentPaymentTermStart(ProviderContainer& account,
    QPointer<QWidget> page, Language language)
{
    const std::shared_ptr<FinanceDocumentsExtensions> settings = account.read(financeDocumentsExtensionsPoint);
    bool asks = false;
    try {
        if (settings) {
            QCoro::Task<bool> reading = settings->attachmentPaymentTermsEnabled(account);
            asks = co_await reading;
        }
    } catch (...) {
        if (page)
            showErrorSnackMessage(page, financeSharedTexts::termSettingsFailed.pick(language));
        co_return std::nullopt;
    }
    if (!asks)
        co_return PaymentTermStartChoice{};
    if (!page)
        co_return std::nullopt;
    const Clock& clock = account.clock();
    QCoro::Task<std::optional<PaymentTermStartChoice>> asking = choosePaymentTermStart(page, std::nullopt, today(clock), clock);
    co_return co_await asking;
}

QCoro::Task<std::optional<std::optional<QDate>>> askAttachmentPaymentTermDate(QWidget* context, ProviderContainer& account)
{
    QPointer<QWidget> page(context);
    const Language language = context ? AppStrings::of(context).language() : Language::english;
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    QCoro::Task<std::optional<PaymentTermStartChoice>> asking = askAttachmentPaymentTermStart(account, page, language);
    const std::optional<PaymentTermStartChoice> choice = co_await asking;
    if (!choice || !alive)
        co_return std::nullopt;
    const std::optional<QDate> start = resolvePaymentTermDate(choice->choice, choice->pickedDate, today(account.clock()));
    co_return std::optional<std::optional<QDate>>(start);
}

} // namespace quorvane
