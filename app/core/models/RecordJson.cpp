/*
 * Converts single JSON values to and from field values for the record mapping templates, and
 * raises the failures of those conversions. A converter throws RecordJsonException with an empty
 * path, since it does not know which field it serves; the templates catch it on the way out and
 * call within at each level, so the path grows from the innermost field outwards. Some rules
 * select FormatError, ArgumentError or std::invalid_argument instead, and these carry only their
 * message, with no field path.
 */
#include "core/models/RecordJson.h"

#include "core/runtime/AppErrors.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace quorvane::records {

// Each capital is split off on its own, so "vatID" gives "vat_i_d". Only ASCII capitals count;
// digits and other bytes pass unchanged.
std::string toSnakeCase(std::string_view camelCase)
{
    std::string out;
    out.reserve(camelCase.size() + 4);
    for (const char c : camelCase) {
        if (c >= 'A' && c <= 'Z') {
            // A leading capital gets no "_": "VatNumber" gives "vat_number".
            if (!out.empty())
                out += '_';
            out += char(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
std::string describe(std::string_view path, const std::string& problem)
{
    if (path.empty())
        return problem;
    return std::string(path) + ": " + problem;
}
} // namespace

RecordJsonException::RecordJsonException(std::string path, const std::string& problem)
    : RecordJsonException(std::move(path), problem, 0)
{
}

// The unused int tells this overload apart from the public one, which takes the same two texts.
// The base class is initialised first, so describe reads both strings before they are moved into
// the members.
RecordJsonException::RecordJsonException(std::string path, std::string problem, int)
    : std::runtime_error(describe(path, problem))
    , m_path(std::move(path))
    , m_problem(std::move(problem))
{
}

// Builds on m_problem rather than what(), which already holds the inner path and would repeat it.
// "lat" within "[2]" gives "[2].lat", and that within "activities" gives "activities[2].lat".
RecordJsonException RecordJsonException::within(std::string_view outer) const
{
    std::string path(outer);
    if (!m_path.empty()) {
        // An index joins directly to the name before it; a field name needs the dot.
        if (m_path.front() != '[')
            path += '.';
        path += m_path;
    }
    return RecordJsonException(std::move(path), m_problem, 0);
}

namespace detail {

void throwJsonType(const Json& value, const char* expected)
{
    throw RecordJsonException({}, std::string("expected ") + expected + ", found " + value.type_name());
}

QString jsonToText(const Json& value)
{
    if (!value.is_string())
        throwJsonType(value, "a text");
    return QString::fromStdString(value.get_ref<const std::string&>());
}

Instant jsonToInstant(const Json& value)
{
    return jsonToInstant(value, JsonRules{});
}

QDate jsonToDate(const Json& value)
{
    if (!value.is_string())
        throwJsonType(value, "a text");
    return dateFromUtf8(value.get_ref<const std::string&>());
}

QDate dateFromUtf8(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Only the first ten characters are parsed, so "2024-03-05T10:00:00Z" reads as 2024-03-05.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        throw RecordJsonException({}, "not an ISO-8601 date: \"" + text.toStdString() + "\"");
    return date;
}

std::int64_t jsonToInteger(const Json& value)
{
    return jsonToInteger(value, JsonRules{});
}

std::int64_t integerFromUnsigned(std::uint64_t value)
{
    if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        throw RecordJsonException({}, "integer out of range");
    return std::int64_t(value);
}

// With integersTruncateReals 12.7 gives 12 and -12.7 gives -12; without it both give none. NaN,
// infinities and magnitudes from 9.2e18 up give none either way. That bound lies just below 2^63
// (about 9.223e18), which keeps the cast within std::int64_t.
std::optional<std::int64_t> integerFromReal(double d, const JsonRules& rules)
{
    if (rules.integersTruncateReals) {
        if (std::isfinite(d) && std::abs(d) < 9.2e18)
            return std::int64_t(std::trunc(d));
    }
    // Numeric columns may arrive as 12.0; a whole real is accepted, a fraction is not.
    if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18)
        return std::int64_t(d);
    return std::nullopt;
}

Instant jsonToInstant(const Json& value, const JsonRules& rules)
{
    if (!value.is_string())
        throwJsonType(value, "a text");
    return instantFromUtf8(value.get_ref<const std::string&>(), rules);
}

Instant instantFromUtf8(std::string_view text, const JsonRules& rules)
{
    const auto instant = Instant::parseIsoUtf8(text);
    if (instant) {
        // Keeps the microsecond count as parsed and only rebuilds the instant as a UTC one.
        if (rules.zonelessInstantsAsUtc && !instant->isUtc())
            return Instant::fromUtcMicros(instant->microsSinceEpoch());
        return *instant;
    }
    if (rules.instantFailureAsFormat)
        throw FormatError(u"Invalid date format: "_qs + QString::fromUtf8(text.data(), qsizetype(text.size())));
    throw RecordJsonException({}, "not an ISO-8601 date-time: \"" + std::string(text) + "\"");
}

std::int64_t integerOfFiniteReal(double value)
{
    if (!std::isfinite(value))
        throw RecordJsonException({}, "is not a finite number");
    return std::int64_t(std::trunc(value));
}

std::int64_t jsonToInteger(const Json& value, const JsonRules& rules)
{
    // Settles every number before its kind is looked at, so integersTruncateReals has no effect
    // under this rule.
    if (rules.numbersAsFiniteReals) {
        if (!value.is_number())
            throwJsonType(value, "a number");
        return integerOfFiniteReal(value.get<double>());
    }
    // is_number_integer() is true for unsigned values too, so they are excluded here and get their
    // range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned())
        return integerFromUnsigned(value.get<std::uint64_t>());
    if (value.is_number_float()) {
        if (const auto whole = integerFromReal(value.get<double>(), rules))
            return *whole;
    }
    // A real with a fraction ends here as well: 12.5 fails with "expected an integer, found
    // number".
    throwJsonType(value, "an integer");
}

std::string instantToJsonText(const Instant& value, const JsonRules& rules)
{
    if (!rules.instantsAsHeld)
        return value.toIsoUtc().toStdString();
    QString text = value.toTextForm();
    // Relies on the text form starting with a ten-character date, which puts the separator at
    // index 10.
    text[10] = u'T';
    return text.toStdString();
}

namespace {
QString supportedList(const std::vector<std::string_view>& supported)
{
    QStringList texts;
    for (const std::string_view text : supported)
        texts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return texts.join(u", "_qs);
}
} // namespace

// The text may also be the dump of a value that is not a string, so a JSON 5 is reported as `5`.
void throwUnknownEnumText(std::string_view text, const std::vector<std::string_view>& supported, bool asInvalidArgument)
{
    const QString message = u'`' + QString::fromUtf8(text.data(), qsizetype(text.size())) +
                            u"` is not one of the supported values: "_qs + supportedList(supported);
    if (asInvalidArgument)
        throw std::invalid_argument(message.toStdString());
    throw ArgumentError(message);
}

void throwMissingEnumValue(const std::vector<std::string_view>& supported, bool asInvalidArgument)
{
    const QString message = u"A value must be provided. Supported values: "_qs + supportedList(supported);
    if (asInvalidArgument)
        throw std::invalid_argument(message.toStdString());
    throw ArgumentError(message);
}

// what() already joins path and problem, so a record named Trip fails with a text like "Trip:
// stops[1].lat: is missing".
void throwAsFormat(std::string_view recordName, const RecordJsonException& failure)
{
    throw FormatError(QString::fromUtf8(recordName.data(), qsizetype(recordName.size())) + u": "_qs +
                      QString::fromUtf8(failure.what()));
}

// The pointer refers into the row and is valid only while the row lives unchanged. A member that
// holds null is still returned, which lets the caller tell null from missing.
const Json* embeddedMember(const Json& row, std::string_view object, const std::string& key)
{
    const auto embedded = row.find(object);
    if (embedded == row.end() || !embedded->is_object())
        return nullptr;
    const auto member = embedded->find(key);
    return member == embedded->end() ? nullptr : &*member;
}

void throwUnknownEnumName(const std::string& text)
{
    throw RecordJsonException({}, "unknown member name \"" + text + "\"");
}

// Integers are accepted too: 40 reads as 40.0.
double jsonToReal(const Json& value)
{
    if (!value.is_number())
        throwJsonType(value, "a number");
    return value.get<double>();
}

double jsonToReal(const Json& value, const JsonRules& rules)
{
    const double real = jsonToReal(value);
    if (rules.numbersAsFiniteReals && !std::isfinite(real))
        throw RecordJsonException({}, "is not a finite number");
    return real;
}

} // namespace detail
} // namespace quorvane::records
