/*
 * Runs the invoicing screen's bulk actions on invoices: PDF export, deletion, status change,
 * duplication and file attachment. Each action first lets a guard refuse note rows, then works out
 * its targets, asks what it needs through the surface's dialogs, and handles the targets one after
 * another so that a failing invoice is normally listed while the others go on. Export, delete and
 * status change share invoiceTargets and forEachInvoice, which leave failed rows ticked; duplicate
 * and attach run their own loops and end in finishUntickingRun, which empties the selection. The
 * ticked selection lives in the container and is shared by all of them, and since the screen can
 * go away during an await, mounted() is asked again before further work on it.
 */
#include "finance/documents/BulkInvoiceActions.h"
#include "finance/documents/InvoiceAttachmentFlows.h"
#include "finance/logic/FinanceSharedTexts.h"

#include "core/runtime/FailureText.h"
#include "core/util/SofiaTime.h"
#include "core/runtime/AppErrors.h"
#include "core/util/PlateNumbers.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "documents/api/DocumentProviders.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "finance/documents/InvoiceAttachmentUpload.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/notes/NotesRepository.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <QDebug>

#include <algorithm>
#include <typeinfo>

// Every task is named before it is awaited: GCC 12 destroys the temporaries of an awaited full
// expression twice.

namespace quorvane {

// Ticked ids in a stable order: those on visible rows in row order, then the ones no visible row
// carries, sorted. With c, a, z and b ticked and rows b, a showing, the result is b, a, c, z.
QList<QString> tickedFinanceDocumentIds(ProviderContainer& container, const QList<Invoice>& visibleRows)
{
    QSet<QString> rest = container.read(financeDocumentSelectionProvider).ids();
    QList<QString> out;
    // The remove both tests and consumes the id, so an id that appears on two rows is listed once,
    // and what is left in the set afterwards is exactly the ticked ids without a row.
    for (const Invoice& row : visibleRows)
        if (row.id && rest.remove(*row.id))
            out.append(*row.id);
    QList<QString> unseen(rest.begin(), rest.end());
    std::sort(unseen.begin(), unseen.end());
    return out + unseen;
}

namespace {

using Tone = FinanceRowActionSurface::Tone;

// Needed even though the resolver skips ticked notes: with nothing ticked it hands back the
// visible rows unfiltered, notes among them.
QList<Invoice> keepInvoiceRows(const QList<Invoice>& rows)
{
    QList<Invoice> out;
    for (const Invoice& row : rows)
        if (!isNoteRow(row))
            out.append(row);
    return out;
}

// True when the run must stop. The ids offered to the dialogs are the ticked ones or, with nothing
// ticked, those of every visible row, which matches the fallback of
// resolveSelectedFinanceDocuments.
bool guardRefuses(ProviderContainer& container, const BulkActionSurface& surface, const QList<Invoice>& visible,
    const QString& operation)
{
    QList<QString> ids = tickedFinanceDocumentIds(container, visible);
    if (ids.isEmpty())
        for (const Invoice& row : visible)
            ids.append(row.id.value_or(QString()));
    return surface.dialogs->rejectNoteRows(ids, operation);
}

QString invoiceErrorLine(const Invoice& invoice, std::exception_ptr error)
{
    return u"Invoice "_qs + invoice.invoiceNumber + u": "_qs + failureText(error);
}

// The failed rows stay ticked, and so do those a cancellation left untouched; the rest is done.
void keepTicked(ProviderContainer& container, const QList<QString>& ids)
{
    // The whole selection is replaced, not reduced. A run without failures therefore leaves
    // nothing ticked, and a run over all visible rows with no tick at the start ends with just its
    // failed rows ticked.
    container.read(financeDocumentSelectionProvider).setSelection(QSet<QString>(ids.begin(), ids.end()));
}

// Shows nothing once the screen is gone. Any error brings up the result dialog instead of the
// success text; a cancelled run without errors still gets the success text, whose count holds just
// the invoices done, such as 2 of 5.
void reportRun(const BulkActionSurface& surface, const BulkRunOutcome& outcome, int total, const QString& success)
{
    if (!surface.screen.mounted())
        return;
    if (!outcome.errors.isEmpty()) {
        surface.dialogs->showResult({total, outcome.changed, int(outcome.errors.size()), outcome.errors});
        return;
    }
    showFinanceMessage(surface.screen, success, Tone::success);
}

// Brings lists and derived views up to date after invoices were added, removed or given new terms.
// The exists() checks keep this from touching providers that are not in use, and the repository
// cache is dropped before the list refresh is awaited so that cached rows do not outlive the
// change.
QCoro::Task<void> refreshAfterBulkChange(ProviderContainer& container)
{
    if (container.exists(invoiceRepositoryProvider))
        container.read(invoiceRepositoryProvider).invalidateCache();
    if (container.exists(financeDocumentListProvider)) {
        auto refreshing = container.read(financeDocumentListProvider).refresh(false);
        co_await std::move(refreshing);
    }
    container.invalidate(allFinanceDocumentsProvider);
    if (container.exists(invoiceListProvider))
        container.invalidate(invoiceListProvider);
    if (container.exists(invoiceCountProvider))
        container.invalidate(invoiceCountProvider);
    invalidateInvoicedWorkOrderViews(container);
    invalidateFinanceViews(container);
}

} // namespace

void invalidateInvoicedWorkOrderViews(ProviderContainer& container)
{
    refreshWorkOrderInvoiceLinks(container);
}

// Turns the selection into full records, read again one by one in the order of
// tickedFinanceDocumentIds. With nothing ticked the visible rows are returned as they are,
// whatever includeNotes says. A read that throws ends the whole call and reaches the caller; a
// record that is merely not found does not.
QCoro::Task<QList<Invoice>> resolveSelectedFinanceDocuments(ProviderContainer& container, QList<Invoice> visibleRows,
    bool includeNotes)
{
    const QList<QString> selected = tickedFinanceDocumentIds(container, visibleRows);
    if (selected.isEmpty())
        co_return visibleRows;
    // Rows by id, kept as the fallback for a record that the fresh read does not find.
    QHash<QString, Invoice> visible;
    for (const Invoice& row : visibleRows)
        if (row.id)
            visible.insert(*row.id, row);
    QList<Invoice> out;
    for (const QString& id : selected) {
        const FinanceDocumentTableType kind = financeDocumentKindFromId(id);
        if (kind != FinanceDocumentTableType::invoice && !includeNotes)
            continue;
        // Note ids carry a kind marker in front of the record id, 11 characters for a debit note
        // and 12 for a credit note, while an invoice id is used whole. These lengths must stay in
        // step with the ids that financeDocumentKindFromId recognises. An id with nothing after
        // its marker is skipped.
        const QString recordId = id.mid(kind == FinanceDocumentTableType::debitNote ? 11
                : kind == FinanceDocumentTableType::creditNote                      ? 12
                                                                                    : 0);
        if (recordId.isEmpty())
            continue;
        std::optional<Invoice> fresh;
        if (kind == FinanceDocumentTableType::creditNote) {
            auto reading = container.read(creditNotesRepositoryProvider).getById(recordId);
            if (const std::optional<CreditNote> note = co_await std::move(reading))
                fresh = creditNoteAsInvoiceView(*note);
        } else if (kind == FinanceDocumentTableType::debitNote) {
            auto reading = container.read(debitNotesRepositoryProvider).getById(recordId);
            if (const std::optional<DebitNote> note = co_await std::move(reading))
                fresh = debitNoteAsInvoiceView(*note);
        } else {
            auto reading = container.read(invoiceRepositoryProvider).fetchInvoiceWithLines(recordId);
            fresh = co_await std::move(reading);
        }
        // The lookup uses the full id, not the cut recordId, because the visible rows are keyed by
        // the full one. A ticked document that is neither found nor visible drops out without a
        // message, so the result can be shorter than the selection.
        if (!fresh && visible.contains(id))
            fresh = visible.value(id);
        if (fresh)
            out.append(*fresh);
    }
    co_return out;
}

namespace {

// The guard, then the targets resolved (notes left out); none when the run stops here (a failure
// is shown with `failedText`).
QCoro::Task<std::optional<QList<Invoice>>> invoiceTargets(ProviderContainer& container, const BulkActionSurface& surface,
    QList<Invoice> visibleRows, QString operation, TextPair failedText)
{
    if (guardRefuses(container, surface, visibleRows, operation))
        co_return std::nullopt;
    // The exception is kept and shown after the handler, which leaves a single failure exit:
    // message first, then nullopt. An empty list is a different answer from nullopt, meaning that
    // the guard passed but no invoice was found.
    std::exception_ptr failure;
    try {
        auto resolving = resolveSelectedFinanceDocuments(container, visibleRows);
        co_return keepInvoiceRows(co_await std::move(resolving));
    } catch (...) {
        failure = std::current_exception();
    }
    showFinanceMessage(surface.screen, failedText.pick(surface.screen.language) + failureText(failure), Tone::error);
    co_return std::nullopt;
}

// `step` for every target in turn; a failure is listed and its row stays ticked, a cancellation
// leaves the rest untouched and ticked.
QCoro::Task<BulkRunOutcome> forEachInvoice(ProviderContainer& container, QList<Invoice> targets,
    std::function<QCoro::Task<void>(const Invoice&)> step, std::function<bool()> cancelled)
{
    BulkRunOutcome outcome;
    QList<QString> keep;
    // Strictly sequential: the next step starts when the previous one has finished. `targets` and
    // `step` are held by value in this coroutine's frame, so they outlive every suspended step.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Invoice& invoice = targets[i];
        // Asked just before a step, so a step already running is always finished. An empty
        // `cancelled` means the run cannot be stopped. If the stop is seen at index 2 of 5
        // targets, rows 2, 3 and 4 are kept ticked in addition to any that failed before.
        if (cancelled && cancelled()) {
            outcome.cancelled = true;
            for (qsizetype j = i; j < targets.size(); ++j)
                keep.append(targets[j].id.value_or(QString()));
            break;
        }
        std::exception_ptr error;
        try {
            auto running = step(invoice);
            co_await std::move(running);
            ++outcome.changed;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            outcome.errors.append(invoiceErrorLine(invoice, error));
            keep.append(invoice.id.value_or(QString()));
        }
    }
    // Runs after a cancellation too, and before the caller reports, so the selection is already
    // right when the result appears.
    keepTicked(container, keep);
    co_return outcome;
}

} // namespace

