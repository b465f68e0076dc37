#pragma once

#include "core/runtime/PreferenceStore.h"
#include "core/runtime/TextPair.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QTableView;

namespace quorvane {

class GenericTableModel;

struct GenericTableColumn {
    QString id;
    TextPair label;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The rows a table shows, by index: identity, the text of a cell, and the sort key of a cell
// (the text when none is given). A colour for a cell's text is optional.
struct GenericTableRows {
    int count = 0;
    std::function<QString(int row)> id;
    std::function<QString(int row, const QString& columnId)> text;
    std::function<QString(int row, const QString& columnId)> sortKey;
    std::function<QColor(int row, const QString& columnId)> textColor;
};

// The shared table of the desktop lists: a selection check box per row, resizable and hideable
// columns (widths under "<tableId>_column_widths", hidden columns under
// "<tableId>_column_visibility" in local preferences, starting from the given defaults), sorting
// by a header click (kept under "<tableId>_sort" when asked), a row menu with View, Edit and
// Delete, and "No items match the current filters" when no row is left.
class GenericTable : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString tableId;
        QList<GenericTableColumn> columns;
        QHash<QString, int> defaultColumnWidths;
        QSet<QString> defaultHiddenColumns;
        bool sortable = true;
        bool persistSort = false;
        PreferenceStoreFactory preferences;
    };

    explicit GenericTable(Options options, QWidget* parent = nullptr);
    ~GenericTable() override;

    void setRows(GenericTableRows rows);
    QSet<QString> selectedIds() const;
    void setSelectedIds(const QSet<QString>& ids);
    bool isColumnHidden(const QString& columnId) const;
    void setColumnHidden(const QString& columnId, bool hidden);
    // Sorts by the column (none: the given order).
    void sortBy(const std::optional<QString>& columnId, bool ascending = true);
    // The row ids in the order shown.
    QStringList shownIds() const;
    QTableView* view() const { return m_view; }

    // Reads the stored widths, hidden columns and sort; failures leave the defaults.
    QCoro::Task<void> loadSettings();

signals:
    void selectionChanged(const QSet<QString>& ids);
    void rowViewRequested(const QString& id);
    void rowEditRequested(const QString& id);
    void rowDeleteRequested(const QString& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showRowMenu(const QPoint& position);
    void showHeaderMenu(const QPoint& position);
    void storeSettings();
    void updateEmptyState();

    Options m_options;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
    std::unique_ptr<GenericTableModel> m_model;
    QSet<QString> m_hidden;
    bool m_loadingSettings = false;
};

} // namespace quorvane
