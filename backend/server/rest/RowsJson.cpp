/*
 * Turns the text-format rows of a result into a JSON array on the server. rowsAsJson first maps
 * each column's type to a TypeForm, before it writes anything; then it writes one object per row,
 * or lets parentsWithChildren fold runs of joined rows into objects with a nested list. Both reach
 * putScalar through putValue, with ArrayReader in between for arrays, and append to one Out
 * buffer. MemberKeys holds the escaped keys, made once and copied for each row. An array that
 * cannot be read comes back as false through these calls and ends as nullopt, so a half-written
 * answer is dropped.
 */
#include "rest/RowsJson.h"

#include "db/PgResult.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace quorvane::backend::rest {

namespace {

// How json_agg writes a value of a type (json.c's categories, for the built-in types only).
enum class Kind : unsigned char { Number, Bool, String, Json, Date, Timestamp, Timestamptz };

// How a column is written: the kind of its value or, when array is set, the kind of the array's
// elements.
struct TypeForm
{
    Kind kind = Kind::String;
    bool array = false;
};

// The built-in types written here, each with the type of its arrays.
struct KnownType
{
    PgParams::Oid type;
    PgParams::Oid arrayType;
    Kind kind;
};

// A new type needs one row here with its own oid and its array's oid. formTable takes over the
// oids below its size at compile time, and formOf walks this table for the rest. A type that is
// absent makes writesAsJson false.
constexpr KnownType knownTypes[] = {
    {21, 1005, Kind::Number},   {23, 1007, Kind::Number},    {20, 1016, Kind::Number},    // int2, int4, int8
    {700, 1021, Kind::Number},  {701, 1022, Kind::Number},   {1700, 1231, Kind::Number},  // float4, float8, numeric
    {16, 1000, Kind::Bool},
    {25, 1009, Kind::String},   {1043, 1015, Kind::String},  {1042, 1014, Kind::String},  // text, varchar, bpchar
    {19, 1003, Kind::String},   {2950, 2951, Kind::String},                               // name, uuid
    {114, 199, Kind::Json},     {3802, 3807, Kind::Json},
    {1082, 1182, Kind::Date},   {1114, 1115, Kind::Timestamp}, {1184, 1185, Kind::Timestamptz},
};

// The table above as a direct lookup for the low oids (all of them but two fit), since every
// column of every read asks: no walk of the table per column.
struct FormTable
{
    static constexpr PgParams::Oid size = 4096;
    std::array<unsigned char, size> entries{}; // 0: not known; else 1 + kind, +0x80 for arrays
};

// Packs kind and array flag into one byte at compile time. Adding 1 to the kind keeps 0 free for
// "not known": int4 (23) is Number, kind 0, so its entry is 1, and its array (1007) gets 0x81;
// jsonb (3802) is kind 3 and gets 4.
constexpr FormTable formTable = [] {
    FormTable table;
    for (const KnownType &known : knownTypes) {
        if (known.type < FormTable::size)
            table.entries[known.type] = static_cast<unsigned char>(1 + static_cast<int>(known.kind));
        if (known.arrayType < FormTable::size)
            table.entries[known.arrayType] = static_cast<unsigned char>(0x80 | (1 + static_cast<int>(known.kind)));
    }
    return table;
}();

// Undoes the packing of formTable: the low seven bits less one are the kind, the top bit is the
// array flag. Entry 0x81 gives an array of Number, entry 3 a plain String.
std::optional<TypeForm> formOf(PgParams::Oid type)
{
    if (type < FormTable::size) {
        const unsigned char entry = formTable.entries[type];
        if (entry == 0)
            return std::nullopt;
        return TypeForm{static_cast<Kind>((entry & 0x7f) - 1), (entry & 0x80) != 0};
    }
    // Reached only by oids of FormTable::size or more; smaller ones have their answer from the
    // lookup above.
    for (const KnownType &known : knownTypes) {
        if (known.type == type)
            return TypeForm{known.kind, false};
        if (known.arrayType == type)
            return TypeForm{known.kind, true};
    }
    return std::nullopt;
}

// ASCII digits only. std::isdigit would depend on the locale and is undefined for negative char
// values.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The database's own test for a number it may write bare: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view s)
{
    // i moves forward over each part of the number in turn, and the text passes only if it ends up
    // at n. "-12.5e+3" goes through sign, digits, fraction and exponent; "NaN" fails on its first
    // character.
    size_t i = 0;
    const size_t n = s.size();
    if (i < n && s[i] == '-')
        ++i;
    if (i >= n)
        return false;
    // A leading zero stands alone: "0.5" goes on to its fraction, while "007" leaves i at 1 and
    // fails the final comparison.
    if (s[i] == '0') {
        ++i;
    } else if (s[i] >= '1' && s[i] <= '9') {
        while (i < n && isDigit(s[i]))
            ++i;
    } else {
        return false;
    }
    if (i < n && s[i] == '.') {
        ++i;
        if (i >= n || !isDigit(s[i]))
            return false;
        while (i < n && isDigit(s[i]))
            ++i;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i >= n || !isDigit(s[i]))
            return false;
        while (i < n && isDigit(s[i]))
            ++i;
    }
    return i == n;
}

