#include "work_orders/records/TripRows.h"

#include "work_orders/api/TripRowReading.h"

#include "core/backend/RestQuery.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordJsonDom.h"
#include "work_orders/records/TripJson.h"

#include <QScopeGuard>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace quorvane {

namespace {

double decimalOfText(const std::string& text)
{
    return parseRealText(QString::fromStdString(text)).value_or(0.0);
}

// Rows written before the goods line had its present shape: counts typed as texts, the old
// "reference" and "meters" keys, numbers stored as texts, and kinds of goods that were merged.
Json normalizeGoodsLine(Json line)
{
    if (const auto q = line.find("quantity"); q != line.end() && q->is_string()) {
        const std::string& text = q->get_ref<const std::string&>();
        const auto first = text.find_first_of("0123456789");
        if (first == std::string::npos) {
            *q = 1;
        } else {
            const auto last = text.find_first_not_of("0123456789", first);
            const std::string digits = text.substr(first, last == std::string::npos ? std::string::npos : last - first);
            // A run too long for an integer is no count anyone typed; keep what fits.
            *q = static_cast<qint64>(std::min<double>(std::stod(digits), 9.0e18));
        }
    }
    if (line.contains("reference") && !line.contains("additionalInfo")) {
        line["additionalInfo"] = line["reference"];
        line.erase("reference");
    }
    if (line.contains("meters") && !line.contains("loadingMeters")) {
        const Json& meters = line["meters"];
        double value = 0;
        if (meters.is_number())
            value = meters.get<double>();
        else if (meters.is_string())
            value = decimalOfText(meters.get_ref<const std::string&>());
        else if (!meters.is_null())
            value = decimalOfText(meters.dump());
        line["loadingMeters"] = value;
        line.erase("meters");
    }
    for (const char* key : {"weight", "cbm", "loadingMeters"}) {
        if (const auto it = line.find(key); it != line.end() && it->is_string())
            *it = decimalOfText(it->get_ref<const std::string&>());
    }
    for (const auto& [key, fallback] : {std::pair{"weight", 0.0}, std::pair{"length", 120.0}, std::pair{"width", 80.0},
             std::pair{"height", 100.0}, std::pair{"cbm", 0.0}, std::pair{"loadingMeters", 0.0}}) {
        if (const auto it = line.find(key); it == line.end() || it->is_null())
            line[key] = fallback;
    }
    static const std::unordered_map<std::string, std::string> legacyTypes{{"ibc", "other"}, {"container", "other"},
        {"bulk", "loose_cargo"}, {"temperature_controlled", "other"}, {"oversized", "other"}};
    static const std::unordered_map<std::string, std::string> legacySubTypes{{"ibc_1000l", "other"}, {"ibc_500l", "other"},
        {"20ft_container", "other"}, {"40ft_container", "other"}, {"45ft_container", "other"},
        {"dry_bulk", "boxes_crates"}, {"wet_bulk", "boxes_crates"}, {"grain", "boxes_crates"},
        {"refrigerated", "other"}, {"frozen", "other"}, {"food", "other"}, {"pharmaceutical", "other"},
        {"medical", "other"}, {"chemicals", "other"}, {"heavy_lift", "machinery"}, {"wide_load", "machinery"},
        {"long_load", "machinery"}, {"chep_lpr_pallets", "euro_pallet"}, {"plastic_pallets", "euro_pallet"}};
    for (const auto& [key, table] : {std::pair{"type", &legacyTypes}, std::pair{"subType", &legacySubTypes}}) {
        const auto it = line.find(key);
        if (it == line.end() || it->is_null())
            continue;
        if (!it->is_string())
            throw records::RecordJsonException(std::string("goods.") + key,
                std::string("expected a text, found ") + it->type_name());
        if (const auto replaced = table->find(it->get_ref<const std::string&>()); replaced != table->end())
            *it = replaced->second;
    }
    return line;
}

} // namespace

QCoro::Task<Json> decryptTripRow(const FieldEncryption& encryption, Json row)
{
    co_return co_await encryption.decryptRecordFields(std::move(row), tripEncryptedFieldSchema());
}

Json decryptTripRowNow(const FieldEncryption& encryption, Json row)
{
    return encryption.decryptRecordFieldsNow(std::move(row), tripEncryptedFieldSchema());
}

