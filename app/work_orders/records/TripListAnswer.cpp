/*
 * Reads the answer of a work-order list without building a JSON tree for it. The constructor scans
 * the body once, checks its syntax, and notes for each row where the values of the known list
 * columns lie, as slots in one flat table. Nothing is decoded or decrypted at that point. rows()
 * later lays a ScannedListRow over a row's slots and hands it to buildTripTableRow, which pulls
 * the values it needs. Slots are offsets into m_body, so the body must stay unchanged for as long
 * as they are used.
 */
#include "work_orders/records/TripListAnswer.h"

#include "core/backend/BackendErrors.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/util/NumberText.h"
#include "work_orders/records/TripListRowBuild.h"
#include "work_orders/records/TripRows.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace quorvane {

namespace {

// absent is what a slot holds until its column turns up in the row, which keeps a missing key
// apart from an explicit null.
enum Kind : quint8 { absent, string, number, trueValue, falseValue, null, object, array };

// Nested values are passed over by recursion, so this bounds the call stack. A column's value
// starts at depth 1 and its outermost container counts as 2, so 511 nested containers pass and 512
// are refused.
constexpr int kMaxDepth = 512;

// As the backend client refuses an answer that is not JSON.
[[noreturn]] void notJson()
{
    throw BackendException(u"200"_qs, u"The backend answered with a body that is not JSON"_qs, Json(), std::nullopt, 200);
}

// Strict JSON (RFC 8259), as nlohmann's parser takes it: UTF-8 checked, escapes and surrogate
// pairs checked, nothing after the value.
class Scanner {
public:
    Scanner(const char* begin, const char* end) : m_base(begin), m_p(begin), m_end(end) {}

    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool atEnd() const { return m_p == m_end; }
    // Gives a zero byte at the end, which matches no JSON token, so a cut-off body ends in
    // notJson() without separate end checks in the callers.
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    void expect(char c)
    {
        if (peek() != c)
            notJson();
        ++m_p;
    }
    // For optional tokens: moves on only when the character matches and never throws, unlike
    // expect().
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_p;
        return true;
    }

    // The value at the cursor, located; nested values are checked and passed over whole.
    TripListAnswer::Slot value(int depth)
    {
        TripListAnswer::Slot slot;
        const char c = peek();
        // Strings return early because their slot begins after the opening quote; the slots of
        // other kinds span the whole value, ready for a JSON parser.
        if (c == '"')
            return stringValue();
        slot.begin = offset();
        switch (c) {
        case '{':
            slot.kind = object;
            skipObject(depth + 1);
            break;
        case '[':
            slot.kind = array;
            skipArray(depth + 1);
            break;
        case 't':
            slot.kind = trueValue;
            literal("true");
            break;
        case 'f':
            slot.kind = falseValue;
            literal("false");
            break;
        case 'n':
            slot.kind = null;
            literal("null");
            break;
        // Anything else is tried as a number, including a stray character or the end of the body;
        // numberValue() refuses those.
        default:
            slot.kind = number;
            numberValue();
            break;
        }
        slot.end = offset();
        return slot;
    }

    // A string's contents, without its quotes.
    TripListAnswer::Slot stringValue()
    {
        expect('"');
        TripListAnswer::Slot slot;
        slot.kind = string;
        slot.begin = offset();
        for (;;) {
            // The word-wise skip stops in front of a block of eight holding a special byte, or
            // when fewer than eight bytes remain. The loop after it walks the plain bytes that are
            // left, so the cursor then stands on the special byte or at the end.
            skipPlainRun();
            while (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x20 && static_cast<unsigned char>(*m_p) < 0x80 &&
                   *m_p != '"' && *m_p != '\\')
                ++m_p;
            if (m_p == m_end)
                notJson();
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c < 0x20)
                notJson();
            if (c == '\\') {
                // Remembered so that readers can use the bytes directly when there is nothing to
                // resolve.
                slot.escaped = true;
                escape();
            } else {
                utf8Sequence();
            }
        }
        // Taken before the closing quote is passed, so the quote stays outside the slot.
        slot.end = offset();
        ++m_p;
        return slot;
    }

    // The narrowing holds because the constructor refuses a body whose size does not fit into 32
    // bits.
    quint32 offset() const { return quint32(m_p - m_base); }

