/*
 * Takes the invoice form held by the editor's controller through a series of checks, composes an
 * Invoice from it and hands that to InvoiceService for writing. A full save goes from the import's
 * review marks through the checks to the write, and the free functions at the end also offer
 * single stages of it to other callers. The form is shared with the editor and read live across
 * waits, so the active check is repeated between steps. Once the write has succeeded the invoice
 * is kept, and later failures only add lines to the closing message.
 */
#include "finance/editor/InvoiceSaveFlow.h"

#include "core/auth/CompanySessionScope.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/shell/CommonTexts.h"
#include "core/util/NumberText.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/TripInvoiceDraftBuilder.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

namespace saveTexts {
constexpr TextPair unreadableDates{"Choose the unreadable issue or due date from the original document before saving.",
    "Преди запазване изберете неразчетената дата на издаване или падеж от оригиналния документ."};
constexpr TextPair checkFailed{
    "Could not verify whether the selected work orders are already invoiced. Try again before saving.",
    "Не може да се провери дали избраните заявки вече са фактурирани. Опитайте отново преди запазване."};
constexpr TextPair saving{"Saving invoice...", "Запазване на фактурата..."};
// The run appends the failure's own text, so the text ends in a colon and a space; the two
// work-order texts below are built the same way.
constexpr TextPair errorSaving{"Error saving invoice: ", "Грешка при запазване на фактура: "};
constexpr TextPair workOrdersCompleted{"Linked work orders marked as completed, with their stops: ",
    "Свързани заявки, отбелязани като завършени заедно със спирките им: "};
constexpr TextPair workOrdersNotCompleted{"The linked work orders could not be marked completed: ",
    "Свързаните заявки не можаха да бъдат отбелязани като изпълнени: "};
} // namespace saveTexts

