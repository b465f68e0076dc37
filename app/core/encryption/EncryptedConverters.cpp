/*
 * Maps decrypted text and real fields between JSON values and optionals, where an empty optional
 * is written as an explicit JSON null.
 */
#include "core/encryption/EncryptedNumberConverter.h"
#include "core/encryption/EncryptedStringConverter.h"
#include "core/encryption/FieldEncryption.h"

namespace quorvane {

std::optional<QString> EncryptedStringConverter::fromJson(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    return FieldEncryption::valueText(value);
}

Json EncryptedStringConverter::toJson(const std::optional<QString>& value)
{
    if (!value)
        return nullptr;
    return value->toStdString();
}

std::optional<double> EncryptedNumberConverter::fromJson(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    // A decrypted real arrives as text, so "12.5" reads as 12.5; toJson then writes it as a JSON
    // number, not as text again.
    return parseRealText(QString::fromStdString(value.get_ref<const std::string&>()));
}

Json EncryptedNumberConverter::toJson(const std::optional<double>& value)
{
    if (!value)
        return nullptr;
    return *value;
}

} // namespace quorvane
