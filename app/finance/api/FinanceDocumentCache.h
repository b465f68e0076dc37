#pragma once

// A freshly stored invoice or note PDF is kept in the account's local document cache, so that
// opening it right after the save reads no download. The cache session's generation is noted
// before the upload: when the session ended meanwhile (sign-out, company switch) the write fails
// with DocumentCacheSessionChanged and nothing is left on disk; any other cache failure is only
// logged and the stored PDF stands.

#include "documents/api/DocumentCache.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace quorvane {

struct FinanceDocumentCacheWriter {
    std::function<std::uint64_t()> generation;
    std::function<void(const QString& reference, const QByteArray& bytes, std::uint64_t generation, const QString& kind)> write;

    explicit operator bool() const { return generation && write; }
};

inline FinanceDocumentCacheWriter financeDocumentCacheWriter(DocumentCache& cache)
{
    DocumentCache* target = &cache;
    FinanceDocumentCacheWriter writer;
    writer.generation = [target] { return target->session().generation(); };
    writer.write = [target](const QString& reference, const QByteArray& bytes, std::uint64_t generation, const QString& kind) {
        target->tryWriteDocumentCache(reference, bytes, generation, kind);
    };
    return writer;
}

} // namespace quorvane