// Turns an empty field into none, so the invoice carries an absent value instead of an empty
// string. Nothing is trimmed here.
std::optional<QString> typedOrNone(const InvoiceEditorText& text)
{
    const QString value = text.text();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString savedText(Language language, const QString& number)
{
    return language == Language::english ? u"Invoice "_s + number + u" saved successfully"_s
                                         : u"Фактурата "_s + number + u" е запазена успешно"_s;
}

// One run over one form, holding references only, so the controller, repository, service and
// surface must outlive every wait inside it. The surface is taken apart into its four base
// classes, which lets each step name the part it talks to.
class SaveRun {
public:
    SaveRun(InvoiceEditorController& controller, InvoiceRepository& repository, InvoiceService& service,
        InvoiceSaveSurface& surface)
        : m_controller(controller), m_fields(controller.fields()), m_repository(repository), m_service(service),
          m_shown(surface), m_questions(surface), m_terms(surface), m_aftermath(surface), m_language(surface.language())
    {
    }

    QCoro::Task<std::optional<Invoice>> run()
    {
        // An import under review: its unreadable dates and its number come first.
        if (!sourceDocumentReady())
            co_return std::nullopt;
        std::optional<Invoice> saved;
        std::exception_ptr failure;
        // A throw from the checks and one from the write end the same way: a single message with
        // the failure's text, and none for the caller. A check that merely said no has already
        // shown its own message and passes through as an empty result.
        try {
            QCoro::Task<std::optional<Invoice>> chain = checksThenPersist();
            saved = co_await chain;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            show(saveTexts::errorSaving.pick(m_language) + failureText(failure), true);
            co_return std::nullopt;
        }
        co_return saved;
    }

    bool mounted() const { return m_shown.mounted(); }
    void show(const QString& text, bool error) const
    {
        // After the editor has gone the message is dropped without an error, and the run itself
        // carries on.
        if (mounted())
            m_shown.showMessage(text, error);
    }
    void checkStillActive() const { m_shown.checkStillActive(); }

    // The review marks of an import and its number, asked before anything else.
    bool sourceDocumentReady() const
    {
        // Only an editor with a source document is held back here. The dates come before the
        // number, so an import lacking both shows the date message first.
        if (!m_fields.hasSourceDocument)
            return true;
        if (!m_fields.fieldsToReview.isEmpty()) {
            show(saveTexts::unreadableDates.pick(m_language), true);
            return false;
        }
        // A number of spaces only counts as missing.
        if (m_fields.invoiceNumber.text().trimmed().isEmpty()) {
            show(commonTexts::invoiceNumberIsRequired.pick(m_language), true);
            return false;
        }
        return true;
    }

    // The checks before a write; false when one stopped it (its message shown). Generate PDF
    // also refuses lines a document cannot carry, and leaves the payment-term start alone.
    QCoro::Task<bool> checks(InvoiceWriteKind kind)
    {
        // The order matters: checks on the form alone come first, then the number lookup, then the
        // questions, so the user is not asked anything about an invoice that would be refused
        // anyway.
        checkStillActive();
        if (m_fields.clientName.text().trimmed().isEmpty()) {
            show(commonTexts::clientNameIsRequired.pick(m_language), true);
            co_return false;
        }
        const std::optional<Invoice>& stored = m_controller.savedInvoice();
        // The id is read only when the controller says the invoice is saved, which guards the
        // access to the optional behind it. It is copied because later steps use it after waits:
        // the number check and the invoice-link lookup both receive it.
        const std::optional<QString> storedId = m_controller.isSaved() ? stored->id : std::nullopt;
        // This looks at the pending document itself, and only for a first save: once there is a
        // stored id, or for a PDF, an empty number passes this point.
        if (kind == InvoiceWriteKind::save && m_terms.pendingSourceDocument() && !storedId
            && m_fields.invoiceNumber.text().trimmed().isEmpty()) {
            show(commonTexts::invoiceNumberIsRequired.pick(m_language), true);
            co_return false;
        }
        // A document without a real line is refused before a number of the shared sequence is drawn.
        if (std::all_of(m_fields.lineItems.cbegin(), m_fields.lineItems.cend(), TripInvoiceDraftBuilder::isReplaceableBlankLine)) {
            show(commonTexts::invoiceMustContainAtLeast.pick(m_language), true);
            co_return false;
        }

        // An empty result skips the duplicate check, as there is no number to compare yet.
        const QString number = m_fields.invoiceNumberForSave(storedId.has_value());
        if (!number.isEmpty()) {
            // For a credit invoice the other party's EIK, name and VAT number go into the lookup
            // along with the number; for the other payment type all three are none.
            const bool incoming = m_fields.paymentType == PaymentType::credit;
            QCoro::Task<std::optional<QString>> checking = m_repository.checkNumberAvailable(number,
                incoming ? typedOrNone(m_fields.clientEik) : std::nullopt,
                incoming ? typedOrNone(m_fields.clientName) : std::nullopt,
                incoming ? typedOrNone(m_fields.clientVatNumber) : std::nullopt, storedId, m_fields.paymentType,
                m_language == Language::bulgarian ? u"bg"_s : u"en"_s);
            // A value here is the refusal text, already in the language passed above; none means
            // the number can be used.
            if (const std::optional<QString> taken = co_await checking) {
                show(*taken, true);
                co_return false;
            }
        }

        // Thrown instead of shown, so the caller of the checks decides how the text reaches the
        // user. It comes before the questions below, which would be pointless for a document that
        // cannot be made.
        if (kind == InvoiceWriteKind::pdf) {
            if (const std::optional<QString> problem = invoiceLinePdfProblem(m_fields.lineItems))
                throw StateError(*problem);
        }

        const QList<WorkOrderAmountMismatch> mismatches = findWorkOrderAmountMismatches(
            m_fields.lineItems, m_fields.paymentType, m_fields.selectedTrips, m_fields.selectedCurrency);
        if (!mismatches.isEmpty()) {
            // With the editor gone nobody can answer, so the run stops instead of taking silence
            // for consent.
            if (!mounted())
                co_return false;
            QCoro::Task<bool> asking = m_questions.confirmPriceDifference(mismatches, m_fields.selectedCurrency);
            if (!co_await asking)
                co_return false;
        }

        // The two branches exclude each other. A debit invoice gets the already-invoiced check for
        // a save and a PDF alike; otherwise the payment-term question is asked, but only on a save
        // whose form has no start date yet. A credit PDF therefore gets neither.
        if (m_fields.paymentType == PaymentType::debit) {
            QCoro::Task<bool> invoiced = alreadyInvoicedPasses(storedId);
            if (!co_await invoiced)
                co_return false;
        } else if (kind == InvoiceWriteKind::save && !m_fields.paymentTermStartDate) {
            QCoro::Task<bool> term = paymentTermStartPasses();
            if (!co_await term)
                co_return false;
        }
        co_return true;
    }

    QCoro::Task<std::optional<Invoice>> checksThenPersist()
    {
        QCoro::Task<bool> checking = checks(InvoiceWriteKind::save);
        if (!co_await checking)
            co_return std::nullopt;
        // The checks may have waited on the user for a long time, so the session is tested once
        // more right before the write begins.
        checkStillActive();
        QCoro::Task<std::optional<Invoice>> persisting = persist();
        co_return co_await persisting;
    }

    // Keeps the order of the selected trips and drops empty and repeated ids: trips with ids A, B,
    // an empty one and A again give A, B. The set answers whether an id was seen, the list holds
    // the order.
    QList<QString> linkedTripIds() const
    {
        QList<QString> ids;
        QSet<QString> seen;
        for (const Trip& trip : m_fields.selectedTrips) {
            if (!trip.id.isEmpty() && !seen.contains(trip.id)) {
                seen.insert(trip.id);
                ids.append(trip.id);
            }
        }
        return ids;
    }

    // True lets the run go on: no linked trips, no invoice links found, or the user chose to
    // continue.
    QCoro::Task<bool> alreadyInvoicedPasses(std::optional<QString> storedId)
    {
        const QList<QString> ids = linkedTripIds();
        if (ids.isEmpty())
            co_return true;
        QList<TripInvoiceLink> links;
        try {
            QCoro::Task<QList<TripInvoiceLink>> reading = m_repository.fetchTripInvoiceLinks(storedId, ids);
            links = co_await reading;
        } catch (const SessionScopeChangedError&) {
            // A changed session must not be reported as a failed lookup, so it passes on to the
            // caller. This handler has to stand before the catch-all to be reached.
            throw;
        } catch (...) {
            // A lookup that failed proves nothing about the work orders, so the run stops instead
            // of treating them as not yet invoiced.
            show(saveTexts::checkFailed.pick(m_language), true);
            co_return false;
        }
        if (links.isEmpty())
            co_return true;
        if (!mounted())
            co_return false;
        // Maps trip ids to their readable numbers for the question. Trips without a number are
        // left out, so the question must cope with an id that is not in the map.
        QHash<QString, QString> numbers;
        for (const Trip& trip : m_fields.selectedTrips) {
            if (!trip.tripNumber.isEmpty())
                numbers.insert(trip.id, trip.tripNumber);
        }
        QCoro::Task<std::optional<bool>> asking = m_questions.confirmAlreadyInvoiced(links, numbers);
        // A dismissed question has no value and counts as a refusal.
        co_return (co_await asking).value_or(false);
    }

    // Offers a start for the payment term based on the work orders' newest attachment. It passes
    // untouched when there are no linked trips, the company setting is off or no attachment time
    // is found.
    QCoro::Task<bool> paymentTermStartPasses()
    {
        const QList<QString> ids = linkedTripIds();
        if (ids.isEmpty())
            co_return true;
        QCoro::Task<std::optional<bool>> enabling = m_terms.attachmentPaymentTermsEnabled();
        const std::optional<bool> enabled = co_await enabling;
        // None and false differ here: none means the setting could not be read and stops the run,
        // while false means the feature is off and lets it go on without a question.
        if (!enabled)
            co_return false;
        checkStillActive();
        if (!*enabled)
            co_return true;
        QCoro::Task<std::optional<Instant>> reading = m_terms.newestWorkOrderAttachment(ids);
        const std::optional<Instant> newest = co_await reading;
        checkStillActive();
        if (!newest)
            co_return true;
        // The day depends on the editor's zone: an upload at 22:30 UTC proposes the following day
        // where clocks are two hours ahead.
        const QDate proposed = m_shown.localDate(*newest);
        if (!mounted())
            co_return false;
        QCoro::Task<std::optional<PaymentTermStartChoice>> asking = m_questions.choosePaymentTermStart(proposed);
        const std::optional<PaymentTermStartChoice> answer = co_await asking;
        if (!answer)
            co_return false;
        checkStillActive();
        std::optional<QDate> start;
        // Keeping the existing term passes without touching the form. The choice named today takes
        // the proposed day, which comes from the attachment and not from the current date.
        switch (answer->choice) {
        case InvoiceAttachmentPaymentTermOverrideChoice::keepExisting:
            co_return true;
        case InvoiceAttachmentPaymentTermOverrideChoice::today:
            start = proposed;
            break;
        case InvoiceAttachmentPaymentTermOverrideChoice::changeDate:
            start = answer->pickedDate;
            break;
        }
        // Reached without a day when a changed date was chosen but none was picked; the run then
        // stops and the form's dates stay as they were.
        if (!start)
            co_return false;
        // The start is a day of the company's calendar at the issue date's wall time there, so the
        // due date counts whole days from it.
        m_fields.paymentTermStartDate = onCompanyDay(m_fields.issueDate, *start);
        // Must follow the assignment of the start and precede persist(), because composing the
        // invoice copies both the start and the due date from the form.
        m_fields.applyPaymentTermDueDate();
        co_return true;
    }

    // Composes and writes the invoice, then tells the application about it. Only a failure up to
    // the end of the write leaves this method as an exception; after that the saved invoice is
    // returned whatever the follow-up steps do.
    QCoro::Task<std::optional<Invoice>> persist()
    {
        m_shown.showProgress(saveTexts::saving.pick(m_language));
        Invoice saved;
        // Set up before the write so that its listeners are in place when the repository reports
        // on the linked work orders. It lives until the method ends, so the message below can
        // still read what it gathered.
        WorkOrderCompletionWatch completion(m_repository);
        try {
            QCoro::Task<Invoice> composing = composeInvoiceFromEditor(m_controller, m_service);
            Invoice composed = co_await composing;
            // Composing waits on the service, so the session is tested again before anything is
            // written.
            checkStillActive();
            QCoro::Task<Invoice> writing = m_service.save(std::move(composed), m_terms.pendingSourceDocument());
            saved = co_await writing;
        } catch (...) {
            // The progress must be closed on this path too; the rethrown failure then becomes the
            // error message in run().
            m_shown.hideProgress();
            throw;
        }
        m_shown.hideProgress();

        // The backend holds the invoice from here on: a failing step after it must not lose the
        // saved invoice, or the next Save would write a second one.
        std::optional<QString> failedStep;
        // The active check sits inside the try on purpose: a session that changed after the write
        // skips the lists and views and is noted as a failed step, but the invoice is still
        // returned.
        try {
            checkStillActive();
            m_aftermath.putInLoadedLists(saved);
            QCoro::Task<void> refreshing = m_aftermath.refreshViews(saved);
            co_await refreshing;
        } catch (...) {
            failedStep = failureText(std::current_exception());
            qWarning().noquote() << u"Invoice saved; optional follow-up failed: "_s + *failedStep;
        }
        // Has its own try, so a new customer is registered even when the refresh before it failed.
        try {
            QCoro::Task<void> registering = m_aftermath.registerCustomer(saved);
            co_await registering;
        } catch (...) {
            // The registration reports its own failures.
        }
        // Built line by line, starting with the success. With two completed work orders and no
        // failure it reads "Invoice 15 saved successfully" and, on the next line, "Linked work
        // orders marked as completed, with their stops: 2".
        QString message = savedText(m_language, saved.invoiceNumber);
        if (failedStep)
            message += u'\n' + commonTexts::operationFailed.pick(m_language) + u": "_s + *failedStep;
        const std::optional<QString> notCompleted = completion.warning(m_language);
        if (const std::optional<QString> completed = completion.notice(m_language))
            message += u'\n' + *completed;
        if (notCompleted)
            message += u'\n' + *notCompleted;
        // The error colour is used when a follow-up step or the completion failed, although the
        // invoice is stored; a completion count alone keeps the normal colour.
        show(message, failedStep.has_value() || notCompleted.has_value());
        co_return saved;
    }

private:
    InvoiceEditorController& m_controller;
    // The controller's own fields, not a copy: edits made while the run waits are seen by later
    // steps, and the payment-term start is written straight into the form.
    InvoiceEditorFields& m_fields;
    InvoiceRepository& m_repository;
    InvoiceService& m_service;
    // The parts of the surface the run calls.
    InvoiceSaveShownEditor& m_shown;
    InvoiceSaveQuestions& m_questions;
    InvoiceSaveAttachmentTerms& m_terms;
    InvoiceSaveAftermath& m_aftermath;
    // Read once at the start, so all messages of one run are in the same language.
    const Language m_language;
};

} // namespace

