#include "finance/api/InvoiceAnswer.h"

#include "core/backend/RestQuery.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "domain/catalogue/FinanceRowElements.h"
#include "finance/api/FinanceEncryption.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

namespace {

using records::JsonElement;
using simdjson::dom::element_type;

constexpr std::string_view kLinesKey = "invoice_line_items";

// An encrypted text column of a record: its key and its field's position.
struct TextSlot {
    std::string_view key;
    std::size_t field;
};

std::vector<TextSlot> textSlotsOf(const EncryptedFieldSchema& schema, std::optional<std::size_t> (*fieldOf)(std::string_view))
{
    std::vector<TextSlot> columns;
    for (const std::string& column : schema.textFields) {
        // A column no field reads changes nothing the record holds.
        if (const std::optional<std::size_t> field = fieldOf(column))
            columns.push_back({column, *field});
    }
    return columns;
}

const std::vector<TextSlot>& headerSlots()
{
    static const std::vector<TextSlot> columns = textSlotsOf(invoiceEncryptedFieldSchema(), invoiceFieldOfKey);
    return columns;
}

const std::vector<TextSlot>& lineSlots()
{
    static const std::vector<TextSlot> columns = textSlotsOf(lineItemEncryptedFieldSchema(), invoiceLineFieldOfKey);
    return columns;
}

// What tells the two note rows apart for this reader: the row's reader and its header's text columns.
template <typename Note, auto readRow, auto fieldOfKey>
struct NoteElementsOf {
    static Note read(JsonElement row, std::span<const Json* const> given) { return readRow(row, given); }
    static const std::vector<TextSlot>& header()
    {
        static const std::vector<TextSlot> columns = textSlotsOf(adjustmentNoteEncryptedFieldSchema(), fieldOfKey);
        return columns;
    }
};

template <typename Note>
struct NoteElements;

template <>
struct NoteElements<CreditNote> : NoteElementsOf<CreditNote, creditNoteFromElement, creditNoteFieldOfKey> {};

template <>
struct NoteElements<DebitNote> : NoteElementsOf<DebitNote, debitNoteFromElement, debitNoteFieldOfKey> {};

// The text columns of a note's lines, as the note lines' form reads them.
const std::vector<TextSlot>& noteLineSlots()
{
    static const std::vector<TextSlot> columns = textSlotsOf(lineItemEncryptedFieldSchema(), noteLineFieldOfKey);
    return columns;
}

// The schemas this reader opens as parseInvoiceRow and noteOfRow do: text columns, the lines' own apart.
bool schemasOfTextsAlone()
{
    static const bool texts = [] {
        const EncryptedFieldSchema& header = invoiceEncryptedFieldSchema();
        const EncryptedFieldSchema& note = adjustmentNoteEncryptedFieldSchema();
        const EncryptedFieldSchema& line = lineItemEncryptedFieldSchema();
        return header.numberFields.empty() && header.integerFields.empty() && note.numberFields.empty()
            && note.integerFields.empty() && line.numberFields.empty() && line.integerFields.empty()
            && line.nestedFields.empty();
    }();
    return texts;
}

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The last value of `key` in an object (a repeated key's last value counts).
std::optional<JsonElement> memberOf(simdjson::dom::object object, std::string_view key)
{
    std::optional<JsonElement> found;
    for (const simdjson::dom::key_value_pair member : object) {
        if (member.key == key)
            found = member.value;
    }
    return found;
}

// The text of each slot's value in an object, empty where it is missing or no text.
void addEnvelopes(simdjson::dom::object object, const std::vector<TextSlot>& columns, std::vector<QByteArrayView>& into)
{
    const std::size_t first = into.size();
    into.resize(first + columns.size());
    for (const simdjson::dom::key_value_pair member : object) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (member.key != columns[k].key)
                continue;
            into[first + k] = member.value.type() == element_type::STRING ? bytesOf(member.value.get_string().value_unsafe())
                                                                         : QByteArrayView();
        }
    }
}

