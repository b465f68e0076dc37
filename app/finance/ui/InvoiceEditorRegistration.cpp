/*
 * Registers the invoice editor's page and supplies the finance side of four extension points:
 * invoicing work orders, payment terms of attachments, the transport hub and the home dashboard.
 * The implementing classes keep no state; the account or page context arrives with the call and is
 * passed on to finance functions. The methods that read a record before opening its editor guard
 * the router or host widget across the pause. A missing record is reported as an error, while a
 * vanished screen just ends the task.
 */
#include "finance/ui/InvoiceEditorRegistration.h"

#include "finance/ui/AttachmentPaymentTermQuestion.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceHomeEditors.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/notes/NotesRepository.h"
#include "core/util/SofiaTime.h"
#include "finance/ui/FinanceImportEntry.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/notes/NoteEditorScreen.h"
#include "work_orders/api/WorkOrderInvoicing.h"

#include <QPointer>

namespace quorvane {

namespace {

// Both ways of opening lead to the same editor call with no invoice and the debit type; they
// differ in the number of work orders, which the editor takes as a list.
class EditorWorkOrderInvoicing : public WorkOrderInvoicing {
public:
    void openInvoiceEditor(const PageContext& context, const Trip& workOrder) const override
    {
        // The braces make a list of one from the single work order. The namespace is needed
        // because the member of the same name hides the free function.
        quorvane::openInvoiceEditor(context, std::nullopt, PaymentType::debit, {workOrder});
    }
    void openInvoiceEditorForWorkOrders(const PageContext& context, QList<Trip> drafts) const override
    {
        quorvane::openInvoiceEditor(context, std::nullopt, PaymentType::debit, std::move(drafts));
    }
    // The customer invoices that hold each work order, read again after any invoice change.
    QCoro::Task<QHash<QString, QString>> invoiceNumbersByWorkOrder(ProviderContainer& account) const override
    {
        // Reads the same provider that listenInvoiceNumbers watches, so a caller told of a change
        // can fetch the matching map here.
        QCoro::Task<QHash<QString, QString>> reading = readFuture(account, invoiceNumbersByTripProvider);
        co_return co_await std::move(reading);
    }
    // Ownership of the subscription passes to the caller, who has to hold it for as long as the
    // changes are wanted.
    std::unique_ptr<ProviderSubscription> listenInvoiceNumbers(ProviderContainer& account, std::function<void()> changed) const override
    {
        return account.listen(invoiceNumbersByTripProvider, std::move(changed));
    }
};

// Files attached to work orders restart payment terms as the company's setting says.
class PaymentTermRestartQuestion : public AttachmentPaymentTerms {
public:
    // The two layers of optional are passed through untouched. An empty outer value and an empty
    // inner value are different answers, so a caller has to test both.
    QCoro::Task<std::optional<std::optional<QDate>>> askRestartDate(QWidget* context, ProviderContainer& account) const override
    {
        return askAttachmentPaymentTermDate(context, account);
    }
};

class HubFinance : public TransportHubFinance {
public:
    // Without the namespace this call would find the method itself and recurse without end.
    void invalidateFinanceViews(ProviderContainer& account) const override { quorvane::invalidateFinanceViews(account); }
    // The fuel per truck: the documents with a line dated in the period.
    QCoro::Task<QList<FuelExpenditureDocument>> fuelExpenditureDocuments(ProviderContainer& account, DateTimeRange range) const override
    {
        QCoro::Task<QList<FinanceAnalyticsDocument>> loading = loadDocumentsWithLinesIn(account, range);
        const QList<FinanceAnalyticsDocument> documents = co_await std::move(loading);
        QList<FuelExpenditureDocument> fuel;
        // The final size is known, as a document gives exactly one entry: three documents make
        // three entries in the same order, and none make an empty list.
        fuel.reserve(documents.size());
        for (const FinanceAnalyticsDocument& document : documents)
            fuel.append(fuelExpenditureDocumentOf(document));
        co_return fuel;
    }
};

// What the home dashboard opens in the finance editors: each record read afresh (one deleted
// meanwhile fails the open), each open ending when its editor has closed again.
class HomeEditors : public FinanceHomeEditors {
public:
    // The host widget is left unnamed because the editor is pushed on the router as a page and
    // does not open over a widget.
    QCoro::Task<void> openInvoice(const PageContext& context, QWidget*, QString invoiceId) const override
    {
        if (!context.account || !context.router)
            throw StateError(QStringLiteral("No account is open"));
        // The router may be destroyed while the invoice is being read, so a guarded pointer is
        // kept and tested before the push.
        QPointer<AppRouter> router(context.router);
        QCoro::Task<std::optional<Invoice>> reading =
            context.account->read(invoiceRepositoryProvider).fetchInvoiceWithLines(invoiceId);
        std::optional<Invoice> invoice = co_await std::move(reading);
        // A deleted invoice is an error the caller hears of; a router that has gone, tested next,
        // ends the task quietly because there is nowhere left to open the editor.
        if (!invoice)
            throw StateError(QStringLiteral("This invoice no longer exists"));
        if (!router)
            co_return;
        QCoro::Task<void> editing = openInvoiceEditorUntilClosed(*router, std::move(*invoice));
        co_await std::move(editing);
    }
    QCoro::Task<void> newNote(const PageContext& context, QWidget* host) const override
    {
        // The dialog opens over the host, so a missing router is not refused here as it is in
        // openInvoice.
        if (!context.account)
            throw StateError(QStringLiteral("No account is open"));
        QCoro::Task<void> choosing = showNewNoteDialog(context, host);
        co_await std::move(choosing);
    }
    QCoro::Task<void> bulkImportInvoices(const PageContext& context, QWidget* host) const override
    {
        if (!context.account)
            throw StateError(QStringLiteral("No account is open"));
        // The namespace matters: the member has the same name and parameters, so the plain call
        // would start this method again instead of the import.
        QCoro::Task<void> importing = quorvane::bulkImportInvoices(context, host);
        co_await std::move(importing);
    }
    QCoro::Task<void> openCreditNote(const PageContext& context, QWidget* host, QString noteId) const override
    {
        // The note kinds differ in three things, all passed here: the repository, the editor to
        // open and the text for a deleted note. The lambda gives the shared template one call
        // shape for both editors.
        return openStoredNote(context, host, std::move(noteId), creditNotesRepositoryProvider,
            [](const PageContext& at, QWidget* over, CreditNote note) { return openCreditNoteEditor(at, over, std::move(note)); },
            QStringLiteral("This credit note no longer exists"));
    }
    QCoro::Task<void> openDebitNote(const PageContext& context, QWidget* host, QString noteId) const override
    {
        return openStoredNote(context, host, std::move(noteId), debitNotesRepositoryProvider,
            [](const PageContext& at, QWidget* over, DebitNote note) { return openDebitNoteEditor(at, over, std::move(note)); },
            QStringLiteral("This debit note no longer exists"));
    }

private:
    // The note read afresh and opened in its kind's editor over the host, ending when the editor
    // has closed; `gone` is the failure when the note was deleted meanwhile.
    template <typename Repository, typename OpenEditor>
    static QCoro::Task<void> openStoredNote(const PageContext& context, QWidget* host, QString noteId,
        const Provider<Repository>& repository, OpenEditor openEditor, QString gone)
    {
        // The context is a reference that is used again after the read, so the caller must keep it
        // alive until the task ends. The host and the note id are the coroutine's own copies.
        if (!context.account)
            throw StateError(QStringLiteral("No account is open"));
        QPointer<QWidget> over(host);
        // The types are left to auto because the repository, and with it the note type, changes
        // with the template argument.
        auto reading = context.account->read(repository).getById(noteId);
        auto note = co_await std::move(reading);
        // The caller's text becomes the error for a deleted note, while a host closed during the
        // read ends the task without one.
        if (!note)
            throw StateError(gone);
        if (!over)
            co_return;
        auto editing = openEditor(context, over, std::move(*note));
        co_await std::move(editing);
    }
};

} // namespace

void registerInvoiceEditor(AppModules& modules)
{
    // Pushed by openInvoiceEditor with what to open; a bare visit opens a new outgoing invoice.
    modules.addPage(QString::fromLatin1(invoiceEditorRoute), [](const PageContext& context, const RouterState& state) -> QWidget* {
        // The pointer form of any_cast gives null for an empty or differently typed extra instead
        // of throwing, so such a visit keeps these default inputs. Given inputs are copied, which
        // leaves the route's own state unchanged.
        InvoiceEditorRouteInputs inputs;
        if (const auto* given = std::any_cast<InvoiceEditorRouteInputs>(&state.extra))
            inputs = *given;
        // Gives null when the context has no account.
        return createInvoiceEditorPage(context, std::move(inputs));
    });
    // These factories ignore the Ref and build objects without state, so nothing about an account
    // is fixed at registration.
    modules.implement(workOrderInvoicingPoint, [](Ref&) { return std::make_unique<EditorWorkOrderInvoicing>(); });
    modules.implement(attachmentPaymentTermsPoint, [](Ref&) { return std::make_unique<PaymentTermRestartQuestion>(); });
    modules.implement(transportHubFinancePoint, [](Ref&) { return std::make_unique<HubFinance>(); });
    modules.implement(financeHomeEditorsPoint, [](Ref&) { return std::make_unique<HomeEditors>(); });
}

} // namespace quorvane
