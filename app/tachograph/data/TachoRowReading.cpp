/*
 * Turns saved tachograph rows from JSON into records and words their failures as messages that
 * name the field. Rows already parsed into documents go through tachoFileFromRows; the raw body of
 * an answer of days goes through simdjson, and through a document when that parser refuses it.
 * DocumentValue and ElementValue offer the same calls over both, so the templates between them
 * read either. The JsonForm specialisations near the end throw with fixed problem texts, which the
 * jsonFailure functions compare to choose their message, so the two sides must change together.
 */
#include "tachograph/data/TachoRowReading.h"

#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordJsonDom.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

// A value of a saved row as the readers below ask about it: a member of a document, or of an
// answer's parsed text (read without building the document). A null member reads as missing; of
// a repeated key the last value counts, as in the document the same text gives.
struct DocumentValue {
    // Points into a document held elsewhere, which must outlive this value and the views text()
    // gives out.
    const Json* value;

    bool isObject() const { return value->is_object(); }
    std::optional<DocumentValue> member(const char* key) const
    {
        // A key that is absent and one that holds null both end here as missing, so the readers
        // below need only one check.
        const auto it = value->find(key);
        if (it == value->end() || it->is_null())
            return std::nullopt;
        return DocumentValue{&*it};
    }
    bool isText() const { return value->is_string(); }
    std::string_view text() const { return value->get_ref<const std::string&>(); }
    bool isList() const { return value->is_array(); }
    TachoDailyRecord day() const { return records::fromJson<TachoDailyRecord>(*value); }
    template <typename Each>
    void forEach(Each each) const
    {
        for (const Json& item : *value)
            each(DocumentValue{&item});
    }
};

// The same calls over simdjson's parsed text. The value is a view into the parser's memory and
// ends with it. The value_unsafe calls skip the type check, so isObject, isText or isList has to
// be asked before member, text or forEach.
struct ElementValue {
    records::JsonElement value;

    bool isObject() const { return value.type() == simdjson::dom::element_type::OBJECT; }
    std::optional<ElementValue> member(const char* key) const
    {
        // Goes through all members, as simdjson's own lookup would stop at the first match. Null
        // is looked at only after the loop: of {"a": 1, "a": null} the last value counts and the
        // member is missing.
        std::optional<ElementValue> found;
        const simdjson::dom::object members = value.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair item : members) {
            if (item.key == key)
                found = ElementValue{item.value};
        }
        if (found && found->value.type() == simdjson::dom::element_type::NULL_VALUE)
            return std::nullopt;
        return found;
    }
    bool isText() const { return value.type() == simdjson::dom::element_type::STRING; }
    std::string_view text() const { return value.get_string().value_unsafe(); }
    bool isList() const { return value.type() == simdjson::dom::element_type::ARRAY; }
    // Read as its document is, without building it.
    TachoDailyRecord day() const { return records::fromElementAs<TachoDailyRecord, TachoDailyRecord>(value); }
    template <typename Each>
    void forEach(Each each) const
    {
        const simdjson::dom::array items = value.get_array().value_unsafe();
        for (const records::JsonElement item : items)
            each(ElementValue{item});
    }
};

QString utf8Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The reads by name below go through here, so a row that is no object fails as such and is not
// mistaken for one whose fields are missing.
template <typename V>
std::optional<V> field(const V& object, const char* key)
{
    if (!object.isObject())
        throw FormatError(QStringLiteral("Tachograph row is not an object"));
    return object.member(key);
}

// Missing, null and a value of another type fail alike; an empty text passes. The view points into
// the row and must not outlive it.
template <typename V>
std::string_view requiredUtf8(const V& object, const char* key)
{
    const std::optional<V> value = field(object, key);
    if (!value || !value->isText())
        throw FormatError(QStringLiteral("Tachograph row has no text %1").arg(QLatin1String(key)));
    return value->text();
}