private:
    // Passes eight bytes at a time while none of them ends the string or needs a closer look (a
    // quote, a backslash, a control character, a byte outside ASCII).
    void skipPlainRun()
    {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t high = 0x8080808080808080;
        while (m_end - m_p >= 8) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, since m_p may be unaligned. The byte
            // order does not matter: the test asks only whether some byte is special, not which
            // one.
            std::memcpy(&word, m_p, 8);
            // Multiplying by ones repeats the character in all eight bytes, so the XOR leaves 0
            // exactly where the text has that character.
            const std::uint64_t quote = word ^ (ones * '"');
            const std::uint64_t backslash = word ^ (ones * '\\');
            // Each term sets a byte's top bit on a hit: a quote gives 0, and 0 - 1 = 0xFF; a
            // control byte 0x1F gives 0x1F - 0x20 = 0xFF. The last term, word itself, catches
            // bytes from 0x80 up. A borrow can mark a neighbouring byte as well, but only when
            // there is a real hit below it, so no block is stopped without cause.
            const std::uint64_t special =
                ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((word - ones * 0x20) & ~word) | word;
            if (special & high)
                return;
            m_p += 8;
        }
    }

    void literal(std::string_view word)
    {
        // The length is compared first so that the view cannot reach past the end. Text glued on,
        // as in "truex", is refused by the caller, which expects a comma or a closing bracket
        // next.
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            notJson();
        m_p += word.size();
    }

    bool digit() const { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; }

    void numberValue()
    {
        take('-');
        // No digits are taken after a leading zero: "01" leaves the 1 unread, and the caller then
        // refuses it.
        if (take('0')) {
        } else if (digit()) {
            while (digit())
                ++m_p;
        } else {
            notJson();
        }
        if (take('.')) {
            if (!digit())
                notJson();
            while (digit())
                ++m_p;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_p;
            // At most one sign is accepted, and at least one digit must follow, so "1e" and
            // "1e+-5" are refused.
            if (!take('+'))
                take('-');
            if (!digit())
                notJson();
            while (digit())
                ++m_p;
        }
    }

    unsigned hex4()
    {
        // Exactly four digits are required, so the loop below needs no end check.
        if (m_end - m_p < 4)
            notJson();
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                notJson();
        }
        return value;
    }

    // Only checks the escape; unescape() resolves it later, when the value is really read.
    void escape()
    {
        ++m_p; // the backslash
        if (m_p == m_end)
            notJson();
        const char c = *m_p++;
        switch (c) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            return;
        case 'u': {
            const unsigned unit = hex4();
            // A low surrogate may appear only as the second half of a pair, which is consumed
            // together with its high half below.
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                notJson();
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                    notJson();
                m_p += 2;
                const unsigned low = hex4();
                if (low < 0xDC00 || low > 0xDFFF)
                    notJson();
            }
            return;
        }
        default:
            notJson();
        }
    }

    // Passes one follow-up byte. The narrower ranges some callers give apply to the second byte of
    // a sequence, where the lead byte alone does not rule out a bad code point.
    void continuation(unsigned char low = 0x80, unsigned char high = 0xBF)
    {
        if (m_p == m_end)
            notJson();
        const auto c = static_cast<unsigned char>(*m_p);
        if (c < low || c > high)
            notJson();
        ++m_p;
    }

    void utf8Sequence()
    {
        const auto lead = static_cast<unsigned char>(*m_p++);
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation();
        } else if (lead == 0xE0) {
            // From 0xA0, because lower values would spell a character that fits into two bytes.
            continuation(0xA0, 0xBF);
            continuation();
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            continuation();
            continuation();
        } else if (lead == 0xED) {
            // Up to 0x9F, because higher values would encode a surrogate.
            continuation(0x80, 0x9F);
            continuation();
        } else if (lead == 0xF0) {
            // From 0x90, because lower values would spell a character that fits into three bytes.
            continuation(0x90, 0xBF);
            continuation();
            continuation();
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            continuation();
            continuation();
            continuation();
        } else if (lead == 0xF4) {
            // Up to 0x8F, because higher values would go beyond U+10FFFF.
            continuation(0x80, 0x8F);
            continuation();
            continuation();
        } else {
            // Lands here for a stray follow-up byte, for 0xC0 and 0xC1, and for lead bytes from
            // 0xF5 up.
            notJson();
        }
    }

    void skipObject(int depth)
    {
        if (depth > kMaxDepth)
            notJson();
        expect('{');
        skipBlanks();
        if (take('}'))
            return;
        for (;;) {
            skipBlanks();
            // A key is required after each comma, so a trailing comma as in {"a":1,} fails at the
            // missing quote.
            stringValue();
            skipBlanks();
            expect(':');
            skipBlanks();
            value(depth);
            skipBlanks();
            if (take('}'))
                return;
            expect(',');
        }
    }

    void skipArray(int depth)
    {
        if (depth > kMaxDepth)
            notJson();
        expect('[');
        skipBlanks();
        if (take(']'))
            return;
        for (;;) {
            skipBlanks();
            // After a trailing comma the cursor stands on the bracket, which value() tries as a
            // number and refuses.
            value(depth);
            skipBlanks();
            if (take(']'))
                return;
            expect(',');
        }
    }

    // The cursor m_p moves forward only, from m_base to m_end; the bytes are borrowed from the
    // caller.
    const char* m_base;
    const char* m_p;
    const char* m_end;
};

