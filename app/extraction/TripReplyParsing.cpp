/*
 * Turns the model's JSON answer into TripOcrData and then checks the result for gaps.
 * TripReplyParser::parse removes a code fence, decodes the text, repairs it if it was cut off, and
 * reads each member with small typed readers. Those readers throw on a wrong type, which rejects
 * the whole answer, except inside a stop, where only that stop is marked as failed. The model's
 * extracted text and the PDF text together form the context against which the parties and stop
 * types are corrected. Every correction adds a note, and validateTripOcrData passes the notes on
 * as warnings.
 */
#include "extraction/TripReplyParsing.h"

#include "core/runtime/Json.h"
#include "extraction/api/WorkOrderReferences.h"
#include "partners/api/MatchingNormalForms.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr auto kInsensitive = QRegularExpression::CaseInsensitiveOption;

// The message names the key because, for a failed stop, it is shown in the notes.
std::runtime_error typeError(const char* key, const char* expected)
{
    return std::runtime_error(std::string(key) + " must be " + expected);
}

// The member when it is there and not null.
const Json* present(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into the caller's object and stays valid only as long as that object lives unchanged.
    return &*it;
}

// A missing key and a null both mean no value; any other type than text throws. The readers below
// follow the same rule.
std::optional<QString> textOf(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw typeError(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> wholeOf(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    // A number written as 30.0 is stored as floating point and is refused, as is the text "30".
    if (value->is_number_integer())
        return value->get<qint64>();
    throw typeError(key, "a whole number");
}

std::optional<double> numberOf(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw typeError(key, "a number");
    return value->get<double>();
}

std::optional<bool> truthOf(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw typeError(key, "true or false");
    return value->get<bool>();
}

// Returns null for a missing member, which the parse functions below accept and turn into an empty
// result.
const Json* objectOf(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (value && !value->is_object())
        throw typeError(key, "an object");
    return value;
}

// The value of the first key that is there and not null.
const Json* firstPresentOf(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const Json* value = present(object, key))
            return value;
    }
    return nullptr;
}

// The lenient counterpart of numberOf, which does not throw. Texts are accepted with a decimal
// comma, so "13,6" gives 13.6, while "1.234,5" turns into "1.234.5" and gives nothing.
std::optional<double> positiveNumber(const Json* value)
{
    if (!value)
        return std::nullopt;
    std::optional<double> number;
    if (value->is_number()) {
        number = value->get<double>();
    } else if (value->is_string()) {
        bool ok = false;
        const double read =
            QString::fromStdString(value->get<std::string>()).trimmed().replace(u',', u'.').toDouble(&ok);
        if (ok)
            number = read;
    }
    // Written as a negated comparison so that NaN is dropped along with zero and negative values.
    if (!number || !(*number > 0))
        return std::nullopt;
    return number;
}

// The values are passed by position, so their order has to follow the members of TripOcrParty. The
// same holds for the vehicle, trailer, driver, payment terms and pricing below.
std::optional<TripOcrParty> parseParty(const Json* object)
{
    if (!object)
        return std::nullopt;
    return TripOcrParty{textOf(*object, "name"), textOf(*object, "contactPerson"), textOf(*object, "email"),
        textOf(*object, "phone"), textOf(*object, "address")};
}

std::optional<TripOcrVehicle> parseVehicle(const Json* object)
{
    if (!object)
        return std::nullopt;
    return TripOcrVehicle{textOf(*object, "plateNumber"), textOf(*object, "make"), textOf(*object, "model"),
        wholeOf(*object, "year"), numberOf(*object, "weight"), textOf(*object, "type")};
}

std::optional<TripOcrTrailer> parseTrailer(const Json* object)
{
    if (!object)
        return std::nullopt;
    return TripOcrTrailer{textOf(*object, "plateNumber"), textOf(*object, "type")};
}

std::optional<TripOcrDriver> parseDriver(const Json* object)
{
    if (!object)
        return std::nullopt;
    return TripOcrDriver{textOf(*object, "name"), textOf(*object, "licenseNumber"), textOf(*object, "phone")};
}

std::optional<TripOcrPaymentTerms> parsePaymentTerms(const Json* object)
{
    if (!object)
        return std::nullopt;
    return TripOcrPaymentTerms{wholeOf(*object, "days"), textOf(*object, "description")};
}