namespace {

void normalizeGoodsLines(Json& goods)
{
    if (!goods.is_array())
        return;
    for (Json& line : goods) {
        if (line.is_object())
            line = normalizeGoodsLine(std::move(line));
    }
}

void normalizeTripRowInPlace(Json& row)
{
    if (const auto it = row.find("activities"); it == row.end() || !it->is_array())
        row["activities"] = Json::array();
    if (const auto goods = row.find("goods"); goods != row.end())
        normalizeGoodsLines(*goods);
}

} // namespace

// "activities" always a list and every goods line in the current shape (see the legacy rules
// above). Fails only on a goods "type" or "subType" that is not a text.
void Trip::jsonUpgrade(Json& row)
{
    normalizeTripRowInPlace(row);
}

Trip readTripRow(const FieldEncryption& encryption, Json row)
{
    return records::fromJson<Trip>(decryptTripRowNow(encryption, std::move(row)));
}

QList<Trip> decryptAndParseTrips(const FieldEncryption& encryption, const Json& rows)
{
    QList<Trip> trips;
    if (!rows.is_array())
        return trips;
    trips.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        trips.append(records::fromJson<Trip>(decryptTripRowNow(encryption, row)));
    return trips;
}

QList<Trip> decryptAndParseTrips(const FieldEncryption& encryption, Json&& rows)
{
    QList<Trip> trips;
    if (!rows.is_array())
        return trips;
    trips.reserve(qsizetype(rows.size()));
    for (Json& row : rows) {
        trips.append(records::fromJson<Trip>(decryptTripRowNow(encryption, std::move(row))));
        row = Json();
    }
    return trips;
}

QList<Trip> decryptAndParseReadableTrips(const FieldEncryption& encryption, const Json& rows,
    const std::function<void(const Json& row, const std::exception& error)>& unreadable)
{
    QList<Trip> trips;
    if (!rows.is_array())
        return trips;
    trips.reserve(qsizetype(rows.size()));
    for (const Json& row : rows) {
        try {
            trips.append(records::fromJson<Trip>(decryptTripRowNow(encryption, row)));
        } catch (const std::exception& error) {
            unreadable(row, error);
        }
    }
    return trips;
}

QList<Trip> decodeTripAnswerAsDocument(const FieldEncryption& encryption, const QByteArray& body)
{
    return decryptAndParseTrips(encryption, rest::decodeBody(body, 200));
}

namespace {

using records::JsonElement;
using simdjson::dom::element_type;

// Where the columns that the trip schema encrypts lie among a Trip's fields, and how each reads.
struct EncryptedSlot {
    enum class Kind { text, real, goods };
    std::string_view column;
    Kind kind;
    std::size_t field;
};

const std::vector<EncryptedSlot>& encryptedTripSlots()
{
    static const std::vector<EncryptedSlot> slotList = [] {
        std::vector<EncryptedSlot> out;
        const auto& index = records::jsonKeyIndex<Trip>();
        const EncryptedFieldSchema& schema = tripEncryptedFieldSchema();
        const auto add = [&](const std::string& column, EncryptedSlot::Kind kind) {
            if (const auto hit = index.find(column); hit != index.end())
                out.push_back({hit->first, kind, hit->second});
        };
        for (const std::string& column : schema.textFields)
            add(column, EncryptedSlot::Kind::text);
        for (const std::string& column : schema.numberFields)
            add(column, EncryptedSlot::Kind::real);
        for (const auto& nested : schema.nestedFields)
            add(nested.first, EncryptedSlot::Kind::goods);
        return out;
    }();
    return slotList;
}

// The trip schema's nested columns alone: the goods lines' envelopes.
const EncryptedFieldSchema& goodsLinesSchema()
{
    static const EncryptedFieldSchema schema = [] {
        EncryptedFieldSchema s;
        s.nestedFields = tripEncryptedFieldSchema().nestedFields;
        return s;
    }();
    return schema;
}

// By field position: the slot of an encrypted column, -1 for the activities, -2 for the others.
const std::array<int, records::fieldCount<Trip>()>& slotOfField()
{
    static const auto slotList = [] {
        std::array<int, records::fieldCount<Trip>()> out;
        out.fill(-2);
        out[records::jsonKeyIndex<Trip>().at("activities")] = -1;
        const std::vector<EncryptedSlot>& encrypted = encryptedTripSlots();
        for (std::size_t k = 0; k < encrypted.size(); ++k)
            out[encrypted[k].field] = int(k);
        return out;
    }();
    return slotList;
}

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// One row's encrypted columns and its activities as found in it (the last of a repeated key).
struct RowColumns {
    std::vector<std::optional<JsonElement>> found;
    std::optional<JsonElement> activities;
    std::size_t firstEnvelope = 0;
};

} // namespace

