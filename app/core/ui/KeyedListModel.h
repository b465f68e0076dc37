#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <concepts>
#include <utility>

namespace quorvane {

// The base of the list models whose rows carry a key of their own (a record's id). A new list
// replaces the rows the way a view can follow without losing its place: the rows whose key is gone
// are removed, rows with a new key are inserted where they stand, and a kept row that differs
// reports its change. Only a new order of the kept rows (or a key twice) resets the model.
template<typename Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    const QList<Row>& rows() const { return m_rows; }
    const Row& at(int row) const { return m_rows.at(row); }
    // The row of `key`, or -1.
    int rowOfKey(const QString& key) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (keyOf(m_rows.at(i)) == key)
                return int(i);
        return -1;
    }

    void setRows(QList<Row> rows)
    {
        QSet<QString> newKeys;
        for (const Row& row : rows)
            newKeys.insert(keyOf(row));
        if (newKeys.size() != rows.size()) {
            reset(std::move(rows));
            return;
        }
        removeWhere([&](const Row& row) { return !newKeys.contains(keyOf(row)); });

        QHash<QString, int> kept;
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            kept.insert(keyOf(m_rows.at(i)), int(i));
        int expected = 0;
        for (const Row& row : rows) {
            const auto it = kept.constFind(keyOf(row));
            if (it == kept.constEnd())
                continue;
            if (*it != expected++) {
                reset(std::move(rows));
                return;
            }
        }

        int at = 0;
        for (qsizetype next = 0; next < rows.size();) {
            if (kept.contains(keyOf(rows.at(next)))) {
                if (!sameRow(m_rows.at(at), rows.at(next))) {
                    m_rows[at] = rows.at(next);
                    const QModelIndex changed = index(at);
                    emit dataChanged(changed, changed);
                }
                ++at;
                ++next;
                continue;
            }
            qsizetype end = next;
            while (end < rows.size() && !kept.contains(keyOf(rows.at(end))))
                ++end;
            beginInsertRows({}, at, at + int(end - next) - 1);
            for (qsizetype i = next; i < end; ++i)
                m_rows.insert(at++, rows.at(i));
            endInsertRows();
            next = end;
        }
    }

    // The row an index of a model of these rows stands for; none for another model's.
    static const Row* rowAt(const QModelIndex& index)
    {
        const auto* model = dynamic_cast<const KeyedListModel*>(index.model());
        return model && index.row() >= 0 && index.row() < model->rowCount() ? &model->at(index.row()) : nullptr;
    }

    bool isSelected(int row) const { return !m_selectedKey.isEmpty() && keyOf(m_rows.at(row)) == m_selectedKey; }

    // Takes the row of `key` out at once (a deletion the next list will confirm); false when
    // there is none.
    bool removeKey(const QString& key)
    {
        const int row = rowOfKey(key);
        if (row < 0)
            return false;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        return true;
    }

protected:
    virtual QString keyOf(const Row& row) const = 0;
    // Whether the view shows `a` and `b` alike; records compare by their own equality.
    virtual bool sameRow(const Row& a, const Row& b) const
    {
        if constexpr (std::equality_comparable<Row>)
            return a == b;
        else
            return false;
    }

    // Marks the row of `key` (empty: none) as the selected one, the mark staying with the key as
    // the rows change; the rows it leaves and reaches report `role`.
    void setSelectedKey(const QString& key, int role)
    {
        if (key == m_selectedKey)
            return;
        const QString before = std::exchange(m_selectedKey, key);
        rowsChanged([&](const Row& row) {
            const QString rowKey = keyOf(row);
            return (!before.isEmpty() && rowKey == before) || (!key.isEmpty() && rowKey == key);
        }, {role});
    }

    // Tells the views that `roles` (empty: all) of the rows `test` picks changed: a selection, a
    // value kept beside the rows.
    template<typename Test>
    void rowsChanged(Test test, const QList<int>& roles)
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (test(m_rows.at(i))) {
                const QModelIndex changed = index(int(i));
                emit dataChanged(changed, changed, roles);
            }
    }

private:
    void reset(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // Removes the rows `gone` picks, a run of neighbours at a time, from the end.
    template<typename Gone>
    void removeWhere(Gone gone)
    {
        for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
            if (!gone(m_rows.at(last)))
                continue;
            qsizetype first = last;
            while (first > 0 && gone(m_rows.at(first - 1)))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }
    }

    QList<Row> m_rows;
    QString m_selectedKey;
};

} // namespace quorvane