// Indexed by the unsigned byte. Bytes from 0x80 up stay false, so UTF-8 sequences are copied as
// they are, and so is 0x7f.
constexpr std::array<bool, 256> escapedBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

// A growing buffer written through a pointer: the answer is built from many short pieces.
class Out
{
public:
    // The array is resized rather than reserved, so bytes beyond m_at may be written through
    // data(). Its size is therefore the capacity in use, and m_at is the real length until take()
    // cuts it.
    explicit Out(qsizetype reserve) { m_bytes.resize(std::max<qsizetype>(reserve, 64)); }

    // Makes room for `more` bytes after m_at. Growth may move the buffer, so a pointer from data()
    // must be fetched again afterwards. It at least doubles: size 64, m_at 60 and 10 more bytes
    // give max(70, 128) = 128.
    void ensure(size_t more)
    {
        if (m_at + more <= size_t(m_bytes.size()))
            return;
        m_bytes.resize(qsizetype(std::max(m_at + more, size_t(m_bytes.size()) * 2)));
    }
    void put(char c)
    {
        ensure(1);
        m_bytes.data()[m_at++] = c;
    }
    // The text must not be a view into this same buffer, because ensure may move the bytes before
    // they are copied.
    void put(std::string_view text)
    {
        ensure(text.size());
        std::memcpy(m_bytes.data() + m_at, text.data(), text.size());
        m_at += text.size();
    }
    // escape_json: the two-character escapes, other control characters as \u00xx, the rest as is.
    void putString(std::string_view text)
    {
        // Enough for the two quotes and a text without escapes, which then needs no further
        // growth.
        ensure(text.size() + 2);
        char *data = m_bytes.data();
        data[m_at++] = '"';
        size_t from = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // Bytes that need no escape are not copied one by one. `from` marks where the pending
            // run starts, and the run is copied whole at the next escape or at the end.
            if (!escapedBytes[c])
                continue;
            // Counts the pending run, up to six bytes for this escape, the rest of the text
            // unescaped and the closing quote. The unchecked writes below rely on it, and data is
            // fetched again because the buffer may have moved.
            ensure(i - from + 6 + (text.size() - i) + 1);
            data = m_bytes.data();
            std::memcpy(data + m_at, text.data() + from, i - from);
            m_at += i - from;
            from = i + 1;
            data[m_at++] = '\\';
            switch (c) {
            case '\b': data[m_at++] = 'b'; break;
            case '\f': data[m_at++] = 'f'; break;
            case '\n': data[m_at++] = 'n'; break;
            case '\r': data[m_at++] = 'r'; break;
            case '\t': data[m_at++] = 't'; break;
            case '"': data[m_at++] = '"'; break;
            case '\\': data[m_at++] = '\\'; break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                data[m_at++] = 'u';
                data[m_at++] = '0';
                data[m_at++] = '0';
                // Only bytes below 0x20 get here, so the first digit is 0 or 1: byte 0x1f ends in
                // "1f".
                data[m_at++] = hex[c >> 4];
                data[m_at++] = hex[c & 15];
            }
            }
        }
        // The tail after the last escape; without any escape `from` is still 0 and this copies the
        // whole text.
        ensure(text.size() - from + 1);
        data = m_bytes.data();
        std::memcpy(data + m_at, text.data() + from, text.size() - from);
        m_at += text.size() - from;
        data[m_at++] = '"';
    }

    size_t size() const { return m_at; }

    // Cuts the buffer to the bytes written and moves it out. m_at keeps its value, so the object
    // must not be written to afterwards.
    QByteArray take()
    {
        m_bytes.resize(qsizetype(m_at));
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    size_t m_at = 0;
};

