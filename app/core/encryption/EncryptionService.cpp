#include "core/encryption/EncryptionService.h"

#include "core/runtime/AppErrors.h"
#include "core/encryption/AesGcmCipher.h"
#include "core/encryption/EncryptionErrors.h"
#include "core/runtime/Json.h"

#include <QStringDecoder>

#include <openssl/crypto.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace quorvane {

namespace {

constexpr QByteArrayView kPrefix = "{\"v\":\"v1\",\"iv\":\"";
constexpr QByteArrayView kMiddle = "\",\"ct\":\"";
constexpr QByteArrayView kSuffix = "\"}";

// Base64 digit values of the standard alphabet; -1 for every other byte.
constexpr std::array<signed char, 256> kBase64Values = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 26; ++i) {
        values[std::size_t('A' + i)] = static_cast<signed char>(i);
        values[std::size_t('a' + i)] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        values[std::size_t('0' + i)] = static_cast<signed char>(52 + i);
    values[std::size_t('+')] = 62;
    values[std::size_t('/')] = 63;
    return values;
}();

int base64Value(char c)
{
    return kBase64Values[static_cast<unsigned char>(c)];
}

// The number of bytes that strict padded standard Base64 of this text decodes to; -1 when its
// length or padding rules it out.
qsizetype base64DecodedSize(QByteArrayView text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return -1;
    qsizetype padding = 0;
    if (size > 0 && text[size - 1] == '=')
        padding = text[size - 2] == '=' ? 2 : 1;
    return size / 4 * 3 - padding;
}

// Decodes groups of four digits into `dest` (three bytes each) one at a time; false for any byte
// outside the alphabet.
bool decodeBase64Groups(const char* src, qsizetype size, unsigned char* dest)
{
    for (qsizetype i = 0; i < size; i += 4) {
        const int a = base64Value(src[i]), b = base64Value(src[i + 1]), c = base64Value(src[i + 2]),
                  d = base64Value(src[i + 3]);
        if ((a | b | c | d) < 0)
            return false;
        const unsigned triple = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
        *dest++ = static_cast<unsigned char>(triple >> 16);
        *dest++ = static_cast<unsigned char>(triple >> 8);
        *dest++ = static_cast<unsigned char>(triple);
    }
    return true;
}

#if defined(__x86_64__)
// The same sixteen digits at a time with byte shuffles: the digits' high and low halves look up
// whether they are in the alphabet and what to add to make them their values, and two
// multiply-adds pack four 6-bit values into three bytes. Returns the digits decoded (a multiple
// of 16 not above `size`), or -1 for a byte outside the alphabet.
__attribute__((target("ssse3,sse4.1"))) qsizetype decodeBase64Vector(const char* src, qsizetype size, unsigned char* dest)
{
    // By a digit's high half: what turns it into its value ('/' is told apart below).
    const __m128i shiftByHigh = _mm_setr_epi8(0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    // By its low half: the high halves that make a digit of the alphabet, one bit each.
    const __m128i highsByLow = _mm_setr_epi8(char(0xA8), char(0xF8), char(0xF8), char(0xF8), char(0xF8),
        char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF0), 0x54, 0x50, 0x50, 0x50, 0x54);
    // A high half's bit; none for the halves of bytes at or above 0x80.
    const __m128i bitOfHigh = _mm_setr_epi8(0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, char(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i lowHalf = _mm_set1_epi8(0x0F);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i bytesInOrder = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    qsizetype done = 0;
    for (; done + 16 <= size; done += 16) {
        const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(digits, 4), lowHalf);
        const __m128i low = _mm_and_si128(digits, lowHalf);
        const __m128i allowed = _mm_shuffle_epi8(highsByLow, low);
        const __m128i bit = _mm_shuffle_epi8(bitOfHigh, high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(allowed, bit), _mm_setzero_si128())) != 0)
            return -1;
        const __m128i isSlash = _mm_cmpeq_epi8(digits, slash);
        const __m128i shift = _mm_blendv_epi8(_mm_shuffle_epi8(shiftByHigh, high), _mm_set1_epi8(16), isSlash);
        const __m128i values = _mm_add_epi8(digits, shift);
        // Pairs of 6-bit values into 12 bits, pairs of those into 24.
        const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        const __m128i bytes = _mm_shuffle_epi8(quads, bytesInOrder);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dest), bytes);
        const std::uint32_t last = std::uint32_t(_mm_extract_epi32(bytes, 2));
        std::memcpy(dest + 8, &last, sizeof last);
        dest += 12;
    }
    return done;
}