// Remembers the current listeners in the initialisers before the body replaces them; they are not
// called while the watch lives. The new listeners own the shared results, not the watch, so a late
// call cannot reach freed memory. Completion counts add up (2 and then 1 give 3), while a second
// failure replaces the first.
WorkOrderCompletionWatch::WorkOrderCompletionWatch(InvoiceRepository& repository)
    : m_repository(repository), m_previous(repository.completionWarning()), m_previousNotice(repository.completionNotice())
{
    m_repository.setCompletionWarning([failure = m_failure](const QString& message) { *failure = message; });
    m_repository.setCompletionNotice([completed = m_completed](qsizetype count) { *completed += count; });
}

// Puts back what the constructor found. Nested watches on one repository must therefore end in
// reverse order, which local variables ensure.
WorkOrderCompletionWatch::~WorkOrderCompletionWatch()
{
    m_repository.setCompletionWarning(std::move(m_previous));
    m_repository.setCompletionNotice(std::move(m_previousNotice));
}

std::optional<QString> WorkOrderCompletionWatch::notice(Language language) const
{
    if (*m_completed == 0)
        return std::nullopt;
    return saveTexts::workOrdersCompleted.pick(language) + QString::number(*m_completed);
}

std::optional<QString> WorkOrderCompletionWatch::warning(Language language) const
{
    if (!*m_failure)
        return std::nullopt;
    return saveTexts::workOrdersNotCompleted.pick(language) + **m_failure;
}

