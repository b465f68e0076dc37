/*
 * Builds the two things sent with a transport document: the prompt text and the JSON schema of the
 * answer. The prompt is a fixed instruction text from the application's resources, followed by the
 * PDF's own text if there is any. The schema's keys are the ones TripReplyParser looks up by name,
 * so the two have to change together.
 */
#include "extraction/TripPrompt.h"

#include "extraction/ResponseSchema.h"

using namespace Qt::StringLiterals;

namespace quorvane {

using namespace schema;

QString tripExtractionPrompt(const std::optional<QString>& pdfTextHint)
{
    // Loaded on the first call and kept for the life of the process.
    static const QString instructions = resourceText(u":/extraction/trip-instructions.txt"_s);
    // An empty hint is treated like a missing one, so no reference section without content follows
    // the instructions.
    if (!pdfTextHint || pdfTextHint->isEmpty())
        return instructions;
    return instructions + documentTextReference(*pdfTextHint);
}

Json tripExtractionSchema()
{
    // Shared by the supplier and the recipient below, so a member added here appears in both.
    const Json party = schemaObject(
        {
            {"name", schemaString()},
            {"contactPerson", schemaString()},
            {"email", schemaString()},
            {"phone", schemaString()},
            {"address", schemaString()},
        },
        true);
    // The reader folds "pickup" into loading and "delivery" into unloading, and turns a type it
    // does not know into custom.
    const Json stop = schemaObject({
        {"type", schemaEnum(Json::array({"pickup", "delivery", "loading", "unloading", "midpoint", "custom"}), true)},
        {"address", schemaString()},
        {"companyName", schemaString()},
        {"reference", schemaString()},
        {"dateTime", schemaString("ISO 8601 datetime, or null.")},
        {"timeType", schemaEnum(Json::array({"fixed", "slot", "none"}), true)},
        {"slotEndTime", schemaString("ISO 8601 slot end, or null.")},
        {"comment", schemaString()},
    });
    const Json confidence = schemaObject({
        {"activities", schemaConfidence()},
        {"pricing", schemaConfidence()},
        {"vehicle", schemaConfidence()},
        {"dates", schemaConfidence()},
    });
    // A key renamed only here raises no error: the reader treats an unknown key as absent and the
    // field stays empty. Types matter more, as a text where the reader expects a number can make
    // it reject the whole answer. The trip number is a text so that "00123" keeps its zeros, and
    // extractedText is later searched for the labels that correct the parties and the number.
    return schemaObject({
        {"tripNumber", schemaString("Preserve leading zeros and punctuation.")},
        {"supplierIssuerParty", party},
        {"shipperRecipientParty", party},
        {"paymentTerms", schemaObject({{"days", schemaInteger()}, {"description", schemaString()}}, true)},
        {"vehicle",
            schemaObject(
                {
                    {"plateNumber", schemaString()},
                    {"make", schemaString()},
                    {"model", schemaString()},
                    {"year", schemaInteger()},
                    {"weight", schemaNumber()},
                    {"type", schemaString()},
                },
                true)},
        {"driver",
            schemaObject({{"name", schemaString()}, {"licenseNumber", schemaString()}, {"phone", schemaString()}}, true)},
        {"trailer", schemaObject({{"plateNumber", schemaString()}, {"type", schemaString()}}, true)},
        {"goods",
            schemaObject(
                {
                    {"description", schemaString()},
                    {"weight", schemaNumber()},
                    {"volume", schemaNumber()},
                    {"loadingMeters", schemaNumber()},
                    {"quantity", schemaNumber()},
                    {"lengthCm", schemaNumber()},
                    {"widthCm", schemaNumber()},
                    {"heightCm", schemaNumber()},
                    {"hazardous", schemaBoolean()},
                    {"temperatureControlled", schemaBoolean()},
                },
                true)},
        {"activities", schemaArray(stop)},
        {"pricing",
            schemaObject(
                {
                    {"type", schemaEnum(Json::array({"rate", "kilometer", "fixed"}), true)},
                    {"ratePerHour", schemaNumber()},
                    {"kilometerRate", schemaNumber()},
                    {"totalAmount", schemaNumber()},
                    {"currency", schemaString("Printed monetary ISO currency, or null.")},
                },
                true)},
        {"additionalComments", schemaString()},
        {"extractionConfidence", schemaConfidence()},
        {"orderMode", schemaEnum(Json::array({"carrier", "forwarder", "unknown"}))},
        {"orderModeEvidence", schemaString()},
        {"extractedText", schemaString()},
        {"fieldConfidence", confidence},
    });
}

} // namespace quorvane
