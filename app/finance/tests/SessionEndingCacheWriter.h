#pragma once

// A document cache writer whose session ends between the upload and the write, as a sign-out
// during a save does; `written` receives the reference it was asked to keep.

#include "documents/api/DocumentCache.h"
#include "finance/api/FinanceDocumentCache.h"

namespace quorvane::testing {

inline FinanceDocumentCacheWriter sessionEndingCacheWriter(DocumentCache& cache, QString& written)
{
    FinanceDocumentCacheWriter writer = financeDocumentCacheWriter(cache);
    writer.write = [&cache, &written, write = writer.write](const QString& reference, const QByteArray& bytes,
                       std::uint64_t generation, const QString& kind) {
        written = reference;
        cache.session().end();
        write(reference, bytes, generation, kind);
    };
    return writer;
}

} // namespace quorvane::testing