QString workOrderCheckFailedText(Language language)
{
    return saveTexts::checkFailed.pick(language);
}

// Sorts by upload time, newest first, and asks for a single row. Without trip ids no request is
// sent, and an answer without a text timestamp gives none instead of an error.
QCoro::Task<std::optional<Instant>> newestWorkOrderAttachmentUpload(BackendClient& client, QList<QString> tripIds)
{
    if (tripIds.isEmpty())
        co_return std::nullopt;
    QList<RestValue> ids;
    for (const QString& id : tripIds)
        ids.append(RestValue(id));
    QCoro::Task<Json> reading = client.from(u"trip_custom_attachments"_s)
                                    .select(u"uploaded_at"_s)
                                    .in(u"trip_id"_s, ids)
                                    .order(u"uploaded_at"_s, RestOrder::desc())
                                    .limit(1)
                                    .execute();
    const Json rows = co_await reading;
    if (!rows.is_array() || rows.empty() || !rows[0].contains("uploaded_at") || !rows[0]["uploaded_at"].is_string())
        co_return std::nullopt;
    co_return Instant::parseIsoUtf8(rows[0]["uploaded_at"].get<std::string>());
}

// Copies the form into build values and lets the service make the invoice; nothing is written
// here. The form is read before the first wait, so the values belong to one moment.
QCoro::Task<Invoice> composeInvoiceFromEditor(InvoiceEditorController& controller, InvoiceService& service)
{
    InvoiceEditorFields& fields = controller.fields();
    const std::optional<Invoice>& stored = controller.savedInvoice();
    const bool hasId = controller.isSaved();
    InvoiceBuildValues values;
    // The stored id, update time and file are carried over only for a saved invoice; a new one
    // leaves them at their defaults.
    if (hasId) {
        values.id = stored->id;
        values.updatedAt = stored->updatedAt;
        values.fileUrl = stored->fileUrl;
    }
    values.invoiceNumber = fields.invoiceNumberForSave(hasId);
    values.issueDate = fields.issueDate;
    values.dueDate = fields.dueDate;
    values.paymentTermStartDate = fields.paymentTermStartDate;
    values.clientName = fields.clientName.text();
    values.clientMol = typedOrNone(fields.mol);
    values.clientEmail = typedOrNone(fields.clientEmail);
    values.clientAddress = typedOrNone(fields.clientAddress);
    values.clientVatNumber = typedOrNone(fields.clientVatNumber);
    values.clientEik = typedOrNone(fields.clientEik);
    values.clientPhoneNumber = typedOrNone(fields.clientPhoneNumber);
    values.iban = typedOrNone(fields.iban);
    values.notes = typedOrNone(fields.notes);
    values.paymentTerms = typedOrNone(fields.paymentTerms);
    values.purchaseOrderNumber = typedOrNone(fields.purchaseOrderNumber);
    values.items = fields.lineItemsForSave();
    values.status = fields.status;
    values.paymentType = fields.paymentType;
    // An unreadable tax rate becomes 0, while unreadable tax and total amounts stay none, so no
    // override is passed on for them.
    values.taxRate = parseDecimalText(fields.taxRate.text()).value_or(0);
    values.taxAmountOverride = parseDecimalText(fields.taxAmount.text());
    values.totalAmountOverride = parseDecimalText(fields.totalAmount.text());
    values.sourceTotalAmount = fields.sourceTotalAmount;
    values.currency = fields.selectedCurrency;
    values.isProforma = fields.isProforma;
    values.isCopy = fields.isCopy;
    for (const Trip& trip : fields.selectedTrips) {
        if (!trip.id.isEmpty())
            values.tripIds.append(trip.id);
    }
    // The stored invoice goes along only when it has an id, matching the values set above.
    QCoro::Task<Invoice> building = service.buildInvoice(std::move(values), hasId ? stored : std::nullopt);
    co_return co_await building;
}