// A missing object gives pricing with empty members, not an absent one, so later code can read its
// fields directly.
TripOcrPricing parsePricing(const Json* object)
{
    if (!object)
        return {};
    // The value is not kept. The call still rejects an answer in which the type is not a text.
    textOf(*object, "type");
    return TripOcrPricing{numberOf(*object, "ratePerHour"), numberOf(*object, "kilometerRate"),
        numberOf(*object, "totalAmount"), textOf(*object, "currency")};
}

// Accepts several spellings for each mode, ignoring case and outer blanks. Anything else is
// unknown, not an error.
TripOcrOrderMode parseOrderMode(const std::optional<QString>& text)
{
    if (!text)
        return TripOcrOrderMode::unknown;
    const QString mode = text->trimmed().toLower();
    if (mode == u"carrier"_s || mode == u"transport_carrier"_s || mode == u"own_carrier"_s)
        return TripOcrOrderMode::carrier;
    if (mode == u"forwarder"_s || mode == u"freight_forwarder"_s || mode == u"forwarding"_s)
        return TripOcrOrderMode::forwarder;
    return TripOcrOrderMode::unknown;
}

// A missing or unfamiliar type becomes custom, so a stop is not lost over its type.
ActivityType parseActivityType(const std::optional<QString>& text)
{
    if (!text)
        return ActivityType::custom;
    const QString type = text->toLower();
    if (type == u"pickup"_s || type == u"loading"_s)
        return ActivityType::loading;
    if (type == u"delivery"_s || type == u"unloading"_s)
        return ActivityType::unloading;
    if (type == u"midpoint"_s)
        return ActivityType::midpoint;
    return ActivityType::custom;
}

// Falls back to fixed when the type is missing or unfamiliar.
ActivityTimeType parseTimeType(const std::optional<QString>& text)
{
    if (!text)
        return ActivityTimeType::fixed;
    const QString type = text->toLower();
    if (type == u"slot"_s)
        return ActivityTimeType::slot;
    if (type == u"none"_s)
        return ActivityTimeType::none;
    if (type == u"deadline"_s)
        return ActivityTimeType::deadline;
    return ActivityTimeType::fixed;
}

// Length, width and height from their keys, then from a dimensions object or text.
void parseGoodsDimensions(const Json& goods, TripOcrGoods& into)
{
    // The first key present decides, even if its value turns out to be unusable. Numbers are taken
    // as they are, with no conversion of units.
    into.lengthCm = positiveNumber(firstPresentOf(goods, {"lengthCm", "length_cm", "length"}));
    into.widthCm = positiveNumber(firstPresentOf(goods, {"widthCm", "width_cm", "width"}));
    into.heightCm = positiveNumber(firstPresentOf(goods, {"heightCm", "height_cm", "height"}));
    // The combined member only fills what the single keys left empty; it does not overwrite them.
    const Json* dims = firstPresentOf(goods, {"dimensionsCm", "dimensions_cm", "dimensions"});
    if (!dims)
        return;
    if (dims->is_object()) {
        if (!into.lengthCm)
            into.lengthCm = positiveNumber(firstPresentOf(*dims, {"lengthCm", "length"}));
        if (!into.widthCm)
            into.widthCm = positiveNumber(firstPresentOf(*dims, {"widthCm", "width"}));
        if (!into.heightCm)
            into.heightCm = positiveNumber(firstPresentOf(*dims, {"heightCm", "height"}));
    } else if (dims->is_string()) {
        // Reads up to three numbers from a text such as "120x80x100", with a decimal comma or
        // point.
        static const QRegularExpression number(u"\\d+(?:[.,]\\d+)?"_s);
        QList<double> values;
        auto it = number.globalMatch(QString::fromStdString(dims->get<std::string>()));
        while (it.hasNext() && values.size() < 3) {
            const double value = it.next().captured().replace(u',', u'.').toDouble();
            if (value > 0)
                values << value;
        }
        if (!into.lengthCm && values.size() > 0)
            into.lengthCm = values[0];
        // The position in the text decides, so the second number is the width even when the length
        // came from its own key.
        if (!into.widthCm && values.size() > 1)
            into.widthCm = values[1];
        if (!into.heightCm && values.size() > 2)
            into.heightCm = values[2];
    }
}

