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

// An envelope-looking value stays as stored when `tryDecrypt` of it fails.
template<typename TryDecrypt, typename Parse, typename Fallback>
void decryptNumberField(Json& value, TryDecrypt tryDecrypt, Parse parse, Fallback fallback)
{
    if (!value.is_string())
        return; // numbers and null stay
    decltype(parse(QByteArrayView())) number;
    if (startsWithBrace(value)) {
        QByteArray plaintext;
        if (!tryDecrypt(value, plaintext))
            return;
        number = parse(plaintext);
    } else {
        number = parse(jsonBytes(value));
    }
    value = number ? Json(*number) : Json(fallback);
}

// One value that the schema says may hold an envelope, in the order in which the row is worked
// through: text, number and integer columns, then each nested object's likewise.
struct EncryptedValue {
    enum class Kind { text, real, integer };
    Json* json;
    Kind kind;
};

void collectEncryptedValues(Json& record, const EncryptedFieldSchema& schema, std::vector<EncryptedValue>& out)
{
    // Each column is found by comparing names: the row's longer names, kept apart from it, are
    // fetched together first.
    for (const auto& member : record.items()) {
        const std::string& name = member.key();
        if (name.size() >= 16)
            __builtin_prefetch(name.data());
    }
    const auto collect = [&](const EncryptedColumns& columns, EncryptedValue::Kind kind) {
        for (const auto& column : columns) {
            const auto it = record.find(column);
            if (it != record.end())
                out.push_back({&*it, kind});
        }
    };
    collect(schema.textFields, EncryptedValue::Kind::text);
    collect(schema.numberFields, EncryptedValue::Kind::real);
    collect(schema.integerFields, EncryptedValue::Kind::integer);
    for (const auto& [column, inner] : schema.nestedFields) {
        const auto it = record.find(column);
        if (it == record.end())
            continue;
        if (it->is_object()) {
            collectEncryptedValues(*it, *inner, out);
        } else if (it->is_array()) {
            for (auto& element : *it) {
                if (element.is_object())
                    collectEncryptedValues(element, *inner, out);
            }
        }
    }
}

// Asks for the first and the last bytes of a text: an envelope is read from both ends.
void prefetchText(const std::string& text)
{
    if (text.empty())
        return;
    __builtin_prefetch(text.data());
    __builtin_prefetch(text.data() + text.size() - 1);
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

// The number of a trimmed ASCII text; none when it is no decimal real. Number texts are short:
// one of 64 characters or more, after a leading "+", is none.
constexpr std::size_t kMaxNumberText = 63;

std::optional<double> parseTrimmedAscii(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.size() > kMaxNumberText)
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// parseRealText() of UTF-8 bytes, without a QString for the usual ASCII ones.
std::optional<double> parseRealUtf8(QByteArrayView utf8)
{
    for (const char c : utf8) {
        // Blanks outside ASCII are trimmed too: the text's characters decide.
        if (static_cast<unsigned char>(c) >= 0x80)
            return parseRealText(stringFromUtf8(utf8));
    }
    // QChar::isSpace() of an ASCII character.
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype begin = 0, end = utf8.size();
    while (begin < end && isBlank(utf8[begin]))
        ++begin;
    while (end > begin && isBlank(utf8[end - 1]))
        --end;
    return parseTrimmedAscii(std::string_view(utf8.data() + begin, std::size_t(end - begin)));
}

} // namespace

std::optional<double> parseRealText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // Anything longer or outside ASCII is no number.
    char buffer[kMaxNumberText + 1];
    if (trimmed.size() > qsizetype(sizeof buffer))
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c >= 128)
            return std::nullopt;
        buffer[i] = char(c);
    }
    return parseTrimmedAscii(std::string_view(buffer, std::size_t(trimmed.size())));
}

FieldEncryption::FieldEncryption(EncryptionService& service) : m_service(service), m_cache(service.cache()) {}

void FieldEncryption::requireEncryptionReady(bool checkUser, const std::optional<QString>& userId) const
{
    if (!m_service.hasKey() || (checkUser && m_service.userId() != userId))
        throw StateError(QStringLiteral("Encryption is not ready. Please retry the save."));
}