// The profile and the company details are settled once for the whole batch before the progress
// dialog opens, so a missing profile ends the run before any PDF is written. An early exit leaves
// the selection as it was.
QCoro::Task<BulkRunOutcome> bulkExportInvoicePdfs(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows, InvoiceExportContext context)
{
    const Language language = surface.screen.language;
    const TextPair failed{"Failed to export PDFs: ", "Грешка при експорт на PDF: "};
    auto resolving = invoiceTargets(container, surface, visibleRows, u"Bulk PDF export"_qs, failed);
    const std::optional<QList<Invoice>> targets = co_await std::move(resolving);
    if (!targets || targets->isEmpty())
        co_return BulkRunOutcome{};
    std::optional<CompanyProfile> profile;
    std::exception_ptr failure;
    try {
        auto loading = context.loadProfile();
        profile = co_await std::move(loading);
        if (!surface.screen.mounted())
            co_return BulkRunOutcome{};
        // Thrown into the handler just below so that a missing profile and a failed load end in
        // the same message.
        if (!profile)
            throw StateError(financeSharedTexts::companyProfileNotFound.pick(language));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        showFinanceMessage(surface.screen, failed.pick(language) + failureText(failure), Tone::error);
        co_return BulkRunOutcome{};
    }
    // One entry per target, so that a single check covers the counterparties of the entire batch
    // instead of interrupting the loop for each invoice.
    QList<DocumentCounterparty> counterparties;
    for (const Invoice& invoice : *targets)
        counterparties.append(documentCounterparty(invoice));
    auto checking = ensureCompanyDetailsComplete(profile, context.companyDetails, counterparties);
    if (!co_await std::move(checking) || !surface.screen.mounted())
        co_return BulkRunOutcome{};

    const QString progressText = language == Language::english ? u"Generating %1 PDF(s)..."_qs.arg(targets->size())
                                                               : u"Генериране на %1 PDF..."_qs.arg(targets->size());
    BulkProgressHandle progress = surface.dialogs->showProgress(progressText);
    // Opens a written file only if its path passes isOpenableExportFile and the screen supplies an
    // opener; otherwise the PDF is still written and simply not opened. The captured surface is
    // this coroutine's own copy, which lives until the run has been awaited.
    const std::function<void(QString)> open = [&surface](QString path) {
        if (isOpenableExportFile(path) && surface.screen.openFile)
            surface.screen.openFile(path);
    };
    // Captures by reference, including the profile already checked for presence, which holds
    // because forEachInvoice is awaited to its end before this function returns.
    const std::function<QCoro::Task<void>(const Invoice&)> step = [&](const Invoice& invoice) -> QCoro::Task<void> {
        auto writing = writeAndOpenInvoicePdf(context.pdf, invoice, *profile, context.folder, open);
        co_await std::move(writing);
    };
    auto running = forEachInvoice(container, *targets, step, progress.cancelled);
    const BulkRunOutcome outcome = co_await std::move(running);
    progress.close();
    reportRun(surface, outcome, int(targets->size()),
        language == Language::english ? u"Exported %1 PDF(s) successfully"_qs.arg(outcome.changed)
                                      : u"Експортирани %1 PDF успешно"_qs.arg(outcome.changed));
    co_return outcome;
}