// Stops at the first bad line and checks quantity before price. Quantities 2 and 0 give "Line item
// 2: Quantity must be greater than zero". A negative unit price is accepted, since only finiteness
// is required of it.
std::optional<QString> invoiceLinePdfProblem(const QList<LineItemDraft>& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString prefix = u"Line item "_s + QString::number(i + 1);
        // The finite test is needed beside the comparison, because NaN <= 0 is false and would
        // slip through.
        if (!std::isfinite(lines[i].quantity) || lines[i].quantity <= 0)
            return prefix + u": Quantity must be greater than zero"_s;
        if (!std::isfinite(lines[i].unitPrice))
            return prefix + u": Unit price must be finite"_s;
    }
    return std::nullopt;
}

bool invoiceSourceDocumentReady(InvoiceEditorController& controller, InvoiceRepository& repository,
    InvoiceService& service, InvoiceSaveSurface& surface)
{
    SaveRun run(controller, repository, service, surface);
    return run.sourceDocumentReady();
}

// Does not look at an import's review marks; a caller that needs them asks
// invoiceSourceDocumentReady() first. Exceptions go straight to the caller, unlike in
// runInvoiceSave(), which turns them into a message.
QCoro::Task<bool> runInvoiceWriteChecks(InvoiceEditorController& controller, InvoiceRepository& repository,
    InvoiceService& service, InvoiceSaveSurface& surface, InvoiceWriteKind kind)
{
    SaveRun run(controller, repository, service, surface);
    QCoro::Task<bool> checking = run.checks(kind);
    co_return co_await checking;
}

QCoro::Task<std::optional<Invoice>> runInvoiceSave(InvoiceEditorController& controller, InvoiceRepository& repository,
    InvoiceService& service, InvoiceSaveSurface& surface)
{
    // The run lives in this coroutine's frame, so it stays valid until the awaited task has
    // finished.
    SaveRun run(controller, repository, service, surface);
    QCoro::Task<std::optional<Invoice>> running = run.run();
    co_return co_await running;
}

} // namespace quorvane
