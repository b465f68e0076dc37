#pragma once

// The filter and sort the invoice table applies to its rows on every change, and the distinct
// values a column filter offers. Filters are the table's stored ones: column id to the values a
// row must show; the sort is a column and a direction.

#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocumentCells.h"
#include "finance/editor/InvoiceLabels.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvane {

using ColumnFilters = QHash<QString, QSet<QString>>;

// The filter key of the work-order link, which is no column: "linked" or "unlinked".
inline constexpr char16_t workOrderLinkFilterKey[] = u"workOrderLink";

// The plates / categories sorted and joined with ", ".
QString invoiceVehiclesSortKey(const Invoice& row);
QString invoiceCategoriesSortKey(const Invoice& row);

// `rows` itself when there are no filters, else the rows that pass every non-empty entry, in
// order. An entry whose key is neither the work-order link, a date range, vehicles, categories nor
// one of `columns` is ignored: nothing can be read for it.
QList<Invoice> applyColumnFilters(const ColumnFilters& filters, const QList<InvoiceTableColumn>& columns,
    const QList<Invoice>& rows);

// The part of `filters` the backend narrows the documents by: the kinds, statuses, payment types,
// numbers, clients, plates, categories and amounts chosen, the work-order link, and the date
// ranges ({"from", "to"} days). A column with a value the backend does not store as it is (a status named by its
// label) is left to the rows' filter, as are the columns the backend cannot read.
Json backendColumnFilters(const ColumnFilters& filters);

// <0, 0, >0 for the sort (column, ascending). With columns, documentType, status and paymentType
// compare by their cell texts. Rows without the time of a createdAt or updatedAt sort last in
// both directions. Texts compare by code unit.
int compareInvoiceRows(const Invoice& a, const Invoice& b, const QString& column, bool ascending,
    const QList<InvoiceTableColumn>* columns = nullptr);
int compareInvoiceNumberThenId(const Invoice& a, const Invoice& b);
QList<Invoice> sortInvoiceRows(const QList<Invoice>& rows, bool ascending, const QString& column,
    const QList<InvoiceTableColumn>* columns = nullptr);

// A row list as the filter menus see it. Its generation names the list's content: a list built
// anew gets a new one, so values cached for an older list are never offered for a newer one, and
// a cache entry lives only as long as some holder of the list does.
class InvoiceRowList {
public:
    InvoiceRowList() = default;
    explicit InvoiceRowList(QList<Invoice> rows);
    const QList<Invoice>& rows() const { return m_data->rows; }
    std::uint64_t generation() const { return m_data->generation; }

private:
    friend QStringList distinctColumnValues(const QString&, const QString&, const InvoiceRowList&,
        const QList<InvoiceTableColumn>&);
    struct Data {
        QList<Invoice> rows;
        std::uint64_t generation = 0;
        QHash<QString, QStringList> distinctValues; // "<language tag>:<column>"
    };
    std::shared_ptr<Data> m_data = std::make_shared<Data>();
};

// The values of a column over the rows, in first-seen order: plates one by one for vehicles (the
// empty value and the cell text for a row without plate), categories likewise, the stored names
// of payment type and status, else the cell text. Computed once per list, language and column.
QStringList distinctColumnValues(const QString& languageTag, const QString& columnId, const InvoiceRowList& rows,
    const QList<InvoiceTableColumn>& columns);

// How the filter menu orders values: empty ones last, else by code unit.
bool filterValueComesFirst(const QString& a, const QString& b);

} // namespace quorvane
