#include "core/JsonLimits.h"

#include "core/Config.h"

namespace quorvane::backend {

JsonLimits JsonLimits::of(const Config &config)
{
    return {config.maxJsonDepth, config.maxJsonElements};
}

QString jsonLimitError(QByteArrayView text, const JsonLimits &limits)
{
    int depth = 0;
    qint64 elements = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limits.maxDepth)
                return QStringLiteral("JSON nested deeper than %1 levels").arg(limits.maxDepth);
            [[fallthrough]];
        case ',':
            if (++elements > limits.maxElements)
                return QStringLiteral("JSON with more than %1 elements").arg(limits.maxElements);
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return {};
}

std::optional<nlohmann::json> parseJsonWithin(QByteArrayView text, const JsonLimits &limits, QString *error)
{
    if (QString why = jsonLimitError(text, limits); !why.isEmpty()) {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    }
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        if (error)
            *error = QStringLiteral("not valid JSON");
        return std::nullopt;
    }
    return json;
}

} // namespace quorvane::backend