// Where a row's envelopes start among the answer's, and its lines.
struct RowEnvelopes {
    std::size_t first = 0;
    std::optional<simdjson::dom::array> lines;
};

// Every row's envelopes, then every line's of the row (its lines under `linesKey`), in one list
// to open in one batch before the first row is read.
std::vector<RowEnvelopes> collectEnvelopes(simdjson::dom::array rows, std::size_t count, const std::vector<TextSlot>& header,
    std::string_view linesKey, const std::vector<TextSlot>& line, std::vector<QByteArrayView>& envelopes)
{
    std::vector<RowEnvelopes> at;
    at.reserve(count);
    envelopes.reserve(count * (header.size() + line.size()));
    for (const JsonElement row : rows) {
        RowEnvelopes& these = at.emplace_back();
        these.first = envelopes.size();
        if (row.type() != element_type::OBJECT)
            continue;
        const simdjson::dom::object members = row.get_object().value_unsafe();
        addEnvelopes(members, header, envelopes);
        const std::optional<JsonElement> lines = memberOf(members, linesKey);
        if (!lines || lines->type() != element_type::ARRAY)
            continue;
        these.lines = lines->get_array().value_unsafe();
        for (const JsonElement item : *these.lines) {
            if (item.type() == element_type::OBJECT)
                addEnvelopes(item.get_object().value_unsafe(), line, envelopes);
            else
                envelopes.resize(envelopes.size() + line.size());
        }
    }
    return at;
}

// Each slot's plaintext, from envelope `first` on, as the document of its field; a value that is
// no envelope, or does not open, is read as it stands.
void givePlaintexts(const std::vector<TextSlot>& columns, const DecryptedTexts& plaintexts, std::size_t first,
    std::vector<Json>& documents, std::span<const Json*> given)
{
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const std::optional<QByteArrayView> plaintext = plaintexts.plaintext(first + k);
        if (!plaintext)
            continue;
        documents[k] = std::string(plaintext->data(), std::size_t(plaintext->size()));
        given[columns[k].field] = &documents[k];
    }
}

// The lines of a row, each read with the plaintexts of its envelopes, which follow the row's own
// in the order collectEnvelopes listed them.
template <auto readLine>
QList<InvoiceLineItem> linesOfRow(const RowEnvelopes& these, std::size_t headerSlots, const std::vector<TextSlot>& line,
    const DecryptedTexts& plaintexts, bool opened, std::vector<Json>& lineTexts, std::span<const Json*> lineGiven)
{
    QList<InvoiceLineItem> lines;
    lines.reserve(qsizetype(these.lines->size()));
    std::size_t envelope = these.first + headerSlots;
    for (const JsonElement item : *these.lines) {
        std::fill(lineGiven.begin(), lineGiven.end(), nullptr);
        if (opened)
            givePlaintexts(line, plaintexts, envelope, lineTexts, lineGiven);
        envelope += line.size();
        lines.append(readLine(item, lineGiven));
    }
    return lines;
}

