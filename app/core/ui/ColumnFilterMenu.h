#pragma once

#include "core/util/ColumnFilterModel.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QKeyEvent;
class QLayout;
class QPropertyAnimation;
class QLineEdit;
class QListWidget;
class QPushButton;
class QLabel;
class QProgressBar;
class QStackedWidget;

namespace quorvane {

// The content of a data table's column popup: an optional sort section and a filter section that
// lists the column's values as check boxes under a search field, or shows the caller's own filter
// (date columns). The popup closes itself (closed) after apply, sort or cancel.
class ColumnFilterMenu : public QFrame {
    Q_OBJECT
public:
    struct Options {
        ColumnFilterModel::Config model;
        std::function<void(QSet<QString>)> onApply;
        std::function<void(bool ascending)> onSort;
        bool sortAscending = true;
        bool sortedByThisColumn = false;
        QString applyLabel;
        // Loads the column's distinct values; started once after the menu is shown.
        std::function<QCoro::Task<QStringList>()> optionsLoader;
        QWidget* customFilter = nullptr; // owned by the menu
        bool showSort = true;
    };

    explicit ColumnFilterMenu(Options options, QWidget* parent = nullptr);

    const ColumnFilterModel& model() const { return *m_model; }
    // Runs the options loader: the list shows loading, then the values or the error with Retry.
    QCoro::Task<> loadOptions();
    // The row of the value list the keyboard is on (-1: none).
    int highlightedRow() const;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    // The value list's keys: arrows, Home and End move the highlighted row, Space ticks it, Enter
    // applies it alone, Escape clears the ticks and Ctrl+A ticks every value with a label.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleListKey(QKeyEvent* event);
    void setHighlightedRow(int row);
    void refreshList();
    void refreshState();
    void apply();

    Options m_options;
    std::unique_ptr<ColumnFilterModel> m_model;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_started = false;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QProgressBar* m_loadingBar = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_errorView = nullptr;
    QPushButton* m_selectAll = nullptr;
    // The row of Select All and Clear All.
    QLayout* m_links = nullptr;
    QPushButton* m_apply = nullptr;
    QPropertyAnimation* m_scroll = nullptr;
    bool m_filling = false;
    // Whether the click that ends now ticked a value through its box.
};

} // namespace quorvane
