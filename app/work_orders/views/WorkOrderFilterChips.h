#pragma once

// What the narrow list says about its filters: the chips of the active search and column filters
// with the sort in force, their labels, and whether any filter narrows the list at all.

#include "core/runtime/TextPair.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

// "Earliest first"/"Latest first" for the dates, "Low to high"/"High to low" for amounts, else "A–Z"/"Z–A".
QString sortDirectionLabel(const QString& column, bool ascending, Language language);
// The sort in force as one key: the table's header sort ("price_desc") or the search's option.
QString workOrderSortKey(const WorkOrderSearchFilters& search, const WorkOrderTableFilters& table);
QString workOrderSortLabel(const QString& sortKey, Language language);
// Both bounds in the short date form, "…" for a missing one, joined by " – ".
QString dateRangeLabel(const std::optional<QDate>& from, const std::optional<QDate>& to, Language language);
QString columnFilterValueSummary(const QString& column, const QSet<QString>& values, Language language);

// Search text, invoice filter, created dates or "completed only"; driver, truck and amount ranges
// do not count.
bool hasActiveSearchFilters(const WorkOrderSearchFilters& search);
bool hasActiveWorkOrderFilters(const WorkOrderListQuery& query);

struct WorkOrderFilterChip {
    enum class Kind { invoice, createdDate, column, sort };
    Kind kind;
    // The filtered column of a column chip.
    QString column;
    QString label;
};

// In the order the bar shows them: invoice, created dates, each non-empty column filter, the sort
// when it is not the plain newest first.
QList<WorkOrderFilterChip> workOrderFilterChips(const WorkOrderSearchFilters& search, const WorkOrderTableFilters& table,
                                                Language language);

// The narrow list pages on by itself once fewer than this many pixels remain below the view.
inline constexpr int kAutoLoadMoreDistance = 280;
bool shouldLoadMoreOnScroll(int maximum, int value, bool hasMore, bool isLoadingMore);

} // namespace quorvane
