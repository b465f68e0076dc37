/*
 * Turns a JSON answer of aging documents into records and provides the id arithmetic for reading
 * them in ranges. Each row carries its header as plain columns and its lines as parallel arrays.
 * appendRows checks all rows and collects their encrypted texts, decrypts them in one batch, then
 * walks the rows again in the same order to build the documents. Both walks must count the texts
 * alike, because a plaintext is found only by its position in the batch.
 */
#include "finance/notes/AgingDocumentRows.h"

#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJsonDom.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Json.h"

#include <QScopeGuard>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

namespace {

using records::JsonElement;
using simdjson::dom::element_type;

// None means the key is absent. A JSON null is still returned as an element, so callers test the
// type.
std::optional<JsonElement> member(simdjson::dom::object row, std::string_view key)
{
    JsonElement value;
    if (row.at_key(key).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

// A lines' column of a row: an array over the lines in document order (none for a null).
std::vector<JsonElement> lineColumn(simdjson::dom::object row, std::string_view key)
{
    std::vector<JsonElement> values;
    const std::optional<JsonElement> column = member(row, key);
    if (!column || column->type() != element_type::ARRAY)
        return values;
    const simdjson::dom::array items = column->get_array().value_unsafe();
    values.reserve(items.size());
    for (const JsonElement value : items)
        values.push_back(value);
    return values;
}

// An index past the end and a null give the same answer, so a column that the row lacks reads as
// none for every line.
std::optional<JsonElement> lineValue(const std::vector<JsonElement>& column, std::size_t i)
{
    if (i >= column.size() || column[i].type() == element_type::NULL_VALUE)
        return std::nullopt;
    return column[i];
}

std::optional<double> lineReal(const std::vector<JsonElement>& column, std::size_t i)
{
    const std::optional<JsonElement> value = lineValue(column, i);
    if (!value)
        return std::nullopt;
    return records::detail::elementToReal(*value);
}

std::optional<QString> lineText(const std::vector<JsonElement>& column, std::size_t i)
{
    const std::optional<JsonElement> value = lineValue(column, i);
    if (!value)
        return std::nullopt;
    return records::detail::elementToText(*value);
}

// The lines of a row in document order, as a document's lines are always read. A row read for a
// truck's share also has each line's vehicle, item type, work order and description (its
// plaintext at `plaintexts` from `firstDescription` on, the stored text where it has none).
QList<InvoiceLineItem> agingLines(simdjson::dom::object row, const DecryptedTexts* plaintexts, std::size_t firstDescription)
{
    const std::vector<JsonElement> id = lineColumn(row, "line_id");
    const std::vector<JsonElement> position = lineColumn(row, "line_position");
    const std::vector<JsonElement> quantity = lineColumn(row, "line_quantity");
    const std::vector<JsonElement> unitPrice = lineColumn(row, "line_unit_price");
    const std::vector<JsonElement> netAmountOverride = lineColumn(row, "line_net_amount_override");
    const std::vector<JsonElement> taxAmountOverride = lineColumn(row, "line_tax_amount_override");
    const std::vector<JsonElement> taxRate = lineColumn(row, "line_tax_rate");
    const std::vector<JsonElement> sourceDocumentNumber = lineColumn(row, "line_source_document_number");
    const std::vector<JsonElement> vehicle = lineColumn(row, "line_vehicle");
    const std::vector<JsonElement> itemType = lineColumn(row, "line_item_type");
    const std::vector<JsonElement> description = lineColumn(row, "line_description");
    const std::vector<JsonElement> tripId = lineColumn(row, "line_trip_id");
    QList<InvoiceLineItem> lines;
    lines.reserve(qsizetype(quantity.size()));
    // The quantity column decides how many lines there are; index `i` picks the same line from
    // every other array, and shorter ones give none.
    for (std::size_t i = 0; i < quantity.size(); ++i) {
        InvoiceLineItem line = InvoiceLineItem::jsonDefaults();
        if (const std::optional<JsonElement> lineId = lineValue(id, i))
            line.id = records::detail::elementToText(*lineId);
        line.position = qint64(lineReal(position, i).value_or(0));
        line.quantity = lineReal(quantity, i).value_or(0);
        line.unitPrice = lineReal(unitPrice, i).value_or(0);
        // The overrides and the tax rate stay none when null, unlike quantity and price, which
        // become 0: an override of 0 is different from no override.
        line.netAmountOverride = lineReal(netAmountOverride, i);
        line.taxAmountOverride = lineReal(taxAmountOverride, i);
        line.taxRate = lineReal(taxRate, i);
        if (const std::optional<JsonElement> number = lineValue(sourceDocumentNumber, i))
            line.sourceDocumentNumber = records::detail::elementToText(*number);
        line.vehicle = lineText(vehicle, i);
        line.itemType = lineText(itemType, i);
        line.tripId = lineText(tripId, i);
        // The bound also protects the plaintext index. With two descriptions at 1 and 2, line
        // index 2 would otherwise read position 3, which is the next row's party.
        if (i < description.size()) {
            const std::optional<QByteArrayView> plaintext = plaintexts ? plaintexts->plaintext(firstDescription + i) : std::nullopt;
            line.description = plaintext ? QString::fromUtf8(*plaintext) : lineText(description, i).value_or(QString());
        }
        lines.append(std::move(line));
    }
    // Sorting comes last because the arrays and the plaintexts are matched by their original
    // index.
    return sortLineItemsByPosition(std::move(lines));
}

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// Returns how many rows were appended and sets `lastId` to the id of the last one. With no rows it
// returns 0 and leaves `lastId` as it was.
template <typename Document>
qsizetype appendRows(const FieldEncryption& fields, const QByteArray& body, QList<Document>& into, QString& lastId)
{
    if (body.isEmpty())
        return 0;
    // The parsed elements live in this parser and end with its next parse on the same thread, so
    // everything kept must be copied into the documents before returning.
    thread_local simdjson::dom::parser parser;
    // The parser reads a little past the end of its input: the answer goes into a buffer of this
    // thread's with room for that, kept from one answer to the next.
    thread_local std::string padded;
    padded.assign(body.constData(), std::size_t(body.size()));
    padded.resize(std::size_t(body.size()) + simdjson::SIMDJSON_PADDING);
    JsonElement root;
    // The length passed is that of the body without the padding, and `false` tells the parser not
    // to make its own padded copy.
    if (parser.parse(padded.data(), std::size_t(body.size()), false).get(root) != simdjson::SUCCESS
        || root.type() != element_type::ARRAY)
        throw FormatError(QStringLiteral("The aging documents' answer is no list of documents."));
    const simdjson::dom::array rows = root.get_array().value_unsafe();
    // Every row's party and lines' descriptions are decrypted in one batch before the first row is
    // read: a row's party, then its descriptions.
    std::vector<QByteArrayView> envelopes;
    envelopes.reserve(rows.size());
    // Anything but a string becomes an empty view instead of being skipped, so it still takes its
    // place in the batch.
    const auto envelopeOf = [](const JsonElement& value) {
        return value.type() == element_type::STRING ? bytesOf(value.get_string().value_unsafe()) : QByteArrayView();
    };
    // Row types are checked here for the whole answer before anything is appended, which is why
    // the second walk takes each object unchecked.
    for (const JsonElement row : rows) {
        if (row.type() != element_type::OBJECT)
            throw FormatError(QStringLiteral("The aging documents' answer holds a row that is no document."));
        const simdjson::dom::object object = row.get_object().value_unsafe();
        const std::optional<JsonElement> party = member(object, "client_name");
        envelopes.push_back(party ? envelopeOf(*party) : QByteArrayView());
        for (const JsonElement description : lineColumn(object, "line_description"))
            envelopes.push_back(envelopeOf(description));
    }
    thread_local DecryptedTexts plaintexts;
    // When this is false no plaintext is looked up, and the party and descriptions keep their
    // stored text.
    const bool decrypting = fields.decryptEnvelopesNow(envelopes, plaintexts);
    // The answer's plaintexts go when it is read, also when a row of it fails.
    const auto wipe = qScopeGuard([] { plaintexts.clear(); });
    // `r` is the batch position of the current row's party. If the first row has two descriptions,
    // its party is at 0, they are at 1 and 2, and the second row starts at 3.
    std::size_t r = 0;
    for (const JsonElement row : rows) {
        // The header as the record reader takes a row (the lines' arrays are read apart; the
        // invoice's work orders are null when not asked for, as good as none).
        const simdjson::dom::object object = row.get_object().value_unsafe();
        Json header = Json::object();
        for (const simdjson::dom::key_value_pair column : object) {
            if (column.key.starts_with("line_") || (column.key == "trip_ids" && column.value.is_null()))
                continue;
            header[std::string(column.key)] = records::detail::elementToJson(column.value);
        }
        // The plaintext replaces the stored party before the record is read from the header;
        // without one the stored value stays.
        if (decrypting) {
            if (const std::optional<QByteArrayView> plaintext = plaintexts.plaintext(r))
                header["client_name"] = std::string(plaintext->data(), std::size_t(plaintext->size()));
        }
        Document document = records::fromJson<Document>(header);
        document.items = agingLines(object, decrypting ? &plaintexts : nullptr, r + 1);
        // Advances by the number of descriptions, not of lines, since that is what the first walk
        // pushed.
        r += 1 + lineColumn(object, "line_description").size();
        into.append(std::move(document));
    }
    // An empty answer leaves here, because constLast needs an element and `into` may be empty.
    if (!rows.size())
        return 0;
    lastId = into.constLast().id.value_or(QString());
    return qsizetype(rows.size());
}

} // namespace

qsizetype appendAgingRows(const FieldEncryption& fields, const QByteArray& body, QList<Invoice>& into, QString& lastId)
{
    return appendRows(fields, body, into, lastId);
}

qsizetype appendAgingRows(const FieldEncryption& fields, const QByteArray& body, QList<DebitNote>& into, QString& lastId)
{
    return appendRows(fields, body, into, lastId);
}

qsizetype appendAgingRows(const FieldEncryption& fields, const QByteArray& body, QList<CreditNote>& into, QString& lastId)
{
    return appendRows(fields, body, into, lastId);
}

// Splits all ids by their first eight hex digits into adjoining ranges with both ends included.
// Three ranges start at 00000000, 55555555 and aaaaaaaa, and the first ends at 55555554. A count
// below 1 gives a single range over everything.
QList<std::pair<QString, QString>> agingIdRanges(int ranges)
{
    const auto prefix = [](quint64 value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')); };
    QList<std::pair<QString, QString>> out;
    const int count = std::max(ranges, 1);
    for (int k = 0; k < count; ++k) {
        // Multiplying before dividing spreads the remainder and makes each range start exactly
        // where the one before ended. The 64-bit type is needed, as the last bound is 2^32.
        const quint64 first = (quint64(k) << 32) / quint64(count);
        const quint64 next = (quint64(k + 1) << 32) / quint64(count);
        out.append({prefix(first) + QStringLiteral("-0000-0000-0000-000000000000"), prefix(next - 1) + QStringLiteral("-ffff-ffff-ffff-ffffffffffff")});
    }
    return out;
}

// Gives the id that follows in hex order, in lower case: an end of 0009 becomes 000a and 00ff
// becomes 0100. Text without exactly 32 hex digits besides hyphens gives none.
std::optional<QString> nextAgingId(const QString& id)
{
    QString digits = id.toLower();
    digits.remove(u'-');
    if (digits.size() != 32)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    }
    // Adds one from the last digit, carrying.
    qsizetype at = digits.size() - 1;
    for (; at >= 0; --at) {
        if (digits[at] == u'f') {
            digits[at] = u'0';
            continue;
        }
        // The characters after '9' are not letters, so the step to 'a' is made explicitly; any
        // other digit moves to the next character.
        digits[at] = digits[at] == u'9' ? u'a' : QChar(digits[at].unicode() + 1);
        break;
    }
    // The carry ran past the first digit, so the id was all f and no id follows it.
    if (at < 0)
        return std::nullopt;
    return digits.left(8) + u'-' + digits.mid(8, 4) + u'-' + digits.mid(12, 4) + u'-' + digits.mid(16, 4) + u'-'
        + digits.mid(20);
}

} // namespace quorvane