template <typename V>
QString requiredText(const V& object, const char* key)
{
    return utf8Text(requiredUtf8(object, key));
}

// Only a missing or null member gives nothing. A value of another type, such as a number, fails,
// so that a changed column is noticed and does not read as empty.
template <typename V>
std::optional<std::string_view> optionalUtf8(const V& object, const char* key)
{
    const std::optional<V> value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isText())
        throw FormatError(QStringLiteral("Tachograph row field %1 is not text").arg(QLatin1String(key)));
    return value->text();
}

template <typename V>
std::optional<QString> optionalText(const V& object, const char* key)
{
    const std::optional<std::string_view> text = optionalUtf8(object, key);
    return text ? std::optional(utf8Text(*text)) : std::nullopt;
}

// The problem a row's time that does not read is reported under, for the record's failure.
constexpr std::string_view kInvalidTime = "is an invalid time";
// Both texts are thrown by the JsonForm readers below and compared word for word in the
// jsonFailure functions; a literal written out at one place would break the match.
constexpr std::string_view kNotANumber = "is not a number";

// ISO-8601 text as a UTC instant; nothing when it does not parse.
std::optional<Instant> tachoInstantFromUtf8(std::string_view text)
{
    const std::optional<Instant> parsed = Instant::parseIsoUtf8(text);
    if (!parsed)
        return std::nullopt;
    // "2024-03-05T08:00:00" becomes 08:00 UTC whatever the zone of the machine that reads it.
    if (parsed->isUtc())
        return parsed;
    // No zone: the digits are UTC.
    return Instant::fromUtcMicros(parsed->microsSinceEpoch());
}

// Two failures stay apart: a missing time is reported as no text by requiredUtf8, a text that does
// not parse as an invalid time.
template <typename V>
Instant requiredInstant(const V& object, const char* key)
{
    const std::optional<Instant> instant = tachoInstantFromUtf8(requiredUtf8(object, key));
    if (!instant)
        throw FormatError(QStringLiteral("Tachograph row has an invalid time %1").arg(QLatin1String(key)));
    return *instant;
}

// Nothing stands for an absent time only. A text that does not parse fails the read, so a damaged
// date is not shown as a missing one.
template <typename V>
std::optional<Instant> optionalInstant(const V& object, const char* key)
{
    const std::optional<std::string_view> text = optionalUtf8(object, key);
    if (!text)
        return std::nullopt;
    const std::optional<Instant> instant = tachoInstantFromUtf8(*text);
    if (!instant)
        throw FormatError(QStringLiteral("Tachograph row has an invalid time %1").arg(QLatin1String(key)));
    return instant;
}

// The rows of an answer of days, each appended under its import id; a row that is no object, or
// has no import id as text, is left out.
template <typename V>
void addDays(const V& rows, TachoDayAnswer& into)
{
    if (!rows.isList())
        throw std::runtime_error("tacho_daily_records: not a list");
    rows.forEach([&](const V& row) {
        // Counted before the checks, so `rows` tells how many rows the answer held, not how many
        // days were kept: three rows of which one has no import id give 3 rows and 2 days.
        ++into.rows;
        if (!row.isObject())
            return;
        const std::optional<V> importId = row.member("import_id");
        if (!importId || !importId->isText())
            return;
        // The leniency ends with the id: a row that has one but whose day cannot be read fails the
        // whole answer.
        into.days.append({utf8Text(importId->text()), row.day()});
    });
}

} // namespace

