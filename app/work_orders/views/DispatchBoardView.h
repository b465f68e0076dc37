#pragma once

// What the dispatch board is drawn for: the window of days, the grouping of its rows, whether
// completed work orders show and the search text. The value lives as long as the application, so
// leaving the board and coming back keeps it; it is not stored across runs.

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QDate>
#include <QString>

namespace quorvane {

struct DispatchBoardView {
    // A Sofia calendar day.
    QDate firstDay;
    int days = 7;
    DispatchBoardGroupMode groupMode = DispatchBoardGroupMode::truck;
    bool showCompleted = false;
    QString search;

    friend bool operator==(const DispatchBoardView&, const DispatchBoardView&) = default;
};

// The last day of the view's window (firstDay plus days - 1 calendar days).
QDate dispatchWindowLastDay(const DispatchBoardView& view);

// The operations of the toolbar; each publishes a new value of dispatchBoardViewProvider.
class DispatchBoardViewController {
public:
    explicit DispatchBoardViewController(ProviderContainer& container) : m_container(container) {}

    const DispatchBoardView& view() const;
    void setSearch(const QString& text);
    void setFirstDay(QDate day);
    void goToToday();
    void nextPeriod();
    void previousPeriod();
    void setDays(int days);
    void setGroupMode(DispatchBoardGroupMode mode);
    void setShowCompleted(bool show);

private:
    void publish(DispatchBoardView view);

    ProviderContainer& m_container;
};

// Starts on the Sofia day of the container's clock, 7 days, trucks, completed hidden, no search.
extern const Provider<DispatchBoardView> dispatchBoardViewProvider;

} // namespace quorvane