std::optional<TripOcrGoods> parseGoods(const Json* object)
{
    if (!object)
        return std::nullopt;
    const Json& goods = *object;
    TripOcrGoods out;
    out.description = textOf(goods, "description");
    // Goods figures go through positiveNumber, so a weight of 0 or an unreadable text is simply
    // missing. The quantity below is stricter: a text there throws.
    out.weight = positiveNumber(present(goods, "weight"));
    out.volume = positiveNumber(firstPresentOf(goods, {"volume", "cbm", "cubicMeters"}));
    out.loadingMeters =
        positiveNumber(firstPresentOf(goods, {"loadingMeters", "loading_meters", "loadingMeter", "ldm", "LDM"}));
    if (const std::optional<double> quantity = numberOf(goods, "quantity"))
        out.quantity = qint64(std::trunc(*quantity));
    parseGoodsDimensions(goods, out);
    out.hazardous = truthOf(goods, "hazardous");
    out.temperatureControlled = truthOf(goods, "temperatureControlled");
    return out;
}

// Tries the keys in order and skips values that are blank or not a text, where textOf would throw
// and fail the stop.
std::optional<QString> stopReference(const Json& stop)
{
    for (const char* key : {"reference", "ref", "stopReference", "stop_reference"}) {
        const Json* value = present(stop, key);
        if (value && value->is_string()) {
            const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

// A text that cannot be read as a time gives no time, while a member that is not a text fails the
// stop.
std::optional<Instant> stopTime(const Json& stop, const char* key)
{
    const std::optional<QString> text = textOf(stop, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return parseStopDateTime(*text);
}

TripOcrActivity parseActivity(const Json& element)
{
    if (!element.is_object())
        throw std::runtime_error("the activity is not an object");
    const std::optional<QString> company = textOf(element, "companyName");
    // The model sometimes writes the street as the company, so both fields are sorted out together
    // before either is stored. The address comes first in the pair.
    const auto [address, companyName] = separateCompanyAndAddress(company, textOf(element, "address").value_or(QString()));
    TripOcrActivity activity;
    activity.type = parseActivityType(textOf(element, "type"));
    activity.address = address;
    activity.companyName = companyName;
    activity.reference = stopReference(element);
    activity.dateTime = stopTime(element, "dateTime");
    activity.timeType = parseTimeType(textOf(element, "timeType"));
    activity.slotEndTime = stopTime(element, "slotEndTime");
    activity.comment = textOf(element, "comment");
    return activity;
}

// A missing list means no stops. A member that is not a list throws past this function and rejects
// the whole answer.
QList<TripOcrActivity> parseTripActivities(const Json& reply, QStringList& notes)
{
    const Json* list = present(reply, "activities");
    if (!list)
        return {};
    if (!list->is_array())
        throw typeError("activities", "a list");
    QList<TripOcrActivity> stops;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const int position = int(i) + 1;
        // Each stop is caught on its own, so one malformed entry does not cost the others. The
        // failed placeholder takes its slot, which keeps the order and the numbering, counted from
        // 1, in line with the answer.
        try {
            stops << parseActivity((*list)[i]);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            notes << u"Activity #%1: %2"_s.arg(position).arg(text);
            stops << TripOcrActivity::failed(position, text);
        }
    }
    return stops;
}

// Handles a truck and a trailer plate written into one field. The vehicle's field is examined
// first, and the trailer's field only if the first did not split.
std::pair<std::optional<TripOcrTrailer>, std::optional<TripOcrVehicle>> splitCombinedPlates(
    std::optional<TripOcrTrailer> trailer, std::optional<TripOcrVehicle> vehicle, QStringList& notes)
{
    const std::optional<QString> vehiclePlate = vehicle ? vehicle->plateNumber : std::nullopt;
    const std::optional<QString> trailerPlate = trailer ? trailer->plateNumber : std::nullopt;
    if (const auto pair = splitCombinedPlateText(vehiclePlate)) {
        notes << u"Combined truck/trailer plate was split into truck %1 and trailer %2."_s.arg(pair->first, pair->second);
        vehicle = TripOcrVehicle::withPlate(vehicle, pair->first);
        // A trailer plate that was read separately is kept in preference to the split-off half.
        if (isBlank(trailerPlate))
            trailer = TripOcrTrailer::withPlate(trailer, pair->second);
    } else if (const auto pair = splitCombinedPlateText(trailerPlate)) {
        notes << u"Combined trailer plate field was split into truck %1 and trailer %2."_s.arg(pair->first, pair->second);
        // Likewise, the truck plate from the split is used only if the vehicle had none.
        if (isBlank(vehiclePlate))
            vehicle = TripOcrVehicle::withPlate(vehicle, pair->first);
        trailer = TripOcrTrailer::withPlate(trailer, pair->second);
    }
    return {trailer, vehicle};
}

// Strips a leading label, blanks and separators from a number and keeps it as text, so leading
// zeros survive. Values that are not texts are ignored, not treated as errors.
std::optional<QString> normaliseTripIdentifier(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    static const QRegularExpression label(
        u"^(?:work\\s*order|trip|trip\\s*id|transport(?:\\s*order)?|order|job|consignment|ref(?:erence)?)\\s*(?:no\\.?|number|#|:)\\s*"_s,
        kInsensitive);
    static const QRegularExpression blanks(u"\\s+"_s);
    static const QRegularExpression edges(u"^[\\s:#]+|[\\s:]+$"_s);
    QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    text.remove(label);
    text.replace(blanks, u" "_s);
    // Runs after the label is removed because a separator can remain: "Work order no.: 00123" is
    // first cut to ": 00123" and only then to "00123".
    text.remove(edges);
    if (text.isEmpty())
        return std::nullopt;
    const QStringList labelled = findLabelledReferences(text);
    if (!labelled.isEmpty())
        return labelled.first();
    return stripDateSuffix(text);
}

// Wraps the text as JSON so that numbers found in the document go through the same rules as the
// model's and can be compared with them.
std::optional<QString> normaliseTripIdentifier(const QString& text)
{
    const Json value = text.toStdString();
    return normaliseTripIdentifier(&value);
}

// Keeps the order of the keys, so the first candidate is the preferred one. Repeats are dropped,
// so the same number under two keys does not look like an ambiguity.
QStringList tripNumberCandidates(const Json& reply, std::initializer_list<const char*> keys)
{
    QStringList candidates;
    for (const char* key : keys) {
        const std::optional<QString> identifier = normaliseTripIdentifier(present(reply, key));
        if (identifier && !identifier->isEmpty() && !candidates.contains(*identifier))
            candidates << *identifier;
    }
    return candidates;
}

std::optional<QString> tripNumberFromLabels(const std::optional<QString>& text)
{
    if (isBlank(text))
        return std::nullopt;
    // Each pattern is run over the whole text before the next, so a trip label further down beats
    // a work order label above it. A colon or "#" is required: "Trip no: 0042/A" gives "0042/A",
    // whereas "trip to Sofia" gives nothing.
    static const QList<QRegularExpression> patterns{
        QRegularExpression(u"\\btrip\\s*(?:no\\.?|number|id)?\\s*[:#]\\s*([A-Z0-9][A-Z0-9._/-]*)"_s, kInsensitive),
        QRegularExpression(u"\\bwork\\s*order\\s*(?:no\\.?|number|id)?\\s*[:#]\\s*([A-Z0-9][A-Z0-9._/-]*)"_s, kInsensitive),
        QRegularExpression(
            u"\\btransport\\s*order\\s*(?:no\\.?|number|id)?\\s*[:#]\\s*([A-Z0-9][A-Z0-9._/-]*)"_s, kInsensitive),
        QRegularExpression(
            u"\\breference\\s*number\\s*MF\\s*\\(\\s*MFref\\.nr\\.\\s*\\)\\s*:\\s*([A-Z0-9][A-Z0-9._/-]*)"_s, kInsensitive),
    };
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(*text);
        if (match.hasMatch()) {
            if (std::optional<QString> identifier = normaliseTripIdentifier(match.captured(1)))
                return identifier;
        }
    }
    const QStringList labelled = findLabelledReferences(text->trimmed());
    if (labelled.isEmpty())
        return std::nullopt;
    return labelled.first();
}

// A label in the PDF text ranks first, then one in the model's extracted text, then the model's
// own number fields, and finally its general reference fields.
std::optional<QString> resolveTripNumber(const Json& reply, const QString& summary,
    const std::optional<QString>& hint, QStringList& notes)
{
    QStringList candidates = tripNumberCandidates(reply,
        {"tripNumber", "workOrderNumber", "work_order_number", "tripId", "trip_id", "transportOrderNumber",
            "transport_order_number", "transportNumber", "transport_number", "orderNumber", "order_number",
            "jobNumber", "job_number", "consignmentNumber", "consignment_number"});
    std::optional<QString> labelled = tripNumberFromLabels(hint);
    if (!labelled)
        labelled = tripNumberFromLabels(summary);
    if (labelled) {
        // The note is added only when the model gave a different number. Filling in a missing one
        // or confirming an equal one stays silent.
        if (!candidates.isEmpty() && candidates.first() != *labelled) {
            notes << u"The OCR identifier was corrected from the document-level Trip or Work Order label. Please "
                     "verify the imported number."_s;
        }
        return labelled;
    }
    // General references are consulted only when no explicit number field yielded anything, as
    // they may refer to something other than the order.
    if (candidates.isEmpty()) {
        candidates = tripNumberCandidates(reply, {"documentReference", "document_reference", "primaryReference",
                                                     "primary_reference", "referenceNumber", "reference_number"});
    }
    if (candidates.isEmpty())
        return std::nullopt;
    if (candidates.size() >= 2) {
        notes << u"Multiple possible Work Order numbers were extracted. The most explicit identifier was selected; "
                 "please verify it."_s;
    }
    return candidates.first();
}

// Acts only if the document announces a loading/unloading sequence and one of the two types is
// absent. Stops that already include both are left alone.
QList<TripOcrActivity> applyLoadingSequenceTypes(QList<TripOcrActivity> stops, const QString& context,
    QStringList& notes)
{
    if (stops.size() < 2)
        return stops;
    static const QRegularExpression sequence(u"\\bloading\\s*/\\s*unloading\\s+sequence\\b"_s, kInsensitive);
    if (!sequence.match(context).hasMatch())
        return stops;
    const auto has = [&](ActivityType kind) {
        return std::any_of(stops.cbegin(), stops.cend(), [kind](const TripOcrActivity& s) { return s.type == kind; });
    };
    // Both answers are taken before anything is changed. With two stops both read as loading, only
    // the last is altered, to unloading.
    const bool hasLoading = has(ActivityType::loading);
    const bool hasUnloading = has(ActivityType::unloading);
    if (hasLoading && hasUnloading)
        return stops;
    if (!hasLoading)
        stops.first() = stops.first().withType(ActivityType::loading);
    if (!hasUnloading)
        stops.last() = stops.last().withType(ActivityType::unloading);
    notes << u"Activity types were corrected from the document's explicit Loading/unloading sequence. Please verify "
             "the imported stops."_s;
    return stops;
}

// The extracted text comes first, so its labels are found before those of the PDF. A hint already
// contained in it is not added a second time.
QString combineContextText(const QString& summary, const std::optional<QString>& hint)
{
    const QString trimmedHint = hint.value_or(QString()).trimmed();
    if (trimmedHint.isEmpty() || summary.contains(trimmedHint))
        return summary;
    if (summary.trimmed().isEmpty())
        return trimmedHint;
    // The line break puts the hint's first line at a line start, which the label patterns require.
    return summary + u"\n"_s + trimmedHint;
}

} // namespace

// Returns nothing if the reply is not a JSON object or a member has the wrong type. Otherwise the
// data carries the notes of all corrections.
std::optional<TripOcrData> TripReplyParser::parse(const QString& reply, const std::optional<QString>& pdfTextHint)
{
    // The parser can be used again, so notes from an earlier reply must not carry over.
    m_notes.clear();
    try {
        QString text = reply.trimmed();
        if (text.startsWith(u"```json"_s)) {
            text.remove(0, 7);
            // The closing fence is optional, because an answer that was cut off does not reach it.
            if (text.endsWith(u"```"_s))
                text.chop(3);
            text = text.trimmed();
        }
        Json decoded = parseJsonOrDiscarded(text.toUtf8());
        if (decoded.is_discarded()) {
            // Repair is tried only after a normal decode has failed, so a valid answer is not
            // altered.
            decoded = parseJsonOrDiscarded(repairTruncatedJson(text).toUtf8());
            if (decoded.is_discarded())
                return std::nullopt;
            m_notes << u"OCR response appears truncated and was auto-repaired; please verify extracted fields."_s;
        }
        if (!decoded.is_object())
            return std::nullopt;
        const Json& object = decoded;

        auto [trailer, vehicle] =
            splitCombinedPlates(parseTrailer(objectOf(object, "trailer")), parseVehicle(objectOf(object, "vehicle")), m_notes);
        const QString summary = textOf(object, "extractedText").value_or(QString());
        const QString context = combineContextText(summary, pdfTextHint);
        // Gets the two texts separately, not the joined context, so that a label in the PDF can
        // outrank one in the model's copy.
        std::optional<QString> tripNumber = resolveTripNumber(object, summary, pdfTextHint, m_notes);
        QList<TripOcrActivity> stops = applyLoadingSequenceTypes(parseTripActivities(object, m_notes), context, m_notes);
        const Json* supplierObject = objectOf(object, "supplierIssuerParty");
        // A second key is accepted for each party when the first is missing or null.
        if (!supplierObject)
            supplierObject = objectOf(object, "customer");
        std::optional<TripOcrParty> supplier = correctSupplierParty(parseParty(supplierObject), context, m_notes);
        const Json* recipientObject = objectOf(object, "shipperRecipientParty");
        if (!recipientObject)
            recipientObject = objectOf(object, "recipientParty");
        // Kept unchanged beside the corrected recipient, because mergeSameCompanyDetails needs the
        // details as the model gave them.
        const std::optional<TripOcrParty> replyRecipient = parseParty(recipientObject);
        std::optional<TripOcrParty> recipient = correctRecipientParty(context, replyRecipient, m_notes);
        // From here on the steps depend on their order: each works on the parties left by the one
        // before. The pairs hold the recipient first, matching the order in std::tie.
        std::tie(recipient, supplier) = swapPartiesByLabels(context, recipient, supplier, m_notes);
        std::tie(recipient, supplier) = applyContractRoles(context, recipient, supplier, m_notes);
        // Comes last, when the supplier is final. Merging earlier could attach details to a party
        // that is then exchanged.
        supplier = mergeSameCompanyDetails(replyRecipient, supplier);

        TripOcrData data;
        data.tripNumber = std::move(tripNumber);
        data.supplierIssuerParty = std::move(supplier);
        data.shipperRecipientParty = std::move(recipient);
        data.paymentTerms = parsePaymentTerms(objectOf(object, "paymentTerms"));
        data.vehicle = std::move(vehicle);
        data.driver = parseDriver(objectOf(object, "driver"));
        data.trailer = std::move(trailer);
        data.goods = parseGoods(objectOf(object, "goods"));
        data.activities = std::move(stops);
        data.pricing = parsePricing(objectOf(object, "pricing"));
        data.additionalComments = textOf(object, "additionalComments");
        data.orderMode = parseOrderMode(textOf(object, "orderMode"));
        // These two results are dropped; the calls only make sure that the members, if present,
        // are texts.
        textOf(object, "extractionConfidence");
        textOf(object, "orderModeEvidence");
        // Copied once every step that can add a note has run.
        data.notes = m_notes;
        return data;
    } catch (const std::exception&) {
        // A wrong type in any member outside the stops ends up here, and what was read up to then
        // is discarded.
        return std::nullopt;
    }
}

// Only the absence of usable fields is an error; everything else is a warning. The notes of the
// parse come first among the warnings.
OcrCheckResult validateTripOcrData(const TripOcrData& data)
{
    OcrCheckResult check;
    check.warnings = data.notes;
    if (!data.hasUsableFields())
        check.errors << u"No usable work order fields were extracted."_s;
    if (!data.supplierIssuerParty || isBlank(data.supplierIssuerParty->name))
        check.warnings << u"No supplier/customer name was extracted."_s;
    if (data.activities.isEmpty())
        check.warnings << u"No loading or unloading activities were extracted."_s;
    const auto has = [&](ActivityType kind) {
        return std::any_of(data.activities.cbegin(), data.activities.cend(),
            [kind](const TripOcrActivity& s) { return s.type == kind; });
    };
    if (!(has(ActivityType::loading) && has(ActivityType::unloading)))
        check.warnings << u"Work order should have at least one loading and one unloading activity."_s;
    // Stops at the first stop with a problem, so this loop adds at most one warning however many
    // stops are affected.
    for (const TripOcrActivity& stop : data.activities) {
        // Checked before the address, so that a failed stop is reported as failed and not as
        // lacking an address.
        if (stop.parseFailed) {
            check.warnings << u"At least one activity failed to parse."_s;
            break;
        }
        if (stop.address.trimmed().isEmpty()) {
            check.warnings << u"One activity is missing an address."_s;
            break;
        }
    }
    // A missing currency is not reported; only one that was read and is not an ISO code.
    if (!isBlank(data.pricing.currency) && !isIsoCurrencyCode(*data.pricing.currency))
        check.warnings << u"Work order currency is not a standard 3-letter ISO code."_s;
    if (data.pricing.totalAmount && *data.pricing.totalAmount < 0)
        check.warnings << u"Extracted work order price is negative."_s;
    return check;
}

} // namespace quorvane
