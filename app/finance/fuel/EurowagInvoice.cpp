/*
 * Turns a read package and the review's decisions per plate into one incoming invoice, splits the
 * attachments into cover and supporting files, and decides whether a stored invoice may take the
 * provider settlement entry. Amounts stay whole cents through the sums and checks and become euros
 * only when written to the invoice; the reconciliation check turns them back into cents to
 * compare. Composing writes the marker, cover reference, tax number and total that this later
 * check looks for, so the two have to change together. The functions share no state and work only
 * on their arguments.
 */
#include "finance/fuel/EurowagInvoice.h"

#include "core/util/PlateNumbers.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// Added under the same condition that makes composeEurowagInvoice set the status to draft, so the
// note and the status agree.
constexpr char kReviewRequiredNote[] = "SOURCE_REVIEW_REQUIRED: verify provisional source allocations and VAT before posting.";

// Called on finished cent values only: 1999 becomes 19.99. Adding the doubles instead would let
// rounding errors build up.
double euros(qint64 cents)
{
    return static_cast<double>(cents) / 100.0;
}

// The day begins in the machine's local time zone: at UTC+2, 1 May is the instant 30 April 22:00
// UTC.
Instant dayInstant(const QDate& day)
{
    return Instant::fromDateTime(day.startOfDay());
}

// Blank parts are dropped with their separator, so "Diesel", "" and "AB12" give "Diesel · AB12".
// Kept parts are not trimmed.
QString joinedNonBlank(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part);
    return kept.join(separator);
}

// Accepts upper case A to Z only; lineOf upper-cases the country before asking.
bool isTwoLetterCode(const QString& code)
{
    return code.size() == 2 && code[0] >= u'A' && code[0] <= u'Z' && code[1] >= u'A' && code[1] <= u'Z';
}

// Inner blanks go too, so "CZ 123" and "cz123" compare equal.
QString withoutBlanks(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out.toUpper();
}

// The ordered JSON keeps the keys in the order of insertion, so the same draft gives the same
// text. The amounts are whole cents.
QString financingNote(const EurowagImportDraft& draft)
{
    nlohmann::ordered_json note;
    note["expense_gross_cents"] = draft.grossCents();
    note["cover_invoiced_cents"] = draft.statementInvoicedCents();
    note["cover_balance_cents"] = draft.statementBalanceCents();
    note["cover_payable_cents"] = draft.statementPayableCents();
    note["documents"] = eurowagFinancingDocuments(draft);
    return u"[EUROWAG_FINANCING_V1:"_s + QString::fromStdString(note.dump()) + u']';
}

QString invoiceNotes(const EurowagImportDraft& draft)
{
    // The marker has to stay in the notes: canRecordProviderReconciliation hands the stored notes
    // to isImportOf and refuses when they are not recognised.
    QStringList notes{draft.marker(), u"Eurowag cover "_s + draft.coverReference};
    if (draft.requiresReview || draft.hasFinancing())
        notes.append(QString::fromLatin1(kReviewRequiredNote));
    if (draft.hasFinancing())
        notes.append(financingNote(draft));
    for (const EurowagStatementSummary& row : draft.statements)
        notes.append(row.describe());
    notes.append(draft.reviewNotes);
    for (const EurowagSourceDocument& document : draft.documents)
        notes.append(document.summaryText());
    return notes.join(u'\n');
}

