/*
 * Connects the payments panel of a saved invoice to the account's payment repository and to the
 * editor screen. The panel reads, records and voids payments through a source object that passes
 * these calls on and supplies the dialogs, messages and dates. When payments change, the invoice
 * is read afresh and handed to the open page. The screen state is shared, since this work may
 * outlast the page; the page is therefore looked at again after the wait.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/runtime/AppErrors.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoicePaymentsPanel.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {
namespace {

namespace screenTexts {
constexpr TextPair voidText{
    "Void this payment? Its amount will return to the outstanding balance. The entry will remain in the history.",
    "Да анулираме ли това плащане? Сумата ще се върне към остатъка. Записът ще остане в историята."};
} // namespace screenTexts

// The status may have changed with the payment: the invoice is read again.
QCoro::Task<void> rereadAfterPayment(std::shared_ptr<ScreenState> state)
{
    // Without an open page or a saved invoice there is nothing to bring up to date.
    if (!state->page || !state->page->controller().isSaved())
        co_return;
    const QString id = *state->page->controller().savedInvoice()->id;
    InvoiceRepository& repository = state->account->read(invoiceRepositoryProvider);
    // Has to come before the read, which could otherwise return the invoice as it was before the
    // payment.
    repository.invalidateCache();
    QCoro::Task<std::optional<Invoice>> reading = repository.fetchInvoiceWithLines(id);
    const std::optional<Invoice> fresh = co_await reading;
    if (!fresh)
        throw StateError(u"Saved invoice was not found after payment update"_s);
    // The page may have closed during the read, so the check made at the start no longer holds.
    if (!state->page)
        co_return;
    // The present pending state of the original document is passed back in, so a payment does not
    // change it.
    state->page->controller().setSavedInvoice(*fresh, state->page->controller().hasPendingOriginalDocument());
    state->page->setStatus(fresh->status);
    invalidateFinanceViews(*state->account);
}

QCoro::Task<bool> confirmVoidPayment(QWidget* context, Language language)
{
    QCoro::Task<std::optional<bool>> asking = showConfirmDialog(context, financeSharedTexts::voidPayment.pick(language),
        screenTexts::voidText.pick(language), financeSharedTexts::voidPayment.pick(language));
    // A dialog closed without an answer counts as no, and the payment stays.
    co_return (co_await asking).value_or(false);
}

// The payments section of the saved invoice over the account's payments.
class EditorPaymentsSource final : public InvoicePaymentsSource {
public:
    // The parameter is moved into the state first, so the other members are set up from the member
    // and not from the emptied parameter. A clock given with the screen's context goes before the
    // account's.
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
    // The day is the one in Sofia: 22:30 UTC on 31 January is already 1 February there.
    QDate today() override { return sofiaCalendarDay(m_clock.now()); }
    // Each call gives a new id, so a caller that repeats the same request has to keep the one it
    // got.
    QString newRequestId() override { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) override
    {
        return showSingleDateDialog(context, initial, QString(), m_clock, first, last);
    }

private:
    // Must stay the first member: members are set up in the order they are declared, and the two
    // references below are obtained through it.
    std::shared_ptr<ScreenState> m_state;
    InvoicePaymentRepository& m_payments;
    Clock& m_clock;
};

} // namespace

QWidget* makeEditorPaymentsPanel(std::shared_ptr<ScreenState> state, const Invoice& invoice, QWidget* parent)
{
    // The panel belongs to its Qt parent, while the source is shared and holds the screen state
    // for as long as it lives.
    return new InvoicePaymentsPanel(invoice, std::make_shared<EditorPaymentsSource>(std::move(state)), parent);
}

} // namespace quorvane::invoiceEditorScreenParts