// A date or timestamp in json's form from its ISO text form: 'T' between the day and the time,
// an offset always with minutes (+02 -> +02:00). Infinities and " BC" pass unchanged.
void putDateTime(Out &out, std::string_view text, Kind kind)
{
    // The ISO text of a date is already json's form, and it holds no character that needs an
    // escape, so quotes are enough.
    if (kind == Kind::Date) {
        out.put('"');
        out.put(text);
        out.put('"');
        return;
    }
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        out.put('"');
        out.put(text);
        out.put('"');
        return;
    }
    out.put('"');
    out.put(text.substr(0, space));
    out.put('T');
    std::string_view rest = text.substr(space + 1);
    if (kind == Kind::Timestamptz) {
        // The day and its hyphens lie before the space, so the first sign found here belongs to
        // the offset. For "03:04:05+02 BC" sign is 8 and end is 11; "+02" has no colon, so the
        // time with its offset goes out, then ":00", and " BC" is left for the last put.
        const size_t sign = rest.find_first_of("+-");
        if (sign != std::string_view::npos) {
            size_t end = rest.find(' ', sign);
            if (end == std::string_view::npos)
                end = rest.size();
            const std::string_view offset = rest.substr(sign, end - sign);
            if (offset.find(':') == std::string_view::npos) {
                out.put(rest.substr(0, end));
                out.put(":00");
                rest = rest.substr(end);
            }
        }
    }
    out.put(rest);
    out.put('"');
}

void putScalar(Out &out, std::string_view text, Kind kind)
{
    switch (kind) {
    case Kind::Number:
        // NaN and the infinities fail the test and become strings, since JSON has no number for
        // them.
        if (isJsonNumber(text))
            out.put(text);
        else
            out.putString(text);
        return;
    case Kind::Bool:
        // The database's text form of a boolean is "t" or "f".
        out.put(text == "t" ? std::string_view("true") : std::string_view("false"));
        return;
    case Kind::String:
        out.putString(text);
        return;
    case Kind::Json:
        // Already JSON text: quoting or escaping it would turn the embedded value into a string.
        out.put(text);
        return;
    case Kind::Date:
    case Kind::Timestamp:
    case Kind::Timestamptz:
        putDateTime(out, text, kind);
        return;
    }
}

// An array's text form ({a,"b c",NULL,{…}}, maybe after its bounds "[0:1]=") as json's nested
// arrays. The text comes from the database's own output, so it is well formed; a text that is
// not gives false rather than a guess.
class ArrayReader
{
public:
    // Keeps a reference to the buffer and a view of the text, so both must outlive the reader.
    ArrayReader(Out &out, std::string_view text, Kind kind)
        : m_out(out), m_text(text), m_kind(kind)
    {
    }

    bool read()
    {
        // Bounds are skipped, as a JSON array cannot carry them: in "[0:1]={5,6}" the '=' is at 5
        // and reading starts at 6.
        if (!m_text.empty() && m_text.front() == '[') {
            const size_t equals = m_text.find('=');
            if (equals == std::string_view::npos)
                return false;
            m_at = equals + 1;
        }
        if (!level())
            return false;
        // Anything after the outer closing brace makes the text malformed.
        return m_at == m_text.size();
    }

private:
    // Reads one brace level starting at m_at and calls itself for each nested one, leaving m_at
    // just past the closing brace. {{1,2},{3,NULL}} becomes [[1,2],[3,null]]. On false the output
    // already holds part of the array, so the caller has to drop the whole buffer.
    bool level()
    {
        if (m_at >= m_text.size() || m_text[m_at] != '{')
            return false;
        ++m_at;
        m_out.put('[');
        if (m_at < m_text.size() && m_text[m_at] == '}') {
            ++m_at;
            m_out.put(']');
            return true;
        }
        for (bool first = true;; first = false) {
            if (!first)
                m_out.put(',');
            if (m_at >= m_text.size())
                return false;
            if (m_text[m_at] == '{') {
                if (!level())
                    return false;
            } else if (m_text[m_at] == '"') {
                if (!quoted())
                    return false;
            } else {
                // An unquoted element runs up to the next comma or brace, which stays unread for
                // the check below. Only here does NULL mean null; in quotes it is the four-letter
                // text and goes through quoted().
                const size_t end = m_text.find_first_of(",}", m_at);
                if (end == std::string_view::npos)
                    return false;
                const std::string_view element = m_text.substr(m_at, end - m_at);
                m_at = end;
                if (element == "NULL")
                    m_out.put("null");
                else
                    putScalar(m_out, element, m_kind);
            }
            if (m_at >= m_text.size())
                return false;
            if (m_text[m_at] == '}') {
                ++m_at;
                m_out.put(']');
                return true;
            }
            if (m_text[m_at] != ',')
                return false;
            ++m_at;
        }
    }

