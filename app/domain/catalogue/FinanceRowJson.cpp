// The stored forms of finance documents (declared with the records), their totals, and the rows of
// recurring schedules.

#include "core/util/SofiaTime.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/FinanceRowElements.h"

#include "core/models/RecordJson.h"
#include "core/models/RecordJsonDom.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

namespace quorvane {

namespace {

using records::RecordJsonException;

// The members of a snapshot: missing or null is absent, a value of another kind than a number
// fails.
JsonReader snapshotMembers(const Json& object)
{
    // Every typed read through this reader that meets a wrong kind ends up here, so a bad snapshot
    // value surfaces as a RecordJsonException that names its key.
    return JsonReader(object, [](const JsonReader::WrongKind& wrong) {
        throw RecordJsonException(std::string(wrong.key), std::string("is not ") + std::string(wrong.expected));
    });
}

// Shared by invoices, credit notes and debit notes, which only need an `items` list. Nothing is
// rounded, and a document with no lines gives 0.
template <typename Document>
double subtotalOf(const Document& d)
{
    double sum = 0;
    for (const InvoiceLineItem& item : d.items)
        sum += item.netAmount();
    return sum;
}

// The document's own tax override wins, then the sum of line taxes if a line has its own tax, then
// the document rate over the whole subtotal. Example with a document rate of 20: a line of net 100
// with a source document and rate 9, plus a plain line of net 200, gives 9 + 40 = 49.
template <typename Document>
double taxOf(const Document& d)
{
    if (d.taxAmountOverride)
        return *d.taxAmountOverride;
    // A single line with its own tax switches the whole document to the per-line sum; the
    // remaining lines then fall back to the document's rate inside taxAmount.
    const bool perLine = std::any_of(d.items.begin(), d.items.end(), [](const InvoiceLineItem& i) { return i.hasOwnTax(); });
    if (perLine) {
        double sum = 0;
        for (const InvoiceLineItem& item : d.items)
            sum += item.taxAmount(d.taxRate);
        return sum;
    }
    return subtotalOf(d) * (d.taxRate / 100);
}

} // namespace

double InvoiceLineItem::netAmount() const
{
    // The override is tested for presence, not for value, so an override of 0 gives a net of 0
    // whatever the quantity and price.
    return netAmountOverride ? *netAmountOverride : quantity * unitPrice;
}

// A tax rate alone does not count: it needs a source document number beside it. taxAmount applies
// the same condition, and the two must change together or taxOf would choose per-line tax for
// lines that then use the default rate.
bool InvoiceLineItem::hasOwnTax() const
{
    return taxAmountOverride.has_value() || (sourceDocumentNumber.has_value() && taxRate.has_value());
}

// Rates are percentages. For a net of 50 and a default rate of 20, a line rate of 9 gives 4.5 when
// the line names a source document and is ignored otherwise, giving 10.
double InvoiceLineItem::taxAmount(double defaultRate) const
{
    if (taxAmountOverride)
        return *taxAmountOverride;
    const double rate = sourceDocumentNumber && taxRate ? *taxRate : defaultRate;
    return netAmount() * (rate / 100);
}

InvoiceLineItem InvoiceLineItem::jsonDefaults()
{
    InvoiceLineItem line;
    line.quantityType = InvoiceQuantityType::none;
    return line;
}

namespace {

// The date columns hold the company's day: the UTC date would put a document made after
// midnight in Sofia on the day before.
template <typename Document>
void writeCompanyDays(Json& header, const Document& document)
{
    // In summer Sofia is three hours ahead of UTC, so an instant of 22:30 UTC on 31 May is written
    // as 1 June.
    const auto day = [](const Instant& instant) { return sofiaCalendarDay(instant).toString(Qt::ISODate).toStdString(); };
    header[std::string(records::jsonKeyOfField<Document>("issueDate"))] = day(document.issueDate);
    // The due date is a plain Instant in some document types and optional in others. The branch
    // has to be chosen at compile time, because dereferencing a plain Instant would not compile.
    // An absent due date leaves the header as toJson wrote it.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(document.dueDate)>, Instant>)
        header[std::string(records::jsonKeyOfField<Document>("dueDate"))] = day(document.dueDate);
    else if (document.dueDate)
        header[std::string(records::jsonKeyOfField<Document>("dueDate"))] = day(*document.dueDate);
    if (document.paymentTermStartDate)
        header[std::string(records::jsonKeyOfField<Document>("paymentTermStartDate"))] = day(*document.paymentTermStartDate);
}

} // namespace

// Starts from the full JSON of the invoice, replaces its dates with company days, then drops the
// fields listed in savedApart. The order matters: the days must overwrite what toJson wrote, and
// the stamp goes in last.
Json invoiceHeaderJson(const Invoice& invoice, std::string_view stampField, const Instant& stamp)
{
    Json header = records::toJson(invoice);
    writeCompanyDays(header, invoice);
    for (const std::string_view field : Invoice::savedApart)
        header.erase(std::string(records::jsonKeyOfField<Invoice>(field)));
    // Set after the erasing loop, so the stamp stays in the header even if its field is one of
    // those in savedApart.
    header[std::string(records::jsonKeyOfField<Invoice>(stampField))] = records::valueToJson(stamp);
    return header;
}

// Orders by position, then by id. The list is taken by value, so the caller's own list keeps its
// order unless it is moved in.
QList<InvoiceLineItem> sortLineItemsByPosition(QList<InvoiceLineItem> lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const InvoiceLineItem& a, const InvoiceLineItem& b) {
        if (a.position != b.position)
            return a.position < b.position;
        // Ids compare as text, so "10" comes before "9", and a line without an id counts as empty
        // and comes first among equal positions. Lines equal in both keep their incoming order
        // because the sort is stable.
        return a.id.value_or(QString()) < b.id.value_or(QString());
    });
    return lines;
}

