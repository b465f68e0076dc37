#pragma once

// Keyed tokens of short pieces of text, so that the backend can leave out rows that cannot hold a
// searched text without learning the text. The token key is derived from the company content key
// (HMAC-SHA-256 of it under a fixed label) and never leaves the client; a token is the first four
// bytes of HMAC-SHA-256(token key, kind byte + the piece as UTF-16LE). Four bytes make tokens of
// different pieces collide now and then: a collision only lets a row through, the client decides.

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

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

// The kinds of the pieces of a search's texts: a text as the search compares it, and a text as a
// plate (each search says which forms it compares).
inline constexpr char kTextSearchTokenKind = 't';
inline constexpr char kPlateSearchTokenKind = 'p';
// The length of a piece: a form shorter than this narrows nothing.
inline constexpr qsizetype kSearchTokenPieceUnits = 3;

// The tokens of every piece of `form`, appended to `out`.
void appendPieceTokens(SearchTokenHasher& hasher, char kind, QStringView form, std::vector<qint32>& out);
// The tokens of a row: the pieces of each of `texts` as texts and of each of `plates` as plates,
// sorted and distinct.
std::vector<qint32> textAndPlateTokens(SearchTokenHasher& hasher, const QStringList& texts, const QStringList& plates);
// A keyed 64-bit token of a whole text, made of the tokens of two kinds (`high`, `low`): tokens of
// different texts collide about once in 2^64, so a column's distinct tokens name its distinct texts.
qint64 wholeTextToken(SearchTokenHasher& hasher, char high, char low, QStringView text);
// Tokens sorted and each once, as they are stored and sent.
void sortDistinctTokens(std::vector<qint32>& tokens);
// Tokens as the backend's procedures take them: a list of numbers, or null for none (a form that
// narrows nothing).
Json searchTokensJson(const std::optional<std::vector<qint32>>& tokens);
// What a searched form asks of a row's tokens: its pieces' tokens, sorted and distinct; none when
// the form is shorter than a piece (it narrows nothing).
std::optional<std::vector<qint32>> queryPieceTokens(SearchTokenHasher& hasher, char kind, QStringView form);

} // namespace quorvane