    // Starts on the opening quote and ends just past the closing one. A backslash is dropped and
    // the character after it is taken as it is, so an escaped quote does not end the element. The
    // plain text is gathered in m_element, whose memory is reused, and putScalar then applies
    // JSON's own escapes.
    bool quoted()
    {
        ++m_at;
        m_element.clear();
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            if (m_text[m_at] == '\\') {
                ++m_at;
                if (m_at >= m_text.size())
                    return false;
            }
            m_element.push_back(m_text[m_at++]);
        }
        if (m_at >= m_text.size())
            return false;
        ++m_at;
        putScalar(m_out, std::string_view(m_element.data(), m_element.size()), m_kind);
        return true;
    }

    Out &m_out;
    std::string_view m_text;
    Kind m_kind;
    size_t m_at = 0;
    std::vector<char> m_element;
};

} // namespace

bool writesAsJson(PgParams::Oid type)
{
    return formOf(type).has_value();
}

namespace {

// The keys of an object's members in one text, each with the comma before it (none before the
// first) and its colon: made once for all rows.
class MemberKeys
{
public:
    // 24 bytes a key is only a starting size; the buffer grows for longer names.
    explicit MemberKeys(int members) : m_out(qsizetype(members) * 24) { m_ends.reserve(size_t(members)); }

    // The order of the calls gives each key its index. Adding id and name makes the text
    // "id":,"name": with m_ends 5 and 13, so key(1) is the bytes from 5 to 13, its leading comma
    // included.
    void add(std::string_view name)
    {
        if (!m_ends.empty())
            m_out.put(',');
        m_out.putString(name);
        m_out.put(':');
        m_ends.push_back(m_out.size());
    }
    // Must come after the last add and before the first key() or bytes(), which read m_text.
    void finish() { m_text = m_out.take(); }