double Invoice::subtotal() const
{
    return subtotalOf(*this);
}

double Invoice::taxAmount() const
{
    return taxOf(*this);
}

// Includes a tax override, through taxAmount, but not totalAmountOverride; payableTotal is the one
// that applies that.
double Invoice::totalAmount() const
{
    return subtotal() + taxAmount();
}

double Invoice::payableTotal() const
{
    return totalAmountOverride ? *totalAmountOverride : totalAmount();
}

// The tax rate is a percentage, and the currency differs from the notes below, which start in EUR.
Invoice Invoice::jsonDefaults()
{
    Invoice invoice;
    invoice.status = InvoiceStatus::draft;
    invoice.paymentType = PaymentType::debit;
    invoice.taxRate = 20;
    invoice.currency = u"BGN"_qs;
    return invoice;
}

// Both note types use the same helpers as invoices, so a change to subtotalOf or taxOf alters the
// totals of all three documents.
double CreditNote::subtotal() const { return subtotalOf(*this); }
double CreditNote::taxAmount() const { return taxOf(*this); }
double CreditNote::totalAmount() const { return subtotal() + taxAmount(); }
double CreditNote::payableTotal() const { return totalAmountOverride ? *totalAmountOverride : totalAmount(); }
double DebitNote::subtotal() const { return subtotalOf(*this); }
double DebitNote::taxAmount() const { return taxOf(*this); }
double DebitNote::totalAmount() const { return subtotal() + taxAmount(); }
double DebitNote::payableTotal() const { return totalAmountOverride ? *totalAmountOverride : totalAmount(); }

// A credit note starts as received, while a debit note starts as draft and also gets a payment
// type.
CreditNote CreditNote::jsonDefaults()
{
    CreditNote note;
    note.taxRate = 20;
    note.status = DocumentStatus::received;
    note.currency = u"EUR"_qs;
    return note;
}

DebitNote DebitNote::jsonDefaults()
{
    DebitNote note;
    note.paymentType = PaymentType::debit;
    note.taxRate = 20;
    note.status = DocumentStatus::draft;
    note.currency = u"EUR"_qs;
    return note;
}

namespace {

void checkBillingDay(int billingDay)
{
    if (billingDay < 1 || billingDay > 31)
        throw ArgumentError(u"day: %1 is not in the range 1 to 31"_qs.arg(billingDay));
}

} // namespace

