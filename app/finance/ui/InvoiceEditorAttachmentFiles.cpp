/*
 * Links the invoice editor's shared screen state to attachments: it adds and deletes files of a
 * saved invoice and reads the file lists of the invoice and of its work orders. The two reads
 * subscribe on first use, and a later change is passed on through the page's attachmentsChanged().
 * The coroutines share ownership of the state, so it outlives their waits; the page may close
 * during one, so it is checked before it is used again.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/runtime/FailureText.h"
#include "core/ui/ModalDialogs.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/documents/InvoiceAttachmentFlows.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/ui/InvoiceAttachmentPick.h"
#include "work_orders/api/TripAttachments.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {
namespace {

// The files the user picked for the saved invoice, stored with the chosen payment-term start.
QCoro::Task<void> addEditorAttachments(std::shared_ptr<ScreenState> state, QString invoiceId, QPointer<QWidget> context)
{
    // The widget is held weakly because it can be destroyed before or during the waits. Without it
    // or a file chooser nothing is asked and nothing is stored.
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
    // Gives none when the setting could not be read or the question was dismissed, a default
    // choice when the setting is off, and otherwise the user's answer. The captured state lives in
    // the lambda object, not in the coroutine's frame, so the surface holding the lambda must stay
    // alive until a started run has finished.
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
    // Both the surface and the picked files are moved away here, so neither may be used after this
    // call.
    QCoro::Task<bool> adding = addInvoiceAttachments(*state->account, std::move(surface), invoiceId, std::move(*picked));
    co_await adding;
}

} // namespace

QList<InvoiceCustomAttachment> readAddedAttachments(const std::shared_ptr<ScreenState>& state, const QString& invoiceId)
{
    ProviderContainer& account = *state->account;
    // Subscribes anew only for another invoice or when there is no watch yet: reads for A, A, B
    // subscribe twice. The id is stored with the watch, so the two must change together.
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
    // A list still loading, or failed without a value, comes back empty just like an invoice
    // without files; the watch above tells the page when that changes.
    return listed.hasValue() ? listed.value() : QList<InvoiceCustomAttachment>{};
}

WorkOrderAttachmentsRead readWorkOrderAttachments(const std::shared_ptr<ScreenState>& state, const QString& tripId)
{
    ProviderContainer& account = *state->account;
    TripCustomAttachmentsNotifier& list = account.read(tripCustomAttachmentsProvider(tripId));
    ScreenState::WorkOrderFilesWatch& watch = state->workOrderFileWatches[tripId];
    // One listen per work order, kept in the state and made without a callback: changes reach the
    // page through the signal connected below.
    if (!watch.keep)
        watch.keep = account.listen(tripCustomAttachmentsProvider(tripId));
    // A list read again after an invalidation is a new one: it is followed too.
    if (watch.connected != &list && state->page) {
        // Remembers which list object is connected. Without it each read would add another
        // connection, and one change would call attachmentsChanged() once per earlier read.
        watch.connected = &list;
        // The page is the connection's context object, so Qt drops the connection when the page is
        // destroyed, and with it this lambda's strong hold on the state.
        QObject::connect(&list, &TripCustomAttachmentsNotifier::stateChanged, state->page.data(), [state] {
            if (state->page)
                state->page->attachmentsChanged();
        });
    }
    // Exactly one of the three outcomes is filled in. The value is asked for first, so a state
    // that had both a value and an error would show its files.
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
    // A dismissed question gives none, which counts as a refusal: only an explicit yes returns
    // true.
    co_return (co_await asking).value_or(false);
}

QCoro::Task<void> deleteEditorAttachment(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QString attachmentId)
{
    if (!controller.isSaved())
        co_return;
    // Copied before the wait, because the controller is only a reference and nothing here keeps it
    // alive while the deletion runs. The isSaved() check has to come first, since the saved
    // invoice is dereferenced without a further test.
    const QString invoiceId = *controller.savedInvoice()->id;
    QCoro::Task<bool> deleting =
        deleteInvoiceAttachment(*state->account, attachmentSurface(state), invoiceId, std::move(attachmentId));
    co_await deleting;
}

QCoro::Task<void> addAttachmentsToSaved(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QPointer<QWidget> context)
{
    // Files can be added only to a saved invoice whose preparation has finished without an error;
    // otherwise the request ends silently.
    if (!controller.isSaved() || controller.isPreparing() || controller.hasPreparationError())
        co_return;
    QCoro::Task<void> adding = addEditorAttachments(state, *controller.savedInvoice()->id, context);
    co_await adding;
}

} // namespace quorvane::invoiceEditorScreenParts
