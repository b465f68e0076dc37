#pragma once

// The rules of the compact list's filter sheet, without its widgets: the pending copy of the
// list's filters it edits, the sort written as one key ("loadingDate_desc"), the date-range column
// values, the count in its title, and the labels of the sort directions.

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorvane {

struct WorkOrderPendingFilters {
    TripStatusFilter statusFilter = TripStatusFilter::all;
    TripInvoiceFilter invoiceFilter = TripInvoiceFilter::all;
    TripSortOption sortOption = TripSortOption::issueDateNewestFirst;
    std::optional<Instant> createdFrom;
    std::optional<Instant> createdTo;
    QList<std::pair<QString, QSet<QString>>> columnFilters;
    QString sortColumn;
    bool sortAscending = true;
    bool resetPressed = false;

    const QSet<QString>* filterOf(const QString& column) const;
    // A non-empty set becomes the column's filter (in its place, else last); an empty one removes it.
    void setFilter(const QString& column, QSet<QString> values);
};

// The sheet's copy of the list's filters, the date columns' stored ranges read as plain dates.
WorkOrderPendingFilters pendingWorkOrderFilters(const WorkOrderSearchFilters& search, const WorkOrderTableFilters& table);
// A "range:" value with each ISO time part (T, time, fraction, zone) removed; others unchanged.
QString withoutIsoTimes(const QString& value);

// The column sort when there is one ("<column>_asc"/"_desc"), else the sort option's key.
QString workOrderSortKey(TripSortOption sortOption, const QString& sortColumn, bool sortAscending);
// Sets the pending sort from a key: the created, modified, duration and status keys choose a sort
// option (leaving the direction flag alone), every other key a column sort with newest first.
void applyWorkOrderSortKey(WorkOrderPendingFilters& pending, const QString& key);
// Column filters with values, plus the invoice filter, plus one for any creation bound.
int countPendingFilters(const WorkOrderPendingFilters& pending);
// Everything back to the defaults, and remembered as reset.
void resetPendingFilters(WorkOrderPendingFilters& pending);

// The bounds of a date column's "range:<from>:<to>" value; both open when there is none or it
// does not read as exactly three parts.
std::pair<std::optional<QDate>, std::optional<QDate>> dateRangeFilterBounds(const QSet<QString>* values);
// The set holding one "range:" value; empty (the filter removed) when both bounds are open.
QSet<QString> dateRangeFilterValue(std::optional<QDate> from, std::optional<QDate> to);

// What a column's value popup offers: the column's loaded values (none while they load or after a
// failure) and the chosen ones, once each, in plain text order, narrowed to those that contain the
// trimmed search in any letter case. A value chosen earlier stays listed though no row has it now.
QStringList columnValueChoices(const QStringList& loaded, const QSet<QString>& chosen, const QString& search);
// "Any value" without values; else the first three joined by ", " and " +<rest>" from four on.
QString valueFilterSubtitle(const QStringList& values, Language language);

// "Earliest first"/"Latest first" for the date fields, "Low to high"/"High to low" for amounts and
// lengths, "A–Z"/"Z–A" otherwise.
QString workOrderSortDirectionLabel(const QString& field, bool ascending, Language language);

} // namespace quorvane