// Writes one to four bytes depending on the size of the code point: 0x20AC takes the three-byte
// branch and becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

unsigned hexValue(const char* p)
{
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        // Does no checking of its own, as the scanner has already accepted the digits. Setting bit
        // 0x20 turns 'A' to 'F' into lower case, so one subtraction serves both.
        value = (value << 4) | unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

// The contents of a checked string with its escapes resolved.
std::string unescape(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            // Copies the whole run up to the next backslash at once; i then stops on the run's
            // last byte because the loop adds one.
            const size_t next = std::min(raw.find('\\', i), raw.size());
            out.append(raw.data() + i, next - i);
            i = next - 1;
            continue;
        }
        const char c = raw[++i];
        switch (c) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            // i stands on the 'u', so the digits start at i + 1, and after the step below i is on
            // the last of them.
            unsigned code = hexValue(raw.data() + i + 1);
            i += 4;
            if (code >= 0xD800 && code <= 0xDBFF) {
                // The second half follows as a backslash, a 'u' and four digits, hence i + 3 and
                // the step of 6. The scanner guarantees that it is there. D83D with DE00 gives
                // 0x10000 + 0xF400 + 0x200 = 0x1F600.
                const unsigned low = hexValue(raw.data() + i + 3);
                i += 6;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, code);
            break;
        }
        // A quote, a backslash and a slash stand for themselves.
        default: out.push_back(c); break;
        }
    }
    return out;
}

// Which list columns hold envelopes, from the work orders' own schema.
struct EncryptedListColumns {
    std::array<bool, kListColumnCount> text{};
    std::array<bool, kListColumnCount> number{};
    // Set for text, number and integer columns alike; json() uses it to decide whether a value has
    // to go through decryption.
    std::array<bool, kListColumnCount> any{};

    EncryptedListColumns()
    {
        const EncryptedFieldSchema& schema = tripEncryptedFieldSchema();
        const auto mark = [&](const EncryptedColumns& columns, std::array<bool, kListColumnCount>& flags) {
            // Schema columns that the list does not carry are passed over.
            for (const std::string& column : columns) {
                const auto it = std::find(kListColumnNames.begin(), kListColumnNames.end(), column);
                if (it != kListColumnNames.end()) {
                    flags[size_t(it - kListColumnNames.begin())] = true;
                    any[size_t(it - kListColumnNames.begin())] = true;
                }
            }
        };
        mark(schema.textFields, text);
        mark(schema.numberFields, number);
        // Needed only as a target for mark(); what remains of the integer columns is their flag in
        // any.
        std::array<bool, kListColumnCount> integer{};
        mark(schema.integerFields, integer);
    }
};

