#pragma once

// What the work-order table shows: the search part (text, invoice filter, created-date range,
// sort, completed only), the table part (column filters and a header sort) and the page. Its JSON
// text is its identity: the list caches key their entries by it.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

#include <optional>

namespace quorvane {

struct ListPagination {
    QUORVANE_RECORD(ListPagination,
        (int) offset,
        // 0: every matching row (totals, filter options, client-side evaluation).
        ((int) limit, 50))

    // The same offset with another limit (load more adds 50).
    ListPagination withLimit(int newLimit) const { return ListPagination{offset, newLimit}; }
};

// Written with the keys as declared, the accepted texts of each column sorted.
struct WorkOrderTableFilters {
    QUORVANE_RECORD(WorkOrderTableFilters,
        // Column id -> accepted cell texts, in the order the columns were filtered. The date
        // columns may hold one "range:<from>:<to>" value instead (yyyy-MM-dd, either end empty).
        (QList<std::pair<QString, QSet<QString>>>) columnFilters,
        (QString) sortColumn,
        ((bool) sortAscending, true))

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;

    const QSet<QString>* filterOf(const QString& column) const;
    // A copy where every given field replaces its own; a missing one keeps it (it cannot clear it).
    WorkOrderTableFilters copyWith(std::optional<QList<std::pair<QString, QSet<QString>>>> newColumnFilters = {},
                                   std::optional<QString> newSortColumn = {},
                                   std::optional<bool> newSortAscending = {}) const;
};

// Written with the keys as declared, the enumerations by name, the instants in the zone they are
// held in: the text trimmed and followed by the status filter ("all"), the invoice filter followed
// by the filters this search never sets (driver, truck, revenue, distance and duration: null).
struct WorkOrderSearchFilters {
    QUORVANE_RECORD(WorkOrderSearchFilters,
        (QString) searchQuery,
        ((TripInvoiceFilter) invoiceFilter, TripInvoiceFilter::all),
        (std::optional<Instant>) dateFrom,
        (std::optional<Instant>) dateTo,
        ((TripSortOption) sortOption, TripSortOption::issueDateNewestFirst),
        (bool) showOnlyCompleted)

    struct TextAndStatusForm;
    struct InvoiceAndUnsetFiltersForm;
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr records::JsonRules jsonRules{.instantsAsHeld = true};
    template <typename Self = WorkOrderSearchFilters>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_INTO_ROW(searchQuery, TextAndStatusForm),
            QUORVANE_JSON_INTO_ROW(invoiceFilter, InvoiceAndUnsetFiltersForm),
            QUORVANE_JSON_FORM(sortOption, records::EnumNameForm)};
    }
};

struct WorkOrderListQuery {
    QUORVANE_RECORD(WorkOrderListQuery,
        (WorkOrderSearchFilters) search,
        (WorkOrderTableFilters) table,
        (ListPagination) pagination)

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    // Two queries are one when their JSON texts are (the providers of a page are keyed by it).
    static QString equalityKey(const WorkOrderListQuery& query) { return query.jsonText(); }

    QString jsonText() const;

    // The column the backend sorts by (every sort the table offers has one; the cells kept
    // encrypted are sorted by an order of their tokens sent beside the query).
    std::optional<QString> backendSortColumn() const;
    bool backendSortAscending() const;
    // The plate keys of the "truck" filter: empty without one, none when a value has no key.
    std::optional<QStringList> truckPlateKeys() const;
    // Whether the backend can filter, sort and page this query itself.
    bool canUseServerPaging() const;
    // Whether a column filter needs the list procedure's cell filters (two or more statuses, the
    // number, progress, distance, route, parties, trailer or prices), or the sort one that only
    // its newest version has (the status priority, progress, route and the cells kept encrypted).
    bool needsListCellFilters() const;
    // The backend's sort column when it sorts by an order of cell tokens the caller sends (the
    // parties, trailer, prices and revenue); none for the others.
    std::optional<QString> tokenSortColumn() const;
    // Whether a column filter is one the list procedure compares by the tokens of its cell texts.
    bool hasTokenCellFilters() const;
    // The search part alone, every row: what the column filter options depend on.
    WorkOrderListQuery withoutTableAndPaging() const;
    // Every matching row: pagination {0, 0}.
    WorkOrderListQuery unpaged() const;
    // What the totals depend on: newest first, the column filters without a header sort, every row.
    // Queries that differ only in sort or page share their totals.
    WorkOrderListQuery forTotals() const;
};

inline const QStringList kWorkOrderTableColumns{u"tripNumber"_qs, u"status"_qs, u"customer"_qs, u"supplier"_qs,
    u"truck"_qs, u"trailer"_qs, u"route"_qs, u"loadingDate"_qs, u"deliveryDate"_qs, u"progress"_qs, u"distance"_qs,
    u"price"_qs, u"carrierPrice"_qs};

WorkOrderListQuery initialWorkOrderListQuery();
// The columns whose filters the list procedures compare with the cell text a row shows.
bool isListProcedureCellFilter(const QString& column);
// The columns among those whose cells are stored encrypted or worked out of encrypted columns:
// the customer, supplier, trailer, price and carrier price, compared by keyed tokens of the texts.
bool isListProcedureTokenFilter(const QString& column);
// [from, to] of a date column's filter as the table applies it: its first "range:" value in sorted
// order, times of day left out (yyyy-MM-dd texts, none for an open end); none when it holds no
// range with a readable end.
std::optional<std::pair<std::optional<QString>, std::optional<QString>>> dateRangeFilterBounds(const QSet<QString>& values);
bool sameWorkOrderTableFilters(const WorkOrderTableFilters& a, const WorkOrderTableFilters& b);
QString columnFilterOptionsKey(const WorkOrderListQuery& query);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::ListPagination)
QUORVANE_RECORD_JSON_EXTERN(quorvane::WorkOrderTableFilters)
QUORVANE_RECORD_JSON_EXTERN(quorvane::WorkOrderSearchFilters)
QUORVANE_RECORD_JSON_EXTERN(quorvane::WorkOrderListQuery)