// Nothing is deleted before the user confirms the resolved count, which can be lower than the
// number of ticks when some records were not found. The run has no progress dialog and cannot be
// cancelled once confirmed.
QCoro::Task<BulkRunOutcome> bulkDeleteInvoices(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows)
{
    const Language language = surface.screen.language;
    auto resolving = invoiceTargets(container, surface, visibleRows, u"Bulk delete"_qs, financeSharedTexts::failedToDeleteInvoices);
    const std::optional<QList<Invoice>> targets = co_await std::move(resolving);
    if (!targets || targets->isEmpty())
        co_return BulkRunOutcome{};
    auto confirming = surface.dialogs->confirmDelete(int(targets->size()));
    if (!co_await std::move(confirming))
        co_return BulkRunOutcome{};
    InvoiceRepository& repository = container.read(invoiceRepositoryProvider);
    const std::function<QCoro::Task<void>(const Invoice&)> step = [&](const Invoice& invoice) -> QCoro::Task<void> {
        auto deleting = repository.deleteInvoice(invoice.id.value_or(QString()));
        co_await std::move(deleting);
        // Reached only when the deletion did not throw, so a refused invoice stays in the lists
        // while a deleted one leaves them before the next deletion begins.
        removeInvoiceFromLists(container, invoice.id.value_or(QString()));
    };
    auto running = forEachInvoice(container, *targets, step, {});
    const BulkRunOutcome outcome = co_await std::move(running);
    // Deleted invoices must leave the list even when others failed.
    if (outcome.changed > 0) {
        auto refreshing = refreshAfterBulkChange(container);
        co_await std::move(refreshing);
    }
    reportRun(surface, outcome, int(targets->size()),
        language == Language::english ? u"Deleted %1 invoice(s)"_qs.arg(outcome.changed)
                                      : u"Изтрити %1 фактура(и)"_qs.arg(outcome.changed));
    co_return outcome;
}

