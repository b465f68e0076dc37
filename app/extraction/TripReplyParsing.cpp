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
    return &*it;
}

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

const Json* objectOf(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (value && !value->is_object())
        throw typeError(key, "an object");
    return value;
}

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

std::optional<QString> nonBlankTrimmed(const std::optional<QString>& text)
{
    if (isBlank(text))
        return std::nullopt;
    return text->trimmed();
}

// The value of the first key that is there and not null.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const Json* value = present(object, key))
            return value;
    }
    return nullptr;
}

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
    if (!number || !(*number > 0))
        return std::nullopt;
    return number;
}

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

TripOcrPricing parsePricing(const Json* object)
{
    if (!object)
        return {};
    textOf(*object, "type");
    return TripOcrPricing{numberOf(*object, "ratePerHour"), numberOf(*object, "kilometerRate"),
        numberOf(*object, "totalAmount"), textOf(*object, "currency")};
}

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
    into.lengthCm = positiveNumber(firstPresent(goods, {"lengthCm", "length_cm", "length"}));
    into.widthCm = positiveNumber(firstPresent(goods, {"widthCm", "width_cm", "width"}));
    into.heightCm = positiveNumber(firstPresent(goods, {"heightCm", "height_cm", "height"}));
    const Json* dims = firstPresent(goods, {"dimensionsCm", "dimensions_cm", "dimensions"});
    if (!dims)
        return;
    if (dims->is_object()) {
        if (!into.lengthCm)
            into.lengthCm = positiveNumber(firstPresent(*dims, {"lengthCm", "length"}));
        if (!into.widthCm)
            into.widthCm = positiveNumber(firstPresent(*dims, {"widthCm", "width"}));
        if (!into.heightCm)
            into.heightCm = positiveNumber(firstPresent(*dims, {"heightCm", "height"}));
    } else if (dims->is_string()) {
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
    out.weight = positiveNumber(present(goods, "weight"));
    out.volume = positiveNumber(firstPresent(goods, {"volume", "cbm", "cubicMeters"}));
    out.loadingMeters =
        positiveNumber(firstPresent(goods, {"loadingMeters", "loading_meters", "loadingMeter", "ldm", "LDM"}));
    if (const std::optional<double> quantity = numberOf(goods, "quantity"))
        out.quantity = qint64(std::trunc(*quantity));
    parseGoodsDimensions(goods, out);
    out.hazardous = truthOf(goods, "hazardous");
    out.temperatureControlled = truthOf(goods, "temperatureControlled");
    return out;
}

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

std::pair<std::optional<TripOcrTrailer>, std::optional<TripOcrVehicle>> splitCombinedPlates(
    std::optional<TripOcrTrailer> trailer, std::optional<TripOcrVehicle> vehicle, QStringList& notes)
{
    const std::optional<QString> vehiclePlate = vehicle ? vehicle->plateNumber : std::nullopt;
    const std::optional<QString> trailerPlate = trailer ? trailer->plateNumber : std::nullopt;
    if (const auto pair = splitCombinedPlateText(vehiclePlate)) {
        notes << u"Combined truck/trailer plate was split into truck %1 and trailer %2."_s.arg(pair->first, pair->second);
        vehicle = TripOcrVehicle::withPlate(vehicle, pair->first);
        if (isBlank(trailerPlate))
            trailer = TripOcrTrailer::withPlate(trailer, pair->second);
    } else if (const auto pair = splitCombinedPlateText(trailerPlate)) {
        notes << u"Combined trailer plate field was split into truck %1 and trailer %2."_s.arg(pair->first, pair->second);
        if (isBlank(vehiclePlate))
            vehicle = TripOcrVehicle::withPlate(vehicle, pair->first);
        trailer = TripOcrTrailer::withPlate(trailer, pair->second);
    }
    return {trailer, vehicle};
}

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
    text.remove(edges);
    if (text.isEmpty())
        return std::nullopt;
    const QStringList labelled = findLabelledReferences(text);
    if (!labelled.isEmpty())
        return labelled.first();
    return stripDateSuffix(text);
}

std::optional<QString> normaliseTripIdentifier(const QString& text)
{
    const Json value = text.toStdString();
    return normaliseTripIdentifier(&value);
}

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
        if (!candidates.isEmpty() && candidates.first() != *labelled) {
            notes << u"The OCR identifier was corrected from the document-level Trip or Work Order label. Please "
                     "verify the imported number."_s;
        }
        return labelled;
    }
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

QString combineContextText(const QString& summary, const std::optional<QString>& hint)
{
    const QString trimmedHint = hint.value_or(QString()).trimmed();
    if (trimmedHint.isEmpty() || summary.contains(trimmedHint))
        return summary;
    if (summary.trimmed().isEmpty())
        return trimmedHint;
    return summary + u"\n"_s + trimmedHint;
}

