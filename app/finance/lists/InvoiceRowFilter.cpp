/*
 * Narrows and orders invoice rows, and collects the distinct values a column offers. A filter pass
 * turns each non-empty entry into a PreparedEntry, so the day range is parsed and the column
 * looked up once, then tests the rows against the entries in order of cost. Sorting follows the
 * same idea: text and amount keys are taken once per row, positions are sorted through
 * compareRows, and the rows are copied out in that order. backendColumnFilters turns the same
 * filters into JSON and leaves out a column holding a value it does not recognise. Distinct values
 * are cached inside the row list they were read from.
 */
#include "finance/lists/InvoiceRowFilter.h"

#include "core/enums/EnumSupport.h"
#include "core/format/DateRangeFilterValue.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The result points into `columns`, so it is valid as long as that list is alive and unchanged.
// Null when no column has the id.
const InvoiceTableColumn* columnOf(const QList<InvoiceTableColumn>& columns, QStringView id)
{
    for (const InvoiceTableColumn& column : columns)
        if (column.id == id)
            return &column;
    return nullptr;
}

bool isDateKey(QStringView key) { return key == u"issueDate" || key == u"dueDate" || key == u"createdAt"; }

// Meant for the keys isDateKey accepts: another key would be read as createdAt, so the key must be
// tested first.
std::optional<Instant> dateOf(const Invoice& row, QStringView key)
{
    if (key == u"issueDate")
        return row.issueDate;
    if (key == u"dueDate")
        return row.dueDate;
    return row.createdAt;
}

// A set has no fixed order of iteration, so among several range values the smallest by text wins.
// The choice is then the same on each run, and the same for the rows' filter and the backend's.
std::optional<QString> firstRangeValue(const QSet<QString>& values)
{
    std::optional<QString> first;
    for (const QString& value : values)
        if (value.startsWith(QLatin1String(dateRangeFilterPrefix)) && (!first || value < *first))
            first = value;
    return first;
}

// Falls through to the payment type, so hasRawValue must hold for the key before this is called.
QString rawValue(const Invoice& row, QStringView key)
{
    if (key == u"documentType")
        return documentKindLabel(row);
    if (key == u"status")
        return enumName(row.status);
    return enumName(row.paymentType);
}

bool hasRawValue(QStringView key) { return key == u"documentType" || key == u"status" || key == u"paymentType"; }

bool anyIn(const QStringList& items, const QSet<QString>& values)
{
    return std::any_of(items.begin(), items.end(), [&](const QString& item) { return values.contains(item); });
}

// One filter entry with what it needs looked up once: the range's days, the column.
struct PreparedEntry {
    QString key;
    QSet<QString> values;
    // Points into the column list given to prepare, which the entry must not outlive. Null for a
    // key that is no column.
    const InvoiceTableColumn* column = nullptr;
    // Set when a date key has a range value; `from` and `to` then bound the day, and an empty one
    // leaves that side open.
    bool range = false;
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool matches(const Invoice& row) const
    {
        // Both ends are inclusive and days are Sofia days: an instant of 22:30 UTC on 31 January
        // is already 1 February there, so it fails a range ending on 31 January. A row without the
        // date fails even a range open at both ends.
        if (range) {
            const std::optional<Instant> date = dateOf(row, key);
            if (!date)
                return false;
            const QDate day = sofiaCalendarDay(*date);
            return !(from && day < *from) && !(to && day > *to);
        }
        if (key == workOrderLinkFilterKey)
            return values.contains(invoiceLinkedTripIds(row).isEmpty() ? u"unlinked"_s : u"linked"_s);
        // One plate of the row among the values is enough. The joined cell text is not compared,
        // since a row with two plates would then match neither of them.
        if (key == u"vehicles") {
            const QStringList plates = invoiceRowPlates(row);
            return plates.isEmpty() ? values.contains(QString()) : anyIn(plates, values);
        }
        if (key == u"categoryTypes") {
            const QStringList categories = invoiceRowCategories(row);
            return categories.isEmpty() ? values.contains(QString()) : anyIn(categories, values);
        }
        if (!column)
            return true;
        // The values may be texts as the cell shows them or the stored names distinctColumnValues
        // offers for status and payment type, so both are tried.
        if (values.contains(column->cellText(row)))
            return true;
        return hasRawValue(key) && values.contains(rawValue(row, key));
    }
};

PreparedEntry prepare(const QString& key, const QSet<QString>& values, const QList<InvoiceTableColumn>& columns)
{
    PreparedEntry entry{key, values, columnOf(columns, key)};
    // A date key without a range value keeps `range` false and is matched by its cell text like a
    // plain column.
    if (isDateKey(key)) {
        if (const auto value = firstRangeValue(values)) {
            entry.range = true;
            std::tie(entry.from, entry.to) = parseDateRangeFilterValue(*value);
        }
    }
    return entry;
}