    std::string_view key(size_t i) const
    {
        const size_t start = i > 0 ? m_ends[i - 1] : 0;
        return std::string_view(m_text.constData() + start, m_ends[i] - start);
    }
    qsizetype bytes() const { return m_text.size(); }

private:
    Out m_out;
    QByteArray m_text;
    std::vector<size_t> m_ends;
};

// Null is asked for first, because an empty text is a value of its own and is written as "".
bool putValue(Out &out, const PgResult &result, int row, int column, TypeForm form)
{
    if (result.isNull(row, column)) {
        out.put("null");
        return true;
    }
    const std::string_view text = result.view(row, column);
    if (!form.array) {
        putScalar(out, text, form.kind);
        return true;
    }
    return ArrayReader(out, text, form.kind).read();
}

// Columns [from, to) of a row as one object.
bool putObject(Out &out, const PgResult &result, int row, int from, int to, const std::vector<TypeForm> &forms,
               const MemberKeys &keys)
{
    // forms is indexed by the result's column and keys from zero: with from at 5, column 6 uses
    // forms[6] and key 1.
    out.put('{');
    for (int column = from; column < to; ++column) {
        out.put(keys.key(size_t(column - from)));
        if (!putValue(out, result, row, column, forms[size_t(column)]))
            return false;
    }
    out.put('}');
    return true;
}

// A pass over all values just to size the buffer. Quotes and escapes are not in the sum, and Out
// grows where the callers' allowance falls short.
qsizetype valueBytes(const PgResult &result)
{
    qsizetype bytes = 0;
    for (int row = 0; row < result.rows(); ++row) {
        for (int column = 0; column < result.columns(); ++column)
            bytes += qsizetype(result.view(row, column).size());
    }
    return bytes;
}

// json_agg's separator between two objects.
constexpr std::string_view nextElement = ", \n ";

// Expects the rows of one parent next to each other, as a run of equal parent numbers becomes one
// object. With parentColumns 3, columns 0 to 2 are the parent's, 3 is its number, 4 the child's
// number, and the child's columns start at 5.
std::optional<QByteArray> parentsWithChildren(const PgResult &result, const std::vector<TypeForm> &forms,
                                              const ChildRowsLayout &layout, qint64 *objects)
{
    const int columns = result.columns();
    const int rows = result.rows();
    const int parentColumns = layout.parentColumns;
    const int parentNumber = parentColumns;
    const int childNumber = parentColumns + 1;
    // The two number columns are checked by name, so a layout that does not belong to this result
    // gives nothing rather than wrongly nested rows. `at` may equal parentColumns, which puts the
    // list last.
    if (layout.at < 0 || layout.at > parentColumns || childNumber >= columns ||
        std::string_view(result.name(parentNumber)) != "_n" || std::string_view(result.name(childNumber)) != "_ci")
        return std::nullopt;
    // The parent's members: its columns with the list before column `at` (or last).
    MemberKeys parentKeys(parentColumns + 1);
    // Goes one step past the last column so that a list placed last gets its key. With columns a
    // and b and at = 1 the keys are a, the list, b; the loop that writes the rows walks in the
    // same order, since `member` just counts up.
    for (int column = 0; column <= parentColumns; ++column) {
        if (column == layout.at)
            parentKeys.add(std::string_view(layout.key.constData(), size_t(layout.key.size())));
        if (column < parentColumns)
            parentKeys.add(result.name(column));
    }
    parentKeys.finish();
    MemberKeys childKeys(columns - childNumber - 1);
    for (int column = childNumber + 1; column < columns; ++column)
        childKeys.add(result.name(column));
    childKeys.finish();

    Out out(valueBytes(result) + qsizetype(rows) * (parentKeys.bytes() + childKeys.bytes() + 12 + 6 * columns) + 2);
    out.put('[');
    qint64 parents = 0;
    for (int row = 0; row < rows;) {
        const std::string_view number = result.view(row, parentNumber);
        // Rows [row, end) belong to one parent, found by comparing the text of its number.
        int end = row + 1;
        while (end < rows && result.view(end, parentNumber) == number)
            ++end;
        if (parents++ > 0)
            out.put(nextElement);
        out.put('{');
        size_t member = 0;
        for (int column = 0; column <= parentColumns; ++column) {
            if (column == layout.at) {
                out.put(parentKeys.key(member++));
                // One row without a child's number: a parent without children.
                if (result.isNull(row, childNumber)) {
                    out.put("[]");
                } else {
                    out.put('[');
                    for (int child = row; child < end; ++child) {
                        if (child > row)
                            out.put(nextElement);
                        if (!putObject(out, result, child, childNumber + 1, columns, forms, childKeys))
                            return std::nullopt;
                    }
                    out.put(']');
                }
            }
            if (column < parentColumns) {
                // The parent's values repeat on each row of the run, so the first row is enough.
                out.put(parentKeys.key(member++));
                if (!putValue(out, result, row, column, forms[size_t(column)]))
                    return std::nullopt;
            }
        }
        out.put('}');
        row = end;
    }
    out.put(']');
    // Counts parents, not joined rows: five rows for two parents give 2.
    if (objects)
        *objects = parents;
    return out.take();
}

} // namespace

std::optional<QByteArray> rowsAsJson(const PgResult &result, bool dateStyleIso, const ChildRowsLayout *childRows,
                                     qint64 *objects, bool unknownAsText)
{
    const int columns = result.columns();
    const int rows = result.rows();
    std::vector<TypeForm> forms;
    forms.reserve(size_t(columns));
    for (int column = 0; column < columns; ++column) {
        // With unknownAsText an array of an unknown type also becomes one string of its text, as
        // its form is not marked as an array.
        auto form = formOf(result.type(column));
        if (!form && unknownAsText)
            form = TypeForm{Kind::String, false};
        if (!form)
            return std::nullopt;
        // The kind of an array column is that of its elements, so arrays of dates and timestamps
        // are refused here as well.
        if (!dateStyleIso && (form->kind == Kind::Date || form->kind == Kind::Timestamp || form->kind == Kind::Timestamptz))
            return std::nullopt;
        forms.push_back(*form);
    }
    if (childRows)
        return parentsWithChildren(result, forms, *childRows, objects);
    // Meaningful only when an array is returned, since a value that cannot be read still gives
    // nullopt below.
    if (objects)
        *objects = rows;
    if (rows == 0)
        return QByteArray("[]");
    MemberKeys keys(columns);
    for (int column = 0; column < columns; ++column)
        keys.add(result.name(column));
    keys.finish();
    Out out(valueBytes(result) + qsizetype(rows) * (keys.bytes() + 8 + 6 * columns) + 2);
    out.put('[');
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            out.put(nextElement);
        if (!putObject(out, result, row, 0, columns, forms, keys))
            return std::nullopt;
    }
    out.put(']');
    return out.take();
}

} // namespace quorvane::backend::rest