InvoiceLineItem lineOf(const EurowagCostLine& line, qsizetype position, const EurowagTruckAssignment& assignment)
{
    InvoiceLineItem item;
    item.position = position;
    // For shared costs both vehicle fields stay unset, even if the assignment carries a plate.
    if (!assignment.shared) {
        item.vehicle = assignment.plate;
        item.vehicleIdentityId = assignment.vehicleIdentityId;
    }
    item.itemType = eurowagItemType(line.category);
    const QString country = line.country.toUpper();
    // The reviewed plate wins; without one, as for shared costs, the description still shows the
    // plate from the source.
    const QString plate = assignment.plate && !assignment.plate->trimmed().isEmpty() ? *assignment.plate : line.plate;
    item.description = joinedNonBlank({line.description, country, plate}, u" · "_s);
    // A line with neither quantity nor price reads as 1 times its net.
    item.quantity = line.quantity.value_or(1.0);
    item.quantityType = line.unit == u"litres"_s ? InvoiceQuantityType::litres : InvoiceQuantityType::none;
    item.unitPrice = line.unitPrice.value_or(euros(line.netCents));
    // The overrides carry the source's exact cents, because quantity times price need not hit
    // them: 33.33 at 1.459 is 48.62847, not a whole cent amount.
    item.netAmountOverride = euros(line.netCents);
    item.taxAmountOverride = euros(line.vatCents);
    item.taxRate = line.vatRatePercent;
    if (line.date)
        item.transactionDate = Instant::fromDateTime(*line.date);
    item.sourceDocumentNumber = line.documentNumber;
    // Other country texts are left out of this field but remain in the description.
    if (isTwoLetterCode(country))
        item.sourceCountry = country;
    QStringList notes{line.reviewNote, u"Eurowag "_s + line.documentNumber};
    // The printed plate is kept even when the review assigned a different truck, so the line can
    // be traced to its document.
    if (!line.plate.isEmpty())
        notes.append(u"Source vehicle: "_s + line.plate);
    if (!line.vatKnown)
        notes.append(u"VAT not stated on source payment request."_s);
    const QString joined = joinedNonBlank(notes, u"\n"_s);
    if (!joined.isEmpty())
        item.notes = joined;
    return item;
}

} // namespace

QString eurowagItemType(EurowagImportCategory category)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a category is added.
    switch (category) {
    case EurowagImportCategory::fuel:
        return u"Fuel"_s;
    case EurowagImportCategory::adBlue:
        return u"Ad Blue"_s;
    case EurowagImportCategory::toll:
        return u"Road Taxes"_s;
    case EurowagImportCategory::other:
        return u"Other"_s;
    }
    return u"Other"_s;
}

Invoice composeEurowagInvoice(const EurowagImportDraft& draft, const EurowagAssignments& assignments)
{
    if (draft.costLines.isEmpty() || draft.coverReference.trimmed().isEmpty())
        throw EurowagImportError(u"Invalid Eurowag package."_s);
    qint64 net = 0;
    qint64 vat = 0;
    for (const EurowagCostLine& line : draft.costLines) {
        net += line.netCents;
        vat += line.vatCents;
    }
    // Net and VAT are compared separately, so a cent moved from one to the other is refused even
    // though the gross still agrees.
    if (net != draft.netCents || vat != draft.vatCents)
        throw EurowagImportError(u"Source transaction totals do not match the package."_s);

    Invoice invoice;
    invoice.items.reserve(draft.costLines.size());
    for (qsizetype i = 0; i < draft.costLines.size(); ++i) {
        const EurowagCostLine& line = draft.costLines[i];
        // The key is normalised as the assignments' keys are; a line without a plate looks up the
        // empty key.
        const auto found = assignments.constFind(normalizePlateNumber(line.plate));
        // A shared decision needs no plate; any other must name a non-blank one.
        if (found == assignments.cend() || (!found->shared && (!found->plate || found->plate->trimmed().isEmpty())))
            throw EurowagImportError(u"Every source truck must be reviewed."_s);
        invoice.items.append(lineOf(line, i, *found));
    }
    invoice.invoiceNumber = draft.coverReference;
    invoice.issueDate = dayInstant(draft.issueDate);
    invoice.dueDate = dayInstant(draft.dueDate);
    invoice.clientName = QString::fromLatin1(kEurowagSupplierName);
    invoice.clientVatNumber = draft.supplierTaxId;
    invoice.notes = invoiceNotes(draft);
    // A draft is not among the statuses that canRecordProviderReconciliation accepts, so no
    // settlement entry is possible until the status changes.
    invoice.status = draft.requiresReview || draft.hasFinancing() ? InvoiceStatus::draft : InvoiceStatus::received;
    invoice.paymentType = PaymentType::credit;
    invoice.taxRate = 0;
    // The VAT total comes from the source cents; the rate of 0 above does not describe the lines,
    // which carry their own rates.
    invoice.taxAmountOverride = euros(draft.vatCents);
    invoice.totalAmountOverride = draft.grossAmount();
    invoice.sourceTotalAmount = draft.grossAmount();
    invoice.currency = u"EUR"_s;
    invoice.isProforma = false;
    invoice.isCopy = false;
    invoice.excludeFromAnalytics = draft.hasFinancing();
    return invoice;
}

