/*
 * Reads single values from a JSON row by key, each helper settling whether an unusable value means
 * none, false or a FormatError. The required text and the instant are both built on
 * optionalRowText and share its notion of a text.
 */
#include "people/data/RowFields.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

std::optional<QString> optionalRowText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    // An empty text is still a text: it is returned, and it satisfies requiredRowText too.
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString requiredRowText(const Json& row, const char* key, const char* what)
{
    std::optional<QString> text = optionalRowText(row, key);
    if (!text)
        throw FormatError(QString::fromLatin1(what) + QStringLiteral(" without ") + QString::fromLatin1(key));
    return *std::move(text);
}

std::optional<double> optionalRowNumber(const Json& row, const char* key, const char* what)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    // The text "5" is an error, while the integer 5 is accepted and becomes 5.0.
    if (!it->is_number())
        throw FormatError(QString::fromLatin1(what) + QStringLiteral(" with a non-numeric ") + QString::fromLatin1(key));
    return it->get<double>();
}

std::optional<Instant> optionalRowInstant(const Json& row, const char* key)
{
    const std::optional<QString> text = optionalRowText(row, key);
    return text ? Instant::parseIso(*text) : std::nullopt;
}

bool rowFlag(const Json& row, const char* key)
{
    const auto it = row.find(key);
    // The kind is tested before get<bool>(), which throws on other kinds; 1 and "true" count as
    // false.
    return it != row.end() && it->is_boolean() && it->get<bool>();
}

} // namespace quorvane
