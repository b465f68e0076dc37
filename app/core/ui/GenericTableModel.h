/*
 * Keeps a table's rows behind a list of source row indexes that says which rows are shown and in
 * what order. New rows, a new filter or a new sort each rebuild that list inside a model reset:
 * first the rows that pass the filter, then the sort over them. Views ask by shown row, which is
 * translated to a source row before the row data is read. Selection and highlight are held as row
 * ids, so they stay with their rows when the order changes. Ticking a check box only calls back to
 * the table, which answers by setting the selection.
 */
#pragma once

// The model under a GenericTable's view, shared by the table's own files.

#include "core/runtime/TextPair.h"
#include "core/ui/GenericTable.h"
#include "core/ui/PlainToolTip.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane {

// What a table shows before its first rows.
class EmptyGenericTableRows : public GenericTableRows {
public:
    int count() const override { return 0; }
    QString id(int) const override { return {}; }
    QString text(int, const QString&) const override { return {}; }
};

// Column 0 holds the selection check boxes; column i + 1 is the table's column i.
class GenericTableModel : public QAbstractTableModel {
public:
    // The columns are copied and do not change afterwards, so section numbers stay valid for the
    // model's whole life.
    GenericTableModel(const QList<GenericTableColumn>& columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns) {}

    void setRows(std::shared_ptr<const GenericTableRows> rows)
    {
        beginResetModel();
        // The pointer must not be null, as it is used without a check from here on.
        m_rows = std::move(rows);
        fillOrder();
        QSet<QString> kept;
        // Runs over all rows, not just the shown ones, so a row hidden by the filter stays
        // selected. A selection {a, b} with new rows b and c becomes {b}.
        for (int i = 0; i < m_rows->count(); ++i) {
            if (m_selected.contains(m_rows->id(i)))
                kept.insert(m_rows->id(i));
        }
        m_selected = kept;
        applySort();
        endResetModel();
    }
    void sortBy(std::optional<QString> column, bool ascending)
    {
        beginResetModel();
        m_sortColumn = std::move(column);
        m_ascending = ascending;
        // Rebuilt from source order before each sort, so equal rows do not depend on the sort
        // before, and a sort by no column brings the source order back.
        fillOrder();
        applySort();
        endResetModel();
    }
    // Rows for which `passes` is false are not shown; `filtered` columns show the filter mark.
    void setFilter(std::function<bool(int)> passes, QSet<QString> filtered)
    {
        beginResetModel();
        // The function gets a source row index, not a shown one. An empty function lets every row
        // through.
        m_passes = std::move(passes);
        m_filtered = std::move(filtered);
        fillOrder();
        applySort();
        endResetModel();
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    int totalCount() const { return m_rows->count(); }
    // The distinct texts of a column over every row, filtered or not, in text order.
    QStringList columnValues(const QString& column) const
    {
        QSet<QString> values;
        for (int i = 0; i < m_rows->count(); ++i)
            values.insert(m_rows->text(i, column));
        QStringList list(values.begin(), values.end());
        // Compares by character code, not by locale as applySort does, so "Zebra" comes before
        // "apple".
        std::sort(list.begin(), list.end());
        return list;
    }
    // Takes a source row, as sortKeyAt does, whereas idAt takes a shown row.
    QString textAt(int row, const QString& column) const { return m_rows->text(row, column); }
    QString sortKeyAt(int row, const QString& column) const
    {
        return m_rows->sortKey(row, column);
    }
    void setHighlight(std::optional<QString> id, QColor color)
    {
        m_highlightedId = std::move(id);
        m_highlightColor = std::move(color);
        // With no rows there is no valid index to report, so the signal is skipped.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    }
    void setFilterIcon(QIcon icon)
    {
        m_filterIcon = std::move(icon);
    }
    void setLanguage(Language language)
    {
        m_language = language;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    // A table has no child rows, hence 0 under a valid parent. The count covers the rows that pass
    // the filter; totalCount covers all of them.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_order.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()) + 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // With an order of {2, 0}, shown row 0 reads source row 2.
        const int row = m_order[std::size_t(index.row())];
        // The roles that concern a whole row are answered before the column is looked at, so they
        // work in the check box column too.
        if (role == GenericTable::rowIdRole)
            return m_rows->id(row);
        if (role == selectedRole)
            return m_selected.contains(m_rows->id(row));
        if (role == highlightedRole)
            return m_highlightedId && !m_highlightedId->isEmpty() && m_rows->id(row) == *m_highlightedId;
        if (role == rowBackgroundRole)
            return QVariant(m_rows->background(row));
        // Column 0 ends here whatever the role, which keeps column() - 1 below from becoming -1.
        if (index.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(m_selected.contains(m_rows->id(row)) ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role == Qt::BackgroundRole && m_highlightedId && !m_highlightedId->isEmpty() && m_rows->id(row) == *m_highlightedId)
            return m_highlightColor;
        const GenericTableColumn& column = m_columns[index.column() - 1];
        switch (role) {
        case Qt::DisplayRole:
            return m_rows->text(row, column.id);
        case Qt::ToolTipRole:
            return plainToolTip(m_rows->text(row, column.id));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
        case secondLineRole:
            return m_rows->secondLine(row, column.id);
        case Qt::ForegroundRole:
            // An invalid colour means the row has none of its own, and the empty answer leaves the
            // view's normal text colour.
            if (const QColor color = m_rows->textColor(row, column.id); color.isValid())
                return color;
            return {};
        default:
            return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        // The selection is not changed here: onCheck gets the shown row, and the tick appears once
        // setSelected is called.
        if (onCheck)
            onCheck(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Section 0 has no header text, and leaving early keeps section - 1 in range.
        if (orientation != Qt::Horizontal || section == 0)
            return {};
        if (role == Qt::DecorationRole && m_filtered.contains(m_columns[section - 1].id))
            return m_filterIcon;
        if (role != Qt::DisplayRole)
            return {};
        return m_columns[section - 1].label.pick(m_language);
    }

    QString idAt(int shownRow) const { return m_rows->id(m_order[std::size_t(shownRow)]); }
    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(QSet<QString> ids)
    {
        m_selected = std::move(ids);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole, selectedRole});
    }
    const std::optional<QString>& sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

    static constexpr int selectedRole = tableRowRoles::selected;
    static constexpr int highlightedRole = tableRowRoles::highlighted;
    static constexpr int rowBackgroundRole = tableRowRoles::background;
    static constexpr int secondLineRole = tableRowRoles::secondLine;

    // A row's check box was ticked or cleared (by its shown index); the table decides the selection.
    std::function<void(int shownRow, bool ticked)> onCheck;

private:
    void fillOrder()
    {
        m_order.clear();
        for (int i = 0; i < m_rows->count(); ++i) {
            // Indexes go in ascending, which is the source order that the stable sort falls back
            // on.
            if (!m_passes || m_passes(i))
                m_order.push_back(i);
        }
    }
    void applySort()
    {
        // Without a sort column the order stays as fillOrder left it.
        if (!m_sortColumn || m_rows->count() == 0)
            return;
        const QString column = *m_sortColumn;
        // Rows that can order this column compare themselves; the others are compared by their
        // sort keys as text.
        if (m_rows->ordersBy(column)) {
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                const int c = m_rows->compare(a, b, column);
                // Descending turns the comparison round instead of reversing the result, so rows
                // that compare equal keep their source order in both directions.
                return m_ascending ? c < 0 : c > 0;
            });
            return;
        }
        const auto key = [&](int row) { return m_rows->sortKey(row, column); };
        // Each key is fetched once, not at every comparison. The vector has a place for every
        // source row because it is indexed by source row, but only the rows that pass the filter
        // are filled in.
        std::vector<QString> keys(std::size_t(m_rows->count()));
        for (int i : m_order)
            keys[std::size_t(i)] = key(i);
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int c = QString::localeAwareCompare(keys[std::size_t(a)], keys[std::size_t(b)]);
            return m_ascending ? c < 0 : c > 0;
        });
    }

    QList<GenericTableColumn> m_columns;
    // Starts with an empty set of rows, so the model can be used before the first setRows without
    // a null check.
    std::shared_ptr<const GenericTableRows> m_rows = std::make_shared<EmptyGenericTableRows>();
    // Position is the shown row, value is the source row. It has to be rebuilt whenever the rows,
    // the filter or the sort change.
    std::vector<int> m_order;
    QSet<QString> m_selected;
    std::optional<QString> m_sortColumn;
    bool m_ascending = true;
    Language m_language = Language::english;
    std::function<bool(int)> m_passes;
    QSet<QString> m_filtered;
    QIcon m_filterIcon;
    std::optional<QString> m_highlightedId;
    QColor m_highlightColor;
};

} // namespace quorvane