// A legal form as a whole word: bounded by the text's ends, blanks or punctuation.
bool namesCompany(const QString& address)
{
    static const QRegularExpression legalForm(
        u"(?<![\\p{L}\\p{N}])(?:ЕООД|ООД|АД|ЕТ|СД|КД|GmbH|AG|KG|e\\.K\\.|OHG|Ltd|LLC|Inc|Corp|Co\\.|S\\.r\\.l\\.|S\\.p\\.A\\.|S\\.A\\.|S\\.L\\.|SARL|SA)(?![\\p{L}\\p{N}])"_s);
    return legalForm.match(address).hasMatch();
}

bool looksLikeStreet(const QString& company)
{
    if (company.isEmpty())
        return false;
    static const QStringList prefixes{u"УЛ."_s, u"ул."_s, u"УЛ "_s, u"ул "_s, u"БУЛ."_s, u"бул."_s, u"БУЛ "_s,
        u"бул "_s, u"ПЛ."_s, u"пл."_s, u"Ж.К."_s, u"ж.к."_s, u"ЖК."_s, u"жк."_s, u"Ж.К "_s, u"ж.к "_s, u"КВ."_s,
        u"кв."_s, u"КВ "_s, u"кв "_s, u"Am "_s, u"Im "_s, u"An "_s, u"Auf "_s, u"Zum "_s, u"Zur "_s, u"Via "_s,
        u"Viale "_s, u"Piazza "_s, u"Rue "_s, u"Avenue "_s, u"Boulevard "_s, u"Calle "_s, u"Avenida "_s};
    static const QStringList words{
        u"straße"_s, u"strasse"_s, u"str."_s, u"Str."_s, u"weg"_s, u"platz"_s, u"gasse"_s, u"allee"_s};
    static const QRegularExpression number(u"^\\d+\\s"_s);
    static const QRegularExpression postal(u"^[A-Z]{2}-?\\d{4,5}\\s"_s);
    const QString upper = company.toUpper();
    for (const QString& prefix : prefixes) {
        if (upper.startsWith(prefix.toUpper()))
            return true;
    }
    const QString lower = company.toLower();
    for (const QString& word : words) {
        if (lower.contains(word.toLower()))
            return true;
    }
    return number.match(company).hasMatch() || postal.match(company).hasMatch();
}

} // namespace

TripOcrVehicle TripOcrVehicle::withPlate(const std::optional<TripOcrVehicle>& vehicle, const QString& plate)
{
    TripOcrVehicle copy = vehicle.value_or(TripOcrVehicle{});
    copy.plateNumber = plate;
    return copy;
}

TripOcrTrailer TripOcrTrailer::withPlate(const std::optional<TripOcrTrailer>& trailer, const QString& plate)
{
    return TripOcrTrailer{plate, trailer ? trailer->type : std::nullopt};
}

TripOcrActivity TripOcrActivity::failed(int position, const QString& error)
{
    TripOcrActivity stop;
    stop.type = ActivityType::custom;
    stop.address = u"[Activity #%1 failed to parse]"_s.arg(position);
    stop.timeType = ActivityTimeType::fixed;
    stop.comment = u"Parse error: "_s + error;
    stop.parseFailed = true;
    stop.parseError = error;
    return stop;
}

TripOcrActivity TripOcrActivity::withType(ActivityType kind) const
{
    TripOcrActivity copy = *this;
    copy.type = kind;
    return copy;
}

bool TripOcrData::hasUsableFields() const
{
    const auto partyHasValue = [](const std::optional<TripOcrParty>& party) {
        return party
            && (!isBlank(party->name) || !isBlank(party->contactPerson) || !isBlank(party->email)
                || !isBlank(party->phone) || !isBlank(party->address));
    };
    if (!isBlank(tripNumber) || partyHasValue(supplierIssuerParty) || partyHasValue(shipperRecipientParty))
        return true;
    if (paymentTerms && (paymentTerms->days || !isBlank(paymentTerms->description)))
        return true;
    if (vehicle && (!isBlank(vehicle->plateNumber) || !isBlank(vehicle->make) || !isBlank(vehicle->model)))
        return true;
    if (driver && (!isBlank(driver->name) || !isBlank(driver->phone) || !isBlank(driver->licenseNumber)))
        return true;
    if (trailer && (!isBlank(trailer->plateNumber) || !isBlank(trailer->type)))
        return true;
    if (goods && (!isBlank(goods->description) || goods->weight || goods->volume || goods->loadingMeters
                     || goods->quantity))
        return true;
    if (!activities.isEmpty())
        return true;
    if (pricing.totalAmount || pricing.ratePerHour || pricing.kilometerRate)
        return true;
    return !isBlank(additionalComments);
}

