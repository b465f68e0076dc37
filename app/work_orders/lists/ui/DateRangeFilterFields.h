#pragma once

// The work-order filters' date range: its two date buttons and what a picked date does to the range.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/views/WorkOrderFilterSheetRules.h"
#endif

#include <QDate>
#include <QPushButton>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace quorvane {

// Day/month/year without leading zeros in English: 5/3/2025; 05.03.2025 in Bulgarian.
QString dateFilterText(QDate date, Language language);
struct DateFilterRange {
    std::optional<QDate> from;
    std::optional<QDate> to;
    friend bool operator==(const DateFilterRange&, const DateFilterRange&) = default;
};
// The range after `picked` replaced the start (or the end); a start after the end moves the
// other bound to the picked day.
DateFilterRange applyPickedFilterDate(DateFilterRange range, QDate picked, bool start);
// The picker's days: from 1 January 2020 to 730 days after today.
std::pair<QDate, QDate> dateFilterPickerBounds(QDate today);

class DateFilterButton : public QPushButton {
    Q_OBJECT
public:
    DateFilterButton(QString label, std::optional<QDate> date, std::function<void()> onClear, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();
    QLabel* m_icon = nullptr;
    QToolButton* m_clear = nullptr;
};

class DateRangeFilterFields : public QWidget {
    Q_OBJECT
public:
    // The date picker for the start (or the end): initial day, first and last selectable day;
    // none when cancelled.
    using Picker = std::function<QCoro::Task<std::optional<QDate>>(bool start, QDate initial, QDate first, QDate last)>;
    // `today` (required) reads the account's clock: the picker's bounds count from it.
    DateRangeFilterFields(DateFilterRange range, std::function<void(DateFilterRange)> onChanged, Picker picker,
        std::function<QDate()> today, QWidget* parent = nullptr);
    // A tap on From (start) or To.
    QCoro::Task<void> pick(bool start);

private:
    DateFilterRange m_range;
    std::function<void(DateFilterRange)> m_onChanged;
    Picker m_picker;
    std::function<QDate()> m_today;
};

} // namespace quorvane
