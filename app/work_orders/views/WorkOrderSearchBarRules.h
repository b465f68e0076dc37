#pragma once

// What the search and sort row above the work-order table shows: the labels of the sort options
// and invoice filters, how many search filters are active, and their removable chips.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QList>
#include <QString>

namespace quorvane {

QString tripSortOptionLabel(TripSortOption option, Language language);
QString tripInvoiceFilterLabel(TripInvoiceFilter filter, Language language);
// The eight orders the row's Sort menu offers, in menu order.
QList<TripSortOption> searchBarSortOptions();

// Invoice filter, search text, completed only, and a sort other than newest created first; the
// creation dates and the table's column filters are not counted.
int countActiveSearchFilters(const WorkOrderSearchFilters& filters);

struct WorkOrderSearchChip {
    enum class Kind { search, invoice, completed, sort };
    Kind kind;
    QString label;
};
// The chips of the active search filters in the row's order (empty when none is active).
QList<WorkOrderSearchChip> activeSearchChips(const WorkOrderSearchFilters& filters, Language language);

} // namespace quorvane