QList<Trip> decodeTripAnswer(const FieldEncryption& encryption, const QByteArray& body)
{
    if (body.isEmpty())
        return {};
    thread_local simdjson::dom::parser parser;
    // The parser reads a little past the end of its input: the answer goes into a buffer of this
    // thread's with room for that, kept from one answer to the next.
    thread_local std::string padded;
    padded.assign(body.constData(), std::size_t(body.size()));
    padded.resize(std::size_t(body.size()) + simdjson::SIMDJSON_PADDING);
    JsonElement root;
    // What this parser refuses (not JSON, or numbers beyond 64 bits) goes to the document reader,
    // which reads it or fails with its own error.
    if (parser.parse(padded.data(), std::size_t(body.size()), false).get(root) != simdjson::SUCCESS)
        return decodeTripAnswerAsDocument(encryption, body);
    if (root.type() != element_type::ARRAY)
        return {};
    const simdjson::dom::array rows = root.get_array().value_unsafe();
    for (const JsonElement row : rows) {
        // A row that is no object is read as the document reader reads it.
        if (row.type() != element_type::OBJECT)
            return decodeTripAnswerAsDocument(encryption, body);
    }
    const std::vector<EncryptedSlot>& slotList = encryptedTripSlots();
    const auto& index = records::jsonKeyIndex<Trip>();
    // Every row's envelopes are decrypted in one batch before the first row is read.
    std::vector<RowColumns> columns;
    columns.reserve(rows.size());
    std::vector<QByteArrayView> envelopes;
    for (const JsonElement row : rows) {
        RowColumns& these = columns.emplace_back();
        these.found.resize(slotList.size());
        these.firstEnvelope = envelopes.size();
        const simdjson::dom::object members = row.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair member : members) {
            const auto hit = index.find(member.key);
            if (hit == index.end())
                continue;
            const int slot = slotOfField()[hit->second];
            if (slot >= 0)
                these.found[std::size_t(slot)] = member.value;
            else if (slot == -1)
                these.activities = member.value;
        }
        for (std::size_t k = 0; k < slotList.size(); ++k) {
            const std::optional<JsonElement>& value = these.found[k];
            const bool text = value && value->type() == element_type::STRING && slotList[k].kind != EncryptedSlot::Kind::goods;
            envelopes.push_back(text ? bytesOf(value->get_string().value_unsafe()) : QByteArrayView());
        }
    }
    thread_local DecryptedTexts plaintexts;
    const bool decrypting = encryption.decryptEnvelopesNow(envelopes, plaintexts);
    // The answer's plaintexts go when it is read, also when a row of it fails.
    const auto wipe = qScopeGuard([] { plaintexts.clear(); });
    static const Json noActivities = Json::array();
    static const std::size_t activitiesField = index.at("activities");
    std::vector<Json> given(slotList.size());
    std::array<const Json*, records::fieldCount<Trip>()> in{};
    QList<Trip> trips;
    trips.reserve(qsizetype(rows.size()));
    std::size_t r = 0;
    for (const JsonElement row : rows) {
        const RowColumns& these = columns[r++];
        in.fill(nullptr);
        for (std::size_t k = 0; k < slotList.size(); ++k) {
            const std::optional<JsonElement>& value = these.found[k];
            if (!value)
                continue;
            const EncryptedSlot& slot = slotList[k];
            if (slot.kind == EncryptedSlot::Kind::goods) {
                // The goods lines are small: their document is decrypted and brought into the
                // current shape as a whole row's would be.
                Json lines = Json::object();
                lines["goods"] = records::detail::elementToJson(*value);
                lines = encryption.decryptRecordFieldsNow(std::move(lines), goodsLinesSchema());
                given[k] = std::move(lines["goods"]);
                normalizeGoodsLines(given[k]);
                in[slot.field] = &given[k];
                continue;
            }
            if (!decrypting || value->type() != element_type::STRING)
                continue;
            const std::optional<QByteArrayView> plaintext = plaintexts.plaintext(these.firstEnvelope + k);
            if (slot.kind == EncryptedSlot::Kind::text) {
                if (!plaintext)
                    continue;
                given[k] = std::string(plaintext->data(), std::size_t(plaintext->size()));
            } else {
                // Number columns become numbers (0.0 for a text that is none); an envelope that
                // does not decrypt stays as stored.
                const QByteArrayView text = plaintext ? *plaintext : bytesOf(value->get_string().value_unsafe());
                if (!plaintext && text.startsWith('{'))
                    continue;
                given[k] = parseRealUtf8(text).value_or(0.0);
            }
            in[slot.field] = &given[k];
        }
        if (!these.activities || these.activities->type() != element_type::ARRAY)
            in[activitiesField] = &noActivities;
        trips.append(records::fromElement<Trip>(row, in));
    }
    return trips;
}

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether body[from, to) holds something besides blanks.
bool holdsValue(const QByteArray& body, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!isJsonSpace(body[i]))
            return true;
    }
    return false;
}

} // namespace