// Resolves the targets like the other runs, then hands each one to the shared actions controller,
// so a bulk change goes through setStatus for every invoice. It cannot be cancelled.
QCoro::Task<BulkRunOutcome> bulkUpdateInvoiceStatus(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows, InvoiceStatus status)
{
    const Language language = surface.screen.language;
    auto resolving = invoiceTargets(container, surface, visibleRows, u"Bulk status updates"_qs, kFailedToUpdateInvoices);
    const std::optional<QList<Invoice>> targets = co_await std::move(resolving);
    if (!targets)
        co_return BulkRunOutcome{};
    InvoiceActionsController& actions = container.read(invoiceActionsProvider);
    // Each row changes at once and is put back when the backend refuses it.
    const std::function<QCoro::Task<void>(const Invoice&)> step = [&](const Invoice& invoice) -> QCoro::Task<void> {
        auto changing = actions.setStatus(invoice, status);
        co_await std::move(changing);
    };
    auto running = forEachInvoice(container, *targets, step, {});
    const BulkRunOutcome outcome = co_await std::move(running);
    const QString label = invoiceStatusLabel(status, language);
    reportRun(surface, outcome, int(targets->size()),
        language == Language::english ? u"Updated %1 invoice(s) to %2"_qs.arg(outcome.changed).arg(label)
                                      : u"Обновени %1 фактура(и) към %2"_qs.arg(outcome.changed).arg(label));
    co_return outcome;
}

