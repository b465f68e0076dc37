#pragma once

// The compact fleet list's selection bar and its active-filter bar.

#include <QLabel>
#include <QWidget>
#include <functional>

class QPushButton;
class QToolButton;

namespace quorvane {

struct FleetFilters;

// Stands in for the search field while vehicles are selected: close, "n selected", Select All
// (disabled once everything shown is selected) and Delete.
class CompactFleetSelectionBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onClose;
        std::function<void()> onSelectAll;
        std::function<void()> onDelete;
    };
    explicit CompactFleetSelectionBar(Actions actions, QWidget* parent = nullptr);
    void setCounts(int selected, int total);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_count = nullptr;
    QPushButton* m_selectAll = nullptr;
    QToolButton* m_delete = nullptr;
    int m_selected = 0;
};

// The filter groups in force as removable chips in a fixed order, then "Clear All". Removing a
// chip hands on the filters with only that group reset.
class FleetActiveFilterBar : public QWidget {
    Q_OBJECT
public:
    FleetActiveFilterBar(std::function<void(const FleetFilters&)> onChanged, std::function<void()> onClearAll,
        QWidget* parent = nullptr);
    void setFilters(const FleetFilters& filters);

private:
    std::function<void(const FleetFilters&)> m_onChanged;
    std::function<void()> m_onClearAll;
};

} // namespace quorvane
