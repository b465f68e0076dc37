#pragma once

// The JSON of everything that goes over the wire, is stored or is hashed.
//
// nlohmann's ordered form keeps object keys in insertion order and keeps integers and reals apart:
// Json(40) dumps as 40 and Json(40.0) as 40.0, and parsing keeps the kind it read. Conversions for
// the Qt and project types below make `Json j = value;` and `j.get<T>()` work for them. Reading a
// value of the wrong kind or an unreadable text throws a nlohmann::json exception (type_error for
// the wrong kind, other_error for an unreadable date or instant); callers catch
// `nlohmann::json::exception` at the edge where they turn it into their own error.

#include "core/runtime/Instant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace quorvane {

using Json = nlohmann::ordered_json;

// Parses UTF-8 JSON text; throws Json::parse_error with the offset of the fault. Defined out of
// line so that the parser is compiled once, not in every file that includes this header.
Json parseJson(const QByteArray& text);
// The same without exceptions: a text that is not JSON gives a discarded value, as
// Json::parse(first, last, nullptr, false) does.
Json parseJsonOrDiscarded(QByteArrayView text);

// Compact UTF-8 text, as sent over the wire and hashed.
QByteArray dumpJson(const Json& json);

// A value as text where any value may stand for a text (a cell of a model's answer, a member of
// a notification's data): a string as it is, nothing for null, any other value as its compact
// JSON ("12.5", "true", "{\"a\":1}").
QString jsonValueText(const Json& value);

} // namespace quorvane

namespace quorvane::detail {

// The text of a JSON string, or the same type_error that nlohmann raises for its own types.
template<typename BasicJson>
const std::string& jsonText(const BasicJson& j)
{
    if (!j.is_string())
        throw BasicJson::type_error::create(302, std::string("type must be string, but is ") + j.type_name(), &j);
    return j.template get_ref<const typename BasicJson::string_t&>();
}

} // namespace quorvane::detail

NLOHMANN_JSON_NAMESPACE_BEGIN

template<>
struct adl_serializer<QString> {
    template<typename BasicJson>
    static void to_json(BasicJson& j, const QString& text)
    {
        j = text.toStdString();
    }
    template<typename BasicJson>
    static void from_json(const BasicJson& j, QString& text)
    {
        text = QString::fromStdString(quorvane::detail::jsonText(j));
    }
};

// Instants go out in UTC with microseconds and a "Z" ("2024-05-06T07:08:09.123456Z"); every ISO-8601
// form the backend writes is read back.
template<>
struct adl_serializer<quorvane::Instant> {
    template<typename BasicJson>
    static void to_json(BasicJson& j, const quorvane::Instant& instant)
    {
        j = instant.toIsoUtc().toStdString();
    }
    template<typename BasicJson>
    static void from_json(const BasicJson& j, quorvane::Instant& instant)
    {
        const std::string& text = quorvane::detail::jsonText(j);
        const auto parsed = quorvane::Instant::parseIsoUtf8(text);
        if (!parsed)
            throw BasicJson::other_error::create(501, "not an ISO-8601 instant: \"" + text + "\"", &j);
        instant = *parsed;
    }
};

// Days are "yyyy-MM-dd".
template<>
struct adl_serializer<QDate> {
    template<typename BasicJson>
    static void to_json(BasicJson& j, const QDate& date)
    {
        j = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    }
    template<typename BasicJson>
    static void from_json(const BasicJson& j, QDate& date)
    {
        const std::string& text = quorvane::detail::jsonText(j);
        const QDate parsed = text.size() == 10
            ? QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd"))
            : QDate();
        if (!parsed.isValid())
            throw BasicJson::other_error::create(502, "not a yyyy-MM-dd date: \"" + text + "\"", &j);
        date = parsed;
    }
};

// An absent optional is null, and null reads as an absent optional.
template<typename T>
struct adl_serializer<std::optional<T>> {
    template<typename BasicJson>
    static void to_json(BasicJson& j, const std::optional<T>& value)
    {
        if (value)
            j = *value;
        else
            j = nullptr;
    }
    template<typename BasicJson>
    static void from_json(const BasicJson& j, std::optional<T>& value)
    {
        if (j.is_null())
            value.reset();
        else
            value = j.template get<T>();
    }
};

template<typename T>
struct adl_serializer<QList<T>> {
    template<typename BasicJson>
    static void to_json(BasicJson& j, const QList<T>& list)
    {
        j = BasicJson::array();
        for (const T& item : list)
            j.push_back(BasicJson(item));
    }
    template<typename BasicJson>
    static void from_json(const BasicJson& j, QList<T>& list)
    {
        if (!j.is_array())
            throw BasicJson::type_error::create(302, std::string("type must be array, but is ") + j.type_name(), &j);
        list.clear();
        list.reserve(qsizetype(j.size()));
        for (const auto& item : j)
            list.append(item.template get<T>());
    }
};

NLOHMANN_JSON_NAMESPACE_END
