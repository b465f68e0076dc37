#include "core/encryption/FieldEncryption.h"

#include "core/runtime/AppErrors.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/CiphertextCache.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/Record.h"

#include <charconv>

namespace quorvane {

namespace {

QString jsonText(const Json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}

bool startsWithBrace(const Json& value)
{
    if (!value.is_string())
        return false;
    const auto& text = value.get_ref<const std::string&>();
    return !text.empty() && text.front() == '{';
}

std::optional<std::int64_t> parseIntegerText(QStringView text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

QByteArrayView jsonBytes(const Json& value)
{
    const auto& text = value.get_ref<const std::string&>();
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The plaintext of an envelope-looking value; false when it does not decrypt and stays as stored.
bool tryDecrypt(const Json& value, QByteArray& plaintext)
{
    try {
        plaintext = FieldEncryption::decryptValueUtf8(jsonBytes(value));
        return true;
    } catch (...) {
        return false;
    }
}

template<typename Parse, typename Fallback>
void decryptNumberField(Json& value, Parse parse, Fallback fallback)
{
    if (!value.is_string())
        return; // numbers and null stay
    QString text;
    if (startsWithBrace(value)) {
        QByteArray plaintext;
        if (!tryDecrypt(value, plaintext))
            return;
        text = stringFromUtf8(plaintext);
    } else {
        text = jsonText(value);
    }
    const auto number = parse(text);
    value = number ? Json(*number) : Json(fallback);
}

// Replaces the object in `column`, or each object of the array in it (other elements stay, in
// their order), by `transform` of it.
template<typename Transform>
void forEachNestedObject(Json& record, const std::string& column, Transform transform)
{
    const auto it = record.find(column);
    if (it == record.end())
        return;
    if (it->is_object()) {
        *it = transform(std::move(*it));
    } else if (it->is_array()) {
        for (auto& element : *it) {
            if (element.is_object())
                element = transform(std::move(element));
        }
    }
}

bool hasListedValue(const Json& record, const EncryptedColumns& columns)
{
    for (const auto& column : columns) {
        const auto it = record.find(column);
        if (it != record.end() && !it->is_null())
            return true;
    }
    return false;
}

void requireEncryptionReady(bool checkUser, const std::optional<QString>& userId)
{
    const auto& service = EncryptionService::instance();
    if (!service.hasKey() || (checkUser && service.userId() != userId))
        throw StateError(QStringLiteral("Encryption is not ready. Please retry the save."));
}

} // namespace

std::optional<double> parseRealText(QStringView text)
{
    QStringView trimmed = text.trimmed();
    if (trimmed.startsWith(u'+'))
        trimmed = trimmed.mid(1);
    // Number texts are short: anything longer or outside ASCII is no number.
    char buffer[64];
    if (trimmed.isEmpty() || trimmed.size() >= qsizetype(sizeof buffer))
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c >= 128)
            return std::nullopt;
        buffer[i] = char(c);
    }
    double value = 0;
    const char* end = buffer + trimmed.size();
    const auto [stop, error] = std::from_chars(buffer, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

QString FieldEncryption::valueText(const Json& value)
{
    if (value.is_string())
        return jsonText(value);
    if (value.is_number_float())
        return records::realText(value.get<double>());
    if (value.is_number_unsigned())
        return QString::number(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(value.dump());
}

QByteArray FieldEncryption::decryptValueUtf8(QByteArrayView envelope)
{
    auto& cache = CiphertextCache::instance();
    if (auto known = cache.plaintextForUtf8(envelope))
        return std::move(*known);
    auto& service = EncryptionService::instance();
    const std::int64_t epoch = service.keyEpoch();
    QByteArray plaintext = service.decryptUtf8(envelope);
    if (service.keyEpoch() != epoch)
        throw StateError(QStringLiteral("Encryption key changed during decryption"));
    cache.rememberUtf8(plaintext, envelope);
    return plaintext;
}

QString FieldEncryption::decryptValueNow(const QString& envelope)
{
    return stringFromUtf8(decryptValueUtf8(envelope.toUtf8()));
}

Json FieldEncryption::decryptRecordFieldsNow(Json record, const EncryptedFieldSchema& schema)
{
    if (!EncryptionService::instance().hasKey() || !record.is_object())
        return record;
    Json& copy = record;
    for (const auto& column : schema.textFields) {
        const auto it = copy.find(column);
        if (it == copy.end() || !startsWithBrace(*it))
            continue;
        QByteArray plaintext;
        if (tryDecrypt(*it, plaintext))
            *it = std::string(plaintext.constData(), std::size_t(plaintext.size()));
    }
    for (const auto& column : schema.numberFields) {
        const auto it = copy.find(column);
        if (it != copy.end())
            decryptNumberField(*it, [](const QString& text) { return parseRealText(text); }, 0.0);
    }
    for (const auto& column : schema.integerFields) {
        const auto it = copy.find(column);
        if (it != copy.end())
            decryptNumberField(*it, [](const QString& text) { return parseIntegerText(text); }, std::int64_t(0));
    }
    for (const auto& [column, inner] : schema.nestedFields) {
        const EncryptedFieldSchema& innerSchema = *inner;
        forEachNestedObject(copy, column, [&](Json&& object) { return decryptRecordFieldsNow(std::move(object), innerSchema); });
    }
    return record;
}

Json FieldEncryption::encryptFieldsNow(Json record, const EncryptedColumns& columns,
    const NestedEncryptedColumns& nested)
{
    if (!record.is_object() || (nested.empty() && !hasListedValue(record, columns)))
        return record;
    requireEncryptionReady(false, std::nullopt);
    auto& service = EncryptionService::instance();
    auto& cache = CiphertextCache::instance();
    Json& copy = record;
    for (const auto& column : columns) {
        const auto it = copy.find(column);
        if (it == copy.end() || it->is_null())
            continue;
        QByteArray text = it->is_string() ? jsonBytes(*it).toByteArray() : valueText(*it).toUtf8();
        // A value that arrives encrypted is encrypted again from its plaintext.
        if (text.startsWith('{') && isEncryptedEnvelope(QByteArrayView(text)))
            text = decryptValueUtf8(text);
        const std::int64_t epoch = service.keyEpoch();
        QByteArray envelope = service.encryptUtf8(text);
        if (service.keyEpoch() != epoch)
            throw StateError(QStringLiteral("Encryption key changed during encryption"));
        *it = std::string(envelope.constData(), std::size_t(envelope.size()));
        cache.rememberUtf8(text, envelope);
    }
    for (const auto& [column, innerColumns] : nested) {
        const EncryptedColumns& inner = innerColumns;
        forEachNestedObject(copy, column, [&](Json&& object) { return encryptFieldsNow(std::move(object), inner); });
    }
    return record;
}

QCoro::Task<Json> FieldEncryption::decryptRecordFields(Json record, const EncryptedFieldSchema& schema)
{
    co_return decryptRecordFieldsNow(std::move(record), schema);
}

QCoro::Task<QString> FieldEncryption::decryptValue(QString envelope)
{
    co_return decryptValueNow(envelope);
}

QCoro::Task<Json> FieldEncryption::encryptRecordFields(Json record, EncryptedColumns columns,
    NestedEncryptedColumns nested, BackendClient* client)
{
    if (!record.is_object() || (nested.empty() && !hasListedValue(record, columns)))
        co_return record;
    if (client) {
        const auto& service = EncryptionService::instance();
        if (!service.hasKey() || service.userId() != signedInUserId(*client)) {
            CompanyKeyLoader loader(*client);
            co_await ensureCompanyKeyLoaded(loader);
        }
        requireEncryptionReady(true, signedInUserId(*client));
    }
    co_return encryptFieldsNow(std::move(record), columns, nested);
}

QCoro::Task<Json> FieldEncryption::decryptNamedFields(const AccountScope& scope, Json record, EncryptedColumns columns)
{
    scope.assertSameAccount();
    for (const auto& column : columns) {
        const auto it = record.find(column);
        if (it == record.end() || !it->is_string())
            continue;
        const QString text = jsonText(*it);
        if (!isEncryptedEnvelope(text))
            continue;
        const QString plaintext = co_await EncryptionService::instance().decryptEnvelope(text);
        scope.assertSameAccount();
        *it = plaintext.toStdString();
    }
    co_return record;
}

} // namespace quorvane
