#include "core/encryption/CiphertextCache.h"
#include "core/encryption/EncryptedNumberConverter.h"
#include "core/encryption/EncryptedStringConverter.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/Record.h"

namespace quorvane {

namespace {
QString cachedPlaintextOr(QString text)
{
    if (mayBeEnvelope(text)) {
        if (auto plaintext = CiphertextCache::instance().plaintextFor(text))
            return std::move(*plaintext);
    }
    return text;
}
} // namespace

std::optional<QString> EncryptedStringConverter::fromJson(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        return FieldEncryption::valueText(value);
    return cachedPlaintextOr(QString::fromStdString(value.get_ref<const std::string&>()));
}

Json EncryptedStringConverter::toJson(const std::optional<QString>& value)
{
    if (!value)
        return nullptr;
    if (auto envelope = CiphertextCache::instance().ciphertextFor(*value))
        return envelope->toStdString();
    return value->toStdString();
}

std::optional<double> EncryptedNumberConverter::fromJson(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    return parseRealText(cachedPlaintextOr(QString::fromStdString(value.get_ref<const std::string&>())));
}

Json EncryptedNumberConverter::toJson(const std::optional<double>& value)
{
    if (!value)
        return nullptr;
    if (auto envelope = CiphertextCache::instance().ciphertextFor(records::realText(*value)))
        return envelope->toStdString();
    return *value;
}

} // namespace quorvane