// Reads the body without building a document for the rows, except the last, which goes into the
// answer as one. Both ways below fill the answer alike, so a caller cannot tell which was taken.
TachoDayAnswer tachoDaysOfAnswer(QByteArrayView body)
{
    TachoDayAnswer answer;
    // The parser reads a little past the end of its input: the text with room for that.
    std::string padded;
    // Reserving the full size first lets the copy and the padding share one allocation; the resize
    // fills the padding with zero bytes.
    padded.reserve(std::size_t(body.size()) + simdjson::SIMDJSON_PADDING);
    padded.assign(body.data(), std::size_t(body.size()));
    padded.resize(std::size_t(body.size()) + simdjson::SIMDJSON_PADDING);
    // Owns what `root` and the values under it point to, so it must live until the end of the
    // function. What goes into the answer is copied out before that.
    simdjson::dom::parser parser;
    records::JsonElement root;
    // The `false` tells simdjson that the padding is already there and no copy is needed, which
    // holds only because of the resize above. An empty body goes straight to the other reader.
    if (body.isEmpty() || parser.parse(padded.data(), std::size_t(body.size()), false).get(root) != simdjson::SUCCESS) {
        // What the parser refuses (numbers beyond 64 bits, say) is read as its document, which also
        // fails as a read of the rows fails on a body that is not JSON.
        const Json rows = rest::decodeBody(body, 200);
        // addDays throws when the rows are no list, so back() below is asked of a list that is
        // known to hold something.
        addDays(DocumentValue{&rows}, answer);
        if (!rows.empty())
            answer.last = rows.back();
        return answer;
    }
    addDays(ElementValue{root}, answer);
    // The last row is kept even if addDays left it out, as in the way above. simdjson's array has
    // no access from the end, hence the walk; the count makes sure that `last` was set before it
    // is converted.
    if (answer.rows > 0) {
        records::JsonElement last;
        const simdjson::dom::array rows = root.get_array().value_unsafe();
        for (const records::JsonElement row : rows)
            last = row;
        answer.last = records::detail::elementToJson(last);
    }
    return answer;
}

// Chooses the message by the problem first and by the key after it. A time that is text but does
// not parse is invalid, while a time given as a number falls through to the end and is not text.
// The function always throws, so a failed record is not left half read.
void TachoVehicleUsage::jsonFailure(const records::RecordJsonException& failure)
{
    const QString key = QString::fromStdString(failure.path());
    if (failure.problem() == kInvalidTime)
        throw FormatError(QStringLiteral("Tachograph row has an invalid time %1").arg(key));
    if (failure.problem() == kNotANumber)
        throw FormatError(QStringLiteral("Tachograph row field %1 is not a number").arg(key));
    if (key == u"vehicle_registration")
        throw FormatError(QStringLiteral("Tachograph row has no text %1").arg(key));
    throw FormatError(QStringLiteral("Tachograph row field %1 is not text").arg(key));
}

void TachoVehicleUsage::jsonNotAnObject(const Json&)
{
    throw FormatError(QStringLiteral("Tachograph row is not an object"));
}