namespace {

// The ticked ids that belong to invoices, as a set for lookups; `ordered`, when not null, also
// receives them in display order. Unlike the resolver it does not fall back to all visible rows,
// so duplicate and attach do nothing when no invoice is ticked.
QSet<QString> tickedInvoiceIds(ProviderContainer& container, const QList<Invoice>& visibleRows, QList<QString>* ordered)
{
    QSet<QString> out;
    for (const QString& id : tickedFinanceDocumentIds(container, visibleRows))
        if (financeDocumentKindFromId(id) == FinanceDocumentTableType::invoice && !id.isEmpty()) {
            out.insert(id);
            if (ordered)
                ordered->append(id);
        }
    return out;
}

// Today by the container's clock, taken as a calendar day in Sofia and not in the time zone of the
// device.
QDate localToday(ProviderContainer& container)
{
    return sofiaCalendarDay(container.clock().now());
}

// The end of a run that unticks everything: the progress closed, an escaped failure passed on,
// then (still shown) the lists read again when something changed and the selection emptied.
// False when the screen went.
QCoro::Task<bool> finishUntickingRun(ProviderContainer& container, const BulkActionSurface& surface,
    BulkProgressHandle progress, std::exception_ptr escaped, bool changed)
{
    // Closed before the rethrow, otherwise an escaped failure would leave the progress dialog
    // open. The rethrow also comes before the clearing, so after such a failure the ticks are
    // still there.
    progress.close();
    if (escaped)
        std::rethrow_exception(escaped);
    if (!surface.screen.mounted())
        co_return false;
    if (changed) {
        auto refreshing = refreshAfterBulkChange(container);
        co_await std::move(refreshing);
    }
    container.read(financeDocumentSelectionProvider).clear();
    co_return true;
}

} // namespace

// The plates offered when duplicating, sorted. Trucks are loaded only when none are held yet.
// Vehicles that are not trucks and blank plates are left out.
QCoro::Task<QList<QString>> duplicateTruckPlateChoices(ProviderContainer& container)
{
    TrucksNotifier& trucks = container.read(trucksNotifierProvider);
    if (trucks.trucks().isEmpty()) {
        auto reloading = trucks.reload();
        co_await std::move(reloading);
    }
    QHash<QString, QString> byKey;
    for (const Truck& truck : trucks.trucks()) {
        const QString plate = truck.plateNumber.trimmed();
        if (!isTruck(truck) || plate.isEmpty())
            continue;
        const QString key = normalizePlateNumber(plate);
        // Plates that normalise to the same key become one choice, in upper case and in the
        // spelling of the first truck met.
        if (!byKey.contains(key))
            byKey.insert(key, plate.toUpper());
    }
    // A QHash has no defined order, so the sort is what gives the user the same list each time.
    QList<QString> out = byKey.values();
    std::sort(out.begin(), out.end());
    co_return out;
}