// QString::compare promises the sign of its result, not its size; cut to -1, 0 or 1 it can be
// multiplied by the direction.
int sign(int value) { return (value > 0) - (value < 0); }
// order(2, 5) is 0 - 1 = -1 and order(5, 2) is 1 - 0 = 1. T needs no operator but <.
template<typename T>
int order(const T& a, const T& b) { return (b < a) - (a < b); }

int compareText(const QString& a, const QString& b) { return sign(QString::compare(a, b, Qt::CaseSensitive)); }

int kindIndex(const Invoice& row) { return int(documentKind(row)); }
double grossOf(const Invoice& row) { return row.totalAmountOverride ? *row.totalAmountOverride : row.totalAmount(); }

// The texts a column compares by, computed once per row by the sort and on the spot by a single
// comparison.
bool comparesByText(QStringView column, bool withColumns)
{
    // Without columns there are no cell texts, so kind, status and payment type are left to the
    // enum order in compareRows.
    return column == u"vehicles" || column == u"categoryTypes"
        || (withColumns && (column == u"documentType" || column == u"status" || column == u"paymentType"));
}

QString sortText(const Invoice& row, QStringView column, const InvoiceTableColumn* definition)
{
    if (column == u"vehicles")
        return invoiceVehiclesSortKey(row);
    if (column == u"categoryTypes")
        return invoiceCategoriesSortKey(row);
    // A column without definition gives each row the same empty key, and the order then falls to
    // the invoice number.
    return definition ? definition->cellText(row) : QString();
}

// Both times must be present; for createdAt and updatedAt compareRows settles a missing one before
// the call.
int compareTime(const std::optional<Instant>& a, const std::optional<Instant>& b)
{
    return order(a->microsSinceEpoch(), b->microsSinceEpoch());
}

// The comparison without the direction, and whether the direction applies to it.
bool comparesByNumber(QStringView column) { return column == u"subtotal" || column == u"vat" || column == u"total"; }

double sortNumber(const Invoice& row, QStringView column)
{
    if (column == u"subtotal")
        return row.subtotal();
    if (column == u"vat")
        return row.taxAmount();
    return grossOf(row);
}

// The precomputed keys come in pairs: textB is read whenever textA is given, and numberB whenever
// numberA is. Without them the keys are worked out from the rows.
int compareRows(const Invoice& a, const Invoice& b, const QString& column, int dir, const InvoiceTableColumn* definition,
    bool withColumns, const QString* textA, const QString* textB, const double* numberA = nullptr,
    const double* numberB = nullptr)
{
    if (column == u"createdAt" || column == u"updatedAt") {
        const bool created = column == u"createdAt";
        const auto& ta = created ? a.createdAt : a.updatedAt;
        const auto& tb = created ? b.createdAt : b.updatedAt;
        // Returned without `dir`, which is what keeps the rows lacking the time last when the
        // direction turns.
        if (ta.has_value() != tb.has_value())
            return ta ? -1 : 1;
        if (ta && ta->microsSinceEpoch() != tb->microsSinceEpoch())
            return compareTime(ta, tb) * dir;
        // Here the times are equal or both missing. createdAt falls back to the id, or to the
        // number for a row without one; updatedAt to the number, then the id.
        if (created)
            return compareText(a.id.value_or(a.invoiceNumber), b.id.value_or(b.invoiceNumber)) * dir;
        return compareInvoiceNumberThenId(a, b) * dir;
    }
    int base = 0;
    if (comparesByText(column, withColumns)) {
        base = textA ? compareText(*textA, *textB) : compareText(sortText(a, column, definition), sortText(b, column, definition));
    } else if (column == u"documentType") {
        base = order(kindIndex(a), kindIndex(b));
    } else if (column == u"clientName") {
        base = compareText(a.clientName, b.clientName);
    } else if (column == u"issueDate") {
        base = compareTime(a.issueDate, b.issueDate);
    } else if (column == u"dueDate") {
        base = compareTime(a.dueDate, b.dueDate);
    } else if (column == u"status") {
        base = order(int(a.status), int(b.status));
    } else if (column == u"paymentType") {
        base = order(int(a.paymentType), int(b.paymentType));
    } else if (comparesByNumber(column)) {
        base = numberA ? order(*numberA, *numberB) : order(sortNumber(a, column), sortNumber(b, column));
    } else {
        // Takes invoiceNumber itself and also any column id not named above.
        base = compareText(a.invoiceNumber, b.invoiceNumber);
    }
    // The tie-break follows the direction too: two rows with total 100 and numbers "A1" and "A2"
    // give base -1, which descending turns into 1, so "A2" comes first.
    if (base == 0)
        base = compareInvoiceNumberThenId(a, b);
    return base * dir;
}

