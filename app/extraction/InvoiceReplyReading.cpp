/*
 * Turns the text of a model answer into a draft invoice with warnings. processJsonResponse
 * extracts the JSON, lets verifyInvoiceParties rewrite the client fields, and hands the serialised
 * result to buildInvoiceFromReply, which reads currency, amounts, lines and dates into the record.
 * The parties must be settled before the build, because the client fields are copied from the
 * reply as they then stand. Exceptions from these steps end as an empty result.
 */
#include "extraction/InvoiceReplyReading.h"

#include "extraction/InvoiceFieldReading.h"
#include "extraction/InvoicePartyCheck.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// An absent key and null both give no value, while an empty string stays a present, empty text. A
// number or object makes get throw, which processJsonResponse turns into a result without an
// invoice.
std::optional<QString> optionalText(const Json& reply, const char* key)
{
    if (!reply.contains(key) || reply.at(key).is_null())
        return std::nullopt;
    // A value of another kind is no reply of this shape.
    return QString::fromStdString(reply.at(key).get<std::string>());
}

ParsedInvoiceReply buildInvoiceFromReply(const QString& jsonText, const QString& companyNotes, PaymentType direction,
    const QStringList& partyWarnings, const Instant& now)
{
    static const QRegularExpression fenceJson(u"```json"_s);
    static const QRegularExpression fence(u"```"_s);
    // The longer marker is removed first; taking out the bare fence before it would leave the word
    // json in front of the object.
    const QString cleaned = QString(jsonText).remove(fenceJson).remove(fence).trimmed();
    const Json reply = parseJson(cleaned.toUtf8());
    if (!reply.is_object())
        return {};
    const CurrencyResolution currency = resolveInvoiceCurrency(reply);
    // Without a settled currency nothing else is read. The result then carries a failure message
    // and no invoice, unlike the other refusals, which come back empty.
    if (!currency.currency) {
        ParsedInvoiceReply refused;
        refused.failureMessage = currency.failureMessage;
        return refused;
    }
    const InvoiceAmounts amounts = readInvoiceAmounts(reply);
    // The amounts have to be read first, since the lines are reconciled against the net and total
    // amounts.
    NormalizedLineItems lines = normalizeExtractedLineItems(reply, amounts.priceBeforeVat, amounts.totalAmount);
    const Json none;
    // Gives null for an absent key, so later code has one case to handle. It returns a reference,
    // which is valid because reply and none live until the function ends.
    const auto value = [&](const char* key) -> const Json& { return reply.contains(key) ? reply.at(key) : none; };

    Invoice invoice;
    invoice.invoiceNumber = readInvoiceNumber(value("invoiceNumber"));
    const InvoiceDates dates = readInvoiceDates(reply, now);
    invoice.issueDate = dates.issueDate;
    invoice.dueDate = dates.dueDate;
    invoice.clientName = value("clientName").is_null() ? QString() : replyTextForm(value("clientName")).trimmed();
    invoice.clientMol = optionalText(reply, "clientMol");
    invoice.clientEmail = optionalText(reply, "clientEmail");
    invoice.clientAddress = optionalText(reply, "clientAddress");
    invoice.clientVatNumber = optionalText(reply, "clientVatNumber");
    invoice.clientEik = optionalText(reply, "clientEik");
    invoice.clientPhoneNumber = optionalText(reply, "clientPhoneNumber");
    invoice.iban = optionalText(reply, "iban");
    invoice.paymentTerms = optionalText(reply, "paymentTerms");
    invoice.notes = composeInvoiceNotes(companyNotes, value("notes"), value("iban"), amounts.priceBeforeVat,
        amounts.totalAmount, amounts.vatAmount);
    invoice.items = lines.lines;
    // A debit invoice is sent whatever the reply says; the reply's status counts only for the
    // other direction.
    invoice.status = direction == PaymentType::debit ? InvoiceStatus::sent : mapInvoiceStatus(value("status"));
    invoice.paymentType = direction;
    invoice.taxRate = readTaxRate(reply);
    invoice.taxAmountOverride = roundedAmountOrNull(value("vatAmount"));
    invoice.totalAmountOverride = roundedAmountOrNull(value("totalPaymentAmount"));
    invoice.sourceTotalAmount = invoice.totalAmountOverride;
    invoice.currency = *currency.currency;
    invoice.isProforma = false;
    invoice.isCopy = false;
    invoice.excludeFromAnalytics = false;
    invoice.tripIds = {};

    ParsedInvoiceReply parsed;
    parsed.invoice = invoice;
    parsed.lineIssues = lines.issues;
    parsed.warnings = partyWarnings;
    // Tests the reply's own text again instead of the dates already stored in the invoice. An
    // absent or null value is tested as empty text.
    for (const char* key : {"issueDate", "dueDate"}) {
        const QString text = value(key).is_null() ? QString() : replyTextForm(value(key));
        if (!readInvoiceDate(text))
            parsed.unreadableFields << QString::fromLatin1(key);
    }
    if (parsed.unreadableFields.contains(u"issueDate"_s))
        parsed.warnings << u"The invoice issue date could not be read."_s;
    if (parsed.unreadableFields.contains(u"dueDate"_s))
        parsed.warnings << u"The invoice due date could not be read."_s;
    return parsed;
}

} // namespace

ParsedInvoiceReply processJsonResponse(const QString& text, PaymentType direction, const QString& companyName,
    const QString& eik, const QString& vatNumber, const Instant& now)
{
    try {
        // Context lines are taken from the whole answer, since they may stand outside the JSON
        // object.
        const CompanyContextLines context = parseCompanyContextLines(text);
        const std::optional<QString> jsonText = extractReplyJson(text);
        if (!jsonText)
            return {};
        Json reply = parseJson(jsonText->toUtf8());
        if (!reply.is_object() || reply.contains("error") || !hasMeaningfulInvoiceData(reply))
            return {};
        // The caller's company name wins; the one named in the answer is used only when the
        // caller's is blank.
        const QString userCompany =
            !companyName.trimmed().isEmpty() ? companyName.trimmed() : context.userCompany.value_or(QString());
        // Changes the client fields of reply, so it must run before the dump below.
        const QStringList partyWarnings = verifyInvoiceParties(reply, userCompany, direction, eik, vatNumber);
        const std::optional<QString> user = userCompany.isEmpty() ? std::nullopt : std::optional<QString>(userCompany);
        const QString companyNotes = describeDetectedCompanies(user, context.userRole, context.clientCompany,
            context.invoiceType, context.verification);
        // Passes the rewritten reply as text, which the builder parses into its own copy.
        return buildInvoiceFromReply(QString::fromStdString(reply.dump()), companyNotes, direction, partyWarnings, now);
    } catch (const std::exception&) {
        // A value of the wrong kind anywhere: no invoice of this answer.
        return {};
    }
}

} // namespace quorvane