// Returns the first billing day that is not before `date`, with the day cut to the length of the
// month. Billing day 31 from 10 February 2024 gives 29 February; billing day 15 from 20 January
// gives 15 February. Throws ArgumentError for a day outside 1 to 31.
QDate monthlyOccurrenceOnOrAfter(const QDate& date, int billingDay)
{
    checkBillingDay(billingDay);
    const auto inMonth = [billingDay](int year, int month) {
        const QDate first(year, month, 1);
        // The cut is made afresh for each month from the original billing day, so 31 falls on 29
        // February and returns to 31 in March.
        return QDate(year, month, std::min(billingDay, first.daysInMonth()));
    };
    const QDate candidate = inMonth(date.year(), date.month());
    // The comparison includes `date` itself: a document due on that very day is not pushed to the
    // next month.
    if (candidate >= date)
        return candidate;
    // Stepping from the first of the month keeps the addition clear of short months and carries
    // December into January of the next year.
    const QDate next = QDate(date.year(), date.month(), 1).addMonths(1);
    return inMonth(next.year(), next.month());
}

// Finds the next run that is neither before today nor before the start date, and lies in a month
// after the newest generated one. With billing day 15, a start in January, today 10 March and
// March already generated, the candidate 15 March is passed over for 15 April.
QDate scheduleNextRunDate(int billingDay, const QDate& startDate,
    const std::optional<QDate>& newestGeneratedMonth, const QDate& today)
{
    // A start date in the past is replaced by today, so months that went by without a run are not
    // returned.
    const QDate base = startDate < today ? today : startDate;
    const QDate candidate = monthlyOccurrenceOnOrAfter(base, billingDay);
    if (!newestGeneratedMonth)
        return candidate;
    // Only the year and month of the newest run count; both sides are brought to the first of the
    // month so that the days cannot affect the comparison.
    const QDate newestFirst(newestGeneratedMonth->year(), newestGeneratedMonth->month(), 1);
    if (QDate(candidate.year(), candidate.month(), 1) > newestFirst)
        return candidate;
    // Counts from the newest generated month, not from the candidate, so a run already generated
    // for May leads to June even when today is in March.
    return monthlyOccurrenceOnOrAfter(newestFirst.addMonths(1), billingDay);
}

// Applies to raw snapshots the same rules that taxOf and payableTotal apply to records, so the two
// must be kept in step. Two units at 50 with no tax rate given use 20 percent and total 120. A
// line snapshot that is not an array counts as no lines.
double recurringSnapshotTotal(const Json& invoiceSnapshot, const Json& itemsSnapshot)
{
    const JsonReader invoice = snapshotMembers(invoiceSnapshot);
    const double invoiceRate = invoice.number("tax_rate").value_or(20.0);
    struct Line {
        double net;
        std::optional<double> taxOverride;
        std::optional<double> ownRate;
    };
    QList<Line> lines;
    if (itemsSnapshot.is_array()) {
        for (const Json& item : itemsSnapshot) {
            if (!item.is_object())
                throw RecordJsonException("items_snapshot", "holds a line that is not an object");
            const JsonReader line = snapshotMembers(item);
            const std::optional<double> netOverride = line.number("net_amount_override");
            const double net = netOverride ? *netOverride : line.numberOr("quantity", 0) * line.numberOr("unit_price", 0);
            const std::optional<double> rate = line.number("tax_rate");
            // The rate is read before this test, so a rate of the wrong kind fails even on a line
            // without a source document, where its value would not be used.
            lines.append({net, line.number("tax_amount_override"), line.has("source_document_number") ? rate : std::nullopt});
        }
    }
    double subtotal = 0;
    for (const Line& line : lines)
        subtotal += line.net;
    const bool ownTax = std::any_of(lines.begin(), lines.end(),
        [](const Line& line) { return line.taxOverride.has_value() || line.ownRate.has_value(); });
    double tax = 0;
    if (ownTax) {
        // A line's tax override is taken as it is, even when it is 0; otherwise the line's own
        // rate applies, or the invoice's rate if it has none.
        for (const Line& line : lines)
            tax += line.taxOverride ? *line.taxOverride : line.net * line.ownRate.value_or(invoiceRate) / 100.0;
    } else {
        tax = subtotal * invoiceRate / 100.0;
    }
    // Replaces the computed tax whichever way it was reached. It is read before the total
    // override, so a tax override of the wrong kind fails even when a total override is present.
    if (const std::optional<double> taxOverride = invoice.number("tax_amount_override"))
        tax = *taxOverride;
    if (const std::optional<double> totalOverride = invoice.number("total_amount_override"))
        return *totalOverride;
    return subtotal + tax;
}


} // namespace quorvane

