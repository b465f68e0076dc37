#pragma once

// The pieces the compact fleet screen is put together from. Each shows what it is given and
// reports the user's actions through callbacks; selection and deletion are the screen's.

#include <QLabel>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

namespace quorvane {

class ListCard;
struct FleetFilters;
struct TruckViewModel;

// The warning icon and count of a row: red when any warning is an alert, orange otherwise.
class FleetWarningBadge : public QLabel {
    Q_OBJECT
public:
    FleetWarningBadge(int count, bool hasAlert, QWidget* parent = nullptr);
};

// One vehicle as a record card (accent bar, vehicle icon, plate, make and model, mileage and year,
// worker, warnings, then a chevron or the selection mark) that can be swiped away. In selection
// mode it has no delete action, so it cannot be swiped.
class CompactFleetVehicleRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onDelete; // after the row's own confirmation; none while selecting
        std::function<void()> onLongPress;
        std::function<void()> onTap;
        bool selected = false;
        bool selectionMode = false;
    };
    CompactFleetVehicleRow(const TruckViewModel& model, Options options, QWidget* parent = nullptr);

    ListCard* card() const { return m_card; }

private:
    ListCard* m_card = nullptr;
};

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

// The company has no vehicle at all: a way to add the first.
class FleetEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit FleetEmptyState(std::function<void()> onAdd, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace quorvane