// Every row of an answer, the envelopes of all its rows and of their lines (under `linesKey`)
// opened in one batch before the first row is read. `read` makes a row's document of its fields
// and of its lines (none when the row holds no list of them); `byDocument` reads a row this reader
// does not, from the row's document, with that reader's result or failure.
template <typename Document, auto readLine, typename Read, typename ByDocument>
QList<Document> documentsOfAnswer(const std::optional<Json>& document, const std::optional<simdjson::dom::array>& rows,
    qsizetype count, const FieldEncryption& fields, const std::vector<TextSlot>& header, std::string_view linesKey,
    const std::vector<TextSlot>& line, Read read, ByDocument byDocument)
{
    QList<Document> documents;
    documents.reserve(count);
    if (document || !schemasOfTextsAlone()) {
        if (document && document->is_array()) {
            for (const Json& row : *document)
                documents.append(byDocument(row));
        } else if (rows) {
            for (const JsonElement row : *rows)
                documents.append(byDocument(records::detail::elementToJson(row)));
        }
        return documents;
    }
    if (!rows)
        return documents;
    std::vector<QByteArrayView> envelopes;
    const std::vector<RowEnvelopes> at = collectEnvelopes(*rows, std::size_t(count), header, linesKey, line, envelopes);
    DecryptedTexts plaintexts;
    const bool opened = fields.decryptEnvelopesNow(envelopes, plaintexts);
    std::vector<Json> headerTexts(header.size());
    std::vector<Json> lineTexts(line.size());
    std::array<const Json*, records::fieldCount<Document>()> given{};
    std::array<const Json*, records::fieldCount<InvoiceLineItem>()> lineGiven{};
    std::size_t r = 0;
    for (const JsonElement row : *rows) {
        const RowEnvelopes& these = at[r++];
        if (row.type() != element_type::OBJECT) {
            documents.append(byDocument(records::detail::elementToJson(row)));
            continue;
        }
        try {
            given.fill(nullptr);
            if (opened)
                givePlaintexts(header, plaintexts, these.first, headerTexts, given);
            std::optional<QList<InvoiceLineItem>> lines;
            if (these.lines)
                lines = linesOfRow<readLine>(these, header.size(), line, plaintexts, opened, lineTexts, lineGiven);
            documents.append(read(row, given, std::move(lines)));
        } catch (const std::exception&) {
            // A row this reader fails on is read from its document, which gives the failure (or
            // the document) that reader gives.
            documents.append(byDocument(records::detail::elementToJson(row)));
        }
    }
    return documents;
}

} // namespace

Invoice invoiceOfRow(const FieldEncryption& fields, Json row)
{
    const EncryptedFieldSchema& lineSchema = lineItemEncryptedFieldSchema();
    if (auto lines = row.find(kLinesKey); lines != row.end() && lines->is_array()) {
        for (Json& line : *lines)
            line = fields.decryptRecordFieldsNow(std::move(line), lineSchema);
    }
    EncryptedFieldSchema header = invoiceEncryptedFieldSchema();
    header.nestedFields.clear();
    row = fields.decryptRecordFieldsNow(std::move(row), header);
    return records::fromJson<Invoice>(row);
}

template <typename Note>
Note noteOfRow(const FieldEncryption& fields, Json row, std::string_view linesKey)
{
    QList<InvoiceLineItem> lines;
    if (auto embedded = row.find(linesKey); embedded != row.end()) {
        if (embedded->is_array()) {
            for (Json& line : *embedded) {
                line = fields.decryptRecordFieldsNow(std::move(line), lineItemEncryptedFieldSchema());
                lines.append(records::fromJsonAs<InvoiceLineItem, NoteLineItemJson>(line));
            }
        }
        row.erase(embedded);
    }
    EncryptedFieldSchema header = adjustmentNoteEncryptedFieldSchema();
    header.nestedFields.clear();
    row = fields.decryptRecordFieldsNow(std::move(row), header);
    Note note = records::fromJson<Note>(row);
    note.items = sortLineItemsByPosition(std::move(lines));
    return note;
}

template CreditNote noteOfRow<CreditNote>(const FieldEncryption&, Json, std::string_view);
template DebitNote noteOfRow<DebitNote>(const FieldEncryption&, Json, std::string_view);

struct InvoiceAnswer::Parsed {
    simdjson::dom::parser parser;
    // The parser reads a little past the end of its input: the text with room for that.
    std::string padded;
    std::optional<simdjson::dom::array> rows;
    // What the parser refuses (numbers beyond 64 bits, say) is read as a document.
    std::optional<Json> document;
    qsizetype count = 0;
};

