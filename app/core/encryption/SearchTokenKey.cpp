/*
 * Turns the company content key into a separate token key and, under that key, short pieces of
 * text into 32-bit HMAC tokens. A caller gets the token key from companySearchTokenKey, builds a
 * SearchTokenHasher with it and passes that hasher to the free functions below. Rows and queries
 * both cut their text through appendPieceTokens, so equal pieces of the same kind give equal
 * tokens on both sides. Callers bring texts in already in the form to be compared, since nothing
 * here folds case or trims.
 */
#include "core/encryption/SearchTokenKey.h"

#include "core/encryption/EncryptionService.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace quorvane {

namespace {

// A change of the label is a change of every token: stored tokens are then filled in again.
constexpr char kTokenKeyLabel[] = "quorvane-work-order-search-tokens-v1";

struct MacDeleter {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

std::unique_ptr<EVP_MAC_CTX, MacDeleter> keyedHmac(QByteArrayView key)
{
    if (key.isEmpty())
        throw std::invalid_argument("A search token key needs key material");
    std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    // The context takes its own reference to the algorithm, so `mac` may be freed on return while
    // the context lives on.
    std::unique_ptr<EVP_MAC_CTX, MacDeleter> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
    char digest[] = "SHA256";
    // The parameters point into `digest`, which must therefore live until the init call has read
    // it; the length 0 makes OpenSSL measure the string itself.
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    if (!ctx || EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char*>(key.data()), size_t(key.size()), params) != 1)
        throw std::runtime_error("HMAC-SHA-256 could not be set up");
    return ctx;
}

} // namespace

QByteArray deriveSearchTokenKey(QByteArrayView contentKey)
{
    auto ctx = keyedHmac(contentKey);
    std::array<unsigned char, 32> out{};
    size_t length = 0;
    // The size less one leaves out the label's closing NUL; hashing it too would change the
    // derived key and with it the tokens.
    if (EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(kTokenKeyLabel), sizeof(kTokenKeyLabel) - 1) != 1
        || EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) != 1 || length != out.size())
        throw std::runtime_error("HMAC-SHA-256 failed");
    QByteArray key(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
    OPENSSL_cleanse(out.data(), out.size());
    return key;
}

std::optional<QByteArray> companySearchTokenKey(const EncryptionService& service, const QString& companyId)
{
    // The epoch is read before the company check and compared again after the copy, so a key
    // swapped in between gives none instead of a token key of the wrong company.
    const std::int64_t epoch = service.keyEpoch();
    if (companyId.isEmpty() || service.companyId() != companyId)
        return std::nullopt;
    std::optional<QByteArray> key = service.copyKeyBytes();
    if (!key || key->isEmpty() || service.keyEpoch() != epoch)
        return std::nullopt;
    QByteArray derived = deriveSearchTokenKey(*key);
    OPENSSL_cleanse(key->data(), size_t(key->size()));
    return derived;
}

struct SearchTokenHasher::Contexts {
    std::unique_ptr<EVP_MAC_CTX, MacDeleter> mac;
};

SearchTokenHasher::SearchTokenHasher(QByteArrayView tokenKey) : m_contexts(std::make_unique<Contexts>())
{
    m_contexts->mac = keyedHmac(tokenKey);
}

SearchTokenHasher::~SearchTokenHasher() = default;

// Each call starts a fresh MAC on the shared context, which is why one hasher cannot serve two
// threads at once. The kind byte goes in first, so the same piece gives unrelated tokens as a text
// and as a plate.
qint32 SearchTokenHasher::token(char kind, QStringView piece)
{
    // Re-initialised without a key, the context starts again from the key it was set up with.
    EVP_MAC_CTX* ctx = m_contexts->mac.get();
    const unsigned char tag = static_cast<unsigned char>(kind);
    if (EVP_MAC_init(ctx, nullptr, 0, nullptr) != 1 || EVP_MAC_update(ctx, &tag, 1) != 1)
        throw std::runtime_error("HMAC-SHA-256 failed");
    // The piece as UTF-16LE, whatever the machine's byte order.
    std::array<unsigned char, 64> bytes{};
    for (qsizetype at = 0; at < piece.size();) {
        size_t filled = 0;
        // The buffer takes 32 units a round; a longer piece goes through several updates, which
        // give the same MAC as one.
        for (; at < piece.size() && filled + 2 <= bytes.size(); ++at) {
            const char16_t unit = piece[at].unicode();
            bytes[filled++] = static_cast<unsigned char>(unit & 0xff);
            bytes[filled++] = static_cast<unsigned char>(unit >> 8);
        }
        if (EVP_MAC_update(ctx, bytes.data(), filled) != 1)
            throw std::runtime_error("HMAC-SHA-256 failed");
    }
    std::array<unsigned char, 32> out{};
    size_t length = 0;
    if (EVP_MAC_final(ctx, out.data(), &length, out.size()) != 1 || length != out.size())
        throw std::runtime_error("HMAC-SHA-256 failed");
    // The first byte is the highest, whatever the machine: 80 00 00 01 gives 0x80000001, stored as
    // the negative number -2147483647.
    const quint32 value = (quint32(out[0]) << 24) | (quint32(out[1]) << 16) | (quint32(out[2]) << 8) | quint32(out[3]);
    return static_cast<qint32>(value);
}

void appendPieceTokens(SearchTokenHasher& hasher, char kind, QStringView form, std::vector<qint32>& out)
{
    // The window moves by one unit: "abcde" gives "abc", "bcd" and "cde", and a form of two units
    // gives nothing.
    for (qsizetype at = 0; at + kSearchTokenPieceUnits <= form.size(); ++at)
        out.push_back(hasher.token(kind, form.mid(at, kSearchTokenPieceUnits)));
}

std::vector<qint32> textAndPlateTokens(SearchTokenHasher& hasher, const QStringList& texts, const QStringList& plates)
{
    std::vector<qint32> tokens;
    for (const QString& text : texts)
        appendPieceTokens(hasher, kTextSearchTokenKind, text, tokens);
    for (const QString& plate : plates)
        appendPieceTokens(hasher, kPlateSearchTokenKind, plate, tokens);
    sortDistinctTokens(tokens);
    return tokens;
}

qint64 wholeTextToken(SearchTokenHasher& hasher, char high, char low, QStringView text)
{
    // Going through quint32 keeps a negative low token from being sign-extended over the high
    // half: -1 must fill the low 32 bits only.
    const quint64 value = (quint64(quint32(hasher.token(high, text))) << 32) | quint64(quint32(hasher.token(low, text)));
    return qint64(value);
}

void sortDistinctTokens(std::vector<qint32>& tokens)
{
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
}

std::optional<std::vector<qint32>> queryPieceTokens(SearchTokenHasher& hasher, char kind, QStringView form)
{
    // None differs from an empty list: it says that the form is too short to narrow the search,
    // and searchTokensJson turns it into null.
    if (form.size() < kSearchTokenPieceUnits)
        return std::nullopt;
    std::vector<qint32> tokens;
    appendPieceTokens(hasher, kind, form, tokens);
    sortDistinctTokens(tokens);
    return tokens;
}

Json searchTokensJson(const std::optional<std::vector<qint32>>& tokens)
{
    if (!tokens)
        return Json();
    Json out = Json::array();
    for (const qint32 token : *tokens)
        out.push_back(token);
    return out;
}

} // namespace quorvane
