/*
 * Fills an invoice form from a stored invoice or from new-invoice defaults, applies edits that
 * change several values together, and turns the result back into lines, totals and a comparable
 * text. The constructor sets the starting state, and later calls change it in place. Lines and
 * linked work orders depend on each other through the trip id, and line positions follow list
 * order after a move or removal. Setting a text does not update what depends on it, so a typed
 * invoice number needs invoiceNumberChanged() and a typed payment term needs
 * applyPaymentTermDueDate(). Dates are handled as days of the Sofia calendar, not of the machine's
 * zone.
 */
#include "finance/editor/InvoiceEditorFields.h"

#include "core/enums/EnumSupport.h"
#include "core/models/Record.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/EditorSnapshotWriter.h"

#include <QDateTime>

#include <algorithm>

namespace quorvane {

namespace {

const QString kEnglishTransport = QStringLiteral("Transport service");
const QString kBulgarianTransport = QStringLiteral("Транспортна услуга");

// An absent value and an empty one look the same in the form, so the snapshot cannot tell them
// apart either.
QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

} // namespace

// A whole rate such as 20 becomes "20.0", the same text a new form starts with.
QString decimalText(double value)
{
    return records::realText(value);
}

Instant addLocalCalendarDays(const Instant& start, qint64 days)
{
    // The day is read in Sofia before counting. A UTC start of 22:30 on 31 January is already
    // 00:30 on 1 February there, so 30 days later is 3 March in a non-leap year, not 2 March.
    return onCompanyDay(start, sofiaCalendarDay(start).addDays(days));
}

Instant onCompanyDay(const Instant& instant, const QDate& day)
{
    // The wall reading counts microseconds from the epoch as a UTC reading would, so the day is
    // moved by whole days of them and the machine's own zone plays no part.
    constexpr std::int64_t kMicrosPerDay = std::int64_t(86400) * 1000000;
    // A UTC instant is turned into Sofia wall time first; a zone-less one already holds its wall
    // time and is used as it stands.
    const std::int64_t wall = (instant.isUtc() ? utcToSofiaWallTime(instant) : instant).microsSinceEpoch();
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. One hour before the epoch gives -1 h, then 23 h, which is the right time of
    // day, 23:00.
    const std::int64_t timeOfDay = ((wall % kMicrosPerDay) + kMicrosPerDay) % kMicrosPerDay;
    const std::int64_t moved = QDate(1970, 1, 1).daysTo(day) * kMicrosPerDay + timeOfDay;
    const Instant placed = Instant::fromLocalMicros(moved);
    // The result keeps the kind of the input. 21:30 UTC on 1 July is 00:30 on 2 July in Sofia;
    // placed on 15 January it stays 00:30 there, which is 22:30 UTC on 14 January because the
    // winter offset is an hour smaller.
    return instant.isUtc() ? sofiaWallTimeToUtc(placed) : placed;
}

bool isBulgarianDocumentLanguage(const QString& language)
{
    // Case and region do not matter: "bg", "BG" and "bg-BG" all count as Bulgarian.
    return language.toLower().startsWith(u"bg");
}

QString defaultTransportDescription(const QString& language)
{
    return isBulgarianDocumentLanguage(language) ? kBulgarianTransport : kEnglishTransport;
}

LineItemDraft blankLineItemDraft()
{
    LineItemDraft draft;
    // Callers that append the line behind others set the position themselves, as addLine() does.
    draft.position = 0;
    draft.vehicle = QString();
    draft.itemType = QString();
    draft.description = QString();
    draft.quantity = 1;
    draft.quantityType = InvoiceQuantityType::none;
    draft.unitPrice = 0;
    return draft;
}

namespace {

// The line and its draft have the same fields in the same order.
template <typename To, typename From>
To withSameLineFields(const From& l)
{
    // The braces fill the target by position, so swapping two fields of the same type in one of
    // the structs would still compile and exchange their values. A field added to both structs
    // must be added here too, or it is lost in each conversion.
    return To{l.id, l.position, l.vehicle, l.vehicleIdentityId, l.itemType, l.description, l.quantity, l.quantityType,
        l.unitPrice, l.netAmountOverride, l.taxAmountOverride, l.taxRate, l.transactionDate, l.sourceDocumentNumber,
        l.sourceCountry, l.notes, l.tripId};
}

} // namespace

LineItemDraft lineItemDraftFrom(const InvoiceLineItem& line)
{
    return withSameLineFields<LineItemDraft>(line);
}

InvoiceLineItem lineItemAsDrafted(const LineItemDraft& draft)
{
    return withSameLineFields<InvoiceLineItem>(draft);
}

InvoiceLineItem lineItemFromDraft(const LineItemDraft& draft, PaymentType paymentType)
{
    InvoiceLineItem line = lineItemAsDrafted(draft);
    // An absent item type stays absent. The renaming is done on the copy, so the draft keeps the
    // picked category and a later change of payment type starts from it again.
    if (line.itemType)
        line.itemType = itemTypeForPaymentType(*line.itemType, paymentType);
    return line;
}

LineItemDraft applyCategoryToLine(const LineItemDraft& line, const QString& picked)
{
    LineItemDraft next = line;
    // A line with an id keeps its unit, and so does a new line whose unit is already set. The
    // comparison ignores case and outer spaces, while the category is stored exactly as picked.
    // Picking another category afterwards leaves the litres in place.
    if (!line.id && picked.trimmed().toLower() == u"fuel" && line.quantityType == InvoiceQuantityType::none)
        next.quantityType = InvoiceQuantityType::litres;
    next.itemType = picked;
    return next;
}

InvoiceEditorFields::InvoiceEditorFields(const InvoiceEditorOpening& opening)
    : paymentTerms(QStringLiteral("30")), taxRate(QStringLiteral("20.0"))
{
    hasSourceDocument = opening.hasSourceDocument;
    fieldsToReview = opening.unreadableDateFields;
    showAmountInWords = opening.showAmountInWords;
    showPaymentTerms = opening.showPaymentTerms;

    if (!opening.invoice) {
        paymentType = opening.paymentType.value_or(PaymentType::debit);
        // An incoming invoice starts as received, the same rule setPaymentType() and setProforma()
        // keep.
        status = paymentType == PaymentType::credit ? InvoiceStatus::received : InvoiceStatus::draft;
        issueDate = opening.now;
        // The 30 days match the payment term text set in the initialiser list; changing one
        // without the other would open a form whose due date contradicts its term.
        dueDate = addLocalCalendarDays(issueDate, 30);
        selectedCurrency = normalizeCurrencyCode(u"BGN");
        lineItems = {blankLineItemDraft()};
        return;
    }

    const Invoice& invoice = *opening.invoice;
    invoiceNumber.setText(invoice.invoiceNumber);
    mol.setText(orEmpty(invoice.clientMol));
    clientName.setText(invoice.clientName);
    clientEmail.setText(orEmpty(invoice.clientEmail));
    clientAddress.setText(orEmpty(invoice.clientAddress));
    clientVatNumber.setText(orEmpty(invoice.clientVatNumber));
    clientEik.setText(orEmpty(invoice.clientEik));
    clientPhoneNumber.setText(orEmpty(invoice.clientPhoneNumber));
    iban.setText(orEmpty(invoice.iban));
    notes.setText(orEmpty(invoice.notes));
    paymentTerms.setText(orEmpty(invoice.paymentTerms));
    purchaseOrderNumber.setText(orEmpty(invoice.purchaseOrderNumber));
    taxRate.setText(decimalText(invoice.taxRate));
    // Without an override the text stays empty, which editorTaxAmount() takes as "calculate it".
    taxAmount.setText(invoice.taxAmountOverride ? decimalText(*invoice.taxAmountOverride) : QString());
    totalAmount.setText(invoice.totalAmountOverride ? decimalText(*invoice.totalAmountOverride) : QString());
    issueDate = invoice.issueDate;
    dueDate = invoice.dueDate;
    paymentTermStartDate = invoice.paymentTermStartDate;
    sourceTotalAmount = invoice.sourceTotalAmount;
    status = invoice.status;
    paymentType = opening.paymentType.value_or(invoice.paymentType);
    isProforma = invoice.isProforma;
    isCopy = invoice.isCopy;
    // An invoice can arrive without a number, such as a draft; it then counts as automatically
    // numbered until one is typed.
    isInvoiceNumberAuto = invoice.invoiceNumber.trimmed().isEmpty();
    selectedCurrency = normalizeCurrencyCode(invoice.currency.isEmpty() ? u"BGN"_qs : invoice.currency);
    // The invoice's own rate becomes the default, so switching to another currency and back to the
    // home currency restores it instead of the 20.0 of a new form.
    defaultTaxRateText = decimalText(invoice.taxRate);
    savedInvoiceNumber = invoice.invoiceNumber;
    // A stored line keeps its text as stored; the PDF prints the default phrase in its own language.
    for (const InvoiceLineItem& line : invoice.items)
        lineItems.append(lineItemDraftFrom(line));
    // The form opens with at least one line to fill in, though removeLine() may later leave none.
    if (lineItems.isEmpty())
        lineItems = {blankLineItemDraft()};
}

QList<const InvoiceEditorText*> InvoiceEditorFields::texts() const
{
    // The order pairs each text with its key in snapshot(). A new text goes to the same place in
    // both overloads and in that key list.
    return {&invoiceNumber, &mol, &clientName, &clientEmail, &clientAddress, &clientVatNumber, &clientEik,
        &clientPhoneNumber, &iban, &notes, &paymentTerms, &purchaseOrderNumber, &taxRate, &taxAmount, &totalAmount,
        &workOrderNumber};
}

QList<InvoiceEditorText*> InvoiceEditorFields::texts()
{
    return {&invoiceNumber, &mol, &clientName, &clientEmail, &clientAddress, &clientVatNumber, &clientEik,
        &clientPhoneNumber, &iban, &notes, &paymentTerms, &purchaseOrderNumber, &taxRate, &taxAmount, &totalAmount,
        &workOrderNumber};
}

// The keys are written in a fixed order, so equal forms give equal texts, and an edit that is
// typed and then undone no longer counts as a change.
QString InvoiceEditorFields::snapshot() const
{
    EditorSnapshotWriter w(1024 + lineItems.size() * 400);
    w.open(u'{');
    static constexpr const char* textKeys[] = {"invoiceNumber", "mol", "clientName", "clientEmail", "clientAddress",
        "clientVatNumber", "clientEik", "clientPhoneNumber", "iban", "notes", "paymentTerms", "purchaseOrderNumber",
        "taxRate", "taxAmount", "totalAmount", "workOrderNumber"};
    w.texts(textKeys, texts());
    w.key(QLatin1String("issueDate"));
    w.instant(issueDate);
    w.key(QLatin1String("dueDate"));
    w.instant(dueDate);
    w.key(QLatin1String("paymentTermStartDate"));
    w.instant(paymentTermStartDate);
    w.key(QLatin1String("status"));
    w.text(QStringView(enumName(status)));
    w.key(QLatin1String("paymentType"));
    w.text(QStringView(enumName(paymentType)));
    w.key(QLatin1String("isProforma"));
    w.flag(isProforma);
    w.key(QLatin1String("isCopy"));
    w.flag(isCopy);
    w.key(QLatin1String("isInvoiceNumberAuto"));
    w.flag(isInvoiceNumberAuto);
    w.key(QLatin1String("selectedCurrency"));
    w.text(QStringView(selectedCurrency));
    w.key(QLatin1String("lineItems"));
    writeLineDraftsSnapshot(w, lineItems);
    // Work orders are written by id and in link order, so a different order of the same links
    // counts as a change, but other differences in their data do not.
    w.key(QLatin1String("selectedTrips"));
    w.open(u'[');
    for (const Trip& trip : selectedTrips) {
        w.element();
        w.text(QStringView(trip.id));
    }
    w.close(u']');
    w.close(u'}');
    return w.take();
}

// Client texts, lines, currency and payment type stay as the form has them. The dates and status
// may change here, so a snapshot taken before this call can differ from one taken after it.
void InvoiceEditorFields::applySavedInvoice(const Invoice& invoice)
{
    savedInvoiceNumber = invoice.invoiceNumber;
    isInvoiceNumberAuto = false;
    issueDate = invoice.issueDate;
    dueDate = invoice.dueDate;
    paymentTermStartDate = invoice.paymentTermStartDate;
    status = invoice.status;
    const QString stored = invoice.invoiceNumber.trimmed();
    if (invoiceNumber.text().trimmed() != stored)
        invoiceNumber.setText(stored);
}

void InvoiceEditorFields::clearClientFields()
{
    for (InvoiceEditorText* text :
        {&clientName, &clientEmail, &mol, &clientPhoneNumber, &clientVatNumber, &clientEik, &clientAddress, &iban})
        text->setText(QString());
}

void InvoiceEditorFields::applyCustomer(const Customer& customer)
{
    // Clearing first matters for the MOL, which is set below only when the customer has one;
    // otherwise the previous client's would remain.
    clearClientFields();
    clientName.setText(customer.name);
    clientEmail.setText(customer.email);
    if (customer.currentMol && !customer.currentMol->isEmpty())
        mol.setText(*customer.currentMol);
    clientPhoneNumber.setText(orEmpty(customer.phoneNumber));
    // The EIK first: a customer without one takes the one its Bulgarian VAT number gives.
    clientEik.setText(orEmpty(customer.eik));
    clientVatNumber.setText(orEmpty(customer.vatNumber));
    clientAddress.setText(orEmpty(customer.address));
    iban.setText(orEmpty(customer.iban));
}

void InvoiceEditorFields::applyPaymentTermDueDate()
{
    // A due date set by hand is overwritten. With no separate start, an issue date of 10 March and
    // a term of 30 days give 9 April.
    dueDate = addLocalCalendarDays(paymentTermStartDate.value_or(issueDate), paymentTermDays(paymentTerms.text()));
}

// Replaces whatever the text held, including typed numbers. Blank numbers are skipped so that no
// stray comma appears.
void InvoiceEditorFields::refreshWorkOrderNumbers()
{
    QStringList numbers;
    for (const Trip& trip : selectedTrips) {
        const QString number = trip.tripNumber.trimmed();
        if (!number.isEmpty())
            numbers.append(number);
    }
    workOrderNumber.setText(numbers.join(u", "_qs));
}

QString InvoiceEditorFields::invoiceNumberForSave(bool isSaved) const
{
    const QString typed = invoiceNumber.text().trimmed();
    // Clearing the number of a saved invoice falls back to the number last saved, so it cannot be
    // saved without the one it had.
    if (isSaved)
        return typed.isEmpty() ? orEmpty(savedInvoiceNumber).trimmed() : typed;
    // An empty result stands for an automatic number.
    return isInvoiceNumberAuto ? QString() : typed;
}

void InvoiceEditorFields::selectCurrency(const QString& code)
{
    if (code.isEmpty())
        return;
    selectedCurrency = code;
    // The rate is replaced even when it was typed by hand: 0 for a foreign currency, the default
    // for the home one. The codes are compared exactly, so both must be written the same way.
    taxRate.setText(code == homeCurrency ? defaultTaxRateText : u"0"_qs);
}

void InvoiceEditorFields::setPaymentType(PaymentType type)
{
    paymentType = type;
    if (type == PaymentType::credit)
        status = InvoiceStatus::received;
    else if (status == InvoiceStatus::received)
        status = InvoiceStatus::sent;
}

void InvoiceEditorFields::setProforma(bool flag)
{
    isProforma = flag;
    // Credit wins over the pro forma flag. Clearing the flag on an outgoing invoice does not bring
    // back the status it had before.
    if (paymentType == PaymentType::credit)
        status = InvoiceStatus::received;
    else if (flag)
        status = InvoiceStatus::draft;
}

void InvoiceEditorFields::invoiceNumberChanged()
{
    isInvoiceNumberAuto = invoiceNumber.text().trimmed().isEmpty();
}

void InvoiceEditorFields::setIssueDate(const Instant& date)
{
    issueDate = date;
    fieldsToReview.remove(u"issueDate"_qs);
    // An imported document's own due date is kept as read.
    if (!hasSourceDocument)
        applyPaymentTermDueDate();
}

void InvoiceEditorFields::setDueDate(const Instant& date)
{
    dueDate = date;
    fieldsToReview.remove(u"dueDate"_qs);
}

void InvoiceEditorFields::addLine(InvoiceQuantityType defaultUnit)
{
    LineItemDraft draft = blankLineItemDraft();
    // Taken before the append, the count is the zero-based position of the new line.
    draft.position = lineItems.size();
    draft.quantityType = lineItems.isEmpty() ? defaultUnit : lineItems.last().quantityType;
    lineItems.append(draft);
}

void InvoiceEditorFields::moveLine(qsizetype from, qsizetype to)
{
    const qsizetype count = lineItems.size();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    const LineItemDraft moved = lineItems.takeAt(from);
    // The target is the index the line has after the move: moving 0 to 2 in A, B, C gives B, C, A.
    // Taking the line out first leaves one fewer, so the last valid target inserts at the end.
    lineItems.insert(to, moved);
    renumberLines();
}

void InvoiceEditorFields::removeLine(qsizetype index)
{
    if (index < 0 || index >= lineItems.size())
        return;
    const LineItemDraft removed = lineItems.takeAt(index);
    if (removed.tripId) {
        // The line is already out of the list, so it does not count itself. With two lines naming
        // one work order, removing the first keeps the link and removing the second drops it.
        const bool stillNamed = std::any_of(lineItems.cbegin(), lineItems.cend(),
            [&](const LineItemDraft& draft) { return draft.tripId == removed.tripId; });
        if (!stillNamed) {
            selectedTrips.removeIf([&](const Trip& trip) { return trip.id == *removed.tripId; });
            refreshWorkOrderNumbers();
        }
    }
    renumberLines();
}

void InvoiceEditorFields::updateLine(qsizetype index, const LineItemDraft& draft)
{
    if (index >= 0 && index < lineItems.size())
        lineItems[index] = draft;
}

void InvoiceEditorFields::renumberLines()
{
    for (qsizetype i = 0; i < lineItems.size(); ++i) {
        if (lineItems[i].position != i)
            lineItems[i].position = i;
    }
}

QList<InvoiceLineItem> InvoiceEditorFields::lineItemsForSave() const
{
    QList<InvoiceLineItem> lines;
    lines.reserve(lineItems.size());
    for (const LineItemDraft& draft : lineItems)
        lines.append(lineItemFromDraft(draft, paymentType));
    return lines;
}

double InvoiceEditorFields::subtotal() const
{
    double sum = 0;
    // An override of 0 counts as 0, not as missing. With quantity 3, price 10 and an override of
    // 25, the line adds 25. Nothing is rounded.
    for (const LineItemDraft& draft : lineItems)
        sum += draft.netAmountOverride.value_or(draft.quantity * draft.unitPrice);
    return sum;
}

double InvoiceEditorFields::editorTaxAmount() const
{
    // A typed 0 is a valid amount and ends the calculation here.
    if (const std::optional<double> typed = parseDecimalText(taxAmount.text()))
        return *typed;
    // An unreadable or empty rate counts as 0.
    const double rate = parseDecimalText(taxRate.text()).value_or(0);
    const QList<InvoiceLineItem> lines = lineItemsForSave();
    const bool ownTax =
        std::any_of(lines.cbegin(), lines.cend(), [](const InvoiceLineItem& line) { return line.hasOwnTax(); });
    // Without own taxes the rate applies to the whole sum: 250 at 20 gives 50.
    if (!ownTax)
        return subtotal() * rate / 100;
    double sum = 0;
    // One line with its own tax switches the whole form to adding line by line, and the remaining
    // lines are asked with the typed rate as well.
    for (const InvoiceLineItem& line : lines)
        sum += line.taxAmount(rate);
    return sum;
}

} // namespace quorvane