QList<QByteArray> splitTripAnswer(const QByteArray& body, int parts)
{
    const QList<QByteArray> whole{body};
    qsizetype at = 0;
    while (at < body.size() && isJsonSpace(body[at]))
        ++at;
    if (parts < 2 || at >= body.size() || body[at] != '[')
        return whole;
    // Where each element of the outer array starts, past its "[" or ",", and where the array ends.
    // Only strings and nesting are followed: whether the elements are valid JSON is the
    // decoder's to say, which sees every byte of them in one part or another.
    std::vector<qsizetype> starts{at + 1};
    qsizetype end = -1;
    int depth = 0;
    bool inString = false;
    const char* const data = body.constData();
    for (qsizetype i = at; i < body.size() && end < 0; ++i) {
        const char c = data[i];
        if (inString) {
            // Most of an answer lies inside texts (the envelopes): their end is looked for with
            // memchr, not byte by byte. A quote ends the text unless an odd run of backslashes
            // stands before it (the text's own opening quote ends any run).
            for (;;) {
                const void* quote = std::memchr(data + i, '"', std::size_t(body.size() - i));
                if (!quote) {
                    i = body.size();
                    break;
                }
                i = static_cast<const char*>(quote) - data;
                qsizetype backslashes = 0;
                while (data[i - 1 - backslashes] == '\\')
                    ++backslashes;
                if (backslashes % 2 == 0)
                    break;
                ++i;
            }
            inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{': ++depth; break;
        case ']':
        case '}':
            if (--depth == 0)
                end = i;
            break;
        case ',':
            if (depth == 1)
                starts.push_back(i + 1);
            break;
        default: break;
        }
    }
    if (end < 0 || holdsValue(body, end + 1, body.size()) || qsizetype(starts.size()) < parts)
        return whole;
    // Every element holds a value: "[1,]" and "[,1]" must fail as a whole, not pass in parts.
    for (size_t k = 0; k < starts.size(); ++k) {
        const qsizetype stop = k + 1 < starts.size() ? starts[k + 1] - 1 : end;
        if (!holdsValue(body, starts[k], stop))
            return whole;
    }
    QList<QByteArray> out;
    const size_t count = starts.size();
    for (int p = 0; p < parts; ++p) {
        const size_t first = count * size_t(p) / size_t(parts);
        const size_t last = count * size_t(p + 1) / size_t(parts);
        const qsizetype from = starts[first];
        const qsizetype to = last < count ? starts[last] - 1 : end;
        out.append('[' + body.mid(from, to - from) + ']');
    }
    return out;
}

const EncryptedFieldSchema& tripEncryptedFieldSchema()
{
    static const EncryptedFieldSchema goods = EncryptedFieldSchema::text({"additionalInfo"});
    static const EncryptedFieldSchema schema = [] {
        EncryptedFieldSchema s = EncryptedFieldSchema::text({"contractor_phone", "contractor_email", "supplier_contractor_name",
            "supplier_contractor_phone", "supplier_contractor_email", "driver_phone", "customer_name",
            "contractor_name", "driver_name", "additional_comments", "truck_plate_number",
            "trailer_plate_number"});
        s.numberFields = {"supplier_price", "client_price", "forwarder_profit"};
        s.nestedFields = {{"goods", &goods}};
        return s;
    }();
    return schema;
}

} // namespace quorvane