const EncryptedListColumns& encryptedListColumns()
{
    // Built on first use and then shared, so the schema is not searched again for each row.
    static const EncryptedListColumns columns;
    return columns;
}

// One scanned row, answering what buildTripTableRow asks with the same values a parsed and
// decrypted row gives.
class ScannedListRow {
public:
    // `encryption` null: nothing is decrypted.
    ScannedListRow(const QByteArray& body, const TripListAnswer::Slot* row, const FieldEncryption* encryption)
        : m_body(body), m_slots(row), m_encryption(encryption)
    {
    }

    // An explicit null counts as present here, although text() gives none for it.
    bool has(ListColumn column) const { return slot(column).kind != absent; }

    std::optional<QString> text(ListColumn column) const
    {
        const TripListAnswer::Slot& s = slot(column);
        if (s.kind == absent || s.kind == null)
            return std::nullopt;
        if (s.kind == string && !numberColumn(column)) {
            // A text column may hold plain text as well, so only a value that begins with a brace
            // is tried as an envelope.
            if (textColumn(column) && m_encryption && startsWithBrace(s)) {
                const std::string stored = contents(s);
                if (const auto plain = decrypted(stored))
                    return QString::fromUtf8(*plain);
                return QString::fromStdString(stored);
            }
            if (!s.escaped)
                return QString::fromUtf8(raw(s));
            return QString::fromStdString(unescape(raw(s)));
        }
        // Number columns and values that are not strings take the slow way through json(). A
        // result that is not a string is given as its JSON text, so 12 becomes "12" and true
        // becomes "true".
        const Json value = json(column);
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    }

    std::optional<double> real(ListColumn column) const
    {
        const TripListAnswer::Slot& s = slot(column);
        // A bare JSON number is taken as it stands, even in a column that can hold envelopes.
        if (s.kind == number)
            return numberOf(raw(s));
        if (s.kind != string)
            return std::nullopt;
        const std::string stored = contents(s);
        if (numberColumn(column) && m_encryption) {
            // As decryption leaves a number column: the number of the plaintext (0 when it is
            // none), the number of a plain text likewise, an envelope that does not open as it is.
            if (!stored.empty() && stored.front() == '{') {
                const auto plain = decrypted(stored);
                if (!plain)
                    return parseDecimalText(QString::fromStdString(stored));
                return parseRealText(QString::fromUtf8(*plain)).value_or(0.0);
            }
            return parseRealText(QString::fromStdString(stored)).value_or(0.0);
        }
        return parseDecimalText(QString::fromStdString(stored));
    }

    std::int64_t looseInt(ListColumn column) const
    {
        const TripListAnswer::Slot& s = slot(column);
        if (s.kind == number) {
            const std::string_view digits = raw(s);
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // Accepted only when the whole slot was consumed. "12.0" stops at the point and a
            // number beyond 64 bits reports an error; both are left to parseLooseInt.
            if (error == std::errc() && end == digits.data() + digits.size())
                return value;
        }
        return parseLooseInt(json(column));
    }

    Json json(ListColumn column) const
    {
        const TripListAnswer::Slot& s = slot(column);
        if (s.kind == absent)
            return Json();
        // A string slot lacks its quotes and cannot be parsed as JSON, so it is built from its
        // contents instead.
        Json value = s.kind == string ? Json(contents(s)) : Json::parse(raw(s));
        if (m_encryption && encryptedListColumns().any[size_t(column)]) {
            const std::string name(kListColumnNames[size_t(column)]);
            // Decryption works on records and finds its fields by name, so the value is wrapped in
            // a row with this single key and taken out again afterwards.
            Json row = Json::object();
            row[name] = std::move(value);
            row = m_encryption->decryptRecordFieldsNow(std::move(row), tripEncryptedFieldSchema());
            value = std::move(row[name]);
        }
        return value;
    }

private:
    const TripListAnswer::Slot& slot(ListColumn column) const { return m_slots[size_t(column)]; }
    static bool textColumn(ListColumn column) { return encryptedListColumns().text[size_t(column)]; }
    static bool numberColumn(ListColumn column) { return encryptedListColumns().number[size_t(column)]; }