// Copies each ticked invoice, in display order, with one set of options for all. Afterwards it
// unticks everything, failed rows included, and then offers the new invoices to the service
// reminder reset, which therefore sees only copies that were really created.
QCoro::Task<BulkRunOutcome> bulkDuplicateInvoices(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows)
{
    const Language language = surface.screen.language;
    if (guardRefuses(container, surface, visibleRows, u"Bulk duplicate"_qs))
        co_return BulkRunOutcome{};
    QList<QString> ids;
    tickedInvoiceIds(container, visibleRows, &ids);
    if (ids.isEmpty())
        co_return BulkRunOutcome{};
    auto listing = duplicateTruckPlateChoices(container);
    const QList<QString> plates = co_await std::move(listing);
    if (!surface.screen.mounted())
        co_return BulkRunOutcome{};
    auto asking = surface.dialogs->chooseDuplicateOptions(plates, int(ids.size()));
    const std::optional<DuplicateInvoiceOptions> options = co_await std::move(asking);
    if (!options)
        co_return BulkRunOutcome{};

    BulkProgressHandle progress = surface.dialogs->showProgress(language == Language::english
            ? u"Duplicating %1 invoice(s)..."_qs.arg(ids.size())
            : u"Дублиране на %1 фактура(и)..."_qs.arg(ids.size()));
    InvoiceRepository& repository = container.read(invoiceRepositoryProvider);
    BulkRunOutcome outcome;
    QList<Invoice> created;
    std::exception_ptr escaped;
    try {
        for (const QString& id : ids) {
            if (progress.cancelled()) {
                outcome.cancelled = true;
                break;
            }
            // This read stands outside the inner try: if it throws, the loop ends and the failure
            // is passed on by finishUntickingRun. An invoice that is not found, or a copy that
            // fails, is only listed and the loop goes on.
            auto reading = repository.fetchInvoiceWithLines(id);
            const std::optional<Invoice> invoice = co_await std::move(reading);
            if (!invoice) {
                outcome.errors.append(u"Invoice "_qs + id + u": not found"_qs);
                continue;
            }
            std::exception_ptr error;
            try {
                auto copying = duplicateInvoice(repository, *invoice, *options);
                created.append(co_await std::move(copying));
                ++outcome.changed;
            } catch (...) {
                error = std::current_exception();
            }
            if (error)
                outcome.errors.append(invoiceErrorLine(*invoice, error));
        }
    } catch (...) {
        escaped = std::current_exception();
    }
    auto finishing = finishUntickingRun(container, surface, progress, escaped, !created.isEmpty());
    if (!co_await std::move(finishing))
        co_return outcome;
    if (!created.isEmpty() && surface.screen.mounted()) {
        auto resetting = surface.dialogs->resetFullServiceReminders(created);
        co_await std::move(resetting);
        if (!surface.screen.mounted())
            co_return outcome;
    }
    reportRun(surface, outcome, int(ids.size()),
        language == Language::english ? u"Duplicated %1 invoice(s) successfully"_qs.arg(outcome.changed)
                                      : u"Дублирани %1 фактура(и) успешно"_qs.arg(outcome.changed));
    co_return outcome;
}

// Sets the start to the picked date, or to today when today was chosen or no date came with the
// choice. The keepExisting choice is not recognised here and would also write a date, so the
// caller must filter it out first.
QCoro::Task<Invoice> applyAttachmentPaymentTermStart(ProviderContainer& container, PaymentTermStartChoice choice,
    Invoice invoice)
{
    const QDate start = choice.choice == InvoiceAttachmentPaymentTermOverrideChoice::today || !choice.pickedDate
        ? localToday(container)
        : *choice.pickedDate;
    auto writing = container.read(invoiceRepositoryProvider).setPaymentTermStart(std::move(invoice), start);
    co_return co_await std::move(writing);
}

// Reads the invoice again by id, so the marking works on its state after the upload and any new
// payment term, not on the row held from before. Returns nullopt when the invoice no longer
// exists.
QCoro::Task<std::optional<Invoice>> markIncomingInvoiceReceivedAfterAttachment(ProviderContainer& container,
    QString invoiceId)
{
    auto reading = container.read(invoiceRepositoryProvider).fetchInvoiceWithLines(invoiceId);
    const std::optional<Invoice> invoice = co_await std::move(reading);
    if (!invoice)
        co_return std::nullopt;
    auto marking = container.read(workOrderAttachmentFinanceServiceProvider).markReceivedAndRefresh(*invoice, std::nullopt);
    co_return co_await std::move(marking);
}

