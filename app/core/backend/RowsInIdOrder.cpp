/*
 * Pages through a relation by key: each query asks for ids greater than the last one read, and the
 * pages are joined into one JSON array.
 */
#include "core/backend/RowsInIdOrder.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

QCoro::Task<Json> readRowsInIdOrder(std::function<RestQuery()> filtered, int pageSize, QString stalled,
    bool untilEmptyPage)
{
    Json rows = Json::array();
    std::optional<QString> after;
    for (;;) {
        // Built anew for each page, so that the id bound of one page does not carry over into the
        // next.
        RestQuery query = filtered();
        if (after)
            query.gt(u"id"_qs, *after);
        const Json page = co_await query.order(u"id"_qs).limit(pageSize).execute();
        if (!page.is_array() || page.empty())
            break;
        for (const Json& row : page)
            rows.push_back(row);
        if (!untilEmptyPage && page.size() < size_t(pageSize))
            break;
        const QString last = QString::fromStdString(page.back().value("id", std::string()));
        if (after && last <= *after)
            throw StateError(stalled);
        after = last;
    }
    co_return rows;
}

} // namespace quorvane