    std::string_view raw(const TripListAnswer::Slot& s) const
    {
        // The view points into the body and is valid only as long as that is.
        return std::string_view(m_body.constData() + s.begin, s.end - s.begin);
    }
    std::string contents(const TripListAnswer::Slot& s) const
    {
        return s.escaped ? unescape(raw(s)) : std::string(raw(s));
    }
    bool startsWithBrace(const TripListAnswer::Slot& s) const
    {
        return s.end > s.begin && m_body.constData()[s.begin] == '{';
    }
    // The plaintext of an envelope; none when it does not open (the value then stays as stored).
    std::optional<QByteArray> decrypted(const std::string& envelope) const
    {
        // An error is confined to this one value, so a single envelope that does not open cannot
        // fail the whole list.
        try {
            return m_encryption->decryptValueUtf8(QByteArrayView(envelope.data(), qsizetype(envelope.size())));
        } catch (...) {
            return std::nullopt;
        }
    }
    // A JSON number as nlohmann reads it: integers as integers (then as reals), others as reals.
    static double numberOf(std::string_view text)
    {
        const char* end = text.data() + text.size();
        if (text.find_first_of(".eE") == std::string_view::npos) {
            std::int64_t integer = 0;
            if (const auto r = std::from_chars(text.data(), end, integer); r.ec == std::errc() && r.ptr == end)
                return double(integer);
            // For integers above the signed range, from 9223372036854775808 to
            // 18446744073709551615; larger ones are read as reals below.
            std::uint64_t unsignedInteger = 0;
            if (const auto r = std::from_chars(text.data(), end, unsignedInteger); r.ec == std::errc() && r.ptr == end)
                return double(unsignedInteger);
        }
        double value = 0;
        std::from_chars(text.data(), end, value);
        return value;
    }

    // The body and the slots are borrowed, so a row must not outlive the answer it was made from.
    const QByteArray& m_body;
    const TripListAnswer::Slot* m_slots;
    const FieldEncryption* m_encryption;
};

int columnOf(std::string_view key)
{
    static const std::unordered_map<std::string_view, int> columns = [] {
        std::unordered_map<std::string_view, int> map;
        for (int i = 0; i < kListColumnCount; ++i)
            map.emplace(kListColumnNames[size_t(i)], i);
        return map;
    }();
    const auto it = columns.find(key);
    // -1 marks a key that is no list column; the constructor still checks the syntax of its value
    // but keeps nothing of it.
    return it == columns.end() ? -1 : it->second;
}

} // namespace