// Starts at 1, as 0 is the generation of a default-built empty list. Atomic, so lists built on
// different threads still get different numbers.
std::atomic<std::uint64_t> nextRowListGeneration{1};

} // namespace

QString invoiceVehiclesSortKey(const Invoice& row)
{
    // Sorted first, so that two rows with the same plates in a different order get equal keys.
    QStringList plates = invoiceRowPlates(row);
    std::sort(plates.begin(), plates.end());
    return plates.join(u", "_s);
}

QString invoiceCategoriesSortKey(const Invoice& row)
{
    QStringList categories = invoiceRowCategories(row);
    std::sort(categories.begin(), categories.end());
    return categories.join(u", "_s);
}

Json backendColumnFilters(const ColumnFilters& filters)
{
    Json out = Json::object();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        const QString& key = it.key();
        if (it.value().isEmpty())
            continue;
        // A date key is sent as a range or left out. A bound that is not set becomes null: from 1
        // March 2024 with an open end gives {"from": "2024-03-01", "to": null}.
        if (isDateKey(key)) {
            const std::optional<QString> value = firstRangeValue(it.value());
            if (!value)
                continue;
            const auto [from, to] = parseDateRangeFilterValue(*value);
            Json range = Json::object();
            range["from"] = from ? Json(from->toString(Qt::ISODate).toStdString()) : Json();
            range["to"] = to ? Json(to->toString(Qt::ISODate).toStdString()) : Json();
            out[key.toStdString()] = std::move(range);
            continue;
        }
        // One unrecognised value holds back its whole column: sending the others alone would make
        // the backend drop rows that the missing value is meant to keep.
        const auto stored = [&](const QString& value) {
            if (key == u"status")
                return enumFromName<InvoiceStatus>(value).has_value();
            if (key == u"paymentType")
                return enumFromName<PaymentType>(value).has_value();
            if (key == u"documentType")
                return value == u"Invoice" || value == u"Debit Note" || value == u"Credit Note";
            if (key == workOrderLinkFilterKey)
                return value == u"linked" || value == u"unlinked";
            return key == u"invoiceNumber" || key == u"clientName" || key == u"vehicles" || key == u"categoryTypes"
                || key == u"total" || key == u"subtotal" || key == u"vat";
        };
        if (!std::all_of(it.value().cbegin(), it.value().cend(), stored))
            continue;
        // Sorted because the set's order is not fixed; equal filters then give equal JSON.
        QStringList values(it.value().cbegin(), it.value().cend());
        values.sort();
        Json list = Json::array();
        for (const QString& value : values)
            list.push_back(value.toStdString());
        out[key.toStdString()] = std::move(list);
    }
    return out;
}

QList<Invoice> applyColumnFilters(const ColumnFilters& filters, const QList<InvoiceTableColumn>& columns,
    const QList<Invoice>& rows)
{
    if (filters.isEmpty())
        return rows;
    // Every entry must pass, so the order they are tried in changes nothing but the time: the
    // cheap ones first, the plates (a scan of every line's texts) last, each entry read once.
    struct Entry {
        ColumnFilters filter;
        int cost;
    };
    std::vector<Entry> entries;
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        // Filters on vehicles, status and dueDate get the costs 3, 1 and 0, so they are tried as
        // dueDate, status, vehicles.
        const int cost = it.key() == u"vehicles" ? 3 : it.key() == u"categoryTypes" ? 2 : isDateKey(it.key()) ? 0 : 1;
        entries.push_back({ColumnFilters{{it.key(), it.value()}}, cost});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.cost < b.cost; });
    std::vector<PreparedEntry> prepared;
    // Each `filter` holds exactly one key, so its first element is the whole entry.
    for (const Entry& entry : entries)
        prepared.push_back(prepare(entry.filter.constBegin().key(), entry.filter.constBegin().value(), columns));
    QList<Invoice> kept;
    for (const Invoice& row : rows) {
        // all_of stops at the first entry that fails, which is what makes the cost order pay. If
        // every entry was empty, no test remains and each row is kept.
        const bool passes = std::all_of(prepared.begin(), prepared.end(), [&](const PreparedEntry& e) { return e.matches(row); });
        if (passes)
            kept.append(row);
    }
    return kept;
}