bool hasBase64Vector()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    }();
    return has;
}
#endif

// Strict padded standard Base64 into `dest`, which holds base64DecodedSize(text) bytes; false
// for any byte outside the alphabet.
bool decodeBase64Into(QByteArrayView text, unsigned char* dest)
{
    const qsizetype size = text.size();
    const qsizetype padding = size / 4 * 3 - base64DecodedSize(text);
    const char* src = text.data();
    const qsizetype full = padding ? size - 4 : size;
    qsizetype done = 0;
#if defined(__x86_64__)
    if (hasBase64Vector()) {
        done = decodeBase64Vector(src, full, dest);
        if (done < 0)
            return false;
    }
#endif
    if (!decodeBase64Groups(src + done, full - done, dest + done / 4 * 3))
        return false;
    dest += full / 4 * 3;
    if (padding) {
        const int a = base64Value(src[full]), b = base64Value(src[full + 1]);
        const int c = padding == 1 ? base64Value(src[full + 2]) : 0;
        if ((a | b | c) < 0)
            return false;
        const unsigned triple = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6;
        *dest++ = static_cast<unsigned char>(triple >> 16);
        if (padding == 1)
            *dest = static_cast<unsigned char>(triple >> 8);
    }
    return true;
}

bool decodeBase64Strict(QByteArrayView text, QByteArray& out)
{
    const qsizetype size = base64DecodedSize(text);
    if (size < 0)
        return false;
    out.resize(size);
    return decodeBase64Into(text, reinterpret_cast<unsigned char*>(out.data()));
}

// The envelope exactly as this cipher writes it, decoded straight from its text in one pass over
// fixed places: the prefix, 16 Base64 characters of the nonce, the middle, the sealed bytes up to
// the suffix. Anything else (other member order, blanks, escapes, another nonce length) takes the
// JSON parser's way, which reports what is wrong with it.
bool decodeCanonicalEnvelope(QByteArrayView text, unsigned char (&nonce)[AesGcmCipher::kNonceBytes], QByteArray& sealed)
{
    constexpr qsizetype kNonceChars = 16;
    static_assert(kNonceChars / 4 * 3 == AesGcmCipher::kNonceBytes);
    constexpr qsizetype ctStart = kPrefix.size() + kNonceChars + kMiddle.size();
    if (text.size() < ctStart + kSuffix.size())
        return false;
    const char* data = text.data();
    const auto matches = [data](qsizetype at, QByteArrayView part) {
        return std::memcmp(data + at, part.data(), std::size_t(part.size())) == 0;
    };
    const qsizetype ctEnd = text.size() - kSuffix.size();
    if (!matches(0, kPrefix) || !matches(kPrefix.size() + kNonceChars, kMiddle) || !matches(ctEnd, kSuffix))
        return false;
    const QByteArrayView iv(data + kPrefix.size(), kNonceChars);
    // Padding would make it fewer than 12 bytes.
    if (base64DecodedSize(iv) != AesGcmCipher::kNonceBytes || !decodeBase64Into(iv, nonce))
        return false;
    return decodeBase64Strict(text.sliced(ctStart, ctEnd - ctStart), sealed);
}

QString jsonValueText(const Json& value)
{
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump());
}

struct EnvelopeTexts {
    QByteArray iv;
    QByteArray ct;
};

// Any envelope-shaped JSON text, read by the rules of the format; failures in their order.
EnvelopeTexts parseEnvelope(QByteArrayView text)
{
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        throw EncryptionFormatError(QStringLiteral("Invalid ciphertext format: not valid JSON"));
    }
    if (!json.is_object())
        throw EncryptionFormatError(QStringLiteral("Invalid ciphertext format: not valid JSON"));
    const auto version = json.find("v");
    const bool isV1 = version != json.end() && version->is_string() && version->get_ref<const std::string&>() == "v1";
    if (!isV1) {
        throw EncryptionFormatError(QStringLiteral("Unsupported encryption version: ")
            + (version == json.end() ? QStringLiteral("null") : jsonValueText(*version)));
    }
    const auto iv = json.find("iv");
    const auto ct = json.find("ct");
    if (iv == json.end() || ct == json.end() || !iv->is_string() || !ct->is_string())
        throw EncryptionFormatError(QStringLiteral("Invalid ciphertext format: missing iv or ct"));
    return EnvelopeTexts{QByteArray::fromStdString(iv->get_ref<const std::string&>()),
        QByteArray::fromStdString(ct->get_ref<const std::string&>())};
}

