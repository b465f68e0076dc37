#pragma once

// The pieces the compact fleet screen is put together from. Each shows what it is given and
// reports the user's actions through callbacks; selection and deletion are the screen's.

#include <QLabel>
#include <QWidget>
#include <functional>

namespace quorvane {

class ListCard;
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

} // namespace quorvane