QString repairTruncatedJson(const QString& text)
{
    bool inString = false;
    bool escape = false;
    int objects = 0;
    int lists = 0;
    for (const QChar c : text) {
        if (escape) {
            escape = false;
            continue;
        }
        if (inString && c == u'\\') {
            escape = true;
        } else if (c == u'"') {
            inString = !inString;
        } else if (!inString) {
            if (c == u'{')
                ++objects;
            else if (c == u'}' && objects > 0)
                --objects;
            else if (c == u'[')
                ++lists;
            else if (c == u']' && lists > 0)
                --lists;
        }
    }
    const auto trimEnd = [](QString& s) {
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1).isSpace())
            --end;
        s.truncate(end);
    };
    QString result = text;
    trimEnd(result);
    if (inString)
        result += u'"';
    while (result.endsWith(u',') || result.endsWith(u':')) {
        result.chop(1);
        trimEnd(result);
    }
    result += QString(lists, u']');
    result += QString(objects, u'}');
    return result;
}

std::optional<Instant> parseStopDateTime(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression dateOnly(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    if (std::optional<Instant> iso = Instant::parseIso(text)) {
        // A date alone is midnight of the local calendar.
        if (dateOnly.match(text).hasMatch())
            return Instant::fromLocalMicros(iso->microsSinceEpoch());
        return iso;
    }
    const std::optional<Instant> date = readInvoiceDate(text);
    if (!date)
        return std::nullopt;
    static const QRegularExpression clock(u"(\\d{1,2}):(\\d{2})(?::(\\d{2}))?"_s);
    const QRegularExpressionMatch time = clock.match(text);
    if (!time.hasMatch())
        return date;
    constexpr std::int64_t microsPerDay = std::int64_t(86400) * 1000000;
    const std::int64_t micros = date->microsSinceEpoch();
    const std::int64_t midnight = (micros >= 0 ? micros / microsPerDay : (micros - microsPerDay + 1) / microsPerDay)
        * microsPerDay;
    const std::int64_t seconds =
        time.captured(1).toLongLong() * 3600 + time.captured(2).toLongLong() * 60 + time.captured(3).toLongLong();
    return Instant::fromLocalMicros(midnight).addSecs(seconds);
}

std::pair<QString, std::optional<QString>> separateCompanyAndAddress(const std::optional<QString>& companyName,
    const QString& address)
{
    const QString company = companyName.value_or(QString());
    if (!looksLikeStreet(company))
        return {address, companyName};
    if (namesCompany(address))
        return {company, address};
    return {company + u", "_s + address, std::nullopt};
}

std::optional<TripOcrData> TripReplyParser::parse(const QString& reply, const std::optional<QString>& pdfTextHint)
{
    m_notes.clear();
    try {
        QString text = reply.trimmed();
        if (text.startsWith(u"```json"_s)) {
            text.remove(0, 7);
            if (text.endsWith(u"```"_s))
                text.chop(3);
            text = text.trimmed();
        }
        Json decoded = parseJsonOrDiscarded(text.toUtf8());
        if (decoded.is_discarded()) {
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
        std::optional<QString> tripNumber = resolveTripNumber(object, summary, pdfTextHint, m_notes);
        QList<TripOcrActivity> stops = applyLoadingSequenceTypes(parseTripActivities(object, m_notes), context, m_notes);
        const Json* supplierObject = objectOf(object, "supplierIssuerParty");
        if (!supplierObject)
            supplierObject = objectOf(object, "customer");
        std::optional<TripOcrParty> supplier = correctSupplierParty(parseParty(supplierObject), context, m_notes);
        const Json* recipientObject = objectOf(object, "shipperRecipientParty");
        if (!recipientObject)
            recipientObject = objectOf(object, "recipientParty");
        const std::optional<TripOcrParty> replyRecipient = parseParty(recipientObject);
        std::optional<TripOcrParty> recipient = correctRecipientParty(context, replyRecipient, m_notes);
        std::tie(recipient, supplier) = swapPartiesByLabels(context, recipient, supplier, m_notes);
        std::tie(recipient, supplier) = applyContractRoles(context, recipient, supplier, m_notes);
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
        textOf(object, "extractionConfidence");
        textOf(object, "orderModeEvidence");
        data.notes = m_notes;
        return data;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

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
    for (const TripOcrActivity& stop : data.activities) {
        if (stop.parseFailed) {
            check.warnings << u"At least one activity failed to parse."_s;
            break;
        }
        if (stop.address.trimmed().isEmpty()) {
            check.warnings << u"One activity is missing an address."_s;
            break;
        }
    }
    if (!isBlank(data.pricing.currency) && !isIsoCurrencyCode(*data.pricing.currency))
        check.warnings << u"Work order currency is not a standard 3-letter ISO code."_s;
    if (data.pricing.totalAmount && *data.pricing.totalAmount < 0)
        check.warnings << u"Extracted work order price is negative."_s;
    return check;
}

} // namespace quorvane