namespace quorvane::records {

// A document day: the calendar date the value names (its UTC date for a UTC value).
template <typename Dependent>
struct JsonForm<DocumentDayForm, Dependent> {
    // Uses the date the value itself names, with no conversion to Sofia time. The header functions
    // replace this with the company's day through writeCompanyDays.
    static Json write(const Instant& day) { return day.toDateTime().date().toString(Qt::ISODate).toStdString(); }
    static Json write(const std::optional<Instant>& day) { return day ? write(*day) : Json(nullptr); }
    static void read(const Json& value, Instant& out) { out = detail::jsonToInstant(value); }
    static void read(const Json& value, std::optional<Instant>& out) { out = detail::jsonToInstant(value); }
};

// A stored value; a value of another kind is unknown by its JSON text.
template <typename Dependent>
struct JsonForm<DocumentEnumForm, Dependent> {
    template <DomainEnum E>
    static Json write(E value)
    {
        return storedValue(value).toStdString();
    }
    template <DomainEnum E>
    static void read(const Json& value, E& out)
    {
        // A number or boolean is turned into its JSON text, so 3 is looked up, and if unknown
        // reported, as "3".
        const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        const std::optional<E> member = enumFromStored<E>(QString::fromStdString(text));
        if (!member)
            detail::throwUnknownEnumText(text, detail::enumStoredTexts<E>());
        out = *member;
    }
};

// The rows of invoice_line_items as the backend embeds them, in any order.
template <typename Dependent>
struct JsonForm<LinesInDocumentOrderForm, Dependent> {
    static void read(const Json& value, QList<InvoiceLineItem>& out)
    {
        // Read into a local list first, so `out` keeps its earlier content if a line fails to
        // parse.
        QList<InvoiceLineItem> lines;
        valueFromJson(value, lines);
        out = sortLineItemsByPosition(std::move(lines));
    }
};

// Written as invoice lines, read as note lines.
template <typename Dependent>
struct JsonForm<NoteLinesForm, Dependent> {
    static Json write(const QList<InvoiceLineItem>& lines) { return valueToJson(lines); }
    static void read(const Json& value, QList<InvoiceLineItem>& out)
    {
        if (!value.is_array())
            detail::throwJsonType(value, "an array");
        // Cleared before the lines are read, so a failing line leaves `out` holding just the lines
        // before it.
        out.clear();
        for (std::size_t i = 0; i < value.size(); ++i) {
            try {
                out.append(fromJsonAs<InvoiceLineItem, NoteLineItemJson>(value[i]));
            } catch (const RecordJsonException& e) {
                // Adds the line's position to the path of the failure: a fault in the third line
                // is reported under [2].
                throw e.within("[" + std::to_string(i) + "]");
            }
        }
    }
};

// The two directions differ in strictness: writing turns an absent or non-object value into null,
// while reading a non-object throws.
template <typename Dependent>
struct JsonForm<JsonObjectForm, Dependent> {
    static Json write(const std::optional<Json>& object)
    {
        return object && object->is_object() ? *object : Json(nullptr);
    }
    static void read(const Json& value, std::optional<Json>& out)
    {
        if (!value.is_object())
            detail::throwJsonType(value, "an object");
        out = value;
    }
};

// The work order of a document from before it could have several: appended when not listed.
template <typename Dependent>
struct JsonForm<PrimaryTripForm, Dependent> {
    static void read(const Json& value, QList<QString>& tripIds)
    {
        // A value that is not text is passed over without failing, and the list stays as it was.
        if (!value.is_string())
            return;
        const QString trimmed = QString::fromStdString(value.get<std::string>()).trimmed();
        // Extends the list without clearing it, so ids already there keep their places. The
        // trimmed form is compared, so " A1 " adds nothing when "A1" is listed.
        if (!trimmed.isEmpty() && !tripIds.contains(trimmed))
            tripIds.append(trimmed);
    }
};

// Trimming happens on writing, where text made only of spaces becomes null; reading does no
// trimming here.
template <typename Dependent>
struct JsonForm<TrimmedTextForm, Dependent> {
    static Json write(const std::optional<QString>& text)
    {
        const QString trimmed = text.value_or(QString()).trimmed();
        return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
    }
    static void read(const Json& value, std::optional<QString>& out) { valueFromJson(value, out); }
};

// A JSON integer only: 31.0 is no day.
template <typename Dependent>
struct JsonForm<RecurringInvoiceSchedule::BillingDayForm, Dependent> {
    static Json write(qint64 day) { return day; }
    static void read(const Json& value, qint64& out)
    {
        // Checks the kind of number only. The range 1 to 31 is enforced by
        // monthlyOccurrenceOnOrAfter when a date is worked out.
        if (!value.is_number_integer())
            detail::throwJsonType(value, "an integer");
        out = value.get<qint64>();
    }
};

// The snapshot's payment type: debit when it has none.
template <typename Dependent>
struct JsonForm<RecurringInvoiceSchedule::DirectionForm, Dependent> {
    static Json write(PaymentType type) { return storedValue(type).toStdString(); }
    static void read(const Json& value, PaymentType& out)
    {
        const QString text = detail::jsonToText(value);
        const std::optional<PaymentType> type = enumFromStored<PaymentType>(text);
        if (!type)
            detail::throwUnknownEnumText(value.get<std::string>(), detail::enumStoredTexts<PaymentType>());
        out = *type;
    }
    static void absent(PaymentType& out) { out = PaymentType::debit; }
};

// What the schedule issues: the total of its invoice snapshot over its line snapshots.
template <typename Dependent>
struct JsonForm<RecurringInvoiceSchedule::SnapshotTotalForm, Dependent> {
    // Takes the whole row instead of one value, because the total depends on two of its members.
    static void read(const Json& row, double& out)
    {
        const JsonReader members(row);
        const Json* snapshot = members.find("invoice_snapshot");
        if (!snapshot)
            throw RecordJsonException("invoice_snapshot", "is missing");
        if (!snapshot->is_object())
            throw RecordJsonException("invoice_snapshot", "is not an object");
        const Json* items = members.find("items_snapshot");
        // Stricter than recurringSnapshotTotal, which would count a non-array as no lines. Only an
        // absent member is replaced by an empty list, and the total is then 0 unless the invoice
        // snapshot carries an override.
        if (items && !items->is_array())
            throw RecordJsonException("items_snapshot", "is not an array");
        out = recurringSnapshotTotal(*snapshot, items ? *items : Json::array());
    }
};

// An unknown status throws ArgumentError directly, unlike the other enum forms in this namespace,
// which go through throwUnknownEnumText.
template <typename Dependent>
struct JsonForm<RecurringInvoiceRun::StatusForm, Dependent> {
    static Json write(RecurringInvoiceRunStatus status) { return storedValue(status).toStdString(); }
    static void read(const Json& value, RecurringInvoiceRunStatus& out)
    {
        const QString status = detail::jsonToText(value);
        const std::optional<RecurringInvoiceRunStatus> parsed = enumFromStored<RecurringInvoiceRunStatus>(status);
        if (!parsed)
            throw ArgumentError(u"Unknown recurring invoice status: "_qs + status);
        out = *parsed;
    }
};

} // namespace quorvane::records

