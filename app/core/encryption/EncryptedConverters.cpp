#include "core/encryption/CiphertextCache.h"
#include "core/encryption/EncryptedNumberConverter.h"
#include "core/encryption/EncryptedStringConverter.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/Record.h"

namespace quorvane {

namespace {
// The cached plaintext of a text that may be an envelope, else the text.
QString cachedPlaintextOr(const std::string& text)
{
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    if (bytes.startsWith('{')) {
        if (auto plaintext = CiphertextCache::instance().plaintextForUtf8(bytes))
            return stringFromUtf8(*plaintext);
    }
    return QString::fromStdString(text);
}

Json cachedEnvelopeOr(const QString& plaintext, Json fallback)
{
    if (auto envelope = CiphertextCache::instance().ciphertextForUtf8(plaintext.toUtf8()))
        return std::string(envelope->constData(), std::size_t(envelope->size()));
    return fallback;
}
} // namespace

std::optional<QString> EncryptedStringConverter::fromJson(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        return FieldEncryption::valueText(value);
    return cachedPlaintextOr(value.get_ref<const std::string&>());
}

Json EncryptedStringConverter::toJson(const std::optional<QString>& value)
{
    if (!value)
        return nullptr;
    return cachedEnvelopeOr(*value, value->toStdString());
}

std::optional<double> EncryptedNumberConverter::fromJson(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    return parseRealText(cachedPlaintextOr(value.get_ref<const std::string&>()));
}

Json EncryptedNumberConverter::toJson(const std::optional<double>& value)
{
    if (!value)
        return nullptr;
    return cachedEnvelopeOr(records::realText(*value), *value);
}

} // namespace quorvane
