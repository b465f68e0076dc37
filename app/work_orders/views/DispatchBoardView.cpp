/*
 * Changes the board's view by copying the current value, altering one field and setting the whole
 * value back into the provider. The controller keeps no view of its own, so controllers on the
 * same container work on the same one.
 */
#include "work_orders/views/DispatchBoardView.h"

#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"

namespace quorvane {

QDate dispatchWindowLastDay(const DispatchBoardView& view)
{
    // The first day counts as part of the window: 7 days from the 3rd end on the 9th.
    return view.firstDay.addDays(view.days - 1);
}

const DispatchBoardView& DispatchBoardViewController::view() const
{
    return m_container.read(dispatchBoardViewProvider);
}

void DispatchBoardViewController::publish(DispatchBoardView view)
{
    m_container.set(dispatchBoardViewProvider, std::move(view));
}

void DispatchBoardViewController::setSearch(const QString& text)
{
    DispatchBoardView next = view();
    next.search = text;
    publish(std::move(next));
}

void DispatchBoardViewController::setFirstDay(QDate day)
{
    DispatchBoardView next = view();
    next.firstDay = day;
    publish(std::move(next));
}

void DispatchBoardViewController::goToToday()
{
    // Takes today from the same clock as the provider's starting value, and leaves the window's
    // length and the other choices alone.
    setFirstDay(sofiaCalendarDay(m_container.clock().now()));
}

void DispatchBoardViewController::nextPeriod()
{
    const DispatchBoardView& current = view();
    // Steps by the window's own length, so neighbouring windows neither overlap nor leave a gap:
    // after 7 days from the 3rd, the next window starts on the 10th.
    setFirstDay(current.firstDay.addDays(current.days));
}

void DispatchBoardViewController::previousPeriod()
{
    const DispatchBoardView& current = view();
    setFirstDay(current.firstDay.addDays(-current.days));
}

void DispatchBoardViewController::setDays(int days)
{
    DispatchBoardView next = view();
    next.days = days;
    publish(std::move(next));
}

void DispatchBoardViewController::setGroupMode(DispatchBoardGroupMode mode)
{
    DispatchBoardView next = view();
    next.groupMode = mode;
    publish(std::move(next));
}

void DispatchBoardViewController::setShowCompleted(bool show)
{
    DispatchBoardView next = view();
    next.showCompleted = show;
    publish(std::move(next));
}

const Provider<DispatchBoardView> dispatchBoardViewProvider{"dispatchBoardView", [](Ref& ref) {
    DispatchBoardView view;
    view.firstDay = sofiaCalendarDay(ref.clock().now());
    return view;
}};

} // namespace quorvane
