#pragma once

#include "domain/ui/ThemedPushButton.h"

#include <QPointer>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class DashboardFiltersNotifier;
struct DashboardFilters;

// The active filter groups: a truck selection, a date range, a customer selection (0 to 3).
int activeFilterCount(const DashboardFilters& filters);

// "Filters" with a badge of the active groups; opens the filters sheet. Screens place it above
// their content.
class DashboardFiltersButton : public ThemedPushButton {
    Q_OBJECT
public:
    // Builds the truck selection of the sheet, given the selected ids and what to call with a
    // confirmed new selection; none: the sheet has no truck field.
    using TruckFieldFactory = std::function<QWidget*(const QSet<QString>& selected,
                                                     std::function<void(QSet<QString>)> onConfirmed)>;

    explicit DashboardFiltersButton(DashboardFiltersNotifier& filters, TruckFieldFactory truckField = {},
                                    QWidget* parent = nullptr);

    int badgeCount() const { return m_count; }
    void openSheet();

protected:
    void paintEvent(QPaintEvent* event) override;
    void refresh() override;

private:
    QPointer<DashboardFiltersNotifier> m_filters;
    TruckFieldFactory m_truckField;
    int m_count = 0;
};

// Opens the filters sheet over the window of `over` and completes when it is closed. The filters
// are stored as the user changes them; Apply only closes the sheet, Clear all clears and closes.
QCoro::Task<> openDashboardFiltersSheet(QWidget* over, DashboardFiltersNotifier& filters,
                                        DashboardFiltersButton::TruckFieldFactory truckField = {});

} // namespace quorvane