// These must stay below the JsonForm specialisations: C++ requires a specialisation to be declared
// before the first use that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::InvoiceLineItem)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Invoice)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CreditNote)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::DebitNote)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::RecurringInvoiceSchedule)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::RecurringInvoiceRun)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::InvoiceTemplate)

namespace quorvane {

// The notes' counterpart of invoiceHeaderJson, with its own list of fields to leave out. Stamping
// "updatedAt" gives a header with no id, items, file URL or creation time, and with `stamp` as the
// update time.
template <typename Note>
Json noteHeaderJson(const Note& note, std::string_view stampField, const Instant& stamp)
{
    Json header = records::toJson(note);
    writeCompanyDays(header, note);
    for (const std::string_view field : {std::string_view("id"), std::string_view("items"), std::string_view("fileUrl"),
             std::string_view("createdAt"), std::string_view("updatedAt")}) {
        if (field != stampField)
            header.erase(std::string(records::jsonKeyOfField<Note>(field)));
    }
    header[std::string(records::jsonKeyOfField<Note>(stampField))] = records::valueToJson(stamp);
    return header;
}

// The template's body is in this source file, so other sources can link only against the note
// types instantiated here.
template Json noteHeaderJson(const CreditNote&, std::string_view, const Instant&);
template Json noteHeaderJson(const DebitNote&, std::string_view, const Instant&);

} // namespace quorvane