// Numbers compare as text, so "10" comes before "9". A missing id counts as empty and goes before
// a non-empty one.
int compareInvoiceNumberThenId(const Invoice& a, const Invoice& b)
{
    const int byNumber = compareText(a.invoiceNumber, b.invoiceNumber);
    return byNumber != 0 ? byNumber : compareText(a.id.value_or(QString()), b.id.value_or(QString()));
}

int compareInvoiceRows(const Invoice& a, const Invoice& b, const QString& column, bool ascending,
    const QList<InvoiceTableColumn>* columns)
{
    const InvoiceTableColumn* definition = columns ? columnOf(*columns, column) : nullptr;
    return compareRows(a, b, column, ascending ? 1 : -1, definition, columns != nullptr, nullptr, nullptr);
}

QList<Invoice> sortInvoiceRows(const QList<Invoice>& rows, bool ascending, const QString& column,
    const QList<InvoiceTableColumn>* columns)
{
    const InvoiceTableColumn* definition = columns ? columnOf(*columns, column) : nullptr;
    const bool withColumns = columns != nullptr;
    const bool byText = comparesByText(column, withColumns);
    // Plates and cell texts cost a scan of the lines: each row's is taken once, not per comparison.
    QStringList texts;
    if (byText) {
        texts.reserve(rows.size());
        for (const Invoice& row : rows)
            texts.append(sortText(row, column, definition));
    }
    const bool byNumber = comparesByNumber(column);
    std::vector<double> numbers;
    if (byNumber)
        for (const Invoice& row : rows)
            numbers.push_back(sortNumber(row, column));
    // Positions are sorted, not rows, because texts and numbers are indexed by a row's place in
    // `rows`; moving the rows would part them from their keys.
    std::vector<qsizetype> index(rows.size());
    std::iota(index.begin(), index.end(), 0);
    const int dir = ascending ? 1 : -1;
    std::stable_sort(index.begin(), index.end(), [&](qsizetype x, qsizetype y) {
        const QString* tx = byText ? &texts[x] : nullptr;
        const QString* ty = byText ? &texts[y] : nullptr;
        const double* nx = byNumber ? &numbers[x] : nullptr;
        const double* ny = byNumber ? &numbers[y] : nullptr;
        return compareRows(rows[x], rows[y], column, dir, definition, withColumns, tx, ty, nx, ny) < 0;
    });
    QList<Invoice> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : index)
        sorted.append(rows[i]);
    return sorted;
}

// Copies of the list share m_data, and with it the generation and the cached values.
InvoiceRowList::InvoiceRowList(QList<Invoice> rows)
{
    m_data->rows = std::move(rows);
    m_data->generation = nextRowListGeneration++;
}

QStringList distinctColumnValues(const QString& languageTag, const QString& columnId, const InvoiceRowList& list,
    const QList<InvoiceTableColumn>& columns)
{
    // `columns` is not part of the key: later calls for the same list, language and column get the
    // values of the first, so the columns passed must belong to the language tag.
    const QString key = languageTag + u':' + columnId;
    // The list is const, but its data sits behind a shared pointer, so the cache can be filled
    // here. It is a plain hash, so copies of one list must not be asked from several threads at
    // once.
    auto& cache = list.m_data->distinctValues;
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QStringList values;
    // `seen` answers whether a value is known, while `values` keeps the first-seen order that a
    // set would lose.
    QSet<QString> seen;
    const auto add = [&](const QString& value) {
        if (!seen.contains(value)) {
            seen.insert(value);
            values.append(value);
        }
    };
    const InvoiceTableColumn* column = columnOf(columns, columnId);
    const auto cellText = [&](const Invoice& row) { return column ? column->cellText(row) : QString(); };
    for (const Invoice& row : list.rows()) {
        if (columnId == u"vehicles" || columnId == u"categoryTypes") {
            const QStringList items = columnId == u"vehicles" ? invoiceRowPlates(row) : invoiceRowCategories(row);
            if (items.isEmpty()) {
                add(QString());
                add(cellText(row));
            }
            for (const QString& item : items)
                add(item);
        } else if (columnId == u"paymentType") {
            // The stored name does not change with the language, and backendColumnFilters can pass
            // it on as it is.
            add(enumName(row.paymentType));
        } else if (columnId == u"status") {
            add(enumName(row.status));
        } else {
            add(cellText(row));
        }
    }
    cache.insert(key, values);
    return values;
}

bool filterValueComesFirst(const QString& a, const QString& b)
{
    // Exactly one is empty here, and the one with text goes first. Two empty values reach the
    // comparison below and give false both ways, as a sort requires.
    if (a.isEmpty() != b.isEmpty())
        return b.isEmpty();
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace quorvane
