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

std::optional<TypeForm> formOf(PgParams::Oid type)
{
    if (type < FormTable::size) {
        const unsigned char entry = formTable.entries[type];
        if (entry == 0)
            return std::nullopt;
        return TypeForm{static_cast<Kind>((entry & 0x7f) - 1), (entry & 0x80) != 0};
    }
    for (const KnownType &known : knownTypes) {
        if (known.type == type)
            return TypeForm{known.kind, false};
        if (known.arrayType == type)
            return TypeForm{known.kind, true};
    }
    return std::nullopt;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The database's own test for a number it may write bare: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    if (i < n && s[i] == '-')
        ++i;
    if (i >= n)
        return false;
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
    explicit Out(qsizetype reserve) { m_bytes.resize(std::max<qsizetype>(reserve, 64)); }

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
    void put(std::string_view text)
    {
        ensure(text.size());
        std::memcpy(m_bytes.data() + m_at, text.data(), text.size());
        m_at += text.size();
    }
    // escape_json: the two-character escapes, other control characters as \u00xx, the rest as is.
    void putString(std::string_view text)
    {
        ensure(text.size() + 2);
        char *data = m_bytes.data();
        data[m_at++] = '"';
        size_t from = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (!escapedBytes[c])
                continue;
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
                data[m_at++] = hex[c >> 4];
                data[m_at++] = hex[c & 15];
            }
            }
        }
        ensure(text.size() - from + 1);
        data = m_bytes.data();
        std::memcpy(data + m_at, text.data() + from, text.size() - from);
        m_at += text.size() - from;
        data[m_at++] = '"';
    }

    size_t size() const { return m_at; }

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
        if (isJsonNumber(text))
            out.put(text);
        else
            out.putString(text);
        return;
    case Kind::Bool:
        out.put(text == "t" ? std::string_view("true") : std::string_view("false"));
        return;
    case Kind::String:
        out.putString(text);
        return;
    case Kind::Json:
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
    ArrayReader(Out &out, std::string_view text, Kind kind)
        : m_out(out), m_text(text), m_kind(kind)
    {
    }

    bool read()
    {
        if (!m_text.empty() && m_text.front() == '[') {
            const size_t equals = m_text.find('=');
            if (equals == std::string_view::npos)
                return false;
            m_at = equals + 1;
        }
        if (!level())
            return false;
        return m_at == m_text.size();
    }

private:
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

std::optional<QByteArray> rowsAsJson(const PgResult &result, bool dateStyleIso)
{
    const int columns = result.columns();
    const int rows = result.rows();
    std::vector<TypeForm> forms;
    forms.reserve(size_t(columns));
    // Every column's key ("name": with the name escaped, a comma before all but the first),
    // made once for all rows into one text.
    Out keyOut(qsizetype(columns) * 24);
    std::vector<size_t> keyEnds;
    keyEnds.reserve(size_t(columns));
    for (int column = 0; column < columns; ++column) {
        const auto form = formOf(result.type(column));
        if (!form)
            return std::nullopt;
        if (!dateStyleIso && (form->kind == Kind::Date || form->kind == Kind::Timestamp || form->kind == Kind::Timestamptz))
            return std::nullopt;
        forms.push_back(*form);
        if (column > 0)
            keyOut.put(',');
        keyOut.putString(result.name(column));
        keyOut.put(':');
        keyEnds.push_back(keyOut.size());
    }
    if (rows == 0)
        return QByteArray("[]");
    const QByteArray keyText = keyOut.take();
    const qsizetype keyBytes = keyText.size();

    qsizetype valueBytes = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            valueBytes += qsizetype(result.view(row, column).size());
    }
    Out out(valueBytes + qsizetype(rows) * (keyBytes + 8 + 6 * columns) + 2);
    out.put('[');
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            out.put(", \n ");
        out.put('{');
        for (int column = 0; column < columns; ++column) {
            const size_t keyStart = column > 0 ? keyEnds[size_t(column) - 1] : 0;
            out.put(std::string_view(keyText.constData() + keyStart, keyEnds[size_t(column)] - keyStart));
            if (result.isNull(row, column)) {
                out.put("null");
                continue;
            }
            const TypeForm form = forms[size_t(column)];
            const std::string_view text = result.view(row, column);
            if (!form.array) {
                putScalar(out, text, form.kind);
            } else if (!ArrayReader(out, text, form.kind).read()) {
                return std::nullopt;
            }
        }
        out.put('}');
    }
    out.put(']');
    return out.take();
}

} // namespace quorvane::backend::rest