TripListAnswer::TripListAnswer(QByteArray body) : m_body(std::move(body))
{
    // An empty body means no rows rather than invalid JSON.
    if (m_body.isEmpty())
        return;
    // Slots hold 32-bit offsets, so a body that they could not address is refused before scanning.
    if (quint64(m_body.size()) >= std::numeric_limits<quint32>::max())
        throw FormatError(u"The work-order list answer is too large"_qs);
    Scanner scanner(m_body.constData(), m_body.constData() + m_body.size());
    const auto readRow = [&] {
        const size_t first = m_slots.size();
        // Each row gets a full block of slots, whichever keys it names, so column c of row r is at
        // r * kListColumnCount + c.
        m_slots.resize(first + kListColumnCount);
        ++m_rows;
        scanner.expect('{');
        scanner.skipBlanks();
        if (scanner.take('}'))
            return;
        for (;;) {
            scanner.skipBlanks();
            const Slot key = scanner.stringValue();
            scanner.skipBlanks();
            scanner.expect(':');
            scanner.skipBlanks();
            const Slot value = scanner.value(1);
            const std::string_view rawKey(m_body.constData() + key.begin, key.end - key.begin);
            // Escapes are resolved first, so a column name spelled with them still finds its
            // column.
            const int column = key.escaped ? columnOf(unescape(rawKey)) : columnOf(rawKey);
            // A repeated key: the last one counts, as in a parsed object.
            if (column >= 0)
                m_slots[first + size_t(column)] = value;
            scanner.skipBlanks();
            if (scanner.take('}'))
                return;
            scanner.expect(',');
        }
    };
    scanner.skipBlanks();
    // A single object outside a list is read as an answer of one row.
    if (scanner.peek() == '{') {
        readRow();
    } else if (scanner.take('[')) {
        scanner.skipBlanks();
        if (!scanner.take(']')) {
            for (;;) {
                scanner.skipBlanks();
                // Elements that are no objects are checked but get no row, so row numbers count
                // objects only: [null,{}] has one row, number 0.
                if (scanner.peek() == '{')
                    readRow();
                else
                    scanner.value(1);
                scanner.skipBlanks();
                if (scanner.take(']'))
                    break;
                scanner.expect(',');
            }
        }
    } else {
        // Null is no rows; valid JSON of another kind is refused by its kind, as a parsed answer is.
        const Slot value = scanner.value(0);
        scanner.skipBlanks();
        // Checked before the kind, so broken text after a value is reported as invalid JSON and
        // not as an unexpected type.
        if (!scanner.atEnd())
            notJson();
        if (value.kind == null)
            return;
        // The body is parsed in full only here, to name its type in the message.
        throw FormatError(u"Unexpected RPC response type: "_qs +
                          QString::fromLatin1(Json::parse(m_body.constBegin(), m_body.constEnd()).type_name()));
    }
    scanner.skipBlanks();
    if (!scanner.atEnd())
        notJson();
}

std::optional<QString> TripListAnswer::text(qsizetype row, std::string_view column) const
{
    const int index = columnOf(column);
    if (row < 0 || row >= m_rows || index < 0)
        return std::nullopt;
    const Slot& s = m_slots[size_t(row) * kListColumnCount + size_t(index)];
    // Gives strings as stored, without decrypting them; null, numbers and other kinds give none,
    // as do an unknown column and a row out of range.
    if (s.kind != string)
        return std::nullopt;
    const std::string_view raw(m_body.constData() + s.begin, s.end - s.begin);
    return s.escaped ? QString::fromStdString(unescape(raw)) : QString::fromUtf8(raw);
}

bool TripListAnswer::isTrue(qsizetype row, std::string_view column) const
{
    const int index = columnOf(column);
    if (row < 0 || row >= m_rows || index < 0)
        return false;
    // Only the JSON literal true counts, not the text "true" or the number 1.
    return m_slots[size_t(row) * kListColumnCount + size_t(index)].kind == trueValue;
}

bool TripListAnswer::continuesChunks(const std::optional<QString>& previousExtraId, qsizetype keep,
    std::optional<qsizetype> lastRowsLeft) const
{
    // A full chunk carries one row more than is kept: with keep at 50 it must have exactly 51.
    // When lastRowsLeft is given, any number of rows up to it is accepted instead.
    if (lastRowsLeft ? m_rows > *lastRowsLeft : m_rows != keep + 1)
        return false;
    // The extra row of the previous chunk must come back as the first row of this one. An answer
    // without rows has no id and so fails whenever such an id is given.
    return !previousExtraId || text(0, "id") == previousExtraId;
}

QList<TripTableRow> TripListAnswer::rows(const FieldEncryption& encryption, const std::optional<QString>& fallbackName,
    qsizetype count) const
{
    // A negative count asks for all rows, and a count beyond the end is cut to what is there.
    const qsizetype wanted = count < 0 ? m_rows : std::min(count, m_rows);
    QList<TripTableRow> out;
    out.reserve(wanted);
    // One context serves all rows of the call.
    TripListRowContext context(fallbackName);
    // Without a key the rows are built from the stored values, envelopes included, instead of
    // trying to open each one.
    const FieldEncryption* decrypt = encryption.service().hasKey() ? &encryption : nullptr;
    for (qsizetype row = 0; row < wanted; ++row) {
        const ScannedListRow scanned(m_body, m_slots.data() + size_t(row) * kListColumnCount, decrypt);
        out.append(buildTripTableRow(scanned, context));
    }
    return out;
}

} // namespace quorvane
