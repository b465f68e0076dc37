/*
 * Builds the request text and response schema for reading an invoice, and keeps category names
 * within one catalogue. allowedInvoiceCategories makes the list for a direction; the same list
 * should go to the prompt and the schema, so that the offered names and the accepted enum values
 * agree. assignCatalogCategory afterwards brings an answered category back to an entry of such a
 * list. Nothing is shared between calls except the rules text, which is loaded once.
 */
#include "extraction/InvoicePrompt.h"

#include "domain/catalogue/InvoiceCategoryRules.h"
#include "extraction/ResponseSchema.h"

using namespace Qt::StringLiterals;

namespace quorvane {

using namespace schema;

namespace {

// Serves both the prompt and the itemType enum, so a name is spelled the same in each.
Json categoriesJson(const QList<QString>& categories)
{
    Json list = Json::array();
    for (const QString& name : categories)
        list.push_back(name.toStdString());
    return list;
}

} // namespace

// The text is put together in a fixed order: categories, the direction's category rule, the user's
// company and numbers, the general rules, and last the document's own text.
QString invoiceExtractionPrompt(const QString& companyName, const QList<QString>& categories, PaymentType direction,
    const std::optional<QString>& pdfTextHint, const QString& eik, const std::optional<QString>& vatNumber)
{
    // Read on the first call and kept for the process. If the resource is missing, resourceText
    // throws, and the next call tries again because the static was not initialised.
    static const QString rules = resourceText(u":/extraction/invoice-rules.txt"_s);
    const bool outgoing = direction == PaymentType::debit;
    QString prompt = u"You are a Bulgarian invoice details extractor. Extract ALL visible information and return as JSON.\n"_s;
    prompt += u"LINE ITEM CATEGORIES:\n- Choose itemType from this exact existing catalog: "_s;
    // Dumped as a JSON array, so quotes or backslashes inside a user's category name are escaped
    // and cannot break the list.
    prompt += QString::fromStdString(categoriesJson(categories).dump());
    prompt += u".\n- Infer the closest category from the commercial charge description. Never invent a category, "
              "translate its stored name, or use a truck plate as category evidence.\n- If the charge cannot be "
              "classified confidently, use \"Other\".\n- "_s;
    prompt += outgoing ? u"These are outgoing/customer imports: transport revenue belongs to \"Transport\"."_s
                       : u"These are supplier/expense imports: a transport service belongs to \"Spedition\", never "
                         "\"Transport\"."_s;
    prompt += u" Credit notes and debit notes follow the supplier/customer direction, not the word credit in their "
              "document title.\n"_s;
    prompt += u"\n\n\u26A0\uFE0F COMPANY IDENTIFICATION - CRITICAL \u26A0\uFE0F\nUser's company: \""_s + companyName
        + u"\"\n"_s;
    // A missing and an empty VAT number are both stated as not provided, while the EIK below is
    // quoted as it is, even when empty.
    if (vatNumber && !vatNumber->isEmpty())
        prompt += u"User's VAT/EIK: \""_s + *vatNumber + u"\""_s;
    else
        prompt += u"User's VAT/EIK: (not provided)"_s;
    prompt += u"\nUser's EIK: \""_s + eik + u"\"\nSelected invoice direction: "_s;
    prompt += outgoing ? u"outgoing/customer"_s : u"incoming/supplier"_s;
    prompt += rules;
    // The hint goes behind the rules with its own framing that marks it as data; without text the
    // whole section is left out.
    if (pdfTextHint && !pdfTextHint->isEmpty()) {
        prompt += documentTextReference(*pdfTextHint);
    }
    return prompt;
}

// Most values are nullable so that the model can answer null for what is not printed. A key added
// here is also added to the required list by schemaObject.
Json invoiceExtractionSchema(const QList<QString>& categories)
{
    // A printed zero and a missing price are told apart by priceEvidence (explicit_zero against
    // no_price), which unitPrice alone could not show reliably.
    const Json line = schemaObject({
        {"position", schemaInteger()},
        {"description", schemaString()},
        {"quantity", schemaNumber()},
        {"unitPrice", schemaNumber()},
        {"priceEvidence", schemaEnum(Json::array({"priced", "explicit_zero", "no_price"}), true)},
        {"isIndependentZeroCharge", schemaBoolean()},
        {"vehicle", schemaString()},
        {"itemType", schemaEnum(categoriesJson(categories), true)},
    });
    const Json confidence = schemaObject({
        {"invoiceNumber", schemaConfidence()},
        {"amounts", schemaConfidence()},
        {"dates", schemaConfidence()},
        {"companies", schemaConfidence()},
        {"clientIdentification", schemaConfidence()},
    });
    // The enums without the true flag cannot be null, so userIdentifiedAs and identificationMethod
    // have "unknown" and "unidentified" for no finding. The client block asks for no clientMol or
    // clientEik; verifyInvoiceParties fills these from the seller or buyer block.
    return schemaObject({
        {"sellerName", schemaString()},
        {"sellerVatNumber", schemaString()},
        {"sellerEik", schemaString()},
        {"sellerMol", schemaString()},
        {"sellerAddress", schemaString()},
        {"sellerEmail", schemaString()},
        {"sellerPhoneNumber", schemaString()},
        {"buyerName", schemaString()},
        {"buyerVatNumber", schemaString()},
        {"buyerEik", schemaString()},
        {"buyerMol", schemaString()},
        {"buyerAddress", schemaString()},
        {"buyerEmail", schemaString()},
        {"buyerPhoneNumber", schemaString()},
        {"invoiceDirection", schemaEnum(Json::array({"incoming", "outgoing"}), true)},
        {"userIdentifiedAs", schemaEnum(Json::array({"seller", "buyer", "unknown"}))},
        {"identificationMethod", schemaEnum(Json::array({"vat_match", "name_match", "unidentified"}))},
        {"clientName", schemaString()},
        {"clientVatNumber", schemaString()},
        {"clientEmail", schemaString()},
        {"clientAddress", schemaString()},
        {"clientPhoneNumber", schemaString()},
        {"iban", schemaString()},
        {"currency", schemaString("Printed monetary ISO currency, or null.")},
        {"detectedCurrencies", schemaArray(Json{{"type", "STRING"}})},
        {"taxRate", schemaNumber()},
        {"invoiceNumber", schemaString("Preserve leading zeros and punctuation.")},
        {"issueDate", schemaString("YYYY-MM-DD, or null if unreadable.")},
        {"dueDate", schemaString("YYYY-MM-DD, or null if unreadable.")},
        {"paymentType", schemaEnum(Json::array({"cash", "credit", "bank_transfer", "other"}), true)},
        {"paymentTerms", schemaString()},
        {"items", schemaArray(line)},
        {"priceBeforeVat", schemaNumber()},
        {"vatAmount", schemaNumber()},
        {"totalPaymentAmount", schemaNumber()},
        {"notes", schemaString()},
        {"fieldConfidence", confidence},
    });
}

// Built-in names come first and the direction filter runs last, over the user's names too. Repeats
// are found case-sensitively after trimming: " Tolls " and "Tolls" give one entry, "tolls" a
// second.
QList<QString> allowedInvoiceCategories(const QList<QString>& loaded, PaymentType direction)
{
    QList<QString> catalogue = defaultInvoiceCategories();
    for (const QString& name : loaded) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !catalogue.contains(trimmed))
            catalogue.append(trimmed);
    }
    return categoriesForPaymentType(catalogue, direction);
}

// The category is first adapted to the direction, then compared without regard to case, and the
// list's own spelling is returned. The first match wins, so a built-in name goes before a user's
// variant in other case.
QString assignCatalogCategory(const QString& category, const QList<QString>& allowed, PaymentType direction)
{
    const QString wanted = itemTypeForPaymentType(category, direction).toLower();
    for (const QString& name : allowed) {
        if (name.toLower() == wanted)
            return name;
    }
    // The fallback prefers the list's spelling of "other"; the literal is returned only when the
    // list has none, for example when it is empty.
    for (const QString& name : allowed) {
        if (name.toLower() == u"other"_s)
            return name;
    }
    return u"Other"_s;
}

} // namespace quorvane
