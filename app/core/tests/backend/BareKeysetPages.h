#pragma once

// The benchmarks' bare side of a repository's paged read: a table's rows over the REST client in
// keyset pages by id (each page the rows after the last id of the page before), neither decrypted
// nor turned into records unless the page's handler does it.

#include "core/backend/RestQuery.h"
#include "core/runtime/Json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvane::testing {

struct BareKeysetRead {
    // A page's query with its columns and filters; the cursor, the order and the limit are added.
    std::function<RestQuery()> query;
    int pageSize = 500;
    // Each page as it comes, when set.
    std::function<void(Json&)> onPage = {};
    // The read ends at an empty page and, when set, at one shorter than `pageSize` too.
    bool endAtShortPage = false;
};

// The rows read.
inline QCoro::Task<qsizetype> bareKeysetPages(BareKeysetRead read)
{
    qsizetype count = 0;
    std::optional<QString> last;
    for (;;) {
        RestQuery query = read.query();
        if (last)
            query.gt(QStringLiteral("id"), *last);
        query.order(QStringLiteral("id")).limit(read.pageSize);
        Json rows = co_await query.execute();
        if (!rows.is_array() || rows.empty())
            co_return count;
        count += qsizetype(rows.size());
        last = QString::fromStdString(rows.back()["id"].get<std::string>());
        if (read.onPage)
            read.onPage(rows);
        if (read.endAtShortPage && qsizetype(rows.size()) < read.pageSize)
            co_return count;
    }
}

} // namespace quorvane::testing
