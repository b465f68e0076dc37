/*
 * Decides how an invoice is numbered, checked and given its PDF, and leaves the storing to the
 * repository. A save takes one of three ways: a new invoice with a number is created as it is, a
 * new one without gets the next number and is tried again if that is taken, and one with an id is
 * checked and updated. Saving with a PDF stores a new invoice first, renders it, then updates it
 * with the file. Building an invoice from entered values stores nothing. Methods that go on using
 * the service after a wait check a ticket first.
 */
#include "finance/api/InvoiceService.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/DomainErrors.h"
#include "finance/api/ExchangeRateService.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/InvoiceRepository.h"

#include <chrono>
#include <cstdint>

namespace quorvane {

namespace {

// The same wording as the repository's own message for this case; keep the two alike.
const QString kNumberRequired = QStringLiteral("A supplier invoice number is required for a credit invoice.");

// An empty function means there is no check. A check returns nothing, so it can stop the work only
// by throwing.
void runCheck(const std::function<void()>& check)
{
    if (check)
        check();
}

// `days` days of the company's calendar later, at the same wall time there: a change of summer
// time between does not move the due day. A UTC start is counted on Sofia's wall clock (counted
// in UTC, a start late in the evening or just after midnight there would fall due a day off); a
// zone-less one on its own wall clock.
Instant addCalendarDays(const Instant& start, int days)
{
    // In microseconds, where one day is 86,400,000,000. That is already too large for 32 bits, so
    // the conversion to 64 bits has to come first.
    const std::int64_t shift = std::int64_t(days) * 86400 * 1000000;
    if (!start.isUtc())
        return start.addMicros(shift);
    // Example: 22:30 UTC on 20 March is 00:30 on 21 March in Sofia. Fourteen days later is 00:30
    // on 4 April there, now in summer time, which is 21:30 UTC on 3 April.
    return sofiaWallTimeToUtc(utcToSofiaWallTime(start).addMicros(shift));
}

} // namespace

// Wraps a rate service that already exists in a function. The function keeps a reference, so that
// service must outlive this one.
InvoiceService::InvoiceService(InvoiceRepository& repository,
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetchProfile, ExchangeRateService& rates,
    const InvoiceServicePreferences& preferences, InvoicePdfRenderer* renderer)
    : InvoiceService(repository, std::move(fetchProfile), [&rates]() -> ExchangeRateService& { return rates; },
          preferences, renderer)
{
}

// The rates come through a function that is called only when new rates are needed. The profile
// function may be empty and the renderer null; saving with a PDF then needs a profile in its
// options, and rendering throws.
InvoiceService::InvoiceService(InvoiceRepository& repository,
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetchProfile, std::function<ExchangeRateService&()> rates,
    const InvoiceServicePreferences& preferences, InvoicePdfRenderer* renderer)
    : m_repository(repository), m_fetchProfile(std::move(fetchProfile)), m_rates(std::move(rates)),
      m_preferences(preferences), m_renderer(renderer)
{
}

// Joins the tickets of the service and of the repository, because the methods need both after a
// wait.
AsyncGuard::Ticket InvoiceService::lifetime() const
{
    return m_lifetime.ticket() & m_repository.lifetime();
}

QCoro::Task<QString> InvoiceService::nextInvoiceNumber(Instant issueDate)
{
    const AsyncGuard::Ticket alive = lifetime();
    const InvoiceNumberingMode mode = co_await m_preferences.numberingMode();
    throwIfOwnerGone(alive);
    if (mode == InvoiceNumberingMode::consecutive) {
        // When no number has been used yet, 0 is passed as the last one.
        const std::optional<qint64> last = co_await m_preferences.lastUsedNumber();
        throwIfOwnerGone(alive);
        co_return co_await m_repository.nextConsecutiveNumber(last.value_or(0));
    }
    co_return co_await m_repository.nextMonthlyNumber(issueDate);
}

// Reading the next number and storing the invoice are separate steps, so another save can take the
// number in between. Only that error leads to a new try; others leave at once.
QCoro::Task<Invoice> InvoiceService::createWithNextNumber(Invoice invoice, std::optional<QByteArray> pdf)
{
    const AsyncGuard::Ticket alive = lifetime();
    for (int attempt = 1;; ++attempt) {
        // Each try starts from the caller's invoice and asks for a number anew. The PDF is passed
        // as a copy for the same reason: a later try needs it again.
        Invoice numbered = invoice;
        numbered.invoiceNumber = co_await nextInvoiceNumber(invoice.issueDate);
        throwIfOwnerGone(alive);
        bool taken = false;
        try {
            co_return co_await m_repository.insertWithNumberCheck(numbered, true, pdf);
        } catch (const DuplicateInvoiceNumberException&) {
            // The fifth duplicate goes to the caller. The pauses after the first four tries are
            // 50, 100, 150 and 200 ms, half a second in all.
            if (attempt >= 5)
                throw;
            taken = true;
        }
        throwIfOwnerGone(alive);
        if (taken)
            co_await m_repository.client().clock().sleep(std::chrono::milliseconds(attempt * 50));
        throwIfOwnerGone(alive);
    }
}

// An invoice without an id or a number passes unchecked. The repository's message only says that
// the number is not available; the exception is made from the number itself.
QCoro::Task<void> InvoiceService::ensureNumberUnique(Invoice invoice)
{
    const QString number = invoice.invoiceNumber.trimmed();
    if (!invoice.id || number.isEmpty())
        co_return;
    // A sale's number is checked among the company's own; a purchase's against its supplier.
    std::optional<QString> eik;
    std::optional<QString> name;
    std::optional<QString> vatNumber;
    if (invoice.paymentType == PaymentType::credit) {
        eik = invoice.clientEik;
        name = invoice.clientName;
        vatNumber = invoice.clientVatNumber;
    }
    const auto message = co_await m_repository.checkNumberAvailable(number, eik, name, vatNumber, invoice.id, invoice.paymentType);
    if (message)
        throw DuplicateInvoiceNumberException(number);
}

// The number is trimmed for the choice, so one made only of spaces counts as missing: a new sale
// then gets the next number, and a purchase is refused.
QCoro::Task<Invoice> InvoiceService::save(Invoice invoice, std::optional<QByteArray> pdf)
{
    const AsyncGuard::Ticket alive = lifetime();
    const QString number = invoice.invoiceNumber.trimmed();
    if (invoice.paymentType == PaymentType::credit && number.isEmpty())
        throw StateError(kNumberRequired);
    if (!invoice.id && !number.isEmpty())
        co_return co_await m_repository.createInvoice(std::move(invoice), std::move(pdf));
    if (!invoice.id)
        co_return co_await createWithNextNumber(std::move(invoice), std::move(pdf));
    co_await ensureNumberUnique(invoice);
    throwIfOwnerGone(alive);
    co_return co_await m_repository.updateInvoice(std::move(invoice), std::move(pdf));
}

QCoro::Task<QByteArray> InvoiceService::renderPdf(Invoice invoice, CompanyProfile profile, QString language,
    QString paymentMethod)
{
    if (!m_renderer)
        throw StateError(u"Invoice PDFs cannot be rendered"_qs);
    InvoicePdfRequest request;
    request.invoice = std::move(invoice);
    request.profile = std::move(profile);
    request.language = std::move(language);
    request.paymentMethod = std::move(paymentMethod);
    // Both parts are printed unless the preference says otherwise; one never set counts as on.
    request.showAmountInWords = m_preferences.showAmountInWords().value_or(true);
    request.showPaymentTerms = m_preferences.showPaymentTerms().value_or(true);
    co_return co_await m_renderer->render(std::move(request));
}

// The active check runs again after the waits, so the caller can stop between steps. For a new
// invoice onSaved is called twice, after the first save and after the update with the PDF; for an
// existing one, once.
QCoro::Task<Invoice> InvoiceService::saveWithPdf(Invoice invoice, QString language, QString paymentMethod,
    SaveWithPdfOptions options)
{
    const AsyncGuard::Ticket alive = lifetime();
    std::exception_ptr failure;
    QString failureText;
    Invoice result;
    try {
        runCheck(options.activeCheck);
        if (invoice.paymentType == PaymentType::credit && invoice.invoiceNumber.trimmed().isEmpty())
            throw StateError(kNumberRequired);
        co_await ensureNumberUnique(invoice);
        throwIfOwnerGone(alive);
        runCheck(options.activeCheck);
        // A profile given in the options wins and spares the fetch.
        std::optional<CompanyProfile> profile = options.profile;
        if (!profile && m_fetchProfile)
            profile = co_await m_fetchProfile();
        throwIfOwnerGone(alive);
        if (!profile)
            throw StateError(u"Company profile not found. Please set up your profile first."_qs);
        runCheck(options.activeCheck);
        Invoice target = invoice;
        // A new invoice is stored before rendering, so the PDF shows the number it was given. If a
        // later step fails, the invoice stays stored without this PDF, and onSaved has already
        // passed it on.
        if (!invoice.id) {
            Invoice saved = co_await save(invoice);
            throwIfOwnerGone(alive);
            runCheck(options.activeCheck);
            if (options.onSaved)
                options.onSaved(saved);
            // The lines as they were passed in, with the stored header.
            saved.items = invoice.items;
            target = saved;
        }
        const QByteArray pdf = co_await renderPdf(target, *profile, language, paymentMethod);
        throwIfOwnerGone(alive);
        runCheck(options.activeCheck);
        result = co_await m_repository.updateInvoice(target, pdf);
        runCheck(options.activeCheck);
        if (options.onSaved)
            options.onSaved(result);
    } catch (const std::exception& error) {
        // Only a std::exception brings a text; for anything else the message ends after its fixed
        // beginning.
        failureText = QString::fromUtf8(error.what());
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Once the account ended meanwhile there is nobody left to tell.
        if (alive && options.onError)
            options.onError(u"Error generating PDF: "_qs + failureText);
        std::rethrow_exception(failure);
    }
    // The old file goes only after the update has succeeded, and only if the stored path differs,
    // since an unchanged path is still in use.
    const QString previous = invoice.fileUrl.value_or(QString()).trimmed();
    // The stored invoice no longer names the old PDF; it stays once the account ended meanwhile.
    if (alive && !previous.isEmpty() && result.fileUrl.value_or(QString()) != previous)
        co_await m_repository.deleteStoredPdf(previous);
    co_return result;
}

QCoro::Task<Invoice> InvoiceService::buildInvoice(InvoiceBuildValues values, std::optional<Invoice> stored)
{
    const Instant now = m_repository.client().clock().now();
    InvoiceStatus status = values.status;
    // Applies to new invoices only: a credit draft becomes received, and a debit proforma becomes
    // a draft whatever status was entered. An edited invoice keeps the entered status here.
    if (!stored) {
        if (values.paymentType == PaymentType::credit && status == InvoiceStatus::draft)
            status = InvoiceStatus::received;
        else if (values.isProforma && values.paymentType == PaymentType::debit)
            status = InvoiceStatus::draft;
    }
    // Clearing the start date does not count as a change, so the due date then stays as entered.
    const bool startChanged = values.paymentTermStartDate
        && (!stored || stored->paymentTermStartDate != values.paymentTermStartDate);
    const bool dueChangedByHand = stored && stored->dueDate != values.dueDate;
    Instant dueDate = values.dueDate;
    // A due date the user changed on a stored invoice wins over the calculated one. Otherwise a
    // start on 10 March with 30 days falls due on 9 April.
    if (startChanged && !dueChangedByHand)
        dueDate = addCalendarDays(*values.paymentTermStartDate, paymentTermDays(values.paymentTerms));
    // A new start can move the due day to today or later, and the invoice is then no longer
    // overdue. Due today is still in time, as in the overdue sweep.
    if (startChanged && status == InvoiceStatus::overdue
        && sofiaCalendarDay(dueDate) >= sofiaCalendarDay(now))
        status = values.paymentType == PaymentType::credit ? InvoiceStatus::received : InvoiceStatus::sent;

    std::optional<QMap<QString, double>> rates;
    std::optional<Instant> rateDate;
    // An edit in the same currency keeps the rates and their date, so its converted amounts do not
    // shift. New rates are fetched only for an invoice without an id; a stored one whose currency
    // changed leaves with none.
    if (stored && stored->currency == values.currency) {
        rates = stored->exchangeRates;
        rateDate = stored->exchangeRateDate;
    } else if (!values.id) {
        ExchangeRateService& service = m_rates();
        const RateSnapshot snapshot = co_await service.ratesSnapshot(values.currency);
        rates = snapshot.rates;
        rateDate = snapshot.timestamp;
    }

    Invoice invoice;
    invoice.id = values.id;
    invoice.invoiceNumber = values.invoiceNumber;
    invoice.issueDate = values.issueDate;
    invoice.dueDate = dueDate;
    invoice.paymentTermStartDate = values.paymentTermStartDate;
    copyClientDetails(invoice, values);
    invoice.iban = values.iban;
    // The fleet and the analytics flag come from the stored invoice, not from the entered values.
    // A new invoice has no fleet and is not excluded.
    invoice.fleet = stored ? stored->fleet : std::nullopt;
    invoice.notes = values.notes;
    invoice.items = values.items;
    invoice.status = status;
    invoice.paymentType = values.paymentType;
    invoice.paymentTerms = values.paymentTerms;
    invoice.purchaseOrderNumber = values.purchaseOrderNumber;
    invoice.taxRate = values.taxRate;
    invoice.taxAmountOverride = values.taxAmountOverride;
    invoice.totalAmountOverride = values.totalAmountOverride;
    invoice.sourceTotalAmount = values.sourceTotalAmount ? values.sourceTotalAmount
                                                         : (stored ? stored->sourceTotalAmount : std::nullopt);
    invoice.updatedAt = values.updatedAt;
    invoice.fileUrl = values.fileUrl;
    invoice.currency = values.currency;
    invoice.isProforma = values.isProforma;
    invoice.isCopy = values.isCopy;
    invoice.exchangeRates = rates;
    invoice.exchangeRateDate = rateDate;
    invoice.tripIds = values.tripIds;
    invoice.excludeFromAnalytics = stored && stored->excludeFromAnalytics;
    co_return invoice;
}

} // namespace quorvane