QByteArray decodeBase64(const QByteArray& text)
{
    QByteArray bytes;
    if (decodeBase64Strict(text, bytes))
        return bytes;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EncryptionFormatError(QStringLiteral("Invalid ciphertext format: malformed Base64"));
    return std::move(decoded.decoded);
}

} // namespace

QString stringFromUtf8(QByteArrayView bytes)
{
    // A leading byte-order mark is part of the plaintext, not an encoding hint.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool isValidUtf8(QByteArrayView bytes)
{
    // Most fields are plain ASCII: those need no decoder, and are checked eight bytes at a time.
    const char* data = bytes.data();
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080u)
            break;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            break;
    }
    if (i == bytes.size())
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString ignored = decoder.decode(bytes.sliced(i));
    Q_UNUSED(ignored);
    return !decoder.hasError();
}

// One thread's cipher of the held key, with the buffer its fields' sealed bytes are decoded into.
struct CipherWorker {
    CipherWorker(QByteArrayView key, std::int64_t keyEpoch) : cipher(key), epoch(keyEpoch) {}
    AesGcmCipher cipher;
    QByteArray sealed;
    std::int64_t epoch;
};

namespace {
// Enough for the threads of a parallel read; a lease beyond them makes its own cipher.
constexpr std::size_t kMaxIdleWorkers = 16;
} // namespace

EncryptionService::EncryptionService() = default;
EncryptionService::~EncryptionService()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

void EncryptionService::initialize(QByteArrayView key, const QString& companyId, const QString& userId)
{
    if (key.size() != kKeyBytes)
        throw std::invalid_argument("Company key must be 256 bits (32 bytes)");
    {
        const std::lock_guard lock(m_mutex);
        clearLocked();
        std::copy(key.begin(), key.end(), reinterpret_cast<char*>(m_key.data()));
        m_hasKey.store(true, std::memory_order_release);
    }
    m_companyId = companyId;
    m_userId = userId;
}

void EncryptionService::clear()
{
    const std::lock_guard lock(m_mutex);
    clearLocked();
}

void EncryptionService::clearLocked()
{
    const std::int64_t epoch = m_keyEpoch.load() + 1;
    m_keyEpoch.store(epoch, std::memory_order_release);
    m_userId.reset();
    m_companyId.reset();
    // Freeing a cipher wipes its key schedule; ciphers leased now are dropped when they return.
    m_idleWorkers.clear();
    m_cache.clearForEpoch(epoch);
    if (m_hasKey.load()) {
        OPENSSL_cleanse(m_key.data(), m_key.size());
        m_hasKey.store(false, std::memory_order_release);
    }
}

std::unique_ptr<CipherWorker> EncryptionService::takeWorker()
{
    const std::lock_guard lock(m_mutex);
    ensureInitialized();
    if (!m_idleWorkers.empty()) {
        auto worker = std::move(m_idleWorkers.back());
        m_idleWorkers.pop_back();
        return worker;
    }
    return std::make_unique<CipherWorker>(
        QByteArrayView(reinterpret_cast<const char*>(m_key.data()), kKeyBytes), m_keyEpoch.load());
}

void EncryptionService::returnWorker(std::unique_ptr<CipherWorker> worker)
{
    const std::lock_guard lock(m_mutex);
    if (worker->epoch == m_keyEpoch.load() && m_idleWorkers.size() < kMaxIdleWorkers)
        m_idleWorkers.push_back(std::move(worker));
}

void EncryptionService::ensureInitialized() const
{
    if (!hasKey())
        throw StateError(QStringLiteral("EncryptionService not initialized. Call initialize() first."));
}

void EncryptionService::checkKeyEpoch(std::int64_t capturedEpoch) const
{
    if (keyEpoch() != capturedEpoch)
        throw StateError(QStringLiteral("Encryption key changed during cryptographic operation"));
}

std::optional<QByteArray> EncryptionService::copyKeyBytes() const
{
    const std::lock_guard lock(m_mutex);
    if (!hasKey())
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(m_key.data()), kKeyBytes);
}

bool EncryptionService::holdsKeyFor(const QString& companyId, const QString& userId) const
{
    return hasKey() && m_companyId == companyId && m_userId == userId;
}

EncryptionService::CipherLease::CipherLease(EncryptionService& service)
    : m_service(service), m_worker(service.takeWorker())
{
}

EncryptionService::CipherLease::~CipherLease()
{
    m_service.returnWorker(std::move(m_worker));
}