void TachoDailyRecord::jsonFailure(const records::RecordJsonException& failure)
{
    const std::string& path = failure.path();
    const std::string& problem = failure.problem();
    // These texts, and the start of the time message below, are the record reader's own wording,
    // not the constants of this file; if they change there, the messages here fall back to the
    // general ones.
    const bool absent = problem == "is missing" || problem == "is null";
    const bool unreadableTime = problem.starts_with("not an ISO-8601 date-time");
    const auto named = [](const char* text, std::string_view key) {
        return FormatError(QString::fromUtf8(text).arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    };
    constexpr std::string_view inActivity = "activities[";
    // For "activities[3].startTime" the "]." is found at 12 and the key begins at 14, giving
    // "startTime". A path that ends at "activities[3]" has none: the entry itself is no object.
    if (path.starts_with(inActivity)) {
        const std::size_t end = path.find("].");
        if (end == std::string::npos)
            throw FormatError(QStringLiteral("Tachograph row is not an object"));
        const std::string_view key = std::string_view(path).substr(end + 2);
        if (key == "type")
            throw FormatError(QStringLiteral("Tachograph activity type must be one of rest, availability, work, driving, unknown"));
        // Only a missing or null duration is reported as absent; one that is text falls to the
        // number message below.
        if (key == "durationMinutes" && absent)
            throw FormatError(QStringLiteral("Tachograph activity has no duration"));
        if (key == "startTime" || key == "endTime")
            throw named(unreadableTime ? "Tachograph row has an invalid time %1" : "Tachograph row has no text %1", key);
        if (key == "durationMinutes" || key == "crew_status")
            throw named("Tachograph row field %1 is not a number", key);
        // What is left is taken for a boolean, so a new activity field of another type needs its
        // own branch above.
        throw named("Tachograph activity field %1 is not a boolean", key);
    }
    if (path == "activities")
        throw FormatError(QStringLiteral("Tachograph day activities are not a list"));
    if (path == "record_date")
        throw named(unreadableTime ? "Tachograph row has an invalid time %1" : "Tachograph row has no text %1", path);
    if (path == "vehicle_registrations")
        throw named("Tachograph row field %1 is not a list", path);
    // The list itself was handled just above, so this is one of its entries. It is reported under
    // the list's name, without the index.
    if (path.starts_with("vehicle_registrations["))
        throw named("Tachograph row field %1 holds no text", "vehicle_registrations");
    // Every remaining field is reported as a number; a new one of another type has to be caught
    // before this line.
    throw named("Tachograph row field %1 is not a number", path);
}

void TachoDailyRecord::jsonNotAnObject(const Json&)
{
    throw FormatError(QStringLiteral("Tachograph row is not an object"));
}

// Builds the whole file or throws: one bad day or usage fails all of it. Days and usages are not
// sorted here, so the caller's query decides their order.
TachoFile tachoFileFromRows(const Json& importJson, const Json& dayRows, const Json& usageRows)
{
    const DocumentValue importRow{&importJson};
    const QString cardNumber = requiredText(importRow, "driver_card_number");
    TachoDriver driver{.cardNumber = cardNumber,
        .firstName = optionalText(importRow, "driver_first_name"),
        .lastName = optionalText(importRow, "driver_last_name"),
        .countryCode = optionalText(importRow, "driver_country_code").value_or(QStringLiteral("XX"))};
    // The same prefix, case included, that isVehicleUnitCardNumber is declared to test; the two
    // have to agree on what a vehicle unit is.
    if (cardNumber.startsWith(u"VU_"))
        driver.issuingAuthority = QStringLiteral("Vehicle unit");
    QList<TachoDailyRecord> days = records::listFromJson<TachoDailyRecord>(dayRows);
    QList<TachoVehicleUsage> usages = records::listFromJson<TachoVehicleUsage>(usageRows);
    // The file name and the import time are required; the card's dates and the damaged part may be
    // missing and then stay empty.
    return TachoFile{.fileName = requiredText(importRow, "file_name"),
        .importedAt = requiredInstant(importRow, "imported_at"),
        .driver = driver,
        .dailyRecords = days,
        .vehicleUsages = usages,
        .cardValidFrom = optionalInstant(importRow, "card_valid_from"),
        .cardValidTo = optionalInstant(importRow, "card_valid_to"),
        .damagedPart = optionalText(importRow, "damaged_part")};
}

} // namespace quorvane