// Gives the same picked files and label to every ticked invoice. The files and the payment term
// choice are both asked before the first upload, and dismissing either question ends the run with
// nothing changed.
QCoro::Task<BulkRunOutcome> bulkAttachFilesToInvoices(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows)
{
    const Language language = surface.screen.language;
    if (guardRefuses(container, surface, visibleRows, u"Bulk attachment upload"_qs))
        co_return BulkRunOutcome{};
    const QSet<QString> ticked = tickedInvoiceIds(container, visibleRows, nullptr);
    if (ticked.isEmpty())
        co_return BulkRunOutcome{};
    InvoiceRepository& repository = container.read(invoiceRepositoryProvider);
    auto listing = repository.getInvoices();
    const QList<Invoice> all = co_await std::move(listing);
    // Targets follow the order of the repository's list, not of the screen, and a ticked id that
    // the list does not hold falls out here.
    QList<Invoice> targets;
    for (const Invoice& invoice : all)
        if (invoice.id && ticked.contains(*invoice.id))
            targets.append(invoice);
    if (targets.isEmpty() || !surface.screen.mounted())
        co_return BulkRunOutcome{};
    auto picking = surface.dialogs->pickAttachments();
    const std::optional<PickedInvoiceAttachments> picked = co_await std::move(picking);
    if (!picked || picked->files.isEmpty() || !surface.screen.mounted())
        co_return BulkRunOutcome{};
    auto choosing = surface.dialogs->choosePaymentTermOverride();
    const std::optional<PaymentTermStartChoice> terms = co_await std::move(choosing);
    if (!terms || !surface.screen.mounted())
        co_return BulkRunOutcome{};

    const QString files = QString::number(picked->files.size());
    const QString count = QString::number(targets.size());
    BulkProgressHandle progress = surface.dialogs->showProgress(language == Language::english
            ? u"Attaching "_qs + files + u" file(s) to "_qs + count + u" selected invoices..."_qs
            : u"Прикачване на "_qs + files + u" файл(а) към "_qs + count + u" избрани фактури..."_qs);
    InvoiceCustomAttachmentService& attachments = container.read(invoiceCustomAttachmentServiceProvider);
    // The guard that applyAttachmentPaymentTermStart relies on: with keepExisting it is never
    // called.
    const bool restartTerms = terms->choice != InvoiceAttachmentPaymentTermOverrideChoice::keepExisting;
    BulkRunOutcome outcome;
    bool termsChanged = false;
    std::exception_ptr escaped;
    try {
        for (const Invoice& invoice : targets) {
            if (progress.cancelled()) {
                outcome.cancelled = true;
                break;
            }
            const QString id = invoice.id.value_or(QString());
            if (id.isEmpty()) {
                outcome.errors.append(u"Invoice "_qs + invoice.invoiceNumber + u": Missing record id"_qs);
                continue;
            }
            std::exception_ptr error;
            try {
                // The upload comes first, so a payment term is restarted only for an invoice whose
                // files went up. A failure in either step lists the invoice and skips marking it
                // received.
                auto uploading = uploadInvoiceCustomAttachments(attachments, picked->files, id, picked->label);
                co_await std::move(uploading);
                if (restartTerms) {
                    auto restarting = applyAttachmentPaymentTermStart(container, *terms, invoice);
                    co_await std::move(restarting);
                    // Tells finishUntickingRun to read the lists again. Uploads alone do not set
                    // it; for them the invoice's own attachment provider is invalidated below.
                    termsChanged = true;
                }
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                outcome.errors.append(invoiceErrorLine(invoice, error));
                continue;
            }
            container.invalidate(invoiceCustomAttachmentsProvider(id));
            // The files are stored; whether an incoming invoice also became received is no
            // part of the attachment's success.
            try {
                auto marking = markIncomingInvoiceReceivedAfterAttachment(container, id);
                co_await std::move(marking);
            } catch (const std::exception& failure) {
                qWarning().noquote()
                    << u"Marking an invoice received after attaching failed (%1)."_qs.arg(QString::fromLatin1(typeid(failure).name()));
            }
            ++outcome.changed;
        }
    } catch (...) {
        escaped = std::current_exception();
    }
    auto finishing = finishUntickingRun(container, surface, progress, escaped, termsChanged);
    if (!co_await std::move(finishing))
        co_return outcome;
    if (!outcome.errors.isEmpty()) {
        // The third number is everything not changed, so it includes invoices a stop left
        // untouched. With 5 targets, 2 done, 1 failed and then a stop, it is 3, while the error
        // list holds one line.
        surface.dialogs->showResult({int(targets.size()), outcome.changed, int(targets.size()) - outcome.changed, outcome.errors});
        co_return outcome;
    }
    showFinanceMessage(surface.screen,
        language == Language::english ? u"Attached files to %1 selected invoices"_qs.arg(outcome.changed)
                                      : u"Файловете са прикачени към %1 избрани фактури"_qs.arg(outcome.changed),
        Tone::success);
    co_return outcome;
}

// --- duplicates ---

