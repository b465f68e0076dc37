#pragma once

#include "core/JsonLimits.h"
#include "http/HttpRequest.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace quorvane::backend {

// The first value of a query parameter, empty when absent.
inline QString queryValue(const HttpRequest &request, QLatin1String name)
{
    for (const auto &[key, value] : request.queryItems())
        if (key == name)
            return value;
    return {};
}

// The body as a JSON object: an empty body is {}; none when the body is not a JSON object
// within the limits.
inline std::optional<nlohmann::json> jsonObjectBody(const HttpRequest &request, const JsonLimits &limits)
{
    const QByteArray &raw = request.body;
    if (raw.trimmed().isEmpty())
        return nlohmann::json::object();
    auto body = parseJsonWithin(raw, limits);
    if (!body || !body->is_object())
        return std::nullopt;
    return body;
}

// A string member of a JSON object, empty when absent or not a string.
inline QString textMember(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace quorvane::backend