namespace quorvane {

Invoice invoiceFromElement(records::JsonElement row, std::span<const Json* const> given,
    std::span<const records::OtherDocument> others)
{
    return records::fromElement<Invoice>(row, given, others);
}

InvoiceLineItem invoiceLineFromElement(records::JsonElement line, std::span<const Json* const> given)
{
    return records::fromElement<InvoiceLineItem>(line, given);
}

// Yields the same record type as invoiceLineFromElement but reads it through the mapping in
// NoteLineItemJson, the one NoteLinesForm uses for the lines inside a note.
InvoiceLineItem noteLineFromElement(records::JsonElement line, std::span<const Json* const> given)
{
    return records::fromElementAs<InvoiceLineItem, NoteLineItemJson>(line, given);
}

CreditNote creditNoteFromElement(records::JsonElement row, std::span<const Json* const> given)
{
    return records::fromElement<CreditNote>(row, given);
}

DebitNote debitNoteFromElement(records::JsonElement row, std::span<const Json* const> given)
{
    return records::fromElement<DebitNote>(row, given);
}

namespace {

// `D` names the JSON mapping and is the record itself unless given. The index is held by
// reference, so a lookup does not copy it.
template <Record R, typename D = R>
std::optional<std::size_t> fieldOfKey(std::string_view key)
{
    const auto& index = records::jsonKeyIndex<R, D>();
    const auto hit = index.find(key);
    return hit == index.end() ? std::nullopt : std::optional<std::size_t>(hit->second);
}

} // namespace

std::optional<std::size_t> invoiceFieldOfKey(std::string_view key)
{
    return fieldOfKey<Invoice>(key);
}

std::optional<std::size_t> invoiceLineFieldOfKey(std::string_view key)
{
    return fieldOfKey<InvoiceLineItem>(key);
}

// Uses the same record and mapping pair as noteLineFromElement; a position found here belongs to
// that mapping, not to the one behind invoiceLineFieldOfKey.
std::optional<std::size_t> noteLineFieldOfKey(std::string_view key)
{
    return fieldOfKey<InvoiceLineItem, NoteLineItemJson>(key);
}

std::optional<std::size_t> creditNoteFieldOfKey(std::string_view key)
{
    return fieldOfKey<CreditNote>(key);
}

std::optional<std::size_t> debitNoteFieldOfKey(std::string_view key)
{
    return fieldOfKey<DebitNote>(key);
}

} // namespace quorvane

namespace quorvane {

// Turns a parse failure into an ArgumentError that names the failing path and leaves out the
// reason. A failure at "name" reads "Invoice template row lacks name", whether the value was
// missing or of the wrong kind.
void InvoiceTemplate::jsonFailure(const records::RecordJsonException& failure)
{
    const QString column = QString::fromStdString(failure.path());
    // Compares the whole path, so only a failure at the top-level time columns gets the "valid"
    // wording.
    if (column == u"created_at"_qs || column == u"updated_at"_qs)
        throw ArgumentError(QStringLiteral("Invoice template row lacks a valid %1").arg(column));
    throw ArgumentError(QStringLiteral("Invoice template row lacks %1").arg(column));
}

// A row that is not an object has no columns to name, so it is reported as lacking its id.
void InvoiceTemplate::jsonNotAnObject(const Json&)
{
    throw ArgumentError(QStringLiteral("Invoice template row lacks id"));
}

} // namespace quorvane