InvoiceAnswer::InvoiceAnswer(QByteArray body)
    : m_parsed(std::make_unique<Parsed>())
{
    Parsed& p = *m_parsed;
    p.padded.reserve(std::size_t(body.size()) + simdjson::SIMDJSON_PADDING);
    p.padded.assign(body.constData(), std::size_t(body.size()));
    p.padded.resize(std::size_t(body.size()) + simdjson::SIMDJSON_PADDING);
    JsonElement root;
    if (body.isEmpty() || p.parser.parse(p.padded.data(), std::size_t(body.size()), false).get(root) != simdjson::SUCCESS) {
        p.document = rest::decodeBody(body, 200);
        if (p.document->is_array())
            p.count = qsizetype(p.document->size());
        return;
    }
    if (root.type() == element_type::ARRAY) {
        p.rows = root.get_array().value_unsafe();
        p.count = qsizetype(p.rows->size());
    }
}

InvoiceAnswer::~InvoiceAnswer() = default;

qsizetype InvoiceAnswer::rows() const
{
    return m_parsed->count;
}

QString InvoiceAnswer::lastText(const char* column) const
{
    const Parsed& p = *m_parsed;
    if (p.count == 0)
        return QString();
    if (p.document) {
        const Json& row = p.document->back();
        const auto it = row.is_object() ? row.find(column) : row.end();
        if (!row.is_object() || it == row.end() || it->is_null())
            return QString();
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    }
    JsonElement last;
    for (const JsonElement row : *p.rows)
        last = row;
    if (last.type() != element_type::OBJECT)
        return QString();
    const std::optional<JsonElement> value = memberOf(last.get_object().value_unsafe(), column);
    if (!value || value->type() == element_type::NULL_VALUE)
        return QString();
    if (value->type() == element_type::STRING) {
        const std::string_view text = value->get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return QString::fromStdString(records::detail::elementToJson(*value).dump());
}

QList<Invoice> InvoiceAnswer::invoices(const FieldEncryption& fields) const
{
    const Parsed& p = *m_parsed;
    static const Json noLines = Json::array();
    const records::OtherDocument linesHandedIn[] = {{kLinesKey, &noLines}};
    return documentsOfAnswer<Invoice, invoiceLineFromElement>(p.document, p.rows, p.count, fields, headerSlots(), kLinesKey,
        lineSlots(),
        [&linesHandedIn](JsonElement row, std::span<const Json* const> given, std::optional<QList<InvoiceLineItem>> lines) {
            if (!lines)
                return invoiceFromElement(row, given, {});
            Invoice invoice = invoiceFromElement(row, given, linesHandedIn);
            invoice.items = sortLineItemsByPosition(std::move(*lines));
            return invoice;
        },
        [&fields](Json row) { return invoiceOfRow(fields, std::move(row)); });
}

template <typename Note>
QList<Note> InvoiceAnswer::notes(const FieldEncryption& fields, std::string_view linesKey) const
{
    const Parsed& p = *m_parsed;
    return documentsOfAnswer<Note, noteLineFromElement>(p.document, p.rows, p.count, fields, NoteElements<Note>::header(),
        linesKey, noteLineSlots(),
        [](JsonElement row, std::span<const Json* const> given, std::optional<QList<InvoiceLineItem>> lines) {
            Note note = NoteElements<Note>::read(row, given);
            note.items = sortLineItemsByPosition(std::move(lines).value_or(QList<InvoiceLineItem>()));
            return note;
        },
        [&fields, linesKey](Json row) { return noteOfRow<Note>(fields, std::move(row), linesKey); });
}

QList<CreditNote> InvoiceAnswer::creditNotes(const FieldEncryption& fields, std::string_view linesKey) const
{
    return notes<CreditNote>(fields, linesKey);
}

QList<DebitNote> InvoiceAnswer::debitNotes(const FieldEncryption& fields, std::string_view linesKey) const
{
    return notes<DebitNote>(fields, linesKey);
}

} // namespace quorvane
