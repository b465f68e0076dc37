#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane::backend {

struct Config;

// How deep and how large a JSON document from a client may be. Checked on the raw text before
// anything is built from it: a document nested tens of thousands deep would otherwise exhaust
// the stack of whatever walks it (copying, dumping, PostgreSQL's own parser), and a flat one of
// millions of tiny values costs some thirty times its size in memory.
struct JsonLimits
{
    int maxDepth = 512;
    qint64 maxElements = 200000; // containers and values, counted by their separators

    static JsonLimits of(const Config &config);
};

// Why text breaks the limits; empty when it keeps them (it may still be invalid JSON). A linear
// scan that allocates nothing.
QString jsonLimitError(QByteArrayView text, const JsonLimits &limits);

// The document, when text is JSON within the limits; otherwise none and *error says why.
std::optional<nlohmann::json> parseJsonWithin(QByteArrayView text, const JsonLimits &limits, QString *error = nullptr);

} // namespace quorvane::backend
