#include "core/encryption/FieldEncryption.h"

#include "core/runtime/AppErrors.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/CiphertextCache.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/Record.h"

#include <openssl/crypto.h>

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

// One value that the schema says may hold an envelope, in the order in which the row is worked
// through: text, number and integer columns, then each nested object's likewise.
struct EncryptedValue {
    enum class Kind { text, real, integer };
    Json* json;
    Kind kind;
    // The envelope to decrypt; empty for a value that holds none.
    QByteArrayView envelope{};
    // An envelope's plaintext, once known: where it lies among the row's plaintexts.
    qsizetype plaintextAt = -1;
    qsizetype plaintextSize = 0;
    // Known from the cipher, not the cache: to be remembered.
    bool deciphered = false;
};

// Rows of one read list their members in one order. Where each column was found in the last row
// of a schema is tried first, one name compared instead of a search through the row's names;
// any other order just finds it by name. Per thread: rows may be decrypted on several at once.
struct ColumnPositions {
    const EncryptedFieldSchema* schema = nullptr;
    std::vector<std::uint32_t> at; // by the column's turn in collectEncryptedValues
};
thread_local ColumnPositions t_columnPositions;

Json* findColumn(Json& record, const std::string& column, std::size_t turn)
{
    auto& members = record.get_ref<Json::object_t&>();
    std::vector<std::uint32_t>& at = t_columnPositions.at;
    if (turn < at.size() && at[turn] < members.size()) {
        auto& member = members.begin()[at[turn]];
        if (member.first == column)
            return &member.second;
    }
    const auto it = members.find(column);
    if (it == members.end())
        return nullptr;
    if (turn >= at.size())
        at.resize(turn + 1, std::uint32_t(-1));
    at[turn] = std::uint32_t(it - members.begin());
    return &it->second;
}

void collectEncryptedValues(Json& record, const EncryptedFieldSchema& schema, std::vector<EncryptedValue>& out,
    std::size_t& turn)
{
    const auto collect = [&](const EncryptedColumns& columns, EncryptedValue::Kind kind) {
        for (const auto& column : columns) {
            if (Json* value = findColumn(record, column, turn++))
                out.push_back({value, kind});
        }
    };
    collect(schema.textFields, EncryptedValue::Kind::text);
    collect(schema.numberFields, EncryptedValue::Kind::real);
    collect(schema.integerFields, EncryptedValue::Kind::integer);
    for (const auto& [column, inner] : schema.nestedFields) {
        Json* nested = findColumn(record, column, turn++);
        if (!nested)
            continue;
        if (nested->is_object()) {
            collectEncryptedValues(*nested, *inner, out, turn);
        } else if (nested->is_array()) {
            for (auto& element : *nested) {
                if (element.is_object())
                    collectEncryptedValues(element, *inner, out, turn);
            }
        }
    }
}

