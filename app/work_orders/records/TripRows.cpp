#include "work_orders/records/TripRows.h"

#include "core/backend/RestQuery.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "work_orders/records/TripJson.h"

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

void normalizeTripRowInPlace(Json& row)
{
    if (const auto it = row.find("activities"); it == row.end() || !it->is_array())
        row["activities"] = Json::array();
    const auto goods = row.find("goods");
    if (goods == row.end() || !goods->is_array())
        return;
    for (Json& line : *goods) {
        if (line.is_object())
            line = normalizeGoodsLine(std::move(line));
    }
}

} // namespace

Json normalizeTripRow(const Json& row)
{
    Json copy = row;
    normalizeTripRowInPlace(copy);
    return copy;
}

Trip tripFromRow(const Json& row)
{
    return tripFromJson(normalizeTripRow(row));
}

Trip tripFromRow(Json&& row)
{
    normalizeTripRowInPlace(row);
    return tripFromJson(row);
}

QList<Trip> decryptAndParseTrips(const FieldEncryption& encryption, const Json& rows)
{
    QList<Trip> trips;
    if (!rows.is_array())
        return trips;
    trips.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        trips.append(tripFromRow(decryptTripRowNow(encryption, row)));
    return trips;
}

QList<Trip> decryptAndParseTrips(const FieldEncryption& encryption, Json&& rows)
{
    QList<Trip> trips;
    if (!rows.is_array())
        return trips;
    trips.reserve(qsizetype(rows.size()));
    for (Json& row : rows) {
        trips.append(tripFromRow(decryptTripRowNow(encryption, std::move(row))));
        row = Json();
    }
    return trips;
}

QList<Trip> decodeTripAnswer(const FieldEncryption& encryption, const QByteArray& body)
{
    return decryptAndParseTrips(encryption, rest::decodeBody(body, 200));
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
    for (qsizetype i = at; i < body.size() && end < 0; ++i) {
        const char c = body[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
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

} // namespace quorvane