QList<NamedFileBytes> eurowagSupportingFiles(const EurowagImportDraft& draft)
{
    QSet<QString> names;
    for (const EurowagSourceDocument& document : draft.documents)
        names.insert(document.fileName);
    // Walking the attachments, not the name set, keeps the package order.
    QList<NamedFileBytes> files;
    for (const NamedFileBytes& file : draft.attachments)
        if (names.contains(file.name))
            files.append(file);
    return files;
}

std::optional<NamedFileBytes> eurowagCoverFile(const EurowagImportDraft& draft)
{
    QSet<QString> names;
    for (const EurowagSourceDocument& document : draft.documents)
        names.insert(document.fileName);
    // parseEurowagCover attaches every admitted file but records no source document for the cover,
    // so the cover's name is the one not found.
    for (const NamedFileBytes& file : draft.attachments)
        if (!names.contains(file.name))
            return file;
    return std::nullopt;
}

QString eurowagReconciliationRequestId(const QString& invoiceId, const QString& coverReference)
{
    // The UUID is a hash of this exact text. Changing any character of the template gives new ids
    // for invoices that already have one.
    const QString name = u"quorvane:"_s + invoiceId + u":eurowag-provider-reconciliation:"_s + coverReference;
    return QUuid::createUuidV5(QUuid(u"6ba7b811-9dad-11d1-80b4-00c04fd430c8"_s), name).toString(QUuid::WithoutBraces);
}

QString eurowagReconciliationReference(const EurowagImportDraft& draft)
{
    return u"EUROWAG_PROVIDER_RECONCILIATION:"_s + draft.coverReference;
}

// The figures are printed as plain cents. With invoiced 100000, balance 40000 and payable 30000,
// the note counts 60000 as reconciled and leaves the 10000 between balance and payable unsettled.
QString eurowagReconciliationNote(const EurowagImportDraft& draft)
{
    const QString day = draft.issueDate.toString(u"yyyy-MM-dd"_s);
    return u"Provider settlement / offset as of "_s + day
        + u"; this is a statement reconciliation date, not a cash payment date. Invoiced="_s
        + QString::number(draft.grossCents()) + u"; balance="_s + QString::number(draft.statementBalanceCents())
        + u"; payable="_s + QString::number(draft.statementPayableCents())
        + u" EUR cents. Only invoiced minus balance is reconciled; balance minus payable is not treated as settled."_s;
}

bool matchesEurowagIssuer(const Invoice& invoice, const EurowagImportDraft& draft)
{
    const QString taxId = withoutBlanks(draft.supplierTaxId);
    // Once the draft has a tax number it alone decides: an invoice without one does not match,
    // even under the right name.
    if (!taxId.isEmpty())
        return withoutBlanks(invoice.clientVatNumber.value_or(QString())) == taxId;
    return invoice.clientName.trimmed().toLower() == QString::fromLatin1(kEurowagSupplierName).toLower();
}

bool canRecordProviderReconciliation(const Invoice& invoice, const EurowagImportDraft& draft)
{
    if (!draft.hasProviderSettlement() || draft.providerSettlementCents() <= 0)
        return false;
    if (!draft.isImportOf(invoice.notes))
        return false;
    if (invoice.invoiceNumber.trimmed() != draft.coverReference.trimmed())
        return false;
    if (invoice.paymentType != PaymentType::credit || invoice.isProforma)
        return false;
    if (invoice.status != InvoiceStatus::received && invoice.status != InvoiceStatus::overdue
        && invoice.status != InvoiceStatus::paid)
        return false;
    if (!matchesEurowagIssuer(invoice, draft))
        return false;
    if (invoice.currency != u"EUR"_s)
        return false;
    // The stored override goes before the computed total. Rounding is needed because 0.29 * 100 is
    // slightly below 29 in a double and a plain cast would give 28.
    const double total = invoice.totalAmountOverride.value_or(invoice.totalAmount());
    return static_cast<qint64>(std::llround(total * 100.0)) == draft.grossCents();
}

} // namespace quorvane