void collectEncryptedValues(Json& record, const EncryptedFieldSchema& schema, std::vector<EncryptedValue>& out)
{
    if (t_columnPositions.schema != &schema) {
        t_columnPositions.schema = &schema;
        t_columnPositions.at.clear();
    }
    // Long member names lie apart from the row's members: they are asked for together before the
    // columns are compared with them one by one.
    for (const auto& member : record.get_ref<const Json::object_t&>())
        __builtin_prefetch(member.first.data());
    std::size_t turn = 0;
    collectEncryptedValues(record, schema, out, turn);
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

// Deciphers the row's envelopes that the cache did not know, appending their plaintexts, and
// remembers them. One that does not decrypt (another key, a corrupt envelope, a text that only
// looks like JSON) keeps no plaintext and stays as stored.
void decipherUnknown(EncryptionService& service, CiphertextCache& cache, std::vector<EncryptedValue>& values,
    QByteArray& plaintexts)
{
    std::optional<EncryptionService::CipherLease> lease;
    bool any = false;
    for (EncryptedValue& value : values) {
        if (value.plaintextAt >= 0 || value.envelope.isEmpty())
            continue;
        const qsizetype at = plaintexts.size();
        try {
            if (!lease)
                lease.emplace(service);
            // Fails without leaving anything in `plaintexts`, also when the key changed.
            lease->appendDecryptedUtf8(value.envelope, plaintexts);
        } catch (...) {
            continue;
        }
        value.plaintextAt = at;
        value.plaintextSize = plaintexts.size() - at;
        value.deciphered = true;
        any = true;
    }
    if (!any)
        return;
    CiphertextCache::Locked locked(cache);
    for (const EncryptedValue& value : values) {
        if (!value.deciphered)
            continue;
        const QByteArrayView plaintext(plaintexts.constData() + value.plaintextAt, value.plaintextSize);
        locked.remember(plaintext, CiphertextCache::EnvelopeKey(value.envelope), lease->keyEpoch());
    }
}

// The plaintexts of the values' envelopes, appended to `plaintexts`: the cache is locked once to
// look them all up and once to remember what was deciphered, and the cipher runs over the unknown
// ones back to back.
void decryptEnvelopes(EncryptionService& service, CiphertextCache& cache, std::vector<EncryptedValue>& values,
    QByteArray& plaintexts)
{
    bool unknown = false;
    {
        CiphertextCache::Locked locked(cache);
        for (EncryptedValue& value : values) {
            if (value.envelope.isEmpty())
                continue;
            const qsizetype at = plaintexts.size();
            if (locked.appendPlaintext(CiphertextCache::EnvelopeKey(value.envelope), plaintexts)) {
                value.plaintextAt = at;
                value.plaintextSize = plaintexts.size() - at;
            } else {
                unknown = true;
            }
        }
    }
    if (unknown)
        decipherUnknown(service, cache, values, plaintexts);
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

FieldEncryption::FieldEncryption(EncryptionService& service) : m_service(service), m_cache(service.cache()) {}

void FieldEncryption::requireEncryptionReady(bool checkUser, const std::optional<QString>& userId) const
{
    if (!m_service.hasKey() || (checkUser && m_service.userId() != userId))
        throw StateError(QStringLiteral("Encryption is not ready. Please retry the save."));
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
    CiphertextCache& cache = m_service.cache();
    if (std::optional<QByteArray> known = cache.plaintextForUtf8(key))
        return std::move(*known);
    EncryptionService::CipherLease lease(m_service);
    QByteArray plaintext;
    lease.appendDecryptedUtf8(envelope, plaintext);
    cache.rememberUtf8(plaintext, key, lease.keyEpoch());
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
    // Reused from row to row on this thread.
    thread_local std::vector<EncryptedValue> values;
    values.clear();
    collectEncryptedValues(record, schema, values);
    // The row's plaintexts, one after the other, deciphered or copied straight into place, all of
    // the row's envelopes at once.
    thread_local QByteArray plaintexts;
    plaintexts.resize(0);
    // A row read from the wire is cold: its texts are fetched together before the first is
    // needed, not one after the other as each field's turn comes. A plaintext is shorter than
    // its envelope, so the envelopes' sizes make room for all of them at once.
    qsizetype room = 0;
    for (const EncryptedValue& value : values) {
        if (value.json->is_string()) {
            const std::string& text = value.json->get_ref<const std::string&>();
            prefetchText(text);
            room += qsizetype(text.size());
        }
    }
    plaintexts.reserve(room);
    for (EncryptedValue& value : values) {
        if (startsWithBrace(*value.json))
            value.envelope = jsonBytes(*value.json);
    }
    decryptEnvelopes(m_service, m_cache, values, plaintexts);
    for (const EncryptedValue& value : values) {
        Json& json = *value.json;
        const bool decrypted = value.plaintextAt >= 0;
        const QByteArrayView plaintext(plaintexts.constData() + (decrypted ? value.plaintextAt : 0), value.plaintextSize);
        if (value.kind == EncryptedValue::Kind::text) {
            // The envelope's string is longer than its plaintext: it takes the plaintext in place.
            if (decrypted)
                json.get_ref<std::string&>().assign(plaintext.data(), std::size_t(plaintext.size()));
            continue;
        }
        // Numbers and null stay; an envelope that does not decrypt stays as stored.
        if (!json.is_string() || (!decrypted && startsWithBrace(json)))
            continue;
        const QByteArrayView text = decrypted ? plaintext : jsonBytes(json);
        if (value.kind == EncryptedValue::Kind::real) {
            const auto number = parseRealUtf8(text);
            json = number ? Json(*number) : Json(0.0);
        } else {
            const auto number = parseIntegerText(stringFromUtf8(text));
            json = number ? Json(*number) : Json(std::int64_t(0));
        }
    }
    // The row has its plaintexts now; the scratch keeps none of them.
    OPENSSL_cleanse(plaintexts.data(), std::size_t(plaintexts.size()));
    return record;
}

bool FieldEncryption::decryptEnvelopesNow(std::span<const QByteArrayView> envelopes, DecryptedTexts& out) const
{
    out.clear();
    if (!m_service.hasKey())
        return false;
    thread_local std::vector<EncryptedValue> values;
    values.clear();
    values.reserve(envelopes.size());
    qsizetype room = 0;
    for (const QByteArrayView envelope : envelopes) {
        const bool isEnvelope = !envelope.isEmpty() && envelope.front() == '{';
        values.push_back({nullptr, EncryptedValue::Kind::text, isEnvelope ? envelope : QByteArrayView()});
        room += envelope.size();
    }
    out.m_bytes.reserve(room);
    decryptEnvelopes(m_service, m_cache, values, out.m_bytes);
    out.m_at.reserve(values.size());
    for (const EncryptedValue& value : values)
        out.m_at.emplace_back(value.plaintextAt, value.plaintextSize);
    return true;
}

DecryptedTexts::~DecryptedTexts()
{
    clear();
}

void DecryptedTexts::clear()
{
    OPENSSL_cleanse(m_bytes.data(), std::size_t(m_bytes.size()));
    m_bytes.resize(0);
    m_at.clear();
}

std::optional<QByteArrayView> DecryptedTexts::plaintext(std::size_t i) const
{
    const auto [at, size] = m_at[i];
    if (at < 0)
        return std::nullopt;
    return QByteArrayView(m_bytes.constData() + at, size);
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
        cache.rememberUtf8(text, CiphertextCache::EnvelopeKey(envelope), epoch);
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