namespace quorvane {

// The time problem is tested before the required keys, because imported_at is among them: if it
// does not parse it is an invalid time, and if it is missing or no text it has no text.
void TachoImportRecord::jsonFailure(const records::RecordJsonException& failure)
{
    const QString key = QString::fromStdString(failure.path());
    static const QStringList required{QStringLiteral("id"), QStringLiteral("file_name"),
        QStringLiteral("driver_card_number"), QStringLiteral("imported_at")};
    if (failure.problem() == kInvalidTime)
        throw FormatError(QStringLiteral("Tachograph row has an invalid time %1").arg(key));
    if (required.contains(key))
        throw FormatError(QStringLiteral("Tachograph row has no text %1").arg(key));
    throw FormatError(QStringLiteral("Tachograph row field %1 is not text").arg(key));
}

void TachoImportRecord::jsonNotAnObject(const Json&)
{
    throw FormatError(QStringLiteral("Tachograph row is not an object"));
}

// Empty parts are left out so that no stray space remains: "Anna" with an empty last name gives
// "Anna". Without either name the card number stands in, so the result is empty only when that is.
QString tachoImportDisplayName(const TachoImportRecord& record)
{
    QStringList parts;
    if (record.driverFirstName && !record.driverFirstName->isEmpty())
        parts << *record.driverFirstName;
    if (record.driverLastName && !record.driverLastName->isEmpty())
        parts << *record.driverLastName;
    return parts.isEmpty() ? record.driverCardNumber : parts.join(QLatin1Char(' '));
}

// Answers an empty text for what is an identifier and not a name: a start of "API_"
// (case-sensitive), a UUID as the whole text, or no letter at all. "1234 5678" comes back empty,
// while "VU_123" passes because it has letters. The letter test covers every script, so names
// outside Latin are kept.
QString cleanTachoDisplayName(const QString& name)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F]{8}(?:-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}$"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = name.trimmed();
    if (trimmed.startsWith(u"API_") || uuid.match(trimmed).hasMatch() || !letter.match(trimmed).hasMatch())
        return {};
    return trimmed;
}

// The cleaned text serves only as the test. A name that passes is returned as it was given, outer
// spaces included.
QString tachoDisplayNameOr(const QString& name, const QString& fallback)
{
    return cleanTachoDisplayName(name).isEmpty() ? fallback : name;
}

} // namespace quorvane

namespace quorvane::records {

namespace {
// A saved row's time: a text, read as UTC without a zone.
Instant tachoRowTime(const Json& value)
{
    // Wrong type and unreadable text throw different problems, which the jsonFailure functions
    // report as "not text" (or "no text" for a required field) and "invalid time". The path stays
    // empty in the second, as only the value is known here and not its key.
    if (!value.is_string())
        detail::throwJsonType(value, "a text");
    const std::optional<Instant> instant = tachoInstantFromUtf8(value.get_ref<const std::string&>());
    if (!instant)
        throw RecordJsonException({}, std::string(kInvalidTime));
    return *instant;
}
} // namespace

template <typename Dependent>
struct JsonForm<TachoImportRecord::TimeForm, Dependent> {
    // Written as UTC text, so a time that was read without a zone carries one once it is written
    // again.
    static Json write(const Instant& time) { return time.toIsoUtc().toStdString(); }
    static void read(const Json& value, Instant& out) { out = tachoRowTime(value); }
};

template <typename Dependent>
struct JsonForm<TachoVehicleUsage::TimeForm, Dependent> {
    // A missing time is written as null. Reading sets a time or throws; it does not clear one.
    static Json write(const std::optional<Instant>& time) { return time ? Json(time->toIsoUtc().toStdString()) : Json(); }
    static void read(const Json& value, std::optional<Instant>& out) { out = tachoRowTime(value); }
};

// Any finite number, cut toward zero (read as a real, as the row's document reads it).
template <typename Dependent>
struct JsonForm<TachoVehicleUsage::OdometerForm, Dependent> {
    static Json write(const std::optional<qint64>& km) { return km ? Json(*km) : Json(); }
    static void read(const Json& value, std::optional<qint64>& out)
    {
        // The type is tested first, because get<double>() throws an error of its own on text, and
        // that would not carry the problem jsonFailure looks for.
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            throw RecordJsonException({}, std::string(kNotANumber));
        // 123456.9 becomes 123456 and -0.5 becomes 0.
        out = qint64(std::trunc(value.get<double>()));
    }
};

} // namespace quorvane::records

// These stand after the JsonForm specialisations, which C++ requires to be declared before
// anything that uses them is instantiated.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TachoDailyRecord)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TachoImportRecord)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TachoVehicleUsage)