QString newDuplicateReference()
{
    // Id128 gives 32 hex digits without braces or dashes. The first 12 lie ahead of the UUID's
    // version digit, so they are all random, and the reference is 17 characters long with its
    // prefix.
    return u"COPY-"_qs + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

// Swaps the old plate for the new one inside free text, leaving everything else as typed. Plates
// are compared in normalised form, so differences that normalizePlateNumber removes do not prevent
// a match. The text comes back unchanged when it, the old plate's key or the new plate is empty.
QString replacePlateInLineDescription(const QString& description, const QString& newPlate, const QString& oldPlate)
{
    const QString target = normalizePlateNumber(oldPlate);
    const QString replacement = newPlate.trimmed();
    if (description.isEmpty() || target.isEmpty() || replacement.isEmpty())
        return description;
    // One to three letters, three to six digits and up to three more letters, with an optional
    // space, dash or dot between the groups; the letters are Latin ones and their Cyrillic
    // lookalikes. The boundary before the plate is consumed by the match, which is why the code
    // below works with group 1 and not the whole match. The boundary after it is only looked at,
    // so one space can separate two plates and both are found.
    static const QRegularExpression plate(
        u"(?:^|[^A-Za-zА-Яа-я0-9])([ABCEHKMOPTXYАаВвСсЕеНнКкМмОоРрТтХхУу]{1,3}[\\s\\-.]?\\d{3,6}[\\s\\-.]?"
        "[ABCEHKMOPTXYАаВвСсЕеНнКкМмОоРрТтХхУу]{0,3})(?=$|[^A-Za-zА-Яа-я0-9])"_qs,
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = plate.globalMatch(description);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Another vehicle's plate is passed over without moving `copied`, so its text is carried
        // along with the next piece or the tail.
        if (normalizePlateNumber(m.captured(1)) != target)
            continue;
        // In "Oil for CB1234AB, filter" group 1 spans 8 to 16. The first 8 characters and the new
        // plate are appended, `copied` becomes 16, and the final mid(16) adds ", filter".
        out += description.mid(copied, m.capturedStart(1) - copied) + replacement;
        copied = m.capturedEnd(1);
    }
    return out + description.mid(copied);
}

// Builds the copy without storing it. Whatever ties the source to its own record is cleared: ids,
// number, timestamps, file link and payment term start. The number stays empty here because
// duplicateInvoice sets one for each attempt.
Invoice buildInvoiceDuplicateCopy(const Invoice& invoice, const DuplicateInvoiceOptions& options)
{
    Invoice copy = invoice;
    copy.id.reset();
    copy.invoiceNumber.clear();
    copy.paymentTermStartDate.reset();
    copy.createdAt.reset();
    copy.updatedAt.reset();
    copy.fileUrl.reset();
    // Both dates are stored as midnight UTC of the chosen day, so the device's time zone cannot
    // shift them to a neighbouring day.
    copy.issueDate = Instant::fromDateTime(options.issueDate.startOfDay(Qt::UTC));
    copy.dueDate = Instant::fromDateTime(options.dueDate.startOfDay(Qt::UTC));
    // A copy does not inherit the source's status: credit payment starts as received, any other
    // type as draft.
    copy.status = invoice.paymentType == PaymentType::credit ? InvoiceStatus::received : InvoiceStatus::draft;
    for (InvoiceLineItem& line : copy.items) {
        line.id.reset();
        if (!options.truckPlate)
            continue;
        // Read before the overwrite on the next line, since the description can only be corrected
        // while the old plate is known. A line that had no vehicle gets the new plate but keeps
        // its description.
        const QString oldVehicle = line.vehicle.value_or(QString()).trimmed();
        line.vehicle = *options.truckPlate;
        // The identity belongs to the previous vehicle and would contradict the new plate.
        line.vehicleIdentityId.reset();
        if (!oldVehicle.isEmpty())
            line.description = replacePlateInLineDescription(line.description, *options.truckPlate, oldVehicle);
    }
    return copy;
}

// Stores the copy under a random reference, trying up to three times. Only a number that is
// already taken leads to another attempt; any other failure leaves at once, and a third clash is
// passed to the caller.
QCoro::Task<Invoice> duplicateInvoice(InvoiceRepository& repository, Invoice invoice, DuplicateInvoiceOptions options)
{
    Invoice copy = buildInvoiceDuplicateCopy(invoice, options);
    for (int attempt = 1;; ++attempt) {
        // Drawn anew inside the loop, because repeating the insert with the same reference would
        // clash again.
        copy.invoiceNumber = newDuplicateReference();
        try {
            auto creating = repository.insertWithNumberCheck(copy, false, std::nullopt);
            co_return co_await std::move(creating);
        } catch (const DuplicateInvoiceNumberException&) {
            if (attempt >= 3)
                throw;
        }
    }
}

} // namespace quorvane
