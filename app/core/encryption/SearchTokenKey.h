#pragma once

// Keyed tokens of short pieces of text, so that the backend can leave out rows that cannot hold a
// searched text without learning the text. The token key is derived from the company content key
// (HMAC-SHA-256 of it under a fixed label) and never leaves the client; a token is the first four
// bytes of HMAC-SHA-256(token key, kind byte + the piece as UTF-16LE). Four bytes make tokens of
// different pieces collide now and then: a collision only lets a row through, the client decides.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

// The token key of a company content key. Throws std::invalid_argument for an empty key.
QByteArray deriveSearchTokenKey(QByteArrayView contentKey);

class EncryptionService;

// The token key of the key `service` holds, when it holds the key of `companyId`; none otherwise
// (no key, another company's, or a key change while it was read).
std::optional<QByteArray> companySearchTokenKey(const EncryptionService& service, const QString& companyId);

// Tokens under one token key. The key schedule is set up once; not thread-safe (one per thread).
class SearchTokenHasher {
public:
    // Throws std::invalid_argument for an empty key, std::runtime_error when OpenSSL fails.
    explicit SearchTokenHasher(QByteArrayView tokenKey);
    ~SearchTokenHasher();
    SearchTokenHasher(const SearchTokenHasher&) = delete;
    SearchTokenHasher& operator=(const SearchTokenHasher&) = delete;

    qint32 token(char kind, QStringView piece);

private:
    struct Contexts;
    std::unique_ptr<Contexts> m_contexts;
};

} // namespace quorvane