std::int64_t EncryptionService::CipherLease::keyEpoch() const
{
    return m_worker->epoch;
}

QByteArray EncryptionService::CipherLease::encryptUtf8(QByteArrayView plaintext)
{
    unsigned char nonce[AesGcmCipher::kNonceBytes];
    AesGcmCipher::randomBytes(nonce, sizeof nonce);
    QByteArray& sealed = m_worker->sealed;
    sealed.resize(0);
    m_worker->cipher.encrypt(nonce, plaintext, sealed);
    m_service.checkKeyEpoch(m_worker->epoch);

    const QByteArray iv = QByteArray::fromRawData(reinterpret_cast<const char*>(nonce), sizeof nonce).toBase64();
    const QByteArray ct = sealed.toBase64();
    QByteArray envelope;
    envelope.reserve(kPrefix.size() + iv.size() + kMiddle.size() + ct.size() + kSuffix.size());
    envelope.append(kPrefix).append(iv).append(kMiddle).append(ct).append(kSuffix);
    return envelope;
}

void EncryptionService::CipherLease::appendDecryptedUtf8(QByteArrayView envelope, QByteArray& out)
{
    unsigned char nonce[AesGcmCipher::kNonceBytes];
    QByteArray& sealed = m_worker->sealed;
    if (!decodeCanonicalEnvelope(envelope, nonce, sealed)) {
        const EnvelopeTexts texts = parseEnvelope(envelope);
        const QByteArray ivBytes = decodeBase64(texts.iv);
        sealed = decodeBase64(texts.ct);
        if (sealed.size() < AesGcmCipher::kTagBytes)
            throw EncryptionFormatError(QStringLiteral("Invalid ciphertext: too short"));
        // GCM takes nonces of other lengths too; only the 12 bytes this format writes are
        // accepted, anything else cannot have come from it.
        if (ivBytes.size() != AesGcmCipher::kNonceBytes)
            throw CipherAuthenticationError();
        std::copy(ivBytes.cbegin(), ivBytes.cend(), reinterpret_cast<char*>(nonce));
    }
    if (sealed.size() < AesGcmCipher::kTagBytes)
        throw EncryptionFormatError(QStringLiteral("Invalid ciphertext: too short"));
    const QByteArrayView body(sealed.constData(), sealed.size() - AesGcmCipher::kTagBytes);
    const QByteArrayView tag(sealed.constData() + body.size(), AesGcmCipher::kTagBytes);
    const qsizetype start = out.size();
    m_worker->cipher.decryptAppending(nonce, body, tag, out);
    try {
        m_service.checkKeyEpoch(m_worker->epoch);
        if (!isValidUtf8(QByteArrayView(out).sliced(start)))
            throw EncryptionFormatError(QStringLiteral("Invalid plaintext: not valid UTF-8"));
    } catch (...) {
        OPENSSL_cleanse(out.data() + start, std::size_t(out.size() - start));
        out.resize(start);
        throw;
    }
}

QByteArray EncryptionService::encryptUtf8(QByteArrayView plaintext)
{
    CipherLease lease(*this);
    return lease.encryptUtf8(plaintext);
}

QByteArray EncryptionService::decryptUtf8(QByteArrayView envelope)
{
    CipherLease lease(*this);
    QByteArray clear;
    lease.appendDecryptedUtf8(envelope, clear);
    return clear;
}

QString EncryptionService::encryptNow(QStringView plaintext)
{
    return QString::fromLatin1(encryptUtf8(plaintext.toUtf8()));
}

QString EncryptionService::decryptNow(QStringView envelope)
{
    return stringFromUtf8(decryptUtf8(envelope.toUtf8()));
}

QCoro::Task<QString> EncryptionService::decryptEnvelope(QString envelope)
{
    co_return decryptNow(envelope);
}

bool isEncryptedEnvelope(QByteArrayView text)
{
    if (!text.startsWith('{'))
        return false;
    unsigned char nonce[AesGcmCipher::kNonceBytes];
    QByteArray sealed;
    if (decodeCanonicalEnvelope(text, nonce, sealed))
        return true;
    try {
        const Json json = Json::parse(text.begin(), text.end());
        return json.is_object() && json.contains("v") && json.contains("iv") && json.contains("ct");
    } catch (const Json::exception&) {
        return false;
    }
}

bool isEncryptedEnvelope(QStringView text)
{
    return text.startsWith(u'{') && isEncryptedEnvelope(QByteArrayView(text.toUtf8()));
}

} // namespace quorvane