// The plaintext of an envelope-looking value; false when it does not decrypt and stays as stored.
bool FieldEncryption::tryDecrypt(const Json& value, QByteArray& plaintext) const
{
    try {
        plaintext = decryptValueUtf8(jsonBytes(value));
        return true;
    } catch (...) {
        return false;
    }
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

QByteArray FieldEncryption::decryptValueUtf8(QByteArrayView envelope) const
{
    const CiphertextCache::EnvelopeKey key(envelope);
    if (auto known = m_cache.plaintextForUtf8(key))
        return std::move(*known);
    const std::int64_t epoch = m_service.keyEpoch();
    QByteArray plaintext = m_service.decryptUtf8(envelope);
    if (m_service.keyEpoch() != epoch)
        throw StateError(QStringLiteral("Encryption key changed during decryption"));
    m_cache.rememberUtf8(plaintext, key);
    return plaintext;
}

QString FieldEncryption::decryptValueNow(const QString& envelope) const
{
    return stringFromUtf8(decryptValueUtf8(envelope.toUtf8()));
}

Json FieldEncryption::decryptRecordFieldsNow(Json record, const EncryptedFieldSchema& schema) const
{
    if (!m_service.hasKey() || !record.is_object())
        return record;
    std::vector<EncryptedValue> values;
    collectEncryptedValues(record, schema, values);
    // A row read from the wire is cold: its texts are fetched together before the first is
    // needed, not one after the other as each field's turn comes.
    for (const EncryptedValue& value : values) {
        if (value.json->is_string())
            prefetchText(value.json->get_ref<const std::string&>());
    }
    const auto decrypt = [this](const Json& value, QByteArray& plaintext) { return tryDecrypt(value, plaintext); };
    for (const EncryptedValue& value : values) {
        Json& json = *value.json;
        switch (value.kind) {
        case EncryptedValue::Kind::text: {
            if (!startsWithBrace(json))
                break;
            QByteArray plaintext;
            // The envelope's string is longer than its plaintext: it takes the plaintext in place.
            if (tryDecrypt(json, plaintext))
                json.get_ref<std::string&>().assign(plaintext.constData(), std::size_t(plaintext.size()));
            break;
        }
        case EncryptedValue::Kind::real:
            decryptNumberField(json, decrypt, [](QByteArrayView text) { return parseRealUtf8(text); }, 0.0);
            break;
        case EncryptedValue::Kind::integer:
            decryptNumberField(json, decrypt,
                [](QByteArrayView text) { return parseIntegerText(stringFromUtf8(text)); }, std::int64_t(0));
            break;
        }
    }
    return record;
}

Json FieldEncryption::encryptFieldsNow(Json record, const EncryptedColumns& columns,
    const NestedEncryptedColumns& nested) const
{
    if (!record.is_object() || (nested.empty() && !hasListedValue(record, columns)))
        return record;
    requireEncryptionReady(false, std::nullopt);
    EncryptionService& service = m_service;
    CiphertextCache& cache = m_cache;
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

QCoro::Task<Json> FieldEncryption::decryptRecordFields(Json record, const EncryptedFieldSchema& schema) const
{
    co_return decryptRecordFieldsNow(std::move(record), schema);
}

QCoro::Task<QString> FieldEncryption::decryptValue(QString envelope) const
{
    co_return decryptValueNow(envelope);
}

QCoro::Task<Json> FieldEncryption::encryptRecordFields(Json record, EncryptedColumns columns,
    NestedEncryptedColumns nested, BackendClient* client) const
{
    if (!record.is_object() || (nested.empty() && !hasListedValue(record, columns)))
        co_return record;
    if (client) {
        if (!m_service.hasKey() || m_service.userId() != signedInUserId(*client)) {
            CompanyKeyLoader loader(*client, m_service);
            co_await ensureCompanyKeyLoaded(loader);
        }
        requireEncryptionReady(true, signedInUserId(*client));
    }
    co_return encryptFieldsNow(std::move(record), columns, nested);
}

QCoro::Task<Json> FieldEncryption::decryptNamedFields(const AccountScope& scope, Json record, EncryptedColumns columns) const
{
    scope.assertSameAccount();
    for (const auto& column : columns) {
        const auto it = record.find(column);
        if (it == record.end() || !it->is_string())
            continue;
        const QString text = jsonText(*it);
        if (!isEncryptedEnvelope(text))
            continue;
        const QString plaintext = co_await m_service.decryptEnvelope(text);
        scope.assertSameAccount();
        *it = plaintext.toStdString();
    }
    co_return record;
}

} // namespace quorvane
